/*
 * Builds and runs the timeline feature's modal forms: timeline range and settings, event editing
 * and lane editing, plus a searchable link list used inside the event form. Each static show
 * coroutine creates a form, wraps its submit in a callback and awaits showForm, which puts the
 * form in a dialog with a Cancel and a primary button. A failed submit leaves the dialog open with
 * messages on the form; a good one stores its result in a shared optional, closes the dialog and
 * lets the coroutine return that value. Cancelling yields nullopt. Times are held as local values
 * while editing and converted to UTC on submit.
 */
#include "features/timeline/timeline_dialogs.h"
#include "ui/components/menu_text.h"

#include "features/timeline/timeline_colors.h"
#include "features/timeline/timeline_provider.h"
#include "features/timeline/timeline_validation.h"
#include "features/timeline/timeline_world_nodes.h"

#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tessarine_studio {

using tessarine_client::Timeline;
using tessarine_client::TimelineCoordinateMode;
using tessarine_client::TimelineEvent;
using tessarine_client::UuidValue;

namespace {

// 30 days of 86,400 seconds make 2,592,000 seconds, or 2,592,000,000,000 microseconds. That is
// beyond 32 bits, hence the LL literal.
constexpr std::int64_t kThirtyDaysUs = 2'592'000LL * 1'000'000;

// Adds elapsed time to the epoch count and keeps the UTC or local flag of the input. Because it
// counts microseconds and not calendar days, a local clock reading can shift by an hour when the
// span crosses a daylight saving change.
DateTime plusMicros(const DateTime& t, std::int64_t us) {
    return DateTime::fromMicrosecondsSinceEpoch(t.microsecondsSinceEpoch() + us, t.isUtc());
}

// HexArgb puts the alpha first, which is the order Qt style sheets read: an alpha of 0.6 becomes
// 99 in hex, giving a colour of the form #99rrggbb.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QColor c = TessarineColors::inkBlack;
    c.setAlphaF(0.6);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(c.name(QColor::HexArgb)));
    return l;
}

// Equal stretch factors give both fields half of the width. Adding the widgets to the layout also
// reparents them to the row, so hiding the row hides both.
QWidget* pairRow(QWidget* a, QWidget* b, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addWidget(a, 1);
    h->addWidget(b, 1);
    return row;
}

// Shows a form in the standard frame; `submit` closes it when it answers true. `submitter`, when
// given, receives the submit-and-close action (for a Return key inside the form).
QCoro::Task<bool> showForm(QWidget* context, const QString& title, QWidget* form, int width, const QString& primary,
                           std::function<bool()> submit, std::function<void(std::function<void()>)> submitter = {}) {
    // The button callbacks are created before the dialog, so they share a pointer cell that is
    // filled in once the dialog exists. Being a QPointer, it turns null when the dialog is
    // destroyed and a late call then does nothing.
    auto guard = std::make_shared<QPointer<TessarineDialog>>();
    auto submitAndClose = [guard, submit] {
        // The guard is tested before submit runs, because the submit callbacks hold their form as
        // a raw pointer. The dialog closes only when submit returns true, so failed validation
        // keeps the user's input on screen.
        if (*guard && submit()) (*guard)->closeWith(1);
    };
    QList<QWidget*> actions{TessarineDialog::actionButton(
                                QStringLiteral("Cancel"),
                                [guard] {
                                    // Closing with nullopt is what makes showForm return false;
                                    // the primary action closes with 1, and only the presence of a
                                    // value is looked at, not the number.
                                    if (*guard) (*guard)->closeWith(std::nullopt);
                                },
                                false),
                            TessarineDialog::actionGap(), TessarineDialog::actionButton(primary, submitAndClose)};
    auto* dialog = new TessarineDialog(title, form, actions, width, context);
    *guard = dialog;
    // This must happen before the await below, since the form needs the action while the dialog is
    // open, not after it has closed.
    if (submitter) submitter(submitAndClose);
    const auto result = co_await showTessarineDialog(context, dialog);
    co_return result.has_value();
}

}  // namespace

// ---- range form ----

