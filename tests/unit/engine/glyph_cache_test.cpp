// Labels composed from kept glyph pictures: the same pixels as SDL_ttf's own picture, and no heap allocation
// for a changing text once its glyphs are known.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "AllocationCounter.h"
#include "HeadlessFixture.h"
#include "files/Files.h"
#include "scene/Scene.h"
#include "text/FontCache.h"
#include "text/FontChain.h"
#include "text/GlyphCache.h"
#include "text/Label.h"
#include "text/TextLayout.h"
#include "text/TextRenderer.h"
#include "text/Utf8.h"

using namespace eng;

namespace {

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kCJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

/// Whether two pictures have the same size and the same bytes in every pixel.
bool samePixels(const SDL_Surface* a, const SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h) return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<const Uint8*>(b->pixels) + y * b->pitch, static_cast<size_t>(a->w) * 4) != 0)
            return false;
    return true;
}

/// Whether every run of `text` in `chain` now composes from the glyph cache.
bool composes(const FontChain& chain, const std::string& text) {
    for (const TextLine& line : layoutText(chain, text))
        for (const FontChain::Run& run : line.runs) {
            int w = 0, h = 0;
            const std::string piece = line.text.substr(run.begin, run.end - run.begin);
            if (!GlyphCache::instance().measure(chain.fontAt(run.font), piece, 255, w, h)) return false;
        }
    return true;
}

} // namespace

class GlyphCacheTest : public test::HeadlessFixture {};

