#pragma once

#include "platform/Dialogs.h"

#include <QString>
#include <QStringList>

namespace platform {

// The file dialogs as QFileDialog and the folder browser as QFileDialog::getExistingDirectory, owned by the
// active window.
class DesktopFileDialogs : public FileDialogs {
public:
    std::string openFiles(const std::string& filter) override;
    std::string saveFile(const std::string& filter, const std::string& suggestedPath = {}) override;
    std::string browseForFolder(const std::string& title) override;

    // "(xlsx files)|*.xlsx;*.xls|All|*" -> "(xlsx files) (*.xlsx *.xls);;All (*)".
    static QString qtFilter(const std::string& filter);
    // The open dialog's text for the chosen files: "" for none, the full path for one, else the folder, NUL and
    // each name (relative to the folder the files share) in the order chosen.
    static std::string openDialogText(const QStringList& files);
};

} // namespace platform
