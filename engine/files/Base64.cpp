/*
 * Converts bytes to padded base64 text and back, passing three bytes or four characters at a time
 * through a 24-bit group. The decoder accepts no whitespace, so wrapped text has to be stripped
 * before it gets here.
 */
#include "files/Base64.h"

#include <cstdint>

namespace eng {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string base64Encode(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t count = bytes.size() - i < 3 ? bytes.size() - i : 3;
        // Bytes fill the group from the top, so a short tail leaves zero bits below: the single
        // byte 0x4D gives 0x4D0000, sextets 19 and 16, and the text "TQ==".
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        if (count > 1) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (count > 2) group |= static_cast<uint8_t>(bytes[i + 2]);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += count > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += count > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

bool base64Decode(const std::string& text, std::string& bytes) {
    if (text.size() % 4 != 0) return false;
    // A wrong length returns before this and leaves the output untouched; a bad character found
    // later leaves the groups decoded so far.
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int padding = 0;
        uint32_t group = 0;
        for (size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            if (c == '=' && last && j >= 2) {
                ++padding;
                group <<= 6;
                continue;
            }
            int value = sextet(c);
            // The padding test refuses a character after '=', as in "TQ=A".
            if (value < 0 || padding > 0) return false;
            group = (group << 6) | static_cast<uint32_t>(value);
        }
        bytes += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2) bytes += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1) bytes += static_cast<char>(group & 0xFF);
    }
    return true;
}

} // namespace eng
