/*
 * Loads a workbook from the bytes of an xlsx package, either in full or as an outline of sheet and
 * defined names. Both entry points find the workbook part through the package relationships and
 * parse it into a WorkbookPart. The full load then reads theme, styles and shared strings before
 * the sheets, because the sheet handler is given the shared string ids and the style map. Defined
 * names and the active sheet come last, as they refer to sheets by position. Damaged or
 * unsupported input ends in an Error.
 */
#include "spreadsheet/xlsx/XlsxReader.h"

#include "spreadsheet/Error.h"
#include "spreadsheet/NumberFormat.h"
#include "spreadsheet/xlsx/RelationshipsReader.h"
#include "spreadsheet/xlsx/SharedStringsReader.h"
#include "spreadsheet/xlsx/StylesReader.h"
#include "spreadsheet/xlsx/WorkbookPartReader.h"
#include "spreadsheet/xlsx/WorksheetReader.h"
#include "spreadsheet/xlsx/ZipPackage.h"

namespace spreadsheet::xlsx {

namespace {

// 16 << 20 is 16,777,216 bytes, the bound handed to readAll for the theme, which is kept as text
// instead of going through a handler.
constexpr size_t kMaxThemeBytes = size_t{16} << 20;

// The workbook part named by the package relationships (xl/workbook.xml in every file we know, but the name is
// the package's to choose).
std::string findWorkbookPart(ZipPackage& package) {
    for (const auto& rel : readRelationships(package, "")) {
        if (rel.is("officeDocument") && !rel.external) {
            if (rel.target.ends_with(".bin")) {
                throw Error("The file is a binary workbook (xlsb), which cannot be read; save it as xlsx");
            }
            if (!package.has(rel.target)) {
                throw Error("The workbook is damaged: its main part " + rel.target + " is missing");
            }
            return rel.target;
        }
    }
    // Reached when no internal officeDocument relationship exists; the conventional path is tried
    // before the package is rejected.
    if (package.has("xl/workbook.xml")) {
        return "xl/workbook.xml";
    }
    throw Error("The file is not an xlsx workbook: the package has no workbook part");
}

WorkbookPart readWorkbookPart(ZipPackage& package, const std::string& partName) {
    WorkbookPart part;
    WorkbookPartHandler handler(part);
    parseXmlPart(package, partName, handler);
    return part;
}

// The result points into `rels`, so the vector must outlive it and stay unchanged. An external
// relationship can be returned too; the caller checks for that.
const Relationship* findRel(const std::vector<Relationship>& rels, std::string_view id) {
    for (const auto& r : rels) {
        if (r.id == id) {
            return &r;
        }
    }
    return nullptr;
}

const Relationship* firstOfKind(const std::vector<Relationship>& rels, std::string_view kind) {
    for (const auto& r : rels) {
        if (r.is(kind) && !r.external) {
            return &r;
        }
    }
    return nullptr;
}

} // namespace

std::unique_ptr<Workbook> readXlsx(std::string_view fileBytes, std::string workbookName) {
    ZipPackage package(fileBytes);
    std::string workbookPart = findWorkbookPart(package);
    WorkbookPart wb = readWorkbookPart(package, workbookPart);
    std::vector<Relationship> rels = readRelationships(package, workbookPart);

    auto book = std::make_unique<Workbook>(std::move(workbookName));

    // Theme, styles and shared strings are optional: without a relationship, or with one whose
    // part is absent, the step is skipped and its map or id list stays empty.
    if (const Relationship* theme = firstOfKind(rels, "theme"); theme && package.has(theme->target)) {
        book->setThemeXml(package.readAll(theme->target, kMaxThemeBytes));
    }

    std::vector<uint32_t> xfMap;
    if (const Relationship* styles = firstOfKind(rels, "styles"); styles && package.has(styles->target)) {
        StylesReader reader(book->styles());
        parseXmlPart(package, styles->target, reader.handler());
        xfMap = reader.xfMap();
    }

    std::vector<uint32_t> sharedStrings;
    if (const Relationship* sst = firstOfKind(rels, "sharedStrings"); sst && package.has(sst->target)) {
        SharedStringsHandler handler(book->strings());
        parseXmlPart(package, sst->target, handler);
        sharedStrings = handler.ids();
    }

    // Indexed by the book's own style index, so it can be filled only after the styles part has
    // been read. It stays empty for a workbook without the 1904 date system, whose sheets get a
    // null pointer instead.
    std::vector<bool> dateStyles;
    if (wb.date1904) {
        for (size_t i = 0; i < book->styles().styleCount(); ++i) {
            dateStyles.push_back(isDateFormat(book->styles().style(static_cast<uint32_t>(i)).numberFormat));
        }
    }

    // Sheets that are not worksheets (chart sheets, dialog sheets) are not carried: the model has none. Their
    // positions still count for localSheetId and activeTab.
    std::vector<Worksheet*> byPosition(wb.sheets.size(), nullptr);
    for (size_t i = 0; i < wb.sheets.size(); ++i) {
        const auto& entry = wb.sheets[i];
        const Relationship* rel = findRel(rels, entry.relId);
        if (!rel || rel->external || !rel->is("worksheet")) {
            if (rel && (rel->is("chartsheet") || rel->is("dialogsheet") || rel->is("macrosheet"))) {
                continue;
            }
            throw Error("The workbook is damaged: sheet '" + entry.name + "' has no worksheet part");
        }
        // A pointer, since the sheet is created inside the try block but used after it. The block
        // covers append alone, so errors from parsing the cells keep their own message.
        Worksheet* appended = nullptr;
        try {
            appended = &book->worksheets().append(entry.name);
        } catch (const Error& e) {
            throw Error("The workbook is damaged: its sheet name '" + entry.name + "' cannot be used (" + e.what() +
                        ")");
        }
        Worksheet& sheet = *appended;
        sheet.setVisibility(entry.visibility);
        WorksheetHandler handler(sheet, sharedStrings, xfMap);
        handler.setDate1904Styles(wb.date1904 ? &dateStyles : nullptr);
        parseXmlPart(package, rel->target, handler);
        handler.finish();
        // Only carried sheets fill their slot. With a worksheet, a chart sheet and a worksheet the
        // vector is {first, null, third}, so localSheetId 2 still finds the third entry although
        // the book holds two sheets. The stored pointers rely on later appends leaving earlier
        // sheets in place.
        byPosition[i] = &sheet;
    }
    if (book->worksheets().count() == 0) {
        throw Error("The workbook has no worksheets");
    }

    for (const auto& n : wb.names) {
        DefinedName name;
        name.name = n.name;
        name.refersTo = n.refersTo;
        name.hidden = n.hidden;
        // A negative id means the name belongs to the whole workbook, and its scope keeps the
        // default.
        if (n.localSheetId >= 0) {
            if (static_cast<size_t>(n.localSheetId) >= byPosition.size() || !byPosition[n.localSheetId]) {
                continue; // scoped to a sheet that is not carried
            }
            name.scope = byPosition[n.localSheetId];
        }
        book->names().add(std::move(name));
    }

    Worksheet* active = nullptr;
    // The cast turns a negative activeTab into a huge number, so one comparison rejects both ends.
    // A tab out of range or on a sheet that is not carried falls back to the first worksheet; item
    // counts from 1.
    if (static_cast<size_t>(wb.activeTab) < byPosition.size()) {
        active = byPosition[wb.activeTab];
    }
    book->setActiveSheet(active ? *active : book->worksheets().item(1));
    book->setSaved(true);
    return book;
}

WorkbookOutline readXlsxOutline(std::string_view fileBytes) {
    ZipPackage package(fileBytes);
    std::string workbookPart = findWorkbookPart(package);
    WorkbookPart wb = readWorkbookPart(package, workbookPart);
    WorkbookOutline outline;
    outline.format = FileFormat::Xlsx;
    for (const auto& s : wb.sheets) {
        outline.sheets.push_back(s.name);
    }
    for (const auto& n : wb.names) {
        // The scope is a zero-based position in outline.sheets, or -1 for the workbook. Chart and
        // dialog sheets are listed here too, so the positions need no translation.
        int scope = n.localSheetId >= 0 && static_cast<size_t>(n.localSheetId) < wb.sheets.size() ? n.localSheetId : -1;
        outline.names.push_back({n.name, scope});
    }
    return outline;
}

} // namespace spreadsheet::xlsx