TEST_F(GlyphCacheTest, ComposedTextHasSDLTtfsPixels) {
    struct Case {
        std::string font;
        int size, outline;
        std::string text;
        bool composed; // drawn from the cache the second time
    } cases[] = {
        {kSans, 50, 0, "9.950\"", true},
        {kSans, 50, 0, "LEVEL 11 0:12.34", true},
        {kSans, 35, 0, "TARGET: 30", true}, // kerned pairs: TA, and AR only one way
        {kSans, 24, 0, "AVATAR To Ta LT Wa yo. The quick brown fox jumps over the lazy dog", true},
        {kSans, 17, 0, "Wolf 1/4 r. f. y, T. V; P. 111", true}, // kerning of fractions of a pixel
        {kSans, 30, 0, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xC3\x9C\xC3\x96 \xC3\xA4\xC3\xB6\xC3\xBC", true},
        {kCJK, 40, 0, "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95", true},
        {kSans, 40, 3, "12:34", false}, // outlined: SDL_ttf draws it
        {kSans, 30, 0, "e\xCC\x81t\xC3\xA9", false},  // a combining accent: SDL_ttf places it
        {kSans, 30, 0, "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 12", false}, // Arabic joins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FontCache::instance().clear();
        const FontChain fill({c.font}, c.size);
        const std::unique_ptr<FontChain> outline = c.outline ? std::make_unique<FontChain>(std::vector{c.font}, c.size, c.outline) : nullptr;
        ASSERT_FALSE(fill.empty());
        TextStyle style;
        style.outline = c.outline;
        style.learnGlyphs = true;
        const std::vector<TextLine> lines = layoutText(fill, c.text);
        SDL_Surface* drawn = renderText(fill, outline.get(), lines, style); // SDL_ttf's, teaching the cache
        SDL_Surface* again = renderText(fill, outline.get(), lines, style);
        if (c.outline == 0) {
            EXPECT_EQ(composes(fill, c.text), c.composed);
        }
        EXPECT_TRUE(samePixels(drawn, again));
        SDL_FreeSurface(drawn);
        SDL_FreeSurface(again);
    }
}

// Every text the game shows, in every language, as the same label changing from one to the next: each
// composed picture (with what the texts before it taught) is SDL_ttf's own.
TEST_F(GlyphCacheTest, EveryStringOfEveryLanguageDrawsSDLTtfsPicture) {
    std::vector<std::string> texts;
    for (const auto& entry : std::filesystem::directory_iterator(MAROVEL_RESOURCES_DIR "/res/localizations"))
        for (const auto& [key, value] : Files::instance().getValueMapFromFile(entry.path().string()))
            texts.push_back(value.asString());
    ASSERT_GE(texts.size(), 18u * 50);
    for (const std::string& font : {kSans, std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")}) {
        FontCache::instance().clear();
        const FontChain fill = FontChain::withFallbacks(font, 23);
        std::vector<SDL_Surface*> drawnBySDLTtf; // with nothing learnt, every run is SDL_ttf's
        for (const std::string& text : texts) drawnBySDLTtf.push_back(renderText(fill, nullptr, layoutText(fill, text), {}));
        TextStyle changing;
        changing.learnGlyphs = true;
        int differ = 0, composed = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < texts.size(); ++i) {
                SDL_Surface* again = renderText(fill, nullptr, layoutText(fill, texts[i]), changing);
                if (!samePixels(drawnBySDLTtf[i], again) && drawnBySDLTtf[i] != again) {
                    ++differ;
                    ADD_FAILURE() << font << ": \"" << texts[i] << "\"";
                }
                composed += pass == 1 && composes(fill, texts[i]);
                SDL_FreeSurface(again);
            }
        for (SDL_Surface* surface : drawnBySDLTtf) SDL_FreeSurface(surface);
        EXPECT_EQ(differ, 0);
        EXPECT_GT(composed, static_cast<int>(texts.size()) * 3 / 4) << font; // the cache is in use
    }
}

TEST_F(GlyphCacheTest, AChangingLabelAllocatesNothingOnceWarm) {
    if (!bench::kMallocCounted) GTEST_SKIP() << "the sanitizer owns malloc";
    Label* clock = Label::createWithTTF("10.000\"", kSans, 50);
    Label* count = Label::createWithTTF("0", kSans, 50);
    count->enableShadow({0, 0, 0, 255}, {2, -2}); // drawn twice a frame, shaded and plain
    Scene* scene = Scene::create();
    scene->addChild(clock);
    scene->addChild(count);
    Director::instance().runWithScene(scene);
    char text[32];
    const auto show = [&](int step) {
        std::snprintf(text, sizeof text, "%.3f\"", 10.0 - step * 0.05);
        clock->setString(text);
        std::snprintf(text, sizeof text, "%d", step);
        count->setString(text);
        runFrames(1);
    };
    // Both extents of the clock and the count, the figures learnt, the shaded count's twin made.
    for (const int step : {0, 1, 11, 12}) show(step);
    bench::countAllocationsOnThisThread();
    const long long before = bench::mallocCount;
    for (int step = 13; step < 100; ++step) show(step);
    EXPECT_EQ(bench::mallocCount - before, 0);
}

TEST_F(GlyphCacheTest, AFittedLabelMeasuresItsChangingTextWithoutAllocating) {
    if (!bench::kMallocCounted) GTEST_SKIP() << "the sanitizer owns malloc";
    // A level banner: fitted to its box, so every new text is measured before it is drawn.
    Label* level = Label::createWithTTF("LEVEL 1", kSans, 50);
    level->setFitBox({400, 100});
    Scene* scene = Scene::create();
    scene->addChild(level);
    Director::instance().runWithScene(scene);
    std::string text;
    const auto show = [&](int n) {
        text = "LEVEL ";
        text += std::to_string(n);
        level->setString(text);
        runFrames(1);
    };
    for (const int n : {2, 10}) show(n); // learnt: the letters and every pair of figures
    bench::countAllocationsOnThisThread();
    const long long before = bench::mallocCount;
    for (int n = 11; n < 60; ++n) show(n);
    EXPECT_EQ(bench::mallocCount - before, 0);
    // Measured from kept glyphs, the width is still SDL_ttf's own.
    const FontChain chain({kSans}, 50);
    for (const char* sample : {"LEVEL 47", "LEVEL 5"}) {
        int width = 0, kept = 0, height = 0;
        ASSERT_TRUE(GlyphCache::instance().measure(chain.fontAt(0), sample, 255, kept, height)) << sample;
        ASSERT_EQ(TTF_SizeUTF8(chain.fontAt(0), sample, &width, nullptr), 0);
        EXPECT_EQ(kept, width) << sample;
        EXPECT_EQ(chain.measure(sample), width) << sample;
    }
}

TEST_F(GlyphCacheTest, ANumberBetweenWordsComposesOnceItChanged) {
    if (!bench::kMallocCounted) GTEST_SKIP() << "the sanitizer owns malloc";
    // A bonus and a level: the figures meet a unit after them and a word before them, each new last or first
    // digit a pair not drawn before.
    Label* bonus = Label::createWithTTF(" +0.00s", kSans, 35);
    Label* level = Label::createWithTTF("LEVEL 1", kSans, 50);
    Scene* scene = Scene::create();
    scene->addChild(bonus);
    scene->addChild(level);
    Director::instance().runWithScene(scene);
    char text[32];
    const auto show = [&](int n) {
        std::snprintf(text, sizeof text, " +%d.%02ds", n % 10, (n * 37) % 100);
        bonus->setString(text);
        std::snprintf(text, sizeof text, "LEVEL %d", n);
        level->setString(text);
        runFrames(1);
    };
    show(1); // changed once: its glyphs learnt
    for (const int n : {10, 38}) show(n); // and its two widths kept, the kept canvas at its widest
    bench::countAllocationsOnThisThread();
    const long long before = bench::mallocCount;
    for (int n = 11; n < 40; ++n) show(n);
    EXPECT_EQ(bench::mallocCount - before, 0);
}

TEST_F(GlyphCacheTest, ATextMovingBetweenFewExtentsKeepsATextureForEach) {
    if (!bench::kMallocCounted) GTEST_SKIP() << "the sanitizer owns malloc";
    // A count's picture changes width with its figures and their number: each extent keeps its texture.
    const std::vector<std::string> texts = {"1", "10", "100", "7", "1000"};
    Label* count = Label::createWithTTF(texts[0], kSans, 30);
    Scene* scene = Scene::create();
    scene->addChild(count);
    Director::instance().runWithScene(scene);
    std::set<float> widths;
    const auto showAll = [&] {
        for (const std::string& text : texts) {
            count->setString(text);
            runFrames(1);
            widths.insert(count->getContentSize().width);
        }
    };
    showAll();
    ASSERT_GE(widths.size(), 4u) << "the texts must have several extents to show this";
    bench::countAllocationsOnThisThread();
    const long long before = bench::mallocCount;
    for (int round = 0; round < 3; ++round) showAll();
    EXPECT_EQ(bench::mallocCount - before, 0);
}

TEST_F(GlyphCacheTest, ABitmapScoreGainingDigitsAllocatesNothing) {
    if (!bench::kMallocCounted) GTEST_SKIP() << "the sanitizer owns malloc";
    // The game's score font, made with "0" as the mini-games make theirs: its first gained digits must find
    // room already kept.
    Label* score = Label::createWithBMFont(std::string(MAROVEL_RESOURCES_DIR) + "/res/fonts/score_font.fnt", "0");
    ASSERT_GT(score->getGlyphQuadCount(), 0u);
    Scene* scene = Scene::create();
    scene->addChild(score);
    Director::instance().runWithScene(scene);
    runFrames(1);
    bench::countAllocationsOnThisThread();
    const long long before = bench::mallocCount;
    char text[32];
    for (const long long value : {1LL, 9LL, 10LL, 99LL, 100LL, 12345LL, 1234567890LL}) {
        std::snprintf(text, sizeof text, "%lld", value);
        score->setString(text);
        runFrames(1);
    }
    EXPECT_EQ(bench::mallocCount - before, 0);
    EXPECT_EQ(score->getGlyphQuadCount(), 10u);
}
