/*
 * Checks the text, file and JSON helpers, mostly through tables of inputs and expected results,
 * with the borders and malformed input listed beside the plain cases. The file tests work in
 * temporary folders of their own and look at what is really on disk, not only at the returned
 * flag. JSON is covered in two stages: parseDocument decides whether a text is accepted at all,
 * then member looks up a value and the to... readers turn it into a plain type or the caller's
 * default. The reader tests share one small document that the fixture parses anew for each of
 * them.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>

#include "Helper/Share/CodeConvert.h"
#include "Helper/Share/ObjectTools.h"
#include "Helper/Share/Tools.h"
#include "TempDir.h"
#include "base/Log.h"

namespace {

// Number texts ------------------------------------------------------------------------------------------------

TEST(CodeConvert, GroupsDigitsInThreesWithTheSignOnTheLeadingGroup) {
    // The values sit on both sides of each new comma. INT_MIN has no positive counterpart in an
    // int, so code that negated the value before cutting it into groups would overflow.
    const struct { int value; const char* text; } cases[] = {
        {0, "0"}, {999, "999"}, {-999, "-999"}, {1000, "1,000"}, {-1234, "-1,234"}, {999999, "999,999"},
        {1000000, "1,000,000"}, {-1234567, "-1,234,567"}, {1000000000, "1,000,000,000"},
        {INT_MAX, "2,147,483,647"}, {INT_MIN, "-2,147,483,648"},
    };
    for (const auto& c : cases) {
        char buffer[CodeConvert::kTextCapacity];
        EXPECT_STREQ(CodeConvert::intToCStr(buffer, c.value), c.text) << c.value;
    }
}

TEST(CodeConvert, DurationsShowOnlyTheUnitsTheyReach) {
    // Fractions are cut, not rounded: 59.9 gives 59. Hours may pass two digits, as 360000 / 3600 =
    // 100. NaN counts as zero, and a value too large for an int is held at INT_MAX: 596523 h 14
    // min 7 s are 2147483647 seconds.
    const struct { float seconds; const char* text; } cases[] = {
        {0, "00s"}, {59.9f, "59s"}, {60, "01:00s"}, {61, "01:01s"}, {3599, "59:59s"}, {3661, "01:01:01s"},
        {360000, "100:00:00s"}, {NAN, "00s"}, {1e30f, "596523:14:07s"},
    };
    for (const auto& c : cases) {
        char buffer[CodeConvert::kTextCapacity];
        EXPECT_STREQ(CodeConvert::timeToCStr(buffer, c.seconds), c.text) << c.seconds;
    }
}

TEST(CodeConvert, DecimalAndDateTexts) {
    char buffer[CodeConvert::kTextCapacity];
    EXPECT_EQ(CodeConvert::intToString(-42), "-42");
    EXPECT_STREQ(CodeConvert::intToString(buffer, INT_MIN), "-2147483648");
    // The packed form is (year - 1900) * 10000 + month * 100 + day with the month counted from 0,
    // so 1130801 is the first of September 2013.
    EXPECT_STREQ(CodeConvert::dateToCStr(buffer, (2013 - 1900) * 10000 + 8 * 100 + 1), "Lv.2013-09-01");
    EXPECT_STREQ(CodeConvert::dateToCStr(buffer, (1999 - 1900) * 10000 + 11 * 100 + 31), "Lv.1999-12-31");
}

// Strings -----------------------------------------------------------------------------------------------------

TEST(Tools, SplitKeepsInnerEmptyPiecesButNotATrailingOne) {
    using Pieces = std::vector<std::string>;
    // Only an empty piece at the very end is dropped: "," still gives the one before it, and an
    // empty text gives none. An empty separator matches nowhere, so the text comes back whole.
    const struct { const char* text; const char* separator; Pieces pieces; } cases[] = {
        {"a,,b,", ",", {"a", "", "b"}},
        {"", ",", {}},
        {",", ",", {""}},
        {",a", ",", {"", "a"}},
        {"a,b", ",", {"a", "b"}},
        {"5334614,9240332,", ",", {"5334614", "9240332"}},
        {"a::b::", "::", {"a", "b"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Tools::splitString(c.text, c.separator), c.pieces) << c.text;
}

TEST(Tools, SplitAppendsToTheGivenList) {
    std::vector<std::string> pieces{"kept"};
    // The list is not cleared first; a caller that reuses one gets the new pieces after the old.
    Tools::splitString("x;y", ";", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(Tools, ReplaceNeverRescansWhatItInserted) {
    // With "a" to "aa", a search that went back over its own insertion would never end. An empty
    // pattern must leave the text as it is.
    const struct { const char* text; const char* from; const char* to; const char* result; } cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"http://x/a.png", "/", "_", "http:__x_a.png"},
        {"abcabc", "bc", "", "aa"},
        {"abc", "", "x", "abc"},
        {"abc", "zz", "x", "abc"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // The text is changed in place and the same string is returned, so calls can be chained.
        EXPECT_EQ(&Tools::replace_string(text, c.from, c.to), &text);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST(Tools, ColoursPackAsRedGreenBlueBytes) {
    // Red is the high byte: 255 * 65536 = 16711680.
    EXPECT_EQ(Tools::convertColorToInt(255, 0, 0), 16711680);
    EXPECT_EQ(Tools::convertColorToInt(1, 2, 3), 0x010203);
    for (const eng::Color3B colour : {eng::Color3B{0, 0, 0}, eng::Color3B{255, 255, 255}, eng::Color3B{81, 101, 86}})
        EXPECT_EQ(Tools::convertColorFromInt(Tools::convertColorToInt(colour.r, colour.g, colour.b)), colour);
}

TEST(Tools, SmallTextHelpers) {
    // A space becomes %20, not a plus sign, and each byte of a UTF-8 character is escaped on its
    // own, so the two-byte letter gives %C3%A9.
    EXPECT_EQ(Tools::urlEncode("a b&c=d/\xc3\xa9~-._"), "a%20b%26c%3Dd%2F%C3%A9~-._");
    EXPECT_EQ(Tools::urlEncode(std::string("a\0b", 3)), "a%00b");
    EXPECT_EQ(Tools::make_key("best", "Classic25"), "best_Classic25");
    // Keys are cut at 255 characters: 300 letters, the underscore and the x would be 302, so the
    // second part is lost altogether.
    EXPECT_EQ(Tools::make_key(std::string(300, 'k').c_str(), "x"), std::string(255, 'k'));
    EXPECT_EQ(Tools::getCategoryFileName("ads/", "a.png"), "ads/a.png");
    EXPECT_EQ(Tools::trimString("hello", 3), "hel");
    EXPECT_EQ(Tools::trimString("hi", 5), "hi");
    EXPECT_EQ(Tools::trimString("hi", -1), "");
}

// Files -------------------------------------------------------------------------------------------------------

TEST(Tools, SaveToFileWritesEveryByteAndRemoveFileDeletesIt) {
    testutil::TempDir dir;
    // The explicit length keeps the bytes after the NUL; a save that treated the data as a C
    // string would write just one.
    const std::string bytes("a\0b\nc", 5);
    const std::string path = dir.file("blob.bin");
    ASSERT_TRUE(Tools::saveToFile(bytes.data(), static_cast<int>(bytes.size()), path.c_str()));
    EXPECT_EQ(testutil::TempDir::read(path), bytes);
    // The second content is shorter on purpose: writing over the old file without truncating it
    // would leave four old bytes behind.
    ASSERT_TRUE(Tools::saveToFile("x", 1, path.c_str()));
    EXPECT_EQ(testutil::TempDir::read(path), "x") << "a second save replaces the file";
    EXPECT_TRUE(Tools::removeFile(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(Tools::removeFile(path.c_str()));
}

TEST(Tools, SaveToFileReportsAFailure) {
    testutil::TempDir dir;
    // The parent folder does not exist, so the file cannot be opened for writing.
    const std::string path = dir.file("missing/blob.bin");
    // Must be in place before the save, or the message would be gone by the time it is looked for.
    eng::LogCapture capture;
    EXPECT_FALSE(Tools::saveToFile("x", 1, path.c_str()));
    EXPECT_TRUE(capture.contains("save file(" + path + ") error. and remove file"));
    EXPECT_FALSE(Tools::saveToFile(nullptr, 4, dir.file("null.bin").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir.file("null.bin"))) << "a failed save leaves no file";
}

TEST(Tools, CreateDirectoryAcceptsAnExistingFolderButNotAFile) {
    testutil::TempDir dir;
    const std::string folder = dir.file("cache");
    EXPECT_TRUE(Tools::createDirectory(folder.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(Tools::createDirectory(folder.c_str()));
    // The path exists but is a plain file, so "already there" is not enough to report success.
    EXPECT_FALSE(Tools::createDirectory(dir.write("plain", "x").c_str()));
    // Only the last folder of a path is created; missing parents make the call fail.
    EXPECT_FALSE(Tools::createDirectory(dir.file("no/such/parent").c_str()));

    // The umask belongs to the whole process, so it is set to a known value for this one call and
    // put back straight after. Full permissions of 0777 less 022 give the 0755 expected below.
    const mode_t previous = umask(022);
    const std::string shared = dir.file("shared");
    ASSERT_TRUE(Tools::createDirectory(shared.c_str()));
    umask(previous);
    struct stat st;
    ASSERT_EQ(stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << "the process umask stays in force";
}

// JSON values -------------------------------------------------------------------------------------------------

/// Runs `work` on a thread with a 1 MiB stack, as a phone's worker thread has.
void onSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1 << 20), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer pthread_create takes; the
    // work itself travels through the void pointer.
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    // The const is dropped only to fit the parameter type; the thread casts it back before the
    // call.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    // Waiting here keeps the work, and the caller's locals it refers to, alive until the thread is
    // done.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(ObjectToolsParse, NestingOfAnyDepthParsesWithoutRecursion) {
    // At 100000 levels a 1 MiB stack has about ten bytes for each, so a parser that called itself
    // per level could not get through.
    const std::string open(100000, '['), close(100000, ']');
    const struct { std::string text; bool ok; } cases[] = {
        {open, false},                                 // never closed
        {open + close, true},                          // balanced
        {"{\"a\":" + std::string(1000000, '['), false}, // the body that crashed the default parser
    };
    for (const auto& c : cases) {
        // Starts as the opposite of what is expected, so work that never ran cannot pass for a
        // right answer.
        bool parsed = !c.ok;
        onSmallStack([&] {
            // The document lives inside the work, so tearing it down happens on the small stack as
            // well.
            rapidjson::Document document;
            parsed = ObjectTools::parseDocument(document, c.text);
        });
        EXPECT_EQ(parsed, c.ok) << c.text.size() << " bytes";
    }
}

TEST(ObjectToolsParse, BytesAfterTheValueOrOutsideUtf8AreRefused) {
    using namespace std::string_literals;
    // The cases with an embedded NUL need the s suffix: a string built from the bare literal would
    // end at the first NUL and hide the very bytes under test.
    const struct { std::string text; bool ok; } cases[] = {
        {R"({"error":0})", true},
        {" {\"error\":0}\r\n\t ", true},
        {"\xEF\xBB\xBF{\"error\":0}", true},            // a leading byte-order mark is skipped
        {"{\"error\":0}\0"s, false},                     // an embedded NUL ...
        {"{\"error\":0}\0{\"error\":1000}"s, false},     // ... and what hides behind it
        {"{\"a\":\"x\0y\"}"s, false},
        {"{\"error\":0}\xEF\xBB\xBF", false},            // a stray byte-order mark
        {"{\"error\":0} {}", false},
        {"{\"error\":0}x", false},
        {"", false},
        {"\\u0000", false},
        {"\xEF\xBB{\"error\":0}", false},                // a byte-order mark cut short
        {"\xEF{\"error\":0}", false},
        {"\xEF\xBB\xBF\xBB{\"error\":0}", false},        // a whole mark and a stray byte
        {"{\"error\":0,\"x\":\"\xc0\xaf\xff\"}", false},  // an overlong slash and a byte never in UTF-8
        {"{\"error\":0,\"x\":\"\xed\xa0\x80\"}", false},  // an encoded surrogate
        {"{\"error\":0,\"x\":\"\xe2\x82\"}", false},      // a cut sequence
        {"{\"error\":0,\"x\":\"d\xc3\xa9j\xc3\xa0 \xf0\x9f\x8e\xb9\"}", true},
    };
    for (const auto& c : cases) {
        rapidjson::Document document;
        EXPECT_EQ(ObjectTools::parseDocument(document, c.text), c.ok) << testing::PrintToString(c.text);
        if (c.ok) {
            // The default of -1 differs from the stored 0, so an accepted text must really have
            // yielded the member.
            EXPECT_EQ(ObjectTools::toInt(ObjectTools::member(document, "error"), -1), 0);
        }
    }
}

TEST(ObjectToolsParse, AFailureSaysWhereTheTextWentWrong) {
    // Offsets count bytes from 0. The first text is 11 bytes long and breaks off at its end; in
    // the second the bad byte follows the six bytes of {"x":".
    const struct { std::string text; std::string why; } cases[] = {
        {"{\"error\":0,", "not valid JSON at offset 11 ("},
        {"{\"x\":\"\xc0\"}", "not valid JSON at offset 6 (Invalid encoding in string.)"},
        {"\xEF\xBB{}", "not valid JSON at offset 0 (cut byte-order mark)"},
        {std::string("{}\0", 3), "not valid JSON at offset 2 (NUL byte)"},
    };
    for (const auto& c : cases) {
        rapidjson::Document document;
        std::string why;
        EXPECT_FALSE(ObjectTools::parseDocument(document, c.text, &why));
        // Finding the expected text at position 0 means the message starts with it; what follows,
        // such as the parser's own wording in the first case, is left open.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    }
}


class ObjectToolsTest : public ::testing::Test {
protected:
    // Parses with rapidjson directly, so a fault in parseDocument does not show up as failures of
    // the readers.
    void SetUp() override {
        doc_.Parse(R"({"s":"5","t":true,"f":false,"i":7,"neg":-3,"big":4294967297,"huge":18446744073709551615,
                       "d":2.5,"whole":3.0,"n":null,"o":{}})");
        ASSERT_FALSE(doc_.HasParseError());
    }
    const rapidjson::Value* at(const char* key) const { return ObjectTools::member(doc_, key); }
    rapidjson::Document doc_;
};

TEST_F(ObjectToolsTest, IntegersAndBooleansReadAsIntegers) {
    // Wide integers keep their low 32 bits: 4294967297 is 2^32 + 1 and gives 1, while 2^64 - 1
    // gives all ones, which is -1 as an int. 3.0 is stored as a double and so is no integer here;
    // nor is the text "5" converted.
    const struct { const char* key; int expected; } cases[] = {
        {"s", -1}, {"t", 1}, {"f", 0}, {"i", 7}, {"neg", -3}, {"big", 1}, {"huge", -1},
        {"d", -1}, {"whole", -1}, {"n", -1}, {"o", -1}, {"missing", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ObjectTools::toInt(at(c.key), -1), c.expected) << c.key;
    EXPECT_EQ(ObjectTools::toInt(doc_["i"], 0), 7) << "the reference form";
}

TEST_F(ObjectToolsTest, OtherKindsFallBackToTheDefault) {
    EXPECT_EQ(ObjectTools::toUInt(at("i"), 9), 7u);
    EXPECT_EQ(ObjectTools::toUInt(at("big"), 9), 1u);
    // The default of 9 shows that this really is the cut value, which the int reader's -1 could
    // not tell from its default.
    EXPECT_EQ(ObjectTools::toUInt(at("huge"), 9), 0xFFFFFFFFu);
    EXPECT_EQ(ObjectTools::toUInt(at("neg"), 9), 9u);
    // Unlike toInt, the unsigned reader takes no booleans; negative numbers fall back too.
    EXPECT_EQ(ObjectTools::toUInt(at("t"), 9), 9u);

    EXPECT_FLOAT_EQ(ObjectTools::toFloat(at("d"), 0.5f), 2.5f);
    EXPECT_FLOAT_EQ(ObjectTools::toFloat(at("whole"), 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(ObjectTools::toFloat(at("i"), 0.5f), 0.5f) << "an integer is not read as a float";

    EXPECT_TRUE(ObjectTools::toBool(at("t"), false));
    EXPECT_FALSE(ObjectTools::toBool(at("f"), true));
    EXPECT_TRUE(ObjectTools::toBool(at("i"), true));
    EXPECT_FALSE(ObjectTools::toBool(at("missing"), false));

    EXPECT_EQ(ObjectTools::toCString(at("s"), "d"), "5");
    EXPECT_EQ(ObjectTools::toCString(at("neg"), "d"), "-3");
    // Numbers become text only when they fit an int; this one is not cut to its low bits as in
    // toInt.
    EXPECT_EQ(ObjectTools::toCString(at("big"), "d"), "d");
    EXPECT_EQ(ObjectTools::toCString(at("t"), "d"), "d");
    // A null default gives an empty text, so the result can be used without a null check.
    EXPECT_EQ(ObjectTools::toCString(at("missing"), nullptr), "");
    EXPECT_EQ(ObjectTools::intToString(INT_MIN), "-2147483648");
}

TEST_F(ObjectToolsTest, MemberOfANonObjectIsMissing) {
    // Looking up a name in a number gives null instead of tripping rapidjson's type assertion, so
    // lookups can be made on values of unknown kind.
    EXPECT_EQ(ObjectTools::member(doc_["i"], "x"), nullptr);
    EXPECT_EQ(ObjectTools::member(doc_, nullptr), nullptr);
    EXPECT_NE(ObjectTools::member(doc_, "o"), nullptr);
}

} // namespace
