/*
 * Holds a FreeType library handle and one face, and turns code points into metrics, coverage and
 * kerning in whole pixels. Objects come from open, which fixes the pixel size, so the other
 * methods can count on a scaled face. Each render reuses the face's one glyph slot, which is why
 * the pixels are copied out.
 */
#include "GlyphRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace bmfont {

struct GlyphRasterizer::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Impl() {
    // The face goes first because it belongs to the library. The null checks cover an open that
    // stopped halfway.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {
// FreeType counts in 1/64 pixel; adding half a pixel before the shift rounds to nearest: 95 gives
// 1 and 96 gives 2.
int roundedPixels(FT_Pos value26_6) { return static_cast<int>((value26_6 + 32) >> 6); }
}  // namespace

GlyphRasterizer::GlyphRasterizer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlyphRasterizer::~GlyphRasterizer() = default;

std::unique_ptr<GlyphRasterizer> GlyphRasterizer::open(const std::string& fontPath, int pixelSize,
                                                       std::string& error) {
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) {
    error = "cannot initialise FreeType";
    return nullptr;
  }
  if (FT_New_Face(impl->library, fontPath.c_str(), 0, &impl->face) != 0) {
    error = "cannot open font '" + fontPath + "'";
    return nullptr;
  }
  // Bitmap-only faces are refused. Width 0 means the same as the height.
  if (!FT_IS_SCALABLE(impl->face) || FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    error = "font '" + fontPath + "' cannot be set to " + std::to_string(pixelSize) + " px";
    return nullptr;
  }
  return std::unique_ptr<GlyphRasterizer>(new GlyphRasterizer(std::move(impl)));
}

std::string GlyphRasterizer::familyName() const {
  return impl_->face->family_name ? impl_->face->family_name : "";
}

LineMetrics GlyphRasterizer::lineMetrics() const {
  const FT_Size_Metrics& m = impl_->face->size->metrics;
  return {roundedPixels(m.height), roundedPixels(m.ascender)};
}

std::optional<Glyph> GlyphRasterizer::render(char32_t codepoint) const {
  FT_Face face = impl_->face;
  const FT_UInt index = FT_Get_Char_Index(face, codepoint);
  // Index 0 is the missing-glyph box, so it counts as a failure.
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return std::nullopt;

  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return std::nullopt;

  Glyph glyph;
  glyph.codepoint = codepoint;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  glyph.xoffset = slot->bitmap_left;
  // Both values are heights above the baseline: base 20 and bitmap_top 15 give 5. A glyph rising
  // above base gets a negative offset.
  glyph.yoffset = lineMetrics().base - slot->bitmap_top;
  glyph.xadvance = roundedPixels(slot->advance.x);
  glyph.coverage.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height));
  for (int y = 0; y < glyph.height; ++y) {
    // Rows are copied singly because pitch, the byte step between rows, can differ from the width.
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::copy(row, row + glyph.width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width);
  }
  return glyph;
}

std::vector<KerningPair> GlyphRasterizer::kerning(const std::vector<char32_t>& codepoints) const {
  std::vector<KerningPair> pairs;
  FT_Face face = impl_->face;
  if (!FT_HAS_KERNING(face)) return pairs;
  // Order matters in a pair, and a character can kern with itself, so n characters cost n * n
  // lookups.
  for (char32_t first : codepoints) {
    for (char32_t second : codepoints) {
      FT_Vector delta{};
      if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first), FT_Get_Char_Index(face, second), FT_KERNING_DEFAULT,
                         &delta) != 0)
        continue;
      const int amount = roundedPixels(delta.x);
      if (amount != 0) pairs.push_back({first, second, amount});
    }
  }
  return pairs;
}

}  // namespace bmfont
