#pragma once
// The game's calls into the Java side (static methods of "com/varen/utils/NativeUtils") and the C++ entry
// points of the Java side's four native callbacks. Strings are UTF-8; a null C string passes as a Java null.
// A Java method that cannot be found is skipped: void calls do nothing, the others answer 0, false or "".
#include <string>

inline constexpr const char* kNativeUtilsClassName = "com/varen/utils/NativeUtils";

// The call family: method name, class name, then the arguments; the JNI signature follows from them.
void jniCommonVoidCall(const char* method, const char* className);                          // ()V
void jniCommonVoidCall(const char* method, const char* className, bool a);                  // (Z)V
void jniCommonVoidCall(const char* method, const char* className, unsigned int a);          // (I)V
void jniCommonVoidCall(const char* method, const char* className, float a);                 // (F)V
void jniCommonVoidCall(const char* method, const char* className, int a, bool b);           // (IZ)V
void jniCommonVoidCall(const char* method, const char* className, const char* a);           // (Ljava/lang/String;)V
void jniCommonVoidCall(const char* method, const char* className, const char* a, bool b);   // (Ljava/lang/String;Z)V
void jniCommonVoidCall(const char* method, const char* className, const char* a, long b);   // (Ljava/lang/String;J)V
void jniCommonVoidCall(const char* method, const char* className, const char* a, int b);    // (Ljava/lang/String;I)V
void jniCommonVoidCall(const char* method, const char* className, const char* a, int b, int c);
void jniCommonVoidCall(const char* method, const char* className, const char* a, const char* b);
void jniCommonVoidCall(const char* method, const char* className, bool a, const char* b);   // (ZLjava/lang/String;)V
void jniCommonVoidCall(const char* method, const char* className, const char* a, int b, const char* c);
void jniCommonVoidCall(const char* method, const char* className, int a, const char* b, int c, const char* d);
bool jniCommonBoolCall(const char* method, const char* className);                          // ()Z
bool jniCommonBoolCall(const char* method, const char* className, unsigned int a);          // (I)Z
bool jniCommonBoolCall(const char* method, const char* className, const char* a);           // (Ljava/lang/String;)Z
bool jniCommonBoolCall(const char* method, const char* className, int a, const char* b, const char* c);
int jniCommonIntCall(const char* method, const char* className, const char* a);             // (Ljava/lang/String;)I
int jniCommonIntCall(const char* method, const char* className, const char* a, bool b);     // (Ljava/lang/String;Z)I
float jniCommonFloatCall(const char* method, const char* className);                        // ()F
/// Makes no Java call: always the empty string.
std::string jniCommonStringCall(const char* method, const char* className);

class NativeUtils {
public:
    // Calls to the Java side.
    static void configerAds(const char* bannerUnitId, int kind, const char* fullScreenUnitId);
    static void prepareAd(bool fullScreen);
    static void showBannerAd(bool show);
    static void showFullScreenAd(bool flag);
    static void submitScore(const char* leaderboardId, long score);
    static void showLeaderboards();
    static bool openUrl(const char* url);
    static bool checkInstalled(const char* packageName);
    static bool socialShare(int type, const char* text, const char* imagePath);
    static void signIn();
    static void signOut();
    static bool isSignedIn();
    static void unlockAchievement(const char* achievementId);
    static void incrementAchievement(const char* achievementId, int steps);
    static void showAchievements();
    static void showLeaderboard(const char* leaderboardId);
    static void checkUpdate();
    static void registerPush(bool enable, const char* text);
    static void ktplaySignIn(const char* user, const char* token);
    /// Makes no Java call: always the empty string.
    static std::string getDeviceId();

    // What the Java side's natives call (the desktop's back key and the runner's `native` lines too). Any
    // thread: off the engine's thread the event is queued and handled at the start of the next frame.
    /// Key code 4 (the back key) toggles the quit dialog.
    static void nativeBroadcastSpecialKeyUp(int keyCode);
    /// `fullScreen` non-zero: a full-screen ad; `result` > 0: it succeeded.
    static void nativeOnAdsResult(int fullScreen, int result);
    /// `signedIn` non-zero: the games service signed in.
    static void nativeReportGameSerivesResult(int signedIn);
    static void nativePushMessageReceived(int type, const std::string& message);
};

/// The Android back key's code, as the Java side reports it.
inline constexpr int kBackKeyCode = 4;
