#pragma once

#include "sources/FileList.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sources {

// The two connection texts of the data-access pass, to the letter.
std::string aceConnectionText(const std::string& path);
std::string jetConnectionText(const std::string& path);
// The ACE text when the path's last four characters are "xlsx" or "XLSX", else the Jet text.
std::string connectionTextFor(const std::string& path);

// The scan keeps a row exactly when its path contains ".xls", ".XLS", ".csv" or ".CSV" (exact case, anywhere).
bool hasSpreadsheetExtensionText(std::string_view path);

// The sheet a data-access table name stands for: the provider's quotes removed, doubled quotes undone, the final
// "$" removed. A table whose name goes on after its "$" is a defined name and gives nothing.
std::optional<std::string> sheetNameOfTable(std::string_view tableName);

// "共选择-" + count + "-文件".
std::string fileCountText(size_t count);

// What the scan reads. Each reader throws spreadsheet::Error when it cannot read the file.
struct SheetNameReaders {
    // Worksheet names of a workbook in workbook order, read through a hidden spreadsheet instance.
    std::function<std::vector<std::string>(const std::string& path)> worksheetNames;
    // Table names of the data-access catalogue for a connection text, in the catalogue's order.
    std::function<std::vector<std::string>(const std::string& connectionText)> tableNames;
};
// The readers over the spreadsheet engine and platform::dataaccess.
SheetNameReaders engineReaders();

struct ScanResult {
    // The rows of each of the three sheet-name lists (the same for all three), each name once.
    std::vector<std::string> sheetNames;
    std::string fileCountText;
};

// mmmfile: creates the missing working folders, ticks every row and drops those without a spreadsheet extension
// text, reads the worksheet names of row 0 and then the table names of every row, and returns the distinct sheet
// names: row 0's names in workbook order first, then each further sheet name in file and catalogue order. A file
// that cannot be read costs only its own names.
ScanResult mmmfile(FileList& list, const SheetNameReaders& readers);

} // namespace sources
