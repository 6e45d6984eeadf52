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

void FileList::insertAllSorted(std::vector<std::string> paths) {
    auto less = [](const FileRow& a, const FileRow& b) { return lessIgnoringCase(a.path, b.path); };
    if (!std::is_sorted(m_rows.begin(), m_rows.end(), less)) {
        // Rows that the moves put out of order: each insert searches the rows as they stand.
        for (auto& path : paths)
            insertSorted(std::move(path));
        return;
    }
    std::vector<FileRow> added;
    added.reserve(paths.size());
    for (auto& path : paths)
        added.push_back(FileRow{std::move(path), false});
    // Equal paths keep their order, and each goes behind the equal rows already listed, as single inserts do.
    std::stable_sort(added.begin(), added.end(), less);
    const auto middle = static_cast<std::ptrdiff_t>(m_rows.size());
    m_rows.insert(m_rows.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    std::inplace_merge(m_rows.begin(), m_rows.begin() + middle, m_rows.end(), less);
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
