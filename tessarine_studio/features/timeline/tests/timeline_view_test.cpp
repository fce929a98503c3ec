/*
 * Drives the timeline's widgets as a user would and checks what they report, paint and return. The
 * fixture builds a provider container with substitutes for preferences, project loading and world
 * nodes, a small numeric timeline, and a view whose callbacks append to lists that the tests read.
 * View tests send taps, presses, hovers and keys at positions worked out from the canvas geometry,
 * while form tests work through the fields and submit. What arrives through a coroutine or a
 * queued event has to be waited for, with drainEvents or waitUntil, before it is checked.
 */
#include "features/timeline/timeline_dialogs.h"
#include "features/timeline/timeline_provider.h"
#include "features/timeline/timeline_view.h"
#include "features/timeline/timeline_world_nodes.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/workspace_commands.h"
#include "core/services/thumbnail_service.h"
#include "features/timeline/timeline_editor.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "core/state/guarded.h"
#include "features/timeline/timeline_fields.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/theme/tessarine_colors.h"

#include "test_wait.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCalendarWidget>
#include <QTimeEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::DateTime;
using tessarine_client::RecordList;
using tessarine_client::Timeline;
using tessarine_client::TimelineCoordinateMode;
using tessarine_client::TimelineEvent;
using tessarine_client::TimelineLane;
using tessarine_client::UuidValue;

// gtest builds a new fixture for each test, so the lists start empty and ids and preferences are
// not shared between tests.
class TimelineWidgetFixture : public ::testing::Test {
protected:
    // The substituted loaders are coroutines that finish without suspending: no project at start,
    // and two world nodes that are given a name only, which EventFormPrefillsAndChecks waits for
    // and searches.
    TimelineWidgetFixture()
        : prefs(dir.path() + QStringLiteral("/prefs.ini")),
          container({preferenceStoreProvider.overrideWithValue(&prefs),
                     initialLoadProvider.overrideWith(
                         [](Ref) -> QCoro::Task<std::optional<tessarine_client::Project>> { co_return std::nullopt; }),
                     timelineWorldNodesProvider.overrideWith(
                         [](Ref, UuidValue) -> QCoro::Task<std::vector<tessarine_client::WorldNode>> {
                             tessarine_client::WorldNode a;
                             a.name = "Castle";
                             tessarine_client::WorldNode b;
                             b.name = "Harbour";
                             co_return std::vector<tessarine_client::WorldNode>{a, b};
                         })}) {}

    // A numeric timeline 0..100 with lane "Ana" and a range 10..20 in it.
    Timeline numeric() {
        Timeline t;
        t.name = "Story";
        t.coordinateMode = TimelineCoordinateMode::numeric;
        t.startValue = 0;
        t.endValue = 100;
        TimelineLane lane;
        // The lane and the event take the fixture's ids, so tests can compare reported lanes with
        // laneId and link records to eventId.
        lane.id = laneId;
        lane.timelineId = t.id;
        lane.name = "Ana";
        lane.color = "#5B7FA6";
        t.lanes = RecordList<TimelineLane>{lane};
        TimelineEvent e;
        e.id = eventId;
        e.timelineId = t.id;
        e.laneId = laneId;
        e.title = "Rise";
        e.startValue = 10;
        e.endValue = 20;
        t.events = RecordList<TimelineEvent>{e};
        return t;
    }

    // Offered 1200 wide: axis 1080, one unit 10.8 pixels; Ana's row 0 centre at 82 + 40 + 26.
    std::unique_ptr<TimelineView> makeView(const Timeline& t) {
        auto view = std::make_unique<TimelineView>(container);
        // The axis starts at x 60 and runs to 1140, so a value v lies at 60 + 10.8 * v; the tests
        // below use this to aim.
        view->resize(1200, 400);
        view->show();
        // The view gets its own copy, so a test that changes its Timeline afterwards has to call
        // setTimeline again.
        view->setTimeline(std::make_shared<const Timeline>(t));
        view->setCallbacks(
            [this](const TimelineCoordinate& c, const std::optional<UuidValue>& lane) {
                laneTaps.emplace_back(c, lane);
            },
            [this](const TimelineEvent& e) { eventTaps.push_back(e.title); },
            [this](const TimelineEvent& e, const TimelineCoordinate& c) { moves.emplace_back(e.title, c); });
        return view;
    }

