// soundgen: synthesises Moonwake's sound effects (the music is musicgen's) and writes
// them as 16-bit stereo WAV files, plus the mixer file the sources route to.
// Deterministic: the same binary writes the same bytes on every run, so the
// build can regenerate them freely.
//
//     soundgen <output directory>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sounds are built as floating-point sample buffers and saved one per file. Small oscillators, a
// noise generator and a filter feed instrument voices, which `play` adds sample by sample into a
// `Buffer`; noise-heavy effects fill the buffer in their own loops instead. A finished sound then
// gets its optional echo, reverb, closing fade and peak scaling, in that order, before `writeWav`
// turns it into 16-bit samples. Oscillators, filters and noise carry state from one sample to the
// next, so they must be stepped once per sample and in time order. `main` walks a table of sound
// functions and stops at the first file it fails to write.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- basics

// Small, fast and the same on every platform, unlike std's distributions.
struct Noise {
    std::uint32_t s;
    // A zero state would stay zero through all the shifts and xors, so seed 0 is replaced by 1.
    explicit Noise(std::uint32_t seed) : s(seed ? seed : 1) {}
    std::uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so rounding cannot push the
    // result up to 1. Dividing by 2^23 gives [0, 2) before the shift down.
    float white() { return static_cast<float>(next() >> 8) / 8388608.0f - 1.0f; }  // [-1, 1)
    float uniform() { return static_cast<float>(next() >> 8) / 16777216.0f; }      // [0, 1)
};

// Note 69 is 440 Hz and each 12 steps double the frequency: 81 gives 880 Hz, 57 gives 220 Hz.
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

struct Buffer {
    std::vector<float> l, r;
    // `r` takes its length from `l`, which works because `l` is declared first and so is built
    // first; keep that order. The length is truncated to whole samples, and both sides start
    // silent.
    explicit Buffer(double seconds) : l(static_cast<std::size_t>(seconds * kRate)), r(l.size()) {}
    std::size_t size() const { return l.size(); }
    // Samples past the end are dropped, so a note may ring beyond the buffer without its caller
    // working out where to stop.
    void add(std::size_t i, float vl, float vr) {
        if (i < l.size()) {
            l[i] += vl;
            r[i] += vr;
        }
    }
    void mix(const Buffer& o, float gain) {
        for (std::size_t i = 0; i < std::min(size(), o.size()); ++i) {
            l[i] += o.l[i] * gain;
            r[i] += o.r[i] * gain;
        }
    }
};

// Equal-power pan: -1 left, 0 centre, +1 right.
std::array<float, 2> panGains(float pan) {
    // Maps pan to an angle from 0 to a quarter turn, so the squares of the two gains sum to 1.
    // Centre gives about 0.707 on each side; -1 gives 1 and 0.
    double a = (pan + 1.0) * kPi / 4.0;
    return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

// Band-limited saw (polyBLEP), phase in [0, 1).
float polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return static_cast<float>(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return static_cast<float>(t * t + t + t + 1.0);
    }
    return 0.0f;
}

struct Saw {
    double phase = 0;
    float next(double hz) {
        double dt = hz / kRate;
        float v = static_cast<float>(2.0 * phase - 1.0) - polyBlep(phase, dt);
        phase += dt;
        // One subtraction is enough as long as `hz` stays below the sample rate, since the phase
        // then advances by less than a whole cycle.
        if (phase >= 1.0) phase -= 1.0;
        return v;
    }
};

struct Sine {
    double phase = 0;
    float next(double hz) {
        float v = static_cast<float>(std::sin(2.0 * kPi * phase));
        phase += hz / kRate;
        if (phase >= 1.0) phase -= 1.0;
        return v;
    }
};

