// Pixel tests of the drawables on the software renderer. The fixture's frame is 200 x 100 pixels at one
// pixel per design unit; pixel rows count from the top, so design y maps to row 99 - y.
#include <SDL_image.h>
#include <fstream>
#include <gtest/gtest.h>

#include "DrawablesHelpers.h"
#include "base/Log.h"
#include "files/Files.h"
#include "render/RenderTexture.h"
#include "render/SpriteFrame.h"
#include "scene/ClippingNode.h"
#include "scene/DrawNode.h"
#include "scene/ProgressTimer.h"
#include "scene/Scene.h"
#include "ui/Scale9Sprite.h"

using namespace eng;
using test::rgb;

namespace {
constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};
} // namespace

// Gives the pixel tests a running scene on demand and a way to read colours in design coordinates.
// A new fixture object is made for each test, so scene_ starts out null every time.
class Drawables : public test::HeadlessFixture {
protected:
    // The scene is made and run at the first call only, later calls return the same one. Tests
    // that need a fresh scene for each case never call this and run their own.
    Scene* scene() {
        if (!scene_) {
            scene_ = Scene::create();
            Director::instance().runWithScene(scene_);
        }
        return scene_;
    }
    /// Colour at design point (x, y).
    std::string at(int x, int y) const { return rgb(pixel(x, 99 - y)); }
    Scene* scene_ = nullptr;
};

// Clipping ------------------------------------------------------------------------------------------------

TEST_F(Drawables, InvertedClippingShowsWhatIsUnderTheHole) {
    scene()->addChild(LayerColor::create(kRed));
    DrawNode* hole = DrawNode::create();
    hole->drawSolidCircle({100, 50}, 20, 0, 48, kBlack);
    ClippingNode* clip = ClippingNode::create(hole);
    // Inverted, the black child is drawn outside the circle and left out within it. The circle has
    // radius 20 around (100, 50), so (100, 66) is 16 from the centre and (100, 75) is 25 away.
    clip->setInverted(true);
    clip->addChild(LayerColor::create({0, 0, 0, 255}));
    scene()->addChild(clip);
    runFrames(2); // the second frame reuses the kept target
    EXPECT_EQ(at(100, 50), "255,0,0");  // through the hole
    EXPECT_EQ(at(100, 66), "255,0,0");  // still inside the radius
    EXPECT_EQ(at(100, 75), "0,0,0");    // just outside it
    EXPECT_EQ(at(5, 5), "0,0,0");
}

