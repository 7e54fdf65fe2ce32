/*
 * Builds the result screen, flies it in and handles its buttons. The labels and menus are made in
 * init(); the caller then adds a background and a score, and entering the scene starts show(),
 * which ends in done(). Until done() runs both menus are disabled, and again and exit disable them
 * once more so that each screen leaves only once. Texts are rendered at the view's scale and drawn
 * at its inverse, so label sizes are in pixels while the layout is in design units.
 */
#include "GameOver.h"

#include <algorithm>
#include <climits>

#include "Helper/Share/Analytics.h"
#include "Helper/Share/BuildSettings.h"
#include "Helper/Share/Helper.h"
#include "Helper/Share/Sharer.h"
#include "Sound.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "base/Log.h"
#include "files/Files.h"
#include "game/GameMode.h"
#include "game/ResultOwner.h"
#include "game/Results.h"
#include "input/EventDispatcher.h"
#include "input/NotificationCenter.h"
#include "render/RenderTexture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "text/Utf8.h"
#include "ui/LayoutHelpers.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"
#include "ui/Scale9Sprite.h"

using namespace eng;

namespace {
constexpr const char* kFont = "SourceSansPro-Bold.ttf";
constexpr const char* kButtonPicture = "white_dot_empty.png";
// Used twice: screenShoot() saves under this name, and share() appends it to the writable path to
// hand the picture on.
constexpr const char* kScreenshotName = "marovel_shooter.jpg";

/// Fills each "%s" of a translated format in turn; other text stays as it is. A translation file must not be
/// able to drive printf, so no format function sees it.
std::string fillFormat(const std::string& format, std::initializer_list<std::string> values) {
    std::string out;
    auto value = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // A "%s" with no value left is dropped, and surplus values are ignored: "a%sb%s" with the
        // single value "1" gives "a1b". A "%" at the very end is copied as text.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (value != values.end()) out += *value++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

/// Lets a fade of the screen reach every label and button inside it.
void cascadeOpacityThrough(Node* node) {
    // The flag works one level at a time, so the whole tree is walked. Only nodes present at the
    // time of the call are marked.
    node->setCascadeOpacityEnabled(true);
    for (const auto& child : node->getChildren()) cascadeOpacityThrough(child.get());
}
} // namespace

GameOver* GameOver::create(GameMode mode, int subMode, ResultOwner* owner, Size size) {
    return createAutoreleased<GameOver>(mode, subMode, owner, size);
}

// Only stores the arguments; the nodes are built in init(). The owner is held as a plain pointer,
// so it must live as long as the buttons can be pressed.
GameOver::GameOver(GameMode mode, int subMode, ResultOwner* owner, Size size)
    : resultMode(mode), resultSubMode(subMode), owner_(owner), size_(size) {}

GameOver::~GameOver() {
    log("%s", "~GameOver");
    NotificationCenter::instance().removeAllObservers(this);
}

// The font size is multiplied by the view scale, so the caller has to scale the label back down by
// 1 / viewScale_ or less. At a view scale of 1.5, size 30 is rendered at 45 and shown at 1 / 1.5.
Label* GameOver::makeLabel(const std::string& text, float size) const {
    return Label::createWithSystemFont(text, kFont, size * viewScale_);
}

float GameOver::fitScale(Label* label, float margin) const {
    const float width = label->getContentSize().width;
    const float inverse = 1 / viewScale_;
    // With a view scale of 2, a width of 768 and a margin of 100, a label 1000 pixels wide keeps
    // 1/2, as 668 / 1000 is larger; one 1600 wide gets 668 / 1600, about 0.42. An empty label has
    // width 0 and must not be divided by.
    return width > 0 ? std::min(inverse, (size_.width - margin) / width) : inverse;
}

bool GameOver::init() {
    const GameMode mode = resultMode;
    const int subMode = resultSubMode;
    screenshotTaken = false;
    setContentSize(size_.width > 0 ? size_ : Director::instance().getWinSize());
    setAnchorPoint({0, 0});
    // From here on size_ is the real size, also when the caller passed an empty one. It and
    // viewScale_ have to be set before the first makeLabel() or fitScale().
    size_ = getContentSize();
    viewScale_ = Director::instance().getScaleX();
    const float W = size_.width, H = size_.height;

    Label* title = makeLabel(Sharer::tr("Marovel 6"), 30);
    title->setScale(1 / viewScale_);
    title->setAnchorPoint({1, 1});
    title->setColor(Color3B::WHITE);
    title->setPosition(W - 20, H - 20);
    addChild(title);

    Label* version = makeLabel("Android v6.0.0", 20);
    version->setScale(1 / viewScale_);
    version->setAnchorPoint({0, 0});
    version->setPosition(20, 20);
    addChild(version);

    const bool known = isKnownMode(mode);
    // The name table is indexed only for a known mode; an unknown one gets an empty name instead
    // of a read outside the table.
    modeLabel = makeLabel(Sharer::tr(known ? MODE_NAMES[mode] : "") + Sharer::tr(" Mode"), 80);
    modeLabel->setPosition(W * 0.5f, H * 0.85f);
    modeLabel->setScale(fitScale(modeLabel, 100));
    addChild(modeLabel);

    const auto* labels = known ? &SUB_MODE_LABELS[mode] : nullptr;
    if (labels && !labels->empty()) {
        // A sub-mode outside the list gives an empty caption rather than a bad index.
        const std::string text = subMode >= 0 && subMode < static_cast<int>(labels->size()) ? (*labels)[subMode] : "";
        subModeLabel = makeLabel(Sharer::tr(text), 25);
        subModeLabel->setAnchorPoint({0.5f, 0});
        // A small caption on the title's upper right corner, at the same sharpness as the other labels.
        const Size titleSize = modeLabel->getContentSize();
        subModeLabel->setPosition(titleSize.width, titleSize.height);
        // The caption is a child of the title and inherits its scale, which is divided out here.
        // With a title scale of 0.4 and a view scale of 2 the caption gets 1.25, and 1.25 * 0.4 is
        // the usual 1/2.
        subModeLabel->setScale(1 / (modeLabel->getScale() * viewScale_));
        modeLabel->addChild(subModeLabel);
    }
    initMenu();
    return true;
}

MenuItem* GameOver::makeButton(const std::string& key, float size, float maxTextWidth,
                               void (GameOver::*callback)(Ref*)) {
    // Run once for the normal and once for the pressed look, because a node can have only one
    // parent and the two cannot share a plate or a label.
    auto plate = [&](Color3B tint) {
        Label* label = makeLabel(Sharer::tr(key), size);
        // The plate is drawn at 1/s: its units are pixels.
        fitLabelInBox(label, {maxTextWidth * viewScale_, 0});
        // Only the 1 x 1 centre of the picture is stretched in both directions, so the corners
        // keep their shape at any text width.
        Scale9Sprite* sprite = Scale9Sprite::create(kButtonPicture, {19.5f, 19.5f, 1, 1});
        const Size labelSize = label->getContentSize();
        sprite->setPreferredSize({labelSize.width + 20, labelSize.height + 20});
        sprite->setColor(tint);
        label->setPosition(sprite->getContentSize().width * 0.5f, sprite->getContentSize().height * 0.5f);
        label->setAnchorPoint({0.5f, 0.5f});
        sprite->addChild(label);
        return sprite;
    };
    MenuItem* item = MenuItemSprite::create(plate(Color3B::WHITE), plate({200, 200, 200}),
                                            [this, callback](Ref* sender) { (this->*callback)(sender); });
    item->setScale(1 / viewScale_);
    return item;
}

void GameOver::initMenu() {
    const float W = size_.width, H = size_.height;
    // The action played most: in the face and sharpness of the row below, and larger.
    MenuItem* againItem = makeButton("again", 65, W - 120, &GameOver::again);
    Menu* againMenu = Menu::createWithItems({againItem});
    againMenu->setPosition(W * 0.5f, H * 0.38f);
    // Both menus start disabled, so a tap while the screen is still flying in does nothing; done()
    // enables them.
    againMenu->setEnabled(false);
    // Above the row, so that it is drawn and touched first wherever the two meet.
    addChild(againMenu, 2, kAgainMenuTag);

    Menu* buttons = Menu::create();
    buttons->setEnabled(false);
    const struct {
        const char* key;
        void (GameOver::*callback)(Ref*);
    } items[] = {{"share", &GameOver::share}, {"main", &GameOver::exit}, {"store", &GameOver::store}};
    // Texts too wide for the row together are drawn smaller alike, each keeping its share of the row.
    float textWidths[3], total = 0;
    // Measures each text at full size, in design units, and sums the widths in the same step.
    for (int i = 0; i < 3; ++i) total += textWidths[i] = makeLabel(Sharer::tr(items[i].key), 60)->getContentSize().width / viewScale_;
    const float room = W - 100 - 2 * 40 - 3 * 20; // the plates' padding and the gaps between them
    // At W = 768 the room is 528. Texts of 300, 200 and 160 add up to 660, so the share is 0.8 and
    // they get 240, 160 and 128, together 528 again.
    const float share = total > room ? room / total : 1;
    float rowHeight = 0;
    for (int i = 0; i < 3; ++i) {
        // The extra 1 keeps rounding from shrinking a text that just fits.
        MenuItem* item = makeButton(items[i].key, 60, textWidths[i] * share + 1, items[i].callback);
        rowHeight = std::max(rowHeight, item->getContentSize().height * item->getScaleY());
        buttons->addChild(item, 0, i);
    }
    alignChildrenHorizontallyWithPadding(buttons, 40);
    total = 40 * 2;
    for (const auto& item : buttons->getChildren()) total += item->getContentSize().width * item->getScaleX();
    // The menus scale about their own origin, where the row is centred, so they stay centred.
    const float scale = std::min(1.0f, (W - 100) / total);
    buttons->setScale(scale);
    againMenu->setScale(scale);
    // The row hangs the again button's height and 30 below it. On narrow frames its items, kept readable
    // at 1/s, are taller than that drop allows and would cover "again": there the row moves down just clear.
    const float againHeight = againItem->getContentSize().height * againItem->getScaleY();
    // Half of each height, scaled: the smallest distance between the two centres at which the
    // plates do not overlap. With heights 60 and 56 at scale 1 that is 58, so the usual drop of 60
    // + 30 = 90 wins.
    const float clear = scale * (againHeight + rowHeight) * 0.5f;
    buttons->setPosition(W * 0.5f, againMenu->getPositionY() - std::max(againHeight + 30, clear));
    addChild(buttons, 1, kButtonMenuTag);
}

void GameOver::setMenusEnabled(bool enabled) {
    for (int tag : {kAgainMenuTag, kButtonMenuTag})
        if (auto* menu = dynamic_cast<Menu*>(getChildByTag(tag))) menu->setEnabled(enabled);
}

void GameOver::onEnter() {
    Node::onEnter();
    show(0.75f);
}

// Backgrounds -------------------------------------------------------------------------------------------------

void GameOver::setBackground(Node* node) {
    // The old background goes first, so there is at most one. At z-order -1 it stays behind the
    // labels and menus even though it is added after them.
    if (background) background->removeFromParent();
    background = node;
    if (node) addChild(node, -1);
}

void GameOver::initBackground(const Color3B& colour) {
    Sprite* plain = Sprite::create("whiteBlock.png", {0, 0, size_.width, size_.height});
    plain->setColor(colour);
    plain->setAnchorPoint({0, 0});
    setBackground(plain);
}

void GameOver::initBackground(const std::string& fileName) {
    Sprite* picture = Sprite::create(fileName);
    picture->setAnchorPoint({0, 0});
    const Size own = picture->getContentSize();
    // Each axis is scaled on its own, so the picture fills the screen without keeping its
    // proportions: 640 x 960 on 768 x 1344 is scaled by 1.2 and 1.4.
    if (own.width > 0 && own.height > 0) picture->setScale(size_.width / own.width, size_.height / own.height);
    setBackground(picture);
}

void GameOver::initBackground(Node* node) {
    // A null node leaves the present background in place.
    if (!node) return;
    node->setAnchorPoint({0, 0});
    node->setPosition(0, 0);
    setBackground(node);
}

// Scores ------------------------------------------------------------------------------------------------------

void GameOver::initScore(int score) {
    // The score label has to come before either initBest() call, which places itself by it.
    // Passing c_str() picks the text overload.
    initScore((score < 0 ? Sharer::tr("Failed!") : Results::scoreText(resultMode, score)).c_str());
    const Results::Best best = Results::recordBest(resultMode, resultSubMode, score);
    if (best.isNew) {
        initBest(Sharer::tr("NEW BEST").c_str());
        Sound::playEffect("cheer.m4a");
    } else if (best.shown) {
        initBest((Sharer::tr("best:") + "  " + Results::scoreText(resultMode, *best.shown)).c_str());
    }
}

void GameOver::initScore(const char* text) {
    log("score is %s", text ? text : "");
    // Replaces the earlier label, so a second call does not draw two scores on top of each other.
    // A null text counts as empty.
    if (scoreLabel) scoreLabel->removeFromParent();
    scoreLabel = makeLabel(text ? text : "", 140);
    scoreLabel->setColor(Color3B::BLACK);
    scoreLabel->setScale(fitScale(scoreLabel, 200));
    scoreLabel->setPosition(size_.width * 0.5f, size_.height * 0.7f);
    addChild(scoreLabel);
}

void GameOver::initBest(const char* text) {
    if (bestLabel) bestLabel->removeFromParent();
    bestLabel = makeLabel(text ? text : "", 70);
    bestLabel->setColor(Color3B::WHITE);
    bestLabel->setScale(fitScale(bestLabel, 200));
    // Reads scoreLabel without a check: one of the initScore() overloads must have run before.
    bestLabel->setPosition(scoreLabel->getPositionX(), scoreLabel->getPositionY() - 20);
    addChild(bestLabel);
    updateCouplePosY(scoreLabel, bestLabel, size_.height * 0.6f + 20, 0);
}

// Appearance --------------------------------------------------------------------------------------------------

void GameOver::show(float delay) {
    cascadeOpacityThrough(this);
    // The anchor is the lower left corner, so starting in the middle at scale 0 and moving to (0,
    // 0) with the same easing makes the screen grow from its centre. A quarter of the way at width
    // 768, the corner is at 288 and the screen is 192 wide: its middle is at 384, as at the end.
    setPosition(size_.width * 0.5f, size_.height * 0.5f);
    setScale(0);
    setOpacity(0);
    runAction(Sequence::create({DelayTime::create(delay), CallFunc::create([this] {
                                    // Read only after the delay, so the caller can still clear the
                                    // flag once the screen has been added.
                                    if (countsAsPlayedGame) popupAd();
                                }),
                                Spawn::create({EaseExponentialOut::create(FadeIn::create(0.5f)),
                                               EaseExponentialOut::create(ScaleTo::create(0.5f, 1)),
                                               EaseExponentialOut::create(MoveTo::create(0.5f, {0, 0}))}),
                                CallFunc::create([this] { done(); })}));
}

void GameOver::done() { setMenusEnabled(true); }

void GameOver::popupAd() {
    Sharer::shareApp()->shareHelper()->showAd(true, false);
    // Each call counts a game, so this must run once per finished match. The result decides
    // between showing the full-screen ad now and only preparing one.
    if (Results::countPlayedGame()) {
        log("show fullscreen ads");
        Sharer::shareApp()->shareHelper()->showAd(true, true);
    } else {
        Sharer::shareApp()->shareHelper()->prepareAd(true);
    }
}

// Buttons -----------------------------------------------------------------------------------------------------

void GameOver::again(Ref*) {
    setMenusEnabled(false); // the screen acts once: a second quick tap must not act again
    // The owner or a listener may remove this screen from the scene; the reference keeps it alive
    // to the end of the method. The parent is read first because it could no longer be asked for
    // afterwards.
    RefPtr<GameOver> keep = this;
    Node* parent = getParent();
    if (owner_) owner_->again();
    Director::instance().getEventDispatcher().dispatchCustomEvent("GameReload", parent);
    removeFromParent();
}

void GameOver::exit(Ref*) {
    setMenusEnabled(false); // the screen acts once: a second quick tap would stack another page
    Sound::playTouchEffect(false);
    if (owner_) owner_->leave();
}

void GameOver::screenShoot() {
    Director& director = Director::instance();
    Scene* scene = director.getRunningScene();
    if (!screenshotTaken && scene) {
        const Size window = director.getWinSize();
        RenderTexture* shot = RenderTexture::create(static_cast<int>(window.width), static_cast<int>(window.height));
        if (shot) {
            // Cleared to opaque black, as JPEG has no transparency.
            shot->beginWithClear({0, 0, 0, 255});
            shot->visitNode(scene);
            shot->end();
            // Set only when saving succeeds, so a failed attempt is repeated at the next share,
            // while a saved picture is reused for the life of this screen.
            screenshotTaken = shot->saveToFile(kScreenshotName, RenderTexture::Format::JPEG);
        }
    }
    if (scene) {
        Sprite* flash = Sprite::create("share_white.png", {0, 0, size_.width, size_.height});
        flash->setAnchorPoint({0, 0});
        // Added after the capture, so the white flash is not in the picture. It lies on top of the
        // scene and removes itself after its fade.
        scene->addChild(flash, INT_MAX);
        flash->runAction(Sequence::create({EaseSineOut::create(FadeOut::create(1.5f)), RemoveSelf::create()}));
    }
    Sound::playEffect("camera.wav");
}

void GameOver::share(Ref*) {
    // The picture has to be taken before its path is handed over below.
    screenShoot();
    std::string head = (subModeLabel ? subModeLabel->getString() : std::string()) + " " + modeLabel->getString();
    head.resize(utf8PrefixLength(head, 63)); // whole characters only: mode names may be Chinese
    // The third value is empty on purpose of the format's three places: with head "A" and score
    // "42" the untranslated text begins "A! 42 !! Awesome!".
    std::string text = fillFormat(Sharer::tr("%s! %s %s!! Awesome! Who can beat me in # Marovel 6 #"),
                                  {head, scoreLabel ? scoreLabel->getString() : std::string(), std::string()});
    text += std::string(" -> ") + kStoreListingUrl;
    Sharer::shareApp()->shareHelper()->socialShareActivity(text, Files::instance().getWritablePath() + kScreenshotName);
    Sharer::shareApp()->shareHelper()->showAd(false, false);
    analytics::event("share", "event_share");
}
