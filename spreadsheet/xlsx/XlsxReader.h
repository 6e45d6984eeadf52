#pragma once

#include "spreadsheet/FileFormats.h"
#include "spreadsheet/Workbook.h"

#include <memory>
#include <string>
#include <string_view>

namespace spreadsheet::xlsx {

// Parses a whole xlsx/xlsm file held in memory. Throws spreadsheet::Error with a readable message.
std::unique_ptr<Workbook> readXlsx(std::string_view fileBytes, std::string workbookName);

// Sheet names (workbook order) and defined names with their scope, from the workbook part only (no cells).
WorkbookOutline readXlsxOutline(std::string_view fileBytes);

} // namespace spreadsheet::xlsx
