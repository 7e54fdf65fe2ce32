// End-to-end: the platform bridge seen from outside the program: the back key's quit dialog, the Java
// side's calls in --java-log on a --clock, and the sign-in reports in the store file.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "RunnerFixture.h"

using marovel::test::centreOfBox;
using marovel::test::Json;
using marovel::test::JsonReader;
using marovel::test::Point;
using marovel::test::readFile;
using marovel::test::Runner;
namespace fs = std::filesystem;

namespace {

// Handed to --clock as the start time in seconds, so the leaderboard stamp can be checked against
// a known window instead of the real time.
constexpr long long kEpoch = 1700000000;
// Longer than the 3.5 s for which the splash swallows taps, so the lines that follow reach the
// screen behind it.
const std::string kPastSplash = "wait 5\n";

/// The popup with `tag` among the overlay's children, if shown.
const Json* popup(const Json& dump, int tag) {
    // Looks at the overlay's direct children only. The result points into `dump`, so the dump must
    // outlive it.
    for (const Json& child : dump["overlay"]["children"].array)
        if (child["type"].string == "PopupLayer" && child["tag"].number == tag) return &child;
    return nullptr;
}

// Depth-first search for an exact match, starting with `node` itself. Visibility is not checked,
// so a hidden label counts as found, and nullptr means no label has that text.
const Json* labelWithText(const Json& node, const std::string& text) {
    if (node.has("text") && node["text"].string == text) return &node;
    for (const Json& child : node["children"].array)
        if (const Json* found = labelWithText(child, text)) return found;
    return nullptr;
}

struct JavaCall {
    long long frame;
    std::string method, signature;
    Json args;
};

// Reads a --java-log text, one JSON object per line, into calls in log order. A bad line is
// reported as a failure but does not stop the reading, since EXPECT does not return.
std::vector<JavaCall> javaCalls(const std::string& log) {
    std::vector<JavaCall> calls;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        Json json;
        std::string error;
        EXPECT_TRUE(JsonReader().parse(line, json, error)) << line << ": " << error;
        EXPECT_EQ(json["class"].string, "com/varen/utils/NativeUtils");
        calls.push_back({static_cast<long long>(json["frame"].number), json["method"].string,
                         json["signature"].string, json["args"]});
    }
    return calls;
}

// Keeps the log order, which lets the tests treat the first and second entries as the earlier and
// later call.
std::vector<JavaCall> callsOf(const std::vector<JavaCall>& calls, const std::string& method) {
    std::vector<JavaCall> out;
    for (const JavaCall& c : calls)
        if (c.method == method) out.push_back(c);
    return out;
}

// Runs within one test share the store, because Runner::run adds the same data folder each time.
// The probes behind openMode use another folder and leave that store alone.
class Bridge : public Runner {
protected:
    std::string script(const std::string& text) { return writeScript(text).string(); }
    /// Runs headless on a small frame (same layout in design units, a quarter of the pixels).
    marovel::test::RunResult run(std::vector<std::string> args) {
        // This `run` hides the base one, so the small frame applies to each run made through the
        // fixture by this name.
        args.insert(args.begin(), {"--headless", "--size", "270x480"});
        return Runner::run(args);
    }
};

} // namespace

