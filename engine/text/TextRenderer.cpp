#include "text/TextRenderer.h"

#include <algorithm>
#include <span>

#include <SDL.h>
#include <SDL_ttf.h>

#include "base/Log.h"
#include "text/GlyphCache.h"
#include "text/Utf8.h"

namespace eng {
namespace {

struct LineMetrics {
    int ascent = 0, descent = 0, skip = 0;
};

/// Ascent, descent and line step over the fonts that the text actually uses, so that a CJK run raises the
/// line only where it appears.
LineMetrics metricsFor(const FontChain& chain, const std::vector<TextLine>& lines) {
    LineMetrics m;
    bool any = false;
    const auto take = [&m, &any, &chain](int index) {
        TTF_Font* font = chain.fontAt(index);
        m.ascent = std::max(m.ascent, TTF_FontAscent(font));
        m.descent = std::max(m.descent, -TTF_FontDescent(font));
        m.skip = std::max(m.skip, TTF_FontLineSkip(font));
        any = true;
    };
    for (const TextLine& line : lines)
        for (const FontChain::Run& run : line.runs) take(run.font);
    if (!any) take(0);
    m.skip = std::max(m.skip, m.ascent + m.descent);
    return m;
}

int alignOffset(int space, int used, int mode) {
    if (mode == 1) return (space - used) / 2;
    if (mode == 2) return space - used;
    return 0;
}

/// Left and Right name where a line starts and ends: a right-to-left line starts at the right.
int horizontalMode(TextHAlignment align, bool rightToLeft) {
    const int mode = static_cast<int>(align);
    return rightToLeft ? 2 - mode : mode;
}

bool isRightToLeft(const FontChain::Run& run) { return run.level % 2 == 1; }

/// The advance of one run, shaped in its font, script and direction; `piece` receives its text.
int runAdvance(TTF_Font* font, const std::string& text, const FontChain::Run& run, std::string& piece) {
    piece.assign(text, run.begin, run.end - run.begin);
    int advance = 0, height = 0;
    if (!isRightToLeft(run) && GlyphCache::instance().measure(font, piece, 255, advance, height)) return advance;
    FontChain::prepareRun(font, piece, isRightToLeft(run));
    TTF_SizeUTF8(font, piece.c_str(), &advance, nullptr);
    return advance;
}

/// A run and where it is drawn, in pixels from the line's left end.
struct PlacedRun {
    FontChain::Run run;
    int x;
};

/// Where a line's placed runs are in the list of every line's, and its width.
struct PlacedLine {
    size_t first, count;
    int width;
};

/// Appends every run of `line` side by side to `out`.
PlacedLine placeRuns(const FontChain& fill, const TextLine& line, std::vector<PlacedRun>& out, std::string& piece) {
    PlacedLine placed{out.size(), line.runs.size(), 0};
    for (const FontChain::Run& run : line.runs) {
        out.push_back({run, placed.width});
        placed.width += runAdvance(fill.fontAt(run.font), line.text, run, piece);
    }
    return placed;
}

/// One run's picture blended into `target` at (`x`, `y`): composed from kept glyphs where they give SDL_ttf's
/// picture, drawn by SDL_ttf (which may teach the glyph cache) otherwise.
void blitRun(SDL_Surface* target, TTF_Font* font, const std::string& piece, bool rightToLeft, SDL_Color color,
             int x, int y, bool learn) {
    GlyphCache& cache = GlyphCache::instance();
    SDL_Rect area;
    if (!rightToLeft && cache.compose(font, piece, color, area)) {
        SDL_Rect dst{x, y, area.w, area.h};
        SDL_BlitSurface(cache.runSurface(), &area, target, &dst);
        return;
    }
    FontChain::prepareRun(font, piece, rightToLeft);
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, piece.c_str(), color);
    if (!glyphs) return;
    SDL_Rect dst{x, y, glyphs->w, glyphs->h};
    SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(glyphs, nullptr, target, &dst);
    if (learn && !rightToLeft) cache.learn(font, piece, color, glyphs);
    SDL_FreeSurface(glyphs);
}

/// Blits `runs` of one line from `x` in `draw` (the fill chain or its outlined twin); placement always
/// follows the fill fonts, and an outline sits `pad` pixels up and left of its letters.
void blitLine(SDL_Surface* target, const FontChain& fill, const FontChain& draw, const std::string& text,
              std::span<const PlacedRun> runs, int x, int baseline, int shift, SDL_Color color, bool learn,
              std::string& piece) {
    for (const PlacedRun& placed : runs) {
        piece.assign(text, placed.run.begin, placed.run.end - placed.run.begin);
        const int top = baseline - TTF_FontAscent(fill.fontAt(placed.run.font));
        blitRun(target, draw.fontAt(placed.run.font), piece, isRightToLeft(placed.run), color, x + placed.x + shift,
                top + shift, learn);
    }
}

/// The runs of `placed` (a whole line) cut to the glyphs that reach into [from, to) pixels of it: a line far
/// wider than its surface (a megabyte of text) is rendered only where it shows. Glyph advances unshaped are
/// what that can afford, so a cut run is measured from where it starts (the right end of a right-to-left
/// one), which keeps the start of a text true to its picture.
void visibleRuns(const FontChain& fill, const std::string& text, std::span<const PlacedRun> placed, int lineWidth,
                 int from, int to, std::vector<PlacedRun>& out) {
    out.clear();
    std::string piece;
    for (size_t r = 0; r < placed.size(); ++r) {
        const FontChain::Run& run = placed[r].run;
        const int x = placed[r].x;
        const int end = r + 1 < placed.size() ? placed[r + 1].x : lineWidth;
        if (end < from) continue;
        if (x > to) break;
        if (x >= from && end <= to) {
            out.push_back(placed[r]);
            continue;
        }
        TTF_Font* font = fill.fontAt(run.font);
        const bool rightToLeft = isRightToLeft(run);
        // Joined Arabic is narrower than its letters alone: a right-to-left cut takes twice the window.
        const int reach = rightToLeft ? from - (to - from) : from;
        FontChain::Run slice{run.font, run.end, run.end, run.level};
        int sliceEdge = 0, before = 0;
        for (size_t i = run.begin; i < run.end;) {
            const size_t at = i;
            const char32_t cp = nextCodePoint(text, i);
            int maxX = 0, advance = 0;
            TTF_GlyphMetrics32(font, static_cast<Uint32>(cp), nullptr, &maxX, nullptr, nullptr, &advance);
            const int left = rightToLeft ? end - before - advance : x + before;
            before += advance;
            if (!rightToLeft && left - advance > to) break;
            if (rightToLeft && left + std::max(advance, maxX) + advance < reach) break;
            // A glyph may reach a little past its advance: one spare glyph on each side covers that.
            if (left + std::max(advance, maxX) + advance < reach || left - advance > to) continue;
            if (slice.begin == run.end) {
                slice.begin = at;
                sliceEdge = rightToLeft ? left + advance : left;
            }
            slice.end = i;
        }
        if (slice.begin == slice.end) continue;
        const int sliceX = rightToLeft ? sliceEdge - runAdvance(font, text, slice, piece) : sliceEdge;
        out.push_back({slice, sliceX});
    }
}

} // namespace

