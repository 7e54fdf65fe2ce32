// The built sound files: piano pitches measured by FFT against the letter mapping, loudness, clean edges,
// every effect the game names, and the song renderer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BuildProgram.h"
#include "TempDir.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const std::string kSoundDir = std::string(MAROVEL_RESOURCES_DIR) + "/res/sound/";

// A file that can't be read leaves rate at 0 and samples empty, so checks on the rate fail first.
// Samples are scaled to the range -1 to just under 1.
struct Pcm {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<double> samples;
};

/// Reads a PCM WAV file (the test's own reader, independent of the tools').
Pcm readWav(const std::string& path) {
    Pcm pcm;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Little-endian reads. The top byte is widened to unsigned before the shift by 24, which could
    // overflow a signed int.
    auto u32 = [&](size_t i) { return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | uint32_t(b[i + 3]) << 24; };
    auto u16 = [&](size_t i) { return b[i] | b[i + 1] << 8; };
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") return pcm;
    // Walks the RIFF chunks from byte 12, after the file header. Each step passes the 8-byte chunk
    // header, the payload and a pad byte when the size is odd: a 16-byte fmt chunk at 12 puts the
    // next chunk at 36.
    for (size_t at = 12; at + 8 <= b.size(); at += 8 + u32(at + 4) + (u32(at + 4) & 1)) {
        const std::string id(b.begin() + at, b.begin() + at + 4);
        if (id == "fmt ") {
            pcm.channels = u16(at + 10);
            pcm.rate = static_cast<int>(u32(at + 12));
            pcm.bits = u16(at + 22);
        } else if (id == "data" && pcm.bits == 16) {
            // Takes the smaller of the declared size and the bytes left, so a cut-off file isn't
            // read past its end. The data chunk counts only once fmt has set bits, and channels
            // are not separated, so callers expect mono.
            const size_t n = std::min<size_t>(u32(at + 4), b.size() - at - 8) / 2;
            for (size_t i = 0; i < n; ++i)
                pcm.samples.push_back(static_cast<int16_t>(u16(at + 8 + 2 * i)) / 32768.0);
        }
    }
    return pcm;
}

// In-place radix-2 transform; the length must be a power of two.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Reorders by reversed index bits. j is a counter whose carry runs from the top bit down: for
    // n = 8 it goes 4, 2, 6 while i goes 1, 2, 3. Swapping only when i < j exchanges each pair
    // once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins pairs of half-length transforms into ones of length len; each pass needs the results
    // of the one before.
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * kPi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

/// Magnitude spectrum of `seconds` of `x` from `from` seconds, Hann-windowed and zero-padded to 2^18.
std::vector<double> spectrum(const Pcm& x, double from, double seconds) {
    std::vector<std::complex<double>> a(1 << 18);
    // start must lie within the clip, as the subtraction below is unsigned. A clip shorter than
    // asked only shortens the window, and the rest of the array stays zero.
    const size_t start = static_cast<size_t>(from * x.rate);
    const size_t n = std::min(static_cast<size_t>(seconds * x.rate), x.samples.size() - start);
    for (size_t i = 0; i < n; ++i)
        a[i] = x.samples[start + i] * (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n)));
    fft(a);
    // The upper half mirrors the lower for real input and is dropped, so callers get the transform
    // length back as 2 * mag.size().
    std::vector<double> mag(a.size() / 2);
    for (size_t i = 0; i < mag.size(); ++i) mag[i] = std::abs(a[i]);
    return mag;
}

/// The frequency of the spectral peak near `bin`, refined by a parabola through the log magnitudes.
double refinedPeak(const std::vector<double>& mag, size_t bin, double binHz) {
    // Needs a neighbour on both sides of bin. The 1e-12 keeps the logarithm finite where a
    // magnitude is zero.
    const double l = std::log(mag[bin - 1] + 1e-12), c = std::log(mag[bin] + 1e-12), r = std::log(mag[bin + 1] + 1e-12);
    // Vertex of the parabola through the three points: equal neighbours give no shift, a stronger
    // right one moves the result up.
    return (static_cast<double>(bin) + 0.5 * (l - r) / (l - 2 * c + r)) * binHz;
}

