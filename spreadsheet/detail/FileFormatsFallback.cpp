// Stand-ins for the file-format entry points while their real definitions are not part of the build; the real
// ones override these weak definitions.
#include "spreadsheet/Error.h"
#include "spreadsheet/FileFormats.h"

#include <fstream>
#include <iostream>

namespace spreadsheet {

__attribute__((weak)) FileFormat sniffFormat(std::string_view) { return FileFormat::Unknown; }

__attribute__((weak)) std::unique_ptr<Workbook> loadWorkbook(const std::filesystem::path&) {
    throw Error("not available");
}

// Until the xlsx writer is part of the build this leaves an empty placeholder file and says so, so that the
// build step that writes the output template can finish. Removed once the writer lands.
__attribute__((weak)) void saveWorkbookXlsx(const Workbook&, const std::filesystem::path& path) {
    std::ofstream(path, std::ios::binary | std::ios::trunc);
    std::cerr << "warning: no xlsx writer in this build; " << path.string() << " is an empty placeholder\n";
}

__attribute__((weak)) WorkbookOutline readOutline(const std::filesystem::path&) { throw Error("not available"); }

} // namespace spreadsheet
