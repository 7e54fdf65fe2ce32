// The two exported start hooks the platform calls by name: the application-init hook and the library-load
// hook. They hold no logic beyond creating the application object and passing the Java VM on.
#include "GameApplication.h"
#include "Helper/Share/NativeUtils.h"
#include "RunnerCommands.h"
#include "base/Log.h"
#include "game/AutoPlayer.h"
#include "platform/PlatformHooks.h"

struct _JavaVM; // the JNI type, opaque here: the game only hands it on
typedef _JavaVM JavaVM;

namespace {
// Handed to the analytics kit when one is linked in; kept for it until then.
JavaVM* g_javaVM = nullptr;
} // namespace

extern "C" __attribute__((visibility("default"))) void marovel_create_application(void) {
    eng::logTagged(eng::LogLevel::Debug, "main", "marovel_create_application");
    static GameApplication* application = new GameApplication(); // lives as long as the process
    (void)application;
    static AutoPlayer autoPlayer;
    eng::setAutoplayHook([] { autoPlayer.step(); });
    // The desktop's back key takes the phone's path: the Java side's key-up callback with the back key's code.
    eng::setBackKeyHook([] { NativeUtils::nativeBroadcastSpecialKeyUp(kBackKeyCode); });
    RunnerCommands::install();
}

extern "C" __attribute__((visibility("default"))) void marovel_on_library_load(JavaVM* vm) {
    eng::logTagged(eng::LogLevel::Debug, "main", "marovel_on_library_load");
    g_javaVM = vm;
}
