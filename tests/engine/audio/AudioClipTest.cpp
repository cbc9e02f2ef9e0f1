#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/media/Ffmpeg.h"
#include "tests/fakes/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::AudioClip;
using engine::Pcm;

// A stereo ramp, so interpolated values are easy to predict.
Pcm ramp(std::size_t frames) {
    Pcm p(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        p[2 * i] = static_cast<std::int16_t>(i);
        p[2 * i + 1] = static_cast<std::int16_t>(-static_cast<int>(i));
    }
    return p;
}

TEST(AudioClip, PitchChangesTheLength) {
    struct Case {
        float pitch;
        std::size_t frames;
    };
    const Case cases[] = {
        {1.0f, 1000}, {2.0f, 500}, {0.5f, 2000}, {1.5f, 667}, {4.0f, 250},
        {10.0f, 250},  // clamped to the top pitch
        {0.0f, 20000}, // clamped to the bottom pitch
    };
    Pcm in = ramp(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        Pcm out = engine::resampleForPitch(in, 2, c.pitch);
        EXPECT_EQ(out.size(), c.frames * 2);
    }
}

TEST(AudioClip, ResamplingInterpolatesBetweenSamples) {
    Pcm in = ramp(100);
    Pcm up = engine::resampleForPitch(in, 2, 2.0f);
    for (std::size_t i = 0; i < 49; ++i) {
        EXPECT_EQ(up[2 * i], static_cast<std::int16_t>(2 * i));
        EXPECT_EQ(up[2 * i + 1], static_cast<std::int16_t>(-2 * static_cast<int>(i)));
    }
    Pcm down = engine::resampleForPitch(in, 2, 0.5f);
    EXPECT_EQ(down[2 * 3], 2);   // 1.5 rounds to 2
    EXPECT_EQ(down[2 * 4], 2);   // exactly sample 2
    EXPECT_EQ(down[2 * 5], 3);   // 2.5 rounds away from zero
    EXPECT_EQ(down[2 * 199], 99);  // past the end holds the last sample
    EXPECT_EQ(engine::resampleForPitch(Pcm{}, 2, 2.0f).size(), 0u);
    EXPECT_EQ(engine::resampleForPitch(Pcm{5, 6}, 2, 3.0f), (Pcm{5, 6}));
}

TEST(AudioClip, PitchedCopiesAreMadeOnceAndPitchOneIsTheOriginal) {
    AudioClip clip("ramp", ramp(4410));
    EXPECT_FLOAT_EQ(clip.length(), 0.1f);
    EXPECT_EQ(clip.atPitch(1.0f).get(), &clip.samples());
    EXPECT_EQ(clip.atPitch(1.0004f).get(), &clip.samples());  // rounds to 1.000
    auto a = clip.atPitch(2.0f);
    EXPECT_EQ(a.get(), clip.atPitch(2.0f).get());
    EXPECT_EQ(a->size(), clip.samples().size() / 2);
}

