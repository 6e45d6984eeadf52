// xl/sharedStrings.xml.
#include "spreadsheet/xlsx/XlsxParts.h"

#include "spreadsheet/xlsx/XmlText.h"

namespace spreadsheet::xlsx {

// Items go out in the order of table.ids(), because a shared string is referred to by its position
// in this list. count covers repeated uses, uniqueCount only the items written.
void writeSharedStringsPart(std::string& out, const StringPool& pool, const SharedStringTable& table) {
    out += kXmlHead;
    out += "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"";
    out += std::to_string(table.uses());
    out += "\" uniqueCount=\"";
    out += std::to_string(table.ids().size());
    out += "\">";
    for (uint32_t id : table.ids()) {
        std::string_view text = pool.get(id);
        // The attribute tells readers to keep the text's whitespace as it stands.
        out += needsPreserve(text) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        appendXmlText(out, text);
        out += "</t></si>";
    }
    out += "</sst>";
}

} // namespace spreadsheet::xlsx
