// Our Final Draft and Word files as outside tools see them. Each check skips with a message
// when its tool is not installed.
#include "screenplay/docx_screenplay_codec.h"
#include "screenplay/fdx_codec.h"
#include "screenplay/fountain_codec.h"

#include "script_test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarine_export;
using namespace tessarine_export::testing;
using namespace Qt::Literals::StringLiterals;
using T = ScriptElementType;

namespace {

struct ToolRun {
    // The code stays at -1 unless the tool came to a normal end, so one that could not start, ran
    // out of time or crashed never passes a check for 0.
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QString& program, const QStringList& args, int deadlineMs = 60000) {
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(deadlineMs)) {
        p.kill();
        // The killed process still has to be waited for, or the QProcess would be destroyed while
        // its child is running.
        p.waitForFinished();
        r.err = u"did not finish in time"_s;
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // QProcess collects both channels while it waits, so a tool that prints a lot does not block
    // on a full pipe.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err += QString::fromUtf8(p.readAllStandardError());
    return r;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A short write counts as failure. The file is flushed and closed when f goes out of scope, so
    // a tool started after this call finds the content in place.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A script with every type, the marks XML escapes and characters XML cannot hold.
ScriptDocument awkwardScript(ScriptFormatProfile profile) {
    ScriptBlocks blocks;
    // The cast covers every type only while the enumerators run from 0 to kScriptElementTypeCount
    // - 1 without gaps.
    for (int i = 0; i < kScriptElementTypeCount; ++i) {
        const auto type = static_cast<T>(i);
        blocks.append(ScriptBlock(u"id-"_s + QString::number(i), type,
                                  scriptElementTypeName(type).toUpper() + u" & <x> \"q\" 'a' é 🎬\u0001"_s));
    }
    // An XML attribute name cannot hold a space, so xmllint would reject the file if the encoder
    // wrote "bad name" out as it stands.
    blocks.append(ScriptBlock(u"multi"_s, T::action, u"Line one\nline two"_s,
                              makeScriptMetadata({{"fdxAttributes", {{"Alignment", "Center"}, {"bad name", "x"}}}})));
    return ScriptDocument(profile, std::move(blocks));
}

// Prints one line per body paragraph, as style|text. A line break inside a paragraph becomes a
// slash, so it cannot be taken for the start of the next paragraph.
const QString kDocxPython =
    u"import docx, sys\n"
    u"d = docx.Document(sys.argv[1])\n"
    u"for p in d.paragraphs: print(p.style.name + '|' + p.text.replace('\\n', '/'))\n"
    u"print('title|' + (d.core_properties.title or ''))\n"_s;

QString pythonWithDocx() {
    // The module may be installed for one interpreter and not the other, so the system one and the
    // first on PATH are both tried. Python exits with 0 only if the import works; an empty result
    // makes the caller skip.
    for (const QString& candidate : {u"/usr/bin/python3"_s, QStandardPaths::findExecutable(u"python3"_s)}) {
        if (candidate.isEmpty() || !QFile::exists(candidate)) continue;
        if (runTool(candidate, {u"-c"_s, u"import docx"_s}).exitCode == 0) return candidate;
    }
    return {};
}

}  // namespace

TEST(ScreenplayExternal, XmllintAcceptsEveryFdxAndDocxPart) {
    const QString xmllint = QStandardPaths::findExecutable(u"xmllint"_s);
    if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QRandomGenerator rng(41200);
    QStringList files;
    int n = 0;
    for (const ScriptDocument& doc :
         {awkwardScript(ScriptFormatProfile::screen), awkwardScript(ScriptFormatProfile::stage), randomScript(rng, 8),
          ScriptDocument()}) {
        // The number goes up once per script, so the files of one script share it and no script
        // overwrites another's.
        const QString fdx = dir.filePath(u"script-%1.fdx"_s.arg(++n));
        ASSERT_TRUE(writeFile(fdx, FdxCodec::encodeWithWarnings(doc, u"A & \"B\" <C>\u0002"_s).xml.toUtf8()));
        files << fdx;
        for (const auto& [name, bytes] : DocxScreenplayCodec::packageParts(doc, u"A & B\u0003"_s)) {
            // Part names contain folders, which writeFile does not create, so slashes become
            // underscores: word/document.xml of script 1 is written as
            // part-1-word_document.xml.xml.
            const QString part = dir.filePath(u"part-%1-%2.xml"_s.arg(n).arg(QString(name).replace(u'/', u'_')));
            ASSERT_TRUE(writeFile(part, bytes));
            files << part;
        }
    }
    const ToolRun r = runTool(xmllint, QStringList{u"--noout"_s} + files);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The error output has to be empty as well, because a mere warning can leave the exit code at
    // 0.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST(ScreenplayExternal, PythonZipfileTestsTheDocx) {
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"script.docx"_s);
    ASSERT_TRUE(writeFile(path, DocxScreenplayCodec::encode(awkwardScript(ScriptFormatProfile::screen), u"Pilot"_s)));
    // This needs only the standard library, not the docx module. The -t command reads the archive
    // members back and checks them against their checksums.
    const ToolRun r = runTool(python, {u"-m"_s, u"zipfile"_s, u"-t"_s, path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"Done testing"_s)) << r.out.toStdString();
}

