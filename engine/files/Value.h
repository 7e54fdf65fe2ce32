#pragma once
// A small tagged value for plist data and settings: null, bool, int, double, string, vector, map.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Int, Double, String, Vector, Map };

    Value() = default;
    Value(bool v) : type_(Type::Bool), bool_(v) {}
    Value(int v) : type_(Type::Int), int_(v) {}
    Value(float v) : type_(Type::Double), double_(v) {}
    Value(double v) : type_(Type::Double), double_(v) {}
    Value(const char* v) : type_(Type::String), string_(v ? v : "") {}
    Value(std::string v) : type_(Type::String), string_(std::move(v)) {}
    Value(ValueVector v);
    Value(ValueMap v);

    Value(const Value& other);
    Value(Value&& other) noexcept = default;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept = default;
    ~Value();

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }

    /// Numbers truncate toward zero and clamp to the int range; strings parse their leading number
    /// ("12" -> 12); true -> 1; anything else -> 0.
    int asInt() const;
    /// Numbers as they are; strings parse their leading number; bools 0/1; anything else 0.
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    /// Nonzero numbers and the strings "true", "yes" or a nonzero number are true; all else false.
    bool asBool() const;
    /// Strings as they are; numbers in their shortest exact form (1.5 -> "1.5"); bools "true"/"false";
    /// null, vectors and maps give "".
    std::string asString() const;
    /// The vector or map held, or an empty one for any other type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;

    bool operator==(const Value& other) const;

private:
    Type type_ = Type::Null;
    bool bool_ = false;
    int int_ = 0;
    double double_ = 0.0;
    std::string string_;
    // Held through pointers because the containers hold Values themselves.
    std::unique_ptr<ValueVector> vector_;
    std::unique_ptr<ValueMap> map_;
};

/// Shortest text that reads back as the same double ("1.5", "0.1", "1e+300", "nan", "inf").
std::string formatDouble(double value);
/// Shortest text that reads back as the same float.
std::string formatFloat(float value);
/// Parses a whole number text (surrounding blanks allowed, leading '+' allowed); false on anything else.
bool parseDouble(const std::string& text, double& out);
/// Parses a whole number text straight to float (no double rounding); false on anything else.
bool parseFloat(const std::string& text, float& out);
/// Parses a whole decimal integer text (surrounding blanks and a leading '+' allowed); false on anything
/// else, including values outside int64.
bool parseInt64(const std::string& text, int64_t& out);

} // namespace eng