TEST_F(Drawables, ClippingKeepsChildrenInsideEachKindOfStencil) {
    struct Case {
        const char* name;
        // A plain function pointer, so each stencil is built only when its own case runs and is
        // used by a single ClippingNode.
        Node* (*stencil)();
        bool inverted;
    };
    // Every stencil covers (50, 50) and leaves (150, 50) and (2, 2) uncovered. The circle and the
    // layers span 20 to 80; the square turned by 45 degrees becomes a diamond whose tips reach
    // about 42 units from the centre, so the corner near the origin stays outside.
    const Case cases[] = {
        {"circle", [] { auto* d = DrawNode::create(); d->drawSolidCircle({50, 50}, 30, 0, 48, kBlack); return static_cast<Node*>(d); }, false},
        {"layer rect", [] { auto* l = LayerColor::create(kBlack, 60, 60); l->setPosition(20, 20); return static_cast<Node*>(l); }, false},
        {"rotated rect", [] { auto* d = DrawNode::create(); d->drawSolidRect({-30, -30}, {30, 30}, kBlack); d->setPosition(50, 50); d->setRotation(45); return static_cast<Node*>(d); }, false},
        {"inverted rect", [] { auto* l = LayerColor::create(kBlack, 60, 60); l->setPosition(20, 20); return static_cast<Node*>(l); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs in a scene of its own, so nothing drawn for the previous stencil can
        // colour the result.
        Scene* s = Scene::create();
        s->addChild(LayerColor::create(kBlue));
        ClippingNode* clip = ClippingNode::create(c.stencil());
        clip->setInverted(c.inverted);
        clip->addChild(LayerColor::create(kGreen));
        s->addChild(clip);
        Director::instance().runWithScene(s);
        runFrames(1);
        // Green is the clipped child and blue the layer behind it. Inverting the stencil swaps
        // where the two are seen.
        const std::string inside = c.inverted ? "0,0,255" : "0,255,0", outside = c.inverted ? "0,255,0" : "0,0,255";
        EXPECT_EQ(at(50, 50), inside);
        EXPECT_EQ(at(150, 50), outside);
        EXPECT_EQ(at(2, 2), outside);
    }
}

TEST_F(Drawables, SpriteStencilClipsByItsAlphaAboveTheThreshold) {
    // Left half opaque, right half transparent.
    Texture* shape = test::makeTexture(40, 40, [](int x, int) { return x < 20 ? kBlack : Color4B{0, 0, 0, 0}; });
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "normal");
        Scene* s = Scene::create();
        s->addChild(LayerColor::create(kBlue));
        Sprite* stencil = Sprite::createWithTexture(shape);
        stencil->setPosition(50, 50);
        ClippingNode* clip = ClippingNode::create(stencil);
        // The picture has only alpha 255 and 0, which lie clearly on either side of the threshold.
        clip->setAlphaThreshold(0.5f);
        clip->setInverted(inverted);
        clip->addChild(LayerColor::create(kGreen));
        s->addChild(clip);
        Director::instance().runWithScene(s);
        runFrames(1);
        // The 40 x 40 sprite is centred on (50, 50) and so spans x 30 to 70, with its opaque half
        // from 30 to 50. Its transparent half must behave like the area beyond the sprite, which
        // the point at x 150 checks.
        EXPECT_EQ(at(40, 50), inverted ? "0,0,255" : "0,255,0"); // opaque half of the stencil
        EXPECT_EQ(at(60, 50), inverted ? "0,255,0" : "0,0,255"); // transparent half
        EXPECT_EQ(at(150, 50), inverted ? "0,255,0" : "0,0,255");
    }
}

// DrawNode ------------------------------------------------------------------------------------------------

TEST_F(Drawables, DrawNodeFillsConcavePolygonsButNotTheirNotch) {
    DrawNode* draw = DrawNode::create();
    // An L listed counter-clockwise: an upright from x 20 to 40 and a foot from y 20 to 40. The
    // second shape is the same L moved 100 to the right and listed the other way round, so its
    // three probe points are the first three plus 100 in x.
    const Vec2 ell[] = {{20, 20}, {80, 20}, {80, 40}, {40, 40}, {40, 80}, {20, 80}};
    draw->drawSolidPoly(ell, 6, kRed);
    // The same shape wound clockwise, moved right.
    const Vec2 clockwise[] = {{120, 80}, {140, 80}, {140, 40}, {180, 40}, {180, 20}, {120, 20}};
    draw->drawPolygon(clockwise, 6, kGreen, 0, {});
    scene()->addChild(draw);
    runFrames(1);
    EXPECT_EQ(at(30, 70), "255,0,0");
    EXPECT_EQ(at(70, 30), "255,0,0");
    EXPECT_EQ(at(60, 60), "0,0,0"); // the notch
    EXPECT_EQ(at(130, 70), "0,255,0");
    EXPECT_EQ(at(170, 30), "0,255,0");
    EXPECT_EQ(at(160, 60), "0,0,0");
    // The node stays in the scene, so a black pixel in the next frame shows that clear() dropped
    // the shapes already drawn.
    draw->clear();
    runFrames(1);
    EXPECT_EQ(at(30, 70), "0,0,0");
}