    // Order matters: prefs takes a path in dir and container points at prefs, so members are built
    // in this order and destroyed in reverse.
    QTemporaryDir dir;
    PreferenceStore prefs;
    ProviderContainer container;
    UuidValue laneId = UuidValue::random();
    UuidValue eventId = UuidValue::random();
    std::vector<std::pair<TimelineCoordinate, std::optional<UuidValue>>> laneTaps;
    std::vector<std::string> eventTaps;
    std::vector<std::pair<std::string, TimelineCoordinate>> moves;
};

TEST_F(TimelineWidgetFixture, CanvasWidensWithZoom) {
    auto view = makeView(numeric());
    struct Case {
        int offered;
        double scale;
        double width;
    };
    // 1200 is the least canvas width, and a wider offer is used in full. Zoom stretches the axis
    // of the least canvas, not of the offered one: 1080 * 2 + 120 = 2280, where stretching the
    // 1380 wide axis of a 1500 canvas would give 2880.
    for (const Case& c : std::vector<Case>{{800, 1, 1200}, {1500, 1, 1500}, {1500, 2, 2280}}) {
        view->resize(c.offered, 400);
        tessarine_testing::drainEvents();  // the resize reaches the view
        view->setSceneTransform(c.scale, QPointF());
        EXPECT_EQ(view->canvasSize().width(), c.width) << c.offered << " at " << c.scale;
        EXPECT_EQ(view->layout()->axisWidth(), c.width - 120);
    }
    view->fitToView();
    tessarine_testing::drainEvents();
    EXPECT_EQ(view->zoom(), 1);
    EXPECT_EQ(view->canvasSize().width(), 1500);
}

TEST_F(TimelineWidgetFixture, ZoomStepsAndShortcuts) {
    auto view = makeView(numeric());
    std::vector<double> zooms;
    for (int i = 0; i < 3; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Equal, Qt::ControlModifier, QStringLiteral("="));
        // sendEvent delivers at once, so the zoom can be read in the next line, and it leaves the
        // event to the caller, which is why it may live on the stack.
        QCoreApplication::sendEvent(view.get(), &press);
        zooms.push_back(view->zoom());
    }
    // Each step multiplies by 1.25. These powers are exact in binary, which lets the test compare
    // without a tolerance: 1.953125 is 125 / 64.
    EXPECT_EQ(zooms, (std::vector<double>{1.25, 1.5625, 1.953125}));
    QKeyEvent zero(QEvent::KeyPress, Qt::Key_0, Qt::ControlModifier, QStringLiteral("0"));
    QCoreApplication::sendEvent(view.get(), &zero);
    EXPECT_EQ(view->zoom(), 1);
    EXPECT_EQ(view->translation(), QPointF());
    // With Shift it is not the shortcut.
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("+"));
    QCoreApplication::sendEvent(view.get(), &shifted);
    EXPECT_EQ(view->zoom(), 1);
}

TEST_F(TimelineWidgetFixture, TapsReportLanesEventsOrNothing) {
    auto view = makeView(numeric());
    const double y = 82 + 40 + 26;      // Ana's only row (no Main lane: nothing unassigned)
    view->handleTap(QPointF(30, y));    // left of the axis
    view->handleTap(QPointF(1150, y));  // right of the axis end
    EXPECT_TRUE(laneTaps.empty());
    // Halfway along the axis is x 600, value 50, well clear of the bar at 168 to 276.
    view->handleTap(QPointF(60 + 1080 * 0.5, y));
    ASSERT_EQ(laneTaps.size(), 1u);
    EXPECT_EQ(laneTaps[0].first, TimelineCoordinate(NumericCoordinate{50}));
    EXPECT_EQ(laneTaps[0].second, laneId);
    view->handleTap(QPointF(60 + 10.8 * 15, y));  // on the bar
    EXPECT_EQ(eventTaps, std::vector<std::string>{"Rise"});

    // The Main lane reports no lane id.
    Timeline t = numeric();
    // Without lanes the event's laneId matches nothing, and Main takes the row at the same y.
    // Value 90 is clear of the event, and a total of two lane taps also shows that the tap on the
    // bar reported no lane.
    t.lanes.reset();
    view->setTimeline(std::make_shared<const Timeline>(t));
    view->handleTap(QPointF(60 + 1080 * 0.9, y));
    ASSERT_EQ(laneTaps.size(), 2u);
    EXPECT_FALSE(laneTaps[1].second);
}

