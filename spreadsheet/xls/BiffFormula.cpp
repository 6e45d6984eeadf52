/*
 * Rebuilds the text of a formula from its stored token bytes. The tokens come in postfix order, so
 * decodeBiffFormula() keeps a stack of text pieces: operands push a piece, operators and functions
 * replace the top pieces with one joined piece. Helpers turn references, numbers, errors and
 * function numbers into text and signal failure by an empty string or null. A token that is
 * unknown, cut short or lacks operands makes the whole result nullopt, so a partly decoded formula
 * is never returned. The text carries no leading equals sign.
 */
#include "spreadsheet/xls/BiffFormula.h"

#include "spreadsheet/xls/LittleEndian.h"
#include "spreadsheet/CellRef.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

namespace spreadsheet::xls {

namespace {

// Tested before each token; as a token pushes at most one piece, this bounds the number of pieces
// that damaged input can pile up.
constexpr size_t kMaxStack = 1024;

struct FunctionInfo {
    // An args value of -1 means that the count must come with the token; such a function is
    // refused in the fixed form.
    uint16_t id;
    const char* name;
    int args; // fixed argument count (ptgFunc)
};

// Built-in function numbers of the file format for the functions workbooks commonly use.
constexpr FunctionInfo kFunctions[] = {
    {0, "COUNT", -1},        {1, "IF", -1},        {2, "ISNA", 1},          {3, "ISERROR", 1},
    {4, "SUM", -1},          {5, "AVERAGE", -1},   {6, "MIN", -1},          {7, "MAX", -1},
    {8, "ROW", -1},          {9, "COLUMN", -1},    {10, "NA", 0},           {15, "SIN", 1},
    {16, "COS", 1},          {19, "PI", 0},        {20, "SQRT", 1},         {24, "ABS", 1},
    {25, "INT", 1},          {26, "SIGN", 1},      {27, "ROUND", 2},        {28, "LOOKUP", -1},
    {29, "INDEX", -1},       {30, "REPT", 2},      {31, "MID", 3},          {32, "LEN", 1},
    {33, "VALUE", 1},        {34, "TRUE", 0},      {35, "FALSE", 0},        {36, "AND", -1},
    {37, "OR", -1},          {38, "NOT", 1},       {39, "MOD", 2},          {48, "TEXT", 2},
    {63, "RAND", 0},         {64, "MATCH", -1},    {65, "DATE", 3},         {66, "TIME", 3},
    {67, "DAY", 1},          {68, "MONTH", 1},     {69, "YEAR", 1},         {74, "NOW", 0},
    {77, "ROWS", 1},         {78, "COLUMNS", 1},   {100, "CHOOSE", -1},     {101, "HLOOKUP", -1},
    {102, "VLOOKUP", -1},    {112, "LOWER", 1},    {113, "UPPER", 1},       {115, "LEFT", -1},
    {116, "RIGHT", -1},      {117, "EXACT", 2},    {118, "TRIM", 1},        {119, "REPLACE", 4},
    {120, "SUBSTITUTE", -1}, {124, "FIND", -1},    {127, "ISTEXT", 1},      {128, "ISNUMBER", 1},
    {129, "ISBLANK", 1},     {169, "COUNTA", -1},  {183, "PRODUCT", -1},    {190, "ISNONTEXT", 1},
    {197, "TRUNC", -1},      {212, "ROUNDUP", 2},  {213, "ROUNDDOWN", 2},   {216, "RANK", -1},
    {221, "TODAY", 0},       {227, "MEDIAN", -1},  {228, "SUMPRODUCT", -1}, {336, "CONCATENATE", -1},
    {337, "POWER", 2},       {342, "RADIANS", 1},  {343, "DEGREES", 1},     {344, "SUBTOTAL", -1},
    {345, "SUMIF", -1},      {346, "COUNTIF", -1}, {347, "COUNTBLANK", 1},
};

const FunctionInfo* findFunction(uint16_t id) {
    for (const FunctionInfo& f : kFunctions) {
        if (f.id == id) {
            return &f;
        }
    }
    return nullptr;
}

// A reference's text: bit 15 of the column word marks a relative row, bit 14 a relative column.
std::string cellText(uint16_t row, uint16_t colWord) {
    // Row and column are stored from 0, and the low 14 bits hold the column. Row 4 with column
    // word 0xC002 gives "C5", with 0x4002 "C$5" and with 0x0002 "$C$5".
    const int col = (colWord & 0x3FFF) + 1;
    const bool colRelative = (colWord & 0x4000) != 0;
    const bool rowRelative = (colWord & 0x8000) != 0;
    // The file format's sheets end at column 256 (IV); the empty text makes the caller give up.
    if (col > 256) {
        return {};
    }
    return (colRelative ? "" : "$") + columnLetters(col) + (rowRelative ? "" : "$") + std::to_string(row + 1);
}

// to_chars writes the shortest text that reads back as the same double, such as "0.1", and uses a
// point whatever the locale. The longest such text has 24 characters, so the buffer is large
// enough.
std::string numberText(double d) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    if (ec != std::errc()) {
        return {};
    }
    return std::string(buffer, end);
}

// The operators stand in token order from 0x03 to 0x11, so 0x05 picks entry 2, "*". The last three
// join references: a space for intersection, a comma for union and a colon for a range. Null means
// that the token is not a binary operator.
const char* binaryOperator(uint8_t ptg) {
    static const char* const ops[] = {"+", "-", "*", "/", "^", "&", "<", "<=", "=", ">=", ">", "<>", " ", ",", ":"};
    return ptg >= 0x03 && ptg <= 0x11 ? ops[ptg - 0x03] : nullptr;
}

const char* biffErrorText(uint8_t code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    default:
        return nullptr;
    }
}

} // namespace

