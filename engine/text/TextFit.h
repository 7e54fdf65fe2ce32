#pragma once
// The one rule for text given a box: shrink it to fit, then wrap where the language allows, never below half
// its asked-for size. A text that fits as it is keeps its size and its lines.
#include <functional>
#include <string_view>

#include "math/Geometry.h"
#include "text/FontChain.h"

namespace eng {

/// How a text is drawn to fit a box: its font size in pixels and the width its lines wrap at (0: no wrapping
/// beyond the label's own). `fits` is false when even the smallest size overflows the box.
struct TextFit {
    int size = 0;
    float wrapWidth = 0;
    bool fits = true;
};

/// The chain of the label's fonts at a pixel size.
using ChainAtSize = std::function<const FontChain&(int size)>;

/// The fit of `text` asked for at `nominal` pixels into `box` (pixels; a zero height is unbounded).
/// `ownWrap` is the label's own line width (0: none); `pad` is added around the text (an outline).
TextFit fitTextToBox(std::string_view text, int nominal, Size box, float ownWrap, bool breakWithoutSpace, int pad,
                     const ChainAtSize& chainAt);

} // namespace eng
