#pragma once

#include "platform/SystemClipboard.h"

namespace platform {

// The desktop clipboard as QClipboard; erasing it also empties the engine's process clipboard.
class DesktopClipboard : public SystemClipboard {
public:
    void eraseClipboard() override;
    void clearToolkitClipboard() override;
};

} // namespace platform
