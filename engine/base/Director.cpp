/*
 * Drives the frame loop: queued tasks run first, then a waiting scene takes over, actions and
 * scheduled callbacks update, the scene is drawn and the autorelease pool is drained. replaceScene
 * only stores the scene for the next stepLogic, while runWithScene installs it at once. Each frame
 * adopts its calling thread as the engine's thread. The services live in one block that reset()
 * empties but never destroys, so references to them stay valid.
 */
#include "base/Director.h"

#include <cctype>

#include "actions/Action.h"
#include "actions/ActionManager.h"
#include "audio/AudioEngine.h"
#include "base/MainThread.h"
#include "base/Scheduler.h"
#include "base/View.h"
#include "files/Files.h"
#include "input/EventDispatcher.h"
#include "render/Renderer.h"
#include "render/SpriteFrame.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "text/FontCache.h"
#include "text/FontLocator.h"

namespace eng {

// The RefPtr members keep their own reference, so an auto-released scene or node stored here
// outlives the drain that ends the frame.
struct Director::Services {
    Scheduler scheduler;
    ActionManager actionManager;
    EventDispatcher eventDispatcher;
    TextureCache textureCache;
    SpriteFrameCache spriteFrameCache;
    RefPtr<View> view;
    RefPtr<Scene> runningScene;
    RefPtr<Scene> nextScene;
    RefPtr<Node> notificationNode;
};

Director& Director::instance() {
    // Never destroyed: node destructors that run at process exit still reach the services.
    static Director* director = new Director();
    return *director;
}

Director::Director() : services_(std::make_unique<Services>()) {}

Director::~Director() = default;

Scheduler& Director::getScheduler() { return services_->scheduler; }
ActionManager& Director::getActionManager() { return services_->actionManager; }
EventDispatcher& Director::getEventDispatcher() { return services_->eventDispatcher; }
TextureCache& Director::getTextureCache() { return services_->textureCache; }
SpriteFrameCache& Director::getSpriteFrameCache() { return services_->spriteFrameCache; }

View* Director::getView() const { return services_->view.get(); }
void Director::setView(View* view) { services_->view = view; }

Size Director::getWinSize() const {
    // Without a view, layout gets a 9:16 portrait size (768 / 1365.3334 = 0.5625).
    return services_->view ? services_->view->getDesignResolutionSize() : Size{768, 1365.3334f};
}

float Director::getScaleX() const { return services_->view ? services_->view->getScaleX() : 1.0f; }
float Director::getScaleY() const { return services_->view ? services_->view->getScaleY() : 1.0f; }

void Director::runWithScene(Scene* scene) {
    services_->nextScene = scene;
    applyPendingScene();
}

void Director::replaceScene(Scene* scene) { services_->nextScene = scene; }

Scene* Director::getRunningScene() const { return services_->runningScene.get(); }

void Director::setNotificationNode(Node* node) {
    // The old node leaves before the new one enters, while the member still holds it. Passing null
    // just removes it.
    if (services_->notificationNode) {
        services_->notificationNode->onExit();
        services_->notificationNode->cleanup();
    }
    services_->notificationNode = node;
    if (node) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

Node* Director::getNotificationNode() const { return services_->notificationNode.get(); }

void Director::applyPendingScene() {
    if (!services_->nextScene) return;
    // Emptying the slot before any callback runs means a replaceScene() made from onExit or
    // onEnter is kept for the next frame. The local reference also holds the new scene through its
    // enter calls.
    RefPtr<Scene> next = std::move(services_->nextScene);
    services_->nextScene = nullptr;
    if (RefPtr<Scene> old = services_->runningScene) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    services_->runningScene = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::stepLogic(float dt) {
    MainThread::adoptCurrentThread();
    // Tasks run before the switch, so a replaceScene() from a task takes effect in this frame; one
    // from an action or scheduled callback waits for the next.
    MainThread::runPending();
    applyPendingScene();
    lastDelta_ = dt;
    services_->actionManager.update(dt);
    services_->scheduler.update(dt);
    // Counted after the updates, so callbacks in the very first frame still read 0 frames, though
    // getDeltaTime() already gives the current step.
    ++frames_;
    elapsed_ += dt;
}

void Director::drawScene() {
    if (!renderer_) return;
    if (View* view = services_->view.get()) {
        renderer_->setViewport(renderer_->getOutputWidth(), renderer_->getOutputHeight(), view->getScaleX(),
                               view->getScaleY());
    }
    renderer_->beginFrame(clearColor_);
    DrawState root;
    if (services_->runningScene) services_->runningScene->visit(*renderer_, root);
    // Visited after the scene, which puts it on top.
    if (services_->notificationNode) services_->notificationNode->visit(*renderer_, root);
    renderer_->endFrame();
}

void Director::mainLoop(float dt, bool draw) {
    if (animating_) {
        stepLogic(dt);
        if (draw) drawScene();
    } else {
        MainThread::adoptCurrentThread();
        MainThread::runPending(); // platform events still arrive while the app is in the background
    }
    // Drained even while paused, because the tasks just run may have auto-released objects.
    AutoreleasePool::instance().drain();
}

void Director::reset() {
    if (services_->runningScene) {
        services_->runningScene->onExit();
        services_->runningScene->cleanup();
    }
    services_->runningScene = nullptr;
    services_->nextScene = nullptr;
    // Goes through the setter so that the node gets its exit and cleanup calls before it is
    // released.
    setNotificationNode(nullptr);
    AutoreleasePool::instance().drain();
    services_->actionManager.removeAllActions();
    services_->eventDispatcher.removeAllEventListeners();
    services_->spriteFrameCache.removeSpriteFrames();
    services_->textureCache.removeAllTextures();
    // A drain leaves objects pooled during it for the next one, so this second pass releases
    // those, along with any pooled while the caches were cleared.
    AutoreleasePool::instance().drain();
    services_->scheduler.setTimeScale(1);
    FontCache::instance().clear();
    FontLocator::instance().resetToDefaults();
    Files::instance().resetToDefaults();
    AudioEngine::instance().resetToDefaults();
    contentScaleFactor_ = 1;
    language_ = "en";
    clearColor_ = {0, 0, 0, 255};
    endRequested_ = false;
    animating_ = true;
    frames_ = 0;
    elapsed_ = 0;
    lastDelta_ = 0;
}

int Director::languageNumberForCode(const std::string& code) {
    static const struct {
        const char* primary;
        int number;
    } kCodes[] = {{"en", 0}, {"fr", 3}, {"it", 4},  {"de", 5},  {"es", 6},  {"nl", 7},  {"ru", 8}, {"ko", 9},
                  {"ja", 10}, {"hu", 11}, {"pt", 12}, {"ar", 13}, {"nb", 18}, {"pl", 19}};
    // With no separator this is npos and substr keeps the whole code. "pt_BR" splits at 2, giving
    // "pt" and so 12.
    const size_t dash = code.find_first_of("-_");
    std::string primary = code.substr(0, dash);
    for (char& c : primary) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (primary == "zh") {
        // The region is all that follows the first separator: "zh_tw" gives "TW" and 2, but
        // "zh-Hans-CN" gives "HANS-CN" and 0.
        std::string region = dash == std::string::npos ? std::string() : code.substr(dash + 1);
        for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (region == "CN") return 1;
        if (region == "TW") return 2;
        return 0;
    }
    for (const auto& row : kCodes)
        if (primary == row.primary) return row.number;
    return 0;
}

} // namespace eng
