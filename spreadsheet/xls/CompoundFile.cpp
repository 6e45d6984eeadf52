#include "spreadsheet/xls/CompoundFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace spreadsheet::xls {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr size_t kHeaderDifatEntries = 109;
constexpr size_t kMaxEntries = 65536;

uint32_t u32(std::string_view b, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= b.size()) {
        std::memcpy(&v, b.data() + at, 4);
    }
    return v;
}

uint16_t u16(std::string_view b, size_t at) {
    uint16_t v = 0;
    if (at + 2 <= b.size()) {
        std::memcpy(&v, b.data() + at, 2);
    }
    return v;
}

// UTF-16LE directory name to UTF-8 (names are short; surrogate pairs are combined).
std::string nameToUtf8(std::string_view b, size_t at, size_t units) {
    std::string out;
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = u16(b, at + 2 * i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            uint32_t lo = u16(b, at + 2 * (i + 1));
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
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

std::vector<std::string> compoundEntryNames(std::string_view file) {
    std::vector<std::string> names;
    if (file.size() < 512 || !file.starts_with(kCompoundSignature)) {
        return names;
    }
    const uint16_t shift = u16(file, 0x1E);
    if (shift != 9 && shift != 12) {
        return names;
    }
    const size_t sectorSize = size_t{1} << shift;
    const size_t sectorCount = (file.size() - 512 + sectorSize - 1) / sectorSize + 1;
    auto sectorOffset = [&](uint32_t sector) -> size_t { return (static_cast<size_t>(sector) + 1) * sectorSize; };
    auto validSector = [&](uint32_t sector) {
        return sector <= kMaxRegularSector && sectorOffset(sector) < file.size();
    };

    // The sectors of the allocation table: 109 in the header, the rest in the DIFAT chain.
    std::vector<uint32_t> fatSectors;
    // More allocation sectors than the file has sectors cannot be real; the cap bounds the memory used.
    const size_t fatCount = std::min<size_t>(u32(file, 0x2C), sectorCount);
    for (size_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount; ++i) {
        fatSectors.push_back(u32(file, 0x4C + 4 * i));
    }
    uint32_t difat = u32(file, 0x44);
    for (size_t steps = 0; fatSectors.size() < fatCount && validSector(difat) && steps < sectorCount; ++steps) {
        size_t at = sectorOffset(difat);
        for (size_t i = 0; i + 1 < sectorSize / 4 && fatSectors.size() < fatCount; ++i) {
            fatSectors.push_back(u32(file, at + 4 * i));
        }
        difat = u32(file, at + sectorSize - 4);
    }
    const size_t entriesPerFatSector = sectorSize / 4;
    auto nextSector = [&](uint32_t sector) -> uint32_t {
        size_t fatIndex = sector / entriesPerFatSector;
        if (fatIndex >= fatSectors.size() || !validSector(fatSectors[fatIndex])) {
            return kEndOfChain;
        }
        return u32(file, sectorOffset(fatSectors[fatIndex]) + 4 * (sector % entriesPerFatSector));
    };

    // The directory: 128-byte entries in the chain that starts at the header's first directory sector.
    uint32_t sector = u32(file, 0x30);
    for (size_t steps = 0; validSector(sector) && steps < sectorCount; ++steps) {
        size_t at = sectorOffset(sector);
        for (size_t e = 0; e < sectorSize / 128 && at + 128 * (e + 1) <= file.size(); ++e) {
            size_t entry = at + 128 * e;
            uint16_t nameBytes = u16(file, entry + 0x40);
            uint8_t type = static_cast<uint8_t>(file[entry + 0x42]);
            if (type == 0 || nameBytes < 2 || nameBytes > 64) {
                continue; // unused entry
            }
            names.push_back(nameToUtf8(file, entry, nameBytes / 2 - 1));
            if (names.size() >= kMaxEntries) {
                return names;
            }
        }
        sector = nextSector(sector);
    }
    return names;
}

} // namespace spreadsheet::xls
