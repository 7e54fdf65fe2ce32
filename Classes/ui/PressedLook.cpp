#include "ui/PressedLook.h"

#include "scene/Node.h"
#include "ui/MenuItem.h"

using namespace eng;

void givePressedLook(MenuItemSprite* item, Node* pressed) {
    if (!item || !pressed) return;
    const Color3B c = pressed->getColor();
    auto shade = [](uint8_t v) { return static_cast<uint8_t>(v * kPressedShade); };
    pressed->setColor({shade(c.r), shade(c.g), shade(c.b)});
    item->setSelectedImage(pressed);
    // The item places its pictures by their corner: the pressed one shrinks about the middle instead.
    const Size size = pressed->getContentSize();
    pressed->setAnchorPoint({0.5f, 0.5f});
    pressed->setPosition(size.width * 0.5f, size.height * 0.5f);
    pressed->setScale(kPressedScale);
}
