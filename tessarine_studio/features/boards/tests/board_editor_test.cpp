#include "features/boards/board_canvas_view.h"
#include "features/boards/board_dialogs.h"
#include "features/boards/board_image_source.h"
#include "features/boards/research_board_data.h"
#include "features/boards/research_board_editor.h"

#include "core/providers/connectivity_provider.h"
#include "core/providers/live_reload_tabs.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/providers/tests/studio_test_support.h"

#include "test_wait.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::ResearchBoard;
using tessarine_client::UuidValue;

// A connection much longer than the view is drawn only where it crosses the view, and still
// drawn there: the points of its curve in view are painted, the board beside them is not.
TEST(BoardCanvasPaintTest, ALongConnectionShowsWhereItCrossesTheView) {
    ResearchBoardContent content;
    content.elements.emplace_back(QStringLiteral("a"), ElementType::text, QPointF(0, 0), QSizeF(248, 90),
                                  QStringLiteral("From"));
    content.elements.emplace_back(QStringLiteral("b"), ElementType::text, QPointF(6000, 3000), QSizeF(248, 90),
                                  QStringLiteral("To"));
    content.connections.push_back(
        {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QString(), std::nullopt});
    BoardCanvasView view(
        content, [](ResearchBoardContent&) {}, BoardCanvasServices{});
    view.resize(400, 300);
    const QPointF s(124, 45), e(6124, 3045);  // the cards' centres
    const double m = (s.x() + e.x()) / 2;
    auto curveAt = [&](double t) {
        const double u = 1 - t;
        return u * u * u * s + 3 * u * u * t * QPointF(m, s.y()) + 3 * u * t * t * QPointF(m, e.y()) + t * t * t * e;
    };
    const QPointF middle = curveAt(0.5);
    view.model().setTransform(1.0, QPointF(200, 150) - middle);  // the middle of the link at the view's centre
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view.render(&image);
    const QColor board(0x14, 0x18, 0x38);
    for (const double t : {0.49, 0.5, 0.51}) {
        const QPoint at = (curveAt(t) - middle + QPointF(200, 150)).toPoint();
        ASSERT_TRUE(image.rect().contains(at)) << t;
        EXPECT_NE(image.pixelColor(at), board) << t;
    }
    EXPECT_EQ(image.pixelColor(220, 150), board);  // beside the link, off the grid's lines
}

// The largest difference of one colour channel between two images of the same size, each pixel
// averaged with its neighbours: a hairline drawn a fraction of a pixel apart (the stroker starts
// its steps where a line enters the area it paints) differs little, a missing line a lot.
int largestChannelDifference(const QImage& a, const QImage& b) {
    auto around = [](const QImage& image, int x, int y, int shift) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) sum += (image.pixel(x + dx, y + dy) >> shift) & 0xFF;
        return sum / 9;
    };
    int most = 0;
    for (int y = 1; y + 1 < a.height(); ++y)
        for (int x = 1; x + 1 < a.width(); ++x)
            for (const int shift : {0, 8, 16})
                most = std::max(most, std::abs(around(a, x, y, shift) - around(b, x, y, shift)));
    return most;
}

// Connections between cards far outside the view (which looks at about 6000, 6000), so that only
// their curves cross it.
ResearchBoardContent crossingLinks() {
    ResearchBoardContent content;
    const QPointF ends[][2] = {{{3000, 4000}, {9000, 8500}},
                               {{3500, 7800}, {8800, 4500}},
                               {{3400, 6100}, {8900, 6300}},
                               {{6200, 3400}, {5900, 8700}}};
    for (int i = 0; i < 4; ++i) {
        const QString from = QStringLiteral("f%1").arg(i), to = QStringLiteral("t%1").arg(i);
        content.elements.emplace_back(from, ElementType::text, ends[i][0], QSizeF(248, 90), QStringLiteral("From"));
        content.elements.emplace_back(to, ElementType::text, ends[i][1], QSizeF(248, 90), QStringLiteral("To"));
        content.connections.push_back({QStringLiteral("c%1").arg(i), from, to, QString(), std::nullopt});
    }
    return content;
}

