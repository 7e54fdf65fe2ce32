#pragma once
// The Java VM the library runs in, stored when the library is loaded, and the JNIEnv of the calling thread.
#include <jni.h>

#include <optional>
#include <string>

namespace eng::jni::android {

/// Stores the VM (JNI_OnLoad does this; a host test that creates its own VM calls it directly).
void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();
/// The calling thread's environment, attaching the thread to the VM if needed; null without a VM.
JNIEnv* getEnv();

/// The Java class of the platform bridge, looked up while the library loads.
inline constexpr const char* kNativeUtilsClass = "com/varen/utils/NativeUtils";

/// A new local Java string holding `utf8` as UTF-16 (malformed bytes become U+FFFD); null when the VM
/// could not make it (its exception is then pending).
jstring newJavaString(JNIEnv* env, const std::string& utf8);
/// The UTF-8 text of a Java string; nullopt for a null string or a failed read (exception pending).
std::optional<std::string> javaStringToUtf8(JNIEnv* env, jstring s);
/// Looks `name` up once and keeps it; clears the exception when it is absent.
void cacheClass(JNIEnv* env, const char* name);

} // namespace eng::jni::android

extern "C" {
/// Library-load start hook, defined by the game: receives the VM after the engine stored it. Referred to
/// weakly, so the engine alone still loads.
void marovel_on_library_load(JavaVM* vm);
}
