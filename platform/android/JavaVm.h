#pragma once
// The Java VM the library runs in, stored when the library is loaded, and the JNIEnv of the calling thread.
#include <jni.h>

namespace eng::jni::android {

/// Stores the VM (JNI_OnLoad does this; a host test that creates its own VM calls it directly).
void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();
/// The calling thread's environment, attaching the thread to the VM if needed; null without a VM.
JNIEnv* getEnv();

} // namespace eng::jni::android

extern "C" {
/// Library-load start hook, defined by the game: receives the VM after the engine stored it. Referred to
/// weakly, so the engine alone still loads.
void marovel_on_library_load(JavaVM* vm);
}
