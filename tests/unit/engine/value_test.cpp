/*
 * Checks how a Value converts to int, double, float, bool and string, and how it behaves as a
 * container. A table of rows drives one parameterized test that reads each value through all five
 * conversions. Separate tests cover container access on the wrong type, independence of copies,
 * and numbers that no int can hold.
 */
#include <gtest/gtest.h>

#include <climits>

#include "files/Value.h"

using eng::Value;
using eng::ValueMap;
using eng::ValueVector;

namespace {

// One input with the result expected from each conversion; the float result has no column because
// the test narrows asDouble.
struct ConversionRow {
    const char* name;
    Value value;
    int asInt;
    double asDouble;
    bool asBool;
    std::string asString;
};

class ValueConversion : public ::testing::TestWithParam<ConversionRow> {};

TEST_P(ValueConversion, ConvertsLikeAPlistConsumer) {
    const ConversionRow& row = GetParam();
    EXPECT_EQ(row.value.asInt(), row.asInt);
    EXPECT_DOUBLE_EQ(row.value.asDouble(), row.asDouble);
    // Narrowing the expected double first keeps rows such as 0.1 comparable, since 0.1 rounds
    // differently in float.
    EXPECT_FLOAT_EQ(row.value.asFloat(), static_cast<float>(row.asDouble));
    EXPECT_EQ(row.value.asBool(), row.asBool);
    EXPECT_EQ(row.value.asString(), row.asString);
}

// Reals truncate toward zero (-1.9 gives -1) and clamp at the int limits (1e30 gives INT_MAX).
// Bool does not follow from int: the string "true" is true yet converts to 0. The row name becomes
// the test name's suffix, so it must be unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, ValueConversion,
    ::testing::Values(ConversionRow{"null", Value(), 0, 0.0, false, ""},
                      ConversionRow{"intString", Value("12"), 12, 12.0, true, "12"},
                      ConversionRow{"realString", Value(" 2.75 "), 2, 2.75, true, " 2.75 "},
                      ConversionRow{"trailingText", Value("7px"), 7, 7.0, true, "7px"},
                      ConversionRow{"plusSign", Value("+3"), 3, 3.0, true, "+3"},
                      ConversionRow{"trueString", Value("true"), 0, 0.0, true, "true"},
                      ConversionRow{"oneString", Value("1"), 1, 1.0, true, "1"},
                      ConversionRow{"zeroString", Value("0"), 0, 0.0, false, "0"},
                      ConversionRow{"falseString", Value("false"), 0, 0.0, false, "false"},
                      ConversionRow{"garbage", Value("abc"), 0, 0.0, false, "abc"},
                      ConversionRow{"real", Value(1.5), 1, 1.5, true, "1.5"},
                      ConversionRow{"negativeReal", Value(-1.9), -1, -1.9, true, "-1.9"},
                      ConversionRow{"tenth", Value(0.1), 0, 0.1, true, "0.1"},
                      ConversionRow{"hugeReal", Value(1e30), INT_MAX, 1e30, true, "1e+30"},
                      ConversionRow{"hugeNegative", Value(-1e30), INT_MIN, -1e30, true, "-1e+30"},
                      ConversionRow{"maxInt", Value(INT_MAX), INT_MAX, 2147483647.0, true, "2147483647"},
                      ConversionRow{"trueBool", Value(true), 1, 1.0, true, "true"},
                      ConversionRow{"falseBool", Value(false), 0, 0.0, false, "false"},
                      ConversionRow{"vector", Value(ValueVector{Value(1)}), 0, 0.0, false, ""},
                      ConversionRow{"map", Value(ValueMap{{"a", Value(1)}}), 0, 0.0, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Value, MismatchedContainerAccessYieldsEmpty) {
    EXPECT_TRUE(Value(3).asValueMap().empty());
    EXPECT_TRUE(Value("x").asValueVector().empty());
    EXPECT_TRUE(Value(ValueVector{Value(1)}).asValueMap().empty());
}

TEST(Value, CopiesAreDeepAndIndependent) {
    ValueMap inner{{"n", Value(1)}};
    Value original(ValueMap{{"inner", Value(inner)}, {"list", Value(ValueVector{Value("a")})}});
    Value copy = original;
    EXPECT_EQ(copy, original);
    // Replacing the whole source tree before reading the copy exposes any nested map or vector the
    // two still share.
    original = Value(5);
    EXPECT_EQ(copy.asValueMap().at("inner").asValueMap().at("n").asInt(), 1);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().at(0).asString(), "a");
}

// Casting NaN or an out-of-range double to int is undefined in C++, so these inputs need defined
// results: 0 for NaN, INT_MAX for "1e999", which exceeds even the double range.
TEST(Value, NanStringAndNanRealDoNotBreakIntConversion) {
    EXPECT_EQ(Value("nan").asInt(), 0);
    EXPECT_EQ(Value(std::numeric_limits<double>::quiet_NaN()).asInt(), 0);
    EXPECT_EQ(Value("1e999").asInt(), INT_MAX);
}

} // namespace
