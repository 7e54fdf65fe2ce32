// The headless runner's inputs: the script language, the command line and the scene dump's JSON.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "CommandLine.h"
#include "DesktopInput.h"
#include "HeadlessFixture.h"
#include "Runner.h"
#include "SceneDump.h"
#include "FrameStepper.h"
#include "Script.h"
#include "SessionRecorder.h"
#include "TempDir.h"
#include "files/Files.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "platform/Application.h"
#include "platform/PlatformHooks.h"
#include "platform/TouchInput.h"
#include "scene/Scene.h"

using namespace marovel;

// The commands sit between comment lines, a blank line and a trailing comment, so the test also
// shows what the parser steps over. The start command has its own test below, and press, release
// and cancel are read back in the recorded session at the end.
TEST(ScriptParser, ReadsEveryCommandWithItsArgumentsAndLine) {
    const char* text =
        "# a comment line\n"
        "wait 0.5\n"
        "tap 10 20.5   # trailing comment\n"
        "\n"
        "down 2 1 2\nmove 2 3 4\nup 2 5 6\n"
        "key back\nbackground\nforeground\n"
        "screenshot out.png\ndump out.json\nautoplay on\nautoplay off\nquit\n";
    // The second argument is just a label for error messages; the script itself comes from the
    // string and no file is opened.
    ScriptParseResult r = parseScript(text, "s.txt");
    ASSERT_TRUE(r.ok()) << r.error;
    using K = ScriptCommand::Kind;
    std::vector<K> kinds;
    for (const auto& c : r.commands) kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::Wait, K::Tap, K::Down, K::Move, K::Up, K::Key, K::Background,
                                     K::Foreground, K::Screenshot, K::Dump, K::Autoplay, K::Autoplay, K::Quit}));
    EXPECT_DOUBLE_EQ(r.commands[0].seconds, 0.5);
    EXPECT_EQ(r.commands[0].line, 2);
    EXPECT_FLOAT_EQ(r.commands[1].x, 10);
    EXPECT_FLOAT_EQ(r.commands[1].y, 20.5f);
    EXPECT_EQ(r.commands[1].line, 3);
    EXPECT_EQ(r.commands[4].id, 2);
    EXPECT_FLOAT_EQ(r.commands[4].x, 5);
    EXPECT_EQ(r.commands[8].file, "out.png");
    EXPECT_TRUE(r.commands[10].on);
    // Plain "autoplay on" leaves missAfter at -1, the value for no planned miss, which can't be
    // mistaken for a hit count.
    EXPECT_EQ(r.commands[10].missAfter, -1);
    EXPECT_FALSE(r.commands[11].on);
}

// The miss form switches autoplay on as well as setting the count, so a script needs no separate
// "autoplay on". Without a number the count is 30; with "miss 7" it is 7. A later plain "on" is
// back at -1 and does not inherit the 7.
TEST(ScriptParser, AutoplayMissLetsATargetPassAfterNHits) {
    ScriptParseResult r = parseScript("autoplay miss\nautoplay miss 7\nautoplay on\n", "s.txt");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.commands.size(), 3u);
    EXPECT_TRUE(r.commands[0].on);
    EXPECT_EQ(r.commands[0].missAfter, 30);
    EXPECT_TRUE(r.commands[1].on);
    EXPECT_EQ(r.commands[1].missAfter, 7);
    EXPECT_EQ(r.commands[2].missAfter, -1);
}

// The mode is kept as text, so a name and a number both pass through the parser unchanged, and
// "13" stays a string. A sub-mode that is left out reads as 0, the same as if 0 had been written.
TEST(ScriptParser, StartTakesAModeAndAnOptionalSubMode) {
    ScriptParseResult r = parseScript("start Classic 2\nstart 13\n", "s.txt");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.commands.size(), 2u);
    EXPECT_EQ(r.commands[0].kind, ScriptCommand::Kind::Start);
    EXPECT_EQ(r.commands[0].mode, "Classic");
    EXPECT_EQ(r.commands[0].subMode, 2);
    EXPECT_EQ(r.commands[1].mode, "13");
    EXPECT_EQ(r.commands[1].subMode, 0);
}

TEST(ScriptParser, KeyTakesBackSpaceALetterOrADigit) {
    ScriptParseResult r = parseScript("key back\nkey space\nkey d\nkey 7\n", "s.txt");
    ASSERT_TRUE(r.ok()) << r.error;
    std::string keys;
    // The back key is stored as 0, which would be an unprintable NUL in the joined string, so it
    // is shown as '^'. The space key is a real space, which gives "^ d7" for the four lines.
    for (const auto& c : r.commands) keys += c.key == 0 ? '^' : c.key;
    EXPECT_EQ(keys, "^ d7");
}

