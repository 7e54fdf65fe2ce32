// The pressed look of the home buttons, the selection cells and the settings bars: the same darker, slightly
// smaller picture while a finger is on the item, gone when it leaves, lifts or is cancelled; the item keeps
// its size and place.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GameFixture.h"
#include "GameSelectionLayer.h"
#include "HomeLayer.h"
#include "SettingLayer.h"
#include "game/GameMode.h"
#include "input/Event.h"
#include "input/EventDispatcher.h"
#include "input/Touch.h"
#include "scene/Scene.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"
#include "ui/PressedLook.h"

using namespace eng;

namespace {

class PressedLook : public test::GameFixture {
protected:
    /// The layer shown alone in a running scene.
    void show(Node* layer) {
        Scene* scene = Scene::create();
        scene->addChild(layer);
        Director::instance().runWithScene(scene);
        runFrames(1); // laid out and drawn once, as a player first sees it
    }
    static Vec2 centreOf(MenuItemSprite* item) {
        const Rect box = item->getBoundingBox();
        return item->getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()});
    }
    /// Which picture of the item shows.
    static Node* shown(MenuItemSprite* item) {
        for (const auto& child : item->getChildren())
            if ((child.get() == item->getNormalImage() || child.get() == item->getSelectedImage()) && child->isVisible())
                return child.get();
        return nullptr;
    }
    /// One finger through the dispatcher, as the platform delivers it.
    void finger(EventTouch::Phase phase, Vec2 point) {
        if (!finger_) {
            auto* touch = new Touch();
            touch->autorelease();
            finger_ = touch;
        }
        finger_->setTouchInfo(0, point, 0, phase == EventTouch::Phase::Began);
        EventTouch event;
        event.touches.push_back(finger_.get());
        event.phase = phase;
        Director::instance().getEventDispatcher().dispatchTouchEvent(&event);
    }
    RefPtr<Touch> finger_;
};

struct Case {
    const char* name;
    std::function<Node*()> make;                      // the layer
    std::function<MenuItemSprite*(Node*, Menu*&)> item; // one item of it and its menu
};

MenuItemSprite* itemOf(Menu* menu, int tag) { return dynamic_cast<MenuItemSprite*>(menu->getChildByTag(tag)); }

/// The selection page's grid: its first menu (the sub-mode arcs come after it).
Menu* gridOf(Node* page) {
    for (const auto& child : page->getChildren())
        if (auto* menu = dynamic_cast<Menu*>(child.get())) return menu;
    return nullptr;
}

TEST_F(PressedLook, PressedItemsLookAlikeAndComeBackWhenTheFingerLeavesLiftsOrIsCancelled) {
    const Case cases[] = {
        {"home settings button", [] { return HomeLayer::create(); },
         [](Node* layer, Menu*& menu) {
             menu = dynamic_cast<Menu*>(layer->getChildByTag(HomeLayer::kMenuTag));
             return menu ? dynamic_cast<MenuItemSprite*>(menu->getChildren()[1].get()) : nullptr;
         }},
        {"selection cell", [] { return GameSelectionLayer::create(0); },
         [](Node* layer, Menu*& menu) {
             menu = gridOf(layer);
             return menu ? itemOf(menu, kModeClassic) : nullptr;
         }},
        {"settings bar", [] { return SettingLayer::create(); },
         [](Node* layer, Menu*& menu) {
             menu = dynamic_cast<Menu*>(layer->getChildByTag(SettingLayer::kMenuTag));
             return menu ? itemOf(menu, 3) : nullptr;
         }},
    };
    for (const Case& c : cases) {
        Node* layer = c.make();
        show(layer);
        Menu* menu = nullptr;
        MenuItemSprite* item = c.item(layer, menu);
        ASSERT_TRUE(menu && item) << c.name;
        Node* normal = item->getNormalImage();
        const Size size = item->getContentSize();
        const Vec2 place = item->getPosition();
        const Vec2 centre = centreOf(item);

        finger(EventTouch::Phase::Began, centre);
        Node* pressed = shown(item);
        ASSERT_NE(pressed, nullptr) << c.name;
        EXPECT_NE(pressed, normal) << c.name;
        const Color3B n = normal->getColor(), p = pressed->getColor();
        EXPECT_EQ(p.r, static_cast<uint8_t>(n.r * kPressedShade)) << c.name;
        EXPECT_EQ(p.g, static_cast<uint8_t>(n.g * kPressedShade)) << c.name;
        EXPECT_FLOAT_EQ(pressed->getScale(), kPressedScale) << c.name;
        EXPECT_EQ(pressed->getBoundingBox().getMidX(), normal->getBoundingBox().getMidX()) << c.name;
        EXPECT_EQ(item->getContentSize(), size) << c.name << ": no layout change";
        EXPECT_EQ(item->getPosition(), place) << c.name;

        finger(EventTouch::Phase::Moved, {-500, -500}); // off the item
        EXPECT_EQ(shown(item), normal) << c.name << ": the finger left";
        finger(EventTouch::Phase::Moved, centre); // back on it
        EXPECT_EQ(shown(item), pressed) << c.name;
        finger(EventTouch::Phase::Cancelled, centre);
        EXPECT_EQ(shown(item), normal) << c.name << ": cancelled";
    }
}

TEST_F(PressedLook, ALiftEndsThePressedLookAsItActs) {
    GameSelectionLayer* page = GameSelectionLayer::create(0);
    show(page);
    Menu* grid = gridOf(page);
    ASSERT_NE(grid, nullptr);
    MenuItemSprite* cell = itemOf(grid, kModeClassic);
    const Vec2 centre = centreOf(cell);
    finger(EventTouch::Phase::Began, centre);
    ASSERT_NE(shown(cell), cell->getNormalImage());
    finger(EventTouch::Phase::Ended, centre); // Classic unfolds its sub-mode arc
    EXPECT_EQ(shown(cell), cell->getNormalImage());
}

} // namespace
