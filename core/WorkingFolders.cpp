/*
 * Derives the working folders from the user's home folder and creates those that are missing.
 * Paths are computed anew on each call, so a changed HOME takes effect at once.
 */
#include "core/WorkingFolders.h"

#include <cstdlib>
#include <sys/stat.h>
#include <system_error>

namespace core {

namespace {
std::filesystem::path homeFolder() {
    // An unset and an empty HOME are treated alike: the folders then lie under the root.
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path("/");
}

void createIgnoringFailure(const std::filesystem::path& path) {
    std::error_code ec;
    // create_directory makes a single level, so a parent has to be created before its subfolders.
    std::filesystem::create_directory(path, ec);
}
} // namespace

std::filesystem::path qlxFolder() { return homeFolder() / "QLX"; }
std::filesystem::path defaultWorkFolder() { return qlxFolder() / "TEMP"; }
std::filesystem::path defaultOutputFolder() { return qlxFolder() / "OUT"; }
std::string defaultWorkFolderText() { return defaultWorkFolder().string() + "/"; }
std::string defaultOutputFolderText() { return defaultOutputFolder().string() + "/"; }

bool folderExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

void createWorkingFolders() {
    if (!folderExists(qlxFolder().string())) {
        createIgnoringFailure(qlxFolder());
        createIgnoringFailure(defaultWorkFolder());
        createIgnoringFailure(defaultOutputFolder());
    }
    // These two tests serve the case where QLX exists but a subfolder was removed.
    if (!folderExists(defaultWorkFolder().string()))
        createIgnoringFailure(defaultWorkFolder());
    if (!folderExists(defaultOutputFolder().string()))
        createIgnoringFailure(defaultOutputFolder());
}

} // namespace core
