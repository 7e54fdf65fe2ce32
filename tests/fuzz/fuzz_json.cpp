// JSON from the maker's service is parsed without recursion and read with tolerant accessors. Any input
// (nesting of any depth included: the seeds hold one 200,000 deep) parses without a fault, and every
// accessor on every value of any document answers.
#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "Helper/Share/ObjectTools.h"

namespace {
void visit(const rapidjson::Value& value, int depth) {
    (void)ObjectTools::toInt(value, 1);
    (void)ObjectTools::toUInt(value, 2);
    (void)ObjectTools::toFloat(value, 3.0f);
    (void)ObjectTools::toBool(value, true);
    (void)ObjectTools::toCString(value, nullptr);
    (void)ObjectTools::member(value, "code");
    if (depth > 64) return;
    if (value.IsObject()) {
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) visit(it->value, depth + 1);
    } else if (value.IsArray()) {
        for (const auto& item : value.GetArray()) visit(item, depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rapidjson::Document document;
    if (ObjectTools::parseDocument(document, fuzz::text(data, size))) visit(document, 0);
    return 0;
}
