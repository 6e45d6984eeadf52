#include "core/MergeRunFrame.h"

#include "platform/testing/CountingClipboard.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "spreadsheet/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Calls of several kinds go into one list, so a test can check their order across kinds. Report
// lines are kept apart, and current-row calls are dropped, which keeps both out of the compared
// event lists.
class EventReport : public core::MergeReport {
public:
    void clearLines() override { events.push_back("clear"); }
    void addLine(const std::string& line) override { lines.push_back(line); }
    void setCurrentRow(int64_t) override {}
    void setProgressMaximum(int64_t m) override { events.push_back("max " + std::to_string(m)); }
    void setProgressValue(int64_t v) override { events.push_back("bar " + std::to_string(v)); }
    void setCaption(const std::string& c) override { events.push_back("Ft " + c); }
    void setHiddenFrameCaption(const std::string& f, const std::string& c) override { events.push_back(f + " " + c); }
    void hideMainWindow() override { events.push_back("hide"); }
    void showReportWindow() override { events.push_back("show"); }
    std::vector<std::string> events, lines;
};

class MergeRunFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sw-frame-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string
        // ending in six of them.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_csv = (m_dir / "a.csv").string();
        std::ofstream(m_csv) << "x,1\n";
        // The services hold only addresses, so the objects they point to must live as long as the
        // runs that use them.
        m_services.messages = &m_messages;
        m_services.clipboard = &m_clipboard;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
    std::string m_csv;
    EventReport m_report;
    platform::testing::ScriptedMessageBoxes m_messages;
    platform::testing::CountingClipboard m_clipboard;
    platform::Services m_services;
};

// The departures of each merge are options of the one frame; the clipboard counts follow from them.
TEST_F(MergeRunFrameTest, ClipboardCountsOfTheDepartures) {
    // The expected counts fit four erasures to a pass. The default options give 12 for a ticked
    // row and 4 for an unticked one, which gets the tail pass alone. The sum options add one
    // erasure before the tick is tested and drop the pass after the result line: 12 + 1 - 4 = 9
    // ticked, 4 + 1 = 5 unticked. The insert options leave no pass at all, hence 0 for both.
    core::MergeRunOptions chainAll;
    core::MergeRunOptions sumLike; // sum and chain by sheet name
    sumLike.erasesBeforeTickTest = 1;
    sumLike.passesAfterResultLine = 0;
    core::MergeRunOptions insertLike;
    insertLike.passesBeforeOpen = 0;
    insertLike.passesAfterResultLine = 0;
    insertLike.tailPasses = 0;
    insertLike.tailOnlyTickedRows = true;
    const struct {
        const char* name;
        core::MergeRunOptions options;
        int tickedErases;
        int untickedErases;
    } cases[] = {{"unconditional chain", chainAll, 12, 4}, {"sum", sumLike, 9, 5}, {"insert", insertLike, 0, 0}};
    for (const auto& c : cases) {
        for (bool ticked : {true, false}) {
            // Each run counts from zero on its own clipboard. m_services keeps only the address,
            // so it is pointed at the new object before every run.
            platform::testing::CountingClipboard clipboard;
            m_services.clipboard = &clipboard;
            core::MergeRunOptions options = c.options;
            options.makeOutput = [&](core::MergeRunContext&) { return (m_dir / "missing.xlsx").string(); };
            const core::MergeRunResult r = core::runMergeFrame({{m_csv, ticked}}, options, m_report, m_services, false);
            EXPECT_TRUE(r.ran);
            EXPECT_EQ(clipboard.eraseCount(), ticked ? c.tickedErases : c.untickedErases) << c.name << ticked;
        }
    }
}

