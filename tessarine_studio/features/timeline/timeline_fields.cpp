/*
 * Builds the small widgets of the timeline dialogs from stock Qt controls and runs the date and
 * time pickers as coroutines. A click leaves a widget through a signal or callback, and the owner
 * answers by setting a value, which the widget then shows. Each picker makes its editor, mirrors
 * the current choice into shared memory, and passes the editor to one common dialog helper that
 * reports whether OK closed it. The mirrored copy is what the caller receives. Theme colours are
 * read when a style sheet is written, so a restyle is needed to pick up others.
 */
#include "features/timeline/timeline_fields.h"

#include "features/timeline/timeline_colors.h"

#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include "ui/components/dialogs/tessarine_dialog.h"

#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace tessarine_studio {

using tessarine_client::TimelineCoordinateMode;

namespace {

// Writes the colour as #AARRGGBB, because the default name() drops the alpha and faded colours
// would come out solid. Black at opacity 0.5 becomes #80000000.
QString css(const QColor& c) { return c.name(QColor::HexArgb); }

// Works on a copy, so the shared palette colour passed in keeps its own alpha. The opacity
// replaces the old alpha rather than scaling it, and must lie between 0 and 1.
QColor faded(QColor c, double opacity) {
    c.setAlphaF(opacity);
    return c;
}

}  // namespace

TimelinePickerField::TimelinePickerField(Kind kind, const QString& label, QWidget* parent)
    : QWidget(parent), kind_(kind), label_(new QLabel(label, this)), box_(new QPushButton(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    label_->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600;")
                              .arg(css(faded(TessarineColors::inkBlack, 0.5))));
    box_->setAccessibleName(label);
    box_->setCursor(Qt::PointingHandCursor);
    box_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; border-radius: 12px;"
                                       " background: rgba(255,255,255,150); border: 1px solid rgba(0,0,0,25);"
                                       " color: %1; font-size: 14px; }")
                            .arg(css(TessarineColors::inkBlack)));
    column->addWidget(label_);
    column->addWidget(box_);
    // Signal to signal: the field opens nothing itself, so the owner has to listen to tapped, run
    // a picker and call setValue with the outcome.
    connect(box_, &QPushButton::clicked, this, &TimelinePickerField::tapped);
}

// The format callback counts only for date fields; a time field ignores it. A date field without
// one falls back to formatTimelineDate.
void TimelinePickerField::setValue(const DateTime& value, const std::function<QString(const DateTime&)>& format) {
    const QString icon = kind_ == Kind::date ? QStringLiteral("\U0001F4C5 ") : QStringLiteral("\U0001F552 ");
    QString text;
    if (kind_ == Kind::date) {
        text = format ? format(value) : formatTimelineDate(value);
    } else {
        const auto f = timelineLocalFields(value);
        text = QLocale().toString(QTime(f.hour, f.minute), QLocale::ShortFormat);
    }
    box_->setText(icon + text);
    // The plain text is kept beside the button's caption so that text() can return it without the
    // icon in front.
    box_->setProperty("valueText", text);
}

// Empty until the first setValue, since the property does not exist before then.
QString TimelinePickerField::text() const { return box_->property("valueText").toString(); }