// Searches lo up to but not including hi; the first of equal bins wins, and an empty range answers
// lo.
size_t strongestBin(const std::vector<double>& mag, size_t lo, size_t hi) {
    size_t best = lo;
    for (size_t i = lo; i < hi; ++i)
        if (mag[i] > mag[best]) best = i;
    return best;
}

/// The fundamental: the lowest clear peak at a whole fraction of the strongest one.
double fundamentalHz(const Pcm& x) {
    const std::vector<double> mag = spectrum(x, 0.02, 1.0);
    // At 48000 Hz a bin is 48000 / 262144, about 0.18 Hz wide.
    const double binHz = static_cast<double>(x.rate) / static_cast<double>(2 * mag.size());
    const size_t top = strongestBin(mag, static_cast<size_t>(50 / binHz), static_cast<size_t>(5000 / binHz));
    size_t found = top;
    // The strongest peak may be an overtone, so its eighth up to its half are tried, lowest
    // frequency first. With a top at 392.4 Hz, k = 3 looks around 130.8 Hz.
    for (int k = 8; k >= 2; --k) {
        const double guess = static_cast<double>(top) / k;
        const size_t lo = static_cast<size_t>(guess * 0.97), hi = static_cast<size_t>(guess * 1.03) + 2;
        if (lo * binHz < 40) continue;
        const size_t bin = strongestBin(mag, lo, hi);
        // A candidate needs more than a tenth of the top's magnitude and must peak inside the
        // window: a maximum on the edge may be the slope of something outside. If none passes, the
        // strongest peak stands.
        if (mag[bin] > 0.1 * mag[top] && bin > lo && bin + 1 < hi) {
            found = bin;
            break;
        }
    }
    return refinedPeak(mag, found, binHz);
}

// Divides by count even when the range runs past the end, so missing samples weigh as silence.
double rms(const std::vector<double>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count && i < s.size(); ++i) sum += s[i] * s[i];
    return std::sqrt(sum / static_cast<double>(count));
}

