// Play-to-mix delay: the time from a playEffect call to the end of the mix that first mixes the sound,
// the part of touch-to-speaker latency that the mixer's buffer size decides. Each trial stops every sound,
// waits for a silent mix, sleeps a random fraction of a mix (so play calls land at every phase of the
// audio thread's cycle), plays one note and waits for the first mix with a sound playing in it.
// Prints one JSON line: driver, rate, frames_per_mix (granted), trials, and the delay's median, p95 and max
// in milliseconds. The figures need a paced driver: the dummy driver sleeps a whole mix between calls,
// like a device draining its buffer. tests/bench/report.py puts them in docs/performance.md.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Percentile.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "files/Files.h"

namespace {

// Written on the audio thread at the end of a mix: the counter of mixes with a sound in them, and when.
std::atomic<unsigned> soundingMixes{0};
std::atomic<Uint64> lastSoundingMixAt{0};

void noteSoundingMix(int, void*, int, void*) {
    if (Mix_Playing(-1) == 0) return;
    lastSoundingMixAt.store(SDL_GetPerformanceCounter(), std::memory_order_relaxed);
    soundingMixes.fetch_add(1, std::memory_order_release);
}

/// Waits until `count` differs from `seen`, at most `timeoutMs`; false on time-out.
bool waitForChange(const std::atomic<unsigned>& count, unsigned seen, Uint32 timeoutMs) {
    const Uint32 start = SDL_GetTicks();
    while (count.load(std::memory_order_acquire) == seen) {
        if (SDL_GetTicks() - start > timeoutMs) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int trials = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trials") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            trials = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "audio_bench: unknown argument %s (usage: audio_bench [--trials N])\n", argv[i]);
            return 2;
        }
    }
    eng::setLogSink([](eng::LogLevel, const char*, const std::string&) {});
    eng::Files& files = eng::Files::instance();
    files.setResourceRoot(MAROVEL_RESOURCES_DIR);
    files.setSearchPaths({"res", "res/sound"});
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    const char* note = "piano/soundA.wav";
    if (!audio.open() || !audio.preloadEffect(note) || audio.framesPerMix() == 0) {
        std::fprintf(stderr, "audio_bench: cannot open the audio device or load %s\n", note);
        return 1;
    }
    Mix_RegisterEffect(MIX_CHANNEL_POST, &noteSoundingMix, nullptr, nullptr);
    const double mixMs = 1000.0 * audio.framesPerMix() / audio.outputRate();
    const Uint32 waitMs = static_cast<Uint32>(mixMs * 20) + 100;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> phase(0, mixMs);
    std::vector<double> delays;
    for (int trial = 0; trial < trials; ++trial) {
        audio.stopAllEffects();
        const unsigned long long mixes = audio.mixCount();
        while (audio.mixCount() < mixes + 2) SDL_Delay(0); // a whole mix with nothing playing
        SDL_Delay(static_cast<Uint32>(phase(random)));
        const unsigned seen = soundingMixes.load(std::memory_order_acquire);
        const Uint64 playedAt = SDL_GetPerformanceCounter();
        if (audio.playEffect(note) == 0 || !waitForChange(soundingMixes, seen, waitMs)) {
            std::fprintf(stderr, "audio_bench: the note was not mixed within %u ms\n", waitMs);
            return 1;
        }
        const Uint64 mixedAt = lastSoundingMixAt.load(std::memory_order_relaxed);
        delays.push_back(1000.0 * static_cast<double>(mixedAt - playedAt) /
                         static_cast<double>(SDL_GetPerformanceFrequency()));
    }
    std::printf("{\"driver\": \"%s\", \"rate\": %d, \"frames_per_mix\": %d, \"trials\": %d, "
                "\"play_to_mix_median_ms\": %.2f, \"play_to_mix_p95_ms\": %.2f, \"play_to_mix_max_ms\": %.2f}\n",
                SDL_GetCurrentAudioDriver(), audio.outputRate(), audio.framesPerMix(), trials,
                bench::nearestRankPercentile(delays, 0.5), bench::nearestRankPercentile(delays, 0.95),
                bench::nearestRankPercentile(delays, 1.0));
    Mix_UnregisterEffect(MIX_CHANNEL_POST, &noteSoundingMix);
    audio.close();
    return 0;
}
