/*
 * Turns a cell value into the text shown under a number format code. formatValue splits the code
 * into its sections, picks one by the kind and sign of the value, has tokenize separate literal
 * text from format characters, and passes the parts on to the date, fraction or plain number
 * writer. Numbers under General take a path of their own. Rounding works on 15 significant digits,
 * not on the raw binary value. The printf and strtod calls below need a decimal point, so
 * formatValue holds a CNumericLocale while it runs.
 */
#include "spreadsheet/NumberFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

namespace spreadsheet {

namespace {

// Compares byte by byte. The casts to unsigned char are needed because tolower is undefined for
// negative values other than EOF, which bytes of UTF-8 text could give.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// `at` must not exceed s.size(), as the subtraction is unsigned.
bool startsWithNoCase(std::string_view s, size_t at, std::string_view prefix) {
    return s.size() - at >= prefix.size() && equalsNoCase(s.substr(at, prefix.size()), prefix);
}

// Splits a format code into its ";" sections, leaving quoted text, escapes and brackets alone.
std::vector<std::string> splitSections(std::string_view code) {
    // Starts with one section, so even an empty code gives a result whose first element callers
    // may read.
    std::vector<std::string> out(1);
    for (size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (c == '"') {
            size_t j = code.find('"', i + 1);
            // An unclosed quote takes in the rest of the code, semicolons included.
            j = j == std::string_view::npos ? code.size() - 1 : j;
            out.back().append(code.substr(i, j - i + 1));
            i = j;
        } else if (c == '\\' && i + 1 < code.size()) {
            out.back().append(code.substr(i, 2));
            ++i;
        } else if (c == '[') {
            size_t j = code.find(']', i + 1);
            j = j == std::string_view::npos ? code.size() - 1 : j;
            out.back().append(code.substr(i, j - i + 1));
            i = j;
        } else if (c == ';') {
            // A semicolon at the end opens an empty section. "0;" therefore has two, and a
            // negative number under it shows as nothing.
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// A section as a list of parts: literal text, or the format characters between literals.
struct Part {
    bool literal;
    std::string text;
};

// Breaks a section into literal and format parts. Brackets: colours and conditions go, "[$¥-804]" leaves its
// currency text, "[h]" style elapsed-time parts stay as format parts.
std::vector<Part> tokenize(std::string_view s) {
    std::vector<Part> parts;
    // Neighbouring pieces of one sort are joined, so "#,##0.00" is one format part and a phrase
    // made of several literal characters can be searched for as a whole.
    auto lit = [&](std::string_view t) {
        if (!parts.empty() && parts.back().literal) {
            parts.back().text.append(t);
        } else {
            parts.push_back({true, std::string(t)});
        }
    };
    auto fmt = [&](char c) {
        if (!parts.empty() && !parts.back().literal) {
            parts.back().text += c;
        } else {
            parts.push_back({false, std::string(1, c)});
        }
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // Tested first because "/" is otherwise a literal and would split the marker into separate
        // parts.
        if (startsWithNoCase(s, i, "AM/PM") || startsWithNoCase(s, i, "A/P")) {
            size_t n = startsWithNoCase(s, i, "AM/PM") ? 5 : 3;
            for (size_t k = 0; k < n; ++k) {
                fmt(s[i + k]);
            }
            i += n - 1;
        } else if (c == '"') {
            size_t j = s.find('"', i + 1);
            if (j == std::string_view::npos) {
                j = s.size();
            }
            lit(s.substr(i + 1, j - i - 1));
            i = j;
        } else if (c == '\\' && i + 1 < s.size()) {
            // an escaped character; keep a whole UTF-8 sequence together
            size_t len = 1;
            auto u = static_cast<unsigned char>(s[i + 1]);
            // The lead byte tells how long the sequence is; the min below stops one cut short from
            // reading past the end.
            if (u >= 0xF0) {
                len = 4;
            } else if (u >= 0xE0) {
                len = 3;
            } else if (u >= 0xC0) {
                len = 2;
            }
            lit(s.substr(i + 1, std::min(len, s.size() - i - 1)));
            i += len;
        } else if (c == '[') {
            size_t j = s.find(']', i + 1);
            if (j == std::string_view::npos) {
                j = s.size();
            }
            std::string_view inner = s.substr(i + 1, j - i - 1);
            if (!inner.empty() && inner[0] == '$') {
                // The substring starts after the dollar, so its length is the position of "-" less
                // one. Without a "-", everything up to the bracket is the symbol.
                std::string_view sym = inner.substr(
                    1, inner.find('-') == std::string_view::npos ? std::string_view::npos : inner.find('-') - 1);
                lit(sym);
            } else if (!inner.empty() && (std::tolower(static_cast<unsigned char>(inner[0])) == 'h' ||
                                          std::tolower(static_cast<unsigned char>(inner[0])) == 'm' ||
                                          std::tolower(static_cast<unsigned char>(inner[0])) == 's')) {
                parts.push_back({false, "[" + std::string(inner) + "]"});
                // An empty literal closes the bracket part. Without it, fmt would append the
                // following format characters to "[h]".
                parts.push_back({true, ""});
            }
            i = j;
        } else if (c == '_' && i + 1 < s.size()) {
            lit(" "); // room for the next character
            ++i;
        } else if (c == '*' && i + 1 < s.size()) {
            ++i; // fill character: nothing to fill in plain text
        } else if (c == '0' || c == '#' || c == '?' || c == '.' || c == ',' || c == '%' || c == 'E' || c == 'e' ||
                   c == '@' || std::isalpha(static_cast<unsigned char>(c))) {
            // The sign is stored together with the E, since a "+" or "-" standing alone becomes a
            // literal and the exponent pattern would be lost.
            if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
                fmt(c);
                fmt(s[i + 1]);
                ++i;
            } else {
                fmt(c);
            }
        } else if (c == '/' || c == ':' || c == '-' || c == ' ' || c == '(' || c == ')' || c == '$' || c == '+') {
            lit(std::string_view(&s[i], 1));
        } else {
            lit(std::string_view(&s[i], 1));
        }
    }
    return parts;
}

// Works on the tokenized section, so letters in quotes do not count: 0"days" is not a date format.
// The letter e is not tested, as 0.00E+00 would then pass for a date.
bool sectionIsDate(std::string_view section) {
    for (const auto& p : tokenize(section)) {
        if (p.literal) {
            continue;
        }
        std::string lower;
        for (char c : p.text) {
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (lower.find("general") != std::string::npos) {
            continue;
        }
        if (lower.find_first_of("ymdhs") != std::string::npos || lower.find("aaa") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// --- General ---

std::string stripZeros(std::string s) {
    // Zeros are dropped only behind a decimal point: "1.50" becomes "1.5" and "2.00" becomes "2",
    // but "100" stays.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') {
            s.pop_back();
        }
        if (!s.empty() && s.back() == '.') {
            s.pop_back();
        }
    }
    return s;
}

// `expDigits` is the least width of the exponent; a longer one is written in full.
std::string scientific(double v, int decimals, int expDigits, bool stripMantissa) {
    if (v == 0) {
        std::string m = decimals > 0 ? "0." + std::string(static_cast<size_t>(decimals), '0') : "0";
        return (stripMantissa ? std::string("0") : m) + "E+" + std::string(static_cast<size_t>(expDigits), '0');
    }
    char buf[64];
    // printf's exponent is taken apart and rebuilt in the cell's style: 1234567 with 2 decimals
    // gives "1.23e+06", which becomes "1.23E+06".
    std::snprintf(buf, sizeof buf, "%.*e", decimals, v);
    std::string s = buf;
    auto e = s.find('e');
    std::string mant = s.substr(0, e);
    if (stripMantissa) {
        mant = stripZeros(mant);
    }
    int exp = std::atoi(s.c_str() + e + 1);
    std::string digits = std::to_string(std::abs(exp));
    while (static_cast<int>(digits.size()) < expDigits) {
        digits = "0" + digits;
    }
    return mant + (exp < 0 ? "E-" : "E+") + digits;
}

// Rounded to the 15 significant digits a cell keeps, so that 0.1+0.2 shows as 0.3 and 2.675 rounds up.
double to15(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return std::strtod(buf, nullptr);
}

// `a` (>= 0) with `decimals` places, rounded half away from zero on its 15 significant digits, as a cell
// shows it (printf would round 2.675 down, from its binary value).
std::string fixed(double a, int decimals) {
    // The bounds keep the sizes computed below from going negative or growing without limit.
    decimals = std::clamp(decimals, 0, 30);
    if (a == 0 || !(a < 1e300)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, a == 0 ? 0.0 : a);
        return buf;
    }
    char buf[64];
    // One digit before the point and 14 after make the 15 significant ones. For 2.675 with 2
    // decimals the digits are 2675 and zeros, `point` is 1, the digit at index 3 is 5, and 267
    // rounds up to 268, giving "2.68".
    std::snprintf(buf, sizeof buf, "%.14e", a);
    std::string mant;
    for (const char* p = buf; *p && *p != 'e'; ++p) {
        if (std::isdigit(static_cast<unsigned char>(*p))) {
            mant += *p;
        }
    }
    int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // digits of the number with the decimal point after position `point`
    int point = exp + 1;
    std::string digits = mant;
    // A value below 1 gets leading zeros, so that one digit stands before the point. 0.05 has
    // exponent -2 and `point` -1; two zeros go in front, the digits begin 005 and `point` becomes
    // 1.
    if (point <= 0) {
        digits = std::string(static_cast<size_t>(-point + 1), '0') + digits;
        point = 1;
    }
    // Makes sure that the digit deciding the rounding, one past the last place shown, exists.
    if (static_cast<int>(digits.size()) < point + decimals + 1) {
        digits.append(static_cast<size_t>(point + decimals + 1 - static_cast<int>(digits.size())), '0');
    }
    bool up = digits[static_cast<size_t>(point + decimals)] >= '5';
    digits.resize(static_cast<size_t>(point + decimals));
    // Carries through any nines. 9.99 with 1 decimal leaves 99, which turns to 00; the carry adds
    // a 1 in front and moves the point, giving "10.0".
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<size_t>(i)] == '9') {
                digits[static_cast<size_t>(i)] = '0';
            } else {
                ++digits[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0) {
            digits = "1" + digits;
            ++point;
        }
    }
    std::string ip = digits.substr(0, static_cast<size_t>(point));
    // Removes the padding zeros but leaves at least one digit before the point.
    size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "0" : ip.substr(nz);
    std::string out = ip;
    if (decimals > 0) {
        out += "." + digits.substr(static_cast<size_t>(point));
    }
    return out;
}

// Shows a number as General does, in at most 11 characters besides the minus sign, with trailing
// zeros dropped.
std::string generalNumber(double v) {
    if (std::isnan(v) || std::isinf(v)) {
        return "#NUM!";
    }
    if (v == 0) {
        return "0";
    }
    v = to15(v);
    double a = std::fabs(v);
    // Very large and very small values go to scientific form: 123456789012 shows as 1.23457E+11
    // and 0.00001234 as 1.234E-05.
    if (a >= 1e11 || a < 1e-4) {
        int exp = static_cast<int>(std::floor(std::log10(a)));
        // A three-digit exponent costs one decimal, which keeps the width at 11, as in
        // 1.2346E+100.
        int decimals = std::abs(exp) >= 100 ? 4 : 5;
        return scientific(v, decimals, 2, true);
    }
    // Ten digits in all are shared between the two sides of the point. 3.14159265358979 has one
    // before it, so nine decimals remain: 3.141592654.
    int intDigits = a >= 1 ? static_cast<int>(std::floor(std::log10(a))) + 1 : 1;
    int decimals = std::max(0, 10 - intDigits);
    std::string s = stripZeros(fixed(a, decimals));
    // 99999999999.9 gets no decimals and rounds to 100000000000, which has 12 characters, so it
    // shows as 1E+11.
    if (s.size() > 11) {
        return scientific(v, 5, 2, true); // rounding carried it past the width
    }
    if (s != "0" && v < 0) {
        s = "-" + s;
    }
    return s;
}

// --- dates ---

struct DateParts {
    // For serial 0 `day` is 0, so it must not be used as an index.
    int year, month, day, weekday; // weekday 0 = Sunday
    int hour, minute, second;
    double fraction; // of a second
};

bool serialToDate(double serial, DateParts& out) {
    // Written as a negated range test so that NaN is refused as well.
    if (!(serial >= 0 && serial < 2958466)) {
        return false;
    }
    double days = std::floor(serial);
    double secs = (serial - days) * 86400.0;
    // A time is a binary fraction of a day and may fall just short of a whole second; without the
    // small allowance, 12:30:00 could show as 12:29:59. When the allowance lifts the value,
    // `fraction` would be slightly negative, hence the max with 0 below.
    double whole = std::floor(secs + 1e-6);
    out.fraction = std::max(0.0, secs - whole);
    auto s = static_cast<long long>(whole);
    // The allowance can also complete the last second of the day, which then becomes midnight of
    // the next.
    if (s >= 86400) {
        s -= 86400;
        days += 1;
    }
    out.hour = static_cast<int>(s / 3600);
    out.minute = static_cast<int>(s / 60 % 60);
    out.second = static_cast<int>(s % 60);
    auto d = static_cast<long long>(days);
    out.weekday = static_cast<int>((d + 6) % 7); // serial 1 (1900-01-01) was a Sunday in this counting
    if (d == 60) {
        out.year = 1900;
        out.month = 2;
        out.day = 29; // the day the 1900 system counts although it never was
        return true;
    }
    if (d == 0) {
        out.year = 1900;
        out.month = 1;
        out.day = 0;
        return true;
    }
    // days since 1970-01-01 of the date: serial 25569 is 1970-01-01
    long long z = (d < 60 ? d + 1 : d) - 25569 + 719468;
    // Counts in 400-year eras of 146097 days, with years beginning in March so that a leap day
    // comes last. Serial 25569 gives z = 719468, era 4, doe 135080, yoe 369 and doy 306; mp is
    // then 10, which is January 1, and January and February add one to the year: 1970-01-01.
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    out.year = static_cast<int>(y + (out.month <= 2));
    return true;
}

constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};

std::string two(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Works in two passes: the first cuts the parts into tokens, the second writes them. The second
// needs the complete list, because the meaning of "m" depends on its neighbours.
std::string formatDate(double serial, const std::vector<Part>& parts) {
    DateParts d{};
    if (!serialToDate(serial, d)) {
        return "########";
    }
    // Expand format parts into single tokens (runs of one letter), literals kept.
    struct Tok {
        bool literal;
        std::string text; // literal text or lower-case token ("yyyy", "m", "am/pm", "[h]", ".00")
    };
    std::vector<Tok> toks;
    // Must be settled before an hour is written, since "h:mm AM/PM" names the marker after the
    // hour.
    bool twelveHour = false;
    for (const auto& p : parts) {
        if (p.literal) {
            toks.push_back({true, p.text});
            continue;
        }
        const std::string& t = p.text;
        for (size_t i = 0; i < t.size();) {
            if (t[i] == '[') {
                size_t j = t.find(']', i);
                j = j == std::string::npos ? t.size() - 1 : j;
                std::string lower;
                for (size_t k = i; k <= j; ++k) {
                    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(t[k])));
                }
                toks.push_back({false, lower});
                i = j + 1;
                continue;
            }
            if (startsWithNoCase(t, i, "AM/PM")) {
                toks.push_back({false, "am/pm"});
                twelveHour = true;
                i += 5;
                continue;
            }
            if (startsWithNoCase(t, i, "A/P")) {
                toks.push_back({false, "a/p"});
                twelveHour = true;
                i += 3;
                continue;
            }
            char c = static_cast<char>(std::tolower(static_cast<unsigned char>(t[i])));
            // A point takes the zeros behind it along, so ".00" becomes one token for fractions of
            // a second. Zeros without a point form a token that is written as it stands.
            if (c == '.' || c == '0') {
                size_t j = i + 1;
                while (j < t.size() && t[j] == '0') {
                    ++j;
                }
                toks.push_back({false, std::string(t.substr(i, j - i))});
                i = j;
                continue;
            }
            // A character with no meaning in dates is shown as itself.
            if (std::string_view("ymdhsea").find(c) == std::string_view::npos) {
                toks.push_back({true, std::string(1, t[i])});
                ++i;
                continue;
            }
            size_t j = i + 1;
            while (j < t.size() && std::tolower(static_cast<unsigned char>(t[j])) == c) {
                ++j;
            }
            toks.push_back({false, std::string(j - i, c == 'e' ? 'y' : c)});
            i = j;
        }
    }
    // 上午/下午 stands for AM/PM in Chinese date formats.
    for (auto& t : toks) {
        if (t.literal && t.text.find("上午/下午") != std::string::npos) {
            twelveHour = true;
        }
    }
    std::string out;
    for (size_t i = 0; i < toks.size(); ++i) {
        const Tok& t = toks[i];
        if (t.literal) {
            std::string text = t.text;
            auto pos = text.find("上午/下午");
            if (pos != std::string::npos) {
                text.replace(pos, std::string("上午/下午").size(), d.hour < 12 ? "上午" : "下午");
            }
            out += text;
            continue;
        }
        const std::string& s = t.text;
        char c = s[0];
        if (c == 'y') {
            out += s.size() <= 2 ? two(d.year % 100) : std::to_string(d.year);
        } else if (c == 'm') {
            // Minutes when it follows an hour or comes before seconds.
            bool minutes = false;
            // Only the nearest format token on each side counts; literals such as ":" are skipped.
            // In "h:mm" the hour before decides, in "mm:ss" the seconds after, and in "yyyy-mm-dd"
            // neither applies, so it is the month.
            for (size_t k = i; k-- > 0;) {
                if (!toks[k].literal) {
                    minutes = toks[k].text[0] == 'h' || toks[k].text.rfind("[h", 0) == 0;
                    break;
                }
            }
            for (size_t k = i + 1; !minutes && k < toks.size(); ++k) {
                if (!toks[k].literal) {
                    minutes = toks[k].text[0] == 's' || toks[k].text.rfind("[s", 0) == 0;
                    break;
                }
            }
            // Three or more letters mean a month name even next to an hour.
            if (minutes && s.size() <= 2) {
                out += s.size() == 2 ? two(d.minute) : std::to_string(d.minute);
            } else if (s.size() == 1) {
                out += std::to_string(d.month);
            } else if (s.size() == 2) {
                out += two(d.month);
            } else if (s.size() == 3) {
                out += std::string(kMonths[static_cast<size_t>(d.month - 1)]).substr(0, 3);
            } else if (s.size() == 5) {
                out += kMonths[static_cast<size_t>(d.month - 1)][0];
            } else {
                out += kMonths[static_cast<size_t>(d.month - 1)];
            }
        } else if (c == 'd') {
            if (s.size() == 1) {
                out += std::to_string(d.day);
            } else if (s.size() == 2) {
                out += two(d.day);
            } else if (s.size() == 3) {
                out += std::string(kDays[static_cast<size_t>(d.weekday)]).substr(0, 3);
            } else {
                out += kDays[static_cast<size_t>(d.weekday)];
            }
        } else if (c == 'h') {
            int h = d.hour;
            if (twelveHour) {
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                h = h % 12 == 0 ? 12 : h % 12;
            }
            out += s.size() >= 2 ? two(h) : std::to_string(h);
        } else if (c == 's') {
            out += s.size() >= 2 ? two(d.second) : std::to_string(d.second);
        } else if (c == '[') {
            // Elapsed time counts from the whole serial, not from the time of day: 1.5 under "[h]"
            // is 36. The small addition before floor makes up for products that fall just short of
            // a whole number.
            double total = serial * 24;
            if (s[1] == 'm') {
                total = serial * 1440;
            } else if (s[1] == 's') {
                total = serial * 86400;
            }
            auto v = static_cast<long long>(std::floor(total + 1e-9));
            std::string num = std::to_string(v);
            // The letters without the two brackets give the least width, so "[hh]" pads to two
            // digits.
            size_t width = s.size() - 2;
            while (num.size() < width) {
                num = "0" + num;
            }
            out += num;
        } else if (c == '.') {
            size_t places = s.size() - 1;
            char buf[32];
            // printf writes a leading zero, which is cut off: a fraction of 0.25 under ".00" gives
            // ".25".
            std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(places), d.fraction);
            out += std::string(buf).substr(1);
        } else if (c == 'a' && s.size() >= 3 && s.find('/') == std::string::npos) {
            // Chinese weekday names: "aaa" the day's character, "aaaa" with 星期 before it
            static constexpr std::array<const char*, 7> kCn = {"日", "一", "二", "三", "四", "五", "六"};
            out += std::string(s.size() >= 4 ? "星期" : "") + kCn[static_cast<size_t>(d.weekday)];
        } else if (s == "am/pm") {
            out += d.hour < 12 ? "AM" : "PM";
        } else if (s == "a/p") {
            out += d.hour < 12 ? "A" : "P";
        } else {
            out += s;
        }
    }
    return out;
}

