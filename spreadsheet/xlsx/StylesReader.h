#pragma once

#include "spreadsheet/Style.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace spreadsheet::xlsx {

class XmlHandler;

// Reads a styles part into a StyleTable. The result maps each cellXfs index of the file to the index of the
// same style in the table.
class StylesReader {
public:
    explicit StylesReader(StyleTable& table) : m_table(table) {}
    // The handler to feed the styles part to; `xfMap()` is complete once the part is parsed.
    XmlHandler& handler();
    const std::vector<uint32_t>& xfMap() const { return m_xfMap; }

private:
    StyleTable& m_table;
    std::vector<uint32_t> m_xfMap;
    struct Handler;
    std::shared_ptr<Handler> m_handler;
};

// A colour element's attributes (rgb, theme, tint, indexed, auto) as a Color.
Color readColor(const char** attrs);

// Parses a decimal number, ignoring surrounding blanks; false when the text is not wholly a number.
bool parseDouble(std::string_view text, double& out);
bool parseInt(std::string_view text, long long& out);
// "1", "true" (and "on") are true.
bool parseBool(std::string_view text);

} // namespace spreadsheet::xlsx
