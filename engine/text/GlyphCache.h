#pragma once
// TrueType glyphs kept as pictures, so that a changing label (a clock, a count) is composed from them without
// asking SDL_ttf again: its render calls shape, allocate and build a new surface every time.
//
// A run is composed only where that gives the very picture SDL_ttf draws: its letters must come from scripts
// drawn one glyph per character without joining or marks (Latin, Greek, Cyrillic, CJK, Hangul syllables, common
// punctuation), and every pair of neighbours in it must have been seen drawn by SDL_ttf exactly as the
// composition draws it, kerning included (measured in 1/64 pixels, as SDL_ttf's pen moves). Pairs are learnt
// when a label's text changes (with every pair of figures at once, for the numbers that change); everything
// else (Arabic, Thai, marks, right-to-left runs, ligatures) keeps being drawn by SDL_ttf.
#include <cstddef>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <SDL_pixels.h>
#include <SDL_rect.h>

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace eng {

class GlyphCache {
public:
    static GlyphCache& instance();
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    /// The size SDL_ttf gives `piece` drawn left to right by `font` in a colour of `alpha`, when it can be
    /// composed from kept glyphs; false when SDL_ttf has to draw it.
    bool measure(TTF_Font* font, std::string_view piece, Uint8 alpha, int& width, int& height);
    /// Composes `piece` in `color` into the kept run surface (the top-left `area` of runSurface()), as
    /// TTF_RenderUTF8_Blended would draw it; false, drawing nothing, when measure() says no.
    bool compose(TTF_Font* font, std::string_view piece, SDL_Color color, SDL_Rect& area);
    /// The surface compose() draws into, kept from one run to the next (blending on), or null before the first.
    SDL_Surface* runSurface() const { return run_; }
    /// Learns from `rendered`, SDL_ttf's picture of `piece` in `color` (its script and direction set on
    /// `font`): keeps its glyphs and finds how each new neighbour pair composes (from SDL_ttf's pictures of
    /// the pair); a run whose every pair composes but whose picture is not `rendered` stops the font's use.
    void learn(TTF_Font* font, std::string_view piece, SDL_Color color, const SDL_Surface* rendered);
    /// Forgets everything (the fonts are about to close).
    void clear();

    /// Past this many bytes of glyph pictures new glyphs are not kept, and SDL_ttf draws their text.
    static constexpr size_t kMaxGlyphBytes = 8u << 20;

private:
    GlyphCache() = default;

    struct Key {
        TTF_Font* font;
        char32_t first, second; // a glyph has second == 0
        Uint8 alpha;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    /// One character drawn alone: its alpha in a box of SDL_ttf's size for it, the pen starting at `originX`.
    struct Glyph {
        bool composable = false;
        int width = 0, height = 0, originX = 0, minX = 0, maxX = 0, advance = 0;
        std::vector<Uint8> alpha;
    };
    /// Where one glyph of a laid-out run goes.
    struct Placed {
        const Glyph* glyph;
        int x;
    };

    const Glyph* glyphFor(TTF_Font* font, char32_t cp, Uint8 alpha) const;
    const Glyph* makeGlyph(TTF_Font* font, char32_t cp, SDL_Color color);
    /// Lays `piece` out from kept glyphs into placed_; false when a glyph is missing or not composable, or a
    /// pair of neighbours is not known to fit.
    bool layout(TTF_Font* font, std::string_view piece, Uint8 alpha, int& width, int& height);
    void drawPlaced(SDL_Color color, int width, int height);
    /// Whether the composition of `piece` is `rendered` pixel for pixel.
    bool composedMatches(TTF_Font* font, std::string_view piece, SDL_Color color, const SDL_Surface* rendered);
    bool ensureRunSurface(int width, int height);
    /// Learns how the pair `a` `b` (and `b` `a`) composes as SDL_ttf draws it: unkerned, kerned by how much,
    /// or not at all.
    void learnPair(TTF_Font* font, char32_t a, char32_t b, SDL_Color color);
    /// Whether `a` `b` and `b` `a` draw unkerned (noted for both when they do, for `a` `b` when not).
    bool unkerned(TTF_Font* font, char32_t a, char32_t b, SDL_Color color);
    /// The kerning of `a` `b` in 1/64 pixels, checked against SDL_ttf's picture; kUnfit when not found.
    int16_t kerningOf(TTF_Font* font, char32_t a, char32_t b, SDL_Color color);
    static std::string repeated(std::initializer_list<char32_t> unit, int times);
    /// Learns every pair of the characters of numbers in `font`, once per font and alpha.
    void learnFigures(TTF_Font* font, SDL_Color color);
    /// Learns every figure next to each neighbour a number of `piece` has that is not a figure.
    void learnFigureNeighbours(TTF_Font* font, std::string_view piece, SDL_Color color);
    template <class Visit>
    static void forEachPair(std::string_view piece, Visit visit);

    static constexpr int kPairRepeats = 8;
    static constexpr int16_t kUnfit = INT16_MIN;   // the pair is left to SDL_ttf
    static constexpr int kMaxKerning = 64 * 32;    // 1/64 pixels; more is no kerning but a measuring fault

    std::unordered_map<Key, Glyph, KeyHash> glyphs_;
    std::unordered_map<Key, int16_t, KeyHash> pairs_; // kerning in 1/64 pixels, or kUnfit
    std::unordered_set<Key, KeyHash> figuresLearnt_;
    std::unordered_set<TTF_Font*> refused_; // fonts whose composition went wrong with every pair right
    std::vector<Placed> placed_;
    SDL_Surface* run_ = nullptr;
    size_t glyphBytes_ = 0;
};

/// A character SDL_ttf draws as one glyph of its own, which the glyph cache may compose.
bool isPlainGlyph(char32_t cp);

} // namespace eng
