// The timeline planner in the whole studio, against a local server, as an author works it:
// "Ages" made through the project tree's "New Timeline" (numeric, 0 to 100, "Year") and opened
// in its tab; lanes "Ana" and "Politics" through the lane dialog; "Rise" (10 to 15) from a click
// on Ana's empty line and "Coup" from a click on Politics; "Rise" long-pressed and dragged to 20
// with the real pointer. Then the network pulled: an event added from the line, "Coup" deleted
// from its card, "Politics" deleted from its chip; the network back, after which the server and
// the open editor agree. None of the author's own writes, replayed ones included, is taken for a
// change made elsewhere; a rename from another device is. Screenshots land in the build folder.

#include "signed_up_author.h"

#include "features/timeline/timeline_actions.h"
#include "features/timeline/timeline_dialogs.h"
#include "features/timeline/timeline_editor.h"
#include "features/timeline/timeline_fields.h"
#include "features/timeline/timeline_layout.h"
#include "features/timeline/timeline_provider.h"
#include "features/timeline/timeline_view.h"
#include "features/workspace/tree/workspace_tree.h"
#include "shell/main_screen/main_screen.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/session/app_session.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace timeline_studio_e2e {

using namespace tessarine_studio;
using namespace tessarine_testing;
using tessarine_client::Timeline;
using tessarine_client::TimelineEvent;
using tessarine_client::UuidValue;
namespace geometry = tessarine_studio::timeline_geometry;

class TimelineStudioE2E : public SignedUpAuthorWithProject {
protected:
    TimelineStudioE2E()
        : SignedUpAuthorWithProject({.email = "timeline-studio@example.org", .size = QSize(1400, 1000)}) {}

