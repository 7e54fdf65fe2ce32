#pragma once

#include "GlyphRasterizer.h"
#include "ShelfPacker.h"

#include <string>
#include <vector>

namespace bmfont {

/// What the text descriptor of a one-page bitmap font says about it.
struct FontDescription {
  std::string face;
  int size = 0;
  int spacing = 0;
  LineMetrics metrics;
  std::string pageFile;  ///< file name of page 0, relative to the descriptor
};

/// The descriptor in the BMFont text format: info, common, page, chars, one char line per glyph (in the
/// order given) and the kerning pairs.
std::string formatBMFontText(const FontDescription& font, const std::vector<Glyph>& glyphs,
                             const PackResult& layout, const std::vector<KerningPair>& kernings);

}  // namespace bmfont
