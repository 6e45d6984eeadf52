#include "sources/FileIntake.h"

#include "platform/FileSearch.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace sources {

std::vector<std::string> splitOpenDialogText(std::string_view text) {
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    size_t start = 0;
    while (true) {
        const size_t nul = text.find('\0', start);
        parts.emplace_back(text.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
        if (nul == std::string_view::npos)
            break;
        start = nul + 1;
    }
    if (parts.size() == 1)
        return parts;
    std::vector<std::string> paths;
    const std::string& folder = parts[0];
    const bool endsWithSeparator = !folder.empty() && folder.back() == '/';
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].empty())
            continue; // a trailing NUL names nothing
        paths.push_back(endsWithSeparator ? folder + parts[i] : folder + "/" + parts[i]);
    }
    return paths;
}

std::string stripNulls(std::string& text) {
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.erase(nul);
    return text;
}

namespace {

// The canonical form of a folder, or the text itself when it cannot be resolved.
std::string folderKey(const std::string& folder) {
    std::error_code ec;
    const auto canonical = std::filesystem::canonical(folder, ec);
    return ec ? folder : canonical.string();
}

void searchFolder(std::vector<std::string>& found, std::string& folder, std::string_view pattern, int& fileCount,
                  int& folderCount, std::set<std::string>& visited) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    if (!visited.insert(folderKey(folder)).second)
        return;

    std::vector<std::string> subfolders;
    for (auto& entry : platform::findEntries(folder, "*")) {
        std::string name = entry.name;
        stripNulls(name);
        if (name == "." || name == ".." || name.empty())
            continue;
        if (entry.isDirectory) {
            subfolders.push_back(name);
            ++folderCount;
        }
    }
    for (auto& entry : platform::findEntries(folder, pattern)) {
        std::string name = entry.name;
        stripNulls(name);
        if (name == "." || name == ".." || name.empty())
            continue;
        ++fileCount;
        found.push_back(folder + name);
    }
    for (const auto& name : subfolders) {
        std::string sub = folder + name + "/";
        searchFolder(found, sub, pattern, fileCount, folderCount, visited);
    }
}

} // namespace

void findFilesApi(FileList& list, std::string& folder, std::string_view pattern, int& fileCount, int& folderCount) {
    std::set<std::string> visited;
    std::vector<std::string> found;
    searchFolder(found, folder, pattern, fileCount, folderCount, visited);
    list.insertAllSorted(std::move(found));
}

void searchSpreadsheetFiles(FileList& list, const std::string& folder) {
    std::string path = folder;
    int files = 0;
    int folders = 0;
    findFilesApi(list, path, kSpreadsheetPattern, files, folders);
    findFilesApi(list, path, kCsvPattern, files, folders);
}

bool looksLikeFolder(std::string_view path) {
    return path.size() < 4 || path[path.size() - 4] != '.';
}

void addDroppedPaths(FileList& list, const std::vector<std::string>& dropped) {
    for (const auto& path : dropped)
        list.insertSorted(path);
    // The rows standing now, last first; rows that the searches add are not visited.
    std::vector<std::string> standing;
    standing.reserve(list.size());
    for (size_t i = list.size(); i-- > 0;)
        standing.push_back(list.row(i).path);
    for (const auto& path : standing) {
        if (looksLikeFolder(path))
            searchSpreadsheetFiles(list, path);
    }
}

} // namespace sources
