#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The system's file-name wildcard match, no regard to case: '*' any run, '?' one character (or none before a dot
// or at the end: "a?.xls" takes "a.xls"), "*.*" every name, "*." the names without a dot. This file system
// keeps no 8.3 short names, so their one effect is emulated: a pattern whose extension has exactly three
// characters also matches names whose extension begins with those three ("*.xls" matches "b.xlsx").
bool matchesPattern(std::string_view name, std::string_view pattern);

struct FoundEntry {
    std::string name; // entry name, not a path
    bool isDirectory = false;
};

// FindFirstFile/FindNextFile over one folder: the entries of `folder` whose names match `pattern` ("*" for all),
// without "." and "..", in the order the search lists them (ascending by name without regard to case). A folder
// that cannot be listed gives no entries.
std::vector<FoundEntry> findEntries(const std::string& folder, std::string_view pattern);

// The recursive search over findEntries: the full paths of the matches of `folder` first, then each subfolder's
// (as "*" lists them) searched the same way, depth-first. A subfolder whose name matches is a match too, as with
// the system's search. Each folder is searched once, so a link that points back up the tree ends there.
std::vector<std::string> findInTree(const std::string& folder, std::string_view pattern);

} // namespace platform