// A script is refused as a whole: one bad line gives one error and no commands. The cases cover
// the word itself (names are case-sensitive), too few or too many arguments, and numbers that must
// use up their whole word, so "2x" fails although it begins with a digit.
TEST(ScriptParser, RejectsBadLinesWithTheLineNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"tapp 1 2", "s.txt:1: unknown command \"tapp\""},
        {"wait 1\n\ntap 1", "s.txt:3: missing argument for \"tap\""},
        {"tap 1 2 3", "s.txt:1: extra argument \"3\""},
        {"wait soon", "s.txt:1: not a number: \"soon\""},
        {"tap 1 2x", "s.txt:1: not a number: \"2x\""},
        {"wait -1", "s.txt:1: negative wait"},
        {"wait 1\nwait 1e17", "s.txt:2: wait beyond a day of game time \"1e17\""}, // ran for ever
        {"wait 2e17", "s.txt:1: wait beyond a day of game time \"2e17\""},          // ended at once
        {"wait 86400.5", "s.txt:1: wait beyond a day of game time"},
        {"wait nan", "s.txt:1: not a number: \"nan\""},
        {"down a 1 2", "s.txt:1: bad finger id \"a\""},
        {"move -1 1 2", "s.txt:1: bad finger id \"-1\""},
        {"up 1.5 1 2", "s.txt:1: bad finger id \"1.5\""},
        {"key home", "s.txt:1: unknown key \"home\""},
        {"key D", "s.txt:1: unknown key \"D\""},
        {"key df", "s.txt:1: unknown key \"df\""},
        {"key", "s.txt:1: missing argument for \"key\""},
        {"autoplay maybe", "s.txt:1: autoplay takes on, off or miss"},
        {"autoplay miss x", "s.txt:1: bad hit count \"x\""},
        {"autoplay miss 3 4", "s.txt:1: extra argument \"4\""},
        {"screenshot", "s.txt:1: missing argument for \"screenshot\""},
        {"start", "s.txt:1: missing argument for \"start\""},
        {"start Classic x", "s.txt:1: bad sub-mode \"x\""},
        {"start Classic 1 2", "s.txt:1: extra argument \"2\""},
        {"quit now", "s.txt:1: extra argument \"now\""},
        {"# fine\nTAP 1 2", "s.txt:2: unknown command \"TAP\""},
    };
    for (const Case& c : cases) {
        ScriptParseResult r = parseScript(c.text, "s.txt");
        EXPECT_FALSE(r.ok()) << c.text;
        // Commands read before the bad line are dropped too: "wait 1" followed by a broken tap
        // leaves an empty list, so half a script can't be run by mistake.
        EXPECT_TRUE(r.commands.empty()) << c.text;
        // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
        // with" check: 0 means the error begins with the expected text.
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << "script: " << c.text << "\nerror: " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

// Loading problems have no line to point at, so the message begins with the path alone. A folder
// gets a message of its own, apart from a file that can't be read.
TEST(ScriptParser, MissingFileOrAFolderIsOneLineNamingIt) {
    EXPECT_EQ(loadScript("/nonexistent/script.txt").error, "/nonexistent/script.txt: cannot read the script");
    testutil::TempDir dir;
    EXPECT_EQ(loadScript(dir.path()).error, dir.path() + ": is a folder, not a script");
}

// The three bytes EF BB BF are the UTF-8 byte order mark some editors put at the start of a file.
// The lines here also end in \r\n, and the \r must not count as part of the last argument, or "tap
// 1 2" would fail on its number.
TEST(ScriptParser, ALeadingByteOrderMarkIsSkipped) {
    ScriptParseResult r = parseScript("\xEF\xBB\xBFwait 1\r\ntap 1 2\r\n", "s.txt");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.commands.size(), 2u);
    EXPECT_EQ(r.commands[0].kind, ScriptCommand::Kind::Wait);
    EXPECT_EQ(r.commands[1].line, 2);
    EXPECT_FALSE(parseScript("wait 1\n\xEF\xBB\xBFwait 1\n", "s.txt").ok()) << "only at the start";
}

// The limit is inclusive: 86400 seconds is accepted here, while 86400.5 is refused in the table
// above. A wait of 0 is valid as well; negative numbers are what the parser turns down.
TEST(ScriptParser, AWaitOfUpToADayIsKept) {
    ScriptParseResult r = parseScript("wait 86400\nwait 0\n", "s.txt");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.commands[0].seconds, 86400);
}

