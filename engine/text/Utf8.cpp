/*
 * Converts between UTF-8, UTF-16 and code points, and sorts code points by how a line may break
 * around them. nextCodePoint is the shared decoder: utf8PrefixLength and utf8ToUtf16 walk their
 * text by calling it until the index reaches the end. It moves the index by at least one byte per
 * call, so those loops also finish on damaged input. appendUtf8 is the encoder, which utf16ToUtf8
 * calls once for each unit or surrogate pair. No state is kept between calls.
 */
#include "text/Utf8.h"

namespace eng {

// Reads the byte at `i` without a bounds check, so the caller must make sure that i < text.size().
char32_t nextCodePoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07;
    } else {
        ++i;
        return kReplacementCharacter;
    }
    // A sequence cut short by the end of the text stops here, before the loop below would read
    // past it.
    if (i + length > text.size()) {
        ++i;
        return kReplacementCharacter;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            // Skips the lead byte alone, so the byte that broke the sequence is decoded afresh: C3
            // 41 gives U+FFFD, then "A".
            ++i;
            return kReplacementCharacter;
        }
        // Each continuation byte adds six low bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacementCharacter;
    }
    i += length;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isBreakAnywhere(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) ||   // CJK radicals, punctuation, kana, ideographs
           (cp >= 0xAC00 && cp <= 0xD7AF) ||   // Hangul syllables (spaced, but long words must still break)
           (cp >= 0xF900 && cp <= 0xFAFF) ||   // compatibility ideographs
           (cp >= 0xFF00 && cp <= 0xFFEF) ||   // full-width forms
           (cp >= 0x20000 && cp <= 0x2FFFF);   // extension ideographs
}

bool isCombiningMark(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670 || cp == 0x0E31 ||
           (cp >= 0x0E33 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E);
}

} // namespace eng

namespace eng {

size_t utf8PrefixLength(std::string_view text, size_t maxBytes) {
    size_t end = 0;
    for (size_t i = 0; i < text.size();) {
        nextCodePoint(text, i);
        // A code point that ends past the limit is left out whole: "aé" takes 3 bytes, so maxBytes
        // 2 gives 1.
        if (i > maxBytes) break;
        end = i;
    }
    return end;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = nextCodePoint(text, i);
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            // The 20 bits above 0x10000 are split in two: U+1F600 leaves 0xF600, whose top ten
            // bits (0x3D) give D83D and low ten (0x200) give DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        // The length test comes before the look ahead, so a high surrogate at the very end counts
        // as unpaired.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, high || low ? kReplacementCharacter : char32_t(unit));
        }
    }
    return out;
}

} // namespace eng
