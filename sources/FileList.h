#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sources {

// One row of the file list: a full path as it was delivered, and its tick.
struct FileRow {
    std::string path;
    bool ticked = false;
    friend bool operator==(const FileRow&, const FileRow&) = default;
};

// Path order of the file list: byte order with ASCII letters compared without regard to case.
bool lessIgnoringCase(std::string_view a, std::string_view b);

// The file list: rows of path and tick, kept in sorted order by the insert, in any order the moves leave. Paths are
// not normalised and duplicates are kept. There is no row limit.
class FileList {
public:
    const std::vector<FileRow>& rows() const { return m_rows; }
    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    const FileRow& row(size_t i) const { return m_rows.at(i); }

    // The sorted insert: the new row (unticked) goes behind every row that does not sort after it, found by a
    // binary search over the rows as they stand. Returns its index.
    size_t insertSorted(std::string path);
    // The same as inserting each path in turn with insertSorted; a merge when the rows stand in sorted order.
    void insertAllSorted(std::vector<std::string> paths);
    void removeAt(size_t i) { m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(i)); }
    // Removes every row for which `drop` is true in one pass, the others keeping their order.
    template <typename Pred> void removeIf(Pred drop) { std::erase_if(m_rows, drop); }
    void clear() { m_rows.clear(); }
    void setTicked(size_t i, bool ticked) { m_rows.at(i).ticked = ticked; }
    void tickAll();
    size_t checkedCount() const;

    // Moves row i one place up or down, at that exact place whatever the sort order, and ticks it. Returns the
    // moved row's new index, or -1 when nothing moved (no such row, already first or last).
    int moveUp(int i);
    int moveDown(int i);

private:
    std::vector<FileRow> m_rows;
};

} // namespace sources