// No reply and an empty reply are different answers: nullopt means nobody declared the command,
// while an empty string came from a handler that ran.
TEST(RunnerCommand, ADeclaredOneGetsItsArgumentsAndAnUndeclaredOneHasNoReply) {
    EXPECT_EQ(eng::runRunnerCommand("echo", {"a"}), std::nullopt);
    eng::setRunnerCommand("echo", [](const std::vector<std::string>& args) {
        std::string joined;
        for (const std::string& a : args) joined += "[" + a + "]";
        return joined;
    });
    EXPECT_EQ(eng::runRunnerCommand("echo", {"Classic", "2"}), "[Classic][2]");
    // Left out, the arguments are an empty list. The handler still runs, its loop adds nothing,
    // and the reply is "" and not nullopt.
    EXPECT_EQ(eng::runRunnerCommand("echo"), "");
    EXPECT_EQ(eng::runRunnerCommand("Echo", {"a"}), std::nullopt) << "names are exact";
    eng::setRunnerCommand("echo", [](const std::vector<std::string>&) { return std::string("second"); });
    EXPECT_EQ(eng::runRunnerCommand("echo", {"a"}), "second") << "a later declaration replaces the first";
    // Handlers are set through a free function and outlive this test's body, so the withdrawal
    // also keeps "echo" from staying declared for tests that run later in the same process.
    eng::setRunnerCommand("echo", nullptr);
    EXPECT_EQ(eng::runRunnerCommand("echo", {"a"}), std::nullopt) << "an empty handler withdraws it";
}

// The list starts with the first flag, without the program's name. The flags --clock, --watchdog
// and --record are tried in the tests that follow.
TEST(CommandLineParser, ReadsEveryFlag) {
    CommandLineResult r = parseCommandLine({"--headless", "--size", "1080x1920", "--seconds", "2.5", "--script",
                                            "s.txt", "--seed", "-7", "--data-dir", "d", "--resources", "res",
                                            "--language", "zh-CN", "--service-url", "http://127.0.0.1:9",
                                            "--autoplay", "--log", "l.txt", "--audio-log", "a.txt", "--audio-times", "t.txt", "--demo",
                                            "--refresh", "143.5", "--dump", "end.json"});
    ASSERT_TRUE(r.ok()) << r.error;
    const CommandLine& o = r.options;
    EXPECT_TRUE(o.headless && o.autoplay && o.demo);
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
    // Seconds, seed and refresh are optional values, so a flag that was not given can be told from
    // one given as 0. The seed of -7 shows that a value may begin with a dash without being taken
    // for the next flag.
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_EQ(*o.seed, -7);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.resources, "res");
    EXPECT_EQ(o.language, "zh-CN");
    EXPECT_EQ(o.serviceUrl, "http://127.0.0.1:9");
    EXPECT_EQ(o.logFile, "l.txt");
    EXPECT_EQ(o.audioLog, "a.txt");
    EXPECT_EQ(o.audioTimes, "t.txt");
    EXPECT_DOUBLE_EQ(*o.refresh, 143.5);
    EXPECT_EQ(o.dumpAtExit, "end.json");
}

TEST(CommandLineParser, TakesEveryLanguageTagAndClockTheGameCanUse) {
    // The last tag has exactly 16 characters, the longest one allowed; the rejection table below
    // tries the same letters with one more.
    for (const char* tag : {"en", "zh-CN", "zh-Hant-TW", "abcdefghijklmnop"}) {
        CommandLineResult r = parseCommandLine({"--language", tag});
        EXPECT_TRUE(r.ok()) << tag << ": " << r.error;
    }
    // The epoch itself is fine, and a date in the year 9999 where time_t has 64 bits; with 32 bits (32-bit
    // ARM) the calendar ends in January 2038, and a clock past it is refused.
    const char* late = sizeof(time_t) >= 8 ? "253402300799" : "2147000000";
    for (const char* clock : {"0", late}) {
        CommandLineResult r = parseCommandLine({"--clock", clock});
        EXPECT_TRUE(r.ok()) << clock << ": " << r.error;
    }
}

// Applying the options changes state the whole process shares: the writable folder and the launch
// options. The test also moves the working directory, so it saves all three first and puts them
// back before it checks anything.
TEST(SharedOptions, ARelativeDataFolderBecomesAbsolute) {
    testutil::TempDir dir;
    eng::Files& files = eng::Files::instance();
    const std::string writable = files.getWritablePath(), resources = files.getResourceRoot();
    // This must be a copy and not a reference, because the options are changed in place and the
    // old values are assigned back afterwards.
    const eng::LaunchOptions launch = eng::launchOptions();
    const std::filesystem::path start = std::filesystem::current_path();
    // A relative path is resolved against the working directory, so the test moves into a folder
    // of its own to know what the answer must be.
    std::filesystem::current_path(dir.path());
    CommandLine options;
    options.dataDir = "./sub/../data";
    // Passing the current resource root back in keeps the resources where they were, so the data
    // folder is the part under test.
    options.resources = resources;
    const std::string problem = applySharedOptions(options);
    // Everything is restored before the first assertion: a failing ASSERT leaves the function at
    // once and would otherwise leave later tests in a folder that is about to go away. The
    // resulting path is read before the old one is set again.
    std::filesystem::current_path(start);
    const std::string made = files.getWritablePath();
    files.setWritablePath(writable);
    eng::launchOptions() = launch;
    // An empty string means the options were applied. The path expected next also shows that
    // "./sub/../data" is tidied to "data/", with a closing slash.
    ASSERT_EQ(problem, "");
    // The same folder from wherever the game looks later.
    EXPECT_EQ(made, (std::filesystem::path(dir.path()) / "data/").string());
}

