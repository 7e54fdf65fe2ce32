#pragma once
// A full-screen layer of MenuItems: a touch that begins on an item selects it, moving off and back
// unselects and reselects, and lifting the finger on the same item activates it once. The menu swallows
// the touches it claims; paused, hidden or disabled menus claim none.
#include <initializer_list>

#include "input/EventListener.h"
#include "scene/Scene.h"
#include "ui/MenuItem.h"

namespace eng {

class Menu : public Layer {
public:
    static Menu* create();
    /// A menu holding `items` (null entries skipped).
    static Menu* createWithItems(std::initializer_list<MenuItem*> items);
    static Menu* createWithItem(MenuItem* item) { return createWithItems({item}); }
    bool init() override;

    void addItem(MenuItem* item) { addChild(item); }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    /// The item being pressed, or null.
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled();
    /// The topmost visible, enabled item under the touch, or null.
    MenuItem* itemForTouch(const Touch* touch) const;
    bool isShownOnScreen() const;

    EventListenerTouchOneByOne* listener_ = nullptr; // kept by the dispatcher while this menu lives
    bool enabled_ = true;
    bool tracking_ = false;
    RefPtr<MenuItem> selectedItem_;
};

} // namespace eng
