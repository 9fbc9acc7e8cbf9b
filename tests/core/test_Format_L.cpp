/*
 * Pins down the exact texts and results of the number formatting and parsing functions, mostly by
 * running tables of input and expected output through them. The float texts come first because the
 * %f, %e and %g specifiers of Format follow the same rounding, exponent and separator rules.
 * Parsing is checked in the other direction, including that a refused text leaves the output
 * variable alone. The program's decimal separator is shared state: calls that take no separator
 * argument depend on it, so those tests set it before formatting. The last tests cover format
 * strings that do not fit their arguments, which throw instead of giving partial text.
 */
#include "TestUtil.h"
#include "core/Errors_L.h"
#include "core/Format_L.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using testutil::UseDecimalSeparator;

struct FloatCase {
    double X;
    TFloatFormat Fmt;
    // Number of significant digits the value is rounded to before the text is laid out.
    int Precision;
    // Means decimals for ffFixed, but the number of exponent digits for ffExponent: 3 gives E+000
    // and 2 gives E-03. The ffGeneral rows pass 0.
    int Digits;
    const char *Expected;
};

} // namespace

TEST(FormatFloatToStrF, FixedGeneralAndExponentTexts)
{
    const double Nan = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    // Rows sit on both sides of a limit. 2.675 is stored as slightly less than that, so it reaches
    // 2.68 only because it is first rounded to 15 digits. 123.456 at Precision 4 becomes 123.5 and
    // is then padded to 123.500. In general format 1e14 has 15 integer digits and stays plain,
    // while 1e15 has 16 and switches to an exponent; at the small end the switch lies between
    // 0.0001 and 0.00001.
    const FloatCase Cases[] = {
        // fixed: decimals padded, halves away from zero after taking Precision digits
        {1.0, ffFixed, 15, 2, "1.00"},
        {2.675, ffFixed, 15, 2, "2.68"},
        {0.005, ffFixed, 15, 2, "0.01"},
        {0.5, ffFixed, 15, 0, "1"},
        {-2.5, ffFixed, 15, 0, "-3"},
        {0.004, ffFixed, 15, 2, "0.00"},
        {-0.001, ffFixed, 15, 2, "0.00"}, // no "-0.00"
        {123.456, ffFixed, 4, 3, "123.500"},
        {1.5e-7, ffFixed, 15, 10, "0.0000001500"},
        {1234567, ffFixed, 7, 2, "1234567.00"},
        // integer part longer than Precision: exponent text
        {12345678, ffFixed, 7, 2, "1.234568E7"},
        {9999999.6, ffFixed, 7, 0, "1E7"}, // rounding adds the eighth digit
        {-1e20, ffFixed, 15, 2, "-1E20"},
        {Nan, ffFixed, 15, 2, "NAN"},
        {-Inf, ffFixed, 15, 2, "-INF"},
        // general
        {0, ffGeneral, 15, 0, "0"},
        {1.5, ffGeneral, 15, 0, "1.5"},
        {-0.25, ffGeneral, 15, 0, "-0.25"},
        {1.0 / 3, ffGeneral, 15, 0, "0.333333333333333"},
        {1e14, ffGeneral, 15, 0, "100000000000000"},
        {1e15, ffGeneral, 15, 0, "1E15"},
        {0.0001, ffGeneral, 15, 0, "0.0001"},
        {0.00001, ffGeneral, 15, 0, "1E-5"},
        {123456789012345678.0, ffGeneral, 15, 0, "1.23456789012346E17"},
        {2.5e-300, ffGeneral, 15, 0, "2.5E-300"}, // three exponent digits
        {-4e250, ffGeneral, 15, 0, "-4E250"},
        {1e-300, ffFixed, 15, 2, "0.00"},
        // exponent
        {1.5, ffExponent, 15, 3, "1.50000000000000E+000"},
        {-0.00123, ffExponent, 3, 2, "-1.23E-03"},
        {0, ffExponent, 3, 2, "0.00E+00"},
        {Inf, ffExponent, 3, 2, "INF"},
    };
    // The separator is passed explicitly, so these results do not depend on the program's setting.
    for (const FloatCase &c : Cases)
        EXPECT_EQ(FloatToStrF(c.X, c.Fmt, c.Precision, c.Digits, '.'), QString(c.Expected))
            << c.X << " fmt " << c.Fmt << " " << c.Precision << "/" << c.Digits;
}

