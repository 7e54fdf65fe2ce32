// Right-to-left reordering of wrapped lines and Thai word breaks: the visual order of runs, where lines
// break, and where the ink lands once drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "HeadlessFixture.h"
#include "TextHelpers.h"
#include "text/Bidi.h"
#include "text/FontCache.h"
#include "text/FontChain.h"
#include "text/TextLayout.h"
#include "text/TextRenderer.h"
#include "text/TextWrap.h"
#include "text/ThaiBreak.h"
#include "text/Utf8.h"

using namespace eng;
using test::charWidth;
using test::inkInColumns;

namespace {

const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Arabic words of the string tables.
const std::string kLevel = "المستوى";    // "level"
const std::string kServices = "خدمات";   // "services"
const std::string kGames = "ألعاب";      // "games"
const std::string kHello = "مرحبا";      // "hello"

/// The texts of a paragraph's line [begin, end) in visual order, left to right.
std::vector<std::string> visualOrder(const std::string& paragraph, size_t begin, size_t end) {
    BidiParagraph bidi(paragraph);
    std::vector<BidiParagraph::LevelRun> runs;
    bidi.lineRuns(begin, end, runs);
    reorderRuns(runs);
    std::vector<std::string> texts;
    for (const auto& run : runs) texts.push_back(paragraph.substr(run.begin, run.end - run.begin));
    return texts;
}

std::vector<std::string> visualOrder(const std::string& paragraph) { return visualOrder(paragraph, 0, paragraph.size()); }

/// The first and one past the last column holding ink.
std::pair<int, int> inkColumns(SDL_Surface* s) {
    int first = s->w, last = 0;
    for (int x = 0; x < s->w; ++x)
        if (inkInColumns(s, x, x + 1) > 0) first = std::min(first, x), last = x + 1;
    return {first, last};
}

} // namespace

// Visual order ---------------------------------------------------------------------------------------------------

TEST(Bidi, RunsOfAMixedLineComeInVisualOrder) {
    const struct {
        const char* name;
        std::string text;
        bool rightToLeft;
        std::vector<std::string> visual; // left to right
    } cases[] = {
        {"Latin alone", "LEVEL 12", false, {"LEVEL 12"}},
        {"a number after an Arabic word sits at its left", kLevel + " 12", true, {"12", kLevel + " "}},
        {"numbers keep their own order", kLevel + " 30 / 50", true, {"50", " / ", "30", kLevel + " "}},
        {"a Latin word inside Arabic", kServices + " Google " + kGames, true, {" " + kGames, "Google", kServices + " "}},
        {"Arabic inside a Latin line, the number joining it", "Score: " + kHello + " 5", false,
         {"Score: ", "5", kHello + " "}},
        {"brackets mirror around Arabic", kHello + " (" + kGames + ")", true, {kHello + " (" + kGames + ")"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BidiParagraph(c.text).rightToLeft(), c.rightToLeft);
        EXPECT_EQ(visualOrder(c.text), c.visual);
    }
}

TEST(Bidi, AWrappedLineKeepsItsParagraphsDirection) {
    // The second line starts with a Latin word: read alone it would be left to right.
    const std::string paragraph = kServices + " Google " + kGames;
    const size_t second = paragraph.find("Google");
    EXPECT_EQ(visualOrder(paragraph, second, paragraph.size()), (std::vector<std::string>{" " + kGames, "Google"}));
    EXPECT_EQ(visualOrder(paragraph.substr(second)), (std::vector<std::string>{"Google ", kGames}));
}

TEST(Bidi, ReorderingReversesFromTheHighestLevelDown) {
    struct Run {
        char name;
        int level;
    };
    std::vector<Run> runs = {{'a', 0}, {'b', 1}, {'c', 2}, {'d', 2}, {'e', 1}, {'f', 0}};
    reorderRuns(runs);
    std::string order;
    for (const Run& run : runs) order += run.name;
    EXPECT_EQ(order, "aecdbf"); // c-d keep their order inside the reversed b..e
}

// Thai line breaks ------------------------------------------------------------------------------------------------

TEST(ThaiBreak, SentencesBreakBetweenTheirWords) {
    const struct {
        std::string text;
        std::vector<std::string> words;
    } cases[] = {
        {"ภาษาไทยง่ายนิดเดียว", {"ภาษา", "ไทย", "ง่าย", "นิดเดียว"}},
        {"แน่ใจนะว่าจะออกจากเกม?", {"แน่ใจ", "นะ", "ว่า", "จะ", "ออก", "จาก", "เกม?"}},
        {"เล่นอีกครั้ง", {"เล่น", "อีก", "ครั้ง"}},
        {"ไทย123", {"ไทย123"}},   // no break between Thai and digits
        {"ABC%d", {"ABC%d"}},     // nor inside Latin text
        {"กขคงจฉชซ", {"กขคงจฉชซ"}}, // no word the dictionary knows
    };
    for (const auto& c : cases) {
        std::vector<std::string> words;
        size_t from = 0;
        for (size_t at : thaiWordBreaks(c.text)) {
            words.push_back(c.text.substr(from, at - from));
            from = at;
        }
        words.push_back(c.text.substr(from));
        EXPECT_EQ(words, c.words) << c.text;
    }
}

TEST(ThaiBreak, LinesWrapAtWordsAndFallBackToLetters) {
    const struct {
        std::string text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"แน่ใจนะว่าจะออกจากเกม?", 8, {"แน่ใจนะ", "ว่าจะออก", "จากเกม?"}},
        {"คะแนน %d แต้ม", 8, {"คะแนน %d", "แต้ม"}},
        // No dictionary word: between letters, a vowel or tone mark staying on its letter.
        {"กขคงจฉชซ", 3, {"กขค", "งจฉ", "ชซ"}},
        {"กี่กี่กี่", 4, {"กี่", "กี่", "กี่"}},
        {"ฆำฆำฆำ", 3, {"ฆำ", "ฆำ", "ฆำ"}}, // SARA AM is spacing but belongs to its letter too
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = wrapText(c.text, c.width, false, charWidth);
        EXPECT_EQ(lines, c.lines) << c.text;
        for (const std::string& line : lines) {
            size_t i = 0;
            EXPECT_FALSE(isCombiningMark(nextCodePoint(line, i))) << "a line starts with a mark: " << line;
        }
    }
}

