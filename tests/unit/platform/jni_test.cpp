// The JNI call layer's desktop back end: C++ handlers answer the Java side's static methods.
#include <gtest/gtest.h>

#include <string>

#define MAROVEL_ALLOCATION_COUNTS_ONLY // the glyph cache's test holds the counter's replacements
#include "AllocationCounter.h"
#include "Helper/Share/NativeUtils.h"
#include "JniRegistry.h"
#include "base/Log.h"
#include "platform/Jni.h"

using namespace eng;

namespace {
// Takes a string, an int, a bool and a float and returns a bool, so one call exercises four kinds
// of argument.
const jni::Call kShare{"com/varen/utils/NativeUtils", "share", "(Ljava/lang/String;IZF)Z"};

// Handlers stay registered for the whole process, and some of these capture a test's locals by
// reference. Clearing them after each test keeps a later call from reaching variables that no
// longer exist.
class JniRegistryTest : public ::testing::Test {
protected:
    void TearDown() override { marovel::jni::clearHandlers(); }
};
} // namespace

// Sends values through the registry to a handler and back, with handlers for bool, void, float and
// string results.
TEST_F(JniRegistryTest, RegisteredHandlerGetsTheArgumentsAndAnswers) {
    jni::Args received;
    marovel::jni::registerHandler(kShare, [&](const jni::Args& args) {
        received = args;
        return jni::Value{true};
    });
    // The text is wrapped in std::string because a bare literal is a pointer, which a variant with
    // a bool alternative may take as a bool under C++17's first rules.
    EXPECT_TRUE(jni::callStaticBool(kShare, {std::string("钢琴"), 42, true, 0.5f}));
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(std::get<std::string>(received[0]), "钢琴");
    EXPECT_EQ(std::get<int>(received[1]), 42);
    EXPECT_EQ(std::get<bool>(received[2]), true);
    EXPECT_FLOAT_EQ(std::get<float>(received[3]), 0.5f);

    const jni::Call score{"com/varen/utils/NativeUtils", "submitScore", "(Ljava/lang/String;J)V"};
    marovel::jni::registerHandler(score, [&](const jni::Args& args) {
        received = args;
        return jni::Value{};
    });
    // The number is below the 32-bit minimum of -2147483648, so it arrives whole only if the long
    // is never narrowed to an int.
    jni::callStaticVoid(score, {jni::stringArg(nullptr), std::int64_t{-3000000000}});
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(received[0])); // a null C string stays a null String
    EXPECT_EQ(std::get<std::int64_t>(received[1]), -3000000000);

    const jni::Call ratio{"com/varen/utils/NativeUtils", "ratio", "()F"};
    marovel::jni::registerHandler(ratio, [](const jni::Args&) { return jni::Value{0.25f}; });
    EXPECT_FLOAT_EQ(jni::callStaticFloat(ratio), 0.25f);

    const jni::Call name{"com/varen/utils/NativeUtils", "getName", "()Ljava/lang/String;"};
    marovel::jni::registerHandler(name, [](const jni::Args&) { return jni::Value{std::string("desk")}; });
    EXPECT_EQ(jni::callStaticString(name), "desk");
}