// Resonant low-pass (topology-preserving state-variable filter); also gives
// band- and high-pass from the same state.
struct Svf {
    float ic1 = 0, ic2 = 0;
    float low = 0, band = 0, high = 0;
    // Advances the filter by one sample; read `low`, `band` or `high` afterwards. `ic1` and `ic2`
    // are the memories of its two integrators, so each signal needs its own `Svf`. `q` must not be
    // zero.
    void run(float x, double cutoff, double q) {
        // The tangent below grows without bound as the cutoff nears half the sample rate, so the
        // cutoff is held to at most 19845 Hz. Callers can therefore sweep it freely.
        cutoff = std::clamp(cutoff, 20.0, kRate * 0.45);
        double g = std::tan(kPi * cutoff / kRate);
        double k = 1.0 / q;
        double a1 = 1.0 / (1.0 + g * (g + k));
        double a2 = g * a1;
        double a3 = g * a2;
        // The new outputs are solved directly from the old state and the input, with no one-sample
        // delay in the loop, which keeps the tuning steady while the cutoff moves. `v1` and `v2`
        // must both be computed before either memory is updated.
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = static_cast<float>(2.0 * v1 - ic1);
        ic2 = static_cast<float>(2.0 * v2 - ic2);
        low = static_cast<float>(v2);
        band = static_cast<float>(v1);
        high = static_cast<float>(x - k * v1 - v2);
    }
};

// Attack / decay / sustain / release, times in seconds; `held` is how long
// the note is held before its release starts.
float adsr(double t, double a, double d, double s, double rel, double held) {
    auto level = [&](double u) {
        if (u < a) return u / a;
        if (u < a + d) return 1.0 - (1.0 - s) * (u - a) / d;
        return s;
    };
    if (t < 0) return 0.0f;
    if (t < held) return static_cast<float>(level(t));
    double r = t - held;
    if (r >= rel) return 0.0f;
    // The release starts from the level reached at `held`, not from the sustain level, so a short
    // note does not jump. With the horn's settings and 0.1 s held, the decay has only come down to
    // 0.875, and the release falls from there.
    return static_cast<float>(level(held) * (1.0 - r / rel));
}

// A struck sound's level t seconds in: a linear rise over `attack` seconds,
// and from the start an exponential fall with time constant `decay`.
double strike(double t, double attack, double decay) {
    // The fall is already under way during the rise, so the peak stays a little under 1. At t = 0
    // the level is 0, which avoids a click at the onset.
    return std::min(1.0, t / attack) * std::exp(-t / decay);
}

// ---------------------------------------------------------------- effects

// A plate-like reverb after the well-known eight combs and four all-passes,
// with slightly different lengths per side for width.
struct Reverb {
    struct Comb {
        std::vector<float> buf;
        std::size_t i = 0;
        float store = 0;
        // Returns what went in one buffer length ago and feeds a low-passed copy of it back.
        // Higher `damp` makes the treble die faster on each trip round the loop.
        float run(float x, float feedback, float damp) {
            float y = buf[i];
            store = y * (1.0f - damp) + store * damp;
            buf[i] = x + store * feedback;
            i = (i + 1) % buf.size();
            return y;
        }
    };
    struct AllPass {
        std::vector<float> buf;
        std::size_t i = 0;
        float run(float x) {
            float b = buf[i];
            float y = -x + b;
            buf[i] = x + b * 0.5f;
            i = (i + 1) % buf.size();
            return y;
        }
    };
    std::array<std::array<Comb, 8>, 2> combs;
    std::array<std::array<AllPass, 4>, 2> passes;
    float feedback, damp;

