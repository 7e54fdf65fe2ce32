#pragma once
// The description of a bitmap font in the BMFont text format: glyph rectangles, pages, kernings.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

struct BMFontGlyph {
    uint32_t id = 0; ///< code point
    int x = 0, y = 0, width = 0, height = 0; ///< rectangle in the page, pixels
    int xoffset = 0, yoffset = 0, xadvance = 0; ///< placement relative to the pen, pixels
    int page = 0;
    int chnl = 0;
};

struct BMFontConfig {
    std::string face;
    int size = 0;
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0;
    int scaleH = 0;
    /// Page file names as written in the file, indexed by page id.
    std::vector<std::string> pageFiles;
    std::unordered_map<uint32_t, BMFontGlyph> glyphs;
    /// Keyed by kerningKey(first, second).
    std::unordered_map<uint64_t, int> kernings;
    /// Folder of the .fnt file (with trailing '/') when loaded from a file, else "".
    std::string directory;

    static uint64_t kerningKey(uint32_t first, uint32_t second) { return (uint64_t(first) << 32) | second; }
    /// Extra advance between two code points, 0 when none is given.
    int kerning(uint32_t first, uint32_t second) const;
    /// The glyph of a code point, or null.
    const BMFontGlyph* glyph(uint32_t codePoint) const;
    /// directory + page file name of a page; "" for an unknown page.
    std::string pagePath(int page) const;

    /// Parses .fnt text. On bad input logs "BMFontConfig::parse() - <reason>" and returns nothing.
    static std::optional<BMFontConfig> parse(const std::string& text);
    /// Finds the file through the search paths and parses it; nothing (and a log line) on failure.
    static std::optional<BMFontConfig> loadFromFile(const std::string& name);
};

} // namespace eng
