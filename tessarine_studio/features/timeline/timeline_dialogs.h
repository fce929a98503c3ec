#pragma once

// The four timeline dialogs. Each writes nothing: it closes with a result its opener applies.
// Each has a form widget (what tests drive) and a show() that frames it in TessarineDialog.

#include "features/timeline/timeline_coordinate.h"
#include "features/timeline/timeline_fields.h"

#include "core/state/provider_container.h"

#include "protocol/definitions/timeline_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QVBoxLayout;

namespace tessarine_studio {

// The new-timeline and settings result: only the chosen mode's fields are set.
struct TimelineRangeResult {
    QString name;
    tessarine_client::TimelineCoordinateMode coordinateMode = tessarine_client::TimelineCoordinateMode::timestamp;
    std::optional<DateTime> startTimestamp;  // UTC
    std::optional<DateTime> endTimestamp;    // UTC
    std::optional<double> startValue;
    std::optional<double> endValue;
    std::optional<QString> valuePrefix;  // as typed; none when empty
    std::optional<QString> valueSuffix;
};
using NewTimelineResult = TimelineRangeResult;
using TimelineSettingsResult = TimelineRangeResult;

// Name, mode and range, shared by the new-timeline and the settings dialogs.
class TimelineRangeForm : public QWidget {
    Q_OBJECT
public:
    struct Initial {
        QString name;
        tessarine_client::TimelineCoordinateMode mode = tessarine_client::TimelineCoordinateMode::timestamp;
        DateTime start;  // local
        DateTime end;    // local
        QString startText = QStringLiteral("0");
        QString endText = QStringLiteral("100");
        QString prefix;
        QString suffix;
        bool modeLocked = false;
    };
    explicit TimelineRangeForm(const Initial& initial, QWidget* parent = nullptr);

    TimelineTextField* nameField() const { return name_; }
    TimelineCoordinateModeSelector* modeSelector() const { return selector_; }
    QLabel* lockNote() const { return lockNote_; }
    TimelineTextField* startValueField() const { return startValue_; }
    TimelineTextField* endValueField() const { return endValue_; }
    TimelineTextField* prefixField() const { return prefix_; }
    TimelineTextField* suffixField() const { return suffix_; }
    TimelinePickerField* dateField(bool start) const { return start ? startDate_ : endDate_; }
    TimelinePickerField* timeField(bool start) const { return start ? startTime_ : endTime_; }
    QVBoxLayout* column() const { return column_; }

    tessarine_client::TimelineCoordinateMode mode() const { return mode_; }
    void setMode(tessarine_client::TimelineCoordinateMode mode);
    const DateTime& start() const { return start_; }
    const DateTime& end() const { return end_; }
    // A picked date keeps the old time of day, a picked time the old date (seconds zero). A new
    // start past the end drags the end along; an end before the start is dropped.
    void applyPickedDate(bool start, const QDate& date);
    void applyPickedTime(bool start, const QTime& time);

    // Validates (messages under the fields); the result, or none. `snack` gets the message of a
    // reversed date range.
    std::optional<TimelineRangeResult> submit(QString* snack);

private:
    void applyPicked(bool start, const DateTime& value);
    void refreshPickers();
    QCoro::Task<void> pickDate(bool start);
    QCoro::Task<void> pickTime(bool start);

    tessarine_client::TimelineCoordinateMode mode_;
    DateTime start_;
    DateTime end_;
    QVBoxLayout* column_;
    TimelineTextField* name_;
    TimelineCoordinateModeSelector* selector_;
    QLabel* lockNote_ = nullptr;
    QWidget* timestampPanel_;
    QWidget* numericPanel_;
    TimelinePickerField* startDate_;
    TimelinePickerField* endDate_;
    TimelinePickerField* startTime_;
    TimelinePickerField* endTime_;
    TimelineTextField* startValue_;
    TimelineTextField* endValue_;
    TimelineTextField* prefix_;
    TimelineTextField* suffix_;
};

class NewTimelineDialog {
public:
    static TimelineRangeForm::Initial initialValues();
    static QCoro::Task<std::optional<NewTimelineResult>> show(QWidget* context);
};

class EditTimelineSettingsDialog {
public:
    static TimelineRangeForm::Initial initialValues(const tessarine_client::Timeline& timeline);
    // The "Main" row switch writes the device preference at once, whatever closes the dialog.
    static QCoro::Task<std::optional<TimelineSettingsResult>> show(QWidget* context, ProviderContainer& container,
                                                                   tessarine_client::Timeline timeline);
    static QCheckBox* addMainRowSwitch(TimelineRangeForm* form, ProviderContainer& container);
};

// ---- event dialog ----

struct EditTimelineEventResult {
    tessarine_client::TimelineEvent event;
    std::vector<tessarine_client::UuidValue> sceneIds;
    std::vector<tessarine_client::UuidValue> worldNodeIds;
};

struct TimelineEventDialogInput {
    tessarine_client::TimelineCoordinateMode mode = tessarine_client::TimelineCoordinateMode::timestamp;
    std::vector<tessarine_client::TimelineLane> lanes;
    std::optional<DateTime> timelineStart;
    std::optional<DateTime> timelineEnd;
    std::optional<double> timelineStartValue;
    std::optional<double> timelineEndValue;
    tessarine_client::UuidValue projectId;
    tessarine_client::UuidValue timelineId;
    std::optional<tessarine_client::TimelineEvent> event;
    std::optional<DateTime> prefillDate;
    std::optional<double> prefillValue;
    std::optional<tessarine_client::UuidValue> prefillLaneId;
};

// A searchable list of check rows over records picked by id.
class TimelineLinkPicker : public QWidget {
    Q_OBJECT
public:
    TimelineLinkPicker(const QString& heading, const QString& hint, QWidget* parent = nullptr);
    void setItems(std::vector<std::pair<tessarine_client::UuidValue, QString>> items);
    void setLoading();
    void setError(const QString& message);
    void setQuery(const QString& query);
    std::vector<tessarine_client::UuidValue>& selected() { return selected_; }
    std::vector<QString> shownTitles() const;
    bool showsNoMatches() const;
    void toggle(const tessarine_client::UuidValue& id, bool on);

private:
    void rebuildRows();
    QLineEdit* search_;
    QWidget* rows_;
    QLabel* status_;
    QString query_;
    std::vector<std::pair<tessarine_client::UuidValue, QString>> items_;
    std::vector<tessarine_client::UuidValue> selected_;
};

class TimelineEventForm : public QWidget {
    Q_OBJECT
public:
    TimelineEventForm(ProviderContainer& container, TimelineEventDialogInput input, QWidget* parent = nullptr);
    ~TimelineEventForm() override;

