/*
 * Turns wrapped lines of text into positioned glyph quads. One routine, walkLine, moves the pen
 * for both measuring and placing, so alignment works with the same widths the glyphs take up.
 * Layout measures all lines first, then places each one and finally groups the quads by page. Pen
 * arithmetic stays in whole font pixels and is divided by pixelsPerUnit afterwards.
 */
#include "text/BMFontLayout.h"

#include <algorithm>

#include "text/BMFontConfig.h"
#include "text/Utf8.h"

namespace eng {
namespace {

/// Walks one line, calling `place(glyph, penX)` in pixels; returns the pen's end (the advance sum).
template <class Place>
int walkLine(const BMFontConfig& font, std::string_view line, Place&& place) {
    int pen = 0;
    char32_t previous = 0;
    for (size_t i = 0; i < line.size();) {
        const char32_t cp = nextCodePoint(line, i);
        const BMFontGlyph* glyph = font.glyph(cp);
        place(cp, glyph, previous ? pen + font.kerning(previous, cp) : pen);
        // A missing glyph leaves both pen and previous alone, so its neighbours are kerned as if
        // they touched. With advances 10 and 9 and kerning -2, the second glyph goes at 8 and the
        // pen ends at 17.
        if (!glyph) continue;
        if (previous) pen += font.kerning(previous, cp);
        pen += glyph->xadvance;
        previous = cp;
    }
    return pen;
}

/// Orders the quads by page, keeping their order within a page. In place: std::stable_sort would take a
/// buffer from the heap on every layout, and a text's quads are nearly always on one page already.
void sortByPage(std::vector<GlyphQuad>& quads) {
    for (size_t i = 1; i < quads.size(); ++i) {
        if (quads[i - 1].page <= quads[i].page) continue;
        const GlyphQuad moving = quads[i];
        size_t j = i;
        // The strict comparison keeps equal pages in order. Pages 0, 1, 0 become 0, 0, 1, with the
        // moved quad behind the first.
        for (; j > 0 && quads[j - 1].page > moving.page; --j) quads[j] = quads[j - 1];
        quads[j] = moving;
    }
}

} // namespace

float bmfontLineWidth(const BMFontConfig& font, std::string_view line, float pixelsPerUnit) {
    return static_cast<float>(walkLine(font, line, [](char32_t, const BMFontGlyph*, int) {})) / pixelsPerUnit;
}

void layoutBMFont(const BMFontConfig& font, std::string_view all, const std::vector<LineSpan>& lines,
                  TextHAlignment align, float boxWidth, float pixelsPerUnit, BMFontText& text) {
    text.quads.clear();
    text.missing.clear();
    // Spans are byte offsets into `all`, so they must come from wrapping this same text.
    const auto line = [&](size_t row) { return all.substr(lines[row].begin, lines[row].end - lines[row].begin); };
    float widest = 0;
    for (size_t row = 0; row < lines.size(); ++row) widest = std::max(widest, bmfontLineWidth(font, line(row), pixelsPerUnit));
    const float lineHeight = static_cast<float>(font.lineHeight) / pixelsPerUnit;
    // A given box wins even when a line is wider. Then `free` is negative: a 120 line centred in
    // 100 starts at -10 and sticks out equally on both sides.
    const float width = boxWidth > 0 ? boxWidth : widest;
    text.size = {width, lineHeight * static_cast<float>(lines.size())};
    for (size_t row = 0; row < lines.size(); ++row) {
        const float free = width - bmfontLineWidth(font, line(row), pixelsPerUnit);
        const float left = align == TextHAlignment::Center ? free / 2 : align == TextHAlignment::Right ? free : 0;
        // y grows upwards, so row 0 gets the highest top: three lines of 20 start at 60, 40 and
        // 20.
        const float lineTop = text.size.height - lineHeight * static_cast<float>(row);
        walkLine(font, line(row), [&](char32_t cp, const BMFontGlyph* glyph, int pen) {
            if (!glyph) {
                if (std::find(text.missing.begin(), text.missing.end(), cp) == text.missing.end())
                    text.missing.push_back(cp);
                return;
            }
            if (glyph->width <= 0 || glyph->height <= 0) return; // a space moves the pen only
            const float w = static_cast<float>(glyph->width) / pixelsPerUnit;
            const float h = static_cast<float>(glyph->height) / pixelsPerUnit;
            const float x = left + static_cast<float>(pen + glyph->xoffset) / pixelsPerUnit;
            // yoffset runs down from the line's top. With lineTop 60, yoffset 8, height 24 and 2
            // pixels per unit, top is 56 and the quad's bottom 44.
            const float top = lineTop - static_cast<float>(glyph->yoffset) / pixelsPerUnit;
            text.quads.push_back({{x, top - h, w, h},
                                  {static_cast<float>(glyph->x), static_cast<float>(glyph->y),
                                   static_cast<float>(glyph->width), static_cast<float>(glyph->height)},
                                  glyph->page});
        });
    }
    sortByPage(text.quads);
}

} // namespace eng
