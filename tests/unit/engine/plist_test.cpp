/*
 * Pins down the plist reader and writer from three sides: the exact values of a well-formed
 * document, a round trip through text, and the refusal of broken input. A refused document comes
 * back as an empty map plus one log line starting "Plist::parse() - ". The tests of broken input
 * therefore hold a LogCapture across the parse, since the log is what tells a refusal from a plist
 * that really holds an empty map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "base/Log.h"
#include "files/Plist.h"

using eng::Value;
using eng::ValueMap;
using eng::ValueVector;

namespace {

// Read as it stands by one test and used as the starting text for random damage by another, so a
// change here shifts both.
const char* kSample = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//x//DTD PLIST 1.0//EN" "x.dtd">
<plist version="1.0">
<dict>
    <key>name</key><string>a &lt;b&gt; &amp; "c"</string>
    <key>count</key><integer>-42</integer>
    <key>big</key><integer>4294967296</integer>
    <key>ratio</key><real>0.25</real>
    <key>inf</key><real>+infinity</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>when</key><date>2014-05-01T10:00:00Z</date>
    <key>blob</key><data>
        AAEC
        Aw==
    </data>
    <key>empty</key><string/>
    <key>frames</key>
    <array>
        <dict><key>x</key><integer>1</integer></dict>
        <string>two</string>
        <array/>
    </array>
</dict>
</plist>)";

TEST(Plist, ReadsEveryElementKind) {
    eng::LogCapture capture;
    Value root = eng::plistFromString(kSample);
    ASSERT_EQ(root.type(), Value::Type::Map);
    const ValueMap& map = root.asValueMap();
    EXPECT_EQ(map.at("name").asString(), "a <b> & \"c\"");
    EXPECT_EQ(map.at("count"), Value(-42));
    // 4294967296 is 2^32, one past what 32 bits can hold, so the expected value is a double and
    // not a wrapped integer.
    EXPECT_EQ(map.at("big"), Value(4294967296.0));
    EXPECT_EQ(map.at("ratio"), Value(0.25));
    EXPECT_TRUE(std::isinf(map.at("inf").asDouble()));
    EXPECT_EQ(map.at("on"), Value(true));
    EXPECT_EQ(map.at("off"), Value(false));
    EXPECT_EQ(map.at("when").asString(), "2014-05-01T10:00:00Z");
    // Data stays base64 text: the line break and indentation inside the element are dropped, but
    // the bytes are not decoded.
    EXPECT_EQ(map.at("blob").asString(), "AAECAw==");
    EXPECT_EQ(map.at("empty"), Value(""));
    const ValueVector& frames = map.at("frames").asValueVector();
    // ASSERT rather than EXPECT, because the lines below index up to frames[2].
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].asValueMap().at("x").asInt(), 1);
    EXPECT_EQ(frames[1].asString(), "two");
    EXPECT_EQ(frames[2].type(), Value::Type::Vector);
    EXPECT_EQ(capture.text(), "");
}

TEST(Plist, ArrayRootBecomesVector) {
    Value root = eng::plistFromString("<plist><array><integer>3</integer><string>x</string></array></plist>");
    ASSERT_EQ(root.type(), Value::Type::Vector);
    EXPECT_EQ(root.asValueVector(), (ValueVector{Value(3), Value("x")}));
}

TEST(Plist, WrittenMapReadsBackEqual) {
    // The entries are ones a writer easily loses. An XML reader turns a literal "\r\n" or lone
    // "\r" into "\n", so carriage returns survive only if written as character references. 0.1 has
    // no exact binary form and compares equal only if enough digits are written.
    ValueMap map{{"text", Value("<&>\"' and spaces  ")},
                 {"line ends", Value("crlf\r\nlone cr\r\rlf\n\r")},
                 {"key with\r return", Value("\r")},
                 {"unicode", Value("\xc3\xa9t\xc3\xa9")},
                 {"int", Value(2147483647)},
                 {"negative", Value(-7)},
                 {"real", Value(0.1)},
                 {"flag", Value(true)},
                 {"off", Value(false)},
                 {"list", Value(ValueVector{Value(1), Value("two"), Value(ValueMap{{"k", Value(3.5)}})})},
                 {"nested", Value(ValueMap{{"deeper", Value(ValueMap{{"x", Value(1)}})}})},
                 {"emptyMap", Value(ValueMap{})},
                 {"emptyList", Value(ValueVector{})}};
    std::string xml = eng::plistToString(map);
    EXPECT_EQ(eng::plistFromString(xml), Value(map));
    // Comparing text as well as values catches changes in key order or number format that equal
    // maps would hide.
    EXPECT_EQ(eng::plistToString(eng::plistFromString(xml).asValueMap()), xml) << "output is stable";
}

// `name` becomes the test's suffix, so it must be unique and hold only letters, digits or
// underscores. `reason` is a piece of the expected log line, not the whole of it.
struct MalformedRow {
    const char* name;
    const char* xml;
    const char* reason;
};

class PlistMalformed : public ::testing::TestWithParam<MalformedRow> {};

TEST_P(PlistMalformed, LogsOneLineAndYieldsEmptyMap) {
    eng::LogCapture capture;
    Value root = eng::plistFromString(GetParam().xml);
    EXPECT_EQ(root.type(), Value::Type::Map);
    EXPECT_TRUE(root.asValueMap().empty());
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(capture.text().rfind("Plist::parse() - ", 0), 0u) << capture.text();
    EXPECT_TRUE(capture.contains(GetParam().reason)) << capture.text();
    // One newline means one line: an error met deep in the tree must not be reported again on the
    // way out.
    EXPECT_EQ(std::count(capture.text().begin(), capture.text().end(), '\n'), 1) << capture.text();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlistMalformed,
    ::testing::Values(MalformedRow{"empty", "", "XML error"},
                      MalformedRow{"notXml", "hello", "XML error"},
                      MalformedRow{"unclosed", "<plist><dict><key>a</key>", "XML error"},
                      MalformedRow{"wrongRoot", "<dict/>", "not <plist>"},
                      MalformedRow{"emptyPlist", "<plist/>", "empty"},
                      MalformedRow{"keyWithoutValue", "<plist><dict><key>a</key></dict></plist>", "no value"},
                      MalformedRow{"valueWithoutKey", "<plist><dict><string>a</string></dict></plist>",
                                   "expected <key>"},
                      MalformedRow{"badInteger", "<plist><dict><key>a</key><integer>1x</integer></dict></plist>",
                                   "bad integer"},
                      MalformedRow{"emptyInteger", "<plist><array><integer/></array></plist>", "bad integer"},
                      MalformedRow{"badReal", "<plist><array><real>one</real></array></plist>", "bad real"},
                      MalformedRow{"unknownElement", "<plist><array><float>1</float></array></plist>",
                                   "unknown element <float>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A reader that recurses once per level could use up the stack at 5000 arrays. The tags are
// balanced, so depth is the only thing wrong with the document.
TEST(Plist, DeepNestingIsRefusedNotOverflowed) {
    std::string xml = "<plist>";
    for (int i = 0; i < 5000; ++i) xml += "<array>";
    for (int i = 0; i < 5000; ++i) xml += "</array>";
    xml += "</plist>";
    eng::LogCapture capture;
    EXPECT_TRUE(eng::plistFromString(xml).asValueMap().empty());
    EXPECT_TRUE(capture.contains("Plist::parse() - "));
}

// Random damage to a valid document must give either a value or the one log line, never a crash
// (the sanitizer build turns any memory fault here into a failure).
TEST(Plist, SurvivesRandomDamage) {
    // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
    std::mt19937 random(1234);
    const std::string original = kSample;
    for (int round = 0; round < 2000; ++round) {
        std::string damaged = original;
        int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            // The modulo needs a non-empty string, which the refill after each edit guarantees.
            size_t at = random() % damaged.size();
            switch (random() % 3) {
            case 0: damaged[at] = static_cast<char>(random() % 256); break;
            // Removes 1 to 16 characters; erase stops at the end of the string by itself.
            case 1: damaged.erase(at, 1 + random() % 16); break;
            default: damaged.insert(at, 1, "<>/&\"="[random() % 6]); break;
            }
            if (damaged.empty()) damaged = "<";
        }
        eng::LogCapture capture;
        Value root = eng::plistFromString(damaged);
        bool failedCleanly = root.asValueMap().empty() && capture.contains("Plist::parse() - ");
        EXPECT_TRUE(root.type() == Value::Type::Vector || root.type() == Value::Type::Map);
        // Whatever was not refused must have parsed silently, so a half-read value with a
        // complaint in the log fails. An undamaged empty map without a log line also passes here.
        if (!failedCleanly) {
            EXPECT_EQ(capture.text(), "");
        }
    }
}

} // namespace
