/*
 * Pins down the text that formatValue gives for a value under a number format code, along with the
 * answers of isDateFormat and builtinNumberFormat. Numbers run through a table of value, code and
 * expected text, while text, booleans, errors and blanks are checked one by one. The tests share
 * no state, so a new number case needs just a row. Dates are serial day numbers with the time of
 * day as the fraction.
 */
#include "spreadsheet/NumberFormat.h"

#include <gtest/gtest.h>

using namespace spreadsheet;

namespace {

struct FormatCase {
    double number;
    const char* code;
    const char* expected;
};

TEST(NumberFormatTest, FormatsNumbers) {
    const std::vector<FormatCase> cases = {
        {0, "General", "0"},
        {1234.5, "General", "1234.5"},
        {-7, "General", "-7"},
        {0.1 + 0.2, "General", "0.3"},
        {1.0 / 3, "General", "0.333333333"},
        {123456789012.0, "General", "1.23457E+11"},
        {12345678901.0, "General", "12345678901"},
        {99999999999.7, "General", "1E+11"},
        {1e20, "General", "1E+20"},
        {0.00001234, "General", "1.234E-05"},
        {1234567.891, "General", "1234567.891"},
        {3.14159, "0", "3"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {2.675, "0.00", "2.68"},
        {-0.001, "0.00", "0.00"},
        {1234567.891, "#,##0", "1,234,568"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {0.256, "0%", "26%"},
        {0.256, "0.00%", "25.60%"},
        {12345, "0.00E+00", "1.23E+04"},
        {0.000123, "0.00E+00", "1.23E-04"},
        {5, "0.0#", "5.0"},
        {5.25, "0.0#", "5.25"},
        {0.5, "#.##", ".5"},
        {1234, "#,##0,", "1"},
        {-5, "0;(0)", "(5)"},
        {0, "0;-0;\"zero\"", "zero"},
        {-5, "#,##0 ;[Red](#,##0)", "(5)"},
        {5, "[Red]0.00", "5.00"},
        {12, "\"Total: \"0", "Total: 12"},
        {12, "0\\ \\k\\g", "12 kg"},
        {1234.5, "[$¥-804]#,##0.00", "¥1,234.50"},
        {7, "@", "7"},
        {7, "0_)", "7 "},
        {1.5, "# ?/?", "1 1/2"},
        {0.75, "# ?/?", "3/4"},
        {2, "# ?/?", "2"},
        {-1.25, "# ?/?", "-1 1/4"},
        {3.14159, "# ?\?/??", "3 14/99"},
        {0.3, "?/4", "1/4"},
        {45000, "yyyy-mm-dd", "2023-03-15"},
        {45000, "m/d/yyyy", "3/15/2023"},
        {45000, "d-mmm-yy", "15-Mar-23"},
        {45000, "mmmm d, yyyy", "March 15, 2023"},
        {45000, "dddd", "Wednesday"},
        {45000, "yyyy/m/d aaaa", "2023/3/15 星期三"},
        {45000, "aaa", "三"},
        {45000, "yyyy\"年\"m\"月\"d\"日\"", "2023年3月15日"},
        {45000, "[$-804]yyyy\"年\"m\"月\"d\"日\";@", "2023年3月15日"},
        {45000.75, "yyyy/m/d h:mm", "2023/3/15 18:00"},
        {45000.75, "h:mm AM/PM", "6:00 PM"},
        {45000.25, "hh:mm:ss", "06:00:00"},
        {0.5 + 1.0 / 1440 * 5 + 1.0 / 86400 * 7, "h:mm:ss", "12:05:07"},
        {1.5, "[h]:mm:ss", "36:00:00"},
        {45000.6, "上午/下午h\"时\"mm\"分\"", "下午2时24分"},
        {60, "yyyy-mm-dd", "1900-02-29"},
        {61, "yyyy-mm-dd", "1900-03-01"},
        {1, "yyyy-mm-dd", "1900-01-01"},
        {-1, "yyyy-mm-dd", "########"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatValue(Value::fromNumber(c.number), c.code), c.expected) << c.number << " as " << c.code;
    }
}

TEST(NumberFormatTest, FormatsOtherKinds) {
    EXPECT_EQ(formatValue(Value::fromText("abc"), "0.00"), "abc");
    EXPECT_EQ(formatValue(Value::fromText("abc"), "@"), "abc");
    // The fourth section of a code applies to text, and @ stands for the text itself.
    EXPECT_EQ(formatValue(Value::fromText("abc"), "0;0;0;\"<\"@\">\""), "<abc>");
    EXPECT_EQ(formatValue(Value::fromBoolean(true), "0.00"), "TRUE");
    EXPECT_EQ(formatValue(Value::fromError(ErrorCode::Div0), "General"), "#DIV/0!");
    EXPECT_EQ(formatValue(Value::empty(), "0.00"), "");
}

TEST(NumberFormatTest, TellsDateFormats) {
    for (const char* code : {"yyyy-mm-dd", "m/d/yyyy", "h:mm", "[h]:mm:ss", "yyyy\"年\"m\"月\"", "[$-804]d-mmm"}) {
        EXPECT_TRUE(isDateFormat(code)) << code;
    }
    // Letters in quotes don't count: the d and y of "day" leave that code numeric. Nor does the E
    // of an exponent make a date.
    for (const char* code : {"General", "0.00", "#,##0", "@", "\"day\"0", "0.00E+00", ""}) {
        EXPECT_FALSE(isDateFormat(code)) << code;
    }
}

TEST(NumberFormatTest, BuiltinIds) {
    EXPECT_EQ(builtinNumberFormat(0), "General");
    EXPECT_EQ(builtinNumberFormat(2), "0.00");
    EXPECT_EQ(builtinNumberFormat(3), "#,##0");
    EXPECT_EQ(builtinNumberFormat(9), "0%");
    EXPECT_EQ(builtinNumberFormat(14), "m/d/yyyy");
    EXPECT_EQ(builtinNumberFormat(49), "@");
    EXPECT_EQ(builtinNumberFormat(5), "");
    EXPECT_EQ(builtinNumberFormat(-1), "");
    // Custom formats in xlsx files are numbered from 164, so that id has no built-in code.
    EXPECT_EQ(builtinNumberFormat(164), "");
}

} // namespace
