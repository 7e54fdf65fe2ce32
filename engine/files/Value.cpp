/*
 * Converts a tagged value from its stored type to the type a caller asks for, and turns numbers
 * into text and back independently of the locale. Two parsing policies share one trimming step:
 * the value getters are lenient and take the number a string starts with, while the free parse
 * functions need the whole text to be a number. A type with no conversion gives zero, false, an
 * empty string or a shared empty container. Copies are deep, so a copy and its source share no
 * children.
 */
#include "files/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace eng {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// The text without surrounding blanks and without one leading '+', which from_chars refuses.
std::string_view trimNumber(const std::string& text) {
    std::string_view view(text);
    while (!view.empty() && isBlank(view.front())) view.remove_prefix(1);
    while (!view.empty() && isBlank(view.back())) view.remove_suffix(1);
    // Blanks go first, so " +5 " becomes "5". In "+ 5" the blank after the sign stays, and
    // from_chars, which skips no whitespace, then finds no number.
    if (!view.empty() && view.front() == '+') view.remove_prefix(1);
    return view;
}

/// Reads the longest number at the start of the text, the way atof does; 0 when there is none.
double leadingNumber(const std::string& text) {
    std::string_view view = trimNumber(text);
    double value = 0.0;
    // Parsing stops at the first character that cannot continue the number, so "12px" gives 12.
    auto result = std::from_chars(view.data(), view.data() + view.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow; give the sign-correct infinity instead.
        return (!view.empty() && view.front() == '-') ? -std::numeric_limits<double>::infinity()
                                                       : std::numeric_limits<double>::infinity();
    }
    return result.ec == std::errc() ? value : 0.0;
}

// NaN fails both range tests, and casting it or an out-of-range double to int is undefined, so it
// is caught first. 3e9 gives 2147483647 and -2.7 gives -2.
int clampToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The getters return references, so the fallback must outlive the call; one const static serves
// all callers.
const ValueVector& emptyVector() {
    static const ValueVector empty;
    return empty;
}
const ValueMap& emptyMap() {
    static const ValueMap empty;
    return empty;
}

} // namespace

std::string formatDouble(double value) {
    char buffer[64];
    // Without a precision argument to_chars picks the shortest text that round-trips. It writes no
    // terminating zero, hence the string built up to result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatFloat(float value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool parseDouble(const std::string& text, double& out) {
    std::string_view view = trimNumber(text);
    if (view.empty()) return false;
    auto result = std::from_chars(view.data(), view.data() + view.size(), out);
    // The parse must reach the end of the text: "12px" returns false although out already holds
    // 12, so callers cannot count on out being untouched after a failure.
    return result.ec == std::errc() && result.ptr == view.data() + view.size();
}

bool parseFloat(const std::string& text, float& out) {
    std::string_view view = trimNumber(text);
    if (view.empty()) return false;
    auto result = std::from_chars(view.data(), view.data() + view.size(), out);
    return result.ec == std::errc() && result.ptr == view.data() + view.size();
}

bool parseInt64(const std::string& text, int64_t& out) {
    std::string_view view = trimNumber(text);
    if (view.empty()) return false;
    // Stops at a '.' or an exponent, so "12.5" and "1e3" are refused, not truncated.
    auto result = std::from_chars(view.data(), view.data() + view.size(), out);
    return result.ec == std::errc() && result.ptr == view.data() + view.size();
}

Value::Value(ValueVector v) : type_(Type::Vector), vector_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::Map), map_(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(const Value& other)
    : type_(other.type_), bool_(other.bool_), int_(other.int_), double_(other.double_), string_(other.string_),
      vector_(other.vector_ ? std::make_unique<ValueVector>(*other.vector_) : nullptr),
      map_(other.map_ ? std::make_unique<ValueMap>(*other.map_) : nullptr) {}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copying first matters when other lives inside this value, as in v =
        // v.asValueVector()[0]: the child is duplicated before the move frees the tree it belongs
        // to.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value::~Value() = default;

int Value::asInt() const {
    switch (type_) {
    case Type::Bool: return bool_ ? 1 : 0;
    case Type::Int: return int_;
    case Type::Double: return clampToInt(double_);
    // "12.9" gives 12, but "true" gives 0 here, unlike in asBool.
    case Type::String: return clampToInt(leadingNumber(string_));
    default: return 0;
    }
}

double Value::asDouble() const {
    switch (type_) {
    case Type::Bool: return bool_ ? 1.0 : 0.0;
    case Type::Int: return int_;
    case Type::Double: return double_;
    case Type::String: return leadingNumber(string_);
    default: return 0.0;
    }
}

bool Value::asBool() const {
    switch (type_) {
    case Type::Bool: return bool_;
    case Type::Int: return int_ != 0;
    case Type::Double: return double_ != 0.0;
    // The words must match exactly: "Yes" and " true" hold no leading number and give false, while
    // "0.5px" gives true.
    case Type::String: return string_ == "true" || string_ == "yes" || leadingNumber(string_) != 0.0;
    default: return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
    case Type::Bool: return bool_ ? "true" : "false";
    case Type::Int: return std::to_string(int_);
    case Type::Double: return formatDouble(double_);
    case Type::String: return string_;
    default: return std::string();
    }
}

const ValueVector& Value::asValueVector() const { return type_ == Type::Vector ? *vector_ : emptyVector(); }

const ValueMap& Value::asValueMap() const { return type_ == Type::Map ? *map_ : emptyMap(); }

// Types must match before contents count, so Value(1) differs from Value(1.0). Doubles compare
// exactly: Value(0.1f), a widened float, differs from Value(0.1). Containers recurse through this
// operator.
bool Value::operator==(const Value& other) const {
    if (type_ != other.type_) return false;
    switch (type_) {
    case Type::Null: return true;
    case Type::Bool: return bool_ == other.bool_;
    case Type::Int: return int_ == other.int_;
    case Type::Double: return double_ == other.double_;
    case Type::String: return string_ == other.string_;
    case Type::Vector: return *vector_ == *other.vector_;
    case Type::Map: return *map_ == *other.map_;
    }
    return false;
}

} // namespace eng
