// The timeline planner against a local server: a numeric timeline made in the New Timeline dialog,
// lanes and events added through the editor's dialogs, a long-press drag, zoom, a rename, a PNG
// export and a lane deletion; then the same editor offline (a fake connectivity source, the server
// still reachable: the editor keeps showing the offline work) and back online; and a timestamp timeline reaching back
// to the year -499 across a server restart. The editor is opened directly in a window: the workspace's tab builder
// registers it elsewhere.

#include "local_server.h"
#include "test_wait.h"
#include "widget_driving.h"

#include "features/timeline/timeline_actions.h"
#include "features/timeline/timeline_dialogs.h"
#include "features/timeline/timeline_editor.h"
#include "features/timeline/timeline_provider.h"
#include "features/timeline/timeline_view.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tessarine_studio;
using tessarine_client::DateTime;
using tessarine_client::Project;
using tessarine_client::Timeline;
using tessarine_client::TimelineCoordinateMode;
using tessarine_client::TimelineEvent;
using tessarine_client::UuidValue;
using tessarine_testing::await;
using tessarine_testing::LocalServer;

// The folder sits beside the one holding the test binary: for a binary in build/tests the pictures
// land in build/screenshots followed by the application's name. It is created on demand, because
// saving an image does not create missing folders.
QString screenshotPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    const QString folder = QStringLiteral("screenshots/") + QCoreApplication::applicationName();
    dir.mkpath(folder);
    return dir.filePath(folder + QLatin1Char('/') + name);
}

// Pending events are handled first so the picture shows the current state. The whole top-level
// window is grabbed, whichever child is passed in, and a failed save is recorded without stopping
// the test.
void screenshot(QWidget* widget, const QString& name) {
    tessarine_testing::drainEvents();
    EXPECT_TRUE(widget->window()->grab().save(screenshotPath(name))) << name.toStdString();
}

// The open dialog's form of that type, once it shows.
template <typename Form>
Form* openForm(QWidget* window) {
    // The timeout of the wait is not reported here: the pointer simply stays null, so callers
    // assert on the result before using it. Hidden forms are skipped, since a form from an earlier
    // dialog may still be a child of the window.
    Form* found = nullptr;
    tessarine_testing::waitUntil([&] {
        for (auto* f : window->findChildren<Form*>())
            if (f->isVisible()) found = f;
        return found != nullptr;
    });
    return found;
}

// Clicks the action of the open dialog that carries the text.
bool pressAction(QWidget* window, const QString& text) {
    // Only buttons inside a dialog that is visible and not yet closed count, so neither the page
    // behind nor a dialog on its way out can take the click. The text must match exactly. With no
    // match before the wait ends, the result is false and nothing is clicked.
    QAbstractButton* button = nullptr;
    tessarine_testing::waitUntil([&] {
        for (auto* dialog : window->findChildren<TessarineDialog*>())
            if (dialog->isVisible() && !dialog->isClosed())
                for (auto* b : dialog->findChildren<QAbstractButton*>())
                    if (b->isVisible() && b->text() == text) button = b;
        return button != nullptr;
    });
    if (!button) return false;
    button->click();
    return true;
}

