// musicgen: composes Moonwake's music as two layers of one piece and turns a
// rendering of them into seamless loops.
//
//     musicgen compose <directory>
//         writes music_menu.mid (the calm layer: pad, slow strings, harp and a
//         vibraphone tune) and music_level.mid (the driving layer: drums,
//         bass and a sixteenth-note arpeggio). Both are in D minor at
//         100 beats per minute over the same eight bars, Dm - Bb - F - C, so
//         played together, as the game does from the start, they are one piece.
//
//     musicgen loop <in.raw> <out.pcm> [<in.raw> <out.pcm> ...]
//         reads FluidSynth's raw rendering (32-bit float, stereo, 44100 Hz) of
//         each layer, folds everything past the loop's end back onto its start
//         (release tails and reverb of the last bar land on the first, as they
//         would if the music had always been playing, so the wrap has no
//         click), and writes 16-bit WAVs, all scaled by one gain so the layers
//         keep their balance.
//
// Deterministic: the same binary writes the same bytes on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kTicksPerBeat = 480;
constexpr int kTempoMicros = 600000;  // 100 beats per minute
constexpr int kBars = 8;
constexpr int kBeatsPerBar = 4;
constexpr int kLoopTicks = kBars * kBeatsPerBar * kTicksPerBeat;
// 0.6 s per beat at 44100 Hz is exactly 26460 frames, so the loop is a whole
// number of frames and never drifts against the beat.
constexpr std::size_t kLoopFrames = std::size_t{kBars} * kBeatsPerBar * 26460;
// Room after the loop's end for releases and reverb to die out before folding.
constexpr int kTailTicks = 8 * kTicksPerBeat;

// ---------------------------------------------------------------- MIDI

struct Event {
    int tick;
    int order;  // at one tick: controllers, then note-offs, then note-ons
    std::vector<std::uint8_t> bytes;
};

class Track {
public:
    void program(int ch, int prog, int volume, int pan, int reverb) {
        add(0, 0, {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(prog)});
        controller(ch, 7, volume);
        controller(ch, 10, pan);
        controller(ch, 91, reverb);
    }
    void controller(int ch, int cc, int value) {
        add(0, 0,
            {static_cast<std::uint8_t>(0xB0 | ch), static_cast<std::uint8_t>(cc),
             static_cast<std::uint8_t>(value)});
    }
    // A note from `tick` for `length` ticks; notes never run past the loop,
    // so every sound that crosses the wrap is a release, which the fold keeps.
    void note(int ch, int tick, int length, int key, int velocity) {
        int end = std::min(tick + length, kLoopTicks);
        add(tick, 2,
            {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(key),
             static_cast<std::uint8_t>(velocity)});
        add(end, 1, {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(key), 0});
    }
    std::vector<std::uint8_t> bytes() const {
        auto events = events_;
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<std::uint8_t> out;
        auto vlq = [&](std::uint32_t v) {
            std::uint8_t buf[5];
            int n = 0;
            buf[n++] = v & 0x7F;
            while (v >>= 7) buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
            while (n) out.push_back(buf[--n]);
        };
        // Tempo, then the events, then the end a tail past the loop, so the
        // renderer keeps going until the last release has died away.
        const std::uint8_t tempo[] = {0xFF,
                                      0x51,
                                      0x03,
                                      (kTempoMicros >> 16) & 0xFF,
                                      (kTempoMicros >> 8) & 0xFF,
                                      kTempoMicros & 0xFF};
        vlq(0);
        out.insert(out.end(), std::begin(tempo), std::end(tempo));
        int at = 0;
        for (const auto& e : events) {
            vlq(static_cast<std::uint32_t>(e.tick - at));
            at = e.tick;
            out.insert(out.end(), e.bytes.begin(), e.bytes.end());
        }
        vlq(static_cast<std::uint32_t>(kLoopTicks + kTailTicks - at));
        out.insert(out.end(), {0xFF, 0x2F, 0x00});
        return out;
    }

private:
    void add(int tick, int order, std::vector<std::uint8_t> bytes) {
        events_.push_back({tick, order, std::move(bytes)});
    }
    std::vector<Event> events_;
};

