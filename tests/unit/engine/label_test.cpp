/*
 * Follows text from bytes to pixels: decoding UTF-8, wrapping lines, finding a font for each
 * character, rendering to a surface and drawing labels in a scene. The lower steps are tested on
 * their own first, with a font chain feeding the layout and the layout feeding the renderer; the
 * label tests then check sizes, textures and frame pixels. The tests rely on fonts installed at
 * fixed system paths, and some replace the fallback list of the shared font locator. Bitmap font
 * tests build their own small font in a temporary directory, so their sizes can be worked out
 * exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include "HeadlessFixture.h"
#include "TextHelpers.h"
#include "base/Log.h"
#include "render/Texture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "text/FontChain.h"
#include "text/FontLocator.h"
#include "text/Label.h"
#include "text/TextLayout.h"
#include "text/TextRenderer.h"
#include "text/TextWrap.h"
#include "text/Utf8.h"

using namespace eng;
using test::charWidth;
using test::inkInColumns;
namespace fs = std::filesystem;

namespace {

// These are compared with the paths the font chain reports, so a font installed elsewhere fails
// the tests even if its glyphs are the same.
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const std::string kCJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const std::string kCJKBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"; // what a bold font falls back to

/// One pixel per byte: predictable widths for wrapping.
float byteWidth(std::string_view s) { return static_cast<float>(s.size()); }

} // namespace

// Adds scene and pixel helpers to the headless fixture, whose surface holds the drawn frame.
class LabelTest : public test::HeadlessFixture {
protected:
    // Runs one frame, so pixels can be read as soon as it returns. Showing another scene can
    // release this one together with its node; a test that needs the node afterwards must hold a
    // RefPtr to it.
    Scene* showInScene(Node* node) {
        Scene* scene = Scene::create();
        scene->addChild(node);
        Director::instance().runWithScene(scene);
        runFrames(1);
        return scene;
    }
    /// Pixels inside the frame that satisfy `pred`.
    template <class Pred>
    int countPixels(Pred pred) const {
        // Visits the whole frame, so a count of 0 proves that no pixel matches anywhere,
        // background included.
        int n = 0;
        for (int y = 0; y < surface_->h; ++y)
            for (int x = 0; x < surface_->w; ++x)
                if (pred(pixel(x, y))) ++n;
        return n;
    }
};

// UTF-8 --------------------------------------------------------------------------------------------------------

TEST(Utf8, DecodesValidTextAndReplacesDamagedBytes) {
    // Damage is replaced byte by byte, not sequence by sequence: the cut-off pair E4 B8 gives two
    // replacement characters and the surrogate ED A0 80 gives three. The literal with FF is split
    // before "b", because b is a hex digit and would join the escape.
    struct Case {
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"ab", U"ab"},
        {"\xE4\xB8\xAD\xE6\x96\x87", U"中文"},
        {"\xF0\x9F\x8E\xB9", U"\U0001F3B9"},
        {"a\xFF" "b", U"a\uFFFDb"},
        {"\xE4\xB8", U"\uFFFD\uFFFD"},     // cut-off sequence
        {"\xC0\xAF", U"\uFFFD\uFFFD"},     // overlong slash
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}, // surrogate
    };
    for (const Case& c : cases) {
        std::u32string decoded;
        // The loop has no step of its own: nextCodePoint moves i past what it has read, and must
        // do so for damaged bytes too or the loop would not end.
        for (size_t i = 0; i < c.bytes.size();) decoded += nextCodePoint(c.bytes, i);
        EXPECT_EQ(decoded, c.expected) << c.bytes;
        std::string encoded;
        for (char32_t cp : decoded) appendUtf8(encoded, cp);
        // Encoding restores the bytes when nothing was replaced. A lone FF decodes to U+FFFD,
        // which encodes as the three bytes EF BF BD, so damaged cases cannot match their input.
        if (decoded.find(kReplacementCharacter) == std::u32string::npos) {
            EXPECT_EQ(encoded, c.bytes);
        }
    }
}

// Wrapping ------------------------------------------------------------------------------------------------------

TEST(TextWrap, BreaksAtSpacesNewlinesAndLongWords) {
    // A width of 0 means no limit, so just the newlines break. With `anywhere` set, lines are
    // filled without regard to words: "abcd ef" at width 3 gives "abc", "d e" and "f".
    struct Case {
        std::string text;
        float width;
        bool anywhere;
        std::vector<std::string> lines;
    } cases[] = {
        {"hello world", 0, false, {"hello world"}},
        {"hello world", 5, false, {"hello", "world"}},
        {"a b c", 3, false, {"a b", "c"}},
        {"ab  cd", 3, false, {"ab", "cd"}},             // the breaking spaces go
        {"abcdefgh", 3, false, {"abc", "def", "gh"}},   // a word wider than the line
        {"a\n\nb", 0, false, {"a", "", "b"}},
        {"a\r\nb", 0, false, {"a", "b"}},
        {"one two\nthree", 4, false, {"one", "two", "thre", "e"}},
        {"abcd ef", 3, true, {"abc", "d e", "f"}},
        {"", 10, false, {""}},
    };
    // With byteWidth the limit is a number of bytes. At 4, "one two" breaks at its space, and the
    // five-letter "three" is too wide for any line and is cut into "thre" and "e".
    for (const Case& c : cases) EXPECT_EQ(wrapText(c.text, c.width, c.anywhere, byteWidth), c.lines) << c.text;
}

// Breaks may fall between ideographs and also between a Latin word and an ideograph. In the second
// case "ok" and one ideograph fill the width of 3, and the other moves to the next line.
TEST(TextWrap, IdeographsBreakWithoutSpaces) {
    EXPECT_EQ(wrapText("中文字符串", 2, false, charWidth), (std::vector<std::string>{"中文", "字符", "串"}));
    EXPECT_EQ(wrapText("ok中文", 3, false, charWidth), (std::vector<std::string>{"ok中", "文"}));
}

// Fallback chain ---------------------------------------------------------------------------------------------

TEST_F(LabelTest, ChainPicksTheFirstFontWithTheGlyph) {
    FontChain chain = FontChain::withFallbacks(kBold, 20);
    // The primary font and at least one fallback; with the primary alone the checks below would
    // have nothing to choose from.
    ASSERT_GE(chain.size(), 2u);
    // fontFor gives an index into the chain, and fileAt turns that index into the path of the
    // font.
    EXPECT_EQ(chain.fileAt(chain.fontFor('a')), kBold);
    EXPECT_EQ(chain.fileAt(chain.fontFor(U'中')), kCJKBold);
    EXPECT_EQ(chain.fileAt(chain.fontFor(U'文')), kCJKBold);
    EXPECT_EQ(chain.fileAt(chain.fontFor(U'か')), kCJKBold);
    EXPECT_EQ(chain.fileAt(chain.fontFor(U'한')), kCJKBold);
    // A code point no font has falls to the primary (its missing-glyph box).
    EXPECT_EQ(chain.fontFor(0x10FFFD), 0);

    std::vector<FontChain::Run> runs;
    const std::string text = "abc \xE4\xB8\xAD \xE6\x96\x87!";
    // Runs hold byte offsets with the end excluded. The ideographs take three bytes each, so the
    // runs are 0 to 4, 4 to 11 and 11 to 12.
    chain.splitRuns(text, runs);
    ASSERT_EQ(runs.size(), 3u); // the space between the ideographs stays in their run
    EXPECT_EQ(text.substr(runs[0].begin, runs[0].end - runs[0].begin), "abc ");
    EXPECT_EQ(text.substr(runs[1].begin, runs[1].end - runs[1].begin), "\xE4\xB8\xAD \xE6\x96\x87");
    EXPECT_EQ(chain.fileAt(runs[1].font), kCJKBold);
    EXPECT_EQ(text.substr(runs[2].begin), "!");
}

// Starts from a font without these scripts, so a glyph that is found has to come from further down
// the chain.
TEST_F(LabelTest, ArabicAndThaiComeFromFallbacksWhenInstalled) {
    FontChain chain = FontChain::withFallbacks(kCJK, 20); // the CJK face has neither script
    for (char32_t cp : {U'\u0627', U'\u0E01'}) {
        const int font = chain.fontFor(cp);
        // A character that no font covers gets the primary's index, so the index alone does not
        // show a match. Asking the font itself tells a real match from that last resort and skips
        // the test where the fonts are not installed.
        if (!TTF_GlyphIsProvided32(chain.fontAt(font), cp)) {
            GTEST_SKIP() << "no font for U+" << std::hex << static_cast<unsigned>(cp) << " (fonts-noto-core)";
        }
        EXPECT_NE(chain.fileAt(font), kCJK);
    }
}

// The same characters are looked up in two chains whose primaries differ in weight. The file names
// show that the weight of the primary decides which face of a fallback family is used.
TEST_F(LabelTest, ABoldFontFallsBackToBoldFacesAndARegularOneToRegularFaces) {
    const std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const struct {
        char32_t cp;
        const char* regularFace;
        const char* boldFace;
    } cases[] = {{U'\u0627', "NotoSansArabic-Regular.ttf", "NotoSansArabic-Bold.ttf"},
                 {U'\u0E01', "NotoSansThai-Regular.ttf", "NotoSansThai-Bold.ttf"},
                 {U'\u4E2D', "NotoSansCJK-Regular.ttc", "NotoSansCJK-Bold.ttc"},
                 {U'\uD55C', "NotoSansCJK-Regular.ttc", "NotoSansCJK-Bold.ttc"}};
    FontChain bold = FontChain::withFallbacks(kBold, 20);
    FontChain plain = FontChain::withFallbacks(regular, 20);
    for (const auto& c : cases) {
        // Compares just the file name, so the directory a font is installed in does not matter
        // here.
        EXPECT_EQ(fs::path(bold.fileAt(bold.fontFor(c.cp))).filename(), c.boldFace) << static_cast<unsigned>(c.cp);
        EXPECT_EQ(fs::path(plain.fileAt(plain.fontFor(c.cp))).filename(), c.regularFace) << static_cast<unsigned>(c.cp);
    }
}

TEST_F(LabelTest, ABoldFontWithoutBoldFallbacksUsesTheRegularOnes) {
    // The list names the regular file, yet the chain is expected to load its bold sibling, because
    // the primary is bold.
    FontLocator::instance().setFallbackFonts({{"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}});
    FontChain chain = FontChain::withFallbacks(kBold, 20);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(fs::path(chain.fileAt(1)).filename(), "DejaVuSansMono-Bold.ttf");
    // For this face the chain has no bold counterpart to switch to, so the listed file itself is
    // used and the fallback is not dropped.
    FontLocator::instance().setFallbackFonts({{"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Oblique.ttf"}});
    FontChain noBold = FontChain::withFallbacks(kBold, 20);
    ASSERT_EQ(noBold.size(), 2u);
    EXPECT_EQ(fs::path(noBold.fileAt(1)).filename(), "DejaVuSansCondensed-Oblique.ttf");
    // The locator is shared by the process, so the default list is put back for whatever runs
    // after.
    FontLocator::instance().resetToDefaults();
}

// Both scripts go into one surface. The part past the Latin letters is then compared with the same
// ideographs drawn by the CJK font alone.
TEST_F(LabelTest, MixedTextRendersBothScripts) {
    FontChain chain = FontChain::withFallbacks(kBold, 24);
    const std::string latin = "abc";
    SDL_Surface* surface = renderText(chain, nullptr, layoutText(chain, latin + "\xE4\xB8\xAD\xE6\x96\x87"), TextStyle{});
    ASSERT_NE(surface, nullptr);
    // The measured width of "abc" is the column where the ideographs begin.
    const int split = chain.measure(latin);
    EXPECT_GT(inkInColumns(surface, 0, split), 20);
    EXPECT_GT(inkInColumns(surface, split, surface->w), 40);
    // The ideographs must not be the primary font's boxes: the CJK font alone draws the same ink.
    FontChain cjkOnly({kCJKBold}, 24);
    SDL_Surface* alone = renderText(cjkOnly, nullptr, layoutText(cjkOnly, "\xE4\xB8\xAD\xE6\x96\x87"), TextStyle{});
    ASSERT_NE(alone, nullptr);
    // Equal widths show that the second run starts exactly at the measured column, with no gap or
    // overlap.
    EXPECT_EQ(surface->w - split, alone->w);
    // The ink may differ by a few units, while missing-glyph boxes in place of the ideographs
    // would be expected to differ by far more.
    EXPECT_NEAR(inkInColumns(surface, split, surface->w), inkInColumns(alone, 0, alone->w), 8);
    // The surfaces that renderText returns belong to the caller, so the test frees them.
    SDL_FreeSurface(alone);
    SDL_FreeSurface(surface);
}

// A megabyte of text: only what fits the largest text surface is wrapped and rendered, and that part looks as
// the same text does on its own; the clipping is logged once per label.
TEST_F(LabelTest, HugeTextsRenderOnlyTheVisiblePartWithinTheTextureLimit) {
    // 1 << 20 is 1048576 bytes. The phrase is 18 bytes long and the loop adds whole phrases, so
    // the text ends just past that size.
    std::string words;
    while (words.size() < (1u << 20)) words += "lorem ipsum dolor ";
    std::string lines;
    while (lines.size() < (1u << 20)) lines += "line\n";
    // The text is held by reference, so the table does not copy a megabyte for each row; both
    // strings outlive it.
    struct Case {
        const char* name;
        const std::string& text;
        Size box;
        TextHAlignment align;
    } cases[] = {{"one line", words, {}, TextHAlignment::Left},
                 {"one line centred", words, {}, TextHAlignment::Center},
                 {"wrapped in a box", words, {300, 0}, TextHAlignment::Left},
                 {"many lines", lines, {}, TextHAlignment::Right}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        Label* label = Label::createWithTTF(c.text, kBold, 24, c.box, c.align);
        // One more letter makes a different text and so a second layout, which is clipped as well
        // but must not be logged again.
        label->setString(c.text + "x");
        ASSERT_NE(label->getTexture(), nullptr);
        EXPECT_LE(label->getTexture()->getPixelsWide(), kMaxTextSide);
        EXPECT_LE(label->getTexture()->getPixelsHigh(), kMaxTextSide);
        const std::string& log = capture.text();
        // The first and last places are equal when the word occurs once, but also when it is
        // absent, which the next check rules out.
        EXPECT_EQ(log.find("clipped"), log.rfind("clipped")) << "logged once: " << log;
        EXPECT_NE(log.find("clipped"), std::string::npos) << log;
    }
    // The start of a line cut to the surface is the same picture as that start alone.
    FontChain chain = FontChain::withFallbacks(kBold, 24);
    SDL_Surface* huge = renderText(chain, nullptr, layoutText(chain, words), TextStyle{});
    // 180 bytes are ten whole phrases, which fit on the surface without being cut.
    SDL_Surface* start = renderText(chain, nullptr, layoutText(chain, words.substr(0, 180)), TextStyle{});
    ASSERT_NE(huge, nullptr);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(huge->w, kMaxTextSide);
    // Compares ink in strips of 100 columns, so a shift or a missing letter shows up near the
    // place where it happens. The last, incomplete strip is left out.
    for (int x = 0; x + 100 < start->w; x += 100) EXPECT_EQ(inkInColumns(huge, x, x + 100), inkInColumns(start, x, x + 100)) << x;
    EXPECT_GT(inkInColumns(huge, kMaxTextSide - 100, kMaxTextSide), 100) << "drawn up to the right edge";
    SDL_FreeSurface(start);
    SDL_FreeSurface(huge);
}

TEST_F(LabelTest, MissingFallbacksAreSkippedWithOneLogLine) {
    // Each inner list holds alternatives for one fallback. The first and third lists have no file
    // that exists, so the chain is left with the single font of the second.
    FontLocator::instance().setFallbackFonts({{"/nonexistent/Nope-Regular.ttf", "AlsoMissing.ttf"},
                                              {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                                              {"StillMissing.otf"}});
    LogCapture capture;
    FontChain chain = FontChain::withFallbacks("", 20);
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain.fileAt(0), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // A fallback that cannot be found is named once, by its first alternative: "AlsoMissing.ttf"
    // does not appear between the two names.
    EXPECT_TRUE(capture.contains("Nope-Regular.ttf, StillMissing.otf")) << capture.text();
    // Builds the same chain again to show that the missing fonts are not reported a second time.
    FontChain::withFallbacks("", 20);
    const std::string& text = capture.text();
    size_t lines = 0;
    // Counts how often the tag occurs in the log by searching on from one place past the last hit.
    for (size_t at = text.find("FontLocator"); at != std::string::npos; at = text.find("FontLocator", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << text;
}

// A name can be a file name in any letter case, or a family name with or without a style. A family
// alone gives its regular face, and an unknown name gives an empty string, not a substitute.
TEST_F(LabelTest, SystemFontsResolveByFileOrFamilyName) {
    FontLocator& fonts = FontLocator::instance();
    EXPECT_EQ(fonts.resolveSystemFont("DejaVuSans-Bold.ttf"), kBold);
    EXPECT_EQ(fonts.resolveSystemFont("dejavusans-bold.TTF"), kBold);
    EXPECT_EQ(fonts.resolveSystemFont("DejaVu Sans Bold"), kBold);
    EXPECT_EQ(fonts.resolveSystemFont("DejaVu Sans"), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_EQ(fonts.resolveSystemFont("No Such Family"), "");
}

// Names of common fonts that may not be installed map to a similar face that is, in any letter
// case and with the weight kept: "Arial Bold" gives the bold file. A family that is installed,
// such as DejaVu Sans, resolves to itself.
TEST_F(LabelTest, WellKnownFaceNamesResolveToTheirInstalledStandIns) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {{"Arial", "LiberationSans-Regular.ttf"},       {"arial", "LiberationSans-Regular.ttf"},
                 {"Arial Bold", "LiberationSans-Bold.ttf"},     {"Helvetica Neue", "LiberationSans-Regular.ttf"},
                 {"Helvetica", "LiberationSans-Regular.ttf"},   {"DejaVu Sans", "DejaVuSans.ttf"}};
    for (const auto& c : cases)
        EXPECT_EQ(fs::path(FontLocator::instance().resolveSystemFont(c.name)).filename(), c.file) << c.name;
}

TEST_F(LabelTest, AFaceThatIsNotInstalledIsLoggedOnceWhateverTheNumberOfLabels) {
    LogCapture capture;
    // The texture shows that the label still draws with another font although its face is missing.
    for (int i = 0; i < 3; ++i) ASSERT_NE(Label::createWithSystemFont("Quit?", "No Such Face", 30)->getTexture(), nullptr);
    const std::string& text = capture.text();
    size_t lines = 0;
    for (size_t at = text.find("font not found: No Such Face"); at != std::string::npos;
         at = text.find("font not found: No Such Face", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << text;
}

// TrueType labels -------------------------------------------------------------------------------------------------

TEST_F(LabelTest, SizeGrowsWithTextAndFontSize) {
    // The second case doubles the text at the same size and the third doubles the size of the same
    // text, so width and height can be checked apart.
    struct Case {
        std::string text;
        float size;
    } cases[] = {{"ab", 20}, {"abcd", 20}, {"abcd", 40}};
    std::vector<Size> sizes;
    for (const Case& c : cases) {
        Label* label = Label::createWithTTF(c.text, kBold, c.size);
        ASSERT_NE(label->getTexture(), nullptr);
        // In this fixture one unit of content size is one texture pixel; the bitmap tests below
        // work at a different scale.
        EXPECT_EQ(label->getContentSize().width, label->getTexture()->getPixelsWide());
        EXPECT_EQ(label->getContentSize().height, label->getTexture()->getPixelsHigh());
        sizes.push_back(label->getContentSize());
    }
    EXPECT_GT(sizes[1].width, sizes[0].width);
    EXPECT_EQ(sizes[1].height, sizes[0].height);
    // Going from 20 to 40 should about double both sides. The factor 1.8 leaves room for glyph
    // metrics that are rounded to whole pixels.
    EXPECT_GT(sizes[2].width, sizes[1].width * 1.8f);
    EXPECT_GT(sizes[2].height, sizes[1].height * 1.8f);
}

TEST_F(LabelTest, RendersAgainOnlyWhenTheTextOrLayoutChanges) {
    Label* label = Label::createWithTTF("Score 10", kBold, 20);
    showInScene(label);
    // Holding the texture keeps its address in use, so a new texture cannot turn up at the same
    // address and pass for the old one.
    RefPtr<Texture> first = label->getTexture();
    // None of these calls changes the picture of the text: the string and the alignment stay as
    // they were, and colour and opacity belong to the drawing of the node.
    label->setString("Score 10");
    label->setColor(Color3B::RED);
    label->setOpacity(100);
    label->setAlignment(TextHAlignment::Left);
    runFrames(3);
    EXPECT_EQ(label->getTexture(), first.get());
    label->setString("Score 11");
    RefPtr<Texture> second = label->getTexture();
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(label->getString(), "Score 11");
    ASSERT_NE(label->getDumpText(), nullptr);
    EXPECT_EQ(*label->getDumpText(), "Score 11");
    // The new width needs a new layout even though the text is the same. The content then takes
    // the box's 150 as its width, not that of the ink.
    label->setDimensions(150, 0);
    EXPECT_NE(label->getTexture(), second.get());
    EXPECT_EQ(label->getContentSize().width, 150);
}

// A next text of the same extent (a clock's digits) goes into the texture the label has: the frame shows
// exactly what a label made with that text shows. A texture someone else holds is left as it was.
TEST_F(LabelTest, ATextOfTheSameExtentReusesTheTextureUnlessItIsHeld) {
    // Copies the pixels out, since the next frame draws over the same surface. The pitch is in
    // bytes, so dividing by 4 gives the number of 32-bit pixels in a row.
    const auto frame = [this] {
        return std::vector<Uint32>(static_cast<const Uint32*>(surface_->pixels),
                                   static_cast<const Uint32*>(surface_->pixels) + surface_->h * surface_->pitch / 4);
    };
    Label* fresh = Label::createWithTTF("38", kBold, 30);
    RefPtr<Label> freshKept = fresh; // outlives its scene
    fresh->setPosition(100, 60);
    showInScene(fresh);
    const std::vector<Uint32> expected = frame();

    Label* label = Label::createWithTTF("10", kBold, 30);
    label->setPosition(100, 60);
    showInScene(label);
    const std::vector<Uint32> before = frame();
    // A plain pointer on purpose: a RefPtr here would count as someone else holding the texture,
    // and the label would then have to make a new one.
    const Texture* texture = label->getTexture();
    // Reuse depends on equal extents, so the test means something just when both texts come out at
    // the same size.
    ASSERT_EQ(label->getContentSize(), fresh->getContentSize()) << "the digits must be of one width to show this";
    label->setString("38");
    runFrames(1);
    EXPECT_EQ(label->getTexture(), texture);
    EXPECT_TRUE(frame() == expected) << "the reused texture shows the new text exactly";

    // From here on the test shares the texture, so the next text must go into another one.
    RefPtr<Texture> held = label->getTexture();
    label->setString("10");
    runFrames(1);
    EXPECT_NE(label->getTexture(), held.get());
    // The new texture must show "10" exactly as the label's first one did.
    EXPECT_TRUE(frame() == before);
    // Drawn alone, the held texture still matches a "38" label's own.
    const auto drawn = [&](Texture* texture) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(100, 60);
        showInScene(sprite);
        return frame();
    };
    // Drawing both textures through sprites at one place takes the label out of the comparison:
    // equal frames mean that the held pixels still say "38".
    EXPECT_TRUE(drawn(held.get()) == drawn(freshKept->getTexture()));
}

TEST_F(LabelTest, LinesStackAndWrapInsideDimensions) {
    Label* one = Label::createWithTTF("Tap", kBold, 20);
    // The factor 1.8 on the height below allows for two lines that come out slightly less than
    // twice as high as one.
    Label* two = Label::createWithTTF("Tap\nTap", kBold, 20);
    EXPECT_EQ(two->getStringNumLines(), 2);
    EXPECT_GT(two->getContentSize().height, one->getContentSize().height * 1.8f);
    Label* wrapped = Label::createWithTTF("Tap the black tiles", kBold, 20, {80, 0});
    EXPECT_GE(wrapped->getStringNumLines(), 3);
    // With a box set, the content width is that of the box, however short the wrapped lines are.
    EXPECT_EQ(wrapped->getContentSize().width, 80);
    wrapped->setLineBreakWithoutSpace(true);
    EXPECT_EQ(wrapped->getContentSize().width, 80);
}

// The text is far narrower than the 100-pixel box, so the three column ranges do not overlap and
// the ink can lie in just one of them.
TEST_F(LabelTest, AlignmentPlacesLinesInTheBox) {
    FontChain chain = FontChain::withFallbacks(kBold, 20);
    const struct {
        TextHAlignment align;
        int inkFrom, inkTo; // columns that hold all the ink
    } cases[] = {{TextHAlignment::Left, 0, 30}, {TextHAlignment::Center, 35, 65}, {TextHAlignment::Right, 70, 100}};
    for (const auto& c : cases) {
        TextStyle style;
        style.hAlign = c.align;
        style.boxWidth = 100;
        SDL_Surface* s = renderText(chain, nullptr, layoutText(chain, "ii"), style);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, 100);
        const int all = inkInColumns(s, 0, 100);
        EXPECT_GT(all, 0);
        // The ink in the range equals the ink of the whole surface, so nothing was drawn outside
        // the range.
        EXPECT_EQ(inkInColumns(s, c.inkFrom, c.inkTo), all) << static_cast<int>(c.align);
        SDL_FreeSurface(s);
    }
}

// Goes through the fallbacks in two stages: a missing font is logged and replaced by another, and
// with no fallback left the label exists without a texture.
TEST_F(LabelTest, MissingFontLogsAndFallsBack) {
    LogCapture capture;
    Label* ttf = Label::createWithTTF("Play", "fonts/NoSuchFont.ttf", 20);
    EXPECT_TRUE(capture.contains("Label::createWithTTF() - font not found: fonts/NoSuchFont.ttf")) << capture.text();
    ASSERT_NE(ttf->getTexture(), nullptr);
    EXPECT_GT(ttf->getContentSize().width, 20);
    Label* system = Label::createWithSystemFont("Play", "SourceSansPro-Bold.ttf", 20);
    EXPECT_TRUE(capture.contains("font not found: SourceSansPro-Bold.ttf")) << capture.text();
    EXPECT_NE(system->getTexture(), nullptr);

    // Not even a fallback: the label stays empty but alive.
    FontLocator::instance().setFallbackFonts({});
    Label* bare = Label::createWithTTF("Play", "NoSuchFont.ttf", 20);
    EXPECT_EQ(bare->getTexture(), nullptr);
    EXPECT_TRUE(capture.contains("no font available")) << capture.text();
    // There is nothing to check in the picture; the point is that a label without a texture
    // survives being drawn.
    showInScene(bare);
}

// Layout needs just the fonts, so the size is known at once, while the texture has to wait until a
// renderer is there. Having none yet is a normal state and must not be logged.
TEST_F(LabelTest, MadeBeforeARendererExistsItDrawsOnceOneIsThere) {
    Director::instance().setRenderer(nullptr);
    LogCapture capture;
    Label* label = Label::createWithTTF("Early", kBold, 20);
    // The renderer is put back right after the label is made, before any check, so that the frame
    // below can draw.
    Director::instance().setRenderer(renderer_.get());
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_FALSE(capture.contains("no renderer")) << capture.text();
    showInScene(label);
    EXPECT_NE(label->getTexture(), nullptr);
}

TEST_F(LabelTest, OutlineWidensTheTexture) {
    Label* plain = Label::createWithTTF("Go", kBold, 30);
    Label* outlined = Label::createWithTTF("Go", kBold, 30);
    // An outline of 3 adds 3 pixels on the left and 3 on the right, hence the 6 below.
    outlined->enableOutline({0, 0, 0, 255}, 3);
    EXPECT_EQ(outlined->getContentSize().width, plain->getContentSize().width + 6);
    outlined->disableOutline();
    EXPECT_EQ(outlined->getContentSize().width, plain->getContentSize().width);
}

TEST_F(LabelTest, DrawsInTheNodeColour) {
    Label* label = Label::createWithTTF("HHH", kBold, 40);
    label->setPosition(100, 50);
    label->setColor({0, 255, 0});
    showInScene(label);
    const auto green = [](SDL_Color c) { return c.g > 200 && c.r < 40 && c.b < 40; };
    // Looks at the red and blue parts alone, so black background and dim green letter edges do not
    // count. A count of 0 means that the colour reached every drawn pixel.
    const auto notGreen = [](SDL_Color c) { return c.r > 40 || c.b > 40; };
    EXPECT_GT(countPixels(green), 100);
    EXPECT_EQ(countPixels(notGreen), 0);
    // The node's green and the text's red have no channel in common, so their product is black.
    label->setTextColor({255, 0, 0, 255}); // multiplies the green: nothing left
    runFrames(1);
    EXPECT_EQ(countPixels([](SDL_Color c) { return c.r + c.g + c.b > 0; }), 0);
    label->setTextColor({255, 255, 255, 255});
    label->setOpacity(0);
    runFrames(1);
    EXPECT_EQ(countPixels([](SDL_Color c) { return c.g > 0; }), 0);
}

TEST_F(LabelTest, ShadowIsACopyInItsColourMovedByTheOffsetAndFadesWithTheLabel) {
    Label* label = Label::createWithTTF("HHH", kBold, 40);
    label->setPosition(100, 50);
    label->setColor({0, 255, 0});
    // The shadow is red and the letters are green, so the two can be told apart by pixel colour.
    label->enableShadow({255, 0, 0, 255}, {6, -6});
    showInScene(label);
    const auto red = [](SDL_Color c) { return c.r > 200 && c.g < 40; };
    // Just the part of the shadow that sticks out from behind the letters can be counted, which is
    // why the limit is lower than the one for the letters.
    EXPECT_GT(countPixels(red), 30) << "the shadow shows beside the letters";
    EXPECT_GT(countPixels([](SDL_Color c) { return c.g > 200; }), 100) << "the letters draw over it";
    // The shadow has a colour of its own at full opacity, but it must still follow the opacity of
    // the label.
    label->setOpacity(0);
    runFrames(1);
    EXPECT_EQ(countPixels(red), 0);
    label->setOpacity(255);
    label->disableShadow();
    runFrames(1);
    EXPECT_EQ(countPixels(red), 0);
}

// Bitmap fonts ----------------------------------------------------------------------------------------------------

class BitmapLabelTest : public LabelTest {
protected:
    // The base fixture comes first, so the scale factor set at the end is not undone by its setup.
    void SetUp() override {
        LabelTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("label_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // The metrics file names its page without a directory, so both files are put side by side
        // here.
        fs::copy_file(fs::path(MAROVEL_TEST_DATA_DIR) / "label_font.fnt", dir_ / "label_font.fnt",
                      fs::copy_options::overwrite_existing);
        // The page: opaque white where the glyphs A (0,0 10x20) and B (12,0 8x20) sit.
        SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
        // A fully transparent background, so any part of the page outside the two rectangles draws
        // nothing.
        SDL_FillRect(page, nullptr, SDL_MapRGBA(page->format, 0, 0, 0, 0));
        SDL_Rect a{0, 0, 10, 20}, b{12, 0, 8, 20};
        SDL_FillRect(page, &a, SDL_MapRGBA(page->format, 255, 255, 255, 255));
        SDL_FillRect(page, &b, SDL_MapRGBA(page->format, 255, 255, 255, 255));
        // Without the page image the bitmap tests could not show anything, so a failed save ends
        // the setup here.
        ASSERT_EQ(IMG_SavePNG(page, (dir_ / "label_font.png").c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(page);
        Director::instance().setContentScaleFactor(2); // pages are 2 px per design unit
    }
    void TearDown() override {
        LabelTest::TearDown();
        // The base is torn down before this, so the font files outlast the labels that were built
        // from them.
        fs::remove_all(dir_);
    }
    std::string fnt() const { return (dir_ / "label_font.fnt").string(); }
    fs::path dir_;
};

TEST_F(BitmapLabelTest, LaysOutByAdvanceKerningAndLines) {
    // In pixels, A advances by 12, B by 10 and a line is 24 high; halved, a single A is 6 by 12.
    // "A B" is 14 units or 28 pixels, which leaves 6 for the space. An empty text still has the
    // height of one line.
    struct Case {
        std::string text;
        Size size;      // design units: pixel metrics / 2
        size_t quads;
    } cases[] = {
        {"A", {6, 12}, 1},
        {"AB", {10, 12}, 2},      // 12 - 2 (kerning) + 10
        {"BA", {11, 12}, 2},      // no kerning this way round
        {"A B", {14, 12}, 2},     // the space advances without a quad
        {"AB\nA", {10, 24}, 3},
        {"", {0, 12}, 0},
    };
    // One label changed through every text lays out as a fresh one: what it keeps between layouts (lines,
    // quads) never leaks into the next.
    Label* reused = Label::createWithBMFont(fnt(), "AB AB\nAB");
    for (const Case& c : cases) {
        Label* label = Label::createWithBMFont(fnt(), c.text);
        EXPECT_EQ(label->getContentSize(), c.size) << c.text;
        EXPECT_EQ(label->getGlyphQuadCount(), c.quads) << c.text;
        reused->setString(c.text);
        EXPECT_EQ(reused->getContentSize(), c.size) << c.text;
        EXPECT_EQ(reused->getGlyphQuadCount(), c.quads) << c.text;
        EXPECT_EQ(reused->getStringNumLines(), label->getStringNumLines()) << c.text;
    }
}

// An unknown character takes no room and adds no quad.
TEST_F(BitmapLabelTest, SkipsUnknownCharactersLoggingOnce) {
    LogCapture capture;
    Label* label = Label::createWithBMFont(fnt(), "AZB");
    EXPECT_EQ(label->getContentSize(), (Size{10, 12})); // kerning still joins A and B
    EXPECT_EQ(label->getGlyphQuadCount(), 2u);
    EXPECT_TRUE(capture.contains("no glyph for U+005A")) << capture.text();
    // The log is emptied first, so the next check sees just what this text adds. The text repeats
    // Z and brings in another unknown character, and neither may be logged.
    capture.clear();
    label->setString("ZZ\xE4\xB8\xAD");
    EXPECT_EQ(label->getGlyphQuadCount(), 0u);
    EXPECT_FALSE(capture.contains("no glyph")) << capture.text();
}

TEST_F(BitmapLabelTest, WrapsAndAlignsInItsBox) {
    // One "AB" is 10 units wide and the whole text 23, so at a width of 12 it breaks at the space.
    // The size is then the box's 12 by two lines of 12.
    Label* label = Label::createWithBMFont(fnt(), "AB AB", TextHAlignment::Right, 12);
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getContentSize(), (Size{12, 24}));
}

TEST_F(BitmapLabelTest, DrawsGlyphQuadsInTheNodeColour) {
    Label* label = Label::createWithBMFont(fnt(), "AB");
    label->setPosition(100, 50);
    label->setColor(Color3B::RED);
    label->setScale(4); // 40 x 48 design units on screen
    showInScene(label);
    // Content 10x12 scaled by 4 about the centre: x 80..120, y (from the top) 26..74. A covers local
    // x 0.5..5.5, y 1..11; B local x 5..9.
    const SDL_Color inA = pixel(85, 40);
    EXPECT_EQ(inA.r, 255);
    EXPECT_EQ(inA.g, 0);
    // Local x is (110 - 80) / 4 = 7.5, which lies within B and past the end of A.
    const SDL_Color inB = pixel(110, 40);
    EXPECT_EQ(inB.r, 255);
    const SDL_Color below = pixel(100, 72); // local y 0.5: under the glyphs (yoffset 2 px = 1 unit)
    EXPECT_EQ(below.r, 0);
    // The glyphs are white on the page, so green or blue anywhere would mean that the node's red
    // was not applied.
    EXPECT_EQ(countPixels([](SDL_Color c) { return c.g > 0 || c.b > 0; }), 0);
    const int drawCalls = renderer_->getDrawCallCount();
    // Shows that the label's quads went through the renderer and are counted there.
    EXPECT_GE(drawCalls, 1);
    label->setOpacity(0);
    runFrames(1);
    EXPECT_EQ(countPixels([](SDL_Color c) { return c.r > 0; }), 0);
}

TEST_F(BitmapLabelTest, MissingOrBrokenFontFileLogsAndDrawsNothing) {
    {
        // The inner scope closes the stream, so the text is on disk before the label reads the
        // file.
        std::ofstream broken(dir_ / "broken.fnt");
        // The quote is never closed, so the line cannot be parsed as a whole.
        broken << "char id=\"65 x=0\n";
    }
    const struct {
        std::string file;
        std::string logged;
    } cases[] = {
        {"fonts/missing.fnt", "font file not found: fonts/missing.fnt"},
        {(dir_ / "broken.fnt").string(), "cannot read font file"},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        Label* label = Label::createWithBMFont(c.file, "AB");
        // A font that cannot be loaded still gives a usable label, so callers need not check for
        // null.
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(capture.contains(c.logged)) << capture.text();
        EXPECT_EQ(label->getGlyphQuadCount(), 0u);
        // The string is kept although nothing can be laid out from it.
        EXPECT_EQ(label->getString(), "AB");
        // Changing the text and drawing afterwards must also work without a font.
        label->setString("BA");
        showInScene(label);
    }
}

TEST_F(BitmapLabelTest, MissingPageLogsAndDrawsNothing) {
    // The metrics file stays in place, so the font loads and just its picture is missing.
    fs::remove(dir_ / "label_font.png");
    LogCapture capture;
    Label* label = Label::createWithBMFont(fnt(), "AB");
    EXPECT_TRUE(capture.contains("missing page label_font.png")) << capture.text();
    EXPECT_EQ(label->getContentSize(), (Size{10, 12})); // layout still holds
    // Quads need a page to take their pixels from, so there are none, while the size comes from
    // the metrics alone.
    EXPECT_EQ(label->getGlyphQuadCount(), 0u);
    showInScene(label);
}
