// bmfont_gen: renders a TrueType font into a one-page bitmap font (BMFont text descriptor + PNG page).
// The glyphs are drawn in white with the coverage as alpha so that the game can tint them.
//
// usage: bmfont_gen --font FILE.ttf --size PX --out DIR/NAME.fnt [--chars TEXT]
// The page is written beside the descriptor as DIR/NAME.png. The same inputs give the same bytes.

#include "BMFontWriter.h"
#include "GlyphRasterizer.h"
#include "ShelfPacker.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Used for both packing and the descriptor's spacing field, so the two agree.
constexpr int kSpacing = 2;
constexpr int kMaxPageSide = 4096;

struct Options {
  std::string font;
  int size = 0;
  std::filesystem::path out;
  std::string chars;
};

int fail(const std::string& reason) {
  std::fprintf(stderr, "bmfont_gen: %s\n", reason.c_str());
  return 1;
}

/// Every printable ASCII character: digits, both cases of letters and all punctuation.
std::string printableAscii() {
  std::string chars;
  for (char c = 0x20; c < 0x7f; ++c) chars.push_back(c);
  return chars;
}

// Options come as flag and value pairs, and a repeated flag overrides the earlier one. The checks
// after the loop stop at the first problem, so one error is reported per run.
bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
  options.chars = printableAscii();
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) {
      error = "missing value after " + flag;
      return false;
    }
    const std::string value = argv[++i];
    if (flag == "--font") {
      options.font = value;
    } else if (flag == "--size") {
      try {
        options.size = std::stoi(value);
      } catch (...) {
        // Text that is no number, or one too large for int, becomes 0 and fails the range check
        // below.
        options.size = 0;
      }
    } else if (flag == "--out") {
      options.out = value;
    } else if (flag == "--chars") {
      options.chars = value;
    } else {
      error = "unknown option " + flag;
      return false;
    }
  }
  if (options.font.empty() || options.out.empty()) {
    error = "usage: bmfont_gen --font FILE.ttf --size PX --out DIR/NAME.fnt [--chars TEXT]";
    return false;
  }
  if (options.size < 4 || options.size > 512) {
    error = "--size must be a whole number of pixels from 4 to 512";
    return false;
  }
  // This also keeps the descriptor apart from the page, which takes the same name with .png. The
  // match is case-sensitive.
  if (options.out.extension() != ".fnt") {
    error = "--out must name a .fnt file";
    return false;
  }
  // One byte must equal one code point, since uniqueCodepoints reads the text byte by byte;
  // multi-byte UTF-8 characters are refused here.
  for (char c : options.chars) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) {
      error = "--chars takes printable ASCII only";
      return false;
    }
  }
  return true;
}

/// Unique code points of the text, in first-seen order.
std::vector<char32_t> uniqueCodepoints(const std::string& text) {
  std::vector<char32_t> codepoints;
  for (char c : text) {
    const char32_t cp = static_cast<unsigned char>(c);
    // "ABA" gives A, B; a duplicate would add a second char line with the same id. The linear
    // search stays short because at most 95 different characters pass parseOptions.
    if (std::find(codepoints.begin(), codepoints.end(), cp) == codepoints.end()) codepoints.push_back(cp);
  }
  return codepoints;
}

/// White RGBA page with each glyph's coverage as alpha at its packed place.
bool writePage(const std::vector<bmfont::Glyph>& glyphs, const bmfont::PackResult& layout,
               const std::filesystem::path& path, std::string& error) {
  // RGBA32 fixes the byte order as R, G, B, A on every platform, so byte 3 of a pixel is its
  // alpha.
  SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, layout.pageWidth, layout.pageHeight, 32,
                                                     SDL_PIXELFORMAT_RGBA32);
  if (!page) {
    error = std::string("cannot create the page surface: ") + SDL_GetError();
    return false;
  }
  auto* pixels = static_cast<Uint8*>(page->pixels);
  // Transparent pixels are white too, so smoothing across a glyph's edge blends alpha without
  // darkening the colour.
  for (int y = 0; y < page->h; ++y) {
    Uint8* row = pixels + static_cast<ptrdiff_t>(y) * page->pitch;
    for (int x = 0; x < page->w; ++x) {
      row[4 * x + 0] = 255;
      row[4 * x + 1] = 255;
      row[4 * x + 2] = 255;
      row[4 * x + 3] = 0;
    }
  }
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const bmfont::Glyph& g = glyphs[i];
    const bmfont::PackPlacement& p = layout.placements[i];
    for (int y = 0; y < g.height; ++y) {
      Uint8* row = pixels + static_cast<ptrdiff_t>(p.y + y) * page->pitch;
      // Only alpha changes: with p.x 10 and x 3, the byte written is 4 * 13 + 3 = 55 in its row.
      for (int x = 0; x < g.width; ++x) row[4 * (p.x + x) + 3] = g.coverage[static_cast<size_t>(y * g.width + x)];
    }
  }
  const bool saved = IMG_SavePNG(page, path.string().c_str()) == 0;
  if (!saved) error = "cannot write '" + path.string() + "': " + SDL_GetError();
  SDL_FreeSurface(page);
  return saved;
}

bool writeText(const std::filesystem::path& path, const std::string& text, std::string& error) {
  // Binary mode keeps each line end a single byte on Windows too, so the output matches across
  // platforms.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a full disk shows up in the check that follows.
  out.close();
  if (!out) {
    error = "cannot write '" + path.string() + "'";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) return fail(error);

  const auto rasterizer = bmfont::GlyphRasterizer::open(options.font, options.size, error);
  if (!rasterizer) return fail(error);

  const std::vector<char32_t> codepoints = uniqueCodepoints(options.chars);
  std::vector<bmfont::Glyph> glyphs;
  std::vector<bmfont::PackSize> sizes;
  // Both vectors grow together, so index i names the same glyph in glyphs, sizes and later the
  // placements.
  for (char32_t cp : codepoints) {
    std::optional<bmfont::Glyph> glyph = rasterizer->render(cp);
    if (!glyph) return fail("the font has no glyph for '" + std::string(1, static_cast<char>(cp)) + "'");
    sizes.push_back({glyph->width, glyph->height});
    glyphs.push_back(std::move(*glyph));
  }

  const std::optional<bmfont::PackResult> layout = bmfont::packShelves(sizes, kSpacing, kMaxPageSide);
  if (!layout) return fail("the glyphs do not fit one page of " + std::to_string(kMaxPageSide) + " px");

  std::filesystem::path pagePath = options.out;
  // DIR/a.fnt becomes DIR/a.png; the descriptor stores just a.png, so the pair can be moved
  // together.
  pagePath.replace_extension(".png");
  const bmfont::FontDescription font{rasterizer->familyName(), options.size, kSpacing, rasterizer->lineMetrics(),
                                     pagePath.filename().string()};
  const std::string text = bmfont::formatBMFontText(font, glyphs, *layout, rasterizer->kerning(codepoints));

  std::error_code ec;
  // A bare file name has no parent to create. A failure left in ec is not reported here; it
  // surfaces when writePage cannot save.
  if (options.out.has_parent_path()) std::filesystem::create_directories(options.out.parent_path(), ec);
  // The page goes first, and || skips the descriptor when that fails, so an existing descriptor
  // then stays as it was.
  if (!writePage(glyphs, *layout, pagePath, error) || !writeText(options.out, text, error)) return fail(error);
  return 0;
}