    // Room 0 to 1 maps to a feedback of 0.7 to 0.98. It has to stay below 1, or the combs would
    // build up instead of dying away; room 0.6 gives 0.868.
    Reverb(float room, float damping) : feedback(0.7f + 0.28f * room), damp(damping) {
        const int combLen[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        const int passLen[4] = {556, 441, 341, 225};
        for (int c = 0; c < 2; ++c) {
            // The right side's delays are 23 samples longer, 1139 against 1116 for the first comb,
            // so the two tails differ although both are fed the same mono input. The buffers must
            // be filled here because `run` indexes them and takes a remainder by their size.
            for (int k = 0; k < 8; ++k) combs[c][k].buf.assign(combLen[k] + 23 * c, 0.0f);
            for (int k = 0; k < 4; ++k) passes[c][k].buf.assign(passLen[k] + 23 * c, 0.0f);
        }
    }

    // Runs eight combs in parallel per side, then the four all-passes in series, and mixes the
    // result in place. The buffer does not grow, so a sound needs spare time at its end for the
    // tail to be heard.
    void apply(Buffer& b, float wet, float dry = 1.0f) {
        for (std::size_t i = 0; i < b.size(); ++i) {
            // Scaled well down because eight combs are summed and each one builds up through its
            // feedback.
            float in = (b.l[i] + b.r[i]) * 0.5f * 0.03f;
            float out[2];
            for (int c = 0; c < 2; ++c) {
                float acc = 0;
                for (auto& comb : combs[c]) acc += comb.run(in, feedback, damp);
                for (auto& p : passes[c]) acc = p.run(acc);
                out[c] = acc;
            }
            b.l[i] = b.l[i] * dry + out[0] * wet;
            b.r[i] = b.r[i] * dry + out[1] * wet;
        }
    }
};

// Ping-pong echo with a darkening feedback path.
void pingPong(Buffer& b, double seconds, float feedback, float wet) {
    std::size_t n = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> dl(n, 0.0f), dr(n, 0.0f);
    std::size_t at = 0;
    float lpL = 0, lpR = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Both lines are read before being overwritten, which makes the delay exactly `n` samples.
        float ol = dl[at], orr = dr[at];
        lpL += 0.35f * (ol - lpL);
        lpR += 0.35f * (orr - lpR);
        // Taken before the echoes are added to this sample, so they return only through the
        // `feedback` path.
        float mono = (b.l[i] + b.r[i]) * 0.5f;
        dl[at] = mono + lpR * feedback;  // left is fed from the right: the bounce
        dr[at] = lpL * feedback;
        b.l[i] += ol * wet;
        b.r[i] += orr * wet;
        at = (at + 1) % n;
    }
}

void normalize(Buffer& b, float peak) {
    // The tiny floor keeps a silent buffer from dividing by zero; it simply stays silent.
    float m = 1e-9f;
    for (std::size_t i = 0; i < b.size(); ++i)
        m = std::max({m, std::fabs(b.l[i]), std::fabs(b.r[i])});
    // One gain serves both sides, so the stereo balance survives.
    float g = peak / m;
    for (std::size_t i = 0; i < b.size(); ++i) {
        b.l[i] *= g;
        b.r[i] *= g;
    }
}

// Short fades so a one-shot starts and ends on silence without a click.
void fadeEdges(Buffer& b, double inSeconds, double outSeconds) {
    std::size_t in = static_cast<std::size_t>(inSeconds * kRate);
    std::size_t out = static_cast<std::size_t>(outSeconds * kRate);
    // A length of zero skips the loop, and with it the division by `in`. The closing fade below
    // behaves the same way.
    for (std::size_t i = 0; i < std::min(in, b.size()); ++i) {
        float g = static_cast<float>(i) / static_cast<float>(in);
        b.l[i] *= g;
        b.r[i] *= g;
    }
    for (std::size_t k = 0; k < std::min(out, b.size()); ++k) {
        // Counts back from the end, so k = 0 puts the very last sample at gain 0.
        std::size_t i = b.size() - 1 - k;
        float g = static_cast<float>(k) / static_cast<float>(out);
        b.l[i] *= g;
        b.r[i] *= g;
    }
}

