#include "spreadsheet/FileFormats.h"

#include "spreadsheet/Error.h"
#include "spreadsheet/csv/CsvReader.h"
#include "spreadsheet/csv/TextEncoding.h"
#include "spreadsheet/xls/CompoundFile.h"
#include "spreadsheet/xls/XlsReader.h"
#include "spreadsheet/xlsx/XlsxReader.h"
#include "spreadsheet/xlsx/XlsxWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace spreadsheet {

namespace {

namespace fs = std::filesystem;

// Larger files are refused before anything is read: no workbook this tool merges comes near it, and reading it
// whole would take memory without bound.
constexpr size_t kMaxFileBytes = size_t{1} << 30;

std::string quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

// Closes a descriptor on every path out.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// The whole file, read once through a read-only descriptor (nothing about the file changes, no lock file).
std::string readWholeFile(const fs::path& path) {
    if (path.empty()) {
        throw Error("No file name was given");
    }
    FileDescriptor file;
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below as not a regular file.
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0) {
        int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            throw Error("The file " + quoted(path) + " does not exist");
        }
        if (err == EACCES || err == EPERM) {
            throw Error("You do not have permission to read the file " + quoted(path));
        }
        if (err == EISDIR) {
            throw Error(quoted(path) + " is a folder, not a workbook");
        }
        throw Error("The file " + quoted(path) + " cannot be opened: " + std::strerror(err));
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        throw Error("The file " + quoted(path) + " cannot be read: " + std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        throw Error(quoted(path) + " is a folder, not a workbook");
    }
    if (!S_ISREG(st.st_mode)) {
        throw Error(quoted(path) + " is not a regular file");
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) {
        throw Error("The file " + quoted(path) + " is too large to open (more than 1 GiB)");
    }
    std::string bytes;
    bytes.resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 4096);
    size_t used = 0;
    while (true) {
        if (used == bytes.size()) {
            if (bytes.size() >= kMaxFileBytes) {
                throw Error("The file " + quoted(path) + " is too large to open (more than 1 GiB)");
            }
            bytes.resize(std::min(bytes.size() * 2, kMaxFileBytes + 1));
        }
        ssize_t n = ::read(file.fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EACCES || errno == EPERM) {
                throw Error("You do not have permission to read the file " + quoted(path));
            }
            throw Error("The file " + quoted(path) + " cannot be read: " + std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        used += static_cast<size_t>(n);
    }
    if (used > kMaxFileBytes) {
        throw Error("The file " + quoted(path) + " is too large to open (more than 1 GiB)");
    }
    bytes.resize(used);
    if (bytes.empty()) {
        throw Error("The file " + quoted(path) + " is empty");
    }
    return bytes;
}

bool hasEncryptionStreams(std::string_view bytes) {
    for (const std::string& name : xls::compoundEntryNames(bytes)) {
        if (name == "EncryptionInfo" || name == "EncryptedPackage") {
            return true;
        }
    }
    return false;
}

// The one sheet of a csv file: its base name, made a valid sheet name and cut to 31 UTF-16 units.
std::string csvSheetName(const fs::path& path) {
    std::string base = path.stem().string();
    for (char& c : base) {
        if (std::strchr(":\\/?*[]", c) != nullptr && c != '\0') {
            c = '_';
        }
    }
    if (!base.empty() && base.front() == '\'') {
        base.front() = '_';
    }
    std::string cut;
    size_t units = 0;
    for (size_t i = 0; i < base.size();) {
        auto c = static_cast<unsigned char>(base[i]);
        size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        size_t width = c >= 0xF0 ? 2 : 1;
        if (units + width > 31 || i + len > base.size()) {
            break;
        }
        cut.append(base, i, len);
        units += width;
        i += len;
    }
    if (!cut.empty() && cut.back() == '\'') {
        cut.back() = '_';
    }
    if (cut.empty()) {
        return "Sheet1";
    }
    try {
        checkSheetName(cut);
    } catch (const Error&) {
        return "Sheet1"; // "History", or a name cut inside a broken byte sequence
    }
    return cut;
}

