#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace spreadsheet::xls {

// Little-endian fields of the compound file and BIFF records; a field that does not lie within `b` reads as 0.
inline uint16_t u16(std::string_view b, size_t at) {
    uint16_t v = 0;
    if (at <= b.size() && b.size() - at >= 2) {
        std::memcpy(&v, b.data() + at, 2);
    }
    return v;
}

inline uint32_t u32(std::string_view b, size_t at) {
    uint32_t v = 0;
    if (at <= b.size() && b.size() - at >= 4) {
        std::memcpy(&v, b.data() + at, 4);
    }
    return v;
}

} // namespace spreadsheet::xls
