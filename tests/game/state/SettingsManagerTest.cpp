// The settings' volume mapping.
#include "game/state/SettingsManager.h"

#include <gtest/gtest.h>

#include <limits>

TEST(SettingsManager, DecibelsOfASliderValue) {
    struct Case {
        float volume, decibels;
    } cases[] = {
        {1.0f, 0.0f},
        {0.5f, -6.0206003f},  // the default volume
        {0.1f, -20.0f},
        {0.0f, engine::kSilenceDecibels},  // 20·log10(0) would be minus infinity
        {-0.25f, engine::kSilenceDecibels},
        {std::numeric_limits<float>::quiet_NaN(), engine::kSilenceDecibels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_FLOAT_EQ(volumeToDecibels(c.volume), c.decibels);
    }
}

