/*
 * Answers the engine's JNI calls from a table of C++ handlers. A static initialiser installs
 * invokeHandler as the back end, so no set-up call is needed. Each call is first written to the
 * optional JSON log, then looked up by class, method and signature, and the handler's answer is
 * checked against the signature's return kind before it goes back. The table and the log file are
 * shared by the whole process and used here without a lock.
 */
#include <cinttypes>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>

#include "JniRegistry.h"
#include "SceneDump.h"
#include "base/Director.h"
#include "base/Log.h"

namespace marovel::jni {
namespace {

using Key = std::tuple<std::string, std::string, std::string>;
using KeyView = std::tuple<std::string_view, std::string_view, std::string_view>;

KeyView viewOf(const Key& key) { return {std::get<0>(key), std::get<1>(key), std::get<2>(key)}; }
KeyView viewOf(const KeyView& key) { return key; }

/// Orders keys and views of them alike, as views: tuples of strings and of views do not compare directly
/// with every compiler's library.
struct KeyLess {
    using is_transparent = void;
    // Both viewOf overloads it needs stand above it, so a stored key and a view compare by the
    // same rule.
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return viewOf(a) < viewOf(b);
    }
};

// Looked up by views of the call's names: a call builds no key of its own.
std::map<Key, Handler, KeyLess>& handlers() {
    // Built on first use, so handlers can be registered even during another file's static
    // initialisation.
    static std::map<Key, Handler, KeyLess> table;
    return table;
}

Key keyOf(const eng::jni::Call& call) { return {call.className, call.method, call.signature}; }
// The views borrow the call's strings and are valid only while it lives; keyOf copies them for
// storage.
KeyView viewOf(const eng::jni::Call& call) { return {call.className, call.method, call.signature}; }

// unique_ptr skips its deleter for null, so fclose never receives a null pointer.
struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
std::unique_ptr<FILE, FileCloser> g_javaLog;

void appendArgument(std::string& out, const eng::jni::Arg& arg) {
    // Room enough: the longest 64-bit integer takes 20 characters and the terminator.
    char number[32];
    if (const bool* b = std::get_if<bool>(&arg)) {
        out += *b ? "true" : "false";
    } else if (const int* i = std::get_if<int>(&arg)) {
        out += std::to_string(*i);
    } else if (const std::int64_t* l = std::get_if<std::int64_t>(&arg)) {
        snprintf(number, sizeof number, "%" PRId64, *l);
        out += number;
    } else if (const float* f = std::get_if<float>(&arg)) {
        // Nine significant digits identify a float exactly: 0.1f is written as 0.100000001.
        snprintf(number, sizeof number, "%.9g", static_cast<double>(*f));
        out += number;
    } else if (const std::string* text = std::get_if<std::string>(&arg)) {
        appendJsonString(out, *text);
    } else {
        out += "null";
    }
}

void writeJavaLog(const eng::jni::Call& call, const eng::jni::Args& args) {
    if (!g_javaLog) return;
    std::string line = "{\"frame\": " + std::to_string(eng::Director::instance().getTotalFrames());
    for (const auto& [name, value] : {std::pair{"class", &call.className}, std::pair{"method", &call.method},
                                      std::pair{"signature", &call.signature}}) {
        line += std::string(", \"") + name + "\": ";
        appendJsonString(line, *value);
    }
    line += ", \"args\": " + argumentsJson(args) + "}\n";
    fputs(line.c_str(), g_javaLog.get());
    // Flushed per call, so the lines survive if the program crashes later.
    fflush(g_javaLog.get());
}

bool valueHasKind(const eng::jni::Value& v, eng::jni::Kind kind) {
    switch (kind) {
    case eng::jni::Kind::Void: return std::holds_alternative<std::monostate>(v);
    case eng::jni::Kind::Bool: return std::holds_alternative<bool>(v);
    case eng::jni::Kind::Int: return std::holds_alternative<int>(v);
    case eng::jni::Kind::Float: return std::holds_alternative<float>(v);
    case eng::jni::Kind::String: return std::holds_alternative<std::string>(v);
    // No answer counts as a long, so a method returning one gets the default whatever its handler
    // gives.
    case eng::jni::Kind::Long: return false;
    }
    return false;
}

eng::jni::Value invokeHandler(const eng::jni::Call& call, const eng::jni::Signature& parsed,
                              const eng::jni::Args& args);

// The desktop program and its tests link this file: its handlers are the back end.
const bool g_installed = (eng::jni::setBackend(&invokeHandler), true);

} // namespace

void registerHandler(const eng::jni::Call& call, Handler handler) { handlers()[keyOf(call)] = std::move(handler); }

void unregisterHandler(const eng::jni::Call& call) { handlers().erase(keyOf(call)); }

void clearHandlers() { handlers().clear(); }

bool setJavaLogFile(const std::string& path) {
    // Closes the old log before opening the new one, so a failed open leaves logging off; "w"
    // empties an existing file.
    g_javaLog.reset();
    if (path.empty()) return true;
    g_javaLog.reset(fopen(path.c_str(), "w"));
    return g_javaLog != nullptr;
}

// No arguments give []; true and 7 give [true, 7].
std::string argumentsJson(const eng::jni::Args& args) {
    std::string out = "[";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        appendArgument(out, args[i]);
    }
    return out + "]";
}

namespace {

eng::jni::Value invokeHandler(const eng::jni::Call& call, const eng::jni::Signature& parsed,
                              const eng::jni::Args& args) {
    using eng::log;
    // Logged before the lookup, so calls without a handler appear too.
    writeJavaLog(call, args);
    auto& table = handlers();
    auto it = table.find(viewOf(call));
    // An empty std::function counts as unregistered, since calling it would throw.
    if (it == table.end() || !it->second) {
        log("jni: no desktop handler for %s.%s%s", call.className.c_str(), call.method.c_str(),
            call.signature.c_str());
        return {};
    }
    // Runs in place in the table: a handler may register others, but must not replace or remove
    // itself while running.
    eng::jni::Value result = it->second(args);
    if (!valueHasKind(result, parsed.result)) {
        log("jni: desktop handler for %s.%s%s returned the wrong kind", call.className.c_str(),
            call.method.c_str(), call.signature.c_str());
        return {};
    }
    return result;
}

} // namespace
} // namespace marovel::jni