// Gives each test its own server, account, project, cache folder and provider container. Tests
// change data through the container, as the editor does, and check the outcome with
// serverTimelines(), which asks the server directly. Connectivity is a stream the test controls,
// so "offline" is only what the providers are told.
class TimelineE2E : public ::testing::Test {
protected:
    // The order follows the data: the account must exist before signing in, the session supplies
    // the user id for the profile, and the profile is part of the project request.
    void SetUp() override {
        author = std::make_shared<tessarine_testing::SignedInClient>(server.address());
        await(server.registerAccount(author->client, email, password));
        author->signIn(email, password);
        const auto profile =
            *await(author->client.author.getAuthorProfile(author->session->currentSession()->authUserId));
        project = await(author->client.projects.createProject(
            tessarine_client::NewProjectRequest{.authorProfile = profile, .name = "Saga"}));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("cache"))));
        store = std::make_shared<CacheStore>(dir.filePath(QStringLiteral("cache")));
        // The override below runs later, when the provider is first read, so it gets a pointer to
        // the fixture's member and fills it then.
        auto* sink = &connectivity;
        const Project loaded = project;
        // The client pointer shares ownership with the whole signed-in author while pointing at
        // its client member, so the author lives as long as anything in the container holds the
        // client.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            cacheStoreProvider.overrideWithValue(store),
            clientProvider.overrideWithValue(std::shared_ptr<tessarine_client::Client>(author, &author->client)),
            preferenceStoreProvider.overrideWithValue(&prefs),
            connectivityProvider.overrideWith([sink](Ref, StreamSink<bool> s) {
                // Keeping the sink lets setOnline() push changes later; the first value reported
                // is online.
                sink->emplace(s);
                s.add(true);
            }),
            initialLoadProvider.overrideWith(
                [loaded](Ref) -> QCoro::Task<std::optional<Project>> { co_return loaded; }),
            recordWriteServicesProvider.overrideWith([](Ref) {
                // Writes made while offline go through these services: they are handed to this
                // container's own queue, which the test later counts and flushes. Marking a record
                // as saved by this user does nothing here.
                RecordWriteServices s;
                s.markSelfSaved = [](ProviderContainer&, const UuidValue&) {};
                s.enqueue = [](ProviderContainer& scope, OperationEntry e) {
                    scope.read(writeQueueProvider.notifier()).enqueue(std::move(e));
                };
                s.nowMicroseconds = [] { return DateTime::now().microsecondsSinceEpoch(); };
                return s;
            }),
        });
        // This first read runs the override above and so fills the connectivity member;
        // setOnline() asserts that it is set.
        container->read(connectivityProvider);
        // The window must be shown, because the helpers that look for forms and buttons accept
        // visible widgets only.
        window.resize(1400, 1100);
        window.show();
    }
    // The editor's content was built with a reference to the container, so it goes first. Deleting
    // it also takes it out of the window's children, so the window does not delete it again. In a
    // test that opened no editor the pointer is null and the delete does nothing.
    void TearDown() override {
        delete content;
        container.reset();
    }

    // The assertion leaves only this helper, not the calling test. Draining the events lets
    // listeners react to the change before the next step.
    void setOnline(bool online) {
        ASSERT_TRUE(connectivity);
        connectivity->add(online);
        tessarine_testing::drainEvents();
    }

    // Goes around the container, its cache and its write queue, so it shows what the server holds
    // even while the providers believe they are offline. Every call is a new request and returns a
    // separate copy.
    std::vector<Timeline> serverTimelines() {
        const auto list = await(author->client.timeline.getTimelinesForProject(project.id));
        return std::vector<Timeline>(list.begin(), list.end());
    }

    TimelineEditor* openEditor(const UuidValue& timelineId) {
        // The window owns the content but has no layout, so the size is set by hand.
        content = makeTimelineTabContent(
            *container, project.id, timelineId, QStringLiteral("timeline:x"), [] {}, &window);
        content->resize(window.size());
        content->show();
        TimelineEditor* editor = nullptr;
        // The view is awaited along with the editor, since callers go on to use view() without a
        // null check.
        tessarine_testing::waitForServer([&] {
            editor = window.findChild<TimelineEditor*>();
            return editor && editor->view();
        });
        return editor;
    }

    // Members are destroyed in reverse order, so the server declared first outlives the client,
    // the container and the window.
    LocalServer server;
    const std::string email = "timeline@example.com";
    const std::string password = "a long enough password";
    std::shared_ptr<tessarine_testing::SignedInClient> author;
    Project project;
    QTemporaryDir dir;
    std::shared_ptr<CacheStore> store;
    // Its path is built from the temporary folder, so it has to be declared after dir.
    PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    std::optional<StreamSink<bool>> connectivity;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    // Owned by the window as a child, but deleted early in TearDown().
    QWidget* content = nullptr;
};

