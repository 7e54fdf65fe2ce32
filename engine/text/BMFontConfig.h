#pragma once
// The description of a bitmap font in the BMFont text format (parser owned by the files layer).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct BMFontGlyph {
    int id, x, y, width, height, xoffset, yoffset, xadvance, page;
};

class BMFontConfig {
public:
    static std::shared_ptr<BMFontConfig> parse(const std::string& text);
    static std::shared_ptr<BMFontConfig> loadFile(const std::string& fileName);
    int lineHeight, base, scaleW, scaleH;
    std::vector<std::string> pages;
    const BMFontGlyph* glyph(uint32_t codepoint) const;
    int kerning(uint32_t first, uint32_t second) const;
};

} // namespace eng
