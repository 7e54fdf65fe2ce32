#pragma once
// Shared bits of the drawable tests: solid pictures made in memory and pixel colour checks.
#include <SDL.h>

#include <string>

#include "HeadlessFixture.h"
#include "render/Texture.h"

namespace eng::test {

/// A `w` x `h` picture (content scale 1) whose pixel colour `paint(x, y)` gives, rows top-down.
template <class Paint>
Texture* makeTexture(int w, int h, Paint paint) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B c = paint(x, y);
            static_cast<Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x] =
                SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a);
        }
    Texture* texture = Texture::createWithSurface(surface, 1);
    SDL_FreeSurface(surface);
    return texture;
}

inline Texture* solidTexture(int w, int h, Color4B c) {
    return makeTexture(w, h, [c](int, int) { return c; });
}

inline std::string rgb(SDL_Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

} // namespace eng::test
