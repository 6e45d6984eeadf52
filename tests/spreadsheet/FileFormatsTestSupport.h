/*
 * Builds input files for tests and records what is on disk, so a test can compare a file or folder
 * before and after other code has run. xlsxParts and sheetXml produce package parts as text,
 * zipArchive packs such parts into the bytes of an archive, and writeFile puts those bytes into a
 * TempFolder. fileState and folderEntries then take snapshots that compare with ==. The only state
 * that outlives a call is on disk, and TempFolder owns its folder there.
 */
#pragma once

// Temporary folders and file helpers for the file-format tests.

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace formatstest {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the six X characters in place, so the string must be writable, and
        // afterwards it holds the real name that m_path takes.
        std::string pattern = (std::filesystem::temp_directory_path() / "sheetwright-formats-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a temporary folder";
        }
        m_path = pattern;
    }
    // A test may have taken permissions away from the folder or its entries, which would hinder
    // the removal, so the owner's rights come back first. The folder goes before its entries
    // because it can't be listed without them; the loop reaches direct children only.
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
        for (auto& e : std::filesystem::directory_iterator(m_path, ec)) {
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, ec);
        }
        std::filesystem::remove_all(m_path, ec);
    }
    // One object owns the folder; a copy would remove it while the other is still in use.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What must not change when a file is opened: its bytes (for files up to 64 MiB; larger ones by size), its
// modification time and its mode.
struct FileState {
    std::string bytes;
    long long size = 0;
    long long mtimeNs = 0;
    unsigned mode = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
};

// A path that stat can't read leaves the default state, so two snapshots of a missing file compare
// equal. The mode holds the file type bits along with the permissions, and the time is a single
// count of nanoseconds: 2 s and 5 ns become 2000000005.
inline FileState fileState(const std::filesystem::path& path) {
    FileState s;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        s.mode = st.st_mode;
        s.size = static_cast<long long>(st.st_size);
        // Folders and special files are not read for their bytes. The limit is 64 * 1048576 =
        // 67108864 bytes, inclusive.
        if (S_ISREG(st.st_mode) && st.st_size <= (64LL << 20)) {
            s.bytes = readFile(path);
        }
    }
    return s;
}

// The names in a folder (to see that opening left no lock or temporary file behind).
inline std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct ZipEntry {
    std::string name;
    std::string bytes;
};

namespace detail {
// A libzip source that yields `size` zero bytes without holding them in memory.
struct Zeros {
    uint64_t size;
    uint64_t done = 0;
};
// libzip calls this with a command and the Zeros object as state. With size 10 and a buffer of 4,
// successive reads return 4, 4, 2 and then 0, which ends the data. Opening resets the count, so
// the source can be read again from the start.
inline zip_int64_t zerosSource(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* z = static_cast<Zeros*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        z->done = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        uint64_t n = std::min<uint64_t>(len, z->size - z->done);
        std::memset(data, 0, n);
        z->done += n;
        return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = z->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    // libzip sends this when it drops the source, and so releases the object that zipArchive
    // created with new.
    case ZIP_SOURCE_FREE:
        delete z;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_FREE, ZIP_SOURCE_ERROR, -1);
    case ZIP_SOURCE_ERROR:
        return 0;
    default:
        return -1;
    }
}
} // namespace detail

// A zip archive (deflated entries) held in memory. An entry named in `zeroEntries` with a size holds that many
// zero bytes, produced while compressing (a zip bomb costs no memory to build).
inline std::string zipArchive(const std::vector<ZipEntry>& entries,
                              const std::vector<std::pair<std::string, uint64_t>>& zeroEntries = {}) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Opening the archive hands a reference to libzip, and zip_close releases it. The extra
    // reference keeps the buffer alive so the finished bytes can still be read; zip_source_free
    // gives it back.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const ZipEntry& e : entries) {
        // The last argument 0 leaves ownership of the bytes with the caller, and libzip reads them
        // during zip_close, so `entries` must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
        zip_file_add(archive, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    }
    for (const auto& [name, size] : zeroEntries) {
        zip_source_t* src = zip_source_function(archive, detail::zerosSource, new detail::Zeros{size});
        zip_file_add(archive, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    std::string out;
    zip_source_open(buffer);
    // The position at the end is the length of the archive; going back to 0 lets one read fetch it
    // from the start.
    zip_source_seek(buffer, 0, SEEK_END);
    out.resize(static_cast<size_t>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

// The parts of a minimal xlsx package with one sheet "Sheet1" whose part is `sheetXml`; `workbookXml`, when
// given, replaces the workbook part.
inline std::vector<ZipEntry> xlsxParts(const std::string& sheetXml, const std::string& workbookXml = "") {
    const std::string ns = "http://schemas.openxmlformats.org/";
    std::string workbook = workbookXml.empty()
                               ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + ns +
                                     "spreadsheetml/2006/main\" xmlns:r=\"" + ns +
                                     "officeDocument/2006/relationships\"><sheets><sheet name=\"Sheet1\" "
                                     "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"
                               : workbookXml;
    // The parts form a chain: _rels/.rels leads to xl/workbook.xml, whose rId1 is resolved by
    // xl/_rels/workbook.xml.rels to the sheet part. A replacement workbook must use rId1 too if
    // its sheet is to be found, because the relationships stay the same.
    return {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"" + ns +
             "package/2006/content-types\"><Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
             "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
        {"_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + ns +
                            "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + ns +
                            "officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                            "</Relationships>"},
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + ns +
                                           "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + ns +
                                           "officeDocument/2006/relationships/worksheet\" "
                                           "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheetXml},
    };
}

// A sheet part with the given <sheetData> content and an optional dimension.
inline std::string sheetXml(const std::string& sheetData, const std::string& dimension = "") {
    // Both arguments go in unescaped, so callers supply ready XML. The dimension has to stand
    // before the sheet data, as the schema fixes the order.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
           (dimension.empty() ? std::string() : "<dimension ref=\"" + dimension + "\"/>") + "<sheetData>" + sheetData +
           "</sheetData></worksheet>";
}

} // namespace formatstest
