#include "text/TextRenderer.h"

#include <algorithm>

#include <SDL.h>
#include <SDL_ttf.h>

#include "base/Log.h"
#include "text/Utf8.h"

namespace eng {
namespace {

struct LineMetrics {
    int ascent = 0, descent = 0, skip = 0;
};

/// Ascent, descent and line step over the fonts that the text actually uses, so that a CJK run raises the
/// line only where it appears.
LineMetrics metricsFor(const FontChain& chain, const std::vector<std::vector<FontChain::Run>>& runs) {
    std::vector<bool> used(chain.size(), false);
    bool any = false;
    for (const auto& line : runs)
        for (const FontChain::Run& run : line) used[static_cast<size_t>(run.font)] = any = true;
    if (!any) used[0] = true;
    LineMetrics m;
    for (size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) continue;
        TTF_Font* font = chain.fontAt(static_cast<int>(i));
        m.ascent = std::max(m.ascent, TTF_FontAscent(font));
        m.descent = std::max(m.descent, -TTF_FontDescent(font));
        m.skip = std::max(m.skip, TTF_FontLineSkip(font));
    }
    m.skip = std::max(m.skip, m.ascent + m.descent);
    return m;
}

int alignOffset(int space, int used, int mode) {
    if (mode == 1) return (space - used) / 2;
    if (mode == 2) return space - used;
    return 0;
}

/// Blits every run of one line in `draw` (the fill chain or its outlined twin); placement always follows
/// the fill fonts, and an outline sits `pad` pixels up and left of its letters.
void blitLine(SDL_Surface* target, const FontChain& fill, const FontChain& draw, const std::string& line,
              const std::vector<FontChain::Run>& runs, int x, int baseline, int shift, SDL_Color color) {
    std::string piece;
    for (const FontChain::Run& run : runs) {
        piece.assign(line, run.begin, run.end - run.begin);
        TTF_Font* font = fill.fontAt(run.font);
        int advance = 0;
        FontChain::prepareRun(font, piece);
        TTF_SizeUTF8(font, piece.c_str(), &advance, nullptr);
        FontChain::prepareRun(draw.fontAt(run.font), piece);
        if (SDL_Surface* glyphs = TTF_RenderUTF8_Blended(draw.fontAt(run.font), piece.c_str(), color)) {
            SDL_Rect dst{x + shift, baseline - TTF_FontAscent(font) + shift, glyphs->w, glyphs->h};
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(glyphs, nullptr, target, &dst);
            SDL_FreeSurface(glyphs);
        }
        x += advance;
    }
}

/// The bytes of `line` whose glyphs reach into [from, to) pixels of it, and where the first one starts: a line
/// far wider than its surface (a megabyte of text) is rendered only where it shows.
struct Slice {
    size_t begin = 0, end = 0;
    int x = 0;
};

Slice visibleSlice(const FontChain& fill, std::string_view line, const std::vector<FontChain::Run>& runs, int from,
                   int to) {
    Slice slice;
    bool started = false;
    int x = 0;
    for (const FontChain::Run& run : runs) {
        TTF_Font* font = fill.fontAt(run.font);
        for (size_t i = run.begin; i < run.end;) {
            const size_t at = i;
            const char32_t cp = nextCodePoint(line, i);
            int minX = 0, maxX = 0, advance = 0;
            TTF_GlyphMetrics32(font, static_cast<Uint32>(cp), &minX, &maxX, nullptr, nullptr, &advance);
            // A glyph may reach a little past its advance: one spare glyph on each side covers that.
            if (!started && x + std::max(advance, maxX) + advance >= from) {
                started = true;
                slice.begin = at;
                slice.x = x;
            }
            if (x - advance > to) {
                slice.end = at;
                return slice;
            }
            x += advance;
        }
    }
    slice.end = started ? line.size() : slice.begin;
    return slice;
}

} // namespace

SDL_Surface* renderText(const FontChain& fill, const FontChain* outline, const std::vector<std::string>& lines,
                        const TextStyle& style, bool* clipped) {
    if (clipped) *clipped = false;
    if (fill.empty() || lines.empty()) return nullptr;
    std::vector<std::vector<FontChain::Run>> runs(lines.size());
    std::vector<int> widths(lines.size());
    int textWidth = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        fill.splitRuns(lines[i], runs[i]);
        widths[i] = fill.measure(lines[i]);
        textWidth = std::max(textWidth, widths[i]);
    }
    const int pad = outline ? style.outline : 0;
    const LineMetrics m = metricsFor(fill, runs);
    const int textHeight = static_cast<int>(lines.size() - 1) * m.skip + m.ascent + m.descent + 2 * pad;
    int width = style.boxWidth > 0 ? style.boxWidth : textWidth + 2 * pad;
    int height = style.boxHeight > 0 ? style.boxHeight : textHeight;
    if (width <= 0 || height <= 0) return nullptr;
    if (width > kMaxTextSide || height > kMaxTextSide) {
        if (clipped) *clipped = true;
        width = std::min(width, kMaxTextSide);
        height = std::min(height, kMaxTextSide);
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        log("renderText() - %s", SDL_GetError());
        return nullptr;
    }
    // Transparent pixels carry the colour that is blended over them, so edges do not darken.
    const Color4B base = outline ? style.outlineColor : Color4B{255, 255, 255, 0};
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, base.r, base.g, base.b, 0));
    const int top = alignOffset(height, textHeight, static_cast<int>(style.vAlign));
    // Every outline first, then every fill, so a neighbour's outline never covers a letter.
    for (int pass = outline ? 0 : 1; pass < 2; ++pass) {
        const FontChain& chain = pass == 0 ? *outline : fill;
        const SDL_Color color = pass == 0 ? SDL_Color{base.r, base.g, base.b, style.outlineColor.a}
                                          : SDL_Color{255, 255, 255, 255};
        for (size_t i = 0; i < lines.size(); ++i) {
            const int x = alignOffset(width - 2 * pad, widths[i], static_cast<int>(style.hAlign));
            const int baseline = top + static_cast<int>(i) * m.skip + m.ascent;
            if (baseline - m.ascent >= height) break; // this line and the rest are below the surface
            if (baseline + m.descent + 2 * pad < 0) continue;
            const int shift = pass == 0 ? 0 : pad;
            if (x >= 0 && x + widths[i] + 2 * pad <= width) {
                blitLine(surface, fill, chain, lines[i], runs[i], x, baseline, shift, color);
                continue;
            }
            const Slice slice = visibleSlice(fill, lines[i], runs[i], -x - pad, width - x + pad);
            const std::string piece = lines[i].substr(slice.begin, slice.end - slice.begin);
            std::vector<FontChain::Run> pieceRuns;
            fill.splitRuns(piece, pieceRuns);
            blitLine(surface, fill, chain, piece, pieceRuns, x + slice.x, baseline, shift, color);
        }
    }
    return surface;
}

} // namespace eng
