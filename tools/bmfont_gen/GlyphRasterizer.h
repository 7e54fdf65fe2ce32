#pragma once

#include <cstdint>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bmfont {

/// One rendered glyph: its coverage bitmap (one byte per pixel, row-major) and BMFont metrics in pixels.
struct Glyph {
  char32_t codepoint = 0;
  int width = 0;
  int height = 0;
  int xoffset = 0;  ///< from the pen position to the bitmap's left edge
  int yoffset = 0;  ///< from the top of the line to the bitmap's top edge
  int xadvance = 0;
  std::vector<std::uint8_t> coverage;
};

struct KerningPair {
  char32_t first = 0;
  char32_t second = 0;
  int amount = 0;
};

/// Line metrics of the face at the chosen size, in pixels.
struct LineMetrics {
  int lineHeight = 0;
  int base = 0;
};

/// Renders glyphs of one TrueType face at a fixed pixel size with FreeType.
class GlyphRasterizer {
public:
  /// Opens the font; answers nothing and fills `error` with a one-line reason when it cannot.
  static std::unique_ptr<GlyphRasterizer> open(const std::string& fontPath, int pixelSize, std::string& error);
  ~GlyphRasterizer();
  GlyphRasterizer(const GlyphRasterizer&) = delete;
  GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

  /// Family name as stored in the font.
  std::string familyName() const;
  LineMetrics lineMetrics() const;
  /// Renders one code point; answers nothing when the face has no glyph for it.
  std::optional<Glyph> render(char32_t codepoint) const;
  /// Non-zero kerning pairs among the given code points, in the order of the list.
  std::vector<KerningPair> kerning(const std::vector<char32_t>& codepoints) const;

private:
  struct Impl;
  explicit GlyphRasterizer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace bmfont
