// The desktop's stand-in for the Java side and the runner's flags and script lines that drive it.
#include <gtest/gtest.h>

#include <filesystem>

#include "CommandLine.h"
#include "Helper/Share/NativeUtils.h"
#include "HeadlessFixture.h"
#include "JavaSideDesktop.h"
#include "JniRegistry.h"
#include "Script.h"
#include "TempDir.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "files/Files.h"

using namespace marovel;
namespace fs = std::filesystem;

TEST(JavaSideFlags, ReadTheJavaSidesFlags) {
    CommandLineResult r = parseCommandLine({"--headless", "--seconds", "1", "--java-log", "j.txt", "--installed",
                                            "com.a,com.b", "--installed", "com.c", "--signin", "fail", "--clock",
                                            "1700000000.5"});
    // Parsing has to succeed before the optional clock value is dereferenced below.
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.javaLog, "j.txt");
    // One --installed can carry several names, and a repeated flag adds to the set instead of
    // replacing it.
    EXPECT_EQ(r.options.installed, (std::set<std::string>{"com.a", "com.b", "com.c"}));
    EXPECT_FALSE(r.options.signInSucceeds);
    EXPECT_DOUBLE_EQ(*r.options.clock, 1700000000.5);
    EXPECT_TRUE(parseCommandLine({}).options.signInSucceeds); // sign-ins succeed unless told otherwise

    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Empty names are refused both between two commas and around a lone one. The last case ends
    // the command line where a value is due.
    const Case cases[] = {
        {{"--installed", "a,,b"}, "--installed takes package names separated by commas"},
        {{"--installed", ","}, "--installed takes package names separated by commas"},
        {{"--signin", "yes"}, "--signin takes ok or fail"},
        {{"--headless", "--seconds", "1", "--clock", "-5"}, "--clock takes seconds since the epoch"},
        {{"--headless", "--seconds", "1", "--clock", "soon"}, "--clock takes seconds since the epoch"},
        {{"--java-log"}, "--java-log needs a value"},
    };
    for (const Case& c : cases) {
        CommandLineResult bad = parseCommandLine(c.args);
        // rfind with position 0 can match only at the start, so the error must begin with the
        // expected text but may go on after it. An empty error fails as well, so a line that is
        // wrongly accepted is caught.
        EXPECT_EQ(bad.error.rfind(c.error, 0), 0u) << c.args[0] << " -> " << bad.error;
    }
}

TEST(JavaSideScript, NativeLinesNameTheCallbackAndItsArguments) {
    // The push line has extra spaces before, inside and after its message. Those before and after
    // are dropped, and the two inside are kept.
    ScriptParseResult r = parseScript("native key 4\nnative ads 1 -2\nnative signin 0\n"
                                      "native push 7   hello  \xF0\x9F\x8E\xB9 world  \n",
                                      "s");
    ASSERT_TRUE(r.ok()) << r.error;
    // Asserted and not just expected, because the lines below index the commands.
    ASSERT_EQ(r.commands.size(), 4u);
    using Native = ScriptCommand::Native;
    EXPECT_EQ(r.commands[0].native, Native::Key);
    EXPECT_EQ(r.commands[0].values[0], 4);
    EXPECT_EQ(r.commands[1].native, Native::Ads);
    EXPECT_EQ(r.commands[1].values[1], -2);
    EXPECT_EQ(r.commands[2].native, Native::SignIn);
    EXPECT_EQ(r.commands[3].native, Native::Push);
    EXPECT_EQ(r.commands[3].values[0], 7);
    EXPECT_EQ(r.commands[3].text, "hello  \xF0\x9F\x8E\xB9 world"); // the message keeps its inner spacing

    // Each callback has its own argument count, and both too few and too many are errors. The
    // value 99999999999 consists of digits only but exceeds a 32-bit int, whose largest value is
    // 2147483647, and is reported like any other bad number.
    const std::pair<const char*, const char*> bad[] = {
        {"native", "s:1: missing callback"},
        {"native beep 1", "s:1: unknown callback \"beep\""},
        {"native key", "s:1: missing argument for \"native key\""},
        {"native key 4 5", "s:1: extra argument \"5\""},
        {"native ads 1", "s:1: missing argument for \"native ads\""},
        {"native signin x", "s:1: not a whole number: \"x\""},
        {"native key 99999999999", "s:1: not a whole number"},
        {"native push 1", "s:1: missing argument for \"native push\""},
    };
    for (const auto& [line, error] : bad) {
        ScriptParseResult b = parseScript(line, "s");
        EXPECT_EQ(b.error.rfind(error, 0), 0u) << line << " -> " << b.error;
    }
}

namespace {

// Points the writable folder at a temporary directory and installs the desktop handlers with one
// known package and sign-ins that succeed. What the tests write through the handlers can then be
// read back from dir_.
class JavaSideTest : public eng::test::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        eng::Files::instance().setWritablePath(dir_.path() + "/");
        installJavaSideHandlers({{"com.example.installed"}, true});
    }
    // The Java log, the handlers and the fixed clock are shared by the whole process, so they are
    // reset here; otherwise one test's settings would reach the next.
    void TearDown() override {
        jni::setJavaLogFile("");
        jni::clearHandlers();
        eng::Clock::setFixedNow(-1);
        HeadlessFixture::TearDown();
    }
    // As a member it outlives TearDown, which ends a log that may be written inside this
    // directory.
    testutil::TempDir dir_;
};

} // namespace

