// The renderer on the software back end: pictures big enough to overflow its triangle blitter, drawables it
// would refuse, and quarter turns that must stay on whole pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "DrawablesHelpers.h"
#include "base/Log.h"
#include "particles/ParticleSystem.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

using namespace eng;
using test::rgb;

namespace {

constexpr Color4B kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

int countOf(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

} // namespace

class RendererTest : public test::HeadlessFixture {
protected:
    /// A quad of `texture` with uv (0,0)..(u1,1) over a rectangle in design units (one per pixel, y up).
    void quad(Texture* texture, float x, float y, float w, float h, float u1, Color4B color) {
        const RenderVertex v[4] = {{{x, y}, {0, 1}, color}, {{x + w, y}, {u1, 1}, color},
                                   {{x + w, y + h}, {u1, 0}, color}, {{x, y + h}, {0, 0}, color}};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        renderer_->drawTriangles(texture, v, 4, indices, 6);
    }
};

TEST_F(RendererTest, AHugeStretchedPictureIsDrawnWholeOnATallFrame) {
    // A 576-pixel picture over 740 x 1316 pixels overflowed the software blitter's arithmetic and crashed.
    TearDown();
    startHeadless(1080, 1920, 1080);
    Texture* texture = test::solidTexture(576, 576, kWhite);
    renderer_->beginFrame({0, 0, 0, 255});
    quad(texture, 170, 302, 740, 1316, 1, {193, 40, 112, 255});
    renderer_->endFrame();
    for (auto [x, y] : {std::pair{172, 304}, {907, 304}, {540, 960}, {172, 1615}, {907, 1615}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(rgb(pixel(x, y)), "193,40,112");
    }
    EXPECT_EQ(rgb(pixel(160, 960)), "0,0,0");
}

TEST_F(RendererTest, ADrawableSDLWouldRefuseIsSkippedAloneAndLoggedOnce) {
    Texture* texture = test::solidTexture(8, 8, kWhite);
    LogCapture capture;
    for (int frame = 0; frame < 3; ++frame) {
        renderer_->beginFrame({0, 0, 0, 255});
        quad(texture, 0, 0, 40, 40, 1, kRed);
        quad(texture, 50, 0, 40, 40, 2.5f, kBlue); // past the picture: SDL refuses a whole batch over it
        quad(texture, 100, 0, 40, 40, 1, kRed);
        renderer_->endFrame();
    }
    EXPECT_EQ(rgb(pixel(20, 80)), "255,0,0");
    EXPECT_EQ(rgb(pixel(70, 80)), "0,0,0");
    EXPECT_EQ(rgb(pixel(120, 80)), "255,0,0");
    EXPECT_EQ(countOf(capture.text(), "texture coordinates outside [0, 1]"), 1) << capture.text();
}

TEST_F(RendererTest, QuarterTurnsAreAxisAlignedAndSnapToWholePixels) {
    for (float degrees : {90.0f, 180.0f, -90.0f, 270.0f, 540.0f}) {
        Node* node = Node::create();
        node->setRotation(degrees);
        EXPECT_TRUE(node->getNodeToParentTransform().isAxisAligned()) << degrees;
    }
    // A turned sprite at a fractional position: every pixel is the sprite's or the background's colour.
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    Sprite* sprite = Sprite::createWithTexture(test::solidTexture(30, 20, kWhite));
    sprite->setPosition(60.4f, 50.3f);
    sprite->setRotation(180);
    scene->addChild(sprite);
    runFrames(1);
    for (int y = 30; y < 70; ++y)
        for (int x = 35; x < 85; ++x) {
            const std::string c = rgb(pixel(x, y));
            ASSERT_TRUE(c == "255,255,255" || c == "0,0,0") << x << "," << y << ": " << c;
        }
}

// Opaque upright solids are filled in one call per colour, upright pictures copied; order and blending stay.
TEST_F(RendererTest, FastPathsKeepOrderBlendingAndTheSnappedEdges) {
    Texture* white = test::solidTexture(4, 4, kWhite);
    Texture* disc = test::makeTexture(8, 8, [](int x, int y) {
        return (x - 3.5f) * (x - 3.5f) + (y - 3.5f) * (y - 3.5f) < 9 ? kBlue : Color4B{0, 0, 0, 0};
    });
    ASSERT_TRUE(white->isSolid());
    EXPECT_FALSE(disc->isSolid());
    AffineTransform at;
    renderer_->beginFrame({0, 0, 0, 255});
    for (int i = 0; i < 10; ++i) {
        at.tx = 10.4f * i;
        at.ty = 0.6f;
        renderer_->drawSolidQuad({9.4f, 20}, at, kRed); // edges snap to whole pixels: 10.4i .. 10.4i + 9.4
    }
    const int fills = renderer_->getDrawCallCount();
    at.tx = 0;
    at.ty = 30;
    renderer_->drawTexturedQuad(white, {0, 0, 4, 4}, {40, 20}, at, {0, 255, 0, 255}); // tinted solid picture
    renderer_->drawSolidQuad({20, 20}, at, {0, 0, 255, 128});                        // blended over it
    at.tx = 60;
    renderer_->drawTexturedQuad(disc, {0, 0, 8, 8}, {8, 8}, at, kWhite); // copied, transparent corners
    renderer_->endFrame();
    EXPECT_EQ(fills, 0) << "the fills wait for the end of their run";
    EXPECT_EQ(rgb(pixel(5, 90)), "255,0,0");
    EXPECT_EQ(rgb(pixel(9, 90)), "0,0,0") << "9.4 .. 10.4 rounds to the one-pixel gap 9 .. 10";
    EXPECT_EQ(rgb(pixel(10, 90)), "255,0,0");
    EXPECT_EQ(rgb(pixel(30, 60)), "0,255,0");
    EXPECT_EQ(rgb(pixel(10, 60)), "0,127,128");
    EXPECT_EQ(rgb(pixel(64, 66)), "0,0,255");
    EXPECT_EQ(rgb(pixel(60, 62)), "0,0,0");
}

namespace {

/// Counts SDL's heap allocations while it lives (SDL's own functions still do the work).
class SDLAllocations {
public:
    SDLAllocations() {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        count_ = 0;
        SDL_SetMemoryFunctions(countMalloc, countCalloc, countRealloc, free_);
    }
    ~SDLAllocations() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
    long count() const { return count_; }

private:
    static void* countMalloc(size_t n) { return ++count_, malloc_(n); }
    static void* countCalloc(size_t n, size_t size) { return ++count_, calloc_(n, size); }
    static void* countRealloc(void* p, size_t n) { return ++count_, realloc_(p, n); }
    static inline SDL_malloc_func malloc_;
    static inline SDL_calloc_func calloc_;
    static inline SDL_realloc_func realloc_;
    static inline SDL_free_func free_;
    static inline long count_ = 0;
};

AffineTransform placed(float x, float y, float scaleX = 1, float scaleY = 1) {
    AffineTransform at;
    at.a = scaleX;
    at.d = scaleY;
    at.tx = x;
    at.ty = y;
    return at;
}

/// 8 x 8 texels, each its own colour.
Texture* texelGrid() {
    return test::makeTexture(8, 8, [](int x, int y) {
        return Color4B{static_cast<uint8_t>(30 * x), static_cast<uint8_t>(30 * y), 200, 255};
    });
}

/// A picture of one colour that the renderer does not know as one (no look at its pixels at upload).
Texture* unclassifiedSolid(int w, int h, Color4B c) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a));
    SDL_Texture* sdl = SDL_CreateTextureFromSurface(Director::instance().getRenderer()->getSDLRenderer(), surface);
    SDL_FreeSurface(surface);
    return Texture::createWithSDLTexture(sdl, 1);
}

} // namespace