// An empty command line is valid. The need for a script or a length of time applies to headless
// runs, and a window is the default.
TEST(CommandLineParser, DefaultsToAPortraitWindow) {
    CommandLineResult r = parseCommandLine({});
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.options.headless);
    EXPECT_EQ(r.options.width, 540);
    EXPECT_EQ(r.options.height, 960);
}

TEST(CommandLineParser, RejectsBadFlagsInOneLine) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Several entries sit just outside a limit: 9.9 and 1001 for a refresh rate of 10 to 1000, and
    // 17 letters for a language tag of 16. The clock case that depends on time_t uses 2147483648
    // where it has 32 bits, one more than such a signed number can hold.
    const Case cases[] = {
        {{"--headles"}, "unknown flag \"--headles\""},
        {{"--headless"}, "--headless needs --script FILE or --seconds S"},
        {{"--size", "540"}, "--size takes WxH"},
        {{"--size", "0x10"}, "--size takes WxH"},
        {{"--size", "10x10x"}, "--size takes WxH"},
        {{"--seconds", "-1"}, "--seconds takes a positive number"},
        {{"--seconds", "inf"}, "--seconds takes a positive number"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seed", "12ab"}, "--seed takes a whole number"},
        {{"--script"}, "--script needs a value"},
        {{"--watchdog", "0"}, "--watchdog takes a positive number"},
        {{"--seconds", "1e17"}, "--seconds takes at most a day (86400)"},
        {{"--refresh", "0"}, "--refresh takes frames per second from 10 to 1000"},
        {{"--refresh", "9.9"}, "--refresh takes frames per second from 10 to 1000"},
        {{"--refresh", "1001"}, "--refresh takes frames per second from 10 to 1000"},
        {{"--refresh", "60hz"}, "--refresh takes frames per second from 10 to 1000"},
        {{"--refresh", "nan"}, "--refresh takes frames per second from 10 to 1000"},
        {{"--refresh"}, "--refresh needs a value"},
        {{"--headless", "--seconds", "1", "--record", "r.script"}, "--record needs a window"},
        {{"--clock", "1e17"}, "--clock takes seconds since the epoch (0 or more) of a date the calendar holds"},
        {{"--clock", "1e300"}, "--clock takes seconds since the epoch"},
        {{"--clock", sizeof(time_t) >= 8 ? "1e17" : "2147483648"}, "--clock takes seconds since the epoch"},
        {{"--language", "en\nwait 1"}, "--language takes a language tag of up to 16 letters, digits and dashes"},
        {{"--language", "en_US"}, "--language takes a language tag"},
        {{"--language", "../../etc"}, "--language takes a language tag"},
        {{"--language", "abcdefghijklmnopq"}, "--language takes a language tag"},
    };
    for (const Case& c : cases) {
        CommandLineResult r = parseCommandLine(c.args);
        // Like the script errors, the message is compared by its start, so an entry may leave out
        // the end of a long one.
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << c.args[0] << " -> " << r.error;
    }
}

// The limit is 300 bytes of text. A line of exactly 300 is shown whole, while one of 301 keeps its
// first 300 and gains "...". A line break inside the text becomes "?" like the other control
// characters here, so one error stays on one line.
TEST(ErrorLine, IsCutOnACharacterBoundaryAndShowsNoControls) {
    const struct { std::string line; std::string shown; } cases[] = {
        {"s.txt:1: unknown command \"x\"", "s.txt:1: unknown command \"x\"\n"},
        {"bell\a escape\x1b[2J cr\r lf\n end", "bell? escape?[2J cr? lf? end\n"},
        {"x" + std::string(2000, 'y'), "x" + std::string(299, 'y') + "...\n"},
        {"x" + std::string(300, 'y'), "x" + std::string(299, 'y') + "...\n"},
        {std::string(300, 'z'), std::string(300, 'z') + "\n"},
    };
    for (const auto& c : cases) {
        // Capturing has to start before the call, and reading the captured text ends it, so the
        // pair is repeated for each line.
        testing::internal::CaptureStderr();
        printErrorLine(c.line);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.shown);
    }
    std::string wide;
    for (int i = 0; i < 1000; ++i) wide += "\xe9\x92\xa2"; // a three-byte character, cut anywhere
    // The prefixes move the 300-byte limit to different places in a three-byte character. With
    // none, 300 bytes are exactly 100 characters; with one byte, 299 are left, or 99 characters
    // and 2 bytes; with two, 298 are left, or 99 characters and 1 byte.
    for (const std::string& prefix : {std::string(), std::string("a"), std::string("ab")}) {
        testing::internal::CaptureStderr();
        printErrorLine(prefix + wide);
        const std::string shown = testing::internal::GetCapturedStderr();
        // At most 300 bytes of text plus the three dots and the line break make 304. The result
        // may be shorter, since a character that doesn't fit is dropped whole.
        EXPECT_LE(shown.size(), 304u);
        EXPECT_EQ(shown.substr(shown.size() - 4), "...\n");
        // Taking off the prefix and the four closing bytes leaves the wide characters alone, so a
        // length that is no multiple of 3 means one of them was split.
        const std::string body = shown.substr(prefix.size(), shown.size() - 4 - prefix.size());
        EXPECT_EQ(body.size() % 3, 0u) << "a character was cut: " << prefix.size();
    }
}