TEST(FormatFloatToStrF, UsesTheProgramsDecimalSeparator)
{
    // Must come before the calls below, which name no separator themselves.
    UseDecimalSeparator Comma(',');
    EXPECT_EQ(FloatToStrF(-1.5, ffFixed, 15, 1), "-1,5");
    EXPECT_EQ(FloatToStrF(12345678, ffFixed, 7, 2), "1,234568E7");
    EXPECT_EQ(FloatToStr(0.25), "0,25");
}

TEST(FormatTryStrToFloat, AcceptsNumbersWithTheGivenSeparatorOnly)
{
    struct Case {
        const char *Text;
        QChar Sep;
        bool Ok;
        double Value;
    };
    // Blanks around the number are accepted, blanks inside it are not. A value too small for a
    // double is accepted as 0 (1e-400), but one too large is refused (1e400). Hexadecimal and the
    // word inf are refused too.
    const Case Cases[] = {
        {"1.5", '.', true, 1.5},
        {"  2.5 ", '.', true, 2.5},
        {"-3e2", '.', true, -300},
        {"+.5", '.', true, 0.5},
        {"5.", '.', true, 5},
        {"1E-2", '.', true, 0.01},
        {"1e-400", '.', true, 0},
        {"1,5", ',', true, 1.5},
        {"1,5", '.', false, 0},
        {"1.5", ',', false, 0},
        {"", '.', false, 0},
        {"   ", '.', false, 0},
        {".", '.', false, 0},
        {"-", '.', false, 0},
        {"1e", '.', false, 0},
        {"1e+", '.', false, 0},
        {"1.5.2", '.', false, 0},
        {"1 5", '.', false, 0},
        {"1e400", '.', false, 0},
        {"0x10", '.', false, 0},
        {"abc", '.', false, 0},
        {"inf", '.', false, 0},
    };
    for (const Case &c : Cases) {
        // No accepted row yields 42, so both a write on failure and a missing write on success
        // would show.
        double V = 42;
        EXPECT_EQ(TryStrToFloat(c.Text, V, c.Sep), c.Ok) << c.Text;
        EXPECT_DOUBLE_EQ(V, c.Ok ? c.Value : 42) << c.Text; // unchanged on failure
    }
}

TEST(FormatTryStrToInt, DecimalInt32Only)
{
    struct Case {
        const char *Text;
        bool Ok;
        int32_t Value;
    };
    // Stricter than the float parser: even a leading or trailing blank is refused. The limits are
    // tested at the last value that fits and the first that does not, on both signs.
    const Case Cases[] = {
        {"0", true, 0},
        {"+7", true, 7},
        {"-2147483648", true, INT32_MIN},
        {"2147483647", true, INT32_MAX},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"$10", false, 0},
        {"0x10", false, 0},
        {"12a", false, 0},
        {"1.0", false, 0},
    };
    for (const Case &c : Cases) {
        int32_t V = 42;
        EXPECT_EQ(TryStrToInt(c.Text, V), c.Ok) << c.Text;
        EXPECT_EQ(V, c.Ok ? c.Value : 42) << c.Text;
    }
}

