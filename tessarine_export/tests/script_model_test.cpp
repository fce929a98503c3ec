#include "screenplay/screenplay_title_page.h"
#include "screenplay/script_document.h"
#include "screenplay/script_profile.h"

#include <gtest/gtest.h>

using namespace tessarine_export;
using namespace Qt::Literals::StringLiterals;
using T = ScriptElementType;
using json = nlohmann::ordered_json;

namespace {

ScriptMetadata meta(std::initializer_list<std::pair<const char*, json>> entries) {
    json object = json::object();
    for (const auto& [k, v] : entries) object[k] = v;
    return makeScriptMetadata(std::move(object));
}

}  // namespace

TEST(ScriptBlock, CopyWithoutChangesIsEqualAndSharesMetadata) {
    const ScriptBlock block(u"a"_s, T::action, u"Rain."_s, meta({{"synopsis", "wet"}}));
    const ScriptBlock copy = block.copyWith();
    EXPECT_EQ(copy, block);
    EXPECT_EQ(copy.metadataPtr().get(), block.metadataPtr().get());
    EXPECT_EQ(copy.hash(), block.hash());
}

TEST(ScriptBlock, CopyWithReplacesOnlyGivenFields) {
    const ScriptBlock block(u"a"_s, T::action, u"Rain."_s, meta({{"status", "draft"}}));
    const ScriptBlock retyped = block.copyWith({.type = T::shot});
    EXPECT_EQ(retyped.id(), u"a"_s);
    EXPECT_EQ(retyped.type(), T::shot);
    EXPECT_EQ(retyped.text(), u"Rain."_s);
    EXPECT_EQ(retyped.metadataPtr().get(), block.metadataPtr().get());
    const ScriptBlock moved = block.copyWith({.id = u"b"_s, .text = u"Snow."_s});
    EXPECT_EQ(moved.id(), u"b"_s);
    EXPECT_EQ(moved.text(), u"Snow."_s);
    EXPECT_EQ(block.text(), u"Rain."_s);  // the original is untouched
}

TEST(ScriptBlock, NewElementsShareTheEmptyMap) {
    const ScriptBlock a(u"a"_s, T::action, u""_s);
    const ScriptBlock b(u"b"_s, T::dialogue, u""_s);
    EXPECT_TRUE(a.metadata().is_object());
    EXPECT_TRUE(a.metadata().empty());
    EXPECT_EQ(a.metadataPtr().get(), b.metadataPtr().get());
}

TEST(ScriptBlock, EqualityTable) {
    const ScriptBlock base(u"a"_s, T::action, u"x"_s, meta({{"a", 1}, {"b", "two"}}));
    struct Case {
        const char* name;
        ScriptBlock other;
        bool equal;
    } cases[] = {
        {"same fields", ScriptBlock(u"a"_s, T::action, u"x"_s, meta({{"a", 1}, {"b", "two"}})), true},
        {"members in other order", ScriptBlock(u"a"_s, T::action, u"x"_s, meta({{"b", "two"}, {"a", 1}})), true},
        {"other id", ScriptBlock(u"b"_s, T::action, u"x"_s, meta({{"a", 1}, {"b", "two"}})), false},
        {"other type", ScriptBlock(u"a"_s, T::shot, u"x"_s, meta({{"a", 1}, {"b", "two"}})), false},
        {"other text", ScriptBlock(u"a"_s, T::action, u"X"_s, meta({{"a", 1}, {"b", "two"}})), false},
        {"extra null member", ScriptBlock(u"a"_s, T::action, u"x"_s, meta({{"a", 1}, {"b", "two"}, {"c", nullptr}})),
         false},
        {"other value", ScriptBlock(u"a"_s, T::action, u"x"_s, meta({{"a", 2}, {"b", "two"}})), false},
        {"no metadata", ScriptBlock(u"a"_s, T::action, u"x"_s), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base == c.other, c.equal) << c.name;
        if (c.equal) {
            EXPECT_EQ(base.hash(), c.other.hash()) << c.name;
        }
    }
}

TEST(ScriptBlock, NestedObjectsCompareWithoutOrder) {
    const auto a = meta({{"n", json{{"x", 1}, {"y", json::array({1, 2})}}}});
    const auto b = meta({{"n", json{{"y", json::array({1, 2})}, {"x", 1}}}});
    const auto c = meta({{"n", json{{"y", json::array({2, 1})}, {"x", 1}}}});
    EXPECT_TRUE(metadataEquals(*a, *b));
    EXPECT_EQ(metadataHash(*a), metadataHash(*b));
    EXPECT_FALSE(metadataEquals(*a, *c));  // list order counts
}

