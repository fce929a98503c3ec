#pragma once

// The Projects home (feature): every project of the author as a card with its books and counts,
// a search filter, "New Project", pinning with a star, and the pinned projects in a strip below.
// What the cards ask for goes through the registries; an action no feature provides shows as
// unavailable.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QGridLayout;
class QScrollArea;
class QVBoxLayout;

namespace tessarine_client {
struct Project;
class UuidValue;
}  // namespace tessarine_client

namespace tessarine_studio {

class ProviderContainer;
class ConsumerRef;
class WidgetBinding;
class ProjectCard;
struct ProjectCardActions;

// The search box: an icon, the field and a close mark while it holds text.
class ProjectSearchBox : public QWidget {
public:
    ProjectSearchBox(std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    void clearText();

private:
    QLineEdit* field_ = nullptr;
    QWidget* close_ = nullptr;
    std::function<void(const QString&)> onChanged_;
};

class ProjectsHomeScreen : public QWidget {
public:
    // Cards are built in pages as the list scrolls, so a long list opens at once.
    static constexpr int kCardsPerPage = 48;

    explicit ProjectsHomeScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ProjectsHomeScreen() override;

    void onSearchChanged(const QString& text);
    const QString& query() const { return query_; }
    ProjectSearchBox* searchBox() const { return search_; }
    // The names on the cards built so far, in order.
    QStringList cardNames() const;
    int matchingCount() const { return static_cast<int>(shown_.size()); }
    // The centred line when nothing matches; empty otherwise.
    QString noMatchLine() const;
    QStringList pinnedTitles() const;
    QString pinnedHint() const;
    // Builds the next page of cards (scrolling near the end does it).
    void loadMore();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void render(ConsumerRef& ref);
    ProjectCardActions cardActions() const;
    ProjectCard* makeCard(const tessarine_client::Project& project, const ProjectCardActions& actions);
    QCoro::Task<void> togglePin(QPointer<QWidget> card, tessarine_client::UuidValue id);
    QCoro::Task<void> confirmDelete(QPointer<QWidget> card, tessarine_client::Project project);
    void rebuildCards();
    void rebuildPinned();
    bool narrow() const;

    ProviderContainer& container_;
    WidgetBinding* binding_ = nullptr;
    QString query_;
    std::vector<tessarine_client::Project> projects_;
    std::vector<tessarine_client::Project> pinned_;
    std::vector<const tessarine_client::Project*> shown_;
    int built_ = 0;
    bool layoutNarrow_ = false;
    QScrollArea* scroll_ = nullptr;
    QWidget* header_ = nullptr;
    ProjectSearchBox* search_ = nullptr;
    QWidget* cardsHost_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* noMatch_ = nullptr;
    QWidget* pinnedBox_ = nullptr;
    QVBoxLayout* pinnedLayout_ = nullptr;
    QLabel* pinnedHintLabel_ = nullptr;
    QLabel* pinnedEmpty_ = nullptr;
    QStringList pinnedTitles_;
    std::function<void()> arrange_;
};

}  // namespace tessarine_studio
