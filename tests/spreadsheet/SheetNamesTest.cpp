/*
 * Exercises how sheets get and change names, using small in-memory workbooks. One group of checks
 * renames a sheet and looks at the outcome or at the formulas and defined names that mention it;
 * the other adds or copies sheets and reads the generated names. Sheet positions count from 1.
 * Steps within a test build on each other, because a name taken earlier changes what later calls
 * produce.
 */
#include "spreadsheet/Error.h"
#include "spreadsheet/Workbook.h"
#include "tests/support/WorkbookBuilder.h"

#include <gtest/gtest.h>

using namespace spreadsheet;
using testsupport::makeWorkbook;

namespace {

// Turns the outcome of a rename into a string that can be compared: the Error's message, or an
// empty string when setName returns. A successful call really renames the sheet, and exceptions of
// other types pass through.
std::string refusal(Worksheet& sheet, const std::string& name) {
    try {
        sheet.setName(name);
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

TEST(SheetNamesTest, RefusesInvalidAndTakenNames) {
    auto book = makeWorkbook({{"Data", {}}, {"Sheet2", {}}, {"Équipe", {}}, {"Отчёт", {}}, {"ＡＢ", {}}});
    Worksheet& s = book->worksheets().item(2);
    struct Case {
        std::string name;
        const char* message; // "" = accepted
    };
    const std::vector<Case> cases = {
        {"data", kNameTakenMessage},
        {"DATA", kNameTakenMessage},
        {"équipe", kNameTakenMessage},
        {"ОТЧЁТ", kNameTakenMessage},
        {"ａｂ", kNameTakenMessage},
        {"Equipe", ""},
        {std::string(32, 'x'), kInvalidNameMessage},
        {"", kInvalidNameMessage},
        {"a:b", kInvalidNameMessage},
        {"a\\b", kInvalidNameMessage},
        {"a/b", kInvalidNameMessage},
        {"a?b", kInvalidNameMessage},
        {"a*b", kInvalidNameMessage},
        {"a[b", kInvalidNameMessage},
        {"a]b", kInvalidNameMessage},
        {"'ab", kInvalidNameMessage},
        {"ab'", kInvalidNameMessage},
        {"history", kInvalidNameMessage},
        {"a'b", ""},
        {std::string(31, 'x'), ""},
        {"汇总表一二三四五六七八九十一二三四五六七八九十一二三四五六七八", ""}, // 31 characters of three bytes
        {"sheet2", ""},                                                         // its own name in another case
        {"Sheet2", ""},
    };
    // All cases act on the same sheet, so an accepted name stays for the cases after it. "Sheet2"
    // therefore runs while the sheet is called "sheet2" and changes nothing but case.
    for (const auto& c : cases) {
        EXPECT_EQ(refusal(s, c.name), c.message) << c.name;
    }
    // This name has 33 characters, two more than the longest accepted case.
    EXPECT_EQ(refusal(s, "汇总表一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"), kInvalidNameMessage);
    EXPECT_EQ(book->worksheets().item(1).name(), "Data");
}

TEST(SheetNamesTest, RenameRewritesReferencesToTheSheet) {
    auto book = makeWorkbook({{"Data", {{"1"}}}, {"Calc", {{"=Data!A1+'Data'!$A$1+A1|2"}}}});
    book->names().add({"Total", "Data!$A$1:$B$2", nullptr, false});
    // The new name contains a space, so references must gain quotes, while the unqualified A1
    // stays as it is.
    book->worksheets().item(1).setName("My Data");
    EXPECT_EQ(testsupport::describeCell(book->worksheets().item(2), 1, 1), "='My Data'!A1+'My Data'!$A$1+A1|2");
    EXPECT_EQ(book->names().item(1).refersTo, "'My Data'!$A$1:$B$2");
}

TEST(SheetNamesTest, NewSheetsCountAboveEveryNameSeen) {
    auto book = Workbook::createNew("b.xlsx", 3);
    Worksheets& ws = book->worksheets();
    EXPECT_EQ(ws.item(1).name(), "Sheet1");
    EXPECT_EQ(&book->activeSheet(), &ws.item(1));
    Worksheet& s4 = ws.add();
    EXPECT_EQ(s4.name(), "Sheet4");
    EXPECT_EQ(ws.indexOf(s4), 1); // before the active sheet
    EXPECT_EQ(&book->activeSheet(), &s4);
    // The number is picked up even from an upper-case name, and it still counts after the sheet is
    // renamed to "Other".
    ws.item("Sheet2").setName("SHEET9");
    ws.item("SHEET9").setName("Other");
    EXPECT_EQ(ws.add().name(), "Sheet10"); // Sheet9 was a name once
    ws.append("Sheet12");
    ws.item("Sheet12").setName("X");
    ws.append("sheet13");
    EXPECT_EQ(ws.add().name(), "Sheet14"); // Sheet13 is taken without regard to case
}

TEST(SheetNamesTest, CopiedSheetTakesAFreeName) {
    auto src = makeWorkbook({{"Data", {{"1"}}}, {std::string(31, 'L'), {}}, {"Q (2)", {}}});
    auto dst = makeWorkbook({{"data", {}}, {"Data (2)", {}}, {std::string(31, 'L'), {}}, {"Q (2)", {}}});
    struct Case {
        int source;
        const char* expected;
    };
    // A suffix already present is counted up, so "Q (2)" gives "Q (3)" and not "Q (2) (2)". The
    // 31-letter name is cut to leave room for the suffix within 31 characters.
    const std::vector<Case> cases = {{1, "Data (3)"}, {2, "LLLLLLLLLLLLLLLLLLLLLLLLLLL (2)"}, {3, "Q (3)"}};
    for (const auto& c : cases) {
        Worksheet& copy = src->worksheets().item(c.source).copyAfter(dst->worksheets().item(dst->worksheets().count()));
        EXPECT_EQ(copy.name(), c.expected);
        EXPECT_EQ(&dst->activeSheet(), &copy);
        EXPECT_EQ(dst->worksheets().indexOf(copy), dst->worksheets().count());
    }
    // The source workbook is held only by a temporary that ends with this statement, so the copy
    // has to live on without it.
    Worksheet& free = makeWorkbook({{"Fresh", {}}})->worksheets().item(1).copyAfter(dst->worksheets().item(1));
    EXPECT_EQ(free.name(), "Fresh");
    EXPECT_EQ(dst->worksheets().indexOf(free), 2);
}

} // namespace

namespace {

TEST(SheetNamesTest, CopyInTheSameWorkbookPointsItsOwnReferencesAtTheCopy) {
    auto book = makeWorkbook({{"Data", {{"1", "=Data!A1+Other!A1|2"}}}, {"Other", {{"1"}}}});
    Worksheet& s = book->worksheets().item(1);
    // The name is scoped to the sheet, so copying the sheet must add a second name scoped to the
    // copy.
    book->names().add({"_xlnm.Print_Area", "Data!$A$1:$B$1", &s, false});
    Worksheet& copy = s.copyAfter(book->worksheets().item(2));
    EXPECT_EQ(copy.name(), "Data (2)");
    EXPECT_EQ(testsupport::describeCell(copy, 1, 2), "='Data (2)'!A1+Other!A1|2");
    EXPECT_EQ(testsupport::describeCell(s, 1, 2), "=Data!A1+Other!A1|2");
    EXPECT_EQ(book->names().item(2).refersTo, "'Data (2)'!$A$1:$B$1");
    EXPECT_EQ(book->names().item(2).scope, &copy);
}

} // namespace