// Drawings that SDL's software renderer would serve from the heap on every frame.
TEST_F(RendererTest, SteadyFramesMakeSDLAllocateNothing) {
    Texture* grid = texelGrid();
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a picture mirrored by its flag",
         [&] { renderer_->drawTexturedQuad(grid, {0, 0, 8, 8}, {40, 40}, placed(10, 10), kWhite, true, false); }},
        {"a picture mirrored by its transform",
         [&] { renderer_->drawTexturedQuad(grid, {0, 0, 8, 8}, {8, 8}, placed(60, 10, 5, -5), kWhite); }},
        {"a scaled picture cut by the frame's left edge",
         [&] { renderer_->drawTexturedQuad(grid, {0, 0, 8, 8}, {8, 8}, placed(-13, 5, 6, 6), kWhite); }},
        {"a scaled picture cut by the top and right edges",
         [&] { renderer_->drawTexturedQuad(grid, {0, 0, 8, 8}, {8, 8}, placed(181, 77, 4, 4), kWhite); }},
        {"a part of a picture in fractions of texels, scaled and cut by the frame",
         [&] { renderer_->drawTexturedQuad(grid, {0.5f, 0, 7, 8}, {8, 8}, placed(-9, 5, 6, 6), kWhite); }},
        {"a turned opaque solid",
         [&] {
             AffineTransform turned = placed(100, 50);
             turned.a = turned.d = 0.8f;
             turned.b = 0.6f;
             turned.c = -0.6f;
             renderer_->drawSolidQuad({30, 20}, turned, kRed);
         }},
        {"one picture copied plain, then faded and tinted",
         [&] {
             renderer_->drawTexturedQuad(grid, {0, 0, 8, 8}, {8, 8}, placed(10, 10, 5, 5), kWhite);
             renderer_->drawTexturedQuad(grid, {0, 0, 8, 8}, {8, 8}, placed(60, 10, 5, 5), {255, 128, 128, 100});
         }},
        {"one picture copied faded, then plain",
         [&] {
             renderer_->drawTexturedQuad(grid, {0, 0, 8, 8}, {8, 8}, placed(60, 10, 5, 5), {255, 255, 255, 100});
             renderer_->drawTexturedQuad(grid, {0, 0, 8, 8}, {8, 8}, placed(10, 10, 5, 5), kWhite);
         }},
        {"twelve fills of one colour",
         [&] {
             for (int i = 0; i < 12; ++i) renderer_->drawSolidQuad({10, 10}, placed(15.0f * i, 50), kRed);
         }},
    };
    for (const auto& [name, draw] : cases) {
        SCOPED_TRACE(name);
        for (int warmUp = 0; warmUp < 2; ++warmUp) {
            renderer_->beginFrame({0, 0, 0, 255});
            draw();
            renderer_->endFrame();
        }
        SDLAllocations allocations;
        renderer_->beginFrame({0, 0, 0, 255});
        draw();
        renderer_->endFrame();
        SDL_RenderFlush(sdlRenderer_);
        EXPECT_EQ(allocations.count(), 0);
    }
}

