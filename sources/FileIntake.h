#pragma once

#include "sources/FileList.h"

#include <string>
#include <string_view>
#include <vector>

namespace sources {

// The filter of the open dialog of ChooseFiles.
inline constexpr const char* kOpenDialogFilter = "(*.xlsx,*.xls,*.csv,*.txt)|*.xlsx;*.xls;*.csv;*.txt";
// The two patterns of every folder search, in their order.
inline constexpr const char* kSpreadsheetPattern = "*.xls";
inline constexpr const char* kCsvPattern = "*.csv";

// Splits the text of the multi-select open dialog at its NUL characters. One part is the full path of the one
// file; otherwise part 0 is the folder and the other parts are names in it. Empty text (cancel) gives nothing.
// A folder that ends with a separator (the root) gets no second one.
std::vector<std::string> splitOpenDialogText(std::string_view text);

// Cuts a text at its first NUL, leaves that value in the argument and returns it.
std::string stripNulls(std::string& text);

// The recursive folder search: appends "/" to `folder` when it lacks one (the caller sees that), adds every entry
// of the folder whose name matches `pattern` to `list` (a matching subfolder too), then searches each subfolder
// depth-first in the order the system lists them. `fileCount` and `folderCount` go up by one for every row added
// and every subfolder found. A folder reached a second time through a link is not searched again, so a link loop
// ends. Folders that cannot be listed add nothing.
void findFilesApi(FileList& list, std::string& folder, std::string_view pattern, int& fileCount, int& folderCount);

// Searches a folder and its subfolders for "*.xls" and then "*.csv", adding what it finds (ChooseFolder).
void searchSpreadsheetFiles(FileList& list, const std::string& folder);

// The drop intake's folder test on the path text: the fourth character from the end is not "." (a path shorter
// than four characters counts as a folder).
bool looksLikeFolder(std::string_view path);

// AddDroppedFiles without the scan: adds every dropped path, then searches every row standing in the list at that
// moment that looks like a folder (last row first). The rows found are not themselves searched.
void addDroppedPaths(FileList& list, const std::vector<std::string>& dropped);

} // namespace sources
