/*
 * Reads named streams out of an OLE compound file held in memory. A `CompoundReader` is built for
 * each call: it checks the signature and sector size, loads the list of allocation sectors, then
 * walks the directory chain with the help of that list, so the order of those two steps matters.
 * The two public functions search the resulting entries by name or list them. A stream's bytes are
 * then gathered by one chain walker, which serves both regular sectors and the smaller units
 * packed inside the root entry's own stream.
 */
#include "spreadsheet/xls/CompoundFile.h"

#include "spreadsheet/xls/LittleEndian.h"
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace spreadsheet::xls {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
// Larger numbers are markers such as end of chain or free, not positions in the file, so a walk
// must stop on them.
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr size_t kHeaderDifatEntries = 109;
constexpr size_t kMaxEntries = 65536;

// UTF-16LE directory name to UTF-8 (names are short; surrogate pairs are combined).
std::string nameToUtf8(std::string_view b, size_t at, size_t units) {
    std::string out;
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = u16(b, at + 2 * i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            uint32_t lo = u16(b, at + 2 * (i + 1));
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Each half gives 10 bits: D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra `++i` below skips the low half just used.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace

namespace {

struct DirectoryEntry {
    std::string name;
    uint8_t type = 0; // 1 storage, 2 stream, 5 root
    uint32_t start = 0;
    uint64_t size = 0;
};

// The allocation tables and directory of a compound file. Every chain walk is cut off after as many steps as
// the file has sectors, so loops end; every read is bounds-checked.
class CompoundReader {
public:
    explicit CompoundReader(std::string_view file) : m_file(file) {
        if (file.size() < 512 || !file.starts_with(kCompoundSignature)) {
            return;
        }
        const uint16_t shift = u16(file, 0x1E);
        if (shift != 9 && shift != 12) {
            return;
        }
        m_sectorSize = size_t{1} << shift;
        // Rounded up so that a partly present last sector counts, plus one for the header. This is
        // an upper limit for loops, not an exact count: 2048 bytes with 512-byte sectors give 3 +
        // 1 = 4.
        m_sectorCount = (file.size() - 512 + m_sectorSize - 1) / m_sectorSize + 1;
        m_ok = true;
        readFat();
        readDirectory();
    }

    bool ok() const { return m_ok; }
    const std::vector<DirectoryEntry>& entries() const { return m_entries; }

    // The bytes of a stream entry, from regular sectors or, for small streams, from the mini stream.
    std::optional<std::string> stream(const DirectoryEntry& entry) const {
        // A size beyond the whole file can only come from damage; refusing it here also bounds the
        // memory that the chain walk may gather.
        if (!m_ok || entry.type != 2 || entry.size > m_file.size()) {
            return std::nullopt;
        }
        const uint32_t cutoff = u32(m_file, 0x38);
        // The header's cutoff decides where `entry.start` points: below it, the number counts mini
        // sectors, otherwise regular ones. Reading with the wrong table would return unrelated
        // bytes.
        if (entry.size < cutoff && !m_entries.empty()) {
            return miniStream(entry);
        }
        std::string out = chainBytes(
            entry.start, entry.size, [&](uint32_t s) { return next(s); }, m_sectorSize,
            [&](uint32_t s) { return regularSectorBytes(s); });
        // A chain that ended early gives no stream at all rather than a truncated one.
        if (out.size() != entry.size) {
            return std::nullopt;
        }
        return out;
    }

private:
    // The header takes the place of one sector, so sector 0 starts at `m_sectorSize`: at 512 or at
    // 4096.
    size_t sectorOffset(uint32_t sector) const { return (static_cast<size_t>(sector) + 1) * m_sectorSize; }
    bool validSector(uint32_t sector) const {
        return sector <= kMaxRegularSector && sectorOffset(sector) < m_file.size();
    }
    std::string_view regularSectorBytes(uint32_t sector) const {
        if (!validSector(sector)) {
            return {};
        }
        return m_file.substr(sectorOffset(sector), m_sectorSize);
    }
    // Looks up the successor of a sector in the allocation table, which is itself spread over the
    // sectors in `m_fatSectors`. With 512-byte sectors each holds 128 entries, so sector 300 is
    // entry 44 of the third one. A gap in the table reads as the end of the chain.
    uint32_t next(uint32_t sector) const {
        const size_t perSector = m_sectorSize / 4;
        size_t fatIndex = sector / perSector;
        if (fatIndex >= m_fatSectors.size() || !validSector(m_fatSectors[fatIndex])) {
            return kEndOfChain;
        }
        return u32(m_file, sectorOffset(m_fatSectors[fatIndex]) + 4 * (sector % perSector));
    }

    // Follows a chain and gathers `size` bytes of it (fewer when the chain ends early or breaks).
    template <typename Next, typename Bytes>
    std::string chainBytes(uint32_t start, uint64_t size, Next nextOf, size_t unit, Bytes bytesOf) const {
        std::string out;
        uint32_t sector = start;
        // The limit counts 64-byte units, 8 per 512-byte sector, because mini chains take many
        // more steps than regular ones. It is what ends a chain that loops back on itself.
        for (size_t steps = 0; out.size() < size && steps <= m_sectorCount * (m_sectorSize / 64); ++steps) {
            std::string_view bytes = bytesOf(sector);
            // End markers and numbers outside the data both arrive here as an empty view, so the
            // callbacks need no separate end test.
            if (bytes.empty()) {
                break;
            }
            // The last unit is trimmed to the size asked for: 1000 bytes come as 512 + 488.
            out.append(bytes.substr(0, std::min<uint64_t>(unit, size - out.size())));
            sector = nextOf(sector);
        }
        return out;
    }

    std::optional<std::string> miniStream(const DirectoryEntry& entry) const {
        const DirectoryEntry& root = m_entries.front();
        if (root.type != 5 || root.size > m_file.size()) {
            return std::nullopt;
        }
        const std::string container = chainBytes(
            root.start, root.size, [&](uint32_t s) { return next(s); }, m_sectorSize,
            [&](uint32_t s) { return regularSectorBytes(s); });
        const size_t miniSize = size_t{1} << std::min<uint16_t>(u16(m_file, 0x20), 12);
        const uint32_t miniFatStart = u32(m_file, 0x3C);
        // The length of this table isn't looked up, so the size asked for is larger than the file
        // and the chain's end decides.
        const std::string miniFat = chainBytes(
            miniFatStart, static_cast<uint64_t>(m_sectorCount) * m_sectorSize, [&](uint32_t s) { return next(s); },
            m_sectorSize, [&](uint32_t s) { return regularSectorBytes(s); });
        auto nextMini = [&](uint32_t s) -> uint32_t {
            return static_cast<size_t>(s) * 4 + 4 <= miniFat.size() ? u32(miniFat, static_cast<size_t>(s) * 4)
                                                                    : kEndOfChain;
        };
        auto miniBytes = [&](uint32_t s) -> std::string_view {
            size_t at = static_cast<size_t>(s) * miniSize;
            if (s > kMaxRegularSector || at >= container.size()) {
                return {};
            }
            return std::string_view(container).substr(at, miniSize);
        };
        std::string out = chainBytes(entry.start, entry.size, nextMini, miniSize, miniBytes);
        if (out.size() != entry.size) {
            return std::nullopt;
        }
        return out;
    }

    // Collects the sector numbers of the allocation table: the first 109 from the header, the rest
    // from a chain of extra sectors. In those, the last four bytes link to the next one, so a
    // 512-byte sector holds 127 numbers and not 128.
    void readFat() {
        // More allocation sectors than the file has sectors cannot be real; the cap bounds the memory used.
        const size_t fatCount = std::min<size_t>(u32(m_file, 0x2C), m_sectorCount);
        for (size_t i = 0; i < kHeaderDifatEntries && m_fatSectors.size() < fatCount; ++i) {
            m_fatSectors.push_back(u32(m_file, 0x4C + 4 * i));
        }
        uint32_t difat = u32(m_file, 0x44);
        for (size_t steps = 0; m_fatSectors.size() < fatCount && validSector(difat) && steps < m_sectorCount; ++steps) {
            size_t at = sectorOffset(difat);
            for (size_t i = 0; i + 1 < m_sectorSize / 4 && m_fatSectors.size() < fatCount; ++i) {
                m_fatSectors.push_back(u32(m_file, at + 4 * i));
            }
            difat = u32(m_file, at + m_sectorSize - 4);
        }
    }

    // The directory: 128-byte entries in the chain that starts at the header's first directory sector.
    void readDirectory() {
        uint32_t sector = u32(m_file, 0x30);
        for (size_t steps = 0; validSector(sector) && steps < m_sectorCount; ++steps) {
            size_t at = sectorOffset(sector);
            for (size_t e = 0; e < m_sectorSize / 128 && at + 128 * (e + 1) <= m_file.size(); ++e) {
                size_t entry = at + 128 * e;
                uint16_t nameBytes = u16(m_file, entry + 0x40);
                uint8_t type = static_cast<uint8_t>(m_file[entry + 0x42]);
                if (type == 0 || nameBytes < 2 || nameBytes > 64) {
                    continue; // unused entry
                }
                DirectoryEntry d;
                // The stored length is in bytes and includes the terminating null: "Workbook" has
                // 18, so 9 - 1 = 8 units are read.
                d.name = nameToUtf8(m_file, entry, nameBytes / 2 - 1);
                d.type = type;
                d.start = u32(m_file, entry + 0x74);
                d.size = u32(m_file, entry + 0x78); // the high half is unused in 512-byte-sector files
                if (m_sectorSize == 4096) {
                    d.size |= static_cast<uint64_t>(u32(m_file, entry + 0x7C)) << 32;
                }
                // Unused slots are left out, so an index in `m_entries` isn't the entry's number
                // in the file. `miniStream` relies on the root being first.
                m_entries.push_back(std::move(d));
                if (m_entries.size() >= kMaxEntries) {
                    return;
                }
            }
            sector = next(sector);
        }
    }

    // A view only: the caller's buffer must outlive the reader.
    std::string_view m_file;
    bool m_ok = false;
    size_t m_sectorSize = 512;
    size_t m_sectorCount = 0;
    std::vector<uint32_t> m_fatSectors;
    std::vector<DirectoryEntry> m_entries;
};

bool equalNoCase(std::string_view a, std::string_view b) {
    // The length test comes first because `std::equal` reads as many bytes from `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::vector<std::string> compoundEntryNames(std::string_view file) {
    std::vector<std::string> names;
    CompoundReader reader(file);
    for (const DirectoryEntry& e : reader.entries()) {
        names.push_back(e.name);
    }
    return names;
}

std::optional<std::string> compoundStream(std::string_view file, std::string_view name) {
    CompoundReader reader(file);
    for (const DirectoryEntry& e : reader.entries()) {
        if (e.type == 2 && equalNoCase(e.name, name)) {
            // The first match decides, even when its data can't be read; a later entry of the same
            // name isn't tried.
            return reader.stream(e);
        }
    }
    return std::nullopt;
}

} // namespace spreadsheet::xls
