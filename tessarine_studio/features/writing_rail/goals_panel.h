#pragma once

// Goals & Insights: today's words against the daily goal, the manuscript against its target, a
// deadline for the current project with the pace it needs, a writing sprint, and the chapter's
// figures.

#include "features/writing_rail/goals_model.h"
#include "features/writing_rail/rail_panel.h"

#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace tessarine_studio {

class WidgetBinding;

class DeadlineCard final : public QWidget {
    Q_OBJECT
public:
    DeadlineCard(const RailPanelContext& context, QWidget* parent = nullptr);
    // "global" without a current project.
    QString scope() const;
    const std::optional<QDate>& date() const { return date_; }
    const std::optional<qint64>& target() const { return target_; }
    QString headlineText() const;
    QString detailText() const;
    QCoro::Task<void> edit();
    QCoro::Task<void> clear();

private:
    void load();
    void render();

    RailPanelContext context_;
    std::optional<QDate> date_;
    std::optional<qint64> target_;
    bool loaded_ = false;
    QString loadedScope_;
    QVBoxLayout* body_;
    QLabel* headline_ = nullptr;
    QLabel* detail_ = nullptr;
    WidgetBinding* binding_ = nullptr;
};

class SprintCard final : public QWidget {
    Q_OBJECT
public:
    SprintCard(const RailPanelContext& context, QWidget* parent = nullptr);
    ~SprintCard() override;
    const SprintModel& model() const { return model_; }
    QString clockText() const;
    QString resultText() const;
    void chooseLength(int minutes);
    void start();
    void stop();
    // One second of the timer.
    void tick();
    // A scene was saved: while a sprint runs, the project's count is read again so the words
    // saved during it are counted.
    void sceneSaved();

private:
    qint64 written() const;
    void render();

    RailPanelContext context_;
    SprintModel model_;
    QTimer* timer_;
    QVBoxLayout* body_;
    QMetaObject::Connection saves_;
};

class GoalsPanel final : public RailPanel {
    Q_OBJECT
public:
    GoalsPanel(const RailPanelContext& context, QWidget* parent = nullptr);
    void setScene(const std::optional<tessarine_client::UuidValue>& sceneId,
                  const std::optional<RailChapter>& chapter) override;
    DeadlineCard* deadlineCard() const { return deadline_; }
    SprintCard* sprintCard() const { return sprint_; }

private:
    void renderChapter();

    RailPanelContext context_;
    QVBoxLayout* statsBody_;
    QVBoxLayout* chapterBody_;
    DeadlineCard* deadline_;
    SprintCard* sprint_;
    WidgetBinding* binding_;
};

}  // namespace tessarine_studio
