#include "spreadsheet/Worksheet.h"

#include "spreadsheet/Clipboard.h"
#include "spreadsheet/Error.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/detail/FormulaImpl.h"
#include "spreadsheet/detail/Paste.h"
#include "spreadsheet/detail/SheetData.h"
#include "spreadsheet/detail/WorkbookNames.h"

#include <algorithm>
#include <unordered_map>

namespace spreadsheet {

Worksheet::Worksheet(Workbook& parent, std::string name)
    : m_parent(&parent), m_name(std::move(name)), m_data(std::make_unique<detail::SheetData>()) {}

Worksheet::~Worksheet() = default;

void Worksheet::setName(std::string_view name) {
    checkSheetName(name);
    if (name == m_name) {
        return;
    }
    if (!detail::equalNoCase(name, m_name)) {
        Worksheets& sheets = m_parent->worksheets();
        for (int i = 1; i <= sheets.count(); ++i) {
            Worksheet& other = sheets.item(i);
            if (&other != this && detail::equalNoCase(other.name(), name)) {
                throw Error(kNameTakenMessage);
            }
        }
    }
    std::string old = m_name;
    m_name = std::string(name);
    // Formulas and defined names that name the sheet follow the new name.
    Worksheets& sheets = m_parent->worksheets();
    for (int i = 1; i <= sheets.count(); ++i) {
        detail::SheetData& data = sheets.item(i).data();
        data.forDependentFormulas([&](int row, Cell& c) {
            if (auto renamed = detail::renameSheet(*c.formula, old, m_name)) {
                data.replaceFormula(row, c, std::move(renamed));
            }
        });
    }
    for (auto& n : const_cast<std::vector<DefinedName>&>(m_parent->names().all())) {
        auto parsed = Formula::parse(n.refersTo, 1, 1);
        if (auto renamed = detail::renameSheet(*parsed, old, m_name)) {
            n.refersTo = renamed->toA1(1, 1);
        }
    }
    detail::noteSheetName(*m_parent, m_name);
    m_parent->touch();
}

Range Worksheet::usedRange() {
    auto r = usedRect();
    return Range(*this, r ? *r : CellRect{1, 1, 1, 1});
}

Range Worksheet::range(std::string_view address) {
    auto r = parseRangeAddress(address);
    if (!r) {
        throw Error("Not a cell address: \"" + std::string(address) + "\"");
    }
    return Range(*this, *r);
}

Range Worksheet::cells(int row, int col) {
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns) {
        throw Error("Cell (" + std::to_string(row) + ", " + std::to_string(col) + ") lies outside the sheet");
    }
    return Range(*this, CellRect{row, col, row, col});
}

Range Worksheet::cells() {
    return Range(*this, CellRect{1, 1, kMaxRows, kMaxColumns});
}

Range Worksheet::rows(int row) {
    if (row < 1 || row > kMaxRows) {
        throw Error("Row " + std::to_string(row) + " lies outside the sheet");
    }
    return Range(*this, CellRect{row, 1, row, kMaxColumns});
}

Range Worksheet::columns(std::string_view letters) {
    std::string text(letters);
    if (text.find(':') == std::string::npos) {
        text += ":" + text;
    }
    auto r = parseRangeAddress(text);
    if (!r || r->top != 1 || r->bottom != kMaxRows) {
        throw Error("Not a column address: \"" + std::string(letters) + "\"");
    }
    return Range(*this, *r);
}

std::vector<std::string> Worksheet::names() const {
    std::vector<std::string> out;
    for (const auto& n : m_parent->names().all()) {
        if (n.scope == this) {
            out.push_back(n.name);
        }
    }
    return out;
}

void Worksheet::activate() {
    m_parent->setActiveSheet(*this);
    m_parent->activate();
}

void Worksheet::paste() {
    const ClipboardSnapshot& snap = Clipboard::instance().get();
    detail::pasteSnapshot(*this, m_selection.top, m_selection.left, snap, XlPasteType::All,
                          XlPasteSpecialOperation::None, false);
}

void Worksheet::pasteSpecial(int /*format*/) {}