// Three presses of the back key should open, close and reopen the dialog (tag 113), with a dump
// after each. The last dump also supplies the button positions for the two runs that follow.
TEST_F(Bridge, BackKeyOpensAndClosesTheQuitDialogAndEndGameEndsTheProgram) {
    const std::string toggles = kPastSplash + "key back\nwait 0.5\ndump open.json\nkey back\nwait 0.5\n"
                                "dump closed.json\nkey back\nwait 0.5\ndump again.json\n";
    ASSERT_EQ(run({"--script", script(toggles)}).exitCode, 0);
    const Json open = readJson(file("open.json"));
    const Json* dialog = popup(open, 113);
    ASSERT_NE(dialog, nullptr) << "no quit dialog in the overlay";
    for (const char* text : {"Are you sure to quit?", "End Game", "Play On"})
        EXPECT_NE(labelWithText(*dialog, text), nullptr) << text;
    EXPECT_EQ(popup(readJson(file("closed.json")), 113), nullptr) << "a second back key closes it";
    const Json again = readJson(file("again.json"));
    ASSERT_NE(popup(again, 113), nullptr);

    // Turns a label's box into a tap on its centre: a box of x 100, y 200, width 80, height 40
    // gives "tap 140.000000 220.000000". The positions stay valid in later runs because the frame
    // and the steps before the tap are the same.
    const auto tapLabel = [&](const char* text) {
        const Point at = centreOfBox(*labelWithText(*popup(again, 113), text));
        return "tap " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
    };
    // "Play On" only closes the dialog; the game runs on to the end of the script.
    ASSERT_EQ(run({"--script", script(kPastSplash + "key back\nwait 0.5\n" + tapLabel("Play On") +
                                                    "wait 0.5\ndump played.json\n")})
                  .exitCode,
              0);
    EXPECT_EQ(popup(readJson(file("played.json")), 113), nullptr);
    // "End Game" ends the program at once, with exit code 0: the lines after it never run.
    fs::remove(file("ended.json"));
    // Exit code 0 alone would not tell an early end from a script that ran out, so the dump after
    // the tap serves as the marker: it must not exist.
    const marovel::test::RunResult ended = run(
        {"--headless", "--script", script(kPastSplash + "key back\nwait 0.5\n" + tapLabel("End Game") +
                                          "wait 1\ndump ended.json\n")});
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    EXPECT_FALSE(fs::exists(file("ended.json")));
}

TEST_F(Bridge, BannerRuleAndClassicSubmitOnTheClock) {
    // Classic 25 played by the perfect player; its result screen asks for the banner again within 10 s
    // (dropped), "again" asks once more after them (shown).
    const std::optional<std::string> toClassic25 = openMode("Classic", 0);
    ASSERT_TRUE(toClassic25);
    // Autoplay is switched off before the tap on "again", so the second game is not played to its
    // end. The single prepareAd and single submitScore expected below depend on that.
    const std::string classic = *toClassic25 + "wait 0.2\nautoplay on\nwait 10\nautoplay off\ntap 384 519\nwait 2\n";
    const std::string log = file("java.log").string();
    ASSERT_EQ(run({"--clock", std::to_string(kEpoch), "--java-log", log, "--script", script(classic)})
                  .exitCode,
              0);
    const std::vector<JavaCall> calls = javaCalls(readFile(log));
    std::vector<long long> shown;
    // Only calls whose first argument is true count as shows.
    for (const JavaCall& c : callsOf(calls, "showBannerAd"))
        if (c.args.array.at(0).boolean) shown.push_back(c.frame);
    ASSERT_EQ(shown.size(), 2u) << readFile(log);
    // Frames are counted at 60 a second, so 10 s is 600 frames: with the first show at frame 500,
    // the second may come at 1100 but not at 1099.
    EXPECT_GE(shown[1] - shown[0], 10 * 60) << "a show within 10 s went through";
    // The result screen's request came in between: its prepareAd call is there, its banner call is not.
    const std::vector<JavaCall> prepared = callsOf(calls, "prepareAd");
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_GT(prepared[0].frame, shown[0]);
    // Proves that the result screen came well inside the 10 s window. Were it later, two shows
    // would not demonstrate that a request had been dropped.
    EXPECT_LT(prepared[0].frame, shown[0] + 9 * 60);

    const std::vector<JavaCall> submitted = callsOf(calls, "submitScore");
    ASSERT_EQ(submitted.size(), 1u) << "one new best, one submit";
    // JNI notation for a method that takes a String and a long and returns nothing.
    EXPECT_EQ(submitted[0].signature, "(Ljava/lang/String;J)V");
    EXPECT_EQ(submitted[0].args.array.at(0).string, "marovel-board-0000");
    EXPECT_GT(submitted[0].args.array.at(1).number, 0);
    // The local leaderboard has the line, stamped with the clock.
    const std::string board = readFile(file("data") / "leaderboard.txt");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(board.rfind("marovel-board-0000 ", 0), 0u) << board;
    // The stamp is whatever follows the last space in the file; stoll stops at a line end after
    // the digits.
    const long long stamp = std::stoll(board.substr(board.rfind(' ') + 1));
    EXPECT_GT(stamp, kEpoch);
    EXPECT_LT(stamp, kEpoch + 60);

    // Another mode's new best has no leaderboard.
    const std::optional<std::string> toFrozen = openMode("Frozen", -1);
    ASSERT_TRUE(toFrozen);
    ASSERT_EQ(run({"--clock", std::to_string(kEpoch), "--java-log", log, "--script",
                   script(*toFrozen + "wait 0.2\nautoplay on\nwait 10\n")})
                  .exitCode,
              0);
    const std::vector<JavaCall> frozen = javaCalls(readFile(log));
    // Guards the next check, which would also pass if the game had never finished.
    EXPECT_FALSE(callsOf(frozen, "prepareAd").empty()) << "the Frozen run did not end";
    EXPECT_TRUE(callsOf(frozen, "submitScore").empty());
}

