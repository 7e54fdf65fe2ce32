#pragma once
// Shared bits of the text tests: widths for wrapping without fonts and ink counts of rendered text.
#include <SDL.h>

#include <algorithm>
#include <string_view>

#include "text/Utf8.h"

namespace eng::test {

/// One unit per code point, marks included: predictable widths for wrapping.
inline float charWidth(std::string_view s) {
    float n = 0;
    for (size_t i = 0; i < s.size(); ++n) nextCodePoint(s, i);
    return n;
}

/// Ink (non-transparent pixels) of a surface within columns [x0, x1).
inline int inkInColumns(SDL_Surface* s, int x0, int x1) {
    int ink = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x], s->format, &r, &g, &b, &a);
            if (a > 64) ++ink;
        }
    return ink;
}

} // namespace eng::test
