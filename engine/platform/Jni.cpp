#include "platform/Jni.h"

#include <deque>
#include <utility>

#include "base/Log.h"

namespace eng::jni {
namespace {

Backend g_backend = nullptr; // constant-initialised: safe to set from another file's static initialiser

std::optional<Kind> kindOf(char code) {
    switch (code) {
    case 'V': return Kind::Void;
    case 'Z': return Kind::Bool;
    case 'I': return Kind::Int;
    case 'J': return Kind::Long;
    case 'F': return Kind::Float;
    default: return std::nullopt;
    }
}

constexpr const char* kStringType = "Ljava/lang/String;";

/// Reads one type at `pos`, advancing it; nullopt for anything but V, Z, I, J, F and String.
std::optional<Kind> readType(const std::string& sig, size_t& pos) {
    if (pos >= sig.size()) return std::nullopt;
    if (sig[pos] == 'L') {
        if (sig.compare(pos, std::char_traits<char>::length(kStringType), kStringType) != 0) return std::nullopt;
        pos += std::char_traits<char>::length(kStringType);
        return Kind::String;
    }
    return kindOf(sig[pos++]);
}

// The match is exact, with no widening: an Arg holding int 5 is refused for J, which needs a
// std::int64_t. Only String has two accepted forms, text and nullptr.
bool argMatches(const Arg& arg, Kind kind) {
    switch (kind) {
    case Kind::Bool: return std::holds_alternative<bool>(arg);
    case Kind::Int: return std::holds_alternative<int>(arg);
    case Kind::Long: return std::holds_alternative<std::int64_t>(arg);
    case Kind::Float: return std::holds_alternative<float>(arg);
    case Kind::String: return std::holds_alternative<std::string>(arg) || std::holds_alternative<std::nullptr_t>(arg);
    case Kind::Void: return false;
    }
    return false;
}

/// The parse of `signature`, kept per thread: the same few signatures are called again and again, and a
/// parse allocates its list. Null once the table is full (a caller that makes up signatures), to be
/// parsed afresh. A deque, so what it hands out stays put while a nested call adds another.
const std::optional<Signature>* keptParse(const std::string& signature) {
    constexpr size_t kKeptSignatures = 64;
    thread_local std::deque<std::pair<std::string, std::optional<Signature>>> kept;
    for (const auto& [text, parsed] : kept)
        if (text == signature) return &parsed;
    if (kept.size() >= kKeptSignatures) return nullptr;
    return &kept.emplace_back(signature, parseSignature(signature)).second;
}

/// Checks the call against its signature and the expected return kind, then hands it to the back end.
Value invoke(const Call& call, const Args& args, Kind expected) {
    std::optional<Signature> uncached;
    const std::optional<Signature>* kept = keptParse(call.signature);
    if (!kept) uncached = parseSignature(call.signature);
    const std::optional<Signature>& sig = kept ? *kept : uncached;
    if (!sig) {
        log("jni::call() - %s.%s: unsupported signature \"%s\"", call.className.c_str(), call.method.c_str(),
            call.signature.c_str());
        return {};
    }
    if (sig->result != expected) {
        log("jni::call() - %s.%s%s: called for a different return type", call.className.c_str(),
            call.method.c_str(), call.signature.c_str());
        return {};
    }
    bool matches = sig->params.size() == args.size();
    for (size_t i = 0; matches && i < args.size(); ++i) matches = argMatches(args[i], sig->params[i]);
    if (!matches) {
        log("jni::call() - %s.%s%s: arguments do not match the signature", call.className.c_str(),
            call.method.c_str(), call.signature.c_str());
        return {};
    }
    if (!g_backend) {
        log("jni::call() - %s.%s%s: no JNI back end in this program", call.className.c_str(), call.method.c_str(),
            call.signature.c_str());
        return {};
    }
    return g_backend(call, *sig, args);
}

template <class T>
T valueOr(const Value& value, T fallback) {
    if (const T* v = std::get_if<T>(&value)) return *v;
    return fallback;
}

} // namespace

void setBackend(Backend backend) { g_backend = backend; }

// For "(ILjava/lang/String;)Z" the loop collects Int and String, stops at the bracket, and Z
// becomes the result. V is refused as a parameter, and text left after the result fails the whole
// signature.
std::optional<Signature> parseSignature(const std::string& signature) {
    if (signature.empty() || signature[0] != '(') return std::nullopt;
    Signature out;
    size_t pos = 1;
    while (pos < signature.size() && signature[pos] != ')') {
        std::optional<Kind> kind = readType(signature, pos);
        if (!kind || *kind == Kind::Void) return std::nullopt;
        out.params.push_back(*kind);
    }
    // The loop also ends when the text runs out, which means the closing bracket is absent.
    if (pos >= signature.size()) return std::nullopt;
    ++pos; // ')'
    std::optional<Kind> result = readType(signature, pos);
    // No Java method of the bridge returns a long; the back ends pass every other kind both ways.
    if (!result || *result == Kind::Long || pos != signature.size()) return std::nullopt;
    out.result = *result;
    return out;
}

void callStaticVoid(const Call& call, const Args& args) { invoke(call, args, Kind::Void); }

bool callStaticBool(const Call& call, const Args& args) { return valueOr(invoke(call, args, Kind::Bool), false); }

int callStaticInt(const Call& call, const Args& args) { return valueOr(invoke(call, args, Kind::Int), 0); }

float callStaticFloat(const Call& call, const Args& args) { return valueOr(invoke(call, args, Kind::Float), 0.0f); }

std::string callStaticString(const Call& call, const Args& args) {
    return valueOr(invoke(call, args, Kind::String), std::string());
}

} // namespace eng::jni
