// Generates the game's sound effects and the 28 piano samples as 48 kHz 16-bit mono WAV files.
// Usage: marovel_synth OUTPUT_DIR
// Writes OUTPUT_DIR/piano/sound<c>.wav for c in A..Z, 0, 1 and the effects beside them. The output is
// deterministic: noise comes from a fixed-seed generator, so a rebuild gives the same bytes.
//
// Piano letters are the white keys from C3 upwards, one letter per key (see assets/sound/README.md):
//   A-G = C3..B3, H-N = C4..B4, O-U = C5..B5, V-Z = C6..G6, 0 = A6, 1 = B6.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Wav.h"

namespace {

constexpr double kRate = wav::kSampleRate;
constexpr double kPi = 3.14159265358979323846;
using Buffer = std::vector<float>;

// ---------------------------------------------------------------- building blocks

/// A fixed-seed generator so that noise is the same on every build.
class Noise {
public:
    explicit Noise(uint64_t seed) : state_(seed * 2862933555777941757ULL + 3037000493ULL) {}
    /// Uniform in [-1, 1).
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) / 4503599627370496.0 - 1.0;
    }
    /// Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * (next() + 1) / 2; }

private:
    uint64_t state_;
};

/// A band-pass biquad (constant peak gain) at `centre` Hz with quality `q`.
class BandPass {
public:
    BandPass(double centre, double q) {
        const double w = 2 * kPi * centre / kRate;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        b0_ = alpha / a0;
        b2_ = -alpha / a0;
        a1_ = -2 * std::cos(w) / a0;
        a2_ = (1 - alpha) / a0;
    }
    double operator()(double x) {
        const double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

Buffer silence(double seconds) { return Buffer(static_cast<size_t>(seconds * kRate), 0.0f); }

/// A raised-cosine ramp from 0 to 1 over `seconds`: starts without a click.
double fadeIn(double t, double seconds) { return t >= seconds ? 1 : 0.5 - 0.5 * std::cos(kPi * t / seconds); }

/// Fades the last `seconds` of `b` to exactly zero, so the sound ends without a click.
void fadeOutTail(Buffer& b, double seconds) {
    const size_t n = std::min(b.size(), static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        const double left = static_cast<double>(n - 1 - i) / static_cast<double>(n);
        b[b.size() - n + i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * left));
    }
}

void mixInto(Buffer& dst, const Buffer& src, double atSeconds, double gain) {
    const size_t start = static_cast<size_t>(atSeconds * kRate);
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[start + i] += static_cast<float>(gain * src[i]);
}

double peak(const Buffer& b) {
    double p = 0;
    for (float s : b) p = std::max(p, static_cast<double>(std::fabs(s)));
    return p;
}

double rms(const Buffer& b, size_t count) {
    count = std::min(count, b.size());
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += static_cast<double>(b[i]) * b[i];
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0;
}

void scale(Buffer& b, double gain) {
    for (float& s : b) s = static_cast<float>(s * gain);
}

/// Scales `b` so that its loudest sample is at `level` (linear full scale).
void normalisePeak(Buffer& b, double level) {
    const double p = peak(b);
    if (p > 0) scale(b, level / p);
}

// ---------------------------------------------------------------- piano

double midiToHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

/// The MIDI note of a piano letter (white keys from C3 = 48).
int letterToMidi(int index) {
    static const int kWhiteSteps[7] = {0, 2, 4, 5, 7, 9, 11};
    return 48 + 12 * (index / 7) + kWhiteSteps[index % 7];
}

/// One struck piano note whose first partial is exactly `f1` Hz: stiff-string partials (slightly sharp
/// overtones), two strings a hair apart per partial for a living tone, two-stage exponential decay that is
/// faster for high partials and high notes, a soft hammer thump, a 4 ms attack and a faded tail.
Buffer pianoNote(double f1, double seconds, uint64_t seed) {
    Buffer out = silence(seconds);
    const double stiffness = 0.00015 * std::pow(f1 / 130.81, 1.2);
    const double ratio0 = std::sqrt(1 + stiffness);
    const double brightness = std::clamp(1.2 - 0.25 * std::log2(f1 / 261.63), 0.55, 1.45);
    Noise noise(seed);
    for (int n = 1; n <= 24; ++n) {
        const double fn = n * f1 * std::sqrt(1 + stiffness * n * n) / ratio0;
        if (fn > 14000) break;
        // A hammer struck near one end excites the low partials most; high notes are less bright.
        const double amp = std::pow(static_cast<double>(n), -1.1 - 1.0 / brightness) *
                           (n == 1 ? 1.0 : 0.9 + 0.2 * noise.range(0, 1));
        const double fast = 0.35 * std::pow(261.63 / f1, 0.45) / (1 + 0.35 * (n - 1));
        const double slow = 1.1 * std::pow(261.63 / f1, 0.5) / (1 + 0.2 * (n - 1));
        const double detune = 1 + 0.00018 * (n == 1 ? 1 : noise.range(0.5, 1.5)); // about 0.3 cent
        const double phase = noise.range(0, 2 * kPi);
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double env = 0.65 * std::exp(-t / fast) + 0.35 * std::exp(-t / slow);
            const double a = 2 * kPi * fn * t + phase;
            out[i] += static_cast<float>(amp * env * 0.5 * (std::sin(a * detune) + std::sin(a / detune)));
        }
    }
    // The felt hammer's thump: a short burst of low, band-limited noise.
    BandPass thumpFilter(std::min(4 * f1, 2000.0), 0.8);
    for (size_t i = 0; i < static_cast<size_t>(0.03 * kRate); ++i) {
        const double t = static_cast<double>(i) / kRate;
        out[i] += static_cast<float>(0.12 * std::exp(-t / 0.006) * thumpFilter(noise.next()));
    }
    for (size_t i = 0; i < out.size(); ++i) out[i] *= static_cast<float>(fadeIn(static_cast<double>(i) / kRate, 0.004));
    fadeOutTail(out, 0.12);
    return out;
}