// A picture copied plain and modulated in one frame draws its modulated copies from a twin of its pixels: the
// frame is the one two separate pictures of the same pixels give, see-through texels included.
TEST_F(RendererTest, APictureCopiedPlainAndModulatedInOneFrameShowsTheSamePixels) {
    const auto seeThroughGrid = [] {
        return test::makeTexture(8, 8, [](int x, int y) {
            return Color4B{static_cast<uint8_t>(30 * x), static_cast<uint8_t>(30 * y), 200, static_cast<uint8_t>(32 * x + 3 * y)};
        });
    };
    const auto draw = [&](Texture* plain, Texture* modulated) {
        renderer_->beginFrame({0, 0, 0, 255});
        renderer_->drawTexturedQuad(plain, {0, 0, 8, 8}, {8, 8}, placed(10, 10, 5, 5), kWhite);
        renderer_->drawTexturedQuad(modulated, {0, 0, 8, 8}, {8, 8}, placed(60, 10, 5, 5), {255, 128, 64, 150});
        renderer_->drawTexturedQuad(modulated, {0, 0, 8, 8}, {8, 8}, placed(110, 10, 5, 5), {255, 255, 255, 90});
        renderer_->endFrame();
        SDL_RenderFlush(sdlRenderer_);
        return std::vector<Uint32>(static_cast<const Uint32*>(surface_->pixels),
                                   static_cast<const Uint32*>(surface_->pixels) + surface_->w * surface_->h);
    };
    Texture* one = seeThroughGrid();
    std::vector<Uint32> shared;
    for (int frame = 0; frame < 3; ++frame) shared = draw(one, one);
    ASSERT_NE(one->getModulatedTwin(), nullptr);
    EXPECT_EQ(shared, draw(seeThroughGrid(), seeThroughGrid()));
}

