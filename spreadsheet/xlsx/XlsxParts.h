#pragma once

// The writers of the single parts of an xlsx package. Each appends one part's XML to a string, so a test can
// check one part exactly; the packager (XlsxWriter.cpp) zips them.

#include "spreadsheet/Workbook.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace spreadsheet::xlsx {

inline constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The shared string table being built while the sheets are written: pool ids in order of first use.
class SharedStringTable {
public:
    explicit SharedStringTable(size_t poolSize) : m_indexOfId(poolSize, kUnused) {}
    // The table index of pool text `id`, added on first use.
    uint32_t indexOf(uint32_t id);
    const std::vector<uint32_t>& ids() const { return m_ids; }
    size_t uses() const { return m_uses; }

private:
    static constexpr uint32_t kUnused = UINT32_MAX;
    std::vector<uint32_t> m_indexOfId;
    std::vector<uint32_t> m_ids;
    size_t m_uses = 0;
};

// [Content_Types].xml for a package with `sheetCount` worksheets.
void writeContentTypes(std::string& out, int sheetCount);
// _rels/.rels.
void writePackageRelationships(std::string& out);
// xl/_rels/workbook.xml.rels: rId1..rIdN the sheets, then styles, shared strings, theme.
void writeWorkbookRelationships(std::string& out, int sheetCount);
// xl/workbook.xml: sheets in order with their state, the active tab, defined names, recalculation on load.
void writeWorkbookPart(std::string& out, const Workbook& book);
// xl/styles.xml from the workbook's style table; cellXfs index i is style index i.
void writeStylesPart(std::string& out, const StyleTable& styles);
// xl/sharedStrings.xml.
void writeSharedStringsPart(std::string& out, const StringPool& pool, const SharedStringTable& table);
// xl/worksheets/sheetN.xml. `flush`, when given, is called whenever `out` has grown large, to take its content
// away (the packager spills big sheets to a temporary file that way).
void writeWorksheetPart(std::string& out, const Worksheet& sheet, bool active, SharedStringTable& strings,
                        const std::function<void(std::string&)>& flush = {});
// xl/theme/theme1.xml: the theme kept from the source, else a default Office theme.
void writeThemePart(std::string& out, const std::string& keptTheme);
// docProps/app.xml and docProps/core.xml, minimal.
void writeAppProperties(std::string& out);
void writeCoreProperties(std::string& out);

// Appends a number in the shortest form that reads back as the same double.
void appendNumber(std::string& out, double value);

} // namespace spreadsheet::xlsx
