// The phone's back end of the JNI call layer: real static calls through the stored Java VM.
#include <jni.h>

#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "JavaVm.h"
#include "base/Log.h"
#include "math/Random.h"
#include "platform/Jni.h"
#include "text/Utf8.h"

// Weak: null when the game is not linked in.
extern "C" void marovel_on_library_load(JavaVM* vm) __attribute__((weak));

namespace eng::jni::android {
namespace {
JavaVM* g_vm = nullptr;

/// Releases a local reference at once: a whole frame can run inside one native call on the phone, and the
/// VM only guarantees room for a few live references.
class LocalRef {
public:
    LocalRef(JNIEnv* env, jobject object) : env_(env), object_(object) {}
    ~LocalRef() {
        if (object_) env_->DeleteLocalRef(object_);
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    jobject get() const { return object_; }

private:
    JNIEnv* env_;
    jobject object_;
};

/// Logs and clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env, const Call& call) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    log("jni: %s.%s%s threw", call.className.c_str(), call.method.c_str(), call.signature.c_str());
    return true;
}

Value invokeStatic(const Call& call, const Signature& parsed, const Args& args);

// The phone's library links this file: real JNI is the back end.
const bool g_installed = (setBackend(&invokeStatic), true);

/// Detaches a thread this layer attached when the thread ends (the VM aborts on a thread that exits attached).
struct ThreadDetacher {
    bool attached = false;
    ~ThreadDetacher() {
        if (attached && g_vm) g_vm->DetachCurrentThread();
    }
};
thread_local ThreadDetacher t_detacher;

/// Classes by name, held as global references. The first lookup usually runs on a Java thread, whose class
/// loader sees the app's classes; a thread attached from native code only sees the system's. A failed
/// lookup leaves its exception pending for the caller.
jclass findClass(JNIEnv* env, const std::string& name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, jclass> classes;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = classes.find(name); it != classes.end()) return it->second;
    LocalRef local(env, env->FindClass(name.c_str()));
    if (!local.get() || env->ExceptionCheck()) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local.get()));
    if (!global) return nullptr;
    classes.emplace(name, global);
    return global;
}

/// The argument values of one call; the Java strings made for it are deleted when it returns.
class ArgumentValues {
public:
    ArgumentValues(JNIEnv* env, const Args& args) : env_(env), values_(args.size()) {
        for (size_t i = 0; i < args.size() && ok_; ++i) {
            jvalue& v = values_[i];
            if (const bool* b = std::get_if<bool>(&args[i])) v.z = *b ? JNI_TRUE : JNI_FALSE;
            else if (const int* n = std::get_if<int>(&args[i])) v.i = *n;
            else if (const std::int64_t* l = std::get_if<std::int64_t>(&args[i])) v.j = *l;
            else if (const float* f = std::get_if<float>(&args[i])) v.f = *f;
            else if (const std::string* text = std::get_if<std::string>(&args[i])) v.l = makeString(*text);
            else v.l = nullptr; // a null String
        }
    }
    ~ArgumentValues() {
        for (jstring s : strings_) env_->DeleteLocalRef(s);
    }
    ArgumentValues(const ArgumentValues&) = delete;
    ArgumentValues& operator=(const ArgumentValues&) = delete;

    /// False when a string could not be made (its exception is pending).
    bool ok() const { return ok_; }
    const jvalue* data() const { return values_.data(); }

private:
    jstring makeString(const std::string& text) {
        jstring s = newJavaString(env_, text);
        if (s) strings_.push_back(s);
        else ok_ = false;
        return s;
    }

    JNIEnv* env_;
    std::vector<jvalue> values_;
    std::vector<jstring> strings_;
    bool ok_ = true;
};

