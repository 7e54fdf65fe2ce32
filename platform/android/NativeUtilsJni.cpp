// The four natives of "com/varen/utils/NativeUtils": the Java side's reports into the game. Each converts
// its arguments and hands them to the same C++ entry point the desktop's back key and the runner use;
// those run the event on the engine's thread (now, or at the next frame when called from another thread).
#include <jni.h>

#include "Helper/Share/NativeUtils.h"
#include "JavaVm.h"
#include "base/Log.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_varen_utils_NativeUtils_nativeBroadcastSpecialKeyUp(JNIEnv*, jclass, jint keyCode) {
    NativeUtils::nativeBroadcastSpecialKeyUp(keyCode);
}

JNIEXPORT void JNICALL Java_com_varen_utils_NativeUtils_nativeOnAdsResult(JNIEnv*, jclass, jint fullScreen,
                                                                          jint result) {
    NativeUtils::nativeOnAdsResult(fullScreen, result);
}

JNIEXPORT void JNICALL Java_com_varen_utils_NativeUtils_nativeReportGameSerivesResult(JNIEnv*, jclass, jint signedIn) {
    NativeUtils::nativeReportGameSerivesResult(signedIn);
}

JNIEXPORT void JNICALL Java_com_varen_utils_NativeUtils_nativePushMessageReceived(JNIEnv* env, jclass, jint type,
                                                                                  jstring message) {
    // A null message arrives as an empty text; a failed read leaves its exception for the Java caller.
    std::string text;
    if (message) {
        std::optional<std::string> utf8 = eng::jni::android::javaStringToUtf8(env, message);
        if (!utf8) {
            eng::log("Java_com_varen_utils_NativeUtils_nativePushMessageReceived - cannot read the message");
            return;
        }
        text = std::move(*utf8);
    }
    NativeUtils::nativePushMessageReceived(type, text);
}

} // extern "C"