TEST_F(TimelineWidgetFixture, OverlappingHitRectanglesChooseTheLaterEvent) {
    Timeline t = numeric();
    TimelineEvent later;
    later.timelineId = t.id;
    later.laneId = laneId;
    later.title = "Later";
    later.startValue = 21;  // its row 0 point overlaps the bar's grown hit rectangle
    t.events->push_back(later);
    auto view = makeView(t);
    // x is 279: 3 pixels past the bar's end at 276 and 7.8 short of the later point's centre at
    // 286.8. Both hit rectangles reach it, so order decides.
    const auto* hit = view->eventAt(QPointF(60 + 10.8 * 20 + 3, 82 + 40 + 26));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->event->title, "Later");
}

TEST_F(TimelineWidgetFixture, LongPressDragReportsOnlyAMove) {
    auto view = makeView(numeric());
    const QPointF bar(60 + 10.8 * 15, 82 + 40 + 26);
    view->handleLongPressStart(bar);
    EXPECT_TRUE(view->isDragging());
    view->handleLongPressEnd();
    EXPECT_TRUE(moves.empty());  // released without moving

    view->handleLongPressStart(bar);
    // The bar keeps its length of 10, so in a timeline that ends at 100 the latest start is 90,
    // although the pointer is beyond the axis end at 1140.
    view->handleLongPressMove(QPointF(1190, 200));  // far right: the start is held at 90
    ASSERT_TRUE(view->dragRange());
    EXPECT_EQ(*view->dragRange(), TimelineRange::numeric(90, 100));
    view->handleLongPressEnd();
    ASSERT_EQ(moves.size(), 1u);
    // The callback carries the new start alone; the drag range above shows that the length is
    // kept.
    EXPECT_EQ(moves[0].second, TimelineCoordinate(NumericCoordinate{90}));

    // An event longer than the timeline cannot move and reports nothing.
    Timeline t = numeric();
    (*t.events)[0].startValue = 0;
    (*t.events)[0].endValue = 150;
    // A length of 150 leaves no start in 0 to 100 at which the event would fit, so the count stays
    // at the one earlier move.
    view->setTimeline(std::make_shared<const Timeline>(t));
    view->handleLongPressStart(QPointF(60 + 10.8 * 50, 82 + 40 + 26));
    view->handleLongPressMove(QPointF(300, 150));
    view->handleLongPressEnd();
    EXPECT_EQ(moves.size(), 1u);
}

TEST_F(TimelineWidgetFixture, HoverCueSitsOnTheLaneGuide) {
    Timeline t = numeric();
    t.events->clear();
    auto view = makeView(t);
    // With no events the lane has one guide at y 114, and the hover at y 100 snaps to it.
    view->handleHover(QPointF(400, 100));
    ASSERT_TRUE(view->hoverPoint());
    EXPECT_EQ(view->hoverPoint()->y(), 82 + 40 - 8);  // an empty lane's single guide
    // With the event back, the lane gives no cue where the pointer is over the bar: a tap there
    // reports the event, not a lane position.
    view->setTimeline(std::make_shared<const Timeline>(numeric()));
    view->handleHover(QPointF(60 + 10.8 * 15, 82 + 40 + 26));  // over the event
    EXPECT_FALSE(view->hoverPoint());
}

