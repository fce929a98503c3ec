// The manuscript report read from a model's reply: the lenient parse, the strict build from an
// object, and the escape of raw control characters inside strings, checked against Python's own
// lenient JSON reader on a generated corpus.
#include "features/tools/manuscript_report.h"

#include "protocol/errors.h"
#include "protocol/json.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <random>

using namespace tessarine_studio::manuscript_analysis;
using tessarine_client::Json;

namespace {

QStringList list(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items) out.append(QString::fromUtf8(item));
    return out;
}

// The value expected whenever a reply can't be read as a report: the text as summary, with the
// lists and sections empty.
Report summaryOnly(const QString& summary) {
    Report r;
    r.summary = summary;
    return r;
}

// Parsing cuts from the first "{" to the last "}", escapes raw control characters in strings and
// builds a report from the object. When one of these steps fails, the trimmed reply becomes the
// summary, so the user still sees what the model wrote.
TEST(ManuscriptReport, ParsesTheObjectInsideAReplyOrShowsTheReplyWhole) {
    Report full;
    full.summary = QStringLiteral("Strong start.\nWeak middle.");
    full.strengths = list({"Voice", "Pace"});
    full.concerns = list({"Length"});
    full.sections = {{QStringLiteral("Structure"), QStringLiteral("3 chapters")}};
    full.nextSteps = list({"Cut"});
    struct Case {
        const char* name;
        QString reply;
        Report expected;
    };
    // In "Use {braces} well. {...}" the cut begins at "{braces}", which is no JSON, so the valid
    // object behind it is not used and the whole reply is shown. In "[{...}]" the same cut drops
    // the array brackets and the object is read.
    const std::vector<Case> cases = {
        {"prose around the object",
         QStringLiteral("Here is my read.\n{\"summary\":\"Strong start.\nWeak middle.\",\"strengths\":[\"Voice\",\"Pace\"],"
                        "\"concerns\":[\"Length\"],\"sections\":[{\"title\":\"Structure\",\"assessment\":\"3 chapters\"}],"
                        "\"nextSteps\":[\"Cut\"]}\nGood luck!"),
         full},
        {"a brace in the prose before", QStringLiteral("Use {braces} well. {\"summary\":\"x\"}"),
         summaryOnly(QStringLiteral("Use {braces} well. {\"summary\":\"x\"}"))},
        {"raw tabs and line breaks", QStringLiteral("{\"summary\":\"a\tb\r\nc\"}"), summaryOnly(QStringLiteral("a\tb\r\nc"))},
        {"strengths as one string", QStringLiteral("  {\"summary\":\"s\",\"strengths\":\"Voice\"} "),
         summaryOnly(QStringLiteral("{\"summary\":\"s\",\"strengths\":\"Voice\"}"))},
        {"a closing brace before the opening one", QStringLiteral("} then {"), summaryOnly(QStringLiteral("} then {"))},
        {"only opening braces", QStringLiteral("{ {"), summaryOnly(QStringLiteral("{ {"))},
        {"no braces", QStringLiteral("  Just prose.  "), summaryOnly(QStringLiteral("Just prose."))},
        {"a blank reply", QStringLiteral(" \n "), Report{}},
        {"an array holding an object", QStringLiteral("[{\"summary\":\"x\"}]"), summaryOnly(QStringLiteral("x"))},
        {"null keys", QStringLiteral("{\"summary\":null,\"strengths\":null,\"sections\":null}"), Report{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Report::parse(c.reply), c.expected);
    }
    // Blank input gives a report that counts as empty, not one holding a blank summary.
    EXPECT_TRUE(Report::parse(QStringLiteral(" ")).isEmpty());
}

TEST(ManuscriptReport, ListsAndSectionsKeepWhatCanBeShown) {
    const Report r = Report::parse(QStringLiteral(
        R"({"strengths":[3, true, "  ", null, "kept ", 2.0, [1]],)"
        R"("sections":[{"assessment":"No title"}, {"title":"","assessment":"Empty title"}, {"title":"Gone","assessment":""},)"
        R"({"title":"Also gone"}, "a string", {"title":"Blank","assessment":"  "}],"other":{"ignored":true}})"));
    // Scalars and nested arrays turn into their JSON text, so 2.0 stays "2.0" and [1] becomes
    // "[1]". Null and blank items are dropped, while "kept " keeps its trailing space because
    // trimming only decides whether an item stays.
    EXPECT_EQ(r.strengths, list({"3", "true", "kept ", "2.0", "[1]"}));
    // A missing title becomes "Notes", but an empty one stays empty. A section with a missing or
    // empty assessment is dropped, as is the entry that is no object; an assessment of two spaces
    // is kept, since the test is for emptiness and not for blankness.
    EXPECT_EQ(r.sections, (std::vector<Section>{{QStringLiteral("Notes"), QStringLiteral("No title")},
                                                {QString(), QStringLiteral("Empty title")},
                                                {QStringLiteral("Blank"), QStringLiteral("  ")}}));
}

TEST(ManuscriptReport, AValueOfTheWrongKindFailsTheObjectAndTheReplyShowsWhole) {
    // A missing or null key is accepted elsewhere, but a value of another kind, down to a number
    // as a section's title, rejects the whole object. fromJson raises TypeError and parse turns
    // that into the plain-text report.
    for (const char* object : {R"({"summary":3})", R"({"concerns":{"a":1}})", R"({"nextSteps":"x"})",
                               R"({"sections":{"title":"x"}})", R"({"sections":[{"title":7,"assessment":"x"}]})",
                               R"({"sections":[{"assessment":false}]})"}) {
        SCOPED_TRACE(object);
        EXPECT_THROW(Report::fromJson(tessarine_client::parseJson(object)), tessarine_client::TypeError);
        EXPECT_EQ(Report::parse(QString::fromUtf8(object)), summaryOnly(QString::fromUtf8(object)));
    }
    // Section::fromJson accepts an object without keys; leaving out sections with no assessment is
    // the report's job, not the section's.
    EXPECT_EQ(Section::fromJson(Json::object()), (Section{QStringLiteral("Notes"), QString()}));
}

TEST(ManuscriptReport, HostileRepliesNeverFail) {
    // 100000 braces each way look like deep nesting, yet the second "{" already stands where a key
    // must be. The text has to come back whole without exhausting the stack.
    const QString deep = QString(100000, QLatin1Char('{')) + QString(100000, QLatin1Char('}'));
    EXPECT_EQ(Report::parse(deep).summary, deep);
    QString big = QStringLiteral("{\"summary\":\"");
    big += QString(20 * 1024 * 1024, QLatin1Char('a'));
    big += QStringLiteral("\n\"}");
    const Report r = Report::parse(big);
    // 20 MiB of letters plus one line break: the break is escaped to two characters for the parser
    // and decoded to one again, hence the 1.
    EXPECT_EQ(r.summary.size(), 20 * 1024 * 1024 + 1);
    // Ends in "}", so the cut succeeds and the failure comes from the parser, as the string never
    // closes.
    const QString unterminated = QStringLiteral("{\"summary\":\"never closed}");
    EXPECT_EQ(Report::parse(unterminated).summary, unterminated);
}

// The escape has to track whether it is inside a string, counting backslashes as it goes. Changing
// a line break between tokens would turn legal whitespace into a syntax error.
TEST(ManuscriptReport, TheEscapeTouchesOnlyRawControlCharactersInsideStrings) {
    struct Case {
        const char* name;
        QString in;
        QString out;
    };
    const std::vector<Case> cases = {
        {"code 1 inside a string", QStringLiteral("{\"a\":\"x\x01y\"}"), QStringLiteral("{\"a\":\"x\\u0001y\"}")},
        {"31 in lower-case hex", QString::fromUtf16(u"\"\u001f\""), QStringLiteral("\"\\u001f\"")},
        {"the short forms", QString::fromUtf16(u"\"\b\t\n\f\r\u000b\""), QStringLiteral("\"\\b\\t\\n\\f\\r\\u000b\"")},
        {"an escaped quote keeps the string open", QString::fromUtf16(u"\"a\\\"\n\""), QString::fromUtf16(u"\"a\\\"\\n\"")},
        {"an escaped backslash closes nothing", QString::fromUtf16(u"\"a\\\\\"\n\"\n\""), QString::fromUtf16(u"\"a\\\\\"\n\"\\n\"")},
        {"outside strings nothing changes", QString::fromUtf16(u"{\n\t\"k\"\u0001:\r1}"), QString::fromUtf16(u"{\n\t\"k\"\u0001:\r1}")},
        {"valid JSON passes identical", QStringLiteral("{\"a\":[1,\"\\n\\u0001\u00e9\U0001F600\"],\"b\":null}"),
         QStringLiteral("{\"a\":[1,\"\\n\\u0001\u00e9\U0001F600\"],\"b\":null}")},
        {"an unterminated string", QString::fromUtf16(u"\"abc\n"), QString::fromUtf16(u"\"abc\\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escapeJsonStringControlChars(c.in), c.out);
    }
}

// Texts made of JSON pieces, raw control characters (inside and outside strings), escapes,
// quotes and non-ASCII text; each ends with "}" and starts with "{" as a parsed reply does.
std::vector<QString> corpus() {
    // A fixed seed, with plain remainders instead of library distributions, whose results vary
    // between implementations.
    std::mt19937 random(7261);
    const QString pieces[] = {
        QStringLiteral("\"summary\":"), QStringLiteral("\"strengths\":["), QStringLiteral("]"), QStringLiteral(","),
        QStringLiteral("\"text "),      QStringLiteral("\""),              QStringLiteral("\\\""), QStringLiteral("\\\\"),
        QStringLiteral("\\n"),          QStringLiteral("\\u00e9"),         QStringLiteral("12"),   QStringLiteral("true"),
        QStringLiteral("null"),         QStringLiteral(" "),               QStringLiteral("{"),    QStringLiteral("}"),
        QStringLiteral(":"),            QString::fromUtf16(u"\u00e9\u4e2d"),          QString::fromUtf16(u"\U0001F600"), QStringLiteral("\"k\":\"v\""),
    };
    std::vector<QString> out;
    for (int i = 0; i < 600; ++i) {
        QString text = QStringLiteral("{");
        // Every third text opens a summary string here and closes it after the pieces, so control
        // characters often land inside a string and not only between tokens.
        if (i % 3 == 0) text += QStringLiteral("\"summary\":\"");
        const int n = 1 + int(random() % 14);
        for (int k = 0; k < n; ++k) {
            // One piece in four, on average, is a code from 0 to 31, the null character included.
            if (random() % 4 == 0) text += QChar(char16_t(random() % 32));  // a raw control character
            else text += pieces[random() % std::size(pieces)];
        }
        if (i % 3 == 0) text += QStringLiteral("\"");
        text += QStringLiteral("}");
        out.push_back(text);
    }
    // Well-formed ones too, so that most of the corpus decodes.
    for (int i = 0; i < 200; ++i) {
        // Each part added here is legal inside a string once control characters are escaped, so
        // these 200 texts must all decode. The value is used twice, as the summary and as a list
        // item beside the number 3.
        QString value;
        const int n = 1 + int(random() % 10);
        for (int k = 0; k < n; ++k) {
            const int pick = int(random() % 4);
            if (pick == 0) value += QChar(char16_t(random() % 32));
            else if (pick == 1) value += QStringLiteral("\\\"");
            else if (pick == 2) value += QString::fromUtf16(u"\u00fc");
            else value += QStringLiteral("word ");
        }
        out.push_back(QStringLiteral("{\"summary\":\"") + value + QStringLiteral("\",\"nextSteps\":[\"") + value +
                      QStringLiteral("\", 3]}"));
    }
    return out;
}

// Python's strict=False accepts raw control characters inside strings, which is just what the
// escape followed by the strict parser should allow. Both sides must agree on which texts fail and
// on the value of those that don't.
TEST(ManuscriptReport, ReadsAGeneratedCorpusAsPythonsLenientReaderDoes) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
    const std::vector<QString> texts = corpus();
    Json input = Json::array();
    // The texts travel as strings in one JSON array, so their own line breaks and quotes can't
    // disturb the transfer.
    for (const QString& t : texts) input.push_back(t.toStdString());
    // One line per text: its value as strict JSON, or "ERROR".
    const QString script = QStringLiteral(
        "import json, sys\n"
        "for t in json.load(sys.stdin):\n"
        "    try:\n"
        "        print(json.dumps(json.loads(t, strict=False)))\n"
        "    except ValueError:\n"
        "        print('ERROR')\n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script});
    ASSERT_TRUE(process.waitForStarted(60000));
    process.write(QByteArray::fromStdString(tessarine_client::dumpJson(input)));
    // json.load reads to the end of its input; without this close the script would keep waiting
    // until the timeout below.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // json.dumps writes line breaks inside values as escapes, so each text yields exactly one line
    // and line i answers text i.
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(texts.size()));
    int decoded = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QString escaped = escapeJsonStringControlChars(texts[i]);
        std::optional<Json> ours;
        // Only FormatError counts as a rejected text. Another exception escapes and fails the
        // test.
        try {
            ours = tessarine_client::parseJson(escaped.toStdString());
        } catch (const tessarine_client::FormatError&) {
        }
        const QByteArray& theirs = lines[qsizetype(i)];
        SCOPED_TRACE(texts[i].toStdString());
        // No decoded value can look like this, since json.dumps would put quotes around a string.
        if (theirs == "ERROR") {
            // The streamed message is evaluated only when the expectation fails, which is when
            // there is a value to dump.
            EXPECT_FALSE(ours.has_value()) << tessarine_client::dumpJson(*ours);
            continue;
        }
        ASSERT_TRUE(ours.has_value()) << theirs.toStdString();
        // Compares parsed values, as Python's spacing and escapes may differ from this library's
        // output.
        EXPECT_EQ(*ours, tessarine_client::parseJson(theirs.toStdString()));
        ++decoded;
    }
    // The 200 well-formed texts reach 200 by themselves, so passing needs at least one of the 600
    // random ones to decode too.
    EXPECT_GT(decoded, 200);
}

}  // namespace
