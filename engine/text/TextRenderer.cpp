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
LineMetrics metricsFor(const FontChain& chain, const std::vector<TextLine>& lines) {
    std::vector<bool> used(chain.size(), false);
    bool any = false;
    for (const TextLine& line : lines)
        for (const FontChain::Run& run : line.runs) used[static_cast<size_t>(run.font)] = any = true;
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

/// Left and Right name where a line starts and ends: a right-to-left line starts at the right.
int horizontalMode(TextHAlignment align, bool rightToLeft) {
    const int mode = static_cast<int>(align);
    return rightToLeft ? 2 - mode : mode;
}

bool isRightToLeft(const FontChain::Run& run) { return run.level % 2 == 1; }

/// The advance of one run, shaped in its font, script and direction; `piece` receives its text.
int runAdvance(TTF_Font* font, const std::string& text, const FontChain::Run& run, std::string& piece) {
    piece.assign(text, run.begin, run.end - run.begin);
    FontChain::prepareRun(font, piece, isRightToLeft(run));
    int advance = 0;
    TTF_SizeUTF8(font, piece.c_str(), &advance, nullptr);
    return advance;
}

int lineWidth(const FontChain& fill, const TextLine& line) {
    std::string piece;
    int width = 0;
    for (const FontChain::Run& run : line.runs) width += runAdvance(fill.fontAt(run.font), line.text, run, piece);
    return width;
}

/// Blits `runs` of one line side by side from `x` in `draw` (the fill chain or its outlined twin); placement
/// always follows the fill fonts, and an outline sits `pad` pixels up and left of its letters.
void blitLine(SDL_Surface* target, const FontChain& fill, const FontChain& draw, const std::string& text,
              const std::vector<FontChain::Run>& runs, int x, int baseline, int shift, SDL_Color color) {
    std::string piece;
    for (const FontChain::Run& run : runs) {
        TTF_Font* font = fill.fontAt(run.font);
        const int advance = runAdvance(font, text, run, piece);
        FontChain::prepareRun(draw.fontAt(run.font), piece, isRightToLeft(run));
        if (SDL_Surface* glyphs = TTF_RenderUTF8_Blended(draw.fontAt(run.font), piece.c_str(), color)) {
            SDL_Rect dst{x + shift, baseline - TTF_FontAscent(font) + shift, glyphs->w, glyphs->h};
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(glyphs, nullptr, target, &dst);
            SDL_FreeSurface(glyphs);
        }
        x += advance;
    }
}

/// Sum of the glyph advances of `run` (unshaped: what slicing a huge line can afford).
int glyphAdvances(TTF_Font* font, std::string_view text, const FontChain::Run& run) {
    int width = 0;
    for (size_t i = run.begin; i < run.end;) {
        int advance = 0;
        TTF_GlyphMetrics32(font, static_cast<Uint32>(nextCodePoint(text, i)), nullptr, nullptr, nullptr, nullptr,
                           &advance);
        width += advance;
    }
    return width;
}

/// The runs of `line` cut to the glyphs that reach into [from, to) pixels of it, and where the first one
/// starts: a line far wider than its surface (a megabyte of text) is rendered only where it shows. The first
/// glyphs of a right-to-left run are at its right end.
int visibleRuns(const FontChain& fill, const TextLine& line, int from, int to, std::vector<FontChain::Run>& out) {
    out.clear();
    int x = 0, start = 0;
    for (const FontChain::Run& run : line.runs) {
        TTF_Font* font = fill.fontAt(run.font);
        const bool rightToLeft = isRightToLeft(run);
        const int width = rightToLeft ? glyphAdvances(font, line.text, run) : 0;
        FontChain::Run slice{run.font, run.end, run.end, run.level};
        int sliceX = 0, before = 0;
        for (size_t i = run.begin; i < run.end;) {
            const size_t at = i;
            const char32_t cp = nextCodePoint(line.text, i);
            int maxX = 0, advance = 0;
            TTF_GlyphMetrics32(font, static_cast<Uint32>(cp), nullptr, &maxX, nullptr, nullptr, &advance);
            const int left = rightToLeft ? x + width - before - advance : x + before;
            before += advance;
            if (!rightToLeft && left - advance > to) break;
            // A glyph may reach a little past its advance: one spare glyph on each side covers that.
            if (left + std::max(advance, maxX) + advance < from || left - advance > to) continue;
            if (slice.begin == run.end) {
                slice.begin = at;
                sliceX = left;
            }
            slice.end = i;
            sliceX = std::min(sliceX, left);
        }
        if (slice.begin < slice.end) {
            if (out.empty()) start = sliceX;
            out.push_back(slice);
        }
        x += rightToLeft ? width : before;
        if (x > to) break;
    }
    return start;
}

} // namespace

SDL_Surface* renderText(const FontChain& fill, const FontChain* outline, const std::vector<TextLine>& lines,
                        const TextStyle& style, bool* clipped) {
    if (clipped) *clipped = false;
    if (fill.empty() || lines.empty()) return nullptr;
    std::vector<int> widths(lines.size());
    int textWidth = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        widths[i] = lineWidth(fill, lines[i]);
        textWidth = std::max(textWidth, widths[i]);
    }
    const int pad = outline ? style.outline : 0;
    const LineMetrics m = metricsFor(fill, lines);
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
    std::vector<FontChain::Run> visible;
    // Every outline first, then every fill, so a neighbour's outline never covers a letter.
    for (int pass = outline ? 0 : 1; pass < 2; ++pass) {
        const FontChain& chain = pass == 0 ? *outline : fill;
        const SDL_Color color = pass == 0 ? SDL_Color{base.r, base.g, base.b, style.outlineColor.a}
                                          : SDL_Color{255, 255, 255, 255};
        for (size_t i = 0; i < lines.size(); ++i) {
            const TextLine& line = lines[i];
            const int x = alignOffset(width - 2 * pad, widths[i], horizontalMode(style.hAlign, line.rightToLeft));
            const int baseline = top + static_cast<int>(i) * m.skip + m.ascent;
            if (baseline - m.ascent >= height) break; // this line and the rest are below the surface
            if (baseline + m.descent + 2 * pad < 0) continue;
            const int shift = pass == 0 ? 0 : pad;
            if (x >= 0 && x + widths[i] + 2 * pad <= width) {
                blitLine(surface, fill, chain, line.text, line.runs, x, baseline, shift, color);
                continue;
            }
            const int start = visibleRuns(fill, line, -x - pad, width - x + pad, visible);
            blitLine(surface, fill, chain, line.text, visible, x + start, baseline, shift, color);
        }
    }
    return surface;
}

} // namespace eng