TEST_F(TimelineWidgetFixture, AccessibilityLabelsAndActivation) {
    Timeline t = numeric();
    t.valuePrefix = "Year";
    TimelineEvent point;
    point.timelineId = t.id;
    point.title = "Birth";
    point.startValue = 5;
    // Birth has no lane and no end, so it is listed under Main and read as a point. It is added
    // last yet expected first, which makes Rise child 1 below.
    t.events->push_back(point);
    auto view = makeView(t);
    EXPECT_EQ(view->accessibleEventLabels(),
              (std::vector<QString>{QStringLiteral("Birth, at Year 5, Main"),
                                    QStringLiteral("Rise, from Year 10 to Year 20, Ana")}));
    QAccessibleInterface* child = view->accessibleEventChild(1);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->text(QAccessible::Name), QStringLiteral("Rise, from Year 10 to Year 20, Ana"));
    EXPECT_EQ(child->role(), QAccessible::Button);
    // Activation through the accessibility interface has to end in the same callback as a tap.
    child->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(eventTaps, std::vector<std::string>{"Rise"});
}

TEST_F(TimelineWidgetFixture, PaintsLaneColoursAndExportsTheWholeCanvas) {
    auto view = makeView(numeric());
    // A zoom and an offset that would show in a picture of the viewport. The export has to ignore
    // the offset, while the zoom counts through canvasSize.
    view->setSceneTransform(3.0, QPointF(-500, -100));
    const QImage image = view->renderCanvas(2.5);
    EXPECT_EQ(image.size(), (view->canvasSize() * 2.5).toSize());
    // Near the bar's left end (value 11; the title sits in its middle), in the lane's colour.
    const double x = 60 + view->layout()->axisWidth() * 0.11;
    // The axis width comes from the layout because zoom 3 has stretched it: with an axis of 3240,
    // value 11 is at 60 + 356.4 = 416.4, about column 1041 of the picture. The row is sampled 6
    // below its centre.
    const QColor bar = image.pixelColor(int(x * 2.5), int((82 + 40 + 26 + 6) * 2.5));
    EXPECT_EQ(bar.name(), QStringLiteral("#5b7fa6"));
}

TEST_F(TimelineWidgetFixture, ThumbnailsCaptureTheWholeCanvasNotTheViewport) {
    auto view = makeView(numeric());
    view->resize(600, 300);
    tessarine_testing::drainEvents();
    view->setSceneTransform(1.0, QPointF(-700, 0));  // the viewport shows the right half
    const QSize canvas = ThumbnailService::captureSize(QPointer<QWidget>(view.get()));
    EXPECT_EQ(canvas.width(), int(std::ceil(view->canvasSize().width())));
    EXPECT_EQ(canvas.height(), int(std::ceil(view->canvasSize().height())));
    EXPECT_GT(canvas.width(), view->width());
    // The longer side has to become 400: a canvas 1200 wide gives a ratio of one third, and the
    // bar, sampled at 178.8, lands in column 59.
    const double ratio = ThumbnailService::thumbnailPixelRatio(canvas);
    const auto png = ThumbnailService::capturePng(QPointer<QWidget>(view.get()), ratio);
    ASSERT_TRUE(png);
    const QImage image = QImage::fromData(*png, "PNG");
    EXPECT_EQ(image.size(), QSize(int(std::ceil(canvas.width() * ratio)), int(std::ceil(canvas.height() * ratio))));
    EXPECT_EQ(std::max(image.width(), image.height()), 400);
    // The bar from 10 to 20 lies far left of what the viewport shows, yet is in the picture.
    const double x = (60 + view->layout()->axisWidth() * 0.11) * ratio, y = (82 + 40 + 26 + 6) * ratio;
    EXPECT_EQ(image.pixelColor(int(x), int(y)).name(), QStringLiteral("#5b7fa6"));
}

