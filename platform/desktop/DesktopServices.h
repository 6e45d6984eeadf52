#pragma once

#include "platform/Processes.h"
#include "platform/Services.h"
#include "platform/desktop/DesktopClipboard.h"
#include "platform/desktop/DesktopFileDialogs.h"
#include "platform/desktop/DesktopMessageBoxes.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/desktop/DesktopWindowList.h"

namespace platform {

// The desktop implementation of every service, for main(): make one after the QApplication, keep it for the
// whole run, and hand `services()` to the windows.
class DesktopServices {
public:
    Services services() { return Services{&m_messages, &m_dialogs, &m_shell, &m_clipboard, &m_windows, &m_processes}; }

private:
    DesktopMessageBoxes m_messages;
    DesktopFileDialogs m_dialogs;
    DesktopShell m_shell;
    DesktopClipboard m_clipboard;
    DesktopWindowList m_windows;
    SystemProcessTable m_processes;
};

} // namespace platform
