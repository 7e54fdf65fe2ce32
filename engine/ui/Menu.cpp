/*
 * Turns one touch at a time into presses on the menu's items. init registers a listener whose
 * callbacks lead to the onTouch methods; these share tracking_, which tells that a claimed touch
 * is in progress, and selectedItem_, the item drawn as pressed. itemForTouch does the hit test on
 * beginning, moving and lifting, so an item hidden or disabled during the press drops out.
 */
#include "ui/Menu.h"

#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/Touch.h"

namespace eng {

Menu* Menu::create() { return createAutoreleased<Menu>(); }

Menu* Menu::createWithItems(std::initializer_list<MenuItem*> items) {
    Menu* menu = create();
    for (MenuItem* item : items)
        if (item) menu->addItem(item);
    return menu;
}

bool Menu::init() {
    Layer::init();
    setAnchorPoint({0, 0});
    setPosition(0, 0);
    auto* listener = EventListenerTouchOneByOne::create();
    listener_ = listener;
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// Walks up to the root, because a hidden ancestor hides the menu while the menu's own flag stays
// true.
bool Menu::isShownOnScreen() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) { // topmost first
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // The touch is tested in the item's own space, where its box starts at (0, 0) whatever its
        // anchor point.
        const Vec2 local = item->convertToNodeSpace(touch->getLocation());
        const Size size = item->getContentSize();
        if (Rect(0, 0, size.width, size.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // A touch lost while the menu was paused never ended here; only a touch still held blocks a new one.
    if (tracking_ && !listener_->claimedTouches().empty()) return false;
    // Unselects the item that a lost touch left pressed before a new one is picked.
    onTouchCancelled();
    if (!enabled_ || !isShownOnScreen()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_ = item;
    item->selected();
    tracking_ = true;
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!tracking_) return;
    MenuItem* item = itemForTouch(touch);
    // Still on the same item, or still on none: selected() and unselected() run on a change alone.
    // Off every item the touch stays tracked, so sliding onto another item selects that one.
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (!tracking_) return;
    tracking_ = false;
    RefPtr<Menu> keep(this); // the callback may remove the menu
    // The press is moved out of the menu before the callback runs: the item stays alive through
    // the local reference, and the callback finds the menu with no press in progress.
    RefPtr<MenuItem> item = std::move(selectedItem_);
    selectedItem_ = nullptr;
    if (!item) return;
    item->unselected();
    if (itemForTouch(touch) == item.get()) item->activate();
}

void Menu::onTouchCancelled() {
    tracking_ = false;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
}

} // namespace eng
