#pragma once
// Maps the window's SDL events to what a phone would deliver: the mouse as finger 0, touch-screen fingers
// as more fingers, Escape/Backspace as the back key, minimise/restore and focus loss/return as
// background/foreground. A recorder, when set, notes each of them as the game received it.
#include <SDL.h>

#include <utility>
#include <vector>

#include "math/Geometry.h"
#include "platform/TouchInput.h"

namespace eng {
class Application;
}

namespace marovel {

class SessionRecorder;

class DesktopInput {
public:
    explicit DesktopInput(eng::Application& app);

    /// The window in points and its drawable in pixels (they differ on hi-DPI screens).
    void setSizes(int windowWidth, int windowHeight, int outputWidth, int outputHeight);

    void setRecorder(SessionRecorder* recorder) { recorder_ = recorder; }

    enum class Result { Handled, Quit, Resized, ToggleFullScreen };
    /// Handles one event; `stamp` is its Clock::monotonic time in seconds.
    Result handle(const SDL_Event& e, double stamp);

    bool isInBackground() const { return background_; }

    /// Window point (top-left origin) to design units (bottom-left origin), through the director's view.
    eng::Vec2 toDesign(float x, float y) const;

private:
    eng::Vec2 pixelsToDesign(float px, float py) const;
    int fingerId(SDL_FingerID finger, bool create);
    void dropFinger(SDL_FingerID finger);
    void handleFinger(const SDL_TouchFingerEvent& f, double stamp);
    Result handleWindow(const SDL_WindowEvent& w, double stamp);
    void backKey(bool pressed);
    void characterKey(char character, bool pressed);
    void touchDown(int id, eng::Vec2 at, double stamp);
    void touchMove(int id, eng::Vec2 at, double stamp);
    void touchUp(int id, eng::Vec2 at, double stamp);
    void enterBackground(double stamp);
    void enterForeground();

    eng::Application& app_;
    SessionRecorder* recorder_ = nullptr;
    eng::TouchInput touches_;
    std::vector<std::pair<SDL_FingerID, int>> fingers_;
    int windowWidth_ = 1, windowHeight_ = 1, outputWidth_ = 1, outputHeight_ = 1;
    bool background_ = false;
    bool shown_ = false; // the window was drawn at least once
};

} // namespace marovel
