// The engine's own figures: save, load, a whole-sheet copy and paste, End(xlUp) probes and scattered row
// deletions on a synthetic workbook of 200,000 rows x 10 columns; the open cost of a sheet that declares
// A1:XFD1048576 but holds ten cells. Prints each figure beside its target.
//
//   bench_engine                     the synthetic figures
//   bench_engine OUTDIR FILE...      loads each file and saves it into OUTDIR as xlsx, one line per file
#include "spreadsheet/Clipboard.h"
#include "spreadsheet/Error.h"
#include "spreadsheet/FileFormats.h"
#include "spreadsheet/Formula.h"
#include "spreadsheet/Range.h"
#include "spreadsheet/Workbook.h"
#include "tests/spreadsheet/XlsFixtures.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace spreadsheet;

namespace {

// The row count is shared by the workbook builder, the End(xlUp) checksum, the deletion loop and
// the csv text. 200,000 rows x 10 columns make 2,000,000 cells.
constexpr int kRows = 200000;
constexpr int kColumns = 10;
// Deleting every fourth row of 200,000 gives exactly 50,000 deletions, so this must change
// together with kRows and the step of the deletion loop.
constexpr int kDeletions = 50000;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Linux reports ru_maxrss in KiB. The value never falls during a process, so where it is read
// decides which phases it covers.
double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Resident memory now, in bytes; freed memory is handed back first so that growth shows what is held.
double residentBytes() {
    // Without the trim, memory that malloc has kept after a free would still count as resident and
    // blur the difference between two readings.
    malloc_trim(0);
    long pages = 0, resident = 0;
    // The first two fields of statm are the total and the resident size, both in pages, which is
    // why the result is multiplied by the page size. If the file cannot be opened or parsed, the
    // function returns 0.
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Sums the stored cells of all sheets, which are numbered from 1. The cast drops const just to
// reach the sheet collection; the loop only reads counts.
size_t countCells(const Workbook& book) {
    size_t n = 0;
    for (int i = 1; i <= book.worksheets().count(); ++i) {
        n += const_cast<Workbook&>(book).worksheets().item(i).cellCount();
    }
    return n;
}

// Prints one aligned row of the report. The target is text shown beside the value; nothing
// compares the two, so a missed target does not change the exit code.
void line(const char* what, double value, const char* unit, const char* target) {
    std::printf("%-44s %14.3f %-12s target %s\n", what, value, unit, target);
}

// Columns: A row number, B a decimal, C a repeated text, D an integer, E =A{r}*2, F =SUM(B{r}:D{r}), G a unique
// text, H a boolean, I a percentage, J a date. Styles on I, J, A (bold) and F (fill).
std::unique_ptr<Workbook> syntheticWorkbook() {
    auto book = Workbook::createNew("synthetic.xlsx", 1);
    Worksheet& sheet = book->worksheets().item(1);
    StyleTable& styles = book->styles();
    CellStyle percent;
    percent.numberFormat = "0.0%";
    CellStyle date;
    date.numberFormat = "yyyy-mm-dd";
    Font boldFont;
    boldFont.bold = true;
    CellStyle bold;
    // Fonts and fills are registered in the style table first, because a cell style refers to them
    // by what addFont and addFill return. The finished styles are then registered in turn, and
    // cells carry only the resulting number.
    bold.font = styles.addFont(boldFont);
    Fill yellow;
    yellow.pattern = "solid";
    yellow.foreground.kind = Color::Kind::Rgb;
    yellow.foreground.argb = 0xFFFFFF00;
    CellStyle filled;
    filled.fill = styles.addFill(yellow);
    filled.numberFormat = "#,##0.00";
    const uint32_t sPercent = styles.addStyle(percent);
    const uint32_t sDate = styles.addStyle(date);
    const uint32_t sBold = styles.addStyle(bold);
    const uint32_t sFilled = styles.addStyle(filled);
    // Relative references: one formula object serves every row.
    FormulaPtr times2 = Formula::parse("A1*2", 1, 5);
    // Parsed as if it stood in row 1, column 6, so the same object placed in row 7 sums B7:D7.
    FormulaPtr sum = Formula::parse("SUM(B1:D1)", 1, 6);
    std::vector<uint32_t> repeated;
    // The thousand repeated texts are interned once up front, and each row picks its entry by r %
    // 1000: row 1000 uses "item 0" and row 1001 uses "item 1".
    for (int i = 0; i < 1000; ++i) {
        repeated.push_back(book->strings().intern("item " + std::to_string(i)));
    }
    for (int r = 1; r <= kRows; ++r) {
        // Writes a plain number into the current row; style 0 is used when the caller names none.
        auto number = [&](int col, double v, uint32_t style = 0) {
            Cell c;
            c.kind = CellKind::Number;
            c.number = v;
            c.style = style;
            sheet.setCell(r, col, std::move(c));
        };
        number(1, r, sBold);
        number(2, r * 1.5);
        Cell text;
        text.kind = CellKind::Text;
        text.text = repeated[static_cast<size_t>(r % 1000)];
        sheet.setCell(r, 3, text);
        number(4, r % 97);
        Cell f1;
        f1.kind = CellKind::Number;
        // The formula cells are given their results here rather than being calculated, so the
        // numbers must agree with the formulas. In row 100, E is 200, and F is 150 + 3 = 153,
        // since SUM passes over the text in column C.
        f1.number = r * 2.0;
        f1.formula = times2;
        sheet.setCell(r, 5, std::move(f1));
        Cell f2;
        f2.kind = CellKind::Number;
        f2.number = r * 1.5 + (r % 97);
        f2.formula = sum;
        f2.style = sFilled;
        sheet.setCell(r, 6, std::move(f2));
        Cell unique;
        unique.kind = CellKind::Text;
        // Each row interns a text of its own, so the string table grows by 200,000 entries besides
        // the thousand shared ones.
        unique.text = book->strings().intern("name " + std::to_string(r));
        sheet.setCell(r, 7, unique);
        Cell flag;
        flag.kind = CellKind::Boolean;
        flag.boolean = r % 2 == 0;
        sheet.setCell(r, 8, flag);
        number(9, (r % 100) / 100.0, sPercent);
        number(10, 40000 + r % 3650, sDate);
    }
    return book;
}

// A package whose one sheet declares A1:XFD1048576 and holds ten cells, built with libzip.
std::string tinySheetPackage() {
    const std::string ns = "http://schemas.openxmlformats.org/";
    std::string cells;
    // Ten rows, 1000 to 10000, with one cell each, alternating between the first and the last
    // column: A1000, XFD2000, A3000 and so on. The cells are few but lie far apart.
    for (int i = 1; i <= 10; ++i) {
        cells += "<row r=\"" + std::to_string(i * 1000) + "\"><c r=\"" + (i % 2 ? "A" : "XFD") +
                 std::to_string(i * 1000) + "\"><v>" + std::to_string(i) + "</v></c></row>";
    }
    std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"" + ns +
             "package/2006/content-types\"><Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
             "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
        {"_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + ns +
                            "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + ns +
                            "officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                            "</Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + ns +
                                "spreadsheetml/2006/main\" xmlns:r=\"" + ns +
                                "officeDocument/2006/relationships\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" "
                                "r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + ns +
                                           "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + ns +
                                           "officeDocument/2006/relationships/worksheet\" "
                                           "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + ns +
                                         "spreadsheetml/2006/main\"><dimension ref=\"A1:XFD1048576\"/><sheetData>" +
                                         cells + "</sheetData></worksheet>"},
    };
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_open_from_source takes over the buffer's reference and zip_close drops it. The extra
    // reference taken here keeps the buffer alive so the finished package can be read back below.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // libzip does not copy the bytes here; it reads them when the archive is closed. `parts` must
    // therefore outlive zip_close, and the 0 tells libzip not to free them.
    for (const auto& [name, bytes] : parts) {
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0),
                     ZIP_FL_ENC_UTF_8);
    }
    // Only closing writes the package into the buffer, so the read has to come after it.
    zip_close(archive);
    std::string out;
    zip_source_open(buffer);
    // The length is found by seeking to the end and asking for the position; the second seek goes
    // back to the start for the read.
    zip_source_seek(buffer, 0, SEEK_END);
    out.resize(static_cast<size_t>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

// Runs the phases in a fixed order, since later ones use what earlier ones leave: the saved file
// is loaded, and the loaded sheet is copied, probed and then thinned out. Memory figures are
// differences between two residentBytes readings taken around a phase.
int syntheticFigures() {
    // The process id in the folder name keeps runs at the same time apart.
    const fs::path dir = fs::temp_directory_path() / ("sw_bench_engine_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "synthetic.xlsx";

    double before = residentBytes();
    auto start = Clock::now();
    auto book = syntheticWorkbook();
    double buildSeconds = secondsSince(start);
    const size_t cells = countCells(*book);
    double perCell = (residentBytes() - before) / static_cast<double>(cells);
    std::printf("synthetic workbook: %zu cells (%d rows x %d columns), built in %.3f s\n", cells, kRows, kColumns,
                buildSeconds);
    line("memory per stored cell (resident growth)", perCell, "bytes", "< 150");

    start = Clock::now();
    saveWorkbookXlsx(*book, file);
    double saveSeconds = secondsSince(start);
    // Rates are in millions per second: 2,000,000 cells saved in 1.6 s print as 1.25.
    line("save (xlsx)", cells / saveSeconds / 1e6, "M cells/s", ">= 1.0");
    std::printf("%-44s %14.3f s, %.1f MiB file\n", "  save time", saveSeconds,
                static_cast<double>(fs::file_size(file)) / (1 << 20));
    // Has to be read before anything is loaded, because a higher peak reached later would be
    // charged to building and saving.
    line("peak memory per cell, build and save", peakMiB() * (1 << 20) / static_cast<double>(cells), "bytes", "< 150");

    // The built workbook is released before the new baseline is read, so the growth measured next
    // belongs to the loaded one.
    book.reset();
    before = residentBytes();
    start = Clock::now();
    auto loaded = loadWorkbook(file);
    double loadSeconds = secondsSince(start);
    line("load (xlsx)", countCells(*loaded) / loadSeconds / 1e6, "M cells/s", ">= 1.5");
    line("memory per loaded cell (resident growth)", (residentBytes() - before) / countCells(*loaded), "bytes",
         "< 150");

    // `source` and `dest` refer into `loaded` and `target`, and may not be used after those are
    // reset further down.
    Worksheet& source = loaded->worksheets().item(1);
    auto target = Workbook::createNew("target.xlsx", 1);
    Worksheet& dest = target->worksheets().item(1);
    start = Clock::now();
    // Pasting goes to the selection, so A1 of the target sheet is selected between the copy and
    // the paste. All three steps are timed together.
    source.usedRange().copy();
    dest.range("A1").select();
    dest.paste();
    double pasteSeconds = secondsSince(start);
    // Emptied after the clock has been read, so the cost is not part of the figure, and before
    // rows of the copied sheet are deleted.
    Clipboard::instance().clear();
    line("whole-sheet copy and paste", dest.cellCount() / pasteSeconds / 1e6, "M cells/s", "(reported)");
    std::printf("%-44s %14.3f s\n", "  copy and paste time", pasteSeconds);

    constexpr int kProbeRounds = 100000;
    long checksum = 0;
    start = Clock::now();
    for (int round = 0; round < kProbeRounds; ++round) {
        for (int col = 1; col <= kColumns; ++col) {
            // Each probe starts in the sheet's last row and goes up to the last filled cell.
            // Adding up the rows makes use of every result and lets the total be checked.
            checksum += source.cells(kMaxRows, col).end(XlDirection::Up).row();
        }
    }
    double probeSeconds = secondsSince(start);
    line("End(xlUp) from row 1048576", kProbeRounds * kColumns / probeSeconds / 1e6, "M probes/s", "(reported)");
    // Every column is filled down to row 200,000, so the sum must be 100,000 * 10 * 200,000 =
    // 200,000,000,000. The cast comes first because that product does not fit in an int. The check
    // needs the rows still undeleted.
    if (checksum != static_cast<long>(kProbeRounds) * kColumns * kRows) {
        std::printf("  unexpected End(xlUp) result\n");
    }

    // 50,000 scattered rows (every fourth), deleted one by one from the bottom up.
    start = Clock::now();
    int deleted = 0;
    // Deletes rows 200000, 199996 and so on down to 4. Going upwards, a deletion shifts only rows
    // already passed, so the row numbers still to come stay right.
    for (int r = kRows; r >= 1 && deleted < kDeletions; r -= 4, ++deleted) {
        source.deleteRow(r);
    }
    double deleteSeconds = secondsSince(start);
    line("50,000 row deletions, bottom up", deleteSeconds, "s", "< 2");
    std::printf("%-44s %14zu\n", "  cells left", source.cellCount());

    // Both workbooks are dropped before the text formats are loaded.
    loaded.reset();
    target.reset();

    // The same shape as text: 200,000 lines of ten fields (numbers, quoted texts, percentages, booleans).
    const fs::path csvFile = dir / "synthetic.csv";
    {
        std::string text;
        text.reserve(static_cast<size_t>(kRows) * 80);
        for (int r = 1; r <= kRows; ++r) {
            // Row 1 reads 1,1.500000,item 1,1,"name, 1",1%,TRUE,"1,234",text,-0.25. The quotes
            // matter: without them the commas in the name and in 1,234 would make more than ten
            // fields.
            text += std::to_string(r) + "," + std::to_string(r * 1.5) + ",item " + std::to_string(r % 1000) + "," +
                    std::to_string(r % 97) + ",\"name, " + std::to_string(r) + "\"," + std::to_string(r % 100) + "%," +
                    (r % 2 ? "TRUE" : "FALSE") + ",\"1,234\",text,-0.25\r\n";
        }
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before it is loaded. Binary mode leaves the line ends as they were built.
        std::ofstream(csvFile, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    start = Clock::now();
    auto csvBook = loadWorkbook(csvFile);
    double csvSeconds = secondsSince(start);
    line("load (csv)", countCells(*csvBook) / csvSeconds / 1e6, "M cells/s", "(reported)");
    csvBook.reset();

    // An xls of 30,000 rows x 10 columns (what fits the fixture writer's allocation table): numbers, labels and
    // formula results.
    const fs::path xlsPath = dir / "synthetic.xls";
    {
        using xlsfixtures::XlsCell;
        xlsfixtures::XlsSheet sheet{"Data", {}};
        // Rows and columns count from 0 here, unlike in the engine's sheets. Column 3 holds
        // labels, column 5 formula results and the others plain numbers: row 2, column 4 is 2 + 4
        // * 0.5 = 4.
        for (uint16_t r = 0; r < 30000; ++r) {
            for (uint16_t c = 0; c < 10; ++c) {
                if (c == 3) {
                    sheet.cells.push_back(XlsCell::str(r, c, "label " + std::to_string(r % 100), XlsCell::Kind::Label));
                } else if (c == 5) {
                    sheet.cells.push_back(XlsCell::num(r, c, r * 2.0, XlsCell::Kind::FormulaNumber));
                } else {
                    sheet.cells.push_back(XlsCell::num(r, c, r + c * 0.5));
                }
            }
        }
        std::string bytes = xlsfixtures::xlsFile({sheet});
        std::ofstream(xlsPath, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    start = Clock::now();
    auto xlsBook = loadWorkbook(xlsPath);
    double xlsSeconds = secondsSince(start);
    line("load (xls)", countCells(*xlsBook) / xlsSeconds / 1e6, "M cells/s", "(reported)");
    xlsBook.reset();

    const fs::path tiny = dir / "tiny.xlsx";
    std::string package = tinySheetPackage();
    std::ofstream(tiny, std::ios::binary).write(package.data(), static_cast<std::streamsize>(package.size()));
    before = residentBytes();
    start = Clock::now();
    auto small = loadWorkbook(tiny);
    double tinySeconds = secondsSince(start);
    // Read while `small` is still alive, so the growth shows what the open workbook holds.
    double tinyDelta = residentBytes() - before;
    line("open of A1:XFD1048576 sheet with 10 cells", tinySeconds * 1000, "ms", "< 10");
    line("  its memory growth", tinyDelta / 1024, "KiB", "(reported)");
    std::printf("%-44s %14d rows\n", "  its used range", small->worksheets().item(1).usedRange().rowsCount());

    line("peak memory (ru_maxrss)", peakMiB(), "MiB", "(reported)");
    // With the error code, a failed cleanup does not throw and the finished run still returns 0.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}

// Prints one tab-separated line per file and returns 1 if any of them failed, otherwise 0.
int convertFiles(const fs::path& outDir, int count, char** files) {
    std::error_code ec;
    fs::create_directories(outDir, ec);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        fs::path path = files[i];
        auto start = Clock::now();
        try {
            auto book = loadWorkbook(path);
            double loadSeconds = secondsSince(start);
            size_t cells = countCells(*book);
            start = Clock::now();
            // The output takes the input's name without its folder and extension: data/a.csv is
            // saved as a.xlsx in the output folder.
            saveWorkbookXlsx(*book, outDir / (path.stem().string() + ".xlsx"));
            double saveSeconds = secondsSince(start);
            std::printf("%s\tok\t%zu cells\tload %.3f s\tsave %.3f s\n", path.c_str(), cells, loadSeconds, saveSeconds);
        } catch (const Error& e) {
            // An engine error ends the work on this file alone. Its message takes the place of
            // "ok" in the line, and the loop goes on with the next file.
            ++failures;
            std::printf("%s\t%s\t0 cells\tload %.3f s\tsave -\n", path.c_str(), e.what(), secondsSince(start));
        }
    }
    std::printf("peak memory %.1f MiB\n", peakMiB());
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        return syntheticFigures();
    }
    // A folder without any file is not enough. From three arguments on, argv[1] is the folder and
    // the files start at argv[2], so their count is argc - 2.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s [OUTDIR FILE...]\n", argv[0]);
        return 2;
    }
    return convertFiles(argv[1], argc - 2, argv + 2);
}
