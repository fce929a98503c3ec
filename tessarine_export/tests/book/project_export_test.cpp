/*
 * Checks the project export from its small helpers up to whole archives: cleaning, numbering and
 * de-duplicating names, Delta to Markdown, Mermaid text for maps, boards and timelines, then the
 * paths and texts inside the ZIP. The helper tests fix exact strings, and the same rules show up
 * again in the paths the layout test expects. fixtureProject builds a fresh project per call,
 * which a test may extend before generating. Tests that open an archive do so through python3 and
 * skip without it.
 */
#include "book/planning_graph.h"
#include "book/project_export_generator.h"

#include "book_fixtures.h"
#include "book_test_support.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tessarine_export;
using namespace book_test;
using PEG = ProjectExportGenerator;

TEST(ProjectExportNamesTest, SanitizeAndUnique) {
    const std::pair<const char*, const char*> rows[] = {
        {"Chapter 1: The End...", "Chapter 1 The End"},
        {"???", "F"},
        {"a/b", "a b"},
        {"..", "F"},
        {". . .", "F"},
        {"  tab\there  ", "tab here"},
        {"back\\slash|pipe\"q\"<x>*", "back slash pipe q x"},
        {"\xE2\x80\xAE"
         "rtl",
         "\xE2\x80\xAE"
         "rtl"},
        {".hidden", ".hidden"},
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(PEG::_sanitize(in, "F"), out) << in;
    // One set is carried through the next five calls, so their order decides the numbers. Names
    // clash when they differ only by case, also beyond ASCII (É and é), since a file system that
    // ignores case would let one file replace the other. Each name keeps its own spelling.
    std::unordered_set<std::string> taken;
    EXPECT_EQ(PEG::_unique(taken, "Ideas"), "Ideas");
    EXPECT_EQ(PEG::_unique(taken, "ideas"), "ideas (2)");
    EXPECT_EQ(PEG::_unique(taken, "IDEAS"), "IDEAS (3)");
    EXPECT_EQ(PEG::_unique(taken, "\xC3\x89t\xC3\xA9"), "\xC3\x89t\xC3\xA9");
    EXPECT_EQ(PEG::_unique(taken, "\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9 (2)");
    // Two digits at least, so that 01 to 99 sort as text in number order; longer numbers are not
    // cut.
    EXPECT_EQ(PEG::_num(1), "01");
    EXPECT_EQ(PEG::_num(10), "10");
    EXPECT_EQ(PEG::_num(123), "123");
    // A bare pipe would end the table cell and a newline the row, so the pipe is escaped and the
    // line break folded into one space.
    EXPECT_EQ(PEG::_cell("a | b\n c"), "a \\| b c");
    // Three outcomes: prose is trimmed and kept, a text that opens like a list but does not parse
    // gives nothing, and a list that parses but has an attribute of the wrong type (header as the
    // string "1") comes back as its own JSON.
    EXPECT_EQ(PEG::_deltaToMarkdown(std::string("  plain text  ")), "plain text");
    EXPECT_EQ(PEG::_deltaToMarkdown(std::string("[not json")), "");
    EXPECT_EQ(PEG::_deltaToMarkdown(std::string(R"J([{"insert":"x"},{"insert":"\n","attributes":{"header":"1"}}])J")),
              R"J([{"insert":"x"},{"insert":"\n","attributes":{"header":"1"}}])J");
}

TEST(MermaidTest, MindMapsAndBoards) {
    MindMap map;
    // The trailing newline has to go, as it would end the %% comment line early. Double quotes
    // delimit a node label, so inside one they turn into single quotes, while the comment keeps
    // them.
    map.name = "My \"Map\"\n";
    EXPECT_EQ(mermaid::mindMap(map), "%% My \"Map\"\nflowchart TD\n  n0[\"My 'Map'\"]\n");
    // Unreadable content gives the same result as none: a single node bearing the map's name.
    map.content = "garbage";
    EXPECT_EQ(mermaid::mindMap(map), "%% My \"Map\"\nflowchart TD\n  n0[\"My 'Map'\"]\n");
    // Nodes are renamed n0, n1 in list order, whatever their ids; here one id is a number and one
    // a string. The entry "x" is no object and is skipped, an empty text becomes a blank label,
    // and the link to the unknown "zz" is dropped.
    map.content =
        R"J({"nodes":[{"id":1,"text":"Root"},{"id":"b","text":""},"x"],"links":[{"fromNodeId":1,"toNodeId":"b"},{"fromNodeId":"b","toNodeId":"zz"}]})J";
    EXPECT_EQ(mermaid::mindMap(map), "%% My \"Map\"\nflowchart TD\n  n0[\"Root\"]\n  n1[\" \"]\n  n0 --> n1\n");

    ResearchBoard board;
    board.name = "B";
    // Text content wins as the label, with quotes softened as in mind maps; without it a word for
    // the element's kind stands in. The blank connection label gives a plain arrow, and the
    // connection to "none" disappears.
    board.content =
        R"J({"elements":[{"id":"i","type":1},{"id":"e","type":7,"content":" "},{"id":"t","type":0,"content":"Say \"hi\""}],"connections":[{"fromId":"i","toId":"t","label":"why"},{"fromId":"t","toId":"e","label":"  "},{"fromId":"t","toId":"none"}]})J";
    EXPECT_EQ(
        mermaid::researchBoard(board),
        "%% B\nflowchart TD\n  n0[\"image\"]\n  n1[\"text\"]\n  n2[\"Say 'hi'\"]\n  n0 -->|\"why\"| n2\n  n2 --> n1\n");
}

