/*
 * Turns grids of short cell texts into worksheets and back, and compares sheets through that same
 * text form. Going in, makeWorkbook appends one sheet per definition and fillSheet splits formulas
 * from constants, with parseConstant typing both the constants and the cached formula values.
 * Coming out, describeCell writes a stored cell as text, and describeValue calls parseConstant
 * again to see whether a text needs an apostrophe. The two directions therefore share one set of
 * rules, and a change to parseConstant alters both. sameCells rests on describeCell and
 * numberFormatOf, so cells are equal when their written form and format code agree.
 */
#include "tests/support/WorkbookBuilder.h"

#include "spreadsheet/Formula.h"

#include <cstdlib>
#include <sstream>

namespace testsupport {

using namespace spreadsheet;

namespace {

// The order of the tests matters: the apostrophe comes first so that "'TRUE" and "'12" stay text,
// and plain text is what remains when no other reading fits.
Value parseConstant(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    if (text[0] == '\'') {
        return Value::fromText(text.substr(1));
    }
    if (text == "TRUE" || text == "FALSE") {
        return Value::fromBoolean(text == "TRUE");
    }
    ErrorCode e;
    if (parseErrorText(text, e)) {
        return Value::fromError(e);
    }
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "1e3" is 1000 while "12abc" stays text. strtod skips
    // leading blanks by itself, hence the extra test that keeps " 5" a text.
    if (end == text.c_str() + text.size() && !std::isspace(static_cast<unsigned char>(text[0]))) {
        return Value::fromNumber(v);
    }
    return Value::fromText(text);
}

std::string describeValue(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Empty:
        return "";
    case Value::Kind::Text: {
        Value asRead = parseConstant(v.text);
        // A text that would be read back as something else gets an apostrophe: text 12 becomes
        // "'12", while abc stays bare. An empty text becomes a lone apostrophe, which tells it
        // from an empty cell.
        return asRead.kind == Value::Kind::Text && asRead.text == v.text ? v.text : "'" + v.text;
    }
    default:
        return v.toText();
    }
}

} // namespace

void fillSheet(Worksheet& sheet, const Grid& rows, int top, int left) {
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = 0; j < rows[i].size(); ++j) {
            const std::string& text = rows[i][j];
            int r = top + static_cast<int>(i);
            int c = left + static_cast<int>(j);
            if (text.empty()) {
                continue;
            }
            // A lone "=" is not a formula and falls through to parseConstant as text.
            if (text.size() > 1 && text[0] == '=') {
                // The last bar divides formula and cached value. In "=A1+1|5" it is at index 5, so
                // the formula is the 4 characters from index 1. A formula that contains a bar
                // itself needs a cached part after it.
                auto bar = text.rfind('|');
                std::string formula = text.substr(1, bar == std::string::npos ? std::string::npos : bar - 1);
                Value cached = bar == std::string::npos ? Value{} : parseConstant(text.substr(bar + 1));
                sheet.setFormula(r, c, Formula::parse(formula, r, c), cached);
            } else {
                sheet.setValue(r, c, parseConstant(text));
            }
        }
    }
}

std::unique_ptr<Workbook> makeWorkbook(const std::vector<SheetDef>& sheets, const std::string& name) {
    auto book = std::make_unique<Workbook>(name);
    for (const auto& def : sheets) {
        Worksheet& sheet = book->worksheets().append(def.name);
        fillSheet(sheet, def.rows, def.top, def.left);
    }
    if (book->worksheets().count() > 0) {
        book->setActiveSheet(book->worksheets().item(1));
    }
    // Set after the filling and the choice of sheet, so the book is handed out as saved whatever
    // those steps did to the flag.
    book->setSaved(true);
    return book;
}

std::string describeCell(const Worksheet& sheet, int row, int col) {
    const Cell* c = sheet.cell(row, col);
    if (!c) {
        return "";
    }
    std::string value = describeValue(sheet.value(row, col));
    if (c->formula) {
        return "=" + c->formula->toA1(row, col) + (value.empty() ? "" : "|" + value);
    }
    return value;
}

Grid sheetGrid(const Worksheet& sheet, const CellRect& rect) {
    Grid g;
    for (int r = rect.top; r <= rect.bottom; ++r) {
        std::vector<std::string> row;
        for (int c = rect.left; c <= rect.right; ++c) {
            row.push_back(describeCell(sheet, r, c));
        }
        g.push_back(std::move(row));
    }
    return g;
}

Grid sheetGrid(const Worksheet& sheet) {
    auto used = sheet.usedRect();
    if (!used) {
        return {};
    }
    // Starting at A1 instead of the used range's corner keeps g[r - 1][c - 1] equal to cell (r,
    // c), with leading blanks included.
    return sheetGrid(sheet, CellRect{1, 1, used->bottom, used->right});
}

std::string numberFormatOf(const Worksheet& sheet, int row, int col) {
    const Cell* c = sheet.cell(row, col);
    if (!c) {
        return "General";
    }
    return sheet.parent().styles().style(c->style).numberFormat;
}

uint32_t numberFormatStyle(Workbook& book, const std::string& code) {
    CellStyle s;
    s.numberFormat = code;
    return book.styles().addStyle(s);
}

::testing::AssertionResult sameCells(const Worksheet& a, const Worksheet& b) {
    auto ua = a.usedRect();
    auto ub = b.usedRect();
    // Grows to cover both used ranges, so a cell present in one sheet alone is still compared. Two
    // empty sheets compare just A1.
    CellRect box{1, 1, 1, 1};
    for (const auto& u : {ua, ub}) {
        if (u) {
            box.bottom = std::max(box.bottom, u->bottom);
            box.right = std::max(box.right, u->right);
        }
    }
    for (int r = box.top; r <= box.bottom; ++r) {
        for (int c = box.left; c <= box.right; ++c) {
            std::string da = describeCell(a, r, c);
            std::string db = describeCell(b, r, c);
            std::string fa = numberFormatOf(a, r, c);
            std::string fb = numberFormatOf(b, r, c);
            if (da != db || fa != fb) {
                return ::testing::AssertionFailure()
                       << "sheet \"" << a.name() << "\" cell " << relativeAddress({r, c, r, c}) << ": \"" << da
                       << "\" [" << fa << "] vs \"" << db << "\" [" << fb << "]";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameCells(const Workbook& a, const Workbook& b) {
    // The cast is there to reach the sheet collections; they are only read here.
    auto& sa = const_cast<Workbook&>(a).worksheets();
    auto& sb = const_cast<Workbook&>(b).worksheets();
    if (sa.count() != sb.count()) {
        return ::testing::AssertionFailure() << "sheet counts " << sa.count() << " vs " << sb.count();
    }
    for (int i = 1; i <= sa.count(); ++i) {
        // Sheets are paired by position, so the same sheets in another order count as different.
        if (sa.item(i).name() != sb.item(i).name()) {
            return ::testing::AssertionFailure()
                   << "sheet " << i << ": \"" << sa.item(i).name() << "\" vs \"" << sb.item(i).name() << "\"";
        }
        auto r = sameCells(sa.item(i), sb.item(i));
        if (!r) {
            return r;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
