#pragma once

#include <string>
#include <string_view>

namespace spreadsheet {
class Workbook;
}

namespace spreadsheet::detail {

// Remembers the number of a "Sheet<N>" name in the workbook's counter for the names of new sheets.
void noteSheetName(Workbook& book, std::string_view name);

// Length of a UTF-8 text in UTF-16 units, as sheet names are measured.
size_t utf16Length(std::string_view text);

// The name a sheet copied into `book` gets: `name` when free, else "name (2)", "name (3)", ... with the base
// shortened so that the whole fits in 31 units.
std::string copyName(const Workbook& book, std::string_view name);

} // namespace spreadsheet::detail
