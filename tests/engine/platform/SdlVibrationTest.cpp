/*
 * Checks vibration calls in two ways: on the SDL implementation when no haptic device is present,
 * and through the global vibrate() with a fake installed.
 */
#include <gtest/gtest.h>

#include "engine/platform/SdlVibration.h"
#include "tests/fakes/FakeVibration.h"
#include "tests/fakes/LogCapture.h"

TEST(SdlVibration, WithoutADeviceEachCallIsALogLine) {
    engine::platform::SdlVibration vibration;
    if (vibration.hasDevice()) GTEST_SKIP() << "this machine has a haptic device";
    fakes::LogCapture log;
    vibration.vibrate(40);
    vibration.vibrate(0);
    vibration.vibrate(-5);
    // Durations of 0 and -5 are dropped before the logging, so one line remains.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text, "vibrate 40 ms (no haptic device)");
}

TEST(SdlVibration, GameCallsReachTheInstalledVibration) {
    fakes::FakeVibration fake;
    engine::platform::vibrate(300);
    engine::platform::vibrate(50);
    EXPECT_EQ(fake.calls, (std::vector<int>{300, 50}));
}
