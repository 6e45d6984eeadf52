// The packager: writes every part and zips them into one xlsx file.
#include "spreadsheet/xlsx/XlsxWriter.h"

#include "spreadsheet/Error.h"
#include "spreadsheet/xlsx/XlsxParts.h"

#include <zip.h>

#include <cstdio>
#include <deque>

namespace spreadsheet::xlsx {

namespace {

// Fast deflate: the parts are repetitive XML, so level 1 already shrinks them well at several times the speed.
constexpr zip_uint32_t kCompressionLevel = 1;

// Owns the libzip archive and the text of the parts added from memory. Adding a part only
// registers its source; the data is read and compressed in close(), so each source must stay valid
// until then.
class Package {
public:
    explicit Package(const std::filesystem::path& path) : m_path(path) {
        int code = 0;
        // ZIP_TRUNCATE starts from an empty archive even when the path already holds one, so no
        // old entries survive.
        m_zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!m_zip) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            std::string reason = zip_error_strerror(&error);
            zip_error_fini(&error);
            throw Error("Cannot write " + path.string() + ": " + reason);
        }
    }
    // m_zip is still set when close() was not reached or failed. Discarding drops the pending
    // changes without writing them, and it runs before the members are destroyed, while the
    // buffers still exist.
    ~Package() {
        if (m_zip) {
            zip_discard(m_zip);
        }
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Adds a part held in memory; the text stays alive until the archive is closed.
    void add(const std::string& name, std::string text) {
        // The source below keeps a raw pointer to these characters. A deque leaves its existing
        // strings in place on push_back, whereas a growing vector would move them, and with them
        // the inline characters of short strings. The final 0 tells libzip not to free the memory.
        m_buffers.push_back(std::move(text));
        const std::string& kept = m_buffers.back();
        zip_source_t* source = zip_source_buffer(m_zip, kept.data(), kept.size(), 0);
        addSource(name, source);
    }

    // Adds a part spilled to a temporary file; the archive takes the file over.
    void addFile(const std::string& name, std::FILE* file) {
        // The stream stands at the end of what was written, so its position is the length: after
        // 3,000,000 bytes ftell gives 3000000. A negative result means failure and leads to the
        // null source below.
        long size = std::ftell(file);
        std::rewind(file);
        zip_source_t* source = size < 0 ? nullptr : zip_source_filep(m_zip, file, 0, size);
        // Without a source nothing has taken the file over, so it is closed here before addSource
        // throws.
        if (!source) {
            std::fclose(file);
        }
        addSource(name, source);
    }

    void close() {
        // A failed zip_close leaves the archive open, so m_zip stays set for the destructor to
        // discard. The buffers are released only after success, when libzip no longer reads them.
        if (zip_close(m_zip) != 0) {
            std::string reason = zip_strerror(m_zip);
            throw Error("Cannot write " + m_path.string() + ": " + reason);
        }
        m_zip = nullptr;
        m_buffers.clear();
    }

private:
    void addSource(const std::string& name, zip_source_t* source) {
        if (!source) {
            fail(name);
        }
        zip_int64_t index = zip_file_add(m_zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes the source over only on success; after a failure it is still ours
            // to free. For a spilled part that also closes the file.
            zip_source_free(source);
            fail(name);
        }
        zip_set_file_compression(m_zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kCompressionLevel);
    }
    [[noreturn]] void fail(const std::string& name) {
        throw Error("Cannot write " + m_path.string() + " (" + name + "): " + zip_strerror(m_zip));
    }

    std::filesystem::path m_path;
    zip_t* m_zip = nullptr;
    std::deque<std::string> m_buffers;
};

// Writes one worksheet part, spilling it to a temporary file once it grows large, so that a big sheet never
// needs its whole XML in memory.
void addWorksheet(Package& package, const std::string& name, const Worksheet& sheet, bool active,
                  SharedStringTable& strings) {
    std::string buffer;
    std::FILE* spill = nullptr;
    // Opens the temporary file on first use and appends `out` to it. Clearing `out` afterwards
    // lets the sheet writer go on with the same string without repeating text.
    auto write = [&](std::string& out) {
        if (!spill) {
            spill = std::tmpfile();
            if (!spill) {
                throw Error("Cannot write the workbook: no room for a temporary file");
            }
        }
        if (!out.empty() && std::fwrite(out.data(), 1, out.size(), spill) != out.size()) {
            throw Error("Cannot write the workbook: the temporary file could not be written");
        }
        out.clear();
    };
    try {
        writeWorksheetPart(buffer, sheet, active, strings, [&](std::string& out) {
            // Below 1,048,576 bytes the text stays in memory. Once a file exists every flush goes
            // there whatever its size, which keeps the pieces in order.
            if (spill || out.size() >= (size_t{1} << 20)) {
                write(out);
            }
        });
        // The text produced since the last flush is still in the buffer and forms the end of the
        // part. A sheet that never spilled skips this and is added from memory.
        if (spill) {
            write(buffer);
            if (std::fflush(spill) != 0) {
                throw Error("Cannot write the workbook: the temporary file could not be written");
            }
        }
    } catch (...) {
        // Until addFile is called the temporary file belongs to this function, so any exception
        // has to close it.
        if (spill) {
            std::fclose(spill);
        }
        throw;
    }
    if (spill) {
        package.addFile(name, spill);
    } else {
        package.add(name, std::move(buffer));
    }
}

} // namespace

void writeXlsx(const Workbook& book, const std::filesystem::path& path) {
    const Worksheets& sheets = book.worksheets();
    int count = sheets.count();
    if (count == 0) {
        throw Error("A workbook without sheets cannot be saved");
    }
    // A book whose activeSheet throws is still saved: the pointer stays null and sheet 1 is marked
    // active in the loop below.
    const Worksheet* active = nullptr;
    try {
        active = &book.activeSheet();
    } catch (const Error&) {
        active = nullptr;
    }

    Package package(path);
    SharedStringTable strings(book.strings().size());
    // The sheets come first because writing their cells fills `strings`. The shared string part at
    // the end needs the finished table; written earlier, it would lack entries that cells refer to
    // by index.
    for (int i = 1; i <= count; ++i) {
        const Worksheet& sheet = const_cast<Worksheets&>(sheets).item(i);
        bool isActive = active ? &sheet == active : i == 1;
        addWorksheet(package, "xl/worksheets/sheet" + std::to_string(i) + ".xml", sheet, isActive, strings);
    }
    // Collects one small part in its own string, then moves that string into the package, which
    // keeps it until close().
    auto part = [&](const std::string& name, auto&& writer) {
        std::string out;
        writer(out);
        package.add(name, std::move(out));
    };
    part("[Content_Types].xml", [&](std::string& out) { writeContentTypes(out, count); });
    part("_rels/.rels", [&](std::string& out) { writePackageRelationships(out); });
    part("docProps/app.xml", [&](std::string& out) { writeAppProperties(out); });
    part("docProps/core.xml", [&](std::string& out) { writeCoreProperties(out); });
    part("xl/workbook.xml", [&](std::string& out) { writeWorkbookPart(out, book); });
    part("xl/_rels/workbook.xml.rels", [&](std::string& out) { writeWorkbookRelationships(out, count); });
    part("xl/theme/theme1.xml", [&](std::string& out) { writeThemePart(out, book.themeXml()); });
    part("xl/styles.xml", [&](std::string& out) { writeStylesPart(out, book.styles()); });
    part("xl/sharedStrings.xml", [&](std::string& out) { writeSharedStringsPart(out, book.strings(), strings); });
    package.close();
}

} // namespace spreadsheet::xlsx
