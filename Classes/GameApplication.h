#pragma once
// The application object: configures the view and search paths at launch and runs the home scene.
#include "platform/Application.h"

class GameApplication : public eng::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    /// Cancels the running transfers and waits a bounded time for their workers, so that none outlives the
    /// globals it uses.
    void applicationWillTerminate() override;
    /// Resets what a fresh launch needs (the piano sequence).
    void prepare();
    /// The full-window node drawn above every scene, which popups and loading layers go on.
    void createOverlay();
};