TimelineRangeForm::TimelineRangeForm(const Initial& initial, QWidget* parent)
    : QWidget(parent), mode_(initial.mode), start_(initial.start), end_(initial.end), column_(new QVBoxLayout(this)) {
    // The order of construction matters: refreshPickers needs the four picker fields and setMode
    // needs both panels, so those two calls come last.
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(16);
    name_ = new TimelineTextField(QStringLiteral("Timeline name"), QStringLiteral("e.g., Main story arc"), this);
    name_->setText(initial.name);
    column_->addWidget(name_);
    column_->addWidget(caption(QStringLiteral("Coordinate mode"), this));
    selector_ = new TimelineCoordinateModeSelector(this);
    selector_->setValue(mode_);
    // With a locked mode no callback is installed, so the selector cannot reach setMode and mode_
    // keeps the value it was given.
    if (!initial.modeLocked) {
        selector_->setOnChanged([this](TimelineCoordinateMode m) { setMode(m); });
    }
    column_->addWidget(selector_, 0, Qt::AlignLeft);
    if (initial.modeLocked) {
        lockNote_ =
            new QLabel(QStringLiteral("Coordinate mode can\u2019t be changed after events have been added."), this);
        lockNote_->setStyleSheet(QStringLiteral("color: rgba(10,11,18,153); font-size: 12px;"));
        lockNote_->setWordWrap(true);
        column_->addWidget(lockNote_);
    }

    // Both panels are built whatever the mode is, and setMode merely shows one and hides the
    // other. Values entered in one panel therefore survive a switch to the other mode and back.
    timestampPanel_ = new QWidget(this);
    auto* tv = new QVBoxLayout(timestampPanel_);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(12);
    startDate_ =
        new TimelinePickerField(TimelinePickerField::Kind::date, QStringLiteral("Start date"), timestampPanel_);
    endDate_ = new TimelinePickerField(TimelinePickerField::Kind::date, QStringLiteral("End date"), timestampPanel_);
    startTime_ =
        new TimelinePickerField(TimelinePickerField::Kind::time, QStringLiteral("Start time"), timestampPanel_);
    endTime_ = new TimelinePickerField(TimelinePickerField::Kind::time, QStringLiteral("End time"), timestampPanel_);
    tv->addWidget(pairRow(startDate_, endDate_, timestampPanel_));
    tv->addWidget(pairRow(startTime_, endTime_, timestampPanel_));
    connect(startDate_, &TimelinePickerField::tapped, this,
            [this] { launch(QStringLiteral("TimelineRangeForm"), pickDate(true)); });
    connect(endDate_, &TimelinePickerField::tapped, this,
            [this] { launch(QStringLiteral("TimelineRangeForm"), pickDate(false)); });
    connect(startTime_, &TimelinePickerField::tapped, this,
            [this] { launch(QStringLiteral("TimelineRangeForm"), pickTime(true)); });
    connect(endTime_, &TimelinePickerField::tapped, this,
            [this] { launch(QStringLiteral("TimelineRangeForm"), pickTime(false)); });

    numericPanel_ = new QWidget(this);
    auto* nv = new QVBoxLayout(numericPanel_);
    nv->setContentsMargins(0, 0, 0, 0);
    nv->setSpacing(16);
    startValue_ = new TimelineTextField(QStringLiteral("Start value"), QString(), numericPanel_);
    endValue_ = new TimelineTextField(QStringLiteral("End value"), QString(), numericPanel_);
    prefix_ = new TimelineTextField(QStringLiteral("Prefix"), QStringLiteral("e.g., Year"), numericPanel_);
    suffix_ = new TimelineTextField(QStringLiteral("Suffix"), QStringLiteral("e.g., CE"), numericPanel_);
    startValue_->setText(initial.startText);
    endValue_->setText(initial.endText);
    prefix_->setText(initial.prefix);
    suffix_->setText(initial.suffix);
    nv->addWidget(pairRow(startValue_, endValue_, numericPanel_));
    nv->addWidget(pairRow(prefix_, suffix_, numericPanel_));

    column_->addWidget(timestampPanel_);
    column_->addWidget(numericPanel_);
    refreshPickers();
    setMode(mode_);
}

// Called once from the constructor and then on selector changes. submit reads mode_ to decide
// which panel's values count, so the field and the visible panel have to change together here.
void TimelineRangeForm::setMode(TimelineCoordinateMode mode) {
    mode_ = mode;
    selector_->setValue(mode);
    timestampPanel_->setVisible(mode == TimelineCoordinateMode::timestamp);
    numericPanel_->setVisible(mode == TimelineCoordinateMode::numeric);
}

// start_ and end_ are the source of truth. Each feeds both a date field and a time field, so this
// has to run after either of them changes.
void TimelineRangeForm::refreshPickers() {
    startDate_->setValue(start_);
    endDate_->setValue(end_);
    startTime_->setValue(start_);
    endTime_->setValue(end_);
}

// Keeps start_ no later than end_ as edges are picked. Moving the start past the end drags the end
// along: with 1 May to 31 May, picking 10 June as start makes both 10 June. Picking an end before
// the start, such as 20 April, is ignored, and the end keeps its old value. An end equal to the
// start is accepted.
void TimelineRangeForm::applyPicked(bool start, const DateTime& value) {
    if (start) {
        start_ = value;
        if (end_ < start_) end_ = value;
    } else if (!(value < start_)) {
        end_ = value;
    }
    refreshPickers();
}

// The picked date is combined with the current value of the edge being edited, and the result goes
// through applyPicked so the ordering rule holds for dates and times alike.
void TimelineRangeForm::applyPickedDate(bool start, const QDate& date) {
    applyPicked(start, timelineWithDate(start ? start_ : end_, date));
}

void TimelineRangeForm::applyPickedTime(bool start, const QTime& time) {
    applyPicked(start, timelineWithTime(start ? start_ : end_, time.hour(), time.minute()));
}

QCoro::Task<void> TimelineRangeForm::pickDate(bool start) {
    // The form may be destroyed while the picker is open, so after the await it is reached only
    // through this QPointer. A dismissed picker gives no value and changes nothing.
    QPointer<TimelineRangeForm> self(this);
    const auto picked = co_await pickTimelineDate(this, start ? start_ : end_, timelineFirstDate(), timelineLastDate());
    if (self && picked) self->applyPickedDate(start, *picked);
}

