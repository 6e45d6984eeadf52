/*
 * Converts formula text into a list of tokens, each either plain text or a cell reference, and
 * writes that list back as text for any host cell. Formula::parse scans left to right and hands
 * possible references to readReference, which stores relative parts as offsets from the host; toA1
 * adds the host back. The host position is not kept in the formula, so callers pass it on each
 * call. Finished formulas are shared and constant: renaming a sheet, deleting rows or settling a
 * formula builds a new token list and passes it to make, which also works out the summary flags.
 */
#include "spreadsheet/Formula.h"

#include "spreadsheet/CellRef.h"
#include "spreadsheet/detail/FormulaImpl.h"

#include <algorithm>
#include <cctype>

namespace spreadsheet {

using detail::FormulaToken;
using detail::RefCoord;
using detail::TokenKind;

namespace {

// ASCII character classes (the locale's would be slower and could differ).
constexpr bool isAlpha(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
constexpr bool isAlnum(unsigned char c) {
    return isAlpha(c) || isDigit(c);
}
constexpr char toUpper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : static_cast<char>(c);
}
constexpr char toLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c);
}

// Characters that can stand inside a name, number or reference. Bytes from 0x80 up are included so
// that UTF-8 names stay in one run. A run is accepted or refused as a whole, so "A1B" is never cut
// into cell A1 and a stray B.
bool isRunChar(unsigned char c) {
    return isAlnum(c) || c == '_' || c == '.' || c == '$' || c == '\\' || c >= 0x80;
}

// One side of a reference read from a run of name characters: "$A$1", "A", "$3".
struct PartText {
    // Rows and columns count from 1, so 0 means that this side of the reference has no such part.
    int row = 0;
    int col = 0;
    bool rowAbs = false;
    bool colAbs = false;
};

// Succeeds only when the whole of `s` is used up as optional dollar, letters, optional dollar,
// digits. "$A$1" gives column 1 and row 1, both absolute. On false, `p` may be partly filled and
// must not be used.
bool parsePart(std::string_view s, PartText& p) {
    size_t i = 0;
    if (i < s.size() && s[i] == '$') {
        p.colAbs = true;
        ++i;
    }
    size_t start = i;
    while (i < s.size() && isAlpha(static_cast<unsigned char>(s[i]))) {
        ++i;
    }
    std::string_view letters = s.substr(start, i - start);
    if (i < s.size() && s[i] == '$') {
        p.rowAbs = true;
        ++i;
    }
    start = i;
    while (i < s.size() && isDigit(static_cast<unsigned char>(s[i]))) {
        ++i;
    }
    std::string_view digits = s.substr(start, i - start);
    if (i != s.size() || (letters.empty() && digits.empty())) {
        return false;
    }
    if (letters.empty()) {
        // "$3" reads as an absolute row; the first dollar was taken for the column.
        p.rowAbs = p.colAbs || p.rowAbs;
        p.colAbs = false;
    } else {
        // columnNumber giving 0 means the letters name no column, so the run stays text.
        p.col = columnNumber(letters);
        if (p.col == 0) {
            return false;
        }
    }
    if (!digits.empty()) {
        // Seven digits at most keep the sum below far under the int limit before it is compared
        // with kMaxRows. A leading zero is refused, so "A01" stays as typed.
        if (digits.size() > 7 || digits[0] == '0') {
            return false;
        }
        p.row = 0;
        for (char d : digits) {
            p.row = p.row * 10 + (d - '0');
        }
        if (p.row < 1 || p.row > kMaxRows) {
            return false;
        }
    } else if (p.rowAbs) {
        // A dollar after the letters needs a row number: "A$" is no reference.
        return false;
    }
    return true;
}

// Returns `i` itself when no run character stands there; readReference takes that as an empty run.
size_t runEnd(std::string_view s, size_t i) {
    while (i < s.size() && isRunChar(static_cast<unsigned char>(s[i]))) {
        ++i;
    }
    return i;
}