QImage frameOf(BoardCanvasView& view, double scale, QPointF translation) {
    view.model().setTransform(scale, translation);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view.render(&image);
    return image;
}

// Panning reuses the connections already drawn; every frame must still look as a fresh view
// draws it, including after an end moved behind the view's back.
TEST(BoardCanvasPaintTest, PannedFramesMatchAFreshViewAndFollowMovedEnds) {
    // A hairline a fraction of a pixel apart differs by up to 4 here; a missing one by 15 or more.
    constexpr int kSame = 6;
    for (const double scale : {1.0, 0.3}) {
        SCOPED_TRACE(scale);
        ResearchBoardContent content = crossingLinks();
        BoardCanvasView view(
            content, [](ResearchBoardContent&) {}, BoardCanvasServices{});
        view.resize(500, 360);
        const QPointF start = QPointF(250.4, 180.7) - QPointF(6000, 6000) * scale;
        const QImage direct = frameOf(view, scale, start);
        EXPECT_EQ(view.cachedConnectionTiles(), 0);  // a new scale is drawn directly
        const QImage again = frameOf(view, scale, start);
        EXPECT_GT(view.cachedConnectionTiles(), 0);
        EXPECT_LE(largestChannelDifference(direct, again), kSame);

        auto freshFrame = [&](QPointF translation) {
            ResearchBoardContent copy = content;
            BoardCanvasView fresh(
                copy, [](ResearchBoardContent&) {}, BoardCanvasServices{});
            fresh.resize(view.size());
            return frameOf(fresh, scale, translation);
        };
        // Whole-pixel pans in both directions, then a pan by a fraction (new tiles for it).
        for (const QPointF step :
             {QPointF(-37, -23), QPointF(-180, 0), QPointF(0, 260), QPointF(91, -5), QPointF(0.5, 0.25)}) {
            const QPointF at = view.model().translation() + step;
            const QImage panned = frameOf(view, scale, at);
            const QImage panned2 = frameOf(view, scale, at);
            EXPECT_LE(largestChannelDifference(panned2, freshFrame(at)), kSame) << step.x() << "," << step.y();
            EXPECT_LE(largestChannelDifference(panned, panned2), kSame);
        }
        // An end moved without the model knowing: the kept tiles must not be shown.
        const QPointF at = view.model().translation();
        const QImage before = frameOf(view, scale, at);
        content.elements[1].position += QPointF(0, -1500);
        const QImage moved = frameOf(view, scale, at);
        EXPECT_GT(largestChannelDifference(moved, before), 2 * kSame);  // the curve really moved in view
        EXPECT_LE(largestChannelDifference(moved, freshFrame(at)), kSame);
        EXPECT_LE(largestChannelDifference(frameOf(view, scale, at), freshFrame(at)),
                  kSame);  // and the tiles made again
    }
}

// Every change to the board that moves or recolours a connection shows at once, though the view
// keeps the connections drawn while panning: each frame matches a fresh view of the changed board.
TEST(BoardCanvasPaintTest, BoardChangesRedrawTheKeptConnections) {
    constexpr int kSame = 6;
    struct Case {
        const char* name;
        std::function<void(BoardCanvasModel&)> change;
    };
    const Case cases[] = {
        {"a link added",
         [](BoardCanvasModel& m) { ASSERT_TRUE(m.addConnection(QStringLiteral("u0"), QStringLiteral("u1"))); }},
        {"an end deleted",
         [](BoardCanvasModel& m) {
             m.tapElement(QStringLiteral("t3"), false);
             m.deleteSelection();
         }},
        {"an end dragged",
         [](BoardCanvasModel& m) {
             m.startElementDrag(QStringLiteral("f3"));
             m.updateElementPosition(QStringLiteral("f3"), QPointF(1200, 900));
             m.endElementDrag();
         }},
        {"the colour changed", [](BoardCanvasModel& m) { m.primaryColor = 0xFFE91E63; }},
    };
    for (const double scale : {1.0, 0.3})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            ResearchBoardContent content = crossingLinks();
            // Two cards far apart, not yet linked: a link between them would cross the view.
            content.elements.emplace_back(QStringLiteral("u0"), ElementType::text, QPointF(3000, 5950), QSizeF(248, 90),
                                          QStringLiteral("A"));
            content.elements.emplace_back(QStringLiteral("u1"), ElementType::text, QPointF(9000, 5950), QSizeF(248, 90),
                                          QStringLiteral("B"));
            BoardCanvasView view(
                content, [](ResearchBoardContent&) {}, BoardCanvasServices{});
            view.resize(500, 360);
            const QPointF at = QPointF(250, 180) - QPointF(6000, 6000) * scale;
            frameOf(view, scale, at + QPointF(31, 17));
            const QImage before = frameOf(view, scale, at);  // from tiles kept since the last frame
            ASSERT_GT(view.cachedConnectionTiles(), 0);
            c.change(view.model());
            const QImage after = frameOf(view, scale, at);
            const QImage again = frameOf(view, scale, at);

            ResearchBoardContent copy = content;
            BoardCanvasView fresh(
                copy, [](ResearchBoardContent&) {}, BoardCanvasServices{});
            fresh.model().primaryColor = view.model().primaryColor;
            fresh.resize(view.size());
            const QImage expected = frameOf(fresh, scale, at);
            EXPECT_GT(largestChannelDifference(after, before), 2 * kSame);  // the change shows in view
            EXPECT_LE(largestChannelDifference(after, expected), kSame);
            EXPECT_LE(largestChannelDifference(again, expected), kSame);
        }
}

