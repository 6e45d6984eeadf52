// Benchmark of the unconditional chain merge.
//
// Without arguments: writes 50 workbooks of 20,000 rows x 10 columns (10,000,000 cells), lists them in the main
// window (offscreen), presses "开始合并" on the tab "3）无条件接龙" and prints the time from the click to the
// workbook window and the peak memory. Targets: under 8 s and under 2 GB.
//
// With workbooks: runs the same merge code without windows over them and saves the merged workbook:
//     bench_chain [--header H] [--footer F] [--formulas] [--remove-empty] --output OUT.xlsx BOOK...
// and `bench_chain --generate DIR` only writes the 50 workbooks into DIR.
#include "app/MainWindow.h"
#include "app/ReportWindow.h"
#include "merges/chain/ChainAllMerge.h"
#include "platform/MessageBoxes.h"
#include "platform/SystemClipboard.h"
#include "spreadsheet/Application.h"
#include "spreadsheet/Clipboard.h"
#include "spreadsheet/FileFormats.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/Worksheet.h"
#include "spreadsheet/window/WorkbookWindow.h"
#include "spreadsheet/window/WorkbookWindows.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Answers every message box with Ok at once, so a merge can run with nobody at the screen. The
// text goes to stderr, which keeps stdout for the figures.
class AnswerOk : public platform::MessageBoxes {
public:
    platform::Answer show(const std::string& text, int, const std::string&) override {
        std::cerr << "message: " << text << "\n";
        return platform::Answer::Ok;
    }
};

// Stands in for the desktop clipboard in both modes: erasing empties the engine's own in-process
// clipboard, and the toolkit half has nothing to do.
class EngineClipboard : public platform::SystemClipboard {
public:
    void eraseClipboard() override { spreadsheet::Clipboard::instance().clear(); }
    void clearToolkitClipboard() override {}
};

// Takes the place of the report window when files are merged from the command line. It keeps the
// lines in memory so that runOverFiles can print them after the merge clock has stopped.
class QuietReport : public core::MergeReport {
public:
    // Clearing is a no-op, so lines collected earlier stay in the list.
    void clearLines() override {}
    void addLine(const std::string& line) override { lines.push_back(line); }
    void setCurrentRow(int64_t) override {}
    void setProgressMaximum(int64_t) override {}
    void setProgressValue(int64_t) override {}
    void setCaption(const std::string&) override {}
    void hideMainWindow() override {}
    void showReportWindow() override {}
    std::vector<std::string> lines;
};

// Linux gives ru_maxrss in KiB, hence the division by 1024. The figure is the peak of the whole
// process, so in the synthetic run it also covers writing the workbooks.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Row 1 holds the headings and counts towards `rows`, so 20,000 x 10 gives 200,000 cells. Column 1
// is a text unlike any other in the set; the rest are numbers. For file 0, A2 is "F0-2" and C2 is
// 2 * 0.5 + 3 = 4.
void writeBook(const fs::path& path, int file, int rows, int columns) {
    auto book = spreadsheet::Workbook::createNew(path.filename().string(), 1);
    spreadsheet::Worksheet& sheet = book->worksheets().item(1);
    for (int c = 1; c <= columns; ++c)
        sheet.setValue(1, c, spreadsheet::Value::fromText("Column " + std::to_string(c)));
    for (int r = 2; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            if (c == 1)
                sheet.setValue(r, c,
                               spreadsheet::Value::fromText("F" + std::to_string(file) + "-" + std::to_string(r)));
            else
                sheet.setValue(r, c, spreadsheet::Value::fromNumber(r * 0.5 + c));
        }
    }
    spreadsheet::saveWorkbookXlsx(*book, path);
}

constexpr int kFiles = 50, kRows = 20000, kColumns = 10;

// Returns the paths in the order written, book00.xlsx to book49.xlsx. The two-digit number makes
// sorting by name agree with that order.
std::vector<std::string> generate(const fs::path& folder) {
    fs::create_directories(folder);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> paths;
    for (int f = 0; f < kFiles; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "book%02d.xlsx", f);
        const fs::path p = folder / name;
        writeBook(p, f, kRows, kColumns);
        paths.push_back(p.string());
    }
    std::printf("wrote %d workbooks of %d x %d in %.2f s\n", kFiles, kRows, kColumns, secondsSince(start));
    return paths;
}