std::string encryptedMessage(const fs::path& path) {
    return "The workbook " + quoted(path.filename()) +
           " is password-protected. Encrypted workbooks cannot be opened; remove the password in the program "
           "that made it and try again.";
}

// The process's file-creation mask, read without changing it.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    return 022;
}

} // namespace

FileFormat sniffFormat(std::string_view bytes) {
    if (bytes.empty()) {
        return FileFormat::Unknown;
    }
    if (bytes.starts_with(std::string_view("PK\x03\x04", 4)) || bytes.starts_with(std::string_view("PK\x05\x06", 4))) {
        return FileFormat::Xlsx;
    }
    if (bytes.starts_with(xls::kCompoundSignature)) {
        return hasEncryptionStreams(bytes) ? FileFormat::EncryptedOoxml : FileFormat::Xls;
    }
    // Text: a UTF-16 byte-order mark allows NUL bytes; otherwise a NUL near the start means binary content.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        return FileFormat::Csv;
    }
    if (bytes.substr(0, 4096).find('\0') != std::string_view::npos) {
        return FileFormat::Unknown;
    }
    return FileFormat::Csv;
}

std::unique_ptr<Workbook> loadWorkbook(const fs::path& path) {
    std::string bytes = readWholeFile(path);
    std::string name = path.filename().string();
    switch (sniffFormat(bytes)) {
    case FileFormat::Xlsx:
        return xlsx::readXlsx(bytes, std::move(name));
    case FileFormat::Xls:
        return xls::readXls(path, std::move(name));
    case FileFormat::Csv:
        return csv::readCsv(bytes, std::move(name), csvSheetName(path));
    case FileFormat::EncryptedOoxml:
        throw Error(encryptedMessage(path));
    case FileFormat::Unknown:
        break;
    }
    throw Error("The file " + quoted(path) + " is not a workbook or text file that can be opened");
}

void saveWorkbookXlsx(const Workbook& book, const fs::path& requested) {
    if (requested.empty()) {
        throw Error("No file name was given");
    }
    std::error_code ec;
    // A link is saved through: the file it points to is replaced, the link stays.
    fs::path path = fs::is_symlink(requested, ec) ? fs::weakly_canonical(requested, ec) : requested;
    if (path.empty()) {
        path = requested;
    }
    if (fs::is_directory(path, ec)) {
        throw Error(quoted(requested) + " is a folder; the workbook cannot be saved under that name");
    }
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
        throw Error("The file " + quoted(requested) + " is read-only; the workbook cannot be saved over it");
    }
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw Error("The workbook cannot be saved in " + quoted(folder) + ": " + std::strerror(errno));
    }
    // The saved file gets the mode of the file it replaces, or the usual mode of a new file.
    struct stat old {};
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~currentUmask());
    ::fchmod(fd, mode);
    ::close(fd);
    fs::path temp = pattern;
    try {
        xlsx::writeXlsx(book, temp);
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            throw Error("The workbook cannot be saved as " + quoted(path) + ": " + std::strerror(errno));
        }
    } catch (const Error&) {
        fs::remove(temp, ec);
        throw;
    } catch (const std::exception& e) {
        fs::remove(temp, ec);
        throw Error("The workbook cannot be saved as " + quoted(path) + ": " + e.what());
    }
}

WorkbookOutline readOutline(const fs::path& path) {
    std::string bytes = readWholeFile(path);
    WorkbookOutline outline;
    FileFormat format = sniffFormat(bytes);
    switch (format) {
    case FileFormat::Xlsx:
        outline = xlsx::readXlsxOutline(bytes);
        break;
    case FileFormat::Xls:
        outline.sheets = xls::readXlsSheetNames(path);
        break;
    case FileFormat::Csv: {
        std::string converted;
        csv::decodeToUtf8(bytes, converted); // text in no known encoding fails here as it does on loading
        outline.sheets.push_back(csvSheetName(path));
        break;
    }
    case FileFormat::EncryptedOoxml:
        throw Error(encryptedMessage(path));
    case FileFormat::Unknown:
        throw Error("The file " + quoted(path) + " is not a workbook or text file that can be opened");
    }
    outline.format = format;
    return outline;
}

} // namespace spreadsheet
