#pragma once

// The goals panel of the comic and picture book studios: today's words against the daily goal
// above the document's words and pages (or panels) against its targets. The gears open the daily
// goal dialog and the progress targets dialog; a failed save of the targets says so.

#include "core/providers/creative_progress.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

class ConsumerRef;
class ProviderContainer;
class WidgetBinding;

// One stat card: a title with an optional gear, a large value, a caption, a thin bar and an
// optional footer. With an empty title it shows only a spinner.
class CreativeGoalsStatCard final : public QWidget {
    Q_OBJECT
public:
    struct Figures {
        QString title;
        QString value;
        QString caption;
        double progress = 0;
        QString footer;
        std::function<void()> action;
    };
    explicit CreativeGoalsStatCard(Figures figures, QWidget* parent = nullptr);

    const Figures& figures() const { return figures_; }
    QToolButton* actionButton() const { return action_; }

private:
    Figures figures_;
    QToolButton* action_ = nullptr;
};

// The document card's figures for a snapshot; "of <n> words" against a word target.
CreativeGoalsStatCard::Figures documentGoalFigures(const tessarine_client::CreativeProgressSnapshot& snapshot,
                                                   const QString& title);
// The daily card's figures from today's goal (none without a goal record).
CreativeGoalsStatCard::Figures dailyGoalFigures(std::int64_t written, std::int64_t target);

class CreativeGoalsPanel final : public QWidget {
    Q_OBJECT
public:
    // `title`: "Comic Book" or "Storybook".
    CreativeGoalsPanel(ProviderContainer& container, CreativeProgressTarget target, QString title,
                       QWidget* parent = nullptr);

    CreativeGoalsStatCard* dailyCard() const { return daily_; }
    CreativeGoalsStatCard* documentCard() const { return document_; }

private:
    void render(ConsumerRef& ref);
    QCoro::Task<void> editDailyGoal(std::int64_t target);
    QCoro::Task<void> editTargets(tessarine_client::CreativeProgressSnapshot snapshot);

    ProviderContainer& container_;
    CreativeProgressTarget target_;
    QString title_;
    QVBoxLayout* column_;
    CreativeGoalsStatCard* daily_ = nullptr;
    CreativeGoalsStatCard* document_ = nullptr;
    WidgetBinding* binding_ = nullptr;
};

}  // namespace tessarine_studio