// The inverse of resolve. With host row 5, a relative row 3 is stored as -2, while an absolute row
// 3 stays 3.
RefCoord coord(int value, bool absolute, int host) {
    return RefCoord{absolute ? value : value - host, absolute};
}

// Reads a reference starting at `pos` (after any sheet prefix). On success fills the token's kind and
// coordinates and returns the end position; returns npos when the text there is not a reference.
size_t readReference(std::string_view s, size_t pos, int row, int col, FormulaToken& t) {
    size_t end1 = runEnd(s, pos);
    if (end1 == pos) {
        return std::string_view::npos;
    }
    PartText a;
    if (!parsePart(s.substr(pos, end1 - pos), a)) {
        return std::string_view::npos;
    }
    // A second part followed by "(" or "!" is a function or a sheet name, not the end of a range.
    // The first part may then still count as a single cell: "A1:LOG10(B1)" gives cell A1 and
    // leaves the rest to the next steps of parse.
    if (end1 < s.size() && s[end1] == ':') {
        size_t end2 = runEnd(s, end1 + 1);
        PartText b;
        if (end2 > end1 + 1 && parsePart(s.substr(end1 + 1, end2 - end1 - 1), b) &&
            (end2 >= s.size() || (s[end2] != '(' && s[end2] != '!'))) {
            // Both sides must have the same shape: "A1:B2", "A:C" or "1:3". "A1:B" fits none of
            // these and falls through to the single-cell test.
            bool cells = a.row && a.col && b.row && b.col;
            bool cols = !a.row && !b.row && a.col && b.col;
            bool rows = !a.col && !b.col && a.row && b.row;
            if (cells || cols || rows) {
                t.kind = cells ? TokenKind::Area : cols ? TokenKind::Columns : TokenKind::Rows;
                // In a whole-column range the row is 0, and coord turns it into minus the host
                // row, a mere filler; the columns of a whole-row range are the same. Code that
                // reads tokens must therefore pick the coordinates by kind.
                t.row1 = coord(a.row, a.rowAbs, row);
                t.col1 = coord(a.col, a.colAbs, col);
                t.row2 = coord(b.row, b.rowAbs, row);
                t.col2 = coord(b.col, b.colAbs, col);
                return end2;
            }
        }
    }
    // A lone "A" is a name and a lone "3" a number; only a column and row together make a cell.
    if (!a.row || !a.col) {
        return std::string_view::npos;
    }
    if (end1 < s.size() && s[end1] == '(') {
        return std::string_view::npos; // a function such as LOG10(
    }
    t.kind = TokenKind::Cell;
    t.row1 = coord(a.row, a.rowAbs, row);
    t.col1 = coord(a.col, a.colAbs, col);
    return end1;
}

// Keeps neighbouring text in one token, so parse can look at the last character written by looking
// at the last token. Relies on a new FormulaToken being of kind Text.
void appendText(std::vector<FormulaToken>& tokens, std::string_view text) {
    if (text.empty()) {
        return;
    }
    if (tokens.empty() || tokens.back().kind != TokenKind::Text) {
        tokens.emplace_back();
    }
    tokens.back().text.append(text);
}

