#pragma once
// UTF-8 walking for text layout. Malformed bytes decode as U+FFFD so damaged text still shows something.
#include <string>
#include <string_view>

namespace eng {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// The code point starting at byte `i`; advances `i` past it (one byte for a malformed sequence).
char32_t nextCodePoint(std::string_view text, size_t& i);
/// Appends `cp` encoded as UTF-8.
void appendUtf8(std::string& out, char32_t cp);
/// Ideographs and kana: scripts written without spaces, so a line may break between any two of them.
bool isBreakAnywhere(char32_t cp);
/// Marks drawn on the letter before them (Latin accents, Arabic vowels, Thai vowels and tones, Thai SARA AM):
/// a line never starts with one.
bool isCombiningMark(char32_t cp);
/// Letters, vowels, tones and digits of the Thai block.
inline bool isThai(char32_t cp) { return cp >= 0x0E01 && cp <= 0x0E5B; }

} // namespace eng

namespace eng {

/// The length of the longest prefix of `text` of at most `maxBytes` bytes that ends between two code points
/// (so a cut there never splits a character).
size_t utf8PrefixLength(std::string_view text, size_t maxBytes);
/// UTF-8 to UTF-16 (what a Java string holds); malformed bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

} // namespace eng
