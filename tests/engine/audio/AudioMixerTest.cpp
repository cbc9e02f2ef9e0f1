/*
 * Checks how volume in decibels becomes linear gain, and how a mixer applies it through a tree of
 * groups. The first tests pin down the two free conversion functions, with their floor at -80 dB
 * and cap at +20 dB. The later ones go through an AudioMixer, either the built-in one or one
 * parsed from JSON: a value set under an exposed name changes its group's volume, and groupGain
 * multiplies that with the gains of the groups above it.
 */
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::AudioMixer;

struct DbCase {
    const char* name;
    float decibels;
    float gain;
};
const float kInf = std::numeric_limits<float>::infinity();
// Gain is 10^(dB/20), so -20 dB gives 0.1. At -80 dB the formula alone would give 0.0001, but the
// floor counts as true silence, so exactly there the curve drops to 0.
const DbCase dbCases[] = {
    {"0 dB is full level", 0.0f, 1.0f},
    {"a tenth", -20.0f, 0.1f},
    {"half (the default slider level)", -6.0206003f, 0.5f},
    {"the silence floor", -80.0f, 0.0f},
    {"below the floor", -120.0f, 0.0f},
    {"minus infinity: 20*log10(0)", 20.0f * std::log10(0.0f), 0.0f},
    {"a boost", 6.0206003f, 2.0f},
    {"a boost past the cap stops at +20 dB", 60.0f, 10.0f},
    {"just above the floor is not silent", -79.0f, 1.1220185e-4f},
};

TEST(AudioMixer, DecibelsToGain) {
    for (const auto& c : dbCases) {
        SCOPED_TRACE(c.name);
        float g = engine::decibelsToGain(c.decibels);
        EXPECT_FALSE(std::isnan(g));
        // The tolerance scales with the expected gain, plus a tiny absolute part for the zero
        // rows. At -79 dB it is about 1.1e-7 against a gain of 1.12e-4, so a result of 0 would
        // fail.
        EXPECT_NEAR(g, c.gain, c.gain * 1e-4f + 1e-7f);
    }
    EXPECT_EQ(engine::decibelsToGain(std::nanf("")), 0.0f);
    EXPECT_EQ(engine::decibelsToGain(kInf), 10.0f);
}

TEST(AudioMixer, GainToDecibelsIsTheInverseWithinTheRange) {
    EXPECT_NEAR(engine::gainToDecibels(0.5f), -6.0206003f, 1e-4f);
    EXPECT_NEAR(engine::gainToDecibels(1.0f), 0.0f, 1e-6f);
    // Zero, negative and NaN gains have no usable logarithm, so they are expected at the floor
    // instead of as minus infinity or NaN.
    EXPECT_EQ(engine::gainToDecibels(0.0f), -80.0f);
    EXPECT_EQ(engine::gainToDecibels(-1.0f), -80.0f);
    EXPECT_EQ(engine::gainToDecibels(std::nanf("")), -80.0f);
    EXPECT_EQ(engine::gainToDecibels(1000.0f), 20.0f);
    // These gains lie inside the limits, from -60 dB for 0.001 to about 9.5 dB for 3, so clamping
    // cannot disturb the round trip.
    for (float g : {0.001f, 0.1f, 0.25f, 0.9f, 3.0f})
        EXPECT_NEAR(engine::decibelsToGain(engine::gainToDecibels(g)), g, g * 1e-4f);
}