TEST(MermaidTest, Timelines) {
    EXPECT_EQ(mermaid::numericLabel(1200.0), "1200");
    EXPECT_EQ(mermaid::numericLabel(1200.5), "1200.5");
    EXPECT_EQ(mermaid::numericLabel(-12.0), "-12");
    // Division by zero gives an infinity, which must still come out as text.
    EXPECT_EQ(mermaid::numericLabel(1.0 / 0.0), "Infinity");

    Timeline t;
    // Colons separate the fields of a Mermaid timeline line, so a colon in a name becomes a dash,
    // as do # and ;. A timeline without events still gets its title.
    t.name = "Age: one #1; two";
    EXPECT_EQ(mermaid::timeline(t), "timeline\n    title Age- one -1- two\n");
    TimelineLane lane;
    lane.name = "North";
    t.lanes = RecordList<TimelineLane>{lane};
    TimelineEvent a, b, c, d;
    a.title = "Battle: first";
    a.description = "A # note; here";
    // a is dated through date and b through startTimestamp. Both fall on 1200-03-04, ten hours
    // apart, so they share one line with a first.
    a.date = DateTime::utc(1200, 3, 4, 10);
    a.laneId = lane.id;
    b.title = "Later same day";
    b.startTimestamp = DateTime::utc(1200, 3, 4, 20);
    b.endTimestamp = DateTime::utc(1200, 3, 6);
    c.title = "Someday";
    d.title = "Stray lane";
    d.startTimestamp = DateTime::utc(1100, 1, 1);
    // This id matches no lane. The event is kept and shows the raw id, whereas events with no lane
    // id at all show Main.
    d.laneId = UuidValue::random();
    // Deliberately out of order: the output sorts d, a, b by time and puts the undated c last,
    // under Unscheduled.
    t.events = RecordList<TimelineEvent>{c, b, a, d};
    const std::string out = mermaid::timeline(t);
    EXPECT_EQ(out,
              "timeline\n    title Age- one -1- two\n"
              "    1100-01-01 : Stray lane [lane=" +
                  d.laneId->toString() +
                  "]\n"
                  "    1200-03-04 : Battle- first (A - note- here) [lane=North] : Later same day [end=1200-03-06- "
                  "lane=Main]\n"
                  "    Unscheduled : Someday [lane=Main]\n");

    Timeline n;
    n.name = "Numbers";
    // In this mode the numbers stand in for dates: the start value heads the line and the end
    // value goes into the bracketed details.
    n.coordinateMode = TimelineCoordinateMode::numeric;
    n.valuePrefix = "Year ";
    n.valueSuffix = " AE";
    TimelineEvent e;
    e.title = "E";
    e.startValue = 1200.5;
    e.endValue = 1300;
    n.events = RecordList<TimelineEvent>{e};
    EXPECT_EQ(mermaid::timeline(n),
              "timeline\n    title Numbers\n    Year1200.5 AE : E [end=Year 1300 AE- lane=Main]\n");
}

