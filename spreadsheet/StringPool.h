#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet {

// The texts of one workbook, each stored once. Cells hold the id of their text. Id 0 is the empty text.
// Ids stay valid for the life of the pool; the pool never forgets a text.
class StringPool {
public:
    StringPool();
    ~StringPool();
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    uint32_t intern(std::string_view text);
    // An id the pool never gave reads as the empty text.
    std::string_view get(uint32_t id) const {
        return id < m_texts.size() ? std::string_view(m_texts[id]) : std::string_view();
    }
    size_t size() const { return m_texts.size(); }

private:
    std::vector<std::string> m_texts;
    struct Index;
    std::unique_ptr<Index> m_index;
};

} // namespace spreadsheet
