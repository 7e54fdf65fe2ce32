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

/// Lines of `text`. With `maxWidth` > 0 a line breaks at spaces (anywhere when `breakWithoutSpace`, and
/// always between ideographs); a word wider than the line breaks between characters. Breaking spaces are
/// dropped at line ends. Wrapping stops after `maxLines` lines (what a label can show of a huge text).
std::vector<std::string> wrapText(std::string_view text, float maxWidth, bool breakWithoutSpace,
                                  const TextMeasure& measure, size_t maxLines = SIZE_MAX);

} // namespace eng
