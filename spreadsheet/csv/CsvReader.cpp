/*
 * Turns comma-separated text into a one-sheet workbook, giving each non-empty field the type that
 * typing it would give. readCsv decodes the bytes, creates the workbook and runs a CsvParser,
 * which walks the text once from start to end. Each field goes through classifyField, which tries
 * the number, boolean and error forms and falls back to text. Fields travel as views into the
 * decoded text or into one reused buffer, so each must be stored before the next is read.
 */
#include "spreadsheet/csv/CsvReader.h"

#include "spreadsheet/Error.h"
#include "spreadsheet/csv/TextEncoding.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace spreadsheet::csv {

// Declared ahead of the unnamed namespace because CsvParser::store calls it, while its definition
// comes after that class.
TypedField classifyField(std::string_view field);

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only narrows the view. Classification uses the trimmed form but text is kept as it came, so " 12
// " becomes the number 12 while " ab " keeps its outer spaces.
std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

bool equalsUpper(std::string_view s, std::string_view upper) {
    if (s.size() != upper.size()) {
        return false;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(s[i])) != upper[i]) {
            return false;
        }
    }
    return true;
}

// A number as the spreadsheet recognises it in a General cell: [sign] digits with optional thousands groups,
// [. digits] [E [sign] digits] [%]. Writes the plain form (no separators, no percent) into `plain`.
struct NumberShape {
    // Set only after the whole input has matched. The other flags mean nothing while this is
    // false: percent, for one, is set before the digits are checked.
    bool ok = false;
    bool thousands = false;
    bool percent = false;
    bool decimals = false;
};

NumberShape scanNumber(std::string_view s, std::array<char, 352>& plain, size_t& plainLen) {
    NumberShape shape;
    plainLen = 0;
    // Each input character writes at most one character to `plain`, so this length check is what
    // keeps the later writes inside the array. Longer input is treated as not a number and ends up
    // as text.
    if (s.empty() || s.size() >= plain.size()) {
        return shape;
    }
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') {
        // A plus sign is dropped because std::from_chars does not accept one in front of the
        // number.
        if (s[i] == '-') {
            plain[plainLen++] = '-';
        }
        ++i;
    }
    if (i < s.size() && s.back() == '%') {
        shape.percent = true;
        s.remove_suffix(1);
        s = trimSpaces(s);
    }
    size_t intDigits = 0;
    size_t groupLen = 0;
    bool sawComma = false;
    while (i < s.size() && (isDigit(s[i]) || s[i] == ',')) {
        if (s[i] == ',') {
            // A thousands separator needs 1-3 digits before the first one and exactly 3 between later ones.
            if (intDigits == 0 || (sawComma ? groupLen != 3 : groupLen > 3)) {
                return shape;
            }
            sawComma = true;
            groupLen = 0;
        } else {
            plain[plainLen++] = s[i];
            ++intDigits;
            ++groupLen;
        }
        ++i;
    }
    // The last group has no comma after it, so it is checked here: "1,234" passes, while "12,34"
    // leaves a group of two and is refused.
    if (sawComma && groupLen != 3) {
        return shape;
    }
    size_t fracDigits = 0;
    if (i < s.size() && s[i] == '.') {
        plain[plainLen++] = '.';
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            plain[plainLen++] = s[i++];
            ++fracDigits;
        }
    }
    if (intDigits + fracDigits == 0) {
        return shape;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain[plainLen++] = 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            plain[plainLen++] = s[i++];
        }
        size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i])) {
            plain[plainLen++] = s[i++];
            ++expDigits;
        }
        if (expDigits == 0) {
            return shape;
        }
    }
    // Leftover characters make the field text: "2024-01-05" stops at the hyphen after 2024 and is
    // not read as a number.
    if (i != s.size()) {
        return shape;
    }
    shape.ok = true;
    shape.thousands = sawComma;
    shape.decimals = fracDigits > 0;
    return shape;
}

// Splits the decoded text into records and fields and stores each typed field. Quoted fields that hold "" are
// unescaped into one reused buffer; every other field is a view into the text.
class CsvParser {
public:
    CsvParser(std::string_view text, Workbook& book, Worksheet& sheet, size_t maxCells)
        : m_text(text), m_book(book), m_sheet(sheet), m_maxCells(maxCells), m_cellsLeft(maxCells) {}

