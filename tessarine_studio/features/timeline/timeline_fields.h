#pragma once

// Small shared pieces of the timeline dialogs: read-only date and time fields that open a picker
// when clicked, the Timestamp / Numeric switch, the pickers themselves, and a labelled text
// field with its message line.

#include "features/timeline/timeline_coordinate.h"

#include "protocol/record_enums.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessarine_studio {

// A label above a clickable box with an icon and the value's text.
class TimelinePickerField : public QWidget {
    Q_OBJECT
public:
    enum class Kind { date, time };
    TimelinePickerField(Kind kind, const QString& label, QWidget* parent = nullptr);
    // The date in the caller's format, or (time fields) hours and minutes as the locale writes them.
    void setValue(const DateTime& value, const std::function<QString(const DateTime&)>& format = {});
    QString text() const;
    QPushButton* box() const { return box_; }
    QLabel* label() const { return label_; }
Q_SIGNALS:
    void tapped();

private:
    Kind kind_;
    QLabel* label_;
    QPushButton* box_;
};

// The two-segment mode switch: "Timestamp" then "Numeric". It does not change its own selection;
// the owner sets the new value. Without a change handler both segments are disabled.
class TimelineCoordinateModeSelector : public QWidget {
    Q_OBJECT
public:
    explicit TimelineCoordinateModeSelector(QWidget* parent = nullptr);
    void setValue(tessarine_client::TimelineCoordinateMode mode);
    tessarine_client::TimelineCoordinateMode value() const { return value_; }
    void setOnChanged(std::function<void(tessarine_client::TimelineCoordinateMode)> onChanged);
    QPushButton* segment(tessarine_client::TimelineCoordinateMode mode) const;
    // The selected segment's text colour: inkBlack on a light primary colour, else white.
    static QColor selectedForeground(const QColor& primary);

private:
    void restyle();
    tessarine_client::TimelineCoordinateMode value_ = tessarine_client::TimelineCoordinateMode::timestamp;
    std::function<void(tessarine_client::TimelineCoordinateMode)> onChanged_;
    QPushButton* timestamp_;
    QPushButton* numeric_;
};

// A labelled one-line field with the message line under it.
class TimelineTextField : public QWidget {
    Q_OBJECT
public:
    TimelineTextField(const QString& label, const QString& hint, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);
    void setMessage(const std::optional<QString>& message);
    QString message() const;

private:
    QLineEdit* edit_;
    QLabel* message_;
};

// The platform pickers, opened over the context; nothing when cancelled. The date picker offers
// the days from `first` to `last` (local time).
QCoro::Task<std::optional<QDate>> pickTimelineDate(QWidget* context, DateTime initial, DateTime first, DateTime last);
QCoro::Task<std::optional<QTime>> pickTimelineTime(QWidget* context, DateTime initial);

}  // namespace tessarine_studio
