/*
 * Checks how ScrivenerParser turns a Scrivener project into chapters, scenes, research and front
 * matter, which inputs give no project and which throw ReadError. The helpers build the parts as
 * bytes: nested item() calls make the binder, scrivx() wraps it as the project file, and data()
 * gives the path where an item's UUID leads to its content or synopsis. The tests pack these parts
 * into a zip for parse(), or write them under a temporary folder for parseDirectory(). The UUID in
 * the binder and in the data path must match, as that is what joins a scene to its text.
 */
#include "features/import/readers/scrivener_parser.h"

#include "common/read_error.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tessarine_studio;
using tessarine_export::ReadError;

namespace {

QStringList scrivStrings(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) out << QString::fromUtf8(t);
    return out;
}

// A and B are in upper case and C is in lower case, so both spellings are read. Binder and data
// path use the same constant, so no test here relies on folding the case.
const QByteArray uuidA = "A1B2C3D4-0000-4000-8000-00000000000A";
const QByteArray uuidB = "A1B2C3D4-0000-4000-8000-00000000000B";
const QByteArray uuidC = "a1b2c3d4-0000-4000-8000-00000000000c";

// Title and children go in as raw XML, so the caller has to escape any & or < in a title.
QByteArray item(const QByteArray& type, const QByteArray& uuid, const QByteArray& title,
                const QByteArray& children = {}) {
    QByteArray out = "<BinderItem UUID=\"" + uuid + "\" Type=\"" + type + "\"><Title>" + title + "</Title>";
    // Null and empty differ: the default {} is null and writes no Children element, while "" is
    // empty but not null and writes an empty one, as for the folders titled Empty.
    if (!children.isNull()) out += "<Children>" + children + "</Children>";
    return out + "</BinderItem>";
}

QByteArray scrivx(const QByteArray& binder) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ScrivenerProject Version=\"2.0\"><Binder>" + binder +
           "</Binder></ScrivenerProject>";
}

QByteArray rtfOf(const QByteArray& text) { return "{\\rtf1\\ansi\\uc0 " + text + "}"; }

// Relative, with no leading slash, so it serves for an entry at the zip's root, for one below
// "Novel.scriv/" and for a file in a project folder.
QByteArray data(const QByteArray& uuid, const QByteArray& file) { return "Files/Data/" + uuid + "/" + file; }

QStringList titles(const QList<ScrivenerScene>& scenes) {
    QStringList out;
    for (const auto& s : scenes) out << s.title;
    return out;
}

// Returns void because ASSERT_TRUE needs that; a failed open leaves this helper but not the
// calling test. WriteOnly truncates, so a second call with the same path replaces the file. The
// bytes reach the disk when f is destroyed on return.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An empty result means that no ReadError was thrown, so a check for part of the message fails
// when the folder is accepted.
QString errorOfDirectory(const QString& path) {
    try {
        ScrivenerParser::parseDirectory(path);
    } catch (const ReadError& e) {
        return e.message();
    }
    return {};
}

}  // namespace

