/*
 * Runs a merge from its start steps to its closing message, with the parts in which merges differ
 * supplied as options and callbacks. The state of a run sits in one MergeRunContext, which is
 * handed to those callbacks. For a row it processes, the loop collects the workbook read ahead,
 * refills the queue, opens the source, gathers its sheet names, judges success from them, runs the
 * sheet work and closes the source. Helper threads do nothing but load files; joining the instance
 * and reporting stay on the calling thread. A failed open leaves a null pointer in the context,
 * which later code tests.
 */
#include "core/MergeRunFrame.h"

#include "core/Tolerant.h"
#include "spreadsheet/Application.h"
#include "spreadsheet/Error.h"
#include "spreadsheet/FileFormats.h"
#include "spreadsheet/Workbook.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <system_error>

namespace core {

// `number` counts from 1. The brackets and colon are full-width in both languages: 3 of 12 in
// English gives "Process：（3/12）".
std::string progressCaption(int64_t number, int64_t count, bool english) {
    return std::string(english ? "Process：（" : "进度：（") + std::to_string(number) + "/" + std::to_string(count) +
           "）";
}

std::string mergeResultLine(const std::string& path, bool ok, bool english) {
    if (ok)
        return path + (english ? "--------Merge OK" : "--------合并OK");
    return path + (english ? "--------not sucess,need merge again" : "--------不成功，需重新合并");
}

std::string closingMessageText(bool english) {
    return english ? "The task is accomplished,Please click OK open the merge file;Please save file (Excel save )！"
                   : "文件已经合并完毕；点击 确定 打开合并的文件；请注意保存（方法同常规Excel使用）！";
}

std::string outputMissingText(const std::string& path, bool english) {
    return (english ? "The merged file cannot be opened: " : "无法打开合并的文件：") + path;
}

std::string closingMessageTitle(bool english) {
    return english ? "Note" : "提示";
}

void clipboardPass(const platform::Services& services, int times) {
    if (!services.clipboard)
        return;
    for (int i = 0; i < times; ++i) {
        services.clipboard->eraseClipboard();
        services.clipboard->clearToolkitClipboard();
    }
}

namespace {

// Gives different spellings of one file, such as a relative path or one through a link, the same
// form so that they can be compared. The file need not exist; on an error the path is returned as
// it came.
std::filesystem::path canonicalOf(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path c = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? std::filesystem::path(path) : c;
}

// What tells whether a file changed between its read-ahead and its turn.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool ok = false;
    // Compares `ok` too. A read starts only from a stamp that is ok, so a file that has vanished
    // since gives a different stamp and its read-ahead is dropped.
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp stampOf(const std::string& path) {
    FileStamp stamp;
    // Two error codes, because a successful second call would clear the failure left by the first.
    std::error_code ec1, ec2;
    stamp.size = std::filesystem::file_size(path, ec1);
    stamp.written = std::filesystem::last_write_time(path, ec2);
    stamp.ok = !ec1 && !ec2;
    return stamp;
}

// Goes by the first four bytes, not the extension. A file that cannot be opened or is shorter than
// four bytes counts as no package.
bool isZipPackage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, sizeof head);
    return in.gcount() == 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
}

// Reads the next few sources ahead, each on a helper thread of its own; the reading touches nothing but the new
// workbook. At most kReadAheadFiles files, and no more once the files in flight pass kReadAheadBytes on disk.
// Only zip packages (xlsx, xlsm) are read ahead: the xls reader forks a child process, which must not happen
// while other threads of ours hold locks (text conversion in the csv reader), so xls and csv files are read on
// the merge's own thread at their turn.
class ReadAhead {
public:
    static constexpr size_t kReadAheadFiles = 3;
    // 64 MiB. The limit is tested before a file is added, not after, so it can be passed: with 60
    // MiB in flight another 60 MiB file still starts, and then no more.
    static constexpr std::uintmax_t kReadAheadBytes = 64u << 20;

