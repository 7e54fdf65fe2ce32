import com.varen.utils.NativeUtils;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * Loads the phone library into this JVM, runs the game headless through the test driver's natives and checks
 * every call that crosses the bridge, both ways. Run with -Xcheck:jni: the JVM reports misuse as WARNING
 * lines and still exits 0, so the test also fails on those lines.
 * Arguments: phone library, driver library, resources folder, work folder.
 */
public final class BridgeCheck {
    static native String open(String[] args);
    static native String command(String line);
    static native String dump();
    static native boolean endRequested();
    static native String callEveryMethod(String shareText, String picture);
    static native void showLeaderBoards();
    static native void close();

    private static int failures = 0;
    private static Path logFile;

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) ++failures;
    }

    private static void run(String line) {
        String problem = command(line);
        check(problem.isEmpty(), "runner line \"" + line + "\" " + problem);
    }

    /** The game's log as bytes: a message must come back byte for byte, not as Modified UTF-8. */
    private static boolean logHas(String text) throws Exception {
        byte[] log = Files.readAllBytes(logFile);
        byte[] needle = text.getBytes(StandardCharsets.UTF_8);
        outer:
        for (int i = 0; i + needle.length <= log.length; ++i) {
            for (int k = 0; k < needle.length; ++k) {
                if (log[i + k] != needle[k]) continue outer;
            }
            return true;
        }
        return false;
    }

    private static boolean dialogShown(int tag) {
        return dump().contains("\"type\": \"PopupLayer\", \"tag\": " + tag + ",");
    }

    private static boolean quitDialogShown() { return dialogShown(113); }

    private static void deleteTree(Path path) throws Exception {
        if (!Files.exists(path)) return;
        try (var walk = Files.walk(path)) {
            for (Path p : walk.sorted(java.util.Comparator.reverseOrder()).toList()) Files.delete(p);
        }
    }

    public static void main(String[] args) throws Exception {
        System.load(args[0]);
        System.load(args[1]);
        Path work = Path.of(args[3]);
        logFile = work.resolve("game.log");
        Files.deleteIfExists(logFile);
        deleteTree(work.resolve("data")); // a fresh install: no sign-in history
        String problem = open(new String[] {"--headless", "--size", "270x480", "--seconds", "3600", "--resources", args[2],
                                            "--data-dir", work.resolve("data").toString(), "--log", logFile.toString()});
        check(problem.isEmpty(), "the game starts headless in the JVM " + problem);
        run("wait 4");

        List<String> beforeCalls = new ArrayList<>(NativeUtils.calls);
        NativeUtils.calls.clear();
        String shareText = "经典 Classic 🎹🎵 x2! «Who beats me?»";
        String picture = work.resolve("data/marovel_shooter.jpg").toString();
        String answers = callEveryMethod(shareText, picture);
        List<String> all = new ArrayList<>(beforeCalls);
        all.addAll(NativeUtils.calls);
        String configer = "configerAds(\"marovel-banner-unit-000000000000000000\", 2, \"marovel-fullscreen-unit-00000000000000\")";
        check(all.stream().filter(c -> c.startsWith("configerAds")).toList().equals(List.of(configer)),
              "configerAds once, with both unit ids and kind 2: " + all);
        List<String> calls = new ArrayList<>(NativeUtils.calls);
        calls.removeIf(c -> c.startsWith("configerAds"));
        String[] expected = {
            "showBannerAd(true)", "showFullScreenAd(false)", "prepareAd(true)",
            "submitScore(\"marovel-board-0000\", 120L)", "showLeaderboards()",
            "openUrl(\"https://example.com/a?b=1&c=音\")", "checkInstalled(\"com.example.other\")",
            "socialShare(9, \"" + shareText + "\", \"" + picture + "\")", "gameServicesSignIn()", "checkUpdate()",
            "registerPush(true, null)", "gameServicesSignOut()", "isSignedIn()", "unlockAchievement(\"first\")",
            "incrementAchievement(\"tiles\", 5)", "showAchievements()", "showLeaderboard(\"board\")",
            "ktplaySignIn(\"user\", \"token\")", "voidInt(-294967296)", "voidFloat(0.5)", "voidIntBool(-7, true)",
            "voidStringBool(\"s\", false)", "voidStringIntInt(\"s\", 1, 2)",
            "voidIntStringIntString(1, \"a\", 2, \"b\")", "submitScore(\"negative\", -5L)", "boolInt(3)",
            "intString(\"n\")", "intStringBool(\"n\", true)", "floatNone()",
        };
        check(calls.size() == expected.length, expected.length + " calls arrived, got " + calls.size());
        for (int i = 0; i < expected.length; ++i) {
            String got = i < calls.size() ? calls.get(i) : "(nothing)";
            check(got.equals(expected[i]), "call " + i + ": expected " + expected[i] + ", got " + got);
        }
        check(answers.equals("checkInstalled=1 isSignedIn=1 deviceId=[] boolInt=1 intString=42 intStringBool=42 floatNone=2.500000"),
              "answers of the Java side: " + answers);

        NativeUtils.nativePushMessageReceived(7, "推送 🎹 ok");
        check(logHas("onPushMessageReceived: type = 7, msg = 推送 🎹 ok\n"), "a push message with an emoji, byte for byte");
        NativeUtils.nativePushMessageReceived(1, null);
        check(logHas("onPushMessageReceived: type = 1, msg = \n"), "a null push message arrives as an empty one");
        NativeUtils.nativeOnAdsResult(1, 1);
        NativeUtils.nativeOnAdsResult(0, -1);
        check(logHas("FULL SUCCEED\n") && logHas("BANNER FAILED\n"), "ad results reach the Helper");
        // The calls above asked to sign in (leaderboards: automatic sign-in on, the count restarted). The
        // first failure only counts; the second, asked for again, brings the prompt one second later.
        NativeUtils.nativeReportGameSerivesResult(0);
        run("wait 1.5");
        check(!dialogShown(115), "no sign-in prompt after the first failure");
        showLeaderBoards();
        NativeUtils.nativeReportGameSerivesResult(0);
        run("wait 0.8");
        check(!dialogShown(115), "the prompt waits a second");
        run("wait 0.5");
        check(dialogShown(115), "the sign-in prompt after the second failure");
        NativeUtils.nativeReportGameSerivesResult(0);
        run("wait 1.5");
        check(dump().split("\"tag\": 115,", -1).length == 2, "a failure nobody asked for adds no prompt");
        NativeUtils.nativeReportGameSerivesResult(2);
        check(logHas("nativeReportGameSerivesStatus called = 1\n"), "a non-zero sign-in flag is a success");

        NativeUtils.nativeBroadcastSpecialKeyUp(66);
        run("wait 0.5");
        check(!quitDialogShown(), "another key code only logs");
        NativeUtils.nativeBroadcastSpecialKeyUp(4);
        run("wait 0.5");
        check(quitDialogShown(), "the back key shows the quit dialog");
        Thread other = new Thread(() -> NativeUtils.nativeBroadcastSpecialKeyUp(4));
        other.start();
        other.join();
        check(quitDialogShown(), "a back key from another thread waits for the next frame");
        run("wait 0.5");
        check(!quitDialogShown(), "... and closes the dialog there");

        check(!endRequested(), "the game still runs");
        close();
        System.out.println(failures == 0 ? "PASSED" : failures + " FAILED");
        System.exit(failures == 0 ? 0 : 1);
    }
}
