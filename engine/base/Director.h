#pragma once
// The director owns the engine's services and runs one frame at a time for whichever platform drives it.
#include <memory>
#include <string>

#include "base/Ref.h"
#include "math/Geometry.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Node;
class Renderer;
class Scene;
class Scheduler;
class SpriteFrameCache;
class TextureCache;
class View;

class Director {
public:
    static Director& instance();

    Scheduler& getScheduler();
    ActionManager& getActionManager();
    EventDispatcher& getEventDispatcher();
    TextureCache& getTextureCache();
    SpriteFrameCache& getSpriteFrameCache();

    /// The view (frame size, design resolution); null until a platform or the game sets one.
    View* getView() const;
    void setView(View* view);
    /// The design size (what the game lays out in).
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return {}; }
    /// Device pixels per design unit.
    float getScaleX() const;
    float getScaleY() const;
    /// Pixels per design unit in the game's picture files.
    void setContentScaleFactor(float factor) { contentScaleFactor_ = factor; }
    float getContentScaleFactor() const { return contentScaleFactor_; }

    /// The renderer that draws frames; not owned. Textures need one.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }

    void runWithScene(Scene* scene);
    /// The new scene takes over at the start of the next frame.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const;
    /// Asks the platform to stop after this frame.
    void end() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }

    /// Drawn above every scene; kept across scenes.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const;

    /// While stopped, frames neither update nor draw (the app is in the background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    /// Device language as a BCP-47-like code ("en", "zh-CN", "ja", ...).
    void setLanguageCode(std::string code) { language_ = std::move(code); }
    const std::string& getLanguageCode() const { return language_; }
    bool isLanguageChinese() const { return language_.rfind("zh", 0) == 0; }
    /// The game's language number for the device code (languageNumberForCode).
    int getCurrentLanguage() const { return languageNumberForCode(language_); }
    /// Matches the primary subtag ("fr-FR" is French); Chinese goes by region: "zh-CN" 1, "zh-TW" 2, and
    /// any other Chinese tag ("zh", "zh-HK", "zh-Hans") 0 like every code outside the table.
    static int languageNumberForCode(const std::string& code);

    /// One frame: switches scenes, runs callbacks and actions for dt seconds, draws (unless `draw` is false:
    /// a window catching up on frames it cannot show), drains the pool.
    void mainLoop(float dt, bool draw = true);
    /// Updates without drawing (logic-only benchmarks and tests).
    void stepLogic(float dt);
    void drawScene();
    unsigned long long getTotalFrames() const { return frames_; }
    /// Seconds of game time run so far (sum of frame steps).
    double getElapsedTime() const { return elapsed_; }
    float getDeltaTime() const { return lastDelta_; }
    Color4B getClearColor() const { return clearColor_; }
    void setClearColor(Color4B c) { clearColor_ = c; }

    /// Drops scenes, caches and pending objects, and puts back every engine setting a run or a test may
    /// change: content scale, language, clear colour, time scale, the file search paths and folders, the
    /// font fallbacks, and the audio (closed, volume 1, no recording). View and renderer stay; the store's
    /// data is the game's, not a setting, and stays too (process end and tests).
    void reset();

private:
    Director();
    ~Director();
    void applyPendingScene();

    struct Services;
    std::unique_ptr<Services> services_;
    Renderer* renderer_ = nullptr;
    float contentScaleFactor_ = 1;
    bool endRequested_ = false;
    bool animating_ = true;
    std::string language_ = "en";
    unsigned long long frames_ = 0;
    double elapsed_ = 0;
    float lastDelta_ = 0;
    Color4B clearColor_{0, 0, 0, 255};
};

} // namespace eng
