/*
 * Answers connection and table-list requests for workbook files with the rules and error texts of
 * the Access database providers. Connection::open parses the connection text, checks provider and
 * format version, looks at the file's first bytes and then loads an outline of sheets and defined
 * names. Catalog::tables turns that outline into sorted table names. Problems are raised as
 * spreadsheet::Error, and a connection counts as open only after every check has passed.
 */
#include "platform/DataAccess.h"

#include "spreadsheet/Error.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::dataaccess {

namespace {

// Folds ASCII letters only, so the result does not depend on the locale and bytes of multi-byte
// characters stay as they are.
char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Compared as unsigned, so bytes from 0x80 up sort after the ASCII characters even where
        // char is signed.
        return static_cast<unsigned char>(fold(x)) < static_cast<unsigned char>(fold(y));
    });
}

std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

std::string unquote(std::string value) {
    // Removes one pair of equal quotes; a single quote character alone or two different quotes
    // leave the value unchanged.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The order matters: parseConnectionText assigns the fields by these indexes.
constexpr std::array<std::string_view, 3> kKeys = {"provider", "data source", "extended properties"};

// Where a known key (followed by "=") starts at position `at`, or kKeys.size().
size_t keyAt(std::string_view text, size_t at) {
    size_t p = at;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
        ++p;
    for (size_t k = 0; k < kKeys.size(); ++k) {
        const auto key = kKeys[k];
        // p never passes the end of the text, so the subtraction cannot wrap around.
        if (text.size() - p < key.size() || !equalsIgnoringCase(text.substr(p, key.size()), key))
            continue;
        size_t q = p + key.size();
        while (q < text.size() && (text[q] == ' ' || text[q] == '\t'))
            ++q;
        // The "=" is required, so a value that merely begins with a key's word is not taken for a
        // key.
        if (q < text.size() && text[q] == '=')
            return k;
    }
    return kKeys.size();
}

// Position after the "=" of the key starting at `at`.
size_t valueStart(std::string_view text, size_t at) {
    // Call this only after keyAt has found a key at the same position; that guarantees the "="
    // exists.
    return text.find('=', at) + 1;
}

// Letters, digits, underscores and all bytes from 0x80 up are plain, so a Chinese name needs no
// quotes. "2024" needs them for its leading digit and "My Sheet" for its blank.
bool needsQuotes(std::string_view name) {
    if (name.empty() || (name.front() >= '0' && name.front() <= '9'))
        return true;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain =
            u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        if (!plain)
            return true;
    }
    return false;
}

std::string doubledQuotes(std::string_view name) {
    std::string out;
    for (char c : name) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}

std::string withoutBuiltInPrefix(const std::string& name) {
    constexpr std::string_view prefix = "_xlnm.";
    // The name must be longer than the prefix, so the result is never empty: "_xlnm.Print_Area"
    // becomes "Print_Area".
    if (name.size() > prefix.size() && equalsIgnoringCase(std::string_view(name).substr(0, prefix.size()), prefix))
        return name.substr(prefix.size());
    return name;
}

enum class Content { Xlsx, Xls, Other };

// Judges the format by the leading bytes, not by the extension. A file that cannot be opened
// throws the not-found error, while anything unreadable or unfamiliar returns Other, which open
// reports as an unexpected format.
Content sniff(const std::filesystem::path& path) {
    // Opened without blocking, so a pipe that carries a workbook's name does not wait for a writer; only a regular
    // file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw spreadsheet::Error("The Microsoft Access database engine could not find the object '" + path.string() +
                                 "'. Make sure the object exists and that you spell its name and the path name "
                                 "correctly.");
    struct stat st {};
    // The check uses the open descriptor, so it concerns the very file that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Content::Other;
    }
    std::array<char, 8> head{};
    size_t got = 0;
    // A read may deliver fewer bytes than asked or be interrupted by a signal, so it is repeated
    // until 8 bytes, the end of the file or an error.
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    const std::string_view bytes(head.data(), got);
    // Four bytes are enough for this signature, whereas the next one needs all eight. The explicit
    // lengths fix how many bytes are compared.
    if (got >= 4 && bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4))
        return Content::Xlsx;
    if (got == 8 && bytes == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Content::Xls;
    return Content::Other;
}

} // namespace

ConnectionProperties parseConnectionText(std::string_view text) {
    ConnectionProperties props;
    // In "Provider=P;Data Source=/a;b.xlsx;Extended Properties=..." the ";" after "/a" is followed
    // by no known key, so the data source is "/a;b.xlsx".
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t key = keyAt(text, pos);
        if (key == kKeys.size()) {
            // An unknown key: skip to the next ";".
            const size_t semi = text.find(';', pos);
            if (semi == std::string_view::npos)
                break;
            pos = semi + 1;
            continue;
        }
        const size_t start = valueStart(text, pos);
        size_t end = start;
        // A quoted value runs to its closing quote; any other value to the ";" that starts a known key or the end.
        size_t firstChar = start;
        while (firstChar < text.size() && text[firstChar] == ' ')
            ++firstChar;
        if (firstChar < text.size() && (text[firstChar] == '"' || text[firstChar] == '\'')) {
            const size_t close = text.find(text[firstChar], firstChar + 1);
            // A missing closing quote makes the value run to the end of the text. Otherwise,
            // whatever stands between the closing quote and the next ";" is dropped.
            end = close == std::string_view::npos ? text.size() : close + 1;
            const size_t semi = text.find(';', end);
            pos = semi == std::string_view::npos ? text.size() : semi + 1;
        } else {
            end = text.size();
            for (size_t s = text.find(';', start); s != std::string_view::npos; s = text.find(';', s + 1)) {
                // A ";" at the very end also closes the value, so it does not become part of it.
                if (s + 1 >= text.size() || keyAt(text, s + 1) != kKeys.size()) {
                    end = s;
                    break;
                }
            }
            pos = end == text.size() ? text.size() : end + 1;
        }
        // Trimming comes first so that the quotes are outermost; blanks inside them are kept. When
        // a key is repeated, the later value replaces the earlier one.
        std::string value = unquote(trim(text.substr(start, end - start)));
        if (key == 0)
            props.provider = std::move(value);
        else if (key == 1)
            props.dataSource = std::move(value);
        else
            props.extendedProperties = std::move(value);
    }
    return props;
}

