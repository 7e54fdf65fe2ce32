/*
 * Carries calls between the game and the static methods of a Java class. Outgoing, each
 * NativeUtils method picks a jniCommon...Call overload by its argument types, and that overload
 * supplies the matching JNI signature. Incoming, the native... methods turn Java's plain values
 * into a call on the hub's Helper, moved to the engine's thread by withHelper(). The C++ argument
 * types are thus part of the contract with Java: changing one selects another signature and so
 * another Java method.
 */
#include "Helper/Share/NativeUtils.h"

#include <cstdint>
#include <functional>

#include "Helper/Share/Helper.h"
#include "Helper/Share/Sharer.h"
#include "base/Log.h"
#include "base/MainThread.h"
#include "platform/Jni.h"

namespace jni = eng::jni;

namespace {

// A null class or method name becomes an empty text, since a string can't be built from a null
// pointer; `signature` has no such guard and must not be null.
jni::Call callOf(const char* method, const char* className, const char* signature) {
    return {className ? className : "", method ? method : "", signature};
}

jni::Arg str(const char* text) { return jni::stringArg(text); }

/// Hands an event of the Java side to the hub's Helper on the engine's thread: now, or at the next frame
/// when it arrived on another thread (the scene must not be touched from there).
void withHelper(std::function<void(Helper&)> handle) {
    // The Helper is looked up when the task runs, not when the event arrives. `handle` is moved
    // into the task, so whatever it captures must be held by value to survive until then.
    eng::MainThread::runOrPost([handle = std::move(handle)] { handle(*Sharer::shareApp()->shareHelper()); });
}

} // namespace

void jniCommonVoidCall(const char* m, const char* c) { jni::callStaticVoid(callOf(m, c, "()V")); }
void jniCommonVoidCall(const char* m, const char* c, bool a) { jni::callStaticVoid(callOf(m, c, "(Z)V"), {a}); }
// Java has no unsigned int, so the value travels as an int with the same 32 bits. A plain int
// argument converts equally well to bool, unsigned and float, so such a call is ambiguous and
// needs a cast.
void jniCommonVoidCall(const char* m, const char* c, unsigned int a) {
    jni::callStaticVoid(callOf(m, c, "(I)V"), {static_cast<int>(a)});
}
void jniCommonVoidCall(const char* m, const char* c, float a) { jni::callStaticVoid(callOf(m, c, "(F)V"), {a}); }
void jniCommonVoidCall(const char* m, const char* c, int a, bool b) {
    jni::callStaticVoid(callOf(m, c, "(IZ)V"), {a, b});
}
// Without this overload a text argument would still compile, because a pointer converts to bool,
// and would call the "(Z)V" method instead.
void jniCommonVoidCall(const char* m, const char* c, const char* a) {
    jni::callStaticVoid(callOf(m, c, "(Ljava/lang/String;)V"), {str(a)});
}
void jniCommonVoidCall(const char* m, const char* c, const char* a, bool b) {
    jni::callStaticVoid(callOf(m, c, "(Ljava/lang/String;Z)V"), {str(a), b});
}
void jniCommonVoidCall(const char* m, const char* c, const char* a, long b) {
    // A 32-bit long (phones) is sign-extended to the 64-bit Java long.
    jni::callStaticVoid(callOf(m, c, "(Ljava/lang/String;J)V"), {str(a), static_cast<std::int64_t>(b)});
}
void jniCommonVoidCall(const char* m, const char* c, const char* a, int b) {
    jni::callStaticVoid(callOf(m, c, "(Ljava/lang/String;I)V"), {str(a), b});
}
void jniCommonVoidCall(const char* m, const char* c, const char* a, int b, int d) {
    jni::callStaticVoid(callOf(m, c, "(Ljava/lang/String;II)V"), {str(a), b, d});
}
void jniCommonVoidCall(const char* m, const char* c, const char* a, const char* b) {
    jni::callStaticVoid(callOf(m, c, "(Ljava/lang/String;Ljava/lang/String;)V"), {str(a), str(b)});
}
void jniCommonVoidCall(const char* m, const char* c, bool a, const char* b) {
    jni::callStaticVoid(callOf(m, c, "(ZLjava/lang/String;)V"), {a, str(b)});
}
void jniCommonVoidCall(const char* m, const char* c, const char* a, int b, const char* d) {
    jni::callStaticVoid(callOf(m, c, "(Ljava/lang/String;ILjava/lang/String;)V"), {str(a), b, str(d)});
}
void jniCommonVoidCall(const char* m, const char* c, int a, const char* b, int d, const char* e) {
    jni::callStaticVoid(callOf(m, c, "(ILjava/lang/String;ILjava/lang/String;)V"), {a, str(b), d, str(e)});
}
// The Bool, Int and Float families use the same argument rules as the void one; the last letter of
// the signature and the jni::callStatic... function must name the same result type.
bool jniCommonBoolCall(const char* m, const char* c) { return jni::callStaticBool(callOf(m, c, "()Z")); }
bool jniCommonBoolCall(const char* m, const char* c, unsigned int a) {
    return jni::callStaticBool(callOf(m, c, "(I)Z"), {static_cast<int>(a)});
}
bool jniCommonBoolCall(const char* m, const char* c, const char* a) {
    return jni::callStaticBool(callOf(m, c, "(Ljava/lang/String;)Z"), {str(a)});
}
bool jniCommonBoolCall(const char* m, const char* c, int a, const char* b, const char* d) {
    return jni::callStaticBool(callOf(m, c, "(ILjava/lang/String;Ljava/lang/String;)Z"), {a, str(b), str(d)});
}
int jniCommonIntCall(const char* m, const char* c, const char* a) {
    return jni::callStaticInt(callOf(m, c, "(Ljava/lang/String;)I"), {str(a)});
}
int jniCommonIntCall(const char* m, const char* c, const char* a, bool b) {
    return jni::callStaticInt(callOf(m, c, "(Ljava/lang/String;Z)I"), {str(a), b});
}
float jniCommonFloatCall(const char* m, const char* c) { return jni::callStaticFloat(callOf(m, c, "()F")); }
std::string jniCommonStringCall(const char*, const char*) { return {}; }