    // Rows from `from` on whose sources the run will open, in order, as far as the limits allow.
    template <class NextRow> void fill(const std::vector<MergeFileRow>& files, int64_t from, NextRow next) {
        // Carries on behind the last queued row, so no row is queued twice; `from` matters only
        // when the queue is empty.
        int64_t row = m_queue.empty() ? from : m_queue.back().row;
        std::uintmax_t bytes = 0;
        for (const Entry& e : m_queue)
            bytes += e.stamp.size;
        while (m_queue.size() < kReadAheadFiles && bytes < kReadAheadBytes) {
            row = next(row);
            if (row < 0)
                return;
            Entry e;
            e.row = row;
            e.path = files[static_cast<size_t>(row)].path;
            e.stamp = stampOf(e.path);
            if (e.stamp.ok && isZipPackage(e.path)) {
                // The helper thread needs a path of its own, since `e` is moved into the queue
                // while the thread may already be running.
                const std::string path = e.path;
                e.pending = std::async(std::launch::async, [path] { return spreadsheet::loadWorkbook(path); });
                bytes += e.stamp.size;
            }
            // Rows that are not read ahead are queued as well, without a future. They keep the
            // queue in step with the run and take up one of the kReadAheadFiles places.
            m_queue.push_back(std::move(e));
        }
    }
    // The workbook read ahead for row `row`, or nothing (not read ahead, failed, or the file changed since).
    std::unique_ptr<spreadsheet::Workbook> take(int64_t row) {
        // Drops entries of rows already passed. Dropping one whose read is still running waits for
        // it, because a future from std::async blocks in its destructor.
        while (!m_queue.empty() && m_queue.front().row < row)
            m_queue.pop_front();
        if (m_queue.empty() || m_queue.front().row != row)
            return nullptr;
        Entry e = std::move(m_queue.front());
        m_queue.pop_front();
        // No future means the row was queued but not read ahead; the caller then opens the file
        // itself.
        if (!e.pending.valid())
            return nullptr;
        std::unique_ptr<spreadsheet::Workbook> book;
        try {
            // Waits until the helper thread has finished and rethrows here whatever the load
            // threw.
            book = e.pending.get();
        } catch (const std::exception&) {
            return nullptr; // the open at its turn reports it
        }
        // The stamp is taken again after the read has ended, so a change made during the read is
        // noticed too, and the workbook is discarded.
        if (!(stampOf(e.path) == e.stamp))
            return nullptr;
        return book;
    }

private:
    struct Entry {
        int64_t row = -1;
        std::string path;
        FileStamp stamp;
        std::future<std::unique_ptr<spreadsheet::Workbook>> pending;
    };
    // In ascending row order, which take() relies on when it looks at the front alone.
    std::deque<Entry> m_queue;
};

// Workbooks.Open with a workbook already read: joins the instance as the open would have it. A path already open
// in the instance gives that workbook, as the open does.
spreadsheet::Workbook& openSource(spreadsheet::Application& app, const std::string& path,
                                  std::unique_ptr<spreadsheet::Workbook> readAhead) {
    if (readAhead) {
        const std::filesystem::path wanted = canonicalOf(path);
        bool alreadyOpen = false;
        for (int i = 1; i <= app.workbooks().count(); ++i)
            alreadyOpen = alreadyOpen || canonicalOf(app.workbooks().item(i).fullName().string()) == wanted;
        // Adopting a second copy of an open file would put the same path into the instance twice.
        // In that case the copy read ahead is dropped and the open below returns the workbook
        // already there, for instance when the output itself is listed as a source.
        if (!alreadyOpen) {
            readAhead->setPath(wanted);
            readAhead->setReadOnly(false);
            readAhead->setSaved(true);
            return app.workbooks().adopt(std::move(readAhead));
        }
    }
    return app.workbooks().open(path, false);
}

// The next row after `k` whose source the run opens, or -1.
int64_t nextOpenedRow(const std::vector<MergeFileRow>& files, const MergeRunOptions& options, int64_t k) {
    // Must pick the same rows as `take` in runMergeFrame; otherwise the queue would fill with rows
    // that are never collected, or miss some that are.
    for (int64_t i = k + 1; i < static_cast<int64_t>(files.size()); ++i)
        if (options.ignoreTicks || files[static_cast<size_t>(i)].ticked)
            return i;
    return -1;
}

// Steps are optional, and calling an empty std::function would throw. What a step itself throws is
// passed on, not swallowed.
void runStep(const MergeStep& step, MergeRunContext& ctx) {
    if (step)
        step(ctx);
}

