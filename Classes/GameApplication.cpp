/*
 * Sets up the view, resource paths and overlay at launch, then runs the home scene; later it
 * passes pauses and resumes to the animation loop and the sharing helper. The launch steps lean on
 * one another: the design resolution has to be set before the overlay copies the window size, and
 * the search paths before a scene loads pictures by bare file name. At termination it waits a
 * bounded time for network transfers.
 */
#include "GameApplication.h"

#include "Helper/Share/NetWork/VNet/VHttpRequest.h"
#include "Helper/Share/Sharer.h"
#include "HomeLayer.h"
#include "Sound.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/View.h"
#include "files/Files.h"
#include "game/KeyLanes.h"
#include "scene/Node.h"

using namespace eng;

namespace {
constexpr float kDesignWidth = 768;
// The game's pictures are drawn at two pixels per design unit, so they stay sharp on 1080-wide screens.
constexpr float kPictureScale = 2;
// A cancelled transfer stops at its next progress call, up to about a second later.
constexpr double kTransferShutdownSeconds = 3.0;
} // namespace

bool GameApplication::applicationDidFinishLaunching() {
    Director& director = Director::instance();
    if (!director.getView()) director.setView(View::create("My Game"));
    for (const char* path : {"res", "res/textures", "res/fonts", "res/localizations", "res/sound", "share"})
        Files::instance().addSearchPath(path);
    View* view = director.getView();
    const Size frame = view->getFrameSize();
    // The width is fixed and the height follows the frame's shape: a 1080 x 1920 frame gives 768 /
    // 1080 * 1920, about 1365 design units.
    view->setDesignResolutionSize(kDesignWidth, kDesignWidth / frame.width * frame.height, ResolutionPolicy::FixedWidth);
    director.setContentScaleFactor(kPictureScale);
    prepare();
    createOverlay();
    KeyLanes::install();
    director.runWithScene(HomeLayer::scene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    Director::instance().stopAnimation();
    Sharer::shareApp()->applicationDidEnterBackground();
}

void GameApplication::applicationWillEnterForeground() {
    Director::instance().startAnimation();
    Sharer::shareApp()->applicationWillEnterForeground();
}

void GameApplication::applicationWillTerminate() {
    // A timeout is only logged; termination goes on even if some workers have not finished.
    if (!VHttpRequest::cancelAllAndWait(kTransferShutdownSeconds)) {
        log("GameApplication::applicationWillTerminate() - %d transfers still running", VHttpRequest::liveWorkerCount());
    }
}

void GameApplication::prepare() { Sound::resetPiano(); }

void GameApplication::createOverlay() {
    Director& director = Director::instance();
    Node* overlay = Node::create();
    overlay->setContentSize(director.getWinSize());
    director.setNotificationNode(overlay);
}
