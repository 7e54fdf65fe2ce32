#include "render/ImageProbe.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace eng {
namespace {

// A JPEG's size marker sits after its other segments; real files put it well within this.
constexpr size_t kHeaderBytesRead = 256 * 1024;

uint32_t bigEndian(const unsigned char* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

bool probePng(const std::vector<unsigned char>& b, ImageDimensions& out) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature, then the first chunk, which must be IHDR: length 13, type, width, height.
    if (b.size() < 24 || std::memcmp(b.data(), kSignature, 8) != 0) return false;
    if (bigEndian(&b[8], 4) != 13 || std::memcmp(&b[12], "IHDR", 4) != 0) return false;
    const uint32_t width = bigEndian(&b[16], 4), height = bigEndian(&b[20], 4);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
    out = {static_cast<int>(width), static_cast<int>(height)};
    return true;
}

bool isStartOfFrame(unsigned char marker) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool probeJpeg(const std::vector<unsigned char>& b, ImageDimensions& out) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return false;
        const unsigned char marker = b[i + 1];
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // segments without a length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false; // image data or end before any frame header
        const size_t length = bigEndian(&b[i + 2], 2);
        if (length < 2) return false;
        if (isStartOfFrame(marker)) {
            if (i + 9 > b.size() || length < 7) return false;
            const int height = static_cast<int>(bigEndian(&b[i + 5], 2));
            const int width = static_cast<int>(bigEndian(&b[i + 7], 2));
            if (width == 0 || height == 0) return false; // height 0 (set later by a DNL marker) is not supported
            out = {width, height};
            return true;
        }
        i += 2 + length;
    }
    return false;
}

} // namespace

bool probeImageDimensions(const std::string& path, ImageDimensions& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<unsigned char> bytes(kHeaderBytesRead);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return probePng(bytes, out) || probeJpeg(bytes, out);
}

} // namespace eng
