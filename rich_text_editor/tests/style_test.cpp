// Attributes, the registry and styles.
#include "document/style.h"

#include <gmock/gmock.h>

using namespace rich_text_editor;

namespace {

// Builds a style from JSON text to keep the cases short. The text must be valid JSON; null and an
// empty object both stand for a style without attributes.
Style style(const char* json) { return Style::fromJson(Json::parse(json)); }

// Positions are part of the contract, because they decide the order in which a style lists its
// attributes. A key added anywhere but at the end shifts the ones behind it and shows up here.
TEST(Attribute, RegistryHasItsKeysInOrder) {
    const auto& registry = Attribute::registry();
    ASSERT_EQ(registry.size(), 28u);
    EXPECT_EQ(registry[0].key(), "bold");
    EXPECT_EQ(registry[1].key(), "script");
    EXPECT_TRUE(registry[1].value().is_null());
    EXPECT_EQ(registry[12].key(), "highlight");
    // The scope is checked as well as the key, since this one counts as a block attribute and not
    // as inline formatting.
    EXPECT_EQ(registry[12].scope(), AttributeScope::Block);
    EXPECT_EQ(registry[25].key(), "token");
    EXPECT_EQ(registry[25].value(), "");
    EXPECT_EQ(registry[27].key(), "video");
    EXPECT_EQ(Attribute::inlineKeys().size(), 13u);
}

TEST(Attribute, FromKeyValue) {
    auto script = Attribute::fromKeyValue("script", "super");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->scope(), AttributeScope::Inline);
    EXPECT_EQ(script->value(), "super");
    EXPECT_EQ(Attribute::getRegistryOrder(*script), 1);
    EXPECT_FALSE(Attribute::fromKeyValue("footnote", "x"));
    // An unregistered key gets the registry's size as its position, one past the last valid index
    // 27, so it sorts behind all known keys.
    EXPECT_EQ(Attribute::getRegistryOrder("footnote"), 28);
    EXPECT_EQ(toString(AttributeScope::Inline), "AttributeScope.inline");
    EXPECT_EQ(Attribute::bold().toString(), "Attribute{key: bold, scope: AttributeScope.inline, value: true}");
}

TEST(Attribute, IndentLevels) {
    EXPECT_EQ(Attribute::getIndentLevel(2), *Attribute::fromKeyValue("indent", 2));
    const Attribute none = Attribute::getIndentLevel(std::nullopt);
    EXPECT_EQ(none.key(), "indent");
    EXPECT_TRUE(none.value().is_null());
    // Levels are passed through as given; 7 is not reduced to a smaller maximum.
    EXPECT_EQ(Attribute::getIndentLevel(7).value(), 7);
}

// Unlike fromKeyValue, which refuses "footnote", loading a style keeps it and marks it with the
// Ignore scope, so foreign attributes survive a round trip. A null value also stays as an entry:
// the header counts as present.
TEST(Style, JsonKeepsUnknownKeysAndOrder) {
    const Style s = style(R"({"footnote":"x","bold":true,"header":null})");
    ASSERT_TRUE(s.attribute("footnote"));
    EXPECT_EQ(s.attribute("footnote")->scope(), AttributeScope::Ignore);
    EXPECT_TRUE(s.containsKey("header"));
    EXPECT_EQ(dumpJson(s.toJson()), R"({"footnote":"x","bold":true,"header":null})");
    // JSON null and the empty style convert into each other, so an operation without attributes
    // needs no special case.
    EXPECT_TRUE(Style::fromJson(Json()).isEmpty());
    EXPECT_TRUE(Style().toJson().is_null());
}

// values() sorts by registry position, while toJson() keeps the order of arrival. The header comes
// first in the input, yet bold is listed before it, and the unregistered footnote goes last.
TEST(Style, ValuesAreInRegistryOrder) {
    std::vector<std::string> keys;
    for (const auto& a : style(R"({"header":1,"bold":true,"footnote":"n","list":"bullet"})").values())
        keys.push_back(a.key());
    EXPECT_THAT(keys, ::testing::ElementsAre("bold", "header", "list", "footnote"));
}

// In a merge a null removes the key, and a null for a key that is absent adds nothing, which is
// why the last case ends as an empty style. A replaced value keeps its place and new keys follow
// behind: bold stays ahead of color.
TEST(Style, MergingAndRemoving) {
    struct Case {
        const char* base;
        const char* other;
        const char* merged;
    } cases[] = {
        {R"({"bold":true,"italic":true})", R"({"bold":null})", R"({"italic":true})"},
        {R"({"bold":true})", R"({"color":"#FF000000","bold":true})", R"({"bold":true,"color":"#FF000000"})"},
        {R"({"size":"large"})", R"({"size":"huge"})", R"({"size":"huge"})"},
        {R"({})", R"({"link":null})", R"(null)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other);
        EXPECT_EQ(dumpJson(style(c.base).mergeAll(style(c.other)).toJson()), c.merged);
    }
    // Removal goes by key alone: the attribute passed in has the value 9, the stored one has 1,
    // and it is removed all the same.
    EXPECT_EQ(dumpJson(style(R"({"a":1,"b":2})").removeAll({Attribute("a", AttributeScope::Ignore, 9)}).toJson()),
              R"({"b":2})");
    // put() stores a null instead of treating it as a removal, which sets it apart from
    // mergeAll(). That lets a style carry the request to clear a header.
    EXPECT_TRUE(Style().put(Attribute::header(nullptr)).containsKey("header"));
}

TEST(Style, BlockQueries) {
    // The null list is passed over in favour of the indent, which has a real value. A null entry
    // is returned only when no other block attribute is left, as the next query shows, and a
    // header alone gives nothing.
    auto block = style(R"({"header":1,"list":null,"indent":2})").getBlockExceptHeader();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->key(), "indent");
    block = style(R"({"list":null})").getBlockExceptHeader();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->key(), "list");
    EXPECT_TRUE(block->value().is_null());
    EXPECT_FALSE(style(R"({"header":1})").getBlockExceptHeader());
    // The plural form returns a whole style: it drops the inline bold and the header and keeps
    // every other block attribute.
    EXPECT_EQ(
        dumpJson(
            style(R"({"bold":true,"list":"bullet","header":2,"align":"center"})").getBlocksExceptHeader().toJson()),
        R"({"list":"bullet","align":"center"})");
    EXPECT_TRUE(style(R"({"bold":true,"italic":true})").isInline());
    EXPECT_TRUE(style(R"({"header":1,"list":"ordered"})").isBlock());
    // One inline attribute is enough to disqualify a style as a block style, so isBlock() demands
    // it of all entries.
    EXPECT_FALSE(style(R"({"header":1,"bold":true})").isBlock());
}

TEST(Style, EqualityIgnoresOrder) {
    EXPECT_EQ(style(R"({"bold":true,"italic":true})"), style(R"({"italic":true,"bold":true})"));
    // Equal styles must have equal hashes or lookups in hashed containers would miss them, so the
    // hash may not depend on the order of insertion either.
    EXPECT_EQ(style(R"({"bold":true,"italic":true})").hash(), style(R"({"italic":true,"bold":true})").hash());
    // The smaller style is on the left here: a comparison that only checked whether its entries
    // occur on the right would wrongly call the two equal.
    EXPECT_FALSE(style(R"({"bold":true})") == style(R"({"bold":true,"italic":true})"));
}

}  // namespace
