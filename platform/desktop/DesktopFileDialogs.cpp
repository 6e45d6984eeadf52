#include "platform/desktop/DesktopFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace platform {

QString DesktopFileDialogs::qtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (auto& p : patterns)
            p = p.trimmed();
        entries << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    if (entries.isEmpty() && !filter.empty())
        entries << QString::fromStdString(filter);
    return entries.join(QStringLiteral(";;"));
}

std::string DesktopFileDialogs::openDialogText(const QStringList& files) {
    if (files.isEmpty())
        return {};
    if (files.size() == 1)
        return QDir::toNativeSeparators(files.front()).toStdString();
    // The folder all files lie in (one folder for a dialog's choice; their common ancestor otherwise).
    QString folder = QFileInfo(files.front()).absolutePath();
    const auto inside = [](const QString& path, const QString& dir) {
        return path == dir || path.startsWith(dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/'));
    };
    for (const auto& f : files) {
        const QString path = QFileInfo(f).absolutePath();
        while (!inside(path, folder) && QFileInfo(folder).absolutePath() != folder)
            folder = QFileInfo(folder).absolutePath();
    }
    const QDir dir(folder);
    std::string text = QDir::toNativeSeparators(folder).toStdString();
    for (const auto& f : files) {
        text.push_back('\0');
        text += QDir::toNativeSeparators(dir.relativeFilePath(QFileInfo(f).absoluteFilePath())).toStdString();
    }
    return text;
}

std::string DesktopFileDialogs::openFiles(const std::string& filter) {
    const QStringList files =
        QFileDialog::getOpenFileNames(QApplication::activeWindow(), QString(), QString(), qtFilter(filter));
    return openDialogText(files);
}

std::string DesktopFileDialogs::saveFile(const std::string& filter, const std::string& suggestedPath) {
    const QString file = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                      QString::fromStdString(suggestedPath), qtFilter(filter));
    return QDir::toNativeSeparators(file).toStdString();
}

std::string DesktopFileDialogs::browseForFolder(const std::string& title) {
    QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString::fromStdString(title),
                                                       QString(), QFileDialog::ShowDirsOnly);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return QDir::toNativeSeparators(folder).toStdString();
}

} // namespace platform