    // After a field has been read, pos is at the end of the text or on a comma, CR or LF; the
    // line-end code relies on this. Empty fields store nothing but still count, so with an empty
    // line between a and b, b lands in row 3.
    void run() {
        size_t pos = 0;
        const size_t n = m_text.size();
        int row = 1;
        int col = 1;
        while (pos < n) {
            std::string_view field;
            // Quotes only delimit: the contents are classified like any other field, so a quoted
            // 12 is still stored as a number. A quote further inside an unquoted field is an
            // ordinary character.
            if (m_text[pos] == '"') {
                pos = readQuoted(pos + 1, field);
            } else {
                size_t end = pos;
                while (end < n && m_text[end] != ',' && m_text[end] != '\n' && m_text[end] != '\r') {
                    ++end;
                }
                field = m_text.substr(pos, end - pos);
                pos = end;
            }
            if (!field.empty()) {
                store(row, col, field);
            }
            if (pos >= n) {
                break;
            }
            char c = m_text[pos];
            if (c == ',') {
                ++pos;
                if (++col > kMaxColumns) {
                    throw Error("The file has more columns than a sheet holds (16,384)");
                }
                if (pos == n) {
                    break; // a trailing comma ends with an empty field
                }
                continue;
            }
            // Line end: CR LF, LF or CR.
            pos += (c == '\r' && pos + 1 < n && m_text[pos + 1] == '\n') ? 2 : 1;
            col = 1;
            // The row advances only if text follows, so a line end closing the last record does
            // not count as another row and a full sheet with a final line end still loads.
            if (pos < n && ++row > kMaxRows) {
                throw Error("The file has more rows than a sheet holds (1,048,576)");
            }
        }
    }

private:
    // Reads a quoted field whose opening quote is just before `pos`; returns the position after the field.
    // Text after the closing quote up to the next separator is kept, as the spreadsheet does ("ab"c -> abc).
    size_t readQuoted(size_t pos, std::string_view& field) {
        const size_t n = m_text.size();
        size_t start = pos;
        size_t close = m_text.find('"', pos);
        // Fast path: no doubled quote inside and the field ends right after the closing quote.
        if (close != std::string_view::npos &&
            (close + 1 == n || m_text[close + 1] == ',' || m_text[close + 1] == '\n' || m_text[close + 1] == '\r')) {
            field = m_text.substr(start, close - start);
            return close + 1;
        }
        // Reached when a quote is doubled, followed by other text or never closed. Clearing the
        // buffer invalidates the view of an earlier field, which run has stored by now. Example:
        // "a""b" gives a"b.
        m_buffer.clear();
        while (pos < n) {
            char c = m_text[pos];
            if (c == '"') {
                if (pos + 1 < n && m_text[pos + 1] == '"') {
                    m_buffer.push_back('"');
                    pos += 2;
                    continue;
                }
                ++pos; // closing quote; take what follows it up to the separator
                while (pos < n && m_text[pos] != ',' && m_text[pos] != '\n' && m_text[pos] != '\r') {
                    m_buffer.push_back(m_text[pos++]);
                }
                field = m_buffer;
                return pos;
            }
            m_buffer.push_back(c);
            ++pos;
        }
        field = m_buffer; // unterminated quote: the rest of the file is the field
        return pos;
    }

    void store(int row, int col, std::string_view field) {
        TypedField typed = classifyField(field);
        Cell cell;
        switch (typed.value.kind) {
        case Value::Kind::Number:
            cell.kind = CellKind::Number;
            cell.number = typed.value.number;
            break;
        case Value::Kind::Boolean:
            cell.kind = CellKind::Boolean;
            cell.boolean = typed.value.boolean;
            break;
        case Value::Kind::Error:
            cell.kind = CellKind::Error;
            cell.error = typed.value.error;
            break;
        case Value::Kind::Text:
            cell.kind = CellKind::Text;
            cell.text = m_book.strings().intern(field);
            break;
        case Value::Kind::Empty:
            return;
        }
        if (!typed.numberFormat.empty()) {
            cell.style = styleFor(typed.numberFormat);
        }
        // Checked before the count goes down, so exactly maxCells values are accepted and the next
        // one throws; m_cellsLeft never wraps below zero.
        if (m_cellsLeft == 0) {
            throw Error("The file has more values than can be opened (more than " + std::to_string(m_maxCells) + ")");
        }
        --m_cellsLeft;
        m_sheet.setCell(row, col, std::move(cell));
    }

