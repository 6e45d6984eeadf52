#pragma once

namespace platform {

// The application's title: the title of every message box shown without one of its own, and of the main window.
inline constexpr const char* kApplicationTitle = "NorvikSheetwright ZORVA9.2";

} // namespace platform
