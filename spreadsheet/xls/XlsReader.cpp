/*
 * Turns an xls file into a Workbook, or into a list of its sheet names, in two passes over the
 * file. First a forked child lets freexl walk the file and writes tagged binary records to a pipe;
 * the parent collects all of them, waits for the child, and only then decodes them into sheets and
 * cells. For a full read, a second pass in this process opens the file again and lays the values
 * and formulas from the BIFF stream over those cells. The writer and the reader of the records
 * must agree on field order and width.
 */
#include "spreadsheet/xls/XlsReader.h"

#include "spreadsheet/Error.h"
#include "spreadsheet/Formula.h"
#include "spreadsheet/xls/BiffValues.h"
#include "spreadsheet/xls/CompoundFile.h"

#include <freexl.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>

namespace spreadsheet::xls {

namespace {

// Gives the phrase that follows "cannot be read: " in an error, so each one reads as the end of a
// sentence. Codes with the same meaning for a user share one phrase; a code not listed keeps its
// number.
std::string freexlMessage(int rc) {
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND:
        return "the file cannot be read";
    case FREEXL_INSUFFICIENT_MEMORY:
        return "not enough memory";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return "the compound file structure is damaged";
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
    case FREEXL_ILLEGAL_CELL_ROW_COL:
    case FREEXL_ILLEGAL_RK_VALUE:
        return "the workbook records are damaged";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return "the file holds no workbook";
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return "its text uses a character set that cannot be converted";
    case FREEXL_CRAFTED_FILE:
        return "the file is severely damaged";
    default:
        return "error " + std::to_string(rc);
    }
}

[[noreturn]] void fail(const std::filesystem::path& path, int rc) {
    throw Error("The xls workbook \"" + path.filename().string() + "\" cannot be read: " + freexlMessage(rc));
}

// Reads exactly `len` decimal digits. The digit loop comes first because from_chars alone would
// take a leading minus and would stop quietly at the first other character, so "-123" or "12 4"
// would pass as a year.
bool readInt(std::string_view s, size_t at, size_t len, int& out) {
    if (at + len > s.size()) {
        return false;
    }
    for (size_t i = at; i < at + len; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
    }
    auto res = std::from_chars(s.data() + at, s.data() + at + len, out);
    return res.ec == std::errc();
}

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from 1 March, so a leap day falls at its end and January and February
    // belong to the year before. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 first to round down;
    // yoe then stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Checks the first ten characters only, so the caller must pass a text of the right length. `days`
// may be written even when the result is false.
bool parseDate(std::string_view s, double& days) {
    int y, m, d;
    if (s.size() < 10 || s[4] != '-' || s[7] != '-' || !readInt(s, 0, 4, y) || !readInt(s, 5, 2, m) ||
        !readInt(s, 8, 2, d) || m < 1 || m > 12 || d < 1 || d > 31) {
        return false;
    }
    // Counting from 30 December 1899 makes 1 March 1900 come out as 61, the first serial that
    // needs no correction.
    int64_t serial = daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - daysFromCivil(1899, 12, 30);
    // Serials before 1 March 1900 are one lower: the date system counts a 29 February 1900.
    if (serial < 61) {
        // 28 February 1900 counts as 60 and becomes 59, which leaves 60 for the day that never
        // was. 31 December 1899 becomes 0 and is still accepted; the day before becomes -1 and is
        // refused.
        serial -= 1;
    }
    days = static_cast<double>(serial);
    return serial >= 0;
}

bool parseTime(std::string_view s, double& fraction) {
    int h, m, sec;
    if (s.size() != 8 || s[2] != ':' || s[5] != ':' || !readInt(s, 0, 2, h) || !readInt(s, 3, 2, m) ||
        !readInt(s, 6, 2, sec) || h > 23 || m > 59 || sec > 59) {
        return false;
    }
    // A time is a fraction of a day: 18:00:00 is 64800 / 86400 = 0.75. With the ranges checked
    // above, the result stays below 1 and cannot spill into the next day.
    fraction = (h * 3600.0 + m * 60.0 + sec) / 86400.0;
    return true;
}

// freexl runs in a child process: the library has memory faults on some damaged files (found by fuzzing), and a
// fault there must neither end nor corrupt this process. The child walks the workbook and sends its sheets and
// cells through a pipe; the parent checks every record it reads and builds the workbook. A child that dies, or
// runs past the time limit, gives an Error.
constexpr int kChildSeconds = 120;
// Limits the second pass over the file, which holds the whole file in memory; a larger file keeps
// just the cells the library gave.
constexpr size_t kMaxXlsBytes = size_t{1} << 30;
constexpr unsigned long long kChildMemoryBytes = 4ULL << 30;

// The tag that begins each record. The underlying type char makes a tag one byte on the pipe,
// which is what the reader takes with value<char>().
enum Record : char {
    kEnd = 'Z',
    kFailure = 'E',
    kPassword = 'P',
    kSheet = 'S',
    kCell = 'C',
};

// Buffered writes to the pipe (child side).
class PipeWriter {
public:
    explicit PipeWriter(int fd) : m_fd(fd) {}
    // Bytes gather until 64 KiB are waiting, which spares a system call per field. There is no
    // destructor that flushes, so whoever writes the last record must call flush().
    void put(const void* data, size_t size) {
        m_buffer.append(static_cast<const char*>(data), size);
        if (m_buffer.size() >= (1 << 16)) {
            flush();
        }
    }
    // Sends the raw bytes of `v` in native order and without padding between fields, so callers
    // cast to a fixed-width type. Parent and child are the same program, so no byte order has to
    // be agreed.
    template <typename T> void value(T v) { put(&v, sizeof v); }
    void text(std::string_view t) {
        value(static_cast<uint32_t>(t.size()));
        put(t.data(), t.size());
    }
    void flush() {
        size_t done = 0;
        while (done < m_buffer.size()) {
            // A pipe may take fewer bytes than offered, so the loop goes on from `done`. If the
            // pipe fails, the child can report nothing more and leaves with a non-zero status,
            // which the parent turns into an Error.
            ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                ::_exit(4);
            }
            done += static_cast<size_t>(n);
        }
        m_buffer.clear();
    }

private:
    int m_fd;
    std::string m_buffer;
};

