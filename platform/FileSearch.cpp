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

// The pattern as the system's search reads it: '?' is a DOS question mark (one character, or none at a dot or at
// the end of the name, so "a?.xls" takes "a.xls"); a '.' before '?', '*' or at the end is a DOS dot (a dot, or
// nothing at the end of the name, so "*.*" and "*." take names without a dot); a '*' before a '.' is a DOS star
// (any run that stops at the name's last dot).
constexpr char32_t kDosQuestion = 0x110001;
constexpr char32_t kDosDot = 0x110002;
constexpr char32_t kDosStar = 0x110003;

std::u32string dosPattern(const std::u32string& pattern) {
    std::u32string out = pattern;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char32_t next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
        if (pattern[i] == U'?')
            out[i] = kDosQuestion;
        else if (pattern[i] == U'.' && (next == U'?' || next == U'*' || next == 0))
            out[i] = kDosDot;
        else if (pattern[i] == U'*' && next == U'.')
            out[i] = kDosStar;
    }
    return out;
}

// Table matching over the pattern from its end, one row of name positions at a time: time in the product of the
// lengths, memory in the name's length, whatever the pattern.
bool wildcardMatch(const std::u32string& name, const std::u32string& rawPattern) {
    const std::u32string pattern = dosPattern(rawPattern);
    const size_t n = name.size();
    const size_t lastDot = name.rfind(U'.');
    std::vector<char> next(n + 1, 0), row(n + 1, 0);
    next[n] = 1; // the empty pattern takes the empty rest of the name
    for (size_t j = pattern.size(); j-- > 0;) {
        const char32_t p = pattern[j];
        for (size_t i = n + 1; i-- > 0;) {
            const bool atEnd = i == n;
            bool match = false;
            switch (p) {
            case U'*':
                match = next[i] || (!atEnd && row[i + 1]);
                break;
            case kDosStar:
                match = next[i] || (!atEnd && (lastDot == std::u32string::npos || i < lastDot) && row[i + 1]);
                break;
            case kDosQuestion:
                match = (!atEnd && name[i] != U'.' && next[i + 1]) || ((atEnd || name[i] == U'.') && next[i]);
                break;
            case kDosDot:
                match = atEnd ? next[i] : name[i] == U'.' && next[i + 1];
                break;
            default:
                match = !atEnd && name[i] == p && next[i + 1];
                break;
            }
            row[i] = match;
        }
        std::swap(next, row);
    }
    return next[0];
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
