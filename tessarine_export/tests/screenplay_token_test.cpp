#include "screenplay/screenplay_revision_token.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <vector>

using namespace tessarine_export;
using namespace Qt::Literals::StringLiterals;

namespace {

QString sha256Token(const QByteArray& bytes) {
    return u"sha256:"_s + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Blocks whose texts cover quotes, backslashes, every control character, non-ASCII, a
// character beyond the BMP and DEL.
std::vector<ScreenplayRevisionBlock> awkwardBlocks() {
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c) controls += QChar(c);
    return {
        {u"sceneHeading"_s, u"INT. CAFÉ – NIGHT"_s, std::nullopt},
        {u"dialogue"_s, u"She said \"no\" \\ then left.\u007f"_s, u"{\"status\":\"draft\"}"_s},
        {u"action"_s, controls, u""_s},
        {u"character"_s, u"ŻANNA 🎬 \u2028 \uFEFF"_s, std::nullopt},
    };
}

}  // namespace

TEST(ScreenplayRevisionToken, EmptyListHashesTheTwoBrackets) {
    EXPECT_EQ(screenplayRevisionJson({}), u"[]"_s);
    EXPECT_EQ(screenplayRevisionToken({}), sha256Token("[]"));
}

TEST(ScreenplayRevisionToken, WritesKeysInOrderAndEscapesAsSpecified) {
    const std::vector<ScreenplayRevisionBlock> blocks = {
        {u"action"_s, u"a\"b\\c\b\t\n\f\r\u0001\u001f é"_s, std::nullopt},
        {u"dialogue"_s, u"x"_s, u"{}"_s},
    };
    EXPECT_EQ(screenplayRevisionJson(blocks),
              u"[{\"elementType\":\"action\",\"text\":\"a\\\"b\\\\c\\b\\t\\n\\f\\r\\u0001\\u001f é\","
              "\"metadataJson\":null},{\"elementType\":\"dialogue\",\"text\":\"x\",\"metadataJson\":\"{}\"}]"_s);
}

TEST(ScreenplayRevisionToken, UnpairedSurrogatesAreEscapedInLowerCase) {
    QString text;
    text += QChar(char16_t(0xd83c));  // high alone
    text += u'x';
    text += QChar(char16_t(0xdfac));  // low alone
    const std::vector<ScreenplayRevisionBlock> blocks = {{u"action"_s, text, std::nullopt}};
    const QString json = screenplayRevisionJson(blocks);
    EXPECT_TRUE(json.contains(u"\\ud83cx\\udfac"_s)) << json.toStdString();
    // Nothing unpaired is left, so the UTF-8 is exact.
    EXPECT_EQ(QString::fromUtf8(json.toUtf8()), json);
}

TEST(ScreenplayRevisionToken, MatchesPythonOnTheSameBlocks) {
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty()) GTEST_SKIP() << "python3 not found";
    const auto blocks = awkwardBlocks();
    // The blocks reach Python as ASCII-only JSON written by another library, so the comparison
    // does not depend on our own writer.
    nlohmann::json input = nlohmann::json::array();
    for (const auto& b : blocks) {
        nlohmann::json m;
        m["elementType"] = b.elementType.toStdString();
        m["text"] = b.text.toStdString();
        m["metadataJson"] = b.metadataJson ? nlohmann::json(b.metadataJson->toStdString()) : nlohmann::json();
        input.push_back(m);
    }
    QProcess process;
    process.start(python, {u"-c"_s,
                           u"import sys,json,hashlib\n"
                           "blocks=[{'elementType':b['elementType'],'text':b['text'],'metadataJson':b['metadataJson']}"
                           " for b in json.loads(sys.stdin.read())]\n"
                           "print('sha256:'+hashlib.sha256(json.dumps(blocks,separators=(',',':'),"
                           "ensure_ascii=False).encode()).hexdigest())\n"_s});
    ASSERT_TRUE(process.waitForStarted(30000));
    process.write(QByteArray::fromStdString(input.dump(-1, ' ', true)));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString expected = QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    EXPECT_EQ(screenplayRevisionToken(blocks), expected);
}