    TimelineTextField* titleField() const { return title_; }
    QTextEdit* descriptionEdit() const { return description_; }
    QComboBox* laneBox() const { return lane_; }
    QCheckBox* endSwitch() const { return hasEndBox_; }
    TimelineTextField* startValueField() const { return startValue_; }
    TimelineTextField* endValueField() const { return endValue_; }
    QLabel* timestampError() const { return timestampError_; }
    TimelineLinkPicker* scenePicker() const { return scenes_; }
    TimelineLinkPicker* worldNodePicker() const { return nodes_; }
    const DateTime& startTimestamp() const { return start_; }
    const std::optional<DateTime>& endTimestamp() const { return end_; }
    bool hasEnd() const { return hasEnd_; }
    bool isNew() const { return !input_.event.has_value(); }

    void toggleEnd(bool on);
    // Replaces the start, or the end when `end` and the end is set (an unset end starts from
    // the start); clears the timestamp message.
    void applyPickedDate(bool end, const QDate& date);
    void applyPickedTime(bool end, const QTime& time);
    std::optional<EditTimelineEventResult> submit();

private:
    bool isTimestamp() const { return input_.mode == tessarine_client::TimelineCoordinateMode::timestamp; }
    void refreshTimes();
    QCoro::Task<void> pick(bool end, bool date);

    ProviderContainer& container_;
    TimelineEventDialogInput input_;
    DateTime start_;
    std::optional<DateTime> end_;
    bool hasEnd_ = false;
    TimelineTextField* title_;
    QTextEdit* description_;
    QComboBox* lane_;
    QCheckBox* hasEndBox_;
    QWidget* endTimes_ = nullptr;
    QPushButton* startDateButton_ = nullptr;
    QPushButton* startTimeButton_ = nullptr;
    QPushButton* endDateButton_ = nullptr;
    QPushButton* endTimeButton_ = nullptr;
    QLabel* timestampError_;
    TimelineTextField* startValue_ = nullptr;
    TimelineTextField* endValue_ = nullptr;
    TimelineLinkPicker* scenes_;
    TimelineLinkPicker* nodes_;
    std::vector<ProviderSubscription> subscriptions_;
};

class EditTimelineEventDialog {
public:
    static QCoro::Task<std::optional<EditTimelineEventResult>> show(QWidget* context, ProviderContainer& container,
                                                                    TimelineEventDialogInput input);
};

// ---- lane dialog ----

struct TimelineLaneResult {
    QString name;
    QString color;
};

class TimelineLaneForm : public QWidget {
    Q_OBJECT
public:
    TimelineLaneForm(const QString& name, const std::optional<QString>& color, QWidget* parent = nullptr);
    TimelineTextField* nameField() const { return name_; }
    const QString& color() const { return color_; }
    // The palette index marked as chosen, or -1 for a colour outside the palette.
    int selectedSwatch() const;
    void chooseSwatch(int index);
    std::optional<TimelineLaneResult> submit();
    std::function<void()> onSubmitted;  // Return in the name field

private:
    void restyle();
    TimelineTextField* name_;
    QString color_;
    std::vector<QPushButton*> swatches_;
};

class EditTimelineLaneDialog {
public:
    static QCoro::Task<std::optional<TimelineLaneResult>> show(QWidget* context, QString name = {},
                                                               std::optional<QString> color = {}, bool isNew = true);
};

}  // namespace tessarine_studio
