#include "spreadsheet/CellRef.h"

#include <cctype>

namespace spreadsheet {

std::string columnLetters(int column) {
    if (column < 1 || column > kMaxColumns) {
        return {};
    }
    std::string s;
    while (column > 0) {
        int r = (column - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + r));
        column = (column - 1) / 26;
    }
    return s;
}

int columnNumber(std::string_view letters) {
    if (letters.empty() || letters.size() > 3) {
        return 0;
    }
    int n = 0;
    for (char c : letters) {
        int v = c >= 'A' && c <= 'Z' ? c - 'A' + 1 : c >= 'a' && c <= 'z' ? c - 'a' + 1 : 0;
        if (v == 0) {
            return 0;
        }
        n = n * 26 + v;
    }
    return n <= kMaxColumns ? n : 0;
}

namespace {

struct Part {
    int row = 0; // 0 = none
    int col = 0; // 0 = none
};

// One side of an address: "$A$1", "A", "$3". Returns false on anything else.
bool parsePart(std::string_view s, Part& part) {
    size_t i = 0;
    if (i < s.size() && s[i] == '$') {
        ++i;
    }
    size_t letters = i;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
        ++i;
    }
    std::string_view colText = s.substr(letters, i - letters);
    bool dollarBeforeRow = false;
    if (i < s.size() && s[i] == '$') {
        if (colText.empty()) {
            return false;
        }
        dollarBeforeRow = true;
        ++i;
    }
    size_t digits = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        ++i;
    }
    std::string_view rowText = s.substr(digits, i - digits);
    if (i != s.size() || (colText.empty() && rowText.empty())) {
        return false;
    }
    if (dollarBeforeRow && rowText.empty()) {
        return false;
    }
    if (!colText.empty()) {
        part.col = columnNumber(colText);
        if (part.col == 0) {
            return false;
        }
    }
    if (!rowText.empty()) {
        if (rowText.size() > 7) {
            return false;
        }
        int r = 0;
        for (char c : rowText) {
            r = r * 10 + (c - '0');
        }
        if (r < 1 || r > kMaxRows) {
            return false;
        }
        part.row = r;
    }
    return true;
}

} // namespace

std::optional<CellRect> parseRangeAddress(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    auto colon = text.find(':');
    Part a, b;
    if (colon == std::string_view::npos) {
        if (!parsePart(text, a) || a.row == 0 || a.col == 0) {
            return std::nullopt;
        }
        return CellRect{a.row, a.col, a.row, a.col};
    }
    if (!parsePart(text.substr(0, colon), a) || !parsePart(text.substr(colon + 1), b)) {
        return std::nullopt;
    }
    CellRect r;
    if (a.row && a.col && b.row && b.col) {
        r = {a.row, a.col, b.row, b.col};
    } else if (!a.row && !b.row && a.col && b.col) {
        r = {1, a.col, kMaxRows, b.col};
    } else if (!a.col && !b.col && a.row && b.row) {
        r = {a.row, 1, b.row, kMaxColumns};
    } else {
        return std::nullopt;
    }
    if (r.top > r.bottom) {
        std::swap(r.top, r.bottom);
    }
    if (r.left > r.right) {
        std::swap(r.left, r.right);
    }
    return r;
}

namespace {
std::string address(const CellRect& rect, bool absolute) {
    const std::string d = absolute ? "$" : "";
    bool allRows = rect.top == 1 && rect.bottom == kMaxRows;
    bool allCols = rect.left == 1 && rect.right == kMaxColumns;
    if (allRows && !allCols) {
        return d + columnLetters(rect.left) + ":" + d + columnLetters(rect.right);
    }
    if (allCols) {
        return d + std::to_string(rect.top) + ":" + d + std::to_string(rect.bottom);
    }
    std::string s = d + columnLetters(rect.left) + d + std::to_string(rect.top);
    if (rect.top != rect.bottom || rect.left != rect.right) {
        s += ":" + d + columnLetters(rect.right) + d + std::to_string(rect.bottom);
    }
    return s;
}
} // namespace

std::string absoluteAddress(const CellRect& rect) {
    return address(rect, true);
}
std::string relativeAddress(const CellRect& rect) {
    return address(rect, false);
}

} // namespace spreadsheet