// A shared formula's reference: relative parts are signed offsets from the host cell (a 16-bit row offset, an
// 8-bit column offset). Empty when the host is unknown or the reference falls off the sheet.
std::string offsetCellText(uint16_t rowWord, uint16_t colWord, int hostRow, int hostCol) {
    const bool colRelative = (colWord & 0x4000) != 0;
    const bool rowRelative = (colWord & 0x8000) != 0;
    // The host counts from 0 and a negative value means unknown. A fully absolute reference needs
    // no host and passes.
    if ((colRelative || rowRelative) && (hostRow < 0 || hostCol < 0)) {
        return {};
    }
    // The casts give the offsets their sign. From host row 9 and column 3, row word 0xFFFF and
    // column word 0xC0FE mean one row up and two columns left: row 8, column 1, which reads "B9".
    const int row = rowRelative ? hostRow + static_cast<int16_t>(rowWord) : rowWord;
    const int col = colRelative ? hostCol + static_cast<int8_t>(colWord & 0xFF) : (colWord & 0xFF);
    // An offset that leaves the sheet is refused and not wrapped round to the other side.
    if (row < 0 || row >= 65536 || col < 0 || col >= 256) {
        return {};
    }
    // The two flag bits are put back so that cellText() places the dollar signs as for an ordinary
    // reference.
    return cellText(static_cast<uint16_t>(row), static_cast<uint16_t>(col | (colWord & 0xC000)));
}

