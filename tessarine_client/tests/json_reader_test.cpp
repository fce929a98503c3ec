// parseJson against the JSON library's own parser: the same values, kinds, key order and the
// same refusals, on hand-picked texts and on thousands of random documents.
#include "protocol/errors.h"
#include "protocol/json.h"

#include <gtest/gtest.h>

#include <random>

using namespace tessarine_client;

namespace {

// The library's reading of a text, or nullopt where it refuses it.
std::optional<Json> libraryParse(const std::string& text) {
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// Same value, same kinds all the way down, same key order.
void expectIdentical(const Json& a, const Json& b, const std::string& text) {
    ASSERT_EQ(a.type(), b.type()) << text;
    if (a.is_object()) {
        ASSERT_EQ(a.size(), b.size()) << text;
        auto ia = a.begin();
        auto ib = b.begin();
        for (; ia != a.end(); ++ia, ++ib) {
            ASSERT_EQ(ia.key(), ib.key()) << text;
            expectIdentical(*ia, *ib, text);
        }
    } else if (a.is_array()) {
        ASSERT_EQ(a.size(), b.size()) << text;
        for (std::size_t i = 0; i < a.size(); ++i) expectIdentical(a[i], b[i], text);
    } else {
        ASSERT_EQ(dumpJson(a), dumpJson(b)) << text;
    }
}

void expectSameReading(const std::string& text) {
    const std::optional<Json> expected = libraryParse(text);
    if (!expected) {
        EXPECT_THROW(parseJson(text), FormatError) << text;
        return;
    }
    Json actual;
    ASSERT_NO_THROW(actual = parseJson(text)) << text;
    expectIdentical(actual, *expected, text);
}

TEST(JsonReader, ReadsLikeTheLibrary) {
    const char* texts[] = {
        "0",
        "-0",
        "3",
        "-3",
        "3.0",
        "1e3",
        "1E+3",
        "-1.5e-3",
        "2500.0",
        "0.1",
        "123456789012345678901",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "1e400",
        "-1e400",
        "1e-400",
        "01",
        "1.",
        ".5",
        "-",
        "+1",
        "1e",
        "1e+",
        "0x10",
        "NaN",
        "Infinity",
        "true",
        "false",
        "null",
        "tru",
        "nul",
        "True",
        "\"\"",
        "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"",
        "\"\\u00e9\\u4e2d\\ud83d\\ude00\"",
        "\"\\ud83d\"",
        "\"\\ude00\"",
        "\"\\ud83dx\"",
        "\"\\u12\"",
        "\"\\x\"",
        "\"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\"",
        "\"\xc3\"",
        "\"\xc0\xaf\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xff\"",
        "\"tab\there\"",
        "\"line\nbreak\"",
        "\"unterminated",
        "[]",
        "{}",
        "[1,2,3]",
        "[1,]",
        "[,1]",
        "[1 2]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{a:1}",
        "{\"a\":1,\"a\":2,\"b\":3}",
        "{\"z\":1,\"a\":{\"m\":[true,{\"k\":null}]}}",
        " \t\r\n[ 1 , { \"x\" : \"y\" } ] \n",
        "[1]x",
        "",
        "   ",
        "\xef\xbb\xbf{\"bom\":1}",
        "[[[[[[[[[[]]]]]]]]]]",
        "[[[[[[[[[[]]]]]]]]]",
        "{\"a\":[}",
        "\"a\" \"b\"",
    };
    for (const char* t : texts) expectSameReading(t);
}

// A random document written by the library, sometimes damaged by a random byte.
std::string randomDocument(std::mt19937& rnd, int depth) {
    auto pick = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
    const char* pieces[] = {"a", "é", "中", "😀", "\\n", "\"", "\\\\", " ", "key", "\\u0041", "\\ud83d\\ude00"};
    auto text = [&] {
        std::string s = "\"";
        for (int i = pick(6); i > 0; --i) s += pieces[pick(11)];
        return s + "\"";
    };
    switch (depth > 4 ? pick(5) : pick(7)) {
        case 0:
            return std::to_string(static_cast<std::int64_t>(rnd()) - (1LL << 31));
        case 1: {
            // One draw a statement: the operands of + come in the compiler's order.
            const int whole = pick(1000);
            const int fraction = pick(1000);
            std::string number = std::to_string(whole) + "." + std::to_string(fraction);
            if (pick(2)) number += "e-" + std::to_string(pick(30));
            return number;
        }
        case 2:
            return text();
        case 3:
            return pick(2) ? "true" : "null";
        case 4:
            return pick(2) ? "false" : "18446744073709551615";
        case 5: {
            std::string s = "[";
            for (int i = pick(5); i > 0; --i) s += randomDocument(rnd, depth + 1) + (i > 1 ? ", " : "");
            return s + "]";
        }
        default: {
            std::string s = "{";
            for (int i = pick(5); i > 0; --i) s += text() + ":" + randomDocument(rnd, depth + 1) + (i > 1 ? "," : "");
            return s + "}";
        }
    }
}

TEST(JsonReader, RandomDocumentsReadLikeTheLibrary) {
    std::mt19937 rnd(7);
    for (int i = 0; i < 3000; ++i) {
        std::string doc = randomDocument(rnd, 0);
        if (i % 3 == 0 && !doc.empty()) doc[rnd() % doc.size()] = "{}[],:\"\\ 0ae-\x01\xc3"[rnd() % 15];
        expectSameReading(doc);
        if (HasFatalFailure()) return;
    }
}

// The library stops at a NUL byte and ignores what follows; a stored text with anything after its
// value is damaged, so it is refused.
TEST(JsonReader, ANulByteIsNoEndOfText) {
    EXPECT_THROW(parseJson(std::string("[1]\0[2]", 7)), FormatError);
    EXPECT_THROW(parseJson(std::string("12\0"
                                       "34",
                                       5)),
                 FormatError);
}

// Copying or writing a value recurses per level, so nesting is capped when reading: the cap is
// far above any document of ours, and a hostile depth is refused instead of overflowing later.
TEST(JsonReader, NestingIsCappedAt512Levels) {
    const auto nested = [](std::size_t depth, const std::string& open, const std::string& close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) text += open;
        text += "1";
        for (std::size_t i = 0; i < depth; ++i) text += close;
        return text;
    };
    const Json j = parseJson(nested(256, "{\"a\":[", "]}"));  // 512 levels: objects and arrays
    EXPECT_TRUE(j.is_object());
    const Json copy = j;  // a copy recurses: fine at this depth
    EXPECT_EQ(copy, j);
    EXPECT_TRUE(parseJson(nested(512, "[", "]")).is_array());
    EXPECT_THROW(parseJson(nested(513, "[", "]")), FormatError);
    EXPECT_THROW(parseJson(nested(200000, "{\"a\":", "}")), FormatError);
    EXPECT_THROW(parseJson(std::string(200000, '[')), FormatError);
}

}  // namespace

// Objects with many keys are read through an index: the same first places and last values for
// repeated keys as a short object.
TEST(JsonReader, ManyKeysWithRepeatsReadLikeTheLibrary) {
    std::mt19937 rnd(11);
    for (int round = 0; round < 5; ++round) {
        std::string text = "{";
        for (int i = 0; i < 600; ++i) {
            if (i > 0) text += ',';
            text += "\"k" + std::to_string(rnd() % 400) + "\":" + std::to_string(i);
        }
        text += ",\"nested\":{";
        for (int i = 0; i < 100; ++i) text += (i > 0 ? ",\"" : "\"") + std::to_string(i % 70) + "\":[" + std::to_string(i) + "]";
        text += "}}";
        expectSameReading(text);
    }
}
