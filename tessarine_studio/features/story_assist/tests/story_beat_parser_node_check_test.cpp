// The beat parser against the script rules' own patterns, run by a JavaScript engine (whose
// classes are the non-Unicode ones the rules mean) over a corpus of awkward lines. Skipped when
// node is not installed.

#include "features/story_assist/story_beat_parser.h"

#include "protocol/json.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace tessarine_studio {
namespace {

using tessarine_client::Json;

// The raw string lets the backslashes reach node as written. Each line is tried as page marker,
// panel marker, note and dialogue in that order, and what is left becomes narration. Numbers pass
// through BigInt, so "007" becomes "7" and large values lose no digits; they are written as
// strings. A new page clears the panel.
constexpr const char* kRules = R"JS(
const text = require('fs').readFileSync(process.argv[1], 'utf8');
const out = [];
let page = null, panel = null;
for (const raw of text.split('\n')) {
  const line = raw.trim();
  if (!line) continue;
  let m;
  if ((m = /^\[PAGE\s+(\d+)\]$/i.exec(line))) { page = BigInt(m[1]).toString(); panel = null; continue; }
  if ((m = /^\[PANEL\s+(\d+)\]$/i.exec(line))) { panel = BigInt(m[1]).toString(); continue; }
  if ((m = /^(?:\/\/|#)\s*(.+)$/.exec(line))) {
    const note = m[1].trim();
    if (note) out.push(['illustration_note', null, note, page, panel]);
    continue;
  }
  if ((m = /^([\w\s+\-.\']+):\s*(.+)$/.exec(line))) {
    const speaker = m[1].trim(), words = m[2].trim();
    if (speaker && words) { out.push(['dialogue', speaker, words, page, panel]); continue; }
  }
  out.push(['narration', null, line, page, panel]);
}
process.stdout.write(JSON.stringify(out));
)JS";

QString corpus() {
    QString text = QString::fromUtf16(
        u"[PAGE 1]\n"
        u"\u00A0Hero:\u00A0Hello there\u00A0\n"
        u"Se\u00F1or: Hola\n"
        u"[page 007]\n"
        u"[PAGE1]\n"
        u"[PANEL\t2]\n"
        u"\tOld Sailor:\tAhoy: matey\t\r\n"
        u"// rain on the deck\n"
        u"#\u2003storm\n"
        u"//\n"
        u"Sailor, aside: psst\n"
        u"Narrator:\n"
        u"caf\u00E9: open\n"
        u"[Panel \u00A0 3]\n"
        u"Dr. O'Neil: fine\r\n"
        u"\uFEFF[PAGE 2]\uFEFF\n"
        u"\u0085Hero: Hi\n"
        u"Hero: a\rb\n"
        u"//a\u2028b\n"
        u"[PAGE \u0663]\n");
    // Random lines from the fragments the rules care about, with a fixed seed.
    const std::vector<QString> fragments{
        QStringLiteral("["),       QStringLiteral("]"),  QStringLiteral("PAGE"), QStringLiteral("page"),
        QStringLiteral("PANEL"),   QStringLiteral(" "),  QStringLiteral("\t"),   QString(QChar(0x00A0)),
        QString(QChar(0x2003)),    QString(QChar(0x3000)), QString(QChar(0xFEFF)), QString(QChar(0x0085)),
        QStringLiteral("\r"),      QString(QChar(0x2028)), QStringLiteral("0"),  QStringLiteral("7"),
        QStringLiteral("42"),      QStringLiteral(":"),  QStringLiteral("/"),    QStringLiteral("//"),
        QStringLiteral("#"),       QString(QChar(0x00F1)), QStringLiteral("A"),  QStringLiteral("b"),
        QStringLiteral("_"),       QStringLiteral("'"),  QStringLiteral("."),    QStringLiteral("-"),
        QStringLiteral("+"),       QStringLiteral(","),  QString(QChar(0x00E9)), QStringLiteral("Hero"),
        QString(QChar(0x212A)),    QString(QChar(0x017F))};
    // The generator's sequence is fixed by the C++ standard but the distributions are not, so the
    // corpus repeats with one standard library and may differ with another.
    std::mt19937 random(20261218);
    // Both bounds are included, hence the size less one.
    std::uniform_int_distribution<std::size_t> fragment(0, fragments.size() - 1);
    std::uniform_int_distribution<int> length(1, 9);
    // At most 9 fragments make a line. A marker spends 4 on the bracket, word, space and closing
    // bracket, which leaves 5 for digits: "[PAGE 4242424242]" at the longest. No random number can
    // therefore overflow 64 bits and make the parser throw.
    for (int line = 0; line < 4000; ++line) {
        const int n = length(random);
        for (int i = 0; i < n; ++i) text += fragments[fragment(random)];
        text += u'\n';
    }
    return text;
}

// Gives the parser's beats the shape the script prints: kind, speaker or null, text, page, panel.
// The numbers become strings, as the script writes them, or no pair would compare equal.
Json parsed(const QString& text) {
    // An explicit array, so that a text without beats gives [] and not null.
    Json out = Json::array();
    auto number = [](const std::optional<std::int64_t>& n) { return n ? Json(std::to_string(*n)) : Json(); };
    for (const auto& beat : StoryBeatParser::parseFreeformText(text))
        out.push_back(Json::array({beat.kind.toStdString(), beat.speaker ? Json(beat.speaker->toStdString()) : Json(),
                                   beat.text.toStdString(), number(beat.span.page), number(beat.span.panel)}));
    return out;
}

TEST(StoryBeatParserNodeCheck, GivesWhatTheRulesPatternsGive) {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    // The skip comes before any file is written or process started.
    if (node.isEmpty()) GTEST_SKIP() << "node is not installed";
    const QString text = corpus();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("corpus.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    // Closing flushes the buffered bytes, so node reads the whole corpus.
    file.close();
    QProcess process;
    // The arguments go to node as a list without a shell, so the script needs no quoting. With -e,
    // the first argument after the script is argv[1], which is where the script looks for the
    // path.
    process.start(node, {QStringLiteral("-e"), QString::fromUtf8(kRules), path});
    // False after 60 seconds, and also when the process could not be started.
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const Json expected = Json::parse(process.readAllStandardOutput().toStdString());
    const Json actual = parsed(text);
    // The sizes must agree before the loop, which uses one index for both arrays.
    ASSERT_EQ(actual.size(), expected.size());
    std::size_t dialogue = 0;
    std::size_t notes = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // Stops at the first difference, since one misread marker would change the page or panel
        // of the beats after it.
        ASSERT_EQ(actual[i], expected[i]) << "beat " << i;
        dialogue += actual[i][0] == "dialogue";
        notes += actual[i][0] == "illustration_note";
    }
    // The corpus reaches every kind.
    EXPECT_GT(dialogue, 10u);
    EXPECT_GT(notes, 10u);
}

}  // namespace
}  // namespace tessarine_studio