void writeCaptions(const MergeRunOptions& options, MergeRunContext& ctx, bool ticked) {
    MergeReport& report = *ctx.report;
    const int64_t number = ctx.row + 1;
    switch (options.captions) {
    case CaptionTargets::FtOnly:
        report.setProgressValue(number);
        report.setCaption(progressCaption(number, ctx.rowCount, ctx.english));
        break;
    case CaptionTargets::FtAndFrame6:
        report.setProgressValue(number);
        report.setCaption(progressCaption(number, ctx.rowCount, ctx.english));
        report.setHiddenFrameCaption("Frame6", progressCaption(number, ctx.rowCount, ctx.english));
        break;
    // Frame18 follows the run's language, while the `false` below fixes Chinese for the others. At
    // an unticked row 4 of 9, Frame18 moves to 4/9 and the bar and Ft stay at the last ticked row.
    case CaptionTargets::InsertCaptions:
        report.setHiddenFrameCaption("Frame18", progressCaption(number, ctx.rowCount, ctx.english));
        if (ticked) {
            report.setProgressValue(number);
            report.setCaption(progressCaption(number, ctx.rowCount, false));
            report.setHiddenFrameCaption("Frame6", progressCaption(number, ctx.rowCount, false));
        }
        break;
    case CaptionTargets::BarOnly:
        report.setProgressValue(number);
        break;
    }
}

void closeSource(MergeRunContext& ctx) {
    if (!ctx.source)
        return;
    spreadsheet::Workbook* source = ctx.source;
    // Cleared before the close, so that a close that fails leaves no stale pointer. The next row
    // relies on finding null here: if its open fails, a leftover pointer would pass for its
    // source.
    ctx.source = nullptr;
    // A source that is the output workbook itself (listed by the user) stays open.
    if (source == ctx.output)
        return;
    tolerant([&] { source->close(false); });
}

bool sourceFailed(const MergeRunOptions& options, const MergeRunContext& ctx, int64_t sheetCount) {
    if (options.failureTest == SourceFailureTest::NameListEmpty)
        return ctx.sheetNameList.empty();
    if (!ctx.source)
        return true;
    // With a list started as "//", two sheets Jan and Feb give "//Jan//Feb//", 12 bytes against a
    // limit of 4, so the source is good. If none of three names could be read, the list stays at 2
    // bytes against 6 and the source counts as failed.
    return static_cast<int64_t>(ctx.sheetNameList.size()) <= 2 * sheetCount;
}

} // namespace

