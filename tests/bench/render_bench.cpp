// Frame cost of a full board: 100 solid tiles and 100 sprites drawn through the engine, beside raw SDL
// drawing the same draw list with SDL_RenderGeometry, on the software renderer at 1080 x 1920.
// Reports heap allocations per frame in steady state, counted both through the global operator new and
// through SDL's memory functions (goal: zero for the engine path).
//
// The text class was not part of the engine when this was written, so the 50 labels of the board are
// stood in for by 50 more sprites.
//
// `render_bench --frames N --mode engine|raw` draws N frames outside Google Benchmark, for callgrind
// (tests/bench/callgrind.sh turns that into instructions per frame).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "AllocationCounter.h"
#include "base/Director.h"
#include "base/View.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

// Allocation counters ---------------------------------------------------------------------------------------

namespace {
std::atomic<long long> g_sdlCount{0};

void* sdlMalloc(size_t n) { return ++g_sdlCount, std::malloc(n); }
void* sdlCalloc(size_t n, size_t size) { return ++g_sdlCount, std::calloc(n, size); }
void* sdlRealloc(void* p, size_t n) { return ++g_sdlCount, std::realloc(p, n); }
void sdlFree(void* p) { std::free(p); }
} // namespace


namespace {

constexpr int kWidth = 1080, kHeight = 1920;
constexpr float kDesignWidth = 540;
constexpr int kColumns = 10, kRows = 10; // 100 tiles
constexpr int kSprites = 100;            // 50 sprites + 50 standing in for labels
constexpr float kSpriteSize = 64;        // design units

/// The off-screen frame both paths draw into.
struct Frame {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    Frame() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
    }
    ~Frame() {
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
};

SDL_Surface* makeDiscSurface(int size) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<Uint32*>(s->pixels);
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool in = std::hypot(x + 0.5f - r, y + 0.5f - r) < r;
            px[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, 250, 180, 60, in ? 255 : 0);
        }
    return s;
}

/// Where tile i and sprite i sit, in design units (origin bottom-left).
eng::Rect tileRect(int i, float designHeight) {
    const float w = kDesignWidth / kColumns, h = designHeight / kRows;
    return {(i % kColumns) * w, (i / kColumns) * h, w - 1, h - 1};
}
eng::Vec2 spriteCentre(int i, float designHeight) {
    return {20 + std::fmod(i * 53.0f, kDesignWidth - 40), 20 + std::fmod(i * 97.0f, designHeight - 40)};
}
eng::Color4B tileColor(int i) {
    return (i * 7) % 4 == 0 ? eng::Color4B{20, 20, 24, 255} : eng::Color4B{245, 245, 245, 255};
}

// The engine path ---------------------------------------------------------------------------------------------

class EngineBoard {
public:
    explicit EngineBoard(Frame& frame) : renderer_(frame.sdl), sdl_(frame.sdl) {
        eng::Director& d = eng::Director::instance();
        eng::View* view = eng::View::create("bench");
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kDesignWidth, 960, eng::ResolutionPolicy::FixedWidth);
        d.setView(view);
        d.setRenderer(&renderer_);
        renderer_.setViewport(kWidth, kHeight, view->getScaleX(), view->getScaleY());
        const float designHeight = d.getWinSize().height;
        eng::Scene* scene = eng::Scene::create();
        for (int i = 0; i < kColumns * kRows; ++i) {
            const eng::Rect r = tileRect(i, designHeight);
            eng::LayerColor* tile = eng::LayerColor::create(tileColor(i), r.size.width, r.size.height);
            tile->setPosition(r.origin);
            scene->addChild(tile, 0);
        }
        SDL_Surface* disc = makeDiscSurface(static_cast<int>(kSpriteSize * 2));
        eng::Texture* texture = eng::Texture::createWithSurface(disc, 2);
        SDL_FreeSurface(disc);
        for (int i = 0; i < kSprites; ++i) {
            eng::Sprite* sprite = eng::Sprite::createWithTexture(texture);
            sprite->setPosition(spriteCentre(i, designHeight));
            scene->addChild(sprite, 1);
        }
        d.runWithScene(scene);
    }
    ~EngineBoard() {
        eng::Director& d = eng::Director::instance();
        d.reset();
        d.setRenderer(nullptr);
        d.setView(nullptr);
    }
    void frame() {
        eng::Director::instance().mainLoop(1.0f / 60);
        SDL_RenderFlush(sdl_);
    }

private:
    eng::Renderer renderer_;
    SDL_Renderer* sdl_;
};

// The raw SDL path: the same draw list, built once, submitted each frame ---------------------------------------