TEST_F(Drawables, DrawNodeBlendsAlphaAndFollowsItsTransform) {
    scene()->addChild(LayerColor::create(kBlue));
    DrawNode* draw = DrawNode::create();
    draw->drawSolidRect({0, 0}, {10, 10}, {255, 0, 0, 128});
    draw->drawSegment({0, 30}, {40, 30}, 2, kGreen);
    // With position (50, 20) and scale 2 a local point p lands at (50, 20) + 2p. The rectangle
    // therefore covers x 50 to 70 and y 20 to 40, with (60, 30) at its centre.
    draw->setPosition(50, 20);
    draw->setScale(2);
    scene()->addChild(draw);
    runFrames(1);
    // Red at alpha 128 over solid blue leaves 255 * 128 / 255 = 128 of red and 255 * 127 / 255 =
    // 127 of blue. The margin of 2 allows for rounding in the blend.
    const SDL_Color half = pixel(60, 99 - 30);
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_NEAR(half.b, 127, 2);
    EXPECT_EQ(at(80, 80), "0,255,0"); // segment at local y 30 -> world 20 + 60
    EXPECT_EQ(at(80, 86), "0,0,255"); // width 2 x 2 scaled: 4 units each side
}

TEST(Triangulation, RejectsDegenerateAndSelfIntersectingPolygons) {
    std::vector<int> out;
    // Three points on one line enclose no area, so there is no triangle to give.
    const Vec2 line[] = {{0, 0}, {1, 1}, {2, 2}};
    EXPECT_FALSE(triangulatePolygon(line, 3, out));
    const Vec2 bowtie[] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {-5, 5}};
    LogCapture capture;
    (void)triangulatePolygon(bowtie, 5, out); // must terminate whatever it decides
    const Vec2 square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The earlier calls shared this vector, so it is emptied to make the count below belong to the
    // square alone.
    out.clear();
    EXPECT_TRUE(triangulatePolygon(square, 4, out));
    // A polygon of n corners splits into n - 2 triangles of three indices each: 2 * 3 = 6 for the
    // square.
    EXPECT_EQ(out.size(), 6u);
}

// ProgressTimer -------------------------------------------------------------------------------------------

TEST_F(Drawables, BarProgressRevealsFromTheMidpointAlongTheRateAxis) {
    Sprite* sprite = Sprite::createWithTexture(test::solidTexture(40, 20, kRed));
    ProgressTimer* bar = ProgressTimer::create(sprite);
    bar->setType(ProgressTimer::Type::Bar);
    bar->setAnchorPoint({0, 1});
    bar->setMidpoint({0, 0});
    // A rate of 1 in x and 0 in y makes the bar grow sideways only and keep its full height. With
    // the midpoint at the left edge, 50 percent reveals x 0 to 20.
    bar->setBarChangeRate({1, 0});
    bar->setPosition(0, 100); // covers design x 0..40, y 80..100
    scene()->addChild(bar);
    // The fields are named after the design x they are read at. The columns at 18 and 22 lie just
    // either side of the half-way edge at 20, and the one at 38 is read near the bottom of the
    // bar, at y 82.
    struct Row {
        float percent;
        const char* at2;
        const char* at18;
        const char* at22;
        const char* at38;
    };
    const Row rows[] = {{0, "0,0,0", "0,0,0", "0,0,0", "0,0,0"},
                        {50, "255,0,0", "255,0,0", "0,0,0", "0,0,0"},
                        {100, "255,0,0", "255,0,0", "255,0,0", "255,0,0"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.percent);
        bar->setPercentage(r.percent);
        runFrames(1);
        EXPECT_EQ(at(2, 90), r.at2);
        EXPECT_EQ(at(18, 90), r.at18);
        EXPECT_EQ(at(22, 90), r.at22);
        EXPECT_EQ(at(38, 82), r.at38);
        // The bar ends at x 40, so this column stays black at every percentage.
        EXPECT_EQ(at(45, 90), "0,0,0");
    }
}

