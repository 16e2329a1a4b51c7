#pragma once
// Numbers and booleans as text, for the panels and the network document alike.
//
// Every number shown to the user or written to a file goes through these functions, so that a
// value reads back as it was written. The decimal separator is always "." whatever the process
// locale: a network written on one machine must read back on any other.

#include <cstdint>
#include <string>
#include <string_view>

namespace nw {

// General format with at most 7 significant digits and no trailing zeros: "30", "-5", "2.5",
// "0.3333333". Exponent form ("1E-05", "1.5E+07": uppercase E, a sign, at least two digits) when
// the decimal exponent is below -4 or at least 7. Negative zero gives "-0". Infinities and NaN give
// "Infinity", "-Infinity" and "NaN".
std::string formatFloat(float value);

std::string formatInt(std::int32_t value);

// "True" or "False".
std::string formatBool(bool value);

// Fixed patterns "0", "0.0" and "0.00": the value rounded half away from zero to 0, 1 or 2
// decimals, no thousands separator, and a "-" only when the rounded value is not zero.
std::string formatFixed0(float value);
std::string formatFixed1(float value);
std::string formatFixed2(float value);

// The parsers accept surrounding blanks (space, tab, CR, LF, VT, FF) and a leading "+" or "-".
// They return false for empty text, garbage and trailing junk, and leave `out` untouched then.
//
// Float syntax: digits with an optional "." (".5" and "5." are fine), an optional exponent
// "e"/"E" with optional sign, or one of the words "Infinity" and "NaN" (any letter case) that the
// formatter writes. A value beyond the float range is rejected rather than read as infinity, so a
// typo such as "1e99" cannot slip an infinite value into a neuron; a value too small for a float
// reads as zero of the same sign.
bool parseFloat(std::string_view text, float& out);

// Decimal digits only; a value outside the int32 range is rejected.
bool parseInt(std::string_view text, std::int32_t& out);

// "true" or "false" in any letter case.
bool parseBool(std::string_view text, bool& out);

}  // namespace nw
