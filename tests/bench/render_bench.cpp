// Frame cost of a tile board with sprites, drawn through the engine and, alternating frame by frame in the
// same run, by a plain SDL program the fastest way SDL allows (no clear under the tiles, only the lines
// between them filled; SDL_RenderFillRects with blending off for the opaque tiles, one colour at a time in
// calls of at most 7; SDL_RenderCopy for the upright sprites), on the software renderer.
// Rows: 540x960 and 1080x1920, 2x2 and 4x4 boards with 4 sprites and a 10x10 board with 100 sprites. Reports both
// times, their ratio, heap allocations per frame (ours through operator new, SDL's through its memory
// functions) and how many pixels of the two pictures differ.
//
// `render_bench --frames N --mode engine|raw [--board 540x960/4x4]` draws N frames of one board (by default
// the 10x10 one at 1080x1920) outside Google Benchmark, for callgrind (tests/bench/callgrind.sh turns that
// into instructions per frame).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <ctime>
#include <string>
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

constexpr float kDesignWidth = 540;
constexpr float kSpriteSize = 64; // design units

struct BoardShape {
    int width, height;   // frame pixels
    int columns, rows;   // tiles
    int sprites;
};

/// The off-screen frame a path draws into.
struct Frame {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    Frame(int width, int height) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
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
eng::Rect tileRect(const BoardShape& b, int i, float designHeight) {
    const float w = kDesignWidth / b.columns, h = designHeight / b.rows;
    return {(i % b.columns) * w, (i / b.columns) * h, w - 1, h - 1};
}
eng::Vec2 spriteCentre(int i, float designHeight) {
    return {40 + std::fmod(i * 53.0f, kDesignWidth - 80), 40 + std::fmod(i * 97.0f, designHeight - 80)};
}
eng::Color4B tileColor(int i) {
    return (i * 7) % 4 == 0 ? eng::Color4B{20, 20, 24, 255} : eng::Color4B{245, 245, 245, 255};
}

// The engine path ---------------------------------------------------------------------------------------------

class EngineBoard {
public:
    EngineBoard(Frame& frame, const BoardShape& b) : renderer_(frame.sdl), sdl_(frame.sdl) {
        eng::Director& d = eng::Director::instance();
        eng::View* view = eng::View::create("bench");
        view->setFrameSize(static_cast<float>(b.width), static_cast<float>(b.height));
        view->setDesignResolutionSize(kDesignWidth, 960, eng::ResolutionPolicy::FixedWidth);
        d.setView(view);
        d.setRenderer(&renderer_);
        renderer_.setViewport(b.width, b.height, view->getScaleX(), view->getScaleY());
        const float designHeight = d.getWinSize().height;
        eng::Scene* scene = eng::Scene::create();
        for (int i = 0; i < b.columns * b.rows; ++i) {
            const eng::Rect r = tileRect(b, i, designHeight);
            eng::LayerColor* tile = eng::LayerColor::create(tileColor(i), r.size.width, r.size.height);
            tile->setPosition(r.origin);
            scene->addChild(tile, 0);
        }
        SDL_Surface* disc = makeDiscSurface(static_cast<int>(kSpriteSize * 2));
        eng::Texture* texture = eng::Texture::createWithSurface(disc, 2);
        SDL_FreeSurface(disc);
        for (int i = 0; i < b.sprites; ++i) {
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

// The plain SDL path: the same board, drawn the fastest way SDL allows ------------------------------------------

class PlainBoard {
public:
    PlainBoard(Frame& frame, const BoardShape& b) : sdl_(frame.sdl) {
        const float scale = static_cast<float>(b.width) / kDesignWidth;
        const float designHeight = static_cast<float>(b.height) / scale;
        auto pixels = [&](eng::Rect r) {
            const int x0 = static_cast<int>(std::round(r.getMinX() * scale)), x1 = static_cast<int>(std::round(r.getMaxX() * scale));
            const int y0 = static_cast<int>(std::round(b.height - r.getMaxY() * scale));
            const int y1 = static_cast<int>(std::round(b.height - r.getMinY() * scale));
            return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
        };
        std::vector<SDL_Rect> tiles;
        for (int i = 0; i < b.columns * b.rows; ++i) {
            tiles.push_back(pixels(tileRect(b, i, designHeight)));
            (tileColor(i).r < 128 ? dark_ : light_).push_back(tiles.back());
        }
        gaps_ = boardGaps(tiles, b.width, b.height);
        for (int i = 0; i < b.sprites; ++i) {
            const eng::Vec2 c = spriteCentre(i, designHeight);
            sprites_.push_back(pixels({c.x - kSpriteSize / 2, c.y - kSpriteSize / 2, kSpriteSize, kSpriteSize}));
        }
        SDL_Surface* disc = makeDiscSurface(static_cast<int>(kSpriteSize * 2));
        texture_ = SDL_CreateTextureFromSurface(sdl_, disc);
        SDL_FreeSurface(disc);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    }
    ~PlainBoard() { SDL_DestroyTexture(texture_); }

    void frame() {
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        fill(gaps_, {0, 0, 0, 255}); // no clear under the tiles: only the lines between them
        fill(light_, tileColor(1));
        fill(dark_, tileColor(0));
        for (const SDL_Rect& r : sprites_) SDL_RenderCopy(sdl_, texture_, nullptr, &r);
        SDL_RenderFlush(sdl_);
    }

private:
    void fill(const std::vector<SDL_Rect>& rects, eng::Color4B c) {
        SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
        // SDL takes up to 7 rectangles a call without touching the heap.
        for (size_t first = 0; first < rects.size(); first += 7)
            SDL_RenderFillRects(sdl_, rects.data() + first, static_cast<int>(std::min<size_t>(7, rects.size() - first)));
    }

    /// The lines between the tiles of a grid: one full-height strip per column gap, one full-width strip per
    /// row gap (their crossings filled twice, cheaper than cutting them).
    static std::vector<SDL_Rect> boardGaps(const std::vector<SDL_Rect>& tiles, int width, int height) {
        std::vector<SDL_Rect> gaps;
        const auto strips = [&](bool columns) {
            std::vector<std::pair<int, int>> spans;
            for (const SDL_Rect& t : tiles) spans.push_back(columns ? std::pair{t.x, t.x + t.w} : std::pair{t.y, t.y + t.h});
            std::sort(spans.begin(), spans.end());
            int at = 0;
            const int end = columns ? width : height;
            const auto strip = [&](int from, int to) {
                gaps.push_back(columns ? SDL_Rect{from, 0, to - from, height} : SDL_Rect{0, from, width, to - from});
            };
            for (const auto& [from, to] : spans) {
                if (from > at) strip(at, from);
                at = std::max(at, to);
            }
            if (at < end) strip(at, end);
        };
        strips(true);
        strips(false);
        return gaps;
    }

    SDL_Renderer* sdl_;
    SDL_Texture* texture_ = nullptr;
    std::vector<SDL_Rect> gaps_, light_, dark_, sprites_;
};

/// Pixels whose colour differs between the two frames.
long long differingPixels(const Frame& a, const Frame& b) {
    long long n = 0;
    for (int y = 0; y < a.surface->h; ++y) {
        const auto* pa = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a.surface->pixels) + y * a.surface->pitch);
        const auto* pb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b.surface->pixels) + y * b.surface->pitch);
        for (int x = 0; x < a.surface->w; ++x) n += pa[x] != pb[x];
    }
    return n;
}

