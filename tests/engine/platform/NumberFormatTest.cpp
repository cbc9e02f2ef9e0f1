/*
 * Checks how numbers become text: which decimal separator a locale name or the environment
 * selects, the shortest general format, half-to-even rounding and zero-padded integers. The
 * separator is worked out from names such as "de_DE.UTF-8" and passed to the formatter or looked
 * up from the environment, without touching the process locale. Most tests are tables whose rows
 * are traced by name, so a failure tells which row broke.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/platform/NumberFormat.h"
#include "tests/fakes/ScopedEnv.h"

using namespace engine::platform;

TEST(NumberFormat, DecimalSeparatorFromLocaleNames) {
    struct Case {
        const char* name;
        char separator;
    };
    // An encoding after '.' or a modifier after '@' does not affect the result, and a bare
    // language such as "de" is enough. A territory can override its language: "es_ES" gives a
    // comma but "es_MX" a point. Names are matched strictly, so "DE_de" and "de_DE junk" fall back
    // to the point rather than being read as German.
    const Case cases[] = {
        {"de_DE.UTF-8", ','},
        {"fr_FR", ','},
        {"es_ES.utf8", ','},
        {"it_IT@euro", ','},
        {"ru_RU.KOI8-R", ','},
        {"pt_BR.UTF-8", ','},
        {"nl_NL", ','},
        {"sv_SE", ','},
        {"da_DK", ','},
        {"fi_FI", ','},
        {"nb_NO", ','},
        {"pl_PL", ','},
        {"cs_CZ", ','},
        {"tr_TR.UTF-8", ','},
        {"sr_RS@latin", ','},
        {"de", ','},
        {"ast_ES", ','},
        {"en_US.UTF-8", '.'},
        {"en_GB", '.'},
        {"ja_JP.eucJP", '.'},
        {"zh_CN.GB18030", '.'},
        {"ko_KR", '.'},
        {"he_IL", '.'},
        {"th_TH", '.'},
        {"ar_EG", '.'},
        // Territories that differ from their language.
        {"de_CH.UTF-8", '.'},
        {"it_CH", '.'},
        {"es_MX.UTF-8", '.'},
        {"en_ZA", ','},
        {"es_419", ','},
        // Nothing usable: the game still runs, with a point.
        {"C", '.'},
        {"POSIX", '.'},
        {"C.UTF-8", '.'},
        {"", '.'},
        {"garbage", '.'},
        {"de_DE junk", '.'},
        {"DE_de", '.'},
        {"d", '.'},
        {"/usr/share/locale/de", '.'},
        {"\xff\xfe", '.'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decimalSeparatorFor(c.name), c.separator);
    }
}

TEST(NumberFormat, CultureFollowsLcAllThenLcNumericThenLang) {
    struct Case {
        const char *lcAll, *lcNumeric, *lang;
        char separator;
    };
    // An empty LC_ALL counts as not set, so the second row takes its comma from LC_NUMERIC. A set
    // but unusable LC_ALL still decides: the last row gives a point and does not go on to the
    // German LANG.
    const Case cases[] = {
        {"de_DE.UTF-8", "en_US.UTF-8", "en_US.UTF-8", ','},
        {"", "fr_FR.UTF-8", "en_US.UTF-8", ','},
        {nullptr, "en_US.UTF-8", "de_DE.UTF-8", '.'},
        {nullptr, nullptr, "pt_BR.UTF-8", ','},
        {nullptr, nullptr, nullptr, '.'},
        {"klingon_QO.???", nullptr, "de_DE", '.'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.lcAll ? c.lcAll : "-") << " / " << (c.lcNumeric ? c.lcNumeric : "-")
                     << " / " << (c.lang ? c.lang : "-"));
        // The guards live until the end of the iteration, so they cover the lookup below, which
        // has to read the environment anew for each row.
        fakes::ScopedEnv all("LC_ALL", c.lcAll), numeric("LC_NUMERIC", c.lcNumeric),
            lang("LANG", c.lang);
        EXPECT_EQ(cultureDecimalSeparator(), c.separator);
    }
}

TEST(NumberFormat, LevelTimeInTwoCulturesLeavesTheProcessLocaleAlone) {
    // A null locale only queries. The result is copied into a string because a later setlocale()
    // call may overwrite the buffer it points to.
    const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
    {
        fakes::ScopedEnv all("LC_ALL", "de_DE.UTF-8");
        EXPECT_EQ(formatGeneral(std::round(12.5 * 100) / 100), "12,5");
        // Needs formatting at float precision: widened to double, 12.34f is 12.3400001..., and its
        // shortest text would show those extra digits.
        EXPECT_EQ(formatGeneral(12.34f), "12,34");
    }
    {
        fakes::ScopedEnv all("LC_ALL", "en_US.UTF-8");
        EXPECT_EQ(formatGeneral(12.5), "12.5");
        EXPECT_EQ(formatGeneral(12.34f), "12.34");
    }
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), localeBefore);
    std::ostringstream stream;
    stream << 1.5;
    EXPECT_EQ(stream.str(), "1.5");
}

TEST(NumberFormat, GeneralFormatIsTheShortestRoundTrip) {
    struct Case {
        double value;
        const char* point;
        const char* comma;
    };
    // Small values turn to exponent form between 0.0001 and 0.00001. At the large end size alone
    // does not decide: 1e15 becomes "1E+15", while the larger 1234567890123456.8, with 17
    // significant digits, stays plain. Exponents have a sign and at least two digits, and negative
    // zero keeps its sign.
    const Case doubles[] = {
        {12.5, "12.5", "12,5"},
        {12.0, "12", "12"},
        {0.1 + 0.2, "0.30000000000000004", "0,30000000000000004"},
        {std::round(47.129999 * 100) / 100, "47.13", "47,13"},
        {-3.25, "-3.25", "-3,25"},
        {0.0001, "0.0001", "0,0001"},
        {0.00001, "1E-05", "1E-05"},
        {0.000012345, "1.2345E-05", "1,2345E-05"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1e15, "1E+15", "1E+15"},
        {1234567890123456.8, "1234567890123456.8", "1234567890123456,8"},
        {1.5e300, "1.5E+300", "1,5E+300"},
        {0.0, "0", "0"},
        {-0.0, "-0", "-0"},
        {std::numeric_limits<double>::infinity(), "Infinity", "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity", "-Infinity"},
        {std::nan(""), "NaN", "NaN"},
    };
    for (const auto& c : doubles) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(formatGeneral(c.value, '.'), c.point);
        EXPECT_EQ(formatGeneral(c.value, ','), c.comma);
    }
    struct FloatCase {
        float value;
        const char* text;
    };
    // The same holds for floats: 1e7 is written with an exponent, yet 16777216 is larger and stays
    // plain because its digits are all significant.
    const FloatCase floats[] = {
        {12.34f, "12.34"},    {0.1f, "0.1"},      {1234567.0f, "1234567"},
        {1e7f, "1E+07"},      {3.0e-6f, "3E-06"}, {16777216.0f, "16777216"},
        {1.5e10f, "1.5E+10"},
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatGeneral(c.value, '.'), c.text);
    }
}

TEST(NumberFormat, RoundsHalfToEvenLikeTheDisplayedTimes) {
    struct Case {
        double value;
        int digits;
        double rounded;
    };
    // Ties go to the even neighbour: 0.125 is exactly 12.5 hundredths and gives 0.12, while 0.375
    // is 37.5 hundredths and gives 0.38. A negative digit count acts like zero (2.5 becomes 2),
    // and 1e17, which has no fraction to round, comes back unchanged.
    const Case cases[] = {
        {0.125, 2, 0.12},      {0.375, 2, 0.38}, {-0.125, 2, -0.12},
        {12.5, 0, 12.0},       {13.5, 0, 14.0},  {static_cast<double>(12.34f), 2, 12.34},
        {47.129999, 2, 47.13}, {1e17, 2, 1e17},  {2.5, -3, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(roundHalfEven(c.value, c.digits), c.rounded);
    }
    // Kept out of the table because NaN never compares equal, not even to itself.
    EXPECT_TRUE(std::isnan(roundHalfEven(std::nan(""), 2)));
    // The level-completed text of a float timer.
    EXPECT_EQ(formatGeneral(roundHalfEven(static_cast<double>(12.5f), 2), ','), "12,5");
}

TEST(NumberFormat, TwoDigitFields) {
    struct Case {
        long long value;
        int digits;
        const char* text;
    };
    // The digit count is a minimum and leaves out the sign: -5 becomes "-05", and 123 is not cut.
    // The last row guards the negation of the smallest value, whose magnitude is one more than a
    // long long can hold.
    const Case cases[] = {
        {0, 2, "00"},
        {7, 2, "07"},
        {59, 2, "59"},
        {123, 2, "123"},
        {-5, 2, "-05"},
        {-12, 2, "-12"},
        {5, 0, "5"},
        {42, 4, "0042"},
        {std::numeric_limits<long long>::min(), 2, "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatDigits(c.value, c.digits), c.text);
        if (c.digits == 2) {
            EXPECT_EQ(formatD2(c.value), c.text);
        }
    }
}