// Cards are rendered as they come into view, not a whole cell of the index ahead, and a card is
// painted even when only its edge reaches into the view: by its selected size, or by a sliver.
TEST(BoardCanvasPaintTest, CardsAreRenderedAsTheyComeIntoView) {
    ResearchBoardContent content;
    for (int k = 0; k < 8; ++k)  // 250 wide and 60 apart
        content.elements.emplace_back(QStringLiteral("n%1").arg(k), ElementType::text, QPointF(310 * k, 100),
                                      QSizeF(250, 90), QStringLiteral("Note %1").arg(k));
    BoardCanvasView view(
        content, [](ResearchBoardContent&) {}, BoardCanvasServices{});
    view.resize(600, 300);
    // The board alone: the zoom controls and the selection bar sit elsewhere in a larger view.
    auto boardOf = [](BoardCanvasView& v, QPointF translation) {
        v.model().setTransform(1.0, translation);
        QImage image(v.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        v.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    };
    // The view's left edge in scene units and the cards seen so far; no card edge lies within a
    // dozen units of a view edge.
    const std::pair<double, int> steps[] = {{0, 2}, {150, 3}, {450, 4}, {800, 5}, {100, 5}};
    for (const auto& [left, seen] : steps) {
        frameOf(view, 1.0, QPointF(-left, 0));
        EXPECT_EQ(view.cachedBodies(), seen) << left;
    }

    // The same scene area in a larger view, where every card lies well inside.
    auto reference = [&](QPointF translation) {
        ResearchBoardContent copy = content;
        BoardCanvasView large(
            copy, [](ResearchBoardContent&) {}, BoardCanvasServices{});
        if (const auto selected = view.model().selectedId()) large.model().tapElement(*selected, false);
        large.resize(view.size() + QSize(400, 400));
        return boardOf(large, translation + QPointF(200, 200)).copy(QRect(QPoint(200, 200), view.size()));
    };
    struct Edge {
        const char* name;
        QString card;
        QPointF viewTopLeft;  // in scene units
        bool select;
    };
    const Edge edges[] = {
        {"selected, 3 past the left edge", QStringLiteral("n2"), QPointF(620 + 250 + 3, 0), true},
        {"selected, 1 below the bottom edge", QStringLiteral("n2"), QPointF(500, 100 - 300 - 1), true},
        {"two pixels inside the right edge", QStringLiteral("n3"), QPointF(930 - 600 + 2, 0), false},
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(e.name);
        view.model().tapBoard();
        if (e.select) view.model().tapElement(e.card, false);
        const QPointF translation = -e.viewTopLeft;
        const QImage frame = boardOf(view, translation);
        const QImage expected = reference(translation);
        ResearchBoardContent bare = content;
        std::erase_if(bare.elements, [&](const CanvasElement& c) { return c.id == e.card; });
        BoardCanvasView without(
            bare, [](ResearchBoardContent&) {}, BoardCanvasServices{});
        without.resize(view.size());
        EXPECT_GT(largestChannelDifference(expected, boardOf(without, translation)), 6);  // the sliver shows
        EXPECT_LE(largestChannelDifference(frame, expected), 2);
    }
}

class BoardEditorTest : public testing::StudioFixture {
protected:
    void startOnline() {
        start(true, true, {connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(true); })});
        container().read(connectivityProvider);
        tessarine_testing::drainEvents();
    }
    ResearchBoard board(std::optional<std::string> content) {
        ResearchBoard b;
        b.projectId = projectId;
        b.name = "Suspects";
        b.content = std::move(content);
        b.createdAt = DateTime::utc(2024);
        return b;
    }
    std::vector<std::string> savedContents() {
        std::vector<std::string> out;
        for (const auto& call : server.calls("researchBoard.updateResearchBoard"))
            out.push_back(tessarine_client::parseJson(call.body)["researchBoard"].value("content", std::string()));
        return out;
    }
    UuidValue projectId = UuidValue::random();
};

