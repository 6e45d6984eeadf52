#pragma once

#include "platform/SystemClipboard.h"
#include "spreadsheet/Clipboard.h"

namespace platform::testing {

// The clipboard for tests: counts the calls; eraseClipboard empties the engine's process clipboard as the
// desktop one does, so copy and paste behave as in the program.
class CountingClipboard : public SystemClipboard {
public:
    void eraseClipboard() override {
        ++m_erased;
        spreadsheet::Clipboard::instance().clear();
    }
    void clearToolkitClipboard() override { ++m_toolkitCleared; }

    int eraseCount() const { return m_erased; }
    int toolkitClearCount() const { return m_toolkitCleared; }

private:
    int m_erased = 0;
    int m_toolkitCleared = 0;
};

} // namespace platform::testing