TEST(JsonStrings, EscapeControlsAndKeepUtf8) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\ ok", "\"say \\\"hi\\\" \\\\ ok\""},
        {"a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {"钢琴 é 🎹", "\"钢琴 é 🎹\""},
        {"bad \xff byte", "\"bad \\ufffd byte\""},
        {"cut \xe9\x92", "\"cut \\ufffd\\ufffd\""},
        {"overlong \xc0\xaf", "\"overlong \\ufffd\\ufffd\""},
    };
    for (const Case& c : cases) {
        // The function appends and adds the quotes itself, so each case needs a fresh string.
        std::string out;
        appendJsonString(out, c.in);
        EXPECT_EQ(out, c.out);
    }
}

// The fixture supplies the 200 x 100 design and frame size that the dump is expected to report;
// the test sets neither.
class SceneDumpTest : public eng::test::HeadlessFixture {};

TEST_F(SceneDumpTest, NodesListChildrenInDrawingOrderWithWorldBoxes) {
    eng::Scene* scene = eng::Scene::create();
    eng::Node* parent = eng::Node::create();
    parent->setPosition(10, 20);
    parent->setScale(2);
    eng::Node* front = eng::Node::create();
    front->setTag(7);
    front->setContentSize({5, 5});
    front->setPosition(1, 1);
    eng::Node* back = eng::Node::create();
    back->setTag(8);
    // The child with the higher z is added first, so the order of adding and the order of drawing
    // differ. Tag 8 at z -1 must come out before tag 7 at z 3.
    parent->addChild(front, 3);
    parent->addChild(back, -1);
    scene->addChild(parent);
    eng::Director::instance().runWithScene(scene);
    const std::string json = nodeToJson(parent);
    EXPECT_LT(json.find("\"tag\": 8"), json.find("\"tag\": 7")) << json;
    // The child at (1, 1) of size 5 under a parent at (10, 20) scaled twice spans (12, 22) to (22, 32).
    EXPECT_NE(json.find("\"tag\": 7, \"z\": 3, \"x\": 1, \"y\": 1, \"w\": 5, \"h\": 5"), std::string::npos) << json;
    // A box is a corner and a size, not two corners: x is 10 + 1 * 2 = 12, y is 20 + 1 * 2 = 22,
    // and both sides are 5 * 2 = 10. The x, y, w and h checked just before stay in the node's own
    // units.
    EXPECT_NE(json.find("\"bbox\": [12, 22, 10, 10]"), std::string::npos) << json;
    // A node without text has no "text" key at all, rather than an empty one.
    EXPECT_EQ(json.find("\"text\""), std::string::npos);
    const std::string dump = sceneDumpJson();
    // No frame has been run, so frame and time are both 0. The test fixes the order of the keys as
    // well as their values.
    EXPECT_EQ(dump.rfind("{\"frame\": 0, \"time\": 0, \"design\": [200, 100], \"frame_size\": [200, 100], \"scene\": {", 0), 0u)
        << dump;
    EXPECT_NE(dump.find("\"overlay\": null}"), std::string::npos);
}

class TouchInputTest : public eng::test::HeadlessFixture {};