TEST(ScrivenerParser, BinderToChaptersLooseTextsFirst) {
    const QByteArray binder =
        item("DraftFolder", "D", "Draft",
             item("Folder", "F1", "Part A",
                  item("Text", uuidA, "a1", item("Text", uuidB, "a1 child")) +
                      item("Folder", "F9", "nested", item("Text", uuidC, "deep"))) +
                 item("Text", uuidC, "loose") + item("Folder", "F2", "Empty", "") +
                 item("Folder", "F3", "Part B",
                      item("Text", uuidB, "b1") + item("Image", uuidA, "pic", item("Text", uuidA, "under image")))) +
        item("ResearchFolder", "R", "Research", item("Text", uuidA, "notes") + item("PDF", uuidB, "paper")) +
        item("Folder", "FM", "  Front MATTER ", item("Text", uuidA, "Dedication") + item("Text", uuidB, "dedication")) +
        item("Folder", "FM2", "Frontmatter", item("Text", uuidA, "ignored"));
    const QByteArray zip = zip_fixture::build({
        {"Novel.scriv/Novel.scrivx", scrivx(binder)},
        {"Novel.scriv/" + data(uuidA, "content.rtf"), rtfOf("one  two\\par three")},
        {"Novel.scriv/" + data(uuidA, "synopsis.txt"), "  The synopsis.\n"},
        {"Novel.scriv/" + data(uuidB, "synopsis.txt"), " \n \n"},
        {"Novel.scriv/" + data(uuidC, "content.rtf"), rtfOf("\\b Loose\\b0  text")},
    });
    const auto project = ScrivenerParser::parse(zip);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->title, QStringLiteral("Novel.scriv/Novel"));
    // The draft has four children: two folders with texts, an empty folder that gives no chapter,
    // and a loose text. The loose text gets a chapter of its own, placed first although it stands
    // after Part A in the binder.
    ASSERT_EQ(project->chapters.size(), 3);
    EXPECT_EQ(project->chapters[0].title, QStringLiteral("Chapter 1"));
    EXPECT_EQ(titles(project->chapters[0].scenes), scrivStrings({"loose"}));
    EXPECT_EQ(project->chapters[1].title, QStringLiteral("Part A"));
    // Depth is flattened in binder order: a text's child follows its parent, and a text in a
    // nested folder joins the outer folder's chapter.
    EXPECT_EQ(titles(project->chapters[1].scenes), scrivStrings({"a1", "a1 child", "deep"}));
    // Neither the image nor the text below it becomes a scene.
    EXPECT_EQ(titles(project->chapters[2].scenes), scrivStrings({"b1"}));
    EXPECT_EQ(titles(project->research), scrivStrings({"notes"}));
    // The folder is recognised despite its outer spaces and capitals. Of two titles that differ
    // only in case the first stays.
    EXPECT_EQ(titles(project->frontMatter), scrivStrings({"Dedication"}));
    EXPECT_EQ(project->totalScenes(), 5);

    const ScrivenerScene& a1 = project->chapters[1].scenes[0];
    EXPECT_EQ(a1.plainText(), QStringLiteral("one  two\nthree"));
    EXPECT_EQ(a1.wordCount(), 3);
    // "one", two spaces and "two" make 8 and "three" makes 5; the line break is not counted.
    EXPECT_EQ(a1.charCount(), 13);
    EXPECT_EQ(a1.synopsis, QStringLiteral("The synopsis."));
    const ScrivenerScene& child = project->chapters[1].scenes[1];
    // uuidB has no content.rtf, yet the item stays a scene, with a Delta that holds just a line
    // break.
    EXPECT_EQ(child.deltaJson, QStringLiteral(R"([{"insert":"\n"}])"));
    EXPECT_EQ(child.wordCount(), 0);
    EXPECT_EQ(child.charCount(), 0);
    // A synopsis of nothing but white space counts as none, not as an empty one.
    EXPECT_FALSE(child.synopsis);
    // The first space after \b0 ends the control word and the second is text, hence the leading
    // space in " text".
    EXPECT_EQ(project->chapters[0].scenes[0].deltaJson,
              QStringLiteral(R"([{"insert":"Loose","attributes":{"bold":true}},{"insert":" text"},{"insert":"\n"}])"));
    // a1 has 3 words, its child 0, deep and loose 2 each from the same uuidC file, and b1 0: 7 in
    // all, without research or front matter.
    EXPECT_EQ(project->totalWords(), 3 + 0 + 2 + 2 + 0);
}

TEST(ScrivenerParser, ChoosesTheShallowestScrivxFirstOnATie) {
    const QByteArray one = scrivx(item("DraftFolder", "D", "Draft", item("Text", uuidA, "root project")));
    const QByteArray two = scrivx(item("DraftFolder", "D", "Draft", item("Text", uuidA, "nested project")));
    const QByteArray three = scrivx(item("DraftFolder", "D", "Draft", item("Text", uuidA, "second at root")));
    // The deepest project file is listed first, so depth has to outweigh order. Root.SCRIVX also
    // checks that the suffix is matched in capitals.
    const auto project = ScrivenerParser::parse(zip_fixture::build({{"deep/x/Other.scrivx", two},
                                                                    {"Root.SCRIVX", one},
                                                                    {"Second.scrivx", three},
                                                                    {data(uuidA, "content.rtf"), rtfOf("root text")}}),
                                                QStringLiteral("Given"));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->title, QStringLiteral("Given"));
    EXPECT_EQ(project->chapters[0].scenes[0].title, QStringLiteral("root project"));
    EXPECT_EQ(project->chapters[0].scenes[0].plainText(), QStringLiteral("root text"));
}

TEST(ScrivenerParser, NothingToImportGivesNone) {
    // Research and front matter without a draft text make no project. Broken XML gives none as
    // well, not a ReadError, which would fail the test.
    const std::vector<QByteArray> projects = {
        scrivx(item("DraftFolder", "D", "Draft", item("Folder", "F", "Empty", ""))),
        scrivx(item("ResearchFolder", "R", "Research", item("Text", uuidA, "n")) +
               item("Folder", "FM", "Front Matter", item("Text", uuidA, "p"))),
        "<ScrivenerProject/>",
        "<not xml",
    };
    for (const QByteArray& p : projects)
        EXPECT_FALSE(ScrivenerParser::parse(zip_fixture::build({{"P.scrivx", p}}))) << p.toStdString();
    EXPECT_FALSE(ScrivenerParser::parse(zip_fixture::build({{"readme.txt", "x"}})));
    EXPECT_FALSE(ScrivenerParser::parseDirectory(QStringLiteral("/nonexistent/For Sure.scriv")));
}

TEST(ScrivenerParser, TitleFromPath) {
    EXPECT_EQ(ScrivenerParser::titleFromPath(QStringLiteral("My Novel.scriv")), QStringLiteral("My Novel"));
    EXPECT_EQ(ScrivenerParser::titleFromPath(QStringLiteral("book.ZIP")), QStringLiteral("book"));
    EXPECT_EQ(ScrivenerParser::titleFromPath(QStringLiteral(" .scrivx")), QStringLiteral("Untitled"));
}

