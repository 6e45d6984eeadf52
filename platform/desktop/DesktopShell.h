#pragma once

#include "platform/Dialogs.h"

#include <QUrl>

namespace platform {

// Shell open as QDesktopServices::openUrl; the result is not examined.
class DesktopShell : public Shell {
public:
    void open(const std::string& target) override;
    // An address with a scheme ("https://...", "mailto:...", "tencent://...") as it is; anything else is a local
    // path.
    static QUrl urlFor(const std::string& target);
};

} // namespace platform
