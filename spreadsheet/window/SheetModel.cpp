/*
 * Presents a worksheet to Qt views as a table. Views ask by 0-based index; the model turns that
 * into the sheet's 1-based row and column and reads the cell, its value and its style at each
 * request, so cell contents are not copied into the model. The table's size is stored, however, so
 * after the sheet changes reload() must run to measure again and make the views refresh.
 */
#include "spreadsheet/window/SheetModel.h"

#include "spreadsheet/NumberFormat.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/Worksheet.h"

#include <QBrush>

#include <algorithm>

namespace window {

namespace {
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// An alignment set in the style wins; the value's kind decides only when the text is empty or not
// one of those listed.
Qt::Alignment horizontalAlignment(const std::string& horizontal, spreadsheet::Value::Kind kind) {
    if (horizontal == "left" || horizontal == "fill" || horizontal == "justify" || horizontal == "distributed")
        return Qt::AlignLeft;
    if (horizontal == "right")
        return Qt::AlignRight;
    if (horizontal == "center" || horizontal == "centerContinuous")
        return Qt::AlignHCenter;
    // General: numbers to the right, logical values and errors centred, text to the left.
    switch (kind) {
    case spreadsheet::Value::Kind::Number:
        return Qt::AlignRight;
    case spreadsheet::Value::Kind::Boolean:
    case spreadsheet::Value::Kind::Error:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

Qt::Alignment verticalAlignment(const std::string& vertical) {
    if (vertical == "top")
        return Qt::AlignTop;
    if (vertical == "center" || vertical == "distributed" || vertical == "justify")
        return Qt::AlignVCenter;
    return Qt::AlignBottom;
}

} // namespace

QString columnLetters(int column) {
    QString letters;
    // The digits run from 1 to 26 with no zero, hence the c - 1: 28 gives B, then 1 gives A, so
    // AB, while 26 gives Z and stops. Zero or less gives an empty string.
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters;
}

// The model keeps a pointer to the sheet without owning it, so the sheet must outlive the model.
SheetModel::SheetModel(const spreadsheet::Worksheet& sheet, ThemePalette palette, QObject* parent)
    : QAbstractTableModel(parent), m_sheet(&sheet), m_palette(std::move(palette)) {
    measure();
}

void SheetModel::measure() {
    m_rows = kMinRows;
    m_columns = kMinColumns;
    if (const auto used = m_sheet->usedRect()) {
        // Rows count from 1, so the bottom row is also the number of rows; the margin adds room
        // below it, up to the sheet's limit.
        m_rows = std::clamp(used->bottom + kMarginRows, kMinRows, kMaxRows);
        m_columns = std::clamp(used->right + kMarginColumns, kMinColumns, kMaxColumns);
    }
}

void SheetModel::reload() {
    beginResetModel();
    // The sizes change between the begin and end calls, so that views drop their old indexes
    // before they use the new counts.
    measure();
    endResetModel();
}

int SheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int SheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString SheetModel::cellText(int row, int column) const {
    const spreadsheet::Cell* cell = m_sheet->cell(row, column);
    if (!cell || (cell->kind == spreadsheet::CellKind::Empty))
        return {};
    const auto& style = m_sheet->parent().styles().style(cell->style);
    return QString::fromStdString(spreadsheet::formatValue(m_sheet->value(row, column), style.numberFormat));
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row() + 1;
    const int column = index.column() + 1;
    if (role == Qt::DisplayRole)
        return cellText(row, column);
    const spreadsheet::Cell* cell = m_sheet->cell(row, column);
    if (!cell) {
        // A position with no stored cell has no style and gets the alignment of unformatted text.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignBottom);
        return {};
    }
    const auto& styles = m_sheet->parent().styles();
    const auto& style = styles.style(cell->style);
    switch (role) {
    case Qt::TextAlignmentRole: {
        // The kind is taken from the same value that cellText formats, so the alignment fits the
        // text shown.
        const auto kind = m_sheet->value(row, column).kind;
        return QVariant::fromValue(horizontalAlignment(style.alignment.horizontal, kind) |
                                   verticalAlignment(style.alignment.vertical));
    }
    case Qt::FontRole: {
        const auto& font = styles.font(style.font);
        // A font without these attributes leaves the view's own font in place. The font returned
        // otherwise carries these four settings alone, not the family or size.
        if (!font.bold && !font.italic && !font.strike && font.underline.empty())
            return {};
        QFont f;
        f.setBold(font.bold);
        f.setItalic(font.italic);
        f.setStrikeOut(font.strike);
        f.setUnderline(!font.underline.empty());
        return f;
    }
    case Qt::ForegroundRole: {
        const QColor color = toQColor(styles.font(style.font).color, m_palette);
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    case Qt::BackgroundRole: {
        const auto& fill = styles.fill(style.fill);
        if (fill.pattern.empty() || fill.pattern == "none")
            return {};
        // Patterns are painted as a plain brush in the fill's foreground colour or, when that
        // gives none, its background colour.
        QColor color = toQColor(fill.foreground, m_palette);
        if (!color.isValid())
            color = toQColor(fill.background, m_palette);
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return orientation == Qt::Horizontal ? QVariant(columnLetters(section + 1)) : QVariant(section + 1);
}

} // namespace window
