/*
 * Shows the catalogue of game modes as a grid of cells on two pages and starts the one chosen. A
 * mode with at most one sub-mode starts at once; the others unfold a circular menu over the cell,
 * with a touch mask beneath it that closes the menu on a touch elsewhere. The mask and openMenu
 * change together, in onGameClicked() and touchResultCallback(). Both pages can live side by side
 * in the running scene, found by tag, and sliding moves them together; a page is created when it
 * is first needed.
 */
#include "GameSelectionLayer.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "CircularMenu.h"
#include "Helper/Share/Helper.h"
#include "Helper/Share/LocalizedString.h"
#include "Helper/Share/Sharer.h"
#include "HomeLayer.h"
#include "Sound.h"
#include "TouchMaskLayer.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "base/Log.h"
#include "game/BaseGameLayer.h"
#include "render/TextureCache.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/LayoutHelpers.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"
#include "ui/PressedLook.h"
#include "ui/ScreenSlide.h"

using namespace eng;

namespace {
constexpr const char* kFont = "SourceSansPro-Bold.ttf";
constexpr float kCellPictureWidth = 160, kCellPictureHeight = 284;
constexpr int kBadgeTag = 5;


// Rendered at the view's scale and drawn at its inverse, so the text is sharp while its size stays
// in design units. A later fit has to take this scale into account.
Label* systemLabel(const std::string& text, float size) {
    const float s = Director::instance().getScaleX();
    Label* label = Label::createWithSystemFont(text, kFont, size * s);
    label->setScale(1 / s);
    return label;
}

Action* swayForever() {
    // The two moves cancel out, so the node returns to its place every second and does not drift.
    return RepeatForever::create(Sequence::create({MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {-10, 0})}));
}

std::string subModePicture(GameMode mode, int number) {
    char plain[64], chinese[64];
    // Numbers start at 1, and the mode must be a known one, since it indexes the name table. For
    // number 2 the candidates end in "_2.png" and "_2CN.png".
    snprintf(plain, sizeof plain, "%s_%d.png", MODE_NAMES[mode], number);
    snprintf(chinese, sizeof chinese, "%s_%dCN.png", MODE_NAMES[mode], number);
    return LocalizedString::picture(plain, chinese);
}
} // namespace

GameSelectionLayer* GameSelectionLayer::create(int page) {
    auto* layer = new GameSelectionLayer();
    if (!layer->initWithPage(page)) {
        // The new layer holds one reference, dropped here on failure. On success it is
        // autoreleased, so the caller has to add it to a parent to keep it.
        layer->release();
        return nullptr;
    }
    // Set for either page; onNextPageClicked() replaces it with kPage1Tag when it adds the second
    // page to the scene.
    layer->setTag(kPage0Tag);
    layer->autorelease();
    return layer;
}

bool GameSelectionLayer::initWithPage(int page_) {
    if (!Layer::init()) return false;
    // Any value other than 1 means the first page.
    page = page_ == 1 ? 1 : 0;
    const Size size = getContentSize();
    addChild(LayerColor::create({126, 126, 126, 255}, size.width, size.height));
    Menu* grid = Menu::create();
    // With the menu at the origin, the positions of cells and bar items are layer coordinates.
    grid->setPosition(0, 0);
    addChild(grid);
    // Seven rows share the height less 10: six of cells and one for the bottom bar. At height 1340
    // a row is 190, the sixth row ends at 1340 - 1140 = 200, and the bar takes 0 to 190. A page
    // therefore holds 24 cells before they reach the bar.
    cellSize_ = {size.width * 0.25f, (size.height - 10) / 7};
    int slot = 0; // cells fill the page in catalogue order, four to a row
    for (const ModeInfo& row : MODE_CATALOGUE) {
        if (row.page != page) continue;
        // Slot 6, for example, is row 1, column 2.
        addCell(grid, slot / 4, slot % 4, row.mode);
        ++slot;
    }
    addBottomBar(grid);
    touchMask = TouchMaskLayer::create();
    touchMask->setVisible(false);
    touchMask->touchResult = [this](TouchMaskLayer* mask, bool inside) { touchResultCallback(mask, inside); };
    // Added after the grid at the same z-order, so it covers the cells, while the circular menus
    // at z-order 1 stay above it and can be used.
    addChild(touchMask);
    Sharer::shareApp()->shareHelper()->showAd(false, false);
    Sharer::shareApp()->shareHelper()->showAd(false, true);
    return true;
}