TimelineCoordinateModeSelector::TimelineCoordinateModeSelector(QWidget* parent)
    : QWidget(parent),
      timestamp_(new QPushButton(QStringLiteral("Timestamp"), this)),
      numeric_(new QPushButton(QStringLiteral("Numeric"), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // This order puts the timestamp segment on the left. restyle() rounds the outer corners by the
    // same order, so the two must change together.
    for (auto* b : {timestamp_, numeric_}) {
        // A checkable button flips its own checked state before clicked is emitted, which is why
        // choose has to restyle first.
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
    }
    auto choose = [this](TimelineCoordinateMode mode) {
        // The switch never moves by itself: the owner answers with setValue.
        restyle();
        // A click on the segment already selected reports nothing, but the restyle above still
        // matters then: without it the click would leave that segment unchecked.
        if (onChanged_ && mode != value_) onChanged_(mode);
    };
    connect(timestamp_, &QPushButton::clicked, this, [choose] { choose(TimelineCoordinateMode::timestamp); });
    connect(numeric_, &QPushButton::clicked, this, [choose] { choose(TimelineCoordinateMode::numeric); });
    restyle();
}

// Does not call the handler, so the owner can answer from inside it without starting a loop.
void TimelineCoordinateModeSelector::setValue(TimelineCoordinateMode mode) {
    value_ = mode;
    restyle();
}

// Passing an empty function is the way to disable the switch, since restyle() derives the enabled
// state from the handler's presence.
void TimelineCoordinateModeSelector::setOnChanged(std::function<void(TimelineCoordinateMode)> onChanged) {
    onChanged_ = std::move(onChanged);
    restyle();
}

QPushButton* TimelineCoordinateModeSelector::segment(TimelineCoordinateMode mode) const {
    return mode == TimelineCoordinateMode::timestamp ? timestamp_ : numeric_;
}

// The comparison is strict: a luminance of exactly 0.5 still gets white.
QColor TimelineCoordinateModeSelector::selectedForeground(const QColor& primary) {
    return timelineRelativeLuminance(primary) > 0.5 ? TessarineColors::inkBlack : QColor(Qt::white);
}

// Derives the whole look from value_ and onChanged_, so every change to either must be followed by
// a call. setChecked emits toggled but not clicked, so this cannot run the handler again.
void TimelineCoordinateModeSelector::restyle() {
    const bool enabled = static_cast<bool>(onChanged_);
    const QColor primary = currentTheme().colorScheme.primary;
    for (auto mode : {TimelineCoordinateMode::timestamp, TimelineCoordinateMode::numeric}) {
        QPushButton* b = segment(mode);
        const bool selected = mode == value_;
        b->setChecked(selected);
        b->setEnabled(enabled);
        const QString radius = mode == TimelineCoordinateMode::timestamp
                                   ? QStringLiteral("border-top-left-radius: 16px; border-bottom-left-radius: 16px;")
                                   : QStringLiteral("border-top-right-radius: 16px; border-bottom-right-radius: 16px;");
        const QColor background = selected ? (enabled ? primary : faded(primary, 0.38)) : QColor(Qt::transparent);
        const QColor foreground = selected
                                      ? selectedForeground(primary)
                                      : (enabled ? TessarineColors::inkBlack : faded(TessarineColors::inkBlack, 0.4));
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 16px; border: 1px solid rgba(0,0,0,40); %1"
                                        " background: %2; color: %3; font-weight: 600; }")
                             .arg(radius, css(background), css(foreground)));
    }
}

TimelineTextField::TimelineTextField(const QString& label, const QString& hint, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), message_(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label, this);
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600;")
                               .arg(css(faded(TessarineColors::inkBlack, 0.6))));
    edit_->setPlaceholderText(hint);
    edit_->setAccessibleName(label);
    edit_->setStyleSheet(
        QStringLiteral("QLineEdit { padding: 8px 10px; border-radius: 10px; border: 1px solid rgba(0,0,0,30);"
                       " background: white; color: %1; }")
            .arg(css(TessarineColors::inkBlack)));
    message_->setStyleSheet(QStringLiteral("color: #B00020; font-size: 12px;"));
    message_->setWordWrap(true);
    // A hidden widget takes no room in the layout, so the field is only as tall as its caption and
    // edit until a message is set.
    message_->hide();
    column->addWidget(caption);
    column->addWidget(edit_);
    column->addWidget(message_);
}

QString TimelineTextField::text() const { return edit_->text(); }
void TimelineTextField::setText(const QString& text) { edit_->setText(text); }

// No value clears and hides the line. A present but empty string leaves a blank line visible, so
// the two are not interchangeable.
void TimelineTextField::setMessage(const std::optional<QString>& message) {
    message_->setText(message.value_or(QString()));
    message_->setVisible(message.has_value());
}

QString TimelineTextField::message() const {
    // isVisible() is false while the window around the field is not shown, so the text is tested
    // too and a message set early is still returned.
    return message_->isVisible() || !message_->text().isEmpty() ? message_->text() : QString();
}