TEST_F(BoardEditorTest, DamagedContentShowsTheErrorViewAndIsNeverSaved) {
    server.onJson("researchBoard.updateResearchBoard", board("x").toJson());
    startOnline();
    ResearchBoardEditor editor(container(), board(std::string(R"({"elements":[{"id":1}],"connections":[]})")), {},
                               QStringLiteral("researchBoard:x"));
    ASSERT_NE(editor.errorView(), nullptr);
    EXPECT_EQ(editor.canvas(), nullptr);
    EXPECT_FALSE(editor.hasUnsavedChanges());
    tessarine_testing::waitForTask(editor.saveBoard(true));
    tessarine_testing::waitForTask(editor.flushPendingSaves());
    EXPECT_TRUE(server.calls("researchBoard.updateResearchBoard").empty());
}

TEST_F(BoardEditorTest, SavesRunOneAtATimeWithTheNewestContentLast) {
    server.onJson("researchBoard.updateResearchBoard", board("x").toJson());
    startOnline();
    container().read(researchBoardAutoSaveProvider.notifier()).setEnabled(false);
    ResearchBoardEditor editor(container(), board(std::nullopt), {}, QStringLiteral("researchBoard:x"));
    ASSERT_NE(editor.canvas(), nullptr);
    tessarine_testing::drainEvents();
    editor.canvas()->addNoteAtOrigin();
    EXPECT_TRUE(editor.isDirty());
    auto first = editor.saveBoard(false);  // in flight
    editor.canvas()->addGroupAtOrigin();   // a change during the save
    auto flush = editor.flushPendingSaves();
    tessarine_testing::waitForTask(std::move(first));
    tessarine_testing::waitForTask(std::move(flush));
    const auto saved = savedContents();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(ResearchBoardContent::deserialize(saved[0]).elements.size(), 1u);
    EXPECT_EQ(ResearchBoardContent::deserialize(saved[1]).elements.size(), 2u);
    EXPECT_FALSE(editor.hasUnsavedChanges());
}

TEST_F(BoardEditorTest, SelectingDoesNotDirtyAndAReloadOfTheSameTextKeepsTheCanvas) {
    server.onJson("researchBoard.updateResearchBoard", board("x").toJson());
    startOnline();
    container().read(researchBoardAutoSaveProvider.notifier()).setEnabled(false);
    ResearchBoardContent content;
    content.elements.emplace_back(QStringLiteral("n"), ElementType::text, QPointF(100, 100), QSizeF(248, 44),
                                  QStringLiteral("Hi"));
    ResearchBoard record = board(content.serialize());
    ResearchBoardEditor editor(container(), record, {}, QStringLiteral("researchBoard:x"));
    editor.resize(1000, 700);
    editor.show();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return editor.canvas()->isVisible(); }));
    tessarine_testing::drainEvents();
    // Let the card settle to its measured height, then save that.
    if (editor.isDirty()) tessarine_testing::waitForTask(editor.saveBoard(false));
    ASSERT_FALSE(editor.isDirty());
    EXPECT_EQ(editor.saveButton()->toolTip(), QStringLiteral("No unsaved changes"));
    const int generation = editor.canvasGeneration();
    editor.canvas()->model().tapElement(QStringLiteral("n"), false);
    tessarine_testing::drainEvents();
    EXPECT_FALSE(editor.isDirty());
    EXPECT_EQ(editor.saveButton()->toolTip(), QStringLiteral("No unsaved changes"));

    ResearchBoard echoed = editor.board();  // what a list refresh brings back after the save
    editor.setBoard(echoed);
    EXPECT_EQ(editor.canvasGeneration(), generation);
    echoed.content = ResearchBoardContent::empty().serialize();  // changed elsewhere
    editor.setBoard(echoed);
    EXPECT_EQ(editor.canvasGeneration(), generation + 1);
}

