#pragma once

#include <string>

namespace platform {

// The common file dialogs and the shell folder browser.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Multi-select open dialog with a filter in the "(description)|*.a;*.b" form. Returns "" when cancelled, the
    // full path for one file, or the folder, NUL, name, NUL, name... for several files.
    virtual std::string openFiles(const std::string& filter) = 0;
    // Save dialog; "" when cancelled.
    virtual std::string saveFile(const std::string& filter, const std::string& suggestedPath = {}) = 0;
    // Folder browser (only file-system folders); "" when cancelled. The path has no final separator, except the
    // root.
    virtual std::string browseForFolder(const std::string& title) = 0;
};

// ShellExecute: opens a file, folder or address with the desktop's handler. The result is not examined.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void open(const std::string& target) = 0;
};

} // namespace platform