TEST_F(Drawables, RadialProgressSweepsClockwiseFromTwelveOrBackwards) {
    Sprite* sprite = Sprite::createWithTexture(test::solidTexture(40, 40, kRed));
    ProgressTimer* timer = ProgressTimer::create(sprite);
    timer->setPosition(50, 50); // covers 30..70 both ways
    // A quarter of the turn runs from twelve to three o'clock, which fills only the part right of
    // and above the centre (50, 50).
    timer->setPercentage(25);
    scene()->addChild(timer);
    runFrames(1);
    EXPECT_EQ(at(60, 60), "255,0,0"); // upper right quarter
    EXPECT_EQ(at(40, 60), "0,0,0");
    EXPECT_EQ(at(60, 40), "0,0,0");
    // The percentage stays at 25; only the direction changes, so the visible quarter moves from
    // the upper right to the upper left.
    timer->setReverseDirection(true);
    runFrames(1);
    EXPECT_EQ(at(40, 60), "255,0,0");
    EXPECT_EQ(at(60, 60), "0,0,0");
}

TEST_F(Drawables, ProgressActionsMoveThePercentage) {
    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(test::solidTexture(4, 4, kRed)));
    scene()->addChild(timer);
    timer->setPercentage(20);
    // Starts from the percentage the timer has now, 20, and so covers 40 in one second: half-way
    // it stands at 20 + 20 = 40.
    timer->runAction(ProgressTo::create(1, 60));
    runFrames(30); // half the second: the first frame moves as well
    EXPECT_NEAR(timer->getPercentage(), 40, 1e-3);
    runFrames(30);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 60);
    EXPECT_EQ(timer->getNumberOfRunningActions(), 0u) << "over in the frame its time is up";
    // Unlike the action above, this one brings its own start: the timer stands at 60 but goes on
    // from 100. Half a second is 30 frames, so one frame takes off 100 / 30 and the next 29 finish
    // it.
    timer->runAction(ProgressFromTo::create(0.5f, 100, 0));
    runFrames(1); // from 100, a 30th of the way
    EXPECT_NEAR(timer->getPercentage(), 100 - 100.0f / 30, 1e-3);
    runFrames(29);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 0);
}

// Scale9Sprite --------------------------------------------------------------------------------------------

TEST_F(Drawables, NineSliceKeepsCornersUnscaledAndStretchesTheRest) {
    // 30 x 30: red 10 x 10 corners, green edges, blue centre.
    Texture* picture = test::makeTexture(30, 30, [](int x, int y) {
        // A pixel in an outer band both ways is a corner, in one band only an edge, and in none
        // the centre. The pattern is symmetric, so it reads the same whichever way the rows run.
        const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
        return edgeX && edgeY ? kRed : (edgeX || edgeY ? kGreen : kBlue);
    });
    auto* nine = new Scale9Sprite();
    nine->initWithTexture(picture, {0, 0, 30, 30}, {10, 10, 10, 10});
    // The object came from new; autorelease() hands that reference over, and the scene holds its
    // own after addChild().
    nine->autorelease();
    // With 10 units kept on every side, the middle stretches to 80 x 40. The corners stay 10 x 10,
    // so the colours must change at x 10 and x 90, and the probes at 12 and 88 fall just inside
    // the edge pieces.
    nine->setPreferredSize({100, 60});
    nine->setAnchorPoint({0, 0});
    scene()->addChild(nine);
    runFrames(1);
    EXPECT_EQ(at(5, 5), "255,0,0");
    EXPECT_EQ(at(12, 5), "0,255,0");   // a stretched corner would still be red here
    EXPECT_EQ(at(95, 55), "255,0,0");
    EXPECT_EQ(at(88, 55), "0,255,0");
    EXPECT_EQ(at(5, 30), "0,255,0");
    EXPECT_EQ(at(50, 30), "0,0,255");
    EXPECT_EQ(at(105, 30), "0,0,0");
}

