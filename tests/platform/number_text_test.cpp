/*
 * Checks the conversion of floats, integers and booleans to text and back. Most tests walk a table
 * of literal inputs and expected results; the parsing ones load the output with a marker first, so
 * they can tell a written result from an untouched one. The random round trip joins both
 * directions and uses the C library's printf as an independent reference. That reference follows
 * the process locale, which the last test changes, so the locale has to be put back before other
 * tests run.
 */
#include "platform/number_text.hpp"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace nw {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Reference text for finite values only: printf writes infinities and NaN as INF and NAN, not the
// words formatFloat uses. Widening to double is exact, so the digits are those of the float
// itself.
std::string printfGeneral7(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
    return buffer;
}

// The exponent form starts below 0.0001 and at 10000000: 9999999 stays plain, while 12345678 is
// cut to seven digits as 1.234568E+07. Negative zero keeps its sign, NaN loses it.
TEST(FormatFloat, GeneralFormatWithSevenDigits) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.00001f, "1E-05"},
        {1.0f / 3.0f, "0.3333333"},
        {2.5f, "2.5"},
        {30.0f, "30"},
        {100.0f, "100"},
        {-5.0f, "-5"},
        {0.01f, "0.01"},
        {0.05f, "0.05"},
        {0.0001f, "0.0001"},
        {10000000.0f, "1E+07"},
        {15000000.0f, "1.5E+07"},
        {1234567.0f, "1234567"},
        {9999999.0f, "9999999"},
        {12345678.0f, "1.234568E+07"},
        {-0.000012345f, "-1.2345E-05"},
        {3.4028235e38f, "3.402823E+38"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
        {kNaN, "NaN"},
        {-kNaN, "NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFloat(c.value), c.text) << "value " << static_cast<double>(c.value);
    }
}

TEST(FormatIntAndBool, PlainDecimalAndWords) {
    EXPECT_EQ(formatInt(0), "0");
    EXPECT_EQ(formatInt(-5), "-5");
    // The minimum has no positive counterpart in 32 bits, so a formatter that negates first would
    // overflow here.
    EXPECT_EQ(formatInt(std::numeric_limits<std::int32_t>::min()), "-2147483648");
    EXPECT_EQ(formatInt(std::numeric_limits<std::int32_t>::max()), "2147483647");
    EXPECT_EQ(formatBool(true), "True");
    EXPECT_EQ(formatBool(false), "False");
}

// The expected texts follow from two roundings, first to seven significant digits, then to the
// asked decimals with halves going away from zero. 0.45f is stored slightly below 0.45, becomes
// 0.4500000 and so gives 0.5; 123456789 becomes 123456800. A negative value that rounds to zero
// drops its sign, unlike in formatFloat.
TEST(FormatFixed, RoundsHalfAwayFromZeroAtSevenDigits) {
    const struct {
        float value;
        const char* fixed0;
        const char* fixed1;
        const char* fixed2;
    } cases[] = {
        {0.0f, "0", "0.0", "0.00"},
        {-0.0f, "0", "0.0", "0.00"},
        // Stored as 0.00499999989: the user typed 0.005 and sees it rounded up.
        {0.005f, "0", "0.0", "0.01"},
        {-0.004f, "0", "0.0", "0.00"},
        {-0.005f, "0", "0.0", "-0.01"},
        {2.5f, "3", "2.5", "2.50"},
        {-2.5f, "-3", "-2.5", "-2.50"},
        {0.25f, "0", "0.3", "0.25"},
        {0.45f, "0", "0.5", "0.45"},
        {0.5f, "1", "0.5", "0.50"},
        {-0.4f, "0", "-0.4", "-0.40"},
        {9.995f, "10", "10.0", "10.00"},
        {999.95f, "1000", "1000.0", "999.95"},
        {1234.5f, "1235", "1234.5", "1234.50"},
        {1e-10f, "0", "0.0", "0.00"},
        {123456789.0f, "123456800", "123456800.0", "123456800.00"},
        {1e20f, "100000000000000000000", "100000000000000000000.0", "100000000000000000000.00"},
        {kInf, "Infinity", "Infinity", "Infinity"},
        {-kInf, "-Infinity", "-Infinity", "-Infinity"},
        {kNaN, "NaN", "NaN", "NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << static_cast<double>(c.value));
        EXPECT_EQ(formatFixed0(c.value), c.fixed0);
        EXPECT_EQ(formatFixed1(c.value), c.fixed1);
        EXPECT_EQ(formatFixed2(c.value), c.fixed2);
    }
}

TEST(ParseFloat, AcceptsBlanksSignsAndExponents) {
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"2.5", 2.5f},
        {"  2.5\t", 2.5f},
        {"\r\n30\n", 30.0f},
        {"+3", 3.0f},
        {"-0.5", -0.5f},
        {".5", 0.5f},
        {"-.5", -0.5f},
        {"5.", 5.0f},
        {"1e3", 1000.0f},
        {"1E-05", 0.00001f},
        {"1.5E+07", 15000000.0f},
        {"0.3333333", 0.3333333f},
        {"007", 7.0f},
        {"3.4028235e38", 3.4028235e38f},
        {"1e-40", 1e-40f},
        {"Infinity", kInf},
        {" -infinity ", -kInf},
        {"+INFINITY", kInf},
    };
    for (const auto& c : cases) {
        // No row expects -123, so a parse that reports success without writing is caught.
        float out = -123.0f;
        EXPECT_TRUE(parseFloat(c.text, out)) << '"' << c.text << '"';
        EXPECT_EQ(out, c.value) << '"' << c.text << '"';
    }
    float out = 0.0f;
    // NaN equals nothing, itself included, so it cannot sit in the table above. Negative zero
    // equals zero, so its sign needs a check of its own.
    ASSERT_TRUE(parseFloat("NaN", out));
    EXPECT_TRUE(std::isnan(out));
    ASSERT_TRUE(parseFloat("-0", out));
    EXPECT_TRUE(out == 0.0f && std::signbit(out));
}