TEST(ScreenplayExternal, PythonDocxReadsOurStyleNames) {
    const QString python = pythonWithDocx();
    if (python.isEmpty()) GTEST_SKIP() << "python3 with the docx module (Debian python3-docx) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"script.docx"_s);
    const ScriptDocument doc(ScriptFormatProfile::screen,
                             {block(u"1"_s, T::sceneHeading, u"INT. A"_s), block(u"2"_s, T::action, u"Rain &\nsnow."_s),
                              block(u"3"_s, T::character, u"MARA"_s), block(u"4"_s, T::parenthetical, u"(beat)"_s),
                              block(u"5"_s, T::dialogue, u"Hi <there>."_s), block(u"6"_s, T::transition, u"CUT TO:"_s),
                              block(u"7"_s, T::songLyric, u"la"_s)});
    ASSERT_TRUE(writeFile(path, DocxScreenplayCodec::encode(doc, u"Pilot & Co"_s)));
    const ToolRun r = runTool(python, {u"-c"_s, kDocxPython, path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The title page paragraph comes before the script, and the title returns once more from the
    // core properties. The break in block 2 shows as a slash, and the song lyric of block 7
    // carries the Action style.
    EXPECT_EQ(r.out.toStdString(),
              "Title Page Title|Pilot & Co\nScene Heading|INT. A\nAction|Rain &/snow.\nCharacter|MARA\n"
              "Parenthetical|(beat)\nDialogue|Hi <there>.\nTransition|CUT TO:\nAction|la\ntitle|Pilot & Co\n");
}

TEST(ScreenplayExternal, OfficeKeepsTheTextInOrder) {
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (soffice.isEmpty() || pdftotext.isEmpty()) GTEST_SKIP() << "soffice or pdftotext is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QRandomGenerator rng(41201);
    const ScriptDocument doc = randomScript(rng, 4, {.multiLineAction = true, .forcedHeadings = false});
    const QString path = dir.filePath(u"script.docx"_s);
    ASSERT_TRUE(writeFile(path, DocxScreenplayCodec::encode(doc, u"Pilot"_s)));
    // A profile of its own, so no other office run on this machine is disturbed.
    const ToolRun convert = runTool(soffice,
                                    {u"-env:UserInstallation=file://"_s + dir.filePath(u"profile"_s), u"--headless"_s,
                                     u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, dir.path(), path},
                                    180000);
    ASSERT_EQ(convert.exitCode, 0) << convert.err.toStdString();
    // soffice names its result after the input, so script.docx became script.pdf in the output
    // folder. The lone dash sends the text to standard output, where runTool picks it up.
    const ToolRun text = runTool(pdftotext, {u"-raw"_s, dir.filePath(u"script.pdf"_s), u"-"_s});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // Every text of the script appears, in script order (the text as drawn, not as pdftotext would
    // rearrange columns): letters and digits compared, as white
    // space, layout and the glyphs a font lacks are the office's own.
    const auto squeeze = [](const QString& t) {
        // The decomposition splits accents and ligatures, and the pattern then drops the loose
        // marks along with spaces and punctuation: "é" becomes "e", and a ligature drawn for "fi"
        // becomes the two letters again.
        return t.normalized(QString::NormalizationForm_KD).remove(QRegularExpression(u"[^\\p{L}\\p{N}]+"_s));
    };
    const QString pdf = squeeze(text.out);
    qsizetype at = 0;
    for (const auto& b : doc.blocks()) {
        const qsizetype found = pdf.indexOf(squeeze(b.text()), at);
        ASSERT_GE(found, 0) << "missing or out of order: " << b.text().toStdString() << "\n" << text.out.toStdString();
        // The next search begins one character after the start of this match, so two blocks with
        // equal text need two different places in the PDF.
        at = found + 1;
    }
}

// Our Fountain parsed by the reference parser in node gives the same headings, cues, lines,
// parentheticals and transitions. Needs node and TESSARINE_FOUNTAIN_JS naming a folder whose
// node_modules holds fountain-js.
TEST(ScreenplayExternal, FountainJsReadsOurFountain) {
    const QString node = QStandardPaths::findExecutable(u"node"_s);
    const QString modules = QProcessEnvironment::systemEnvironment().value(u"TESSARINE_FOUNTAIN_JS"_s);
    const QString package = modules + u"/node_modules/fountain-js"_s;
    if (node.isEmpty() || modules.isEmpty() || !QFile::exists(package)) {
        GTEST_SKIP() << "needs node and TESSARINE_FOUNTAIN_JS with node_modules/fountain-js";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QRandomGenerator rng(41202);
    const ScriptDocument doc = randomScript(rng, 12, {.multiLineAction = false, .forcedHeadings = true});
    const QString path = dir.filePath(u"script.fountain"_s);
    // The file as written: the id comments stand only between element groups, so the other
    // parser, which drops them, sees every speech whole.
    ASSERT_TRUE(writeFile(path, FountainCodec::encode(doc, u"Pilot"_s).toUtf8()));
    // With -e there is no script name in argv, so the Fountain file is argv[1] and the package
    // folder argv[2]. The parser class is taken from whichever export form the package has. Other
    // kinds of token are filtered out, as the default case of the switch below does for our
    // blocks.
    const QString js =
        uR"(
const fs = require('fs');
const m = require(process.argv[2]);
const Fountain = m.Fountain || m.default || m;
const out = new Fountain().parse(fs.readFileSync(process.argv[1], 'utf8'), true);
const kinds = new Set(['scene_heading', 'character', 'dialogue', 'parenthetical', 'transition']);
console.log(JSON.stringify(out.tokens.filter(t => kinds.has(t.type)).map(t => [t.type, t.text])));
)"_s;
    const ToolRun r = runTool(node, {u"-e"_s, js, path, package});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList theirs;
    for (const auto& v : QJsonDocument::fromJson(r.out.toUtf8()).array()) {
        const QJsonArray pair = v.toArray();
        theirs << pair[0].toString() + u':' + pair[1].toString().toUpper();
    }
    QStringList ours;
    for (const auto& b : doc.blocks()) {
        switch (b.type()) {
            case T::sceneHeading:
                ours << u"scene_heading:"_s + b.text().toUpper();
                break;
            case T::character:
                ours << u"character:"_s + b.text().toUpper();
                break;
            case T::dialogue:
                // The lines of one speech are one piece of dialogue there.
                if (!ours.isEmpty() && ours.back().startsWith(u"dialogue:"_s)) {
                    // "Hi." followed by "Go." gives the single entry "dialogue:HI.\nGO.". A
                    // parenthetical between them adds an entry of its own, so the speech after it
                    // starts a new one.
                    ours.back() += u'\n' + b.text().toUpper();
                } else {
                    ours << u"dialogue:"_s + b.text().toUpper();
                }
                break;
            case T::parenthetical:
                ours << u"parenthetical:"_s + b.text().toUpper();
                break;
            case T::transition:
                // The expected text is the second line of a one-block encode, so it is the
                // transition as our encoder writes it, not the block's own text. Only the parser's
                // side is upper-cased, so that line must already be in capitals.
                ours << u"transition:"_s +
                            FountainCodec::encode(ScriptDocument(ScriptFormatProfile::screen, {b})).split(u'\n')[1];
                break;
            default:
                break;
        }
    }
    EXPECT_EQ(theirs.join(u'\n').toStdString(), ours.join(u'\n').toStdString());
}
