#pragma once

// The dashboard: a greeting, the writing heat map, the library's figures, the quests, the tasks
// in progress and due today, the community's figures (and, for moderators, the review queues)
// and the recent activity. It changes no record; its only actions open other sections.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tessarine_studio {

class ConsumerRef;
class ProgressCircle;
class ProviderContainer;
class WidgetBinding;
class WritingActivityHeatmap;

// One statistic card: icon, value, label and an optional hint; with an action it reacts to a click.
class StatCard final : public QWidget {
    Q_OBJECT
public:
    StatCard(const QString& icon, const QString& label, const QString& value, const QString& hint, const QColor& accent,
             bool compact, std::function<void()> onTap, QWidget* parent = nullptr);
    const QString& label() const { return label_; }
    const QString& value() const { return value_; }
    const QString& hint() const { return hint_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString label_;
    QString value_;
    QString hint_;
    std::function<void()> onTap_;
};

class DashboardSection final : public QWidget {
    Q_OBJECT
public:
    explicit DashboardSection(ProviderContainer& container, QWidget* parent = nullptr);

    QLabel* greeting() const { return greeting_; }
    WritingActivityHeatmap* heatmap() const { return heatmap_; }
    // The cards shown now, in order.
    QList<StatCard*> cards() const;
    StatCard* card(const QString& label) const;
    QList<QLabel*> activityLines() const;
    QLabel* viewAllLink() const { return viewAll_; }
    QStringList taskTitles(const QString& cardTitle) const;
    bool isCompact() const { return compact_; }
    bool isLoading() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render(ConsumerRef& ref);
    void openModerationQueue();

    ProviderContainer& container_;
    QScrollArea* scroll_;
    QWidget* column_;
    QVBoxLayout* columnLayout_;
    QWidget* sidebar_;
    QVBoxLayout* sidebarLayout_;
    QLabel* greeting_ = nullptr;
    QLabel* viewAll_ = nullptr;
    ProgressCircle* spinner_ = nullptr;
    WritingActivityHeatmap* heatmap_;
    WidgetBinding* binding_;
    // What the last render shows, for tests and the screen's own reads.
    QList<StatCard*> cards_;
    QList<QLabel*> activityLines_;
    QMap<QString, QStringList> taskTitles_;
    bool compact_ = false;
};

}  // namespace tessarine_studio