/// Makes the call; the caller checks for an exception before using the result.
Value callWith(JNIEnv* env, jclass klass, jmethodID method, Kind result, const jvalue* values) {
    switch (result) {
    case Kind::Void: env->CallStaticVoidMethodA(klass, method, values); return {};
    case Kind::Bool: return env->CallStaticBooleanMethodA(klass, method, values) != JNI_FALSE;
    case Kind::Int: return static_cast<int>(env->CallStaticIntMethodA(klass, method, values));
    case Kind::Float: return static_cast<float>(env->CallStaticFloatMethodA(klass, method, values));
    case Kind::String: {
        LocalRef s(env, env->CallStaticObjectMethodA(klass, method, values));
        if (env->ExceptionCheck()) return {};
        // A null Java string answers as an empty one.
        return javaStringToUtf8(env, static_cast<jstring>(s.get())).value_or(std::string());
    }
    case Kind::Long: break; // parseSignature never gives a long result
    }
    return {};
}

} // namespace

void setJavaVM(JavaVM* vm) { g_vm = vm; }

JavaVM* getJavaVM() { return g_vm; }

JNIEnv* getEnv() {
    if (!g_vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint got = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_OK) return env;
    if (got == JNI_EDETACHED && g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) {
        t_detacher.attached = true;
        return env;
    }
    log("jni: cannot get a JNIEnv for this thread");
    return nullptr;
}

// Modified UTF-8 (NewStringUTF, GetStringUTFChars) mangles characters outside the BMP and malformed bytes
// without any warning, so strings cross as UTF-16.
jstring newJavaString(JNIEnv* env, const std::string& utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    jstring s = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (env->ExceptionCheck()) return nullptr;
    return s;
}

std::optional<std::string> javaStringToUtf8(JNIEnv* env, jstring s) {
    if (!s) return std::nullopt;
    const jsize length = env->GetStringLength(s);
    if (env->ExceptionCheck()) return std::nullopt;
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(s, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (env->ExceptionCheck()) return std::nullopt;
    return utf16ToUtf8(units);
}

void cacheClass(JNIEnv* env, const char* name) {
    if (findClass(env, name)) return;
    env->ExceptionClear(); // absent from this app: calls into it are skipped later
    log("jni: class %s not found while loading", name);
}

namespace {

Value invokeStatic(const Call& call, const Signature& parsed, const Args& args) {
    JNIEnv* env = getEnv();
    if (!env) {
        log("jni: no Java VM for %s.%s", call.className.c_str(), call.method.c_str());
        return {};
    }
    // A class or method the app lacks is skipped: its lookup's exception is cleared without a report.
    jclass klass = findClass(env, call.className);
    if (!klass) {
        env->ExceptionClear();
        log("jni: class %s not found", call.className.c_str());
        return {};
    }
    jmethodID method = env->GetStaticMethodID(klass, call.method.c_str(), call.signature.c_str());
    if (!method || env->ExceptionCheck()) {
        env->ExceptionClear();
        log("jni: static method %s.%s%s not found", call.className.c_str(), call.method.c_str(),
            call.signature.c_str());
        return {};
    }
    Value result;
    {
        ArgumentValues values(env, args);
        if (!values.ok()) {
            clearException(env, call);
            log("jni: cannot pass the strings of %s.%s", call.className.c_str(), call.method.c_str());
            return {};
        }
        result = callWith(env, klass, method, parsed.result, values.data());
    }
    if (clearException(env, call)) return {};
    return result;
}

} // namespace
} // namespace eng::jni::android

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::jni::android::setJavaVM(vm);
    // Each launch deals its own boards: the game's random source starts from the system's entropy.
    std::random_device entropy;
    eng::Random::shared().reseed((static_cast<uint64_t>(entropy()) << 32) | entropy());
    // The app's class loader is on the stack only now: threads attached later would not find the class.
    if (JNIEnv* env = eng::jni::android::getEnv()) eng::jni::android::cacheClass(env, eng::jni::android::kNativeUtilsClass);
    if (marovel_on_library_load) marovel_on_library_load(vm);
    return JNI_VERSION_1_6;
}
