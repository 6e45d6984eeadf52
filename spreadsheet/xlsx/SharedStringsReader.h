#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/xlsx/XmlParser.h"

namespace spreadsheet {
class StringPool;
}

namespace spreadsheet::xlsx {

// <sst>: each <si> becomes one pooled text (rich text runs concatenated, phonetic runs left out). The result maps
// the file's string index to the pool id.
class SharedStringsHandler : public XmlHandler {
public:
    explicit SharedStringsHandler(StringPool& pool) : m_pool(pool) {}
    void startElement(std::string_view name, const char** attrs) override;
    void endElement(std::string_view name) override;
    void characters(const char* text, size_t size) override;
    const std::vector<uint32_t>& ids() const { return m_ids; }

private:
    StringPool& m_pool;
    std::vector<uint32_t> m_ids;
    std::string m_text;
    bool m_inItem = false;
    bool m_inT = false;
    int m_phonetic = 0;
};

} // namespace spreadsheet::xlsx
