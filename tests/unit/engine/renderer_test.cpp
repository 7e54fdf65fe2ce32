// The renderer on the software back end: pictures big enough to overflow its triangle blitter, drawables it
// would refuse, and quarter turns that must stay on whole pixels.
#include <gtest/gtest.h>

#include "DrawablesHelpers.h"
#include "base/Log.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

using namespace eng;
using test::rgb;

namespace {

constexpr Color4B kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

int countOf(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

} // namespace

class RendererTest : public test::HeadlessFixture {
protected:
    /// A quad of `texture` with uv (0,0)..(u1,1) over a rectangle in design units (one per pixel, y up).
    void quad(Texture* texture, float x, float y, float w, float h, float u1, Color4B color) {
        const RenderVertex v[4] = {{{x, y}, {0, 1}, color}, {{x + w, y}, {u1, 1}, color},
                                   {{x + w, y + h}, {u1, 0}, color}, {{x, y + h}, {0, 0}, color}};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        renderer_->drawTriangles(texture, v, 4, indices, 6);
    }
};

TEST_F(RendererTest, AHugeStretchedPictureIsDrawnWholeOnATallFrame) {
    // A 576-pixel picture over 740 x 1316 pixels overflowed the software blitter's arithmetic and crashed.
    TearDown();
    startHeadless(1080, 1920, 1080);
    Texture* texture = test::solidTexture(576, 576, kWhite);
    renderer_->beginFrame({0, 0, 0, 255});
    quad(texture, 170, 302, 740, 1316, 1, {193, 40, 112, 255});
    renderer_->endFrame();
    for (auto [x, y] : {std::pair{172, 304}, {907, 304}, {540, 960}, {172, 1615}, {907, 1615}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(rgb(pixel(x, y)), "193,40,112");
    }
    EXPECT_EQ(rgb(pixel(160, 960)), "0,0,0");
}

TEST_F(RendererTest, ADrawableSDLWouldRefuseIsSkippedAloneAndLoggedOnce) {
    Texture* texture = test::solidTexture(8, 8, kWhite);
    LogCapture capture;
    for (int frame = 0; frame < 3; ++frame) {
        renderer_->beginFrame({0, 0, 0, 255});
        quad(texture, 0, 0, 40, 40, 1, kRed);
        quad(texture, 50, 0, 40, 40, 2.5f, kBlue); // past the picture: SDL refuses a whole batch over it
        quad(texture, 100, 0, 40, 40, 1, kRed);
        renderer_->endFrame();
    }
    EXPECT_EQ(rgb(pixel(20, 80)), "255,0,0");
    EXPECT_EQ(rgb(pixel(70, 80)), "0,0,0");
    EXPECT_EQ(rgb(pixel(120, 80)), "255,0,0");
    EXPECT_EQ(countOf(capture.text(), "texture coordinates outside [0, 1]"), 1) << capture.text();
}

TEST_F(RendererTest, QuarterTurnsAreAxisAlignedAndSnapToWholePixels) {
    for (float degrees : {90.0f, 180.0f, -90.0f, 270.0f, 540.0f}) {
        Node* node = Node::create();
        node->setRotation(degrees);
        EXPECT_TRUE(node->getNodeToParentTransform().isAxisAligned()) << degrees;
    }
    // A turned sprite at a fractional position: every pixel is the sprite's or the background's colour.
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    Sprite* sprite = Sprite::createWithTexture(test::solidTexture(30, 20, kWhite));
    sprite->setPosition(60.4f, 50.3f);
    sprite->setRotation(180);
    scene->addChild(sprite);
    runFrames(1);
    for (int y = 30; y < 70; ++y)
        for (int x = 35; x < 85; ++x) {
            const std::string c = rgb(pixel(x, y));
            ASSERT_TRUE(c == "255,255,255" || c == "0,0,0") << x << "," << y << ": " << c;
        }
}

// Opaque upright solids are filled in one call per colour, upright pictures copied; order and blending stay.
TEST_F(RendererTest, FastPathsKeepOrderBlendingAndTheSnappedEdges) {
    Texture* white = test::solidTexture(4, 4, kWhite);
    Texture* disc = test::makeTexture(8, 8, [](int x, int y) {
        return (x - 3.5f) * (x - 3.5f) + (y - 3.5f) * (y - 3.5f) < 9 ? kBlue : Color4B{0, 0, 0, 0};
    });
    ASSERT_TRUE(white->isSolid());
    EXPECT_FALSE(disc->isSolid());
    AffineTransform at;
    renderer_->beginFrame({0, 0, 0, 255});
    for (int i = 0; i < 10; ++i) {
        at.tx = 10.4f * i;
        at.ty = 0.6f;
        renderer_->drawSolidQuad({9.4f, 20}, at, kRed); // edges snap to whole pixels: 10.4i .. 10.4i + 9.4
    }
    const int fills = renderer_->getDrawCallCount();
    at.tx = 0;
    at.ty = 30;
    renderer_->drawTexturedQuad(white, {0, 0, 4, 4}, {40, 20}, at, {0, 255, 0, 255}); // tinted solid picture
    renderer_->drawSolidQuad({20, 20}, at, {0, 0, 255, 128});                        // blended over it
    at.tx = 60;
    renderer_->drawTexturedQuad(disc, {0, 0, 8, 8}, {8, 8}, at, kWhite); // copied, transparent corners
    renderer_->endFrame();
    EXPECT_EQ(fills, 0) << "the fills wait for the end of their run";
    EXPECT_EQ(rgb(pixel(5, 90)), "255,0,0");
    EXPECT_EQ(rgb(pixel(9, 90)), "0,0,0") << "9.4 .. 10.4 rounds to the one-pixel gap 9 .. 10";
    EXPECT_EQ(rgb(pixel(10, 90)), "255,0,0");
    EXPECT_EQ(rgb(pixel(30, 60)), "0,255,0");
    EXPECT_EQ(rgb(pixel(10, 60)), "0,127,128");
    EXPECT_EQ(rgb(pixel(64, 66)), "0,0,255");
    EXPECT_EQ(rgb(pixel(60, 62)), "0,0,0");
}