/// The 28 piano samples, each at the same loudness (RMS of its first half second) and none clipping.
std::vector<Buffer> pianoSamples() {
    std::vector<Buffer> notes;
    for (int i = 0; i < 28; ++i)
        notes.push_back(pianoNote(midiToHz(letterToMidi(i)), 1.5, 1000 + static_cast<uint64_t>(i)));
    const size_t window = static_cast<size_t>(0.5 * kRate);
    double target = 0.2;
    for (const Buffer& b : notes) target = std::min(target, 0.89 * rms(b, window) / peak(b));
    for (Buffer& b : notes) scale(b, target / rms(b, window));
    return notes;
}

// ---------------------------------------------------------------- effects

/// A sine partial with an exponential decay, starting at `at` seconds.
void addDecayingSine(Buffer& b, double at, double hz, double amp, double decay) {
    const size_t start = static_cast<size_t>(at * kRate);
    for (size_t i = start; i < b.size(); ++i) {
        const double t = static_cast<double>(i - start) / kRate;
        b[i] += static_cast<float>(amp * std::exp(-t / decay) * std::sin(2 * kPi * hz * t) * fadeIn(t, 0.0005));
    }
}

/// Band-passed noise with an exponential decay, starting at `at` seconds.
void addNoiseBurst(Buffer& b, Noise& noise, double at, double centre, double q, double amp, double decay) {
    BandPass filter(centre, q);
    const size_t start = static_cast<size_t>(at * kRate);
    const size_t end = std::min(b.size(), start + static_cast<size_t>(decay * 8 * kRate));
    for (size_t i = start; i < end; ++i) {
        const double t = static_cast<double>(i - start) / kRate;
        b[i] += static_cast<float>(amp * std::exp(-t / decay) * filter(noise.next()) * fadeIn(t, 0.0003));
    }
}

/// A clock-like tick: a tiny woodblock knock.
Buffer tick() {
    Buffer b = silence(0.06);
    Noise noise(1);
    addDecayingSine(b, 0, 3100, 0.8, 0.005);
    addDecayingSine(b, 0, 5200, 0.3, 0.003);
    addNoiseBurst(b, noise, 0, 4000, 1.5, 0.4, 0.002);
    return b;
}

