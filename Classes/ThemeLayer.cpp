#include "ThemeLayer.h"

#include "HomeLayer.h"
#include "Sound.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"
#include "ui/ScreenSlide.h"

using namespace eng;

ThemeLayer* ThemeLayer::create() { return createAutoreleased<ThemeLayer>(); }

bool ThemeLayer::init() {
    if (!Layer::init()) return false;
    const Size size = getContentSize();
    addChild(LayerColor::create({235, 235, 235, 255}));
    MenuItemImage* backButton =
        MenuItemImage::create("button_back.png", "button_back.png", [this](Ref* sender) { back(sender); });
    backButton->setAnchorPoint({0, 0.5f});
    backButton->setPosition(0, size.height * 0.5f);
    backButton->setColor(Color3B::BLACK);
    addChild(Menu::createWithItems({backButton}), 1, 1);
    return true;
}

void ThemeLayer::back(Ref*) {
    Scene* scene = Director::instance().getRunningScene();
    if (!scene || getNumberOfRunningActions() > 0) return;
    const float W = getContentSize().width;
    HomeLayer* home = HomeLayer::create();
    home->setPosition(-W, 0);
    scene->addChild(home);
    slideScreens(home, this, {-W, 0});
    Sound::playTouchEffect(false);
}