// "Sheet1" gives "Sheet1$", and "My Sheet" gives "'My Sheet$'" with the "$" inside the quotes.
std::string sheetTableName(std::string_view sheetName) {
    if (needsQuotes(sheetName))
        return "'" + doubledQuotes(sheetName) + "$'";
    return std::string(sheetName) + "$";
}

std::vector<std::string> tableNames(const spreadsheet::WorkbookOutline& outline) {
    std::vector<std::string> tables;
    for (const auto& sheet : outline.sheets)
        tables.push_back(sheetTableName(sheet));
    for (const auto& name : outline.names) {
        const std::string bare = withoutBuiltInPrefix(name.name);
        // A negative index marks a name that belongs to the whole workbook and is listed bare. A
        // name of one sheet is put after that sheet's "$", as in "'My Sheet$Print_Area'"; an index
        // past the sheet list is left out.
        if (name.sheetIndex < 0) {
            tables.push_back(bare);
        } else if (static_cast<size_t>(name.sheetIndex) < outline.sheets.size()) {
            const std::string& sheet = outline.sheets[static_cast<size_t>(name.sheetIndex)];
            if (needsQuotes(sheet))
                tables.push_back("'" + doubledQuotes(sheet) + "$" + bare + "'");
            else
                tables.push_back(sheet + "$" + bare);
        }
    }
    // Entries that differ only in case compare equal and keep the order in which they were added.
    std::stable_sort(tables.begin(), tables.end(), lessIgnoringCase);
    return tables;
}

void Connection::open(const std::string& connectionText) {
    // Closing first means that an attempt that throws leaves the connection closed, not on the
    // previous file.
    close();
    const auto props = parseConnectionText(connectionText);
    const bool ace = equalsIgnoringCase(props.provider, kAceProvider);
    const bool jet = equalsIgnoringCase(props.provider, kJetProvider);
    if (!ace && !jet)
        throw spreadsheet::Error("Provider cannot be found. It may not be properly installed.");
    const auto ext = props.extendedProperties;
    auto hasVersion = [&](std::string_view version) {
        std::string lower;
        for (char c : ext)
            lower += fold(c);
        // The text searched is in lower case, so version must be passed in lower case too.
        return lower.find(version) != std::string::npos;
    };
    const bool excel12 = hasVersion("excel 12.0");
    const bool excel8 = hasVersion("excel 8.0");
    // The Jet provider is accepted only with "Excel 8.0"; ACE takes either version.
    if ((!excel12 && !excel8) || (jet && excel12))
        throw spreadsheet::Error("Could not find installable ISAM.");
    if (props.dataSource.empty())
        throw spreadsheet::Error("The Microsoft Access database engine cannot open or write to the file ''.");

    const std::filesystem::path path(props.dataSource);
    const Content content = sniff(path);
    // Under "Excel 8.0" only Xls content is readable; under "Excel 12.0" both formats are.
    const bool readable = content == Content::Xls || (content == Content::Xlsx && excel12);
    if (!readable)
        throw spreadsheet::Error(kNotExpectedFormat);
    spreadsheet::WorkbookOutline outline = spreadsheet::readOutline(path);
    // The leading bytes show just the container, so the format found by the reader is checked once
    // more.
    if (outline.format == spreadsheet::FileFormat::Csv || outline.format == spreadsheet::FileFormat::Unknown ||
        (outline.format == spreadsheet::FileFormat::Xlsx && !excel12))
        throw spreadsheet::Error(kNotExpectedFormat);
    // The members change only after the last check that can throw.
    m_outline = std::move(outline);
    m_dataSource = path;
    m_open = true;
}

void Connection::close() {
    m_open = false;
    m_outline = {};
}

// The reference points into the connection, and close or another open replaces what it refers to.
const spreadsheet::WorkbookOutline& Connection::outline() const {
    if (!m_open)
        throw spreadsheet::Error("Operation is not allowed when the object is closed.");
    return m_outline;
}

std::vector<Table> Catalog::tables() const {
    // A catalog without a connection fails with the same error that outline raises for a closed
    // one.
    if (!m_connection)
        throw spreadsheet::Error("Operation is not allowed when the object is closed.");
    std::vector<Table> out;
    for (auto& name : tableNames(m_connection->outline()))
        out.push_back(Table{std::move(name)});
    return out;
}

} // namespace platform::dataaccess
