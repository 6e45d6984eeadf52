#include "sources/FileList.h"

#include <algorithm>

namespace sources {

namespace {
unsigned char fold(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}
} // namespace

bool lessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return fold(x) < fold(y); });
}

size_t FileList::insertSorted(std::string path) {
    const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), path, [](const std::string& p, const FileRow& r) {
        return lessIgnoringCase(p, r.path);
    });
    const auto inserted = m_rows.insert(at, FileRow{std::move(path), false});
    return static_cast<size_t>(inserted - m_rows.begin());
}

void FileList::tickAll() {
    for (auto& r : m_rows)
        r.ticked = true;
}

size_t FileList::checkedCount() const {
    return static_cast<size_t>(std::count_if(m_rows.begin(), m_rows.end(), [](const FileRow& r) { return r.ticked; }));
}

int FileList::moveUp(int i) {
    if (i <= 0 || i >= static_cast<int>(m_rows.size()))
        return -1;
    std::swap(m_rows[static_cast<size_t>(i)], m_rows[static_cast<size_t>(i - 1)]);
    m_rows[static_cast<size_t>(i - 1)].ticked = true;
    return i - 1;
}

int FileList::moveDown(int i) {
    if (i < 0 || i + 1 >= static_cast<int>(m_rows.size()))
        return -1;
    std::swap(m_rows[static_cast<size_t>(i)], m_rows[static_cast<size_t>(i + 1)]);
    m_rows[static_cast<size_t>(i + 1)].ticked = true;
    return i + 1;
}

} // namespace sources