// A scaled copy cut to the frame keeps, in every pixel, the texel the whole copy would show there.
TEST_F(RendererTest, AScaledPictureCutByTheFrameShowsTheSameTexels) {
    struct Case {
        int x, y, scale; // frame pixels, y down
    } const cases[] = {{-13, 20, 6}, {-24, -9, 3}, {181, 60, 4}, {150, 77, 5}, {-1, -1, 13}};
    Texture* grid = texelGrid();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " x" + std::to_string(c.scale));
        const float side = 8.0f * c.scale;
        renderer_->beginFrame({0, 0, 0, 255});
        renderer_->drawTexturedQuad(grid, {0, 0, 8, 8}, {8, 8},
                                    placed(static_cast<float>(c.x), 100 - c.y - side, static_cast<float>(c.scale),
                                           static_cast<float>(c.scale)),
                                    kWhite);
        renderer_->endFrame();
        int wrong = 0;
        for (int y = std::max(0, c.y); y < std::min(100, c.y + static_cast<int>(side)); ++y)
            for (int x = std::max(0, c.x); x < std::min(200, c.x + static_cast<int>(side)); ++x) {
                const int tx = (x - c.x) / c.scale, ty = (y - c.y) / c.scale;
                wrong += rgb(pixel(x, y)) != std::to_string(30 * tx) + "," + std::to_string(30 * ty) + ",200";
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Pictures of one colour take cheaper paths than a picture; the pixels must not notice.
TEST_F(RendererTest, OneColourPicturesDrawTheSamePixelsAsAnyPicture) {
    constexpr Color4B kTeal{30, 200, 90, 255};
    Texture* solid = test::solidTexture(4, 4, kTeal);
    Texture* plain = unclassifiedSolid(4, 4, kTeal);
    ASSERT_TRUE(solid->isSolid());
    ASSERT_FALSE(plain->isSolid());
    AffineTransform turned = placed(100, 10);
    turned.a = turned.d = std::cos(0.5f) * 12;
    turned.b = std::sin(0.5f) * 12;
    turned.c = -turned.b;
    const struct {
        const char* name;
        AffineTransform world;
        Color4B color;
    } cases[] = {{"turned, opaque", turned, kWhite},
                 {"turned, opaque and tinted", turned, {255, 100, 40, 255}},
                 {"upright, faded", placed(20, 20, 30, 15), {255, 255, 255, 128}},
                 {"upright, faded and tinted", placed(20, 20, 30, 15), {100, 255, 200, 77}}};
    const auto draw = [&](Texture* texture, const AffineTransform& world, Color4B color) {
        renderer_->beginFrame({0, 0, 0, 255});
        renderer_->drawSolidQuad({200, 50}, placed(0, 0), {200, 40, 10, 255}); // something to blend over
        renderer_->drawTexturedQuad(texture, {0, 0, 4, 4}, {4, 4}, world, color);
        renderer_->endFrame();
        std::vector<Uint32> frame(200 * 100);
        for (int y = 0; y < 100; ++y)
            std::memcpy(&frame[y * 200], static_cast<Uint8*>(surface_->pixels) + y * surface_->pitch, 200 * 4);
        return frame;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Uint32> expected = draw(plain, c.world, c.color), actual = draw(solid, c.world, c.color);
        int differing = 0;
        for (size_t i = 0; i < expected.size(); ++i) differing += expected[i] != actual[i];
        EXPECT_EQ(differing, 0);
    }
}

// The clear writes only what the frame's first opaque drawings leave: the picture stays the same.
TEST_F(RendererTest, TheClearFillsOnlyWhatTheFirstOpaqueDrawingsLeave) {
    constexpr Color4B kClear{10, 20, 30, 255}, kDark{20, 20, 24, 255};
    Texture* disc = test::makeTexture(8, 8, [](int x, int y) {
        return (x - 3.5f) * (x - 3.5f) + (y - 3.5f) * (y - 3.5f) < 9 ? kBlue : Color4B{0, 0, 0, 0};
    });
    const auto board = [&] {
        for (int i = 0; i < 12; ++i)
            renderer_->drawSolidQuad({45, 30}, placed(50.0f * (i % 4) + 2, 33.0f * (i / 4) + 1), i % 3 ? kWhite : kDark);
        renderer_->drawTexturedQuad(disc, {0, 0, 8, 8}, {16, 16}, placed(40, 25), kWhite);
    };
    const struct {
        const char* name;
        std::function<void()> draw;
        int drawCalls; // fills of the first drawings, then what follows
    } cases[] = {
        {"a board with gaps", board, -1},
        {"a board under a clip", [&] { renderer_->pushClipRect({0, 0, 120, 80}); board(); renderer_->popClipRect(); }, -1},
        {"a whole-frame cover", [&] { renderer_->drawSolidQuad({200, 100}, placed(0, 0), kRed); }, 1},
        {"a whole-frame cover, then a picture",
         [&] {
             renderer_->drawSolidQuad({200, 100}, placed(0, 0), kRed);
             renderer_->drawTexturedQuad(disc, {0, 0, 8, 8}, {16, 16}, placed(40, 25), kWhite);
         },
         2},
        {"an opaque picture over the whole frame",
         [&] { renderer_->drawTexturedQuad(texelGrid(), {0, 0, 8, 8}, {8, 8}, placed(0, 0, 25, 12.5f), kWhite); }, 1},
        {"nothing", [] {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the frame must show: SDL's whole clear under the same drawing.
        renderer_->beginFrame(kClear);
        SDL_SetRenderDrawColor(sdlRenderer_, kClear.r, kClear.g, kClear.b, 255);
        SDL_RenderClear(sdlRenderer_);
        c.draw();
        renderer_->endFrame();
        SDL_RenderFlush(sdlRenderer_);
        std::vector<Uint32> expected(static_cast<Uint32*>(surface_->pixels),
                                     static_cast<Uint32*>(surface_->pixels) + 200 * 100);
        SDL_FillRect(surface_, nullptr, 0xff00ff00); // what a skipped clear would leave showing
        renderer_->beginFrame(kClear);
        c.draw();
        renderer_->endFrame();
        SDL_RenderFlush(sdlRenderer_);
        int differing = 0;
        for (int i = 0; i < 200 * 100; ++i) differing += expected[i] != static_cast<Uint32*>(surface_->pixels)[i];
        EXPECT_EQ(differing, 0);
        if (c.drawCalls >= 0) {
            EXPECT_EQ(renderer_->getDrawCallCount(), c.drawCalls) << "the clear is skipped";
        }
    }
}

// Content with absurd sizes: a 3e9-unit sprite frame, a particle of size 1e30. Cut to the frame before they
// are cut into pieces, they cost one frame's worth of pieces (uncut, they hung the frame and ate the memory),
// and what is drawn after them in the same batch still shows.
TEST_F(RendererTest, HugeDrawablesAreCutToTheFrameBeforeTheirPieces) {
    Texture* grid = texelGrid();
    AffineTransform turned = placed(100, 50);
    turned.a = turned.d = 0.8f;
    turned.b = 0.6f;
    turned.c = -0.6f;
    for (float side : {3e9f, 1e30f}) {
        SCOPED_TRACE(side);
        const RenderVertex particle[3] = {{{-side, -side}, {0, 1}, kWhite}, {{side, -side}, {1, 1}, kWhite},
                                          {{0, side}, {0.5f, 0}, kWhite}};
        const int indices[3] = {0, 1, 2};
        const RenderVertex sprite[3] = {{{150, 10}, {0, 1}, kWhite}, {{190, 10}, {1, 1}, kWhite},
                                        {{150, 40}, {0, 0}, kWhite}};
        renderer_->beginFrame({0, 0, 0, 255});
        renderer_->drawTexturedQuad(grid, {0, 0, 8, 8}, {side, side}, placed(-side / 2, -side / 2), kWhite);
        renderer_->drawTexturedQuad(grid, {0, 0, 8, 8}, {side, side}, turned, kWhite);
        renderer_->drawTriangles(grid, particle, 3, indices, 3);
        renderer_->drawTriangles(grid, sprite, 3, indices, 3);
        renderer_->endFrame();
        EXPECT_EQ(rgb(pixel(157, 73)), "30,90,200") << "the sprite after them";
    }
    // The same through a particle system whose file asks for particles of size 1e30.
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    ParticleSystem* system = ParticleSystem::createWithTotalParticles(20);
    ASSERT_NE(system, nullptr);
    system->setTexture(grid);
    system->config().life = 10;
    system->config().startSize = 1e30f;
    system->config().endColor[3] = 1;
    system->setPosition(100, 50);
    scene->addChild(system);
    runFrames(3);
    EXPECT_NE(rgb(pixel(100, 50)), "0,0,0") << "the particles cover the frame";
}
