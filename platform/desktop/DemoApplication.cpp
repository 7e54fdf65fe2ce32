/*
 * Runs a small scene that shows sprites, an action, touches and sound without any asset files: the
 * disc picture is computed pixel by pixel and the tap sound is written as a WAV file at startup.
 * Launching needs the director's view to be set already; it fixes the design size, hooks the back
 * key and then builds and runs the scene. The touch handlers share one node that holds the marks.
 * If the picture or the sound cannot be made, the scene runs without it.
 */
#include "DemoApplication.h"

#include "ToneWav.h"

#include <SDL.h>

#include <cmath>

#include "actions/Action.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/View.h"
#include "files/Files.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "platform/PlatformHooks.h"
#include "render/Texture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

namespace marovel {
namespace {

constexpr float kDesignWidth = 540;
constexpr int kTagTouchMarks = 100;
const eng::Color3B kMarkColors[] = {{240, 80, 80}, {80, 200, 120}, {90, 140, 250}, {250, 200, 60}};

/// Circles its target around `centre` forever: the demo's moving action.
class Circling : public eng::Action {
public:
    // secondsPerTurn must not be zero, since step divides by it.
    static Circling* create(eng::Vec2 centre, float radius, float secondsPerTurn) {
        Circling* a = eng::createAutoreleased<Circling>();
        a->centre_ = centre;
        a->radius_ = radius;
        a->secondsPerTurn_ = secondsPerTurn;
        return a;
    }
    bool init() { return true; }
    bool isDone() const override { return false; }
    void step(float dt) override {
        // Adds the share of a full turn that dt covers: at 3 seconds per turn, 0.75 s adds a
        // quarter, pi/2. fmod keeps the angle below 2 pi, so it doesn't lose float precision as
        // the demo runs on.
        angle_ = std::fmod(angle_ + dt / secondsPerTurn_ * 2 * static_cast<float>(M_PI), 2 * static_cast<float>(M_PI));
        if (!target_) return;
        target_->setPosition(centre_.x + radius_ * std::cos(angle_), centre_.y + radius_ * std::sin(angle_));
        // Radians become degrees with the sign reversed: an angle of pi/2 gives -90.
        target_->setRotation(-angle_ * 180 / static_cast<float>(M_PI));
    }

private:
    eng::Vec2 centre_;
    float radius_ = 0;
    float secondsPerTurn_ = 1;
    float angle_ = 0;
};

/// A picture drawn pixel by pixel: a soft disc over a ring, so sprites need no asset files.
eng::Texture* makeDiscTexture(int size, eng::Color3B inner, eng::Color3B ring) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    const float r = size / 2.0f;
    auto* pixels = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The distance from the pixel's centre to the disc's centre, as a fraction of the
            // radius. At size 96 the corner pixel is hypot(47.5, 47.5) / 48, about 1.4, and so
            // lies outside.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            const eng::Color3B c = d < 0.7f ? inner : ring;
            // Opaque up to d = 0.875, then fading to nothing at 1 for a smooth edge: d = 0.9375
            // gives 0.0625 * 8 = 0.5, an alpha of 127.
            const Uint8 a = d <= 1 ? static_cast<Uint8>(255 * std::min(1.0f, (1 - d) * 8)) : 0;
            // pitch counts bytes and may include padding at the end of a row, so the row step is
            // pitch / 4 pixels and not size.
            pixels[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, a);
        }
    }
    eng::Texture* texture = eng::Texture::createWithSurface(s, 1);
    SDL_FreeSurface(s);
    return texture;
}

/// A row of four keys with one dark key, as the game's board shows them.
void addKeyRow(eng::Node* parent, float y, float height, int darkColumn) {
    // Each key is 2 units smaller than its cell and set in by 1, which leaves a gap of 2 between
    // neighbours. With cells 135 wide, column 1 spans 136 to 269 and column 2 starts at 271.
    const float w = kDesignWidth / 4;
    for (int col = 0; col < 4; ++col) {
        const eng::Color4B color = col == darkColumn ? eng::Color4B{20, 20, 24, 255} : eng::Color4B{245, 245, 245, 255};
        eng::LayerColor* key = eng::LayerColor::create(color, w - 2, height - 2);
        key->setPosition(col * w + 1, y + 1);
        parent->addChild(key, 0);
    }
}

/// Writes the tap sound into the writable folder; returns its full path, or empty (the demo stays silent).
std::string makeTapSound() {
    std::string dir = eng::Files::instance().getWritablePath();
    // Adds the slash only where it is missing. An empty folder stays empty, so the file name is
    // then relative to the working directory.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const std::string path = dir + "demo_tap.wav";
    if (!writeToneWav(path, 660, 70)) {
        eng::log("DemoApplication - cannot write %s; taps stay silent", path.c_str());
        return {};
    }
    return path;
}

