/*
 * Draws nodes into an SDL target texture and shows the result through a child sprite. begin()
 * pushes the texture as the renderer's target and sets a matching viewport; visitNode() draws into
 * it, and end() pops back to the previous target. depth_ counts the open begin() calls, so each
 * successful one needs its own end(). clear() and saveToFile() do their own push and pop.
 */
#include "render/RenderTexture.h"

#include <SDL_image.h>

#include <cmath>

#include "base/Director.h"
#include "base/Log.h"
#include "files/Files.h"
#include "render/Renderer.h"

namespace eng {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    if (!rt->initWithSize(width, height)) {
        rt->release();
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

bool RenderTexture::initWithSize(int width, int height) {
    Director& director = Director::instance();
    Renderer* renderer = director.getRenderer();
    if (!renderer || width <= 0 || height <= 0) {
        log("RenderTexture::initWithSize() - %s", renderer ? "size must be positive" : "no renderer");
        return false;
    }
    const float scale = director.getScaleX();
    // Pixel sizes are rounded but never fall below 1: 100 units at scale 1.5 give 150 pixels,
    // while 1 unit at scale 0.3 would round to 0 and becomes 1.
    const int pw = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int ph = std::max(1, static_cast<int>(std::lround(height * director.getScaleY())));
    SDL_Texture* sdl =
        SDL_CreateTexture(renderer->getSDLRenderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pw, ph);
    texture_ = Texture::createWithSDLTexture(sdl, scale);
    if (!texture_) {
        log("RenderTexture::initWithSize() - cannot create a %dx%d target: %s", pw, ph, SDL_GetError());
        return false;
    }
    setContentSize({static_cast<float>(width), static_cast<float>(height)});
    setAnchorPoint({0.5f, 0.5f});
    sprite_ = Sprite::createWithTexture(texture_.get());
    // Anchored at its corner and given the full content size, so the sprite covers this node
    // exactly.
    sprite_->setAnchorPoint({0, 0});
    sprite_->setContentSize(getContentSize());
    addChild(sprite_);
    // A new SDL target has undefined contents, so it is made transparent before anything shows it.
    clear({0, 0, 0, 0});
    return true;
}

void RenderTexture::beginWithClear(Color4B color) {
    // pushTarget() inside begin() flushes the renderer's queue, so the direct SDL calls below
    // cannot overtake earlier drawing.
    begin();
    if (!renderer_) return;
    SDL_Renderer* sdl = renderer_->getSDLRenderer();
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, color.r, color.g, color.b, color.a);
    SDL_RenderClear(sdl);
}

void RenderTexture::begin() {
    renderer_ = Director::instance().getRenderer();
    if (!renderer_) {
        log("RenderTexture::begin() - no renderer");
        return;
    }
    ++depth_;
    renderer_->pushTarget(texture_.get(), {}, false);
    const Director& d = Director::instance();
    // Must follow pushTarget(), which saves the old viewport for popTarget(); set earlier, the
    // texture's size would be saved and restored in its place.
    renderer_->setViewport(texture_->getPixelsWide(), texture_->getPixelsHigh(), d.getScaleX(), d.getScaleY());
}

void RenderTexture::end() {
    // Without an open begin() this does nothing, so a begin() that found no renderer can still be
    // paired with end().
    if (!renderer_ || depth_ == 0) return;
    --depth_;
    renderer_->popTarget();
}

void RenderTexture::clear(Color4B color) {
    beginWithClear(color);
    end();
}

void RenderTexture::visitNode(Node* node) {
    if (!node || !renderer_ || depth_ == 0) {
        log("RenderTexture::visitNode() - %s", node ? "call begin() first" : "null node");
        return;
    }
    node->visit(*renderer_, DrawState{});
}

bool RenderTexture::saveToFile(const std::string& fileName, Format format) {
    Renderer* renderer = Director::instance().getRenderer();
    if (!renderer || fileName.empty()) {
        log("RenderTexture::saveToFile() - %s", renderer ? "empty file name" : "no renderer");
        return false;
    }
    const int w = texture_->getPixelsWide(), h = texture_->getPixelsHigh();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        log("RenderTexture::saveToFile() - %s", SDL_GetError());
        return false;
    }
    // SDL reads pixels from the current target, so the texture is made current for the read. No
    // viewport is needed because nothing is drawn.
    renderer->pushTarget(texture_.get(), {}, false);
    const bool read = SDL_RenderReadPixels(renderer->getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels,
                                           surface->pitch) == 0;
    renderer->popTarget();
    const std::string path = Files::instance().getWritablePath() + fileName;
    bool saved = false;
    if (!read) {
        log("RenderTexture::saveToFile() - cannot read the pixels: %s", SDL_GetError());
    } else {
        // Both SDL_image functions return 0 on success; 90 is the JPEG quality. The surface is
        // freed below whether or not the write succeeded.
        saved = (format == Format::PNG ? IMG_SavePNG(surface, path.c_str()) : IMG_SaveJPG(surface, path.c_str(), 90)) == 0;
        if (!saved) log("RenderTexture::saveToFile() - cannot write %s: %s", path.c_str(), IMG_GetError());
    }
    SDL_FreeSurface(surface);
    return saved;
}

} // namespace eng
