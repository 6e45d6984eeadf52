#include "spreadsheet/Formula.h"

#include <gtest/gtest.h>

using namespace spreadsheet;

namespace {

struct MoveCase {
    const char* text; // written at C3
    int row, col;     // where it is read
    const char* expected;
};

// A formula written at C3 and read elsewhere: relative parts move, absolute parts stay, non-references are text.
TEST(FormulaTest, ReferencesMoveByBeingRelative) {
    const std::vector<MoveCase> cases = {
        {"A1+B2", 3, 3, "A1+B2"},
        {"A1+B2", 5, 4, "B3+C4"},
        {"$A$1+A$1+$A1", 6, 5, "$A$1+C$1+$A4"},
        {"SUM(A1:B2)*2", 4, 3, "SUM(A2:B3)*2"},
        {"SUM($A$1:B2)", 4, 4, "SUM($A$1:C3)"},
        {"SUM(A:B)", 10, 4, "SUM(B:C)"},
        {"SUM($A:B)", 10, 4, "SUM($A:C)"},
        {"SUM(1:2)", 5, 9, "SUM(3:4)"},
        {"SUM($1:2)", 5, 9, "SUM($1:4)"},
        {"Sheet1!A1", 4, 3, "Sheet1!A2"},
        {"'My Sheet'!$A$1+'My Sheet'!B1", 4, 4, "'My Sheet'!$A$1+'My Sheet'!C2"},
        {"'Bob''s'!A1", 3, 4, "'Bob''s'!B1"},
        {"汇总!A1", 4, 3, "汇总!A2"},
        {"\"A1\"&A1", 4, 3, "\"A1\"&A2"},                         // quoted text is not scanned
        {"\"say \"\"B2\"\"\"&B2", 4, 3, "\"say \"\"B2\"\"\"&B3"}, // doubled quotes inside text
        {"LOG10(A1)", 4, 3, "LOG10(A2)"},                         // a function name that reads like a cell
        {"TAX2023+1", 4, 3, "TAX2024+1"},                         // column TAX is a real column
        {"ABCD1+XFE1+A1048577", 4, 3, "ABCD1+XFE1+A1048577"},     // past XFD or past the last row: names
        {"TRUE+FALSE", 4, 3, "TRUE+FALSE"},
        {"1E5+2.5E-3", 4, 3, "1E5+2.5E-3"},
        {"IF(A1>0,\"x\",#N/A)", 4, 3, "IF(A2>0,\"x\",#N/A)"},
        {"#REF!+A1", 4, 3, "#REF!+A2"},
        {"[1]Sheet1!A1+A1", 4, 3, "[1]Sheet1!A1+A2"}, // another workbook's reference stays as it was
        {"Table1[Col]+A1", 4, 3, "Table1[Col]+A2"},
        {"my_name+A1", 4, 3, "my_name+A2"},
        {"a1+b$2", 4, 3, "A2+B$2"},
        {"", 4, 3, ""},
        {"SUM(", 4, 3, "SUM("},
        {"'unterminated", 4, 3, "'unterminated"},
        {"\"unterminated", 4, 3, "\"unterminated"},
    };
    for (const auto& c : cases) {
        auto f = Formula::parse(c.text, 3, 3);
        EXPECT_EQ(f->toA1(c.row, c.col), c.expected) << c.text;
        EXPECT_EQ(f->toA1(3, 3), Formula::parse(c.expected, c.row, c.col)->toA1(3, 3)) << c.text;
    }
}

TEST(FormulaTest, ReferencesPushedOffTheSheetReadRef) {
    auto f = Formula::parse("A1+$B$2+Sheet2!B1+SUM(A1:A3)", 3, 3);
    EXPECT_TRUE(f->fitsAt(3, 3));
    EXPECT_FALSE(f->fitsAt(2, 3));
    EXPECT_EQ(f->toA1(2, 3), "#REF!+$B$2+Sheet2!#REF!+SUM(#REF!)");
    EXPECT_EQ(f->toA1(3, 2), "#REF!+$B$2+Sheet2!A1+SUM(#REF!)");
    EXPECT_TRUE(Formula::parse("$A$1", 3, 3)->fitsAt(1, 1));
    auto far = Formula::parse("XFD1048576", 1, 1);
    EXPECT_TRUE(far->fitsAt(1, 1));
    EXPECT_FALSE(far->fitsAt(1, 2));
}

TEST(FormulaTest, DependsOnOtherRows) {
    struct Case {
        const char* text;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"A5*2", false},     {"B5+C5", false},    {"A4", true},          {"$A5", false},       {"A$5", true},
        {"SUM(A:A)", false}, {"Sheet2!A5", true}, {"SUM(A5:C5)", false}, {"SUM(A5:C6)", true}, {"1+2", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(Formula::parse(c.text, 5, 5)->dependsOnOtherRows(), c.expected) << c.text;
    }
}

struct DeleteCase {
    const char* text;
    int hostRow;       // before the deletion
    const char* sheet; // sheet whose row goes
    int deletedRow;
    const char* expected; // read at the host's new place; nullptr = unchanged
};

TEST(FormulaTest, AfterRowDeletedFollowsTheRows) {
    const std::vector<DeleteCase> cases = {
        {"A10", 5, "S", 7, "A9"},    // below the deleted row: moves up
        {"A3", 5, "S", 7, nullptr},  // above both: unchanged
        {"A7", 5, "S", 7, "#REF!"},  // into the deleted row
        {"A3", 10, "S", 7, "A3"},    // host moves up, its reference above stays put
        {"A9", 10, "S", 7, nullptr}, // both below: offset unchanged
        {"$A$10", 5, "S", 7, "$A$9"},
        {"SUM(A1:A10)", 12, "S", 7, "SUM(A1:A9)"}, // a range over the row shrinks
        {"SUM(A7:A7)", 12, "S", 7, "SUM(#REF!)"},
        {"SUM(A7:A9)", 12, "S", 3, "SUM(A6:A8)"},
        {"SUM(A7:A9)", 12, "S", 7, "SUM(A7:A8)"},
        {"SUM(7:9)", 12, "S", 9, "SUM(7:8)"},
        {"SUM(A:A)", 12, "S", 9, nullptr},
        {"T!A10", 5, "T", 7, "T!A9"},   // another sheet named: follows that sheet's rows
        {"A10", 5, "T", 7, nullptr},    // a deletion on another sheet leaves local references
        {"t!A7", 5, "T", 7, "t!#REF!"}, // sheet names compare without regard to case
    };
    for (const auto& c : cases) {
        auto f = Formula::parse(c.text, c.hostRow, 2);
        auto moved = f->afterRowDeleted("S", c.hostRow, c.sheet, c.deletedRow);
        int newHost = std::string(c.sheet) == "S" && c.hostRow > c.deletedRow ? c.hostRow - 1 : c.hostRow;
        if (!c.expected) {
            EXPECT_EQ(moved, nullptr) << c.text;
            continue;
        }
        if (moved) {
            EXPECT_EQ(moved->toA1(newHost, 2), c.expected) << c.text;
        } else {
            EXPECT_EQ(f->toA1(newHost, 2), c.expected) << c.text;
        }
    }
}

} // namespace
