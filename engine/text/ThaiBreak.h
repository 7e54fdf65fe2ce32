#pragma once
// Thai is written without spaces between words: lines break where libthai's dictionary finds a word boundary.
#include <string_view>
#include <vector>

namespace eng {

/// Byte offsets inside `text` where a line may break between two Thai words, in increasing order: only
/// between two Thai letters, never before a mark. Empty when the dictionary finds none or is not installed
/// (logged once), so the caller falls back to breaking between letters.
std::vector<size_t> thaiWordBreaks(std::string_view text);

} // namespace eng