void GameSelectionLayer::addCell(Menu* grid, int row, int column, GameMode mode) {
    const Size size = getContentSize();
    const ModeInfo& info = modeInfo(mode);
    Texture* texture = Director::instance().getTextureCache().addImage(info.cellPicture);
    const Rect picture{0, 0, kCellPictureWidth, kCellPictureHeight};
    MenuItemSprite* cell = MenuItemSprite::create(Sprite::createWithTexture(texture, picture), nullptr,
                                                  [this](Ref* sender) { onGameClicked(sender); });
    givePressedLook(cell, Sprite::createWithTexture(texture, picture));
    // The tag carries the mode to onGameClicked().
    cell->setTag(mode);
    const float sx = cellSize_.width / kCellPictureWidth, sy = cellSize_.height / kCellPictureHeight;
    cell->setScale(sx, sy);
    cell->setAnchorPoint({0, 1});
    cell->setPosition(column * cellSize_.width, size.height - row * cellSize_.height);
    grid->addChild(cell, 0, mode);

    const Vec2 centre{(column + 0.5f) * cellSize_.width, size.height - (row + 0.5f) * cellSize_.height};
    // Dark text on the white cells of the checkerboard, white text on the dark ones.
    const bool even = (row + column) % 2 == 0;
    // The second page starts with the opposite colour, so the same test is turned round there: its
    // even cells get white text.
    const Color3B ink = (even == (page == 0)) ? Color3B::BLACK : Color3B::WHITE;
    Label* name = systemLabel(Sharer::tr(info.name), 40);
    name->setColor(ink);
    // Inside the cell, clear of its neighbours and of the badge in its corner.
    fitLabelInBox(name, {cellSize_.width - 16, cellSize_.height * 0.5f});
    name->setPosition(centre);
    // Placed on the layer, not in the cell, whose uneven scale would distort the letters.
    addChild(name);

    const int count = static_cast<int>(info.subModes.size());
    // No badge and no menu for a single choice; onGameClicked() starts such a mode directly.
    if (count < 2) return;
    char badgeName[32];
    snprintf(badgeName, sizeof badgeName, "littleNum_%d.png", count);
    Sprite* badge = Sprite::create(badgeName);
    badge->setColor(ink);
    const float k = std::min(sx, sy);
    // Undoes the cell's uneven scale. With sx = 1.2 and sy = 0.67 the badge gets about 0.56 and 1,
    // and both axes end at 0.67 on the screen.
    badge->setScale(k / sx, k / sy);
    const Size badgeSize = badge->getContentSize();
    badge->setPosition(cell->getContentSize().width - badgeSize.width * 0.5f * badge->getScaleX() - 5,
                       badgeSize.height * 0.5f * badge->getScaleY() + 5);
    cell->addChild(badge, 1, kBadgeTag);
    // onGameClicked() finds the menu by this tag, so the offset of 200 must be the same there:
    // mode 3 has its menu at 203.
    addChild(generateSubModeMenu(mode, count, centre), 1, mode + 200);
}

CircularMenu* GameSelectionLayer::generateSubModeMenu(GameMode mode, int count, Vec2 centre) {
    SubModeArc arc = modeInfo(mode).arc;
    if (arc.reachesTop()) arc = arcToTheTop(centre, subModePicture(mode, 1));
    CircularMenu* menu = CircularMenu::create(arc.radius, arc.start, arc.end, count);
    menu->setPosition(centre);
    for (int k = 0; k < count; ++k) {
        // Pictures count from 1, while the sub-mode passed to startGame() counts from 0.
        const std::string picture = subModePicture(mode, k + 1);
        MenuItemImage* button = MenuItemImage::create(picture, picture, [mode, k](Ref*) {
            startGame(mode, k);
            Sound::playTouchEffect(false);
        });
        menu->addButton(button);
    }
    return menu;
}

SubModeArc GameSelectionLayer::arcToTheTop(Vec2 centre, const std::string& picture) const {
    // Nine buttons: the arc opens upwards so that it reaches the top of the screen, 50 right of the cell
    // centre. Its buttons stay whole on the screen: the radius stops short of the right edge, and the arc
    // ends above the bottom bar.
    constexpr float kMargin = 8;
    const Size size = getContentSize();
    Texture* texture = Director::instance().getTextureCache().addImage(picture);
    const float half = texture ? 0.5f * texture->getContentSize().width : 0;
    // The largest radius at which a button still keeps its margin from the right edge.
    const float reach = size.width - kMargin - half - centre.x;
    // The height of the arc's first point above the centre; 2500 is the square of its 50 to the
    // right. The second term keeps the radius within reach, and the inner maximum keeps the root
    // from a negative number.
    const float f = std::min(size.height - centre.y - 62, std::sqrt(std::max(0.0f, reach * reach - 2500)));
    const float radius = std::sqrt(f * f + 2500);
    const float below = centre.y - cellSize_.height - kMargin - half;
    const float degrees = 180 / std::numbers::pi_v<float>;
    // If the space below the centre holds the whole radius, the arc runs straight down to -90
    // degrees; otherwise it stops where the circle meets the limit. With below = 437 and radius =
    // 605 that is about -46 degrees. A negative space gives an end above the horizontal, and the
    // clamp keeps the ratio within the range of asin.
    const float end = below >= radius ? -90 : std::asin(std::max(-1.0f, below / radius)) * -degrees;
    return {radius, std::atan(f / 50) * degrees, end};
}