Worksheet& Worksheet::copyAfter(Worksheet& after) {
    Workbook& target = after.parent();
    auto copy = std::make_unique<Worksheet>(target, detail::copyName(target, m_name));
    *copy->m_data = *m_data;
    copy->m_merged = m_merged;
    copy->m_defaultRowHeight = m_defaultRowHeight;
    copy->m_defaultColumnWidth = m_defaultColumnWidth;
    copy->m_visibility = m_visibility;
    copy->m_selection = m_selection;
    if (&target != m_parent) {
        // Texts and styles belong to the workbook: re-intern and re-import them through small caches.
        std::unordered_map<uint32_t, uint32_t> texts;
        std::vector<uint32_t> styles(m_parent->styles().styleCount(), UINT32_MAX);
        auto mapStyle = [&](uint32_t s) {
            if (s == 0 || s >= styles.size()) {
                return s < styles.size() ? s : 0u;
            }
            if (styles[s] == UINT32_MAX) {
                styles[s] = target.styles().import(m_parent->styles(), s);
            }
            return styles[s];
        };
        for (const auto& ch : copy->m_data->chunks()) {
            for (auto& r : const_cast<detail::Chunk&>(ch).rows) {
                r.info.style = mapStyle(r.info.style);
                for (auto& c : r.cells) {
                    c.style = mapStyle(c.style);
                    if (c.kind == CellKind::Text) {
                        auto [it, fresh] = texts.emplace(c.text, 0);
                        if (fresh) {
                            it->second = target.strings().intern(m_parent->strings().get(c.text));
                        }
                        c.text = it->second;
                    }
                }
            }
        }
        for (auto& run : copy->m_data->columns) {
            run.info.style = mapStyle(run.info.style);
        }
    }
    std::vector<DefinedName> scoped;
    for (const auto& n : m_parent->names().all()) {
        if (n.scope == this) {
            scoped.push_back(n);
        }
    }
    if (copy->m_name != m_name) {
        // References of the copy to its own sheet name the copy, as the spreadsheet does.
        detail::SheetData& data = *copy->m_data;
        data.forDependentFormulas([&](int row, Cell& c) {
            if (auto renamed = detail::renameSheet(*c.formula, m_name, copy->m_name)) {
                data.replaceFormula(row, c, std::move(renamed));
            }
        });
        for (auto& n : scoped) {
            if (auto renamed = detail::renameSheet(*Formula::parse(n.refersTo, 1, 1), m_name, copy->m_name)) {
                n.refersTo = renamed->toA1(1, 1);
            }
        }
    }
    Worksheet& placed = target.worksheets().insert(std::move(copy), target.worksheets().indexOf(after));
    for (auto& n : scoped) {
        n.scope = &placed;
        target.names().add(std::move(n));
    }
    placed.activate();
    target.touch();
    return placed;
}

Range Worksheet::selection() {
    return Range(*this, m_selection);
}

const Cell* Worksheet::cell(int row, int col) const {
    return m_data->findCell(row, col);
}

Value Worksheet::value(int row, int col) const {
    const Cell* c = m_data->findCell(row, col);
    if (!c) {
        return {};
    }
    switch (c->kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Number:
        return Value::fromNumber(c->number);
    case CellKind::Text:
        return Value::fromText(std::string(m_parent->strings().get(c->text)));
    case CellKind::Boolean:
        return Value::fromBoolean(c->boolean);
    case CellKind::Error:
        return Value::fromError(c->error);
    }
    return {};
}

namespace {
void assignValue(Cell& c, const Value& v, StringPool& pool) {
    switch (v.kind) {
    case Value::Kind::Empty:
        c.kind = CellKind::Empty;
        c.number = 0;
        break;
    case Value::Kind::Number:
        c.kind = CellKind::Number;
        c.number = v.number;
        break;
    case Value::Kind::Text:
        c.kind = CellKind::Text;
        c.number = 0;
        c.text = pool.intern(v.text);
        break;
    case Value::Kind::Boolean:
        c.kind = CellKind::Boolean;
        c.number = 0;
        c.boolean = v.boolean;
        break;
    case Value::Kind::Error:
        c.kind = CellKind::Error;
        c.number = 0;
        c.error = v.error;
        break;
    }
}

// True when `text` holds `name` without regard to case (case pairs have the same length in UTF-8).
bool mentions(std::string_view text, std::string_view name) {
    if (name.empty() || name.size() > text.size()) {
        return false;
    }
    for (size_t i = 0; i + name.size() <= text.size(); ++i) {
        if (detail::equalNoCase(text.substr(i, name.size()), name)) {
            return true;
        }
    }
    return false;
}

void checkCell(int row, int col) {
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns) {
        throw Error("Cell (" + std::to_string(row) + ", " + std::to_string(col) + ") lies outside the sheet");
    }
}
} // namespace

