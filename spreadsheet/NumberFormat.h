#pragma once

#include "spreadsheet/Value.h"

#include <string>
#include <string_view>

namespace spreadsheet {

// The text a cell shows for `value` under the number format `code`: General, fixed decimals ("0.00"), thousands
// separators ("#,##0"), percentages ("0%"), scientific, dates and times ("yyyy-mm-dd", "m/d/yyyy h:mm", the
// Chinese date forms), text ("@"), literal text and sections (positive;negative;zero;text). Unknown parts fall
// back to General. Numbers are serial dates in the 1900 system when the format is a date format.
std::string formatValue(const Value& value, std::string_view code);

// True when the format shows numbers as a date or time.
bool isDateFormat(std::string_view code);

// The code of a built-in number format id (0 "General", 2 "0.00", 3 "#,##0", 9 "0%", 14 "m/d/yyyy", ...);
// empty for ids that have no fixed code.
std::string_view builtinNumberFormat(int id);

} // namespace spreadsheet
