#include "render/Texture.h"

#include <SDL.h>

#include "base/Director.h"
#include "base/Log.h"
#include "render/Renderer.h"

namespace eng {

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
    return createWithSDLTexture(sdlTexture, contentScale);
}

Texture::~Texture() {
    if (texture_) SDL_DestroyTexture(texture_);
}

void Texture::setAdditive(bool additive) {
    SDL_SetTextureBlendMode(texture_, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
}

} // namespace eng