// Child side: the whole workbook (or only its sheet names) as records.
void dumpWorkbook(const std::filesystem::path& path, bool namesOnly, PipeWriter& out) {
    const void* handle = nullptr;
    int rc = namesOnly ? freexl_open_info(path.c_str(), &handle) : freexl_open(path.c_str(), &handle);
    // Each way out of the walk goes through here: last record, close, flush. A failure the library
    // reports travels as a record while the child still exits with 0, so the parent can name the
    // reason; a non-zero status is kept for a child that broke down.
    auto finish = [&](char record, int code) {
        out.value(record);
        if (record == kFailure) {
            out.value(static_cast<int32_t>(code));
        }
        freexl_close(handle);
        out.flush();
    };
    if (rc != FREEXL_OK) {
        return finish(kFailure, rc);
    }
    unsigned int password = 0;
    // Asked before any sheet is sent, so a protected workbook yields just the password record. If
    // the query itself fails, the walk carries on.
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED) {
        return finish(kPassword, 0);
    }
    unsigned int count = 0;
    if ((rc = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count)) != FREEXL_OK) {
        return finish(kFailure, rc);
    }
    // The library takes the sheet index as an unsigned short, hence the limit that keeps the cast
    // from wrapping.
    for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
        const char* name = nullptr;
        if ((rc = freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name)) != FREEXL_OK) {
            return finish(kFailure, rc);
        }
        out.value(kSheet);
        // The text is copied into the writer's buffer here, so it does not matter that the
        // library's strings go away when the handle is closed.
        out.text(name ? name : "");
        if (namesOnly) {
            continue;
        }
        unsigned int rows = 0;
        unsigned short cols = 0;
        if ((rc = freexl_select_active_worksheet(handle, static_cast<unsigned short>(i))) != FREEXL_OK ||
            (rc = freexl_worksheet_dimensions(handle, &rows, &cols)) != FREEXL_OK) {
            return finish(kFailure, rc);
        }
        // Cells beyond the grid of a Worksheet are left out here; the parent treats such a
        // position as damage.
        for (unsigned int r = 0; r < rows && r < static_cast<unsigned>(kMaxRows); ++r) {
            for (unsigned short c = 0; c < cols && c < kMaxColumns; ++c) {
                FreeXL_CellValue v;
                if ((rc = freexl_get_cell_value(handle, r, c, &v)) != FREEXL_OK) {
                    return finish(kFailure, rc);
                }
                if (v.type == FREEXL_CELL_NULL) {
                    continue;
                }
                out.value(kCell);
                out.value(static_cast<uint32_t>(r));
                out.value(static_cast<uint16_t>(c));
                // The library numbers its cell types upward from FREEXL_CELL_NULL, so the
                // difference fits in a byte; storeCell adds the base back. Integers and doubles
                // both follow as a double, so a number record is 1 + 4 + 2 + 1 + 8 = 16 bytes.
                out.value(static_cast<uint8_t>(v.type - FREEXL_CELL_NULL));
                if (v.type == FREEXL_CELL_INT) {
                    out.value(static_cast<double>(v.value.int_value));
                } else if (v.type == FREEXL_CELL_DOUBLE) {
                    out.value(v.value.double_value);
                } else {
                    out.text(v.value.text_value ? v.value.text_value : "");
                }
            }
        }
    }
    finish(kEnd, 0);
}

