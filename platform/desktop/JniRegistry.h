#pragma once
// The desktop back end of the JNI call layer: C++ handlers play the Java side's part, keyed by
// (class, method, signature). An unregistered call logs one line and returns the default.
#include <functional>

#include "platform/Jni.h"

namespace marovel::jni {

/// Answers one Java static method; returns a Value of the kind its signature returns (a wrong kind is
/// logged and replaced by the default).
using Handler = std::function<eng::jni::Value(const eng::jni::Args& args)>;

/// Registers (or replaces) the handler for `call`.
void registerHandler(const eng::jni::Call& call, Handler handler);
void unregisterHandler(const eng::jni::Call& call);
void clearHandlers();

/// Writes one JSON line per call that reaches the desktop back end (the runner's --java-log):
/// {"frame": N, "class": ..., "method": ..., "signature": ..., "args": [...]}. Empty path stops it; false
/// when the file cannot be opened.
bool setJavaLogFile(const std::string& path);

/// The JSON array of a call's arguments (strings escaped, a null String as null).
std::string argumentsJson(const eng::jni::Args& args);

} // namespace marovel::jni