// End of a quoted stretch that starts at `i` with `quote`; doubled quotes stay inside.
size_t quotedEnd(std::string_view s, size_t i, char quote) {
    size_t j = i + 1;
    while (j < s.size()) {
        if (s[j] == quote) {
            if (j + 1 < s.size() && s[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    // Without a closing quote the stretch runs to the end of the text.
    return s.size();
}

// Drops the outer quotes and halves doubled ones: 'It''s' becomes It's. The bound on i + 2 keeps
// the closing quote from being taken as the second of a pair.
std::string unquote(std::string_view quoted) {
    std::string out;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        out += quoted[i];
        if (quoted[i] == '\'' && i + 2 < quoted.size() && quoted[i + 1] == '\'') {
            ++i;
        }
    }
    return out;
}

// A relative row offset of 0 follows its host cell, so deleting another row leaves it alone; whole
// columns have no row to move. Anything else may change.
bool computeDepends(const std::vector<FormulaToken>& tokens) {
    for (const auto& t : tokens) {
        if (t.kind == TokenKind::Text) {
            continue;
        }
        // This test precedes the whole-column one, so a column range with a sheet prefix, such as
        // Data!A:A, gives true.
        if (t.hasSheet) {
            return true;
        }
        if (t.kind == TokenKind::Columns) {
            continue;
        }
        if (t.row1.absolute || t.row1.value != 0) {
            return true;
        }
        if (t.kind != TokenKind::Cell && (t.row2.absolute || t.row2.value != 0)) {
            return true;
        }
    }
    return false;
}

// Builds all formulas in this code, which keeps the flags in step with the tokens.
FormulaPtr make(std::vector<FormulaToken> tokens) {
    auto impl = std::make_shared<Formula::Impl>();
    // Both flags must be read from `tokens` before the move further down empties it.
    impl->dependsOnOtherRows = computeDepends(tokens);
    impl->hasSheetRefs = std::any_of(tokens.begin(), tokens.end(),
                                     [](const FormulaToken& t) { return t.kind != TokenKind::Text && t.hasSheet; });
    impl->tokens = std::move(tokens);
    return std::make_shared<const Formula>(std::move(impl));
}

int resolve(const RefCoord& c, int host) {
    return c.absolute ? c.value : host + c.value;
}

// Writes the column, then the row; a null pointer leaves that part out, as whole-column and
// whole-row ranges need. The caller has already checked with tokenFits that the numbers are on the
// sheet.
void appendPart(std::string& s, const RefCoord* r, const RefCoord* c, int row, int col) {
    if (c) {
        if (c->absolute) {
            s += '$';
        }
        int n = resolve(*c, col);
        char letters[4];
        int len = 0;
        // Column letters have no zero digit, hence n - 1. Column 28 gives 'B' (27 % 26 = 1), then
        // n = 1 gives 'A'; written backwards that is "AB".
        while (n > 0 && len < 4) {
            letters[len++] = static_cast<char>('A' + (n - 1) % 26);
            n = (n - 1) / 26;
        }
        while (len > 0) {
            s += letters[--len];
        }
    }
    if (r) {
        if (r->absolute) {
            s += '$';
        }
        char digits[12];
        int n = resolve(*r, row);
        int len = 0;
        do {
            digits[len++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0 && len < 12);
        while (len > 0) {
            s += digits[--len];
        }
    }
}

bool rowOk(const RefCoord& c, int host) {
    int v = resolve(c, host);
    return v >= 1 && v <= kMaxRows;
}
bool colOk(const RefCoord& c, int host) {
    int v = resolve(c, host);
    return v >= 1 && v <= kMaxColumns;
}

// Looks only at the coordinates the kind uses, since the others hold fillers that would fail the
// range test.
bool tokenFits(const FormulaToken& t, int row, int col) {
    switch (t.kind) {
    case TokenKind::Text:
        return true;
    case TokenKind::Cell:
        return rowOk(t.row1, row) && colOk(t.col1, col);
    case TokenKind::Area:
        return rowOk(t.row1, row) && colOk(t.col1, col) && rowOk(t.row2, row) && colOk(t.col2, col);
    case TokenKind::Columns:
        return colOk(t.col1, col) && colOk(t.col2, col);
    case TokenKind::Rows:
        return rowOk(t.row1, row) && rowOk(t.row2, row);
    }
    return true;
}

void appendToken(std::string& s, const FormulaToken& t, int row, int col) {
    if (t.kind == TokenKind::Text) {
        s += t.text;
        return;
    }
    // The prefix is written before the range test, so a reference that falls off the sheet still
    // shows its sheet name, as in Data!#REF!.
    if (t.hasSheet) {
        s += detail::quoteSheetName(t.sheet);
        s += '!';
    }
    if (!tokenFits(t, row, col)) {
        s += "#REF!";
        return;
    }
    switch (t.kind) {
    case TokenKind::Cell:
        appendPart(s, &t.row1, &t.col1, row, col);
        break;
    case TokenKind::Area:
        appendPart(s, &t.row1, &t.col1, row, col);
        s += ':';
        appendPart(s, &t.row2, &t.col2, row, col);
        break;
    case TokenKind::Columns:
        appendPart(s, nullptr, &t.col1, row, col);
        s += ':';
        appendPart(s, nullptr, &t.col2, row, col);
        break;
    case TokenKind::Rows:
        appendPart(s, &t.row1, nullptr, row, col);
        s += ':';
        appendPart(s, &t.row2, nullptr, row, col);
        break;
    case TokenKind::Text:
        break;
    }
}

// The result is an ordinary text token: the old coordinates are gone, and the error stays wherever
// the formula is moved.
FormulaToken refErrorToken(const FormulaToken& t) {
    FormulaToken e;
    e.text = (t.hasSheet ? detail::quoteSheetName(t.sheet) + "!" : std::string()) + "#REF!";
    return e;
}

// Pushes a token into `out`, merging it with a preceding text token.
void pushToken(std::vector<FormulaToken>& out, FormulaToken t) {
    if (t.kind == TokenKind::Text) {
        appendText(out, t.text);
    } else {
        out.push_back(std::move(t));
    }
}

} // namespace

// The first character of each step picks the branch, and each branch moves `i` forward, so the
// loop ends on any input. What is not a reference is copied byte for byte; references are rebuilt
// by toA1 from their coordinates.
FormulaPtr Formula::parse(std::string_view s, int row, int col) {
    std::vector<FormulaToken> tokens;
    tokens.reserve(8);
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        // String literals are copied whole, so the A1 in "A1"&B2 is not taken for a cell.
        if (c == '"') {
            size_t e = quotedEnd(s, i, '"');
            appendText(tokens, s.substr(i, e - i));
            i = e;
            continue;
        }
        if (c == '\'') {
            size_t e = quotedEnd(s, i, '\'');
            // A sheet prefix needs at least one character between the quotes, hence a length of 3
            // or more, and a readable reference after the "!". Otherwise the quoted stretch
            // becomes text and scanning goes on behind it.
            if (e < s.size() && s[e] == '!' && e - i >= 3) {
                FormulaToken t;
                size_t end = readReference(s, e + 1, row, col, t);
                if (end != std::string_view::npos) {
                    t.hasSheet = true;
                    t.sheet = unquote(s.substr(i, e - i));
                    tokens.push_back(std::move(t));
                    i = end;
                    continue;
                }
            }
            appendText(tokens, s.substr(i, e - i));
            i = e;
            continue;
        }
        if (c == '[') {
            // An external workbook or a structured reference: kept as text with what it qualifies.
            int depth = 0;
            size_t j = i;
            // Counting depth finds the bracket that closes the outermost one, as in
            // Table[[#All],[Price]]. If none does, `j` ends at the end of the text.
            for (; j < s.size(); ++j) {
                if (s[j] == '[') {
                    ++depth;
                } else if (s[j] == ']' && --depth == 0) {
                    ++j;
                    break;
                }
            }
            // In [Book.xlsx]Sheet1!A1:B2 this takes in Sheet1, A1 and B2 as well. Left to the
            // later steps, A1:B2 would be read as a range on the host's own sheet.
            size_t e = runEnd(s, j);
            if (e < s.size() && s[e] == '!') {
                e = runEnd(s, e + 1);
                if (e < s.size() && s[e] == ':') {
                    e = runEnd(s, e + 1);
                }
            }
            appendText(tokens, s.substr(i, e - i));
            i = e;
            continue;
        }
        if (isRunChar(static_cast<unsigned char>(c))) {
            size_t e = runEnd(s, i);
            // A run right after "#" belongs to an error value. Without this test, "#REF!A1" would
            // be read as cell A1 on a sheet called REF.
            bool afterHash = !tokens.empty() && tokens.back().kind == TokenKind::Text && !tokens.back().text.empty() &&
                             tokens.back().text.back() == '#';
            if (!afterHash) {
                if (e < s.size() && s[e] == '!') {
                    FormulaToken t;
                    std::string_view name = s.substr(i, e - i);
                    // An unquoted sheet name cannot hold a dollar, so such a run stays text.
                    size_t end = name.find('$') == std::string_view::npos ? readReference(s, e + 1, row, col, t)
                                                                          : std::string_view::npos;
                    if (end != std::string_view::npos) {
                        t.hasSheet = true;
                        t.sheet = std::string(name);
                        tokens.push_back(std::move(t));
                        i = end;
                        continue;
                    }
                } else {
                    FormulaToken t;
                    // readReference starts at the run again and may go past `e`, over a colon to
                    // the second corner of a range, so `i` continues from `end`.
                    size_t end = readReference(s, i, row, col, t);
                    if (end != std::string_view::npos) {
                        tokens.push_back(std::move(t));
                        i = end;
                        continue;
                    }
                }
            }
            // The whole run goes in as text; scanning on from its second character could find a
            // false reference inside a name.
            appendText(tokens, s.substr(i, e - i));
            i = e;
            continue;
        }
        appendText(tokens, s.substr(i, 1));
        ++i;
    }
    return make(std::move(tokens));
}

std::string Formula::toA1(int row, int col) const {
    std::string out;
    out.reserve(32);
    for (const auto& t : m_impl->tokens) {
        appendToken(out, t, row, col);
    }
    return out;
}

bool Formula::fitsAt(int row, int col) const {
    return std::all_of(m_impl->tokens.begin(), m_impl->tokens.end(),
                       [&](const FormulaToken& t) { return tokenFits(t, row, col); });
}

bool Formula::dependsOnOtherRows() const {
    return m_impl->dependsOnOtherRows;
}

FormulaPtr Formula::afterRowDeleted(std::string_view hostSheet, int hostRow, std::string_view sheetName,
                                    int deletedRow) const {
    return detail::afterRowsDeleted(*this, hostSheet, hostRow, sheetName, deletedRow, 1);
}

namespace detail {

namespace {
// Next code point of UTF-8 text (a stray byte stands for itself), folded to lower case for the scripts whose
// case pairs are simple: Latin, Greek, Cyrillic and the full-width Latin letters.
uint32_t nextFolded(std::string_view s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    size_t len = 1;
    // The lead byte gives the length, and the size checks keep reads inside the text; a sequence
    // cut short at the end counts as a single byte.
    if (c >= 0xC0 && c < 0xE0 && i + 1 < s.size()) {
        cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
        len = 2;
    } else if (c >= 0xE0 && c < 0xF0 && i + 2 < s.size()) {
        cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
        len = 3;
    } else if (c >= 0xF0 && i + 3 < s.size()) {
        cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
        len = 4;
    }
    i += len;
    // In these blocks the small letter lies 0x20 above the capital, as 0xC4 to 0xE4. 0xD7 is the
    // multiplication sign and has no small form.
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) || (cp >= 0x391 && cp <= 0x3AB) ||
        (cp >= 0x410 && cp <= 0x42F)) {
        return cp + 0x20;
    }
    if (cp >= 0x400 && cp <= 0x40F) {
        return cp + 0x50;
    }
    if (cp >= 0xFF21 && cp <= 0xFF3A) {
        return cp + 0x20;
    }
    // Here capitals and small letters alternate. Mostly the capital is even (0x100 to 0x101), but
    // in two stretches it is odd (0x139 to 0x13A). The excluded code points are not part of such
    // pairs.
    if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x131 && cp != 0x138 && cp != 0x149 && cp != 0x17F) {
        bool oddLower = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        return oddLower ? ((cp & 1) ? cp + 1 : cp) : (cp | 1);
    }
    return cp;
}
} // namespace