bool writeWav(const std::filesystem::path& path, const Buffer& b) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    // Bytes are put out one at a time, lowest first, as WAV requires, whatever the host's byte
    // order.
    auto u32 = [&](std::uint32_t v) {
        for (int k = 0; k < 4; ++k) out.put(static_cast<char>((v >> (8 * k)) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    // Each frame is two channels of two bytes. One second is 44100 frames, or 176400 data bytes,
    // and the RIFF size field then holds 176436: the data plus the 36 header bytes that follow
    // that field.
    std::uint32_t bytes = static_cast<std::uint32_t>(b.size() * 4);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    auto s16 = [](float v) {
        // Clamping comes before scaling so that an over-range value flattens instead of wrapping
        // to the opposite sign. Full scale is symmetric, -32767 to 32767.
        long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        return static_cast<std::uint16_t>(static_cast<std::int16_t>(q));
    };
    for (std::size_t i = 0; i < b.size(); ++i) {
        u16(s16(b.l[i]));
        u16(s16(b.r[i]));
    }
    return static_cast<bool>(out);
}

// The common end of a one-shot: a room (`room` size, `damping`) mixed in at
// `wet`, a fade to silence over the last `fadeOut` seconds, and the loudest
// sample brought to `peak`.
Buffer finishOneShot(Buffer b, float room, float damping, float wet, double fadeOut, float peak) {
    Reverb rv(room, damping);
    rv.apply(b, wet);
    fadeEdges(b, 0.0, fadeOut);
    normalize(b, peak);
    return b;
}

// ---------------------------------------------------------------- instruments

// Adds a note to `b`: `voice(t)` is its sample t seconds after `start`, for
// `seconds`, sent left and right with the gains `lr`.
template <class Voice>
void play(Buffer& b, double start, double seconds, std::array<float, 2> lr, Voice voice) {
    std::size_t s0 = static_cast<std::size_t>(start * kRate);
    std::size_t n = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t k = 0; k < n; ++k) {
        float v = voice(static_cast<double>(k) / kRate);
        b.add(s0 + k, v * lr[0], v * lr[1]);
    }
}
constexpr std::array<float, 2> kBothSides = {1.0f, 1.0f};

// A struck bell: a few inharmonic partials, the higher ones dying sooner.
void bell(Buffer& b, double start, double hz, float amp, double decay, float pan) {
    const double partial[4] = {1.0, 2.01, 3.0, 4.16};
    const float level[4] = {1.0f, 0.45f, 0.25f, 0.12f};
    // After five time constants the slowest partial is down to about 0.7 percent, so the cut-off
    // is hardly audible. The fourth partial dies four times as fast as the first.
    play(b, start, decay * 5.0, panGains(pan), [&](double t) {
        double attack = std::min(1.0, t / 0.002);
        float v = 0;
        for (int p = 0; p < 4; ++p)
            v += level[p] * static_cast<float>(std::sin(2.0 * kPi * hz * partial[p] * t) *
                                               std::exp(-t * (p + 1) / decay));
        return v * (amp * static_cast<float>(attack));
    });
}

// A soft pluck: triangle-ish tone through a closing low-pass.
void pluck(Buffer& b, double start, double hz, float amp, double decay, float pan,
           double brightness = 4000.0) {
    Saw s1, s2;
    Svf f;
    play(b, start, decay * 6.0, panGains(pan), [&](double t) {
        float x = 0.5f * (s1.next(hz) + s2.next(hz * 1.003));
        // The cutoff closes from 200 Hz plus `brightness` towards 200 Hz, faster than the level
        // falls, so the tone dulls as it fades. The second saw's 0.3 percent detune adds a slow
        // beating.
        f.run(x, 200.0 + brightness * std::exp(-t / (decay * 0.6)), 0.9);
        return f.low * amp * static_cast<float>(strike(t, 0.003, decay));
    });
}

// A bright, slightly buzzy horn for the fanfare.
void horn(Buffer& b, double start, double held, double hz, float amp, float pan) {
    Saw s1, s2;
    // Starts the second saw half a cycle away, so the pair does not begin as one doubled wave.
    s2.phase = 0.5;
    Svf f;
    // The extra 0.6 s leaves room for the 0.45 s release.
    play(b, start, held + 0.6, panGains(pan), [&](double t) {
        // Vibrato deepens over the first 0.4 s, so short notes stay nearly steady.
        double vib = 1.0 + 0.004 * std::sin(2.0 * kPi * 5.5 * t) * std::min(1.0, t / 0.4);
        float x = 0.5f * (s1.next(hz * vib) + s2.next(hz * vib * 1.004));
        double env = adsr(t, 0.025, 0.15, 0.75, 0.45, held);
        // The filter follows the envelope, so louder is also brighter: roughly 3490 Hz at the top
        // of the attack, settling near 2180 Hz at the sustain level of 0.75.
        f.run(x, 500.0 + 3200.0 * env * (0.7 + 0.3 * std::exp(-t / 0.1)), 1.1);
        return f.low * amp * static_cast<float>(env);
    });
}

void kick(Buffer& b, double start, float amp) {
    Sine s;
    play(b, start, 0.4, kBothSides, [&](double t) {
        // The pitch drops from 130 Hz towards 45 Hz. `Sine` accumulates phase, so the sweep bends
        // the wave without jumps.
        double hz = 45.0 + 85.0 * std::exp(-t / 0.035);
        return s.next(hz) * amp * static_cast<float>(strike(t, 0.001, 0.18));
    });
}

// Draws from the caller's generator on every sample, so adding, removing or lengthening a hat
// changes whatever that generator yields next.
void hat(Buffer& b, double start, float amp, float pan, Noise& rng) {
    Svf f;
    play(b, start, 0.12, panGains(pan), [&](double t) {
        f.run(rng.white(), 7000.0, 0.7);
        return f.high * amp * static_cast<float>(std::exp(-t / 0.025));
    });
}

void snare(Buffer& b, double start, float amp, Noise& rng) {
    Svf f;
    Sine body;
    play(b, start, 0.35, kBothSides, [&](double t) {
        f.run(rng.white(), 2200.0, 0.8);
        // Band-passed noise is the rattle; a 185 Hz sine that dies sooner gives the drum its body.
        return (0.8f * f.band * static_cast<float>(std::exp(-t / 0.07)) +
                0.4f * body.next(185.0) * static_cast<float>(std::exp(-t / 0.04))) *
               amp;
    });
}

// ---------------------------------------------------------------- the sounds

Buffer explosion() {
    Buffer b(2.2);
    // Separate seeds make the left and right noise unrelated, which spreads the blast wide, while
    // the thump is added equally to both and stays in the centre.
    Noise nl(11), nr(12), crackle(13);
    Svf fl, fr, rumbleL, rumbleR;
    Sine thump;
    float brownL = 0, brownR = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double cutoff = 160.0 + 5200.0 * std::exp(-t / 0.22);
        fl.run(nl.white(), cutoff, 0.9);
        fr.run(nr.white(), cutoff * 0.93, 0.9);
        float body = static_cast<float>(strike(t, 0.004, 0.45));
        // A leaky running sum that forgets over about 200 samples, turning white noise into a low
        // rumble. It draws from the same generator as the hiss above, so each sample uses two
        // values per side.
        brownL = 0.995f * brownL + 0.05f * nl.white();
        brownR = 0.995f * brownR + 0.05f * nr.white();
        rumbleL.run(brownL, 140.0, 0.7);
        rumbleR.run(brownR, 140.0, 0.7);
        float rumble = static_cast<float>(strike(t, 0.004, 0.9)) * 2.5f;
        float th = thump.next(32.0 + 70.0 * std::exp(-t / 0.12)) *
                   static_cast<float>(strike(t, 0.004, 0.22)) * 0.9f;
        b.l[i] = fl.low * body + rumbleL.low * rumble + th;
        b.r[i] = fr.low * body + rumbleR.low * rumble + th;
    }
    // Debris: short bright cracks, thinning out as the blast dies down.
    for (double t = 0.02; t < 0.9; t += 0.012) {
        // The chance of a crack falls from about 0.52 at the start to about 0.04 near 0.9 s.
        // `crackle` also supplies each hat's noise, so one changed crack alters all the debris
        // after it.
        if (crackle.uniform() > 0.55 * std::exp(-t / 0.35)) continue;
        float pan = crackle.white() * 0.8f;
        float amp = 0.25f * crackle.uniform() + 0.1f;
        hat(b, t + crackle.uniform() * 0.01, amp, pan, crackle);
    }
    return finishOneShot(std::move(b), 0.6f, 0.5f, 0.35f, 0.3, 0.89f);
}

