// xl/worksheets/sheetN.xml.
#include "spreadsheet/xlsx/XlsxParts.h"

#include "spreadsheet/xlsx/XmlText.h"

#include <charconv>
#include <cmath>

namespace spreadsheet::xlsx {

namespace {

// Compared with the buffer size after each finished row, so the buffer can pass this size by as
// much as one row.
constexpr size_t kFlushBytes = size_t{1} << 20;

// The longest 64-bit value takes 20 characters with its sign, so the buffer is large enough and
// the error code needs no test.
void appendInt(std::string& out, long long v) {
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, p);
}

// Column letters form a base-26 number without a zero, which is why 1 is subtracted before each
// division. The letters come out last first and are then reversed: column 28 gives B (27 % 26 =
// 1), then A (27 / 26 = 1, and 0 % 26 = 0), written as AB.
void appendCellRef(std::string& out, int row, int col) {
    char letters[4];
    int n = 0;
    while (col > 0 && n < 4) {
        int rem = (col - 1) % 26;
        letters[n++] = static_cast<char>('A' + rem);
        col = (col - 1) / 26;
    }
    while (n > 0) {
        out += letters[--n];
    }
    appendInt(out, row);
}

void appendColumns(std::string& out, const Worksheet& sheet) {
    auto runs = sheet.columnRuns();
    // The format requires at least one col inside cols, so the element is left out when there are
    // no runs.
    if (runs.empty()) {
        return;
    }
    out += "<cols>";
    for (const auto& run : runs) {
        out += "<col min=\"";
        appendInt(out, run.first);
        out += "\" max=\"";
        appendInt(out, run.last);
        out += "\" width=\"";
        // A width of 0 counts as not set; the run, present perhaps for its style or hidden flag,
        // then gets the sheet's default width.
        appendNumber(out, run.info.width > 0 ? run.info.width : sheet.defaultColumnWidth());
        out += '"';
        if (run.info.style != 0) {
            out += " style=\"";
            appendInt(out, run.info.style);
            out += '"';
        }
        if (run.info.hidden) {
            out += " hidden=\"1\"";
        }
        if (run.info.customWidth) {
            out += " customWidth=\"1\"";
        }
        out += "/>";
    }
    out += "</cols>";
}

// Leaves the start tag open: the caller ends it with "/>" for a row without cells or with ">"
// before the first cell.
void appendRowStart(std::string& out, const RowView& row) {
    out += "<row r=\"";
    appendInt(out, row.row);
    out += '"';
    if (const RowInfo* info = row.info) {
        if (info->style != 0) {
            out += " s=\"";
            appendInt(out, info->style);
            // The style takes effect only together with customFormat; WorksheetHandler::startRow
            // also ignores s without it.
            out += "\" customFormat=\"1\"";
        }
        if (info->height > 0) {
            out += " ht=\"";
            appendNumber(out, info->height);
            out += '"';
        }
        if (info->hidden) {
            out += " hidden=\"1\"";
        }
        if (info->customHeight) {
            out += " customHeight=\"1\"";
        }
    }
}

// The cell's t attribute and <v> content for its value; a formula's cached text is t="str", a constant's is a
// shared string.
void appendCell(std::string& out, int row, const Cell& c, const StringPool& pool, SharedStringTable& strings) {
    out += "<c r=\"";
    appendCellRef(out, row, c.col);
    out += '"';
    if (c.style != 0) {
        out += " s=\"";
        appendInt(out, c.style);
        out += '"';
    }
    CellKind kind = c.kind;
    // The kind stays Number, so both switches below must test this flag: the first to write the
    // type e, the second to write #NUM! in place of the digits.
    bool nonFinite = kind == CellKind::Number && !std::isfinite(c.number);
    switch (kind) {
    case CellKind::Text:
        out += c.formula ? " t=\"str\"" : " t=\"s\"";
        break;
    case CellKind::Boolean:
        out += " t=\"b\"";
        break;
    case CellKind::Error:
        out += " t=\"e\"";
        break;
    case CellKind::Number:
        if (nonFinite) {
            out += " t=\"e\""; // a file cannot hold infinities or NaN; the spreadsheet shows #NUM! for them
        }
        break;
    case CellKind::Empty:
        break;
    }
    // Such a cell exists for its style alone. A formula without a cached value goes on, since its
    // text still has to be written.
    if (kind == CellKind::Empty && !c.formula) {
        out += "/>";
        return;
    }
    out += '>';
    if (c.formula) {
        out += "<f>";
        // One formula object can serve many cells, so its text is produced for this cell's
        // position. The format wants f before v.
        appendXmlText(out, c.formula->toA1(row, c.col));
        out += "</f>";
    }
    switch (kind) {
    case CellKind::Number:
        out += "<v>";
        if (nonFinite) {
            out += "#NUM!";
        } else {
            appendNumber(out, c.number);
        }
        out += "</v>";
        break;
    case CellKind::Text:
        if (c.formula) {
            std::string_view text = pool.get(c.text);
            out += "<v>";
            appendXmlText(out, text);
            out += "</v>";
        } else {
            out += "<v>";
            // The cell holds a pool id, while t="s" calls for a position in the file's shared
            // string table, hence the lookup.
            appendInt(out, strings.indexOf(c.text));
            out += "</v>";
        }
        break;
    case CellKind::Boolean:
        out += c.boolean ? "<v>1</v>" : "<v>0</v>";
        break;
    case CellKind::Error:
        out += "<v>";
        out += errorText(c.error);
        out += "</v>";
        break;
    case CellKind::Empty:
        break;
    }
    out += "</c>";
}

} // namespace

