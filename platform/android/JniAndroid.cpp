// The phone's back end of the JNI call layer: real static calls through the stored Java VM.
#include <jni.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "JavaVm.h"
#include "base/Log.h"
#include "platform/Jni.h"

// Weak: null when the game is not linked in.
extern "C" void marovel_on_library_load(JavaVM* vm) __attribute__((weak));

namespace eng::jni::android {
namespace {
JavaVM* g_vm = nullptr;

/// Releases a local reference when the call returns (a long-lived native thread would leak them otherwise).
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

std::string toUtf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) return {};
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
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
/// loader sees the app's classes; a thread attached from native code only sees the system's.
jclass findClass(JNIEnv* env, const std::string& name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, jclass> classes;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = classes.find(name); it != classes.end()) return it->second;
    jclass local = env->FindClass(name.c_str());
    if (!local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    classes.emplace(name, global);
    return global;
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

namespace {

Value invokeStatic(const Call& call, const Signature& parsed, const Args& args) {
    JNIEnv* env = getEnv();
    if (!env) {
        log("jni: no Java VM for %s.%s", call.className.c_str(), call.method.c_str());
        return {};
    }
    jclass klass = findClass(env, call.className);
    if (!klass) {
        clearException(env, call);
        log("jni: class %s not found", call.className.c_str());
        return {};
    }
    jmethodID method = env->GetStaticMethodID(klass, call.method.c_str(), call.signature.c_str());
    if (!method) {
        clearException(env, call);
        log("jni: static method %s.%s%s not found", call.className.c_str(), call.method.c_str(),
            call.signature.c_str());
        return {};
    }
    std::vector<jvalue> values(args.size());
    std::vector<jstring> strings;
    for (size_t i = 0; i < args.size(); ++i) {
        if (const bool* b = std::get_if<bool>(&args[i])) values[i].z = *b ? JNI_TRUE : JNI_FALSE;
        else if (const int* n = std::get_if<int>(&args[i])) values[i].i = *n;
        else if (const float* f = std::get_if<float>(&args[i])) values[i].f = *f;
        else {
            jstring s = env->NewStringUTF(std::get<std::string>(args[i]).c_str());
            strings.push_back(s);
            values[i].l = s;
        }
    }
    Value result;
    switch (parsed.result) {
    case Kind::Void: env->CallStaticVoidMethodA(klass, method, values.data()); break;
    case Kind::Bool: result = env->CallStaticBooleanMethodA(klass, method, values.data()) == JNI_TRUE; break;
    case Kind::Int: result = static_cast<int>(env->CallStaticIntMethodA(klass, method, values.data())); break;
    case Kind::String: {
        LocalRef s(env, env->CallStaticObjectMethodA(klass, method, values.data()));
        if (!env->ExceptionCheck()) result = toUtf8(env, static_cast<jstring>(s.get()));
        break;
    }
    case Kind::Float: break; // parseSignature never gives a float result
    }
    for (jstring s : strings) env->DeleteLocalRef(s);
    if (clearException(env, call)) return {};
    return result;
}

} // namespace
} // namespace eng::jni::android

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::jni::android::setJavaVM(vm);
    if (marovel_on_library_load) marovel_on_library_load(vm);
    return JNI_VERSION_1_6;
}