// Laid out and drawn ----------------------------------------------------------------------------------------------

class TextLayoutTest : public test::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        chain_ = std::make_unique<FontChain>(FontChain::withFallbacks(kBold, 24));
        const int arabic = chain_->fontFor(U'\u0627');
        if (!TTF_GlyphIsProvided32(chain_->fontAt(arabic), U'\u0627')) GTEST_SKIP() << "no Arabic font (fonts-noto-core)";
    }
    SDL_Surface* draw(const std::string& text, TextStyle style = {}, float wrapWidth = 0) {
        return renderText(*chain_, nullptr, layoutText(*chain_, text, wrapWidth), style);
    }
    std::unique_ptr<FontChain> chain_;
};

TEST_F(TextLayoutTest, AFallbackIsOpenedAtAChainsSizeOnlyWhenATextUsesIt) {
    FontCache& cache = FontCache::instance();
    const size_t before = cache.openCount();
    for (int size = 41; size <= 50; ++size) { // sizes no other text here uses, as a fitted label tries them
        const FontChain chain = FontChain::withFallbacks(kBold, size);
        EXPECT_GT(chain.measure("Best 12.345"), 0);
    }
    EXPECT_LE(cache.openCount() - before, 10 + chain_->size())
        << "the primary at each size, and at most one face per fallback file to ask which characters it has";

    const FontChain chain = FontChain::withFallbacks(kBold, 51);
    const size_t beforeCjk = cache.openCount();
    EXPECT_GT(chain.measure("最佳 12"), 0);
    EXPECT_EQ(cache.openCount(), beforeCjk + 1) << "the CJK fallback, at the chain's size";
}

TEST_F(TextLayoutTest, RunsOfEachFontAndDirectionInVisualOrder) {
    const std::string text = kLevel + " 12";
    const std::vector<TextLine> lines = layoutText(*chain_, text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].rightToLeft);
    ASSERT_EQ(lines[0].runs.size(), 2u);
    const FontChain::Run& digits = lines[0].runs[0];
    const FontChain::Run& word = lines[0].runs[1];
    EXPECT_EQ(text.substr(digits.begin, digits.end - digits.begin), "12");
    EXPECT_EQ(digits.level, 2);
    EXPECT_EQ(text.substr(word.begin, word.end - word.begin), kLevel + " ");
    EXPECT_EQ(word.level, 1);
    EXPECT_NE(word.font, digits.font); // the Arabic font draws the word, the primary the digits
}