// A missile going off: the explosion's recipe, shorter and brighter, with
// no long rumble, so several in a level do not smear into one roar.
Buffer missileBlast() {
    Buffer b(1.0);
    Noise nl(21), nr(22), crackle(23);
    Svf fl, fr;
    Sine thump;
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Opens at 7300 Hz and closes towards 300 Hz, both higher than in `explosion`, and nearly
        // twice as fast.
        double cutoff = 300.0 + 7000.0 * std::exp(-t / 0.12);
        fl.run(nl.white(), cutoff, 0.9);
        fr.run(nr.white(), cutoff * 0.95, 0.9);
        float body = static_cast<float>(strike(t, 0.003, 0.2));
        float th = thump.next(60.0 + 110.0 * std::exp(-t / 0.06)) *
                   static_cast<float>(strike(t, 0.003, 0.1)) * 0.7f;
        b.l[i] = fl.low * body + th;
        b.r[i] = fr.low * body + th;
    }
    for (double t = 0.01; t < 0.4; t += 0.015) {
        // The chance of a crack falls from about 0.48 to about 0.07 across the loop.
        if (crackle.uniform() > 0.5 * std::exp(-t / 0.2)) continue;
        hat(b, t, 0.2f * crackle.uniform() + 0.08f, crackle.white() * 0.7f, crackle);
    }
    return finishOneShot(std::move(b), 0.4f, 0.5f, 0.25f, 0.2, 0.8f);
}

