// Checks the number text functions against independent answers on arbitrary input:
//  - parseFloat / parseInt / parseBool accept exactly the documented syntax, agree with the C
//    library's strtof on the value, and leave the output alone when they refuse;
//  - formatFloat writes what "%.7G" writes, and every formatted number reads back;
//  - the fixed patterns read back within half a unit of their last place.
// Any disagreement prints both sides and aborts, which libFuzzer reports as a crash.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "platform/number_text.hpp"

namespace {

// The explicit length in "%.*s" is needed because a string_view carries no terminator; an embedded
// zero byte still ends the printed text early. Callers count on this not returning: after a failed
// check they go on as if the condition held.
[[noreturn]] void fail(const char* what, std::string_view input, const std::string& detail) {
    std::fprintf(stderr, "number_text: %s\n  input: \"%.*s\"\n  %s\n", what,
                 static_cast<int>(input.size()), input.data(), detail.c_str());
    std::abort();
}

// The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
// Comparing characters directly keeps the answer free of the locale and of negative char values,
// which isspace would not accept.
bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Text made of blanks alone ends as an empty view, which the callers' syntax tests then class as
// no number and no word.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only s is folded, and only its ASCII letters, so lowerWord must be passed in lower case or
// nothing with letters can match.
bool equalsNoCase(std::string_view s, std::string_view lowerWord) {
    if (s.size() != lowerWord.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerWord[i]) return false;
    }
    return true;
}

// The decimal syntax, written out on its own: sign? (digits "."? digits? | "." digits)
// (("e"|"E") sign? digits)?
bool isDecimalSyntax(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mantissaDigits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "", "+" and
    // "." are refused here.
    if (mantissaDigits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++exponentDigits;
        }
        // Once an "e" has been read it must lead to a digit, so "1e" and "1e+" are refused rather
        // than read as 1.
        if (exponentDigits == 0) return false;
    }
    // Anything left over makes the text invalid: for "1.5x" the scan stops at index 3 of 4.
    return i == s.size();
}

// Nine significant digits are enough to tell any two floats apart, and the raw bits also show the
// sign of a zero and which NaN it is.
std::string describe(float f) {
    char buffer[64];
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    std::snprintf(buffer, sizeof buffer, "%.9g (bits 0x%08x)", static_cast<double>(f), bits);
    return buffer;
}

// Compares bytes because == would call a NaN different from itself and would treat 0 and -0 as
// equal.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Planted in the output before a parse, so that a refusal which still wrote something shows up as
// changed bits.
constexpr float sentinel = 1234.5f;

// Sorts the input into infinity word, NaN word, invalid syntax, overflow, normal value and tiny
// value, in that order. Each class has its own expectation and returns, so a later test can assume
// that the earlier ones did not apply.
void checkParseFloat(std::string_view input) {
    float out = sentinel;
    const bool ok = nw::parseFloat(input, out);
    if (!ok && !sameBits(out, sentinel))
        fail("parseFloat changed its output on refusal", input, "");

    // parseFloat got the raw input while the reference works on trimmed text, so the parser has to
    // skip the surrounding blanks by itself.
    const std::string_view text = trim(input);
    std::string_view unsignedPart = text;
    bool negative = false;
    if (!unsignedPart.empty() && (unsignedPart.front() == '+' || unsignedPart.front() == '-')) {
        negative = unsignedPart.front() == '-';
        unsignedPart.remove_prefix(1);
    }
    // Only the full word counts. "-Infinity" must give an infinity with the sign bit set, whereas
    // "inf" falls through to the syntax test and must be refused.
    if (equalsNoCase(unsignedPart, "infinity")) {
        if (!ok || !std::isinf(out) || std::signbit(out) != negative)
            fail("parseFloat: infinity word", input, describe(out));
        return;
    }
    // A sign before the word is accepted, but the sign of the resulting NaN is not compared.
    if (equalsNoCase(unsignedPart, "nan")) {
        if (!ok || !std::isnan(out)) fail("parseFloat: NaN word", input, describe(out));
        return;
    }
    // This must come before strtof, which also takes forms outside the decimal syntax: "0x10" has
    // to be refused, not compared as 16.
    if (!isDecimalSyntax(text)) {
        if (ok) fail("parseFloat accepted text outside the syntax", input, describe(out));
        return;
    }

    // strtof needs a terminated string, which a view into the fuzzer's bytes does not provide.
    const std::string copy(text);
    const float expected = std::strtof(copy.c_str(), nullptr);
    // strtof answers overflow with infinity. Infinity words have already returned, so an infinite
    // result here means digits that are too large, such as "1e39", and the parser must refuse
    // them.
    if (std::isinf(expected)) {
        if (ok) fail("parseFloat accepted a value beyond the float range", input, describe(out));
        return;
    }
    if (!ok) fail("parseFloat refused a valid number", input, "strtof: " + describe(expected));
    // From the smallest normal float upwards the bits must match exactly, so an error in the last
    // place is reported. Zero itself falls to the branch below.
    if (std::fabs(expected) >= std::numeric_limits<float>::min()) {
        if (!sameBits(out, expected))
            fail("parseFloat disagrees with strtof", input,
                 "got " + describe(out) + ", strtof " + describe(expected));
        return;
    }
    // Below the normal range the value may read as zero; either way the sign is kept.
    const bool zeroOfSameSign = out == 0.0f && std::signbit(out) == std::signbit(expected);
    // For "-1e-40" both -0 and the exact subnormal pass, but +0 does not; "-0" must likewise keep
    // its sign.
    if (!zeroOfSameSign && !sameBits(out, expected))
        fail("parseFloat: tiny value", input,
             "got " + describe(out) + ", strtof " + describe(expected));
}

