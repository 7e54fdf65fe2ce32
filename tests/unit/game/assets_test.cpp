// Checks the resource build's output against assets/manifest.txt, the one list of names the game loads.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "BuildProgram.h"

namespace fs = std::filesystem;

namespace {

const fs::path kResources = MAROVEL_RESOURCES_DIR;
// The path is built from __FILE__, so the source tree has to be present where the tests run, not
// just the built binaries.
const fs::path kManifest = fs::path(__FILE__).parent_path() / "../../../assets/manifest.txt";
const fs::path kBmfontGen = fs::path(MAROVEL_BIN_DIR) / "bmfont_gen";

struct ManifestEntry {
  std::string name;
  std::optional<SDL_Point> designSize;  ///< pictures only
};

// An unreadable manifest gives an empty list, and loops over it then check nothing.
// EveryManifestNameIsInTheResourceTree is the test that turns an empty list into a failure.
std::vector<ManifestEntry> readManifest() {
  std::vector<ManifestEntry> entries;
  std::ifstream in(kManifest);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ManifestEntry entry;
    std::string size;
    // Fields split on white space, so a name cannot contain a space. A line with a name alone
    // leaves size empty and the entry without a designSize.
    fields >> entry.name >> size;
    if (!size.empty()) {
      int w = 0, h = 0;
      char x = 0;
      // For example "320x50" reads as w = 320, x = 'x', h = 50. A malformed size is reported with
      // EXPECT because ASSERT cannot return from a function with a result; the entry is still
      // added.
      std::istringstream(size) >> w >> x >> h;
      EXPECT_TRUE(x == 'x' && w > 0 && h > 0) << "bad size in manifest line: " << line;
      entry.designSize = SDL_Point{w, h};
    }
    entries.push_back(entry);
  }
  return entries;
}

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Converts to RGBA32, whose bytes lie in the order R, G, B, A on any machine, so the tests can
// index channels directly. Answers null when the picture cannot be loaded or converted, so callers
// must check before using it.
SurfacePtr loadRgba(const fs::path& path) {
  SurfacePtr loaded(IMG_Load(path.string().c_str()), SDL_FreeSurface);
  if (!loaded) return SurfacePtr(nullptr, SDL_FreeSurface);
  return SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
}

// Binary mode keeps the bytes exact for comparisons. A file that cannot be opened reads as an
// empty string, not as an error.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

/// key=value fields of one BMFont text line (quotes removed).
std::map<std::string, std::string> fntFields(const std::string& line) {
  std::map<std::string, std::string> fields;
  std::istringstream in(line);
  std::string token;
  in >> token;  // the line's tag
  // Tokens end at white space even inside quotes, so only values without spaces come out whole.
  // The tests read numbers and a page file name.
  while (in >> token) {
    const size_t eq = token.find('=');
    if (eq == std::string::npos) continue;
    std::string value = token.substr(eq + 1);
    // The size check keeps a lone quote mark from counting as both the opening and the closing
    // one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    fields[token.substr(0, eq)] = value;
  }
  return fields;
}

// declaredChars starts at -1 so that a font without a "chars" line cannot match the number of
// glyphs read, not even zero.
struct BitmapFont {
  std::vector<std::string> tags;  ///< first word of every line, in order
  std::map<std::string, std::string> common;
  std::string pageFile;
  std::map<int, std::map<std::string, std::string>> chars;
  int declaredChars = -1;
};

// A missing field makes at() throw and a non-numeric one makes stoi throw, which fails the running
// test. A repeated glyph id overwrites the earlier one, so chars then holds fewer entries than the
// font declares.
BitmapFont parseFnt(const std::string& text) {
  BitmapFont font;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // On a line without a space, find answers npos and the whole line becomes the tag.
    const std::string tag = line.substr(0, line.find(' '));
    font.tags.push_back(tag);
    const auto fields = fntFields(line);
    if (tag == "common") font.common = fields;
    if (tag == "page") font.pageFile = fields.at("file");
    if (tag == "chars") font.declaredChars = std::stoi(fields.at("count"));
    if (tag == "char") font.chars[std::stoi(fields.at("id"))] = fields;
  }
  return font;
}

class AssetsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { IMG_Init(IMG_INIT_PNG); }
  static void TearDownTestSuite() { IMG_Quit(); }
};

TEST_F(AssetsTest, EveryManifestNameIsInTheResourceTree) {
  const auto entries = readManifest();
  ASSERT_FALSE(entries.empty()) << "cannot read " << kManifest;
  for (const auto& entry : entries) EXPECT_TRUE(fs::is_regular_file(kResources / entry.name)) << entry.name;
}

TEST_F(AssetsTest, PicturesDecodeAtTwoPixelsPerDesignUnit) {
  for (const auto& entry : readManifest()) {
    if (!entry.designSize) continue;
    SurfacePtr picture(IMG_Load((kResources / entry.name).string().c_str()), SDL_FreeSurface);
    // ASSERT, because the next lines dereference the picture. A design size of 320 x 50 must
    // decode to 640 x 100 pixels.
    ASSERT_NE(picture, nullptr) << entry.name << ": " << IMG_GetError();
    EXPECT_EQ(picture->w, 2 * entry.designSize->x) << entry.name;
    EXPECT_EQ(picture->h, 2 * entry.designSize->y) << entry.name;
  }
}

TEST_F(AssetsTest, TintedFillPicturesAreOpaqueWhiteEverywhere) {
  // The game cuts arbitrary rectangles from these and tints them, so any non-white pixel would show.
  for (const char* name : {"res/textures/whiteBlock.png", "res/textures/share_white.png"}) {
    const SurfacePtr picture = loadRgba(kResources / name);
    ASSERT_NE(picture, nullptr) << name;
    const auto* pixels = static_cast<const Uint8*>(picture->pixels);
    // Wrong bytes are counted and checked once, so a bad picture gives one failure instead of one
    // for each byte.
    int wrong = 0;
    // Rows are pitch bytes apart, which may be more than width * 4, so the inner loop stops at the
    // pixels and skips padding. Alpha is compared with 255 like the colours, which is what proves
    // the picture opaque.
    for (int y = 0; y < picture->h; ++y)
      for (int x = 0; x < picture->w * 4; ++x) wrong += pixels[y * picture->pitch + x] != 255;
    EXPECT_EQ(wrong, 0) << name;
  }
}

TEST_F(AssetsTest, ChinesePicturesDifferFromTheirEnglishTwins) {
  // A CN picture is a real variant with its own text, not a copy of the English one.
  for (const auto& entry : readManifest()) {
    // Takes the last "CN" in the path, so "res/aCN.png" is compared with "res/a.png". A picture
    // without such a twin is skipped.
    const size_t cn = entry.name.rfind("CN");
    if (cn == std::string::npos) continue;
    std::string english = entry.name;
    english.erase(cn, 2);
    if (!fs::exists(kResources / english)) continue;
    EXPECT_NE(readFile(kResources / entry.name), readFile(kResources / english)) << entry.name;
  }
}

