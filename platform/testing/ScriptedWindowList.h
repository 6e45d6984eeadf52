#pragma once

#include "platform/WindowList.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace platform::testing {

// A window list for tests: the windows are what the test sets, in the order it gives; posted keys and closes are
// recorded, and a posted close takes the window out of the list.
class ScriptedWindowList : public WindowList {
public:
    enum class Posted { EnterKey, Close };

    void setWindows(std::vector<TopLevelWindow> windows) { m_windows = std::move(windows); }
    std::vector<TopLevelWindow> windows() override { return m_windows; }
    std::uintptr_t findWindow(const std::string& title) override {
        for (const auto& w : m_windows)
            if (w.title == title)
                return w.handle;
        return 0;
    }
    void postEnterKey(std::uintptr_t handle) override { m_posted.emplace_back(handle, Posted::EnterKey); }
    void postClose(std::uintptr_t handle) override {
        m_posted.emplace_back(handle, Posted::Close);
        std::erase_if(m_windows, [&](const TopLevelWindow& w) { return w.handle == handle; });
    }
    const std::vector<std::pair<std::uintptr_t, Posted>>& posted() const { return m_posted; }

private:
    std::vector<TopLevelWindow> m_windows;
    std::vector<std::pair<std::uintptr_t, Posted>> m_posted;
};

} // namespace platform::testing
