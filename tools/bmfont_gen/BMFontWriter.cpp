/*
 * Turns glyph metrics, the packed layout and the kerning pairs into descriptor text held in
 * memory; writing it to disk is left to the caller. Output runs straight through a string stream,
 * one line per record, with the counts taken from the vectors' sizes. Glyphs and placements are
 * matched by index, so both vectors must keep the same order.
 */
#include "BMFontWriter.h"

#include <sstream>

namespace bmfont {

std::string formatBMFontText(const FontDescription& font, const std::vector<Glyph>& glyphs,
                             const PackResult& layout, const std::vector<KerningPair>& kernings) {
  std::ostringstream out;
  out << "info face=\"" << font.face << "\" size=" << font.size
      << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing="
      << font.spacing << ',' << font.spacing << '\n';
  out << "common lineHeight=" << font.metrics.lineHeight << " base=" << font.metrics.base
      << " scaleW=" << layout.pageWidth << " scaleH=" << layout.pageHeight << " pages=1 packed=0\n";
  out << "page id=0 file=\"" << font.pageFile << "\"\n";
  out << "chars count=" << glyphs.size() << '\n';
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    const PackPlacement& p = layout.placements[i];
    // Code points are cast so that they print as decimal numbers: 'A' gives id=65.
    out << "char id=" << static_cast<unsigned long>(g.codepoint) << " x=" << p.x << " y=" << p.y
        << " width=" << g.width << " height=" << g.height << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset
        << " xadvance=" << g.xadvance << " page=0 chnl=15\n";
  }
  out << "kernings count=" << kernings.size() << '\n';
  for (const KerningPair& k : kernings) {
    out << "kerning first=" << static_cast<unsigned long>(k.first)
        << " second=" << static_cast<unsigned long>(k.second) << " amount=" << k.amount << '\n';
  }
  return out.str();
}

}  // namespace bmfont