// The stem of a file, its frame count read from the WAV header.
std::size_t wavFrames(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char h[44];
    in.read(h, 44);
    auto u32 = [&](int at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(h[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(h[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(h[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(h[at + 3])) << 24;
    };
    return u32(40) / 4;  // 16-bit stereo
}

TEST(AudioClip, GeneratedSoundsDecodeToTheMixerFormat) {
    const std::string dir = std::string(MOONWAKE_GENERATED_DIR) + "/audio/";
    for (const char* name : {"explosion", "star", "finish", "sector_completed", "click"}) {
        SCOPED_TRACE(name);
        std::string error;
        auto clip = AudioClip::load(dir + name + ".wav", error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name(), name);
        EXPECT_EQ(clip->frames(), wavFrames(dir + name + ".wav"));
        bool sound = false;
        for (auto s : clip->samples()) sound = sound || s > 1000 || s < -1000;
        EXPECT_TRUE(sound) << "silent";
    }
    // The music is Ogg Vorbis, rendered by musicgen's pipeline.
    for (const char* name : {"music_menu", "music_level"}) {
        SCOPED_TRACE(name);
        std::string error;
        auto music = AudioClip::load(dir + name + ".ogg", error);
        ASSERT_TRUE(music) << error;
        EXPECT_EQ(music->name(), name);
        EXPECT_GE(music->length(), 16.0f);
        EXPECT_LE(music->length(), 30.0f);
    }
}

// A windowed game decodes its music on threads of its own while it starts:
// the load returns before the samples are there, and they are the same.
TEST(AudioClip, MusicDecodedAheadIsTheSameMusic) {
    const std::string file = std::string(MOONWAKE_GENERATED_DIR) + "/audio/music_menu.ogg";
    std::string error;
    auto atOnce = AudioClip::load(file, error);
    ASSERT_TRUE(atOnce) << error;
    EXPECT_TRUE(atOnce->ready());
    std::shared_ptr<AudioClip> ahead;
    {
        AudioClip::DecodingAhead on;
        ahead = AudioClip::load(file, error);
    }
    ASSERT_TRUE(ahead) << error;
    EXPECT_EQ(ahead->name(), "music_menu");
    EXPECT_TRUE(ahead->samples() == atOnce->samples()) << "waits for its decode, the same samples";
    EXPECT_TRUE(ahead->ready());
    // Mixer-format WAVs are read at once all the same.
    AudioClip::DecodingAhead on;
    auto wav = AudioClip::load(std::string(MOONWAKE_GENERATED_DIR) + "/audio/click.wav", error);
    ASSERT_TRUE(wav) << error;
    EXPECT_TRUE(wav->ready());
}

// A decode on its own thread that fails is said, with the file's name, on
// the thread that asks for the samples, and leaves a moment of silence.
TEST(AudioClip, AFailedDecodeAheadIsSaidAndLeavesSilence) {
    auto clip = AudioClip::decodedBy("broken", [](Pcm&, std::string& why) {
        why = "/music/broken.ogg: error: the sound data is damaged";
        return false;
    });
    while (!clip->ready()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fakes::LogCapture log;
    EXPECT_EQ(clip->samples(), Pcm(2, 0));
    EXPECT_TRUE(log.contains("/music/broken.ogg: error: the sound data is damaged"));
}

TEST(AudioClip, ABadFileIsReportedWithItsName) {
    std::string error;
    EXPECT_FALSE(AudioClip::load("/nonexistent/boom.wav", error));
    EXPECT_NE(error.find("/nonexistent/boom.wav: error: "), std::string::npos) << error;

    const testsupport::TempFolder folder("moonwake-audio-clip");
    const std::string junk = folder.file("junk.wav");
    std::ofstream(junk) << "this is not a sound";
    EXPECT_FALSE(AudioClip::load(junk, error));
    EXPECT_NE(error.find(junk), std::string::npos) << error;
}

// A 16-bit PCM WAV of `frames` frames, sample (frame, channel) from `value`.
void writeWav(const std::string& file, int rate, int channels, std::size_t frames,
              const std::function<std::int16_t(std::size_t, int)>& value) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) {
        for (int k = 0; k < 4; ++k) out.put(static_cast<char>(v >> (8 * k)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v));
        out.put(static_cast<char>(v >> 8));
    };
    const auto bytes = static_cast<std::uint32_t>(frames * channels * 2);
    out.write("RIFF", 4);
    u32(36 + 12 + bytes);
    out.write("WAVE", 4);
    out.write("LIST", 4);  // a chunk the reader must step over
    u32(4);
    out.write("INFO", 4);
    out.write("fmt ", 4);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) u16(static_cast<std::uint16_t>(value(f, c)));
}

// The game's own sounds are in the mixer's format and are read without
// FFmpeg, which costs tens of milliseconds and megabytes to load; other files
// still decode, through FFmpeg loaded for them.
TEST(AudioClip, MixerFormatWavsNeedNoFfmpegOtherFormatsLoadIt) {
    const std::string dir = std::string(MOONWAKE_GENERATED_DIR) + "/audio/";
    std::string error;
    ASSERT_TRUE(AudioClip::load(dir + "click.wav", error)) << error;
    ASSERT_TRUE(AudioClip::load(dir + "explosion.wav", error)) << error;

    const testsupport::TempFolder folder("moonwake-audio-clip");
    const std::string stereo = folder.file("stereo44100.wav");
    writeWav(stereo, 44100, 2, 300, [](std::size_t f, int c) {
        return static_cast<std::int16_t>(c ? -static_cast<int>(f) : static_cast<int>(f) * 3);
    });
    auto exact = AudioClip::load(stereo, error);
    ASSERT_TRUE(exact) << error;
    ASSERT_EQ(exact->frames(), 300u);
    for (std::size_t f = 0; f < 300; ++f) {
        ASSERT_EQ(exact->samples()[2 * f], static_cast<std::int16_t>(3 * f));
        ASSERT_EQ(exact->samples()[2 * f + 1], -static_cast<std::int16_t>(f));
    }
    // In a fresh process of its own (not a fork, which would inherit it): an
    // earlier test of the same program may have loaded FFmpeg for the music.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string why;
            const bool read = AudioClip::load(dir + "explosion.wav", why) && AudioClip::load(stereo, why);
            std::exit(read && !engine::media::ffmpegLoaded() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);

    // Mono at half the rate: FFmpeg converts it to stereo at 44100 Hz.
    const std::string mono = folder.file("mono22050.wav");
    writeWav(mono, 22050, 1, 2205, [](std::size_t f, int) {
        return static_cast<std::int16_t>(std::lround(8000.0 * std::sin(f * 0.05)));
    });
    auto converted = AudioClip::load(mono, error);
    ASSERT_TRUE(converted) << error;
    EXPECT_TRUE(engine::media::ffmpegLoaded());
    EXPECT_NEAR(converted->length(), 0.1f, 0.002f);
    bool sound = false;
    for (std::size_t f = 0; f < converted->frames(); ++f) {
        ASSERT_EQ(converted->samples()[2 * f], converted->samples()[2 * f + 1]);
        sound = sound || converted->samples()[2 * f] > 4000;
    }
    EXPECT_TRUE(sound);
}

TEST(AudioClip, ACutShortMixerFormatWavKeepsWhatIsThere) {
    const testsupport::TempFolder folder("moonwake-audio-clip");
    const std::string dir = folder.path().string() + "/";
    writeWav(dir + "whole.wav", 44100, 2, 1000, [](std::size_t f, int) {
        return static_cast<std::int16_t>(f);
    });
    std::ifstream in(dir + "whole.wav", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir + "cut.wav", std::ios::binary) << bytes.substr(0, bytes.size() - 400 * 4);
    std::string error;
    auto clip = AudioClip::load(dir + "cut.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frames(), 600u);
    EXPECT_EQ(clip->samples()[2 * 599], 599);
}

}  // namespace
