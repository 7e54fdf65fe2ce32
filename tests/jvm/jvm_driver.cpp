// The JVM test's driver: natives of the test class BridgeCheck that run the real game headless inside the
// JVM (the phone library holds engine, game, JNI back end and natives) and make the game's calls into the
// Java side, so the Java test class can check what arrived.
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Helper/Share/Helper.h"
#include "Helper/Share/NativeUtils.h"
#include "Helper/Share/Sharer.h"
#include "JavaVm.h"
#include "Runner.h"
#include "SceneDump.h"
#include "Script.h"

namespace {

namespace android = eng::jni::android;

std::unique_ptr<marovel::CommandLine> g_options;
std::unique_ptr<marovel::HeadlessSession> g_session;

jstring answer(JNIEnv* env, const std::string& text) { return android::newJavaString(env, text); }

std::vector<std::string> toStrings(JNIEnv* env, jobjectArray array) {
    std::vector<std::string> out;
    const jsize n = array ? env->GetArrayLength(array) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        if (env->ExceptionCheck()) return {};
        out.push_back(android::javaStringToUtf8(env, s).value_or(""));
        env->DeleteLocalRef(s);
    }
    return out;
}

/// The game's facade first (its rules decide what reaches Java), then the calls no screen makes, then the
/// members of the call family that no Java method of the game uses. Answers what came back.
std::string callEveryMethod(const std::string& shareText, const std::string& picture) {
    Helper& helper = *Sharer::shareApp()->shareHelper(); // made here: configerAds
    helper.showAd(true, false);                          // showBannerAd(true)
    helper.showAd(true, false);                          // dropped: within 10 s
    helper.showAd(false, true);                          // showFullScreenAd(false)
    helper.prepareAd(true);
    helper.submitScore(3, 120);                          // no leaderboard: nothing
    helper.submitScore(0, 120);
    helper.showLeaderBoards();
    helper.openUrl("https://example.com/a?b=1&c=\xE9\x9F\xB3");
    const bool installed = helper.checkInstalled("com.example.other");
    helper.socialShareActivity(shareText, picture);
    helper.gameCenterSignIn();
    helper.checkUpdate();
    helper.registerPush(true, nullptr);                  // a null text stays a Java null
    NativeUtils::signOut();
    const bool signedIn = NativeUtils::isSignedIn();
    NativeUtils::unlockAchievement("first");
    NativeUtils::incrementAchievement("tiles", 5);
    NativeUtils::showAchievements();
    NativeUtils::showLeaderboard("board");
    NativeUtils::ktplaySignIn("user", "token");
    const std::string deviceId = helper.getDeviceId();
    const char* cls = kNativeUtilsClassName;
    jniCommonVoidCall("voidInt", cls, 4000000000u);
    jniCommonVoidCall("voidFloat", cls, 0.5f);
    jniCommonVoidCall("voidIntBool", cls, -7, true);
    jniCommonVoidCall("voidStringBool", cls, "s", false);
    jniCommonVoidCall("voidStringIntInt", cls, "s", 1, 2);
    jniCommonVoidCall("voidIntStringIntString", cls, 1, "a", 2, "b");
    jniCommonVoidCall("submitScore", cls, "negative", -5L); // sign-extended
    const bool boolInt = jniCommonBoolCall("boolInt", cls, 3u);
    const int intString = jniCommonIntCall("intString", cls, "n");
    const int intStringBool = jniCommonIntCall("intStringBool", cls, "n", true);
    const float ratio = jniCommonFloatCall("floatNone", cls);
    jniCommonVoidCall("missingMethod", cls, "skipped"); // not declared: skipped, no exception left pending
    return "checkInstalled=" + std::to_string(installed) + " isSignedIn=" + std::to_string(signedIn) +
           " deviceId=[" + deviceId + "] boolInt=" + std::to_string(boolInt) + " intString=" +
           std::to_string(intString) + " intStringBool=" + std::to_string(intStringBool) +
           " floatNone=" + std::to_string(ratio);
}

} // namespace

extern "C" {

/// Starts the game headless with runner flags; answers "" or the problem.
JNIEXPORT jstring JNICALL Java_BridgeCheck_open(JNIEnv* env, jclass, jobjectArray args) {
    marovel::CommandLineResult parsed = marovel::parseCommandLine(toStrings(env, args));
    if (!parsed.ok()) return answer(env, parsed.error);
    g_options = std::make_unique<marovel::CommandLine>(parsed.options);
    if (std::string problem = marovel::applySharedOptions(*g_options); !problem.empty()) return answer(env, problem);
    g_session = std::make_unique<marovel::HeadlessSession>(*g_options);
    return answer(env, g_session->open());
}

/// Runs one runner script line ("wait 1", "key back", "dump FILE", ...); answers "" or the problem.
JNIEXPORT jstring JNICALL Java_BridgeCheck_command(JNIEnv* env, jclass, jstring line) {
    if (!g_session) return answer(env, "not open");
    marovel::ScriptParseResult parsed =
        marovel::parseScript(android::javaStringToUtf8(env, line).value_or(""), "driver");
    if (!parsed.ok()) return answer(env, parsed.error);
    for (const marovel::ScriptCommand& cmd : parsed.commands) {
        if (!g_session->execute(cmd)) return answer(env, g_session->error());
    }
    return answer(env, "");
}

JNIEXPORT jstring JNICALL Java_BridgeCheck_dump(JNIEnv* env, jclass) { return answer(env, marovel::sceneDumpJson()); }

JNIEXPORT jboolean JNICALL Java_BridgeCheck_endRequested(JNIEnv*, jclass) {
    return g_session && g_session->finished() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_BridgeCheck_callEveryMethod(JNIEnv* env, jclass, jstring shareText, jstring picture) {
    return answer(env, callEveryMethod(android::javaStringToUtf8(env, shareText).value_or(""),
                                       android::javaStringToUtf8(env, picture).value_or("")));
}

/// The player asks for the leaderboards (which signs in): the settings screen's call.
JNIEXPORT void JNICALL Java_BridgeCheck_showLeaderBoards(JNIEnv*, jclass) {
    Sharer::shareApp()->shareHelper()->showLeaderBoards();
}

JNIEXPORT void JNICALL Java_BridgeCheck_close(JNIEnv*, jclass) {
    g_session.reset();
    g_options.reset();
}

} // extern "C"
