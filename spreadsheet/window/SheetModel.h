#pragma once

#include "spreadsheet/window/CellColors.h"

#include <QAbstractTableModel>
#include <QFont>

namespace spreadsheet {
class Worksheet;
}

namespace window {

// A read-only table over one worksheet of the engine. Nothing is copied: every cell is looked up when the view
// asks for it, so a sheet of any length costs only what is on screen. The table reaches the used range plus a
// margin of empty rows and columns.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kMarginRows = 20;
    static constexpr int kMarginColumns = 5;
    static constexpr int kMinRows = 50;
    static constexpr int kMinColumns = 26;

    SheetModel(const spreadsheet::Worksheet& sheet, ThemePalette palette, QObject* parent = nullptr);

    const spreadsheet::Worksheet& sheet() const { return *m_sheet; }
    // Takes in the sheet's current extent (after the workbook changed).
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text the cell shows (1-based row and column): its value under its number format.
    QString cellText(int row, int column) const;

private:
    void measure();

    const spreadsheet::Worksheet* m_sheet;
    ThemePalette m_palette;
    int m_rows = kMinRows;
    int m_columns = kMinColumns;
};

// "A", "Z", "AA", ... for a 1-based column number.
QString columnLetters(int column);

} // namespace window