    WorkspaceTree* tree() { return projectTreeOf(*studio); }
    void chooseFromMenu(const TreeNode* row, const QString& label) {
        ASSERT_TRUE(row);
        std::unique_ptr<QMenu> menu(tree()->buildContextMenu(*row));
        ASSERT_TRUE(menu);
        QAction* action = menuEntryLabelled(menu.get(), label);
        ASSERT_TRUE(action) << "no menu entry " << label.toStdString();
        action->trigger();
    }
    TimelineEditor* editor() {
        for (auto* e : studio->findChildren<TimelineEditor*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    TimelineView* view() {
        auto* e = editor();
        return e ? e->view() : nullptr;
    }
    // The open dialog of the title, once it shows.
    TessarineDialog* dialogTitled(const QString& title) {
        TessarineDialog* dialog = nullptr;
        waitUntil([&] { return (dialog = openDialogTitled(studio.get(), title)) != nullptr; });
        return dialog;
    }
    std::vector<Timeline> serverTimelines() {
        const auto list = await(client().timeline.getTimelinesForProject(project.id));
        return std::vector<Timeline>(list.begin(), list.end());
    }
    static std::vector<std::string> titlesOf(const Timeline& t) {
        std::vector<std::string> out;
        if (t.events)
            for (const auto& e : *t.events) out.push_back(e.title);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<QString> cardTitles() {
        auto titles = editor() ? editor()->eventCardTitles() : std::vector<QString>();
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    // Scrolls the editor's body so that the view is in sight.
    void bringViewIntoSight() {
        auto* scroll = editor()->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        scroll->ensureWidgetVisible(view(), 0, 0);
        drainEvents();
    }
    // The view point over the empty line of the lane at `fraction` of the axis.
    QPoint laneSpot(int lane, double fraction) {
        const auto& layout = *view()->layout();
        const double x = geometry::kAxisInset + layout.axisWidth() * fraction;
        const double y = geometry::kAxisBand + layout.lanes()[std::size_t(lane)].top + geometry::kLaneHeader - 8;
        return view()->mapFromScene(QPointF(x, y)).toPoint();
    }
    // A click on the lane's empty line opens "Add Event" with the lane chosen; the title and the
    // values are typed in and the event added.
    void addEventFromLine(int lane, double fraction, const QString& laneName, const QString& title,
                          const QString& start, const QString& end = {}) {
        ASSERT_NO_FATAL_FAILURE(bringViewIntoSight());
        QTest::mouseClick(view(), Qt::LeftButton, {}, laneSpot(lane, fraction));
        TessarineDialog* dialog = dialogTitled(QStringLiteral("Add Event"));
        ASSERT_TRUE(dialog);
        auto* form = dialog->findChild<TimelineEventForm*>();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->laneBox()->currentText(), laneName);
        EXPECT_FALSE(form->startValueField()->text().isEmpty());
        typeInto(form->titleField()->edit(), title);
        form->startValueField()->edit()->selectAll();
        typeInto(form->startValueField()->edit(), start);
        if (!end.isEmpty()) {
            // On the box itself, as a hand would: the switch's row is wider than its label.
            QTest::mouseClick(form->endSwitch(), Qt::LeftButton, {}, QPoint(8, form->endSwitch()->height() / 2));
            ASSERT_TRUE(form->endSwitch()->isChecked());
            ASSERT_TRUE(form->endValueField());
            form->endValueField()->edit()->selectAll();
            typeInto(form->endValueField()->edit(), end);
        }
        if (title == QStringLiteral("Rise")) shot("timeline_studio_event_dialog");
        click(buttonWhenShown(dialog, QStringLiteral("Add Event")));
    }
    // The button with the label once it shows (sections built again are shown on the next turn).
    QAbstractButton* buttonWhenShown(QWidget* parent, const QString& label) {
        QAbstractButton* button = nullptr;
        waitUntil([&] { return (button = buttonLabelled(parent, label)) != nullptr; });
        return button;
    }
    // Presses the button, then "Delete" in the confirmation of that title.
    void confirmDeletion(QAbstractButton* button, const QString& title) {
        ASSERT_TRUE(button);
        click(button);
        TessarineDialog* dialog = dialogTitled(title);
        ASSERT_TRUE(dialog);
        click(buttonWhenShown(dialog, QStringLiteral("Delete")));
    }
    QAbstractButton* laneDeleteButton(const QString& lane) {
        for (auto* b : editor()->findChildren<QToolButton*>())
            if (b->accessibleName() == QStringLiteral("Delete lane ") + lane) return b;
        return nullptr;
    }
    QAbstractButton* eventDeleteButton(const QString& title) {
        for (auto* card : editor()->findChildren<QWidget*>(QStringLiteral("eventCard")))
            if (card->property("eventTitle").toString() == title)
                for (auto* b : card->findChildren<QToolButton*>())
                    if (b->accessibleName() == QStringLiteral("Delete event")) return b;
        return nullptr;
    }
    // Runs xdotool with the steps and waits for it to end.
    static bool xdotool(const QStringList& steps) {
        QProcess xdo;
        xdo.start(QStringLiteral("xdotool"), steps);
        const bool done = waitUntil([&] { return xdo.state() == QProcess::NotRunning; }, std::chrono::seconds(30));
        return done && xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0;
    }
    void setNetwork(bool online) {
        machine.network->report(online ? QStringLiteral("wifi") : QStringLiteral("none"));
        ASSERT_TRUE(waitUntil([&] {
            const auto value = container().read(connectivityProvider);
            return isOnlineValue(&value) == online;
        }));
    }
    void shot(const char* name) { saveShot(*studio, QString::fromLatin1(name)); }
};

TEST_F(TimelineStudioE2E, AnAuthorPlansATimelineInTheStudioOnlineAndOffline) {
    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::workspace));
    ASSERT_TRUE(
        waitForServer([&] { return tree() && tree()->isReady() && tree()->findKey(QStringLiteral("cat:timelines")); }));
    // Every reload the live updates cause; the author's own writes must cause none.
    std::vector<LiveReloadEvent> reloads;
    auto reloadWatch =
        container().listen(liveReloadProvider, [&reloads](const LiveReloadState*, const LiveReloadState& next) {
            if (next.event) reloads.push_back(*next.event);
        });

    // "New Timeline" from the category's menu: numeric, 0 to 100, "Year".
    ASSERT_NO_FATAL_FAILURE(
        chooseFromMenu(tree()->findKey(QStringLiteral("cat:timelines")), QStringLiteral("New Timeline")));
    TessarineDialog* created = dialogTitled(QStringLiteral("New Timeline"));
    ASSERT_TRUE(created);
    auto* range = created->findChild<TimelineRangeForm*>();
    ASSERT_TRUE(range);
    typeInto(range->nameField()->edit(), QStringLiteral("Ages"));
    click(range->modeSelector()->segment(tessarine_client::TimelineCoordinateMode::numeric));
    ASSERT_TRUE(waitUntil([&] { return range->startValueField()->isVisible(); }));
    EXPECT_EQ(range->startValueField()->text(), QStringLiteral("0"));
    EXPECT_EQ(range->endValueField()->text(), QStringLiteral("100"));
    typeInto(range->prefixField()->edit(), QStringLiteral("Year"));
    shot("timeline_studio_new_dialog");
    click(buttonWhenShown(created, QStringLiteral("Create")));

    // The timeline opens in its tab; the server holds it.
    ASSERT_TRUE(waitForServer([&] { return view() && view()->isVisible() && view()->layout(); }))
        << currentShellMessage(studio.get()).toStdString();
    ASSERT_EQ(serverTimelines().size(), 1u);
    const Timeline made = serverTimelines()[0];
    EXPECT_EQ(made.name, "Ages");
    EXPECT_EQ(made.valuePrefix.value_or(""), "Year");
    EXPECT_EQ(editor()->timeline().id, made.id);

    // Two lanes through "+ Add Lane".
    for (const QString& name : {QStringLiteral("Ana"), QStringLiteral("Politics")}) {
        click(buttonWhenShown(editor(), QStringLiteral("+ Add Lane")));
        TessarineDialog* laneDialog = dialogTitled(QStringLiteral("Add Lane"));
        ASSERT_TRUE(laneDialog);
        auto* lane = laneDialog->findChild<TimelineLaneForm*>();
        ASSERT_TRUE(lane);
        typeInto(lane->nameField()->edit(), name);
        if (name == QStringLiteral("Ana")) shot("timeline_studio_lane_dialog");
        click(buttonWhenShown(laneDialog, QStringLiteral("Add Lane")));
        ASSERT_TRUE(waitForServer([&] {
            const auto chips = editor()->laneChipNames();
            return std::find(chips.begin(), chips.end(), name) != chips.end();
        }));
    }
    ASSERT_TRUE(waitForServer([&] { return serverTimelines()[0].lanes->size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return view()->layout() && view()->layout()->lanes().size() == 2; }));

    // "Rise" on Ana's line, 10 to 15; "Coup" on Politics' line at 70.
    ASSERT_NO_FATAL_FAILURE(addEventFromLine(0, 0.5, QStringLiteral("Ana"), QStringLiteral("Rise"),
                                             QStringLiteral("10"), QStringLiteral("15")));
    ASSERT_TRUE(waitForServer([&] { return cardTitles() == std::vector<QString>{QStringLiteral("Rise")}; }));
    ASSERT_NO_FATAL_FAILURE(
        addEventFromLine(1, 0.7, QStringLiteral("Politics"), QStringLiteral("Coup"), QStringLiteral("70")));
    ASSERT_TRUE(waitForServer([&] {
        return titlesOf(serverTimelines()[0]) == std::vector<std::string>{"Coup", "Rise"};
    }));
    ASSERT_TRUE(waitUntil([&] { return cardTitles().size() == 2 && view()->layout()->lanes()[1].events.size() == 1; }));
    shot("timeline_studio_two_lanes");

    // A long press on Rise's bar, then a drag to 20: saved as 20 to 25.
    ASSERT_NO_FATAL_FAILURE(bringViewIntoSight());
    const TimelineResolvedEvent* bar = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        bar = nullptr;
        for (const auto& e : view()->layout()->lanes()[0].events)
            if (e.title == QStringLiteral("Rise")) bar = &e;
        return bar != nullptr;
    }));
    const QPoint onBar = view()->mapFromScene(bar->markerRect.center()).toPoint();
    const double axis = view()->layout()->axisWidth();
    const QPoint toTwenty =
        view()->mapFromScene(QPointF(geometry::kAxisInset + axis * 0.2, bar->markerRect.center().y())).toPoint();
    if (canDragForReal()) {
        // The pointer held still on the bar until the long press starts the drag, then moved and let go.
        const QPoint from = view()->mapToGlobal(onBar);
        const QPoint to = view()->mapToGlobal(toTwenty);
        auto arg = [](int v) { return QString::number(v); };
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), arg(from.x()), arg(from.y()),
                             QStringLiteral("mousedown"), QStringLiteral("1")}));
        ASSERT_TRUE(waitUntil([&] { return view()->isDragging(); }));
        QStringList moves;
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = from + (to - from) * step / 4;
            moves << QStringLiteral("mousemove") << QStringLiteral("--sync") << arg(p.x()) << arg(p.y());
        }
        ASSERT_TRUE(xdotool(moves));
        ASSERT_TRUE(view()->isDragging());
        shot("timeline_studio_drag");
        ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    } else {
        QTest::mousePress(view(), Qt::LeftButton, {}, onBar);
        ASSERT_TRUE(waitUntil([&] { return view()->isDragging(); }));
        QTest::mouseMove(view(), toTwenty);
        shot("timeline_studio_drag");
        QTest::mouseRelease(view(), Qt::LeftButton, {}, toTwenty);
    }
    // The pointer lands on whole pixels: the start is 20 to within a pixel's worth of the axis, the
    // duration is kept exactly, and the editor shows what the server holds.
    const double perPixel = 100.0 / axis;
    auto riseOf = [](const Timeline& t) -> std::optional<TimelineEvent> {
        if (t.events)
            for (const auto& e : *t.events)
                if (e.title == "Rise") return e;
        return std::nullopt;
    };
    ASSERT_TRUE(waitForServer([&] {
        const auto rise = riseOf(serverTimelines()[0]);
        return rise && rise->startValue && std::abs(*rise->startValue - 10) > 1e-9;
    }));
    const auto movedRise = riseOf(serverTimelines()[0]);
    EXPECT_NEAR(*movedRise->startValue, 20, perPixel);
    EXPECT_NEAR(movedRise->endValue.value_or(0) - *movedRise->startValue, 5, 1e-9);
    ASSERT_TRUE(waitUntil([&] {
        const auto shown = riseOf(editor()->timeline());
        return shown && shown->startValue == movedRise->startValue && shown->endValue == movedRise->endValue;
    }));

    // Offline: an event from Ana's line, Coup deleted from its card, Politics from its chip.
    ASSERT_NO_FATAL_FAILURE(setNetwork(false));
    const Timeline before = serverTimelines()[0];
    ASSERT_NO_FATAL_FAILURE(
        addEventFromLine(0, 0.4, QStringLiteral("Ana"), QStringLiteral("Exile"), QStringLiteral("40")));
    ASSERT_TRUE(waitUntil([&] { return cardTitles().size() == 3; }));
    ASSERT_NO_FATAL_FAILURE(
        confirmDeletion(eventDeleteButton(QStringLiteral("Coup")), QStringLiteral("Delete event?")));
    ASSERT_TRUE(waitUntil([&] {
        return cardTitles() == std::vector<QString>{QStringLiteral("Exile"), QStringLiteral("Rise")};
    }));
    ASSERT_NO_FATAL_FAILURE(
        confirmDeletion(laneDeleteButton(QStringLiteral("Politics")), QStringLiteral("Delete Lane")));
    ASSERT_TRUE(waitUntil([&] { return editor()->laneChipNames() == std::vector<QString>{QStringLiteral("Ana")}; }));
    EXPECT_EQ(container().read(writeQueueProvider).count(), 3u);
    EXPECT_EQ(titlesOf(serverTimelines()[0]), titlesOf(before));
    EXPECT_EQ(serverTimelines()[0].lanes->size(), 2u);
    // The editor keeps the offline work, also once the list has been read again meanwhile.
    ASSERT_TRUE(waitForServer([&] {
        return !container().read(timelinesProvider(project.id)).isLoading() &&
               cardTitles() == std::vector<QString>{QStringLiteral("Exile"), QStringLiteral("Rise")};
    }));
    shot("timeline_studio_offline");

    // Back online: the queue replays, the server agrees and so does the open editor.
    ASSERT_NO_FATAL_FAILURE(setNetwork(true));
    ASSERT_TRUE(waitForServer(
        [&] {
            const auto state = container().read(writeQueueProvider);
            return state.count() == 0 && !state.syncing;
        },
        std::chrono::seconds(60)))
        << container().read(writeQueueProvider).lastError.value_or(QStringLiteral("no error")).toStdString();
    const Timeline after = serverTimelines()[0];
    EXPECT_EQ(titlesOf(after), (std::vector<std::string>{"Exile", "Rise"}));
    ASSERT_EQ(after.lanes->size(), 1u);
    EXPECT_EQ((*after.lanes)[0].name, "Ana");
    for (const auto& e : *after.events)
        if (e.title == "Exile") {
            EXPECT_EQ(e.startValue, 40);
            EXPECT_EQ(e.laneId, (*after.lanes)[0].id);
        }
    ASSERT_TRUE(waitForServer([&] {
        const auto* list = container().read(timelinesProvider(project.id)).valueOrNull();
        return !container().read(timelinesProvider(project.id)).isLoading() && list && list->size() == 1 &&
               titlesOf((*list)[0]) == std::vector<std::string>{"Exile", "Rise"} && (*list)[0].lanes->size() == 1 &&
               cardTitles() == std::vector<QString>{QStringLiteral("Exile"), QStringLiteral("Rise")} &&
               editor()->laneChipNames() == std::vector<QString>{QStringLiteral("Ana")};
    }));
    shot("timeline_studio_after_replay");
    EXPECT_TRUE(reloads.empty()) << "a reload after this client's own write, first: "
                                 << reloads.front().label.toStdString();

    // A change from another device reloads the open editor, with its message. The stream brings the
    // notices in order, so the echoes of the replayed writes have come before it and reloaded
    // nothing. Notices within 5 seconds of this client's own write of the timeline count as its
    // echo: real time passes.
    runFor(std::chrono::milliseconds(5500));
    Timeline elsewhere = serverTimelines()[0];
    elsewhere.name = "Ages of Ana";
    elsewhere.events.reset();
    elsewhere.lanes.reset();
    await(client().timeline.updateTimeline(elsewhere));
    ASSERT_TRUE(
        waitForServer([&] { return !reloads.empty() && editor() && editor()->timeline().name == "Ages of Ana"; }));
    drainEvents();
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0].label, QStringLiteral("Timeline"));
    EXPECT_FALSE(reloads[0].needsConfirm);
    EXPECT_EQ(currentShellMessage(studio.get()), QStringLiteral("Timeline updated elsewhere \u2014 reloaded."));
    EXPECT_EQ(cardTitles(), (std::vector<QString>{QStringLiteral("Exile"), QStringLiteral("Rise")}));
    shot("timeline_studio_changed_elsewhere");
}