QCoro::Task<void> TimelineRangeForm::pickTime(bool start) {
    QPointer<TimelineRangeForm> self(this);
    const auto picked = co_await pickTimelineTime(this, start ? start_ : end_);
    if (self && picked) self->applyPickedTime(start, *picked);
}

// Returns a result only when all checks for the current mode pass. Problems with a single text
// field are shown at that field, while a wrong date order has no such field and is reported
// through snack, which may be null.
std::optional<TimelineRangeResult> TimelineRangeForm::submit(QString* snack) {
    bool valid = true;
    // Sets the message even when there is none, so a field that has been corrected loses its
    // earlier error. Checks do not stop at the first failure, so the user sees all field errors at
    // once.
    auto check = [&](TimelineTextField* field, std::optional<QString> message) {
        field->setMessage(message);
        if (message) valid = false;
    };
    check(name_, validateTimelineName(name_->text()));
    const bool numeric = mode_ == TimelineCoordinateMode::numeric;
    // Numeric fields are checked only in numeric mode; otherwise text left in the hidden panel
    // could block a timestamp timeline from being saved.
    if (numeric) {
        check(startValue_, validateTimelineNumber(startValue_->text()));
        check(endValue_, validateTimelineEndValue(startValue_->text(), endValue_->text()));
    }
    if (!valid) return std::nullopt;
    TimelineRangeResult r;
    r.name = name_->text().trimmed();
    r.coordinateMode = mode_;
    if (!numeric) {
        // Picking keeps the order, but the initial values come from the caller and are not checked
        // by the constructor, so the order is tested again here.
        if (end_ < start_) {
            if (snack) *snack = QStringLiteral("End date must be on or after the start date.");
            return std::nullopt;
        }
        r.startTimestamp = start_.toUtc();
        r.endTimestamp = end_.toUtc();
        // The numeric fields and affixes stay unset in this branch, just as the timestamps stay
        // unset in the one below, so a result carries coordinates for one mode only.
        return r;
    }
    r.startValue = parseTimelineNumber(startValue_->text());
    r.endValue = parseTimelineNumber(endValue_->text());
    // Unlike the name, the affixes are not trimmed, so a prefix typed as "Year " keeps its
    // trailing space. An empty field leaves the optional unset instead of storing an empty string.
    if (!prefix_->text().isEmpty()) r.valuePrefix = prefix_->text();
    if (!suffix_->text().isEmpty()) r.valueSuffix = suffix_->text();
    return r;
}

// ---- new timeline and settings ----

namespace {

QCoro::Task<std::optional<TimelineRangeResult>> showRangeForm(QWidget* context, TimelineRangeForm* form, QString title,
                                                              QString primary) {
    // Shared between this coroutine and the submit callback: the callback writes it on each
    // attempt, and the coroutine reads it after the dialog closes. Failed attempts overwrite it
    // with nullopt.
    auto result = std::make_shared<std::optional<TimelineRangeResult>>();
    // Guards the message shown from the callback, as the context widget could be gone by the time
    // the user submits.
    QPointer<QWidget> where(context);
    std::function<bool()> submit = [form, result, where] {
        QString snack;
        *result = form->submit(&snack);
        if (!snack.isEmpty() && where) showShellMessage(where, snack);
        return result->has_value();
    };
    std::function<void(std::function<void()>)> noSubmitter;
    const bool closed =
        co_await showForm(context, title, form, 450, primary, std::move(submit), std::move(noSubmitter));
    if (!closed) co_return std::nullopt;
    co_return *result;
}

}  // namespace

// Only the dates are filled in here: now in local time, and 30 days later. The name, mode and
// numeric texts keep the defaults of Initial.
TimelineRangeForm::Initial NewTimelineDialog::initialValues() {
    TimelineRangeForm::Initial i;
    i.start = DateTime::now().toLocal();
    i.end = plusMicros(i.start, kThirtyDaysUs);
    return i;
}

// The form is created without a parent and handed to the dialog by showForm. Title and primary
// label are named locals, so they live in this coroutine's frame while the dialog is open.
QCoro::Task<std::optional<NewTimelineResult>> NewTimelineDialog::show(QWidget* context) {
    auto* form = new TimelineRangeForm(initialValues());
    form->nameField()->edit()->setFocus();
    const QString title = QStringLiteral("New Timeline");
    const QString primary = QStringLiteral("Create");
    co_return co_await showRangeForm(context, form, title, primary);
}

TimelineRangeForm::Initial EditTimelineSettingsDialog::initialValues(const Timeline& t) {
    TimelineRangeForm::Initial i;
    i.name = QString::fromStdString(t.name);
    i.mode = t.coordinateMode;
    // A timeline without timestamps, such as a numeric one, still gets usable dates in case the
    // user switches mode. The start must be set first because the fallback end is counted from it.
    i.start = t.startTimestamp ? t.startTimestamp->toLocal() : DateTime::now().toLocal();
    i.end = t.endTimestamp ? t.endTimestamp->toLocal() : plusMicros(i.start, kThirtyDaysUs);
    // Missing numeric bounds are offered as 0 to 100, again so that the numeric panel has a valid
    // range if the user switches to it.
    i.startText = formatTimelineValue(t.startValue.value_or(0));
    i.endText = formatTimelineValue(t.endValue.value_or(100));
    i.prefix = QString::fromStdString(t.valuePrefix.value_or(""));
    i.suffix = QString::fromStdString(t.valueSuffix.value_or(""));
    // The mode locks only when the events list is present and has entries. A timeline whose list
    // was not set counts as unlocked.
    i.modeLocked = t.events && !t.events->empty();
    return i;
}

