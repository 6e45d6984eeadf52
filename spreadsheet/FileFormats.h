#pragma once

#include "spreadsheet/Workbook.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet {

enum class FileFormat { Xlsx, Xls, Csv, EncryptedOoxml, Unknown };

// Tells the format from the first bytes of a file: a zip is xlsx/xlsm, a compound file is xls (or, when it holds
// an "EncryptionInfo" stream, an encrypted OOXML package), anything else is text (csv). `head` should hold at
// least the first 8 bytes; for compound files the caller passes the whole file (see loadWorkbook).
FileFormat sniffFormat(std::string_view bytes);

// Loads any supported file; the format comes from the content, never from the extension. The file is only
// read. Throws Error with a readable message on every failure (missing, folder, no permission, empty, corrupt,
// too large, unknown encoding).
std::unique_ptr<Workbook> loadWorkbook(const std::filesystem::path& path);

// Writes the workbook as xlsx. The file is written to a temporary name beside the target and renamed into
// place, so a failed save never leaves a half-written file. Throws Error.
void saveWorkbookXlsx(const Workbook& book, const std::filesystem::path& path);

// Sheet names and defined names of a workbook file, read without its cells (the data-access catalogue).
struct WorkbookOutline {
    FileFormat format = FileFormat::Unknown;
    std::vector<std::string> sheets; // workbook order
    struct Name {
        std::string name;   // "_xlnm.Print_Titles" style for built-in names
        int sheetIndex = -1; // 0-based scope sheet, -1 = workbook
    };
    std::vector<Name> names;
};
WorkbookOutline readOutline(const std::filesystem::path& path);

} // namespace spreadsheet