// Returns early, with `ran` false, when makeOutput gives an empty path or the instance cannot be
// created. `files` and `report` are held by pointer for the length of the call. The result carries
// the instance along with `output`, a plain pointer to a workbook opened in it.
MergeRunResult runMergeFrame(const std::vector<MergeFileRow>& files, const MergeRunOptions& options,
                             MergeReport& report, const platform::Services& services, bool english) {
    MergeRunResult result;
    MergeRunContext ctx;
    ctx.files = &files;
    ctx.report = &report;
    ctx.services = services;
    ctx.english = english;

    std::string outputPath;
    for (StartStep step : options.startOrder) {
        switch (step) {
        case StartStep::ClearReport:
            report.clearLines();
            break;
        case StartStep::MakeOutput:
            // ctx.app is still null at this point, so a makeOutput that needs the instance is left
            // for the call further down. An empty path returns before the remaining start steps;
            // in the default order the main window has then not been hidden.
            if (!options.makeOutputWithInstance && options.makeOutput) {
                outputPath = options.makeOutput(ctx);
                if (outputPath.empty())
                    return result;
            }
            break;
        case StartStep::HideMain:
            report.hideMainWindow();
            break;
        case StartStep::ShowReport:
            report.showReportWindow();
            break;
        }
    }

    // The merge's own instance; what can fail from here on is skipped step by step.
    try {
        ctx.app = spreadsheet::Application::create();
    } catch (const spreadsheet::Error& e) {
        if (services.messages)
            services.messages->show(english ? std::string("The spreadsheet instance cannot be started: ") + e.what()
                                            : std::string("无法启动电子表格实例：") + e.what());
        return result;
    }
    // Set before the second makeOutput call, so that a run stopped there still hands the instance
    // back.
    result.app = ctx.app;
    if (options.makeOutputWithInstance && options.makeOutput) {
        outputPath = options.makeOutput(ctx);
        if (outputPath.empty())
            return result;
    }
    result.outputPath = outputPath;

    tolerant([&] { ctx.app->setVisible(false); });
    // If this fails, ctx.output stays null and the loop runs all the same: sources are opened and
    // reported, and the callbacks have to cope with a null output.
    tolerant([&] { ctx.output = &ctx.app->workbooks().open(outputPath, false); });
    runStep(options.prepareOutput, ctx);

    ctx.rowCount = static_cast<int64_t>(files.size());
    report.setProgressMaximum(ctx.rowCount);
    if (options.sheetNameListStart == SheetNameListStart::EmptyOncePerRun)
        ctx.sheetNameList.clear();

    // Outlives the loop, as a read started at one row is collected at a later one. Its destruction
    // waits for reads still running.
    ReadAhead readAhead;
    for (int64_t k = 0; k < ctx.rowCount; ++k) {
        ctx.row = k;
        const MergeFileRow& row = files[static_cast<size_t>(k)];
        const bool take = options.ignoreTicks || row.ticked;
        if (options.progressMaximumEveryRow)
            report.setProgressMaximum(ctx.rowCount);
        writeCaptions(options, ctx, take);
        // Comes before the tick test, so unticked rows get these erases too.
        for (int i = 0; i < options.erasesBeforeTickTest; ++i)
            if (services.clipboard)
                services.clipboard->eraseClipboard();

        if (take) {
            if (options.sheetNameListStart == SheetNameListStart::SlashesPerFile)
                ctx.sheetNameList = "//";
            else if (options.sheetNameListStart == SheetNameListStart::EmptyPerFile)
                ctx.sheetNameList.clear();
            clipboardPass(services, options.passesBeforeOpen);

            // Taking first frees a place that the refill can use. With all rows ticked, row 0
            // finds nothing and is read on this thread while rows 1 to 3 load; row 1 then takes
            // its workbook and row 4 is queued.
            std::unique_ptr<spreadsheet::Workbook> ahead = readAhead.take(k);
            if (options.readAhead)
                readAhead.fill(files, k, [&](int64_t r) { return nextOpenedRow(files, options, r); });
            tolerant([&] { ctx.source = &openSource(*ctx.app, row.path, std::move(ahead)); });
            if (ctx.source)
                runStep(options.afterOpen, ctx);

            // Stays 0 when the count cannot be read, and the sheet loop is then skipped.
            int64_t sheetCount = 0;
            if (ctx.source) {
                spreadsheet::Workbook& source = *ctx.source;
                tolerant([&] { sheetCount = source.worksheets().count(); });
                for (int s = 1; s <= sheetCount; ++s) {
                    // Guarded sheet by sheet, so a failure in one does not stop the others. The
                    // name is added before the deletions, so a deletion that fails does not cost
                    // the sheet its place in the list.
                    tolerant([&] {
                        spreadsheet::Worksheet& sheet = source.worksheets().item(s);
                        ctx.sheetNameList += sheet.name() + "//";
                        if (options.deleteSheetNames)
                            for (const std::string& name : sheet.names())
                                source.names().deleteName(name, &sheet);
                    });
                }
            }
            // Judged before the sheet work, so the result line tells whether the source could be
            // opened and its sheets named, not whether the merging went well.
            const bool failed = sourceFailed(options, ctx, sheetCount);
            report.addLine(mergeResultLine(row.path, !failed, english));
            report.setCurrentRow(k);
            clipboardPass(services, options.passesAfterResultLine);
            // Depends on an open source, not on `failed`: a source reported as failed is still
            // worked on if it is open.
            if (ctx.source)
                runStep(options.sheetWork, ctx);
        }

        // By default unticked rows run this tail too, afterClose included; closeSource then finds
        // no source and returns at once.
        if (take || !options.tailOnlyTickedRows) {
            clipboardPass(services, options.tailPasses);
            if (options.tailCutCopyModeOff)
                tolerant([&] { ctx.app->setCutCopyMode(false); });
            closeSource(ctx);
            runStep(options.afterClose, ctx);
        }
    }

    runStep(options.beforeClosingMessage, ctx);
    // A run whose output workbook never opened has nothing to save: saying it is done would report a failure as
    // success, so the user is told that the merged workbook is missing instead.
    if (!ctx.output && services.messages)
        services.messages->show(outputMissingText(outputPath, english), platform::mb::Ok | platform::mb::Exclamation);
    else if (options.showClosingMessage && services.messages)
        services.messages->show(closingMessageText(english), platform::mb::Ok | platform::mb::Information,
                                closingMessageTitle(english && !options.closingTitleAlwaysChinese));
    runStep(options.afterClosingMessage, ctx);
    runStep(options.beforeVisible, ctx);
    tolerant([&] { ctx.app->setVisible(true); });

    // True even when the output never opened, so a caller has to test `output` as well.
    result.ran = true;
    result.output = ctx.output;
    return result;
}

} // namespace core