// This switch is a device preference and not part of the timeline. It is written as soon as it is
// toggled, so Cancel does not undo it and it never appears in the range result.
QCheckBox* EditTimelineSettingsDialog::addMainRowSwitch(TimelineRangeForm* form, ProviderContainer& container) {
    auto* box = new QCheckBox(QStringLiteral("Show empty Main row on all timelines on this device"), form);
    // Set before the signal is connected, so showing the stored value does not write it back.
    box->setChecked(container.read(timelineShowMainRowProvider));
    // The container is captured by reference and must outlive the form. Using the form as the
    // connection's context drops the handler when the form is destroyed.
    QObject::connect(box, &QCheckBox::toggled, form, [&container](bool on) {
        container.read(timelineShowMainRowProvider.notifier()).setShowMainRow(on);
    });
    form->column()->addWidget(box);
    return box;
}

QCoro::Task<std::optional<TimelineSettingsResult>> EditTimelineSettingsDialog::show(QWidget* context,
                                                                                    ProviderContainer& container,
                                                                                    Timeline timeline) {
    auto* form = new TimelineRangeForm(initialValues(timeline));
    addMainRowSwitch(form, container);
    const QString title = QStringLiteral("Edit Timeline Settings");
    const QString primary = QStringLiteral("Save");
    co_return co_await showRangeForm(context, form, title, primary);
}

// ---- link picker ----

TimelineLinkPicker::TimelineLinkPicker(const QString& heading, const QString& hint, QWidget* parent)
    : QWidget(parent), search_(new QLineEdit(this)), rows_(new QWidget(this)), status_(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new QLabel(heading, this);
    title->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
    search_->setPlaceholderText(hint);
    search_->setClearButtonEnabled(true);
    search_->setAccessibleName(hint);
    // Constructing the layout with rows_ as parent installs it there and makes rows_ its owner,
    // which is why the result is not stored.
    new QVBoxLayout(rows_);
    rows_->layout()->setContentsMargins(0, 0, 0, 0);
    rows_->layout()->setSpacing(0);
    status_->setContentsMargins(0, 12, 0, 12);
    column->addWidget(title);
    column->addWidget(search_);
    column->addWidget(rows_);
    column->addWidget(status_);
    QObject::connect(search_, &QLineEdit::textChanged, this, [this](const QString& q) {
        query_ = q;
        rebuildRows();
    });
    rebuildRows();
}

// Replaces the choices but leaves selected_ alone, so ids already ticked stay ticked when a
// provider sends a new list.
void TimelineLinkPicker::setItems(std::vector<std::pair<UuidValue, QString>> items) {
    items_ = std::move(items);
    rebuildRows();
}

void TimelineLinkPicker::setLoading() {
    // Clears the rows but not the selection. The status text has to be set after rebuildRows,
    // which would otherwise replace it with the text for an empty list.
    items_.clear();
    rebuildRows();
    status_->setText(QStringLiteral("Loading\u2026"));
    status_->show();
}

void TimelineLinkPicker::setError(const QString& message) {
    items_.clear();
    rebuildRows();
    status_->setText(message);
    status_->show();
}

// Goes through the search box, so textChanged updates query_ and rebuilds the rows, exactly as
// typing does.
void TimelineLinkPicker::setQuery(const QString& query) { search_->setText(query); }

// Adds or removes an id without ever storing it twice, so repeated calls with the same state are
// harmless. It does not redraw the rows: an id toggled from code shows its tick at the next
// rebuild.
void TimelineLinkPicker::toggle(const UuidValue& id, bool on) {
    const auto it = std::find(selected_.begin(), selected_.end(), id);
    if (on && it == selected_.end()) selected_.push_back(id);
    if (!on && it != selected_.end()) selected_.erase(it);
}

// Reads the labels of the current checkboxes, so it returns the text after menuText and only for
// rows that pass the search.
std::vector<QString> TimelineLinkPicker::shownTitles() const {
    std::vector<QString> out;
    for (auto* box : rows_->findChildren<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly)) out.push_back(box->text());
    return out;
}

// Compares against the literal that rebuildRows writes, so the two strings must be changed
// together.
bool TimelineLinkPicker::showsNoMatches() const { return status_->text() == QStringLiteral("No matches"); }

