#include "spreadsheet/Clipboard.h"

#include "spreadsheet/Error.h"

namespace spreadsheet {

Clipboard& Clipboard::instance() {
    static Clipboard clipboard;
    return clipboard;
}

const ClipboardSnapshot& Clipboard::get() const {
    if (!m_snapshot) {
        throw Error("The clipboard is empty: there is nothing to paste");
    }
    return *m_snapshot;
}

} // namespace spreadsheet