void checkParseInt(std::string_view input) {
    std::int32_t out = 123456;
    const bool ok = nw::parseInt(input, out);
    if (!ok && out != 123456) fail("parseInt changed its output on refusal", input, "");

    std::string_view text = trim(input);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Starting from "not empty" makes a blank input and a lone sign count as invalid, since the
    // loop below would find no bad character in them.
    bool digitsOnly = !text.empty();
    for (char c : text)
        digitsOnly = digitsOnly && isDigit(c);
    if (!digitsOnly) {
        if (ok) fail("parseInt accepted text outside the syntax", input, std::to_string(out));
        return;
    }
    // Leading zeros would spoil the length test below: "00000000042" has eleven characters but is
    // only 42. One digit is kept so that "000" becomes "0".
    while (text.size() > 1 && text.front() == '0')
        text.remove_prefix(1);
    // Eleven digits or more is out of range whatever they are; fewer fit in an int64.
    bool inRange = text.size() <= 10;
    std::int64_t value = 0;
    if (inRange) {
        for (char c : text)
            value = value * 10 + (c - '0');
        // The sign is applied before the range test because the range is uneven: "-2147483648"
        // must be accepted and "2147483648" refused.
        if (negative) value = -value;
        inRange = value >= std::numeric_limits<std::int32_t>::min() &&
                  value <= std::numeric_limits<std::int32_t>::max();
    }
    if (ok != inRange || (ok && out != value))
        fail("parseInt disagrees", input,
             "got " + std::string(ok ? std::to_string(out) : "refusal") + ", expected " +
                 (inRange ? std::to_string(value) : "refusal"));
}

// The output starts as true, so a refusal that cleared it is caught by the last part of the
// condition.
void checkParseBool(std::string_view input) {
    bool out = true;
    const bool ok = nw::parseBool(input, out);
    const std::string_view text = trim(input);
    const bool isTrue = equalsNoCase(text, "true");
    const bool isFalse = equalsNoCase(text, "false");
    if (ok != (isTrue || isFalse) || (ok && out != isTrue) || (!ok && !out))
        fail("parseBool disagrees", input, ok ? (out ? "got true" : "got false") : "refused");
}

void checkFormatFloat(float value, std::string_view input) {
    const std::string text = nw::formatFloat(value);
    float back = sentinel;
    if (!nw::parseFloat(text, back))
        fail("formatFloat wrote text that does not read back", input, text);
    // NaN and infinity are settled before the printf comparison, because "%.7G" spells them NAN
    // and INF.
    if (std::isnan(value)) {
        if (text != "NaN" || !std::isnan(back)) fail("formatFloat of NaN", input, text);
        return;
    }
    if (std::isinf(value)) {
        if (text != (value < 0 ? "-Infinity" : "Infinity") || !sameBits(back, value))
            fail("formatFloat of infinity", input, text);
        return;
    }
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.7G", static_cast<double>(value));
    if (text != expected)
        fail("formatFloat differs from %.7G", input,
             describe(value) + " gave \"" + text + "\", printf \"" + expected + "\"");
    // The value read back is not compared with the original, since seven digits do not identify a
    // float. 16777216 is written as 1.677722E+07 and reads back as 16777220; what must hold is
    // that this gives the same text again.
    if (nw::formatFloat(back) != text)
        fail("formatFloat is not stable across a round trip", input,
             text + " read back as " + describe(back));
}

