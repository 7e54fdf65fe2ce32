#pragma once
// Calls static methods of the Java side by (class, method, signature). The back end is chosen at link time:
// real JNI on the phone (platform/android), a registry of C++ handlers on the desktop (platform/desktop);
// the one linked in installs itself while the program starts. Without one, calls log and return defaults.
// A call whose arguments do not match its signature, or that the back end cannot make, logs one line and
// returns the default (false, 0, "").
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng::jni {

/// One argument: Java boolean, int, long, float or String; nullptr is a null String (strings are UTF-8 here
/// and cross as UTF-16, malformed bytes becoming U+FFFD).
using Arg = std::variant<bool, int, std::int64_t, float, std::string, std::nullptr_t>;
using Args = std::vector<Arg>;

/// A C string argument: nullptr stays a null String instead of reaching std::string.
inline Arg stringArg(const char* text) { return text ? Arg(std::string(text)) : Arg(nullptr); }

/// What a call gives back: nothing (void), boolean, int, float or String.
using Value = std::variant<std::monostate, bool, int, float, std::string>;

enum class Kind { Void, Bool, Int, Long, Float, String };

/// A method signature such as "(ILjava/lang/String;)Z", reduced to the kinds this layer passes.
struct Signature {
    std::vector<Kind> params;
    Kind result = Kind::Void;
};

/// Parses `signature`; nullopt when it is malformed or uses a type this layer does not pass.
std::optional<Signature> parseSignature(const std::string& signature);

/// A static call to make; `className` uses slashes ("com/varen/utils/NativeUtils").
struct Call {
    std::string className;
    std::string method;
    std::string signature;
};

void callStaticVoid(const Call& call, const Args& args = {});
bool callStaticBool(const Call& call, const Args& args = {});
int callStaticInt(const Call& call, const Args& args = {});
float callStaticFloat(const Call& call, const Args& args = {});
std::string callStaticString(const Call& call, const Args& args = {});

/// Makes a call whose arguments already match `parsed`; returns a Value of the kind the signature returns,
/// or monostate when it could not be made (the back end logged why).
using Backend = Value (*)(const Call& call, const Signature& parsed, const Args& args);

/// Installs the platform's back end (each platform's glue does this once, at start-up).
void setBackend(Backend backend);

} // namespace eng::jni
