#pragma once

#include "platform/Dialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Processes.h"
#include "platform/SystemClipboard.h"
#include "platform/WindowList.h"

namespace platform {

// The platform services a window or a merge calls, handed in so that tests answer them from a script.
struct Services {
    MessageBoxes* messages = nullptr;
    FileDialogs* dialogs = nullptr;
    Shell* shell = nullptr;
    SystemClipboard* clipboard = nullptr;
    WindowList* windows = nullptr;
    ProcessTable* processes = nullptr;
};

} // namespace platform