// The author closes the window while a timeline with its lanes and events is being made (through
// the write facade, as every way of making one does): the window waits for it, so the server
// holds the whole timeline once the window has gone, and nothing is sent after.
TEST_F(TimelineStudioE2E, ClosingTheWindowWhileATimelineIsMadeLeavesItWhole) {
    struct KeepRunningWhenTheWindowCloses {
        KeepRunningWhenTheWindowCloses() { QApplication::setQuitOnLastWindowClosed(false); }
        ~KeepRunningWhenTheWindowCloses() { QApplication::setQuitOnLastWindowClosed(true); }
    } keepRunning;
    Timeline t;
    t.projectId = project.id;
    t.name = "Voyage";
    t.coordinateMode = tessarine_client::TimelineCoordinateMode::numeric;
    t.startValue = 0;
    t.endValue = 100;
    t.createdAt = tessarine_client::DateTime::now();
    t.delineationsCount = 0;
    tessarine_client::RecordList<tessarine_client::TimelineLane> lanes;
    for (const char* name : {"Ana", "Politics", "Sea"}) {
        tessarine_client::TimelineLane lane;
        lane.timelineId = t.id;
        lane.name = name;
        lane.color = "#7C9C74";
        lane.sortOrder = std::int64_t(lanes.size());
        lanes.push_back(lane);
    }
    tessarine_client::RecordList<TimelineEvent> events;
    for (int i = 0; i < 12; ++i) {
        TimelineEvent e;
        e.timelineId = t.id;
        e.laneId = lanes[std::size_t(i % 3)].id;
        e.title = "Port " + std::to_string(i + 1);
        e.startValue = 5 + 7 * i;
        e.createdAt = t.createdAt;
        events.push_back(e);
    }
    t.lanes = lanes;
    t.events = events;

    ASSERT_TRUE(activateForKeys(studio.get()));
    bool made = false;
    std::optional<std::string> failure;
    auto making = [](ProviderContainer& c, UuidValue projectId, Timeline t, bool& made,
                     std::optional<std::string>& failure) -> QCoro::Task<void> {
        try {
            (void)co_await TimelineActions::addTimeline(c, projectId, std::move(t));
        } catch (const std::exception& e) {
            failure = e.what();
        }
        made = true;
    }(container(), project.id, t, made, failure);
    // Ctrl+Q at once, while the creation's calls are on their way.
    QWidget* focus = main();
    if (canDragForReal()) {
        ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                             QString::number(focus->window()->winId()), QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    } else {
        QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
    }
    ASSERT_TRUE(waitForServer([&] { return !studio->isVisible(); })) << "the window did not close";
    const std::vector<Timeline> stored = serverTimelines();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].lanes ? stored[0].lanes->size() : 0u, 3u) << "the window went before the lanes were sent";
    EXPECT_EQ(titlesOf(stored[0]).size(), 12u) << "the window went before the events were sent";
    EXPECT_TRUE(made);
    EXPECT_FALSE(failure) << *failure;
}

}  // namespace timeline_studio_e2e