namespace {

// Builds a project full of name clashes, gaps and empty containers; the listing in the layout test
// is its exact counterpart, so a change here must be matched there.
ProjectExportInput fixtureProject() {
    ProjectExportInput in;
    in.project.name = "My/Project:";
    // Only a holder for addScene, which files the scene texts in it; they are moved to the project
    // input further down.
    BookExportInput scenes;
    Book b1, b2, b3;
    b1.title = "First";
    b1.sortOrder = 2;
    b2.title = "???";
    b2.sortOrder = 1;
    b3.title = "No drafts";
    b3.sortOrder = 3;
    Draft d1, d2, empty;
    // These two clash by case within one book, giving "first (2)". d1 is also put in the other
    // book, where it stays "First": draft names need to be unique only inside their book.
    d1.name = "First";
    d2.name = "first";
    empty.name = "Empty";
    Chapter c = chapter("Chapter 1: The End...", 1);
    // One scene of each kind: Delta, plain text and none. The last still gets its heading.
    addScene(scenes, c, para("Hello **world**"));
    addScene(scenes, c, std::string("plain text"));
    addScene(scenes, c, std::nullopt);
    d1.chapters = RecordList<Chapter>{c};
    d2.chapters = RecordList<Chapter>{chapter("Second", 1)};
    b1.drafts = RecordList<Draft>{d1, d2, empty};
    b2.drafts = RecordList<Draft>{d1};
    in.project.books = RecordList<Book>{b1, b2, b3};
    in.sceneContents = scenes.sceneContents;

    WorldNode ann, child1, child2, folder, emptyFolder;
    ann.name = "Ann";
    ann.type = WorldNodeType::character;
    ann.extraFields.emplace();
    // The pipe and the newline test the table cell escaping on a real page.
    ann.extraFields->emplace("Eye|colour", "green\nblue");
    ann.tags = std::vector<std::string>{"hero", "kin"};
    ann.notes = para("Brave.");
    // Ann has children, so she gets both a page, Ann.md, and a folder, Ann/. The children's names
    // differ only by case, hence "child (2).md".
    child1.name = "Child";
    child1.parentId = ann.id;
    child1.type = WorldNodeType::character;
    child2.name = "child";
    child2.parentId = ann.id;
    child2.type = WorldNodeType::location;
    // Neither folder has a child, and a folder writes no page of its own, so both are absent from
    // the archive.
    folder.name = "Places";
    folder.type = WorldNodeType::folder;
    emptyFolder.name = "Nothing";
    emptyFolder.type = WorldNodeType::folder;
    WorldNode lost;
    lost.name = "Lost";
    // A parent that does not exist; the expected listing has no entry for this node.
    lost.parentId = UuidValue::random();
    for (const WorldNode* n : {&ann, &child1, &child2, &folder, &emptyFolder, &lost}) in.worldNodes.push_back(*n);

    PlanningFolder sources;
    sources.name = "Sources";
    sources.category = PlanningCategory::researchBoard;
    PlanningFolder sub;
    // Folder, subfolder and board are all called Sources. Inside the outer folder the board keeps
    // the name and the subfolder becomes "Sources (2)", so boards are named before subfolders.
    sub.name = "Sources";
    sub.category = PlanningCategory::researchBoard;
    sub.parentId = sources.id;
    in.planningFolders = {sources, sub};
    ResearchBoard board;
    board.name = "Sources";
    board.folderId = sources.id;
    ResearchBoard deeper;
    deeper.name = "Deep";
    deeper.folderId = sub.id;
    in.researchBoards = {board, deeper};
    Note n1, n2, n3;
    n1.name = "Ideas";
    n2.name = "ideas";
    n3.name = "IDEAS";
    n1.content = para("An idea.");
    in.notes = {n1, n2, n3};
    Plot plot;
    plot.name = "Plot";
    PlotChapter pc;
    pc.title = "Opening";
    pc.actLabel = "Act I";
    PlotScene ps;
    ps.title = "Meet";
    ps.povCharacter = "Ann";
    // A blank field is left out, so the expected scene lists only its point of view.
    ps.goal = "  ";
    pc.scenes = RecordList<PlotScene>{ps};
    plot.chapters = RecordList<PlotChapter>{pc};
    in.plots = {plot};
    return in;
}

}  // namespace

