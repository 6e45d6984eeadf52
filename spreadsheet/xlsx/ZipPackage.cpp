#include "spreadsheet/xlsx/ZipPackage.h"

#include "spreadsheet/Error.h"

#include <zip.h>

#include <memory>
#include <vector>

namespace spreadsheet::xlsx {

namespace {
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
} // namespace

ZipPackage::ZipPackage(std::string_view bytes, uint64_t budget) : m_budget(budget) {
    if (bytes.empty()) {
        throw Error("The file is empty; it is not an xlsx workbook");
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw Error("The workbook cannot be read (out of memory)");
    }
    m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip) {
        zip_source_free(source);
        std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw Error("The file is not a valid xlsx workbook (damaged or truncated zip archive: " + reason + ")");
    }
    zip_error_fini(&error);
}

ZipPackage::~ZipPackage() {
    if (m_zip) {
        zip_discard(m_zip);
    }
}

bool ZipPackage::has(std::string_view partName) const {
    std::string name(partName);
    return zip_name_locate(m_zip, name.c_str(), ZIP_FL_NOCASE) >= 0;
}

void ZipPackage::stream(std::string_view partName, const std::function<void(const char*, size_t)>& sink) {
    std::string name(partName);
    zip_int64_t index = zip_name_locate(m_zip, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) {
        throw Error("The workbook is damaged: part " + name + " is missing");
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > m_budget) {
        throw Error("The workbook is damaged or too large: part " + name + " declares " + std::to_string(st.size) +
                    " bytes");
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0));
    if (!file) {
        throw Error("The workbook is damaged: part " + name + " cannot be opened (" + zip_strerror(m_zip) + ")");
    }
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        if (n < 0) {
            throw Error("The workbook is damaged: part " + name + " cannot be read (" + zip_file_strerror(file.get()) +
                        ")");
        }
        if (n == 0) {
            break;
        }
        auto count = static_cast<uint64_t>(n);
        if (count > m_budget) {
            throw Error("The workbook is too large or damaged: more than " + std::to_string(kDefaultBudget >> 20) +
                        " MiB of data when unpacked");
        }
        m_budget -= count;
        sink(buffer.data(), static_cast<size_t>(n));
    }
}

std::string ZipPackage::readAll(std::string_view partName, size_t limit) {
    std::string out;
    stream(partName, [&](const char* data, size_t size) {
        if (out.size() + size > limit) {
            throw Error("The workbook is damaged: part " + std::string(partName) + " is unreasonably large");
        }
        out.append(data, size);
    });
    return out;
}

} // namespace spreadsheet::xlsx
