/*
 * Bridges the game and the Java class in both directions. Outgoing, a NativeUtils method calls the
 * jniCommon overload that fits its argument types; the overload supplies the matching JNI
 * signature, and keptCall() fills a reusable box with names and arguments and makes the static
 * call. Incoming, the native... handlers turn Java's values into C++ ones and hand them through
 * withHelper() to the hub's Helper on the engine's thread. The boxes are separate for each thread,
 * so outgoing calls share no state between threads here.
 */
#include "Helper/Share/NativeUtils.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <variant>

#include "Helper/Share/Helper.h"
#include "Helper/Share/Sharer.h"
#include "base/Log.h"
#include "base/MainThread.h"
#include "platform/Jni.h"

namespace jni = eng::jni;

namespace {

/// An argument as the callers give it; a C string is copied into the kept box (nullptr stays a null String).
using ArgIn = std::variant<bool, int, std::int64_t, float, const char*>;

// Names the alternative outright, so a text pointer, null included, is never stored as the bool it
// could convert to.
ArgIn str(const char* text) { return ArgIn(std::in_place_type<const char*>, text); }

/// Writes `in` into `slot`, reusing the room of a string the slot already holds.
void setArg(jni::Arg& slot, const ArgIn& in) {
    std::visit(
        [&slot](auto value) {
            // Decided at compile time for each alternative, because the string handling below
            // compiles only for a text pointer.
            if constexpr (std::is_same_v<decltype(value), const char*>) {
                if (!value) {
                    // Java receives null rather than an empty string. The slot gives up its kept
                    // string here, so the next real text has to create one again.
                    slot = nullptr;
                } else if (std::string* kept = std::get_if<std::string>(&slot)) {
                    // assign() keeps the string's capacity: once a slot has held 40 characters, a
                    // later text of 30 needs no new memory.
                    kept->assign(value);
                } else {
                    slot.emplace<std::string>(value);
                }
            } else {
                slot = value;
            }
        },
        in);
}

/// A call's names and argument boxes, kept per thread and per signature: a call of a signature allocates
/// nothing once its texts have had room (the ad calls run at every new level), each argument keeping its
/// kind. A box is busy while its call is under way: a call of the same signature made meanwhile (a handler
/// calling back) takes another.
struct CallBox {
    const char* signature = nullptr; // one of this file's literals: the same text is the same pointer
    // Set and cleared by CallLease alone; freeBoxFor() passes over a box while it is true.
    bool busy = false;
    jni::Call call;
    jni::Args args;
};

// Holds a box for the length of one scope. The destructor frees it on every way out of keptCall(),
// an exception included. Copying is barred because the end of a copy would mark the box free while
// the original still uses it.
class CallLease {
public:
    explicit CallLease(const char* signature) : box_(&freeBoxFor(signature)) { box_->busy = true; }
    ~CallLease() { box_->busy = false; }
    CallLease(const CallLease&) = delete;
    CallLease& operator=(const CallLease&) = delete;
    CallBox& box() { return *box_; }

private:
    // Adds a box only when all those of this signature are busy. If showBannerAd(), with "(Z)V",
    // leads to a callback that calls prepareAd() on the same thread, the inner call finds the
    // first box busy and gets a second; both remain for later use. Boxes are not removed, so their
    // number per signature follows the deepest nesting reached on the thread.
    static CallBox& freeBoxFor(const char* signature) {
        thread_local std::deque<CallBox> boxes; // a deque: a box stays put while another is added
        for (CallBox& box : boxes)
            if (box.signature == signature && !box.busy) return box;
        CallBox& box = boxes.emplace_back();
        box.signature = signature;
        return box;
    }
    CallBox* box_;
};

// The function passed as callStatic fixes the result type, so one body serves the void, bool, int
// and float calls. The arguments must stand in the order and number the signature states, as
// nothing here compares them. Texts are copied into the box before the call, so the callers'
// pointers need not outlive it.
template <class Result>
Result keptCall(Result (*callStatic)(const jni::Call&, const jni::Args&), const char* method, const char* className,
                const char* signature, std::initializer_list<ArgIn> args) {
    // Must live until callStatic has returned: were it released earlier, a nested call of the same
    // signature could overwrite these names and arguments.
    CallLease lease(signature);
    CallBox& box = lease.box();
    // A null class or method name becomes empty text, since assigning a null pointer to a
    // std::string is undefined.
    box.call.className.assign(className ? className : "");
    box.call.method.assign(method ? method : "");
    box.call.signature.assign(signature);
    // A signature comes with a fixed number of arguments, so after a box's first use this changes
    // nothing and the kept strings survive.
    box.args.resize(args.size());
    size_t i = 0;
    for (const ArgIn& in : args) setArg(box.args[i++], in);
    return callStatic(box.call, box.args);
}

/// Hands an event of the Java side to the hub's Helper on the engine's thread: now, or at the next frame
/// when it arrived on another thread (the scene must not be touched from there).
void withHelper(std::function<void(Helper&)> handle) {
    // The hub and its Helper are looked up inside the posted function, so a foreign thread touches
    // neither. Whatever handle captures must be held by value, because it may run after the caller
    // has returned.
    eng::MainThread::runOrPost([handle = std::move(handle)] { handle(*Sharer::shareApp()->shareHelper()); });
}

} // namespace

