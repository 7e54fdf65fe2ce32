/*
 * Turns each SDL event into a touch, a key or a change between background and foreground. handle()
 * sorts events by type; positions become design units, and the touch methods check the finger's
 * state in touches_ before they tell the recorder and then TouchInput. Keys go straight to the
 * director's dispatcher. Positions depend on setSizes() having run, since the sizes start at 1.
 * Quitting, resizing and full screen are not acted on here but returned as a Result for the
 * caller.
 */
#include "DesktopInput.h"

#include "SessionRecorder.h"

#include <algorithm>

#include "base/Director.h"
#include "base/View.h"
#include "input/Event.h"
#include "input/EventDispatcher.h"
#include "platform/Application.h"
#include "platform/PlatformHooks.h"

namespace marovel {

// Room for 16 fingers up front; with more the vector just grows.
DesktopInput::DesktopInput(eng::Application& app) : app_(app) { fingers_.reserve(16); }

// Sizes below 1 become 1, because toDesign() divides by the window size and a window may report 0.
void DesktopInput::setSizes(int windowWidth, int windowHeight, int outputWidth, int outputHeight) {
    windowWidth_ = std::max(windowWidth, 1);
    windowHeight_ = std::max(windowHeight, 1);
    outputWidth_ = std::max(outputWidth, 1);
    outputHeight_ = std::max(outputHeight, 1);
}

// Scales points to pixels first: in a window 800 points wide with 1600 pixels of output, x = 100
// becomes pixel 200. The float x comes first in the product, so the integer sizes lose no
// fraction.
eng::Vec2 DesktopInput::toDesign(float x, float y) const {
    return pixelsToDesign(x * outputWidth_ / windowWidth_, y * outputHeight_ / windowHeight_);
}

eng::Vec2 DesktopInput::pixelsToDesign(float px, float py) const {
    const eng::View* view = eng::Director::instance().getView();
    const float sx = view ? view->getScaleX() : 1, sy = view ? view->getScaleY() : 1;
    // Flips y before scaling: with 1200 pixels of height and a scale of 2, py = 300 gives (1200 -
    // 300) / 2 = 450. Without a view the scale is 1.
    return {px / sx, (outputHeight_ - py) / sy};
}

// Answers the small id that stands for an SDL finger, or -1 when the finger is unknown and
// `create` is false.
int DesktopInput::fingerId(SDL_FingerID finger, bool create) {
    for (const auto& [sdlId, id] : fingers_) {
        if (sdlId == finger) return id;
    }
    if (!create) return -1;
    // 0 is the mouse; a new finger takes the smallest free id from 1, so ids stay small and reused.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; })) ++id;
    // With ids 1 and 3 in use, the new finger gets 2.
    fingers_.emplace_back(finger, id);
    return id;
}

// Frees the finger's id for the next one that lands; an unknown finger changes nothing.
void DesktopInput::dropFinger(SDL_FingerID finger) {
    std::erase_if(fingers_, [finger](const auto& f) { return f.first == finger; });
}

// The recorder notes the back key as character 0. The hook runs on release only, after listeners
// have had the event.
void DesktopInput::backKey(bool pressed) {
    if (recorder_) recorder_->key(0, pressed);
    eng::EventKeyboard key(eng::KeyCode::Back, pressed);
    eng::Director::instance().getEventDispatcher().dispatchKeyboardEvent(&key);
    if (!pressed) eng::runBackKeyHook();
}

void DesktopInput::characterKey(char character, bool pressed) {
    if (recorder_) recorder_->key(character, pressed);
    eng::EventKeyboard key(eng::KeyCode::Character, pressed, character);
    eng::Director::instance().getEventDispatcher().dispatchKeyboardEvent(&key);
}

void DesktopInput::touchDown(int id, eng::Vec2 at, double stamp) {
    if (touches_.isDown(id)) return touchMove(id, at, stamp); // as TouchInput takes it, and a script can say
    if (recorder_) recorder_->touch("down", id, at);
    touches_.down(id, at, stamp);
}

// Without a down there is nothing to move, so a stray move reaches neither the recorder nor the
// game.
void DesktopInput::touchMove(int id, eng::Vec2 at, double stamp) {
    if (!touches_.isDown(id)) return;
    if (recorder_) recorder_->touch("move", id, at);
    touches_.move(id, at, stamp);
}

// A lift without a down is dropped as well, which keeps the recorded touches in step with those
// TouchInput gets.
void DesktopInput::touchUp(int id, eng::Vec2 at, double stamp) {
    if (!touches_.isDown(id)) return;
    if (recorder_) recorder_->touch("up", id, at);
    touches_.up(id, at, stamp);
}

void DesktopInput::enterBackground(double stamp) {
    // Some window systems show, hide and show a new window before it is first drawn: that is no trip to
    // the background.
    if (!shown_ || background_) return;
    background_ = true;
    // Touches are cancelled before the app hears of the background, so it gets their end while
    // still in front.
    if (touches_.downCount() > 0) {
        if (recorder_) recorder_->event("cancel");
        touches_.cancelAll(stamp); // fingers that were down will never be seen lifting
    }
    // From here a motion or lift of an old finger finds no id and is ignored until that finger
    // lands again.
    fingers_.clear();
    if (recorder_) recorder_->event("background");
    app_.applicationDidEnterBackground();
}

// One return can bring several window events, such as restored, shown and focus gained; only the
// first gets past this check, so the app is told once.
void DesktopInput::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (recorder_) recorder_->event("foreground");
    app_.applicationWillEnterForeground();
}

