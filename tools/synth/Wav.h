/*
 * Converts between float samples and WAV bytes, independent of the host's byte order. write puts
 * out a fixed 44-byte header through putU32 and putU16, then the samples; read loads the whole
 * file and walks its chunks, so it also accepts files with extra chunks. read reports the rate it
 * finds without judging it, which leaves that check to the caller.
 */
#pragma once
// 16-bit mono PCM WAV files for the sound tools: write from floats in [-1, 1], read back to floats.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace wav {

inline constexpr int kSampleRate = 48000;

// Least significant byte first, as WAV requires: 48000 is 0xBB80 and goes out as 80 BB 00 00.
inline void putU32(std::ofstream& out, uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(b, 4);
}
inline void putU16(std::ofstream& out, uint16_t v) {
    const char b[2] = {char(v), char(v >> 8)};
    out.write(b, 2);
}

/// Writes `samples` (clamped to [-1, 1]) as 16-bit mono at `rate`; false when the file cannot be written.
inline bool write(const std::string& path, const std::vector<float>& samples, int rate = kSampleRate) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes minus 8 is 36, plus the
    // data.
    putU32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    putU32(out, 16);
    putU16(out, 1); // PCM
    putU16(out, 1); // mono
    putU32(out, static_cast<uint32_t>(rate));
    // Bytes per second: one channel of 2 bytes per sample, so 48000 gives 96000.
    putU32(out, static_cast<uint32_t>(rate * 2));
    putU16(out, 2);
    putU16(out, 16);
    out.write("data", 4);
    putU32(out, dataBytes);
    for (float s : samples) {
        const float c = s > 1 ? 1 : (s < -1 ? -1 : s);
        // The cast truncates, so half a unit is added away from zero to round to nearest: 0.5
        // gives 16384 and -0.5 gives -16384. Full scale is 32767 both ways.
        const long q = c >= 0 ? static_cast<long>(c * 32767 + 0.5f) : static_cast<long>(c * 32767 - 0.5f);
        putU16(out, static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    // Flushing here brings a late write error, such as a full disk, into the result.
    return static_cast<bool>(out.flush());
}

/// Reads a 16-bit mono PCM WAV; false (with `error` set) for anything else.
inline bool read(const std::string& path, std::vector<float>& samples, int& rate, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // Unsigned bytes keep values from 0x80 up from being sign-extended when u16 and u32 combine
    // them.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    auto u16 = [&](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
        error = path + " is not a WAV file";
        return false;
    }
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
        const size_t size = u32(at + 4);
        const size_t body = at + 8;
        // A chunk that claims more bytes than remain ends the search; the reads below depend on
        // this bound.
        if (body + size > bytes.size()) break;
        // The last field read is at offset 14 and takes 2 bytes, hence the minimum of 16.
        if (id == "fmt " && size >= 16) {
            if (u16(body) != 1 || u16(body + 2) != 1 || u16(body + 14) != 16) {
                error = path + " is not 16-bit mono PCM";
                return false;
            }
            rate = static_cast<int>(u32(body + 4));
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            samples.resize(size / 2);
            // An odd last byte is dropped by size / 2. Dividing by 32768 maps -32768 to exactly
            // -1, while 32767 comes back just below 1.
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<int16_t>(u16(body + 2 * i)) / 32768.0f;
            return true;
        }
        // Chunks are padded to an even length: a body at 20 with size 5 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    error = path + " has no PCM data";
    return false;
}

} // namespace wav