// --- numbers ---

std::string groupThousands(const std::string& digits) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[static_cast<size_t>(i)];
        // A comma follows each digit that has a multiple of three digits after it: 1234567 becomes
        // 1,234,567. The input must be bare digits, without sign or point.
        int left = n - i - 1;
        if (left > 0 && left % 3 == 0) {
            out += ',';
        }
    }
    return out;
}

// Returns the text without a minus sign and reports through `usedSign` whether one is due, so that
// the caller can put it before any literal. The shape is learned from all format parts together,
// and the finished number is then placed among the literals.
std::string formatNumberSection(double v, const std::vector<Part>& parts, bool& usedSign) {
    // Gather the format characters to learn the shape, then write literals in their places.
    std::string pattern;
    for (const auto& p : parts) {
        if (!p.literal) {
            pattern += p.text;
        }
    }
    std::string lowerPattern;
    for (char c : pattern) {
        lowerPattern += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // In this branch generalNumber writes its own minus, and `usedSign` keeps the value the caller
    // gave it.
    if (lowerPattern.find("general") != std::string::npos) {
        std::string out;
        for (const auto& p : parts) {
            if (p.literal) {
                out += p.text;
            } else {
                std::string lower;
                for (char c : p.text) {
                    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                auto pos = lower.find("general");
                out += p.text.substr(0, pos) + generalNumber(v) + p.text.substr(pos + 7);
            }
        }
        return out;
    }
    // Each percent sign multiplies by 100, so 0.5 under "0%" becomes 50 and shows as 50%.
    int percents = static_cast<int>(std::count(pattern.begin(), pattern.end(), '%'));
    for (int i = 0; i < percents; ++i) {
        v *= 100;
    }
    auto ePos = lowerPattern.find("e+");
    if (ePos == std::string::npos) {
        ePos = lowerPattern.find("e-");
    }
    std::string mantissa = ePos == std::string::npos ? pattern : pattern.substr(0, ePos);
    auto dot = mantissa.find('.');
    std::string intPat = dot == std::string::npos ? mantissa : mantissa.substr(0, dot);
    std::string decPat = dot == std::string::npos ? "" : mantissa.substr(dot + 1);
    auto isPh = [](char c) { return c == '0' || c == '#' || c == '?'; };
    // Zeros force a digit, while "#" and "?" only allow one. For "0.0##" decMin is 1 and decMax 3,
    // so 2.5 shows as 2.5 and 2.3456 as 2.346.
    int intZeros = static_cast<int>(std::count(intPat.begin(), intPat.end(), '0'));
    int intPh = static_cast<int>(std::count_if(intPat.begin(), intPat.end(), isPh));
    int decMin = static_cast<int>(std::count(decPat.begin(), decPat.end(), '0'));
    int decMax = static_cast<int>(std::count_if(decPat.begin(), decPat.end(), isPh));
    // Commas after the last integer placeholder divide by a thousand each; commas among them group.
    int scale = 0;
    {
        // Under "0," there is one such comma: 1234567 becomes 1234.567 and shows as 1235.
        size_t last = intPat.find_last_of("0#?");
        if (last != std::string::npos) {
            for (size_t i = last + 1; i < intPat.size() && intPat[i] == ','; ++i) {
                ++scale;
            }
        }
    }
    // Grouping needs a comma before the last integer placeholder; "0," alone has none there.
    bool grouping =
        intPat.find(',') != std::string::npos &&
        intPat.find(',') < (intPat.find_last_of("0#?") == std::string::npos ? 0 : intPat.find_last_of("0#?"));
    for (int i = 0; i < scale; ++i) {
        v /= 1000;
    }
    // Taken after scaling and before the sign is dropped by fabs.
    usedSign = v < 0;
    double a = std::fabs(to15(v));
    std::string numberText;
    if (ePos != std::string::npos) {
        std::string expPat = pattern.substr(ePos + 2);
        int expDigits = std::max(1, static_cast<int>(std::count_if(expPat.begin(), expPat.end(), isPh)));
        int exp = a == 0 ? 0 : static_cast<int>(std::floor(std::log10(a)));
        // Several integer placeholders with a "#" among them hold the exponent to multiples of
        // their count. Under "##0.0E+0" the step is 3: 12345 has exponent 4, which floors to 3,
        // and shows as 12.3E+3. Flooring also takes -2 to -3, so the mantissa does not drop below
        // 1.
        int step = intPh > 1 && intPat.find('#') != std::string::npos ? intPh : 1;
        exp = static_cast<int>(std::floor(static_cast<double>(exp) / step)) * step;
        double m = a == 0 ? 0 : a / std::pow(10.0, exp);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decMax, m);
        std::string ms = buf;
        // Rounding can push the mantissa out of its range. 9.999 under "0.00E+00" first gives
        // 10.00, so the exponent goes up by one step and the result is 1.00E+01.
        if (std::strtod(buf, nullptr) >= std::pow(10.0, step) && a != 0) {
            exp += step;
            std::snprintf(buf, sizeof buf, "%.*f", decMax, a / std::pow(10.0, exp));
            ms = buf;
        }
        // Decimals that only "#" or "?" allow are dropped when they are zero, and the point goes
        // with them if none is left.
        if (decMax > decMin) {
            while (static_cast<int>(ms.size() - ms.find('.') - 1) > decMin && ms.back() == '0') {
                ms.pop_back();
            }
            if (ms.back() == '.') {
                ms.pop_back();
            }
        }
        std::string ed = std::to_string(std::abs(exp));
        while (static_cast<int>(ed.size()) < expDigits) {
            ed = "0" + ed;
        }
        // "E+" shows the sign in either case, "E-" only when the exponent is negative.
        bool plus = lowerPattern[ePos + 1] == '+';
        numberText = ms + "E" + (exp < 0 ? "-" : plus ? "+" : "") + ed;
    } else {
        std::string s = fixed(a, decMax);
        std::string ip = s.substr(0, s.find('.'));
        std::string dp = s.find('.') == std::string::npos ? "" : s.substr(s.find('.') + 1);
        while (static_cast<int>(dp.size()) > decMin && !dp.empty() && dp.back() == '0') {
            dp.pop_back();
        }
        // Without a "0" before the point, a zero integer part is left out: 0.5 under "#.##" shows
        // as .5.
        if (ip == "0" && intZeros == 0) {
            ip.clear();
        }
        // Padding comes before grouping, so the added zeros get commas too: 7 under "0,000" shows
        // as 0,007.
        while (static_cast<int>(ip.size()) < intZeros) {
            ip = "0" + ip;
        }
        if (grouping) {
            ip = groupThousands(ip);
        }
        numberText = ip;
        // A point in the pattern is written even if no decimals are left: 5 under "0.##" shows as
        // "5.".
        if (dot != std::string::npos) {
            numberText += "." + dp;
        }
        if (ip.empty() && dp.empty() && dot == std::string::npos && intPh == 0) {
            numberText.clear();
        }
        if (usedSign && std::strtod(s.c_str(), nullptr) == 0) {
            usedSign = false; // -0.001 under "0" shows 0
        }
    }
    std::string out;
    bool placed = false;
    for (const auto& p : parts) {
        if (p.literal) {
            out += p.text;
            continue;
        }
        for (char c : p.text) {
            if (c == '%') {
                out += '%';
            } else if ((isPh(c) || c == '.' || c == ',' || c == 'E' || c == 'e' || c == '+' || c == '-') && !placed) {
                // The complete number goes in at the first placeholder; those after it add
                // nothing.
                out += numberText;
                placed = true;
            } else if (c == '@') {
                out += generalNumber(v);
            }
        }
    }
    // A section made only of literals has no placeholders, so its text stands alone without the
    // number.
    if (!placed && intPh + decMax > 0) {
        out += numberText;
    }
    return out;
}

// "# ?/?", "?/4" and the like: true when the section writes a fraction.
bool isFraction(std::string_view section) {
    // Quoted text is left out first, so a slash inside quotes does not count.
    std::string raw;
    for (size_t i = 0; i < section.size(); ++i) {
        if (section[i] == '"') {
            size_t j = section.find('"', i + 1);
            i = j == std::string_view::npos ? section.size() : j;
            continue;
        }
        raw += section[i];
    }
    // The slash needs a placeholder right before it and a digit or placeholder right after it.
    // "m/d" fails on the first test. The position checks come before the two index reads they
    // protect.
    auto slash = raw.find('/');
    return slash != std::string::npos && slash > 0 && slash + 1 < raw.size() &&
           std::string_view("?#0").find(raw[slash - 1]) != std::string_view::npos &&
           (std::isdigit(static_cast<unsigned char>(raw[slash + 1])) ||
            std::string_view("?#").find(raw[slash + 1]) != std::string_view::npos);
}

// Writes `v` as a fraction, with a whole number in front if the pattern has room for one, and puts
// in its own minus sign.
std::string formatFraction(double v, std::string_view section) {
    std::string raw;
    for (size_t i = 0; i < section.size(); ++i) {
        if (section[i] == '"') {
            size_t j = section.find('"', i + 1);
            i = j == std::string_view::npos ? section.size() : j;
            continue;
        }
        raw += section[i];
    }
    auto slash = raw.find('/');
    std::string left = raw.substr(0, slash);
    std::string right = raw.substr(slash + 1);
    int fixedDen = 0;
    int denDigits = 0;
    for (char c : right) {
        if (std::isdigit(static_cast<unsigned char>(c)) && denDigits == 0) {
            fixedDen = fixedDen * 10 + (c - '0');
            if (fixedDen > 100000) {
                break;
            }
        } else if ((c == '?' || c == '#' || c == '0') && fixedDen == 0) {
            ++denDigits;
        } else {
            break;
        }
    }
    // A placeholder group before the numerator's makes a mixed number.
    size_t numStart = left.find_last_not_of("?#0");
    bool mixed =
        numStart != std::string::npos && left.substr(0, numStart + 1).find_first_of("?#0") != std::string::npos;
    bool negative = v < 0;
    double a = std::fabs(v);
    double whole = mixed ? std::floor(a) : 0;
    double frac = a - whole;
    // At most four digits count, which limits the search below to 9999 denominators.
    int maxDen = fixedDen > 0 ? fixedDen : static_cast<int>(std::pow(10, std::clamp(denDigits, 1, 4))) - 1;
    long long bestNum = 0;
    int bestDen = 1;
    if (fixedDen > 0) {
        bestDen = fixedDen;
        bestNum = std::llround(frac * fixedDen);
    } else {
        // Tries the denominators in rising order and takes one only if it is clearly closer. Equal
        // values therefore keep the smallest: 0.5 stays 1/2 and does not become 2/4.
        double bestErr = 2;
        for (int d = 1; d <= maxDen; ++d) {
            long long n = std::llround(frac * d);
            double err = std::fabs(frac - static_cast<double>(n) / d);
            if (err < bestErr - 1e-12) {
                bestErr = err;
                bestNum = n;
                bestDen = d;
            }
        }
    }
    // A remainder that rounds to a full unit moves into the whole part: 1.99 under "# ?/?" finds
    // 1/1 and shows as 2.
    if (mixed && bestNum == bestDen) {
        whole += 1;
        bestNum = 0;
    }
    // No minus when everything has rounded to zero.
    std::string out = negative && (whole > 0 || bestNum > 0) ? "-" : "";
    if (mixed && whole > 0) {
        out += fixed(whole, 0);
        if (bestNum > 0) {
            out += " ";
        }
    }
    if (bestNum > 0 || !mixed || whole == 0) {
        if (!(mixed && whole > 0 && bestNum == 0)) {
            out += std::to_string(bestNum) + "/" + std::to_string(bestDen);
        }
    }
    return out;
}

} // namespace