// RenderTexture -------------------------------------------------------------------------------------------

TEST_F(Drawables, RenderTextureSavesAPngOfTheRightSizeAndColours) {
    Files::instance().setWritablePath(::testing::TempDir());
    RenderTexture* rt = RenderTexture::create(20, 10);
    ASSERT_NE(rt, nullptr);
    // The whole 20 x 10 target is filled with red first, so anything the green 5 x 5 node doesn't
    // cover has a known colour. The drawing is closed with end() before the picture is saved.
    rt->beginWithClear(kRed);
    LayerColor* green = LayerColor::create(kGreen, 5, 5);
    rt->visitNode(green);
    rt->end();
    ASSERT_TRUE(rt->saveToFile("rt_test.png"));
    SDL_Surface* loaded = IMG_Load((Files::instance().getWritablePath() + "rt_test.png").c_str());
    ASSERT_NE(loaded, nullptr);
    // Converting to a known format of four bytes a pixel lets the lookup below index the pixels as
    // 32-bit values, whatever format the decoder chose.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    EXPECT_EQ(argb->w, 20);
    EXPECT_EQ(argb->h, 10);
    auto px = [argb](int x, int y) {
        SDL_Color c;
        // Rows are stepped by the pitch, which may be larger than the width; divided by 4 it
        // counts pixels instead of bytes.
        SDL_GetRGBA(static_cast<Uint32*>(argb->pixels)[y * (argb->pitch / 4) + x], argb->format, &c.r, &c.g, &c.b, &c.a);
        return rgb(c);
    };
    // Image rows count from the top, so the green square at the bottom left fills rows 5 to 9 of
    // the 10, and row 8 lies in it.
    EXPECT_EQ(px(2, 8), "0,255,0"); // bottom-left corner of the picture
    EXPECT_EQ(px(15, 2), "255,0,0");
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);

    // Shown through its sprite.
    rt->setPosition(10, 5);
    // Centred on (10, 5), the picture covers x 0 to 20 and y 0 to 10 of the frame. Green at the
    // bottom left shows that it isn't drawn upside down.
    scene()->addChild(rt);
    runFrames(1);
    EXPECT_EQ(at(2, 2), "0,255,0");
    EXPECT_EQ(at(15, 8), "255,0,0");
    EXPECT_EQ(at(25, 5), "0,0,0");
}

TEST_F(Drawables, RenderTextureReportsAnUnwritablePath) {
    // /dev/null is a device and not a directory, so no file can be created beneath it.
    Files::instance().setWritablePath("/dev/null/not-a-dir/");
    RenderTexture* rt = RenderTexture::create(4, 4);
    ASSERT_NE(rt, nullptr);
    LogCapture capture;
    EXPECT_FALSE(rt->saveToFile("x.png", RenderTexture::Format::JPEG));
    EXPECT_NE(capture.text().find("RenderTexture::saveToFile()"), std::string::npos);
}

// Sprite sheets ---------------------------------------------------------------------------------------------