std::optional<std::string> decodeBiffFormula(std::string_view t, int hostRow, int hostCol,
                                             const std::vector<std::string>* sheetRefs) {
    // An entry is joined directly to the cell text, so it must bring its own separator, as in
    // "Sheet2!". A missing list or an index past its end gives an empty prefix, which the callers
    // refuse.
    auto sheetPrefix = [&](uint16_t ixti) -> std::string {
        return sheetRefs && ixti < sheetRefs->size() ? (*sheetRefs)[ixti] : std::string();
    };
    std::vector<std::string> stack;
    size_t at = 0;
    // The token byte has been consumed by then, so n counts only the bytes that follow it. Each
    // read of operand bytes below depends on this check.
    auto need = [&](size_t n) { return at + n <= t.size(); };
    while (at < t.size()) {
        const auto ptg = static_cast<uint8_t>(t[at++]);
        if (stack.size() > kMaxStack) {
            return std::nullopt;
        }
        if (const char* op = binaryOperator(ptg)) {
            if (stack.size() < 2) {
                return std::nullopt;
            }
            // The right operand was pushed last and so lies on top. The tokens for 1, 2, 3, * and
            // + first give "2*3" and then "1+2*3". Precedence needs no care here, because
            // parentheses have a token of their own.
            std::string right = std::move(stack.back());
            stack.pop_back();
            stack.back() += op + right;
            continue;
        }
        switch (ptg) {
        case 0x12: // unary plus
        case 0x13: // unary minus
            if (stack.empty()) {
                return std::nullopt;
            }
            stack.back().insert(0, ptg == 0x12 ? "+" : "-");
            break;
        case 0x14: // percent
            if (stack.empty()) {
                return std::nullopt;
            }
            stack.back() += "%";
            break;
        case 0x15: // parentheses
            if (stack.empty()) {
                return std::nullopt;
            }
            stack.back() = "(" + stack.back() + ")";
            break;
        case 0x16: // missing argument
            // The empty piece holds the argument's place, so that the count still fits and a call
            // can read "IF(A1,,2)".
            stack.emplace_back();
            break;
        case 0x17: { // string: count, flags, characters
            if (!need(2)) {
                return std::nullopt;
            }
            // The count is in characters; with the wide flag each takes two bytes.
            size_t count = static_cast<uint8_t>(t[at]);
            bool wide = (static_cast<uint8_t>(t[at + 1]) & 0x01) != 0;
            at += 2;
            if (!need(count * (wide ? 2 : 1))) {
                return std::nullopt;
            }
            std::string text = "\"";
            for (size_t i = 0; i < count; ++i) {
                // A narrow byte is taken as the code point of the same number and then written as
                // UTF-8: 0xE9 becomes the bytes C3 A9.
                uint32_t c = wide ? u16(t, at + 2 * i) : static_cast<uint8_t>(t[at + i]);
                if (c >= 0xD800 && c <= 0xDFFF) {
                    return std::nullopt; // surrogate pairs: leave such formulas as values
                }
                if (c == '"') {
                    // A quote inside a formula's string is written twice, so a"b becomes "a""b".
                    text += "\"\"";
                } else if (c < 0x80) {
                    text.push_back(static_cast<char>(c));
                } else if (c < 0x800) {
                    text.push_back(static_cast<char>(0xC0 | (c >> 6)));
                    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
                } else {
                    text.push_back(static_cast<char>(0xE0 | (c >> 12)));
                    text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
                }
            }
            at += count * (wide ? 2 : 1);
            stack.push_back(text + "\"");
            break;
        }
        case 0x19: { // attribute: a sum of one argument, or layout and jump hints that change nothing
            if (!need(3)) {
                return std::nullopt;
            }
            const auto kind = static_cast<uint8_t>(t[at]);
            const uint16_t data = u16(t, at + 1);
            at += 3;
            // The table has data + 1 entries of two bytes, so data = 3 skips 8 bytes. The jumps
            // are not followed, because the text needs the branches in the order they are stored.
            // Left unskipped, the table would be read as tokens.
            if (kind & 0x04) { // choose: a jump table follows
                if (!need((static_cast<size_t>(data) + 1) * 2)) {
                    return std::nullopt;
                }
                at += (static_cast<size_t>(data) + 1) * 2;
            } else if (kind & 0x10) {
                if (stack.empty()) {
                    return std::nullopt;
                }
                // The short form of SUM has no function token; it wraps the piece on top, turning
                // "A1:A3" into "SUM(A1:A3)".
                stack.back() = "SUM(" + stack.back() + ")";
            }
            break;
        }
        case 0x1C: { // error
            if (!need(1)) {
                return std::nullopt;
            }
            const char* e = biffErrorText(static_cast<uint8_t>(t[at++]));
            if (!e) {
                return std::nullopt;
            }
            stack.emplace_back(e);
            break;
        }
        case 0x1D: // boolean
            if (!need(1)) {
                return std::nullopt;
            }
            stack.emplace_back(t[at++] ? "TRUE" : "FALSE");
            break;
        case 0x1E: // integer
            if (!need(2)) {
                return std::nullopt;
            }
            // The value is unsigned, from 0 to 65535; a negative constant gets its sign from the
            // unary minus token.
            stack.push_back(std::to_string(u16(t, at)));
            at += 2;
            break;
        case 0x1F: { // number
            if (!need(8)) {
                return std::nullopt;
            }
            double d;
            // Copied bytewise because the number may lie at an address that is not aligned for a
            // double.
            std::memcpy(&d, t.data() + at, 8);
            at += 8;
            std::string n = numberText(d);
            // d != d is true only for NaN, which has no notation as a number in a formula.
            if (n.empty() || d != d) {
                return std::nullopt;
            }
            stack.push_back(n);
            break;
        }
        case 0x21:
        case 0x41:
        case 0x61: // function with a fixed number of arguments
        case 0x22:
        case 0x42:
        case 0x62: { // function with the number of arguments given
            // The three codes of a token kind share their low five bits, here 1 for the fixed and
            // 2 for the variable form. The upper bits do not affect the text.
            const bool variable = (ptg & 0x1F) == 0x02;
            if (!need(variable ? 3 : 2)) {
                return std::nullopt;
            }
            size_t args = 0;
            if (variable) {
                // Only the low seven bits are the count; the top bit is masked off, as it is from
                // the function number below.
                args = static_cast<uint8_t>(t[at]) & 0x7F;
                ++at;
            }
            const uint16_t id = u16(t, at) & 0x7FFF;
            at += 2;
            const FunctionInfo* f = findFunction(id);
            // Without a known name or a fixed count it is unclear how many pieces belong to the
            // call.
            if (!f || (!variable && f->args < 0)) {
                return std::nullopt;
            }
            if (!variable) {
                args = static_cast<size_t>(f->args);
            }
            if (stack.size() < args) {
                return std::nullopt;
            }
            // The arguments are the top pieces, joined from the deepest up, which is their written
            // order: "A1" and "2" become "ROUND(A1,2)". With no arguments the stack keeps its
            // pieces and gains one such as "PI()".
            std::string call = std::string(f->name) + "(";
            for (size_t i = stack.size() - args; i < stack.size(); ++i) {
                call += (i == stack.size() - args ? "" : ",") + stack[i];
            }
            stack.resize(stack.size() - args);
            stack.push_back(call + ")");
            break;
        }
        case 0x24:
        case 0x44:
        case 0x64: { // cell reference
            if (!need(4)) {
                return std::nullopt;
            }
            std::string ref = cellText(u16(t, at), u16(t, at + 2));
            at += 4;
            if (ref.empty()) {
                return std::nullopt;
            }
            stack.push_back(ref);
            break;
        }
        case 0x25:
        case 0x45:
        case 0x65: { // area reference
            if (!need(8)) {
                return std::nullopt;
            }
            // Both rows are stored before both columns, so the first corner takes the words at
            // offsets 0 and 4 and the last corner those at 2 and 6.
            std::string first = cellText(u16(t, at), u16(t, at + 4));
            std::string last = cellText(u16(t, at + 2), u16(t, at + 6));
            at += 8;
            if (first.empty() || last.empty()) {
                return std::nullopt;
            }
            stack.push_back(first + ":" + last);
            break;
        }
        case 0x2C:
        case 0x4C:
        case 0x6C: { // shared formula's cell reference
            if (!need(4)) {
                return std::nullopt;
            }
            // The same four bytes as a plain reference, but relative parts are offsets, so the
            // result depends on the cell that holds the formula.
            std::string r = offsetCellText(u16(t, at), u16(t, at + 2), hostRow, hostCol);
            at += 4;
            if (r.empty()) {
                return std::nullopt;
            }
            stack.push_back(r);
            break;
        }
        case 0x2D:
        case 0x4D:
        case 0x6D: { // shared formula's area reference
            if (!need(8)) {
                return std::nullopt;
            }
            // Each corner is shifted by itself; one corner off the sheet refuses the whole
            // formula.
            std::string first = offsetCellText(u16(t, at), u16(t, at + 4), hostRow, hostCol);
            std::string last = offsetCellText(u16(t, at + 2), u16(t, at + 6), hostRow, hostCol);
            at += 8;
            if (first.empty() || last.empty()) {
                return std::nullopt;
            }
            stack.push_back(first + ":" + last);
            break;
        }
        case 0x3A:
        case 0x5A:
        case 0x7A: { // reference on another sheet: EXTERNSHEET index, row, column
            if (!need(6)) {
                return std::nullopt;
            }
            std::string prefix = sheetPrefix(u16(t, at));
            std::string r = cellText(u16(t, at + 2), u16(t, at + 4));
            at += 6;
            // Without the sheet name the reference would point silently at the formula's own
            // sheet.
            if (prefix.empty() || r.empty()) {
                return std::nullopt;
            }
            stack.push_back(prefix + r);
            break;
        }
        case 0x3B:
        case 0x5B:
        case 0x7B: { // area on another sheet: EXTERNSHEET index, rows, columns
            if (!need(10)) {
                return std::nullopt;
            }
            std::string prefix = sheetPrefix(u16(t, at));
            std::string first = cellText(u16(t, at + 2), u16(t, at + 6));
            std::string last = cellText(u16(t, at + 4), u16(t, at + 8));
            at += 10;
            if (prefix.empty() || first.empty() || last.empty()) {
                return std::nullopt;
            }
            // The sheet name stands once, before the first corner, as in "Sheet2!A1:B3".
            stack.push_back(prefix + first + ":" + last);
            break;
        }
        default:
            // The length of an unknown token is unknown too, so decoding cannot skip it and go on.
            return std::nullopt; // names, array formulas, ...
        }
    }
    // A complete formula leaves exactly one piece. More means operands that were never joined,
    // none means no tokens with a value, and an empty piece is a missing argument outside a call.
    if (stack.size() != 1 || stack.front().empty()) {
        return std::nullopt;
    }
    return stack.front();
}

} // namespace spreadsheet::xls