namespace {
// Puts the calling thread in the C locale while it lives: the formatter's printf and strtod calls then read and
// write a decimal point whatever locale the process runs in (a desktop session sets its own).
class CNumericLocale {
public:
    // uselocale acts on the calling thread alone, so other threads keep their own settings.
    CNumericLocale() {
        // Made once, on first use, and kept for the life of the process, as any thread may have it
        // in use. If it cannot be made, m_old stays null and neither constructor nor destructor
        // changes the locale.
        static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
        m_old = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    }
    ~CNumericLocale() {
        if (m_old) {
            uselocale(m_old);
        }
    }
    // A copy would restore the old locale a second time, perhaps while another object still relies
    // on the C one.
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t m_old;
};
} // namespace

// Only text and numbers look at the format code; the other kinds have one fixed form.
std::string formatValue(const Value& value, std::string_view code) {
    // Must be a named object: it has to live until the function returns, so that it covers all the
    // writers called below.
    CNumericLocale cLocale;
    switch (value.kind) {
    case Value::Kind::Empty:
        return {};
    case Value::Kind::Boolean:
        return value.boolean ? "TRUE" : "FALSE";
    case Value::Kind::Error:
        return std::string(errorText(value.error));
    case Value::Kind::Text: {
        std::vector<std::string> sections = splitSections(code);
        std::string section;
        // Text uses the fourth section, or a lone section that contains "@"; in other cases it is
        // shown unchanged. Under 0;0;0;"Item: "@ the text x shows as Item: x.
        if (sections.size() >= 4) {
            section = sections[3];
        } else if (sections.size() == 1 && sections[0].find('@') != std::string::npos) {
            section = sections[0];
        } else {
            return value.text;
        }
        std::string out;
        for (const auto& p : tokenize(section)) {
            if (p.literal) {
                out += p.text;
            } else {
                // Format characters other than "@" write nothing for text.
                for (char c : p.text) {
                    if (c == '@') {
                        out += value.text;
                    }
                }
            }
        }
        return out;
    }
    case Value::Kind::Number:
        break;
    }
    double v = value.number;
    if (std::isnan(v) || std::isinf(v)) {
        return "#NUM!";
    }
    if (code.empty() || equalsNoCase(code, "General")) {
        return generalNumber(v);
    }
    std::vector<std::string> sections = splitSections(code);
    // With just one section it serves all numbers, and a minus is added for negative ones.
    std::string section = sections[0];
    bool absolute = false;
    // A section meant for negative numbers shows the sign in its own way, so it is given the
    // absolute value: -1234 under "#,##0 ;(#,##0)" shows as (1,234).
    if (sections.size() >= 3 && v == 0) {
        section = sections[2];
    } else if (sections.size() >= 2 && v < 0) {
        section = sections[1];
        absolute = true;
    }
    if (section.find('@') != std::string::npos && section.find_first_of("0#?") == std::string::npos) {
        return generalNumber(v); // a text format shows numbers as they are
    }
    std::vector<Part> parts = tokenize(section);
    if (sectionIsDate(section)) {
        // Dates have no negative serials. The test uses `v` itself, so a section of its own for
        // negative numbers makes no difference.
        if (v < 0) {
            return "########";
        }
        return formatDate(v, parts);
    }
    if (isFraction(section)) {
        return formatFraction(absolute ? std::fabs(v) : v, section);
    }
    bool negative = false;
    std::string text = formatNumberSection(absolute ? std::fabs(v) : v, parts, negative);
    // The minus goes before the literals: -5 under "$0" shows as -$5.
    if (negative && !absolute) {
        text = "-" + text;
    }
    return text;
}

