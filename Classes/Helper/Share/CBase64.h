#pragma once
// Base64. Encoding uses the game's own alphabet (62 is '_', 63 is '-'); decoding reads the standard one
// (62 '+', 63 '/'), so the two agree only for data whose encoding avoids values 62 and 63.
#include <string>

class CBase64 {
public:
    /// Encodes `size` bytes into `out` with a terminating zero. `*capacity` is the room in `out` and must be
    /// at least (size + 2) / 3 * 4 + 1, else nothing is written and the answer is false; on success it
    /// becomes the number of characters written.
    static bool Encode(const unsigned char* in, unsigned long size, unsigned char* out, unsigned long* capacity);
    /// Encodes `size` bytes into `out` (replacing its contents).
    static bool Encode(const unsigned char* in, unsigned long size, std::string& out);
    /// Decodes `in` into `out`, skipping characters outside the alphabet; `*capacity` is the room in `out`.
    /// Never writes past it: a group that does not fit answers false. `*capacity` becomes the bytes written.
    static bool Decode(const std::string& in, unsigned char* out, unsigned long* capacity);
};
