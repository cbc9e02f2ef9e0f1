/*
 * Tests where the game's time comes from: the machine's clock and zone, a start time given as a
 * flag, an offset clock that runs on from that moment, and the installed clock that clock()
 * returns. Zone tests set TZ and call tzset() so that the C library picks the rule up, and undo
 * both afterwards. The offset clock can be given its own nanosecond source, which lets a test step
 * across midnight exactly.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "engine/platform/DateFormat.h"
#include "engine/platform/OffsetClock.h"
#include "engine/platform/SystemClock.h"
#include "tests/fakes/ScopedEnv.h"
#include "tests/fakes/TestClock.h"

using engine::platform::DateTime;
using engine::platform::OffsetClock;
using engine::platform::SystemClock;
using engine::platform::TimeSpan;

namespace {

// Time zones as POSIX rules, so no zone database is needed.
class ZoneTest : public testing::Test {
protected:
    void useZone(const char* tz) {
        // emplace() destroys the guard of the former zone before making the new one, so the old
        // guard cannot undo the new setting.
        zone_.emplace("TZ", tz);
        tzset();
    }
    void TearDown() override {
        // The guard goes first; tzset() then reads the environment as it is without it.
        zone_.reset();
        tzset();
    }

private:
    std::optional<fakes::ScopedEnv> zone_;
};

// The offset is in minutes east of UTC, so 60 stands for +01:00. value() throws on an impossible
// date, which fails the test at once.
DateTime at(int y, int mo, int d, int h, int mi, int s, int offset = 0) {
    return DateTime::fromParts(y, mo, d, h, mi, s, 0, offset).value();
}

std::time_t realtimeSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
}

}  // namespace

TEST_F(ZoneTest, SystemClockReadsTheMachinesZoneAndTime) {
    struct Case {
        const char* tz;
        int offset;
    };
    // POSIX signs are inverted: "IST-5:30" is five and a half hours east.
    for (const Case c : {Case{"UTC0", 0}, Case{"IST-5:30", 330}, Case{"NST3:30", -210}}) {
        SCOPED_TRACE(c.tz);
        useZone(c.tz);
        // The clock the game reads, not time(): glibc's time() reads a coarse
        // clock that can still show the last second just after it has turned.
        const std::time_t before = realtimeSeconds();
        const DateTime now = SystemClock().now();
        const std::time_t after = realtimeSeconds();
        EXPECT_EQ(now.offsetMinutes(), c.offset);
        // Ticks since 1970 in UTC, cut to whole seconds by the integer division so that they
        // compare with tv_sec.
        const std::int64_t unixSeconds =
            (now.utcTicks() - at(1970, 1, 1, 0, 0, 0).ticks()) / TimeSpan::ticksPerSecond;
        // Bounded by readings on both sides, so a second that turns during the test does no harm.
        EXPECT_GE(unixSeconds, before);
        EXPECT_LE(unixSeconds, after);
    }
}

TEST_F(ZoneTest, ClockFlagTakesTheOffsetFromTheZoneWhenNoneIsWritten) {
    // Central Europe: +01:00 in winter, +02:00 from the last Sunday of March.
    useZone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        const char* text;
        const char* expected;
    };
    // The zone fills in only a missing offset: "-08:00" and "Z" are kept as written. A date alone
    // means midnight, a space may replace the 'T', and the fraction .5 is written out as seven
    // digits.
    const Case cases[] = {
        {"2027-01-01T23:59:30", "2027-01-01T23:59:30.0000000+01:00"},
        {"2027-07-01T12:00:00", "2027-07-01T12:00:00.0000000+02:00"},
        {"2027-07-01 12:00:00.5", "2027-07-01T12:00:00.5000000+02:00"},
        {"2027-01-01", "2027-01-01T00:00:00.0000000+01:00"},
        {"2027-01-01T23:59:30-08:00", "2027-01-01T23:59:30.0000000-08:00"},
        {"2027-01-01T23:59:30Z", "2027-01-01T23:59:30.0000000Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto t = engine::platform::parseClockFlag(c.text, &error);
        ASSERT_TRUE(t) << error;
        EXPECT_EQ(engine::platform::formatRoundTrip(*t), c.expected);
    }
    std::string error;
    // February 30 is refused with the day named, not carried over into March.
    EXPECT_FALSE(engine::platform::parseClockFlag("2027-02-30T00:00:00", &error));
    EXPECT_NE(error.find("day 30"), std::string::npos) << error;
}

TEST(OffsetClock, StartsAtTheGivenMomentAndRunsWithRealTime) {
    std::int64_t nanos = 5'000'000'000;  // the monotonic clock's own epoch is arbitrary
    const DateTime start = at(2027, 1, 1, 23, 59, 30, 60);
    OffsetClock clock(start, [&] { return nanos; });
    EXPECT_EQ(clock.now().ticks(), start.ticks());
    // 100 ns short of 30 s, so the clock reads 23:59:59.9999999, the last step its seven decimals
    // can show before midnight. The next 100 ns turn the day.
    nanos += 29'999'999'900;
    EXPECT_EQ(clock.now(), start + TimeSpan::fromSeconds(29.9999999));
    nanos += 100;
    const DateTime midnight = clock.now();
    EXPECT_EQ(midnight.day(), 2);
    EXPECT_EQ(midnight.hour(), 0);
    EXPECT_EQ(midnight.offsetMinutes(), 60);
}

TEST(OffsetClock, DefaultSourceMovesForward) {
    const DateTime start = at(2027, 1, 1, 0, 0, 0);
    OffsetClock clock(start);
    EXPECT_GE(clock.now(), start);
    // Had the source's own starting value leaked into the result, the clock could be far ahead of
    // its start.
    EXPECT_LT(clock.now() - start, TimeSpan::fromHours(1));
}

TEST(Clock, InstalledClockReplacesTheMachinesAndIsRestored) {
    engine::platform::Clock* before = &engine::platform::clock();
    {
        fakes::TestClock test(at(2027, 5, 5, 14, 0, 0));
        EXPECT_EQ(&engine::platform::clock(), &test);
        // 20.5 minutes are 20 minutes and 30 seconds, hence 14:20:30 below.
        test.advance(TimeSpan::fromMinutes(20.5));
        EXPECT_EQ(engine::platform::clock().now(), at(2027, 5, 5, 14, 20, 30));
    }
    EXPECT_EQ(&engine::platform::clock(), before);
}