// Two fingers overlap in time so that a mix-up of their ids would show. The listener writes down
// what it gets as text, and keeps the Touch pointers to compare their identity afterwards.
TEST_F(TouchInputTest, KeepsOneTouchPerFingerFromDownToUp) {
    eng::Scene* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(scene);
    std::vector<std::string> seen;
    std::vector<eng::Touch*> objects;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](eng::Touch* t, eng::Event*) {
        seen.push_back("began " + std::to_string(t->getId()));
        objects.push_back(t);
        // Returning true claims the touch, so its moves and its end come to this listener too.
        return true;
    };
    listener->onTouchMoved = [&](eng::Touch* t, eng::Event*) {
        // The delta is the step since the finger's last position: from x 10 to 14 it is 4.
        seen.push_back("moved " + std::to_string(t->getId()) + " dx " + std::to_string(int(t->getDelta().x)));
        objects.push_back(t);
    };
    listener->onTouchEnded = [&](eng::Touch* t, eng::Event*) {
        // to_string gives "1.500000" for the time, and the first three characters are enough to
        // show that the time passed to up() reached the event.
        seen.push_back("ended " + std::to_string(t->getId()) + " at " + std::to_string(t->getTimestamp()).substr(0, 3));
        objects.push_back(t);
    };
    // Cancelled touches are not added to objects, so its entries are began 0, began 3, moved 0 and
    // ended 0, which is what the indices below rely on.
    listener->onTouchCancelled = [&](eng::Touch* t, eng::Event*) { seen.push_back("cancelled " + std::to_string(t->getId())); };
    eng::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene);
    eng::TouchInput input;
    input.down(0, {10, 10}, 1.0);
    input.down(3, {50, 50}, 1.1);
    input.move(0, {14, 10}, 1.2);
    input.up(0, {14, 10}, 1.5);
    input.move(0, {20, 10}, 1.6); // lifted: ignored
    // Finger 0 has already been lifted, so finger 3 is the one left to cancel.
    input.cancelAll(2.0);
    EXPECT_EQ(seen, (std::vector<std::string>{"began 0", "began 3", "moved 0 dx 4", "ended 0 at 1.5", "cancelled 3"}));
    EXPECT_EQ(objects[0], objects[2]); // the same Touch follows finger 0
    EXPECT_EQ(objects[0], objects[3]);
    EXPECT_EQ(input.downCount(), 0u);
}

namespace {

/// Notes the application entry points the platform calls.
class RecordingApp : public eng::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;
};

// The position is in window points with y downwards, as SDL reports it. Passing SDL_TOUCH_MOUSEID
// as the device marks a mouse event that SDL made up from a touch.
SDL_Event mouseButton(Uint32 type, Uint32 which, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Finger positions are fractions of the window from 0 to 1, unlike the mouse's points, so the
// input code has to scale the two differently.
SDL_Event finger(Uint32 type, SDL_TouchID device, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// SDL sets repeat on the extra key-down events it sends while a key is held, which is how a held
// key is told from a new press.
SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Window events share one SDL type, and what happened to the window is in a second field.
SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

} // namespace

// The cast is made for Character alone, where the listener was handed a keyboard event. Other
// codes come out as "?", so a key the game should not have seen shows up in the list.
std::string keyName(eng::KeyCode code, eng::Event* event) {
    if (code == eng::KeyCode::Back) return "back";
    if (code == eng::KeyCode::Character) return std::string(1, static_cast<eng::EventKeyboard*>(event)->character);
    return "?";
}

/// The window's events as the game sees them: a 100 x 50 point window drawn at 200 x 100 pixels (hi-DPI).
class DesktopInputTest : public eng::test::HeadlessFixture {
protected:
    // The base fixture is set up first, since the director and its dispatcher are used right after
    // it. The touch listener hangs on the running scene, so that scene has to exist before the
    // listener is added.
    void SetUp() override {
        HeadlessFixture::SetUp();
        eng::Director::instance().runWithScene(eng::Scene::create());
        // Window size in points comes first, then the drawing size in pixels. The pixels match the
        // 200 x 100 design, so a point is doubled and its y is then flipped.
        input_.setSizes(100, 50, 200, 100);
        auto* touches = eng::EventListenerTouchOneByOne::create();
        // The comma notes the touch and then yields true, so the listener keeps the touch and sees
        // its later phases.
        touches->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return note("began", t), true; };
        touches->onTouchMoved = [this](eng::Touch* t, eng::Event*) { note("moved", t); };
        touches->onTouchEnded = [this](eng::Touch* t, eng::Event*) { note("ended", t); };
        touches->onTouchCancelled = [this](eng::Touch* t, eng::Event*) { note("cancelled", t); };
        auto* keys = eng::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](eng::KeyCode c, eng::Event* e) { seen_.push_back(keyName(c, e) + " down"); };
        keys->onKeyReleased = [this](eng::KeyCode c, eng::Event* e) { seen_.push_back(keyName(c, e) + " up"); };
        auto& dispatcher = eng::Director::instance().getEventDispatcher();
        dispatcher.addEventListenerWithSceneGraphPriority(touches, eng::Director::instance().getRunningScene());
        dispatcher.addEventListenerWithFixedPriority(keys, 1);
        eng::setBackKeyHook([this] { seen_.push_back("hook"); });
    }
    void TearDown() override {
        // The hook captures this fixture but is stored outside it, so it is cleared before the
        // fixture goes away; a back key in a later test would otherwise call into a destroyed
        // object.
        eng::setBackKeyHook(nullptr);
        HeadlessFixture::TearDown();
    }
    void note(const char* phase, const eng::Touch* t) {
        seen_.push_back(std::string(phase) + " " + std::to_string(t->getId()) + " " +
                        std::to_string(int(t->getLocation().x)) + "," + std::to_string(int(t->getLocation().y)));
    }
    // The result of handle() is dropped here and the time is always 1.0. Tests that care about the
    // result call handle() themselves.
    void send(const SDL_Event& e) { input_.handle(e, 1.0); }

    // Members are built in the order they are declared, so app_ must stay above input_, which is
    // constructed from it.
    RecordingApp app_;
    DesktopInput input_{app_};
    std::vector<std::string> seen_;
};

