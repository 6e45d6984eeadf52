#pragma once

#include "spreadsheet/Workbook.h"

#include <filesystem>

namespace spreadsheet::xlsx {

// Writes the workbook as an xlsx file at `path` (the caller handles temp-file-and-rename). Throws Error.
void writeXlsx(const Workbook& book, const std::filesystem::path& path);

} // namespace spreadsheet::xlsx