void setChildLimits() {
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    constexpr bool sanitized = true;
#else
    constexpr bool sanitized = false;
#endif
#else
    constexpr bool sanitized = false;
#endif
    if (!sanitized) { // the sanitizer reserves more address space than any limit that would be useful
        rlimit memory{kChildMemoryBytes, kChildMemoryBytes};
        ::setrlimit(RLIMIT_AS, &memory);
    }
    // This limit is set on the child itself and counts processor time, so it stops an endless loop
    // even if the parent is no longer there to enforce its own deadline.
    rlimit cpu{kChildSeconds, kChildSeconds};
    ::setrlimit(RLIMIT_CPU, &cpu);
}

// Runs dumpWorkbook in a child process and returns what it sent. Throws Error when the child does not finish.
std::string runIsolated(const std::filesystem::path& path, bool namesOnly) {
    int fds[2];
    // Close-on-exec keeps the pipe ends out of programs that another thread may start meanwhile;
    // an inherited write end would hold back the end of file the parent waits for.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw Error("The xls workbook \"" + path.filename().string() + "\" cannot be read: no pipe available");
    }
    pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw Error("The xls workbook \"" + path.filename().string() + "\" cannot be read: no process available");
    }
    // The child must never return from this block, or two processes would run the caller's code.
    // It leaves by _exit, which skips exit handlers and does not write out stdio buffers copied
    // from the parent.
    if (child == 0) {
        ::close(fds[0]);
        setChildLimits();
        // What the library or a sanitizer would print about a damaged file is not this program's output.
        if (int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0) {
            ::dup2(quiet, STDERR_FILENO);
        }
        // An exception must not unwind into the caller's frames, which the child has a copy of; it
        // becomes an exit status instead.
        try {
            PipeWriter out(fds[1]);
            dumpWorkbook(path, namesOnly, out);
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string data;
    char buffer[1 << 16];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
    bool timedOut = false;
    // The pipe is drained before waiting for the child, since a child blocked on a full pipe would
    // never exit. End of file arrives once the last write end is closed, which is why the parent
    // has closed its own.
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Waits at most a second at a time, then goes round to check the deadline again; an
        // interrupted poll takes the same path.
        int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready <= 0) {
            continue;
        }
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of file and a read error both end the loop. Whether the data is complete is decided
        // later, by the exit status and the end record.
        if (n <= 0) {
            break;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    pid_t waited;
    // The child is collected before any Error is thrown, so no zombie stays behind. After a
    // timeout it has been killed first, so this wait is short.
    while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        throw Error("The xls workbook \"" + path.filename().string() + "\" cannot be read: reading took too long");
    }
    // When the process reaps its children itself (SIGCHLD ignored), there is no status; the records must then
    // be complete, which the reader checks.
    if (waited == child && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        throw Error("The xls workbook \"" + path.filename().string() + "\" cannot be read: the file is damaged");
    }
    return data;
}

// Parent side: reads the child's records, checking each against the data's bounds.
class RecordReader {
public:
    // Keeps only a view of the data and a reference to the path, so both must outlive the reader.
    RecordReader(std::string_view data, const std::filesystem::path& path) : m_data(data), m_path(path) {}
    bool atEnd() const { return m_pos >= m_data.size(); }
    template <typename T> T value() {
        T v{};
        need(sizeof v);
        // Fields follow each other without alignment, so they are copied out rather than read
        // through a cast pointer.
        std::memcpy(&v, m_data.data() + m_pos, sizeof v);
        m_pos += sizeof v;
        return v;
    }
    // The result points into the record data and is valid only as long as that; callers copy or
    // intern it.
    std::string_view text() {
        auto len = value<uint32_t>();
        need(len);
        std::string_view t = m_data.substr(m_pos, len);
        m_pos += len;
        return t;
    }
    [[noreturn]] void damaged() const {
        throw Error("The xls workbook \"" + m_path.filename().string() + "\" cannot be read: the file is damaged");
    }

private:
    void need(size_t n) const {
        // m_pos moves only after this check and so never passes the end, which keeps the
        // subtraction from wrapping. Adding `n` to m_pos instead could overflow where size_t is
        // narrow.
        if (m_data.size() - m_pos < n) {
            damaged();
        }
    }
    std::string_view m_data;
    const std::filesystem::path& m_path;
    size_t m_pos = 0;
};