/// CPU time of this thread: other work on the machine does not inflate it.
double threadMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

/// Engine and plain SDL frames in turn; one iteration is one frame of each (times are thread CPU time).
void BM_Board(benchmark::State& state, BoardShape shape) {
    Frame engineFrame(shape.width, shape.height), plainFrame(shape.width, shape.height);
    EngineBoard engine(engineFrame, shape);
    PlainBoard plain(plainFrame, shape);
    for (int i = 0; i < 30; ++i) engine.frame(), plain.frame(); // warm-up: buffers reach their steady size
    double engineUs = 0, plainUs = 0;
    long long news = 0, engineSdl = 0, plainSdl = 0, frames = 0;
    for (auto _ : state) {
        const long long newBefore = bench::newCount, sdlBefore = g_sdlCount;
        const double t0 = threadMicroseconds();
        engine.frame();
        const double t1 = threadMicroseconds();
        news += bench::newCount - newBefore;
        engineSdl += g_sdlCount - sdlBefore;
        const long long plainBefore = g_sdlCount;
        plain.frame();
        const double t2 = threadMicroseconds();
        plainSdl += g_sdlCount - plainBefore;
        engineUs += t1 - t0;
        plainUs += t2 - t1;
        ++frames;
    }
    const auto perFrame = [frames](double v) { return v / static_cast<double>(frames); };
    state.counters["engine_us"] = perFrame(engineUs);
    state.counters["plain_us"] = perFrame(plainUs);
    state.counters["ratio"] = engineUs / plainUs;
    state.counters["new_per_frame"] = perFrame(static_cast<double>(news));
    state.counters["sdl_alloc_engine"] = perFrame(static_cast<double>(engineSdl));
    state.counters["sdl_alloc_plain"] = perFrame(static_cast<double>(plainSdl));
    state.counters["pixels_differing"] = static_cast<double>(differingPixels(engineFrame, plainFrame));
}

