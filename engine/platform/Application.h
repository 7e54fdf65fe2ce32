#pragma once
// The application object the game derives from. The platform (desktop window, headless runner, Android
// activity) creates it through a start hook, then calls these three entry points; it holds no game logic.
namespace eng {

class Application {
public:
    /// Becomes the process-wide instance; there is one at a time.
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The live application, or null before one is created.
    static Application* getInstance();

    /// Called once the view and renderer exist; false aborts start-up.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The app went to the background (window minimised or hidden).
    virtual void applicationDidEnterBackground() {}
    /// The app is about to return to the foreground.
    virtual void applicationWillEnterForeground() {}
    /// The program is about to end (after the last frame, before the platform tears down).
    virtual void applicationWillTerminate() {}
};

} // namespace eng

extern "C" {
/// Application-init start hook, defined by the game: creates its one Application object. The platforms
/// refer to it weakly, so a program without the game still links (the desktop then runs its demo).
void marovel_create_application(void);
}
