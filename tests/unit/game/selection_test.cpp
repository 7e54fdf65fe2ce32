/*
 * Checks the mode selection screen by building a page in a running scene and reading the node tree
 * it made. Tags tie the parts together: a cell carries its mode number, and the arc of its
 * sub-mode buttons carries that number plus 200. Clicks are made by calling the page's click
 * handler with a cell, not by touches. A mode without sub-modes then replaces the running scene
 * with its game, while one with sub-modes opens or folds its arc and shows or hides the touch
 * mask.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CircularMenu.h"
#include "GameFixture.h"
#include "GameSelectionLayer.h"
#include "TouchMaskLayer.h"
#include "game/BaseGameLayer.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/MenuItem.h"

using namespace eng;

class Selection : public test::GameFixture {
protected:
    // Each call puts a new scene with a new page on the director, so work on the page returned
    // last.
    GameSelectionLayer* showPage(int page) {
        Scene* scene = Scene::create();
        GameSelectionLayer* layer = GameSelectionLayer::create(page);
        scene->addChild(layer, 1, layer->getTag());
        Director::instance().runWithScene(scene);
        return layer;
    }
    // The cell sits one level down, in a child of the page. The cast passes over other kinds of
    // node that carry the same tag, and nullptr means the page doesn't hold the mode.
    static MenuItem* cell(GameSelectionLayer* layer, int mode) {
        for (const auto& child : layer->getChildren())
            if (auto* item = dynamic_cast<MenuItem*>(child->getChildByTag(mode))) return item;
        return nullptr;
    }
};

TEST_F(Selection, PagesHoldTheirModesAndTheArcsOfTheirSubModes) {
    GameSelectionLayer* first = showPage(0);
    EXPECT_EQ(first->getTag(), 101);
    EXPECT_NE(cell(first, 0), nullptr);
    EXPECT_NE(cell(first, 23), nullptr);
    EXPECT_EQ(cell(first, 24), nullptr);
    auto* classic = dynamic_cast<CircularMenu*>(first->getChildByTag(200));
    ASSERT_NE(classic, nullptr);
    EXPECT_EQ(classic->addedCount, 4);
    EXPECT_FLOAT_EQ(classic->radius, 300);
    EXPECT_FLOAT_EQ(classic->angleStep, -30);
    EXPECT_EQ(first->getChildByTag(201), nullptr) << "Flappy has no sub-modes";
    ASSERT_NE(cell(first, 3)->getChildByTag(5), nullptr) << "a badge on cells with sub-modes";

    GameSelectionLayer* second = showPage(1);
    EXPECT_NE(cell(second, 32), nullptr);
    EXPECT_EQ(cell(second, 23), nullptr);
    EXPECT_NEAR(cell(second, 32)->getPositionX(), 0, 1e-3) << "MagicCube alone in the first column";
}

TEST_F(Selection, AmazingsNineButtonsOpenUpwardsOnAComputedArc) {
    GameSelectionLayer* page = showPage(0);
    // 212 is Amazing's mode number, 12, plus 200.
    auto* amazing = dynamic_cast<CircularMenu*>(page->getChildByTag(212));
    ASSERT_NE(amazing, nullptr);
    EXPECT_EQ(amazing->addedCount, 9);
    // The first button is 50 right of the cell centre near the top; every button stays whole on the
    // screen and above the bottom bar (one cell high).
    const Size size = page->getContentSize();
    const Vec2 centre = amazing->getPosition();
    const float half = 0.5f * Sprite::create("Amazing_1.png")->getContentSize().width;
    const float deg = 3.14159265f / 180;
    const Vec2 top = centre + Vec2{amazing->radius * std::cos(amazing->startAngle * deg),
                                   amazing->radius * std::sin(amazing->startAngle * deg)};
    EXPECT_NEAR(top.x, centre.x + 50, 0.5f);
    EXPECT_LE(top.y + half, size.height);
    EXPECT_GT(top.y, size.height - 62 - 20) << "it still reaches the top";
    // A negative end angle means the arc passes through angle 0, where it reaches furthest right;
    // the width is therefore checked at the full radius.
    ASSERT_LT(amazing->endAngle, 0);
    EXPECT_LE(centre.x + amazing->radius + half, size.width) << "the widest button is on screen";
    const float bottomY = centre.y + amazing->radius * std::sin(amazing->endAngle * deg);
    EXPECT_GE(bottomY - half, (size.height - 10) / 7) << "the last button is above the bottom bar";
}

TEST_F(Selection, NamesFollowTheCheckerboard) {
    GameSelectionLayer* page = showPage(0);
    int black = 0, white = 0;
    for (const auto& child : page->getChildren()) {
        auto* label = dynamic_cast<Label*>(child.get());
        if (!label) continue;
        if (label->getString() == "Classic") {
            EXPECT_EQ(label->getColor(), Color3B::BLACK);
        }
        if (label->getString() == "Flappy") {
            EXPECT_EQ(label->getColor(), Color3B::WHITE);
        }
        // A name in a third colour would count in neither sum.
        black += label->getColor() == Color3B::BLACK;
        white += label->getColor() == Color3B::WHITE;
    }
    EXPECT_EQ(black, 12);
    EXPECT_EQ(white, 12);
}

TEST_F(Selection, ACellWithoutSubModesStartsItsModeAtOnce) {
    GameSelectionLayer* page = showPage(0);
    page->onGameClicked(cell(page, kModeFrozen));
    // The running scene is read after a frame, to let the director make the change.
    runFrames(1);
    Scene* running = Director::instance().getRunningScene();
    ASSERT_EQ(running->getChildrenCount(), 1u);
    auto* game = dynamic_cast<BaseGameLayer*>(running->getChildren()[0].get());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->mode, kModeFrozen);
    EXPECT_EQ(game->subMode, 0);
}

TEST_F(Selection, EveryCellIsInItsOwnColoursAndHasItsSubModeMenu) {
    for (int pageNumber : {0, 1}) {
        GameSelectionLayer* page = showPage(pageNumber);
        for (const ModeInfo& row : MODE_CATALOGUE) {
            if (row.page != pageNumber) continue;
            SCOPED_TRACE(row.name);
            auto* item = dynamic_cast<MenuItemSprite*>(cell(page, row.mode));
            ASSERT_NE(item, nullptr);
            // White is the tint that leaves an image's colours unchanged.
            EXPECT_EQ(item->getNormalImage()->getColor(), Color3B::WHITE);
            const bool hasMenu = page->getChildByTag(row.mode + 200) != nullptr;
            // A list of one sub-mode offers no choice and gets no arc, just like an empty one.
            EXPECT_EQ(hasMenu, row.subModes.size() > 1);
        }
    }
}

TEST_F(Selection, ACellWithSubModesUnfoldsAndFoldsItsArcUnderTheMask) {
    GameSelectionLayer* page = showPage(0);
    MenuItem* classic = cell(page, 0);
    page->onGameClicked(classic);
    EXPECT_EQ(page->openMenu, page->getChildByTag(200));
    EXPECT_TRUE(page->touchMask->isVisible());
    EXPECT_EQ(page->touchMask->touchAreas.count(0), 1u);
    // No frame runs between the two clicks, so the page's state has to flip at the click and not
    // when an animation ends. The arc stays a child of the page and is only marked folded.
    page->onGameClicked(classic);
    EXPECT_EQ(page->openMenu, nullptr);
    EXPECT_FALSE(page->touchMask->isVisible());
    EXPECT_TRUE(static_cast<CircularMenu*>(page->getChildByTag(200))->folded);
}
