/*
 * Builds parsed-formula token strings by hand and compares the text that decodeBiffFormula makes
 * of them with the expected A1 formula. Small builders each return the bytes of one token, and a
 * formula is their concatenation in postfix order, operands before the operator or function that
 * uses them. A table drives the plain cases, where no text is the right answer for tokens that
 * cannot be read. Offset references are tested apart because they also need the row and column of
 * a host cell.
 */
#include "spreadsheet/xls/BiffFormula.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using spreadsheet::xls::decodeBiffFormula;

namespace {

// Token builders (BIFF8 parsed-formula tokens).
std::string u16(uint16_t v) {
    // Copies the value in the machine's own byte order, so the low byte comes first, as the tokens
    // need, only on a little-endian machine.
    return std::string(reinterpret_cast<const char*>(&v), 2);
}
std::string ref(uint16_t row, uint16_t col, bool rowRel = true, bool colRel = true) {
    // The column word also carries the two relative flags: ref(4, 2, false, true) packs 0x4002, a
    // relative column with a fixed row, and reads back as C$5.
    return "\x44" + u16(row) + u16(static_cast<uint16_t>(col | (colRel ? 0x4000 : 0) | (rowRel ? 0x8000 : 0)));
}
std::string area(uint16_t r1, uint16_t c1, uint16_t r2, uint16_t c2) {
    // Both rows come before both columns, unlike the parameter order; area(0, 1, 0, 3) is B1:D1.
    return "\x25" + u16(r1) + u16(r2) + u16(static_cast<uint16_t>(c1 | 0xC000)) +
           u16(static_cast<uint16_t>(c2 | 0xC000));
}
std::string integer(uint16_t v) {
    return "\x1E" + u16(v);
}
std::string number(double d) {
    return "\x1F" + std::string(reinterpret_cast<const char*>(&d), 8);
}
std::string str(const std::string& ascii) {
    // The length takes a single byte, so the text can have at most 255 characters.
    return std::string("\x17") + static_cast<char>(ascii.size()) + std::string(1, '\0') + ascii;
}
std::string op(char code) {
    return std::string(1, code);
}
std::string funcVar(uint8_t args, uint16_t id) {
    return "\x22" + std::string(1, static_cast<char>(args)) + u16(id);
}
std::string func(uint16_t id) {
    return "\x21" + u16(id);
}
std::string attr(uint8_t kind, uint16_t data) {
    return "\x19" + std::string(1, static_cast<char>(kind)) + u16(data);
}

struct Case {
    const char* name;
    std::string tokens;
    const char* expected; // nullptr: not readable
};

TEST(XlsFormulaTest, DecodesTokensToA1Text) {
    // Tokens holding zero bytes are built with an explicit length, since a plain literal would end
    // at the first zero. In IfWithJumps the attr tokens must leave no trace in the text.
    const std::vector<Case> cases = {
        {"RelativeTimesInteger", ref(0, 0) + integer(2) + op('\x05'), "A1*2"},
        {"AbsolutePlusNumber", ref(2, 1, false, false) + number(1.5) + op('\x03'), "$B$3+1.5"},
        {"MixedReference", ref(4, 2, false, true) + ref(4, 2, true, false) + op('\x04'), "C$5-$C5"},
        {"SumOfArea", area(0, 1, 0, 3) + funcVar(1, 4), "SUM(B1:D1)"},
        {"AttributeSum", area(0, 0, 9, 0) + attr(0x10, 0), "SUM(A1:A10)"},
        {"IfWithJumps",
         ref(0, 0) + integer(0) + op('\x0D') + attr(0x02, 7) + str("yes") + attr(0x08, 3) + str("no") + attr(0x08, 3) +
             funcVar(3, 1),
         "IF(A1>0,\"yes\",\"no\")"},
        {"FixedArgumentFunction", ref(0, 0) + integer(2) + func(27), "ROUND(A1,2)"},
        {"UnaryAndPercent", ref(0, 0) + op('\x13') + op('\x14'), "-A1%"},
        {"Parentheses", ref(0, 0) + ref(0, 1) + op('\x03') + op('\x15') + integer(2) + op('\x06'), "(A1+B1)/2"},
        {"QuoteInString", str("a\"b"), "\"a\"\"b\""},
        {"BooleanAndError", std::string("\x1D\x01", 2) + std::string("\x1C\x2A", 2) + op('\x0B'), "TRUE=#N/A"},
        {"DefinedName", std::string("\x23\x01\x00\x00\x00", 5), nullptr},
        {"SharedFormula", std::string("\x01\x00\x00\x00\x00", 5), nullptr},
        {"OtherSheet", std::string("\x3A\x00\x00\x00\x00\x00\x00", 7), nullptr},
        {"UnknownFunction", funcVar(0, 999), nullptr},
        {"OperatorWithoutOperands", op('\x03'), nullptr},
        {"TwoValuesLeft", integer(1) + integer(2), nullptr},
        {"Truncated", ref(0, 0).substr(0, 3), nullptr},
        {"Empty", "", nullptr},
    };
    for (const Case& c : cases) {
        auto text = decodeBiffFormula(c.tokens);
        if (c.expected) {
            EXPECT_EQ(text.value_or("<none>"), c.expected) << c.name;
        } else {
            EXPECT_FALSE(text) << c.name << ": " << text.value_or("");
        }
    }
}

// A shared formula's references are offsets from the cell that uses it.
TEST(XlsFormulaTest, SharedFormulaReferencesAreOffsetsFromTheHost) {
    const std::string left = "\x4C" + u16(0) + u16(0xC0FF);                                  // same row, column - 1
    const std::string aboveArea = "\x4D" + u16(0xFFFF) + u16(0) + u16(0xC000) + u16(0xC001); // rows -1..0, cols 0..1
    const std::string fixed = "\x4C" + u16(2) + u16(0x0003);                                 // $D$3
    // The host is zero-based, so 9, 2 is C10; the low column byte 0xFF means -1 and leads to B10.
    EXPECT_EQ(decodeBiffFormula(left + integer(1) + op('\x03'), 9, 2).value_or(""), "B10+1");
    EXPECT_EQ(decodeBiffFormula(aboveArea + funcVar(1, 4), 9, 2).value_or(""), "SUM(C9:D10)");
    EXPECT_EQ(decodeBiffFormula(fixed, 9, 2).value_or(""), "$D$3");
    EXPECT_FALSE(decodeBiffFormula(left, 9, 0)); // off the sheet's left edge
    EXPECT_FALSE(decodeBiffFormula(left));       // no host cell
}

} // namespace
