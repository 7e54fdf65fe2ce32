#include "text/GlyphCache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>
#include <SDL_ttf.h>

#include "text/Utf8.h"

namespace eng {

bool isPlainGlyph(char32_t cp) {
    if (cp < 0x20 || cp == 0x7F || cp == 0xAD) return false; // controls, the soft hyphen (drawn as nothing)
    if (cp < 0x0300) return true;                             // Latin
    if (cp >= 0x0370 && cp <= 0x03FF) return true;            // Greek
    if (cp >= 0x0400 && cp <= 0x052F) return cp < 0x0483 || cp > 0x0489; // Cyrillic without its marks
    if (cp >= 0x2010 && cp <= 0x2027) return true;            // dashes, quotes, ellipsis
    if (cp >= 0x2030 && cp <= 0x205E) return true;
    if (cp >= 0x20A0 && cp <= 0x20BF) return true;            // currency
    if (cp >= 0x3000 && cp <= 0x303F) return cp < 0x302A || cp > 0x302F; // CJK punctuation, no tone marks
    if (cp >= 0x3040 && cp <= 0x30FF) return cp != 0x3099 && cp != 0x309A; // kana, no voicing marks
    if (cp >= 0x4E00 && cp <= 0x9FFF) return true;            // ideographs
    if (cp >= 0xAC00 && cp <= 0xD7A3) return true;            // Hangul syllables (not jamo)
    return cp >= 0xFF01 && cp <= 0xFF60;                      // full-width forms
}

GlyphCache& GlyphCache::instance() {
    static GlyphCache cache;
    return cache;
}

GlyphCache::~GlyphCache() { clear(); }

size_t GlyphCache::KeyHash::operator()(const Key& key) const {
    size_t h = std::hash<const void*>()(key.font);
    h = h * 1000003u ^ key.first;
    h = h * 1000003u ^ key.second;
    return h * 31u ^ key.alpha;
}

void GlyphCache::clear() {
    glyphs_.clear();
    pairs_.clear();
    figuresLearnt_.clear();
    refused_.clear();
    placed_.clear();
    glyphBytes_ = 0;
    if (run_) SDL_FreeSurface(run_);
    run_ = nullptr;
}

template <class Visit>
void GlyphCache::forEachPair(std::string_view piece, Visit visit) {
    size_t i = 0;
    char32_t previous = nextCodePoint(piece, i);
    while (i < piece.size()) {
        const char32_t cp = nextCodePoint(piece, i);
        visit(previous, cp);
        previous = cp;
    }
}

const GlyphCache::Glyph* GlyphCache::glyphFor(TTF_Font* font, char32_t cp, Uint8 alpha) const {
    const auto it = glyphs_.find({font, cp, 0, alpha});
    return it == glyphs_.end() ? nullptr : &it->second;
}

const GlyphCache::Glyph* GlyphCache::makeGlyph(TTF_Font* font, char32_t cp, SDL_Color color) {
    if (const Glyph* known = glyphFor(font, cp, color.a)) return known;
    if (glyphBytes_ >= kMaxGlyphBytes) return nullptr;
    Glyph glyph;
    std::string text;
    appendUtf8(text, cp);
    int minY = 0, maxY = 0;
    SDL_Surface* alone = TTF_GlyphMetrics32(font, static_cast<Uint32>(cp), &glyph.minX, &glyph.maxX, &minY, &maxY,
                                            &glyph.advance) == 0
                             ? TTF_RenderUTF8_Blended(font, text.c_str(), color)
                             : nullptr;
    // The box SDL_ttf gives one glyph: the pen's advance and the glyph's ink, the font's height. A glyph that
    // reaches outside it is left to SDL_ttf.
    if (alone && alone->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(alone) &&
        alone->w == std::max(glyph.advance, glyph.maxX) - std::min(0, glyph.minX) &&
        alone->h == TTF_FontHeight(font) && glyph.advance > 0) {
        glyph.composable = true;
        glyph.width = alone->w;
        glyph.height = alone->h;
        glyph.originX = std::max(0, -glyph.minX);
        glyph.alpha.resize(static_cast<size_t>(alone->w) * static_cast<size_t>(alone->h));
        const Uint32 rgb = (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b;
        for (int y = 0; y < alone->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(alone->pixels) + y * alone->pitch);
            for (int x = 0; x < alone->w; ++x) {
                glyph.alpha[static_cast<size_t>(y * alone->w + x)] = static_cast<Uint8>(row[x] >> 24);
                // The composition paints the colour under every pixel, as SDL_ttf does.
                glyph.composable = glyph.composable && (row[x] & 0xFFFFFF) == rgb;
            }
        }
        if (!glyph.composable) glyph.alpha.clear();
    }
    if (alone) SDL_FreeSurface(alone);
    glyphBytes_ += glyph.alpha.size() + sizeof(Glyph);
    return &glyphs_.emplace(Key{font, cp, 0, color.a}, std::move(glyph)).first->second;
}

bool GlyphCache::layout(TTF_Font* font, std::string_view piece, Uint8 alpha, int& width, int& height) {
    placed_.clear();
    if (piece.empty() || refused_.count(font)) return false;
    // The pen moves in 1/64 pixels, as SDL_ttf's does: a kerning may be a fraction of a pixel, and each
    // glyph lands on the whole pixel at or left of the pen.
    int pen = 0, left = 0, right = 0;
    height = TTF_FontHeight(font);
    char32_t previous = 0;
    for (size_t i = 0; i < piece.size();) {
        const char32_t cp = nextCodePoint(piece, i);
        const Glyph* glyph = isPlainGlyph(cp) ? glyphFor(font, cp, alpha) : nullptr;
        if (!glyph || !glyph->composable) return false;
        if (!placed_.empty()) {
            const auto pair = pairs_.find({font, previous, cp, alpha});
            if (pair == pairs_.end() || pair->second == kUnfit) return false;
            pen += pair->second;
        }
        const int x = pen >> 6;
        placed_.push_back({glyph, x});
        left = std::min(left, x + glyph->minX);
        right = std::max(right, x + glyph->maxX);
        pen += glyph->advance * 64;
        previous = cp;
    }
    right = std::max(right, pen >> 6);
    for (Placed& p : placed_) p.x += -left - p.glyph->originX;
    width = right - left;
    return true;
}

bool GlyphCache::measure(TTF_Font* font, std::string_view piece, Uint8 alpha, int& width, int& height) {
    return layout(font, piece, alpha, width, height);
}

bool GlyphCache::ensureRunSurface(int width, int height) {
    if (run_ && run_->w >= width && run_->h >= height) return true;
    const int w = std::max(width, run_ ? run_->w : 0), h = std::max(height, run_ ? run_->h : 0);
    if (run_) SDL_FreeSurface(run_);
    run_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (run_) SDL_SetSurfaceBlendMode(run_, SDL_BLENDMODE_BLEND);
    return run_ != nullptr;
}

/// SDL_ttf's picture of a run: the colour everywhere, each glyph's alpha or-ed in where it lands.
void GlyphCache::drawPlaced(SDL_Color color, int width, int height) {
    const Uint32 rgb = (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(run_->pixels) + y * run_->pitch);
        std::fill(row, row + width, rgb);
    }
    for (const Placed& p : placed_) {
        const Glyph& g = *p.glyph;
        const int from = std::max(0, -p.x), to = std::min(g.width, width - p.x);
        for (int y = 0; y < std::min(g.height, height); ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(run_->pixels) + y * run_->pitch) + p.x;
            const Uint8* alpha = g.alpha.data() + static_cast<size_t>(y * g.width);
            for (int x = from; x < to; ++x) row[x] |= Uint32{alpha[x]} << 24;
        }
    }
}

