#pragma once

// The strip across the top of wide windows (window dots, product mark, project selector, save or
// offline indicator, word count with the daily-goal ring, search, bell, refresh and help), and
// the simpler bar of narrow windows.

#include "shell/top_bar/top_bar_model.h"

#include <QComboBox>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QTimer;
class QToolButton;

namespace tessarine_client {
struct Project;
}

namespace tessarine_studio {

class ProviderContainer;
class ConsumerRef;
class WidgetBinding;
class SearchBar;
class RefreshButton;
class TopWindowBar;

// The bar's word count and last save; other screens push into it through topWindowBarState.
class TopWindowBarState {
public:
    using Clock = std::function<QDateTime()>;

    explicit TopWindowBarState(std::function<void()> onChange) : onChange_(std::move(onChange)) {}

    void setWordCount(qint64 count);
    void setLastSaved(const QDateTime& time);
    qint64 wordCount() const { return wordCount_; }
    const std::optional<QDateTime>& lastSaved() const { return lastSaved_; }
    // The save indicator's text at the clock's current time.
    QString saveAgeLabel() const;

    // Tests give a fake clock; the default is the local time.
    static void setClock(Clock clock);
    static QDateTime now();

private:
    qint64 wordCount_ = 0;
    std::optional<QDateTime> lastSaved_;
    std::function<void()> onChange_;
};

// The one live bar's state, reached from anywhere; none while no bar is shown.
class TopWindowBarKey {
public:
    TopWindowBarState* currentState() const;

private:
    friend class TopWindowBar;
    QPointer<TopWindowBar> bar_;
};
extern TopWindowBarKey topWindowBarState;

// The drop-down of the author's own and team projects; choosing one makes it current.
class ProjectSelector : public QComboBox {
public:
    ProjectSelector(ProviderContainer& container, QWidget* parent = nullptr);
    // The id shown, empty when none.
    QString shownProjectId() const;
    // Acts as a choice of the author (the combo's activation).
    void choose(const QString& projectId);

    void showPopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PendingFill {
        std::vector<ProjectSelectorEntry> entries;
        std::optional<QString> shown;
    };
    void render(ConsumerRef& ref);
    void fillPending();
    const tessarine_client::Project* findProject(const QString& id) const;

    ProviderContainer& container_;
    std::vector<tessarine_client::Project> ownKept_;
    std::vector<tessarine_client::Project> teamKept_;
    std::vector<tessarine_client::Project> ownShown_;
    std::vector<tessarine_client::Project> teamShown_;
    std::optional<QString> selectedId_;
    QString refreshedFor_;  // the current project the list was last fetched again for
    const void* profileIdentity_ = nullptr;
    std::any profileHold_;  // keeps the profile behind profileIdentity_ alive
    WidgetBinding* binding_ = nullptr;
    bool filling_ = false;
    bool popupOpen_ = false;
    std::optional<PendingFill> pendingFill_;
};

class TopWindowBar : public QWidget {
public:
    explicit TopWindowBar(ProviderContainer& container, QWidget* parent = nullptr);
    ~TopWindowBar() override;

    TopWindowBarState& state() { return state_; }
    // Works the save-age label out again (the 30-second timer calls it).
    void refreshSaveAge();
    QTimer* saveAgeTimer() const { return timer_; }

    QString saveLabelText() const;
    QString wordCountLabelText() const;
    bool showsOffline() const;
    bool showsCaching() const;
    QString cachingToolTip() const;
    // The ring's value; none when hidden.
    std::optional<double> dailyGoalValue() const;
    ProjectSelector* projectSelector() const { return selector_; }
    SearchBar* searchBar() const { return search_; }
    RefreshButton* refreshButton() const { return refresh_; }
    QToolButton* helpButton() const { return help_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void render(ConsumerRef& ref);
    // Tells the features that the bar is on screen (after its first shown frame) or not.
    void announceShown(bool shown);

    ProviderContainer& container_;
    TopWindowBarState state_;
    bool announcedShown_ = false;
    QTimer* timer_ = nullptr;
    WidgetBinding* binding_ = nullptr;
    ProjectSelector* selector_ = nullptr;
    QWidget* indicatorIcon_ = nullptr;
    QLabel* saveLabel_ = nullptr;
    QWidget* caching_ = nullptr;
    QLabel* wordCount_ = nullptr;
    std::optional<qint64> shownProjectWords_;
    int shownSaveReport_ = 0;
    std::optional<qint64> shownCountedWords_;
    QWidget* ring_ = nullptr;
    SearchBar* search_ = nullptr;
    RefreshButton* refresh_ = nullptr;
    QToolButton* help_ = nullptr;
    bool offline_ = false;
    std::optional<double> goalValue_;
};

// The bar of narrow windows: the drawer's menu button, the name, the bell and a menu.
class MobileTopBar : public QWidget {
public:
    MobileTopBar(ProviderContainer& container, std::function<void()> openDrawer, QWidget* parent = nullptr);
    QToolButton* menuButton() const { return menu_; }
    QToolButton* moreButton() const { return more_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ProviderContainer& container_;
    QToolButton* menu_ = nullptr;
    QToolButton* more_ = nullptr;
};

}  // namespace tessarine_studio