TEST(AudioMixer, MainVolumeIsExposedInDecibels) {
    AudioMixer m;  // the built-in mixer: Master with mainVolume
    float out = 123.0f;
    ASSERT_TRUE(m.getFloat("mainVolume", out));
    EXPECT_EQ(out, 0.0f);

    ASSERT_TRUE(m.setFloat("mainVolume", -6.0206003f));
    ASSERT_TRUE(m.getFloat("mainVolume", out));
    EXPECT_FLOAT_EQ(out, -6.0206003f);
    EXPECT_NEAR(m.groupGain("Master"), 0.5f, 1e-5f);

    // A slider at zero on a started game: 20*log10(0) is minus infinity.
    ASSERT_TRUE(m.setFloat("mainVolume", 20.0f * std::log10(0.0f)));
    ASSERT_TRUE(m.getFloat("mainVolume", out));
    // The value reads back as the floor, not as the minus infinity that was passed in.
    EXPECT_EQ(out, -80.0f);
    EXPECT_EQ(m.groupGain("Master"), 0.0f);

    ASSERT_TRUE(m.setFloat("mainVolume", std::nanf("")));
    EXPECT_EQ(m.groupGain("Master"), 0.0f);

    // A failed getFloat must leave the caller's variable alone, which the 7 reveals.
    out = 7.0f;
    EXPECT_FALSE(m.setFloat("MainVolume", 0.0f));  // names compare exactly
    EXPECT_FALSE(m.getFloat("volume", out));
    EXPECT_EQ(out, 7.0f);
}

TEST(AudioMixer, FileGroupsMultiplyDownTheTree) {
    std::string error;
    auto m = AudioMixer::parse(R"({ "format": 1,
        "groups": [ { "name": "Master" },
                    { "name": "Music", "parent": "Master", "volume": -6.0206003 } ],
        "exposed": [ { "name": "mainVolume", "group": "Master" },
                     { "name": "musicVolume", "group": "Music" } ] })",
                               "Main.mixer", error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->groups().size(), 2u);
    EXPECT_NEAR(m->groupGain("Music"), 0.5f, 1e-5f);
    m->setFloat("mainVolume", -20.0f);
    // Music's own 0.5 times Master's new 0.1 gives 0.05.
    EXPECT_NEAR(m->groupGain("Music"), 0.05f, 1e-5f);
    EXPECT_NEAR(m->groupGain("Master"), 0.1f, 1e-5f);
    // A source routed to a group the mixer lacks is heard through the root.
    EXPECT_NEAR(m->groupGain("Effects"), 0.1f, 1e-5f);
}

TEST(AudioMixer, BadFilesSayWhatIsWrong) {
    struct Bad {
        const char* text;
        const char* expect;
    };
    // The last two rows differ: 1e400 is too big for a double and fails in the JSON parser, while
    // 1e30 parses but is still not format 1.
    const Bad bad[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({ "groups": [ { "name": "Master" } ] })", "\"format\" must be 1"},
        {R"({ "format": 1, "groups": [] })", "\"groups\" must be a non-empty array"},
        {R"({ "format": 1, "groups": [ { "name": "Master", "volume": "loud" } ] })",
         "\"volume\" must be a number"},
        {R"({ "format": 1, "groups": [ { "name": "A", "parent": "B" }, { "name": "B" } ] })",
         "parent \"B\" is not a group listed before it"},
        {R"({ "format": 1, "groups": [ { "name": "Master" } ],
              "exposed": [ { "name": "v", "group": "Music" } ] })",
         "no group named \"Music\""},
        {R"({ "format": 1, "groups": [ { "name": "Master", "volume": 1e400 } ] })",
         "number overflow parsing '1e400'"},
        {R"({ "format": 1e30, "groups": [ { "name": "Master" } ] })", "\"format\" must be 1"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        std::string error;
        EXPECT_FALSE(AudioMixer::parse(b.text, "x.mixer", error));
        EXPECT_NE(error.find("x.mixer"), std::string::npos) << error;
        EXPECT_NE(error.find(" error: "), std::string::npos) << error;
        EXPECT_NE(error.find(b.expect), std::string::npos) << error;
    }
}

TEST(AudioMixer, GeneratedMainMixerLoads) {
    std::string error;
    auto m = AudioMixer::load(std::string(MOONWAKE_GENERATED_DIR) + "/audio/Main.mixer", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->findGroup("Master"), 0);
    // Starts away from 0 so that the 0 dB checked below must come from the mixer.
    float db = 1.0f;
    EXPECT_TRUE(m->getFloat("mainVolume", db));
    EXPECT_EQ(db, 0.0f);
}

}  // namespace
