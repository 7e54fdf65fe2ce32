// End-to-end in a real window: an X server (a virtual one of its own from xvfb-run, else the one of $DISPLAY) and
// xdotool's synthetic mouse and keys, which reach the program through the X server as a player's do. A
// session recorded with --record replays headless to the same final scene and the same store.
#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "RunnerFixture.h"

using marovel::test::quote;
using marovel::test::readFile;
namespace fs = std::filesystem;

namespace {

class WindowSession : public marovel::test::Runner {
protected:
    /// Runs `body` with sh in the test's folder, under X: the exit code.
    int underX(const std::string& body) {
        const fs::path script = writeScript("set -eu\n" + body, "session.sh");
        // A private X server where there is one to start: on a shared display another program's window
        // (or a focus left behind by the last one) can take the keyboard focus, and the game then waits as
        // in the background. The shared display only when xvfb-run is missing.
        const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
        const bool own = !display || std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
        const std::string cmd = "cd " + quote(dir_.string()) + " && " +
                                (own ? "xvfb-run -a -s '-screen 0 1280x1024x24' " : "") + "sh " +
                                quote(script.string()) + " >session.out 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }

    /// The flags of the replay line in a recording's header ("# Replay: marovel FLAGS --script THIS_FILE").
    static std::vector<std::string> replayFlags(const std::string& recording) {
        const std::string head = "# Replay: marovel ", tail = " --script THIS_FILE";
        const size_t from = recording.find(head);
        const size_t to = from == std::string::npos ? from : recording.find(tail, from);
        EXPECT_NE(to, std::string::npos) << recording;
        std::vector<std::string> flags;
        if (to == std::string::npos) return flags;
        std::istringstream words(recording.substr(from + head.size(), to - from - head.size()));
        for (std::string w; words >> w;) flags.push_back(w);
        return flags;
    }
    /// The point of the last "down 0 X Y" line.
    static std::optional<std::pair<double, double>> lastMouseDown(const std::string& recording) {
        std::optional<std::pair<double, double>> last;
        std::istringstream lines(recording);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string command;
            int id = -1;
            double x = 0, y = 0;
            if (words >> command >> id >> x >> y && command == "down" && id == 0) last = {x, y};
        }
        return last;
    }
};

// A 270 x 480 frame: design point (x, y) is pixel (x * 0.3515625, 480 - y * 0.3515625).
TEST_F(WindowSession, ARecordedSessionReplaysHeadlessToTheSameSceneAndStore) {
    const int code = underX(
        "export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software\n"
        "'" MAROVEL_BIN_DIR "/marovel' --size 270x480 --data-dir data --autoplay --record rec.script "
        "--dump window.json 2>window.err &\n"
        "pid=$!\n"
        "wid=$(xdotool search --sync --onlyvisible --name '^marovel$' | head -n 1)\n"
        // No window manager gives the window the keyboard focus: without it the game waits as in the
        // background and the keys go nowhere. Focused before each step, as a player's window would be.
        "xdotool windowfocus --sync \"$wid\"\n"
        "click() { xdotool windowfocus --sync \"$wid\"; xdotool mousemove --window \"$wid\" \"$1\" \"$2\" click 1; }\n"
        "sleep 4.5; click 135 266   # START (384, 608), after the splash\n"
        "sleep 1; click 34 34       # the Classic cell (96, 1269)\n"
        "sleep 1; click 139 34      # its first sub-mode (396, 1269): the bot plays the 25 tiles\n"
        "for i in $(seq 300); do grep -q bestClassic25 data/UserDefault.xml 2>/dev/null && break; sleep 0.1; done\n"
        "# the bot has finished (the new best is flushed at once), however slow a loaded machine makes its frames\n"
        "sleep 0.5; xdotool windowfocus --sync \"$wid\" key Escape; sleep 0.5; xdotool key Escape   # the quit dialog, opened and closed\n"
        "xdotool windowsize \"$wid\" 540 480; sleep 1\n"
        "click 270 240; sleep 0.5   # the middle of a window twice as wide is the middle of the frame\n"
        "kill -TERM $pid            # ends the run as quitting does, with 128 + 15\n"
        "status=0; wait $pid || status=$?; [ $status -eq 143 ]\n");
    ASSERT_EQ(code, 0) << readFile(file("session.out")) << readFile(file("window.err"));
    const std::string recording = readFile(file("rec.script"));
    EXPECT_NE(recording.find("press back\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("release back\n"), std::string::npos) << recording;

    // The closed window kept the best of the finished board.
    const std::string windowStore = readFile(file("data/UserDefault.xml"));
    EXPECT_GT(marovel::test::storedInteger(windowStore, bestScoreKey(kModeClassic, 0)).value_or(0), 0) << windowStore;

    // The click in the widened window landed in the middle of the design area, bars aside.
    const auto lastDown = lastMouseDown(recording);
    ASSERT_TRUE(lastDown) << recording;
    EXPECT_NEAR(lastDown->first, 384, 3);
    EXPECT_NEAR(lastDown->second, 1365.33 / 2, 3);

    std::vector<std::string> args = replayFlags(recording);
    args.insert(args.end(), {"--script", file("rec.script").string(), "--data-dir", file("replay").string(),
                             "--dump", file("replay.json").string()});
    const auto replay = run(args);
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(readFile(file("replay.json")), readFile(file("window.json")));
    EXPECT_EQ(readFile(file("replay/UserDefault.xml")), windowStore);
}


TEST_F(WindowSession, SigtermAndSigintEndTheWindowAsTheyEndAHeadlessRunWithTheStoreSaved) {
    for (const auto& [name, number] : {std::pair{"TERM", SIGTERM}, std::pair{"INT", SIGINT}}) {
        SCOPED_TRACE(name);
        fs::remove_all(dir_ / "data");
        fs::remove(dir_ / "code.txt");
        const int shell = underX("export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software\n"
                                 "'" MAROVEL_BIN_DIR "/marovel_fake_game' --size 270x480 --data-dir data --seconds 120 "
                                 "2>err.txt &\n"
                                 "pid=$!\n"
                                 "for i in $(seq 600); do [ -f data/launched ] && break; kill -0 $pid; sleep 0.1; done\n"
                                 "kill -" + std::string(name) + " $pid\n"
                                 "set +e\nwait $pid\necho $? >code.txt\n");
        ASSERT_EQ(shell, 0) << readFile(dir_ / "session.out") << readFile(dir_ / "err.txt");
        const std::string err = readFile(dir_ / "err.txt");
        EXPECT_EQ(readFile(dir_ / "code.txt"), std::to_string(128 + number) + "\n") << err;
        EXPECT_NE(err.find("marovel: stopped by signal " + std::to_string(number) + " ("), std::string::npos) << err;
        const std::string store = readFile(dir_ / "data/UserDefault.xml");
        EXPECT_NE(store.find("key=\"fakeBest\" value=\"77\""), std::string::npos) << "the record was not saved: " << store;
    }
}

} // namespace
