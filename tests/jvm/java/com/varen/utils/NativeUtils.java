package com.varen.utils;

import java.util.ArrayList;
import java.util.List;

/**
 * The test's stand-in for the app's Java side: every static method the game may call, with its exact
 * signature, records the call as received; the four natives are the library's.
 */
public final class NativeUtils {
    /** The calls in arrival order: "method(arg, arg)", strings in quotes, a null string as null. */
    public static final List<String> calls = new ArrayList<>();
    public static boolean boolAnswer = true;
    public static int intAnswer = 42;
    public static float floatAnswer = 2.5f;

    private NativeUtils() {}

    private static synchronized void record(String method, Object... args) {
        StringBuilder line = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) line.append(", ");
            Object a = args[i];
            if (a instanceof String) line.append('"').append(a).append('"');
            else if (a instanceof Long) line.append(a).append('L');
            else line.append(a);
        }
        calls.add(line.append(')').toString());
    }

    public static void configerAds(String bannerId, int kind, String fullScreenId) { record("configerAds", bannerId, kind, fullScreenId); }
    public static void prepareAd(boolean fullScreen) { record("prepareAd", fullScreen); }
    public static void showBannerAd(boolean show) { record("showBannerAd", show); }
    public static void showFullScreenAd(boolean flag) { record("showFullScreenAd", flag); }
    public static void submitScore(String leaderboardId, long score) { record("submitScore", leaderboardId, score); }
    public static void showLeaderboards() { record("showLeaderboards"); }
    public static boolean openUrl(String url) { record("openUrl", url); return boolAnswer; }
    public static boolean checkInstalled(String packageName) { record("checkInstalled", packageName); return boolAnswer; }
    public static boolean socialShare(int type, String text, String imagePath) { record("socialShare", type, text, imagePath); return boolAnswer; }
    public static void gameServicesSignIn() { record("gameServicesSignIn"); }
    public static void gameServicesSignOut() { record("gameServicesSignOut"); }
    public static boolean isSignedIn() { record("isSignedIn"); return boolAnswer; }
    public static void unlockAchievement(String id) { record("unlockAchievement", id); }
    public static void incrementAchievement(String id, int steps) { record("incrementAchievement", id, steps); }
    public static void showAchievements() { record("showAchievements"); }
    public static void showLeaderboard(String id) { record("showLeaderboard", id); }
    public static void checkUpdate() { record("checkUpdate"); }
    public static void registerPush(boolean enable, String text) { record("registerPush", enable, text); }
    public static void ktplaySignIn(String user, String token) { record("ktplaySignIn", user, token); }

    // The other signatures of the call family.
    public static void voidInt(int a) { record("voidInt", a); }
    public static void voidFloat(float a) { record("voidFloat", a); }
    public static void voidIntBool(int a, boolean b) { record("voidIntBool", a, b); }
    public static void voidStringBool(String a, boolean b) { record("voidStringBool", a, b); }
    public static void voidStringIntInt(String a, int b, int c) { record("voidStringIntInt", a, b, c); }
    public static void voidIntStringIntString(int a, String b, int c, String d) { record("voidIntStringIntString", a, b, c, d); }
    public static boolean boolInt(int a) { record("boolInt", a); return boolAnswer; }
    public static int intString(String a) { record("intString", a); return intAnswer; }
    public static int intStringBool(String a, boolean b) { record("intStringBool", a, b); return intAnswer; }
    public static float floatNone() { record("floatNone"); return floatAnswer; }

    public static native void nativeBroadcastSpecialKeyUp(int keyCode);
    public static native void nativeOnAdsResult(int fullScreen, int result);
    public static native void nativeReportGameSerivesResult(int signedIn);
    public static native void nativePushMessageReceived(int type, String message);
}
