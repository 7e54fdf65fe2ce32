#pragma once
// A small application that shows every facility of the desktop platform without the game: generated
// textures on sprites, colour layers, an action that keeps moving, touch feedback (a tap drops a coloured
// square where it landed) and the back key (ends the program). `--demo` runs it, and so does a build
// without the game.
#include "platform/Application.h"

namespace marovel {

class DemoApplication : public eng::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

} // namespace marovel
