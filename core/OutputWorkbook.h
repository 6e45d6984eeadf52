#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace core {

// State the output-workbook steps share with the merges for the life of the process.
struct OutputState {
    std::string mergedWorkbookPath; // set by file1000 and file1001, opened by the merge right after
    int excelVersion = 0;           // whole number of the instance's Version; 12 or more selects ".xlsx"
};
OutputState& outputState();

// ".xlsx" for version 12 or more, else ".xls".
std::string extensionForVersion(int excelVersion);
// Whole number of a version text ("16.0" gives 16); 0 when it does not start with digits.
int wholeVersion(const std::string& versionText);

// "ZORVA" + day, month, hour and second, two digits each (no minutes, no year) + extension: on 5 March at 09:41:07
// "ZORVA05030907.xlsx".
std::string timestampedWorkbookName(const std::tm& localTime, const std::string& extension);

// A path in `folder` for `name` that names no existing file or folder: the name itself, else the name with "(2)",
// "(3)", ... before its extension. Outputs never replace an earlier file.
std::filesystem::path freeOutputPath(const std::filesystem::path& folder, const std::string& name);

struct OutputOptions {
    std::filesystem::path programFolder; // where test00.xlsx lies (the executable's folder)
    std::filesystem::path workFolder;    // where the output goes; empty: the working folder QLX/TEMP
    std::optional<std::time_t> now;      // the time of the name; empty: the clock
};

struct OutputResult {
    bool ok = false;
    std::string path;    // the output's path, also when the copy failed
    std::string message; // for the user when !ok (file1001 only reports)
};

// Makes the output of the sum and chain merges: a new instance tells the version (released, not quit), the
// template of that format is copied to a free time-stamped path in the working folder. A failed copy is not
// reported: the merge opens whatever lies at the path, or goes on without an output workbook.
OutputResult file1000(const OutputOptions& options);

// Makes the output of the fill merge: the file of row 0 copied to a free time-stamped path; ".xlsx" when any listed
// path contains ".xlsx" or ".XLSX", else ".xls". With an empty list or a first file that cannot be copied, the
// result is !ok with a message in the program's language (`english`), and the merge stops.
OutputResult file1001(const std::vector<std::string>& listedPaths, const OutputOptions& options, bool english);

// The program's folder: the folder of the running executable.
std::filesystem::path programFolder();

} // namespace core
