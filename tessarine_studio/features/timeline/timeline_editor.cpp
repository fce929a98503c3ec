/*
 * Shows one timeline in a tab as a header, lane chips, event cards and a drawn view, built from
 * the editor's local copy in timeline_. A click or drag starts a coroutine that gathers the
 * change, writes it through TimelineActions, and lets commit() put the outcome into timeline_ and
 * call rebuild(). Settings go the other way round: editSettings() changes timeline_ first, saves
 * the whole record, and puts the old one back if the save fails. Whole-record saves, from settings
 * and from thumbnail capture, queue in saveSerially() so that they run one at a time. The editor
 * can be deleted while a dialog or a write is awaited, so the commands hold a QPointer to it and
 * test that before using members again. The tab content at the end creates, refreshes or removes
 * the editor as the project's timeline list changes.
 */
#include "features/timeline/timeline_editor.h"
#include "ui/components/menu_text.h"

#include "core/providers/write_queue_provider.h"

#include "core/state/signal_wait.h"
#include "features/timeline/timeline_actions.h"
#include "features/timeline/timeline_colors.h"
#include "features/timeline/timeline_compatibility.h"
#include "features/timeline/timeline_dialogs.h"
#include "features/timeline/timeline_layout.h"
#include "features/timeline/timeline_provider.h"
#include "features/timeline/timeline_validation.h"
#include "features/timeline/timeline_view.h"

#include "core/registry/workspace_commands.h"
#include "core/services/thumbnail_service.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/file_dialogs.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "toolbar/flow_layout.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

namespace tessarine_studio {

using tessarine_client::RecordList;
using tessarine_client::Timeline;
using tessarine_client::TimelineCoordinateMode;
using tessarine_client::TimelineEvent;
using tessarine_client::TimelineLane;
using tessarine_client::UuidValue;

namespace {

using rich_text_editor::FlowLayout;

QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(
        QStringLiteral("color: %1; font-size: 24px; font-weight: 700;").arg(TessarineColors::inkBlack.name()));
    return l;
}

QLabel* helpText(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: rgba(10,11,18,153); font-size: 13px;"));
    return l;
}

QWidget* panel(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setObjectName(QStringLiteral("timelinePanel"));
    // The id selector limits the border and background to the panel itself; a bare declaration
    // would also apply to the widgets inside it.
    w->setStyleSheet(
        QStringLiteral("#timelinePanel { background: white; border: 1px solid rgba(0,0,0,13); border-radius: 16px; }"));
    return w;
}

// Missing links give an empty list. moveEvent() needs these ids because updateEvent() takes the
// links beside the event, and a drag should send the same ones back.
std::vector<UuidValue> sceneIdsOf(const TimelineEvent& e) {
    std::vector<UuidValue> out;
    if (e.sceneLinks)
        for (const auto& l : *e.sceneLinks) out.push_back(l.sceneId);
    return out;
}

std::vector<UuidValue> worldNodeIdsOf(const TimelineEvent& e) {
    std::vector<UuidValue> out;
    if (e.worldNodeLinks)
        for (const auto& l : *e.worldNodeLinks) out.push_back(l.worldNodeId);
    return out;
}

// Returns a copy and treats a missing list as an empty one. The commands rely on this: they change
// the copy and assign it back whole, which also turns an unset list into a set one.
template <typename T>
RecordList<T> listOf(const std::optional<RecordList<T>>& list) {
    return list ? *list : RecordList<T>();
}

// Gives none when the user cancels. The parameters are values or plain pointers because a
// coroutine keeps its own copy of them across the wait, while a reference could outlive the
// caller's string.
QCoro::Task<std::optional<QString>> platformSavePath(QWidget* context, QString suggested) {
    auto* dialog = new QFileDialog(context ? context->window() : nullptr, QStringLiteral("Export Timeline as Image"),
                                   dialogStartPath(suggested), QStringLiteral("PNG image (*.png)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Completes a name typed without an extension, so "map" is returned as "map.png".
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->selectFile(dialogStartPath(suggested));
    // The dialog deletes itself on closing, so the chosen file is read through a guarded pointer
    // once the wait is over.
    QPointer<QFileDialog> guard(dialog);
    // open() returns at once and keeps the event loop running; the coroutine then resumes on the
    // finished signal.
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (result != QDialog::Accepted || !guard || guard->selectedFiles().isEmpty()) co_return std::nullopt;
    co_return guard->selectedFiles().first();
}

}  // namespace

// Returns a reference to one function-local static, so assigning to it replaces the picker for all
// editors in the process. exportImage() calls through it and so never has to know whether a real
// dialog opens.
TimelineEditor::SavePathPicker& TimelineEditor::savePathPicker() {
    static SavePathPicker picker = platformSavePath;
    return picker;
}

// The turnstile is held by shared pointer because a save can still be queued or running when the
// editor goes away; that save keeps its own reference and the counters stay valid for whoever
// waits behind it.
TimelineEditor::TimelineEditor(ProviderContainer& container, UuidValue projectId, Timeline timeline,
                               std::function<void()> onDeleted, QString tabId, QWidget* parent)
    : QWidget(parent),
      container_(container),
      projectId_(projectId),
      timeline_(normalizeTimelineForStudio(timeline)),
      onDeleted_(std::move(onDeleted)),
      tabId_(std::move(tabId)),
      turnstile_(std::make_shared<TimelineSaveTurnstile>()) {
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the colour set below would not show.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("timelineEditor"));
    setStyleSheet(QStringLiteral("#timelineEditor { background: #EDEEF8; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 0);
    column->setSpacing(16);
    column->addWidget(buildHeader());
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    body_ = new QWidget(scroll);
    body_->setObjectName(QStringLiteral("timelineBody"));
    body_->setStyleSheet(QStringLiteral("#timelineBody { background: transparent; }"));
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 24);
    bodyLayout_->setSpacing(24);
    scroll->setWidget(body_);
    column->addWidget(scroll, 1);
    // Must come last: rebuild() writes to the header labels and adds to body_ and bodyLayout_,
    // which all have to exist by now.
    rebuild();
}

TimelineEditor::~TimelineEditor() = default;

// Replaces the local copy wholesale, so whatever the given record lacks is gone from the editor
// too. The record is normalized here as in the constructor, so both ways in give rebuild() the
// same form.
void TimelineEditor::setTimeline(const Timeline& timeline) {
    timeline_ = normalizeTimelineForStudio(timeline);
    rebuild();
}

bool TimelineEditor::isNumeric() const { return timeline_.coordinateMode == TimelineCoordinateMode::numeric; }

// Creates the labels without text; rebuild() fills in the name and the save state, so both stay
// current without rebuilding the header.
QWidget* TimelineEditor::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    nameLabel_ = new QLabel(header);
    nameLabel_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 38px; font-weight: 600;").arg(TessarineColors::inkBlack.name()));
    saveIndicator_ = new QLabel(header);
    row->addWidget(nameLabel_, 1);
    row->addWidget(saveIndicator_);
    // The helper captures by reference and is used only during this call. The click handler inside
    // it must copy run, since it lives as long as the button.
    auto button = [&](const QString& glyph, const QString& tip, const QString& color,
                      std::function<QCoro::Task<void>()> run) {
        auto* b = new QToolButton(header);
        b->setText(glyph);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        b->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 20px; padding: 4px; }").arg(color));
        connect(b, &QToolButton::clicked, this, [run] { launch(QStringLiteral("TimelineEditor"), run()); });
        row->addWidget(b);
        return b;
    };
    const QString ink = TessarineColors::inkBlack.name();
    button(QStringLiteral("\u21E9"), QStringLiteral("Export as image"), ink, [this] { return exportImage(); });
    button(QStringLiteral("\u270E"), QStringLiteral("Edit timeline settings"), ink, [this] { return editSettings(); });
    // The wastebasket is drawn from the bundled icon font: not every system font has its emoji.
    auto* remove = button(QString(), QStringLiteral("Delete timeline"), QStringLiteral("#8A4A4A"),
                          [this] { return deleteTimeline(); });
    remove->setIcon(materialIcon(QStringLiteral("delete"), 22, QColor(0x8A, 0x4A, 0x4A)));
    remove->setIconSize(QSize(22, 22));
    return header;
}