void checkFormatFixed(float value, std::string_view input) {
    if (!std::isfinite(value)) return;
    const std::string texts[3] = {nw::formatFixed0(value), nw::formatFixed1(value),
                                  nw::formatFixed2(value)};
    // The index into texts is also the number of decimals that the text must show.
    for (int decimals = 0; decimals < 3; ++decimals) {
        const std::string& text = texts[decimals];
        // Shape: "-"? digits ("." exactly `decimals` digits)?, no leading zeros.
        std::size_t i = text.starts_with('-') ? 1 : 0;
        const std::size_t intStart = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        const std::size_t intDigits = i - intStart;
        bool shapeOk = intDigits > 0 && (intDigits == 1 || text[intStart] != '0');
        if (decimals > 0) {
            shapeOk = shapeOk && i < text.size() && text[i] == '.';
            // Steps on even when the point is missing. The index may then pass the end, but the
            // bounds test in the loop stops it and shapeOk is already false.
            ++i;
            std::size_t fracDigits = 0;
            while (i < text.size() && isDigit(text[i])) {
                ++i;
                ++fracDigits;
            }
            shapeOk = shapeOk && fracDigits == static_cast<std::size_t>(decimals);
        }
        shapeOk = shapeOk && i == text.size();
        if (!shapeOk)
            fail("fixed pattern has the wrong shape", input, describe(value) + ": " + text);

        float back = sentinel;
        if (!nw::parseFloat(text, back)) fail("fixed pattern does not read back", input, text);
        // Half a unit of the last place, plus the seven-digit view of the value and the float
        // rounding of what is read back.
        const double halfUnit = 0.5 * std::pow(10.0, -decimals);
        // The allowance grows with the number, to about 2 at one million. Ties may go either way:
        // 2.5 without decimals passes as "2" or as "3".
        const double slack = 1e-6 * (std::fabs(static_cast<double>(value)) + std::fabs(back));
        const double error = std::fabs(static_cast<double>(back) - static_cast<double>(value));
        if (error > halfUnit * (1 + 1e-6) + slack)
            fail("fixed pattern is off by more than half a unit", input,
                 describe(value) + " gave " + text);
        const bool negativeSign = text.starts_with('-');
        const bool roundedToZero = back == 0.0f;
        // A value that rounds to zero must lose its minus sign: -0.3 without decimals has to be
        // "0", not "-0".
        if (negativeSign != (value < 0 && !roundedToZero))
            fail("fixed pattern sign", input, describe(value) + " gave " + text);
    }
}

void checkFormatInt(std::int32_t value, std::string_view input) {
    const std::string text = nw::formatInt(value);
    std::int32_t back = 0;
    if (text != std::to_string(value) || !nw::parseInt(text, back) || back != value)
        fail("formatInt round trip", input, std::to_string(value) + " gave " + text);
    // Starts as the opposite of the expected answer, so a parse that reports success without
    // writing is caught as well.
    bool flag = !(value & 1);
    if (!nw::parseBool(nw::formatBool(value & 1), flag) || flag != static_cast<bool>(value & 1))
        fail("formatBool round trip", input, nw::formatBool(value & 1));
}

}  // namespace

// Views the input in place and returns 0 after every check has passed; a failed check aborts
// instead.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkParseFloat(input);
    checkParseInt(input);
    checkParseBool(input);

    // The first four bytes also serve as the bit pattern of a float and of an int.
    if (size >= 4) {
        // The bytes are copied because data need not be aligned for a float. Arbitrary patterns
        // also reach NaNs, infinities, subnormals and -0.
        float value = 0.0f;
        std::int32_t integer = 0;
        std::memcpy(&value, data, sizeof value);
        std::memcpy(&integer, data, sizeof integer);
        checkFormatFloat(value, input);
        checkFormatFixed(value, input);
        checkFormatInt(integer, input);
    }
    return 0;
}
