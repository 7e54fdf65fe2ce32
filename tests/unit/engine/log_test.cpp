// Quoting outside text in the log: nothing a server or a stored value holds can start a line of its own or
// fill the log.
#include <gtest/gtest.h>

#include "base/Log.h"

namespace {

TEST(LogPrintable, ControlBytesAreEscapedAndLongTextIsCut) {
    const struct {
        const char* name;
        std::string text;
        size_t max;
        std::string shown;
    } cases[] = {
        {"plain text stays", "api/setting ok", 256, "api/setting ok"},
        {"line breaks", "a\r\nb\tc", 256, "a\\r\\nb\\tc"},
        {"escape sequences and DEL", "\x1b[2K\x7f", 256, "\\x1b[2K\\x7f"},
        {"a NUL", std::string("a\0b", 3), 256, "a\\x00b"},
        {"a backslash cannot fake an escape", "\\n", 256, "\\\\n"},
        {"UTF-8 passes", "d\xc3\xa9j\xc3\xa0", 256, "d\xc3\xa9j\xc3\xa0"},
        {"cut with its length", std::string(300, 'x'), 4, "xxxx... (300 bytes)"},
        {"exactly the bound is not cut", "abcd", 4, "abcd"},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::printable(c.text, c.max), c.shown) << c.name;
}

TEST(LogOnce, OnlyTheFirstAskForAKeyIsTrue) {
    EXPECT_TRUE(eng::firstTimeFor("log_test: a key"));
    EXPECT_FALSE(eng::firstTimeFor("log_test: a key"));
    EXPECT_TRUE(eng::firstTimeFor("log_test: another key"));
}

} // namespace