TEST_F(TimelineWidgetFixture, ThemedDateAndTimePickers) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    struct Case {
        bool date;
        bool accept;
    };
    for (const Case& c : std::vector<Case>{{true, true}, {true, false}, {false, true}, {false, false}}) {
        // Two layers of optional: the outer one is empty until the picker has answered, the inner
        // one is empty when it was cancelled. Shared ownership keeps the result alive for the
        // coroutine even when an assertion leaves the test early.
        auto date = std::make_shared<std::optional<std::optional<QDate>>>();
        auto time = std::make_shared<std::optional<std::optional<QTime>>>();
        const DateTime initial = DateTime::local(-499, 3, 15, 9, 30);
        if (c.date)
            launch(QStringLiteral("test"),
                   [](QWidget* w, DateTime at,
                      std::shared_ptr<std::optional<std::optional<QDate>>> out) -> QCoro::Task<void> {
                       *out = co_await pickTimelineDate(w, at, timelineFirstDate(), timelineLastDate());
                   }(&window, initial, date));
        else
            launch(QStringLiteral("test"),
                   [](QWidget* w, DateTime at, std::shared_ptr<std::optional<std::optional<QTime>>> out)
                       -> QCoro::Task<void> { *out = co_await pickTimelineTime(w, at); }(&window, initial, time));
        TessarineDialog* dialog = nullptr;
        ASSERT_TRUE(tessarine_testing::waitUntil([&] {
            // Closed dialogs of earlier cases may still be children of the window, hence the
            // isClosed test.
            for (auto* d : window.findChildren<TessarineDialog*>(c.date ? QStringLiteral("timelineDatePicker")
                                                                        : QStringLiteral("timelineTimePicker")))
                if (!d->isClosed()) dialog = d;
            return dialog != nullptr;
        }));
        EXPECT_EQ(dialog->title(), c.date ? QStringLiteral("Choose a date") : QStringLiteral("Choose a time"));
        if (c.date) {
            auto* calendar = dialog->findChild<QCalendarWidget*>(QStringLiteral("timelineCalendar"));
            ASSERT_TRUE(calendar);
            // The ISO year -499 is the calendar's 500 BC.
            EXPECT_EQ(calendar->selectedDate(), timelineQDateFor(-499, 3, 15));
            // Changed in the cancelled case too, which shows that the choice is then thrown away.
            calendar->setSelectedDate(timelineQDateFor(-499, 3, 20));
        } else {
            auto* edit = dialog->findChild<QTimeEdit*>(QStringLiteral("timelineTimeEdit"));
            ASSERT_TRUE(edit);
            EXPECT_EQ(edit->time(), QTime(9, 30));
            edit->setTime(QTime(18, 5));
        }
        if (c.accept) dialog->findChild<QAbstractButton*>(QStringLiteral("primaryButton"))->click();
        else dialog->closeWith(std::nullopt);
        // The coroutine may resume only in a later event loop pass, after the dialog has closed.
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return c.date ? date->has_value() : time->has_value(); }));
        if (c.date) EXPECT_EQ(**date, c.accept ? std::optional(timelineQDateFor(-499, 3, 20)) : std::nullopt);
        else EXPECT_EQ(**time, c.accept ? std::optional(QTime(18, 5)) : std::nullopt);
    }
}