MenuItem* GameSelectionLayer::makeBarItem(const char* key, float x, float width, Color3B colour, bool arrowRight,
                                          void (GameSelectionLayer::*callback)(Ref*)) {
    Sprite* plate = Sprite::create("whiteBlock.png", {0, 0, width, cellSize_.height});
    plate->setColor(colour);
    MenuItemSprite* item = MenuItemSprite::create(plate, nullptr, [this, callback](Ref* s) { (this->*callback)(s); });
    item->setAnchorPoint({0, 0});
    item->setPosition(x, 0);
    Sprite* arrow = Sprite::create("button_back.png");
    Label* label = systemLabel(Sharer::tr(key), 50);
    label->setColor(Color3B::WHITE);
    // The text and its arrow sway 10 to each side and stay on the bar.
    const float arrowWidth = arrow->getContentSize().width;
    // The arrow's room is taken off on both sides because the text is centred: a 384 wide item
    // with a 60 wide arrow leaves 224 for the text.
    fitLabelInBox(label, {width - 2 * (arrowWidth + 20), cellSize_.height - 20});
    label->setPosition(width * 0.5f, cellSize_.height * 0.5f);
    item->addChild(label, 1);
    // Taken after the fit, so that the arrow touches the text as it is drawn.
    const float halfText = label->getContentSize().width * label->getScaleX() * 0.5f;
    if (arrowRight) {
        // One picture serves both directions; the anchor moves to the side that faces the text.
        arrow->setFlippedX(true);
        arrow->setAnchorPoint({0, 0.5f});
        arrow->setPosition(width * 0.5f + halfText, cellSize_.height * 0.5f);
    } else {
        arrow->setAnchorPoint({1, 0.5f});
        arrow->setPosition(width * 0.5f - halfText, cellSize_.height * 0.5f);
    }
    item->addChild(arrow, 1);
    // Each node needs its own action. Started together with equal timing, they keep the text and
    // arrow side by side.
    label->runAction(swayForever());
    arrow->runAction(swayForever());
    return item;
}

void GameSelectionLayer::addBottomBar(Menu* grid) {
    const float W = getContentSize().width;
    const Color3B orange{234, 105, 10};
    if (page == 0) {
        grid->addChild(makeBarItem("BACK", 0, W / 2, {33, 33, 33}, false, &GameSelectionLayer::onBackHomeClicked));
        grid->addChild(makeBarItem("NEXT", W / 2, W / 2, orange, true, &GameSelectionLayer::onNextPageClicked));
    } else {
        grid->addChild(makeBarItem("PREVIOUS", 0, W, orange, false, &GameSelectionLayer::onPrePageClicked));
    }
}

bool GameSelectionLayer::startGame(GameMode mode, int subMode) {
    BaseGameLayer* layer = BaseGameLayer::create(mode, subMode);
    // Checked before a scene is made, so a mode that cannot be built leaves the current scene
    // running.
    if (!layer) {
        log("GameSelectionLayer: mode %d did not start; the selection stays", static_cast<int>(mode));
        return false;
    }
    Scene* scene = Scene::create();
    scene->addChild(layer);
    Director::instance().replaceScene(scene);
    return true;
}

// Accepts a catalogue name or a number and returns an empty string on success, otherwise a message
// saying what was wrong.
std::string GameSelectionLayer::startGameNamed(const std::string& name, int subMode) {
    int number = modeNamed(name);
    // Names are tried first. The tests keep std::stoi from throwing: an empty text has no digits,
    // and four digits are at most 9999, well within int.
    if (number < 0 && !name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() <= 4)
        number = std::stoi(name);
    if (!isKnownMode(number)) return "unknown mode \"" + name + "\" (a catalogue name such as Classic, or 0 to 32)";
    const ModeInfo& info = modeInfo(static_cast<GameMode>(number));
    const int count = static_cast<int>(info.subModes.size());
    if (count > 1 ? subMode >= count : subMode != 0)
        return std::string("mode ") + info.name + " has no sub-mode " + std::to_string(subMode) +
               (count > 1 ? " (0 to " + std::to_string(count - 1) + ")" : " (only 0)");
    // A mode without a choice accepts only 0 from the caller and then starts with its own default.
    if (!startGame(info.mode, count > 1 ? subMode : defaultSubMode(info.mode)))
        return std::string("mode ") + info.name + " could not be built";
    return {};
}

