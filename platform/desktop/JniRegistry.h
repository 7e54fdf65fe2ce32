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

} // namespace marovel::jni
