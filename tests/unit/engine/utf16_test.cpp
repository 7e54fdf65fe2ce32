// UTF-8 to and from UTF-16, the form strings take across JNI, and cuts on whole characters.
#include <gtest/gtest.h>

#include "text/Utf8.h"

TEST(Utf16, ConvertsBothWaysAndReplacesWhatIsNotText) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
        std::string back;
    };
    const Case cases[] = {
        {"a\xE9\x9F\xB3" "b", u"a\u97F3b", "a\xE9\x9F\xB3" "b"},
        {"\xF0\x9F\x8E\xB9", u"\xD83C\xDFB9", "\xF0\x9F\x8E\xB9"}, // a surrogate pair
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"x\xC3(y", u"x\uFFFD(y", "x\xEF\xBF\xBD(y"},          // a cut sequence
        {"\xED\xA0\xBC", u"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // an encoded surrogate
        {"\xC0\x80", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},                      // an overlong NUL
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eng::utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(eng::utf16ToUtf8(eng::utf8ToUtf16(c.utf8)), c.back) << c.utf8;
    }
    // Unpaired surrogates from the Java side are no text either.
    EXPECT_EQ(eng::utf16ToUtf8(u"a\xD83C" u"b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(eng::utf16ToUtf8(u"\xDFB9\xD83C"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf16, PrefixLengthNeverSplitsACharacter) {
    const std::string text = "ab\xE9\x9F\xB3\xF0\x9F\x8E\xB9";
    const size_t expected[] = {0, 1, 2, 2, 2, 5, 5, 5, 5, 9, 9};
    for (size_t max = 0; max < std::size(expected); ++max) EXPECT_EQ(eng::utf8PrefixLength(text, max), expected[max]) << max;
}
