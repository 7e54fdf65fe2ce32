/*
 * Wraps an SDL texture with its pixel size, content scale and blend mode, and works out from the
 * source pixels whether the picture is opaque or a single colour. Both creation routes end in
 * createWithSDLTexture(), which takes over the SDL texture; only the surface route classifies the
 * pixels, so a bare SDL texture keeps both flags false. Replacing the pixels or the blending must
 * reach the optional twin too, because it stands for the same picture.
 */
#include "render/Texture.h"

#include <SDL.h>

#include "base/Director.h"
#include "base/Log.h"
#include "render/Renderer.h"

namespace eng {
namespace {

/// Whether every pixel of the top-left `width` x `height` of `surface` is opaque, and whether all are one
/// colour (with that colour).
void classify(SDL_Surface* surface, int width, int height, bool& opaque, bool& solid, Color4B& colour) {
    opaque = solid = false;
    // Pixels are read directly as 32-bit values, so surfaces that need locking or have another
    // pixel size leave both flags false.
    if (SDL_MUSTLOCK(surface) || width <= 0 || height <= 0 || surface->format->BytesPerPixel != 4) return;
    const Uint32 alphaMask = surface->format->Amask;
    const auto* row = static_cast<const Uint8*>(surface->pixels);
    const Uint32 first = *reinterpret_cast<const Uint32*>(row);
    bool oneColour = true, allOpaque = true;
    // Scanning stops after the row in which both answers have become false. Rows advance by the
    // pitch, which can be larger than width * 4.
    for (int y = 0; y < height && (oneColour || allOpaque); ++y, row += surface->pitch) {
        const auto* px = reinterpret_cast<const Uint32*>(row);
        for (int x = 0; x < width; ++x) {
            oneColour = oneColour && px[x] == first;
            // Without an alpha channel the mask is 0 and the test holds for each pixel, so such a
            // surface counts as opaque.
            allOpaque = allOpaque && (px[x] & alphaMask) == alphaMask;
        }
    }
    SDL_GetRGBA(first, surface->format, &colour.r, &colour.g, &colour.b, &colour.a);
    opaque = allOpaque && !SDL_HasColorKey(surface); // a colour key turns pixels transparent in the texture
    solid = oneColour && colour.a == 255;
}

} // namespace

Texture* Texture::createWithSDLTexture(SDL_Texture* sdlTexture, float contentScale) {
    if (!sdlTexture) return nullptr;
    auto* texture = new Texture();
    texture->texture_ = sdlTexture;
    // The content size is divided by this scale, so zero and negative values are replaced by 1.
    texture->contentScale_ = contentScale > 0 ? contentScale : 1;
    SDL_QueryTexture(sdlTexture, nullptr, nullptr, &texture->pixelsWide_, &texture->pixelsHigh_);
    SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    texture->autorelease();
    return texture;
}

Texture* Texture::createWithSurface(SDL_Surface* surface, float contentScale) {
    Renderer* renderer = Director::instance().getRenderer();
    if (!renderer || !surface) {
        log("Texture::createWithSurface() - %s", renderer ? "no surface" : "no renderer");
        return nullptr;
    }
    SDL_Texture* sdlTexture = SDL_CreateTextureFromSurface(renderer->getSDLRenderer(), surface);
    if (!sdlTexture) {
        log("Texture::createWithSurface() - %s", SDL_GetError());
        return nullptr;
    }
    Texture* texture = createWithSDLTexture(sdlTexture, contentScale);
    if (surface->format->BytesPerPixel == 4) {
        classify(surface, surface->w, surface->h, texture->opaque_, texture->solid_, texture->solidColor_);
    } else if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
        classify(converted, converted->w, converted->h, texture->opaque_, texture->solid_, texture->solidColor_);
        SDL_FreeSurface(converted);
    }
    return texture;
}

bool Texture::replacePixels(SDL_Surface* surface, int width, int height) {
    Uint32 format = 0;
    // All conditions are tested before the first write. The surface may be larger than the
    // texture: with a null rectangle SDL copies just the texture's own area, stepping through the
    // surface by its pitch.
    if (!texture_ || !surface || width != pixelsWide_ || height != pixelsHigh_ || surface->w < width ||
        surface->h < height || SDL_MUSTLOCK(surface) ||
        SDL_QueryTexture(texture_, &format, nullptr, nullptr, nullptr) != 0 || format != surface->format->format ||
        surface->format->BytesPerPixel != 4)
        return false;
    if (SDL_UpdateTexture(texture_, nullptr, surface->pixels, surface->pitch) != 0) return false;
    // A twin that cannot be updated is dropped, since it would go on showing the old pixels.
    if (twin_ && SDL_UpdateTexture(twin_, nullptr, surface->pixels, surface->pitch) != 0) setModulatedTwin(nullptr);
    classify(surface, width, height, opaque_, solid_, solidColor_);
    return true;
}

Texture::~Texture() {
    setModulatedTwin(nullptr);
    if (texture_) SDL_DestroyTexture(texture_);
}

// The old twin is destroyed first, so null simply drops it. No blend mode is set here; the twin
// must arrive with the one that matches this texture.
void Texture::setModulatedTwin(SDL_Texture* twin) {
    if (twin_) SDL_DestroyTexture(twin_);
    twin_ = twin;
}

void Texture::setAdditive(bool additive) {
    additive_ = additive;
    SDL_SetTextureBlendMode(texture_, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    if (twin_) SDL_SetTextureBlendMode(twin_, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
}

} // namespace eng