    // Adds each distinct format to the workbook once and reuses its index for later fields. A
    // linear search is enough, as classifyField yields just four formats.
    uint32_t styleFor(std::string_view format) {
        for (auto& [code, index] : m_styles) {
            if (code == format) {
                return index;
            }
        }
        CellStyle style;
        style.numberFormat = std::string(format);
        uint32_t index = m_book.styles().addStyle(style);
        m_styles.emplace_back(format, index);
        return index;
    }

    std::string_view m_text;
    Workbook& m_book;
    Worksheet& m_sheet;
    size_t m_maxCells;
    size_t m_cellsLeft;
    std::string m_buffer;
    // The keys are views, which works because classifyField sets numberFormat from string literals
    // that live as long as the program.
    std::vector<std::pair<std::string_view, uint32_t>> m_styles;
};

} // namespace

// typeField without copying text: a text field comes back as kind Text with an empty text.
TypedField classifyField(std::string_view field) {
    TypedField out;
    std::string_view s = trimSpaces(field);
    if (s.empty()) {
        out.value.kind = Value::Kind::Text;
        return out;
    }
    char first = s.front();
    if (isDigit(first) || first == '+' || first == '-' || first == '.') {
        std::array<char, 352> plain;
        size_t len = 0;
        NumberShape shape = scanNumber(s, plain, len);
        if (shape.ok) {
            double v = 0;
            auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + len, v);
            // A number too large for a double, such as 1e999, fails here and stays text.
            if (ec == std::errc() && ptr == plain.data() + len && std::isfinite(v)) {
                // Percent wins over thousands: "1,250%" gives 12.5 with "0%", and the grouping is
                // not kept. "12.5%" gives 0.125 with "0.00%".
                if (shape.percent) {
                    out.value = Value::fromNumber(v / 100);
                    out.numberFormat = shape.decimals ? "0.00%" : "0%";
                } else {
                    out.value = Value::fromNumber(v == 0 ? 0.0 : v); // no negative zero
                    if (shape.thousands) {
                        out.numberFormat = shape.decimals ? "#,##0.00" : "#,##0";
                    }
                }
                return out;
            }
        }
    } else if (equalsUpper(s, "TRUE") || equalsUpper(s, "FALSE")) {
        out.value = Value::fromBoolean(s.size() == 4);
        return out;
    } else if (first == '#' && s.size() <= 7) {
        std::array<char, 8> upper{};
        for (size_t i = 0; i < s.size(); ++i) {
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
        }
        ErrorCode code;
        if (parseErrorText(std::string_view(upper.data(), s.size()), code)) {
            out.value = Value::fromError(code);
            return out;
        }
    }
    out.value.kind = Value::Kind::Text; // the caller interns the field itself; no copy here
    return out;
}

TypedField typeField(std::string_view field) {
    TypedField out = classifyField(field);
    if (out.value.kind == Value::Kind::Text) {
        out.value.text = std::string(field);
    }
    return out;
}

std::unique_ptr<Workbook> readCsv(std::string_view bytes, std::string workbookName, std::string sheetName,
                                  size_t maxCells) {
    // `text` may point into `storage` or into `bytes`, so both have to live until run returns.
    std::string storage;
    std::string_view text = decodeToUtf8(bytes, storage);
    auto book = std::make_unique<Workbook>(std::move(workbookName));
    Worksheet& sheet = book->worksheets().append(sheetName);
    book->setActiveSheet(sheet);
    // If run throws, the unique_ptr frees the workbook, so the caller never gets a partly filled
    // one.
    CsvParser(text, *book, sheet, maxCells).run();
    book->setSaved(true);
    return book;
}

} // namespace spreadsheet::csv
