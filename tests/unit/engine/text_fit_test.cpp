// Labels given a box: a text that fits is drawn as it always was; a larger one shrinks, then wraps where its
// language allows, and never drops below half its size.
#include <gtest/gtest.h>

#include "HeadlessFixture.h"
#include "base/Log.h"
#include "text/Label.h"

using namespace eng;

namespace {

// The box sizes and expected line counts below depend on this face's glyph widths, so another font
// can change which cases shrink or wrap.
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Twelve three-byte characters, 36 bytes without a space, so a line break can only fall between
// two characters.
std::string twelveIdeographs() {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "\xE4\xB8\xAD";
    return text;
}

class TextFitTest : public test::HeadlessFixture {};

TEST_F(TextFitTest, ATextThatFitsIsDrawnAsWithoutABox) {
    for (const char* text : {"Play", "Tap the tiles", "\xE3\x82\x82\xE3\x81\x86\xE4\xB8\x80\xE5\x9B\x9E"}) {
        Label* plain = Label::createWithTTF(text, kBold, 30);
        Label* boxed = Label::createWithTTF(text, kBold, 30);
        // The box is taken from the unboxed label's own measured size, one unit larger each way,
        // so the text fits whatever the font's metrics are.
        boxed->setFitBox({plain->getContentSize().width + 1, plain->getContentSize().height + 1});
        EXPECT_EQ(boxed->getRenderedFontSize(), 30) << text;
        EXPECT_EQ(boxed->getContentSize(), plain->getContentSize()) << text;
        EXPECT_EQ(boxed->getStringNumLines(), 1) << text;
    }
}

TEST_F(TextFitTest, ALargerTextShrinksThenWrapsInsideItsBox) {
    const struct {
        const char* name;
        std::string text;
        Size box;
        int lines;   // expected line count
        bool shrinks; // drawn below its size
    } cases[] = {
        {"one long word shrinks", "\xD0\xA1\xD0\xB5\xD1\x80\xD0\xB4\xD1\x86\xD0\xB5\xD0\xB1\xD0\xB8\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5", {200, 60}, 1, true},
        {"a little too wide shrinks on one line", "Super Arcade", {240, 60}, 1, true},
        {"far too wide wraps at its spaces", "Tap the black tiles and never the white ones", {260, 0}, 3, false},
        {"ideographs wrap between them", twelveIdeographs(), {200, 0}, 2, false},
        {"too high shrinks", "Two\nlines", {200, 70}, 2, true},
    };
    for (const auto& c : cases) {
        Label* label = Label::createWithTTF(c.text, kBold, 40);
        label->setFitBox(c.box);
        EXPECT_LE(label->getContentSize().width, c.box.width) << c.name;
        // A box height of 0 sets no height limit here, so those cases check only the width.
        if (c.box.height > 0) {
            EXPECT_LE(label->getContentSize().height, c.box.height) << c.name;
        }
        // Compared as booleans, so a case marked false also fails if the text shrinks at all:
        // wrapping alone must be enough for it.
        EXPECT_EQ(label->getRenderedFontSize() < 40, c.shrinks) << c.name;
        EXPECT_GE(label->getRenderedFontSize(), 20) << c.name;
        // A lower bound: a case passes with more lines than its table entry, but not with fewer.
        EXPECT_GE(label->getStringNumLines(), c.lines) << c.name;
        // The requested size stays 40 even when the drawn size is smaller; the two getters must
        // not be confused.
        EXPECT_EQ(label->getFontSize(), 40) << c.name;
    }
}

TEST_F(TextFitTest, AWordTooLongForTheBoxStopsAtHalfSizeUnbrokenAndIsLoggedOnce) {
    // Must exist before the first fit, or that fit's message would be missed.
    LogCapture capture;
    Label* label = Label::createWithTTF("Supercalifragilistic", kBold, 40);
    label->setFitBox({60, 0});
    EXPECT_EQ(label->getRenderedFontSize(), 20);
    EXPECT_EQ(label->getStringNumLines(), 1) << "never cut between letters";
    label->setString("Supercalifragilistically");
    const std::string& text = capture.text();
    // Checked first because the next comparison would also hold if neither search found anything.
    EXPECT_NE(text.find("does not fit"), std::string::npos) << text;
    EXPECT_EQ(text.find("does not fit"), text.rfind("does not fit")) << text;
}

TEST_F(TextFitTest, ALabelThatWrapsByItselfShrinksRatherThanCutAWord) {
    // The box's own line width would cut this word between letters at 40 pixels.
    Label* label = Label::createWithTTF("Heartbeat", kBold, 40, {190, 0}, TextHAlignment::Center);
    // Shows that the label's own width of 190 really cuts this word, which has no space to break
    // at; otherwise the single line below would prove nothing.
    ASSERT_GT(label->getStringNumLines(), 1);
    label->setFitBox({190, 0});
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_LT(label->getRenderedFontSize(), 40);
}

TEST_F(TextFitTest, ANewTextThatFitsGoesBackToTheFullSize) {
    Label* label = Label::createWithTTF("Heartbeat Heartbeat Heartbeat", kBold, 40);
    label->setFitBox({150, 0});
    // The word alone is wider than 150 at size 40, so wrapping at spaces can't avoid shrinking.
    // Without this starting state, the return to 40 would show nothing.
    ASSERT_LT(label->getRenderedFontSize(), 40);
    label->setString("Go");
    EXPECT_EQ(label->getRenderedFontSize(), 40);
    EXPECT_EQ(label->getStringNumLines(), 1);
    // Compared with a label that never had a box, so no size left over from the earlier text goes
    // unnoticed.
    EXPECT_EQ(label->getContentSize(), Label::createWithTTF("Go", kBold, 40)->getContentSize());
}

} // namespace