TEST_F(Bridge, SignInReportsAreCountedInTheStoreAndNeverPromptUnasked) {
    const auto storedCount = [&] {
        const std::string xml = readFile(file("data") / "UserDefault.xml");
        const size_t at = xml.find("SIGNED_RESULT_KEY\" value=\"");
        // 26 is the length of the searched text, so the substring starts at the value, and stoi
        // stops at the closing quote.
        return at == std::string::npos ? std::optional<int>() : std::stoi(xml.substr(at + 26));
    };
    ASSERT_EQ(run({"--script", script(kPastSplash + "native signin 0\nwait 0.1\n")}).exitCode, 0);
    EXPECT_EQ(storedCount(), 1);
    // The store still holds 1 from the run before, so two more failures would make 3 without the
    // cap.
    ASSERT_EQ(run({"--script", script(kPastSplash + "native signin 0\nnative signin 0\nwait 2\n"
                                                                  "dump after.json\n")})
                  .exitCode,
              0);
    EXPECT_EQ(storedCount(), 2) << "the count stops at 2";
    EXPECT_EQ(popup(readJson(file("after.json")), 115), nullptr) << "nobody asked to sign in";
    // The failure reported after the success must leave the stored -1 untouched.
    ASSERT_EQ(run({"--script", script(kPastSplash + "native signin 5\nnative signin 0\n")}).exitCode, 0);
    EXPECT_EQ(storedCount(), -1) << "a success is kept for good";
}

TEST_F(Bridge, PushMessagesAndAdResultsReachTheGameFromScriptLines) {
    const std::string logFile = file("game.log").string();
    // The message mixes spaces with multi-byte UTF-8 characters, one of them four bytes long, to
    // show that the rest of the script line arrives whole.
    ASSERT_EQ(run({"--log", logFile, "--script",
                   script(kPastSplash + "native push 2 \xE6\x8E\xA8\xE9\x80\x81 \xF0\x9F\x8E\xB9 now\n"
                                        "native ads 1 1\nnative ads 0 0\nnative key 66\nwait 0.5\ndump d.json\n")})
                  .exitCode,
              0);
    const std::string log = readFile(logFile);
    // The newline at the end of the expected text makes sure nothing trails the message.
    EXPECT_NE(log.find("onPushMessageReceived: type = 2, msg = \xE6\x8E\xA8\xE9\x80\x81 \xF0\x9F\x8E\xB9 now\n"),
              std::string::npos);
    EXPECT_NE(log.find("FULL SUCCEED\n"), std::string::npos);
    EXPECT_NE(log.find("BANNER FAILED\n"), std::string::npos);
    EXPECT_EQ(popup(readJson(file("d.json")), 113), nullptr) << "only key code 4 is the back key";
}
