#include "spreadsheet/xls/XlsReader.h"

#include "spreadsheet/Error.h"

#include <freexl.h>

#include <charconv>
#include <cstdint>

namespace spreadsheet::xls {

namespace {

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

// Owns an open freexl handle.
class XlsHandle {
public:
    XlsHandle(const std::filesystem::path& path, bool infoOnly) {
        int rc = infoOnly ? freexl_open_info(path.c_str(), &m_handle) : freexl_open(path.c_str(), &m_handle);
        if (rc != FREEXL_OK) {
            freexl_close(m_handle);
            m_handle = nullptr;
            fail(path, rc);
        }
        unsigned int password = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
            password == FREEXL_BIFF_OBFUSCATED) {
            freexl_close(m_handle);
            m_handle = nullptr;
            throw Error("The workbook \"" + path.filename().string() +
                        "\" is password-protected. Encrypted workbooks cannot be opened.");
        }
    }
    ~XlsHandle() {
        if (m_handle) {
            freexl_close(m_handle);
        }
    }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

std::vector<std::string> sheetNames(const XlsHandle& xls, const std::filesystem::path& path) {
    unsigned int count = 0;
    int rc = freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &count);
    if (rc != FREEXL_OK) {
        fail(path, rc);
    }
    std::vector<std::string> names;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        rc = freexl_get_worksheet_name(xls.get(), static_cast<unsigned short>(i), &name);
        if (rc != FREEXL_OK) {
            fail(path, rc);
        }
        names.emplace_back(name ? name : "");
    }
    return names;
}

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
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool parseDate(std::string_view s, double& days) {
    int y, m, d;
    if (s.size() < 10 || s[4] != '-' || s[7] != '-' || !readInt(s, 0, 4, y) || !readInt(s, 5, 2, m) ||
        !readInt(s, 8, 2, d) || m < 1 || m > 12 || d < 1 || d > 31) {
        return false;
    }
    int64_t serial = daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - daysFromCivil(1899, 12, 30);
    // Serials before 1 March 1900 are one lower: the date system counts a 29 February 1900.
    if (serial < 61) {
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
    fraction = (h * 3600.0 + m * 60.0 + sec) / 86400.0;
    return true;
}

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

void readSheet(const XlsHandle& xls, const std::filesystem::path& path, Workbook& book, Worksheet& sheet,
               SheetStyles& styles) {
    unsigned int rows = 0;
    unsigned short cols = 0;
    int rc = freexl_worksheet_dimensions(xls.get(), &rows, &cols);
    if (rc != FREEXL_OK) {
        fail(path, rc);
    }
    if (rows > static_cast<unsigned>(kMaxRows)) {
        rows = kMaxRows;
    }
    if (cols > kMaxColumns) {
        cols = kMaxColumns;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            rc = freexl_get_cell_value(xls.get(), r, c, &v);
            if (rc != FREEXL_OK) {
                fail(path, rc);
            }
            Cell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell.kind = CellKind::Number;
                cell.number = v.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = CellKind::Number;
                cell.number = v.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                if (!v.value.text_value || !*v.value.text_value) {
                    continue;
                }
                cell.kind = CellKind::Text;
                cell.text = book.strings().intern(v.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: {
                double serial = 0;
                std::string_view text = v.value.text_value ? v.value.text_value : "";
                if (!serialFromDateText(text, serial)) {
                    if (text.empty()) {
                        continue;
                    }
                    cell.kind = CellKind::Text; // a date the date system cannot show: keep its text
                    cell.text = book.strings().intern(text);
                    break;
                }
                cell.kind = CellKind::Number;
                cell.number = serial;
                cell.style = v.type == FREEXL_CELL_DATE ? styleWithFormat(book, styles.date, "yyyy-mm-dd")
                             : v.type == FREEXL_CELL_DATETIME
                                 ? styleWithFormat(book, styles.dateTime, "yyyy-mm-dd hh:mm:ss")
                                 : styleWithFormat(book, styles.time, "hh:mm:ss");
                break;
            }
            default:
                continue;
            }
            sheet.setCell(static_cast<int>(r) + 1, c + 1, std::move(cell));
        }
    }
}

} // namespace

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

std::unique_ptr<Workbook> readXls(const std::filesystem::path& path, std::string workbookName) {
    XlsHandle xls(path, false);
    auto book = std::make_unique<Workbook>(std::move(workbookName));
    SheetStyles styles;
    std::vector<std::string> names = sheetNames(xls, path);
    if (names.empty()) {
        throw Error("The xls workbook \"" + path.filename().string() + "\" holds no worksheet");
    }
    for (size_t i = 0; i < names.size(); ++i) {
        Worksheet& sheet = book->worksheets().append(names[i]);
        int rc = freexl_select_active_worksheet(xls.get(), static_cast<unsigned short>(i));
        if (rc != FREEXL_OK) {
            fail(path, rc);
        }
        readSheet(xls, path, *book, sheet, styles);
    }
    book->setActiveSheet(book->worksheets().item(1));
    book->setSaved(true);
    return book;
}

std::vector<std::string> readXlsSheetNames(const std::filesystem::path& path) {
    XlsHandle xls(path, true);
    return sheetNames(xls, path);
}

} // namespace spreadsheet::xls
