#include "GameOver.h"

#include "Helper/Share/LocalizedString.h"
#include "actions/Actions.h"
#include "base/Director.h"
#include "game/BaseGameLayer.h"
#include "game/GameLayer.h"
#include "input/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "text/Label.h"

using namespace eng;

namespace {
constexpr const char* kFont = "SourceSansPro-Bold.ttf";

Label* makeLabel(const std::string& text, float size, float y, float width) {
    const float s = Director::instance().getScaleX();
    Label* label = Label::createWithSystemFont(text, kFont, size * s);
    label->setScale(1 / s);
    label->setPosition(width * 0.5f, y);
    return label;
}
} // namespace

GameOver* GameOver::create(GameMode mode, int subMode) {
    auto* screen = new GameOver();
    screen->init(mode, subMode);
    screen->autorelease();
    return screen;
}

GameOver::~GameOver() {
    if (touchListener_) Director::instance().getEventDispatcher().removeEventListener(touchListener_);
}

bool GameOver::init(GameMode mode, int subMode) {
    resultMode = mode;
    resultSubMode = subMode;
    const Size size = Director::instance().getWinSize();
    setContentSize(size);
    setAnchorPoint({0, 0});
    const char* name = isKnownMode(mode) ? MODE_NAMES[mode] : "";
    modeLabel = makeLabel(LocalizedString::localizedStringForKey(name) + LocalizedString::localizedStringForKey(" Mode"),
                          60, size.height * 0.75f, size.width);
    addChild(modeLabel);
    addChild(makeLabel(LocalizedString::localizedStringForKey("Tap to play again"), 40, size.height * 0.3f, size.width));
    // Appears after a short pause so the last tap of the game does not also restart it.
    setVisible(false);
    scheduleOnce([this](float) { setVisible(true); }, 0.75f, "show");
    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](Touch*, Event*) { return isVisible(); };
    touchListener_->onTouchEnded = [this](Touch*, Event*) { again(this); };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener_, this);
    return true;
}

void GameOver::setBackground(Node* node) {
    if (background) background->removeFromParent();
    background = node;
    if (node) addChild(node, -1);
}

void GameOver::initBackground(const Color3B& colour) {
    const Size size = getContentSize();
    setBackground(LayerColor::create({colour.r, colour.g, colour.b, 255}, size.width, size.height));
}

void GameOver::initBackground(const std::string& fileName) {
    Sprite* picture = Sprite::create(fileName);
    picture->setAnchorPoint({0, 0});
    setBackground(picture);
}

void GameOver::initBackground(Node* node) { setBackground(node); }

void GameOver::initScore(int score) {
    if (score < 0) {
        initScore(LocalizedString::localizedStringForKey("Failed!").c_str());
        return;
    }
    const int divisor = isKnownMode(resultMode) ? MODE_SCORE_DIVISOR[resultMode] : 1;
    std::string text = divisor == 1 ? std::to_string(score)
                                    : std::string(GameLayer::timeToCStr(static_cast<float>(score) / divisor)) + "\"";
    initScore(text.c_str());
}

void GameOver::initScore(const char* text) {
    if (scoreLabel) scoreLabel->removeFromParent();
    const Size size = getContentSize();
    scoreLabel = makeLabel(text ? text : "", 120, size.height * 0.55f, size.width);
    addChild(scoreLabel);
}

void GameOver::again(Ref*) {
    RefPtr<GameOver> keep = this;
    auto* layer = dynamic_cast<BaseGameLayer*>(getParent());
    removeFromParent();
    if (!layer) return;
    layer->reload();
    Director::instance().getEventDispatcher().dispatchCustomEvent("GameReload", layer);
}