int textHeight(const FontChain& fill, const std::vector<TextLine>& lines) {
    if (fill.empty() || lines.empty()) return 0;
    const LineMetrics m = metricsFor(fill, lines);
    return static_cast<int>(lines.size() - 1) * m.skip + m.ascent + m.descent;
}

namespace {

/// Work lists and pixels kept from one text to the next (text is drawn on the main thread only).
struct Scratch {
    std::vector<PlacedRun> placedRuns, visible;
    std::vector<PlacedLine> placed;
    std::string piece;
    SDL_Surface* canvas = nullptr;

    ~Scratch() {
        if (canvas) SDL_FreeSurface(canvas);
    }
};

Scratch& scratch() {
    static Scratch kept;
    return kept;
}

/// A kept canvas of more pixels than this is let go once a smaller text comes (one huge text keeps no memory).
constexpr int kKeptCanvasPixels = 1 << 20;

/// Where the lines go and the size of their picture; false when there is nothing to draw.
bool placeText(const FontChain& fill, const FontChain* outline, const std::vector<TextLine>& lines,
               const TextStyle& style, int& width, int& height, bool* clipped) {
    if (clipped) *clipped = false;
    if (fill.empty() || lines.empty()) return false;
    Scratch& s = scratch();
    s.placedRuns.clear();
    s.placed.clear();
    int textWidth = 0;
    for (const TextLine& line : lines) {
        s.placed.push_back(placeRuns(fill, line, s.placedRuns, s.piece));
        textWidth = std::max(textWidth, s.placed.back().width);
    }
    const int pad = outline ? style.outline : 0;
    width = style.boxWidth > 0 ? style.boxWidth : textWidth + 2 * pad;
    height = style.boxHeight > 0 ? style.boxHeight : textHeight(fill, lines) + 2 * pad;
    if (width <= 0 || height <= 0) return false;
    if (width > kMaxTextSide || height > kMaxTextSide) {
        if (clipped) *clipped = true;
        width = std::min(width, kMaxTextSide);
        height = std::min(height, kMaxTextSide);
    }
    return true;
}

/// Draws the lines placed by placeText into the top-left `width` x `height` of `surface`.
void drawText(SDL_Surface* surface, const FontChain& fill, const FontChain* outline,
              const std::vector<TextLine>& lines, const TextStyle& style, int width, int height) {
    Scratch& s = scratch();
    const SDL_Rect area{0, 0, width, height};
    SDL_SetClipRect(surface, &area);
    // Transparent pixels carry the colour that is blended over them, so edges do not darken.
    const Color4B base = outline ? style.outlineColor : Color4B{255, 255, 255, 0};
    SDL_FillRect(surface, &area, SDL_MapRGBA(surface->format, base.r, base.g, base.b, 0));
    const int pad = outline ? style.outline : 0;
    const LineMetrics m = metricsFor(fill, lines);
    const int top = alignOffset(height, textHeight(fill, lines) + 2 * pad, static_cast<int>(style.vAlign));
    // Every outline first, then every fill, so a neighbour's outline never covers a letter.
    for (int pass = outline ? 0 : 1; pass < 2; ++pass) {
        const FontChain& chain = pass == 0 ? *outline : fill;
        const SDL_Color color = pass == 0 ? SDL_Color{base.r, base.g, base.b, style.outlineColor.a}
                                          : SDL_Color{255, 255, 255, 255};
        for (size_t i = 0; i < lines.size(); ++i) {
            const TextLine& line = lines[i];
            const int lineWidth = s.placed[i].width;
            const std::span<const PlacedRun> runs(s.placedRuns.data() + s.placed[i].first, s.placed[i].count);
            const int x = alignOffset(width - 2 * pad, lineWidth, horizontalMode(style.hAlign, line.rightToLeft));
            const int baseline = top + static_cast<int>(i) * m.skip + m.ascent;
            if (baseline - m.ascent >= height) break; // this line and the rest are below the surface
            if (baseline + m.descent + 2 * pad < 0) continue;
            const int shift = pass == 0 ? 0 : pad;
            if (x >= 0 && x + lineWidth + 2 * pad <= width) {
                blitLine(surface, fill, chain, line.text, runs, x, baseline, shift, color, style.learnGlyphs, s.piece);
                continue;
            }
            visibleRuns(fill, line.text, runs, lineWidth, -x - pad, width - x + pad, s.visible);
            blitLine(surface, fill, chain, line.text, s.visible, x, baseline, shift, color, style.learnGlyphs, s.piece);
        }
    }
}

SDL_Surface* newTextSurface(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) log("renderText() - %s", SDL_GetError());
    return surface;
}

} // namespace

