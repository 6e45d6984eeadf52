#pragma once

#include <QListWidget>
#include <QStringList>

// The file list List1: a check-box list that takes drops of local files and folders.
class FileListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit FileListWidget(QWidget* parent = nullptr);

signals:
    // The local paths of a drop, in the order of the dropped data.
    void pathsDropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
