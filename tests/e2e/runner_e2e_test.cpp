// End-to-end: the real program, headless, driven by scripts on the demo application.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "RunnerFixture.h"

namespace fs = std::filesystem;
using marovel::test::Json;
using marovel::test::Runner;
using marovel::test::RunResult;
using marovel::test::readFile;

namespace {

/// The first node (depth first) whose world box is a w x h square at (x, y).
const Json* findBox(const Json& node, double x, double y, double w, double h) {
    // A node is tested before its children, so an outer box wins over an equal one nested in it.
    // The result points into the caller's tree and is valid just as long as that Json lives.
    const Json& b = node["bbox"];
    // The size test comes first, so a node without a four-number box is passed over instead of
    // being indexed. The numbers are compared exactly, which suits whole-number boxes such as 115,
    // 100, 40, 40.
    if (b.array.size() == 4 && b.array[0].number == x && b.array[1].number == y && b.array[2].number == w &&
        b.array[3].number == h)
        return &node;
    for (const Json& child : node["children"].array) {
        if (const Json* found = findBox(child, x, y, w, h)) return found;
    }
    return nullptr;
}

} // namespace

TEST_F(Runner, TapShowsOnTheScreenshotTheDumpAndTheAudioLog) {
    const fs::path script = writeScript("wait 0.2\ntap 135 120\nwait 0.1\nscreenshot shot.png\ndump dump.json\n");
    RunResult r = run({"--headless", "--demo", "--size", "360x640", "--script", script.string(), "--audio-log",
                       file("audio.log").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    SDL_Surface* shot = IMG_Load(file("shot.png").c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 360);
    EXPECT_EQ(shot->h, 640);
    // The design is 540 wide, so the tap at (135, 120) lands on pixel (90, 560); its mark is red.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    // The script's y counts up from the bottom while rows count down from the top: at 360/540
    // pixels a unit, x is 135 * 2/3 = 90 and y is 640 - 120 * 2/3 = 560. Rows are stepped by
    // pitch, since a surface may pad them, and RGBA32 keeps red in byte 0 on either byte order.
    const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + 560 * rgba->pitch + 90 * 4;
    EXPECT_GT(p[0], 180);
    EXPECT_LT(p[1], 120);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);

    Json dump = readJson(file("dump.json"));
    EXPECT_EQ(dump["frame"].number, 19); // 12 + the tap's frame + 6
    EXPECT_NEAR(dump["time"].number, 19 / 60.0, 1e-4);
    ASSERT_EQ(dump["design"].array.size(), 2u);
    EXPECT_EQ(dump["design"].array[0].number, 540);
    EXPECT_EQ(dump["design"].array[1].number, 960);
    EXPECT_EQ(dump["frame_size"].array[0].number, 360);
    EXPECT_EQ(dump["frame_size"].array[1].number, 640);
    EXPECT_EQ(dump["scene"]["type"].string, "Scene");
    EXPECT_EQ(dump["overlay"].type, Json::Type::Null);
    // A 40 x 40 mark centred on the tap at (135, 120) has its corner at (135 - 20, 120 - 20) =
    // (115, 100).
    const Json* mark = findBox(dump["scene"], 115, 100, 40, 40);
    ASSERT_NE(mark, nullptr) << "no 40 x 40 mark centred on the tap";
    EXPECT_EQ((*mark)["type"].string, "LayerColor");
    for (const char* key : {"tag", "z", "x", "y", "w", "h", "sx", "sy", "rotation", "visible", "opacity", "color"}) {
        EXPECT_TRUE(mark->has(key)) << key;
    }
    EXPECT_FALSE(mark->has("text"));

    // The tap sound started on the frame the finger went down.
    const std::string audio = readFile(file("audio.log"));
    // rfind with position 0 can match at the very start alone, so this is a "starts with" test.
    // The first wait of 0.2 s is 12 frames at 60 a second, hence frame 12.
    EXPECT_EQ(audio.rfind("12 ", 0), 0u) << audio;
    EXPECT_NE(audio.find("demo_tap.wav"), std::string::npos) << audio;
}

TEST_F(Runner, SecondsAloneRunsAndEnds) {
    RunResult r = run({"--headless", "--demo", "--seconds", "0.5"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(Runner, SecondsEndsAScriptEarly) {
    const fs::path script = writeScript("wait 0.5\ndump early.json\nwait 5\ndump late.json\n");
    RunResult r = run({"--headless", "--demo", "--seconds", "1", "--script", script.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // 0.5 s at 60 frames a second is frame 30, inside the limit of 1 s. The second dump would be
    // due at 5.5 s, so its file must not exist.
    EXPECT_EQ(readJson(file("early.json"))["frame"].number, 30);
    EXPECT_FALSE(fs::exists(file("late.json")));
}

TEST_F(Runner, BackgroundStopsFramesUntilForeground) {
    const fs::path script = writeScript("wait 0.1\nbackground\nwait 0.5\nforeground\nwait 0.1\ndump d.json\n");
    RunResult r = run({"--headless", "--demo", "--script", script.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The two waits of 0.1 s give 6 + 6 = 12 frames. Had the 0.5 s in the background counted too,
    // the dump would say 42.
    EXPECT_EQ(readJson(file("d.json"))["frame"].number, 12);
}

TEST_F(Runner, BackKeyRunsTheHookTheDemoEndsOn) {
    const fs::path script = writeScript("wait 0.1\nkey back\nwait 1\ndump after.json\n");
    RunResult r = run({"--headless", "--demo", "--script", script.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The run ends with success on the back key, before the script's last wait is over, so the
    // dump that follows it is not written.
    EXPECT_FALSE(fs::exists(file("after.json")));
}

TEST_F(Runner, AProgramWithoutTheGamesCommandsWaitsForNoNetworkAndPlaysWithoutAMissCount) {
    const fs::path script = writeScript("waitnet 5\nautoplay miss 3\nwait 0.1\nautoplay off\nwait 0.1\ndump d.json\n");
    RunResult r = run({"--headless", "--demo", "--script", script.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Two waits of 0.1 s make 12 frames, so neither the waitnet nor the autoplay lines may add a
    // frame of their own.
    EXPECT_EQ(readJson(file("d.json"))["frame"].number, 12);
}

TEST_F(Runner, SameScriptAndSeedGiveTheSameDump) {
    const fs::path script =
        writeScript("down 1 100 100\nwait 0.3\nmove 1 300 500\nwait 0.2\nup 1 300 500\nwait 0.25\ndump d.json\n");
    ASSERT_EQ(run({"--headless", "--demo", "--seed", "5", "--script", script.string()}).exitCode, 0);
    // Both runs write the same d.json, so the first dump has to be read before the second run
    // replaces it.
    const std::string first = readFile(file("d.json"));
    ASSERT_EQ(run({"--headless", "--demo", "--seed", "5", "--script", script.string()}).exitCode, 0);
    EXPECT_EQ(readFile(file("d.json")), first);
    // Two empty dumps would compare equal above, so the text must also hold something.
    EXPECT_FALSE(first.empty());
}

TEST_F(Runner, BadInputFailsWithOneLine) {
    struct Case {
        std::string script;              // empty: no --script
        std::vector<std::string> extra;  // more flags
        std::string expected;            // start of the one line on stderr ("@" = the script's path)
    };
    const Case cases[] = {
        {"wait 0.1\ntapp 1 2\n", {}, "@:2: unknown command \"tapp\""},
        {"wait 0.1\nscreenshot no/such/dir/shot.png\n", {}, "@:2: cannot write screenshot \"no/such/dir/shot.png\""},
        {"dump no/such/dir/d.json\n", {}, "@:1: cannot write dump \"no/such/dir/d.json\""},
        {"up 5 1 1\n", {}, "@:1: finger 5 is not down"},
        {"down 2 1 1\ndown 2 1 1\n", {}, "@:2: finger 2 is already down"},
        {"", {"--script", "missing.txt"}, "missing.txt: cannot read the script"},
        {"", {"--seconds", "1", "--resources", "no/such/folder"}, "marovel: --resources: no folder"},
        {"", {"--seconds", "1", "--log", "no/such/dir/log.txt"}, "marovel: --log: cannot write"},
        {"", {"--bogus"}, "marovel: unknown flag \"--bogus\""},
        {"", {}, "marovel: --headless needs --script FILE or --seconds S"},
        {"", {"--script", "."}, ".: is a folder, not a script"},
        {"wait 0.1\nwait 1e17\n", {}, "@:2: wait beyond a day of game time \"1e17\""},
        {"wait 0.1\nstart Classic\n", {}, "@:2: this program has no modes to start (the game registers them)"},
        {"", {"--seconds", "1", "--data-dir", "/sys"}, "marovel: --data-dir: cannot write in \"/sys\""},
        {"wait 0.1\n" + std::string(5000, 'x') + "\n", {}, "@:2: unknown command \"xxxx"},
        {"", {"--bogus" + std::string(5000, '-')}, "marovel: unknown flag \"--bogus---"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--headless", "--demo"};
        std::string expected = c.expected;
        // A case with a script writes it to a file and swaps the leading "@" of its expected text
        // for that file's path. A case without one gets no --script here, and its expected text is
        // compared as it stands.
        if (!c.script.empty()) {
            const fs::path script = writeScript(c.script);
            args.push_back("--script");
            args.push_back(script.string());
            expected.replace(0, 1, script.string());
        }
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        RunResult r = run(args);
        EXPECT_NE(r.exitCode, 0) << c.expected;
        // This is a prefix test, so a case needs to spell out just the start of the message.
        // Together with the newline count below it makes the error the whole of stderr.
        EXPECT_EQ(r.err.rfind(expected, 0), 0u) << "expected: " << expected << "\ngot: " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // The cases with 5000 repeated characters exercise this bound: the message quotes the bad
        // word, yet must stay short.
        EXPECT_LE(r.err.size(), 304u) << "cut at a sane length";
    }
}

TEST_F(Runner, TheErrorLineComesAfterTheGamesOwnLogLines) {
    const fs::path script = writeScript("wait 0.5\nup 5 1 1\n");
    RunResult r = run({"--headless", "--script", script.string()});
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_FALSE(r.err.empty());
    // The search starts at the character before the final newline, so it finds the newline that
    // ends the line before the last. For "a\nb\n" it starts at index 2 and finds index 1, and
    // substr(2) gives "b\n".
    const size_t lastLine = r.err.rfind('\n', r.err.size() - 2);
    EXPECT_NE(lastLine, std::string::npos) << "the game logs while it runs and winds down: " << r.err;
    EXPECT_EQ(r.err.substr(lastLine + 1), script.string() + ":2: finger 5 is not down\n") << r.err;
}

TEST_F(Runner, AScriptStartingWithAByteOrderMarkRuns) {
    // A hex escape takes in as many hex digits as follow it. The "w" of "wait" is not one, so \xBF
    // ends where it should; a script that began with "dump" would need the literal split there.
    const fs::path script = writeScript("\xEF\xBB\xBFwait 0.1\ndump d.json\n");
    RunResult r = run({"--headless", "--demo", "--script", script.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(file("d.json")));
}

/// The program started in the background in the test's folder (stderr to stderr.txt), for runs that a
/// test ends or watches.
class BackgroundRun {
public:
    BackgroundRun(const fs::path& dir, const char* program, const std::vector<std::string>& args) : dir_(dir) {
        const std::string path = std::string(MAROVEL_BIN_DIR "/") + program;
        // The strings are built before the fork, and the first one is the program's own path,
        // which becomes its argv[0].
        std::vector<std::string> all{path};
        all.insert(all.end(), args.begin(), args.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            // The child leaves with _exit, so it neither runs the test process's exit handlers nor
            // flushes output buffers copied from it. The folder is changed first, because
            // stderr.txt below is a relative name.
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("stderr.txt", "w", stderr);
            // execv wants an array of char pointers closed by a null. These point into the strings
            // of `all`, which live until the program is replaced.
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~BackgroundRun() {
        // A child already collected must not be signalled, as the system may have given its number
        // to another process. The test for a positive pid keeps a failed fork, which leaves -1,
        // out of kill and waitpid.
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    void signal(int number) const { ::kill(pid_, number); }
    /// The exit code once the run ended, or -1 when it still runs after `seconds` (it is then killed) or
    /// died of a signal.
    int exitCode(double seconds) {
        // Polls every 20 ms with WNOHANG, so a hung program cannot block the test. When time runs
        // out the child is left running, and the destructor kills and collects it.
        for (auto start = std::chrono::steady_clock::now();
             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                // A program that catches a signal and then exits by itself counts as exited, so
                // its own code comes back. One that the signal killed gives -1.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    /// Waits up to `seconds` for `text` to appear in the file `name` of the folder.
    bool awaitText(const std::string& name, const std::string& text, double seconds) const {
        // The file is read afresh on each pass, since the other process may still be writing it.
        for (auto start = std::chrono::steady_clock::now();
             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds;) {
            if (readFile(dir_ / name).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    fs::path dir_;
    pid_t pid_ = -1;
    bool reaped_ = false;
};

TEST_F(Runner, ALimitShorterThanAFrameRunsOneFrameAndEnds) {
    // The relative data folder lands in the test's folder, because the child changes into it
    // before it starts the program.
    BackgroundRun run(dir_, "marovel", {"--headless", "--demo", "--seconds", "1e-9", "--data-dir", "data"});
    EXPECT_EQ(run.exitCode(60), 0) << "a limit that rounds to no frame must not mean no limit";
}

TEST_F(Runner, SigtermAndSigintEndTheRunAsQuittingDoesWithTheStoreSaved) {
    for (int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(number));
        // Without this the second round would find the first round's "launched" file and send its
        // signal before the new game is up. It would also find the record already stored.
        fs::remove_all(file("data"));
        // The limit of an hour lies far beyond the 60 s waits below, so the signal is what ends
        // the run.
        BackgroundRun run(dir_, "marovel_fake_game", {"--headless", "--seconds", "3600", "--data-dir", "data"});
        ASSERT_TRUE(run.awaitText("data/launched", "fake game launched", 60)) << readFile(file("stderr.txt"));
        run.signal(number);
        // SIGTERM gives 128 + 15 = 143 and SIGINT 128 + 2 = 130. A process killed outright by the
        // signal would give -1 instead.
        EXPECT_EQ(run.exitCode(60), 128 + number) << readFile(file("stderr.txt"));
        const std::string err = readFile(file("stderr.txt"));
        // The right side is the index where the last line starts: one past the newline before it,
        // or 0 when there is none, as npos + 1 wraps around. Equality means that the message opens
        // the last line.
        EXPECT_EQ(err.rfind("marovel: stopped by signal " + std::to_string(number) + " ("), err.rfind('\n', err.size() - 2) + 1)
            << "the last line says why: " << err;
        const std::string store = readFile(file("data/UserDefault.xml"));
        EXPECT_NE(store.find("key=\"fakeBest\" value=\"77\""), std::string::npos) << "the record was not saved: " << store;
    }
}

TEST_F(Runner, GameStartHookRunsTheGameAndDemoFlagOverridesIt) {
    const fs::path script = writeScript("wait 0.1\ndump d.json\n");
    ASSERT_EQ(run({"--headless", "--script", script.string()}, "marovel_fake_game").exitCode, 0);
    // The runs in this test share d.json, so each dump is read before the next run. The design
    // width tells who ran: 540 units for the demo, 768 for a game.
    Json game = readJson(file("d.json"));
    EXPECT_EQ(game["design"].array[0].number, 768);
    ASSERT_EQ(game["scene"]["children"].array.size(), 1u);
    EXPECT_EQ(game["scene"]["children"].array[0]["tag"].number, 4242);

    ASSERT_EQ(run({"--headless", "--demo", "--script", script.string()}, "marovel_fake_game").exitCode, 0);
    EXPECT_EQ(readJson(file("d.json"))["design"].array[0].number, 540);
    // The real program carries the game: it starts into the home scene laid out 768 units wide.
    ASSERT_EQ(run({"--headless", "--script", script.string()}).exitCode, 0);
    Json home = readJson(file("d.json"));
    EXPECT_EQ(home["design"].array[0].number, 768);
    EXPECT_EQ(home["scene"]["children"].array[0]["type"].string, "HomeLayer");
}

TEST_F(Runner, WatchdogEndsAHungRunWithOneLine) {
    // The stand-in game's autoplay hook hangs on frame 10; without --autoplay it never runs.
    EXPECT_EQ(run({"--headless", "--seconds", "1"}, "marovel_fake_game").exitCode, 0);
    RunResult r = run({"--headless", "--seconds", "5", "--autoplay", "--watchdog", "0.5"}, "marovel_fake_game");
    EXPECT_EQ(r.exitCode, 3);
    // Compared whole, so the hung run may print nothing else. The five seconds would be 300
    // frames; the report names frame 10, where the hook hangs.
    EXPECT_EQ(r.err, "marovel: no new frame for 0.5 s after frame 10: the run hung\n");
}
