#include "platform/FileSearch.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace platform {

namespace {

// Code points of a UTF-8 text, ASCII letters folded to lower case; a byte that starts no valid sequence stands
// for itself, so no input is rejected.
std::u32string foldedCodePoints(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        const size_t extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC0 && b < 0xE0 ? 1 : 0;
        char32_t cp = b;
        bool valid = (b < 0x80 || extra > 0) && i + extra < text.size();
        if (valid && extra > 0) {
            cp = b & (0x3F >> extra);
            for (size_t k = 1; k <= extra && valid; ++k) {
                const auto c = static_cast<unsigned char>(text[i + k]);
                valid = (c & 0xC0) == 0x80;
                cp = (cp << 6) | (c & 0x3F);
            }
        }
        if (!valid) {
            out.push_back(b);
            ++i;
            continue;
        }
        if (cp >= U'A' && cp <= U'Z')
            cp += U'a' - U'A';
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// '*' and '?' over code points, with the usual single backtrack point: linear in practice, quadratic at worst.
bool wildcardMatch(const std::u32string& name, const std::u32string& pattern) {
    size_t n = 0, p = 0;
    size_t starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

bool lessWithoutCase(const FoundEntry& a, const FoundEntry& b) {
    const auto fa = foldedCodePoints(a.name);
    const auto fb = foldedCodePoints(b.name);
    if (fa != fb)
        return fa < fb;
    return a.name < b.name;
}

std::string withSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

void searchTree(const std::string& folder, std::string_view pattern, std::set<std::filesystem::path>& visited,
                std::vector<std::string>& found) {
    std::error_code ec;
    auto key = std::filesystem::canonical(folder, ec);
    if (ec || !visited.insert(key).second)
        return;
    const std::string base = withSeparator(folder);
    std::vector<std::string> subfolders;
    for (const auto& entry : findEntries(base, "*"))
        if (entry.isDirectory)
            subfolders.push_back(entry.name);
    for (const auto& entry : findEntries(base, pattern))
        found.push_back(base + entry.name);
    for (const auto& name : subfolders)
        searchTree(base + name, pattern, visited, found);
}

} // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
    // "*.*" takes every name, also those without a dot.
    if (pattern == "*.*")
        pattern = "*";
    const auto foldedPattern = foldedCodePoints(pattern);
    const auto foldedName = foldedCodePoints(name);
    if (wildcardMatch(foldedName, foldedPattern))
        return true;
    // The short name keeps the first three characters of the extension: "b.xlsx" is also seen as "b.xls".
    const auto dot = foldedName.rfind(U'.');
    if (dot == std::u32string::npos || dot == 0 || foldedName.size() - dot - 1 <= 3)
        return false;
    return wildcardMatch(foldedName.substr(0, dot + 4), foldedPattern);
}

std::vector<FoundEntry> findEntries(const std::string& folder, std::string_view pattern) {
    std::vector<FoundEntry> entries;
    if (folder.empty())
        return entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec);
    if (ec)
        return entries;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        std::string name = it->path().filename().string();
        if (name == "." || name == ".." || !matchesPattern(name, pattern))
            continue;
        std::error_code typeError;
        const bool isDirectory = it->is_directory(typeError);
        entries.push_back({std::move(name), isDirectory && !typeError});
    }
    std::sort(entries.begin(), entries.end(), lessWithoutCase);
    return entries;
}

std::vector<std::string> findInTree(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> found;
    std::set<std::filesystem::path> visited;
    searchTree(folder, pattern, visited, found);
    return found;
}

} // namespace platform