void Worksheet::setValue(int row, int col, const Value& value) {
    checkCell(row, col);
    Cell c;
    if (const Cell* old = m_data->findCell(row, col)) {
        c.style = old->style;
    }
    c.col = static_cast<uint16_t>(col);
    assignValue(c, value, m_parent->strings());
    m_data->putCell(row, std::move(c));
    m_parent->touch();
}

void Worksheet::setCell(int row, int col, Cell cell) {
    checkCell(row, col);
    cell.col = static_cast<uint16_t>(col);
    // Indexes from outside that point nowhere fall back to the defaults rather than reach past the tables.
    if (cell.style >= m_parent->styles().styleCount()) {
        cell.style = 0;
    }
    if (cell.kind == CellKind::Text && cell.text >= m_parent->strings().size()) {
        cell.text = 0;
    }
    m_data->putCell(row, std::move(cell));
    m_parent->touch();
}

void Worksheet::setStyle(int row, int col, uint32_t style) {
    checkCell(row, col);
    Cell c;
    if (const Cell* old = m_data->findCell(row, col)) {
        c = *old;
    }
    c.col = static_cast<uint16_t>(col);
    c.style = style < m_parent->styles().styleCount() ? style : 0;
    m_data->putCell(row, std::move(c));
    m_parent->touch();
}

void Worksheet::setFormula(int row, int col, FormulaPtr formula, const Value& cachedValue) {
    checkCell(row, col);
    Cell c;
    if (const Cell* old = m_data->findCell(row, col)) {
        c.style = old->style;
    }
    c.col = static_cast<uint16_t>(col);
    assignValue(c, cachedValue, m_parent->strings());
    c.formula = std::move(formula);
    m_data->putCell(row, std::move(c));
    m_parent->touch();
}

void Worksheet::removeCell(int row, int col) {
    m_data->eraseCell(row, col);
    m_parent->touch();
}

void Worksheet::forEachRow(const std::function<void(const RowView&)>& visit) const {
    for (const auto& ch : m_data->chunks()) {
        for (const auto& r : ch.rows) {
            RowView view;
            view.row = ch.rowOf(r);
            view.info = r.hasInfo ? &r.info : nullptr;
            view.cells = std::span<const Cell>(r.cells.data(), r.cells.size());
            visit(view);
        }
    }
}

size_t Worksheet::cellCount() const {
    return m_data->cellCount();
}

std::optional<CellRect> Worksheet::usedRect() const {
    return m_data->usedRect();
}

const RowInfo* Worksheet::rowInfo(int row) const {
    const detail::RowData* r = m_data->findRow(row);
    return r && r->hasInfo ? &r->info : nullptr;
}

void Worksheet::setRowInfo(int row, const RowInfo& info) {
    checkCell(row, 1);
    m_data->setRowInfo(row, info);
    m_parent->touch();
}

double Worksheet::rowHeight(int row) const {
    const RowInfo* info = rowInfo(row);
    if (info && info->hidden) {
        return 0; // a hidden row reads as no height
    }
    return info && info->height > 0 ? info->height : m_defaultRowHeight;
}

void Worksheet::setRowHeight(int row, double points) {
    if (!(points >= 0 && points <= 409.5)) {
        throw Error("Row height must lie between 0 and 409.5 points");
    }
    RowInfo info;
    if (const RowInfo* old = rowInfo(row)) {
        info = *old;
    }
    info.height = points;
    info.customHeight = true;
    info.hidden = points == 0; // no height hides the row, a height shows it again
    setRowInfo(row, info);
}

const ColumnInfo* Worksheet::columnInfo(int col) const {
    const auto& runs = m_data->columns;
    auto it = std::upper_bound(runs.begin(), runs.end(), col, [](int c, const ColumnRun& r) { return c < r.first; });
    if (it == runs.begin()) {
        return nullptr;
    }
    --it;
    return col <= it->last ? &it->info : nullptr;
}