void GameSelectionLayer::hideMask(bool atOnce) {
    TouchMaskLayer* mask = touchMask;
    // Stops a fade-in that is still running, which would otherwise work against the fade-out.
    mask->stopAllActions();
    if (atOnce) mask->setVisible(false);
    mask->runAction(Sequence::create({FadeOut::create(0.3f), Hide::create()}));
}

void GameSelectionLayer::onGameClicked(Ref* sender) {
    auto* cell = dynamic_cast<Node*>(sender);
    // The tag is checked before it is used as a mode, so any other sender is ignored.
    if (!cell || !isKnownMode(cell->getTag())) return;
    const GameMode mode = static_cast<GameMode>(cell->getTag());
    const int count = static_cast<int>(modeInfo(mode).subModes.size());
    if (count <= 1) {
        startGame(mode, defaultSubMode(mode));
    } else if (auto* menu = dynamic_cast<CircularMenu*>(getChildByTag(mode + 200))) {
        if (menu->folded) {
            touchMask->removeAllTouchArea();
            // The open cell's own box counts as inside. touchResultCallback() leaves such a touch
            // alone, and a second click on the cell closes the menu in the branch below.
            touchMask->addTouchArea(cell->getWorldBoundingBox(), cell->getTag());
            // A mask closed a moment ago may still have its Hide pending, which would make it
            // vanish again while the new menu is open.
            touchMask->stopAllActions();
            touchMask->setVisible(true);
            touchMask->setOpacity(0);
            touchMask->runAction(FadeIn::create(0.3f));
            menu->unfold();
            openMenu = menu;
        } else {
            hideMask(true);
            menu->fold();
            openMenu = nullptr;
        }
    }
    Sound::playTouchEffect(false);
}

void GameSelectionLayer::touchResultCallback(TouchMaskLayer*, bool inside) {
    if (inside) {
        log("touch inside rect");
        return;
    }
    log("touch outside rect");
    hideMask(false);
    if (openMenu) {
        openMenu->fold();
        // Cleared so that a further outside touch does not fold the same menu again.
        openMenu = nullptr;
    }
}

void GameSelectionLayer::onNextPageClicked(Ref*) {
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return;
    const float W = getContentSize().width;
    Node* next = scene->getChildByTag(kPage1Tag);
    if (!next) {
        next = GameSelectionLayer::create(1);
        next->setPosition(W, 0);
        scene->addChild(next, 0, kPage1Tag);
    }
    // The slide to the second page is already running, so another tap changes nothing. A slide
    // back carries tag 2 and passes this test; it is stopped and reversed from where the page
    // stands.
    if (getActionByTag(1)) return;
    stopAllActions();
    next->stopAllActions();
    // The time is in proportion to the way left, so the speed stays the same: 0.3 seconds from x =
    // 0, 0.15 from x = -W / 2.
    const float duration = std::fabs(-W - getPositionX()) / W * 0.3f;
    Action* slideOut = screenSlide({-W, 0}, duration);
    slideOut->setTag(1);
    runAction(slideOut);
    next->runAction(screenSlide({0, 0}, duration));
    Sound::playTouchEffect(false);
}

void GameSelectionLayer::onPrePageClicked(Ref*) {
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return;
    const float W = getContentSize().width;
    Node* previous = scene->getChildByTag(kPage0Tag);
    if (!previous) {
        previous = GameSelectionLayer::create(0);
        previous->setPosition(-W, 0);
        scene->addChild(previous, 1, kPage0Tag);
    }
    // Here the tagged action is on the first page, the one sliding in, so that is the page to ask.
    if (previous->getActionByTag(2)) return;
    stopAllActions();
    previous->stopAllActions();
    // This page leaves to the right, so the way left is measured to W: 0.3 seconds from x = 0.
    const float duration = std::fabs(W - getPositionX()) / W * 0.3f;
    Action* slideIn = screenSlide({0, 0}, duration);
    slideIn->setTag(2);
    previous->runAction(slideIn);
    runAction(screenSlide({W, 0}, duration));
    Sound::playTouchEffect(false);
}

void GameSelectionLayer::onBackHomeClicked(Ref*) {
    // Ignored while this page is still sliding, and so also for a second tap, which would add
    // another home layer.
    if (getNumberOfRunningActions() > 0) return;
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return;
    const float W = getContentSize().width;
    HomeLayer* home = HomeLayer::create();
    home->setPosition(-W, 0);
    scene->addChild(home);
    slideScreens(home, this, {-W, 0});
    // The second page may be waiting off screen, and it is not needed once home is shown.
    scene->removeChildByTag(kPage1Tag);
    Sound::playTouchEffect(false);
}
