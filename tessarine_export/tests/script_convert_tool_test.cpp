#include "screenplay/fountain_codec.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Converted {
    int exitCode = -1;
    QString err;
};

Converted convert(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TESSARINE_SCRIPT_CONVERT), args);
    Converted c;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return c;
    }
    c.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    c.err = QString::fromUtf8(p.readAllStandardError());
    return c;
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray get(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(ScriptConvertTool, ConvertsThroughEveryFormat) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    put(path("in.fdx"),
        "<FinalDraft><Content><Paragraph Type=\"Scene Heading\"><Text>INT. A</Text></Paragraph>"
        "<Paragraph Type=\"Character\"><Text>MARA</Text></Paragraph>"
        "<Paragraph Type=\"Dialogue\"><Text>Hi.</Text></Paragraph>"
        "<Paragraph Type=\"General\"><Text>odd</Text></Paragraph>"
        "<Paragraph Type=\"Song\"><Text>la la</Text></Paragraph></Content></FinalDraft>");
    const Converted toFdx = convert({path("in.fdx"), path("out.fdx")});
    EXPECT_EQ(toFdx.exitCode, 0) << toFdx.err.toStdString();
    EXPECT_TRUE(toFdx.err.contains(u"1 paragraphs of other Final Draft types read as action"_s))
        << toFdx.err.toStdString();
    EXPECT_TRUE(toFdx.err.contains(u"song/lyric formatting cannot be represented losslessly"_s))
        << toFdx.err.toStdString();
    EXPECT_TRUE(toFdx.err.contains(u"5 elements, 1 pages"_s)) << toFdx.err.toStdString();

    // Final Draft to Word to Markdown to Fountain keeps the speech.
    for (const auto& [from, to] : {std::pair{"in.fdx", "a.docx"}, {"a.docx", "b.md"}, {"b.md", "c.fountain"}}) {
        const Converted c = convert({path(from), path(to), u"--title"_s, u"Pilot"_s});
        EXPECT_EQ(c.exitCode, 0) << from << " -> " << to << ": " << c.err.toStdString();
    }
    const QString fountain = QString::fromUtf8(get(path("c.fountain")));
    const auto doc = tessarine_export::FountainCodec::decode(fountain);
    QStringList texts;
    for (const auto& b : doc.blocks()) texts << b.text();
    EXPECT_EQ(texts, (QStringList{u"INT. A"_s, u"MARA"_s, u"Hi."_s, u"odd"_s, u"la la"_s})) << fountain.toStdString();
    EXPECT_TRUE(fountain.startsWith(u"Title: Pilot\n"_s));
}

TEST(ScriptConvertTool, ExitCodes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    put(path("bad.fdx"), "<FinalDraft><Content>");
    put(path("bad.docx"), "not a zip");
    put(path("ok.md"), "# INT. A\n");
    struct Case {
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{}, 2, "usage"},
        {{path("ok.md")}, 2, "usage"},
        {{path("ok.md"), path("out.txt")}, 2, "unknown script format"},
        {{path("ok.md"), path("out.fdx"), u"--title"_s}, 2, "--title needs a value"},
        {{path("missing.fountain"), path("out.fdx")}, 1, "missing.fountain"},
        {{path("bad.fdx"), path("out.md")}, 1, "bad.fdx: "},
        {{path("bad.docx"), path("out.md")}, 1, "bad.docx: "},
        {{path("ok.md"), path("out.fdx")}, 0, "1 elements, 1 pages"},
    };
    for (const auto& c : cases) {
        const Converted r = convert(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("out.md")));
}