DesktopInput::Result DesktopInput::handleWindow(const SDL_WindowEvent& w, double stamp) {
    switch (w.event) {
    // The sizes used for positions stay as they were until the caller passes new ones to
    // setSizes().
    case SDL_WINDOWEVENT_SIZE_CHANGED: return Result::Resized;
    case SDL_WINDOWEVENT_EXPOSED:
        // The first expose is what lets enterBackground() take effect.
        shown_ = true;
        return Result::Handled;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_FOCUS_LOST: // as a phone pauses when another app comes to the front
        enterBackground(stamp);
        return Result::Handled;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        enterForeground();
        return Result::Handled;
    default: return Result::Handled;
    }
}

void DesktopInput::handleFinger(const SDL_TouchFingerEvent& f, double stamp) {
    if (f.touchId == SDL_MOUSE_TOUCHID) return; // SDL's touch copies of the mouse
    // SDL gives finger positions as fractions of the window, so they scale straight to pixels:
    // 0.25 of 1600 is pixel 400.
    const eng::Vec2 at = pixelsToDesign(f.x * outputWidth_, f.y * outputHeight_);
    if (f.type == SDL_FINGERDOWN) {
        touchDown(fingerId(f.fingerId, true), at, stamp);
        return;
    }
    // Only a landing finger may take an id; a motion or lift of an unknown one ends here.
    const int id = fingerId(f.fingerId, false);
    if (id < 0) return;
    if (f.type == SDL_FINGERMOTION) {
        touchMove(id, at, stamp);
    } else {
        touchUp(id, at, stamp);
        // Comes after touchUp(), which still needs the id, and runs even if that call ignored the
        // lift.
        dropFinger(f.fingerId);
    }
}

DesktopInput::Result DesktopInput::handle(const SDL_Event& e, double stamp) {
    switch (e.type) {
    case SDL_QUIT: return Result::Quit;
    case SDL_WINDOWEVENT: return handleWindow(e.window, stamp);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Touches arrive as finger events; SDL's mouse copies of them would count twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        const eng::Vec2 at = toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            touchDown(0, at, stamp);
        } else {
            touchUp(0, at, stamp);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        // A mouse without its left button held is hovering, which a finger cannot do.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
        touchMove(0, toDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), stamp);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: handleFinger(e.tfinger, stamp); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.type == SDL_KEYDOWN && e.key.repeat) break; // a held key is one press
        const SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK) {
            backKey(e.type == SDL_KEYDOWN);
        } else if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9) || k == SDLK_SPACE) {
            // SDL's codes for these keys are their ASCII characters, letters in lower case, so
            // Shift+A still arrives as 'a'.
            characterKey(static_cast<char>(k), e.type == SDL_KEYDOWN);
        } else if (k == SDLK_F11 && e.type == SDL_KEYDOWN) {
            return Result::ToggleFullScreen; // the window's own key: the game never sees it
        }
        break;
    }
    default: break;
    }
    return Result::Handled;
}

} // namespace marovel
