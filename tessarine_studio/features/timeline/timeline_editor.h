#pragma once

// TimelineEditor: the screen of one timeline in a workspace tab: the name with a save indicator
// and the export, settings and delete commands, the lanes, the event cards and the interactive
// view. Every change goes through a dialog or a gesture, is saved at once through
// TimelineActions and then applied to the editor's own copy; it keeps no unsaved work.

#include "features/timeline/timeline_coordinate.h"

#include "core/state/provider_container.h"

#include "protocol/definitions/timeline_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

class TimelineView;
struct TimelineEventDialogInput;

// Saves of one timeline take turns, so the copy the server keeps last is the newest.
class TimelineSaveTurnstile : public QObject {
    Q_OBJECT
public:
    quint64 next = 0;
    quint64 serving = 0;
Q_SIGNALS:
    void advanced();
};

class TimelineEditor : public QWidget {
    Q_OBJECT
public:
    TimelineEditor(ProviderContainer& container, tessarine_client::UuidValue projectId,
                   tessarine_client::Timeline timeline, std::function<void()> onDeleted, QString tabId,
                   QWidget* parent = nullptr);
    ~TimelineEditor() override;

    // The tab content passes each reloaded record.
    void setTimeline(const tessarine_client::Timeline& timeline);
    const tessarine_client::Timeline& timeline() const { return timeline_; }

    // Where the export writes; by default the platform's save dialog. Tests replace it.
    using SavePathPicker = std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString suggested)>;
    static SavePathPicker& savePathPicker();

    TimelineView* view() const { return view_; }  // null while the record cannot be shown
    QLabel* saveIndicator() const { return saveIndicator_; }
    QString problemText() const;
    std::vector<QString> laneChipNames() const;
    std::vector<QString> eventCardTitles() const;
    std::vector<QString> eventCardRanges() const;

    // The commands (the buttons, chips, cards and the view call them).
    QCoro::Task<void> addEvent(std::optional<tessarine_client::UuidValue> laneId = {},
                               std::optional<DateTime> prefillDate = {}, std::optional<double> prefillValue = {});
    QCoro::Task<void> editEvent(tessarine_client::TimelineEvent event);
    QCoro::Task<void> moveEvent(tessarine_client::TimelineEvent event, TimelineCoordinate start);
    QCoro::Task<void> deleteEvent(tessarine_client::TimelineEvent event);
    QCoro::Task<void> addLane();
    QCoro::Task<void> editLane(tessarine_client::TimelineLane lane);
    QCoro::Task<void> deleteLane(tessarine_client::TimelineLane lane);
    QCoro::Task<void> editSettings();
    QCoro::Task<bool> saveTimeline();
    QCoro::Task<void> deleteTimeline();
    QCoro::Task<void> exportImage();
    // Opens the scene's tab in the workspace (kind "scene", its id and title).
    void openScene(const tessarine_client::Scene& scene);

    // The formatted range of an event card: "start – end" or "start".
    QString formatEventRange(const tessarine_client::TimelineEvent& event) const;
    // Whether two timelines carry the same settings (name, mode, range, prefix and suffix).
    static bool hasSameSettings(const tessarine_client::Timeline& a, const tessarine_client::Timeline& b);

protected:
    // moveEvent above moves a timeline event; QWidget's, for moves of the widget, stays in view.
    using QWidget::moveEvent;

private:
    void rebuild();
    void reportError(const std::exception_ptr& error, const QString& what);
    void captureThumbnail();
    QCoro::Task<void> saveSerially(std::function<tessarine_client::Timeline()> snapshot);
    // Awaits a command's write; while the screen is open then applies its outcome to the copy,
    // rebuilds and, when asked, refreshes the thumbnail. A failure shows "Error <what>: …".
    template <typename R, typename Apply>
    QCoro::Task<void> commit(QCoro::Task<R> write, QString what, bool thumbnail, Apply apply);
    // The event dialog's input for an event of the timeline (lanes, bounds, ids).
    TimelineEventDialogInput eventDialogInput(const tessarine_client::UuidValue& timelineId) const;
    QWidget* buildHeader();
    QWidget* buildLanesSection();
    QWidget* buildEventsSection();
    QWidget* buildViewSection();
    bool isNumeric() const;
    TimelineCoordinate eventStart(const tessarine_client::TimelineEvent& event) const;

    ProviderContainer& container_;
    tessarine_client::UuidValue projectId_;
    tessarine_client::Timeline timeline_;
    std::function<void()> onDeleted_;
    QString tabId_;
    bool saving_ = false;
    std::optional<QString> pendingThumbnailPath_;
    std::shared_ptr<TimelineSaveTurnstile> turnstile_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    QLabel* nameLabel_ = nullptr;
    QLabel* saveIndicator_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QWidget* sections_ = nullptr;
    QWidget* lanesSection_ = nullptr;
    QWidget* eventsSection_ = nullptr;
    QWidget* viewSection_ = nullptr;
    TimelineView* view_ = nullptr;
    QLabel* problem_ = nullptr;
};

// The widget of a timeline tab: the editor for the target timeline of the project's list, a
// loading text while the list loads, "Timeline not found" when the list does not hold it.
QWidget* makeTimelineTabContent(ProviderContainer& container, tessarine_client::UuidValue projectId,
                                tessarine_client::UuidValue timelineId, QString tabId, std::function<void()> onDeleted,
                                QWidget* parent = nullptr);

}  // namespace tessarine_studio