// Recreates the rows from items_, query_ and selected_. Filtering affects only what is visible: a
// ticked item that the search hides stays in selected_ and comes back ticked. Matching is a
// substring test that ignores case, so "ana" finds "Hanami".
void TimelineLinkPicker::rebuildRows() {
    // Deleted at once rather than with deleteLater, so old boxes are gone before the new ones are
    // added and shownTitles cannot count them. findChildren returns its own list, which makes
    // deleting inside the loop valid.
    for (auto* child : rows_->findChildren<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
    const QString q = query_.toLower();
    int shown = 0;
    for (const auto& [id, title] : items_) {
        if (!q.isEmpty() && !title.toLower().contains(q)) continue;
        auto* box = new QCheckBox(menuText(title), rows_);
        // The tick is set before connecting, so restoring it does not call toggle.
        box->setChecked(std::find(selected_.begin(), selected_.end(), id) != selected_.end());
        // The handler outlives this loop and items_ may be replaced meanwhile, so it captures its
        // own copy of the id.
        const UuidValue itemId = id;
        QObject::connect(box, &QCheckBox::toggled, this, [this, itemId](bool on) { toggle(itemId, on); });
        rows_->layout()->addWidget(box);
        ++shown;
    }
    status_->setText(shown == 0 ? QStringLiteral("No matches") : QString());
    status_->setVisible(shown == 0);
}

// ---- event form ----

TimelineEventForm::TimelineEventForm(ProviderContainer& container, TimelineEventDialogInput input, QWidget* parent)
    : QWidget(parent), container_(container), input_(std::move(input)) {
    // Refers to the member and not the parameter, which has already been moved from.
    const auto& ev = input_.event;
    // The start is taken from the first source available: the event being edited, the prefilled
    // date, the timeline's start, then the current time.
    start_ = (ev && ev->startTimestamp ? *ev->startTimestamp
              : input_.prefillDate     ? *input_.prefillDate
              : input_.timelineStart   ? *input_.timelineStart
                                       : DateTime::now())
                 .toLocal();
    if (ev && ev->endTimestamp) end_ = ev->endTimestamp->toLocal();
    // Whether an end exists is judged by the timeline's mode: the timestamp counts in timestamp
    // mode and the number in numeric mode. A new event starts without an end.
    hasEnd_ = ev && (isTimestamp() ? ev->endTimestamp.has_value() : ev->endValue.has_value());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    title_ = new TimelineTextField(QStringLiteral("Event Title"), QStringLiteral("e.g., The Journey Begins"), this);
    title_->setText(ev ? QString::fromStdString(ev->title) : QString());
    column->addWidget(title_);
    column->addWidget(caption(QStringLiteral("Description"), this));
    description_ = new QTextEdit(this);
    description_->setPlaceholderText(QStringLiteral("Describe what happens..."));
    description_->setAcceptRichText(false);
    description_->setPlainText(ev ? QString::fromStdString(ev->description) : QString());
    description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 3 + 16);
    column->addWidget(description_);
    column->addWidget(caption(QStringLiteral("Lane"), this));
    lane_ = new QComboBox(this);
    lane_->setAccessibleName(QStringLiteral("Lane"));
    // Main carries an empty string as its data, which submit reads as no lane. The other entries
    // carry their id as text, ready to be parsed back.
    lane_->addItem(QStringLiteral("Main"), QString());
    for (const auto& l : input_.lanes)
        lane_->addItem(QString::fromStdString(l.name), QString::fromStdString(l.id.toString()));
    // An existing event's own lane wins over the prefilled one. If the id is not among the listed
    // lanes, findData returns -1 and the selection stays on Main.
    const auto laneId = ev && ev->laneId ? ev->laneId : input_.prefillLaneId;
    if (laneId) {
        const int index = lane_->findData(QString::fromStdString(laneId->toString()));
        if (index >= 0) lane_->setCurrentIndex(index);
    }
    column->addWidget(lane_);

    hasEndBox_ = new QCheckBox(QStringLiteral("Add end"), this);
    hasEndBox_->setChecked(hasEnd_);
    timestampError_ = new QLabel(this);
    timestampError_->setStyleSheet(QStringLiteral("color: #B00020;"));
    timestampError_->hide();
    // Only the widgets of the current mode are created, so code that touches the buttons or the
    // value fields must check isTimestamp() first, as refreshTimes, toggleEnd and submit do.
    if (isTimestamp()) {
        auto button = [this](const QString& label) {
            auto* b = new QPushButton(this);
            b->setAccessibleName(label);
            // refreshTimes reads this property back to rebuild the button's two-line text each
            // time the value changes.
            b->setProperty("label", label);
            b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; }"));
            return b;
        };
        startDateButton_ = button(QStringLiteral("Start date"));
        startTimeButton_ = button(QStringLiteral("Start time"));
        endDateButton_ = button(QStringLiteral("End date"));
        endTimeButton_ = button(QStringLiteral("End time"));
        column->addWidget(pairRow(startDateButton_, startTimeButton_, this));
        column->addWidget(hasEndBox_);
        endTimes_ = pairRow(endDateButton_, endTimeButton_, this);
        column->addWidget(endTimes_);
        column->addWidget(timestampError_);
        const auto owner = QStringLiteral("TimelineEventForm");
        connect(startDateButton_, &QPushButton::clicked, this, [this, owner] { launch(owner, pick(false, true)); });
        connect(startTimeButton_, &QPushButton::clicked, this, [this, owner] { launch(owner, pick(false, false)); });
        connect(endDateButton_, &QPushButton::clicked, this, [this, owner] { launch(owner, pick(true, true)); });
        connect(endTimeButton_, &QPushButton::clicked, this, [this, owner] { launch(owner, pick(true, false)); });
    } else {
        startValue_ = new TimelineTextField(QStringLiteral("Start value"), QString(), this);
        endValue_ = new TimelineTextField(QStringLiteral("End value"), QString(), this);
        // Same idea as for the start time: the event's value, else the prefilled one, else the
        // timeline's start value. If none is set the field is empty.
        const auto startValue = ev && ev->startValue  ? ev->startValue
                                : input_.prefillValue ? input_.prefillValue
                                                      : input_.timelineStartValue;
        startValue_->setText(startValue ? formatTimelineNumberPattern(*startValue) : QString());
        endValue_->setText(ev && ev->endValue ? formatTimelineNumberPattern(*ev->endValue) : QString());
        column->addWidget(startValue_);
        column->addWidget(hasEndBox_);
        column->addWidget(endValue_);
    }
    // Connected after the box has its initial state, so construction does not run toggleEnd.
    connect(hasEndBox_, &QCheckBox::toggled, this, [this](bool on) { toggleEnd(on); });

    scenes_ = new TimelineLinkPicker(QStringLiteral("Scenes"), QStringLiteral("Search scenes"), this);
    nodes_ = new TimelineLinkPicker(QStringLiteral("World nodes"), QStringLiteral("Search world nodes"), this);
    // The linked ids are selected before any list has arrived. When setItems later builds the
    // rows, it finds them in selected_ and ticks them.
    if (ev && ev->sceneLinks)
        for (const auto& l : *ev->sceneLinks) scenes_->toggle(l.sceneId, true);
    if (ev && ev->worldNodeLinks)
        for (const auto& l : *ev->worldNodeLinks) nodes_->toggle(l.worldNodeId, true);
    column->addWidget(scenes_);
    column->addWidget(nodes_);

    // Both lists follow their providers while the dialog is open.
    const std::optional<UuidValue> projectId = input_.projectId;
    auto showScenes = [this](const std::vector<tessarine_client::Scene>& list) {
        std::vector<std::pair<UuidValue, QString>> items;
        for (const auto& s : list) items.emplace_back(s.id, QString::fromStdString(s.title));
        scenes_->setItems(std::move(items));
    };
    showScenes(container_.read(allScenesProvider(projectId)));
    // The read above fills the list at once and this listener handles later changes. The callbacks
    // capture this, so the subscriptions are kept as a member of the form and must not be held
    // beyond its life.
    subscriptions_.push_back(container_.listen(allScenesProvider(projectId),
                                               [showScenes](const auto*, const auto& list) { showScenes(list); }));
    auto showNodes = [this](const AsyncValue<std::vector<tessarine_client::WorldNode>>& value) {
        // Data is tried first, so a state that carries both a list and an error still shows the
        // list. Loading is what remains when there is neither.
        if (const auto* list = value.valueOrNull()) {
            std::vector<std::pair<UuidValue, QString>> items;
            for (const auto& n : *list) items.emplace_back(n.id, QString::fromStdString(n.name));
            nodes_->setItems(std::move(items));
        } else if (value.hasError()) {
            nodes_->setError(QStringLiteral("Could not load world nodes: ") + errorText(value.errorPtr()));
        } else {
            nodes_->setLoading();
        }
    };
    showNodes(container_.read(timelineWorldNodesProvider(input_.projectId)));
    subscriptions_.push_back(container_.listen(timelineWorldNodesProvider(input_.projectId),
                                               [showNodes](const auto*, const auto& value) { showNodes(value); }));
    refreshTimes();
}