// Two positions are kept because equal letters need not have equal byte lengths. Both texts must
// end together, so "Data" does not match "Data2".
bool equalNoCase(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (nextFolded(a, i) != nextFolded(b, j)) {
            return false;
        }
    }
    return i == a.size() && j == b.size();
}

// Returns the name ready to stand before "!". An empty name, a leading digit or a character
// outside the plain set forces quotes.
std::string quoteSheetName(std::string_view name) {
    bool plain = !name.empty() && !isDigit(static_cast<unsigned char>(name[0]));
    for (unsigned char c : name) {
        if (!(isAlnum(c) || c == '_' || c == '.' || c >= 0x80)) {
            plain = false;
        }
    }
    if (plain) {
        // A name that reads as a cell reference or as R1C1 must be quoted too.
        FormulaToken t;
        // Any host will do here, since it affects only the stored offsets. Comparing with the full
        // length means that the name as a whole must read as a cell, as "AB12" does.
        if (readReference(name, 0, 1, 1, t) == name.size()) {
            plain = false;
        }
        std::string upper;
        for (unsigned char c : name) {
            upper += static_cast<char>(toUpper(c));
        }
        // upper[0] exists because a plain name is not empty.
        if (upper == "R" || upper == "C" || upper == "TRUE" || upper == "FALSE" ||
            (upper[0] == 'R' && upper.size() > 1 && isDigit(static_cast<unsigned char>(upper[1])))) {
            plain = false;
        }
    }
    if (plain) {
        return std::string(name);
    }
    // Inner quotes are doubled, which unquote undoes when the text is parsed again.
    std::string out = "'";
    for (char c : name) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    out += '\'';
    return out;
}