// The int between two texts selects "(Ljava/lang/String;ILjava/lang/String;)V", so Java takes the
// parameters in this order.
void NativeUtils::configerAds(const char* bannerUnitId, int kind, const char* fullScreenUnitId) {
    eng::log("NativeUtils::configerAds");
    jniCommonVoidCall("configerAds", kNativeUtilsClassName, bannerUnitId, kind, fullScreenUnitId);
}

void NativeUtils::prepareAd(bool fullScreen) { jniCommonVoidCall("prepareAd", kNativeUtilsClassName, fullScreen); }

void NativeUtils::showBannerAd(bool show) {
    eng::log("NativeUtils::showBannerAd");
    jniCommonVoidCall("showBannerAd", kNativeUtilsClassName, show);
}

void NativeUtils::showFullScreenAd(bool flag) {
    eng::log("NativeUtils::showFullScreenAd");
    jniCommonVoidCall("showFullScreenAd", kNativeUtilsClassName, flag);
}

// `score` is a long here although Helper passes an int: the widening picks the J signature, and
// narrowing this parameter would look for a Java method taking an int.
void NativeUtils::submitScore(const char* leaderboardId, long score) {
    eng::log("score = %ld", score);
    jniCommonVoidCall("submitScore", kNativeUtilsClassName, leaderboardId, score);
}

void NativeUtils::showLeaderboards() { jniCommonVoidCall("showLeaderboards", kNativeUtilsClassName); }

// The result is Java's own answer; Helper::openUrl() discards it.
bool NativeUtils::openUrl(const char* url) {
    eng::log("NativeUtils::openUrl");
    return jniCommonBoolCall("openUrl", kNativeUtilsClassName, url);
}

bool NativeUtils::checkInstalled(const char* packageName) {
    return jniCommonBoolCall("checkInstalled", kNativeUtilsClassName, packageName);
}