// Returns 0 on success, 1 when there is no merged workbook or saving fails, and 2 for a command
// line without an output or a book. The generate form is recognised only with exactly one folder
// after it.
int runOverFiles(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--generate") {
        generate(argv[2]);
        return 0;
    }
    merges::chain::ChainAllInput input;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option with a value matches only if another word follows, and ++i then consumes that
        // word. Any word that matches no branch is listed as a workbook, in command-line order.
        if (arg == "--header" && i + 1 < argc)
            input.headerText = argv[++i];
        else if (arg == "--footer" && i + 1 < argc)
            input.footerText = argv[++i];
        else if (arg == "--formulas")
            input.valuesMode = false;
        else if (arg == "--remove-empty")
            input.removeEmptyRows = true;
        else if (arg == "--output" && i + 1 < argc)
            output = argv[++i];
        else
            input.files.push_back({fs::absolute(arg).string(), true});
    }
    if (output.empty() || input.files.empty()) {
        std::cerr << "usage: bench_chain [--header H] [--footer F] [--formulas] [--remove-empty] --output OUT.xlsx "
                     "BOOK...\n";
        return 2;
    }
    AnswerOk messages;
    EngineClipboard clipboard;
    QuietReport report;
    merges::chain::ChainAllEnvironment env;
    env.output.programFolder = core::programFolder();
    env.output.workFolder = fs::temp_directory_path();
    // The environment holds plain pointers to these locals, so they must stay alive until
    // MergeChainAll returns.
    env.report = &report;
    env.services.messages = &messages;
    env.services.clipboard = &clipboard;

    const auto start = std::chrono::steady_clock::now();
    core::MergeRunResult result = merges::chain::MergeChainAll(input, env);
    const double mergeSeconds = secondsSince(start);
    // A merge can end without a workbook; the check must come before the sheet is reached through
    // the result.
    if (!result.output) {
        std::cerr << "no merged workbook\n";
        return 1;
    }
    const auto& sheet = result.output->worksheets().item(1);
    const size_t cells = sheet.cellCount();
    const auto saveStart = std::chrono::steady_clock::now();
    try {
        result.output->saveAs(output);
    } catch (const std::exception& e) {
        std::cerr << "save failed: " << e.what() << "\n";
        return 1;
    }
    for (const std::string& line : report.lines)
        std::cout << line << "\n";
    std::printf("files %zu, merged cells %zu\nmerge %.2f s (%.0f cells/s), save %.2f s, peak memory %.0f MB\n",
                input.files.size(), cells, mergeSeconds, cells / std::max(mergeSeconds, 1e-9), secondsSince(saveStart),
                peakMegabytes());
    return 0;
}

int runSynthetic(int argc, char** argv) {
    // Qt chooses its platform plugin while QApplication is constructed, so the variable must be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const fs::path home = fs::temp_directory_path() / "sw_bench_chain";
    fs::remove_all(home);
    // Whatever looks up HOME from here on lands in the scratch folder, so the run does not touch
    // the user's own settings there. It must come before the services and the main window are
    // made.
    setenv("HOME", home.c_str(), 1);
    const std::vector<std::string> paths = generate(home / "data");

    AnswerOk messages;
    EngineClipboard clipboard;
    platform::Services services;
    services.messages = &messages;
    services.clipboard = &clipboard;
    window::WorkbookWindows& windows = window::installWorkbookWindows(services);
    {
        // The inner scope destroys the main window before the workbook windows are uninstalled and
        // before the services it was given go away.
        Form1 mainWindow(services);
        mainWindow.show();
        mainWindow.AddDroppedFiles(paths);
        // Tab indexes count from 0, so 2 selects the third tab.
        mainWindow.findChild<QTabWidget*>("SSTab1")->setCurrentIndex(2);

        const auto click = std::chrono::steady_clock::now();
        // click() emits its signal within the call, so the time read next includes the work done
        // by directly connected slots.
        mainWindow.findChild<QPushButton*>("Command8")->click();
        const double seconds = secondsSince(click);
        const bool shown = !windows.windows().empty();
        // The newest window is taken as the merged workbook; the count stays 0 if no window
        // appeared or it holds no workbook.
        size_t cells = 0;
        if (shown && windows.windows().back()->workbook())
            cells = windows.windows().back()->workbook()->worksheets().item(1).cellCount();
        // Success is counted from the report itself: one for each list line that ends with the OK
        // text. Comparing it with kFiles shows whether a fast time came from a complete merge.
        int merged = 0;
        if (auto* list = mainWindow.findChild<Form3*>("Form3")->findChild<QListWidget*>("List1"))
            for (int i = 0; i < list->count(); ++i)
                merged += list->item(i)->text().endsWith(QString::fromUtf8("合并OK")) ? 1 : 0;
        std::printf("click to workbook window: %.2f s (%s), %d of %d files merged, merged cells %zu, %.0f cells/s\n",
                    seconds, shown ? "shown" : "NOT shown", merged, kFiles, cells, cells / std::max(seconds, 1e-9));
        std::printf("peak memory %.0f MB (targets: under 8 s, under 2048 MB)\n", peakMegabytes());
    }
    window::uninstallWorkbookWindows();
    fs::remove_all(home);
    return 0;
}

} // namespace

// With no arguments the synthetic run starts; any argument selects the file mode. Exceptions that
// get this far are printed and become exit code 1.
int main(int argc, char** argv) {
    try {
        return argc > 1 ? runOverFiles(argc, argv) : runSynthetic(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "bench_chain: " << e.what() << "\n";
        return 1;
    }
}
