#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace spreadsheet {

enum class ErrorCode : uint8_t { Null, Div0, Value, Ref, Name, Num, NA };

// "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A".
std::string_view errorText(ErrorCode code);
// Parses one of the texts above (exact case); false when the text is none of them.
bool parseErrorText(std::string_view text, ErrorCode& code);

// The value of one cell as the automation model hands it out: a copy, independent of any workbook.
struct Value {
    enum class Kind : uint8_t { Empty, Number, Text, Boolean, Error };

    Kind kind = Kind::Empty;
    double number = 0;
    std::string text;
    bool boolean = false;
    ErrorCode error = ErrorCode::NA;

    static Value empty() { return {}; }
    static Value fromNumber(double n) {
        Value v;
        v.kind = Kind::Number;
        v.number = n;
        return v;
    }
    static Value fromText(std::string t) {
        Value v;
        v.kind = Kind::Text;
        v.text = std::move(t);
        return v;
    }
    static Value fromBoolean(bool b) {
        Value v;
        v.kind = Kind::Boolean;
        v.boolean = b;
        return v;
    }
    static Value fromError(ErrorCode e) {
        Value v;
        v.kind = Kind::Error;
        v.error = e;
        return v;
    }

    bool isEmpty() const { return kind == Kind::Empty; }
    // The value as the spreadsheet converts it to text: "" for empty, the shortest round-trip decimal for a
    // number ("0.1", "1E+20" style as the spreadsheet shows General), "TRUE"/"FALSE", the error text.
    std::string toText() const;

    friend bool operator==(const Value& a, const Value& b);
};

} // namespace spreadsheet
