/*
 * Starts the platform services from command-line style options and checks what they install behind
 * the global clock() and adverts() accessors. The order is start(), then join() with a world, then
 * frames, which deliver advert results and can also drive the clock. When the services object goes
 * out of scope the former clock and adverts are back, and a refused start leaves the clock as it
 * was.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateFormat.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/SimulatedAdverts.h"
#include "tests/fakes/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace engine::platform;
namespace fs = std::filesystem;

namespace {

}  // namespace

TEST(PlatformServices, FlagsChooseTheClockAndTheAdverts) {
    fakes::LogCapture log;
    // Both addresses are taken before the services exist, to be compared once the inner scope has
    // destroyed them.
    Clock* machineClock = &engine::platform::clock();
    Adverts* defaultAdverts = &adverts();
    const testsupport::TempFolder folder("moonwake-platform");
    const fs::path& dir = folder.path();
    {
        PlatformServices services;
        std::string error;
        ASSERT_TRUE(services.start(
            {.clock = "2027-01-01T23:59:30+01:00", .ads = "skipped", .dataDir = dir.string()},
            error))
            << error;
        const DateTime now = engine::platform::clock().now();
        // The first 17 characters stop before the seconds, because this clock runs on in real time
        // between start() and the reading.
        EXPECT_EQ(formatRoundTrip(now).substr(0, 17), "2027-01-01T23:59:");
        EXPECT_EQ(now.offsetMinutes(), 60);
        EXPECT_EQ(&adverts(), &services.adverts());
        EXPECT_EQ(services.adverts().outcome(), SimulatedAdverts::Outcome::Skipped);

        engine::World world;
        services.join(world);
        adverts().initialize("1234567", false);
        std::optional<Adverts::Result> got;
        adverts().show("video", [&](Adverts::Result r) { got = r; });
        // The result arrives through the world's frame, so join() has to come before this call.
        world.frame(0.1f);
        EXPECT_EQ(got, Adverts::Result::Skipped);

        engine::log::info("into the data directory");
        EXPECT_TRUE(fs::exists(dir / "moonwake.log"));
    }
    EXPECT_EQ(&engine::platform::clock(), machineClock);
    EXPECT_EQ(&adverts(), defaultAdverts);
}

TEST(PlatformServices, BadFlagsAreRefusedWithAMessage) {
    struct Case {
        PlatformOptions options;
        const char* inError;
    };
    // Each message has to help the user: it names the bad field, shows a well-formed time, or
    // lists the accepted words.
    const Case cases[] = {
        {{.clock = "2027-13-01T00:00:00"}, "month 13"},
        {{.clock = "yesterday"}, "2027-01-01T23:59:30"},
        {{.ads = "maybe"}, "finished, skipped, failed or unavailable"},
    };
    Clock* machineClock = &engine::platform::clock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inError);
        PlatformServices services;
        std::string error;
        PlatformOptions options = c.options;
        options.logFile = false;
        EXPECT_FALSE(services.start(options, error));
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
        // Checked while the services object is still alive, so it is the refusal itself, not the
        // destructor, that leaves the clock alone.
        EXPECT_EQ(&engine::platform::clock(), machineClock);
    }
}

TEST(PlatformServices, AHeadlessClockRunsWithTheFramesAcrossMidnight) {
    // `--headless --clock 2027-01-01T23:59:30`: forty seconds of frames take
    // the game past midnight however fast the machine steps them, and the
    // time scale (a paused game) does not hold the clock back.
    fakes::LogCapture log;
    PlatformServices services;
    std::string error;
    PlatformOptions options;
    options.clock = "2027-01-01T23:59:30+01:00";
    options.logFile = false;
    options.clockFollowsFrames = true;
    ASSERT_TRUE(services.start(options, error)) << error;

    engine::World world;
    // Were these five seconds counted, the first reading after the loop would be 23:59:55 instead
    // of 23:59:50.
    world.frame(5.0f);  // frames before join() are not counted
    services.join(world);
    EXPECT_EQ(formatRoundTrip(engine::platform::clock().now()),
              "2027-01-01T23:59:30.0000000+01:00");
    for (int i = 0; i < 20; ++i) world.frame(1.0f);
    EXPECT_EQ(formatRoundTrip(engine::platform::clock().now()),
              "2027-01-01T23:59:50.0000000+01:00");
    world.time().timeScale = 0.0f;
    for (int i = 0; i < 20; ++i) world.frame(1.0f);
    const DateTime now = engine::platform::clock().now();
    // 23:59:30 plus 40 frames of one second. The match is exact to seven decimals because steps of
    // 1.0f add up without rounding error.
    EXPECT_EQ(formatRoundTrip(now), "2027-01-02T00:00:10.0000000+01:00");
    EXPECT_EQ(now.day(), 2);
}