bool writeMidi(const std::filesystem::path& path, const Track& track) {
    auto body = track.bytes();
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) {
        for (int k = 3; k >= 0; --k) out.put(static_cast<char>(v >> (8 * k)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v >> 8));
        out.put(static_cast<char>(v));
    };
    out.write("MThd", 4);
    u32(6);
    u16(0);  // one track
    u16(1);
    u16(kTicksPerBeat);
    out.write("MTrk", 4);
    u32(static_cast<std::uint32_t>(body.size()));
    out.write(reinterpret_cast<const char*>(body.data()),
              static_cast<std::streamsize>(body.size()));
    return static_cast<bool>(out);
}

// ---------------------------------------------------------------- the piece

constexpr int kBeat = kTicksPerBeat;
constexpr int kBar = kBeatsPerBar * kBeat;

// Two bars each, in D minor.
struct Chord {
    int root;      // bass octave
    int tones[3];  // triad above middle C's octave
};
constexpr Chord kChords[4] = {
    {38, {62, 65, 69}},  // Dm
    {34, {58, 62, 65}},  // Bb
    {41, {60, 65, 69}},  // F
    {36, {60, 64, 67}},  // C
};

Track calmLayer() {
    Track t;
    t.program(0, 89, 88, 64, 90);   // warm pad
    t.program(1, 49, 84, 40, 80);   // slow strings
    t.program(2, 46, 90, 88, 70);   // harp
    t.program(3, 11, 108, 64, 90);  // vibraphone
    for (int c = 0; c < 4; ++c) {
        const Chord& ch = kChords[c];
        int start = c * 2 * kBar;
        for (int k = 0; k < 3; ++k) t.note(0, start, 2 * kBar, ch.tones[k] - 12, 84);
        t.note(1, start, 2 * kBar, ch.root + 12, 76);
        t.note(1, start, 2 * kBar, ch.root + 19, 64);
        // The harp walks up the chord, one note a beat.
        const int walk[8] = {0, 1, 2, 3, 4, 3, 2, 1};
        for (int b = 0; b < 8; ++b) {
            int s = walk[b];
            int key = s < 3 ? ch.tones[s] : ch.tones[s - 3] + 12;
            t.note(2, start + b * kBeat, kBeat, key, b % 4 == 0 ? 88 : 72);
        }
    }
    // A slow tune over the eight bars: {key, beats}.
    const int tune[][2] = {
        {69, 2}, {65, 1}, {64, 1}, {62, 4},           // Dm
        {74, 2}, {72, 1}, {70, 1}, {65, 4},           // Bb
        {69, 2}, {72, 2}, {77, 3}, {76, 1},           // F
        {76, 2}, {74, 1}, {72, 1}, {67, 2}, {69, 2},  // C, leaning back to D
    };
    int at = 0;
    for (const auto& n : tune) {
        t.note(3, at, n[1] * kBeat - kBeat / 8, n[0] + 12, 96);
        at += n[1] * kBeat;
    }
    return t;
}