bool GlyphCache::compose(TTF_Font* font, std::string_view piece, SDL_Color color, SDL_Rect& area) {
    int width = 0, height = 0;
    if (!measure(font, piece, color.a, width, height) || !ensureRunSurface(width, height)) return false;
    drawPlaced(color, width, height);
    area = {0, 0, width, height};
    return true;
}

bool GlyphCache::composedMatches(TTF_Font* font, std::string_view piece, SDL_Color color,
                                 const SDL_Surface* rendered) {
    int width = 0, height = 0;
    if (!rendered || !layout(font, piece, color.a, width, height) || rendered->w != width ||
        rendered->h != height || rendered->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(rendered) ||
        !ensureRunSurface(width, height))
        return false;
    drawPlaced(color, width, height);
    for (int y = 0; y < height; ++y) {
        const void* a = static_cast<const Uint8*>(rendered->pixels) + y * rendered->pitch;
        const void* b = static_cast<const Uint8*>(run_->pixels) + y * run_->pitch;
        if (std::memcmp(a, b, static_cast<size_t>(width) * 4) != 0) return false;
    }
    return true;
}

std::string GlyphCache::repeated(std::initializer_list<char32_t> unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        for (const char32_t cp : unit) appendUtf8(text, cp);
    return text;
}

bool GlyphCache::unkerned(TTF_Font* font, char32_t a, char32_t b, SDL_Color color) {
    // The pair drawn over and over: a kerning of a fraction of a pixel, which SDL_ttf carries on to the
    // glyphs after it, adds up to a visible shift. It tests both orders.
    const std::string text = repeated({a, b}, kPairRepeats);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), color);
    const Key forward{font, a, b, color.a}, backward{font, b, a, color.a};
    const auto known = pairs_.find(backward);
    const bool backwardKnown = known != pairs_.end();
    const int16_t backwardBefore = backwardKnown ? known->second : 0;
    pairs_[forward] = pairs_[backward] = 0;
    const bool fits = composedMatches(font, text, color, rendered);
    if (!fits) {
        pairs_[forward] = kUnfit;
        if (backwardKnown) {
            pairs_[backward] = backwardBefore;
        } else if (a != b) {
            pairs_.erase(backward); // still unknown
        }
    }
    if (rendered) SDL_FreeSurface(rendered);
    return fits;
}