TimelineEventForm::~TimelineEventForm() = default;

// Brings the widgets in line with start_, end_ and hasEnd_. In numeric mode the text fields hold
// their own values, so only the end field's visibility is updated.
void TimelineEventForm::refreshTimes() {
    if (!isTimestamp()) {
        endValue_->setVisible(hasEnd_);
        return;
    }
    auto set = [](QPushButton* b, const QString& value) {
        // Produces a label line and a value line, for example "Start time" above the time. The
        // bare value is also kept in a property, where it can be read without the label.
        b->setText(b->property("label").toString() + QLatin1Char('\n') + value);
        b->setProperty("valueText", value);
    };
    const QLocale locale;
    auto timeText = [&](const DateTime& t) {
        const auto f = timelineLocalFields(t);
        return locale.toString(QTime(f.hour, f.minute), QLocale::ShortFormat);
    };
    set(startDateButton_, formatTimelineDate(start_));
    set(startTimeButton_, timeText(start_));
    // With no end set, the hidden end buttons are given the start's values so they always have
    // text.
    const DateTime endShown = end_.value_or(start_);
    set(endDateButton_, formatTimelineDate(endShown));
    set(endTimeButton_, timeText(endShown));
    endTimes_->setVisible(hasEnd_);
}

// Switching the end on starts it at the current start; switching it off discards it. An end of
// 11:00 on an event starting at 9:00 is therefore 9:00 after switching off and on again.
void TimelineEventForm::toggleEnd(bool on) {
    hasEnd_ = on;
    // When called from code this emits toggled and enters toggleEnd once more. The inner call
    // finds the box already in the right state, so it stops there, and running the remaining steps
    // twice gives the same outcome.
    if (hasEndBox_->isChecked() != on) hasEndBox_->setChecked(on);
    timestampError_->hide();
    timestampError_->clear();
    if (isTimestamp()) {
        if (on && !end_) end_ = start_;
        if (!on) end_.reset();
    } else {
        // Text already in the end field is kept; only an empty one is filled from the start.
        if (on && endValue_->text().isEmpty()) endValue_->setText(startValue_->text());
        if (!on) endValue_->setText(QString());
    }
    refreshTimes();
}

