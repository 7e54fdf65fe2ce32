#pragma once
// A software renderer on an off-screen surface with the director set up, for tests that draw or run frames.
#include <SDL.h>
#include <gtest/gtest.h>

#include "base/Director.h"
#include "base/View.h"
#include "render/Renderer.h"

namespace eng::test {

class HeadlessFixture : public ::testing::Test {
protected:
    /// Frame in pixels; the design resolution is `designWidth` wide (fixed width).
    void startHeadless(int width, int height, float designWidth) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
        renderer_ = std::make_unique<Renderer>(sdlRenderer_);
        renderer_->setViewport(width, height, 1, 1);
        View* view = View::create("test");
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        view->setDesignResolutionSize(designWidth, designWidth, ResolutionPolicy::FixedWidth);
        Director& d = Director::instance();
        d.setView(view);
        d.setRenderer(renderer_.get());
    }
    void SetUp() override { startHeadless(200, 100, 200); }
    void TearDown() override {
        Director& d = Director::instance();
        d.reset();
        d.setRenderer(nullptr);
        d.setView(nullptr);
        renderer_.reset();
        SDL_DestroyRenderer(sdlRenderer_);
        SDL_FreeSurface(surface_);
    }
    /// Runs `frames` frames of 1/60 s, drawing each.
    void runFrames(int frames) {
        for (int i = 0; i < frames; ++i) Director::instance().mainLoop(1.0f / 60);
    }
    /// Colour of the pixel at (x, y) counted from the top-left of the frame.
    SDL_Color pixel(int x, int y) const {
        Uint32 value = static_cast<const Uint32*>(surface_->pixels)[y * (surface_->pitch / 4) + x];
        SDL_Color c;
        SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

} // namespace eng::test