TEST_F(TimelineE2E, AnAuthorPlansANumericTimelineOnlineAndOffline) {
    // The New Timeline dialog: numeric, 0 to 100, "Year".
    auto created = std::make_shared<std::optional<NewTimelineResult>>();
    // Set after the result is stored, so once it is true the result can be read, including an
    // empty one from a cancelled dialog.
    auto done = std::make_shared<bool>(false);
    // The coroutine takes its state as parameters, which are copied into its frame. Captures would
    // live in the lambda object, a temporary that is gone before the dialog is answered.
    auto dialog = [](QWidget* context, std::shared_ptr<std::optional<NewTimelineResult>> out,
                     std::shared_ptr<bool> finished) -> QCoro::Task<void> {
        *out = co_await NewTimelineDialog::show(context);
        *finished = true;
    }(&window, created, done);
    auto* form = openForm<TimelineRangeForm>(&window);
    ASSERT_TRUE(form);
    form->nameField()->setText(QStringLiteral("Ages"));
    form->modeSelector()->segment(TimelineCoordinateMode::numeric)->click();
    form->startValueField()->setText(QStringLiteral("0"));
    form->endValueField()->setText(QStringLiteral("100"));
    form->prefixField()->setText(QStringLiteral("Year"));
    screenshot(&window, QStringLiteral("timeline_new_dialog_numeric.png"));
    ASSERT_TRUE(pressAction(&window, QStringLiteral("Create")));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return *done; }));
    ASSERT_TRUE(created->has_value());
    // The dialog only returns the chosen values; the record is put together from them here and
    // then stored. The prefix can be dereferenced because "Year" was typed above.
    Timeline t;
    t.projectId = project.id;
    t.name = (*created)->name.toStdString();
    t.coordinateMode = (*created)->coordinateMode;
    t.startValue = (*created)->startValue;
    t.endValue = (*created)->endValue;
    t.valuePrefix = (*created)->valuePrefix->toStdString();
    t.createdAt = DateTime::now().toUtc();
    const Timeline stored = await(TimelineActions::addTimeline(*container, project.id, t));
    ASSERT_EQ(serverTimelines().size(), 1u);

    TimelineEditor* editor = openEditor(stored.id);
    ASSERT_TRUE(editor);

    // Two lanes through the lane dialog.
    for (const char* name : {"Ana", "Politics"}) {
        // Launched rather than awaited: the call finishes only after its dialog is answered, and
        // the lines below are what answer it.
        tessarine_studio::launch(QStringLiteral("test"), editor->addLane());
        auto* lane = openForm<TimelineLaneForm>(&window);
        ASSERT_TRUE(lane);
        lane->nameField()->setText(QString::fromLatin1(name));
        if (std::string(name) == "Ana") screenshot(&window, QStringLiteral("timeline_lane_dialog.png"));
        ASSERT_TRUE(pressAction(&window, QStringLiteral("Add Lane")));
        // One chip is expected after "Ana" and two after "Politics"; the first letter tells the
        // rounds apart.
        ASSERT_TRUE(tessarine_testing::waitForServer(
            [&] { return editor->laneChipNames().size() == (name[0] == 'A' ? 1u : 2u); }));
    }
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return serverTimelines()[0].lanes->size() == 2; }));

    // A click on an empty spot of "Ana" opens the event dialog with that lane and value.
    TimelineView* view = editor->view();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return view->layout() && view->layout()->lanes().size() == 2; }));
    // A reference into the current layout, so it is used at once, before anything can cause a new
    // layout.
    const auto& ana = view->layout()->lanes()[0];
    const double axis = view->layout()->axisWidth();
    // Scene x is 60 plus a share of the axis width. Half of an axis from 0 to 100 is the value 50.
    const QPointF anaSpot = view->mapFromScene(QPointF(60 + axis * 0.5, ana.top + 82 + 40 - 8));
    QTest::mouseClick(view, Qt::LeftButton, {}, anaSpot.toPoint());
    auto* eventForm = openForm<TimelineEventForm>(&window);
    ASSERT_TRUE(eventForm);
    EXPECT_EQ(eventForm->laneBox()->currentText(), QStringLiteral("Ana"));
    // Only the presence of a prefilled value is checked, as the click is rounded to whole pixels;
    // 10 replaces it below.
    EXPECT_FALSE(eventForm->startValueField()->text().isEmpty());
    eventForm->titleField()->setText(QStringLiteral("Rise"));
    eventForm->startValueField()->setText(QStringLiteral("10"));
    // The end is switched on before it is filled in, giving an event from 10 to 15, with a length
    // of 5.
    eventForm->toggleEnd(true);
    eventForm->endValueField()->setText(QStringLiteral("15"));
    screenshot(&window, QStringLiteral("timeline_event_dialog.png"));
    ASSERT_TRUE(pressAction(&window, QStringLiteral("Add Event")));
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return editor->eventCardTitles().size() == 1; }));

    // A long press on the bar, then a drag to 20: saved as 20 to 25.
    // The bar's place, copied: a reload of the timeline lays it out anew and frees the old layout.
    std::optional<QRectF> bar;
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        if (view->layout() && !view->layout()->eventsById().empty())
            bar = view->layout()->eventsById().begin()->second->markerRect;
        return bar.has_value();
    }));
    const QPoint onBar = view->mapFromScene(bar->center()).toPoint();
    // The button is pressed and not released. The wait that follows keeps events running while the
    // press is held, until the view reports a drag.
    QTest::mousePress(view, Qt::LeftButton, {}, onBar);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return view->isDragging(); }));
    // Read again, since the layout may have been rebuilt after the earlier width was taken.
    const double axisNow = view->layout()->axisWidth();
    // A fifth of the axis is the value 20. The start is expected there and the length of 5 is
    // kept, so the end becomes 25.
    view->handleLongPressMove(view->mapFromScene(QPointF(60 + axisNow * 0.2, bar->center().y())));
    screenshot(&window, QStringLiteral("timeline_drag.png"));
    // The release is sent at the bar's old place, yet 20 is expected: the last move decides the
    // drop, not the release point.
    QTest::mouseRelease(view, Qt::LeftButton, {}, onBar);
    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        // The tolerance allows for a value worked out from pixel positions.
        const auto events = serverTimelines()[0].events;
        return events && events->size() == 1 && std::abs(*(*events)[0].startValue - 20) < 1e-9;
    }));
    EXPECT_NEAR(*(*serverTimelines()[0].events)[0].endValue, 25, 1e-9);

    // Ctrl+= three times.
    for (int i = 0; i < 3; ++i) QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
    // Each step multiplies by 1.25, and 1.25 cubed is 1.953125. That number has an exact binary
    // form, so it can be compared without a tolerance.
    EXPECT_EQ(view->zoom(), 1.953125);
    screenshot(&window, QStringLiteral("timeline_numeric_zoomed.png"));

    // Rename in the settings dialog: the mode is locked by the event.
    tessarine_studio::launch(QStringLiteral("test"), editor->editSettings());
    auto* settings = openForm<TimelineRangeForm>(&window);
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->modeSelector()->segment(TimelineCoordinateMode::timestamp)->isEnabled());
    EXPECT_TRUE(settings->lockNote());
    settings->nameField()->setText(QStringLiteral("Ages of Ana"));
    screenshot(&window, QStringLiteral("timeline_settings_dialog.png"));
    ASSERT_TRUE(pressAction(&window, QStringLiteral("Save")));
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return serverTimelines()[0].name == "Ages of Ana"; }));
    // The reloaded list reaches the editor shortly after the save.
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return editor->timeline().name == "Ages of Ana"; }));

    // Export: the whole canvas at 2.5 pixels per point.
    const QString png = dir.filePath(QStringLiteral("export.png"));
    // Replaces the file chooser with a coroutine that answers at once, so no dialog waits for a
    // user. The suggested name must already follow the rename.
    TimelineEditor::savePathPicker() = [png](QWidget*, QString suggested) -> QCoro::Task<std::optional<QString>> {
        EXPECT_EQ(suggested, QStringLiteral("Ages of Ana.png"));
        co_return png;
    };
    // Taken before the export so that the expected image size comes from the same canvas.
    const QSizeF canvas = view->canvasSize();
    await(editor->exportImage());
    QImage exported(png);
    ASSERT_FALSE(exported.isNull());
    // Both sides are rounded up: a width of 1000.2 points gives 2500.5, so 2501 pixels.
    EXPECT_EQ(exported.size(), QSize(int(std::ceil(canvas.width() * 2.5)), int(std::ceil(canvas.height() * 2.5))));
    // An optional extra check: on a machine without the tool it is skipped and the test still
    // passes.
    const QString pngcheck = QStandardPaths::findExecutable(QStringLiteral("pngcheck"));
    if (!pngcheck.isEmpty()) {
        EXPECT_EQ(QProcess::execute(pngcheck, {QStringLiteral("-q"), png}), 0);
    }
    EXPECT_EQ(currentShellMessage(&window), QStringLiteral("Exported \"export.png\"."));
    // A place that cannot be written: the message says so, and nothing is left behind.
    const QString unwritable = dir.filePath(QStringLiteral("missing/export.png"));
    TimelineEditor::savePathPicker() = [unwritable](QWidget*, QString) -> QCoro::Task<std::optional<QString>> {
        co_return unwritable;
    };
    await(editor->exportImage());
    EXPECT_TRUE(currentShellMessage(&window).startsWith(QStringLiteral("Error exporting image: ")))
        << currentShellMessage(&window).toStdString();
    EXPECT_FALSE(QFile::exists(unwritable));

    // An event in "Politics", then the lane goes: the event stays, in "Main".
    const auto& politics = view->layout()->lanes()[1];
    // The tap is given to the view directly instead of as a mouse event. 0.7 of the axis is the
    // value 70, the same as the one typed into the form.
    view->handleTap(view->mapFromScene(QPointF(60 + view->layout()->axisWidth() * 0.7, politics.top + 82 + 40 - 8)));
    auto* politicsEvent = openForm<TimelineEventForm>(&window);
    ASSERT_TRUE(politicsEvent);
    EXPECT_EQ(politicsEvent->laneBox()->currentText(), QStringLiteral("Politics"));
    politicsEvent->titleField()->setText(QStringLiteral("Coup"));
    politicsEvent->startValueField()->setText(QStringLiteral("70"));
    ASSERT_TRUE(pressAction(&window, QStringLiteral("Add Event")));
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return serverTimelines()[0].events->size() == 2; }));
    // A copy, because the list it comes from is a temporary that ends with this statement.
    // "Politics" was added second, hence index 1.
    const auto politicsLane = (*serverTimelines()[0].lanes)[1];
    tessarine_studio::launch(QStringLiteral("test"), editor->deleteLane(politicsLane));
    ASSERT_TRUE(pressAction(&window, QStringLiteral("Delete")));
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return serverTimelines()[0].lanes->size() == 1; }));
    EXPECT_EQ(serverTimelines()[0].events->size(), 2u);
    // The view now puts a "Main" lane first, for events without a lane. It holds one event,
    // "Coup", as "Rise" still belongs to "Ana".
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        return view->layout() && view->layout()->lanes()[0].name == QStringLiteral("Main") &&
               view->layout()->lanes()[0].events.size() == 1;
    }));

    // Offline: add, move and delete events and add a lane; nothing reaches the server.
    setOnline(false);
    TimelineEvent offline;
    offline.title = "Exile";
    offline.startValue = 40;
    offline.createdAt = DateTime::now().toUtc();
    const TimelineEvent local = await(TimelineActions::addEvent(*container, project.id, stored.id, offline, {}, {}));
    // Starts from the returned event, not from the one passed in, so the update refers to the id
    // the event was given locally.
    TimelineEvent moved = local;
    moved.startValue = 45;
    await(TimelineActions::updateEvent(*container, project.id, moved, {}, {}));
    const Timeline before = serverTimelines()[0];
    // The id is looked up by title in the server's list, which is still reachable and unchanged.
    const auto coup = std::find_if(before.events->begin(), before.events->end(),
                                   [](const TimelineEvent& e) { return e.title == "Coup"; });
    ASSERT_NE(coup, before.events->end());
    const UuidValue coupId = coup->id;
    await(TimelineActions::deleteEvent(*container, project.id, stored.id, coupId));
    tessarine_client::TimelineLane lane;
    lane.name = "Flashbacks";
    lane.color = "#8A6FB0";
    // Placed after "Ana", which is why it is expected at index 1 once synced.
    lane.sortOrder = 1;
    lane.createdAt = DateTime::now().toUtc();
    await(TimelineActions::addLane(*container, project.id, stored.id, lane));
    // The server still holds "Rise" and "Coup".
    EXPECT_EQ(serverTimelines()[0].events->size(), 2u);
    // One entry each for the added event, its move, the deletion and the lane; the move is not
    // merged into the addition.
    EXPECT_EQ(container->read(writeQueueProvider).count(), 4u);
    // The editor shows the offline work, though the server (still reachable) holds the older list.
    const auto offlineTitles = [&] {
        // Sorted so the comparison does not depend on the order of the cards.
        auto titles = editor->eventCardTitles();
        std::sort(titles.begin(), titles.end());
        return titles;
    };
    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        // The list must have finished loading as well, so that titles seen in the middle of a
        // reload do not end the wait.
        return !container->read(timelinesProvider(project.id)).isLoading() &&
               offlineTitles() == std::vector<QString>{QStringLiteral("Exile"), QStringLiteral("Rise")};
    })) << offlineTitles().size();
    screenshot(&window, QStringLiteral("timeline_numeric_offline.png"));

    // Back online: the queue replays and the server agrees.
    setOnline(true);
    // Flushing here does not rely on the connectivity change alone to start the replay. The wait
    // below needs both an empty queue and no sync in progress; if it times out, the last error and
    // the first pending entry are printed.
    await(container->read(writeQueueProvider.notifier()).flush());
    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        const auto state = container->read(writeQueueProvider);
        return state.count() == 0 && !state.syncing;
    })) << container->read(writeQueueProvider).lastError.value_or(QStringLiteral("no error")).toStdString()
        << " at "
        << (container->read(writeQueueProvider).pending.empty()
                ? std::string("nothing")
                : container->read(writeQueueProvider).pending.front()->toJson().dump());
    const Timeline after = serverTimelines()[0];
    std::vector<std::string> titles;
    for (const auto& e : *after.events) titles.push_back(e.title);
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Exile", "Rise"}));
    for (const auto& e : *after.events)
        if (e.title == "Exile") {
            // The move was queued after the addition, so the value must be 45 and not the original
            // 40.
            EXPECT_EQ(e.startValue, 45);
        }
    ASSERT_EQ(after.lanes->size(), 2u);
    EXPECT_EQ((*after.lanes)[1].name, "Flashbacks");
    // The tab reads the list again once the queued writes are sent: the server's ids now.
    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        // Fetched again on every poll, because a reload may replace the list. Matching the lane's
        // id against the server's shows that the locally created lane has been replaced by the
        // stored one.
        const auto* list = container->read(timelinesProvider(project.id)).valueOrNull();
        return list && !list->empty() && (*list)[0].lanes->size() == 2 &&
               (*list)[0].lanes->at(1).id == after.lanes->at(1).id &&
               offlineTitles() == std::vector<QString>{QStringLiteral("Exile"), QStringLiteral("Rise")};
    }));
    screenshot(&window, QStringLiteral("timeline_numeric_after_sync.png"));
}