int16_t GlyphCache::kerningOf(TTF_Font* font, char32_t a, char32_t b, SDL_Color color) {
    const Glyph* first = glyphFor(font, a, color.a);
    const Glyph* second = glyphFor(font, b, color.a);
    if (!first || !second) return kUnfit;
    const auto isUnkerned = [&](char32_t x, char32_t y) {
        const auto known = pairs_.find({font, x, y, color.a});
        return known == pairs_.end() ? unkerned(font, x, y, color) : known->second == 0;
    };
    // Between unkerned separators, 64 times: SDL_ttf's width of that text is 64 times the whole pixels of
    // the three advances plus the pair's kerning in 1/64 pixels, exactly, when no ink passes the last pen.
    for (const char32_t separator : {U' ', U'H', U'l', U'|', U'n'}) {
        const Glyph* between = makeGlyph(font, separator, color);
        if (!between || !between->composable || between->maxX > between->advance ||
            second->maxX > second->advance + between->advance || !isUnkerned(b, separator) ||
            !isUnkerned(separator, a))
            continue;
        int width = 0;
        if (TTF_SizeUTF8(font, repeated({a, b, separator}, 64).c_str(), &width, nullptr) != 0) return kUnfit;
        const int kerning =
            width - std::max(0, -first->minX) - 64 * (first->advance + second->advance + between->advance);
        if (std::abs(kerning) > kMaxKerning) return kUnfit; // no kerning: a measuring fault
        // Checked on a shorter text, whose picture shows the kerning to an eighth of a pixel.
        const std::string text = repeated({a, b, separator}, kPairRepeats);
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), color);
        int16_t& pair = pairs_[{font, a, b, color.a}];
        pair = static_cast<int16_t>(kerning);
        if (!composedMatches(font, text, color, rendered)) pair = kUnfit;
        if (rendered) SDL_FreeSurface(rendered);
        return pair;
    }
    return kUnfit;
}

