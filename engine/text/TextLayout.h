#pragma once
// Text made ready to draw: wrapped into lines, each line cut into runs of one font and one direction and
// put in the order they show on screen, left to right (right-to-left paragraphs reordered line by line).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/FontChain.h"
#include "text/TextWrap.h"

namespace eng {

struct TextLine {
    std::string text;
    /// The direction of the line's paragraph: its lines start at the right, so Left and Right alignment swap.
    bool rightToLeft = false;
    /// Bytes of `text`, left to right as drawn; each run is shaped in its level's direction.
    std::vector<FontChain::Run> runs;
};

/// Lays out `text` in `chain`: lines wrap at `maxWidth` pixels (0: only at "\n"; see wrapLines), at most
/// `maxLines` of them.
std::vector<TextLine> layoutText(const FontChain& chain, std::string_view text, float maxWidth = 0,
                                 bool breakWithoutSpace = false, size_t maxLines = SIZE_MAX);
/// The same into `lines`, wrapping into `spans`: a caller that keeps both (their strings and run lists are
/// reused) lays out a changing text without allocating.
void layoutTextInto(const FontChain& chain, std::string_view text, float maxWidth, bool breakWithoutSpace,
                    size_t maxLines, std::vector<LineSpan>& spans, std::vector<TextLine>& lines);

} // namespace eng