TEST_F(TimelineE2E, ATimestampTimelineFromBeforeYearZeroSurvivesARestart) {
    Timeline t;
    t.projectId = project.id;
    t.name = "Antiquity";
    t.coordinateMode = TimelineCoordinateMode::timestamp;
    t.startTimestamp = DateTime::utc(-499, 3, 15);
    t.endTimestamp = DateTime::utc(2024, 12, 31);
    t.eraLabel = "CE";
    t.createdAt = DateTime::now().toUtc();
    TimelineEvent founding;
    founding.title = "Founding";
    founding.startTimestamp = DateTime::utc(-450, 6, 1);
    founding.endTimestamp = DateTime::utc(-300, 1, 1);
    founding.createdAt = t.createdAt;
    // The event travels inside the timeline, so a single call stores both.
    t.events = tessarine_client::RecordList<TimelineEvent>{founding};
    const Timeline stored = await(TimelineActions::addTimeline(*container, project.id, t));
    // What is read afterwards must come from the server's lasting storage, not from its memory.
    server.restart();
    const auto list = serverTimelines();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].startTimestamp->isIdenticalTo(DateTime::utc(-499, 3, 15)));
    EXPECT_TRUE(list[0].endTimestamp->isIdenticalTo(DateTime::utc(2024, 12, 31)));
    ASSERT_EQ(list[0].events->size(), 1u);
    EXPECT_TRUE((*list[0].events)[0].startTimestamp->isIdenticalTo(DateTime::utc(-450, 6, 1)));

    TimelineEditor* editor = openEditor(stored.id);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->problemText().isEmpty());
    // openEditor() waits for the view only; its layout may arrive later.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return editor->view()->layout() != nullptr; }));
    // The timeline starts on 15 March, so the label begins with the month. Only four characters
    // are compared, leaving the day and year out of this check.
    EXPECT_EQ(editor->view()->layout()->startIndicator().label.left(4), QStringLiteral("Mar "));
    screenshot(&window, QStringLiteral("timeline_timestamp_mode.png"));
}

}  // namespace
