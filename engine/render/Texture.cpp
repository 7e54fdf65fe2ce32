#include "render/Texture.h"

#include <SDL.h>

#include "base/Director.h"
#include "base/Log.h"
#include "render/Renderer.h"

namespace eng {
namespace {

/// Whether every pixel of `surface` is opaque, and whether all are one colour (with that colour).
void classify(SDL_Surface* surface, bool& opaque, bool& solid, Color4B& colour) {
    opaque = solid = false;
    if (SDL_MUSTLOCK(surface) || surface->w <= 0 || surface->h <= 0 || surface->format->BytesPerPixel != 4) return;
    const Uint32 alphaMask = surface->format->Amask;
    const auto* row = static_cast<const Uint8*>(surface->pixels);
    const Uint32 first = *reinterpret_cast<const Uint32*>(row);
    bool oneColour = true, allOpaque = true;
    for (int y = 0; y < surface->h && (oneColour || allOpaque); ++y, row += surface->pitch) {
        const auto* px = reinterpret_cast<const Uint32*>(row);
        for (int x = 0; x < surface->w; ++x) {
            oneColour = oneColour && px[x] == first;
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
        classify(surface, texture->opaque_, texture->solid_, texture->solidColor_);
    } else if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
        classify(converted, texture->opaque_, texture->solid_, texture->solidColor_);
        SDL_FreeSurface(converted);
    }
    return texture;
}

bool Texture::replacePixels(SDL_Surface* surface) {
    Uint32 format = 0;
    if (!texture_ || !surface || surface->w != pixelsWide_ || surface->h != pixelsHigh_ || SDL_MUSTLOCK(surface) ||
        SDL_QueryTexture(texture_, &format, nullptr, nullptr, nullptr) != 0 || format != surface->format->format ||
        surface->format->BytesPerPixel != 4)
        return false;
    if (SDL_UpdateTexture(texture_, nullptr, surface->pixels, surface->pitch) != 0) return false;
    classify(surface, opaque_, solid_, solidColor_);
    return true;
}

Texture::~Texture() {
    if (texture_) SDL_DestroyTexture(texture_);
}

void Texture::setAdditive(bool additive) {
    additive_ = additive;
    SDL_SetTextureBlendMode(texture_, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
}

} // namespace eng
