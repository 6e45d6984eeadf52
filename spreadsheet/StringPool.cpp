/*
 * Gives each distinct text a fixed id through a hash table with linear probing. The constructor
 * enters the empty text as id 0, and intern either finds a text or appends it to the list, its
 * hash and a slot together.
 */
#include "spreadsheet/StringPool.h"

#include <functional>

namespace spreadsheet {

// Open addressing over text ids; a slot holds id + 1 (0 = free), so the texts are stored only once.
struct StringPool::Index {
    std::vector<uint32_t> slots;
    std::vector<uint32_t> hashes; // per id, to grow without hashing again

    static uint32_t hashOf(std::string_view s) { return static_cast<uint32_t>(std::hash<std::string_view>{}(s)); }
};

StringPool::StringPool() : m_index(std::make_unique<Index>()) {
    m_texts.emplace_back();
    // The slot count must stay a power of two, because masks replace the modulo.
    m_index->slots.assign(64, 0);
    uint32_t h = Index::hashOf({});
    m_index->hashes.push_back(h);
    m_index->slots[h & 63] = 1;
}

StringPool::~StringPool() = default;

uint32_t StringPool::intern(std::string_view text) {
    Index& ix = *m_index;
    uint32_t h = Index::hashOf(text);
    size_t mask = ix.slots.size() - 1;
    size_t i = h & mask;
    while (uint32_t slot = ix.slots[i]) {
        uint32_t id = slot - 1;
        if (ix.hashes[id] == h && m_texts[id] == text) {
            return id;
        }
        i = (i + 1) & mask;
    }
    auto id = static_cast<uint32_t>(m_texts.size());
    m_texts.emplace_back(text);
    ix.hashes.push_back(h);
    ix.slots[i] = id + 1;
    // Kept at most half full, so probing always meets a free slot: the 33rd text doubles 64 slots
    // to 128.
    if (m_texts.size() * 2 > ix.slots.size()) {
        std::vector<uint32_t> grown(ix.slots.size() * 2, 0);
        size_t m = grown.size() - 1;
        for (uint32_t k = 0; k < m_texts.size(); ++k) {
            size_t j = ix.hashes[k] & m;
            while (grown[j]) {
                j = (j + 1) & m;
            }
            grown[j] = k + 1;
        }
        ix.slots.swap(grown);
    }
    return id;
}

} // namespace spreadsheet
