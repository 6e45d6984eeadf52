/*
 * Numbers pool strings densely in order of first use while counting every request, and formats
 * doubles for the part writers.
 */
#include "spreadsheet/xlsx/XlsxParts.h"

#include <charconv>

namespace spreadsheet::xlsx {

uint32_t SharedStringTable::indexOf(uint32_t id) {
    ++m_uses;
    if (id >= m_indexOfId.size()) {
        m_indexOfId.resize(id + 1, kUnused);
    }
    uint32_t& slot = m_indexOfId[id];
    if (slot == kUnused) {
        slot = static_cast<uint32_t>(m_ids.size());
        m_ids.push_back(id);
    }
    return slot;
}

void appendNumber(std::string& out, double value) {
    char buf[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // whatever the locale.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, ec == std::errc() ? p : buf);
}

} // namespace spreadsheet::xlsx
