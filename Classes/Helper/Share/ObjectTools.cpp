#include "Helper/Share/ObjectTools.h"

#include <rapidjson/error/en.h>

#include <cstdint>
#include <string_view>

namespace {

bool refuse(rapidjson::Document& document, std::string* why, size_t offset, const char* reason) {
    document.SetNull();
    if (why) *why = "not valid JSON at offset " + std::to_string(offset) + " (" + reason + ")";
    return false;
}

} // namespace

bool ObjectTools::parseDocument(rapidjson::Document& document, const std::string& text, std::string* why) {
    // The reader takes a NUL for the end of its input and would ignore what follows; a JSON text never
    // holds a raw one (inside strings it must be escaped), so one means bytes beyond the value.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) return refuse(document, why, nul, "NUL byte");
    // The reader drops any leading 0xEF, 0xBB and 0xBF bytes one by one, so a cut mark would pass.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (!text.empty() && text[0] == kByteOrderMark[0] && !std::string_view(text).starts_with(kByteOrderMark)) {
        return refuse(document, why, 0, "cut byte-order mark");
    }
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (!document.HasParseError()) return true;
    return refuse(document, why, document.GetErrorOffset(), rapidjson::GetParseError_En(document.GetParseError()));
}

const rapidjson::Value* ObjectTools::member(const rapidjson::Value& object, const char* key) {
    if (!key || !object.IsObject()) return nullptr;
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

int ObjectTools::toInt(const rapidjson::Value* value, int fallback) {
    if (!value) return fallback;
    if (value->IsInt64()) return static_cast<int>(static_cast<uint32_t>(value->GetInt64()));
    if (value->IsBool()) return value->GetBool() ? 1 : 0;
    return fallback;
}

unsigned ObjectTools::toUInt(const rapidjson::Value* value, unsigned fallback) {
    if (!value || !value->IsUint64()) return fallback;
    return static_cast<uint32_t>(value->GetUint64());
}

float ObjectTools::toFloat(const rapidjson::Value* value, float fallback) {
    if (!value || !value->IsDouble()) return fallback;
    return static_cast<float>(value->GetDouble());
}

bool ObjectTools::toBool(const rapidjson::Value* value, bool fallback) {
    return value && value->IsBool() ? value->GetBool() : fallback;
}

std::string ObjectTools::toCString(const rapidjson::Value* value, const char* fallback) {
    if (value && value->IsString()) return std::string(value->GetString(), value->GetStringLength());
    if (value && value->IsInt()) return intToString(value->GetInt());
    return fallback ? fallback : "";
}

std::string ObjectTools::intToString(int number) { return std::to_string(number); }
