/*
 * Checks the text form of bitmap font descriptions and the laying out of text with them. One good
 * font text, kFont, feeds nearly all of it: it is parsed as it stands, changed in one place by
 * replaced() to provoke refusals, written to disk for the path lookup, laid out, and damaged at
 * random. The parsing tests look at both the returned optional and the log held by a LogCapture,
 * because a refusal must give no font and one log line, while a good font must leave the log
 * empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "TempDir.h"
#include "base/Log.h"
#include "files/Files.h"
#include "text/BMFontConfig.h"
#include "text/BMFontLayout.h"

namespace {

using eng::BMFontConfig;

const char* kFont =
    "info face=\"Source Sans Bold\" size=-32 bold=1 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 spacing=1,1\r\n"
    "common lineHeight=38 base=30 scaleW=256 scaleH=128 pages=2 packed=0\r\n"
    "page id=0 file=\"score font_0.png\"\n"
    "page id=1 file=score_font_1.png\n"
    "chars count=3\n"
    "char id=48   x=10  y=20  width=18  height=25  xoffset=1  yoffset=-6  xadvance=19  page=0  chnl=15\n"
    "char id=49 x=30 y=20 width=12 height=25 xoffset=3 yoffset=6 xadvance=19 page=1 chnl=15 letter=\"1\"\n"
    "char id=233 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=48 second=49 amount=-2\n"
    "\n";

TEST(BMFontConfig, ParsesEveryLineKind) {
    eng::LogCapture capture;
    std::optional<BMFontConfig> font = BMFontConfig::parse(kFont);
    ASSERT_TRUE(font) << capture.text();
    EXPECT_EQ(font->face, "Source Sans Bold");
    EXPECT_EQ(font->size, -32);
    EXPECT_EQ(font->lineHeight, 38);
    EXPECT_EQ(font->base, 30);
    EXPECT_EQ(font->scaleW, 256);
    EXPECT_EQ(font->scaleH, 128);
    EXPECT_EQ(font->pageFiles, (std::vector<std::string>{"score font_0.png", "score_font_1.png"}));
    ASSERT_EQ(font->glyphs.size(), 3u);
    const eng::BMFontGlyph* zero = font->glyph('0');
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(std::tie(zero->x, zero->y, zero->width, zero->height), std::make_tuple(10, 20, 18, 25));
    EXPECT_EQ(std::tie(zero->xoffset, zero->yoffset, zero->xadvance, zero->page, zero->chnl),
              std::make_tuple(1, -6, 19, 0, 15));
    EXPECT_EQ(font->glyph('1')->page, 1);
    // Glyph 233 has an empty rectangle but must be kept, since its advance of 8 still moves the
    // pen.
    EXPECT_EQ(font->glyph(233)->xadvance, 8);
    EXPECT_EQ(font->glyph('2'), nullptr);
    // Kerning belongs to an ordered pair: 48 then 49 gives -2, while the reverse order has no
    // entry and gives 0.
    EXPECT_EQ(font->kerning('0', '1'), -2);
    EXPECT_EQ(font->kerning('1', '0'), 0);
    EXPECT_EQ(capture.text(), "");
}

struct BadFontRow {
    const char* name;
    std::string text;
    const char* reason;
};

// Changes only the first match, so the searched text must be long enough to hit the intended line:
// "page=1 chnl" finds the char line of id 49. A text that isn't found is reported first, then
// replace() throws because npos is past the end.
std::string replaced(const std::string& from, const std::string& to) {
    std::string text = kFont;
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

class BMFontBad : public ::testing::TestWithParam<BadFontRow> {};

TEST_P(BMFontBad, LogsTheReasonAndGivesNothing) {
    eng::LogCapture capture;
    EXPECT_FALSE(BMFontConfig::parse(GetParam().text));
    // rfind() with position 0 can match only at the start, so this checks that the log begins with
    // the prefix.
    EXPECT_EQ(capture.text().rfind("BMFontConfig::parse() - ", 0), 0u) << capture.text();
    EXPECT_TRUE(capture.contains(GetParam().reason)) << capture.text();
    EXPECT_EQ(std::count(capture.text().begin(), capture.text().end(), '\n'), 1) << capture.text();
}

// Each row breaks one rule and names a piece of the expected message. The binary row passes its
// length of 7, as the zero bytes would otherwise end the string early. With pages=2 the valid page
// ids are 0 and 1, so page=2 on a glyph is already one too far.
INSTANTIATE_TEST_SUITE_P(
    Rows, BMFontBad,
    ::testing::Values(
        BadFontRow{"empty", "", "no common line"},
        BadFontRow{"binary", std::string("BMF\x03\x01\x00\x00", 7), "no common line"},
        BadFontRow{"unterminatedQuote", replaced("file=\"score font_0.png\"", "file=\"score"), "unterminated quote"},
        BadFontRow{"badNumber", replaced("x=30", "x=3O"), "bad number x=3O on line 7"},
        BadFontRow{"hugeNumber", replaced("x=30", "x=99999999999"), "bad number"},
        BadFontRow{"zeroLineHeight", replaced("lineHeight=38", "lineHeight=0"), "lineHeight"},
        BadFontRow{"hugePageCount", replaced("pages=2", "pages=2000000000"), "bad page count"},
        BadFontRow{"missingPage", replaced("page id=1 file=score_font_1.png\n", ""), "page 1 missing"},
        BadFontRow{"pageBeyondCount", replaced("page id=1", "page id=5"), "beyond the page count"},
        BadFontRow{"glyphOnMissingPage", replaced("page=1 chnl", "page=2 chnl"), "on missing page 2"},
        BadFontRow{"negativeId", replaced("id=233", "id=-1"), "bad char id"},
        BadFontRow{"negativeWidth", replaced("width=12", "width=-12"), "negative glyph rectangle"},
        BadFontRow{"badKerning", replaced("second=49", "second=-49"), "bad kerning pair"},
        BadFontRow{"noGlyphs", "common lineHeight=1 base=1 scaleW=1 scaleH=1 pages=1\npage id=0 file=a.png\n",
                   "no glyphs"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BMFontConfig, LoadsThroughSearchPathsAndResolvesPagesBesideTheFile) {
    testutil::TempDir dir;
    dir.write("res/fonts/score_font.fnt", kFont);
    eng::Files& files = eng::Files::instance();
    // Files is a shared instance, so its root and search paths are kept here and put back at the
    // end for the tests that follow.
    std::string savedRoot = files.getResourceRoot();
    std::vector<std::string> savedPaths = files.getSearchPaths();
    files.setResourceRoot(dir.path());
    files.setSearchPaths({"res", "res/fonts"});

    std::optional<BMFontConfig> font = BMFontConfig::loadFromFile("score_font.fnt");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pagePath(0), dir.file("res/fonts/score font_0.png"));
    // The font has pages 0 and 1; an index past them gives an empty path.
    EXPECT_EQ(font->pagePath(2), "");
    eng::LogCapture capture;
    EXPECT_FALSE(BMFontConfig::loadFromFile("missing.fnt"));
    EXPECT_TRUE(capture.contains("BMFontConfig::parse() - font file not found: missing.fnt"));

    files.setResourceRoot(savedRoot);
    files.setSearchPaths(savedPaths);
}

// Quads come grouped by page (one draw run each) in reading order within a page, and a layout kept for
// the next text holds only the next text's quads.
TEST(BMFontLayout, GroupsQuadsByPageKeepingTheirOrder) {
    const std::optional<BMFontConfig> font = BMFontConfig::parse(kFont);
    ASSERT_TRUE(font);
    eng::BMFontText out;
    const std::string text = "1010";
    eng::layoutBMFont(*font, text, {{0, text.size(), 0, text.size()}}, eng::TextHAlignment::Left, 0, 1, out);
    ASSERT_EQ(out.quads.size(), 4u);
    // In "1010" the 1s lie on page 1 and the 0s on page 0, so the quads come out as characters 1
    // and 3, then 0 and 2.
    const int pages[] = {0, 0, 1, 1};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(out.quads[i].page, pages[i]) << i;
    EXPECT_LT(out.quads[0].local.origin.x, out.quads[1].local.origin.x);
    EXPECT_LT(out.quads[2].local.origin.x, out.quads[3].local.origin.x);
    EXPECT_LT(out.quads[2].local.origin.x, out.quads[0].local.origin.x) << "the first 1 leads the line";

    // The same out is passed again. It held four quads, so a size of 1 shows they were dropped; x
    // has no glyph and lands in missing instead.
    const std::string shorter = "x0";
    eng::layoutBMFont(*font, shorter, {{0, shorter.size(), 0, shorter.size()}}, eng::TextHAlignment::Left, 0, 1, out);
    ASSERT_EQ(out.quads.size(), 1u);
    EXPECT_EQ(out.quads[0].page, 0);
    EXPECT_EQ(out.missing, std::vector<char32_t>{U'x'});
}

// Random damage gives a font or the one log line, never a crash (the sanitizer build checks memory).
TEST(BMFontConfig, SurvivesRandomDamage) {
    // The fixed seed makes each run damage the text in the same way, so a failure can be repeated.
    std::mt19937 random(99);
    const std::string original = kFont;
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = original;
        // One to six edits a round. The empty() check matters because erasing may use up the text,
        // and the modulo below would then divide by zero.
        for (int e = 1 + static_cast<int>(random() % 6); e > 0 && !damaged.empty(); --e) {
            size_t at = random() % damaged.size();
            switch (random() % 3) {
            case 0: damaged[at] = static_cast<char>(random() % 256); break;
            case 1: damaged.erase(at, 1 + random() % 12); break;
            default: damaged.insert(at, 1, "\"= \n-9"[random() % 6]); break;
            }
        }
        eng::LogCapture capture;
        std::optional<BMFontConfig> font = BMFontConfig::parse(damaged);
        if (font) {
            EXPECT_EQ(capture.text(), "");
            // The cast turns a negative page into a huge number, so this one comparison catches
            // both ends of the range.
            for (const auto& [id, glyph] : font->glyphs) EXPECT_LT(static_cast<size_t>(glyph.page), font->pageFiles.size());
        } else {
            EXPECT_TRUE(capture.contains("BMFontConfig::parse() - "));
        }
    }
}

} // namespace