TEST_F(TimelineWidgetFixture, OpenSceneLinksOpenTheScenesTab) {
    auto opened = std::make_shared<std::vector<QStringList>>();
    auto regs = std::make_shared<Registries>();
    // A recording version of the command, which keeps its arguments in the order kind, id, title.
    regs->addCommand(commands::openWorkspaceTab, QStringLiteral("test"),
                     std::function<void(ProviderContainer&, const QString&, const QString&, const QString&)>(
                         [opened](ProviderContainer&, const QString& kind, const QString& id, const QString& title) {
                             opened->push_back({kind, id, title});
                         }));
    ProviderContainer scope({preferenceStoreProvider.overrideWithValue(&prefs),
                             registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(regs))});
    Timeline t = numeric();
    tessarine_client::Scene scene;
    scene.title = "Landfall";
    tessarine_client::TimelineEventSceneLink withScene;
    withScene.eventId = eventId;
    withScene.sceneId = scene.id;
    withScene.scene = scene;
    tessarine_client::TimelineEventSceneLink bare;  // no scene record: shows nothing
    bare.eventId = eventId;
    // This link goes first in the list, so finding the one button for the other shows that it is
    // skipped and does not end the list.
    bare.sceneId = UuidValue::random();
    (*t.events)[0].sceneLinks = RecordList<tessarine_client::TimelineEventSceneLink>{bare, withScene};
    TimelineEditor editor(
        scope, UuidValue::random(), t, [] {}, QStringLiteral("timeline:x"));
    editor.resize(1200, 900);
    editor.show();
    const auto links = editor.findChildren<QPushButton*>(QStringLiteral("openSceneLink"));
    ASSERT_EQ(links.size(), 1);
    EXPECT_TRUE(links[0]->text().endsWith(QStringLiteral("Open scene: Landfall")));
    links[0]->click();
    ASSERT_EQ(opened->size(), 1u);
    EXPECT_EQ((*opened)[0], (QStringList{QStringLiteral("scene"), QString::fromStdString(scene.id.toString()),
                                         QStringLiteral("Landfall")}));
}

TEST_F(TimelineWidgetFixture, BadRecordsDoNotReachThePainter) {
    Timeline t = numeric();
    // Without an end value there is no range to lay out, so layout() is null, and painting, taps
    // and long presses have to cope with that.
    t.endValue.reset();
    auto view = makeView(t);
    EXPECT_FALSE(view->layout());
    EXPECT_TRUE(view->grab().size().isValid());  // painting does not throw
    view->handleTap(QPointF(100, 100));
    view->handleLongPressStart(QPointF(100, 100));
    EXPECT_TRUE(laneTaps.empty());
}

// ---- dialogs ----

TEST_F(TimelineWidgetFixture, LaneDialogColours) {
    // With no stored colour the first swatch is chosen.
    TimelineLaneForm fresh(QString(), std::nullopt);
    fresh.nameField()->setText(QStringLiteral("Ana"));
    const auto added = fresh.submit();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->color, QStringLiteral("#7C9C74"));
    EXPECT_EQ(fresh.selectedSwatch(), 0);

    // Swatches are matched without regard to case, but the stored spelling is returned until a
    // swatch is chosen; after that it is the swatch's own.
    TimelineLaneForm lower(QStringLiteral("Politics"), QStringLiteral("#c08457"));
    EXPECT_EQ(lower.selectedSwatch(), 1);
    EXPECT_EQ(lower.submit()->color, QStringLiteral("#c08457"));  // untouched: as stored
    lower.chooseSwatch(2);
    EXPECT_EQ(lower.submit()->color, QStringLiteral("#5B7FA6"));

    TimelineLaneForm custom(QStringLiteral("X"), QStringLiteral("#123456"));
    EXPECT_EQ(custom.selectedSwatch(), -1);
    custom.nameField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(custom.submit());
    EXPECT_EQ(custom.nameField()->message(), QStringLiteral("Please enter a name"));

    bool submitted = false;
    TimelineLaneForm returning(QStringLiteral("Ana"), std::nullopt);
    returning.onSubmitted = [&] { submitted = true; };
    Q_EMIT returning.nameField()->edit()->returnPressed();
    EXPECT_TRUE(submitted);
}