// The first section alone decides, whatever the later ones hold. An empty code counts as General,
// as it does in formatValue.
bool isDateFormat(std::string_view code) {
    if (code.empty() || equalsNoCase(code, "General")) {
        return false;
    }
    return sectionIsDate(splitSections(code)[0]);
}

// The views point at string literals, so they stay valid for the life of the program.
std::string_view builtinNumberFormat(int id) {
    switch (id) {
    case 0:
        return "General";
    case 1:
        return "0";
    case 2:
        return "0.00";
    case 3:
        return "#,##0";
    case 4:
        return "#,##0.00";
    case 9:
        return "0%";
    case 10:
        return "0.00%";
    case 11:
        return "0.00E+00";
    case 12:
        return "# ?/?";
    case 13:
        return "# ?\?/??";
    case 14:
        return "m/d/yyyy";
    case 15:
        return "d-mmm-yy";
    case 16:
        return "d-mmm";
    case 17:
        return "mmm-yy";
    case 18:
        return "h:mm AM/PM";
    case 19:
        return "h:mm:ss AM/PM";
    case 20:
        return "h:mm";
    case 21:
        return "h:mm:ss";
    case 22:
        return "m/d/yyyy h:mm";
    // The East Asian ids, as a Chinese (PRC) installation defines them.
    case 27:
    case 36:
    case 50:
    case 52:
    case 57:
        return "yyyy\"年\"m\"月\"";
    case 28:
    case 29:
    case 51:
    case 53:
    case 54:
    case 58:
        return "m\"月\"d\"日\"";
    case 30:
        return "m-d-yy";
    case 31:
        return "yyyy\"年\"m\"月\"d\"日\"";
    case 32:
        return "h\"时\"mm\"分\"";
    case 33:
        return "h\"时\"mm\"分\"ss\"秒\"";
    case 34:
    case 55:
        return "上午/下午h\"时\"mm\"分\"";
    case 35:
    case 56:
        return "上午/下午h\"时\"mm\"分\"ss\"秒\"";
    case 37:
        return "#,##0 ;(#,##0)";
    case 38:
        return "#,##0 ;[Red](#,##0)";
    case 39:
        return "#,##0.00;(#,##0.00)";
    case 40:
        return "#,##0.00;[Red](#,##0.00)";
    case 45:
        return "mm:ss";
    case 46:
        return "[h]:mm:ss";
    case 47:
        return "mmss.0";
    case 48:
        return "##0.0E+0";
    case 49:
        return "@";
    // An unknown id gives an empty code, which formatValue shows as General.
    default:
        return {};
    }
}

} // namespace spreadsheet
