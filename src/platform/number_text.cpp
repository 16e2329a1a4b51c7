#include "platform/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <system_error>

namespace nw {
namespace {

// The blanks accepted around a number: the ASCII white space characters.
bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lowerAscii(text[i]) != lowerWord[i]) return false;
    }
    return true;
}

// Words for the values that have no digits; the parser reads them back.
const char* nonFiniteWord(float value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// Seven significant decimal digits of a finite, non-zero magnitude: value = d0.d1...d6 * 10^exp10.
struct SevenDigits {
    std::array<char, 7> digits{};
    int exp10 = 0;
};

SevenDigits sevenDigitsOf(float magnitude) {
    // Scientific form with 6 decimals is always "d.dddddde[+-]XX"; the rounding to seven digits
    // is done by to_chars on the exact binary value, as the general format does.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::scientific, 6);
    SevenDigits out;
    out.digits[0] = buffer[0];
    for (int i = 1; i < 7; ++i)
        out.digits[static_cast<std::size_t>(i)] = buffer[static_cast<std::size_t>(i + 1)];
    int exponent = 0;
    std::from_chars(buffer.data() + 10, result.ptr, exponent);
    out.exp10 = buffer[9] == '-' ? -exponent : exponent;
    return out;
}

// Rounds half away from zero to `decimals` places. The value is taken at the seven significant
// digits a float carries reliably, so 0.005f (stored as 0.00499999989) shows as "0.01", as the
// user who typed 0.005 expects.
std::string formatFixed(float value, int decimals) {
    if (!std::isfinite(value)) return nonFiniteWord(value);
    const float magnitude = std::fabs(value);
    // `units` holds the rounded magnitude as an integer count of 10^-decimals, in decimal digits.
    std::string units;
    if (magnitude != 0.0f) {
        const SevenDigits seven = sevenDigitsOf(magnitude);
        // Digits whose place value is at least 10^-decimals are kept.
        const int keep = seven.exp10 + decimals + 1;
        if (keep >= 7) {
            units.assign(seven.digits.begin(), seven.digits.end());
            units.append(static_cast<std::size_t>(keep - 7), '0');
        } else if (keep >= 0) {
            units.assign(seven.digits.begin(), seven.digits.begin() + keep);
            if (seven.digits[static_cast<std::size_t>(keep)] >= '5') {
                // Carry the round-up through trailing nines.
                std::size_t i = units.size();
                while (i > 0 && units[i - 1] == '9')
                    units[--i] = '0';
                if (i == 0) {
                    units.insert(units.begin(), '1');
                } else {
                    ++units[i - 1];
                }
            }
        }
        // keep < 0: the magnitude is below a tenth of the last place and rounds to zero.
    }
    const std::size_t first = units.find_first_not_of('0');
    const bool zero = first == std::string::npos;
    units = zero ? std::string("0") : units.substr(first);

    const auto width = static_cast<std::size_t>(decimals) + 1;
    if (units.size() < width) units.insert(0, width - units.size(), '0');
    if (decimals > 0) units.insert(units.size() - static_cast<std::size_t>(decimals), 1, '.');
    if (value < 0 && !zero) units.insert(units.begin(), '-');
    return units;
}

}  // namespace

std::string formatFloat(float value) {
    if (!std::isfinite(value)) return nonFiniteWord(value);
    // to_chars does not look at the locale; its general form with precision 7 is the C "%.7G"
    // layout (trailing zeros dropped, two-digit exponent) except for the letter case.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, 7);
    std::string text(buffer.data(), result.ptr);
    for (char& c : text) {
        if (c == 'e') c = 'E';
    }
    return text;
}

std::string formatInt(std::int32_t value) {
    std::array<char, 16> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string formatBool(bool value) {
    return value ? "True" : "False";
}

std::string formatFixed0(float value) {
    return formatFixed(value, 0);
}
std::string formatFixed1(float value) {
    return formatFixed(value, 1);
}
std::string formatFixed2(float value) {
    return formatFixed(value, 2);
}

bool parseFloat(std::string_view text, float& out) {
    text = trimBlanks(text);
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::string_view unsignedPart = text.substr(pos);
    if (equalsIgnoringCase(unsignedPart, "infinity")) {
        out = negative ? -std::numeric_limits<float>::infinity()
                       : std::numeric_limits<float>::infinity();
        return true;
    }
    if (equalsIgnoringCase(unsignedPart, "nan")) {
        out = std::numeric_limits<float>::quiet_NaN();
        return true;
    }

    // Check the whole syntax here: from_chars alone would also take "inf", "nan(...)" and stop
    // quietly before trailing junk. Along the way estimate the decimal exponent of the first
    // significant digit, to tell an overflow from an underflow below.
    const std::size_t digitsStart = pos;
    int intDigits = 0;
    int fracDigits = 0;
    int firstSignificant = -1;  // index among all mantissa digits
    while (pos < text.size() && isDigit(text[pos])) {
        if (firstSignificant < 0 && text[pos] != '0') firstSignificant = intDigits;
        ++intDigits;
        ++pos;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && isDigit(text[pos])) {
            if (firstSignificant < 0 && text[pos] != '0') firstSignificant = intDigits + fracDigits;
            ++fracDigits;
            ++pos;
        }
    }
    if (intDigits + fracDigits == 0) return false;
    long exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            negativeExponent = text[pos] == '-';
            ++pos;
        }
        const std::size_t exponentStart = pos;
        while (pos < text.size() && isDigit(text[pos])) {
            // Saturate: any exponent this large is far outside the float range anyway.
            if (exponent < 100000) exponent = exponent * 10 + (text[pos] - '0');
            ++pos;
        }
        if (pos == exponentStart) return false;
        if (negativeExponent) exponent = -exponent;
    }
    if (pos != text.size()) return false;

    // from_chars takes a leading "-" but not "+".
    const char* begin = text.data() + (negative ? digitsStart - 1 : digitsStart);
    const char* end = text.data() + text.size();
    float value = 0.0f;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range means either beyond the largest float (rejected) or too small for the
        // smallest one (read as zero); the decimal exponent tells which.
        const long decimalExponent = exponent + (intDigits - 1 - firstSignificant);
        if (decimalExponent >= 0) return false;
        out = negative ? -0.0f : 0.0f;
        return true;
    }
    if (result.ec != std::errc() || result.ptr != end) return false;
    out = value;
    return true;
}

bool parseInt(std::string_view text, std::int32_t& out) {
    text = trimBlanks(text);
    // from_chars takes a leading "-" but not "+".
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    const std::size_t signLength = (!text.empty() && text.front() == '-') ? 1 : 0;
    if (text.size() == signLength) return false;
    for (std::size_t i = signLength; i < text.size(); ++i) {
        if (!isDigit(text[i])) return false;
    }
    std::int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool parseBool(std::string_view text, bool& out) {
    text = trimBlanks(text);
    if (equalsIgnoringCase(text, "true")) {
        out = true;
        return true;
    }
    if (equalsIgnoringCase(text, "false")) {
        out = false;
        return true;
    }
    return false;
}

}  // namespace nw