// The channel number goes first, which selects the "(ILjava/lang/String;Ljava/lang/String;)Z"
// overload.
bool NativeUtils::socialShare(int type, const char* text, const char* imagePath) {
    eng::log("NativeUtils::socialShare");
    return jniCommonBoolCall("socialShare", kNativeUtilsClassName, type, text, imagePath);
}

// Returns no result: the outcome comes in separately through nativeReportGameSerivesResult(),
// possibly on another thread.
void NativeUtils::signIn() { jniCommonVoidCall("gameServicesSignIn", kNativeUtilsClassName); }

void NativeUtils::signOut() { jniCommonVoidCall("gameServicesSignOut", kNativeUtilsClassName); }

bool NativeUtils::isSignedIn() { return jniCommonBoolCall("isSignedIn", kNativeUtilsClassName); }

void NativeUtils::unlockAchievement(const char* achievementId) {
    jniCommonVoidCall("unlockAchievement", kNativeUtilsClassName, achievementId);
}

void NativeUtils::incrementAchievement(const char* achievementId, int steps) {
    jniCommonVoidCall("incrementAchievement", kNativeUtilsClassName, achievementId, steps);
}

void NativeUtils::showAchievements() { jniCommonVoidCall("showAchievements", kNativeUtilsClassName); }

void NativeUtils::showLeaderboard(const char* leaderboardId) {
    jniCommonVoidCall("showLeaderboard", kNativeUtilsClassName, leaderboardId);
}

void NativeUtils::checkUpdate() { jniCommonVoidCall("checkUpdate", kNativeUtilsClassName); }

// The flag comes before the text, matching the "(ZLjava/lang/String;)V" overload; the reverse
// order would select "(Ljava/lang/String;Z)V".
void NativeUtils::registerPush(bool enable, const char* text) {
    eng::log("NativeUtils::registerPush");
    jniCommonVoidCall("registerPush", kNativeUtilsClassName, enable, text);
}

void NativeUtils::ktplaySignIn(const char* user, const char* token) {
    eng::log("NativeUtils::ktplaySignIn");
    jniCommonVoidCall("ktplaySignIn", kNativeUtilsClassName, user, token);
}

std::string NativeUtils::getDeviceId() {
    eng::log("NativeUtils::getDeviceId");
    return jniCommonStringCall("getDeviceId", kNativeUtilsClassName);
}

// Keys other than the back key are logged and go no further. The back key toggles the quit dialog,
// which touches the scene and therefore goes through withHelper().
void NativeUtils::nativeBroadcastSpecialKeyUp(int keyCode) {
    eng::log("onSpecialKeyUp");
    if (keyCode == kBackKeyCode) withHelper([](Helper& helper) { helper.popupEndGame(); });
}

void NativeUtils::nativeOnAdsResult(int fullScreen, int result) {
    eng::log("Java_com_varen_utils_NativeUtils_nativeOnAdsResult called");
    // Java passes the flag as an int, and any value but 0 means full screen; `result` goes on
    // unchanged, and Helper counts values above 0 as success.
    withHelper([fullScreen, result](Helper& helper) { helper.onAdResultCallBack(fullScreen != 0, result); });
}

void NativeUtils::nativeReportGameSerivesResult(int signedIn) {
    const bool success = signedIn != 0;
    eng::log("Java_com_varen_utils_NativeUtils_nativeReportGameSerivesStatus called = %d", success ? 1 : 0);
    // Helper decides whether a failure is shown: it prompts only when the game had asked for a
    // sign-in.
    withHelper([success](Helper& helper) { helper.signedInResultCallBack(success); });
}

void NativeUtils::nativePushMessageReceived(int type, const std::string& message) {
    // `message` is captured as a copy because the caller's string may be gone when a posted task
    // runs; c_str() is taken inside the task, from that copy.
    withHelper([type, message](Helper& helper) { helper.onPushMessageReceived(type, message.c_str()); });
}
