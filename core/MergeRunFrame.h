#pragma once

#include "platform/Services.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace spreadsheet {
class Application;
class Workbook;
} // namespace spreadsheet

namespace core {

// One row of the file list as a merge sees it: the path and its tick.
struct MergeFileRow {
    std::string path;
    bool ticked = false;
};

// How a merge reports while it runs; the report window implements it. Every call paints at once.
class MergeReport {
public:
    virtual ~MergeReport() = default;
    virtual void clearLines() = 0;
    virtual void addLine(const std::string& line) = 0;
    // Makes line `row` the current line; a row past the last line leaves the current line as it was.
    virtual void setCurrentRow(int64_t row) = 0;
    virtual void setProgressMaximum(int64_t maximum) = 0;
    virtual void setProgressValue(int64_t value) = 0;
    // The caption of the report window's frame Ft.
    virtual void setCaption(const std::string& caption) = 0;
    // Captions of the main window's hidden frames ("Frame6", "Frame18"), which some merges also write.
    virtual void setHiddenFrameCaption(const std::string& frame, const std::string& caption) {
        (void)frame;
        (void)caption;
    }
    // Hide the main window / show the report window (modeless).
    virtual void hideMainWindow() = 0;
    virtual void showReportWindow() = 0;
};

// The texts of a run, in the language asked for.
std::string progressCaption(int64_t number, int64_t count, bool english);
std::string mergeResultLine(const std::string& path, bool ok, bool english);
std::string closingMessageText(bool english);
std::string closingMessageTitle(bool english);
// Shown in place of the closing message when the output workbook could not be opened.
std::string outputMissingText(const std::string& path, bool english);

// What a merge's own steps see of the run.
struct MergeRunContext {
    std::shared_ptr<spreadsheet::Application> app;
    spreadsheet::Workbook* output = nullptr; // nullptr when the output workbook could not be opened
    spreadsheet::Workbook* source = nullptr; // the source of the current row, nullptr when none is open
    int64_t row = 0;                         // k, the file list's row
    int64_t rowCount = 0;                    // N, read once before the loop
    const std::vector<MergeFileRow>* files = nullptr;
    MergeReport* report = nullptr;
    platform::Services services;
    bool english = false;
    std::string sheetNameList;
};

using MergeStep = std::function<void(MergeRunContext&)>;

// The start steps, in the order a merge runs them.
enum class StartStep { ClearReport, MakeOutput, HideMain, ShowReport };

// Which captions step 7.1 writes.
enum class CaptionTargets {
    FtOnly,         // unconditional chain
    FtAndFrame6,    // sum, chain by sheet name
    InsertCaptions, // insert: Frame18 for every row; bar, Ft and Frame6 in Chinese for ticked rows only
    BarOnly,        // fill
};

// How `sheetNameList` starts.
enum class SheetNameListStart {
    SlashesPerFile,  // "//" for every source
    EmptyPerFile,    // the empty text for every source (insert)
    EmptyOncePerRun, // the empty text once per run, never reset (fill)
};

// When a source counts as failed.
enum class SourceFailureTest {
    NameListLength, // the list no longer than twice the sheet count, or no workbook open
    NameListEmpty,  // the list empty (insert)
};

// Where one merge departs from the shared frame. The defaults are the unconditional chain's.
struct MergeRunOptions {
    std::vector<StartStep> startOrder{StartStep::ClearReport, StartStep::MakeOutput, StartStep::HideMain,
                                      StartStep::ShowReport};
    // Makes the output workbook and gives its path, or an empty text to stop the run at once (a failure the merge
    // has reported itself). Runs at StartStep::MakeOutput, or, with `makeOutputWithInstance`, once the merge's
    // instance exists (insert: the version comes from it).
    std::function<std::string(MergeRunContext&)> makeOutput;
    bool makeOutputWithInstance = false;
    // Step 5: the merge's own preparation of the opened output workbook.
    MergeStep prepareOutput;
    // Step 6 again for every row, before the tick test (insert).
    bool progressMaximumEveryRow = false;
    CaptionTargets captions = CaptionTargets::FtOnly;
    // EraseClipboard calls before the tick test (sum and chain by sheet name: 1).
    int erasesBeforeTickTest = 0;
    // Every row is processed whatever its tick (fill).
    bool ignoreTicks = false;
    SheetNameListStart sheetNameListStart = SheetNameListStart::SlashesPerFile;
    int passesBeforeOpen = 4;
    // The next source to be opened is read from disk while the current one is worked on. Only the reading goes
    // ahead: the workbook joins the instance at its own turn, and a file changed meanwhile is read again then.
    bool readAhead = true;
    // Right after the source opened: CutCopyMode, DisplayAlerts, a second open...
    MergeStep afterOpen;
    // Step 7.5: each sheet's own defined names deleted after its name is taken (sum, unconditional chain).
    bool deleteSheetNames = true;
    SourceFailureTest failureTest = SourceFailureTest::NameListLength;
    int passesAfterResultLine = 4;
    // The merge's sheet work on an opened source.
    MergeStep sheetWork;
    // Step 7.7.
    int tailPasses = 4;
    bool tailCutCopyModeOff = true;
    bool tailOnlyTickedRows = false;
    MergeStep afterClose;
    // Step 8.
    MergeStep beforeClosingMessage;
    bool showClosingMessage = true;
    bool closingTitleAlwaysChinese = false;
    MergeStep afterClosingMessage;
    // Step 9.
    MergeStep beforeVisible;
};

struct MergeRunResult {
    bool ran = false; // false when the run stopped before its loop (no output, no instance)
    std::shared_ptr<spreadsheet::Application> app;
    spreadsheet::Workbook* output = nullptr;
    std::string outputPath;
};

// The frame every merge shares: start steps, a hidden instance with the output workbook open, one pass over the
// file list with progress, a result line per opened source and clipboard passes around it, the closing message,
// and the instance made visible with the unsaved output. Every spreadsheet call after the instance exists is
// tolerant. `services.messages` and `services.clipboard` must be set.
MergeRunResult runMergeFrame(const std::vector<MergeFileRow>& files, const MergeRunOptions& options,
                             MergeReport& report, const platform::Services& services, bool english);

// One clipboard pass: EraseClipboard, then the toolkit clipboard's own Clear.
void clipboardPass(const platform::Services& services, int times = 1);

} // namespace core