// Style numbers shared by all sheets of one read, with 0 for a style not made yet. A workbook
// without dates or times gets none of them.
struct SheetStyles {
    uint32_t date = 0;
    uint32_t dateTime = 0;
    uint32_t time = 0;
};

uint32_t styleWithFormat(Workbook& book, uint32_t& cached, const char* format) {
    if (cached == 0) {
        CellStyle style;
        style.numberFormat = format;
        cached = book.styles().addStyle(style);
    }
    return cached;
}

// One cell record into the sheet.
void storeCell(RecordReader& in, Workbook& book, Worksheet* sheet, SheetStyles& styles) {
    auto row = in.value<uint32_t>();
    auto col = in.value<uint16_t>();
    int type = in.value<uint8_t>() + FREEXL_CELL_NULL;
    Cell cell;
    std::string_view text;
    double number = 0;
    // The payload is read by type before the position is checked, since its form depends on the
    // type alone. A type outside the known range has no known length, so reading cannot go on.
    if (type == FREEXL_CELL_INT || type == FREEXL_CELL_DOUBLE) {
        number = in.value<double>();
    } else if (type >= FREEXL_CELL_TEXT && type <= FREEXL_CELL_TIME) {
        text = in.text();
    } else {
        in.damaged();
    }
    // `sheet` is null when a cell record comes before the first sheet record.
    if (!sheet || row >= static_cast<uint32_t>(kMaxRows) || col >= kMaxColumns) {
        in.damaged();
    }
    switch (type) {
    case FREEXL_CELL_INT:
    case FREEXL_CELL_DOUBLE:
        cell.kind = CellKind::Number;
        cell.number = number;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        if (text.empty()) {
            return;
        }
        cell.kind = CellKind::Text;
        cell.text = book.strings().intern(text);
        break;
    // Dates, date-times and times arrive as text and become a serial number with a matching
    // format: "1900-03-01 12:00:00" is stored as 61.5.
    default: {
        double serial = 0;
        if (!serialFromDateText(text, serial)) {
            if (text.empty()) {
                return;
            }
            cell.kind = CellKind::Text; // a date the date system cannot show: keep its text
            cell.text = book.strings().intern(text);
            break;
        }
        cell.kind = CellKind::Number;
        cell.number = serial;
        cell.style = type == FREEXL_CELL_DATE       ? styleWithFormat(book, styles.date, "yyyy-mm-dd")
                     : type == FREEXL_CELL_DATETIME ? styleWithFormat(book, styles.dateTime, "yyyy-mm-dd hh:mm:ss")
                                                    : styleWithFormat(book, styles.time, "hh:mm:ss");
        break;
    }
    }
    // Records count rows and columns from 0, the Worksheet from 1.
    sheet->setCell(static_cast<int>(row) + 1, col + 1, std::move(cell));
}

// Reads the records of a child run into `book` (or only the sheet names into `names`). Throws Error on a failure
// the library reported, a password, or records that end early.
void readRecords(std::string_view data, const std::filesystem::path& path, Workbook* book,
                 std::vector<std::string>* names) {
    RecordReader in(data, path);
    SheetStyles styles;
    Worksheet* sheet = nullptr;
    while (true) {
        // Only the end record leads out normally, so data that stops between two records is caught
        // here and data that stops within one is caught by the reader.
        if (in.atEnd()) {
            in.damaged();
        }
        char record = in.value<char>();
        switch (record) {
        case kEnd:
            return;
        case kFailure:
            fail(path, in.value<int32_t>());
        case kPassword:
            throw Error("The workbook \"" + path.filename().string() +
                        "\" is password-protected. Encrypted workbooks cannot be opened; remove the password in the "
                        "program that made it and try again.");
        case kSheet: {
            std::string_view name = in.text();
            if (names) {
                names->emplace_back(name);
            }
            if (book) {
                try {
                    // `sheet` stays the target of the cell records that follow, until the next
                    // sheet record.
                    sheet = &book->worksheets().append(name);
                } catch (const Error&) {
                    throw Error("The xls workbook \"" + path.filename().string() +
                                "\" cannot be read: its sheet name \"" + std::string(name) +
                                "\" is not valid or is used twice");
                }
            }
            break;
        }
        case kCell:
            if (!book) {
                in.damaged();
            }
            storeCell(in, *book, sheet, styles);
            break;
        default:
            in.damaged();
        }
    }
}