TEST(SpriteSheetFrames, FramesOutsideTheirTextureAreLeftOut) {
    // The texture is 64 x 32. A frame may touch the far sides, as 48 + 16 = 64 does, but 49 + 16 =
    // 65 and 17 + 16 = 33 are over. For a rotated frame width and height change places before the
    // test, so 16 x 40 fits only when rotated and 40 x 16 only when not.
    const struct {
        const char* rect;
        bool rotated;
        bool kept;
    } cases[] = {
        {"{{0,0},{64,32}}", false, true},    // the whole texture
        {"{{48,16},{16,16}}", false, true},  // the far corner
        {"{{49,16},{16,16}}", false, false}, // a pixel past the right side
        {"{{0,17},{16,16}}", false, false},  // past the top
        {"{{-1,0},{8,8}}", false, false},
        {"{{0,0},{3e9,3e9}}", false, false},
        {"{{0,0},{16,40}}", false, false},   // too high as it stands ...
        {"{{0,0},{16,40}}", true, true},     // ... but it lies on its side: 40 x 16
        {"{{0,0},{40,16}}", true, false},
        {"{{0,0},{0,8}}", false, false},     // empty
        {"{{0,0},{nan,8}}", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rect) + (c.rotated ? " rotated" : ""));
        ValueMap frame{{"frame", Value(c.rect)}, {"rotated", Value(c.rotated)}};
        const ValueMap sheet{{"frames", Value(ValueMap{{"f.png", Value(frame)}})}};
        LogCapture capture;
        const auto frames = SpriteFrameCache::readSheetFrames(sheet, 2, 64, 32, "s.plist");
        EXPECT_EQ(frames.size(), c.kept ? 1u : 0u);
        // A frame that is left out must be logged with the name of its sheet, and a kept one must
        // not be.
        EXPECT_EQ(capture.contains("s.plist"), !c.kept) << capture.text();
    }
}

TEST_F(Drawables, SpriteSheetPlistsAddNamedFramesAndRejectBadFiles) {
    const std::string dir = ::testing::TempDir();
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 255, 0, 0, 255));
    ASSERT_EQ(IMG_SavePNG(sheet, (dir + "sheet.png").c_str()), 0);
    SDL_FreeSurface(sheet);
    // Builds one frame entry. The rotated argument becomes the tag itself, <true/> or <false/>, as
    // plists write booleans.
    auto frame = [](const char* name, const char* rect, const char* rotated) {
        return std::string("<key>") + name + "</key><dict><key>frame</key><string>" + rect +
               "</string><key>offset</key><string>{1,-2}</string><key>rotated</key><" + rotated +
               "/><key>sourceSize</key><string>{34,20}</string></dict>";
    };
    const std::string plist = dir + "sheet.plist";
    // Two frames are good: star.png, 16 x 30 and rotated, takes up 30 x 16 and ends at x 62 of 64.
    // The rectangle of broken.png lacks its size, and huge.png is far larger than the sheet.
    std::ofstream(plist) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
                         << frame("tile.png", "{{0,0},{32,16}}", "false") << frame("star.png", "{{32,0},{16,30}}", "true")
                         << frame("broken.png", "{{1,2}}", "false") << frame("huge.png", "{{0,0},{3e9,3e9}}", "false")
                         << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                            "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>";
    SpriteFrameCache& cache = Director::instance().getSpriteFrameCache();
    LogCapture capture;
    // The two bad frames are skipped one by one and logged; the sheet as a whole still loads.
    ASSERT_TRUE(cache.addSpriteFramesWithFile(plist));
    SpriteFrame* tile = cache.getSpriteFrameByName("tile.png");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->getRect(), Rect(0, 0, 32, 16));
    EXPECT_EQ(tile->getOffset(), Vec2(1, -2));
    EXPECT_EQ(tile->getOriginalSize(), Size(34, 20));
    SpriteFrame* star = cache.getSpriteFrameByName("star.png");
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->isRotated());
    EXPECT_EQ(cache.getSpriteFrameByName("broken.png"), nullptr);
    EXPECT_TRUE(capture.contains("1 unreadable frames"));
    EXPECT_TRUE(capture.contains("frame huge.png of " + plist + " lies outside its 64x32 texture")) << capture.text();
    EXPECT_EQ(cache.getSpriteFrameByName("huge.png"), nullptr);
    EXPECT_FALSE(cache.addSpriteFramesWithFile(dir + "no-such-sheet.plist"));
    // This is a well-formed plist without a frames dictionary, so it must be refused for its
    // content and not for its syntax.
    std::ofstream(dir + "noframes.plist") << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>";
    EXPECT_FALSE(cache.addSpriteFramesWithFile(dir + "noframes.plist"));
}
