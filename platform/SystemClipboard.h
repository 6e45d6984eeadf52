#pragma once

namespace platform {

// The desktop clipboard. `empty()` empties it as EmptyClipboard does; the process clipboard of the spreadsheet
// engine is emptied with it (one clipboard, as on the original platform).
class SystemClipboard {
public:
    virtual ~SystemClipboard() = default;
    // OpenClipboard/EmptyClipboard/CloseClipboard: empties the engine's clipboard and the desktop's.
    virtual void eraseClipboard() = 0;
    // The toolkit's own clipboard object's Clear.
    virtual void clearToolkitClipboard() = 0;
};

} // namespace platform
