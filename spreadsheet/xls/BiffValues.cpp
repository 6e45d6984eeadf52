#include "spreadsheet/xls/BiffValues.h"

#include "spreadsheet/xls/LittleEndian.h"
#include "spreadsheet/xls/BiffFormula.h"

#include <cctype>
#include <cstring>
#include <map>
#include <string>

namespace spreadsheet::xls {

namespace {

constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kString = 0x0207;
constexpr uint16_t kBoolErr = 0x0205;
constexpr uint16_t kSharedFormula = 0x04BC;
constexpr uint16_t kArray = 0x0221;
constexpr uint16_t kTable = 0x0236;
constexpr uint16_t kSupBook = 0x01AE;
constexpr uint16_t kExternSheet = 0x0017;

struct RecordView {
    uint16_t type = 0;
    std::string_view body;
    size_t next = 0; // offset of the record after this one
};

bool readRecord(std::string_view stream, size_t at, RecordView& r) {
    if (at + 4 > stream.size()) {
        return false;
    }
    r.type = u16(stream, at);
    size_t len = u16(stream, at + 2);
    if (at + 4 + len > stream.size()) {
        return false;
    }
    r.body = stream.substr(at + 4, len);
    r.next = at + 4 + len;
    return true;
}

void appendUtf8(std::string& out, uint32_t c) {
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

// The text of a STRING record (a formula's text result): a 16-bit count, a flags byte, then one byte per
// character (the low bytes of UTF-16) or UTF-16LE. Characters past the record's end are not read.
std::string stringRecordText(std::string_view body) {
    std::string out;
    if (body.size() < 3) {
        return out;
    }
    size_t count = u16(body, 0);
    bool wide = (static_cast<unsigned char>(body[2]) & 0x01) != 0;
    size_t at = 3;
    for (size_t i = 0; i < count; ++i) {
        uint32_t c;
        if (wide) {
            if (at + 2 > body.size()) {
                break;
            }
            c = u16(body, at);
            at += 2;
            if (c >= 0xD800 && c <= 0xDBFF && at + 2 <= body.size()) {
                uint32_t lo = u16(body, at);
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                    at += 2;
                    ++i;
                }
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = 0xFFFD; // a lone surrogate
            }
        } else {
            if (at >= body.size()) {
                break;
            }
            c = static_cast<unsigned char>(body[at++]);
        }
        appendUtf8(out, c);
    }
    return out;
}

bool errorFromBiff(uint8_t code, ErrorCode& out) {
    switch (code) {
    case 0x00:
        out = ErrorCode::Null;
        return true;
    case 0x07:
        out = ErrorCode::Div0;
        return true;
    case 0x0F:
        out = ErrorCode::Value;
        return true;
    case 0x17:
        out = ErrorCode::Ref;
        return true;
    case 0x1D:
        out = ErrorCode::Name;
        return true;
    case 0x24:
        out = ErrorCode::Num;
        return true;
    case 0x2A:
        out = ErrorCode::NA;
        return true;
    default:
        return false;
    }
}

// The cached result of a FORMULA record; a text result is in the STRING record that follows it (after any
// shared-formula, array or table record).
bool formulaResult(std::string_view stream, const RecordView& formula, Value& value) {
    std::string_view b = formula.body;
    if (b.size() < 14) {
        return false;
    }
    if (u16(b, 12) != 0xFFFF) {
        double d;
        std::memcpy(&d, b.data() + 6, 8);
        if (d != d) {
            return false; // NaN: no number a cell can hold
        }
        value = Value::fromNumber(d);
        return true;
    }
    const auto kind = static_cast<uint8_t>(b[6]);
    const auto payload = static_cast<uint8_t>(b[8]);
    switch (kind) {
    case 0: { // text, in the next STRING record
        size_t at = formula.next;
        RecordView r;
        for (int hops = 0; hops < 4 && readRecord(stream, at, r); ++hops, at = r.next) {
            if (r.type == kString) {
                value = Value::fromText(stringRecordText(r.body));
                return true;
            }
            if (r.type != kSharedFormula && r.type != kArray && r.type != kTable) {
                break;
            }
        }
        return false;
    }
    case 1:
        value = Value::fromBoolean(payload != 0);
        return true;
    case 2: {
        ErrorCode code;
        if (!errorFromBiff(payload, code)) {
            return false;
        }
        value = Value::fromError(code);
        return true;
    }
    case 3:
        value = Value::fromText("");
        return true;
    default:
        return false;
    }
}

// The text of a ShortXLUnicodeString (a sheet name): an 8-bit count, a flags byte, then the characters.
std::string shortStringText(std::string_view b) {
    if (b.size() < 2) {
        return {};
    }
    const size_t count = static_cast<uint8_t>(b[0]);
    const bool wide = (static_cast<uint8_t>(b[1]) & 0x01) != 0;
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        size_t at = 2 + i * (wide ? 2 : 1);
        if (at + (wide ? 2 : 1) > b.size()) {
            break;
        }
        uint32_t c = wide ? u16(b, at) : static_cast<uint8_t>(b[at]);
        appendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
    }
    return out;
}

// "Data!" for a plain name, "'Q1 Sales'!" (inner apostrophes doubled) for one that needs quotes in a formula.
std::string sheetPrefixFor(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    bool plain = !(name[0] >= '0' && name[0] <= '9');
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '_' || c == '.' || u >= 0x80)) {
            plain = false;
        }
    }
    if (plain) {
        return name + "!";
    }
    std::string quoted = "'";
    for (char c : name) {
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return quoted + "'!";
}