void jniCommonVoidCall(const char* m, const char* c) { keptCall(jni::callStaticVoid, m, c, "()V", {}); }
void jniCommonVoidCall(const char* m, const char* c, bool a) { keptCall(jni::callStaticVoid, m, c, "(Z)V", {a}); }
// Java has no unsigned int, so the bits travel as a signed one: 4294967295 arrives as -1.
void jniCommonVoidCall(const char* m, const char* c, unsigned int a) {
    keptCall(jni::callStaticVoid, m, c, "(I)V", {static_cast<int>(a)});
}
void jniCommonVoidCall(const char* m, const char* c, float a) { keptCall(jni::callStaticVoid, m, c, "(F)V", {a}); }
void jniCommonVoidCall(const char* m, const char* c, int a, bool b) {
    keptCall(jni::callStaticVoid, m, c, "(IZ)V", {a, b});
}
void jniCommonVoidCall(const char* m, const char* c, const char* a) {
    keptCall(jni::callStaticVoid, m, c, "(Ljava/lang/String;)V", {str(a)});
}
void jniCommonVoidCall(const char* m, const char* c, const char* a, bool b) {
    keptCall(jni::callStaticVoid, m, c, "(Ljava/lang/String;Z)V", {str(a), b});
}
void jniCommonVoidCall(const char* m, const char* c, const char* a, long b) {
    // A 32-bit long (phones) is sign-extended to the 64-bit Java long.
    keptCall(jni::callStaticVoid, m, c, "(Ljava/lang/String;J)V", {str(a), static_cast<std::int64_t>(b)});
}
void jniCommonVoidCall(const char* m, const char* c, const char* a, int b) {
    keptCall(jni::callStaticVoid, m, c, "(Ljava/lang/String;I)V", {str(a), b});
}
void jniCommonVoidCall(const char* m, const char* c, const char* a, int b, int d) {
    keptCall(jni::callStaticVoid, m, c, "(Ljava/lang/String;II)V", {str(a), b, d});
}
void jniCommonVoidCall(const char* m, const char* c, const char* a, const char* b) {
    keptCall(jni::callStaticVoid, m, c, "(Ljava/lang/String;Ljava/lang/String;)V", {str(a), str(b)});
}
void jniCommonVoidCall(const char* m, const char* c, bool a, const char* b) {
    keptCall(jni::callStaticVoid, m, c, "(ZLjava/lang/String;)V", {a, str(b)});
}
void jniCommonVoidCall(const char* m, const char* c, const char* a, int b, const char* d) {
    keptCall(jni::callStaticVoid, m, c, "(Ljava/lang/String;ILjava/lang/String;)V", {str(a), b, str(d)});
}
void jniCommonVoidCall(const char* m, const char* c, int a, const char* b, int d, const char* e) {
    keptCall(jni::callStaticVoid, m, c, "(ILjava/lang/String;ILjava/lang/String;)V", {a, str(b), d, str(e)});
}
bool jniCommonBoolCall(const char* m, const char* c) { return keptCall(jni::callStaticBool, m, c, "()Z", {}); }
bool jniCommonBoolCall(const char* m, const char* c, unsigned int a) {
    return keptCall(jni::callStaticBool, m, c, "(I)Z", {static_cast<int>(a)});
}
bool jniCommonBoolCall(const char* m, const char* c, const char* a) {
    return keptCall(jni::callStaticBool, m, c, "(Ljava/lang/String;)Z", {str(a)});
}
bool jniCommonBoolCall(const char* m, const char* c, int a, const char* b, const char* d) {
    return keptCall(jni::callStaticBool, m, c, "(ILjava/lang/String;Ljava/lang/String;)Z", {a, str(b), str(d)});
}
int jniCommonIntCall(const char* m, const char* c, const char* a) {
    return keptCall(jni::callStaticInt, m, c, "(Ljava/lang/String;)I", {str(a)});
}
int jniCommonIntCall(const char* m, const char* c, const char* a, bool b) {
    return keptCall(jni::callStaticInt, m, c, "(Ljava/lang/String;Z)I", {str(a), b});
}
float jniCommonFloatCall(const char* m, const char* c) { return keptCall(jni::callStaticFloat, m, c, "()F", {}); }
std::string jniCommonStringCall(const char*, const char*) { return {}; }