double peakOf(const std::vector<double>& s, size_t from, size_t to) {
    double p = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

// The documented mapping: white keys from C3, equal temperament with A4 = 440 Hz.
struct Key {
    char letter;
    const char* note;
    double hz;
};
// Keep the rows in rising pitch: the pitch test compares each measurement with the row before.
const Key kKeys[] = {
    {'A', "C3", 130.813}, {'B', "D3", 146.832}, {'C', "E3", 164.814}, {'D', "F3", 174.614}, {'E', "G3", 195.998},
    {'F', "A3", 220.000}, {'G', "B3", 246.942}, {'H', "C4", 261.626}, {'I', "D4", 293.665}, {'J', "E4", 329.628},
    {'K', "F4", 349.228}, {'L', "G4", 391.995}, {'M', "A4", 440.000}, {'N', "B4", 493.883}, {'O', "C5", 523.251},
    {'P', "D5", 587.330}, {'Q', "E5", 659.255}, {'R', "F5", 698.456}, {'S', "G5", 783.991}, {'T', "A5", 880.000},
    {'U', "B5", 987.767}, {'V', "C6", 1046.502}, {'W', "D6", 1174.659}, {'X', "E6", 1318.510}, {'Y', "F6", 1396.913},
    {'Z', "G6", 1567.982}, {'0', "A6", 1760.000}, {'1', "B6", 1975.533},
};

Pcm piano(char letter) { return readWav(kSoundDir + "piano/sound" + letter + ".wav"); }

TEST(PianoSamples, EachPitchMatchesItsLetterAndRisesWithTheLetterOrder) {
    double previous = 0;
    for (const Key& key : kKeys) {
        SCOPED_TRACE(std::string(1, key.letter) + " = " + key.note);
        const Pcm pcm = piano(key.letter);
        ASSERT_EQ(pcm.rate, 48000);
        ASSERT_EQ(pcm.channels, 1);
        ASSERT_EQ(pcm.bits, 16);
        EXPECT_NEAR(static_cast<double>(pcm.samples.size()) / pcm.rate, 1.5, 0.01);
        const double hz = fundamentalHz(pcm);
        // 1200 cents make an octave. The limit of 3 is about 0.23 Hz at C3, little more than one
        // bin, so the peak has to be refined between bins.
        const double cents = 1200 * std::log2(hz / key.hz);
        EXPECT_LT(std::fabs(cents), 3.0) << "measured " << hz << " Hz";
        EXPECT_GT(hz, previous);
        previous = hz;
    }
}

TEST(PianoSamples, HaveEvenLoudnessAStruckAttackADecayAndNoClicks) {
    const size_t ms = 48;
    double quietest = 1e9, loudest = 0;
    for (const Key& key : kKeys) {
        SCOPED_TRACE(key.letter);
        const std::vector<double> s = piano(key.letter).samples;
        // Long enough for the decay window, 1200 to 1300 ms, and not empty when s[0] and s.back()
        // are read.
        ASSERT_GT(s.size(), 1400 * ms);
        const double loudness = rms(s, 0, 500 * ms);
        quietest = std::min(quietest, loudness);
        loudest = std::max(loudest, loudness);
        const double peak = peakOf(s, 0, s.size());
        EXPECT_LT(peak, 0.95) << "no clipping";
        EXPECT_LT(std::fabs(s[0]), 1e-3) << "starts from silence";
        EXPECT_LT(peakOf(s, 0, ms / 2), 0.2 * peak) << "the attack is a ramp, not a step";
        EXPECT_GT(peakOf(s, 0, 80 * ms), 0.9 * peak) << "loudest right after the strike";
        EXPECT_GT(rms(s, 20 * ms, 100 * ms), 3 * rms(s, 1200 * ms, 100 * ms)) << "decays by 10 dB or more";
        EXPECT_LT(peakOf(s, s.size() - 2 * ms, s.size()), 0.01 * peak) << "ends in silence";
        EXPECT_EQ(s.back(), 0.0);
    }
    // 1 dB allows the loudest key about 1.12 times the level of the quietest.
    EXPECT_LT(20 * std::log10(loudest / quietest), 1.0) << "loudness within 1 dB across the keyboard";
}

TEST(SoundFiles, EveryNameTheGameUsesHasAPlayableSibling) {
    struct Effect {
        const char* asked; // the name the game plays
        double minSeconds, maxSeconds;
    };
    const Effect effects[] = {
        {"tick.m4a", 0.02, 0.2},  {"beep.m4a", 0.1, 0.5},           {"touch.m4a", 0.03, 0.2},
        {"cheer.m4a", 1.5, 4},    {"error.m4a", 0.2, 1},            {"error_typewriter.m4a", 0.3, 2},
        {"error_piano.m4a", 0.5, 2}, {"typewriter.wav", 0.04, 0.3}, {"camera.wav", 0.1, 0.5},
        {"sfx_point.mp3", 0.15, 1},
    };
    for (const Effect& e : effects) {
        SCOPED_TRACE(e.asked);
        // The game may ask for .m4a or .mp3, but the file looked for is the .wav of the same stem:
        // touch.m4a is checked as touch.wav.
        const std::filesystem::path wav = std::filesystem::path(kSoundDir + e.asked).replace_extension(".wav");
        ASSERT_TRUE(std::filesystem::exists(wav));
        const Pcm pcm = readWav(wav.string());
        ASSERT_EQ(pcm.rate, 48000);
        ASSERT_EQ(pcm.channels, 1);
        const double seconds = static_cast<double>(pcm.samples.size()) / pcm.rate;
        EXPECT_GE(seconds, e.minSeconds);
        EXPECT_LE(seconds, e.maxSeconds);
        const double peak = peakOf(pcm.samples, 0, pcm.samples.size());
        EXPECT_GT(peak, 0.5) << "normalised, not silent";
        EXPECT_LT(peak, 0.95);
        EXPECT_LT(std::fabs(pcm.samples.front()), 0.01 * peak);
        EXPECT_LT(std::fabs(pcm.samples.back()), 0.01 * peak);
    }
}

TEST(SoundFiles, TheBeepIsOneKilohertzAndTheBuzzerIsLow) {
    const Pcm beep = readWav(kSoundDir + "beep.wav");
    const std::vector<double> b = spectrum(beep, 0, 0.15);
    const double binHz = 48000.0 / static_cast<double>(2 * b.size());
    // Bin 0, the constant offset, is left out so that it can't win.
    EXPECT_NEAR(strongestBin(b, 1, b.size() - 1) * binHz, 1000, 5);
    const Pcm buzz = readWav(kSoundDir + "error.wav");
    const std::vector<double> z = spectrum(buzz, 0.05, 0.4);
    EXPECT_LT(strongestBin(z, 1, z.size() - 1) * binHz, 400);
}

/// Runs the song renderer; answers its exit status and what it printed on stderr.
int runSongwav(const std::string& args, std::string& errors, const testutil::TempDir& dir) {
    const std::string log = dir.file("stderr.txt");
    const std::string program = testutil::buildProgramCommand(std::string(MAROVEL_BIN_DIR) + "/marovel_songwav");
    // The line goes through a shell, so notes holding ; or parentheses must be quoted by the
    // caller.
    const int status = std::system((program + " " + args + " 2>" + log).c_str());
    errors = testutil::TempDir::read(log);
    // -1 stands for a run that did not end by exiting, and matches neither 0 nor 1, the statuses
    // the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SongRenderer, RendersEachStepAtASteadyTempo) {
    testutil::TempDir dir;
    std::string errors;
    const std::string out = dir.file("song.wav");
    // Two notes, a rest, a chord, one note: five steps at 10 per second, then the last note's ring.
    ASSERT_EQ(runSongwav("--samples " + kSoundDir + " --notes 'HO;(HQ)h' --steps-per-second 10 --out " + out,
                         errors, dir),
              0)
        << errors;
    const Pcm pcm = readWav(out);
    ASSERT_EQ(pcm.rate, 48000);
    // A step is 48000 / 10 = 4800 samples. The fifth step starts after four of them and its note
    // rings for the full 1.5 s, 72000 samples: 91200 in all.
    EXPECT_EQ(pcm.samples.size(), static_cast<size_t>(4 * 4800 + 72000));
    // The third step is silent: only the first two notes ring there, quieter than at the chord.
    EXPECT_GT(rms(pcm.samples, 3 * 4800, 2400), 1.2 * rms(pcm.samples, 2 * 4800 + 2400, 2400));
    // A single-note song measures as its sample's pitch.
    ASSERT_EQ(runSongwav("--samples " + kSoundDir + " --notes 'M' --out " + out, errors, dir), 0) << errors;
    EXPECT_NEAR(1200 * std::log2(fundamentalHz(readWav(out)) / 440.0), 0, 3);
}

// Each bad value, missing directory, unknown option or absent output path must end with status 1.
// Exactly one newline on stderr rules out usage text or a second message.
TEST(SongRenderer, BadArgumentsExitWithOneLineReason) {
    testutil::TempDir dir;
    const std::string samples = "--samples " + kSoundDir;
    const std::string cases[] = {
        samples + " --song 26 --out " + dir.file("a.wav"),
        samples + " --song x --out " + dir.file("a.wav"),
        samples + " --song 1 --steps-per-second 0 --out " + dir.file("a.wav"),
        "--samples " + dir.file("nowhere") + " --song 1 --out " + dir.file("a.wav"),
        samples + " --song 1 --out " + dir.file("missing/dir/a.wav"),
        samples + " --song 1 --bogus 1 --out " + dir.file("a.wav"),
        samples + " --song 1",
    };
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        std::string errors;
        EXPECT_EQ(runSongwav(args, errors, dir), 1);
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        // rfind from position 0 can only match at the start, so this tests the prefix.
        EXPECT_EQ(errors.rfind("marovel_songwav: ", 0), 0u) << errors;
    }
}

TEST(SongRenderer, TheBuildRendersTwoSongs) {
    for (const char* name : {"song_0.wav", "song_2.wav"}) {
        SCOPED_TRACE(name);
        // Read from the build tree: the songs must have been rendered before this test runs.
        const Pcm pcm = readWav(std::string(MAROVEL_BIN_DIR) + "/../songs/" + name);
        EXPECT_EQ(pcm.rate, 48000);
        EXPECT_GT(pcm.samples.size(), 48000u * 10);
    }
}

} // namespace
