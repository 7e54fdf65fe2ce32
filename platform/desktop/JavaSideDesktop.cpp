/*
 * Answers on the desktop the calls that the game makes to Java on a phone. A table pairs each
 * method and signature with a handler, and installJavaSideHandlers() registers them all, wrapped
 * so that a call is logged before its handler runs. The handlers share one JavaSide with the
 * options and the sign-in state, and keep scores and shared pictures in the writable folder.
 * Sign-in results go back to the game through a task posted to the main thread.
 */
#include "JavaSideDesktop.h"

#include <cinttypes>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Helper/Share/NativeUtils.h"
#include "JniRegistry.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/MainThread.h"
#include "files/Files.h"

namespace marovel {
namespace {

namespace fs = std::filesystem;
using eng::jni::Args;
using eng::jni::Value;

struct JavaSide {
    JavaSideOptions options;
    bool signedIn = false;
};

// Built on first use, so it does not depend on the order in which globals are set up.
JavaSide& side() {
    static JavaSide state;
    return state;
}

// Gives an empty string when the argument holds another type, where std::get would throw; `i`
// still has to be a valid index.
std::string text(const Args& args, size_t i) {
    const std::string* s = std::get_if<std::string>(&args[i]);
    return s ? *s : std::string();
}

// The leaderboard's file name is appended to this as it stands, so the path has to end in a
// separator.
std::string writable() { return eng::Files::instance().getWritablePath(); }

/// The sign-in outcome arrives as the phone's would: later, through the native callback.
void reportSignInNextFrame() {
    // The state changes inside the task, so isSignedIn keeps its old answer until then, and is
    // already up to date when the callback asks.
    eng::MainThread::post([] {
        side().signedIn = side().options.signInSucceeds;
        NativeUtils::nativeReportGameSerivesResult(side().signedIn ? 1 : 0);
    });
}

Value submitScore(const Args& args) {
    const std::string path = writable() + kLeaderboardFile;
    // Append mode keeps earlier scores. Each call adds one line of name, score and time: "best
    // 1200 " and then the clock's seconds.
    FILE* board = fopen(path.c_str(), "a");
    if (!board) {
        eng::log("java side: cannot write the leaderboard \"%s\"", path.c_str());
        return {};
    }
    fprintf(board, "%s %" PRId64 " %lld\n", text(args, 0).c_str(), std::get<std::int64_t>(args[1]),
            static_cast<long long>(eng::Clock::now()));
    fclose(board);
    return {};
}

// With no leaderboard file yet, the loop ends at once and only the heading is logged. Showing the
// board also reports a sign-in outcome, which may change signedIn.
Value showLeaderboards(const Args&) {
    std::ifstream board(writable() + kLeaderboardFile);
    eng::log("java side: leaderboard");
    for (std::string line; std::getline(board, line);) eng::log("java side:   %s", line.c_str());
    reportSignInNextFrame();
    return {};
}

/// True when `file` lies inside `folder` (both resolved, so ".." and links cannot lead out).
bool isInside(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    // The weak form accepts a path whose last parts do not exist; a path that cannot be resolved
    // counts as outside.
    const fs::path f = fs::weakly_canonical(file, ec);
    if (ec) return false;
    const fs::path d = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    // Compares whole path parts, not characters: for the folder /save, /save/a.png matches to the
    // folder's end and is inside, while /saved/a.png differs at the first name. The folder itself
    // does not count.
    auto [end, _] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return end == d.end() && f != d;
}

/// Copies the picture (only one from the writable folder) and the text into <writable>/shared/.
Value socialShare(const Args& args) {
    const fs::path picture = text(args, 2);
    const fs::path folder = fs::path(writable()) / kSharedFolder;
    if (!isInside(picture, writable()) || !fs::is_regular_file(picture)) {
        eng::log("java side: socialShare - \"%s\" is not a file of the writable folder", picture.c_str());
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A failure to create the folder shows up here, as the copy then fails and sets `ec` anew. A
    // picture of the same name is replaced.
    fs::copy_file(picture, folder / picture.filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) {
        eng::log("java side: socialShare - cannot copy \"%s\": %s", picture.c_str(), ec.message().c_str());
        return false;
    }
    std::ofstream(folder / kSharedTextFile, std::ios::binary) << text(args, 1);
    return true;
}

// The signature is in JNI notation: (Ljava/lang/String;J)V takes a string and a 64-bit integer and
// returns nothing. A handler has to read its arguments by those types, since std::get throws on a
// mismatch.
struct Entry {
    const char* method;
    const char* signature;
    marovel::jni::Handler handler;
};

Value recorded(const Args&) { return {}; } // the call is in the log (and --java-log); nothing more to do

// Builds a new table on each call, so the caller may move the handlers out of it.
std::vector<Entry> entries() {
    return {
        {"configerAds", "(Ljava/lang/String;ILjava/lang/String;)V", recorded},
        {"prepareAd", "(Z)V", recorded},
        {"showBannerAd", "(Z)V", [](const Args& a) {
             eng::log("java side: banner %s", std::get<bool>(a[0]) ? "shown" : "hidden");
             return Value{};
         }},
        {"showFullScreenAd", "(Z)V", recorded},
        {"submitScore", "(Ljava/lang/String;J)V", submitScore},
        {"showLeaderboards", "()V", showLeaderboards},
        {"openUrl", "(Ljava/lang/String;)Z", [](const Args& a) {
             eng::log("java side: open %s", text(a, 0).c_str()); // printed, never launched
             return Value{true};
         }},
        {"checkInstalled", "(Ljava/lang/String;)Z",
         [](const Args& a) { return Value{side().options.installed.count(text(a, 0)) > 0}; }},
        {"socialShare", "(ILjava/lang/String;Ljava/lang/String;)Z", socialShare},
        {"gameServicesSignIn", "()V", [](const Args&) { return reportSignInNextFrame(), Value{}; }},
        {"gameServicesSignOut", "()V", [](const Args&) { return side().signedIn = false, Value{}; }},
        {"isSignedIn", "()Z", [](const Args&) { return Value{side().signedIn}; }},
        {"unlockAchievement", "(Ljava/lang/String;)V", recorded},
        {"incrementAchievement", "(Ljava/lang/String;I)V", recorded},
        {"showAchievements", "()V", recorded},
        {"showLeaderboard", "(Ljava/lang/String;)V", recorded},
        {"checkUpdate", "()V", recorded},
        {"registerPush", "(ZLjava/lang/String;)V", recorded},
        {"ktplaySignIn", "(Ljava/lang/String;Ljava/lang/String;)V", recorded},
    };
}

} // namespace

void installJavaSideHandlers(const JavaSideOptions& options) {
    // Installing again also signs the player out.
    side() = JavaSide{options, false};
    for (Entry& e : entries()) {
        const eng::jni::Call call{kNativeUtilsClassName, e.method, e.signature};
        // The lambda owns copies of what it uses, because the table is gone once the loop ends.
        marovel::jni::registerHandler(call, [call, handler = std::move(e.handler)](const Args& args) {
            eng::log("java side: %s%s %s", call.method.c_str(), call.signature.c_str(),
                     marovel::jni::argumentsJson(args).c_str());
            return handler(args);
        });
    }
}

// Returns the problem, or an empty string on success. If the log file cannot be opened, no
// handlers are installed.
std::string applyJavaSideOptions(const CommandLine& o) {
    if (!o.javaLog.empty() && !jni::setJavaLogFile(o.javaLog)) return "--java-log: cannot write \"" + o.javaLog + "\"";
    installJavaSideHandlers({o.installed, o.signInSucceeds});
    return {};
}

} // namespace marovel