// A live update of the board that comes after the own-write mark has run out (a busy machine)
// must not rebuild the tab: the tab tells its own writes from a change made elsewhere.
TEST_F(BoardEditorTest, TheTabTellsItsOwnWritesFromAChangeElsewhere) {
    ResearchBoardContent content;
    content.elements.emplace_back(QStringLiteral("n"), ElementType::text, QPointF(100, 100), QSizeF(248, 44),
                                  QStringLiteral("Hi"));
    ResearchBoard stored = board(content.serialize());
    server.onJson("researchBoard.getResearchBoardsForProject", testing::jsonList(std::vector<ResearchBoard>{stored}));
    server.onJson("researchBoard.updateResearchBoard", stored.toJson());
    startOnline();
    container().read(researchBoardAutoSaveProvider.notifier()).setEnabled(false);
    TabContent tab = makeResearchBoardTabContent(container(), projectId, stored.id, QStringLiteral("researchBoard:x"));
    std::unique_ptr<QWidget> host(tab.widget);
    ResearchBoardEditor* editor = nullptr;
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return (editor = host->findChild<ResearchBoardEditor*>()) != nullptr; }));
    const auto* aware = dynamic_cast<const LiveReloadAware*>(tab.editor.get());
    ASSERT_TRUE(aware) << "the board tab cannot tell its own writes";
    // The list is read again after every save; the canned answer would bring the first text
    // back, so the reads wait until the test says what the server holds.
    const std::string listRoute = "researchBoard.getResearchBoardsForProject";
    server.hold(listRoute);
    const auto listHolds = [&](const std::string& text) {
        ResearchBoard copy = stored;
        copy.content = text;
        server.onJson(listRoute, testing::jsonList(std::vector<ResearchBoard>{copy}));
        server.release(listRoute);
        container().invalidate(researchBoardsProvider);
        (void)tessarine_testing::waitForTask(
            container().read(researchBoardsProvider(std::optional<UuidValue>(projectId)).future()));
        server.hold(listRoute);
    };
    const auto ownCopy = [&] { return aware->showsFreshData("researchBoard", stored.id); };
    EXPECT_TRUE(ownCopy()) << "the text the tab opened with";
    EXPECT_FALSE(aware->showsFreshData("researchBoard", UuidValue::random()));
    EXPECT_FALSE(aware->showsFreshData("otherKind", stored.id));

    // Two saves; both copies count as its own, also while the author has gone on editing.
    editor->canvas()->addNoteAtOrigin();
    tessarine_testing::waitForTask(editor->saveBoard(false));
    const std::string first = savedContents().back();
    editor->canvas()->addGroupAtOrigin();
    tessarine_testing::waitForTask(editor->saveBoard(false));
    const std::string second = savedContents().back();
    ASSERT_NE(first, second);
    editor->canvas()->addNoteAtOrigin();
    ASSERT_TRUE(editor->hasUnsavedChanges());
    for (const std::string& text : {first, second}) {
        listHolds(text);
        EXPECT_TRUE(ownCopy());
    }

    // A change from elsewhere is not its own, also once the tab has shown it.
    tessarine_testing::waitForTask(editor->saveBoard(false));
    ASSERT_FALSE(editor->hasUnsavedChanges());
    const std::string elsewhere = ResearchBoardContent::empty().serialize();
    listHolds(elsewhere);
    tessarine_testing::drainEvents();
    EXPECT_EQ(editor->board().content, elsewhere);
    EXPECT_FALSE(ownCopy());
    server.release(listRoute);
}