// A merge whose output cannot be made stops before anything else happens (the fill merge's failed copy).
TEST_F(MergeRunFrameTest, FailedOutputStopsTheRun) {
    // An empty path from makeOutput means failure. The report lines have been cleared by then, but
    // no window has changed, no message has been shown and no application object is returned.
    core::MergeRunOptions options;
    options.makeOutput = [](core::MergeRunContext&) { return std::string(); };
    const core::MergeRunResult r = core::runMergeFrame({{m_csv, true}}, options, m_report, m_services, false);
    EXPECT_FALSE(r.ran);
    EXPECT_EQ(r.app, nullptr);
    EXPECT_EQ(m_report.events, (std::vector<std::string>{"clear"}));
    EXPECT_EQ(m_messages.count(), 0u);
    EXPECT_EQ(m_clipboard.eraseCount(), 0);
}

// Without an output workbook the sources are still opened, reported and closed, and the run ends visible.
TEST_F(MergeRunFrameTest, RunWithoutOutputStillReportsEverySource) {
    // The same file is listed twice, first unticked and then ticked. Both rows count towards the
    // maximum and get a Frame18 caption, but only the ticked one yields a result line and moves
    // the bar, straight to 2.
    core::MergeRunOptions options;
    options.captions = core::CaptionTargets::InsertCaptions;
    options.makeOutput = [&](core::MergeRunContext&) { return (m_dir / "missing.xlsx").string(); };
    bool sheetWorkRan = false;
    // The flag is set again on each call and so tells of the last one: the source was open and the
    // output pointer was null.
    options.sheetWork = [&](core::MergeRunContext& ctx) { sheetWorkRan = ctx.source && !ctx.output; };
    const core::MergeRunResult r =
        core::runMergeFrame({{m_csv, false}, {m_csv, true}}, options, m_report, m_services, true);
    EXPECT_TRUE(r.ran);
    EXPECT_TRUE(sheetWorkRan);
    EXPECT_EQ(m_report.lines, (std::vector<std::string>{m_csv + "--------Merge OK"}));
    EXPECT_EQ(m_report.events, (std::vector<std::string>{"clear", "hide", "show", "max 2", "Frame18 Process：（1/2）",
                                                         "Frame18 Process：（2/2）", "bar 2", "Ft 进度：（2/2）",
                                                         "Frame6 进度：（2/2）"}));
    ASSERT_NE(r.app, nullptr);
    EXPECT_TRUE(r.app->visible());
    EXPECT_EQ(r.app->workbooks().count(), 0); // the source was closed
    // Nothing was merged into a workbook, so the closing message's request to save gives way to the plain truth.
    EXPECT_EQ(m_messages.last().text, "The merged file cannot be opened: " + (m_dir / "missing.xlsx").string());
}

// Sources read ahead are taken as they are at their own turn: a file changed or removed meanwhile is read again.
TEST_F(MergeRunFrameTest, ReadAheadSeesFilesAsTheyAreAtTheirTurn) {
    // Row 0's sheet work rewrites the second file and removes the third, at a moment when both may
    // already have been read ahead. The second must show its new text, the third must fail without
    // stopping the run, and the fourth must still be merged.
    std::vector<core::MergeFileRow> files;
    for (int i = 0; i < 4; ++i) {
        const std::string path = (m_dir / ("s" + std::to_string(i) + ".csv")).string();
        std::ofstream(path) << "v" << i << "\n";
        files.push_back({path, true});
    }
    std::vector<std::string> seen;
    core::MergeRunOptions options;
    options.makeOutput = [&](core::MergeRunContext&) { return (m_dir / "missing.xlsx").string(); };
    options.sheetWork = [&](core::MergeRunContext& ctx) {
        seen.push_back(ctx.source->worksheets().item(1).value(1, 1).toText());
        // ctx.row counts from 0, so this happens once, during the first file and before the turn
        // of files 1 and 2.
        if (ctx.row == 0) {
            std::ofstream(files[1].path) << "changed in between\n";
            fs::remove(files[2].path);
        }
    };
    core::runMergeFrame(files, options, m_report, m_services, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"v0", "changed in between", "v3"}));
    // Each ticked file has its own line in list order, so index 2 belongs to the removed file.
    EXPECT_EQ(m_report.lines[2], files[2].path + "--------不成功，需重新合并");
}

} // namespace
