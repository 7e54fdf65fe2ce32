/*
 * Builds the settings screen from a table of bars and carries out what each bar does. A bar's
 * index ties everything together: its row in kBars, its text in barText(), its height on the
 * screen and its tag in the menu. Taps reach the handlers through the member pointers in the
 * table. Only the back bar leaves the screen; the sound bar rewrites its own label in place, and
 * the others hand their request to the share helper.
 */
#include "SettingLayer.h"

#include <string>

#include "Helper/Share/BuildSettings.h"
#include "Helper/Share/Helper.h"
#include "Helper/Share/Sharer.h"
#include "HomeLayer.h"
#include "Sound.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/LayoutHelpers.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"
#include "ui/PressedLook.h"
#include "ui/ScreenSlide.h"

using namespace eng;

namespace {

constexpr int kSoundTypeCount = 4;
constexpr const char* kSoundLabels[kSoundTypeCount] = {"Sound: OFF", "Sound: Piano", "Sound: Default",
                                                       "Sound: Typewriter"};

// One row of the screen. The handler is a member pointer, so the table can be constant and is
// bound to a layer only when init() builds the items.
struct Bar {
    Color3B color;
    Color3B textColor;
    void (SettingLayer::*action)(Ref*);
};

// Bottom to top.
constexpr Bar kBars[SettingLayer::BUTTON_COUNT] = {
    {{0, 0, 0}, {255, 255, 255}, &SettingLayer::onBackClicked},
    {{255, 255, 255}, {0, 0, 0}, &SettingLayer::onContactClicked},
    {{225, 100, 40}, {255, 255, 255}, &SettingLayer::onSoundTypeClicked},
    {{255, 255, 255}, {0, 0, 0}, &SettingLayer::onRateClicked},
    {{0, 0, 0}, {255, 255, 255}, &SettingLayer::onMoreGamesClicked},
};

// The case numbers follow the order of kBars; moving a bar there means moving its text here, and
// the arrow in init() belongs to index 0.
std::string barText(int bar) {
    switch (bar) {
    case 0: return Sharer::tr("Back");
    case 1: return Sharer::tr("Contack Us:") + " " + kContactEmail;
    case 2: return Sharer::tr(SettingLayer::soundTypeLabel(Sharer::shareApp()->getSoundSettingType()));
    case 3: return Sharer::tr("Rate");
    default: return Sharer::tr("More Games");
    }
}

// A stored type outside 0..3 (a damaged store) counts as the type it shows.
int soundTypeIndex(int type) { return (type % kSoundTypeCount + kSoundTypeCount) % kSoundTypeCount; }

} // namespace

const char* SettingLayer::soundTypeLabel(int type) {
    // Takes any int without reading outside the table: 5 gives index 1, and -1 gives (-1 + 4) % 4
    // = 3.
    return kSoundLabels[soundTypeIndex(type)];
}

SettingLayer* SettingLayer::create() { return createAutoreleased<SettingLayer>(); }

bool SettingLayer::init() {
    if (!Layer::init()) return false;
    const Size size = getContentSize();
    // The bars share the height equally: 960 units give 192 each, with centres from 96 for the
    // first to 864 for the last.
    const float barHeight = size.height / BUTTON_COUNT;
    const float s = Director::instance().getScaleX();
    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    addChild(menu, 1, kMenuTag);
    for (int k = 0; k < BUTTON_COUNT; ++k) {
        const Bar& bar = kBars[k];
        Sprite* picture = Sprite::create("whiteBlock.png", {0, 0, size.width, barHeight});
        picture->setColor(bar.color);
        auto action = bar.action;
        MenuItemSprite* item = MenuItemSprite::create(picture, nullptr, [this, action](Ref* sender) { (this->*action)(sender); });
        Sprite* pressed = Sprite::create("whiteBlock.png", {0, 0, size.width, barHeight});
        pressed->setColor(bar.color);
        givePressedLook(item, pressed);
        item->setPosition(size.width * 0.5f, (k + 0.5f) * barHeight);
        menu->addChild(item, 1, k);
        // Drawn at device size and scaled back, so the text stays sharp: at s = 2 the font size is
        // 80 and the scale 0.5, which shows as 40 units.
        Label* text = Label::createWithSystemFont(barText(k), "SourceSansPro-Bold.ttf", 40 * s);
        text->setScale(1 / s);
        text->setColor(bar.textColor);
        // Room for the arrow of the first bar on either side, so the text stays centred.
        fitLabelInBox(text, {size.width - 140, barHeight - 20});
        text->setPosition(size.width * 0.5f, barHeight * 0.5f);
        // The tag lets onSoundTypeClicked() find the label again from the tapped bar.
        item->addChild(text, 1, kTextTag);
        if (k == 0) {
            Sprite* arrow = Sprite::create("button_back.png");
            arrow->setFlippedX(true);
            arrow->setColor(bar.textColor);
            arrow->setAnchorPoint({0, 0.5f});
            // Starts where the text ends, so it has to come after the fitting, which may change
            // the scale. A label 160 wide at scale 0.5 in a 640 bar ends at 320 + 40 = 360.
            arrow->setPosition(size.width * 0.5f + text->getContentSize().width * text->getScaleX() * 0.5f, barHeight * 0.5f);
            item->addChild(arrow, 1);
        }
    }
    return true;
}

void SettingLayer::onBackClicked(Ref*) {
    Scene* scene = Director::instance().getRunningScene();
    // Checked before the menu is paused, so without a scene the screen stays usable.
    if (!scene) return;
    getChildByTag(kMenuTag)->pause(); // a second tap during the slide does nothing
    const float W = getContentSize().width;
    // A bare layer and not HomeLayer::scene(), because the running scene stays and only its layers
    // are exchanged.
    HomeLayer* home = HomeLayer::create();
    home->setPosition(W, 0);
    scene->addChild(home);
    slideScreens(home, this, {W, 0});
    Sound::playTouchEffect(false);
}

void SettingLayer::onContactClicked(Ref*) {
    Sharer::shareApp()->shareHelper()->openUrl(std::string("mailto:") + kContactEmail + "?subject=Feedback");
    Sound::playTouchEffect(false);
}

// Label first, then the setting, then the sound: switching to OFF is silent and a new type is heard at once.
void SettingLayer::onSoundTypeClicked(Ref* sender) {
    Sharer* hub = Sharer::shareApp();
    // The stored value is brought into 0..3 before the step, so the cycle continues from the label
    // on show: 3 goes on to 0, and a damaged -1 counts as 3 and also goes to 0.
    const int next = (soundTypeIndex(hub->getSoundSettingType()) + 1) % kSoundTypeCount;
    if (auto* bar = dynamic_cast<Node*>(sender)) {
        // A sender without this label only skips the text; the setting below still changes.
        if (auto* text = bar->getChildByTag<Label>(kTextTag)) text->setString(Sharer::tr(soundTypeLabel(next)));
    }
    hub->setSoundSettingType(next);
    Sound::playTouchEffect(false);
}

void SettingLayer::onRateClicked(Ref*) {
    Sharer::shareApp()->shareHelper()->rateMe();
    Sound::playTouchEffect(false);
}

// Like contact and rate, it leaves the menu running, since no screen slides away and the bar may
// be tapped again.
void SettingLayer::onMoreGamesClicked(Ref*) {
    Sharer::shareApp()->shareHelper()->openMoreGameUrl();
    Sound::playTouchEffect(false);
}
