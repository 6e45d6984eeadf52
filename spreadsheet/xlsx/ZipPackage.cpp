/*
 * Opens a zip archive over bytes held by the caller and hands out inflated parts in chunks. A
 * small part is inflated and consumed in turn on the calling thread; for a large one a producer
 * thread inflates ahead through a fixed set of buffers while the caller's sink runs on the calling
 * thread. Both paths read through the same function, which charges the bytes actually produced to
 * the package's budget. The budget is never refilled, so reading a part twice costs twice.
 */
#include "spreadsheet/xlsx/ZipPackage.h"

#include "spreadsheet/Error.h"

#include <zip.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace spreadsheet::xlsx {

namespace {
// Lets unique_ptr close the entry on all ways out of stream(), including an exception from the
// sink.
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
    // The 0 tells libzip not to free the buffer; it reads the caller's bytes in place.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw Error("The workbook cannot be read (out of memory)");
    }
    m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip) {
        // A successful open takes over the source. After a failed one it still belongs to us and
        // has to be freed here.
        zip_source_free(source);
        // The message text belongs to the error object, so it is copied before zip_error_fini
        // releases it.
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
    // libzip wants a NUL-terminated name, which a string_view need not be, hence the copy.
    return zip_name_locate(m_zip, name.c_str(), ZIP_FL_NOCASE) >= 0;
}

namespace {

constexpr size_t kChunkBytes = 256 * 1024;
// Parts larger than this are inflated on a second thread while the first one parses what is ready.
constexpr uint64_t kPipelineBytes = 1u << 20;

// Reads one chunk, counting it against the budget. Returns 0 at the end of the part.
size_t readChunk(zip_file_t* file, char* buffer, size_t size, uint64_t& budget, const std::string& name) {
    zip_int64_t n = zip_fread(file, buffer, size);
    if (n < 0) {
        throw Error("The workbook is damaged: part " + name + " cannot be read (" + zip_file_strerror(file) + ")");
    }
    auto count = static_cast<uint64_t>(n);
    // Compared before subtracting, because the unsigned budget would wrap round to a huge value. A
    // chunk that uses up the budget exactly still passes.
    if (count > budget) {
        throw Error("The workbook is too large or damaged: it unpacks to more data than a workbook may hold");
    }
    budget -= count;
    return static_cast<size_t>(n);
}

// A producer thread inflating chunks into a few buffers, handed to the consumer in order.
class InflatePipe {
public:
    InflatePipe(zip_file_t* file, uint64_t& budget, const std::string& name)
        : m_file(file), m_budget(budget), m_name(name) {
        for (auto& b : m_buffers) {
            b.resize(kChunkBytes);
            m_free.push_back(&b);
        }
        // Started last, once all buffers are in the free list, since produce() takes from it at
        // once.
        m_thread = std::thread([this] { produce(); });
    }
    // Also runs when the sink throws in consume(). The flag wakes a producer waiting for a free
    // buffer, and the join makes sure it has stopped reading before stream() closes the file.
    ~InflatePipe() {
        {
            std::lock_guard lock(m_mutex);
            m_cancel = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    InflatePipe(const InflatePipe&) = delete;
    InflatePipe& operator=(const InflatePipe&) = delete;

    void consume(const std::function<void(const char*, size_t)>& sink) {
        for (;;) {
            std::pair<std::vector<char>*, size_t> chunk;
            {
                std::unique_lock lock(m_mutex);
                // Full chunks are looked at before the end or an error, so the data inflated ahead
                // of a failure still reaches the sink before the exception does.
                m_changed.wait(lock, [&] { return !m_full.empty() || m_done; });
                if (m_full.empty()) {
                    if (m_error) {
                        std::rethrow_exception(m_error);
                    }
                    return;
                }
                chunk = m_full.front();
                m_full.pop_front();
            }
            // Called without the lock, so the producer can fill other buffers meanwhile. The
            // buffer is in neither list at this point and belongs to this thread alone.
            sink(chunk.first->data(), chunk.second);
            {
                std::lock_guard lock(m_mutex);
                m_free.push_back(chunk.first);
            }
            m_changed.notify_all();
        }
    }

private:
    void produce() {
        try {
            for (;;) {
                std::vector<char>* buffer = nullptr;
                {
                    std::unique_lock lock(m_mutex);
                    // With all four buffers full or in use the producer sleeps here, which caps
                    // the data inflated ahead at 4 x 256 KiB = 1 MiB.
                    m_changed.wait(lock, [&] { return !m_free.empty() || m_cancel; });
                    if (m_cancel) {
                        break;
                    }
                    buffer = m_free.back();
                    m_free.pop_back();
                }
                size_t n = readChunk(m_file, buffer->data(), buffer->size(), m_budget, m_name);
                std::lock_guard lock(m_mutex);
                if (n == 0) {
                    break;
                }
                m_full.emplace_back(buffer, n);
                m_changed.notify_all();
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            // An exception must not leave the thread function, as that would end the process; it
            // is kept for consume() to rethrow.
            m_error = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            // Set after m_error, so a consumer that sees m_done with no chunks left can rely on
            // m_error being final.
            m_done = true;
        }
        m_changed.notify_all();
    }

    zip_file_t* m_file;
    // While the thread runs, it alone changes the caller's budget; stream() touches it again after
    // the join.
    uint64_t& m_budget;
    const std::string& m_name;
    std::array<std::vector<char>, 4> m_buffers;
    std::vector<std::vector<char>*> m_free;
    // The queue keeps the chunks in file order, whichever free buffer each one happened to use.
    std::deque<std::pair<std::vector<char>*, size_t>> m_full;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_cancel = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace

void ZipPackage::stream(std::string_view partName, const std::function<void(const char*, size_t)>& sink) {
    std::string name(partName);
    zip_int64_t index = zip_name_locate(m_zip, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) {
        throw Error("The workbook is damaged: part " + name + " is missing");
    }
    zip_stat_t st;
    zip_stat_init(&st);
    uint64_t declared = 0;
    // The declared size serves for an early refusal and for choosing the path below. If it is
    // unknown it stays 0 and the part is read on this thread.
    if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
        declared = st.size;
    }
    if (declared > m_budget) {
        throw Error("The workbook is damaged or too large: part " + name + " declares " + std::to_string(declared) +
                    " bytes");
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0));
    if (!file) {
        throw Error("The workbook is damaged: part " + name + " cannot be opened (" + zip_strerror(m_zip) + ")");
    }
    if (declared >= kPipelineBytes) {
        // Declared after `file`, so it is destroyed, and its thread joined, before the entry is
        // closed.
        InflatePipe pipe(file.get(), m_budget, name);
        pipe.consume(sink);
        return;
    }
    std::vector<char> buffer(kChunkBytes);
    while (size_t n = readChunk(file.get(), buffer.data(), buffer.size(), m_budget, name)) {
        sink(buffer.data(), n);
    }
}

std::string ZipPackage::readAll(std::string_view partName, size_t limit) {
    std::string out;
    stream(partName, [&](const char* data, size_t size) {
        // Checked before appending, so the string never grows past the limit. With a limit of
        // 300000, a first chunk of 262144 bytes fits and a second of 40000 throws.
        if (out.size() + size > limit) {
            throw Error("The workbook is damaged: part " + std::string(partName) + " is unreasonably large");
        }
        out.append(data, size);
    });
    return out;
}

} // namespace spreadsheet::xlsx