// Underflow counts as success and gives a zero with the sign of the text, whereas a value too
// large is refused.
TEST(ParseFloat, TooSmallReadsAsSignedZero) {
    float out = 1.0f;
    ASSERT_TRUE(parseFloat("1e-50", out));
    EXPECT_TRUE(out == 0.0f && !std::signbit(out));
    ASSERT_TRUE(parseFloat("-0.000000000000000000000000000000000000000000000000001", out));
    EXPECT_TRUE(out == 0.0f && std::signbit(out));
    // The exponent itself does not fit in 32 bits; it must still read as a tiny number and not
    // wrap round or be refused.
    ASSERT_TRUE(parseFloat("1e-99999999999999", out));
    EXPECT_EQ(out, 0.0f);
}

// Several of these, such as 0x10, inf and nan(1), are accepted by the C library's strtof, so
// parsing cannot simply be handed over to it. The whole text must be consumed: 2.5x fails although
// it starts with a number.
TEST(ParseFloat, RejectsGarbageAndOutOfRangeLeavingOutputUntouched) {
    const char* rejected[] = {
        "",
        "   ",
        "+",
        "-",
        ".",
        "e5",
        "1e",
        "1e+",
        "1.2.3",
        "1,5",
        "1 000",
        "abc",
        "2.5x",
        "x2.5",
        "0x10",
        "inf",
        "-inf",
        "nan(1)",
        "--1",
        "+-1",
        "-+1",
        "1e5.5",
        "Infinit",
        "Infinity1",
        "1e99",
        "-1e39",
        "3.5e38",
        "1e99999999999999",
        "340282356779733661637539395458142568448",
    };
    for (const char* text : rejected) {
        float out = 42.0f;
        EXPECT_FALSE(parseFloat(text, out)) << '"' << text << '"';
        EXPECT_EQ(out, 42.0f) << '"' << text << '"';
    }
}

// The limits are exact: 2147483647 is read and 2147483648 refused. Whole values written as 1.0 or
// 1e3 are refused too, as is a blank between sign and digits.
TEST(ParseInt, AcceptsInt32RangeAndRejectsTheRest) {
    const struct {
        const char* text;
        std::int32_t value;
    } accepted[] = {
        {"42", 42},
        {" \t42 ", 42},
        {"+7", 7},
        {"-0", 0},
        {"007", 7},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : accepted) {
        std::int32_t out = -1;
        EXPECT_TRUE(parseInt(c.text, out)) << '"' << c.text << '"';
        EXPECT_EQ(out, c.value) << '"' << c.text << '"';
    }
    const char* rejected[] = {"",
                              "  ",
                              "-",
                              "+",
                              "+-1",
                              "--1",
                              "1.0",
                              "1e3",
                              "12a",
                              "0x1",
                              "2147483648",
                              "-2147483649",
                              "99999999999999999999",
                              "1 2",
                              "+ 1"};
    for (const char* text : rejected) {
        std::int32_t out = 99;
        EXPECT_FALSE(parseInt(text, out)) << '"' << text << '"';
        EXPECT_EQ(out, 99) << '"' << text << '"';
    }
}