// The values the library leaves out (formula results; booleans and errors, which it gives as integers), read
// from the Workbook stream by our own record walk and set into the sheets. A formula whose tokens can be read
// comes in as formula and cached value; any other as its cached value alone.
void addBiffValues(const std::filesystem::path& path, Workbook& book) {
    std::ifstream in(path, std::ios::binary);
    std::string file;
    char chunk[1 << 16];
    while (in && file.size() <= kMaxXlsBytes) {
        in.read(chunk, sizeof chunk);
        // The last read usually comes up short and sets the fail state, yet gcount() still tells
        // how many bytes arrived, so they are added before the loop condition ends it.
        file.append(chunk, static_cast<size_t>(in.gcount()));
    }
    if (file.size() > kMaxXlsBytes) {
        return;
    }
    std::optional<std::string> stream = compoundStream(file, "Workbook");
    if (!stream) {
        // Older BIFF versions name the stream "Book". From here on a missing stream or a differing
        // sheet count ends the pass without an error, and the library's cells stand.
        stream = compoundStream(file, "Book");
    }
    if (!stream) {
        return;
    }
    size_t worksheets = 0;
    std::vector<BiffCellValue> values = readBiffValues(*stream, worksheets);
    if (worksheets != static_cast<size_t>(book.worksheets().count())) {
        return; // the sheets cannot be matched up with what the library read
    }
    for (const BiffCellValue& v : values) {
        if (v.row >= static_cast<uint32_t>(kMaxRows) || v.col >= kMaxColumns) {
            continue;
        }
        Worksheet& sheet = book.worksheets().item(v.sheet + 1);
        const int row = static_cast<int>(v.row) + 1;
        const int col = v.col + 1;
        Cell cell;
        // The new cell replaces the old one whole, so the style is carried over; otherwise a date
        // format set by storeCell would be lost.
        if (const Cell* old = sheet.cell(row, col)) {
            cell.style = old->style;
        }
        switch (v.value.kind) {
        case Value::Kind::Number:
            cell.kind = CellKind::Number;
            cell.number = v.value.number;
            break;
        case Value::Kind::Text:
            cell.kind = CellKind::Text;
            cell.text = book.strings().intern(v.value.text);
            break;
        case Value::Kind::Boolean:
            cell.kind = CellKind::Boolean;
            cell.boolean = v.value.boolean;
            break;
        case Value::Kind::Error:
            cell.kind = CellKind::Error;
            cell.error = v.value.error;
            break;
        case Value::Kind::Empty:
            // Goes on with the next value of the outer loop, leaving the cell already in the sheet
            // untouched.
            continue;
        }
        if (!v.formula.empty()) {
            cell.formula = Formula::parse(v.formula, row, col);
        }
        sheet.setCell(row, col, std::move(cell));
    }
}

} // namespace

// The length picks the form: 8 for a time, 10 for a date, 19 for both. `serial` is written only on
// success.
bool serialFromDateText(std::string_view text, double& serial) {
    double days = 0;
    double fraction = 0;
    if (text.size() == 8) {
        if (!parseTime(text, fraction)) {
            return false;
        }
        serial = fraction;
        return true;
    }
    if (text.size() == 10) {
        if (!parseDate(text, days)) {
            return false;
        }
        serial = days;
        return true;
    }
    if (text.size() == 19 && text[10] == ' ' && parseDate(text.substr(0, 10), days) &&
        parseTime(text.substr(11), fraction)) {
        serial = days + fraction;
        return true;
    }
    return false;
}

// The order matters: the sheets must exist before addBiffValues can match its values to them, and
// the count is checked before item(1) is used. The saved mark comes after the last change to the
// book.
std::unique_ptr<Workbook> readXls(const std::filesystem::path& path, std::string workbookName) {
    std::string data = runIsolated(path, false);
    auto book = std::make_unique<Workbook>(std::move(workbookName));
    readRecords(data, path, book.get(), nullptr);
    if (book->worksheets().count() == 0) {
        throw Error("The xls workbook \"" + path.filename().string() + "\" holds no worksheet");
    }
    addBiffValues(path, *book);
    book->setActiveSheet(book->worksheets().item(1));
    book->setSaved(true);
    return book;
}

// With no Workbook passed to readRecords, a cell record in this run counts as damage.
std::vector<std::string> readXlsSheetNames(const std::filesystem::path& path) {
    std::string data = runIsolated(path, true);
    std::vector<std::string> names;
    readRecords(data, path, nullptr, &names);
    return names;
}

} // namespace spreadsheet::xls
