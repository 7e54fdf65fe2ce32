// Renders a piano song, one step per beat at a steady tempo, into a WAV file, so that a song can be heard
// without playing it. Each step mixes the same piano samples that a tap would play.
//
// Usage: marovel_songwav --samples DIR (--song INDEX | --notes STEPS) --out FILE [--steps-per-second R]
//        marovel_songwav --list
// DIR holds piano/sound<c>.wav (the built res/sound folder). R defaults to 4.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Sound.h"
#include "Wav.h"

namespace {

#define SONG(title, notes) {title, notes},
struct Song {
    const char* title;
    const char* notes;
};
const Song kSongs[] = {
#include "songs.inc"
};
#undef SONG
constexpr int kSongTotal = static_cast<int>(sizeof kSongs / sizeof kSongs[0]);

struct Options {
    std::string samples;
    std::string notes;
    std::string out;
    double stepsPerSecond = 4;
};

[[noreturn]] void fail(const std::string& reason) {
    std::fprintf(stderr, "marovel_songwav: %s\n", reason.c_str());
    std::exit(1);
}

bool parseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

Options parse(int argc, char** argv) {
    Options o;
    std::string song;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--list") {
            for (int s = 0; s < kSongTotal; ++s) std::printf("%2d  %s\n", s, kSongs[s].title);
            std::exit(0);
        }
        if (i + 1 >= argc) fail("missing value after " + flag);
        const std::string value = argv[++i];
        if (flag == "--samples") {
            o.samples = value;
        } else if (flag == "--song") {
            song = value;
        } else if (flag == "--notes") {
            o.notes = value;
        } else if (flag == "--out") {
            o.out = value;
        } else if (flag == "--steps-per-second") {
            if (!parseNumber(value, o.stepsPerSecond) || o.stepsPerSecond < 0.5 || o.stepsPerSecond > 50)
                fail("--steps-per-second wants a number from 0.5 to 50, not '" + value + "'");
        } else {
            fail("unknown option " + flag);
        }
    }
    if (!song.empty()) {
        double index = -1;
        if (!parseNumber(song, index) || index != std::floor(index) || index < 0 || index >= kSongTotal)
            fail("--song wants an index from 0 to " + std::to_string(kSongTotal - 1) + ", not '" + song + "'");
        o.notes = kSongs[static_cast<int>(index)].notes;
    }
    if (o.samples.empty() || o.out.empty() || o.notes.empty())
        fail("usage: marovel_songwav --samples DIR (--song INDEX | --notes STEPS) --out FILE [--steps-per-second R]");
    return o;
}

/// The samples of each step: one for a note, several for a chord, none for a silent step.
std::vector<std::string> steps(const std::string& notes) {
    std::vector<std::string> result;
    for (size_t i = 0; i < notes.size(); ++i) {
        std::string step;
        if (notes[i] == '(') {
            for (++i; i < notes.size() && notes[i] != ')'; ++i) {
                if (char s = Sound::pianoSampleOf(notes[i])) step += s;
            }
        } else if (char s = Sound::pianoSampleOf(notes[i])) {
            step += s;
        }
        result.push_back(step);
    }
    return result;
}

const std::vector<float>& sample(const std::string& dir, char c, std::map<char, std::vector<float>>& cache) {
    auto found = cache.find(c);
    if (found != cache.end()) return found->second;
    std::vector<float> data;
    int rate = 0;
    std::string error;
    if (!wav::read(dir + "/piano/sound" + c + ".wav", data, rate, error)) fail(error);
    if (rate != wav::kSampleRate) fail("piano sample " + std::string(1, c) + " is not at 48 kHz");
    return cache.emplace(c, std::move(data)).first->second;
}

} // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    const std::vector<std::string> song = steps(o.notes);
    std::map<char, std::vector<float>> cache;
    const double stepSamples = wav::kSampleRate / o.stepsPerSecond;
    std::vector<float> mix(static_cast<size_t>(stepSamples * static_cast<double>(song.size())), 0.0f);
    for (size_t i = 0; i < song.size(); ++i) {
        const size_t start = static_cast<size_t>(std::llround(stepSamples * static_cast<double>(i)));
        for (char c : song[i]) {
            const std::vector<float>& s = sample(o.samples, c, cache);
            if (mix.size() < start + s.size()) mix.resize(start + s.size(), 0.0f);
            for (size_t k = 0; k < s.size(); ++k) mix[start + k] += s[k];
        }
    }
    // Overlapping notes add up; bring the loudest moment just under full scale.
    float peak = 0;
    for (float v : mix) peak = std::max(peak, std::fabs(v));
    if (peak > 0.89f) {
        for (float& v : mix) v *= 0.89f / peak;
    }
    if (!wav::write(o.out, mix)) fail("cannot write " + o.out);
    return 0;
}