void GlyphCache::learnPair(TTF_Font* font, char32_t a, char32_t b, SDL_Color color) {
    if (unkerned(font, a, b, color)) return;
    pairs_[{font, a, b, color.a}] = kerningOf(font, a, b, color);
    if (!pairs_.count({font, b, a, color.a})) pairs_[{font, b, a, color.a}] = kerningOf(font, b, a, color);
}

namespace {

/// The characters of numbers as labels show them (counts, clocks, scores).
constexpr std::string_view kFigures = "0123456789.,:;+-%/'\" ";

} // namespace

void GlyphCache::learn(TTF_Font* font, std::string_view piece, SDL_Color color, const SDL_Surface* rendered) {
    if (!rendered || piece.empty() || refused_.count(font)) return;
    // A number that changed once will change again: every pair of figures is learnt at once.
    const bool number = piece.find_first_of("0123456789") != std::string_view::npos;
    if (number) learnFigures(font, color);
    for (size_t i = 0; i < piece.size();) {
        const Glyph* glyph = makeGlyph(font, nextCodePoint(piece, i), color);
        if (!glyph || !glyph->composable) return;
    }
    if (number) learnFigureNeighbours(font, piece, color);
    bool unfit = false;
    forEachPair(piece, [&](char32_t a, char32_t b) {
        const auto known = pairs_.find({font, a, b, color.a});
        if (known == pairs_.end()) learnPair(font, a, b, color);
        unfit = unfit || pairs_[{font, a, b, color.a}] == kUnfit;
    });
    // Right pairs composing a wrong run: something beyond neighbours (a longer ligature) is at work.
    if (!unfit && !composedMatches(font, piece, color, rendered)) refused_.insert(font);
}

void GlyphCache::learnFigures(TTF_Font* font, SDL_Color color) {
    if (!figuresLearnt_.insert({font, 0, 0, color.a}).second) return;
    for (size_t i = 0; i < kFigures.size(); ++i) {
        const Glyph* glyph = makeGlyph(font, static_cast<char32_t>(kFigures[i]), color);
        if (!glyph || !glyph->composable) continue;
        for (size_t j = 0; j <= i; ++j) {
            const char32_t a = static_cast<char32_t>(kFigures[j]), b = static_cast<char32_t>(kFigures[i]);
            const Glyph* other = glyphFor(font, a, color.a);
            if (other && other->composable && !pairs_.count({font, a, b, color.a})) learnPair(font, a, b, color);
        }
    }
}

void GlyphCache::learnFigureNeighbours(TTF_Font* font, std::string_view piece, SDL_Color color) {
    // A changing number meets its neighbours (a unit after it, a word before it) with every figure in time:
    // those pairs are learnt at once too, so that a later number composes without asking SDL_ttf.
    const auto isFigure = [](char32_t c) { return c < 128 && kFigures.find(static_cast<char>(c)) != std::string_view::npos; };
    forEachPair(piece, [&](char32_t a, char32_t b) {
        if (isFigure(a) == isFigure(b)) return;
        for (const char figure : kFigures) {
            const char32_t first = isFigure(a) ? static_cast<char32_t>(figure) : a;
            const char32_t second = isFigure(a) ? b : static_cast<char32_t>(figure);
            const Glyph* one = glyphFor(font, first, color.a);
            const Glyph* two = glyphFor(font, second, color.a);
            if (one && one->composable && two && two->composable && !pairs_.count({font, first, second, color.a}))
                learnPair(font, first, second, color);
        }
    });
}

} // namespace eng