/// A plain electronic beep: 1 kHz for 0.18 s with soft edges.
Buffer beep() {
    Buffer b = silence(0.18);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double edge = fadeIn(t, 0.005) * fadeIn(0.18 - t, 0.005);
        b[i] = static_cast<float>(edge * (std::sin(2 * kPi * 1000 * t) + 0.15 * std::sin(2 * kPi * 2000 * t)));
    }
    return b;
}

/// The default tap: a soft, short wooden click.
Buffer touch() {
    Buffer b = silence(0.07);
    Noise noise(2);
    addDecayingSine(b, 0, 850, 0.9, 0.009);
    addDecayingSine(b, 0, 1900, 0.35, 0.005);
    addNoiseBurst(b, noise, 0, 2500, 1.0, 0.5, 0.0025);
    return b;
}

/// A crowd cheering: voices shouting rising "woo"s through vowel formants, over applause.
Buffer cheer() {
    Buffer b = silence(2.6);
    Noise noise(3);
    for (int v = 0; v < 28; ++v) {
        const double start = noise.range(0, 0.35);
        const double length = noise.range(1.2, 2.0);
        const double base = noise.range(180, 480);
        const double rise = noise.range(1.25, 1.6);
        const double vibrato = noise.range(4.5, 6.5);
        BandPass f1(noise.range(550, 800), 4), f2(noise.range(1000, 1400), 5), f3(2600, 6);
        double phase = 0;
        const size_t first = static_cast<size_t>(start * kRate);
        const size_t count = static_cast<size_t>(length * kRate);
        for (size_t i = 0; i < count && first + i < b.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double glide = 1 + (rise - 1) * (1 - std::exp(-t / 0.18));
            const double hz = base * glide * (1 + 0.02 * std::sin(2 * kPi * vibrato * t));
            phase += hz / kRate;
            phase -= std::floor(phase);
            const double source = 2 * phase - 1 + 0.3 * noise.next(); // buzzy, breathy voice
            const double env = fadeIn(t, 0.12) * std::exp(-std::max(0.0, t - 0.5 * length) / 0.35);
            b[first + i] += static_cast<float>(0.05 * env * (f1(source) + 0.7 * f2(source) + 0.3 * f3(source)));
        }
    }
    for (int clap = 0; clap < 450; ++clap) {
        const double at = noise.range(0.05, 2.3);
        addNoiseBurst(b, noise, at, noise.range(900, 2600), 1.2, noise.range(0.15, 0.35), 0.004);
    }
    for (size_t i = 0; i < b.size(); ++i) b[i] *= static_cast<float>(fadeIn(static_cast<double>(i) / kRate, 0.08));
    fadeOutTail(b, 0.7);
    return b;
}

/// A game-show "wrong" buzzer: two rough low tones beating against each other.
Buffer errorBuzzer() {
    Buffer b = silence(0.5);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double s = 0;
        for (int h = 1; h < 40; h += 2) s += (std::sin(2 * kPi * 110 * h * t) + std::sin(2 * kPi * 117 * h * t)) / h;
        b[i] = static_cast<float>(s * fadeIn(t, 0.006) * fadeIn(0.5 - t, 0.03));
    }
    return b;
}

/// A typewriter's end-of-line bell: a bright inharmonic "ding" after a small mechanical clack.
Buffer typewriterBell() {
    Buffer b = silence(1.1);
    Noise noise(5);
    addNoiseBurst(b, noise, 0, 3000, 1.5, 0.3, 0.003);
    const double partials[][3] = {{1.0, 1.0, 0.6}, {2.32, 0.5, 0.35}, {4.25, 0.3, 0.15}, {6.63, 0.15, 0.07}};
    for (const auto& p : partials) addDecayingSine(b, 0.004, 2050 * p[0], p[1], p[2]);
    fadeOutTail(b, 0.15);
    return b;
}

