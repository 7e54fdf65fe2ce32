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

} // namespace

void registerHandler(const eng::jni::Call& call, Handler handler) { handlers()[keyOf(call)] = std::move(handler); }

void unregisterHandler(const eng::jni::Call& call) { handlers().erase(keyOf(call)); }

void clearHandlers() { handlers().clear(); }

} // namespace marovel::jni

namespace eng::jni::backend {

Value invokeStatic(const Call& call, const Signature& parsed, const Args& args) {
    auto& table = marovel::jni::handlers();
    auto it = table.find(marovel::jni::keyOf(call));
    if (it == table.end() || !it->second) {
        log("jni: no desktop handler for %s.%s%s", call.className.c_str(), call.method.c_str(),
            call.signature.c_str());
        return {};
    }
    Value result = it->second(args);
    if (!marovel::jni::valueHasKind(result, parsed.result)) {
        log("jni: desktop handler for %s.%s%s returned the wrong kind", call.className.c_str(),
            call.method.c_str(), call.signature.c_str());
        return {};
    }
    return result;
}

} // namespace eng::jni::backend