// Unlike the range form, picking here does not move or reject the other edge, so the end may be
// before the start for a while and submit has to catch it. Any shown timestamp error is cleared
// because it was about the old values.
void TimelineEventForm::applyPickedDate(bool end, const QDate& date) {
    const bool editEnd = end && hasEnd_ && end_;
    const DateTime base = editEnd ? *end_ : (end ? start_ : start_);
    const DateTime value = timelineWithDate(base, date);
    if (end && hasEnd_) end_ = value;
    else start_ = value;
    timestampError_->clear();
    timestampError_->hide();
    refreshTimes();
}

void TimelineEventForm::applyPickedTime(bool end, const QTime& time) {
    const bool editEnd = end && hasEnd_ && end_;
    const DateTime base = editEnd ? *end_ : start_;
    const DateTime value = timelineWithTime(base, time.hour(), time.minute());
    if (end && hasEnd_) end_ = value;
    else start_ = value;
    timestampError_->clear();
    timestampError_->hide();
    refreshTimes();
}

// The date picker is limited to the timeline's own range, or to the general limits where a bound
// is missing. The time picker has no such limit, so a time outside the range is caught only by
// submit. As in the range form, members are reached through the QPointer after the await.
QCoro::Task<void> TimelineEventForm::pick(bool end, bool date) {
    QPointer<TimelineEventForm> self(this);
    const DateTime initial = end && end_ ? *end_ : start_;
    if (date) {
        const DateTime first = input_.timelineStart.value_or(timelineFirstDate()).toLocal();
        const DateTime last = input_.timelineEnd.value_or(timelineLastDate()).toLocal();
        const auto picked = co_await pickTimelineDate(this, initial, first, last);
        if (self && picked) self->applyPickedDate(end, *picked);
    } else {
        const auto picked = co_await pickTimelineTime(this, initial);
        if (self && picked) self->applyPickedTime(end, *picked);
    }
}

// Field checks come first and the timestamp check follows only if they pass, so an empty title
// hides a timestamp error until the title is filled in.
std::optional<EditTimelineEventResult> TimelineEventForm::submit() {
    bool valid = true;
    auto check = [&](TimelineTextField* field, std::optional<QString> message) {
        field->setMessage(message);
        if (message) valid = false;
    };
    check(title_,
          title_->text().trimmed().isEmpty() ? std::optional(QStringLiteral("Please enter a title")) : std::nullopt);
    const double lo = input_.timelineStartValue.value_or(0), hi = input_.timelineEndValue.value_or(0);
    if (!isTimestamp()) {
        check(startValue_, validateEventStartValue(startValue_->text(), lo, hi));
        check(endValue_, validateEventEndValue(hasEnd_, endValue_->text(), startValue_->text(), lo, hi));
    }
    if (!valid) return std::nullopt;
    if (isTimestamp()) {
        // Bounds use the same fallbacks as the date picker, so a date that can be picked is judged
        // against the same limits.
        const auto error =
            validateEventTimestamps(start_, end_, hasEnd_, input_.timelineStart.value_or(timelineFirstDate()),
                                    input_.timelineEnd.value_or(timelineLastDate()));
        timestampError_->setText(error.value_or(QString()));
        timestampError_->setVisible(error.has_value());
        if (error) return std::nullopt;
    }
    const auto& ev = input_.event;
    // The event is built from scratch rather than copied from the one being edited. A property
    // that must survive an edit has to be carried over here, as the id, timeline, creation and
    // update times are.
    TimelineEvent e;
    if (ev) e.id = ev->id;
    e.timelineId = ev ? ev->timelineId : input_.timelineId;
    const QString laneData = lane_->currentData().toString();
    if (!laneData.isEmpty()) e.laneId = UuidValue::parse(laneData.toStdString());
    e.title = title_->text().trimmed().toStdString();
    e.description = description_->toPlainText().trimmed().toStdString();
    if (isTimestamp()) {
        e.startTimestamp = start_.toUtc();
        // The end is written only while the switch is on; otherwise the optional stays unset.
        if (hasEnd_ && end_) e.endTimestamp = end_->toUtc();
    } else {
        e.startValue = parseTimelineNumber(startValue_->text());
        if (hasEnd_) e.endValue = parseTimelineNumber(endValue_->text());
    }
    e.createdAt = ev ? ev->createdAt : DateTime::now().toUtc();
    if (ev) e.updatedAt = ev->updatedAt;
    // Links travel next to the event and not inside it. The selections include ids that the
    // current search hides.
    return EditTimelineEventResult{std::move(e), scenes_->selected(), nodes_->selected()};
}