void Worksheet::setColumnInfo(int firstCol, int lastCol, const ColumnInfo& info) {
    firstCol = std::max(firstCol, 1);
    lastCol = std::min(lastCol, kMaxColumns);
    if (firstCol > lastCol) {
        return;
    }
    auto& runs = m_data->columns;
    if (runs.empty() || runs.back().last < firstCol) {
        // Past every run so far (files state their columns in order): append.
        if (!(info == ColumnInfo{})) {
            if (!runs.empty() && runs.back().last + 1 == firstCol && runs.back().info == info) {
                runs.back().last = lastCol;
            } else {
                runs.push_back({firstCol, lastCol, info});
            }
        }
        m_parent->touch();
        return;
    }
    std::vector<ColumnRun> out;
    out.reserve(runs.size() + 2);
    for (const auto& r : runs) {
        if (r.last < firstCol || r.first > lastCol) {
            out.push_back(r);
            continue;
        }
        if (r.first < firstCol) {
            out.push_back({r.first, firstCol - 1, r.info});
        }
        if (r.last > lastCol) {
            out.push_back({lastCol + 1, r.last, r.info});
        }
    }
    if (!(info == ColumnInfo{})) {
        out.push_back({firstCol, lastCol, info});
    }
    std::sort(out.begin(), out.end(), [](const ColumnRun& a, const ColumnRun& b) { return a.first < b.first; });
    runs.clear();
    for (const auto& r : out) {
        if (!runs.empty() && runs.back().last + 1 == r.first && runs.back().info == r.info) {
            runs.back().last = r.last;
        } else {
            runs.push_back(r);
        }
    }
    m_parent->touch();
}

double Worksheet::columnWidth(int col) const {
    const ColumnInfo* info = columnInfo(col);
    return info && info->width > 0 ? info->width : m_defaultColumnWidth;
}

void Worksheet::setColumnWidth(int col, double width) {
    if (!(width >= 0 && width <= 255)) {
        throw Error("Column width must lie between 0 and 255 characters");
    }
    ColumnInfo info;
    if (const ColumnInfo* old = columnInfo(col)) {
        info = *old;
    }
    info.width = width;
    info.customWidth = true;
    setColumnInfo(col, col, info);
}

std::vector<Worksheet::ColumnRun> Worksheet::columnRuns() const {
    return m_data->columns;
}

void Worksheet::deleteRow(int row) {
    deleteRows(row, 1);
}

void Worksheet::deleteRows(int firstRow, int count) {
    if (firstRow < 1 || firstRow > kMaxRows) {
        throw Error("Row " + std::to_string(firstRow) + " lies outside the sheet");
    }
    count = std::min(count, kMaxRows - firstRow + 1);
    if (count <= 0) {
        return;
    }
    int lastRow = firstRow + count - 1;
    m_data->deleteRows(firstRow, count);
    // Then the formulas whose references can change. Rows (and the sheet's deletion spans) are now those after
    // the deletion, where the deleted block has shrunk to row firstRow; a formula of this sheet below it stood
    // `count` rows lower before.
    Worksheets& sheets = m_parent->worksheets();
    for (int i = 1; i <= sheets.count(); ++i) {
        Worksheet& sheet = sheets.item(i);
        detail::SheetData& data = sheet.data();
        if (data.dependentFormulas() == 0) {
            continue;
        }
        bool self = &sheet == this;
        data.forFormulasTouchedByDeletion(firstRow, self, [&](int row, Cell& c) {
            int hostBefore = self && row >= firstRow ? row + count : row;
            if (auto moved = detail::afterRowsDeleted(*c.formula, sheet.name(), hostBefore, m_name, firstRow, count)) {
                data.replaceFormula(row, c, std::move(moved));
            }
        });
    }
    for (auto& n : const_cast<std::vector<DefinedName>&>(m_parent->names().all())) {
        if (!mentions(n.refersTo, m_name)) {
            continue; // names that do not name this sheet cannot change
        }
        auto parsed = Formula::parse(n.refersTo, 1, 1);
        if (auto moved = detail::afterRowsDeleted(*parsed, std::string_view(), 1, m_name, firstRow, count)) {
            n.refersTo = moved->toA1(1, 1);
        }
    }
    std::vector<CellRect> merged;
    for (CellRect m : m_merged) {
        if (m.bottom < firstRow) {
            merged.push_back(m);
            continue;
        }
        if (m.top > lastRow) {
            m.top -= count;
            m.bottom -= count;
            merged.push_back(m);
            continue;
        }
        int top = m.top < firstRow ? m.top : firstRow;
        int bottom = m.bottom > lastRow ? m.bottom - count : firstRow - 1;
        if (m.top >= firstRow && m.top <= lastRow) {
            top = firstRow;
        }
        if (bottom < top) {
            continue;
        }
        m.top = top;
        m.bottom = bottom;
        if (m.rows() > 1 || m.columns() > 1) {
            merged.push_back(m);
        }
    }
    m_merged = std::move(merged);
    if (m_selection.top > lastRow) {
        m_selection.top -= count;
        m_selection.bottom -= count;
    }
    m_parent->touch();
}

} // namespace spreadsheet