TEST_F(JavaSideTest, SharesCopyOnlyFilesOfTheWritableFolder) {
    const std::string picture = dir_.write("marovel_shooter.jpg", "JPEG");
    // This file lies beside the temporary directory, and the process id in its name keeps test
    // runs that go on at the same time from using the same file.
    const std::string outside = dir_.write("../marovel-outside-" + std::to_string(::getpid()) + ".jpg", "secret");
    const std::string text = "\xE7\xBB\x8F\xE5\x85\xB8 \xF0\x9F\x8E\xB9";
    struct Case {
        std::string picture;
        bool copied;
    };
    // The third case starts with the writable folder's own path and still leads out of it, so
    // comparing the beginning of the path would not be enough. The folder itself, a missing file
    // and an empty path are refused too.
    const Case cases[] = {
        {picture, true},
        {outside, false},
        {dir_.path() + "/../" + fs::path(outside).filename().string(), false}, // ".." leads out
        {"/etc/hostname", false},
        {dir_.path() + "/missing.jpg", false},
        {dir_.path(), false},
        {"", false},
    };
    for (const Case& c : cases) {
        // Removed before each case, so that a share.txt left by the accepted first case cannot
        // make a later one look copied.
        fs::remove_all(dir_.file("shared"));
        // The answer and the text file must agree: a refused picture gives false and leaves no
        // share.txt behind.
        EXPECT_EQ(NativeUtils::socialShare(9, text.c_str(), c.picture.c_str()), c.copied) << c.picture;
        EXPECT_EQ(fs::exists(dir_.file("shared/share.txt")), c.copied) << c.picture;
    }
    // The last case in the table was refused and left nothing to read, so the good picture is
    // shared once more to check the contents.
    NativeUtils::socialShare(9, text.c_str(), picture.c_str());
    EXPECT_EQ(testutil::TempDir::read(dir_.file("shared/marovel_shooter.jpg")), "JPEG");
    EXPECT_EQ(testutil::TempDir::read(dir_.file("shared/share.txt")), text);
    EXPECT_FALSE(fs::exists(dir_.file("shared/" + fs::path(outside).filename().string())));
    // It is not inside dir_, so the test removes it itself.
    fs::remove(outside);
}

TEST_F(JavaSideTest, AnswersTheDocumentedDefaults) {
    // The leaderboard lines end in the current time, so a fixed clock makes them predictable.
    eng::Clock::setFixedNow(1700000000);
    NativeUtils::submitScore("board", 120);
    NativeUtils::submitScore("board", -3);
    // The second score is added below the first and does not replace it, even though the board is
    // the same and the score negative.
    EXPECT_EQ(testutil::TempDir::read(dir_.file("leaderboard.txt")), "board 120 1700000000\nboard -3 1700000000\n");
    EXPECT_TRUE(NativeUtils::checkInstalled("com.example.installed"));
    EXPECT_FALSE(NativeUtils::checkInstalled("com.example.other"));
    EXPECT_FALSE(NativeUtils::checkInstalled(nullptr));
    EXPECT_TRUE(NativeUtils::openUrl("https://example.com/; rm -rf ~"));
    EXPECT_EQ(NativeUtils::getDeviceId(), "");

    eng::LogCapture capture;
    EXPECT_FALSE(NativeUtils::isSignedIn());
    NativeUtils::signIn(); // the outcome comes as the phone's does: on the next frame, through the callback
    // Straight after signIn() the callback must not have been logged; it comes with the frame run
    // next. Code that waits for the result therefore cannot expect it before signIn() returns.
    EXPECT_FALSE(capture.contains("nativeReportGameSerivesStatus"));
    runFrames(1);
    EXPECT_TRUE(capture.contains("nativeReportGameSerivesStatus called = 1"));
    EXPECT_TRUE(NativeUtils::isSignedIn());
    // Signing out takes effect at once, with no frame in between.
    NativeUtils::signOut();
    EXPECT_FALSE(NativeUtils::isSignedIn());
    runFrames(1); // the reported sign-in reached the hub's Helper
}

TEST_F(JavaSideTest, JavaLogHasOneJsonLinePerCall) {
    ASSERT_TRUE(jni::setJavaLogFile(dir_.file("java.log")));
    // Three frames pass before the first call, which is why the records below say frame 3.
    runFrames(3);
    // The missing string must be logged as a JSON null, not as quoted text.
    NativeUtils::registerPush(true, nullptr);
    // The quote inside the board name has to come out escaped, or the line would not be valid
    // JSON.
    NativeUtils::submitScore("b\"1", 5);
    jniCommonVoidCall("voidFloat", kNativeUtilsClassName, 0.25f); // no handler: still logged
    jni::setJavaLogFile("");
    EXPECT_EQ(testutil::TempDir::read(dir_.file("java.log")),
              "{\"frame\": 3, \"class\": \"com/varen/utils/NativeUtils\", \"method\": \"registerPush\", "
              "\"signature\": \"(ZLjava/lang/String;)V\", \"args\": [true, null]}\n"
              "{\"frame\": 3, \"class\": \"com/varen/utils/NativeUtils\", \"method\": \"submitScore\", "
              "\"signature\": \"(Ljava/lang/String;J)V\", \"args\": [\"b\\\"1\", 5]}\n"
              "{\"frame\": 3, \"class\": \"com/varen/utils/NativeUtils\", \"method\": \"voidFloat\", "
              "\"signature\": \"(F)V\", \"args\": [0.25]}\n");
}