TEST(ParseBool, AnyCaseWithBlanks) {
    const struct {
        const char* text;
        bool ok;
        bool value;
    } cases[] = {
        {"True", true, true},         {"false", true, false},  {" TRUE\t", true, true},
        {"fAlSe ", true, false},      {"", false, false},      {"1", false, false},
        {"yes", false, false},        {"truee", false, false}, {"tru", false, false},
        {"true false", false, false},
    };
    for (const auto& c : cases) {
        // Start from the opposite of the expected value so an untouched output shows.
        bool out = !c.value;
        EXPECT_EQ(parseBool(c.text, out), c.ok) << '"' << c.text << '"';
        // In the rejected rows value is false, so out starts as true and must still be true after
        // the failed call.
        EXPECT_EQ(out, c.ok ? c.value : !c.value) << '"' << c.text << '"';
    }
}

TEST(NumberText, RoundTripOfRandomFloats) {
    // Seven digits do not pin down every float (nine would), so the promise is that the text
    // reads back to a float that writes the same text again, and that the text is what the C
    // library's "%.7G" writes.
    std::mt19937 bits(12345);
    std::uniform_real_distribution<float> everyday(-1000.0f, 1000.0f);
    int checked = 0;
    for (int i = 0; i < 100000; ++i) {
        float value;
        if (i % 2 == 0) {
            // Raw bit patterns reach every magnitude, subnormals included, which the everyday
            // range would hardly ever produce.
            const std::uint32_t pattern = bits();
            std::memcpy(&value, &pattern, sizeof value);
            if (!std::isfinite(value)) continue;
        } else {
            value = everyday(bits);
        }
        const std::string text = formatFloat(value);
        ASSERT_EQ(text, printfGeneral7(value));
        float back = 0.0f;
        // Rounding to seven digits cannot push a finite float out of range: the largest one is
        // written as 3.402823E+38, just below itself.
        ASSERT_TRUE(parseFloat(text, back)) << text;
        ASSERT_EQ(formatFloat(back), text);
        // Seven digits are off by at most 5e-7 of the value, and reading back adds under 1e-7, so
        // 1e-6 leaves room. Subnormals are left out because their spacing is too coarse for a
        // relative bound.
        if (value != 0.0f && std::fabs(value) >= std::numeric_limits<float>::min()) {
            ASSERT_LE(std::fabs(back - value), std::fabs(value) * 1e-6f) << text;
        }
        ++checked;
    }
    // One bit pattern in 256 is infinite or NaN, so about 195 of the 50000 are skipped and roughly
    // 99800 values remain.
    EXPECT_GT(checked, 99000);
}

// Restores the process locale when the test ends, whatever happens in it.
class LocaleGuard {
  public:
    // A null locale only queries the current name. It is copied into a string because later
    // setlocale calls may overwrite the returned buffer.
    LocaleGuard() : saved_(std::setlocale(LC_ALL, nullptr)) {}
    ~LocaleGuard() { std::setlocale(LC_ALL, saved_.c_str()); }

  private:
    std::string saved_;
};

TEST(NumberText, PointIsTheSeparatorUnderACommaLocale) {
    // Must come before the first setlocale that changes anything, so that the original name is the
    // one saved; the skip below also returns through its destructor.
    LocaleGuard guard;
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    bool commaLocale = false;
    for (const char* name : names) {
        // A name that is not installed yields null and changes nothing. One that is installed but
        // has no comma stays set until a later name replaces it.
        if (std::setlocale(LC_ALL, name) != nullptr &&
            std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            commaLocale = true;
            break;
        }
    }
    if (!commaLocale) GTEST_SKIP() << "no locale with a comma decimal separator is installed";

    EXPECT_EQ(formatFloat(2.5f), "2.5");
    EXPECT_EQ(formatFloat(0.00001f), "1E-05");
    EXPECT_EQ(formatFixed1(1234.25f), "1234.3");
    EXPECT_EQ(formatFixed2(-0.5f), "-0.50");
    float value = 0.0f;
    ASSERT_TRUE(parseFloat("2.5", value));
    EXPECT_EQ(value, 2.5f);
    // The comma is refused even where the locale uses it, and value keeps the 2.5 from the parse
    // before.
    EXPECT_FALSE(parseFloat("2,5", value));
    EXPECT_EQ(value, 2.5f);
}

}  // namespace
}  // namespace nw
