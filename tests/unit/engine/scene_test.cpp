/*
 * Covers the node tree: drawing order, coordinate conversion, opacity, pixel edges, removal while
 * entering, and scheduled callbacks. Some tests only build nodes and read values back. The others
 * hand a scene to the Director first, then run frames and look at pixels or counters. Node
 * positions count y upwards, pixel() counts it from the top.
 */
#include <gtest/gtest.h>

#include "HeadlessFixture.h"
#include "base/Scheduler.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

using namespace eng;

class SceneGraph : public test::HeadlessFixture {};

TEST_F(SceneGraph, ChildrenDrawInZOrderThenArrival) {
    Node* parent = Node::create();
    Node* late = Node::create();
    Node* early = Node::create();
    Node* back = Node::create();
    Node* front = Node::create();
    parent->addChild(early, 1, 10);
    parent->addChild(front, 5, 11);
    parent->addChild(late, 1, 12);
    parent->addChild(back, -3, 13);
    std::vector<int> tags;
    for (auto& c : parent->getChildren()) tags.push_back(c->getTag());
    // Sorted by z first (-3, 1, 1, 5); tags 10 and 12 share z 1 and keep the order in which they
    // were added.
    EXPECT_EQ(tags, (std::vector<int>{13, 10, 12, 11}));
    parent->reorderChild(early, 1); // reordering counts as a new arrival
    tags.clear();
    for (auto& c : parent->getChildren()) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int>{13, 12, 10, 11}));
}

TEST_F(SceneGraph, TransformsConvertBetweenSpaces) {
    Node* board = Node::create();
    board->setContentSize({100, 50});
    board->setAnchorPoint({0.5f, 0.5f});
    board->setPosition(100, 50);
    board->setRotation(180);
    Node* tile = Node::create();
    tile->setContentSize({10, 10});
    tile->setPosition(0, 0);
    board->addChild(tile);
    // A board turned about its centre maps its bottom-left corner to the top-right.
    Vec2 world = tile->convertToWorldSpace({0, 0});
    // The anchor, (50, 25) inside the board, sits at (100, 50). The corner lies (-50, -25) from
    // it, which half a turn makes (50, 25), giving (150, 75).
    EXPECT_NEAR(world.x, 150, 1e-3);
    EXPECT_NEAR(world.y, 75, 1e-3);
    Vec2 back = tile->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
    Rect box = tile->getWorldBoundingBox();
    // The turned tile extends left and down from (150, 75), so it spans x 140 to 150 and y 65 to
    // 75.
    EXPECT_NEAR(box.getMinX(), 140, 1e-3);
    EXPECT_NEAR(box.getMaxY(), 75, 1e-3);
}

TEST_F(SceneGraph, OpacityCascadesOnlyWhereEnabled) {
    Node* group = Node::create();
    Node* child = Node::create();
    group->addChild(child);
    group->setOpacity(128);
    child->setOpacity(200);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    group->setCascadeOpacityEnabled(true);
    // 200 * 128 / 255 is 100.4, stored as 100. Switching the cascade on must update a child whose
    // opacity was set earlier.
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
}

TEST_F(SceneGraph, DrawsLayersWithCascadedOpacity) {
    Scene* scene = Scene::create();
    LayerColor* red = LayerColor::create({255, 0, 0, 255}, 100, 100);
    Node* fade = Node::create();
    fade->setCascadeOpacityEnabled(true);
    fade->setOpacity(0);
    LayerColor* hidden = LayerColor::create({0, 255, 0, 255}, 50, 50);
    fade->addChild(hidden);
    scene->addChild(red);
    scene->addChild(fade);
    Director::instance().runWithScene(scene);
    runFrames(1);
    SDL_Color inside = pixel(10, 90); // y counted from the top: bottom-left area
    EXPECT_EQ(inside.r, 255);
    // The green layer is added after the red one and would cover this pixel if its parent's zero
    // opacity did not reach it.
    EXPECT_EQ(inside.g, 0);
    SDL_Color outside = pixel(150, 50);
    EXPECT_EQ(outside.r, 0);
    fade->setOpacity(255);
    runFrames(1);
    EXPECT_EQ(pixel(10, 90).g, 255);
}

TEST_F(SceneGraph, TilesOfAnyWidthLeaveNoSeams) {
    // Seven tiles across 200 pixels: fractional edges must still meet on whole pixels.
    Scene* scene = Scene::create();
    // About 28.57 pixels. The first edge rounds to 29, so a tile cut to 28 pixels would leave
    // column 28 dark; neighbours must round the same shared edge.
    const float width = 200.0f / 7;
    for (int i = 0; i < 7; ++i) {
        LayerColor* tile = LayerColor::create({255, 255, 255, 255}, width, 100);
        tile->setPosition(i * width, 0);
        scene->addChild(tile);
    }
    Director::instance().runWithScene(scene);
    runFrames(1);
    for (int x = 0; x < 200; ++x) EXPECT_EQ(pixel(x, 50).r, 255) << "seam at x=" << x;
}

TEST_F(SceneGraph, RemovingASiblingDuringEnterIsSafe) {
    struct Remover : Node {
        Node* victim = nullptr;
        void onEnter() override {
            Node::onEnter();
            if (victim) victim->removeFromParent();
        }
    };
    Scene* scene = Scene::create();
    auto* remover = new Remover();
    remover->autorelease();
    Node* victim = Node::create();
    remover->victim = victim;
    // The remover goes in first so that it enters first, while the victim is still ahead in the
    // scene's walk over its children.
    scene->addChild(remover);
    scene->addChild(victim);
    Director::instance().runWithScene(scene);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_TRUE(remover->isRunning());
}

TEST_F(SceneGraph, PausedNodeKeepsItsCallbacksUntilResumed) {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    int calls = 0;
    scene->schedule([&](float) { ++calls; }, 0, "tick");
    runFrames(2);
    EXPECT_EQ(calls, 2);
    scene->pause();
    runFrames(3);
    EXPECT_EQ(calls, 2);
    scene->resume();
    runFrames(1);
    // Three, not six: the frames that passed during the pause are not made up for.
    EXPECT_EQ(calls, 3);
}