namespace {

// The studio's dialog frame around a picker, with Cancel and OK; true when OK closed it.
QCoro::Task<bool> showPicker(QWidget* context, const QString& title, QWidget* picker, const QString& name) {
    // Shared with the buttons, which may outlive this call until the dialog is deleted.
    struct State {
        // Turns null by itself when the dialog is deleted, so a late click finds nothing to close
        // instead of a dangling pointer.
        QPointer<TessarineDialog> dialog;
        bool accepted = false;
    };
    // Made before the dialog, because the dialog's constructor needs the finished buttons and
    // their handlers need somewhere to find the dialog later.
    const auto state = std::make_shared<State>();
    auto* cancel = TessarineDialog::actionButton(
        QStringLiteral("Cancel"),
        [state] {
            if (state->dialog) state->dialog->closeWith(std::nullopt);
        },
        false);
    auto* ok = TessarineDialog::actionButton(QStringLiteral("OK"), [state] {
        // Set before closing, so the flag is already true whenever the waiting coroutine resumes.
        state->accepted = true;
        if (state->dialog) state->dialog->closeWith(1);
    });
    ok->setObjectName(QStringLiteral("primaryButton"));
    auto* dialog = new TessarineDialog(title, picker, QList<QWidget*>{cancel, TessarineDialog::actionGap(), ok}, 380);
    dialog->setObjectName(name);
    state->dialog = dialog;
    const auto result = co_await showTessarineDialog(context, dialog);
    // A close that did not go through the OK button leaves accepted false, whatever result it
    // carries.
    co_return state->accepted&& result.has_value();
}

// The calendar in the theme: the primary colour for the month bar and the chosen day.
void applyCalendarTheme(QCalendarWidget* calendar) {
    const QColor primary = currentTheme().colorScheme.primary;
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The month bar is reached by the object name Qt gives it inside QCalendarWidget.
    calendar->setStyleSheet(
        QStringLiteral(
            "QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; border-radius: 8px; }"
            "QCalendarWidget QToolButton { color: white; font-weight: 600; background: transparent; padding: 4px 8px; }"
            "QCalendarWidget QSpinBox { color: %2; }"
            "QCalendarWidget QAbstractItemView { color: %2; background: white; selection-background-color: %1;"
            " selection-color: white; outline: none; }"
            "QCalendarWidget QAbstractItemView:disabled { color: %3; }")
            .arg(css(primary), css(TessarineColors::inkBlack), css(faded(TessarineColors::inkBlack, 0.3))));
    // Qt paints weekend days red by default; an explicit format brings them back to the ordinary
    // text colour.
    QTextCharFormat weekend;
    weekend.setForeground(TessarineColors::inkBlack);
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
}

}  // namespace

QCoro::Task<std::optional<QDate>> pickTimelineDate(QWidget* context, DateTime initial, DateTime first, DateTime last) {
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("timelineCalendar"));
    applyCalendarTheme(calendar);
    const auto f0 = timelineLocalFields(first), f1 = timelineLocalFields(last), fi = timelineLocalFields(initial);
    calendar->setDateRange(timelineQDateFor(f0.year, f0.month, f0.day), timelineQDateFor(f1.year, f1.month, f1.day));
    calendar->setSelectedDate(timelineQDateFor(fi.year, fi.month, fi.day));
    // Kept as it changes: the dialog, and the calendar with it, is deleted when it closes.
    const auto chosen = std::make_shared<QDate>(calendar->selectedDate());
    // The signal does not fire for a day left as it was, so the copy starts from the calendar's
    // own selection and OK pressed at once returns that day.
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar,
                     [chosen, calendar] { *chosen = calendar->selectedDate(); });
    const bool accepted =
        co_await showPicker(context, QStringLiteral("Choose a date"), calendar, QStringLiteral("timelineDatePicker"));
    if (!accepted || !chosen->isValid()) co_return std::nullopt;
    co_return *chosen;
}

QCoro::Task<std::optional<QTime>> pickTimelineTime(QWidget* context, DateTime initial) {
    auto* edit = new QTimeEdit;
    edit->setObjectName(QStringLiteral("timelineTimeEdit"));
    const auto f = timelineLocalFields(initial);
    // Built from hours and minutes alone, so the seconds are zero: an initial 09:15:42 left
    // untouched comes back as 09:15:00.
    edit->setTime(QTime(f.hour, f.minute));
    edit->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
    edit->setStyleSheet(QStringLiteral("QTimeEdit { padding: 8px 12px; border-radius: 12px; border: 1px solid %1;"
                                       " font-size: 16px; color: %2; background: rgba(255,255,255,204); }"
                                       "QTimeEdit:focus { border: 2px solid %3; }")
                            .arg(css(faded(TessarineColors::inkBlack, 0.12)), css(TessarineColors::inkBlack),
                                 css(currentTheme().colorScheme.primary)));
    // Same arrangement as in pickTimelineDate: the editor goes away with its dialog, while this
    // copy lives on in the coroutine.
    const auto chosen = std::make_shared<QTime>(edit->time());
    QObject::connect(edit, &QTimeEdit::timeChanged, edit, [chosen](QTime t) { *chosen = t; });
    const bool accepted =
        co_await showPicker(context, QStringLiteral("Choose a time"), edit, QStringLiteral("timelineTimePicker"));
    if (!accepted || !chosen->isValid()) co_return std::nullopt;
    co_return *chosen;
}

}  // namespace tessarine_studio
