#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace {

// What a record's MIDI file says about time and pitch.
struct Midi {
    int ticksPerBeat = 0;
    std::vector<int> tempos;     // microseconds per beat, every tempo event
    int lastNoteTick = 0;        // the last note-on or note-off
    std::set<int> pitchClasses;  // of pitched notes (not the drum channel)
    int notes = 0;
};

Midi readMidi(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> d{std::istreambuf_iterator<char>(in), {}};
    Midi m;
    EXPECT_GE(d.size(), 22u) << path;
    if (d.size() < 22) return m;
    EXPECT_EQ(std::string(d.begin(), d.begin() + 4), "MThd") << path;
    m.ticksPerBeat = d[12] << 8 | d[13];
    std::size_t at = 14;
    while (at + 8 <= d.size()) {
        std::size_t len =
            std::size_t{d[at + 4]} << 24 | d[at + 5] << 16 | d[at + 6] << 8 | d[at + 7];
        std::size_t p = at + 8, end = std::min(d.size(), p + len);
        int tick = 0;
        std::uint8_t status = 0;
        auto vlq = [&] {
            std::uint32_t v = 0;
            while (p < end) {
                std::uint8_t b = d[p++];
                v = v << 7 | (b & 0x7F);
                if (!(b & 0x80)) break;
            }
            return v;
        };
        while (p < end) {
            tick += static_cast<int>(vlq());
            if (d[p] & 0x80) status = d[p++];
            if (status == 0xFF) {
                std::uint8_t type = d[p++];
                std::uint32_t n = vlq();
                if (type == 0x51 && n == 3)
                    m.tempos.push_back(d[p] << 16 | d[p + 1] << 8 | d[p + 2]);
                p += n;
                continue;
            }
            int kind = status & 0xF0, channel = status & 0x0F;
            int size = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            if (kind == 0x80 || kind == 0x90) {
                m.lastNoteTick = std::max(m.lastNoteTick, tick);
                if (kind == 0x90 && d[p + 1] > 0) {
                    ++m.notes;
                    if (channel != 9) m.pitchClasses.insert(d[p] % 12);
                }
            }
            p += static_cast<std::size_t>(size);
        }
        at = at + 8 + len;
    }
    return m;
}

std::shared_ptr<engine::AudioClip> loadRecord(const std::string& name) {
    std::string error;
    auto clip = engine::AudioClip::load(
        std::string(MOONWAKE_GENERATED_DIR) + "/audio/" + name + ".ogg", error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

const char* const kLayers[] = {"music_menu", "music_level"};

// The two records play at once from the start, so they are one piece only if
// they share tempo, key and bar length, and loop over the same span.
TEST(Musicgen, TheTwoLayersShareTempoKeyAndLoopLength) {
    const std::set<int> dMinor = {2, 4, 5, 7, 9, 10, 0};  // D E F G A Bb C
    std::vector<Midi> midis;
    for (const char* name : kLayers) {
        SCOPED_TRACE(name);
        Midi m = readMidi(std::string(MUSICGEN_MIDI_DIR) + "/" + name + ".mid");
        ASSERT_FALSE(m.tempos.empty());
        EXPECT_GT(m.notes, 50);
        for (int pc : m.pitchClasses) EXPECT_TRUE(dMinor.count(pc)) << "pitch class " << pc;
        midis.push_back(m);
    }
    EXPECT_EQ(midis[0].ticksPerBeat, midis[1].ticksPerBeat);
    EXPECT_EQ(midis[0].tempos, midis[1].tempos);
    EXPECT_EQ(midis[0].tempos, std::vector<int>{600000});  // 100 beats per minute
    // Eight bars of four beats: no note runs past the loop, and each layer
    // plays into its last bar.
    const int loopTicks = 32 * midis[0].ticksPerBeat;
    for (const Midi& m : midis) {
        EXPECT_LE(m.lastNoteTick, loopTicks);
        EXPECT_GT(m.lastNoteTick, loopTicks - 4 * m.ticksPerBeat);
    }

    // The records as the game decodes them: both exactly the eight bars, so
    // they stay in step however long they loop.
    const std::size_t loopFrames = 32 * 26460;  // 0.6 s a beat at 44100 Hz
    for (const char* name : kLayers) {
        SCOPED_TRACE(name);
        auto clip = loadRecord(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->frames(), loopFrames);
    }
}

// Looping, the record's last frame is followed by its first: that step must
// be no larger than the steps the music itself makes (a click is a step far
// outside them). Checked for each layer and for the two mixed as they play.
TEST(Musicgen, TheLoopPointHasNoClick) {
    auto menu = loadRecord("music_menu");
    auto level = loadRecord("music_level");
    ASSERT_TRUE(menu && level);
    ASSERT_EQ(menu->samples().size(), level->samples().size());
    std::vector<int> mixed(menu->samples().size());
    for (std::size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = (menu->samples()[i] + level->samples()[i]) / 2;
    auto asInts = [](const engine::Pcm& p) { return std::vector<int>(p.begin(), p.end()); };
    const std::pair<const char*, std::vector<int>> records[] = {
        {"music_menu", asInts(menu->samples())},
        {"music_level", asInts(level->samples())},
        {"both mixed", mixed},
    };
    for (const auto& [name, s] : records) {
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(std::string(name) + (c ? " right" : " left"));
            std::size_t frames = s.size() / 2;
            std::vector<int> steps;
            for (std::size_t f = 1; f < frames; ++f)
                steps.push_back(std::abs(s[2 * f + c] - s[2 * (f - 1) + c]));
            std::sort(steps.begin(), steps.end());
            int typical = steps[steps.size() * 999 / 1000];
            int wrap = std::abs(s[c] - s[2 * (frames - 1) + c]);
            EXPECT_LE(wrap, typical)
                << "wrap step " << wrap << ", 99.9% of steps within " << typical;
        }
    }
}

}  // namespace
