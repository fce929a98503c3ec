#pragma once

// The quests section: the author's level and points, and three tabs: the quest board (level card,
// then the daily, weekly and monthly quests), the leaderboard of public profiles and the history
// of completed quests. It only reads; "Refresh" reads all three again.

#include <QWidget>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tessarine_studio {

class ProviderContainer;
class WidgetBinding;

class QuestsSection : public QWidget {
public:
    enum class Tab { quests, leaderboard, history };

    QuestsSection(ProviderContainer& container, QWidget* parent = nullptr);
    void select(Tab tab);
    Tab selected() const { return selected_; }
    QPushButton* tabButton(Tab tab) const;
    // The visible texts of the selected tab (tests).
    QStringList texts() const;

private:
    ProviderContainer& container_;
    QStackedWidget* pages_;
    QPushButton* tabs_[3];
    Tab selected_ = Tab::quests;
    QVBoxLayout* pills_;
    WidgetBinding* bindings_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace tessarine_studio
