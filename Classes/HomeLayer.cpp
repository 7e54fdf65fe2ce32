/*
 * Builds the home screen and swaps it for the game selection, theme or settings screen. scene() is
 * the entry for a fresh scene, while create() gives just the layer, which the settings screen uses
 * to return within the running scene. Each button handler follows the same order: pause the menu,
 * place the new screen just outside the view, add it to the running scene, slide both and play the
 * touch sound.
 */
#include "HomeLayer.h"

#include "GameSelectionLayer.h"
#include "Helper/Share/LocalizedString.h"
#include "SettingLayer.h"
#include "Sound.h"
#include "StartupLayer.h"
#include "ThemeLayer.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "scene/Sprite.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"
#include "ui/PressedLook.h"
#include "ui/ScreenSlide.h"

using namespace eng;

namespace {
// Lives as long as the process, so later calls of scene() build the home layer without the splash.
bool g_splashShown = false;
} // namespace

Scene* HomeLayer::scene() {
    Scene* scene = Scene::create();
    scene->addChild(HomeLayer::create());
    if (!g_splashShown) {
        g_splashShown = true;
        scene->addChild(StartupLayer::startupLayer(), 99, 999);
    }
    return scene;
}

HomeLayer* HomeLayer::create() { return createAutoreleased<HomeLayer>(); }

bool HomeLayer::init() {
    if (!Layer::init()) return false;
    // Added before the logo and the menu so that the squares lie behind them.
    buildCheckerboard();
    const Size size = getContentSize();
    Sprite* logo = Sprite::create(LocalizedString::picture("gameLogo.png", "gameLogoCN.png"));
    logo->setAnchorPoint({0.5f, 1});
    logo->setPosition(size.width * 0.5f, size.height * 0.9f);
    addChild(logo);
    buildMenu();
    return true;
}

void HomeLayer::buildCheckerboard() {
    const Size size = getContentSize();
    const float w = size.width / 2, h = size.height / 2;
    // Indexed by row from the bottom, then by column: black is at the bottom left and top right,
    // white in the other two quarters.
    const Color3B colours[2][2] = {{Color3B::BLACK, Color3B::WHITE}, {Color3B::WHITE, Color3B::BLACK}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            Sprite* square = Sprite::create("whiteBlock.png", {0, 0, w, h});
            square->setAnchorPoint({0, 0});
            square->setPosition(column * w, row * h);
            square->setColor(colours[row][column]);
            addChild(square);
        }
}

void HomeLayer::buildMenu() {
    const Size size = getContentSize();
    auto item = [](const char* picture, std::function<void(Ref*)> callback) {
        MenuItemImage* button = MenuItemImage::create(picture, "", std::move(callback));
        givePressedLook(button, Sprite::create(picture));
        return button;
    };
    MenuItemImage* start = item(LocalizedString::picture("button_start1.png", "button_startCN1.png"),
                                [this](Ref* sender) { onStartClicked(sender); });
    // Ten units below the middle, the low point of the bobbing below. With a 960 high layer and a
    // 100 high button, y runs from 420 to 430 and back.
    start->setPosition(size.width * 0.5f, (size.height - start->getContentSize().height) * 0.5f - 10);
    // The two moves cancel out exactly, so the button does not drift however long the screen stays
    // open.
    start->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.5f, {0, 10}), MoveBy::create(0.5f, {0, -10})})));
    MenuItemImage* settings = item(LocalizedString::picture("button_set.png", "button_setCN.png"),
                                   [this](Ref* sender) { onSettingClicked(sender); });
    settings->setPosition(size.width * 0.25f, size.height * 0.15f - 10);
    MenuItemImage* theme = item(LocalizedString::picture("button_color.png", "button_colorCN.png"),
                                [this](Ref* sender) { onThemeClicked(sender); });
    theme->setPosition(size.width * 0.75f, size.height * 0.15f - 10);
    Menu* menu = Menu::createWithItems({start, settings, theme});
    // With the menu at the origin, the item positions above count as layer coordinates.
    menu->setPosition(0, 0);
    addChild(menu, 1, kMenuTag);
}

void HomeLayer::slideTo(Node* incoming, Vec2 from) { slideScreens(incoming, this, from); }

void HomeLayer::onStartClicked(Ref*) {
    // Stops a second tap during the slide from adding another screen. Nothing resumes the menu,
    // because this layer is removed when the slide ends.
    getChildByTag(kMenuTag)->pause();
    const Size size = getContentSize();
    GameSelectionLayer* selection = GameSelectionLayer::create(0);
    selection->setPosition(size.width, 0);
    // The new screen joins the scene and not this layer, which moves away and would take a child
    // with it.
    Director::instance().getRunningScene()->addChild(selection, 1, GameSelectionLayer::tagOfPage(0));
    slideTo(selection, {size.width, 0});
    // With false, the piano sound type plays a random note and leaves the current song at its
    // place.
    Sound::playTouchEffect(false);
}

void HomeLayer::onThemeClicked(Ref*) {
    getChildByTag(kMenuTag)->pause();
    const Size size = getContentSize();
    ThemeLayer* theme = ThemeLayer::create();
    theme->setPosition(size.width, 0);
    Director::instance().getRunningScene()->addChild(theme);
    // The sign sets the direction: coming from +640 on a 640 wide layer, the theme screen moves
    // left to 0 while home leaves to -640.
    slideTo(theme, {size.width, 0});
    Sound::playTouchEffect(false);
}

void HomeLayer::onSettingClicked(Ref*) {
    getChildByTag(kMenuTag)->pause();
    const Size size = getContentSize();
    SettingLayer* settings = SettingLayer::create();
    // Settings waits on the left, so home leaves to the right. SettingLayer::onBackClicked()
    // brings home in from that same side, which makes the way back mirror the way in.
    settings->setPosition(-size.width, 0);
    Director::instance().getRunningScene()->addChild(settings);
    slideTo(settings, {-size.width, 0});
    Sound::playTouchEffect(false);
}
