/*
 * Exercises the upper levels of the engine: an application that owns workbooks, the books' sheets
 * and defined names, and the text typed into cells. A globally registered observer records when
 * books are shown and closed, so that the order of events can be compared. Workbooks are matched
 * by path, and numbers for books, sheets and names start at 1. Only the link test writes files;
 * the others stay in memory or use paths that they do not create.
 */
#include "spreadsheet/Application.h"
#include "spreadsheet/Error.h"
#include "tests/support/WorkbookBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <unistd.h>

using namespace spreadsheet;
using testsupport::Grid;
using testsupport::makeWorkbook;
using testsupport::sheetGrid;

namespace {

// Turns each callback into one string of verb and book name, so a test can compare the whole
// sequence, order included.
class RecordingObserver : public InstanceObserver {
public:
    std::vector<std::string> events;
    void showWorkbook(const std::shared_ptr<Application>&, Workbook& book) override {
        events.push_back("show " + book.name());
    }
    void workbookClosing(Workbook& book) override { events.push_back("close " + book.name()); }
};

// Keeps the observer registered for one scope. The engine is given a bare pointer to the member,
// so the destructor must take it back, also when a test returns early; otherwise a later event
// would reach a destroyed object.
struct ObserverScope {
    RecordingObserver observer;
    ObserverScope() { setInstanceObserver(&observer); }
    ~ObserverScope() { setInstanceObserver(nullptr); }
};

TEST(EngineWorkbookTest, VisibleInstanceShowsItsWorkbooksAndQuitClosesThem) {
    // Declared before the application on purpose: locals are destroyed in reverse order, so the
    // application goes while the observer is still alive.
    ObserverScope scope;
    auto app = Application::create();
    EXPECT_EQ(app->version(), "16.0");
    app->workbooks().adopt(Workbook::createNew("a.xlsx", 1));
    // A hidden instance reports nothing. Turning it visible then shows a.xlsx late, and b.xlsx,
    // adopted afterwards, is shown at once.
    EXPECT_TRUE(scope.observer.events.empty());
    app->setVisible(true);
    app->workbooks().adopt(Workbook::createNew("b.xlsx", 1));
    EXPECT_EQ(scope.observer.events, (std::vector<std::string>{"show a.xlsx", "show b.xlsx"}));
    // Item 1 is a.xlsx; once it is closed, b.xlsx moves up to number 1 and is the active book.
    app->workbooks().item(1).close();
    EXPECT_EQ(app->workbooks().count(), 1);
    EXPECT_EQ(app->activeWorkbook(), &app->workbooks().item(1));
    app->quit();
    EXPECT_EQ(scope.observer.events.back(), "close b.xlsx");
    // Two shows and two closes: a.xlsx was closed by hand, b.xlsx by quit.
    EXPECT_EQ(scope.observer.events.size(), 4u);
    EXPECT_EQ(app->workbooks().count(), 0);
    // Quitting is final: the instance takes no more books and cannot be shown again.
    EXPECT_THROW(app->workbooks().open("x.xlsx"), Error);
    EXPECT_THROW(app->workbooks().adopt(Workbook::createNew("c.xlsx", 1)), Error);
    EXPECT_THROW(app->setVisible(true), Error);
}

TEST(EngineWorkbookTest, OpeningAPathThatIsOpenGivesThatWorkbook) {
    auto app = Application::create();
    auto dir = std::filesystem::temp_directory_path();
    auto book = Workbook::createNew("x", 1);
    // Nothing is written to this path, so the open below can return this book only by comparing
    // paths. Setting the path also renames the book from x to same.xlsx.
    book->setPath(dir / "same.xlsx");
    Workbook& adopted = app->workbooks().adopt(std::move(book));
    EXPECT_EQ(adopted.name(), "same.xlsx");
    // The detour through sub has to be reduced to the plain path before the comparison; the folder
    // itself is not created here.
    Workbook& again = app->workbooks().open(dir / "sub" / ".." / "same.xlsx");
    EXPECT_EQ(&again, &adopted);
    EXPECT_EQ(app->workbooks().count(), 1);
    EXPECT_THROW(app->workbooks().open(dir / "no such folder" / "missing.xlsx"), Error);
}

// A workbook opened through a link is named after the link, as its csv sheet is; opening the target finds it.
TEST(EngineWorkbookTest, WorkbookOpenedThroughALinkKeepsTheLinksName) {
    // The process id gives test processes that run side by side separate folders; create_symlink
    // throws if the name is already taken.
    auto dir = std::filesystem::temp_directory_path() / ("sheetwright-link-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::FILE* f = std::fopen((dir / "stored-0001.csv").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("1,2\n", f);
    std::fclose(f);
    std::filesystem::create_symlink(dir / "stored-0001.csv", dir / "Sales.csv");
    auto app = Application::create();
    Workbook& book = app->workbooks().open(dir / "Sales.csv");
    EXPECT_EQ(book.name(), "Sales.csv");
    EXPECT_EQ(book.fullName(), dir / "Sales.csv");
    EXPECT_EQ(book.worksheets().item(1).name(), "Sales");
    // Names follow the path as given, but identity follows the file behind it. The target and the
    // link spelled with an extra dot both lead to the book that is already open.
    EXPECT_EQ(&app->workbooks().open(dir / "stored-0001.csv"), &book);
    EXPECT_EQ(&app->workbooks().open(dir / "." / "Sales.csv"), &book);
    EXPECT_EQ(app->workbooks().count(), 1);
    std::filesystem::remove_all(dir);
}

TEST(EngineWorkbookTest, ChangesClearSavedAndReadOnlyRefusesSave) {
    auto book = Workbook::createNew("r.xlsx", 1);
    EXPECT_TRUE(book->saved());
    uint64_t rev = book->revision();
    book->worksheets().item(1).cells(1, 1).setValue(Value::fromNumber(2));
    EXPECT_FALSE(book->saved());
    // Only growth is required; by how much one edit raises the revision is left open.
    EXPECT_GT(book->revision(), rev);
    book->setPath("/nonexistent/r.xlsx");
    book->setReadOnly(true);
    EXPECT_THROW(book->save(), Error);
    EXPECT_THROW(Workbook::createNew("fresh", 1)->save(), Error); // no path yet
}

TEST(EngineWorkbookTest, WorksheetsAndNamesByNumberAndName) {
    auto book = makeWorkbook({{"Alpha", {}}, {"Beta", {}}});
    Worksheets& ws = book->worksheets();
    // Lookup by name ignores case and gives the same object as lookup by number. On a miss, find
    // returns null where item throws.
    EXPECT_EQ(&ws.item("beta"), &ws.item(2));
    EXPECT_EQ(ws.find("gamma"), nullptr);
    EXPECT_THROW(ws.item(3), Error);
    EXPECT_THROW(ws.item(0), Error);
    EXPECT_THROW(ws.item("gamma"), Error);
    // Sheet names must differ in more than case, so ALPHA collides with Alpha.
    EXPECT_THROW(ws.append("ALPHA"), Error);
    Names& names = book->names();
    // The third field is the sheet that a name belongs to; null makes it belong to the whole
    // workbook.
    names.add({"_xlnm.Print_Titles", "Beta!$1:$2", &ws.item(2), false});
    names.add({"Total", "Alpha!$A$1", nullptr, false});
    names.add({"_xlnm._FilterDatabase", "Beta!$A$1:$C$9", &ws.item(2), true});
    // A sheet lists the names that belong to it, in the order they were added. Total points at
    // Alpha but belongs to the workbook, so Alpha's list is empty.
    EXPECT_EQ(ws.item(2).names(), (std::vector<std::string>{"_xlnm.Print_Titles", "_xlnm._FilterDatabase"}));
    EXPECT_TRUE(ws.item(1).names().empty());
    // Deleting must match the owner as well as the text: Total does not belong to Beta, so this
    // call removes nothing, while the next one, with null, does.
    EXPECT_FALSE(names.deleteName("total", &ws.item(2)));
    EXPECT_TRUE(names.deleteName("TOTAL", nullptr));
    // Marked as saved by hand, so the check below shows that deleting a name clears the flag by
    // itself. The remaining name then moves up to number 1.
    book->setSaved(true);
    names.deleteItem(1);
    EXPECT_FALSE(book->saved());
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(names.item(1).name, "_xlnm._FilterDatabase");
    EXPECT_THROW(names.deleteItem(2), Error);
}

TEST(EngineWorkbookTest, CopiedSheetCarriesEverythingIntoAnotherWorkbook) {
    auto src = makeWorkbook({{"Data", {{"text", "=A1&\"!\"|text!", "3"}, {"", "TRUE", "#N/A"}}}});
    Worksheet& s = src->worksheets().item(1);
    CellStyle st;
    st.numberFormat = "0.00%";
    Font f;
    f.italic = true;
    f.name = "SimSun";
    st.font = src->styles().addFont(f);
    s.setStyle(1, 3, src->styles().addStyle(st));
    s.setColumnWidth(2, 17);
    ColumnInfo hidden;
    hidden.hidden = true;
    // Columns 4 and 5 and row 7 lie outside the data, so properties of empty columns and rows have
    // to be copied too.
    s.setColumnInfo(4, 5, hidden);
    s.setRowHeight(2, 44);
    RowInfo hiddenRow;
    hiddenRow.hidden = true;
    s.setRowInfo(7, hiddenRow);
    s.addMergedRange({5, 1, 6, 2});
    src->names().add({"_xlnm.Print_Area", "Data!$A$1:$C$2", &s, false});
    auto dst = makeWorkbook({{"First", {{"x"}}}});
    Font arial;
    arial.name = "Arial";
    dst->styles().addFont(arial); // tables differ between the books

    Worksheet& copy = s.copyAfter(dst->worksheets().item(1));
    // The source is gone before the first check, so the copy may not refer to its strings, styles
    // or sheet.
    src.reset();
    EXPECT_EQ(copy.name(), "Data");
    EXPECT_EQ(dst->worksheets().indexOf(copy), 2);
    EXPECT_EQ(sheetGrid(copy), (Grid{{"text", "=A1&\"!\"|text!", "3"}, {"", "TRUE", "#N/A"}}));
    // The style index in the copied cell refers to the table of dst, and so does the font index
    // inside that style.
    const CellStyle& cs = dst->styles().style(copy.cell(1, 3)->style);
    EXPECT_EQ(cs.numberFormat, "0.00%");
    EXPECT_EQ(dst->styles().font(cs.font).name, "SimSun");
    EXPECT_TRUE(dst->styles().font(cs.font).italic);
    EXPECT_EQ(copy.columnWidth(2), 17);
    EXPECT_TRUE(copy.columnInfo(5)->hidden);
    EXPECT_EQ(copy.rowHeight(2), 44);
    EXPECT_TRUE(copy.rowInfo(7)->hidden);
    EXPECT_EQ(copy.mergedRanges(), (std::vector<CellRect>{{5, 1, 6, 2}}));
    EXPECT_EQ(copy.names(), (std::vector<std::string>{"_xlnm.Print_Area"}));
    EXPECT_EQ(&dst->activeSheet(), &copy);
}

TEST(EngineWorkbookTest, ValueFormulaAndTypedText) {
    auto book = makeWorkbook({{"S", {}}});
    Worksheet& s = book->worksheets().item(1);
    struct Case {
        const char* typed;
        const char* formula;
        Value value;
    };
    // Numbers and booleans read back in normal form: 1E5 gives 100000, +.5 gives 0.5, true gives
    // TRUE. Text that C's strtod would take as a number, such as 0x10 or +inf, must stay text. A
    // typed formula has an empty value, as nothing has calculated it.
    const std::vector<Case> cases = {{"12.5", "12.5", Value::fromNumber(12.5)},
                                     {"true", "TRUE", Value::fromBoolean(true)},
                                     {"#N/A", "#N/A", Value::fromError(ErrorCode::NA)},
                                     {"00123abc", "00123abc", Value::fromText("00123abc")},
                                     {"1E5", "100000", Value::fromNumber(100000)},
                                     {"+.5", "0.5", Value::fromNumber(0.5)},
                                     {"0x10", "0x10", Value::fromText("0x10")}, // no hexadecimal numbers
                                     {"-0x1p3", "-0x1p3", Value::fromText("-0x1p3")},
                                     {"+-5", "+-5", Value::fromText("+-5")},
                                     {"+inf", "+inf", Value::fromText("+inf")},
                                     {"=B2+1", "=B2+1", Value::empty()},
                                     {"", "", Value::empty()}};
    for (const auto& c : cases) {
        // The same cell serves each case, so an entry must fully replace the one before, down to
        // the empty text that removes a formula.
        Range r = s.cells(1, 1);
        r.setFormula(c.typed);
        EXPECT_EQ(r.formula(), c.formula) << c.typed;
        EXPECT_EQ(r.value(), c.value) << c.typed;
    }
    // The formula is taken as written for A2 and shifted for the other cells: B3 is one row down
    // and one column right, so A1 becomes B2 there.
    s.range("A2:B3").setFormula("=$A$1+A1");
    EXPECT_EQ(s.cells(3, 2).formula(), "=$A$1+B2");
    s.range("A2:B3").setValue(Value::fromText("v"));
    EXPECT_EQ(sheetGrid(s, {2, 1, 3, 2}), (Grid{{"v", "v"}, {"v", "v"}}));
    s.range("A2:B3").clearContents();
    // The last case above left A1 empty, so clearing the block leaves no cell at all.
    EXPECT_EQ(s.cellCount(), 0u);
}

} // namespace
