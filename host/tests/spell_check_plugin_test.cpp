/*
 * Tests the spell-check channel at two levels. The fixture's tests send calls through a method
 * channel to a real Enchant dictionary, covering word boundaries, offsets, suggestions and the
 * personal word list. The remaining tests use a fake engine, or an engine of their own, for what a
 * real dictionary cannot show reliably: which words reach the engine, where the suggestion list is
 * cut, and what callers see when the dictionary or the plug-in is absent.
 */
#include "spell_check_plugin.h"

#include "fake_spell_engine.h"
#include "core/platform/platform_services.h"
#include "spell_check_engine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantHash>
#include <QVariantMap>

#include <utility>
#include <vector>

using namespace tessarine_host;
using tessarine_studio::MethodCall;
using tessarine_studio::MethodChannel;
using tessarine_studio::MethodChannelRegistry;
using tessarine_studio::MethodResult;
using tessarine_studio::PlatformServiceRegistry;

namespace {

using Ranges = std::vector<std::pair<qlonglong, qlonglong>>;

QVariantMap textArgs(const QString& text) { return {{QStringLiteral("text"), text}}; }

QVariantMap wordArgs(const QString& word) { return {{QStringLiteral("word"), word}}; }

// Turns the channel's answer into pairs that compare easily, and checks its form on the way:
// exactly two entries per map, both of type LongLong. A missing key would otherwise read as 0 and
// could pass for a real offset.
Ranges toRanges(const QVariant& answer) {
    Ranges ranges;
    for (const QVariant& item : answer.toList()) {
        const QVariantMap range = item.toMap();
        EXPECT_EQ(range.size(), 2);
        EXPECT_EQ(range.value(QStringLiteral("start")).typeId(), QMetaType::LongLong);
        EXPECT_EQ(range.value(QStringLiteral("length")).typeId(), QMetaType::LongLong);
        ranges.emplace_back(range.value(QStringLiteral("start")).toLongLong(),
                            range.value(QStringLiteral("length")).toLongLong());
    }
    return ranges;
}

// The channel served by a real Enchant dictionary whose personal word list lives in a
// temporary directory, never in the author's.
class EnchantChannelTest : public ::testing::Test {
protected:
    // Each step relies on the one before: the directory must exist before the engine takes its
    // word list from it, and the engine needs a dictionary or opening the channel would return
    // null.
    void SetUp() override {
        ASSERT_TRUE(configDir.isValid());
        engine = makeEngine();
        ASSERT_TRUE(engine->isAvailable()) << "the en_US dictionary (hunspell-en-us) is missing";
        plugin = openSpellCheckChannel(registry, engine);
        ASSERT_NE(plugin, nullptr);
    }

    // The tag is given explicitly so that the system locale has no say in which dictionary is
    // opened.
    std::shared_ptr<EnchantSpellEngine> makeEngine() const {
        return std::make_shared<EnchantSpellEngine>(EnchantOptions{QStringLiteral("en_US"), configDir.path()});
    }

    MethodResult call(const QString& method, const QVariant& arguments = {}) {
        return channel.invokeMethodSync(method, arguments);
    }

    // Also checks the variant type, because toList() on an unsuitable value would give an empty
    // list that looks like a text without mistakes.
    Ranges check(const QString& text) {
        const MethodResult result = call(QStringLiteral("check"), textArgs(text));
        EXPECT_TRUE(result.isSuccess()) << result.toString().toStdString();
        EXPECT_EQ(result.value().typeId(), QMetaType::QVariantList);
        return toRanges(result.value());
    }