TEST_F(JniRegistryTest, CallsThatCannotBeAnsweredLogAndReturnTheDefault) {
    // The handler exists under one signature only: every other key is a different method.
    marovel::jni::registerHandler({"a/B", "count", "(I)I"}, [](const jni::Args&) { return jni::Value{7}; });
    // Its signature promises an int while the handler returns a bool, which can be noticed only
    // after the handler has run.
    marovel::jni::registerHandler({"a/B", "wrongKind", "()I"}, [](const jni::Args&) { return jni::Value{true}; });
    struct Case {
        jni::Call call;
        jni::Args args;
        const char* logged;
    };
    // The cases also fix the order of the checks. No handler exists for count(J)I, yet the log
    // complains about the arguments, so these are compared with the signature before a handler is
    // looked up. An unsupported signature is reported ahead of both.
    const Case cases[] = {
        {{"a/B", "count", "(F)I"}, {1.0f}, "jni: no desktop handler for a/B.count(F)I"},
        {{"a/B", "missing", "()I"}, {}, "jni: no desktop handler for a/B.missing()I"},
        {{"a/B", "count", "(I)I"}, {std::string("7")}, "arguments do not match the signature"},
        {{"a/B", "count", "(I)I"}, {}, "arguments do not match the signature"},
        {{"a/B", "count", "(J)I"}, {1}, "arguments do not match the signature"}, // an int is no long
        {{"a/B", "count", "(D)I"}, {1.0f}, "unsupported signature"},
        {{"a/B", "count", "(I"}, {1}, "unsupported signature"},
        {{"a/B", "wrongKind", "()I"}, {}, "returned the wrong kind"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case makes the newline count below cover this one call, which
        // must log exactly one line.
        LogCapture capture;
        EXPECT_EQ(jni::callStaticInt(c.call, c.args), 0) << c.call.signature;
        EXPECT_TRUE(capture.contains(c.logged)) << capture.text();
        EXPECT_EQ(std::count(capture.text().begin(), capture.text().end(), '\n'), 1) << capture.text();
    }
    LogCapture capture;
    // For a string method the default is an empty string, here because no handler has this name.
    EXPECT_EQ(jni::callStaticString({"a/B", "name", "()Ljava/lang/String;"}), "");
    EXPECT_FALSE(jni::callStaticBool({"a/B", "count", "(I)I"}, {1})); // an int method asked for a bool
    EXPECT_TRUE(capture.contains("called for a different return type"));
}

// The game's ad and score calls run at every new level of a game: once each has been made, making them
// again allocates nothing on the way to the handler (names, argument boxes, the parse, the log lines), and
// every call still carries its own arguments.
TEST_F(JniRegistryTest, GameCallsAllocateNothingOnceWarmAndCarryTheirOwnArguments) {
    if (!bench::kMallocCounted) GTEST_SKIP() << "the sanitizer owns malloc";
    int banners = 0;
    bool lastShow = false;
    std::string lastBoard;
    lastBoard.reserve(64);
    long long lastScore = 0;
    marovel::jni::registerHandler({kNativeUtilsClassName, "showBannerAd", "(Z)V"}, [&](const jni::Args& args) {
        ++banners;
        lastShow = std::get<bool>(args[0]);
        return jni::Value{};
    });
    marovel::jni::registerHandler({kNativeUtilsClassName, "submitScore", "(Ljava/lang/String;J)V"},
                                  [&](const jni::Args& args) {
                                      lastBoard.assign(std::get<std::string>(args[0]));
                                      lastScore = std::get<std::int64_t>(args[1]);
                                      return jni::Value{};
                                  });
    // Texts past the short-string room, so a copy of them would reach the heap.
    const char* const boards[] = {"leaderboard-of-the-week", "leaderboard-of-all-time-best"};
    const auto level = [&](int n) {
        NativeUtils::showFullScreenAd(false); // no handler: logged, answered by the default
        NativeUtils::showBannerAd(n % 2 == 0);
        NativeUtils::submitScore(boards[n % 2], 1000L + n);
        jniCommonBoolCall("isSignedIn", kNativeUtilsClassName, static_cast<unsigned>(n));
    };
    for (int n = 0; n < 2; ++n) level(n);
    bench::countAllocationsOnThisThread();
    const long long before = bench::mallocCount;
    for (int n = 2; n < 7; ++n) level(n);
    EXPECT_EQ(bench::mallocCount - before, 0);
    EXPECT_EQ(banners, 7);
    EXPECT_TRUE(lastShow); // level 6 shows, after level 5 hid: every call its own flag
    EXPECT_EQ(lastBoard, "leaderboard-of-the-week");
    EXPECT_EQ(lastScore, 1006);
}

// A handler that calls the Java side again with the same signature gets a box of its own: the outer call's
// arguments are still its own when the inner one returns.
TEST_F(JniRegistryTest, ANestedCallOfTheSameSignatureLeavesTheOuterArgumentsAlone) {
    std::string outerAfterInner;
    std::string inner;
    marovel::jni::registerHandler({kNativeUtilsClassName, "outer", "(Ljava/lang/String;)V"},
                                  [&](const jni::Args& args) {
                                      jniCommonVoidCall("inner", kNativeUtilsClassName, "the inner call's text");
                                      outerAfterInner = std::get<std::string>(args[0]);
                                      return jni::Value{};
                                  });
    marovel::jni::registerHandler({kNativeUtilsClassName, "inner", "(Ljava/lang/String;)V"},
                                  [&](const jni::Args& args) {
                                      inner = std::get<std::string>(args[0]);
                                      return jni::Value{};
                                  });
    jniCommonVoidCall("outer", kNativeUtilsClassName, "the outer call's text");
    EXPECT_EQ(inner, "the inner call's text");
    EXPECT_EQ(outerAfterInner, "the outer call's text");
}

TEST(JniSignature, ParsesTheKindsThisLayerPasses) {
    // Z, I, J and F are JNI's codes for boolean, int, long and float. The class name runs up to
    // its semicolon.
    auto sig = jni::parseSignature("(ZIJFLjava/lang/String;)Ljava/lang/String;");
    ASSERT_TRUE(sig);
    EXPECT_EQ(sig->params, (std::vector<jni::Kind>{jni::Kind::Bool, jni::Kind::Int, jni::Kind::Long, jni::Kind::Float,
                                                   jni::Kind::String}));
    EXPECT_EQ(sig->result, jni::Kind::String);
    ASSERT_TRUE(jni::parseSignature("()F"));
    EXPECT_EQ(jni::parseSignature("()F")->result, jni::Kind::Float);
    // V is accepted as a result but not as a parameter, and J as a parameter but not as a result.
    // Doubles, arrays, classes other than String, and characters after the result are refused.
    for (const char* bad : {"", "()", "I)V", "(V)V", "()J", "(D)V", "(Ljava/lang/Object;)V", "()VV", "([I)V"}) {
        EXPECT_FALSE(jni::parseSignature(bad)) << bad;
    }
}