// Appends the sheet's elements in the order the format prescribes: sizes and columns before
// sheetData, merged ranges after it. A given flush receives the buffer between rows and is
// expected to empty it; otherwise it would be called again after each further row. Without one,
// the whole part gathers in `out`.
void writeWorksheetPart(std::string& out, const Worksheet& sheet, bool active, SharedStringTable& strings,
                        const std::function<void(std::string&)>& flush) {
    const StringPool& pool = sheet.parent().strings();
    out += kXmlHead;
    out += "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    out += "<dimension ref=\"";
    auto used = sheet.usedRect();
    // A sheet with nothing used still needs a valid reference, so A1 stands in.
    out += used ? relativeAddress(*used) : "A1";
    out += "\"/><sheetViews><sheetView";
    if (active) {
        out += " tabSelected=\"1\"";
    }
    out += " workbookViewId=\"0\"/></sheetViews><sheetFormatPr";
    if (sheet.defaultColumnWidth() != kDefaultColumnWidth) {
        out += " defaultColWidth=\"";
        appendNumber(out, sheet.defaultColumnWidth());
        out += '"';
    }
    // Unlike the column width above, this attribute is required by the format and is written even
    // when it equals the default.
    out += " defaultRowHeight=\"";
    appendNumber(out, sheet.defaultRowHeight());
    out += '"';
    if (sheet.defaultRowHeight() != kDefaultRowHeight) {
        out += " customHeight=\"1\"";
    }
    out += "/>";
    appendColumns(out, sheet);
    out += "<sheetData>";
    sheet.forEachRow([&](const RowView& row) {
        appendRowStart(out, row);
        // A row can be listed for its height, style or hidden flag without holding cells.
        if (row.cells.empty()) {
            out += "/>";
        } else {
            out += '>';
            for (const Cell& c : row.cells) {
                appendCell(out, row.row, c, pool, strings);
            }
            out += "</row>";
        }
        if (flush && out.size() >= kFlushBytes) {
            flush(out);
        }
    });
    out += "</sheetData>";
    const auto& merged = sheet.mergedRanges();
    if (!merged.empty()) {
        out += "<mergeCells count=\"";
        appendInt(out, static_cast<long long>(merged.size()));
        out += "\">";
        for (const auto& rect : merged) {
            out += "<mergeCell ref=\"";
            out += relativeAddress(rect);
            out += "\"/>";
        }
        out += "</mergeCells>";
    }
    out += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
           "</worksheet>";
    // Hands over what has gathered since the last flush, including the closing tags.
    if (flush) {
        flush(out);
    }
}

} // namespace spreadsheet::xlsx