    // Members are destroyed in reverse order, and this order depends on that: the service registry
    // goes before the channels it refers to, and the temporary directory goes last, after the
    // engine that uses it.
    QTemporaryDir configDir;
    MethodChannelRegistry channels;
    PlatformServiceRegistry registry{channels};
    MethodChannel channel{SpellCheckPlugin::channelName(), channels};
    std::shared_ptr<EnchantSpellEngine> engine;
    // Not owned here; the service registry keeps the object alive.
    SpellCheckPlugin* plugin = nullptr;
};

TEST_F(EnchantChannelTest, CheckAnswersRangesInUtf16CodeUnits) {
    struct Case {
        const char* name;
        QString text;
        Ranges expected;
    };
    const Case cases[] = {
        {"empty text", QString(), {}},
        {"no misspellings", QStringLiteral("The quick brown fox jumps over the lazy dog."), {}},
        {"one word", QStringLiteral("teh"), {{0, 3}}},
        {"two in a row", QStringLiteral("teh wrod"), {{0, 3}, {4, 4}}},
        {"after an emoji", QStringLiteral("\U0001F600teh"), {{2, 3}}},
        {"emoji between words", QStringLiteral("teh \U0001F600 wrod"), {{0, 3}, {7, 4}}},
        {"combining mark inside the word", QStringLiteral("qe\u0301zx teh"), {{0, 5}, {6, 3}}},
        {"combining mark before the word", QStringLiteral("e\u0301 teh"), {{0, 2}, {3, 3}}},
        {"apostrophes", QStringLiteral("don't and don\u2019t wnot"), {{16, 4}}},
        {"numbers are not words", QStringLiteral("3rd A320 1984 teh"), {{14, 3}}},
        {"hyphenated", QStringLiteral("well-known tehs"), {{11, 4}}},
        {"lines and an embed", QStringLiteral("Hello\nwrold\n\uFFFC teh\n"), {{6, 5}, {14, 3}}},
        {"punctuation around", QStringLiteral("\"teh,\" (wrod)."), {{1, 3}, {8, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check(c.text), c.expected);
    }
}

TEST_F(EnchantChannelTest, RangesOfALongTextAreOrderedAndApart) {
    // One copy is 47 code units long with "teh" at 17 and "wrod" at 35, so the second "teh" starts
    // at 64. Each emoji takes two units; counting characters instead would drift by one more place
    // per copy.
    QString text;
    for (int i = 0; i < 200; ++i) text += QStringLiteral("The writer wrote teh chapter \U0001F4DA in wrod order. ");
    const Ranges ranges = check(text);
    // Two flagged words in each of 200 copies. The test stops here on a mismatch.
    ASSERT_EQ(ranges.size(), 400u);
    for (std::size_t i = 1; i < ranges.size(); ++i)
        EXPECT_GE(ranges[i].first, ranges[i - 1].first + ranges[i - 1].second);
    for (const auto& [start, length] : ranges) {
        // Cutting the word back out of the text proves that the offsets still fit at the far end.
        const QString word = text.mid(start, length);
        EXPECT_TRUE(word == QStringLiteral("teh") || word == QStringLiteral("wrod")) << word.toStdString();
    }
}

TEST_F(EnchantChannelTest, SuggestionsAreAtMostFiveInTheCheckersOrder) {
    // Enchant offers more than five corrections for "teh"; the channel keeps the first five.
    const QStringList all = engine->suggest(QStringLiteral("teh"));
    // With five or fewer corrections the comparison below would pass even if nothing were cut.
    ASSERT_GT(all.size(), 5);

    const MethodResult result = call(QStringLiteral("suggestions"), wordArgs(QStringLiteral("teh")));
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value().typeId(), QMetaType::QStringList);
    // Comparing with the engine's own list checks the order as well as the number.
    EXPECT_EQ(result.value().toStringList(), all.mid(0, 5));
    EXPECT_EQ(result.value().toStringList().value(0), QStringLiteral("the"));

    struct Case {
        const char* name;
        QString word;
    };
    // The empty word is answered by the engine without asking Enchant. A correct word may still
    // get corrections, so the loop tests only the upper limit.
    const Case cases[] = {
        {"nothing close", QStringLiteral("qxzqxzqxzqxz")},
        {"empty word", QString()},
        {"correct word", QStringLiteral("hello")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MethodResult answer = call(QStringLiteral("suggestions"), wordArgs(c.word));
        ASSERT_TRUE(answer.isSuccess());
        EXPECT_LE(answer.value().toStringList().size(), 5);
    }
    EXPECT_TRUE(
        call(QStringLiteral("suggestions"), wordArgs(QStringLiteral("qxzqxzqxzqxz"))).value().toStringList().isEmpty());
}

TEST_F(EnchantChannelTest, LearnedWordsStayAcrossRunsIgnoredWordsOnlyForThisOne) {
    const QString learned = QStringLiteral("Zorblaxian");
    const QString ignored = QStringLiteral("quuxlefrump");
    const QString text = learned + QLatin1Char(' ') + ignored;
    // Besides fixing the starting point, this check stores a "wrong" verdict for both words. The
    // later check can come out empty only if learning and ignoring discard those stored verdicts.
    EXPECT_EQ(check(text), (Ranges{{0, 10}, {11, 11}}));

    struct Case {
        const char* method;
        QString word;
    };
    for (const Case& c : {Case{"learnWord", learned}, Case{"ignoreWord", ignored}}) {
        SCOPED_TRACE(c.method);
        const MethodResult result = call(QString::fromLatin1(c.method), wordArgs(c.word));
        ASSERT_TRUE(result.isSuccess()) << result.toString().toStdString();
        // Success carries no value for these two calls.
        EXPECT_FALSE(result.value().isValid());
    }
    EXPECT_EQ(check(text), Ranges{});

    // The learned word is in the personal word list of the injected directory only.
    QFile personal(QDir(configDir.path()).filePath(QStringLiteral("en_US.dic")));
    // Enchant names the personal list after the dictionary tag, and the file must exist by now
    // because a word has been learned.
    ASSERT_TRUE(personal.open(QIODevice::ReadOnly));
    const QString stored = QString::fromUtf8(personal.readAll());
    EXPECT_TRUE(stored.contains(learned));
    EXPECT_FALSE(stored.contains(ignored));

    // The next run knows the learned word and flags the ignored one again.
    EnchantSpellEngine nextRun(EnchantOptions{QStringLiteral("en_US"), configDir.path()});
    // A second engine has its own broker, dictionary and verdict memory, so it stands for a new
    // process. What it shares with the first is the directory.
    ASSERT_TRUE(nextRun.isAvailable());
    EXPECT_TRUE(nextRun.isCorrect(learned));
    EXPECT_FALSE(nextRun.isCorrect(ignored));
}

TEST_F(EnchantChannelTest, WordSpanningLinesIsNotLearned) {
    // Stored as is, it would put two words into the one-word-per-line personal list.
    const MethodResult result = call(QStringLiteral("learnWord"), wordArgs(QStringLiteral("blorptic\nfrumious")));
    // The engine refuses the word with a logged warning and returns nothing, so the caller still
    // sees success.
    EXPECT_TRUE(result.isSuccess());
    // Both halves are still flagged, which shows that neither was accepted even for this session.
    EXPECT_EQ(check(QStringLiteral("blorptic frumious")), (Ranges{{0, 8}, {9, 8}}));
    QFile personal(QDir(configDir.path()).filePath(QStringLiteral("en_US.dic")));
    // The file may be absent, since nothing was learned; that is a valid outcome too.
    if (personal.open(QIODevice::ReadOnly)) {
        const QByteArray stored = personal.readAll();
        EXPECT_FALSE(stored.contains("blorptic")) << stored.toStdString();
        EXPECT_FALSE(stored.contains("frumious")) << stored.toStdString();
    }
}

TEST_F(EnchantChannelTest, MissingOrWrongArgumentsAnswerInvalidArgs) {
    struct Case {
        const char* method;
        QVariant arguments;
        const char* message;
    };
    // The cases cover absent arguments, a missing key, the right key with a value of another type,
    // and containers that are not maps. The number 42 is refused although QVariant could convert
    // it to text.
    const Case cases[] = {
        {"check", QVariant(), "text required"},
        {"check", QVariantMap(), "text required"},
        {"check", QVariantMap{{QStringLiteral("text"), 42}}, "text required"},
        {"check", QVariantMap{{QStringLiteral("word"), QStringLiteral("teh")}}, "text required"},
        {"check", QVariantList{QStringLiteral("teh")}, "text required"},
        {"check", QVariant(QStringLiteral("teh")), "text required"},
        {"suggestions", QVariant(), "word required"},
        {"suggestions", QVariantMap{{QStringLiteral("word"), 7}}, "word required"},
        {"learnWord", QVariantList{QStringLiteral("word")}, "word required"},
        {"learnWord", QVariantMap{{QStringLiteral("text"), QStringLiteral("teh")}}, "word required"},
        {"ignoreWord", QVariantMap{{QStringLiteral("word"), QVariant()}}, "word required"},
        {"ignoreWord", QVariantMap{{QStringLiteral("word"), QStringList{QStringLiteral("a")}}}, "word required"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Method names repeat in the table, so the index tells which case failed.
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << c.method);
        const MethodResult result = call(QString::fromLatin1(c.method), c.arguments);
        ASSERT_TRUE(result.isError());
        EXPECT_EQ(result.errorCode(), QStringLiteral("INVALID_ARGS"));
        EXPECT_EQ(result.errorMessage(), QString::fromLatin1(c.message));
        EXPECT_FALSE(result.errorDetails().isValid());
    }
}

TEST_F(EnchantChannelTest, AHashWithTextKeysIsAMapToo) {
    // QVariantHash is a different variant type from QVariantMap, and the plug-in reads it through
    // a branch of its own.
    const QVariantHash arguments{{QStringLiteral("text"), QStringLiteral("teh")}};
    EXPECT_EQ(toRanges(call(QStringLiteral("check"), arguments).value()), (Ranges{{0, 3}}));
}

TEST_F(EnchantChannelTest, IsAvailableAnswersTrueWhateverItGets) {
    // The answer is given before the arguments are looked at, so even a bare number or a list does
    // no harm.
    for (const QVariant& arguments :
         {QVariant(), QVariant(3), QVariant(QVariantList{}), QVariant(textArgs(QString()))}) {
        const MethodResult result = call(QStringLiteral("isAvailable"), arguments);
        ASSERT_TRUE(result.isSuccess());
        EXPECT_EQ(result.value(), QVariant(true));
    }
}

TEST_F(EnchantChannelTest, OtherMethodNamesAreNotImplemented) {
    // Names must match exactly, including case and spaces. "suggest" is the engine's method, while
    // the channel's name for it is "suggestions". The argument is a valid text, so only the name
    // can cause the refusal.
    for (const char* method : {"Check", "ISAVAILABLE", "learnword", "suggest", "", "check "}) {
        SCOPED_TRACE(method);
        EXPECT_TRUE(call(QString::fromLatin1(method), textArgs(QStringLiteral("teh"))).isNotImplemented());
    }
}

TEST(SpellCheckPlugin, EmptyTextOrTextWithoutWordsDoesNotConsultTheChecker) {
    auto engine = std::make_shared<test_support::FakeSpellEngine>();
    SpellCheckPlugin plugin(engine);
    // The second text has separators, punctuation, digits, an emoji and an embed but no letter, so
    // the plug-in's filter must drop every segment.
    for (const QString& text : {QString(), QStringLiteral(" \n\t.,;!? 123 \U0001F600 \uFFFC")}) {
        const MethodResult result = plugin.handle({QStringLiteral("check"), textArgs(text)});
        ASSERT_TRUE(result.isSuccess());
        EXPECT_TRUE(result.value().toList().isEmpty());
    }
    // An empty answer alone would not be enough, because the fake flags nothing; its record shows
    // that it was not asked.
    EXPECT_TRUE(engine->checked.isEmpty());
}

TEST(SpellCheckPlugin, SuggestionsCutToTheFirstFive) {
    struct Case {
        QStringList guesses;
        QStringList expected;
    };
    const QStringList eight = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                               QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h")};
    // None, fewer than the limit, exactly the limit, and more. The first three must come back
    // unchanged, without padding.
    const Case cases[] = {
        {{}, {}},
        {eight.mid(0, 3), eight.mid(0, 3)},
        {eight.mid(0, 5), eight.mid(0, 5)},
        {eight, eight.mid(0, 5)},
    };
    for (const auto& c : cases) {
        auto engine = std::make_shared<test_support::FakeSpellEngine>();
        engine->guesses = c.guesses;
        SpellCheckPlugin plugin(engine);
        const MethodResult result = plugin.handle({QStringLiteral("suggestions"), wordArgs(QStringLiteral("x"))});
        ASSERT_TRUE(result.isSuccess());
        EXPECT_EQ(result.value().toStringList(), c.expected);
    }
}

TEST(SpellCheckPlugin, WordsArePassedAsSent) {
    auto engine = std::make_shared<test_support::FakeSpellEngine>();
    SpellCheckPlugin plugin(engine);
    // The blanks and the typographic apostrophe would reveal any trimming or rewriting on the way
    // to the engine.
    const QString word = QStringLiteral(" Teh\u2019s ");
    plugin.handle({QStringLiteral("learnWord"), wordArgs(word)});
    plugin.handle({QStringLiteral("ignoreWord"), wordArgs(word)});
    EXPECT_EQ(engine->learned, QStringList{word});
    EXPECT_EQ(engine->ignored, QStringList{word});
}

TEST(SpellCheckPlugin, WithoutADictionaryTheChannelHasNoHandler) {
    QTemporaryDir configDir;
    ASSERT_TRUE(configDir.isValid());
    // No dictionary is installed for this tag: the machine has no checker for it.
    auto engine = std::make_shared<EnchantSpellEngine>(EnchantOptions{QStringLiteral("zz_ZZ"), configDir.path()});
    EXPECT_FALSE(engine->isAvailable());
    // Without a dictionary every word counts as correct, so a text is not flagged from end to end.
    EXPECT_TRUE(engine->isCorrect(QStringLiteral("teh")));
    EXPECT_TRUE(engine->suggest(QStringLiteral("teh")).isEmpty());

    MethodChannelRegistry channels;
    PlatformServiceRegistry registry(channels);
    EXPECT_EQ(openSpellCheckChannel(registry, engine), nullptr);
    // The key is present although no plug-in was published, because the registrar is requested
    // before the engine is examined.
    EXPECT_TRUE(registry.contains(SpellCheckPlugin::pluginKey()));

    // The caller's probe sees a missing handler and turns to its own dictionary.
    MethodChannel channel(SpellCheckPlugin::channelName(), channels);
    // A missing handler is a different answer from "not implemented", which a handler gives for
    // names it does not know.
    EXPECT_TRUE(channel.invokeMethodSync(QStringLiteral("isAvailable")).isMissingHandler());
    EXPECT_TRUE(channel.invokeMethodSync(QStringLiteral("check"), textArgs(QStringLiteral("teh"))).isMissingHandler());
}

TEST(SpellCheckPlugin, InjectedConfigDirDoesNotLeakIntoTheEnvironment) {
    const QByteArray before = qgetenv("ENCHANT_CONFIG_DIR");
    // Kept apart from the value because qgetenv() gives an empty array for an unset variable,
    // which compares equal to one set to nothing.
    const bool wasSet = qEnvironmentVariableIsSet("ENCHANT_CONFIG_DIR");
    QTemporaryDir configDir;
    EnchantSpellEngine engine(EnchantOptions{QStringLiteral("en_US"), configDir.path()});
    // The engine is still alive here, so the variable was restored when its constructor ended, not
    // when the engine is destroyed.
    EXPECT_EQ(qEnvironmentVariableIsSet("ENCHANT_CONFIG_DIR"), wasSet);
    EXPECT_EQ(qgetenv("ENCHANT_CONFIG_DIR"), before);
}

TEST(SpellCheckPlugin, ChannelStopsAnsweringWhenThePluginIsGone) {
    MethodChannelRegistry channels;
    // Held by pointer so that it can be destroyed before the channels, as may happen at the end of
    // a run.
    auto registry = std::make_unique<PlatformServiceRegistry>(channels);
    auto engine = std::make_shared<test_support::FakeSpellEngine>();
    engine->misspelled = {QStringLiteral("teh")};
    ASSERT_NE(openSpellCheckChannel(*registry, engine), nullptr);

    MethodChannel channel(SpellCheckPlugin::channelName(), channels);
    // "a" fills unit 0 and the space unit 1, so "teh" starts at 2. This shows that the channel
    // worked before the plug-in went away.
    EXPECT_EQ(toRanges(channel.invokeMethodSync(QStringLiteral("check"), textArgs(QStringLiteral("a teh"))).value()),
              (Ranges{{2, 3}}));
    // This releases the plug-in but leaves its handler installed. The handler's weak pointer no
    // longer locks, so the answer becomes "not implemented" rather than a missing handler.
    registry.reset();
    EXPECT_TRUE(channel.invokeMethodSync(QStringLiteral("check"), textArgs(QStringLiteral("teh"))).isNotImplemented());
}

}  // namespace