TEST(FormatFormat, IntegersTextsAndFloats)
{
    EXPECT_EQ(Format("PCT_WND_%d.xml", 3), "PCT_WND_3.xml");
    EXPECT_EQ(Format("%.5d", 42), "00042");
    EXPECT_EQ(Format("%.3d", -5), "-005");
    // Precision is a minimum digit count filled with zeros, so the parts are 2, 01, 007 and 0015.
    // A number with more digits is not cut.
    EXPECT_EQ(Format("%d%.2d%.3d%.4d", 2, 1, 7, 15), "2010070015");
    // Width pads with blanks, on the left by default and on the right after a minus sign.
    EXPECT_EQ(Format("[%5d][%-5d]", 42, 42), "[   42][42   ]");
    EXPECT_EQ(Format("%d", int64_t(-9000000000)), "-9000000000");
    EXPECT_EQ(Format("%x %.4x", 255, 255), "FF 00FF");
    // The width of the argument type decides the digits: -1 gives eight F as a 32-bit value and
    // sixteen as a 64-bit one.
    EXPECT_EQ(Format("%x", -1), "FFFFFFFF");
    EXPECT_EQ(Format("%x", int64_t(-1)), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Format("%u", -1), "4294967295");
    EXPECT_EQ(Format("%s: %s %d", "Image", QString("No."), 4), "Image: No. 4");
    // For text, precision cuts instead of padding: two characters of abc remain.
    EXPECT_EQ(Format("%.2s|%-4s|%4s", "abc", "ab", "ab"), "ab|ab  |  ab");
    // Byte 0x80 has to come out as the euro sign, as in Windows-1252; Latin-1 would give U+0080.
    EXPECT_EQ(Format("%s", QByteArray("\x80", 1)), QString(QChar(0x20AC)));
    EXPECT_EQ(Format("%s%s", QChar('x'), 'y'), "xy");
    // Without a precision %f writes two decimals. 2.5 rounds away from zero to 3, and an integer
    // argument is accepted for a float specifier.
    EXPECT_EQ(Format("%f %.0f %.3f", 3.14159, 2.5, 2), "3.14 3 2.000");
    EXPECT_EQ(Format("%e", 1.5), "1.50000000000000E+000");
    EXPECT_EQ(Format("%g %.3g", 0.5, 1234.0), "0.5 1.23E3");
    EXPECT_EQ(Format("100%%"), "100%");
    // An index also moves the position for what follows: after %0:s the plain %s takes argument 1,
    // which is b. The unused c is no error.
    EXPECT_EQ(Format("%1:s %0:s %s", "a", "b", "c"), "b a b");
}

TEST(FormatFormat, FloatsUseTheProgramsDecimalSeparator)
{
    UseDecimalSeparator Comma(',');
    EXPECT_EQ(Format("%.3f", 1.5), "1,500");
}

TEST(FormatFormat, FileNumberLeavesTheFolderAlone)
{
    // Folder names may contain percent signs, even whole specifiers such as %d, and must come back
    // unchanged. The number goes into the part after the last slash; a pattern ending in a slash
    // has no name and is returned as it is.
    const struct {
        const char *Pattern;
        int32_t Number;
        const char *Want;
    } Cases[] = {
        {"/cfg/100% done/PCT_WND_%d.xml", 3, "/cfg/100% done/PCT_WND_3.xml"},
        {"/a/%d %s %%/Panorama_%d.xml", 12, "/a/%d %s %%/Panorama_12.xml"},
        {"/x%/SWAP_%.5d.swp", 7, "/x%/SWAP_00007.swp"},
        {"PctCfg_%d.xml", 1, "PctCfg_1.xml"},
        {"/50%/", 1, "/50%/"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(FormatFileNumber(C.Pattern, C.Number), C.Want) << C.Pattern;
    EXPECT_THROW(FormatFileNumber("/ok/Name_%s.xml", 1), EPictoraError) << "the name is still checked";
}

TEST(FormatFormat, MismatchesThrowTheFormatError)
{
    // Covers a wrong argument type in each direction, too few arguments, an unknown specifier
    // letter and a percent sign with nothing after it.
    EXPECT_THROW(Format("%d", "x"), EPictoraError);
    EXPECT_THROW(Format("%s", 1), EPictoraError);
    EXPECT_THROW(Format("%d", 1.5), EPictoraError);
    EXPECT_THROW(Format("%d %d", 1), EPictoraError);
    EXPECT_THROW(Format("%q", 1), EPictoraError);
    EXPECT_THROW(Format("50%"), EPictoraError);
    // EXPECT_THROW does not look at the message, so the same call is caught by hand here. That it
    // throws at all is checked above; without that, a call that returned normally would pass this
    // block unnoticed.
    try {
        Format("%d", "x");
    } catch (const EPictoraError &E) {
        EXPECT_STREQ(E.what(), "Format '%d' invalid or incompatible with argument");
    }
}