TEST(ScrivenerParser, FolderProjectReadsRelativeToTheFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("My Novel.scriv"));
    writeFile(root + QStringLiteral("/My Novel.scrivx"),
              scrivx(item("DraftFolder", "D", "Draft", item("Text", uuidA, "Opening"))));
    writeFile(root + u'/' + QString::fromLatin1(data(uuidA, "content.rtf")), rtfOf("It begins."));
    const auto project = ScrivenerParser::parseDirectory(root);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->title, QStringLiteral("My Novel"));
    EXPECT_EQ(project->chapters[0].scenes[0].plainText(), QStringLiteral("It begins."));
    // The files are the same but the title is not, so it comes from the path passed in and not
    // from the project file's name.
    EXPECT_EQ(ScrivenerParser::parseDirectory(root + u'/')->title, QStringLiteral("Untitled"));

    // FF and FE never occur in UTF-8. A project without a binder would otherwise give none, so the
    // encoding fault has to be found before that outcome.
    writeFile(root + QStringLiteral("/My Novel.scrivx"), "<ScrivenerProject>\xff\xfe</ScrivenerProject>");
    EXPECT_TRUE(errorOfDirectory(root).contains(u"not valid UTF-8"));
}

TEST(ScrivenerParser, HostileProjectsGiveTheirError) {
    // A UUID that climbs out of the data folder.
    const QByteArray climbing = scrivx(item("DraftFolder", "D", "Draft", item("Text", "../../..", "Evil")));
    try {
        ScrivenerParser::parse(zip_fixture::build({{"P.scrivx", climbing}}));
        ADD_FAILURE() << "accepted";
    } catch (const ReadError& e) {
        EXPECT_TRUE(e.message().contains(u"\"../../..\"")) << e.message().toStdString();
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("outside/secret.rtf")), "{\\rtf1 OUTSIDE-SECRET}");
    const QString folder = dir.filePath(QStringLiteral("Evil.scriv"));
    // From Evil.scriv/Files/Data, three steps up lead to the directory that holds Evil.scriv, one
    // level outside the project.
    writeFile(folder + QStringLiteral("/Evil.scrivx"), climbing);
    EXPECT_TRUE(errorOfDirectory(folder).contains(u"\"../../..\""));

    // A content.rtf that links out of the project folder.
    writeFile(folder + QStringLiteral("/Evil.scrivx"),
              scrivx(item("DraftFolder", "D", "Draft", item("Text", uuidA, "Linked"))));
    // uuidA is well formed, so the error expected here has to come from where the link leads, not
    // from the UUID. mkpath() runs first because link() makes no folders.
    const QString dataDir = folder + u'/' + QString::fromLatin1("Files/Data/" + uuidA);
    ASSERT_TRUE(QDir().mkpath(dataDir));
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("outside/secret.rtf")), dataDir + QStringLiteral("/content.rtf")));
    const QString error = errorOfDirectory(folder);
    EXPECT_TRUE(error.contains(u"leads out of the project folder")) << error.toStdString();
    EXPECT_FALSE(error.contains(u"OUTSIDE-SECRET"));

    // A DOCTYPE in the project file, and an RTF error, end the read.
    EXPECT_THROW(
        ScrivenerParser::parse(zip_fixture::build({{"P.scrivx", "<!DOCTYPE x [<!ENTITY e \"e\">]><x>&e;</x>"}})),
        ReadError);
    EXPECT_THROW(ScrivenerParser::parse(zip_fixture::build(
                     {{"P.scrivx", scrivx(item("DraftFolder", "D", "Draft", item("Text", uuidA, "x")))},
                      {data(uuidA, "content.rtf"), "{\\rtf1 \\u99999999 }"}})),
                 ReadError);
}

TEST(ScrivenerParser, ZipReadInflatesOnlyWhatTheBinderReaches) {
    // An image bomb beside the project is never inflated.
    const QByteArray zip =
        zip_fixture::build({{"P.scrivx", scrivx(item("DraftFolder", "D", "Draft", item("Text", uuidA, "x")))},
                            {data(uuidB, "picture.png"), QByteArray(16 << 20, '\0')},
                            {data(uuidA, "content.rtf"), rtfOf("fine")}});
    const auto project = ScrivenerParser::parse(zip);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->chapters[0].scenes[0].plainText(), QStringLiteral("fine"));
    // The same bomb where the binder reaches it ends the read.
    const QByteArray reached =
        zip_fixture::build({{"P.scrivx", scrivx(item("DraftFolder", "D", "Draft", item("Text", uuidA, "x")))},
                            {data(uuidA, "content.rtf"), QByteArray(16 << 20, ' ')}});
    EXPECT_THROW(ScrivenerParser::parse(reached), ReadError);
}
