// Intake and sheet-name scan: a folder tree of 2,000 files is taken in, then 200 workbooks of 5 sheets and 20,000
// cells each are scanned. Prints the times and the peak memory. Target: the scan of the 200 files under 2 s.
#include "sources/FileIntake.h"
#include "sources/SheetNameScan.h"
#include "spreadsheet/FileFormats.h"
#include "spreadsheet/Workbook.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// 5 sheets of 4,000 cells each (200 rows x 20 columns): numbers and texts.
void writeWorkbook(const fs::path& path, int seed) {
    auto book = spreadsheet::Workbook::createNew(path.filename().string(), 5);
    for (int s = 1; s <= 5; ++s) {
        auto& sheet = book->worksheets().item(s);
        sheet.setName("Data" + std::to_string(s) + (seed % 3 == 0 ? "_x" : ""));
        for (int r = 1; r <= 200; ++r) {
            for (int c = 1; c <= 20; ++c) {
                if (c % 4 == 0)
                    sheet.setValue(r, c, spreadsheet::Value::fromText("t" + std::to_string(r * c + seed)));
                else
                    sheet.setValue(r, c, spreadsheet::Value::fromNumber(r * 0.5 + c + seed));
            }
        }
    }
    spreadsheet::saveWorkbookXlsx(*book, path);
}

} // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / "sw_bench_intake";
    fs::remove_all(root);
    fs::create_directories(root);
    setenv("HOME", root.c_str(), 1);

    // A tree of 2,000 small files in 40 folders of 50 (xls, xlsx, csv and others), two levels deep.
    const fs::path tree = root / "tree";
    const char* extensions[] = {".xls", ".xlsx", ".csv", ".txt"};
    for (int d = 0; d < 40; ++d) {
        const fs::path folder = tree / ("group" + std::to_string(d / 8)) / ("folder" + std::to_string(d));
        fs::create_directories(folder);
        for (int f = 0; f < 50; ++f)
            std::ofstream(folder / ("file" + std::to_string(f) + extensions[f % 4])) << "x";
    }
    auto start = std::chrono::steady_clock::now();
    sources::FileList taken;
    sources::searchSpreadsheetFiles(taken, tree.string());
    const double intakeSeconds = secondsSince(start);
    std::printf("folder intake: 2000 files in the tree, %zu rows taken in %.3f s\n", taken.size(), intakeSeconds);

    // A list beyond 32,767 rows: 40,000 files in 100 folders.
    const fs::path big = root / "big";
    for (int d = 0; d < 100; ++d) {
        const fs::path folder = big / ("folder" + std::to_string(d));
        fs::create_directories(folder);
        for (int f = 0; f < 400; ++f)
            std::ofstream(folder / ("f" + std::to_string(f) + ".xls"));
    }
    start = std::chrono::steady_clock::now();
    sources::FileList bigList;
    sources::searchSpreadsheetFiles(bigList, big.string());
    std::printf("folder intake: %zu rows taken in %.3f s\n", bigList.size(), secondsSince(start));

    // 200 workbooks of 5 sheets and 20,000 cells.
    const fs::path books = root / "books";
    fs::create_directories(books);
    start = std::chrono::steady_clock::now();
    sources::FileList list;
    for (int i = 0; i < 200; ++i) {
        const fs::path path = books / ("book" + std::to_string(1000 + i) + ".xlsx");
        writeWorkbook(path, i);
        list.insertSorted(path.string());
    }
    std::printf("fixtures: 200 workbooks of 20000 cells written in %.3f s\n", secondsSince(start));

    start = std::chrono::steady_clock::now();
    const auto result = sources::mmmfile(list, sources::engineReaders());
    const double scanSeconds = secondsSince(start);
    std::printf("scan: 200 files, %zu sheet names in %.3f s (%.0f files/s; target under 2 s: %s)\n",
                result.sheetNames.size(), scanSeconds, 200 / scanSeconds, scanSeconds < 2.0 ? "met" : "MISSED");
    std::printf("peak memory: %ld KiB\n", peakMemoryKb());
    fs::remove_all(root);
    return 0;
}