TEST_F(DesktopInputTest, MouseIsFingerZeroInDesignUnitsAndTouchCopiesAreDropped) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, 5, 5)); // SDL's copy of a touch
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_RIGHT, 5, 5));
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 25, 10));
    // A motion event lists the buttons held during it in state. With the left button set it is a
    // drag; the same event with state 0 is sent again at the end and must leave no trace.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.state = SDL_BUTTON_LMASK;
    motion.motion.x = 50;
    motion.motion.y = 25;
    send(motion);
    send(mouseButton(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_LEFT, 50, 25));
    motion.motion.state = 0; // hovering with no button down is not a touch
    send(motion);
    // Point (25, 10) is pixel (50, 20): design (50, 80) with the origin at the bottom.
    EXPECT_EQ(seen_, (std::vector<std::string>{"began 0 50,80", "moved 0 100,50", "ended 0 100,50"}));
}

// SDL's finger ids can be any number, so they are mapped to small ones starting at 1, as 0 belongs
// to the mouse. Finger 77 gets 1 and 78 gets 2; when 77 lifts, its 1 is free and 79 takes it.
// Fractions scale to the design with y flipped: (0.25, 0) becomes (50, 100).
TEST_F(DesktopInputTest, FingersGetSmallReusedIdsAndMouseCopiesAreDropped) {
    send(finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 1, 0.1f, 0.1f)); // SDL's touch copy of the mouse
    send(finger(SDL_FINGERDOWN, 3, 77, 0.5f, 0.5f));
    send(finger(SDL_FINGERDOWN, 3, 78, 0.25f, 0.0f));
    send(finger(SDL_FINGERMOTION, 3, 78, 0.25f, 0.5f));
    send(finger(SDL_FINGERUP, 3, 77, 0.5f, 0.5f));
    send(finger(SDL_FINGERDOWN, 3, 79, 1.0f, 1.0f));
    send(finger(SDL_FINGERUP, 3, 99, 1.0f, 1.0f)); // never went down
    EXPECT_EQ(seen_, (std::vector<std::string>{"began 1 100,50", "began 2 50,100", "moved 2 50,50",
                                               "ended 1 100,50", "began 1 200,0"}));
}

// The repeated key-down adds no second "back down". On release the listeners hear the key first
// and the hook runs after them. Backspace is released here without a press and still gives both,
// while F1 gives nothing.
TEST_F(DesktopInputTest, EscapeAndBackspaceAreTheBackKeyWithTheHookOnRelease) {
    send(key(SDL_KEYDOWN, SDLK_ESCAPE));
    send(key(SDL_KEYDOWN, SDLK_ESCAPE, true)); // auto-repeat
    send(key(SDL_KEYUP, SDLK_ESCAPE));
    send(key(SDL_KEYUP, SDLK_F1));
    send(key(SDL_KEYUP, SDLK_BACKSPACE));
    EXPECT_EQ(seen_, (std::vector<std::string>{"back down", "back up", "hook", "back up", "hook"}));
}

TEST_F(DesktopInputTest, LettersDigitsAndSpaceAreCharacterKeysAndAHeldKeyIsOnePress) {
    send(key(SDL_KEYDOWN, SDLK_d));
    send(key(SDL_KEYDOWN, SDLK_d, true)); // auto-repeat while held
    send(key(SDL_KEYDOWN, SDLK_d, true));
    send(key(SDL_KEYUP, SDLK_d));
    send(key(SDL_KEYDOWN, SDLK_SPACE));
    send(key(SDL_KEYUP, SDLK_7));
    send(key(SDL_KEYDOWN, SDLK_LSHIFT));
    // The third entry is the space character followed by " down", hence the two spaces. The 7 was
    // never pressed, yet its release is passed on, and Shift is no character key, so it leaves
    // nothing.
    EXPECT_EQ(seen_, (std::vector<std::string>{"d down", "d up", "  down", "7 up"}));
}

// Hiding the window counts as leaving once it has been exposed for the first time. That is why the
// tests below send EXPOSED before anything that should reach the background.
TEST_F(DesktopInputTest, StartUpFlickerOfANewWindowIsNoTripToTheBackground) {
    send(windowEvent(SDL_WINDOWEVENT_SHOWN));
    send(windowEvent(SDL_WINDOWEVENT_HIDDEN));
    send(windowEvent(SDL_WINDOWEVENT_SHOWN));
    send(windowEvent(SDL_WINDOWEVENT_EXPOSED));
    EXPECT_FALSE(input_.isInBackground());
    EXPECT_TRUE(app_.calls.empty());
}

