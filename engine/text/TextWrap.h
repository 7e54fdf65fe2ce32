#pragma once
// Splits label text into lines: at "\n", and greedily where the next word would pass the line width.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// Width of a piece of text in the caller's units.
using TextMeasure = std::function<float(std::string_view)>;

/// One line of wrapped text: bytes [begin, end) of the text, inside the paragraph [paragraphBegin,
/// paragraphEnd) (the text between two "\n"), which right-to-left reordering reads whole.
struct LineSpan {
    size_t begin, end;
    size_t paragraphBegin, paragraphEnd;
};

/// Lines of `text`. With `maxWidth` > 0 a line breaks at spaces (anywhere when `breakWithoutSpace`, always
/// between ideographs, and between Thai words); a word wider than the line breaks between letters, never
/// before a mark. Breaking spaces are dropped at line ends. Wrapping stops after `maxLines` lines (what a
/// label can show of a huge text).
std::vector<LineSpan> wrapLines(std::string_view text, float maxWidth, bool breakWithoutSpace,
                                const TextMeasure& measure, size_t maxLines = SIZE_MAX);
/// The same lines into `lines` (emptied first): a caller that keeps the vector wraps without allocating.
void wrapLinesInto(std::string_view text, float maxWidth, bool breakWithoutSpace, const TextMeasure& measure,
                   std::vector<LineSpan>& lines, size_t maxLines = SIZE_MAX);
/// The same lines as strings.
std::vector<std::string> wrapText(std::string_view text, float maxWidth, bool breakWithoutSpace,
                                  const TextMeasure& measure, size_t maxLines = SIZE_MAX);

} // namespace eng