constexpr BoardShape kBoards[] = {{540, 960, 2, 2, 4},   {540, 960, 4, 4, 4},   {540, 960, 10, 10, 100},
                                  {1080, 1920, 2, 2, 4}, {1080, 1920, 4, 4, 4}, {1080, 1920, 10, 10, 100}};

std::string boardName(const BoardShape& b) {
    return std::to_string(b.width) + "x" + std::to_string(b.height) + "/" + std::to_string(b.columns) + "x" +
           std::to_string(b.rows);
}

const bool kRegistered = [] {
    for (const BoardShape& b : kBoards) {
        const std::string name = "BM_Board/" + boardName(b);
        benchmark::RegisterBenchmark(name.c_str(), BM_Board, b)->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace

// Named frame functions so callgrind can collect exactly the frames (--toggle-collect).
extern "C" __attribute__((noinline)) void marovel_bench_engine_frame(EngineBoard* b) { b->frame(); }
extern "C" __attribute__((noinline)) void marovel_bench_raw_frame(PlainBoard* b) { b->frame(); }

constexpr int kCallgrindWarmUp = 3; // enough for the buffers to settle; callgrind makes each frame slow

/// `--frames N --mode engine|raw [--board WxH/CxR]`: draws N frames after a warm-up, for callgrind.
int runFrames(int frames, const char* mode, const std::string& board) {
    const BoardShape* shape = nullptr;
    for (const BoardShape& b : kBoards)
        if (boardName(b) == board) shape = &b;
    if (!shape) {
        fprintf(stderr, "render_bench: no board \"%s\"\n", board.c_str());
        return 2;
    }
    Frame frame(shape->width, shape->height);
    if (std::strcmp(mode, "engine") == 0) {
        EngineBoard engine(frame, *shape);
        for (int i = 0; i < kCallgrindWarmUp; ++i) engine.frame();
        for (int i = 0; i < frames; ++i) marovel_bench_engine_frame(&engine);
    } else if (std::strcmp(mode, "raw") == 0) {
        PlainBoard plain(frame, *shape);
        for (int i = 0; i < kCallgrindWarmUp; ++i) plain.frame();
        for (int i = 0; i < frames; ++i) marovel_bench_raw_frame(&plain);
    } else {
        fprintf(stderr, "render_bench: --mode takes engine or raw, not \"%s\"\n", mode);
        return 2;
    }
    return 0;
}

int main(int argc, char** argv) {
    // Before SDL allocates anything, so that every SDL allocation is counted.
    SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree);
    if ((argc == 5 || (argc == 7 && std::strcmp(argv[5], "--board") == 0)) && std::strcmp(argv[1], "--frames") == 0 &&
        std::strcmp(argv[3], "--mode") == 0) {
        return runFrames(std::atoi(argv[2]), argv[4], argc == 7 ? argv[6] : boardName(kBoards[5]));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
