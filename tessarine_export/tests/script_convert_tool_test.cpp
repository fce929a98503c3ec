#include "screenplay/fountain_codec.h"

#include <QFile>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Converted {
    int exitCode = -1;
    QString err;
};

Converted convert(const QStringList& args) {
    QProcess p;
    // Hostile inputs must end well inside these: 60 s of processor time and 2 GiB of address space.
    p.setChildProcessModifier([] {
        const rlimit cpu{60, 60};
        setrlimit(RLIMIT_CPU, &cpu);
        const rlimit memory{2ull << 30, 2ull << 30};
        setrlimit(RLIMIT_AS, &memory);
    });
    p.start(QStringLiteral(TESSARINE_SCRIPT_CONVERT), args);
    Converted c;
    if (!p.waitForFinished(120000)) {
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

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// The PDF comes from the same paginator as the page count: same pages, with (MORE) and
// (CONT'D) where a speech breaks, after a title page.
TEST(ScriptConvertTool, WritesPdfThroughThePaginator) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString scripts = QStringLiteral(SCRIPT_TEST_DATA);
    struct Case {
        const char* file;
        int pages;  // title page included
        QStringList texts;
    } cases[] = {
        {"short.fountain", 2, {u"GULL ROCK"_s, u"Ana Ferreira"_s, u"INT. KITCHEN - DAY"_s, u"Since noon."_s}},
        {"long_dialogue.fountain", 3, {u"(MORE)"_s, u"MARA (CONT'D)"_s, u"JO"_s}},
    };
    for (const auto& c : cases) {
        const QString out = dir.filePath(QString::fromLatin1(c.file) + u".pdf"_s);
        const Converted r = convert({scripts + u'/' + QString::fromLatin1(c.file), out});
        ASSERT_EQ(r.exitCode, 0) << c.file << ": " << r.err.toStdString();
        const QString info = run(u"pdfinfo"_s, {out});
        EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+"_s + QString::number(c.pages) + u"\\n"_s)))
            << c.file << "\n" << info.toStdString();
        const QString text = run(u"pdftotext"_s, {u"-layout"_s, out, u"-"_s});
        for (const QString& t : c.texts) EXPECT_TRUE(text.contains(t)) << c.file << ": " << t.toStdString();
    }
}

// Through the tool, a script settles after the first pass: Fountain -> FDX -> FDX -> Fountain
// and Fountain -> DOCX -> Fountain give the same file as the first Fountain written.
TEST(ScriptConvertTool, RoundTripsSettleAfterTheFirstPass) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const QString& name) { return dir.filePath(name); };
    put(path(u"in.fountain"_s),
        "Title: Gull Rock\nAuthor: Ana\n\nINT. LAB - DAY\n\nThe *door* **slams**.\n\nMARA\n(low)\nHi.\n\n"
        "BRICK\nLeft.\n\nSTEEL ^\nRight.\n\n> FADE OUT.\n");
    const auto step = [&](const QString& from, const QString& to) {
        const Converted c = convert({path(from), path(to)});
        EXPECT_EQ(c.exitCode, 0) << from.toStdString() << " -> " << to.toStdString() << ": " << c.err.toStdString();
    };
    step(u"in.fountain"_s, u"first.fountain"_s);
    step(u"first.fountain"_s, u"a.fdx"_s);
    step(u"a.fdx"_s, u"b.fdx"_s);
    step(u"b.fdx"_s, u"from_fdx.fountain"_s);
    EXPECT_EQ(get(path(u"a.fdx"_s)), get(path(u"b.fdx"_s)));
    EXPECT_EQ(QString::fromUtf8(get(path(u"from_fdx.fountain"_s))), QString::fromUtf8(get(path(u"first.fountain"_s))));
    step(u"first.fountain"_s, u"a.docx"_s);
    step(u"a.docx"_s, u"from_docx.fountain"_s);
    step(u"from_docx.fountain"_s, u"b.docx"_s);
    step(u"b.docx"_s, u"again.fountain"_s);
    // Word keeps no ids: the DOCX pass settles from its own first read.
    EXPECT_EQ(QString::fromUtf8(get(path(u"again.fountain"_s))), QString::fromUtf8(get(path(u"from_docx.fountain"_s))));
    const auto first = tessarine_export::FountainCodec::decodeWithTitlePage(QString::fromUtf8(get(path(u"first.fountain"_s))));
    const auto docx = tessarine_export::FountainCodec::decodeWithTitlePage(QString::fromUtf8(get(path(u"from_docx.fountain"_s))));
    EXPECT_EQ(docx.titlePage, first.titlePage);
    ASSERT_EQ(docx.document.blocks().size(), first.document.blocks().size());
    for (qsizetype i = 0; i < first.document.blocks().size(); ++i) {
        const auto& a = first.document.blocks()[i];
        const auto& b = docx.document.blocks()[i];
        EXPECT_EQ(b.text(), a.text()) << i;
        // Word has no dual dialogue or centred/transition distinction beyond its styles.
        if (a.type() != tessarine_export::ScriptElementType::centeredText) {
            EXPECT_EQ(b.type(), a.type()) << i;
        }
    }
    // Emphasis travels as Word's run properties, not as marks in the text.
    EXPECT_FALSE(get(path(u"a.docx"_s)).contains("**"));
}

// Hostile inputs end within the limits with a result or a clear message.
TEST(ScriptConvertTool, HostileInputsEndPromptly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const QString& name) { return dir.filePath(name); };
    const QByteArray words = QByteArray("rain ").repeated(700'000);  // 3.5 MB on one line
    put(path(u"line.fountain"_s), words);
    put(path(u"text.fdx"_s), "<FinalDraft><Content><Paragraph Type=\"Dialogue\"><Text>" + words +
                                 "</Text></Paragraph></Content></FinalDraft>");
    for (const QString& in : {u"line.fountain"_s, u"text.fdx"_s}) {
        const Converted r = convert({path(in), path(in + u".md"_s)});
        EXPECT_EQ(r.exitCode, 0) << in.toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(u"1 elements"_s)) << r.err.toStdString();
    }
    // A pipe is refused at once instead of waiting for a writer.
    ASSERT_EQ(mkfifo(path(u"pipe.fountain"_s).toLocal8Bit().constData(), 0600), 0);
    const Converted fifo = convert({path(u"pipe.fountain"_s), path(u"out.fdx"_s)});
    EXPECT_EQ(fifo.exitCode, 1);
    EXPECT_TRUE(fifo.err.contains(u"not a regular file"_s)) << fifo.err.toStdString();
    // A sparse file past the size limit is refused before it is read.
    {
        QFile big(path(u"huge.fountain"_s));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64(3) << 30));
    }
    const Converted huge = convert({path(u"huge.fountain"_s), path(u"out.fdx"_s)});
    EXPECT_EQ(huge.exitCode, 1);
    EXPECT_TRUE(huge.err.contains(u"larger than"_s)) << huge.err.toStdString();
}