TEST_F(BoardEditorTest, PasteAndDropUploadPicturesOnly) {
    server.onJson("fileUpload.uploadResearchBoardImage", Json("http://127.0.0.1:1/files/abc"));
    server.onJson("researchBoard.updateResearchBoard", board("x").toJson());
    startOnline();
    container().read(researchBoardAutoSaveProvider.notifier()).setEnabled(false);
    ResearchBoardEditor editor(container(), board(std::nullopt), {}, QStringLiteral("researchBoard:x"));
    editor.clipboardImage = [] {
        return std::optional<PickedImage>(PickedImage{QByteArray("\x89PNG", 4), QStringLiteral("clipboard_image.png")});
    };
    tessarine_testing::waitForTask(editor.pasteImage());
    ASSERT_EQ(editor.canvas()->model().content().elements.size(), 1u);
    EXPECT_EQ(editor.canvas()->model().content().elements[0].textProperty("image_url"),
              QStringLiteral("http://127.0.0.1:1/files/abc"));

    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("Photo.JPG")), notes = dir.filePath(QStringLiteral("notes.txt"));
    for (const QString& path : {photo, notes}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xff\xd8\xff bytes");
    }
    tessarine_testing::waitForTask(editor.dropFiles({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(notes)}));
    const auto uploads = server.calls("fileUpload.uploadResearchBoardImage");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(tessarine_client::parseJson(uploads[1].body)["fileName"], "Photo.JPG");
    EXPECT_EQ(editor.canvas()->model().content().elements.size(), 2u);
}

// The picker lists what the registered kinds offer, under their headings and by their places;
// a kind that offers nothing is not listed, and the title sync follows a renamed record.
TEST_F(BoardEditorTest, ThePickerListsWhatTheKindsOffer) {
    auto kinds = std::make_shared<Registries>();
    auto offered = std::make_shared<std::vector<UuidValue>>();  // the project each source was asked for
    auto source = [offered](std::vector<KindLinkTarget> targets) {
        return [offered, targets](ProviderContainer&, const UuidValue& projectId) {
            offered->push_back(projectId);
            return targets;
        };
    };
    KindSpec lore;
    lore.storedName = QStringLiteral("lore");
    lore.links = {QStringLiteral("auto_stories"), QStringLiteral("book_2"), QStringLiteral("Lore"), 20,
                  source({{QStringLiteral("lore"), QStringLiteral("l1"), QStringLiteral("Harbour research"),
                           QStringLiteral("legend")}})};
    kinds->addKind(std::move(lore), QStringLiteral("lore"));
    KindSpec sketch;  // registered, offering nothing
    sketch.storedName = QStringLiteral("sketch");
    sketch.links.icon = QStringLiteral("brush");
    kinds->addKind(std::move(sketch), QStringLiteral("sketches"));
    KindSpec chart;  // added later, listed first by its place; offers its legend's rows too
    chart.storedName = QStringLiteral("chart");
    chart.links = {
        QStringLiteral("map"), QStringLiteral("map"), QStringLiteral("Charts"), 10,
        source({{QStringLiteral("chart"), QStringLiteral("c1"), QStringLiteral("Sea chart"), std::nullopt},
                {QStringLiteral("lore"), QStringLiteral("l2"), QStringLiteral("Its legend"), std::nullopt}})};
    kinds->addKind(std::move(chart), QStringLiteral("charts"));
    tessarine_client::Project project;
    project.id = projectId;
    project.name = "Saga";
    start(true, true,
          {connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(true); }),
           registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(kinds)),
           initialLoadProvider.overrideWith(
               [project](Ref) -> QCoro::Task<std::optional<tessarine_client::Project>> { co_return project; })});
    (void)testing::finish(container().read(initialLoadProvider.future()));

    const auto entries = entityLinkEntries(container());
    EXPECT_EQ(entries, (std::vector<EntityLinkEntry>{
                           {QStringLiteral("Charts"),
                            {QStringLiteral("chart"), QStringLiteral("c1"), QStringLiteral("Sea chart"), std::nullopt}},
                           {QStringLiteral("Charts"),
                            {QStringLiteral("lore"), QStringLiteral("l2"), QStringLiteral("Its legend"), std::nullopt}},
                           {QStringLiteral("Lore"),
                            {QStringLiteral("lore"), QStringLiteral("l1"), QStringLiteral("Harbour research"),
                             QStringLiteral("legend")}}}));
    EXPECT_EQ(*offered, (std::vector<UuidValue>{projectId, projectId}));
    EXPECT_EQ(filterEntityLinkEntries(entries, QStringLiteral("harb")).size(), 1u);

    ResearchBoardContent content;
    content.elements.emplace_back(
        QStringLiteral("l1"), ElementType::entityLink, QPointF(), QSizeF(250, 64), QString(), std::nullopt,
        std::nullopt,
        EntityLinkTarget{QStringLiteral("lore"), QStringLiteral("l1"), QStringLiteral("Old name"), std::nullopt}
            .toProperties());
    EXPECT_TRUE(refreshEntityLinkTitles(content, entityLinkTitles(container())));
    EXPECT_EQ(content.elements[0].textProperty("entityTitle"), QStringLiteral("Harbour research"));
}

