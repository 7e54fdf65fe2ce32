/*
 * Builds the whole file in memory, header then samples, with little-endian append helpers, and
 * writes it out in one call.
 */
#include "ToneWav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace marovel {
namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first: 48000 (0x0000BB80) becomes 80 BB 00 00.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

} // namespace

bool writeToneWav(const std::string& path, double hertz, int milliseconds) {
    constexpr uint32_t kRate = 48000;
    const uint32_t samples = kRate * static_cast<uint32_t>(std::max(milliseconds, 1)) / 1000;
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    // Counts what follows this field: 44 header bytes less the first 8, plus two bytes per sample.
    put32(out, 36 + samples * 2);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        const double fade = 1.0 - static_cast<double>(i) / samples; // no click at the end
        const double v = std::sin(2 * M_PI * hertz * i / kRate) * fade * 0.4;
        // Through int16_t first: converting a negative double straight to an unsigned type is
        // undefined.
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(v * 32767)));
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose runs first, so a short write still closes the file and a failed flush counts.
    return fclose(f) == 0 && written;
}

} // namespace marovel