/// A wrong note on the piano: a low cluster of neighbouring keys struck together.
Buffer pianoCluster() {
    Buffer b = silence(1.5);
    const int keys[] = {40, 41, 43, 44, 46};
    for (int k = 0; k < 5; ++k) mixInto(b, pianoNote(midiToHz(keys[k]), 1.5, 2000 + k), 0.002 * k, 1.0);
    b.resize(static_cast<size_t>(1.5 * kRate));
    fadeOutTail(b, 0.12);
    return b;
}

/// One typewriter key strike: a sharp type-bar slap on the platen over a low mechanical thunk.
Buffer typewriterKey() {
    Buffer b = silence(0.11);
    Noise noise(7);
    addNoiseBurst(b, noise, 0, 5000, 0.9, 0.9, 0.0015);
    addNoiseBurst(b, noise, 0.006, 2800, 2.0, 0.7, 0.005);
    addDecayingSine(b, 0.004, 1250, 0.35, 0.008);
    addDecayingSine(b, 0.002, 190, 0.6, 0.014);
    fadeOutTail(b, 0.02);
    return b;
}

/// A camera shutter: two metallic clicks (open, close) with a short spring whirr between.
Buffer cameraShutter() {
    Buffer b = silence(0.2);
    Noise noise(8);
    for (double at : {0.0, 0.075}) {
        const double pitch = at > 0 ? 0.85 : 1.0;
        addNoiseBurst(b, noise, at, 4200 * pitch, 1.2, 1.0, 0.002);
        addDecayingSine(b, at + 0.0005, 2600 * pitch, 0.45, 0.006);
        addDecayingSine(b, at + 0.0005, 5900 * pitch, 0.2, 0.003);
    }
    addNoiseBurst(b, noise, 0.012, 7000, 3, 0.08, 0.02);
    fadeOutTail(b, 0.03);
    return b;
}

/// A scored point: the two rising chimes of a picked-up coin.
Buffer pointChime() {
    Buffer b = silence(0.45);
    auto tone = [&](double at, double hz, double length) {
        const size_t first = static_cast<size_t>(at * kRate);
        for (size_t i = first; i < b.size(); ++i) {
            const double t = static_cast<double>(i - first) / kRate;
            const double env = fadeIn(t, 0.002) * (t < length ? 1.0 : std::exp(-(t - length) / 0.004)) *
                               std::exp(-t / 0.25);
            b[i] += static_cast<float>(env * (std::sin(2 * kPi * hz * t) + 0.25 * std::sin(6 * kPi * hz * t)));
        }
    };
    tone(0, 987.77, 0.07);
    tone(0.07, 1318.51, 0.38);
    fadeOutTail(b, 0.05);
    return b;
}

bool save(const std::filesystem::path& path, const Buffer& b) {
    if (wav::write(path.string(), b)) return true;
    std::fprintf(stderr, "marovel_synth: cannot write %s\n", path.string().c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: marovel_synth OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(root / "piano", ec);
    if (ec) {
        std::fprintf(stderr, "marovel_synth: cannot create %s: %s\n", (root / "piano").string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01";
    const std::vector<Buffer> piano = pianoSamples();
    for (int i = 0; i < 28; ++i) {
        if (!save(root / "piano" / (std::string("sound") + kLetters[i] + ".wav"), piano[i])) return 1;
    }
    struct Effect {
        const char* file;
        Buffer (*make)();
    };
    const Effect effects[] = {
        {"tick.wav", tick},
        {"beep.wav", beep},
        {"touch.wav", touch},
        {"cheer.wav", cheer},
        {"error.wav", errorBuzzer},
        {"error_typewriter.wav", typewriterBell},
        {"error_piano.wav", pianoCluster},
        {"typewriter.wav", typewriterKey},
        {"camera.wav", cameraShutter},
        {"sfx_point.wav", pointChime},
    };
    for (const Effect& e : effects) {
        Buffer b = e.make();
        normalisePeak(b, 0.89); // -1 dBFS
        if (!save(root / e.file, b)) return 1;
    }
    return 0;
}
