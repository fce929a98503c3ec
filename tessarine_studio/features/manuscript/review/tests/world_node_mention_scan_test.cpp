/*
 * Checks that names of world nodes found in loaded scenes are marked in the documents and
 * reported. The first test looks at the annotation delta alone; the others run a
 * WorldNodeMentionScanner on a DocumentEditorState whose services are lambdas over the fields of
 * MentionScanFixture. Loading or editing a scene schedules a scan, which after a pause sets the
 * worldNode marks and calls report, and the tests then compare the report list and the document
 * content. Scans and change events arrive through the event loop, so a test has to wait or drain
 * events before it looks.
 */
#include "features/manuscript/document_editor_state.h"
#include "features/manuscript/world_node_mention_scan.h"

#include "controller/rich_controller.h"
#include "delta/delta.h"
#include "delta/json.h"
#include "document/document.h"

#include "test_wait.h"

#include <gtest/gtest.h>

#include <map>

namespace tessarine_studio {
namespace {

using namespace Qt::Literals::StringLiterals;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;
namespace rte = rich_text_editor;

TEST(MentionAnnotationDelta, MarksMentionsAndClearsTheRestButLineBreaks) {
    const QString text = u"Mara met\nVell.\n"_s;
    const std::vector<WorldNodeMentionMatch> matches{{0, 4, {u"a"_s}, u"Mara"_s}, {9, 4, {u"a"_s, u"b"_s}, u"Vell"_s}};
    // 14 is the length without the final newline. " met" at 4 to 7 is cleared with null, the
    // newline at 8 is passed over without attributes, "Vell" at 9 gets both ids as a JSON array,
    // and the full stop at 13 is cleared. Clearing the gaps is what removes marks left from an
    // earlier scan.
    const std::string got = rte::dumpJson(mentionAnnotationDelta(text, 14, matches).toJson());
    EXPECT_EQ(
        got,
        R"([{"retain":4,"attributes":{"worldNode":"a"}},{"retain":4,"attributes":{"worldNode":null}},{"retain":1},)"
        R"({"retain":4,"attributes":{"worldNode":"[\"a\",\"b\"]"}},{"retain":1,"attributes":{"worldNode":null}}])");
}

struct MentionScanFixture {
    SceneId first = SceneId::random();
    SceneId second = SceneId::random();
    std::map<SceneId, QString> stored;
    // Read by the service lambda at each call, as are inProject and nodes, so a value changed
    // later takes effect without a new scanner.
    MentionLinksMode mode = MentionLinksMode::always;
    bool inProject = true;
    // "Mara" alone is a mention because the author declared it as an alias (a tag).
    std::vector<MentionNode> nodes{{u"n1"_s, u"Mara Vell"_s, {u"Mara"_s}}};
    struct Report {
        SceneId scene;
        std::vector<WorldNodeMentionMatch> matches;
        bool changed;
    };
    std::vector<Report> reports;
    std::unique_ptr<DocumentEditorState> state;
    // Declared after state, on which it is built, so it is destroyed first.
    std::unique_ptr<WorldNodeMentionScanner> scanner;

    explicit MentionScanFixture(MentionLinksMode linksMode = MentionLinksMode::always, bool sceneInProject = true)
        : mode(linksMode), inProject(sceneInProject) {
        // The lambdas below capture this, so a fixture has to stay where it was constructed.
        stored[first] = QString::fromUtf8(R"([{"insert":"Mara Vell met Mara.\n"}])");
        stored[second] = QString::fromUtf8(R"([{"insert":"Nobody here.\n"}])");
        ManuscriptServices s;
        s.loadSceneContent = [this](SceneId id, bool) -> QCoro::Task<std::optional<QString>> { co_return stored[id]; };
        s.saveSceneContent = [this](SceneId id, QString json, int, int, int) -> QCoro::Task<std::optional<QDateTime>> {
            stored[id] = json;
            co_return std::nullopt;
        };
        // Queued content is dropped, so stored changes through saveSceneContent alone.
        s.queueSceneContent = [](SceneId, QString, int, int, int) {};
        s.autosaveDelaySeconds = [] { return 60; };
        s.spellCheck = [](QString) -> QCoro::Task<std::vector<SpellRange>> { co_return {}; };
        DocumentEditorConfig config;
        config.chapter = ChapterOutline{SceneId::random(), 1, u"One"_s, {{first, u"A"_s}, {second, u"B"_s}}};
        state = std::make_unique<DocumentEditorState>(config, s);
        MentionScanServices m;
        m.linksMode = [this] { return mode; };
        m.projectId = [] { return std::optional<QString>(u"p1"_s); };
        m.nodes = [this](const QString&) { return std::optional<std::vector<MentionNode>>(nodes); };
        m.inCurrentProject = [this](const SceneId&) { return inProject; };
        m.report = [this](const SceneId& id, const QString&, const std::vector<WorldNodeMentionMatch>& matches,
                          bool changed) {
            reports.push_back({id, matches, changed});
        };
        // The scanner is in place before the scenes load, so that the loading itself can lead to
        // the first scans.
        scanner = std::make_unique<WorldNodeMentionScanner>(*state, m);
        state->loadRenderedScenes();
        // ASSERT can't be used in a constructor. A scene that fails to load is recorded here, and
        // the test goes on.
        EXPECT_TRUE(waitUntil([&] { return state->isLoaded(first) && state->isLoaded(second); }));
    }
    // Reads the live document in the controller and not stored, since the marks are composed there
    // and need not be saved.
    std::string content(const SceneId& id) {
        return rte::dumpJson(state->existingController(id)->document().toDelta().toJson());
    }
    int reportsOf(const SceneId& id) {
        int n = 0;
        for (const auto& r : reports) n += r.scene == id;
        return n;
    }
};

