#include "SettingLayer.h"

#include "Helper/Share/LocalizedString.h"
#include "HomeLayer.h"
#include "Sound.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"
#include "ui/ScreenSlide.h"

using namespace eng;

SettingLayer* SettingLayer::create() { return createAutoreleased<SettingLayer>(); }

bool SettingLayer::init() {
    if (!Layer::init()) return false;
    const Size size = getContentSize();
    addChild(LayerColor::create({60, 60, 60, 255}));
    // The bottom bar of five leads back home.
    Sprite* bar = Sprite::create("whiteBlock.png", {0, 0, size.width, size.height / 5});
    bar->setColor({33, 33, 33});
    MenuItemSprite* backBar = MenuItemSprite::create(bar, nullptr, [this](Ref* sender) { onBackClicked(sender); });
    backBar->setPosition(size.width * 0.5f, 0.5f * size.height / 5);
    const float s = Director::instance().getScaleX();
    Label* text = Label::createWithSystemFont(LocalizedString::localizedStringForKey("BACK"), "SourceSansPro-Bold.ttf",
                                              40 * s);
    text->setScale(1 / s);
    text->setPosition(size.width * 0.5f, size.height / 10);
    backBar->addChild(text, 1, 4);
    Sprite* arrow = Sprite::create("button_back.png");
    arrow->setFlippedX(true);
    arrow->setAnchorPoint({0, 0.5f});
    arrow->setPosition(size.width * 0.5f + text->getContentSize().width * text->getScaleX() * 0.5f, size.height / 10);
    backBar->addChild(arrow, 1);
    addChild(Menu::createWithItems({backBar}), 1, 1);
    return true;
}

void SettingLayer::onBackClicked(Ref*) {
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return;
    getChildByTag(1)->pause(); // a second tap during the slide does nothing
    const float W = getContentSize().width;
    HomeLayer* home = HomeLayer::create();
    home->setPosition(W, 0);
    scene->addChild(home);
    slideScreens(home, this, {W, 0});
    Sound::playTouchEffect(false);
}
