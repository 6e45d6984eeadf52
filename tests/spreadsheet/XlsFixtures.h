/*
 * Assembles the file from the inside out: cells become records, the records of each sheet are
 * joined behind the workbook globals, and the resulting stream is wrapped in sectors with an
 * allocation table and a directory. Offsets and sector numbers are worked out from sizes before or
 * after the parts are laid down, so the order of writing and the order of counting must stay the
 * same. Functions share no state and return their bytes as strings. Integers are copied as they
 * lie in memory, which gives the little-endian layout of the format on little-endian machines.
 * Sizes and counts are not checked against their fields, so fixtures have to stay small.
 */
#pragma once

// Builds small xls workbooks (BIFF8 inside a compound file) and bare compound files for tests and fuzz seeds.
// Only what a reader needs: workbook globals (code page, cell formats, sheet list, shared strings) and per sheet
// its dimensions and cells.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace xlsfixtures {

inline void put16(std::string& b, uint16_t v) {
    b.append(reinterpret_cast<const char*>(&v), 2);
}
inline void put32(std::string& b, uint32_t v) {
    b.append(reinterpret_cast<const char*>(&v), 4);
}
// Overwrites four bytes that must already exist; used for header and directory fields and for
// offsets that are known only later.
inline void set32(std::string& b, size_t at, uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

// UTF-8 to UTF-16 units (BMP and surrogate pairs).
inline std::u16string utf16(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t len;
        // The lead byte gives the length and the first bits of the code point. For D0 9E, 0xD0 &
        // 0x1F is 0x10, and adding six bits from 0x9E gives 0x41E. Input is expected to be valid
        // UTF-8.
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if (c < 0xE0) {
            cp = c & 0x1F;
            len = 2;
        } else if (c < 0xF0) {
            cp = c & 0x0F;
            len = 3;
        } else {
            cp = c & 0x07;
            len = 4;
        }
        // The test against s.size() keeps a sequence cut off at the end of the string from reading
        // past it.
        for (size_t k = 1; k < len && i + k < s.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        i += len;
        // Code points above the BMP become two units: 0x1F600 less 0x10000 is 0xF600, which splits
        // into 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

struct Stream {
    std::string name;
    std::string bytes;
};

// A version 3 compound file (512-byte sectors) holding the streams at the root. By default streams are padded to
// 4096 bytes so that all of them live in regular sectors; with `miniStream` they are kept at their size and
// stored in 64-byte sectors of the mini stream, as writers store small streams.
inline std::string compoundFile(std::vector<Stream> streams, bool miniStream = false) {
    // Marks in the allocation tables for an unused sector, the last sector of a chain, and a
    // sector that holds the table itself.
    constexpr uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
    // Blobs in regular sectors: the user streams, or the mini allocation table and the mini stream container.
    std::vector<std::string> blobs;
    // First mini sector of each stream, in stream order, kept for the directory entries.
    std::vector<uint32_t> miniStarts;
    if (miniStream) {
        std::string container;
        std::vector<uint32_t> miniFat;
        for (const Stream& s : streams) {
            size_t first = container.size() / 64;
            // Even an empty stream gets one mini sector, so its directory entry has a chain to
            // point at; 100 bytes take two.
            size_t count = std::max<size_t>(1, (s.bytes.size() + 63) / 64);
            miniStarts.push_back(static_cast<uint32_t>(first));
            for (size_t i = 0; i < count; ++i) {
                miniFat.push_back(i + 1 < count ? static_cast<uint32_t>(first + i + 1) : kEnd);
            }
            std::string data = s.bytes;
            // Filling up to whole mini sectors makes the next stream start on a boundary, which
            // the division by 64 above relies on.
            data.resize(count * 64, '\0');
            container += data;
        }
        std::string fatBytes;
        for (uint32_t v : miniFat) {
            put32(fatBytes, v);
        }
        // Filling with FF bytes makes the unused table entries read as kFree.
        fatBytes.resize((fatBytes.size() + 511) / 512 * 512, '\xFF');
        // The order matters: the header takes the mini table from blobs[0], and the root entry
        // takes the container from blobs[1].
        blobs = {fatBytes, container};
    } else {
        for (Stream& s : streams) {
            // Streams below the 4096-byte limit set in the header are looked up in the mini
            // stream, which does not exist in this mode, so short ones are padded up to it.
            if (s.bytes.size() < 4096) {
                s.bytes.resize(4096, '\0');
            }
            blobs.push_back(s.bytes);
        }
    }
    // One 128-byte entry for each stream plus the root, rounded up to sectors of four entries.
    const size_t dirSectors = ((streams.size() + 1) * 128 + 511) / 512;
    size_t dataSectors = 0;
    for (const std::string& b : blobs) {
        dataSectors += (b.size() + 511) / 512;
    }
    size_t fatSectors = 1;
    // A table sector describes 128 sectors, and the table has to describe its own sectors too.
    // With 1 directory and 127 data sectors one table sector is too few, since 129 must be
    // covered, so it grows to two.
    while (fatSectors * 128 < fatSectors + dirSectors + dataSectors) {
        ++fatSectors;
    }
    std::vector<uint32_t> fat(fatSectors * 128, kFree);
    for (size_t i = 0; i < fatSectors; ++i) {
        fat[i] = kFatSector;
    }
    // Links count consecutive sectors starting at first and closes the last one with kEnd; a count
    // of zero writes nothing.
    auto chain = [&](size_t first, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            fat[first + i] = i + 1 < count ? static_cast<uint32_t>(first + i + 1) : kEnd;
        }
    };
    // Sectors are numbered from the one after the header: the table first, then the directory,
    // then the blobs. The appends to out below must follow the same order.
    const size_t dirStart = fatSectors;
    chain(dirStart, dirSectors);
    std::vector<size_t> starts;
    size_t next = dirStart + dirSectors;
    for (const std::string& b : blobs) {
        size_t count = (b.size() + 511) / 512;
        starts.push_back(next);
        chain(next, count);
        next += count;
    }

    std::string out(512, '\0');
    std::memcpy(out.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    auto set16 = [&](size_t at, uint16_t v) { std::memcpy(out.data() + at, &v, 2); };
    set16(0x18, 0x003E);
    set16(0x1A, 0x0003);
    set16(0x1C, 0xFFFE);
    // Sector sizes are stored as powers of two: 9 for 512 bytes and 6 for 64, matching the sizes
    // used in the arithmetic above.
    set16(0x1E, 9);
    set16(0x20, 6);
    set32(out, 0x2C, static_cast<uint32_t>(fatSectors));
    set32(out, 0x30, static_cast<uint32_t>(dirStart));
    set32(out, 0x38, 4096);
    set32(out, 0x3C, miniStream ? static_cast<uint32_t>(starts[0]) : kEnd);
    set32(out, 0x40, miniStream ? static_cast<uint32_t>(blobs[0].size() / 512) : 0);
    set32(out, 0x44, kEnd);
    // The header has room for 109 table sector numbers and no further list is written, so a file
    // is limited to 109 * 128 sectors, a little under 7 MiB.
    for (size_t i = 0; i < 109; ++i) {
        set32(out, 0x4C + 4 * i, i < fatSectors ? static_cast<uint32_t>(i) : kFree);
    }
    for (uint32_t v : fat) {
        put32(out, v);
    }
    std::string dir;
    auto entry = [&](const std::string& name, uint8_t type, uint32_t child, uint32_t right, uint32_t start,
                     uint32_t size) {
        std::string e(128, '\0');
        std::u16string n = utf16(name);
        std::memcpy(e.data(), n.data(), n.size() * 2);
        // The length counts bytes and includes the closing zero unit, so "Workbook" gives 18. The
        // name field has 64 bytes, which limits names to 31 units.
        uint16_t len = static_cast<uint16_t>((n.size() + 1) * 2);
        std::memcpy(e.data() + 0x40, &len, 2);
        e[0x42] = static_cast<char>(type);
        e[0x43] = 1; // black
        set32(e, 0x44, kFree);
        set32(e, 0x48, right);
        set32(e, 0x4C, child);
        set32(e, 0x74, start);
        set32(e, 0x78, size);
        dir += e;
    };
    if (miniStream) {
        // The root entry's start and size describe the container of the mini stream, not a stream
        // of its own.
        entry("Root Entry", 5, streams.empty() ? kFree : 1, kFree, static_cast<uint32_t>(starts[1]),
              static_cast<uint32_t>(blobs[1].size()));
    } else {
        entry("Root Entry", 5, streams.empty() ? kFree : 1, kFree, kEnd, 0);
    }
    for (size_t i = 0; i < streams.size(); ++i) {
        // Entry 0 is the root, so stream i has entry i + 1 and its right neighbour is i + 2. All
        // streams hang in one line of right links below the root's child.
        uint32_t right = i + 1 < streams.size() ? static_cast<uint32_t>(i + 2) : kFree;
        uint32_t start = miniStream ? miniStarts[i] : static_cast<uint32_t>(starts[i]);
        // Mini streams keep their true size, while regular ones report the size after padding, so
        // a reader sees the added zeros as content.
        uint32_t size = static_cast<uint32_t>(miniStream ? streams[i].bytes.size() : blobs[i].size());
        entry(streams[i].name, 2, kFree, right, start, size);
    }
    // Entries left over in the last directory sector stay zero, which marks them as unused.
    dir.resize(dirSectors * 512, '\0');
    out += dir;
    for (const std::string& b : blobs) {
        std::string data = b;
        data.resize((data.size() + 511) / 512 * 512, '\0');
        out += data;
    }
    return out;
}

// One cell of a fixture sheet (0-based row and column as BIFF counts).
struct XlsCell {
    // The kind selects the record that biff8Workbook writes. Number, Date, DateTime and Time share
    // one record and differ only in the cell format they point to.
    enum class Kind {
        Number,
        Rk,
        Text,
        Label,
        Boolean,
        Error, // `number` holds the BIFF error code (0x07 #DIV/0!, 0x2A #N/A, ...)
        Date,
        DateTime,
        Time,
        FormulaNumber, // a formula record with its cached result in `number`
        FormulaText,   // ... in `text`
        FormulaBoolean,
        FormulaError, // ... error code in `number`
    };
    uint16_t row = 0;
    uint16_t col = 0;
    Kind kind = Kind::Number;
    double number = 0; // Number, Rk (an integer), Date..Time (serial)
    std::string text;  // Text (shared string), Label (inline)
    bool boolean = false;
    // The length is passed explicitly because the tokens contain a zero byte, at which a plain
    // literal would end.
    std::string tokens = std::string("\x1E\x01\x00", 3); // Formula*: the parsed formula (here =1)
    std::string sharedTokens; // Formula*: when set, a shared formula's tokens written after this cell (SHRFMLA)

    static XlsCell make(uint16_t r, uint16_t c, Kind k) {
        XlsCell x;
        x.row = r;
        x.col = c;
        x.kind = k;
        return x;
    }
    static XlsCell num(uint16_t r, uint16_t c, double v, Kind k = Kind::Number) {
        XlsCell x = make(r, c, k);
        x.number = v;
        return x;
    }
    static XlsCell str(uint16_t r, uint16_t c, std::string t, Kind k = Kind::Text) {
        XlsCell x = make(r, c, k);
        x.text = std::move(t);
        return x;
    }
    static XlsCell boolean_(uint16_t r, uint16_t c, bool b, Kind k = Kind::Boolean) {
        XlsCell x = make(r, c, k);
        x.boolean = b;
        return x;
    }
};

struct XlsSheet {
    std::string name;
    std::vector<XlsCell> cells;
};

// Writes type, body length and body. Nothing is split into continuation records, so a body must
// stay within the 8224 bytes BIFF8 allows; the shared string table is the one most likely to grow
// that far.
inline void record(std::string& b, uint16_t type, const std::string& body) {
    put16(b, type);
    put16(b, static_cast<uint16_t>(body.size()));
    b += body;
}

// Both callers differ only in kind: 0x0005 opens the workbook globals and 0x0010 a worksheet.
inline std::string bof(uint16_t kind) {
    std::string r;
    put16(r, 0x0600);
    put16(r, kind);
    put16(r, 0x0DBB);
    put16(r, 0x07CC);
    put32(r, 0);
    put32(r, 0x06);
    return r;
}

// XLUnicodeString with 16-bit count, always stored as UTF-16.
inline std::string unicodeString16(const std::string& s) {
    std::u16string u = utf16(s);
    std::string r;
    // The count is in UTF-16 units, so a character outside the BMP counts twice. The flag byte
    // after it says that units take two bytes.
    put16(r, static_cast<uint16_t>(u.size()));
    r.push_back('\x01');
    r.append(reinterpret_cast<const char*>(u.data()), u.size() * 2);
    return r;
}

// The Workbook stream of a BIFF8 workbook. Cell formats: 0 General, 1 a date, 2 a date and time, 3 a time.
// `encrypted` adds the record that marks a password-protected workbook (the cells themselves stay plain).
// `extraGlobals` (whole records) goes after the sheet list, where EXTERNSHEET and its SUPBOOK stand.
inline std::string biff8Workbook(const std::vector<XlsSheet>& sheets, bool encrypted = false,
                                 const std::string& extraGlobals = "") {
    std::vector<std::string> sst;
    // Returns the position of a text in the shared table and adds it on first use, so equal texts
    // share one entry. The search is linear, which is enough for small fixtures.
    auto sstIndex = [&](const std::string& t) {
        for (size_t i = 0; i < sst.size(); ++i) {
            if (sst[i] == t) {
                return static_cast<uint32_t>(i);
            }
        }
        sst.push_back(t);
        return static_cast<uint32_t>(sst.size() - 1);
    };
    uint32_t sstTotal = 0;
    std::vector<std::string> sheetStreams;
    // Sheets are built before the globals, because the globals need the finished string table and
    // the length of each sheet.
    for (const XlsSheet& sheet : sheets) {
        std::string s;
        record(s, 0x0809, bof(0x0010));
        // These end up one past the last used row and column, and stay zero for a sheet without
        // cells.
        uint16_t rows = 0, cols = 0;
        for (const XlsCell& c : sheet.cells) {
            rows = std::max<uint16_t>(rows, static_cast<uint16_t>(c.row + 1));
            cols = std::max<uint16_t>(cols, static_cast<uint16_t>(c.col + 1));
        }
        std::string dim;
        put32(dim, 0);
        put32(dim, rows);
        put16(dim, 0);
        put16(dim, cols);
        put16(dim, 0);
        record(s, 0x0200, dim);
        for (const XlsCell& c : sheet.cells) {
            std::string r;
            put16(r, c.row);
            put16(r, c.col);
            // Indexes the cell formats written into the globals further down, so both places must
            // keep the same order.
            uint16_t xf = c.kind == XlsCell::Kind::Date       ? 1
                          : c.kind == XlsCell::Kind::DateTime ? 2
                          : c.kind == XlsCell::Kind::Time     ? 3
                                                              : 0;
            put16(r, xf);
            switch (c.kind) {
            case XlsCell::Kind::Rk:
                // The value sits above two flag bits, of which 0x2 marks an integer: 5 becomes
                // 0x16. It must be a whole number that fits in 30 bits with its sign.
                put32(r, (static_cast<uint32_t>(static_cast<int32_t>(c.number)) << 2) | 0x2);
                record(s, 0x027E, r);
                break;
            case XlsCell::Kind::Text:
                put32(r, sstIndex(c.text));
                // Counts uses, not entries: the texts a, b, a give a total of 3 and a table of 2.
                ++sstTotal;
                record(s, 0x00FD, r);
                break;
            case XlsCell::Kind::Label:
                r += unicodeString16(c.text);
                record(s, 0x0204, r);
                break;
            case XlsCell::Kind::Boolean:
                r.push_back(c.boolean ? '\x01' : '\x00');
                // Booleans and errors share a record type, and this second byte tells them apart:
                // 0 for a boolean, 1 for an error.
                r.push_back('\x00');
                record(s, 0x0205, r);
                break;
            case XlsCell::Kind::Error:
                r.push_back(static_cast<char>(static_cast<int>(c.number)));
                r.push_back('\x01');
                record(s, 0x0205, r);
                break;
            case XlsCell::Kind::FormulaNumber:
            case XlsCell::Kind::FormulaText:
            case XlsCell::Kind::FormulaBoolean:
            case XlsCell::Kind::FormulaError: {
                // A numeric result fills all eight bytes as a double. For the others the last two
                // bytes are FF, the first names the type, and the third holds the boolean or error
                // code.
                std::string result(8, '\0');
                if (c.kind == XlsCell::Kind::FormulaNumber) {
                    std::memcpy(result.data(), &c.number, 8);
                } else {
                    result[0] = c.kind == XlsCell::Kind::FormulaText      ? 0
                                : c.kind == XlsCell::Kind::FormulaBoolean ? 1
                                                                          : 2;
                    result[2] = static_cast<char>(c.kind == XlsCell::Kind::FormulaBoolean ? c.boolean
                                                                                          : static_cast<int>(c.number));
                    result[6] = '\xFF';
                    result[7] = '\xFF';
                }
                r += result;
                put16(r, 0); // flags
                put32(r, 0); // reserved
                put16(r, static_cast<uint16_t>(c.tokens.size()));
                r += c.tokens;
                record(s, 0x0006, r);
                // The shared formula has to come directly after the formula record of its first
                // cell. Its range covers this column from the cell's row to 100 rows below.
                if (!c.sharedTokens.empty()) {
                    std::string shr;
                    put16(shr, c.row);
                    put16(shr, static_cast<uint16_t>(c.row + 100));
                    shr.push_back(static_cast<char>(c.col));
                    shr.push_back(static_cast<char>(c.col));
                    put16(shr, 0);
                    put16(shr, static_cast<uint16_t>(c.sharedTokens.size()));
                    shr += c.sharedTokens;
                    record(s, 0x04BC, shr);
                }
                // The eight result bytes cannot hold a text, so it follows in a record of its own,
                // after the shared formula if there is one.
                if (c.kind == XlsCell::Kind::FormulaText) {
                    record(s, 0x0207, unicodeString16(c.text));
                }
                break;
            }
            // Dates and times arrive here as well, written as plain serial numbers; only xf tells
            // a reader to show them as dates.
            default:
                r.append(reinterpret_cast<const char*>(&c.number), 8);
                record(s, 0x0203, r);
                break;
            }
        }
        record(s, 0x000A, "");
        sheetStreams.push_back(std::move(s));
    }

    std::string g;
    record(g, 0x0809, bof(0x0005));
    if (encrypted) {
        record(g, 0x002F, std::string("\x01\x00\x01\x00\x01\x00", 6) + std::string(48, 'k')); // FILEPASS, RC4
    }
    std::string cp;
    put16(cp, 1200);
    record(g, 0x0042, cp);
    // The position in this list is the index that cells store, so reordering it would change how
    // dates and times are read.
    for (uint16_t fmt : {uint16_t{0}, uint16_t{14}, uint16_t{22}, uint16_t{21}}) {
        std::string xf;
        put16(xf, 0);
        put16(xf, fmt);
        xf.resize(20, '\0');
        record(g, 0x00E0, xf);
    }
    std::vector<size_t> offsetFields;
    for (const XlsSheet& sheet : sheets) {
        std::u16string name = utf16(sheet.name);
        std::string r;
        put32(r, 0); // stream offset of the sheet's BOF, set below
        r.push_back('\0');
        r.push_back('\0');
        r.push_back(static_cast<char>(name.size()));
        r.push_back('\x01');
        r.append(reinterpret_cast<const char*>(name.data()), name.size() * 2);
        // Taken before the record is appended: the 4 skips the type and length, which leaves the
        // place of the offset at the start of the body.
        offsetFields.push_back(g.size() + 4);
        record(g, 0x0085, r);
    }
    std::string sstBody;
    put32(sstBody, sstTotal);
    put32(sstBody, static_cast<uint32_t>(sst.size()));
    for (const std::string& t : sst) {
        sstBody += unicodeString16(t);
    }
    // Comes before the offsets are computed, so its length is counted in them.
    g += extraGlobals;
    record(g, 0x00FC, sstBody);
    record(g, 0x000A, "");
    // The globals are complete here, so their size is where the first sheet begins. With 500 bytes
    // of globals and a first sheet of 100, the offsets are 500 and 600. Appending to g before the
    // sheets would make them wrong.
    size_t offset = g.size();
    for (size_t i = 0; i < sheetStreams.size(); ++i) {
        set32(g, offsetFields[i], static_cast<uint32_t>(offset));
        offset += sheetStreams[i].size();
    }
    for (const std::string& s : sheetStreams) {
        g += s;
    }
    return g;
}

inline std::string xlsFile(const std::vector<XlsSheet>& sheets, bool encrypted = false, bool miniStream = false,
                           const std::string& extraGlobals = "") {
    // Without the mini stream, a workbook under 4096 bytes is followed by zeros after its last
    // record.
    return compoundFile({{"Workbook", biff8Workbook(sheets, encrypted, extraGlobals)}}, miniStream);
}

// The SUPBOOK of the workbook itself and an EXTERNSHEET whose entries each name one sheet (0-based positions).
inline std::string selfReferences(uint16_t sheetCount, const std::vector<uint16_t>& sheets) {
    std::string out;
    std::string supbook;
    // The fixed value 0x0401 in place of a file name marks the entry as the workbook itself.
    put16(supbook, sheetCount);
    put16(supbook, 0x0401);
    record(out, 0x01AE, supbook);
    std::string extern_;
    put16(extern_, static_cast<uint16_t>(sheets.size()));
    // Each entry holds the supbook index 0 and then the first and last sheet, which are the same
    // here. Formulas refer to the entry's position, so with sheets {1, 0} entry 0 means the second
    // sheet.
    for (uint16_t sheet : sheets) {
        put16(extern_, 0);
        put16(extern_, sheet);
        put16(extern_, sheet);
    }
    record(out, 0x0017, extern_);
    return out;
}

} // namespace xlsfixtures