TEST(ProjectExportTest, LayoutOfTheFixtureProject) {
    std::vector<std::string> progress;
    ProjectExportInput in = fixtureProject();
    in.onProgress = [&](const std::string& p) { progress.push_back(p); };
    const QByteArray zip = PEG::generate(in);
    EXPECT_EQ(progress, (std::vector<std::string>{"Writing books\u2026", "Writing world building\u2026",
                                                  "Writing planning\u2026"}));
    std::string error;
    const std::string listing = zipListing(zip, &error);
    // Must come before the assertion below, which would report a missing python3 as a broken
    // archive.
    if (error == "python3 absent") GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(error.empty()) << error;
    const auto entries = zipEntries(zip);
    std::vector<std::string> names;
    for (const auto& [name, _] : entries) names.push_back(name);
    // zipEntries hands back a map, so this is sorted order, not archive order: capitals precede
    // small letters, and "IDEAS (3)" comes before "Ideas".
    EXPECT_EQ(names, (std::vector<std::string>{
                         "My Project/Books/01 - Book/First/01 - Chapter 1 The End.md",
                         "My Project/Books/02 - First/First/01 - Chapter 1 The End.md",
                         "My Project/Books/02 - First/first (2)/01 - Second.md",
                         "My Project/Planning/Notes/IDEAS (3).md",
                         "My Project/Planning/Notes/Ideas.md",
                         "My Project/Planning/Notes/ideas (2).md",
                         "My Project/Planning/Plots/Plot.md",
                         "My Project/Planning/Research Boards/Sources/Sources (2)/Deep.mmd",
                         "My Project/Planning/Research Boards/Sources/Sources.mmd",
                         "My Project/World/Ann.md",
                         "My Project/World/Ann/Child.md",
                         "My Project/World/Ann/child (2).md",
                     }));
    // The heading keeps the title as written, although the path uses the cleaned form. Rules stand
    // between scenes and not after the last.
    const std::string& chapter = entries.at("My Project/Books/02 - First/First/01 - Chapter 1 The End.md");
    EXPECT_EQ(chapter,
              "# Chapter 1: The End...\n\n## Scene 1\n\nHello **world**\n\n---\n\n## Scene 2\n\nplain text\n\n"
              "---\n\n## Scene 3\n");
    EXPECT_EQ(entries.at("My Project/World/Ann.md"),
              "# Ann\n\n**Type:** character\n\nBrave.\n\n## Details\n\n| Field | Value |\n| --- | --- |\n"
              "| Eye\\|colour | green blue |\n\n**Tags:** hero, kin\n");
    EXPECT_EQ(entries.at("My Project/Planning/Plots/Plot.md"),
              "# Plot\n\n## Opening \u2014 Act I\n\n### Meet\n\n- **POV:** Ann\n");
    EXPECT_EQ(entries.at("My Project/Planning/Notes/Ideas.md"), "# Ideas\n\nAn idea.\n");

    // The diagrams, kept beside the screenshots for rendering with a Mermaid renderer by hand.
    const QString dir = QStringLiteral(TESSARINE_SCREENSHOT_DIR "/mermaid");
    QDir().mkpath(dir);
    int written = 0;
    for (const auto& [name, text] : entries) {
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".mmd") != 0) continue;
        const QString file = dir + QStringLiteral("/diagram_%1.mmd").arg(++written);
        EXPECT_TRUE(writeFile(file, QByteArray::fromStdString(text))) << file.toStdString();
    }
    // One diagram per research board; this also catches a loop that matched nothing.
    EXPECT_EQ(written, 2);
}

TEST(ProjectExportTest, EmptyProjectGetsAReadme) {
    ProjectExportInput in;
    // Nothing of this name survives cleaning, so the root folder falls back to "Project" and no
    // path can climb upwards. The README heading still shows the real name.
    in.project.name = "../..";
    const auto entries = zipEntries(PEG::generate(in));
    if (tool("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->first, "Project/README.md");
    EXPECT_EQ(entries.begin()->second, "# ../..\n\nThis project has no content to export yet.\n");
}

TEST(ProjectExportTest, RepeatedIdsAndHostileNamesStillGiveAValidArchive) {
    ProjectExportInput in = fixtureProject();
    WorldNode self;
    self.name = "Loop";
    self.type = WorldNodeType::folder;
    // Following parents or children by id would never end here.
    WorldNode again = self;  // same id, child of itself
    again.parentId = self.id;
    again.type = WorldNodeType::character;
    in.worldNodes.push_back(self);
    in.worldNodes.push_back(again);
    PlanningFolder a;
    a.category = PlanningCategory::note;
    a.name = "A";
    // The same loop for planning folders.
    a.parentId = a.id;
    in.planningFolders.push_back(a);
    Note n;
    // Too long for a file name, with a slash to clean away. Only a readable archive is asked for,
    // not a certain layout.
    n.name = std::string(10000, '.') + "/" + kHostile;
    in.notes.push_back(n);
    const QByteArray zip = PEG::generate(in);
    std::string error;
    zipListing(zip, &error);
    if (error == "python3 absent") GTEST_SKIP() << "python3 is not installed";
    EXPECT_TRUE(error.empty()) << error;
}
