/*
 * Pins down the byte-level behaviour of CBase64 with fixed tables, refused calls and random texts.
 * The two helpers carry most of the checks: encode expects success, and decode surrounds the
 * output with guard bytes and tests them on every call. The encoder and the decoder use different
 * characters for the values 62 and 63, so the round trip at the end works with data that contains
 * neither.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Helper/Share/CBase64.h"

namespace {

std::string encode(const std::string& bytes) {
    std::string out;
    EXPECT_TRUE(CBase64::Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out));
    return out;
}

/// Decodes into a buffer of exactly `capacity` bytes followed by guard bytes that must stay untouched.
std::string decode(const std::string& text, unsigned long capacity, bool& ok) {
    // The length goes in as the capacity and comes back as the number of bytes written. The 16
    // guard bytes make an overrun visible as a changed 0xAB.
    std::vector<unsigned char> buffer(capacity + 16, 0xAB);
    unsigned long length = capacity;
    ok = CBase64::Decode(text, buffer.data(), &length);
    for (size_t i = capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xAB) << "wrote past capacity at " << i;
    EXPECT_LE(length, capacity);
    return std::string(reinterpret_cast<const char*>(buffer.data()), length);
}

TEST(CBase64, EncodesWithTheGameAlphabetAndPadding) {
    // The bytes fb ff split into the values 62, 63 and 60, which gives "_-8=". The three zero
    // bytes need an explicit length, because a plain literal would end at the first of them.
    const struct { std::string bytes; const char* text; } cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
        {"\xfb\xff", "_-8="}, {std::string("\0\0\0", 3), "AAAA"}, {"\xff\xff\xff", "----"},
    };
    for (const auto& c : cases) EXPECT_EQ(encode(c.bytes), c.text) << c.text;
}

TEST(CBase64, BufferEncodingNeedsRoomForTheTerminatingZero) {
    const unsigned char in[] = {'a', 'b', 'c', 'd'};
    unsigned char out[16];
    memset(out, 0xAB, sizeof out);
    unsigned long capacity = 8; // (4 + 2) / 3 * 4 + 1 is 9
    EXPECT_FALSE(CBase64::Encode(in, sizeof in, out, &capacity));
    EXPECT_EQ(out[0], 0xAB) << "a refused encoding writes nothing";
    capacity = 9;
    ASSERT_TRUE(CBase64::Encode(in, sizeof in, out, &capacity));
    EXPECT_EQ(capacity, 8u);
    EXPECT_STREQ(reinterpret_cast<const char*>(out), "YWJjZA==");
    EXPECT_EQ(out[9], 0xAB);
    EXPECT_FALSE(CBase64::Encode(in, sizeof in, out, nullptr));
    EXPECT_FALSE(CBase64::Encode(nullptr, 3, out, &capacity));
}

TEST(CBase64, DecodesTheStandardAlphabetSkippingEverythingElse) {
    // In "_-8=" the first two characters are skipped, and the 8 left over holds 6 bits, too few
    // for a byte, so the result is empty yet still a success.
    const struct { const char* text; std::string bytes; } cases[] = {
        {"YWJj", "abc"}, {"YQ==", "a"}, {"YWI=", "ab"}, {"YWJjZA==", "abcd"},
        {"Y W\nJ*j", "abc"}, {"Y\xc3\xa9WJj", "abc"}, {"+/8=", "\xfb\xff"}, {"_-8=", ""},
        {"YQ", "a"}, {"YWI", "ab"}, {"Y", ""}, {"", ""}, {"YQ==YWI=", "aab"},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(decode(c.text, 64, ok), c.bytes) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
}

TEST(CBase64, DecodingStopsBeforeAGroupThatDoesNotFit) {
    bool ok = true;
    // The text holds two groups of three bytes. With room for 5 the first is written and the
    // second, which would need 6, is refused whole.
    EXPECT_EQ(decode("YWJjZGVm", 5, ok), "abc");
    EXPECT_FALSE(ok);
    EXPECT_EQ(decode("YWJjZGVm", 6, ok), "abcdef");
    EXPECT_TRUE(ok);
    EXPECT_EQ(decode("YWJjZA==", 3, ok), "abc");
    EXPECT_FALSE(ok);
    EXPECT_EQ(decode("YWJjZA", 3, ok), "abc") << "an unpadded tail is checked too";
    EXPECT_FALSE(ok);
    EXPECT_EQ(decode("YQ==", 0, ok), "");
    EXPECT_FALSE(ok);
    unsigned long length = 4;
    EXPECT_FALSE(CBase64::Decode("YQ==", nullptr, &length));
}

TEST(CBase64, RandomTextsNeverOverrunTheBuffer) {
    // The fixed seed repeats the same 500 texts in each run. The results are ignored because the
    // checks sit inside decode.
    std::mt19937 random(7);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=_- \n\x80";
    for (int round = 0; round < 500; ++round) {
        std::string text(random() % 40, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        bool ok;
        decode(text, random() % 24, ok);
    }
}

TEST(CBase64, RoundTripsDataThatAvoidsTheTwoDifferingValues) {
    const std::string text = "hello piano world";
    const std::string encoded = encode(text);
    // Guards the premise of the test: a "_" or "-" here would be dropped by the decoder.
    ASSERT_EQ(encoded.find_first_of("_-"), std::string::npos);
    bool ok;
    EXPECT_EQ(decode(encoded, text.size(), ok), text);
    EXPECT_TRUE(ok);
}

} // namespace
