// The costs of sound: the gain every voice applies to its samples on the
// audio thread, the first play of a clip at a new pitch, and the main
// thread's per-frame bookkeeping and voice stealing with all 32 voices busy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

constexpr int kBufferFrames = 1024;  // what the device asks for per callback

std::shared_ptr<AudioClip> noiseClip(float seconds) {
    Pcm pcm(static_cast<std::size_t>(seconds * AudioClip::sampleRate) * AudioClip::channels);
    std::uint32_t s = 12345;
    for (auto& v : pcm) {
        s = s * 1664525u + 1013904223u;
        v = static_cast<std::int16_t>(s >> 16);
    }
    return std::make_shared<AudioClip>("noise", std::move(pcm));
}

// One device callback with every voice busy: 32 buffers scaled by their
// gains. The callback has 23 ms (1024 frames at 44100 Hz) to finish.
void BM_GainOnAllVoicesPerCallback(benchmark::State& state) {
    std::vector<Pcm> buffers(AudioSystem::kVoices, Pcm(kBufferFrames * AudioClip::channels));
    auto clip = noiseClip(0.1f);
    for (auto& b : buffers) std::copy_n(clip->samples().begin(), b.size(), b.begin());
    for (auto _ : state) {
        for (std::size_t v = 0; v < buffers.size(); ++v)
            scaleSamples(buffers[v].data(), buffers[v].size(),
                         0.5f + 0.01f * static_cast<float>(v));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * AudioSystem::kVoices * kBufferFrames);
}
BENCHMARK(BM_GainOnAllVoicesPerCallback)->Unit(benchmark::kMicrosecond);

// A one-second clip resampled for a new pitch (paid once per clip and pitch).
void BM_ResampleOneSecondForPitch(benchmark::State& state) {
    auto clip = noiseClip(1.0f);
    for (auto _ : state) {
        Pcm out = resampleForPitch(clip->samples(), AudioClip::channels, 1.5f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * AudioClip::sampleRate);
}
BENCHMARK(BM_ResampleOneSecondForPitch)->Unit(benchmark::kMicrosecond);

struct BusyWorld {
    World world;
    AudioSystem& audio = world.addSystem<AudioSystem>(true);
    std::vector<AudioSource*> sources;

    explicit BusyWorld(int count) {
        auto clip = noiseClip(0.5f);
        for (int i = 0; i < count; ++i) {
            auto& o = world.createObject("voice " + std::to_string(i));
            auto* s = o.addComponent<AudioSource>();
            s->playOnAwake = false;
            s->loop = true;
            s->priority = 128;
            s->clip.data = clip;
            sources.push_back(s);
        }
        world.frame(0.0f);  // commits the objects
        for (int i = 0; i < AudioSystem::kVoices && i < count; ++i) sources[i]->play();
    }
};

// The main thread's share per frame: 32 looping voices moved on and their
// gains refreshed.
void BM_FrameWithThirtyTwoVoices(benchmark::State& state) {
    BusyWorld w(AudioSystem::kVoices);
    long long frame = 1;
    for (auto _ : state) w.audio.advance(1.0f / 60.0f, ++frame);
    if (w.audio.busyVoices() != AudioSystem::kVoices) state.SkipWithError("voices ended");
}
BENCHMARK(BM_FrameWithThirtyTwoVoices);

// play() with every voice busy at the same priority: the oldest is stolen.
void BM_PlayStealingAVoice(benchmark::State& state) {
    BusyWorld w(AudioSystem::kVoices * 2);
    std::size_t next = AudioSystem::kVoices;
    for (auto _ : state) {
        w.sources[next]->play();
        next = (next + 1) % w.sources.size();
    }
    if (w.audio.busyVoices() != AudioSystem::kVoices) state.SkipWithError("lost a voice");
}
BENCHMARK(BM_PlayStealingAVoice);

}  // namespace

BENCHMARK_MAIN();
