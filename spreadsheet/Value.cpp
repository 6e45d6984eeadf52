#include "spreadsheet/Value.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace spreadsheet {

namespace {
constexpr std::array<std::string_view, 7> kErrorTexts = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                                         "#NAME?", "#NUM!",   "#N/A"};

// "%.15g" output turned into the spreadsheet's spelling: "1E+20", "1.5E-07".
std::string numberText(double n) {
    if (std::isnan(n) || std::isinf(n)) {
        return "#NUM!";
    }
    if (n == 0) {
        return "0";
    }
    char buf[64];
    // As "%.15g" would write it, with a decimal point whatever the process locale.
    std::string s(buf, std::to_chars(buf, buf + sizeof buf, n, std::chars_format::general, 15).ptr);
    auto e = s.find('e');
    if (e == std::string::npos) {
        return s;
    }
    std::string mantissa = s.substr(0, e);
    char sign = s[e + 1];
    std::string digits = s.substr(e + 2);
    while (digits.size() > 2 && digits[0] == '0') {
        digits.erase(0, 1);
    }
    if (digits.size() < 2) {
        digits = "0" + digits;
    }
    return mantissa + "E" + sign + digits;
}
} // namespace

std::string_view errorText(ErrorCode code) {
    auto i = static_cast<size_t>(code);
    return i < kErrorTexts.size() ? kErrorTexts[i] : kErrorTexts[6];
}

bool parseErrorText(std::string_view text, ErrorCode& code) {
    for (size_t i = 0; i < kErrorTexts.size(); ++i) {
        if (kErrorTexts[i] == text) {
            code = static_cast<ErrorCode>(i);
            return true;
        }
    }
    return false;
}

std::string Value::toText() const {
    switch (kind) {
    case Kind::Empty:
        return {};
    case Kind::Number:
        return numberText(number);
    case Kind::Text:
        return text;
    case Kind::Boolean:
        return boolean ? "TRUE" : "FALSE";
    case Kind::Error:
        return std::string(errorText(error));
    }
    return {};
}

bool operator==(const Value& a, const Value& b) {
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
    case Value::Kind::Empty:
        return true;
    case Value::Kind::Number:
        return a.number == b.number;
    case Value::Kind::Text:
        return a.text == b.text;
    case Value::Kind::Boolean:
        return a.boolean == b.boolean;
    case Value::Kind::Error:
        return a.error == b.error;
    }
    return false;
}

} // namespace spreadsheet
