#include "platform/desktop/DesktopShell.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace platform {

QUrl DesktopShell::urlFor(const std::string& target) {
    const QString text = QString::fromStdString(target);
    // A scheme is a letter and then letters, digits, "+", "-" or "."; one letter alone would be a drive.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(text).hasMatch())
        return QUrl(text);
    return QUrl::fromLocalFile(text);
}

void DesktopShell::open(const std::string& target) {
    if (target.empty())
        return;
    QDesktopServices::openUrl(urlFor(target));
}

} // namespace platform
