#pragma once
// Places the glyphs of a bitmap font: pen advance, offsets and kerning from the .fnt, one quad per glyph.
#include <string>
#include <string_view>
#include <vector>

#include "math/Geometry.h"
#include "text/TextAlignment.h"
#include "text/TextWrap.h"

namespace eng {

struct BMFontConfig;

/// One glyph on screen: `local` in the label's design units (origin bottom-left), `texPixels` in its page.
struct GlyphQuad {
    Rect local;
    Rect texPixels;
    int page = 0;
};

struct BMFontText {
    std::vector<GlyphQuad> quads; ///< sorted by page, so each page is one run of quads
    Size size;                    ///< widest line's advance sum by the line height times the lines
    std::vector<char32_t> missing; ///< code points the font has no glyph for, in order of appearance
};

/// Pen advance of one line in design units (for wrapping); characters without a glyph add nothing.
float bmfontLineWidth(const BMFontConfig& font, std::string_view line, float pixelsPerUnit);
/// Lays out the `lines` of `text` top to bottom, each aligned within `boxWidth` (0 = the widest line), into
/// `out`, whose vectors are refilled in place so that a label that keeps it lays out without allocating.
void layoutBMFont(const BMFontConfig& font, std::string_view text, const std::vector<LineSpan>& lines,
                  TextHAlignment align, float boxWidth, float pixelsPerUnit, BMFontText& out);

} // namespace eng