// The text, number, text order selects the overload with
// "(Ljava/lang/String;ILjava/lang/String;)V"; swapping parameters would ask Java for a method of
// another signature.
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

// score is a long so that the call selects the overload with a Java long ("J"); an int would
// select the one with "I" and look for a different Java method.
void NativeUtils::submitScore(const char* leaderboardId, long score) {
    eng::log("score = %ld", score);
    jniCommonVoidCall("submitScore", kNativeUtilsClassName, leaderboardId, score);
}

void NativeUtils::showLeaderboards() { jniCommonVoidCall("showLeaderboards", kNativeUtilsClassName); }

// Answers what the Java method reports; Helper::openUrl() does not pass that answer on.
bool NativeUtils::openUrl(const char* url) {
    eng::log("NativeUtils::openUrl");
    return jniCommonBoolCall("openUrl", kNativeUtilsClassName, url);
}

bool NativeUtils::checkInstalled(const char* packageName) {
    return jniCommonBoolCall("checkInstalled", kNativeUtilsClassName, packageName);
}

bool NativeUtils::socialShare(int type, const char* text, const char* imagePath) {
    eng::log("NativeUtils::socialShare");
    return jniCommonBoolCall("socialShare", kNativeUtilsClassName, type, text, imagePath);
}

// Returns no outcome: the result arrives separately through nativeReportGameSerivesResult(),
// possibly on another thread.
void NativeUtils::signIn() { jniCommonVoidCall("gameServicesSignIn", kNativeUtilsClassName); }

void NativeUtils::signOut() { jniCommonVoidCall("gameServicesSignOut", kNativeUtilsClassName); }

// Asks Java on each call; nothing is remembered on this side.
bool NativeUtils::isSignedIn() { return jniCommonBoolCall("isSignedIn", kNativeUtilsClassName); }

void NativeUtils::unlockAchievement(const char* achievementId) {
    jniCommonVoidCall("unlockAchievement", kNativeUtilsClassName, achievementId);
}

// steps is an int and goes out as a Java int, unlike the score in submitScore().
void NativeUtils::incrementAchievement(const char* achievementId, int steps) {
    jniCommonVoidCall("incrementAchievement", kNativeUtilsClassName, achievementId, steps);
}

void NativeUtils::showAchievements() { jniCommonVoidCall("showAchievements", kNativeUtilsClassName); }

void NativeUtils::showLeaderboard(const char* leaderboardId) {
    jniCommonVoidCall("showLeaderboard", kNativeUtilsClassName, leaderboardId);
}

void NativeUtils::checkUpdate() { jniCommonVoidCall("checkUpdate", kNativeUtilsClassName); }

// A null text reaches Java as a null String, as setArg() keeps it apart from empty text.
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

// Key codes other than the back key are logged and dropped. The back key goes to popupEndGame() on
// the engine's thread, because that opens or closes layers of the scene.
void NativeUtils::nativeBroadcastSpecialKeyUp(int keyCode) {
    eng::log("onSpecialKeyUp");
    if (keyCode == kBackKeyCode) withHelper([](Helper& helper) { helper.popupEndGame(); });
}

// Any non-zero fullScreen means the full-screen ad. result is passed on unchanged, and Helper
// counts only values above 0 as success.
void NativeUtils::nativeOnAdsResult(int fullScreen, int result) {
    eng::log("Java_com_varen_utils_NativeUtils_nativeOnAdsResult called");
    withHelper([fullScreen, result](Helper& helper) { helper.onAdResultCallBack(fullScreen != 0, result); });
}

// Any non-zero number counts as signed in; it is reduced to a bool before the hand-over, so the
// log and Helper see the same value.
void NativeUtils::nativeReportGameSerivesResult(int signedIn) {
    const bool success = signedIn != 0;
    eng::log("Java_com_varen_utils_NativeUtils_nativeReportGameSerivesStatus called = %d", success ? 1 : 0);
    withHelper([success](Helper& helper) { helper.signedInResultCallBack(success); });
}

// The closure holds its own copy of the message, since the caller's string may be gone by the next
// frame. c_str() is taken only when the handler runs, so the pointer is valid for the whole of
// Helper's call and is never null on this path.
void NativeUtils::nativePushMessageReceived(int type, const std::string& message) {
    withHelper([type, message](Helper& helper) { helper.onPushMessageReceived(type, message.c_str()); });
}
