#pragma once
// Tolerant reads of JSON values: a value of the wrong kind, or a missing one (null pointer), gives the default.
#include <string>

#include <rapidjson/document.h>

class ObjectTools {
public:
    /// Parses `text` as one whole JSON text without recursion, so any nesting depth is safe on a small
    /// thread stack. False when it is not exactly one JSON value: bytes after its end (an embedded NUL, a
    /// stray byte-order mark) are refused, and so are strings that are not valid UTF-8. A whole byte-order
    /// mark before the value is skipped; a cut one is refused. On failure `why` (when given) says where, as
    /// "not valid JSON at offset N (reason)".
    static bool parseDocument(rapidjson::Document& document, const std::string& text, std::string* why = nullptr);

    /// The member `key` of an object, or null when `object` is no object or lacks it.
    static const rapidjson::Value* member(const rapidjson::Value& object, const char* key);

    /// An integer that fits 64 signed bits, cut to 32 bits; true 1, false 0; otherwise `fallback`.
    static int toInt(const rapidjson::Value* value, int fallback);
    static int toInt(const rapidjson::Value& value, int fallback) { return toInt(&value, fallback); }
    /// An integer that fits 64 unsigned bits, cut to 32 bits; otherwise `fallback`.
    static unsigned toUInt(const rapidjson::Value* value, unsigned fallback);
    static unsigned toUInt(const rapidjson::Value& value, unsigned fallback) { return toUInt(&value, fallback); }
    /// A number stored as floating point (not an integer); otherwise `fallback`.
    static float toFloat(const rapidjson::Value* value, float fallback);
    static float toFloat(const rapidjson::Value& value, float fallback) { return toFloat(&value, fallback); }
    /// A boolean; otherwise (numbers included) `fallback`.
    static bool toBool(const rapidjson::Value* value, bool fallback);
    static bool toBool(const rapidjson::Value& value, bool fallback) { return toBool(&value, fallback); }
    /// A string's text, or the decimal text of an integer that fits 32 signed bits; otherwise `fallback`
    /// (a null fallback gives "").
    static std::string toCString(const rapidjson::Value* value, const char* fallback);
    static std::string toCString(const rapidjson::Value& value, const char* fallback) {
        return toCString(&value, fallback);
    }
    /// The decimal text of `number`.
    static std::string intToString(int number);
};