// Without a loaded project the picker offers nothing, and asks no kind.
TEST_F(BoardEditorTest, ThePickerOffersNothingWithoutAProject) {
    auto kinds = std::make_shared<Registries>();
    auto asked = std::make_shared<int>(0);
    KindSpec lore;
    lore.storedName = QStringLiteral("lore");
    lore.links = {QStringLiteral("auto_stories"), QStringLiteral("book_2"), QStringLiteral("Lore"), 0,
                  [asked](ProviderContainer&, const UuidValue&) {
                      ++*asked;
                      return std::vector<KindLinkTarget>{};
                  }};
    kinds->addKind(std::move(lore), QStringLiteral("lore"));
    start(true, true,
          {registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(kinds)),
           initialLoadProvider.overrideWith(
               [](Ref) -> QCoro::Task<std::optional<tessarine_client::Project>> { co_return std::nullopt; })});
    (void)testing::finish(container().read(initialLoadProvider.future()));
    EXPECT_TRUE(entityLinkEntries(container()).empty());
    EXPECT_EQ(*asked, 0);
}

// The selection toolbar is as large as its buttons from the first time it shows: every button
// lies whole inside it.
TEST_F(BoardEditorTest, TheSelectionToolbarFitsItsButtonsOnItsFirstShow) {
    startOnline();
    container().read(researchBoardAutoSaveProvider.notifier()).setEnabled(false);
    ResearchBoardContent content;
    content.elements.emplace_back(QStringLiteral("n"), ElementType::text, QPointF(100, 100), QSizeF(248, 44),
                                  QStringLiteral("Hi"));
    content.elements.emplace_back(QStringLiteral("g"), ElementType::group, QPointF(500, 300), QSizeF(300, 200),
                                  QStringLiteral("Cast"));
    ResearchBoardEditor editor(container(), board(content.serialize()), {}, QStringLiteral("researchBoard:x"));
    editor.resize(1000, 700);
    editor.show();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return editor.canvas()->isVisible(); }));
    tessarine_testing::drainEvents();
    QFrame* toolbar = editor.canvas()->selectionToolbar();
    ASSERT_TRUE(toolbar);
    ASSERT_FALSE(toolbar->isVisible());
    for (const char* id : {"n", "g"}) {
        editor.canvas()->model().tapElement(QString::fromLatin1(id), false);
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return toolbar->isVisible(); })) << id;
        tessarine_testing::drainEvents();
        const auto buttons = toolbar->findChildren<QToolButton*>();
        ASSERT_FALSE(buttons.isEmpty()) << id;
        EXPECT_GE(toolbar->width(), toolbar->sizeHint().width()) << id;
        EXPECT_GE(toolbar->height(), toolbar->sizeHint().height()) << id;
        for (const QToolButton* b : buttons) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << id << " " << b->toolTip().toStdString();
            EXPECT_TRUE(toolbar->rect().contains(b->geometry())) << id << " " << b->toolTip().toStdString();
        }
    }
}

}  // namespace
}  // namespace tessarine_studio