// Works on a copy of the tokens, because the formula may be shared by many cells. Returns nullptr
// when no reference names `oldName`; references kept as text, such as those to external workbooks,
// are not renamed.
FormulaPtr renameSheet(const Formula& formula, std::string_view oldName, std::string_view newName) {
    bool changed = false;
    std::vector<FormulaToken> tokens = formula.impl().tokens;
    for (auto& t : tokens) {
        if (t.kind != TokenKind::Text && t.hasSheet && equalNoCase(t.sheet, oldName)) {
            t.sheet = std::string(newName);
            changed = true;
        }
    }
    return changed ? make(std::move(tokens)) : nullptr;
}

namespace {
// New position of a row reference after rows [first, last] went; 0 when it pointed into them.
int shiftRow(int r, int first, int last) {
    // With rows 3 to 5 deleted, row 2 stays 2, row 8 becomes 5 and row 4 gives 0, which is no
    // valid row number.
    if (r < first) {
        return r;
    }
    if (r > last) {
        return r - (last - first + 1);
    }
    return 0;
}
} // namespace

// `hostRow` and `firstRow` are positions before the deletion. A formula that does not change gives
// nullptr, so the caller keeps the object it has.
FormulaPtr afterRowsDeleted(const Formula& formula, std::string_view hostSheet, int hostRow, std::string_view sheetName,
                            int firstRow, int count) {
    if (count <= 0) {
        return nullptr;
    }
    int lastRow = firstRow + count - 1;
    bool hostOnSheet = equalNoCase(hostSheet, sheetName);
    // The host itself moves up when it lies below the deleted rows, and new offsets are measured
    // from there.
    int newHost = hostOnSheet && hostRow > lastRow ? hostRow - count : hostRow;
    // Most formulas do not change: find that out before building anything.
    bool any = false;
    for (const auto& t : formula.impl().tokens) {
        if (t.kind == TokenKind::Text || t.kind == TokenKind::Columns) {
            continue;
        }
        bool targetsSheet = t.hasSheet ? equalNoCase(t.sheet, sheetName) : hostOnSheet;
        for (const RefCoord* c : {&t.row1, t.kind == TokenKind::Cell ? nullptr : &t.row2}) {
            if (!c) {
                continue;
            }
            // A relative reference changes when its distance to the host does. Host row 10
            // pointing at row 8 holds -2. Deleting rows 2 and 3 moves both and keeps -2; deleting
            // row 9 moves only the host and makes it -1.
            int r = resolve(*c, hostRow);
            int moved = targetsSheet ? shiftRow(r, firstRow, lastRow) : r;
            if (moved == 0 || (c->absolute ? moved != r : moved - newHost != c->value)) {
                any = true;
            }
        }
    }
    if (!any) {
        return nullptr;
    }
    bool changed = false;
    std::vector<FormulaToken> out;
    for (const auto& t : formula.impl().tokens) {
        if (t.kind == TokenKind::Text || t.kind == TokenKind::Columns) {
            pushToken(out, t);
            continue;
        }
        bool targetsSheet = t.hasSheet ? equalNoCase(t.sheet, sheetName) : hostOnSheet;
        int r1 = resolve(t.row1, hostRow);
        int r2 = t.kind == TokenKind::Cell ? r1 : resolve(t.row2, hostRow);
        int n1 = r1;
        int n2 = r2;
        if (targetsSheet) {
            if (t.kind == TokenKind::Cell) {
                n1 = n2 = shiftRow(r1, firstRow, lastRow);
                if (n1 == 0) {
                    pushToken(out, refErrorToken(t));
                    changed = true;
                    continue;
                }
            } else {
                // The corners may be given in either order, so the rules below work on the upper
                // and lower row.
                int top = std::min(r1, r2);
                int bottom = std::max(r1, r2);
                if (top >= firstRow && bottom <= lastRow) {
                    pushToken(out, refErrorToken(t));
                    changed = true;
                    continue;
                }
                // A range that is partly hit shrinks to the rows left. With rows 3 to 5 deleted,
                // 4:8 becomes 3:5 and 1:4 becomes 1:2.
                int newTop = top > lastRow ? top - count : top >= firstRow ? firstRow : top;
                int newBottom = bottom > lastRow ? bottom - count : bottom >= firstRow ? firstRow - 1 : bottom;
                // Puts the rows back in the order in which the range was written.
                n1 = r1 <= r2 ? newTop : newBottom;
                n2 = r1 <= r2 ? newBottom : newTop;
            }
        }
        FormulaToken m = t;
        // The copy keeps sheet, kind and columns. A single cell's second row is left as it was, so
        // the comparison below finds it equal.
        m.row1 = coord(n1, t.row1.absolute, newHost);
        if (t.kind != TokenKind::Cell) {
            m.row2 = coord(n2, t.row2.absolute, newHost);
        }
        if (!(m.row1 == t.row1) || !(m.row2 == t.row2)) {
            changed = true;
        }
        out.push_back(std::move(m));
    }
    return changed ? make(std::move(out)) : nullptr;
}