TEST_F(AssetsTest, ScoreFontDescribesItsGlyphsOnOnePage) {
  const fs::path fnt = kResources / "res/fonts/score_font.fnt";
  const BitmapFont font = parseFnt(readFile(fnt));
  // Guards the tag indexing below: four header lines and at least one more after them.
  ASSERT_GE(font.tags.size(), 5u) << fnt;
  EXPECT_EQ(font.tags[0], "info");
  EXPECT_EQ(font.tags[1], "common");
  EXPECT_EQ(font.tags[2], "page");
  EXPECT_EQ(font.tags[3], "chars");
  // Also fails on duplicate glyph ids, since those collapse into one map entry.
  EXPECT_EQ(font.declaredChars, static_cast<int>(font.chars.size()));

  const int lineHeight = std::stoi(font.common.at("lineHeight"));
  EXPECT_GE(lineHeight, 90);
  EXPECT_LE(lineHeight, 110);

  // The page name is resolved against the folder of the .fnt, not the working directory.
  const SurfacePtr page = loadRgba(fnt.parent_path() / font.pageFile);
  ASSERT_NE(page, nullptr) << font.pageFile;
  EXPECT_EQ(page->w, std::stoi(font.common.at("scaleW")));
  EXPECT_EQ(page->h, std::stoi(font.common.at("scaleH")));

  for (char c : std::string("0123456789:.-\"/+%Xx") + "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") {
    const auto it = font.chars.find(static_cast<unsigned char>(c));
    ASSERT_NE(it, font.chars.end()) << "no char line for '" << c << "'";
    const auto& g = it->second;
    const int x = std::stoi(g.at("x")), y = std::stoi(g.at("y"));
    const int w = std::stoi(g.at("width")), h = std::stoi(g.at("height"));
    EXPECT_GT(w, 0) << c;
    EXPECT_GT(h, 0) << c;
    EXPECT_LE(x + w, page->w) << c;
    EXPECT_LE(y + h, page->h) << c;
    // The glyph's rectangle holds ink, in white so that tinting gives the wanted colour.
    int inked = 0, notWhite = 0;
    for (int py = y; py < y + h; ++py) {
      const auto* row = static_cast<const Uint8*>(page->pixels) + py * page->pitch;
      for (int px = x; px < x + w; ++px) {
        const Uint8* p = row + 4 * px;
        // Partly transparent edge pixels count as ink too, so they must be pure white like the
        // solid ones.
        if (p[3] > 0) {
          ++inked;
          notWhite += p[0] != 255 || p[1] != 255 || p[2] != 255;
        }
      }
    }
    // More than an eighth of the rectangle must be inked: a 40 x 60 glyph has 2400 pixels and
    // needs over 300. This catches rectangles that point at a nearly empty part of the page.
    EXPECT_GT(inked, w * h / 8) << c;
    EXPECT_EQ(notWhite, 0) << c;
  }
}

/// Runs the bitmap font tool; answers its exit status and what it wrote to stderr.
std::pair<int, std::string> runBmfontGen(const std::string& args, const fs::path& workDir) {
  const fs::path errFile = workDir / "stderr.txt";
  // The command goes through the shell, so callers must quote the paths in args. Each run
  // overwrites stderr.txt, so the text read back belongs to that run alone.
  const std::string command = testutil::buildProgramCommand(kBmfontGen.string()) + " " + args + " 2>'" +
                              errFile.string() + "'";
  // This is the raw result of std::system, not a decoded exit code; the tests only compare it with
  // zero.
  const int status = std::system(command.c_str());
  return {status, readFile(errFile)};
}

class BmfontGenTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("bmfont_gen_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  const std::string font = (kResources / "res/fonts/SourceSansPro-Bold.ttf").string();
};

TEST_F(BmfontGenTest, SameInputsGiveTheSameBytes) {
  for (const char* run : {"a", "b"}) {
    // Both runs use the name f.fnt in different folders, because the .fnt holds its page's file
    // name and different names would change the bytes. The folders a and b are not made here, so
    // the tool has to create them.
    const auto [status, err] = runBmfontGen("--font '" + font + "' --size 40 --out '" + (dir / run / "f.fnt").string() + "'", dir);
    ASSERT_EQ(status, 0) << err;
  }
  EXPECT_EQ(readFile(dir / "a/f.fnt"), readFile(dir / "b/f.fnt"));
  EXPECT_EQ(readFile(dir / "a/f.png"), readFile(dir / "b/f.png"));
  EXPECT_NE(readFile(dir / "a/f.fnt").find("page id=0 file=\"f.png\""), std::string::npos);
}

TEST_F(BmfontGenTest, BadInputExitsWithOneLineReasonAndWritesNothing) {
  struct Case {
    std::string args;
    std::string reason;
  };
  const std::string out = "--out '" + (dir / "bad.fnt").string() + "'";
  // The fifth case ends on --size to leave it without a value. The last one passes stderr.txt as
  // the font: the shell has just emptied it for the redirection, so it exists but holds no font.
  const std::vector<Case> cases = {
      {"--font /nonexistent.ttf --size 40 " + out, "cannot open font"},
      {"--font '" + font + "' --size zero " + out, "--size"},
      {"--font '" + font + "' --size 40 --out '" + (dir / "bad.txt").string() + "'", ".fnt"},
      {"--font '" + font + "' --size 40 --bogus 1 " + out, "unknown option"},
      {"--font '" + font + "' --size", "missing value"},
      {"--font '" + (dir / "stderr.txt").string() + "' --size 40 " + out, "cannot open font"},
  };
  for (const Case& c : cases) {
    const auto [status, err] = runBmfontGen(c.args, dir);
    EXPECT_NE(status, 0) << c.args;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.args << " -> " << err;
    // Exactly one newline: a second line, or a reason without a line end, fails.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(dir / "bad.fnt")) << c.args;
  }
}