TEST_F(TextLayoutTest, TheNumberOfAnArabicLineIsDrawnAtItsLeft) {
    SDL_Surface* line = draw(kLevel + " 12");
    SDL_Surface* number = draw("12");
    SDL_Surface* word = draw(kLevel);
    ASSERT_TRUE(line && number && word);
    // The left end of the line is the number's picture; the right end holds the word.
    EXPECT_NEAR(inkInColumns(line, 0, number->w), inkInColumns(number, 0, number->w), 6);
    EXPECT_NEAR(inkInColumns(line, line->w - word->w, line->w), inkInColumns(word, 0, word->w), 12);
    SDL_FreeSurface(word);
    SDL_FreeSurface(number);
    SDL_FreeSurface(line);
}

// The sign-in message of the Arabic table in the popup's box (440 pixels, 30-pixel fallback fonts): a Latin
// name inside a paragraph that wraps. Its picture is left in the build folder (l10n_screens/) to be looked at.
TEST_F(TextLayoutTest, AWrappedArabicParagraphStartsEachLineAtTheRight) {
    const std::string message = "تعذّر تسجيل الدخول إلى خدمات ألعاب Google. هل تريد إيقاف تسجيل الدخول التلقائي؟";
    const std::string opening = "تعذّر";
    FontChain chain = FontChain::withFallbacks("", 30);
    const std::vector<TextLine> lines = layoutText(chain, message, 440);
    ASSERT_GE(lines.size(), 2u);
    for (const TextLine& line : lines) EXPECT_TRUE(line.rightToLeft) << line.text;
    // The paragraph's first word is the rightmost run of the first line.
    const FontChain::Run& rightmost = lines[0].runs.back();
    EXPECT_EQ(lines[0].text.substr(rightmost.begin, opening.size()), opening);

    TextStyle style; // Left: where lines start, the right side for Arabic
    style.boxWidth = 440;
    SDL_Surface* box = renderText(chain, nullptr, lines, style);
    ASSERT_NE(box, nullptr);
    const int band = box->h / static_cast<int>(lines.size());
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        SDL_Rect rect{0, i * band, box->w, band};
        SDL_Surface* row = SDL_CreateRGBSurfaceWithFormat(0, box->w, band, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_SetSurfaceBlendMode(box, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(box, &rect, row, nullptr);
        EXPECT_GE(inkColumns(row).second, 435) << "line " << i << " ends at the right edge";
        SDL_FreeSurface(row);
    }
    style.hAlign = TextHAlignment::Right;
    SDL_Surface* right = renderText(chain, nullptr, lines, style);
    ASSERT_NE(right, nullptr);
    EXPECT_LE(inkColumns(right).first, 3) << "Right is where Arabic lines end";

    const std::filesystem::path out = std::filesystem::path(MAROVEL_BIN_DIR).parent_path() / "l10n_screens";
    std::filesystem::create_directories(out);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, box->w + 40, box->h + 40, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(picture, nullptr, SDL_MapRGBA(picture->format, 40, 40, 60, 255));
    SDL_Rect at{20, 20, box->w, box->h};
    SDL_SetSurfaceBlendMode(box, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(box, nullptr, picture, &at);
    EXPECT_EQ(IMG_SavePNG(picture, (out / "ar_wrapped_message.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(picture);
    SDL_FreeSurface(right);
    SDL_FreeSurface(box);
}

TEST_F(TextLayoutTest, AHugeArabicLineIsClippedAtItsStartOnTheRight) {
    std::string words;
    while (words.size() < (1u << 18)) words += kHello + " ";
    SDL_Surface* huge = draw(words);
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->w, kMaxTextSide);
    EXPECT_GT(inkInColumns(huge, kMaxTextSide - 100, kMaxTextSide), 100);
    EXPECT_GT(inkInColumns(huge, 0, 100), 100);
    SDL_FreeSurface(huge);
}
