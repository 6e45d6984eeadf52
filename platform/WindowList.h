#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A top-level window of the program as the window walk sees it. The handle is only good for calls on the same
// list; a window closed in between is not found again.
struct TopLevelWindow {
    std::uintptr_t handle = 0;
    std::string title;
};

// GetForegroundWindow / GetWindow(GW_HWNDNEXT) / GetWindowText / FindWindow / PostMessage over the program's own
// top-level windows.
class WindowList {
public:
    virtual ~WindowList() = default;
    // The shown top-level windows in stacking order: the foreground window first, then the others from the one
    // activated last.
    virtual std::vector<TopLevelWindow> windows() = 0;
    // FindWindow by exact title: the first such window of `windows()`, 0 when there is none.
    virtual std::uintptr_t findWindow(const std::string& title) = 0;
    // PostMessage WM_KEYDOWN VK_RETURN / WM_CLOSE: queued, acted on when the event loop next runs. A handle that
    // names no window is ignored.
    virtual void postEnterKey(std::uintptr_t handle) = 0;
    virtual void postClose(std::uintptr_t handle) = 0;
};

} // namespace platform