Track drivingLayer() {
    Track t;
    constexpr int drums = 9;
    t.controller(drums, 7, 100);
    t.controller(drums, 91, 30);
    t.program(4, 38, 96, 64, 20);  // synth bass
    t.program(5, 81, 58, 64, 60);  // sawtooth lead, played soft, for the arpeggio
    for (int b = 0; b < kBars * kBeatsPerBar; ++b) {
        int at = b * kBeat;
        int inBar = b % kBeatsPerBar;
        if (inBar == 0 || inBar == 2) t.note(drums, at, kBeat / 4, 36, inBar == 0 ? 110 : 96);
        if (inBar == 2) t.note(drums, at + kBeat / 2, kBeat / 4, 36, 80);
        if (inBar == 1 || inBar == 3) t.note(drums, at, kBeat / 4, 38, 92);
        t.note(drums, at, kBeat / 4, 42, 70);
        bool lastOfPhrase = b % 8 == 7;
        t.note(drums, at + kBeat / 2, kBeat / 4, lastOfPhrase ? 46 : 42, lastOfPhrase ? 72 : 52);
    }
    for (int c = 0; c < 4; ++c) {
        const Chord& ch = kChords[c];
        int start = c * 2 * kBar;
        // Bass: eighths on the root, the last of each bar an octave up.
        for (int e = 0; e < 16; ++e) {
            int key = ch.root + (e % 8 == 7 ? 12 : 0);
            t.note(4, start + e * kBeat / 2, kBeat / 2 - 30, key, e % 2 ? 84 : 100);
        }
        // Arpeggio: the chord up and down in sixteenths, an octave above the pad.
        const int pattern[8] = {0, 1, 2, 3, 4, 3, 2, 1};
        for (int s = 0; s < 32; ++s) {
            int step = pattern[s % 8];
            int key = step < 3 ? ch.tones[step] + 12 : ch.tones[step - 3] + 24;
            t.note(5, start + s * kBeat / 4, kBeat / 4 - 20, key, s % 4 == 0 ? 80 : 60);
        }
    }
    return t;
}

// ---------------------------------------------------------------- loops

bool readRaw(const std::string& path, std::vector<float>& samples) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    auto size = static_cast<std::size_t>(in.tellg());
    in.seekg(0);
    samples.resize(size / sizeof(float));
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
    return static_cast<bool>(in);
}

// Raw 16-bit little-endian stereo, which oggenc reads as it is.
bool writePcm(const std::string& path, const std::vector<float>& frames, float gain) {
    std::ofstream out(path, std::ios::binary);
    for (float s : frames) {
        auto v = static_cast<std::uint16_t>(
            static_cast<std::int16_t>(std::lround(std::clamp(s * gain, -1.0f, 1.0f) * 32767.0f)));
        out.put(static_cast<char>(v));
        out.put(static_cast<char>(v >> 8));
    }
    return static_cast<bool>(out);
}

int loop(int argc, char** argv) {
    if (argc < 4 || argc % 2) {
        std::fprintf(stderr, "usage: musicgen loop <in.raw> <out.pcm> [...]\n");
        return 2;
    }
    std::vector<std::vector<float>> folded;
    float peak = 1e-9f;
    for (int a = 2; a < argc; a += 2) {
        std::vector<float> raw;
        if (!readRaw(argv[a], raw)) {
            std::fprintf(stderr, "%s: error: cannot read the rendering\n", argv[a]);
            return 1;
        }
        if (raw.size() < 2 * kLoopFrames) {
            std::fprintf(stderr,
                         "%s: error: rendering is %zu frames, shorter than the %zu-frame loop\n",
                         argv[a], raw.size() / 2, kLoopFrames);
            return 1;
        }
        std::vector<float> out(2 * kLoopFrames, 0.0f);
        for (std::size_t i = 0; i < raw.size(); ++i) out[i % out.size()] += raw[i];
        for (float s : out) peak = std::max(peak, std::fabs(s));
        folded.push_back(std::move(out));
    }
    const float gain = 0.8f / peak;
    for (std::size_t k = 0; k < folded.size(); ++k) {
        const char* path = argv[3 + 2 * k];
        if (!writePcm(path, folded[k], gain)) {
            std::fprintf(stderr, "%s: error: cannot write\n", path);
            return 1;
        }
    }
    return 0;
}

int compose(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const std::pair<const char*, Track> layers[] = {
        {"music_menu.mid", calmLayer()},
        {"music_level.mid", drivingLayer()},
    };
    for (const auto& [name, track] : layers) {
        if (!writeMidi(dir / name, track)) {
            std::fprintf(stderr, "%s: error: cannot write\n", (dir / name).string().c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "compose" && argc == 3) return compose(argv[2]);
    if (mode == "loop") return loop(argc, argv);
    std::fprintf(stderr,
                 "usage: musicgen compose <directory>\n"
                 "       musicgen loop <in.raw> <out.pcm> [<in.raw> <out.pcm> ...]\n");
    return 2;
}
