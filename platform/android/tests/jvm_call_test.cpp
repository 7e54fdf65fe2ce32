// The phone's JNI back end inside a real JVM started with -Xcheck:jni (CTest fails on its WARNING lines):
// JDK classes stand in for the Java side.
#include <gtest/gtest.h>
#include <jni.h>

#include <thread>

#include "JavaVm.h"
#include "base/Log.h"
#include "platform/Jni.h"

using namespace eng;

namespace {

/// One VM per process (a VM cannot be created twice), shared by every test.
class JvmEnvironment : public ::testing::Environment {
public:
    // Googletest runs this once before the first test, and a fatal failure here keeps the tests
    // from running. The thread that creates the VM is attached to it from then on, so for calls
    // made on it getEnv takes the JNI_OK path and never attaches.
    void SetUp() override {
        JavaVMOption check{const_cast<char*>("-Xcheck:jni"), nullptr};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.options = &check;
        args.nOptions = 1;
        // Lets the VM start even if it doesn't know a nonstandard -X option, instead of failing
        // with JNI_ERR.
        args.ignoreUnrecognized = JNI_TRUE;
        JavaVM* vm = nullptr;
        JNIEnv* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args), JNI_OK);
        // Does by hand what JNI_OnLoad does in the app. Without the stored VM, getEnv returns null
        // and invokeStatic only logs and returns an empty Value.
        jni::android::setJavaVM(vm);
    }
};

// Registered during static initialisation, so it is in place before main starts the tests.
// Googletest takes ownership of the object; nothing here may delete it.
const auto* const g_jvm = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

} // namespace

TEST(JvmCalls, PassesEachArgumentKindAndConvertsEachResult) {
    EXPECT_EQ(jni::callStaticInt({"java/lang/Math", "abs", "(I)I"}, {-5}), 5);
    EXPECT_TRUE(jni::callStaticBool({"java/lang/Boolean", "parseBoolean", "(Ljava/lang/String;)Z"}, {std::string("TRUE")}));
    EXPECT_EQ(jni::callStaticString({"java/lang/String", "valueOf", "(Z)Ljava/lang/String;"}, {false}), "false");
    EXPECT_EQ(jni::callStaticString({"java/lang/Float", "toString", "(F)Ljava/lang/String;"}, {1.5f}), "1.5");
    jni::callStaticVoid({"java/lang/System", "gc", "()V"});
}

TEST(JvmCalls, StringsRoundTripAsUtf8) {
    const jni::Call set{"java/lang/System", "setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"};
    const jni::Call get{"java/lang/System", "getProperty", "(Ljava/lang/String;)Ljava/lang/String;"};
    jni::callStaticString(set, {std::string("marovel.test"), std::string("钢琴 é")});
    EXPECT_EQ(jni::callStaticString(get, {std::string("marovel.test")}), "钢琴 é");
    // A null Java string comes back as an empty one.
    EXPECT_EQ(jni::callStaticString(get, {std::string("marovel.unset")}), "");
}

TEST(JvmCalls, StringsCrossAsUtf16) {
    const jni::Call set{"java/lang/System", "setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"};
    const jni::Call get{"java/lang/System", "getProperty", "(Ljava/lang/String;)Ljava/lang/String;"};
    struct Case {
        std::string sent;
        std::string back;
    };
    // The first literals are split before the final b because a hex escape swallows every hex
    // digit after it: \xB9b would be read as one escape.
    const Case cases[] = {
        {"a\xF0\x9F\x8E\xB9" "b", "a\xF0\x9F\x8E\xB9" "b"}, // outside the BMP: a surrogate pair in Java
        {std::string("a\0b", 3), std::string("a\0b", 3)}, // an embedded NUL stays one byte
        {"x\xC3(y", "x\xEF\xBF\xBD(y"},                  // a malformed byte becomes U+FFFD
        {"\xED\xA0\xBC", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // an encoded surrogate is no text
    };
    for (const Case& c : cases) {
        jni::callStaticString(set, {std::string("marovel.utf16"), c.sent});
        EXPECT_EQ(jni::callStaticString(get, {std::string("marovel.utf16")}), c.back);
    }
}

TEST(JvmCalls, LongArgumentsFloatResultsAndNullStrings) {
    // -3000000000 lies below the smallest 32-bit int, -2147483648, so the right text comes back
    // only if the value travels through the jvalue's long field.
    EXPECT_EQ(jni::callStaticString({"java/lang/Long", "toString", "(J)Ljava/lang/String;"}, {std::int64_t{-3000000000}}),
              "-3000000000");
    // The bits 0x40200000 hold exponent 128, which means 2^1, and fraction 0.25, so the float is
    // 1.25 * 2 = 2.5.
    EXPECT_FLOAT_EQ(jni::callStaticFloat({"java/lang/Float", "intBitsToFloat", "(I)F"}, {0x40200000}), 2.5f);
    LogCapture capture;
    // parseBoolean answers false for null, the same as a failed call would give, so the empty log
    // is what tells the two apart.
    EXPECT_FALSE(jni::callStaticBool({"java/lang/Boolean", "parseBoolean", "(Ljava/lang/String;)Z"}, {jni::stringArg(nullptr)}));
    EXPECT_EQ(capture.text(), ""); // a Java null, not a failure
}

TEST(JvmCalls, ManyCallsInOneNativeFrameKeepNoLocalReferences) {
    const jni::Call get{"java/lang/System", "getProperty", "(Ljava/lang/String;)Ljava/lang/String;"};
    // The loop never returns to Java, so the VM frees no local reference by itself. Each call
    // makes one argument string; if ArgumentValues did not delete it, 200 would pile up.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(jni::callStaticString(get, {std::string("marovel.unset")}), "");
}

TEST(JvmCalls, FailuresLogAndReturnTheDefault) {
    struct Case {
        jni::Call call;
        jni::Args args;
        const char* logged;
    };
    // The cases stop invokeStatic at three different points: after the call itself, in findClass
    // and at GetStaticMethodID.
    const Case cases[] = {
        {{"java/lang/Integer", "parseInt", "(Ljava/lang/String;)I"}, {std::string("not a number")}, "threw"},
        {{"com/example/Missing", "f", "()I"}, {}, "class com/example/Missing not found"},
        {{"java/lang/Math", "noSuchMethod", "(I)I"}, {1}, "static method java/lang/Math.noSuchMethod(I)I not found"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps an earlier case's message from satisfying this one's
        // check.
        LogCapture capture;
        EXPECT_EQ(jni::callStaticInt(c.call, c.args), 0) << c.call.method;
        EXPECT_TRUE(capture.contains(c.logged)) << capture.text();
    }
}

TEST(JvmCalls, NativeThreadsAreAttachedForTheCall) {
    int fromThread = 0;
    bool attachedDuringCall = false;
    std::thread worker([&] {
        fromThread = jni::callStaticInt({"java/lang/Math", "abs", "(I)I"}, {-9});
        JNIEnv* env = nullptr;
        // Runs after the call has returned: the thread stays attached until it ends, when
        // t_detacher detaches it.
        attachedDuringCall = jni::android::getJavaVM()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK;
    });
    worker.join();
    EXPECT_EQ(fromThread, 9);
    EXPECT_TRUE(attachedDuringCall);
}