// Sprite-frame sheets ----------------------------------------------------------------------------------------

const fs::path kGenSheet = fs::path(__FILE__).parent_path() / "../../../tools/gen_sheet.py";

TEST_F(AssetsTest, EverySheetFrameLiesInsideItsPicture) {
  const std::string plist = readFile(kResources / "res/textures/Swings.plist");
  SurfacePtr picture = loadRgba(kResources / "res/textures/Swings.png");
  ASSERT_TRUE(picture);
  // Each frame: <key>NAME</key> <dict> <key>frame</key><string>{{x,y},{w,h}}</string> ...
  const std::string marker = "<key>frame</key><string>";
  int frames = 0;
  for (size_t at = plist.find(marker); at != std::string::npos; at = plist.find(marker, at + 1), ++frames) {
    // Walks backwards from the marker: the nearest closing key tag ends the frame's name, and the
    // opening tag before it, plus the 5 characters of "<key>", starts it.
    const size_t nameEnd = plist.rfind("</key>", at - 1);
    const size_t nameStart = plist.rfind("<key>", nameEnd) + 5;
    const std::string name = plist.substr(nameStart, nameEnd - nameStart);
    int x = -1, y = -1, w = 0, h = 0;
    // All four numbers must be read before the bounds are checked; x and y start at -1, outside
    // the allowed range.
    ASSERT_EQ(std::sscanf(plist.c_str() + at + marker.size(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h), 4) << name;
    EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= picture->w && y + h <= picture->h) << name;
  }
  EXPECT_EQ(frames, 4 + 16 + 1);  // balls, wings, the eye
  EXPECT_NE(plist.find("<key>textureFileName</key><string>Swings.png</string>"), std::string::npos);
}

// Borrows the fixture for its temporary folder only; the program run here is the sheet script,
// which needs python3 on the path.
TEST_F(BmfontGenTest, ABadSheetExitsWithOneLineReasonAndWritesNoFrameList) {
  const auto frameSvg = [](const std::string& attributes) {
    return "<svg id=\"f.png\" " + attributes + " viewBox=\"0 0 10 10\"/>";
  };
  struct Case {
    std::string frames;
    std::string reason;
  };
  // The sheet is 100 x 50. The first frame spans 95 to 105 and so crosses the right edge; in the
  // second case the squares 0 to 10 and 5 to 15 share a 5 x 5 corner.
  const std::vector<Case> cases = {
      {frameSvg("x=\"95\" y=\"0\" width=\"10\" height=\"10\""), "outside"},
      {frameSvg("x=\"0\" y=\"0\" width=\"10\" height=\"10\"") + frameSvg("x=\"5\" y=\"5\" width=\"10\" height=\"10\""), "overlap"},
      {frameSvg("x=\"0\" y=\"0\" width=\"ten\" height=\"10\""), "numeric"},
      {"", "no frames"},
  };
  for (const Case& c : cases) {
    const fs::path svg = dir / "sheet.svg", out = dir / "sheet.plist";
    // The temporary stream closes at the end of this statement, so the whole sheet is on disk
    // before the script reads it.
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">" << c.frames << "</svg>";
    const fs::path errFile = dir / "stderr.txt";
    const std::string command = "python3 '" + kGenSheet.string() + "' --svg '" + svg.string() +
                                "' --picture sheet.png --out '" + out.string() + "' 2>'" + errFile.string() + "'";
    EXPECT_NE(std::system(command.c_str()), 0) << c.reason;
    const std::string err = readFile(errFile);
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(out)) << c.reason;
  }
}

}  // namespace
