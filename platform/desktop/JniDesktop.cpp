#include <map>
#include <tuple>

#include "JniRegistry.h"
#include "base/Log.h"

namespace marovel::jni {
namespace {

using Key = std::tuple<std::string, std::string, std::string>;

std::map<Key, Handler>& handlers() {
    static std::map<Key, Handler> table;
    return table;
}

Key keyOf(const eng::jni::Call& call) { return {call.className, call.method, call.signature}; }

bool valueHasKind(const eng::jni::Value& v, eng::jni::Kind kind) {
    switch (kind) {
    case eng::jni::Kind::Void: return std::holds_alternative<std::monostate>(v);
    case eng::jni::Kind::Bool: return std::holds_alternative<bool>(v);
    case eng::jni::Kind::Int: return std::holds_alternative<int>(v);
    case eng::jni::Kind::String: return std::holds_alternative<std::string>(v);
    case eng::jni::Kind::Float: return false;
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

namespace {

eng::jni::Value invokeHandler(const eng::jni::Call& call, const eng::jni::Signature& parsed,
                              const eng::jni::Args& args) {
    using eng::log;
    auto& table = handlers();
    auto it = table.find(keyOf(call));
    if (it == table.end() || !it->second) {
        log("jni: no desktop handler for %s.%s%s", call.className.c_str(), call.method.c_str(),
            call.signature.c_str());
        return {};
    }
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