TEST(WorldNodeMentionScanTest, ALoadedSceneIsMarkedAndReportedWithoutBecomingUnsaved) {
    MentionScanFixture f;
    // The second scene mentions nobody and is still reported once.
    ASSERT_TRUE(waitUntil([&] { return f.reportsOf(f.first) == 1 && f.reportsOf(f.second) == 1; }));
    EXPECT_EQ(f.content(f.first), R"([{"insert":"Mara Vell","attributes":{"worldNode":"n1"}},{"insert":" met "},)"
                                  R"({"insert":"Mara","attributes":{"worldNode":"n1"}},{"insert":".\n"}])");
    EXPECT_TRUE(f.reports[0].changed);
    EXPECT_FALSE(f.state->hasUnsavedChanges());
    // The marks are silent: they schedule no further scan.
    drainEvents();
    // Events are drained first; otherwise a scan about to be scheduled by a queued change would be
    // missed and the check would pass too early.
    EXPECT_FALSE(f.scanner->isPending(f.first));
}

TEST(WorldNodeMentionScanTest, AnEditRescansAfterThePauseAndDropsAGoneMention) {
    MentionScanFixture f;
    ASSERT_TRUE(waitUntil([&] { return f.reportsOf(f.first) == 1; }));
    // "Mara." goes: the second mention with it.
    f.state->existingController(f.first)->replaceText(14, 5, u"Tom."_s, rte::TextSelection::collapsed(18));
    // The edit replaces the five characters from 14 with "Tom." and puts the caret behind it at
    // 18. Its change event reaches the scanner only when events are processed, so isPending can't
    // be tested before this.
    drainEvents();
    EXPECT_TRUE(f.scanner->isPending(f.first));
    ASSERT_TRUE(waitUntil([&] { return f.reportsOf(f.first) == 2; }));
    const auto& last = f.reports.back();
    ASSERT_EQ(last.matches.size(), 1u);
    EXPECT_FALSE(last.changed);  // still the same node
    EXPECT_EQ(f.content(f.first),
              R"([{"insert":"Mara Vell","attributes":{"worldNode":"n1"}},{"insert":" met Tom.\n"}])");
}

TEST(WorldNodeMentionScanTest, NothingIsScannedWithLinksOffOrOutsideTheProject) {
    for (const bool off : {true, false}) {
        // The flag is used twice. The first round has links off with the scene in the project, the
        // second has links on with the scene outside it, so each condition is tested alone.
        MentionScanFixture f(off ? MentionLinksMode::off : MentionLinksMode::always, off);
        EXPECT_FALSE(f.scanner->scan(f.first));
        f.state->existingController(f.first)->replaceText(0, 0, u"x"_s, std::nullopt);
        drainEvents();
        // Links off means that an edit schedules nothing. Outside the project the edit does start
        // the pause, and the scene is turned away when the scan comes due.
        EXPECT_EQ(f.scanner->isPending(f.first), !off);
        // Waits past the pause with some margin, so that a scan wrongly let through would have
        // reported by now.
        tessarine_testing::runFor(std::chrono::milliseconds(WorldNodeMentionScanner::kDelayMs + 300));
        EXPECT_TRUE(f.reports.empty());
        EXPECT_EQ(f.content(f.first).find("worldNode"), std::string::npos);
    }
}

}  // namespace
}  // namespace tessarine_studio