eng::Scene* createDemoScene() {
    eng::Director& director = eng::Director::instance();
    const eng::Size size = director.getWinSize();
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::LayerColor::create({40, 44, 60, 255}), -10);

    const float rowHeight = size.height / 4;
    // The dark columns come out as 1, 0 and 3 for rows 0, 1 and 2. The rows end at three quarters
    // of the height, which leaves the last quarter for the sprites centred at 0.87.
    for (int row = 0; row < 3; ++row) addKeyRow(scene, row * rowHeight, rowHeight, (row * 3 + 1) % 4);

    if (eng::Texture* disc = makeDiscTexture(96, {250, 190, 60}, {200, 70, 60})) {
        eng::Sprite* orbiter = eng::Sprite::createWithTexture(disc);
        scene->addChild(orbiter, 5);
        orbiter->runAction(Circling::create({size.width / 2, size.height * 0.87f}, 90, 3));
        for (int i = 0; i < 3; ++i) {
            eng::Sprite* still = eng::Sprite::createWithTexture(disc);
            // The three copies have scales 0.5, 0.75 and 1, opacities 120, 180 and 240, and sit at
            // 20, 50 and 80 percent of the width.
            still->setScale(0.5f + 0.25f * i);
            still->setOpacity(static_cast<uint8_t>(120 + 60 * i));
            still->setPosition(size.width * (0.2f + 0.3f * i), size.height * 0.87f);
            scene->addChild(still, 4);
        }
    }

    eng::Node* marks = eng::Node::create();
    scene->addChild(marks, 10, kTagTouchMarks);
    auto* touches = eng::EventListenerTouchOneByOne::create();
    const std::string tapSound = makeTapSound();
    if (!tapSound.empty()) eng::AudioEngine::instance().preloadEffect(tapSound);
    // marks is captured as a plain pointer, so it must remain in the scene for as long as this
    // listener can fire.
    touches->onTouchBegan = [marks, tapSound](eng::Touch* touch, eng::Event*) {
        const size_t n = marks->getChildrenCount();
        eng::Color3B c = kMarkColors[n % std::size(kMarkColors)];
        eng::LayerColor* mark = eng::LayerColor::create({c.r, c.g, c.b, 230}, 40, 40);
        // Half the mark's 40 units is taken off to centre it: a touch at (100, 200) puts its
        // origin at (80, 180).
        mark->setPosition(touch->getLocation().x - 20, touch->getLocation().y - 20);
        marks->addChild(mark);
        // n was counted before the new mark went in, so at 64 there are now 65 children, and
        // removing the front one brings them back to 64.
        if (n >= 64) marks->removeChild(marks->getChildren().front().get()); // keep the screen readable
        if (!tapSound.empty()) eng::AudioEngine::instance().playEffect(tapSound);
        return true;
    };
    touches->onTouchMoved = [marks](eng::Touch* touch, eng::Event*) {
        // back() on an empty list is undefined, so this check has to come first.
        if (marks->getChildrenCount() == 0) return;
        eng::Node* last = marks->getChildren().back().get();
        last->setPosition(touch->getLocation().x - 20, touch->getLocation().y - 20);
    };
    director.getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, scene);
    return scene;
}

} // namespace

bool DemoApplication::applicationDidFinishLaunching() {
    eng::Director& director = eng::Director::instance();
    eng::View* view = director.getView();
    if (!view) {
        eng::log("DemoApplication - no view");
        return false;
    }
    // The key rows take their width from kDesignWidth but their height from getWinSize, so the
    // layout relies on the width being the fixed side. This comes before createDemoScene, which
    // reads the size once and doesn't lay out again.
    view->setDesignResolutionSize(kDesignWidth, 960, eng::ResolutionPolicy::FixedWidth);
    eng::setBackKeyHook([] { eng::Director::instance().end(); });
    director.runWithScene(createDemoScene());
    return true;
}

void DemoApplication::applicationDidEnterBackground() {
    eng::Director::instance().stopAnimation();
    eng::AudioEngine::instance().pauseAll();
}

// Undoes applicationDidEnterBackground call for call; anything more that is paused there needs its
// counterpart here.
void DemoApplication::applicationWillEnterForeground() {
    eng::Director::instance().startAnimation();
    eng::AudioEngine::instance().resumeAll();
}

} // namespace marovel