// Sums up which row deletions can matter to the formula, so that others can be ruled out without
// looking at its tokens.
DeletionSpan deletionSpan(const Formula& formula, int hostRow) {
    DeletionSpan span;
    auto take = [&](const RefCoord& c) {
        // An absolute row is affected only by deletions at or above it, so the largest one is
        // enough.
        if (c.absolute) {
            span.absMax = std::max(span.absMax, c.value);
        } else {
            // A relative offset can change when a deleted row lies between host and target, so the
            // span takes in both. Clamping keeps a target beyond the sheet's edge within valid
            // rows.
            int t = std::clamp(hostRow + c.value, 1, kMaxRows);
            span.relLo = std::min({span.relLo, t, hostRow});
            span.relHi = std::max({span.relHi, t, hostRow});
        }
    };
    for (const auto& t : formula.impl().tokens) {
        if (t.kind == TokenKind::Text || t.kind == TokenKind::Columns) {
            continue;
        }
        // A reference with a sheet prefix is not measured: it widens the span to every row.
        if (t.hasSheet) {
            span.relLo = 1;
            span.relHi = kMaxRows;
            continue;
        }
        take(t.row1);
        if (t.kind != TokenKind::Cell) {
            take(t.row2);
        }
    }
    return span;
}

// Returns the same pointer, null included, when there is nothing to settle. Otherwise references
// off the sheet at this cell become fixed "#REF!" text; toA1 merely shows them so and would bring
// them back at another cell.
FormulaPtr settledAt(const FormulaPtr& formula, int row, int col) {
    if (!formula || formula->fitsAt(row, col)) {
        return formula;
    }
    std::vector<FormulaToken> out;
    for (const auto& t : formula->impl().tokens) {
        pushToken(out, tokenFits(t, row, col) ? t : refErrorToken(t));
    }
    return make(std::move(out));
}

} // namespace detail

} // namespace spreadsheet