TEST_F(TimelineWidgetFixture, RangeFormPicksAndResults) {
    auto initial = NewTimelineDialog::initialValues();
    initial.start = DateTime::local(2024, 3, 5, 9, 7);
    initial.end = DateTime::local(2024, 4, 4, 9, 7);
    TimelineRangeForm form(initial);
    // A later start drags the end along; an end before the start is dropped.
    form.applyPickedDate(true, QDate(2024, 5, 1));
    EXPECT_TRUE(form.end().isIdenticalTo(form.start()));
    form.applyPickedDate(false, QDate(2024, 1, 1));
    EXPECT_TRUE(form.end().isIdenticalTo(form.start()));
    // Only the end's time changes; 18:30 is after the start's 9:07 on the same day, so it is
    // accepted.
    form.applyPickedTime(false, QTime(18, 30));
    EXPECT_EQ(timelineLocalFields(form.end()).hour, 18);
    EXPECT_EQ(timelineLocalFields(form.start()).hour, 9);

    QString snack;
    EXPECT_FALSE(form.submit(&snack));
    EXPECT_EQ(form.nameField()->message(), QStringLiteral("Please enter a name"));
    form.nameField()->setText(QStringLiteral("  Arc  "));
    // Values typed for the other mode do not reach a timestamp result.
    form.prefixField()->setText(QStringLiteral("  "));
    const auto dates = form.submit(&snack);
    ASSERT_TRUE(dates);
    EXPECT_EQ(dates->name, QStringLiteral("Arc"));
    EXPECT_FALSE(dates->startValue || dates->valuePrefix);
    // Picked in local time but returned in UTC.
    EXPECT_TRUE(dates->startTimestamp->isUtc());

    form.modeSelector()->segment(TimelineCoordinateMode::numeric)->click();
    EXPECT_EQ(form.mode(), TimelineCoordinateMode::numeric);
    form.startValueField()->setText(QStringLiteral("5"));
    form.endValueField()->setText(QStringLiteral("4"));
    EXPECT_FALSE(form.submit(&snack));
    EXPECT_EQ(form.endValueField()->message(),
              QStringLiteral("End value must be greater than or equal to start value"));
    form.startValueField()->setText(QStringLiteral("1e3"));
    form.endValueField()->setText(QStringLiteral("1e3"));
    const auto numbers = form.submit(&snack);
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->startValue, 1000);
    // Unlike the name, which was trimmed to Arc, the prefix keeps its two spaces; a suffix left
    // empty comes back as no value.
    EXPECT_EQ(numbers->valuePrefix, QStringLiteral("  "));
    EXPECT_FALSE(numbers->valueSuffix);
    EXPECT_FALSE(numbers->startTimestamp);
}

TEST_F(TimelineWidgetFixture, SettingsDialogStartsFromTheTimeline) {
    Timeline t = numeric();
    t.startValue = 2.5;
    t.endValue = 10;
    auto initial = EditTimelineSettingsDialog::initialValues(t);
    // Numbers are written without needless decimals: 10, not 10.0.
    EXPECT_EQ(initial.startText, QStringLiteral("2.5"));
    EXPECT_EQ(initial.endText, QStringLiteral("10"));
    // The mode is locked for this timeline, which has a lane and an event, and open for the empty
    // one below.
    EXPECT_TRUE(initial.modeLocked);
    TimelineRangeForm locked(initial);
    EXPECT_FALSE(locked.modeSelector()->segment(TimelineCoordinateMode::timestamp)->isEnabled());
    EXPECT_TRUE(locked.lockNote());
    auto* box = EditTimelineSettingsDialog::addMainRowSwitch(&locked, container);
    // Takes effect through the provider at once, with no submit.
    box->setChecked(true);
    EXPECT_TRUE(container.read(timelineShowMainRowProvider));

    Timeline empty;
    empty.coordinateMode = TimelineCoordinateMode::timestamp;
    empty.startTimestamp = DateTime::utc(2024, 1, 1);
    const auto fresh = EditTimelineSettingsDialog::initialValues(empty);
    EXPECT_FALSE(fresh.modeLocked);
    // With no end stored the form proposes one 30 days after the start: 30 * 86,400 = 2,592,000
    // seconds.
    EXPECT_EQ(fresh.end.microsecondsSinceEpoch() - fresh.start.microsecondsSinceEpoch(), 2'592'000LL * 1'000'000);
    EXPECT_EQ(EditTimelineSettingsDialog::initialValues(Timeline{}).startText, QStringLiteral("0"));
}