// The tokens of the SHRFMLA record that follows a shared formula's first cell (within a few records); empty
// when there is none. <SHRFMLA>: rows and columns (6 bytes), 2 reserved bytes, token count at 8, tokens from 10.
std::string sharedTokensAfter(std::string_view stream, size_t at) {
    RecordView r;
    for (int hops = 0; hops < 4 && readRecord(stream, at, r); ++hops, at = r.next) {
        if (r.type == kSharedFormula) {
            if (r.body.size() < 10) {
                return {};
            }
            const size_t count = u16(r.body, 8);
            return 10 + count <= r.body.size() ? std::string(r.body.substr(10, count)) : std::string();
        }
        if (r.type != kString && r.type != kArray && r.type != kTable) {
            break;
        }
    }
    return {};
}

// `budget` counts the records all sheets may still visit: sheets whose offsets point into one another cannot make
// the walk longer than two passes over the stream.
void readSheet(std::string_view stream, size_t offset, uint16_t sheet, std::vector<BiffCellValue>& out, size_t& budget,
               const std::vector<std::string>& sheetRefs) {
    RecordView r;
    if (!readRecord(stream, offset, r) || r.type != kBof) {
        return;
    }
    std::map<uint32_t, std::string> shared; // shared formulas' tokens by their first cell (row << 16 | column)
    for (size_t at = r.next; budget > 0 && readRecord(stream, at, r); at = r.next, --budget) {
        if (r.type == kEof || r.type == kBof) {
            return;
        }
        BiffCellValue cell;
        cell.sheet = sheet;
        if (r.type == kFormula && r.body.size() >= 20) {
            if (!formulaResult(stream, r, cell.value)) {
                continue;
            }
            // <FORMULA>: ..., token count at 20, tokens from 22.
            const size_t count = u16(r.body, 20);
            if (22 + count <= r.body.size()) {
                std::string_view tokens = r.body.substr(22, count);
                if (tokens.size() == 5 && tokens[0] == 0x01) {
                    // A cell of a shared formula: the tokens are those of the SHRFMLA record of its first cell.
                    const uint32_t anchor = (static_cast<uint32_t>(u16(tokens, 1)) << 16) | u16(tokens, 3);
                    auto it = shared.find(anchor);
                    if (it == shared.end()) {
                        it = shared.emplace(anchor, sharedTokensAfter(stream, r.next)).first;
                    }
                    cell.formula =
                        decodeBiffFormula(it->second, u16(r.body, 0), u16(r.body, 2), &sheetRefs).value_or("");
                } else {
                    cell.formula = decodeBiffFormula(tokens, -1, -1, &sheetRefs).value_or("");
                }
            }
        } else if (r.type == kBoolErr && r.body.size() >= 8) {
            const auto v = static_cast<uint8_t>(r.body[6]);
            if (r.body[7] == 0) {
                cell.value = Value::fromBoolean(v != 0);
            } else {
                ErrorCode code;
                if (!errorFromBiff(v, code)) {
                    continue;
                }
                cell.value = Value::fromError(code);
            }
        } else {
            continue;
        }
        cell.row = u16(r.body, 0);
        cell.col = u16(r.body, 2);
        out.push_back(std::move(cell));
    }
}

} // namespace

std::vector<BiffCellValue> readBiffValues(std::string_view stream, size_t& worksheetCount) {
    std::vector<BiffCellValue> out;
    worksheetCount = 0;
    RecordView r;
    if (!readRecord(stream, 0, r) || r.type != kBof || r.body.size() < 4) {
        return out;
    }
    const uint16_t version = u16(r.body, 0);
    if (version != 0x0600 && version != 0x0500) {
        return out;
    }
    std::vector<size_t> sheetOffsets;
    std::vector<std::string> allSheetNames; // every sheet, worksheets or not: EXTERNSHEET counts them all
    std::vector<bool> internalBooks;        // per SUPBOOK: the workbook itself
    std::vector<std::string> sheetRefs;     // per EXTERNSHEET entry
    for (size_t at = r.next; readRecord(stream, at, r); at = r.next) {
        if (r.type == kEof) {
            break;
        }
        // <BOUNDSHEET>: stream offset of the sheet's BOF, visibility, sheet type (0 = worksheet), name.
        if (r.type == kBoundSheet && r.body.size() >= 6) {
            if (r.body[5] == 0) {
                sheetOffsets.push_back(u32(r.body, 0));
            }
            allSheetNames.push_back(shortStringText(r.body.substr(6)));
        } else if (r.type == kSupBook) {
            // The workbook's own entry: the sheet count and the marker 0x0401.
            internalBooks.push_back(r.body.size() == 4 && u16(r.body, 2) == 0x0401);
        } else if (r.type == kExternSheet && r.body.size() >= 2) {
            const size_t count = u16(r.body, 0);
            for (size_t i = 0; i < count && 2 + 6 * (i + 1) <= r.body.size(); ++i) {
                const uint16_t book = u16(r.body, 2 + 6 * i);
                const uint16_t firstSheet = u16(r.body, 4 + 6 * i);
                const uint16_t lastSheet = u16(r.body, 6 + 6 * i);
                const bool usable = book < internalBooks.size() && internalBooks[book] && firstSheet == lastSheet &&
                                    firstSheet < allSheetNames.size();
                sheetRefs.push_back(usable ? sheetPrefixFor(allSheetNames[firstSheet]) : std::string());
            }
        }
    }
    worksheetCount = sheetOffsets.size();
    size_t budget = stream.size() / 2 + 16;
    for (size_t i = 0; i < sheetOffsets.size() && i < 0xFFFF; ++i) {
        readSheet(stream, sheetOffsets[i], static_cast<uint16_t>(i), out, budget, sheetRefs);
    }
    return out;
}

} // namespace spreadsheet::xls