// Minimising sends two events and restoring two more, yet the app must hear one call each way, so
// the input has to remember which side it is on. The held finger is cancelled at its last
// position, so the game isn't left with a touch that never ends.
TEST_F(DesktopInputTest, MinimiseIsBackgroundOnceAndCancelsFingers) {
    send(windowEvent(SDL_WINDOWEVENT_EXPOSED));
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 25, 10));
    send(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    send(windowEvent(SDL_WINDOWEVENT_HIDDEN));
    EXPECT_TRUE(input_.isInBackground());
    send(windowEvent(SDL_WINDOWEVENT_RESTORED));
    send(windowEvent(SDL_WINDOWEVENT_SHOWN));
    EXPECT_EQ(app_.calls, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_EQ(seen_, (std::vector<std::string>{"began 0 50,80", "cancelled 0 50,80"}));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(input_.handle(quit, 2.0), DesktopInput::Result::Quit);
    EXPECT_EQ(input_.handle(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), 2.0), DesktopInput::Result::Resized);
}

// Gaining focus is enough to return to the foreground, even though a minimise came in between and
// no restore was sent.
TEST_F(DesktopInputTest, FocusLossPausesAsTheBackgroundAndF11IsTheWindowsOwn) {
    send(windowEvent(SDL_WINDOWEVENT_EXPOSED));
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    send(windowEvent(SDL_WINDOWEVENT_MINIMIZED)); // already away: once
    EXPECT_TRUE(input_.isInBackground());
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_FALSE(input_.isInBackground());
    EXPECT_EQ(app_.calls, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_EQ(input_.handle(key(SDL_KEYDOWN, SDLK_F11), 2.0), DesktopInput::Result::ToggleFullScreen);
    // The toggle is reported on the press and the release is merely handled, so one stroke of F11
    // switches the window once.
    EXPECT_EQ(input_.handle(key(SDL_KEYUP, SDLK_F11), 2.0), DesktopInput::Result::Handled);
    EXPECT_TRUE(seen_.empty()); // the game saw no key
}

// What the window delivers is written as runner lines at the frame they came before, and the runner reads
// them back as the same commands.
TEST_F(DesktopInputTest, ARecordedSessionIsAScriptOfTheSameInputsAtTheirFrames) {
    testutil::TempDir dir;
    // At 90 frames a second the three frames before the first input make a wait of 3 / 90 = 0.0333
    // seconds, the single frame 0.0111 and the last two 0.0222.
    FrameStepper frames(90, std::nullopt);
    SessionRecorder recorder(frames);
    const std::string path = dir.file("rec.script");
    ASSERT_EQ(recorder.open(path, "# header\n"), "");
    input_.setRecorder(&recorder);
    send(windowEvent(SDL_WINDOWEVENT_EXPOSED));
    for (int i = 0; i < 3; ++i) frames.run();
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 25, 10));
    send(key(SDL_KEYDOWN, SDLK_ESCAPE));
    frames.run();
    send(key(SDL_KEYUP, SDLK_ESCAPE));
    send(key(SDL_KEYDOWN, SDLK_SPACE));
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)); // the finger still down is cancelled first
    frames.run();
    frames.run();
    // The recording is finished before the file is read. Its last line is a wait for the two
    // frames after the final input, so a replay runs as long as the session did.
    ASSERT_TRUE(recorder.finish());
    // The recorder is local to this test while input_ belongs to the fixture, so it is detached
    // before it is destroyed.
    input_.setRecorder(nullptr);
    const std::string text = testutil::TempDir::read(path);
    // The mouse is written as finger 0 in design units, not window points. Press and release are
    // separate lines, so a key held over several frames keeps its length. The waits carry 17
    // significant digits, enough to read the same double back.
    EXPECT_EQ(text, "# header\nwait 0.033333333333333333\ndown 0 50 80\npress back\nwait 0.011111111111111112\n"
                    "release back\npress space\ncancel\nbackground\nwait 0.022222222222222223\n");
    ScriptParseResult parsed = parseScript(text, "rec.script");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    using K = ScriptCommand::Kind;
    std::vector<K> kinds;
    for (const auto& c : parsed.commands) kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::Wait, K::Down, K::Press, K::Wait, K::Release, K::Press, K::Cancel,
                                     K::Background, K::Wait}));
    // The time read from the text must turn back into the same whole number of frames, or the
    // inputs after it would land on a different frame in the replay.
    EXPECT_EQ(frames.framesIn(parsed.commands[0].seconds), 3u);
    EXPECT_EQ(parsed.commands[2].key, 0);
    EXPECT_EQ(parsed.commands[5].key, ' ');
}