// A shield shattering: a falling run of glassy bells over a short hiss.
Buffer shieldBreak() {
    Buffer b(1.4);
    const double notes[] = {100, 96, 93, 88, 84};
    // Strikes come 25 ms apart on alternating sides, easing from 0.45 to 0.21. The last one ends
    // at about 1.0 s, leaving the reverb some 0.4 s to ring.
    for (int i = 0; i < 5; ++i)
        bell(b, 0.025 * i, midiHz(notes[i]), 0.45f - 0.06f * static_cast<float>(i), 0.18,
             (i % 2 ? 0.3f : -0.3f));
    Noise n(31);
    Svf f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        f.run(n.white(), 6000.0, 0.7);
        float v = f.high * static_cast<float>(strike(t, 0.002, 0.06)) * 0.5f;
        b.l[i] += v;
        b.r[i] += v;
    }
    return finishOneShot(std::move(b), 0.5f, 0.3f, 0.3f, 0.2, 0.8f);
}

Buffer star() {
    // The second bell would ring until 1.82 s, so its end is dropped by `Buffer::add` and the
    // closing fade hides the cut.
    Buffer b(1.6);
    bell(b, 0.00, midiHz(88), 0.5f, 0.30, -0.25f);  // E6
    bell(b, 0.07, midiHz(95), 0.4f, 0.35, 0.25f);   // B6
    bell(b, 0.14, midiHz(100), 0.2f, 0.25, 0.0f);   // E7, a glint on top
    // Applied before the reverb so that the echoes sound in the same room as the bells.
    pingPong(b, 0.11, 0.35f, 0.3f);
    return finishOneShot(std::move(b), 0.5f, 0.3f, 0.25f, 0.2, 0.89f);
}

Buffer finish() {
    Buffer b(2.2);
    const int notes[] = {72, 76, 79, 84, 88};  // C major, rising two octaves
    for (int k = 0; k < 5; ++k) {
        double start = 0.085 * k;
        bool last = k == 4;
        // The last note is louder and rings twice as long, to land the phrase. Plucks move from
        // left to right while the bells, an octave higher, cross the other way.
        pluck(b, start, midiHz(notes[k]), last ? 0.55f : 0.4f, last ? 0.45 : 0.22, -0.4f + 0.2f * k,
              5000.0);
        bell(b, start, midiHz(notes[k] + 12), 0.08f, 0.2, 0.4f - 0.2f * k);
    }
    pingPong(b, 0.17, 0.3f, 0.25f);
    return finishOneShot(std::move(b), 0.7f, 0.4f, 0.35f, 0.3, 0.89f);
}

