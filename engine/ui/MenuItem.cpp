/*
 * Implements menu items that run a callback, and variants that show one of up to three child
 * pictures for their state. Each picture enters through replaceImage, which swaps the child, and
 * each change of state or picture ends in updateImagesVisibility, which picks the one to show. The
 * factories with fewer arguments pass on to the full ones.
 */
#include "ui/MenuItem.h"

#include "scene/Sprite.h"

namespace eng {
namespace {
enum ImageTag { kNormalTag = 0x1000, kSelectedTag, kDisabledTag };
}

MenuItem* MenuItem::create(MenuCallback callback) {
    MenuItem* item = createAutoreleased<MenuItem>();
    item->setCallback(std::move(callback));
    return item;
}

bool MenuItem::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void MenuItem::activate() {
    // A disabled item, or one without a callback, ignores the call.
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keep(this); // the callback may remove the item
    // Runs a copy, so a callback that replaces the item's callback doesn't destroy the function
    // being executed.
    MenuCallback callback = callback_;
    callback(this);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, MenuCallback callback) {
    auto* item = new MenuItemSprite();
    item->init();
    item->initWithNodes(normal, selected, disabled, std::move(callback));
    item->autorelease();
    return item;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, MenuCallback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

bool MenuItemSprite::initWithNodes(Node* normal, Node* selected, Node* disabled, MenuCallback callback) {
    setCallback(std::move(callback));
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// `slot` is a reference to one of the three picture members, so the assignment below updates the
// member itself. A null `image` empties the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    // Without this return, setting the picture already held would add it again and then remove it
    // as the old one.
    if (slot == image) return;
    if (image) {
        if (image->getParent()) image->removeFromParent();
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        addChild(image, 0, tag);
    }
    if (slot) removeChild(slot, true);
    slot = image;
    // The item takes its size from the normal picture alone. Menu tests touches against that size,
    // so the touch area stays the same while another picture shows.
    if (slot == normal_ && normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) { replaceImage(normal_, image, kNormalTag); }
void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(selectedImage_, image, kSelectedTag); }
void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(disabled_, image, kDisabledTag); }

void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normal_;
    // A disabled item without a disabled picture shows the normal one, even when selected; an
    // enabled, selected item without a selected picture does too.
    if (!enabled_ && disabled_) shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_) shown = selectedImage_;
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setVisible(image == shown);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

// The base call comes first, so that the picture is chosen from the new state.
void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, MenuCallback callback) {
    auto* item = new MenuItemImage();
    item->init();
    // An empty name gives a null node, which leaves that slot without a picture.
    auto picture = [](const std::string& name) -> Node* { return name.empty() ? nullptr : Sprite::create(name); };
    item->initWithNodes(picture(normal), picture(selected), picture(disabled), std::move(callback));
    item->autorelease();
    return item;
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, MenuCallback callback) {
    return create(normal, selected, "", std::move(callback));
}

} // namespace eng