QCoro::Task<std::optional<EditTimelineEventResult>> EditTimelineEventDialog::show(QWidget* context,
                                                                                  ProviderContainer& container,
                                                                                  TimelineEventDialogInput input) {
    // Has to be read before input is moved into the form.
    const bool isNew = !input.event;
    auto* form = new TimelineEventForm(container, std::move(input));
    form->titleField()->edit()->setFocus();
    auto result = std::make_shared<std::optional<EditTimelineEventResult>>();
    const QString title = isNew ? QStringLiteral("Add Event") : QStringLiteral("Edit Event");
    const QString primary = isNew ? QStringLiteral("Add Event") : QStringLiteral("Save Changes");
    std::function<bool()> submit = [form, result] {
        *result = form->submit();
        return result->has_value();
    };
    std::function<void(std::function<void()>)> noSubmitter;
    const bool closed =
        co_await showForm(context, title, form, 560, primary, std::move(submit), std::move(noSubmitter));
    if (!closed) co_return std::nullopt;
    co_return *result;
}

// ---- lane form ----

TimelineLaneForm::TimelineLaneForm(const QString& name, const std::optional<QString>& color, QWidget* parent)
    : QWidget(parent), color_(color.value_or(QString::fromLatin1(kTimelineLanePalette[0]))) {
    // color_ has already been set to the given colour, or to the first palette entry if there was
    // none.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    name_ = new TimelineTextField(QStringLiteral("Lane Name"),
                                  QStringLiteral("e.g., Ana, Political intrigue, Flashbacks"), this);
    name_->setText(name);
    column->addWidget(name_);
    column->addSpacing(10);
    column->addWidget(caption(QStringLiteral("Color"), this));
    auto* grid = new QWidget(this);
    auto* row = new QHBoxLayout(grid);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (int i = 0; i < int(kTimelineLanePalette.size()); ++i) {
        auto* swatch = new QPushButton(grid);
        swatch->setFixedSize(32, 32);
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->setAccessibleName(QString::fromLatin1(kTimelineLanePalette[std::size_t(i)]));
        // The captured index works for both the palette and swatches_, as the buttons are added in
        // palette order. restyle depends on that same match.
        connect(swatch, &QPushButton::clicked, this, [this, i] { chooseSwatch(i); });
        row->addWidget(swatch);
        swatches_.push_back(swatch);
    }
    row->addStretch();
    column->addWidget(grid);
    // onSubmitted is looked up when Return is pressed, because it is assigned only after
    // construction. Without a handler the key does nothing here.
    connect(name_->edit(), &QLineEdit::returnPressed, this, [this] {
        if (onSubmitted) onSubmitted();
    });
    restyle();
}

// Compares without regard to case, so "#a1b2c3" matches a palette entry "#A1B2C3". Returns -1 for
// a colour outside the palette, and restyle then marks no swatch.
int TimelineLaneForm::selectedSwatch() const {
    for (int i = 0; i < int(kTimelineLanePalette.size()); ++i)
        if (QString::fromLatin1(kTimelineLanePalette[std::size_t(i)]).toUpper() == color_.toUpper()) return i;
    return -1;
}

// The index is not range-checked, so it must be a valid palette position; the click handlers pass
// their loop index.
void TimelineLaneForm::chooseSwatch(int index) {
    color_ = QString::fromLatin1(kTimelineLanePalette[std::size_t(index)]);
    restyle();
}

// A radius of 16 on a 32 pixel button makes a circle. The border keeps its width and turns
// transparent on unselected swatches, so a change of selection does not alter the box metrics.
void TimelineLaneForm::restyle() {
    const int selected = selectedSwatch();
    for (int i = 0; i < int(swatches_.size()); ++i) {
        const QColor fill = parseTimelineLaneColor(QString::fromLatin1(kTimelineLanePalette[std::size_t(i)]));
        const bool on = i == selected;
        swatches_[std::size_t(i)]->setText(on ? QStringLiteral("\u2713") : QString());
        swatches_[std::size_t(i)]->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border-radius: 16px; border: 2.5px solid %2; color: white;"
                           " font-size: 16px; font-weight: bold; }")
                .arg(fill.name(), on ? TessarineColors::inkBlack.name() : QStringLiteral("transparent")));
    }
}

std::optional<TimelineLaneResult> TimelineLaneForm::submit() {
    const auto message = validateTimelineName(name_->text());
    name_->setMessage(message);
    if (message) return std::nullopt;
    // color_ is returned as it stands, so a lane with a colour outside the palette keeps it unless
    // the user picks a swatch.
    return TimelineLaneResult{name_->text().trimmed(), color_};
}

QCoro::Task<std::optional<TimelineLaneResult>> EditTimelineLaneDialog::show(QWidget* context, QString name,
                                                                            std::optional<QString> color, bool isNew) {
    auto* form = new TimelineLaneForm(name, color);
    form->nameField()->edit()->setFocus();
    auto result = std::make_shared<std::optional<TimelineLaneResult>>();
    const QString title = isNew ? QStringLiteral("Add Lane") : QStringLiteral("Edit Lane");
    const QString primary = isNew ? QStringLiteral("Add Lane") : QStringLiteral("Save");
    std::function<bool()> submit = [form, result] {
        *result = form->submit();
        return result->has_value();
    };
    // Hands the form the same action the primary button runs, so pressing Return in the name field
    // validates first and closes the dialog only on success.
    std::function<void(std::function<void()>)> submitter = [form](std::function<void()> submitAndClose) {
        form->onSubmitted = std::move(submitAndClose);
    };
    const bool closed = co_await showForm(context, title, form, 450, primary, std::move(submit), std::move(submitter));
    if (!closed) co_return std::nullopt;
    co_return *result;
}

}  // namespace tessarine_studio
