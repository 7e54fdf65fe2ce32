/*
 * Turns bytes into Base64 text and back, working in groups of three bytes and four characters.
 * Both encoders share encodeGroup() and differ in who owns the room: the first checks the caller's
 * buffer, the second sizes a string. The decoder maps characters through decodeValue(), collects
 * four values and flushes them as up to three bytes, so a group may be split by skipped characters
 * such as line breaks.
 */
#include "Helper/Share/CBase64.h"

#include <limits>

namespace {

constexpr char kEncodeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";

/// The standard alphabet's value of a character, 64 for '=' padding, -1 for anything to skip.
int decodeValue(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return 64;
    return -1;
}

/// Writes the four characters of one group of up to three bytes.
void encodeGroup(const unsigned char* in, unsigned long count, char* out) {
    // The bytes fill 24 bits from the top and missing ones count as zero: "Ma" (0x4D 0x61) gives
    // 0x4D6100, cut into 19, 22, 4 and padding, which is "TWE=".
    const unsigned long bits = (static_cast<unsigned long>(in[0]) << 16) |
                               (count > 1 ? static_cast<unsigned long>(in[1]) << 8 : 0) | (count > 2 ? in[2] : 0);
    out[0] = kEncodeAlphabet[(bits >> 18) & 63];
    out[1] = kEncodeAlphabet[(bits >> 12) & 63];
    out[2] = count > 1 ? kEncodeAlphabet[(bits >> 6) & 63] : '=';
    out[3] = count > 2 ? kEncodeAlphabet[bits & 63] : '=';
}

} // namespace

bool CBase64::Encode(const unsigned char* in, unsigned long size, unsigned char* out, unsigned long* capacity) {
    if ((!in && size > 0) || !out || !capacity) return false;
    // Keeps the length computed below, and the terminator added to it, from wrapping around and
    // passing the capacity test with a small number.
    if (size / 3 >= std::numeric_limits<unsigned long>::max() / 4 - 1) return false;
    const unsigned long length = (size + 2) / 3 * 4;
    if (*capacity < length + 1) return false;
    for (unsigned long i = 0; i < size; i += 3)
        encodeGroup(in + i, size - i < 3 ? size - i : 3, reinterpret_cast<char*>(out) + i / 3 * 4);
    out[length] = 0;
    *capacity = length;
    return true;
}

bool CBase64::Encode(const unsigned char* in, unsigned long size, std::string& out) {
    out.clear();
    if (!in && size > 0) return false;
    out.resize((size + 2) / 3 * 4);
    // For empty input the string stays empty and the loop body, which indexes it, does not run.
    for (unsigned long i = 0; i < size; i += 3) encodeGroup(in + i, size - i < 3 ? size - i : 3, &out[i / 3 * 4]);
    return true;
}

bool CBase64::Decode(const std::string& in, unsigned char* out, unsigned long* capacity) {
    if (!capacity || (!out && *capacity > 0)) return false;
    const unsigned long room = *capacity;
    unsigned long written = 0;
    int values[4];
    int filled = 0;
    // A tail of two or three characters without padding still carries one or two bytes.
    auto flush = [&](int count) {
        // Absent characters of a short tail count as padding from the start; explicit '='
        // characters are added in the loop.
        int padding = 4 - count;
        unsigned long bits = 0;
        for (int i = 0; i < 4; ++i) {
            const int v = i < count ? values[i] : 64;
            if (v == 64 && i < count) ++padding;
            bits = (bits << 6) | static_cast<unsigned long>(v == 64 ? 0 : v);
        }
        // One padding leaves two bytes and two leave one; with three or more, not even one whole
        // byte is present.
        const unsigned long bytes = padding >= 3 ? 0 : static_cast<unsigned long>(3 - padding);
        // Tested before the first byte of the group, so a group is written whole or not at all.
        if (room - written < bytes) return false;
        for (unsigned long i = 0; i < bytes; ++i) out[written++] = static_cast<unsigned char>(bits >> (16 - 8 * i));
        return true;
    };
    for (const char c : in) {
        const int v = decodeValue(static_cast<unsigned char>(c));
        if (v < 0) continue;
        values[filled++] = v;
        if (filled == 4) {
            filled = 0;
            if (!flush(4)) {
                *capacity = written;
                return false;
            }
        }
    }
    // A single leftover character holds 6 bits, less than a byte, so it is dropped and still
    // counts as success.
    const bool ok = filled < 2 || flush(filled);
    *capacity = written;
    return ok;
}