// Brings the widgets in line with timeline_ and saving_. Lanes and events are thrown away and
// built anew, while the view is created once and then only handed new data, so the widget the user
// is working in survives a change. It may throw if an event cannot be formatted; commit() catches
// that for the commands it runs.
void TimelineEditor::rebuild() {
    nameLabel_->setText(QString::fromStdString(timeline_.name));
    saveIndicator_->setText(saving_ ? QStringLiteral("\u21BB Saving\u2026") : QStringLiteral("\u2601 Saved"));
    saveIndicator_->setStyleSheet(saving_ ? QStringLiteral("color: rgba(10,11,18,128); font-size: 13px;")
                                          : QStringLiteral("color: #6F8A7A; font-size: 13px;"));
    // Runs on the first call only. The stretch goes after sections_, so the content stays at the
    // top when it is shorter than the scroll area.
    if (!sections_) {
        sections_ = new QWidget(body_);
        auto* column = new QVBoxLayout(sections_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(24);
        problem_ = helpText(QString(), sections_);
        problem_->setObjectName(QStringLiteral("timelineProblem"));
        column->addWidget(problem_);
        bodyLayout_->addWidget(sections_);
        bodyLayout_->addStretch();
    }
    auto* column = static_cast<QVBoxLayout*>(sections_->layout());
    // The old sections are detached at once but deleted later. Detaching keeps the chip and card
    // lookups, which search the children of sections_, from finding stale widgets; deferring the
    // deletion matters because a button inside the section may still be handling the click that
    // led here.
    for (QWidget* old : {lanesSection_, eventsSection_}) {
        if (!old) continue;
        column->removeWidget(old);
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    // Cleared before the early return below. Otherwise the next rebuild would take widgets already
    // due for deletion for live ones.
    lanesSection_ = eventsSection_ = nullptr;
    // A record that lacks what its mode needs (made outside the dialogs) gets a message in place
    // of the sections that would fail on it.
    const auto problem = timelineLayoutProblem(timeline_);
    problem_->setText(problem ? *problem + QStringLiteral(" Open the timeline settings to fix it.") : QString());
    problem_->setVisible(problem.has_value());
    if (viewSection_) viewSection_->setVisible(!problem);
    // The view is only hidden here and keeps the last timeline it was given; it gets fresh data on
    // the next rebuild without a problem.
    if (problem) return;
    lanesSection_ = buildLanesSection();
    eventsSection_ = buildEventsSection();
    // Position 0 is the problem label. On a later rebuild the column holds the label and the view,
    // so lanes go in at 1 and events at 2, which pushes the view back to 3.
    column->insertWidget(1, lanesSection_);
    column->insertWidget(2, eventsSection_);
    // Created after the first problem-free check, so view_ can still be null. That is why
    // exportImage() and captureThumbnail() test it.
    if (!viewSection_) {
        viewSection_ = buildViewSection();
        column->addWidget(viewSection_);
    }
    // The view gets its own immutable copy, so later edits to timeline_ do not reach it until the
    // next rebuild.
    view_->setTimeline(std::make_shared<const Timeline>(timeline_));
}

// Builds the section from the current lanes each time it is called; without lanes it holds the
// heading, the add button and a hint, and no chip container.
QWidget* TimelineEditor::buildLanesSection() {
    auto* section = new QWidget(sections_);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* top = new QHBoxLayout();
    top->addWidget(heading(QStringLiteral("Lanes"), section));
    top->addStretch();
    auto* add = new QPushButton(QStringLiteral("+ Add Lane"), section);
    add->setAccessibleName(QStringLiteral("Add Lane"));
    connect(add, &QPushButton::clicked, this, [this] { launch(QStringLiteral("TimelineEditor"), addLane()); });
    top->addWidget(add);
    column->addLayout(top);
    const auto lanes = listOf(timeline_.lanes);
    if (lanes.empty()) {
        column->addWidget(
            helpText(QStringLiteral("No lanes yet. Add lanes to group events into parallel tracks (e.g. per "
                                    "character or plot thread)."),
                     section));
        return section;
    }
    auto* chips = new QWidget(section);
    chips->setObjectName(QStringLiteral("laneChips"));
    auto* flow = new FlowLayout(chips, 8);
    for (const TimelineLane& lane : lanes) {
        auto* chip = new QWidget(chips);
        // laneChipNames() reads this property back, so it has to hold the plain name and not the
        // button's display text.
        chip->setProperty("laneName", QString::fromStdString(lane.name));
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setObjectName(QStringLiteral("laneChip"));
        chip->setStyleSheet(
            QStringLiteral("#laneChip { background: white; border: 1px solid rgba(0,0,0,20); border-radius: 14px; }"));
        auto* h = new QHBoxLayout(chip);
        h->setContentsMargins(10, 4, 6, 4);
        auto* name = new QPushButton(QStringLiteral("\u25CF ") + menuText(QString::fromStdString(lane.name)), chip);
        name->setFlat(true);
        name->setStyleSheet(
            QStringLiteral("QPushButton { border: none; color: %1; }").arg(TessarineColors::inkBlack.name()));
        name->setAccessibleName(QString::fromStdString(lane.name));
        auto* dot = new QLabel(chip);
        dot->setFixedSize(10, 10);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;")
                               .arg(parseTimelineLaneColor(QString::fromStdString(lane.color)).name()));
        name->setText(QString::fromStdString(lane.name));
        auto* remove = new QToolButton(chip);
        remove->setText(QStringLiteral("\u00D7"));
        remove->setAutoRaise(true);
        remove->setAccessibleName(QStringLiteral("Delete lane ") + QString::fromStdString(lane.name));
        h->addWidget(dot);
        h->addWidget(name);
        h->addWidget(remove);
        // The lane is captured by value, because both the loop variable and the list it comes from
        // are gone by the time of a click. The handler therefore works on the lane as it was when
        // the chip was built.
        connect(name, &QPushButton::clicked, this,
                [this, lane] { launch(QStringLiteral("TimelineEditor"), editLane(lane)); });
        connect(remove, &QToolButton::clicked, this,
                [this, lane] { launch(QStringLiteral("TimelineEditor"), deleteLane(lane)); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return section;
}

// The timeline's mode decides which field counts: in a numeric timeline an event that has only a
// timestamp throws, and the reverse holds in a timestamp one. rebuild() asks
// timelineLayoutProblem() first, so such records are meant to be stopped before the cards are
// built.
TimelineCoordinate TimelineEditor::eventStart(const TimelineEvent& e) const {
    if (isNumeric()) {
        if (!e.startValue) throw TimelineStateError("Event \"" + e.title + "\" start value is missing");
        return NumericCoordinate{*e.startValue};
    }
    if (!e.startTimestamp) throw TimelineStateError("Event \"" + e.title + "\" start is missing its typed timestamp");
    return TimestampCoordinate{*e.startTimestamp};
}

QString TimelineEditor::formatEventRange(const TimelineEvent& e) const {
    auto text = [&](const TimelineCoordinate& c) {
        // Timestamps need no bounds. Numeric values are formatted by a scale built from the
        // timeline's bounds, prefix and suffix, with an unset prefix or suffix taken as empty.
        if (!isNumeric()) return formatTimelineTimestamp(timestampValue(c));
        if (!timeline_.startValue || !timeline_.endValue)
            throw TimelineStateError("Numeric timeline bounds are missing");
        return TimelineScale::numeric(*timeline_.startValue, *timeline_.endValue,
                                      QString::fromStdString(timeline_.valuePrefix.value_or("")),
                                      QString::fromStdString(timeline_.valueSuffix.value_or("")))
            .format(c);
    };
    QString out = text(eventStart(e));
    // An event without a stored end shows its start alone; with one, the two texts are joined by a
    // dash, and both pass through the same formatter.
    const auto end = timelineEventStoredEnd(e, isNumeric());
    if (end) out += QStringLiteral(" \u2013 ") + text(*end);
    return out;
}

QWidget* TimelineEditor::buildEventsSection() {
    auto* section = new QWidget(sections_);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* top = new QHBoxLayout();
    top->addWidget(heading(QStringLiteral("Timeline Events"), section));
    top->addStretch();
    auto* add = new QPushButton(QStringLiteral("Add Event"), section);
    add->setAccessibleName(QStringLiteral("Add Event"));
    add->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: white; border-radius: 8px; padding: 8px 14px; font-weight: 700; }")
            .arg(currentTheme().colorScheme.primary.name()));
    connect(add, &QPushButton::clicked, this, [this] { launch(QStringLiteral("TimelineEditor"), addEvent()); });
    top->addWidget(add);
    column->addLayout(top);
    // Sorting works on this copy, so the order of events in timeline_, and in any record saved
    // from it, stays as it was.
    std::vector<TimelineEvent> events;
    for (const auto& e : listOf(timeline_.events)) events.push_back(e);
    if (events.empty()) {
        column->addWidget(helpText(QStringLiteral("No events added yet."), section));
        return section;
    }
    // A stable sort keeps events with equal starts in stored order, so cards do not swap places
    // between rebuilds. Starts of 5, 2 and 5 give 2, then the first 5, then the second. The
    // comparison throws through eventStart() if a start is missing.
    std::stable_sort(events.begin(), events.end(), [this](const TimelineEvent& a, const TimelineEvent& b) {
        return compareCoordinates(eventStart(a), eventStart(b)) < 0;
    });
    auto* cards = new QWidget(section);
    cards->setObjectName(QStringLiteral("eventCards"));
    auto* flow = new FlowLayout(cards, 12);
    const auto lanes = listOf(timeline_.lanes);
    for (const TimelineEvent& e : events) {
        auto* card = new QWidget(cards);
        card->setObjectName(QStringLiteral("eventCard"));
        // The title and range are kept as properties so that eventCardTitles() and
        // eventCardRanges() can read them without searching the card's labels.
        card->setProperty("eventTitle", QString::fromStdString(e.title));
        card->setProperty("eventRange", formatEventRange(e));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(
            QStringLiteral("#eventCard { background: white; border: 1px solid rgba(0,0,0,13); border-radius: 12px; }"));
        card->setFixedWidth(250);
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(14, 12, 14, 12);
        v->setSpacing(6);
        auto* titleRow = new QHBoxLayout();
        auto* title = new QLabel(QString::fromStdString(e.title), card);
        title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
        auto* edit = new QToolButton(card);
        edit->setText(QStringLiteral("\u270E"));
        edit->setAccessibleName(QStringLiteral("Edit event"));
        edit->setAutoRaise(true);
        auto* remove = new QToolButton(card);
        remove->setIcon(materialIcon(QStringLiteral("delete"), 18, QColor(0xC6, 0x28, 0x28)));
        remove->setAccessibleName(QStringLiteral("Delete event"));
        remove->setAutoRaise(true);
        remove->setStyleSheet(QStringLiteral("QToolButton { color: #C62828; }"));
        titleRow->addWidget(title, 1);
        titleRow->addWidget(edit);
        titleRow->addWidget(remove);
        v->addLayout(titleRow);
        auto* range = new QLabel(formatEventRange(e), card);
        range->setStyleSheet(
            QStringLiteral("color: %1; font-size: 12px;").arg(currentTheme().colorScheme.primary.name()));
        v->addWidget(range);
        // An event with no lane id, or with one that matches none of the lanes, gets no label. The
        // second case arises after a lane is deleted, because deleteLane() leaves the local events
        // untouched.
        for (const auto& lane : lanes)
            if (e.laneId && lane.id == *e.laneId) {
                // The label is rich text for the coloured dot, so the lane name has to be escaped;
                // a name such as "A<B" would otherwise be read as markup.
                auto* laneLabel = new QLabel(QStringLiteral("<span style='color:%1'>\u25CF</span> %2")
                                                 .arg(parseTimelineLaneColor(QString::fromStdString(lane.color)).name(),
                                                      QString::fromStdString(lane.name).toHtmlEscaped()),
                                             card);
                laneLabel->setObjectName(QStringLiteral("eventLane"));
                laneLabel->setStyleSheet(
                    QStringLiteral("font-size: 11px; font-weight: 600; color: rgba(10,11,18,178);"));
                v->addWidget(laneLabel);
                break;
            }
        if (e.sceneLinks)
            for (const auto& link : *e.sceneLinks) {
                // A link can carry just the scene's id without the scene record; there is then no
                // title to show, so no button is made.
                if (!link.scene) continue;
                auto* open = new QPushButton(
                    QStringLiteral("\U0001F3AC Open scene: ") + menuText(QString::fromStdString(link.scene->title)), card);
                open->setObjectName(QStringLiteral("openSceneLink"));
                open->setFlat(true);
                open->setCursor(Qt::PointingHandCursor);
                open->setStyleSheet(
                    QStringLiteral("QPushButton { color: #6F8A7A; text-decoration: underline; font-size: 11px; "
                                   "font-weight: 600; text-align: left; border: none; }"));
                const tessarine_client::Scene scene = *link.scene;
                connect(open, &QPushButton::clicked, this, [this, scene] { openScene(scene); });
                v->addWidget(open);
            }
        auto* description = new QLabel(QString::fromStdString(e.description), card);
        description->setWordWrap(true);
        // Limits the description to about two lines: a line spacing of 16 gives a maximum height
        // of 34 pixels, and longer text is cut off.
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
        description->setStyleSheet(QStringLiteral("font-size: 13px;"));
        v->addWidget(description);
        // As with the lanes, the handler keeps its own copy of the event. After each successful
        // command rebuild() makes new cards, which renews these copies.
        connect(edit, &QToolButton::clicked, this,
                [this, e] { launch(QStringLiteral("TimelineEditor"), editEvent(e)); });
        connect(remove, &QToolButton::clicked, this,
                [this, e] { launch(QStringLiteral("TimelineEditor"), deleteEvent(e)); });
        flow->addWidget(card);
    }
    column->addWidget(cards);
    return section;
}

// Called once per editor, from the first rebuild() that finds no problem. It also sets view_,
// which rebuild() uses right after.
QWidget* TimelineEditor::buildViewSection() {
    auto* section = new QWidget(sections_);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(QStringLiteral("View"), section));
    column->addWidget(
        helpText(QStringLiteral("Click the line to add an event, click a dot to edit it, or long-press and "
                                "drag a dot to reschedule."),
                 section));
    auto* box = panel(section);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(0, 0, 0, 0);
    view_ = new TimelineView(container_, box);
    inner->addWidget(view_);
    column->addWidget(box);
    // The callbacks, in order, serve a click on the line, a click on a dot, and a dragged dot. The
    // view changes no data itself; it reports the position, and the command decides what is
    // written.
    view_->setCallbacks(
        [this](const TimelineCoordinate& c, const std::optional<UuidValue>& laneId) {
            // The name is qualified because the member isNumeric(), which takes no argument, hides
            // the free function inside this class. The kind of coordinate decides which prefill is
            // passed; the other stays unset.
            if (tessarine_studio::isNumeric(c))
                launch(QStringLiteral("TimelineEditor"), addEvent(laneId, std::nullopt, numericValue(c)));
            else launch(QStringLiteral("TimelineEditor"), addEvent(laneId, timestampValue(c), std::nullopt));
        },
        [this](const TimelineEvent& e) { launch(QStringLiteral("TimelineEditor"), editEvent(e)); },
        [this](const TimelineEvent& e, const TimelineCoordinate& start) {
            launch(QStringLiteral("TimelineEditor"), moveEvent(e, start));
        });
    return section;
}

// Tests isHidden() and not isVisible(), because a label inside a window that is not on screen yet
// is not visible although it was never hidden.
QString TimelineEditor::problemText() const { return problem_ && !problem_->isHidden() ? problem_->text() : QString(); }

// Reads the built widgets and not timeline_, so it shows what the user sees: it is empty while a
// problem message stands in place of the sections.
std::vector<QString> TimelineEditor::laneChipNames() const {
    std::vector<QString> out;
    if (!sections_) return out;
    for (auto* chip : sections_->findChildren<QWidget*>(QStringLiteral("laneChip")))
        if (!chip->property("laneName").isNull()) out.push_back(chip->property("laneName").toString());
    return out;
}

std::vector<QString> TimelineEditor::eventCardTitles() const {
    std::vector<QString> out;
    if (!sections_) return out;
    for (auto* card : sections_->findChildren<QWidget*>(QStringLiteral("eventCard")))
        out.push_back(card->property("eventTitle").toString());
    return out;
}

std::vector<QString> TimelineEditor::eventCardRanges() const {
    std::vector<QString> out;
    if (!sections_) return out;
    for (auto* card : sections_->findChildren<QWidget*>(QStringLiteral("eventCard")))
        out.push_back(card->property("eventRange").toString());
    return out;
}

void TimelineEditor::reportError(const std::exception_ptr& error, const QString& what) {
    showShellMessage(this, QStringLiteral("Error %1: %2").arg(what, errorText(error)));
}

// Asks the thumbnail service for a picture of the view, filed under the timeline's id, and saves
// the resulting path with the record. The picture may arrive after the editor is gone, in which
// case nothing is stored.
void TimelineEditor::captureThumbnail() {
    QPointer<TimelineEditor> self(this);
    const QString id = QString::fromStdString(timeline_.id.toString());
    launch(QStringLiteral("TimelineEditor"),
           ThumbnailService::instance().capture(
               id, view_ ? QPointer<QWidget>(view_) : QPointer<QWidget>(), [self](const QString& path) {
                   if (!self) return;
                   // Kept apart from timeline_ as well, since setTimeline() can replace that
                   // record with one that has no path yet; saveSerially() then fills it in from
                   // here.
                   self->pendingThumbnailPath_ = path;
                   self->timeline_.thumbnailPath = path.toStdString();
                   // Saved in its turn, onto the newest copy.
                   launch(QStringLiteral("TimelineEditor"),
                          [](QPointer<TimelineEditor> editor, Timeline fallback) -> QCoro::Task<void> {
                              // The editor and the fallback come in as parameters and not as
                              // captures: the lambda object is gone when the launch expression
                              // ends, while the coroutine frame keeps its parameters. A failed
                              // save is swallowed, so a thumbnail never raises an error message.
                              try {
                                  std::function<Timeline()> newest = [editor, fallback] {
                                      return editor ? editor->timeline_ : fallback;
                                  };
                                  co_await editor->saveSerially(std::move(newest));
                              } catch (...) {
                              }
                          }(self, self->timeline_));
               }));
}

// A ticket queue for whole-record saves. The snapshot function is called only when the save's turn
// comes, so a save that has waited sends the state of that moment and does not overwrite newer
// changes with an old copy.
QCoro::Task<void> TimelineEditor::saveSerially(std::function<Timeline()> snapshot) {
    // Everything needed after the first wait is copied into locals, because the editor may be
    // deleted while this save stands in line. From here on no member is touched.
    const auto turnstile = turnstile_;
    ProviderContainer& container = container_;
    const UuidValue projectId = projectId_;
    const auto pendingPath = pendingThumbnailPath_;
    // Taking the ticket before any wait fixes the order of saves to the order of calls. If next is
    // 7 and serving is 5, this save gets 7 and waits for 5 and 6 to finish. The wait is a loop
    // because one signal wakes all waiters and a timeout can end a wait early, so each has to
    // check its number again.
    const quint64 ticket = turnstile->next++;
    while (turnstile->serving != ticket) co_await SignalOrTimeout(turnstile.get(), &TimelineSaveTurnstile::advanced);
    std::exception_ptr failure;
    try {
        Timeline t = snapshot();
        // Only fills a gap: a path already in the snapshot wins over the pending one.
        if (pendingPath && !t.thumbnailPath) t.thumbnailPath = pendingPath->toStdString();
        co_await TimelineActions::updateTimeline(container, projectId, t);
    } catch (...) {
        // The error is kept and not thrown on at once, because the queue has to move on first.
        // Leaving without raising serving would block all later saves of this editor.
        failure = std::current_exception();
    }
    // The counter goes up before the signal, so a waiter that resumes straight away already sees
    // its number.
    ++turnstile->serving;
    Q_EMIT turnstile->advanced();
    if (failure) std::rethrow_exception(failure);
}

// ---- commands ----

template <typename R, typename Apply>
QCoro::Task<void> TimelineEditor::commit(QCoro::Task<R> write, QString what, bool thumbnail, Apply apply) {
    // Shared ending of the event and lane commands: wait for the write, apply its outcome to
    // timeline_, redraw. Since apply runs only after success, a failed write leaves the local copy
    // as it was and just shows a message. The apply functions capture the bare this pointer, which
    // is valid only because self is tested right before each call.
    QPointer<TimelineEditor> self(this);
    try {
        // Writes that answer with the stored record pass it to apply; those that return nothing
        // call apply without an argument.
        if constexpr (std::is_void_v<R>) {
            co_await std::move(write);
            if (!self) co_return;
            apply();
        } else {
            const R stored = co_await std::move(write);
            if (!self) co_return;
            apply(stored);
        }
        rebuild();
        // Event changes ask for a new thumbnail, lane changes do not. It comes after rebuild() so
        // that the view already holds the new data when it is captured.
        if (thumbnail) captureThumbnail();
    } catch (...) {
        // Also catches what apply or rebuild() throws, so such an error is reported under the same
        // text as a failed write.
        if (self) reportError(std::current_exception(), what);
    }
}

// Collects the parts that adding and editing share. The timeline id is a parameter because
// editEvent() passes the one stored in the event and not the editor's own.
TimelineEventDialogInput TimelineEditor::eventDialogInput(const UuidValue& timelineId) const {
    TimelineEventDialogInput input;
    input.mode = timeline_.coordinateMode;
    for (const auto& l : listOf(timeline_.lanes)) input.lanes.push_back(l);
    input.timelineStart = timeline_.startTimestamp;
    input.timelineEnd = timeline_.endTimestamp;
    input.timelineStartValue = timeline_.startValue;
    input.timelineEndValue = timeline_.endValue;
    input.projectId = projectId_;
    input.timelineId = timelineId;
    return input;
}

// Opened by the button without arguments, or by a click in the view with a lane and one of the two
// prefills, matching the timeline's mode.
QCoro::Task<void> TimelineEditor::addEvent(std::optional<UuidValue> laneId, std::optional<DateTime> prefillDate,
                                           std::optional<double> prefillValue) {
    QPointer<TimelineEditor> self(this);
    TimelineEventDialogInput input = eventDialogInput(timeline_.id);
    input.prefillDate = prefillDate;
    input.prefillValue = prefillValue;
    input.prefillLaneId = laneId;
    ProviderContainer& container = container_;
    const auto result = co_await EditTimelineEventDialog::show(this, container, std::move(input));
    // No result means the dialog was cancelled. The self test has to come before the next line,
    // which reads members again.
    if (!result || !self) co_return;
    // A QCoro task starts running when it is created, so the write is already under way here;
    // commit() only waits for its end.
    auto write = TimelineActions::addEvent(container, projectId_, timeline_.id, result->event, result->sceneIds,
                                           result->worldNodeIds);
    // Appends the record the write returned and not the one from the dialog, so what was set while
    // storing it is kept. The position in the list does not matter for the cards, which are sorted
    // on each rebuild.
    auto apply = [this](const TimelineEvent& stored) {
        auto events = listOf(timeline_.events);
        events.push_back(stored);
        timeline_.events = std::move(events);
    };
    co_await commit(std::move(write), QStringLiteral("adding event"), true, std::move(apply));
}

// The event is taken by value, as it must outlive the card whose button started this: a rebuild
// during the dialog deletes that card along with its copy.
QCoro::Task<void> TimelineEditor::editEvent(TimelineEvent event) {
    QPointer<TimelineEditor> self(this);
    TimelineEventDialogInput input = eventDialogInput(event.timelineId);
    input.event = event;
    ProviderContainer& container = container_;
    const auto result = co_await EditTimelineEventDialog::show(this, container, std::move(input));
    if (!result || !self) co_return;
    auto write =
        TimelineActions::updateEvent(container, projectId_, result->event, result->sceneIds, result->worldNodeIds);
    // The card opened is the one replaced, whatever id the answer carries.
    auto apply = [this, openedId = event.id](const TimelineEvent& stored) {
        TimelineEvent stamped = stored;
        stamped.id = openedId;
        timeline_ = replaceTimelineEvent(timeline_, stamped);
    };
    co_await commit(std::move(write), QStringLiteral("updating event"), true, std::move(apply));
}

// Moves an event to a new start and keeps its length. No dialog comes before the write, so members
// can be read here without a guard; commit() has its own for the time after.
QCoro::Task<void> TimelineEditor::moveEvent(TimelineEvent event, TimelineCoordinate start) {
    TimelineEvent moved = event;
    if (!tessarine_studio::isNumeric(start)) {
        const DateTime s = timestampValue(start);
        moved.startTimestamp = s;
        // The end shifts by the same distance as the start: 09:00 to 11:30 dropped at 14:00 ends
        // at 16:30. The sum is done in microseconds, and the new end takes over the UTC flag of
        // the new start. If either old value is missing there is no length to keep, and the end is
        // cleared.
        if (event.startTimestamp && event.endTimestamp)
            moved.endTimestamp = DateTime::fromMicrosecondsSinceEpoch(
                s.microsecondsSinceEpoch() +
                    (event.endTimestamp->microsecondsSinceEpoch() - event.startTimestamp->microsecondsSinceEpoch()),
                s.isUtc());
        else moved.endTimestamp.reset();
        // The date is dropped and not shifted, so the old value does not remain beside the new
        // start.
        moved.date.reset();
    } else {
        const double s = numericValue(start);
        moved.startValue = s;
        // The same rule for numbers: an event from 10 to 14 dropped at 20 ends at 24.
        if (event.startValue && event.endValue) moved.endValue = s + (*event.endValue - *event.startValue);
        else moved.endValue.reset();
    }
    auto write = TimelineActions::updateEvent(container_, projectId_, moved, sceneIdsOf(event), worldNodeIdsOf(event));
    auto apply = [this](const TimelineEvent& stored) { timeline_ = replaceTimelineEvent(timeline_, stored); };
    co_await commit(std::move(write), QStringLiteral("moving event"), true, std::move(apply));
}

// Asks first, then deletes by id. If the list was refreshed while the question was open, the id
// still finds the right event, or nothing.
QCoro::Task<void> TimelineEditor::deleteEvent(TimelineEvent event) {
    QPointer<TimelineEditor> self(this);
    const QString confirmTitle = QStringLiteral("Delete event?");
    const QString confirmMessage =
        QStringLiteral("\"%1\" will be permanently removed.").arg(QString::fromStdString(event.title));
    const QString deleteText = QStringLiteral("Delete");
    const bool confirmed = co_await ConfirmDeleteDialog::show(this, confirmTitle, confirmMessage, deleteText);
    if (!confirmed || !self) co_return;
    auto write = TimelineActions::deleteEvent(container_, projectId_, timeline_.id, event.id);
    auto apply = [this, id = event.id] {
        auto events = listOf(timeline_.events);
        // erase() returns the next valid iterator, so the loop steps forward itself only when
        // nothing was removed. If no id matches, the list stays as it is.
        for (auto it = events.begin(); it != events.end();) it = it->id == id ? events.erase(it) : std::next(it);
        timeline_.events = std::move(events);
    };
    co_await commit(std::move(write), QStringLiteral("deleting event"), true, std::move(apply));
}

// The lane is sent without an id being set here; the local list then takes the stored lane that
// comes back, since later edits and deletions look lanes up by id.
QCoro::Task<void> TimelineEditor::addLane() {
    QPointer<TimelineEditor> self(this);
    const QString noName;
    const std::optional<QString> noColor;
    const auto result = co_await EditTimelineLaneDialog::show(this, noName, noColor, true);
    if (!result || !self) co_return;
    TimelineLane lane;
    lane.timelineId = timeline_.id;
    lane.name = result->name.toStdString();
    lane.color = result->color.toStdString();
    // New lanes go to the end: with three lanes present the new one gets 3, with none it gets 0.
    lane.sortOrder = timeline_.lanes ? std::int64_t(timeline_.lanes->size()) : 0;
    lane.createdAt = DateTime::now().toUtc();
    auto write = TimelineActions::addLane(container_, projectId_, timeline_.id, lane);
    auto apply = [this](const TimelineLane& stored) {
        auto lanes = listOf(timeline_.lanes);
        lanes.push_back(stored);
        timeline_.lanes = std::move(lanes);
    };
    co_await commit(std::move(write), QStringLiteral("adding lane"), false, std::move(apply));
}

// Works on its own copy of the lane and changes just the name and colour, so its id, sort order
// and other fields go back as they came.
QCoro::Task<void> TimelineEditor::editLane(TimelineLane lane) {
    QPointer<TimelineEditor> self(this);
    const QString laneName = QString::fromStdString(lane.name);
    const std::optional<QString> laneColor = QString::fromStdString(lane.color);
    const auto result = co_await EditTimelineLaneDialog::show(this, laneName, laneColor, false);
    if (!result || !self) co_return;
    lane.name = result->name.toStdString();
    lane.color = result->color.toStdString();
    auto write = TimelineActions::updateLane(container_, projectId_, lane);
    // This write returns no record, so the lane as sent is put into the list. It is captured here,
    // after the changes above. If the lane has left the list in the meantime, nothing matches and
    // it is not added again.
    auto apply = [this, lane] {
        auto lanes = listOf(timeline_.lanes);
        for (auto& l : lanes)
            if (l.id == lane.id) l = lane;
        timeline_.lanes = std::move(lanes);
    };
    co_await commit(std::move(write), QStringLiteral("updating lane"), false, std::move(apply));
}

QCoro::Task<void> TimelineEditor::deleteLane(TimelineLane lane) {
    QPointer<TimelineEditor> self(this);
    const QString confirmTitle = QStringLiteral("Delete Lane");
    const QString confirmMessage =
        QStringLiteral("Delete \"%1\"? Events in it become unassigned (they are not deleted).")
            .arg(QString::fromStdString(lane.name));
    const QString deleteText = QStringLiteral("Delete");
    const bool confirmed = co_await ConfirmDeleteDialog::show(this, confirmTitle, confirmMessage, deleteText);
    if (!confirmed || !self) co_return;
    auto write = TimelineActions::deleteLane(container_, projectId_, timeline_.id, lane.id);
    auto apply = [this, id = lane.id] {
        // Only the lane list changes locally; events keep their lane id, which no longer matches a
        // lane, so their cards lose the label on the rebuild that follows.
        auto lanes = listOf(timeline_.lanes);
        for (auto it = lanes.begin(); it != lanes.end();) it = it->id == id ? lanes.erase(it) : std::next(it);
        timeline_.lanes = std::move(lanes);
    };
    co_await commit(std::move(write), QStringLiteral("deleting lane"), false, std::move(apply));
}

// Compares just what the settings dialog can change; lanes, events and the thumbnail are left out.
// Two unset times are equal, one set and one unset are not, and an unset prefix or suffix equals
// an empty one, so clearing an empty field does not cause a save.
bool TimelineEditor::hasSameSettings(const Timeline& a, const Timeline& b) {
    auto sameTime = [](const std::optional<DateTime>& x, const std::optional<DateTime>& y) {
        return x.has_value() == y.has_value() && (!x || x->isIdenticalTo(*y));
    };
    return a.name == b.name && a.coordinateMode == b.coordinateMode && sameTime(a.startTimestamp, b.startTimestamp) &&
           sameTime(a.endTimestamp, b.endTimestamp) && a.startValue == b.startValue && a.endValue == b.endValue &&
           a.valuePrefix.value_or("") == b.valuePrefix.value_or("") &&
           a.valueSuffix.value_or("") == b.valueSuffix.value_or("");
}

// Applies the settings before they are saved, so the user sees them at once.
QCoro::Task<void> TimelineEditor::editSettings() {
    QPointer<TimelineEditor> self(this);
    const auto result = co_await EditTimelineSettingsDialog::show(this, container_, timeline_);
    if (!result || !self) co_return;
    // Taken after the dialog has closed, so a rollback returns to the state just before the new
    // settings and not to the one the dialog was opened with.
    const Timeline old = timeline_;
    // Starts from the full record, so lanes, events and the thumbnail path stay in it when the
    // whole timeline is saved. Fields of the mode not chosen come back unset from the dialog and
    // are cleared here.
    Timeline changed = timeline_;
    changed.name = result->name.toStdString();
    changed.coordinateMode = result->coordinateMode;
    changed.startTimestamp = result->startTimestamp;
    changed.endTimestamp = result->endTimestamp;
    changed.startValue = result->startValue;
    changed.endValue = result->endValue;
    changed.valuePrefix = result->valuePrefix ? std::optional(result->valuePrefix->toStdString()) : std::nullopt;
    changed.valueSuffix = result->valueSuffix ? std::optional(result->valueSuffix->toStdString()) : std::nullopt;
    if (hasSameSettings(old, changed)) co_return;
    // Has to be set before saveTimeline(), which sends whatever timeline_ holds when its turn in
    // the queue comes.
    timeline_ = changed;
    rebuild();
    const bool ok = co_await saveTimeline();
    // The error message has already been shown by saveTimeline(); here only the local copy is put
    // back.
    if (!ok && self) {
        timeline_ = old;
        rebuild();
    }
}

// Reports failure through its result and a message and does not throw, so the caller can decide
// about a rollback. The rebuild at either end switches the save indicator.
QCoro::Task<bool> TimelineEditor::saveTimeline() {
    QPointer<TimelineEditor> self(this);
    saving_ = true;
    rebuild();
    // The copy to fall back on if the editor is deleted while the save is still in line: the
    // change is then sent as it was at this point and not lost.
    const Timeline sent = timeline_;
    bool ok = true;
    try {
        std::function<Timeline()> newest = [self, sent] { return self ? self->timeline_ : sent; };
        co_await saveSerially(std::move(newest));
        if (self) captureThumbnail();
    } catch (...) {
        ok = false;
        if (self) reportError(std::current_exception(), QStringLiteral("saving timeline"));
    }
    if (self) {
        saving_ = false;
        rebuild();
    }
    co_return ok;
}

// Changes nothing locally. After a successful delete the owner is told through onDeleted_; on
// failure the editor stays open with a message.
QCoro::Task<void> TimelineEditor::deleteTimeline() {
    QPointer<TimelineEditor> self(this);
    const QString confirmTitle = QStringLiteral("Delete Timeline");
    const QString confirmMessage = QStringLiteral("Are you sure you want to delete \"%1\"? This cannot be undone.")
                                       .arg(QString::fromStdString(timeline_.name));
    const QString deleteText = QStringLiteral("Delete");
    const bool confirmed = co_await ConfirmDeleteDialog::show(this, confirmTitle, confirmMessage, deleteText);
    if (!confirmed || !self) co_return;
    ProviderContainer& container = container_;
    try {
        co_await TimelineActions::deleteTimeline(container, projectId_, timeline_.id);
        // The last use of a member on this path, which matters because the owner may take the
        // editor down inside the callback.
        if (self && onDeleted_) onDeleted_();
    } catch (...) {
        if (self)
            showShellMessage(this, QStringLiteral("Error deleting timeline: ") + errorText(std::current_exception()));
    }
}

// Draws the image before asking for a path, so the file shows the timeline as it was at the click,
// whatever changes while the dialog is open. A missing view gives a null image and ends here with
// the same message as a failed drawing.
QCoro::Task<void> TimelineEditor::exportImage() {
    QPointer<TimelineEditor> self(this);
    const QImage image = view_ ? view_->renderCanvas(2.5) : QImage();
    if (image.isNull()) {
        showShellMessage(this, QStringLiteral("Could not capture the timeline image."));
        co_return;
    }
    const QString suggested = timelineExportFileName(QString::fromStdString(timeline_.name));
    const auto path = co_await savePathPicker()(this, suggested);
    if (!path || !self) co_return;
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure on the
    // way leaves an existing file of that name untouched. The chain below stops at the first
    // failing step and keeps its message.
    QSaveFile file(*path);
    QString error;
    if (!file.open(QIODevice::WriteOnly)) error = file.errorString();
    else if (!image.save(&file, "PNG")) {
        error = QStringLiteral("could not encode the image");
        file.cancelWriting();
    } else if (!file.commit()) error = file.errorString();
    if (!error.isEmpty()) {
        showShellMessage(this, QStringLiteral("Error exporting image: ") + error);
        co_return;
    }
    showShellMessage(this, QStringLiteral("Exported \"%1\".").arg(QFileInfo(*path).fileName()));
}

// Goes through the command registry, so the timeline needs no knowledge of the scene editor. If
// the command is not registered, the click does nothing.
void TimelineEditor::openScene(const tessarine_client::Scene& scene) {
    if (const auto* open = registries(container_).command(commands::openWorkspaceTab))
        (*open)(container_, QStringLiteral("scene"), QString::fromStdString(scene.id.toString()),
                QString::fromStdString(scene.title));
}

// ---- tab content ----

namespace {

// Keeps one editor in step with the project's timeline list. It holds either a message or an
// editor on screen, and the editor is reused across updates so that its scroll position and any
// running command are not lost.
class TimelineTabContent final : public QWidget {
public:
    TimelineTabContent(ProviderContainer& container, UuidValue projectId, UuidValue timelineId, QString tabId,
                       std::function<void()> onDeleted, QWidget* parent)
        : QWidget(parent),
          container_(container),
          projectId_(projectId),
          timelineId_(timelineId),
          tabId_(std::move(tabId)),
          onDeleted_(std::move(onDeleted)),
          column_(new QVBoxLayout(this)) {
        column_->setContentsMargins(0, 0, 0, 0);
        // Shows what the provider holds now, before listening for changes; column_ is already set
        // in the initializer list, which this call needs.
        show(container_.read(timelinesProvider(projectId_)));
        subscription_ = container_.listen(timelinesProvider(projectId_),
                                          [this](const auto*, const AsyncValue<std::vector<Timeline>>& v) { show(v); });
        // The list served the cached copy while timeline writes were queued: once the replay has
        // sent them, it is read from the server again.
        queued_ = holdsTimelineWrites(container_.read(writeQueueProvider));
        queueSubscription_ = container_.listen(writeQueueProvider, [this](const auto*, const WriteQueueState& next) {
            const bool held = holdsTimelineWrites(next);
            // Reacts to the change from held to not held only. With held going true, true, false,
            // the list is invalidated once, at the last step; queue changes that concern other
            // writes do nothing here.
            const bool sent = queued_ && !held;
            queued_ = held;
            if (sent) container_.invalidate(timelinesProvider(projectId_));
        });
    }

private:
    // Handles each new state of the list: no value yet, being read again, timeline gone, or
    // timeline present. An open editor is left alone in the first two cases, so a reload does not
    // replace its local changes with older data.
    void show(const AsyncValue<std::vector<Timeline>>& value) {
        const auto* list = value.valueOrNull();
        if (!list) {
            if (!editor_) setMessage(QStringLiteral("Loading\u2026"));
            return;
        }
        // A list being read again still carries its previous value, which the editor has had.
        if (editor_ && value.isLoading()) return;
        const auto it =
            std::find_if(list->begin(), list->end(), [&](const Timeline& t) { return t.id == timelineId_; });
        if (it == list->end()) {
            // Deletes at once and not later, possibly while one of the editor's dialogs is
            // awaited. This is one of the cases that the self tests after those waits exist for.
            delete editor_;
            editor_ = nullptr;
            setMessage(QStringLiteral("Timeline not found"));
            return;
        }
        if (message_) message_->hide();
        if (editor_) {
            // Passes the new record to the existing editor; creating another would lose the view
            // and the scroll position.
            editor_->setTimeline(*it);
            return;
        }
        editor_ = new TimelineEditor(container_, projectId_, *it, onDeleted_, tabId_, this);
        column_->addWidget(editor_);
    }
    // The label is made on first need and then reused; show() hides it again once there is an
    // editor to display.
    void setMessage(const QString& text) {
        if (!message_) {
            message_ = new QLabel(this);
            message_->setAlignment(Qt::AlignCenter);
            column_->addWidget(message_);
        }
        message_->setText(text);
        message_->show();
    }

    ProviderContainer& container_;
    UuidValue projectId_;
    UuidValue timelineId_;
    QString tabId_;
    std::function<void()> onDeleted_;
    QVBoxLayout* column_;
    // A guarded pointer, so it becomes null by itself if the editor is destroyed elsewhere, and
    // the next list update then creates a new one.
    QPointer<TimelineEditor> editor_;
    QLabel* message_ = nullptr;
    ProviderSubscription subscription_;
    bool queued_ = false;
    ProviderSubscription queueSubscription_;
};

}  // namespace

// Hands out the content as a plain widget owned by the given parent. The container is kept by
// reference and must outlive the widget.
QWidget* makeTimelineTabContent(ProviderContainer& container, UuidValue projectId, UuidValue timelineId, QString tabId,
                                std::function<void()> onDeleted, QWidget* parent) {
    return new TimelineTabContent(container, projectId, timelineId, std::move(tabId), std::move(onDeleted), parent);
}

}  // namespace tessarine_studio
