#pragma once
// Draws laid-out lines of a FontChain into one surface: runs side by side in their visual order on a common
// baseline, white on transparent so that the node colour tints it.
#include <string>
#include <vector>

#include "math/Geometry.h"
#include "text/FontChain.h"
#include "text/TextLayout.h"
#include "text/TextAlignment.h"

struct SDL_Surface;

namespace eng {

struct TextStyle {
    TextHAlignment hAlign = TextHAlignment::Left;
    TextVAlignment vAlign = TextVAlignment::Top;
    /// Box in pixels; a zero side fits the text.
    int boxWidth = 0, boxHeight = 0;
    int outline = 0; ///< pixels; 0 = none
    Color4B outlineColor{0, 0, 0, 255};
    /// Keep what drawing this text teaches the glyph cache, for the next texts (a label whose text changes).
    bool learnGlyphs = false;
};

/// The largest side of a text surface: larger textures fail on many phones.
constexpr int kMaxTextSide = 8192;

/// The height in pixels of `lines` drawn in `fill` (without an outline): the line step of the fonts they use.
int textHeight(const FontChain& fill, const std::vector<TextLine>& lines);

/// A new ARGB surface (the caller frees it) with `lines` (laid out in `fill`) drawn; null when there is
/// nothing to draw. `outline` is the same chain opened with the style's outline width (null without an
/// outline). A right-to-left line aligns Left at the right and Right at the left. Text past kMaxTextSide is
/// clipped, and only the part of each line inside the surface is rendered; `clipped` (optional) tells
/// whether that happened.
SDL_Surface* renderText(const FontChain& fill, const FontChain* outline, const std::vector<TextLine>& lines,
                        const TextStyle& style, bool* clipped = nullptr);

/// A picture of text: the top-left `width` x `height` pixels of `surface`.
struct KeptText {
    SDL_Surface* surface = nullptr;
    int width = 0, height = 0;
};

/// renderText into pixels kept from one call to the next and shared by every caller (the picture lasts until
/// the next call), so that a changing text whose glyphs are known draws without allocating.
KeptText renderTextKept(const FontChain& fill, const FontChain* outline, const std::vector<TextLine>& lines,
                        const TextStyle& style, bool* clipped = nullptr);

} // namespace eng