TEST(ScriptBlock, TextFormNamesIdTypeAndText) {
    EXPECT_EQ(ScriptBlock(u"a1"_s, T::sceneHeading, u"INT. HOUSE"_s).toString(),
              u"ScriptBlock(a1, sceneHeading, \"INT. HOUSE\")"_s);
    EXPECT_EQ(ScriptDocument(ScriptFormatProfile::stage, {ScriptBlock(u"a"_s, T::act, u"I"_s)}).toString(),
              u"ScriptDocument(stage, 1 blocks)"_s);
}

TEST(ScriptDocument, EqualityTable) {
    const ScriptBlock a(u"a"_s, T::sceneHeading, u"INT. A"_s);
    const ScriptBlock b(u"b"_s, T::action, u"Rain."_s);
    const ScriptDocument doc(ScriptFormatProfile::screen, {a, b});
    EXPECT_EQ(doc, ScriptDocument(ScriptFormatProfile::screen, {ScriptBlock(u"a"_s, T::sceneHeading, u"INT. A"_s), b}));
    EXPECT_EQ(doc.hash(), ScriptDocument(ScriptFormatProfile::screen, {a, b}).hash());
    EXPECT_NE(doc, ScriptDocument(ScriptFormatProfile::stage, {a, b}));
    EXPECT_NE(doc, ScriptDocument(ScriptFormatProfile::screen, {b, a}));
    EXPECT_NE(doc, ScriptDocument(ScriptFormatProfile::screen, {a}));
    const ScriptDocument swapped = doc.copyWithBlocks({b});
    EXPECT_EQ(swapped.profile(), ScriptFormatProfile::screen);
    EXPECT_EQ(swapped.blocks().size(), 1);
}

TEST(ScriptElementType, NamesRoundTripInDeclarationOrder) {
    const char16_t* names[] = {u"sceneHeading",  u"action",     u"character",      u"dialogue",
                               u"parenthetical", u"transition", u"shot",           u"centeredText",
                               u"act",           u"scene",      u"stageDirection", u"songLyric"};
    for (int i = 0; i < kScriptElementTypeCount; ++i) {
        const auto type = static_cast<T>(i);
        EXPECT_EQ(scriptElementTypeName(type), QString::fromUtf16(names[i]));
        EXPECT_EQ(scriptElementTypeFromName(QString::fromUtf16(names[i])), type);
    }
    EXPECT_FALSE(scriptElementTypeFromName(u"Action").has_value());
    EXPECT_EQ(scriptFormatProfileFromName(u"stage"), ScriptFormatProfile::stage);
    EXPECT_FALSE(scriptFormatProfileFromName(u"radio").has_value());
}

TEST(ScriptProfileRules, CyclesOfBothProfiles) {
    const auto& screen = ScriptProfileRules::forProfile(ScriptFormatProfile::screen);
    const auto& stage = ScriptProfileRules::forProfile(ScriptFormatProfile::stage);
    struct Case {
        const ScriptProfileRules* rules;
        bool forward;
        T from;
        T to;
    } cases[] = {
        {&screen, true, T::character, T::parenthetical},
        {&screen, true, T::parenthetical, T::dialogue},
        {&screen, true, T::dialogue, T::transition},
        {&screen, true, T::centeredText, T::sceneHeading},
        {&screen, false, T::sceneHeading, T::centeredText},
        {&screen, true, T::act, T::sceneHeading},
        {&screen, false, T::act, T::centeredText},
        {&stage, true, T::transition, T::act},
        {&stage, false, T::act, T::transition},
        {&stage, true, T::action, T::act},
        {&stage, false, T::shot, T::transition},
        {&stage, true, T::dialogue, T::stageDirection},
    };
    for (const auto& c : cases) {
        const T got = c.forward ? c.rules->nextElement(c.from) : c.rules->previousElement(c.from);
        EXPECT_EQ(got, c.to) << scriptFormatProfileName(c.rules->profile()).toStdString() << " "
                             << scriptElementTypeName(c.from).toStdString();
    }
    // Walking the whole cycle returns to the start in both directions.
    for (const auto* rules : {&screen, &stage}) {
        T t = rules->cycle().front();
        for (std::size_t i = 0; i < rules->cycle().size(); ++i) t = rules->nextElement(t);
        EXPECT_EQ(t, rules->cycle().front());
        for (std::size_t i = 0; i < rules->cycle().size(); ++i) t = rules->previousElement(t);
        EXPECT_EQ(t, rules->cycle().front());
    }
}