class RawBoard {
public:
    explicit RawBoard(Frame& frame) : sdl_(frame.sdl) {
        const float scale = kWidth / kDesignWidth;
        const float designHeight = kHeight / scale;
        auto quad = [&](std::vector<SDL_Vertex>& v, std::vector<int>& idx, eng::Rect r, SDL_Color c, bool uv) {
            const int base = static_cast<int>(v.size());
            const float x0 = std::round(r.getMinX() * scale), x1 = std::round(r.getMaxX() * scale);
            const float y0 = std::round(kHeight - r.getMaxY() * scale), y1 = std::round(kHeight - r.getMinY() * scale);
            v.push_back({{x0, y1}, c, {0, uv ? 1.0f : 0}});
            v.push_back({{x1, y1}, c, {uv ? 1.0f : 0, uv ? 1.0f : 0}});
            v.push_back({{x1, y0}, c, {uv ? 1.0f : 0, 0}});
            v.push_back({{x0, y0}, c, {0, 0}});
            for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
        };
        for (int i = 0; i < kColumns * kRows; ++i) {
            const eng::Color4B c = tileColor(i);
            quad(solid_, solidIdx_, tileRect(i, designHeight), {c.r, c.g, c.b, c.a}, false);
            SDL_Rect px{static_cast<int>(std::round(tileRect(i, designHeight).getMinX() * scale)),
                        static_cast<int>(std::round(kHeight - tileRect(i, designHeight).getMaxY() * scale)),
                        static_cast<int>(std::round(tileRect(i, designHeight).size.width * scale)),
                        static_cast<int>(std::round(tileRect(i, designHeight).size.height * scale))};
            rects_.push_back(px);
        }
        for (int i = 0; i < kSprites; ++i) {
            const eng::Vec2 c = spriteCentre(i, designHeight);
            quad(sprites_, spriteIdx_, {c.x - kSpriteSize / 2, c.y - kSpriteSize / 2, kSpriteSize, kSpriteSize},
                 {255, 255, 255, 255}, true);
        }
        SDL_Surface* disc = makeDiscSurface(static_cast<int>(kSpriteSize * 2));
        texture_ = SDL_CreateTextureFromSurface(sdl_, disc);
        SDL_FreeSurface(disc);
    }
    ~RawBoard() { SDL_DestroyTexture(texture_); }

    void frame() {
        clear();
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(sdl_, nullptr, solid_.data(), static_cast<int>(solid_.size()), solidIdx_.data(),
                           static_cast<int>(solidIdx_.size()));
        drawSprites();
    }
    /// The tiles as SDL_RenderFillRects (one colour per call): shows that call's own allocations.
    void frameWithFillRects() {
        clear();
        SDL_SetRenderDrawColor(sdl_, 245, 245, 245, 255);
        SDL_RenderFillRects(sdl_, rects_.data(), static_cast<int>(rects_.size()));
        drawSprites();
    }

private:
    void clear() {
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
    }
    void drawSprites() {
        SDL_RenderGeometry(sdl_, texture_, sprites_.data(), static_cast<int>(sprites_.size()), spriteIdx_.data(),
                           static_cast<int>(spriteIdx_.size()));
        SDL_RenderFlush(sdl_);
    }

    SDL_Renderer* sdl_;
    SDL_Texture* texture_ = nullptr;
    std::vector<SDL_Vertex> solid_, sprites_;
    std::vector<int> solidIdx_, spriteIdx_;
    std::vector<SDL_Rect> rects_;
};

/// Times `draw` and reports the heap allocations of one steady-state frame.
template <class Draw>
void measure(benchmark::State& state, Draw&& draw) {
    for (int i = 0; i < 30; ++i) draw(); // warm-up: buffers reach their steady size
    const long long news = bench::newCount, sdls = g_sdlCount;
    long long frames = 0;
    for (auto _ : state) {
        draw();
        ++frames;
    }
    state.counters["new_per_frame"] = static_cast<double>(bench::newCount - news) / static_cast<double>(frames);
    state.counters["sdl_alloc_per_frame"] = static_cast<double>(g_sdlCount - sdls) / static_cast<double>(frames);
}

void BM_EngineBoard(benchmark::State& state) {
    Frame frame;
    EngineBoard board(frame);
    measure(state, [&] { board.frame(); });
}
BENCHMARK(BM_EngineBoard)->Unit(benchmark::kMicrosecond);

void BM_RawGeometryBoard(benchmark::State& state) {
    Frame frame;
    RawBoard board(frame);
    measure(state, [&] { board.frame(); });
}
BENCHMARK(BM_RawGeometryBoard)->Unit(benchmark::kMicrosecond);

void BM_RawFillRectsBoard(benchmark::State& state) {
    Frame frame;
    RawBoard board(frame);
    measure(state, [&] { board.frameWithFillRects(); });
}
BENCHMARK(BM_RawFillRectsBoard)->Unit(benchmark::kMicrosecond);

} // namespace

// Named frame functions so callgrind can collect exactly the frames (--toggle-collect).
extern "C" __attribute__((noinline)) void marovel_bench_engine_frame(EngineBoard* b) { b->frame(); }
extern "C" __attribute__((noinline)) void marovel_bench_raw_frame(RawBoard* b) { b->frame(); }

constexpr int kCallgrindWarmUp = 3; // enough for the buffers to settle; callgrind makes each frame slow

/// `--frames N --mode engine|raw`: draws N frames after a warm-up, for callgrind.
int runFrames(int frames, const char* mode) {
    Frame frame;
    if (std::strcmp(mode, "engine") == 0) {
        EngineBoard board(frame);
        for (int i = 0; i < kCallgrindWarmUp; ++i) board.frame();
        for (int i = 0; i < frames; ++i) marovel_bench_engine_frame(&board);
    } else if (std::strcmp(mode, "raw") == 0) {
        RawBoard board(frame);
        for (int i = 0; i < kCallgrindWarmUp; ++i) board.frame();
        for (int i = 0; i < frames; ++i) marovel_bench_raw_frame(&board);
    } else {
        fprintf(stderr, "render_bench: --mode takes engine or raw, not \"%s\"\n", mode);
        return 2;
    }
    return 0;
}

int main(int argc, char** argv) {
    // Before SDL allocates anything, so that every SDL allocation is counted.
    SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree);
    if (argc == 5 && std::strcmp(argv[1], "--frames") == 0 && std::strcmp(argv[3], "--mode") == 0) {
        return runFrames(std::atoi(argv[2]), argv[4]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
