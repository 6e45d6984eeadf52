#pragma once

#include "spreadsheet/Workbook.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace spreadsheet::xls {

// Reads an xls (BIFF) workbook: every worksheet with its cell values. Numbers, texts, and dates and times (as
// serial numbers with a date or time format). The file is only read. Throws Error on any failure, with the
// reason the library gives.
std::unique_ptr<Workbook> readXls(const std::filesystem::path& path, std::string workbookName);

// The worksheet names of an xls workbook in workbook order, without reading cells.
std::vector<std::string> readXlsSheetNames(const std::filesystem::path& path);

// The serial number (1900 date system, with its 29 February 1900) of a date "YYYY-MM-DD", a date and time
// "YYYY-MM-DD HH:MM:SS" or a time "HH:MM:SS"; false when the text is none of these.
bool serialFromDateText(std::string_view text, double& serial);

} // namespace spreadsheet::xls