TEST(ScriptProfileRules, NextAfterIsTheSameInBothProfiles) {
    for (auto profile : {ScriptFormatProfile::screen, ScriptFormatProfile::stage}) {
        const auto& rules = ScriptProfileRules::forProfile(profile);
        EXPECT_EQ(rules.nextAfter(T::character), T::dialogue);
        EXPECT_EQ(rules.nextAfter(T::dialogue), T::action);
        EXPECT_EQ(rules.nextAfter(T::sceneHeading), T::action);
        EXPECT_EQ(rules.nextAfter(T::songLyric), T::action);
    }
}

TEST(ScriptProfileRules, LayoutsAndSharedInstances) {
    const auto& screen = ScriptProfileRules::forProfile(ScriptFormatProfile::screen);
    EXPECT_EQ(&screen, &ScriptProfileRules::forProfile(ScriptFormatProfile::screen));
    EXPECT_EQ(screen.layoutFor(T::transition), (ScriptElementLayout{4.5, ScriptTextAlign::right, true}));
    const auto& stage = ScriptProfileRules::forProfile(ScriptFormatProfile::stage);
    EXPECT_EQ(stage.layoutFor(T::transition), (ScriptElementLayout{0.0, ScriptTextAlign::right, true}));
    EXPECT_EQ(stage.layoutFor(T::act), (ScriptElementLayout{0.0, ScriptTextAlign::center, true}));
    EXPECT_FALSE(stage.layoutFor(T::action).has_value());
    EXPECT_FALSE(screen.layoutFor(T::songLyric).has_value());
    EXPECT_EQ(stage.displayLayoutFor(T::action), ScriptElementLayout{});
    // The cycle holds exactly the types with a layout.
    for (const auto* rules : {&screen, &stage}) {
        EXPECT_EQ(rules->cycle().size(), rules->layouts().size());
        for (T t : rules->cycle()) EXPECT_TRUE(rules->hasLayout(t));
    }
    EXPECT_EQ(screen.layoutFor(T::parenthetical)->toString(), u"ScriptElementLayout(1.5in, left, upper: false)"_s);
}

TEST(ScreenplayTitlePage, FromJsonTable) {
    struct Case {
        const char* name;
        std::optional<QString> text;
        ScreenplayTitlePageData expected;
    } cases[] = {
        {"absent", std::nullopt, {}},
        {"empty text", u""_s, {}},
        {"array", u"[\"title\"]"_s, {}},
        {"not json", u"{title"_s, {}},
        {"number member discards all", u"{\"title\":\"T\",\"credit\":3}"_s, {}},
        {"sixth key ignored", u"{\"title\":\"T\",\"pages\":3}"_s, {.title = u"T"_s}},
        {"null member is absent", u"{\"title\":null,\"contact\":\"lab\"}"_s, {.contact = u"lab"_s}},
        {"spaces kept", u"{\"revisionLabel\":\"  Blue  \"}"_s, {.revisionLabel = u"  Blue  "_s}},
        {"any order",
         u"{\"draftDate\":\"May\",\"title\":\"Pilot\",\"credit\":\"by Ana\"}"_s,
         {.title = u"Pilot"_s, .credit = u"by Ana"_s, .draftDate = u"May"_s}},
        {"non-ascii", u"{\"title\":\"Ève \\u00e9\"}"_s, {.title = u"Ève é"_s}},
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenplayTitlePageData::fromJson(c.text), c.expected) << c.name;
}

TEST(ScreenplayTitlePage, ToJsonTrimsOrdersAndDropsBlanks) {
    const ScreenplayTitlePageData page{.title = u" Pilot "_s,
                                       .credit = u"   "_s,
                                       .contact = std::nullopt,
                                       .draftDate = u"May 2\uFEFF"_s,
                                       .revisionLabel = u"Blue"_s};
    EXPECT_EQ(page.toJson().dump(), R"({"title":"Pilot","draftDate":"May 2","revisionLabel":"Blue"})");
    EXPECT_EQ(page.toStoredText(), u"{\"title\":\"Pilot\",\"draftDate\":\"May 2\",\"revisionLabel\":\"Blue\"}"_s);
    const ScreenplayTitlePageData blank{.title = u" "_s, .credit = u""_s};
    EXPECT_TRUE(blank.toJson().empty());
    EXPECT_FALSE(blank.toStoredText().has_value());
    const ScreenplayTitlePageData revisionOnly{.revisionLabel = u"Pink"_s};
    EXPECT_EQ(revisionOnly.toStoredText(), u"{\"revisionLabel\":\"Pink\"}"_s);
    // What is written reads back as the trimmed value.
    const auto back = ScreenplayTitlePageData::fromJson(page.toStoredText());
    EXPECT_EQ(back.title, u"Pilot"_s);
    EXPECT_FALSE(back.credit.has_value());
    EXPECT_TRUE(ScreenplayTitlePageData::empty().toJson().empty());
}