SDL_Surface* renderText(const FontChain& fill, const FontChain* outline, const std::vector<TextLine>& lines,
                        const TextStyle& style, bool* clipped) {
    int width = 0, height = 0;
    if (!placeText(fill, outline, lines, style, width, height, clipped)) return nullptr;
    SDL_Surface* surface = newTextSurface(width, height);
    if (surface) drawText(surface, fill, outline, lines, style, width, height);
    return surface;
}

KeptText renderTextKept(const FontChain& fill, const FontChain* outline, const std::vector<TextLine>& lines,
                        const TextStyle& style, bool* clipped) {
    int width = 0, height = 0;
    if (!placeText(fill, outline, lines, style, width, height, clipped)) return {};
    SDL_Surface*& canvas = scratch().canvas;
    const bool fits = canvas && canvas->w >= width && canvas->h >= height;
    const bool oversized = canvas && canvas->w * canvas->h > kKeptCanvasPixels && width * height <= kKeptCanvasPixels;
    if (!fits || oversized) {
        const int w = oversized || !canvas ? width : std::max(width, canvas->w);
        const int h = oversized || !canvas ? height : std::max(height, canvas->h);
        if (canvas) SDL_FreeSurface(canvas);
        canvas = newTextSurface(w, h);
        if (!canvas) return {};
    }
    drawText(canvas, fill, outline, lines, style, width, height);
    return {canvas, width, height};
}

} // namespace eng