TEST_F(TimelineWidgetFixture, ModeSwitchColours) {
    // The text colour follows the brightness of the fill: white on a dark one, ink on a light one.
    EXPECT_EQ(TimelineCoordinateModeSelector::selectedForeground(QColor(0x14, 0x18, 0x38)), QColor(Qt::white));
    EXPECT_EQ(TimelineCoordinateModeSelector::selectedForeground(QColor(0xF0, 0xE0, 0x90)), TessarineColors::inkBlack);
}

TEST_F(TimelineWidgetFixture, EventFormPrefillsAndChecks) {
    const Timeline t = numeric();
    TimelineEventDialogInput input;
    input.mode = TimelineCoordinateMode::numeric;
    input.lanes = {(*t.lanes)[0]};
    input.timelineStartValue = 0;
    input.timelineEndValue = 100;
    input.timelineId = t.id;
    // The same values that a tap at 42 in Ana's lane would report.
    input.prefillValue = 42;
    input.prefillLaneId = laneId;
    TimelineEventForm form(container, input);
    EXPECT_EQ(form.startValueField()->text(), QStringLiteral("42"));
    EXPECT_EQ(form.laneBox()->currentText(), QStringLiteral("Ana"));
    // Switching the end on fills it from the current start; switching it off further down clears
    // the text, and the result then has no end.
    form.toggleEnd(true);
    EXPECT_EQ(form.endValueField()->text(), QStringLiteral("42"));
    form.titleField()->setText(QStringLiteral("Fall"));
    // The end still holds 42, but the message expected is the start's own, since 150 is outside
    // the range.
    form.startValueField()->setText(QStringLiteral("150"));
    EXPECT_FALSE(form.submit());
    EXPECT_EQ(form.startValueField()->message(), QStringLiteral("Start must be between 0 and 100"));
    form.startValueField()->setText(QStringLiteral("10"));
    form.endValueField()->setText(QStringLiteral("15"));
    const auto result = form.submit();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->event.startValue, 10);
    EXPECT_EQ(result->event.endValue, 15);
    EXPECT_EQ(result->event.laneId, laneId);
    form.toggleEnd(false);
    EXPECT_TRUE(form.endValueField()->text().isEmpty());
    EXPECT_FALSE(form.submit()->event.endValue);

    // World nodes arrive from their provider; the search ignores case.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return form.worldNodePicker()->shownTitles().size() == 2; }));
    // CAST matches Castle and not Harbour, the two names the fixture provides.
    form.worldNodePicker()->setQuery(QStringLiteral("CAST"));
    EXPECT_EQ(form.worldNodePicker()->shownTitles(), std::vector<QString>{QStringLiteral("Castle")});
    form.worldNodePicker()->setQuery(QStringLiteral("zzz"));
    EXPECT_TRUE(form.worldNodePicker()->showsNoMatches());
}

TEST_F(TimelineWidgetFixture, EventFormTimestampChecks) {
    TimelineEventDialogInput input;
    input.mode = TimelineCoordinateMode::timestamp;
    input.timelineStart = DateTime::utc(2024, 1, 1);
    input.timelineEnd = DateTime::utc(2024, 1, 31, 12);
    TimelineEventForm form(container, input);
    EXPECT_TRUE(form.startTimestamp().isIdenticalTo(DateTime::utc(2024, 1, 1).toLocal()));  // the timeline's start
    form.titleField()->setText(QStringLiteral("Day"));
    form.toggleEnd(true);
    // Here true means the end, the reverse of the range form: the start becomes 20 January and the
    // end the 10th, which is why submit fails. Setting the end to the 25th clears the error at
    // once, before the next submit.
    form.applyPickedDate(false, QDate(2024, 1, 20));
    form.applyPickedDate(true, QDate(2024, 1, 10));
    EXPECT_FALSE(form.submit());
    EXPECT_EQ(form.timestampError()->text(), QStringLiteral("End must be greater than or equal to start"));
    form.applyPickedDate(true, QDate(2024, 1, 25));
    EXPECT_TRUE(form.timestampError()->text().isEmpty());
    const auto result = form.submit();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->event.startTimestamp->isUtc());
    EXPECT_TRUE(result->event.endTimestamp);
}

}  // namespace
}  // namespace tessarine_studio
