#include "platform/desktop/DesktopClipboard.h"

#include "spreadsheet/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

void DesktopClipboard::eraseClipboard() {
    spreadsheet::Clipboard::instance().clear();
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
}

void DesktopClipboard::clearToolkitClipboard() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
}

} // namespace platform