Buffer sectorCompleted() {
    Buffer b(3.6);
    Noise rng(31);
    // Da-da-da... daaa: a rising call, then the full chord.
    const int call[] = {67, 72, 76};  // G4 C5 E5
    // Each call note is doubled an octave below on the opposite side. Notes are 0.14 s apart,
    // which puts the chord at 0.42 s on the next beat, with their releases still sounding under
    // it.
    for (int k = 0; k < 3; ++k) {
        horn(b, 0.14 * k, 0.1, midiHz(call[k]), 0.35f, -0.2f);
        horn(b, 0.14 * k, 0.1, midiHz(call[k] - 12), 0.2f, 0.2f);
    }
    const int chord[] = {60, 64, 67, 72, 79};  // C major, open
    const float pans[] = {-0.5f, 0.3f, -0.2f, 0.5f, 0.0f};
    for (int k = 0; k < 5; ++k) horn(b, 0.42, 1.5, midiHz(chord[k]), 0.3f, pans[k]);
    kick(b, 0.42, 0.9f);
    snare(b, 0.42, 0.25f, rng);
    // Sparkles over the held chord.
    const int sparkle[] = {84, 88, 91, 96};
    for (int k = 0; k < 4; ++k)
        bell(b, 0.55 + 0.12 * k, midiHz(sparkle[k]), 0.12f, 0.3, -0.6f + 0.4f * k);
    return finishOneShot(std::move(b), 0.8f, 0.35f, 0.4f, 0.4, 0.89f);
}

Buffer click() {
    Buffer b(0.07);
    Noise rng(41);
    Sine s;
    Svf f;
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        f.run(rng.white(), 6000.0, 0.7);
        // The noise tick is gone within a few milliseconds; the sine, gliding down from 1650 Hz,
        // lasts longer and gives the click its pitch.
        float v = s.next(1650.0 - 500.0 * t / 0.07) * static_cast<float>(std::exp(-t / 0.008)) +
                  0.5f * f.high * static_cast<float>(std::exp(-t / 0.0015));
        v *= static_cast<float>(std::min(1.0, t / 0.0004));
        b.l[i] = b.r[i] = v;
    }
    // No reverb here: the buffer is only 0.07 s long, so a tail would have no room.
    fadeEdges(b, 0.0, 0.01);
    normalize(b, 0.7f);
    return b;
}

// The exposed entry refers to its group by name, so both "Master" strings must change together.
const char* kMixer = R"({ "format": 1,
  "groups": [ { "name": "Master", "volume": 0 } ],
  "exposed": [ { "name": "mainVolume", "group": "Master" } ] }
)";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <output directory>\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    // Makes missing parent directories too and accepts an existing one; on failure it throws
    // instead of returning a code.
    std::filesystem::create_directories(dir);
    struct Out {
        const char* name;
        Buffer (*make)();
    };
    // To add a sound, write a function returning a `Buffer` and give it a row; the name becomes
    // the file name. Each function seeds its own noise, so the order of rows does not affect the
    // output.
    const Out outs[] = {
        {"explosion", explosion},
        {"star", star},
        {"finish", finish},
        {"sector_completed", sectorCompleted},
        {"click", click},
        {"missile_blast", missileBlast},
        {"shield_break", shieldBreak},
    };
    for (const auto& o : outs) {
        auto path = dir / (std::string(o.name) + ".wav");
        if (!writeWav(path, o.make())) {
            std::fprintf(stderr, "%s: error: cannot write\n", path.string().c_str());
            return 1;
        }
    }
    // Binary mode keeps the line endings the same on every platform.
    std::ofstream mixer(dir / "Main.mixer", std::ios::binary);
    mixer << kMixer;
    // Also catches a file that could not be opened, since the stream is then already in a failed
    // state.
    if (!mixer) {
        std::fprintf(stderr, "%s: error: cannot write\n", (dir / "Main.mixer").string().c_str());
        return 1;
    }
    return 0;
}
