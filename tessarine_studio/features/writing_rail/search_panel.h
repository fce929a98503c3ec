#pragma once

// Search Manuscript: finds text in every scene of the current project (every book and draft),
// lists each occurrence with its chapter, scene and surrounding words, and moves the editor's
// selection to the one the author picks. The scene texts are loaded once when the panel opens.

#include "features/writing_rail/manuscript_search.h"
#include "features/writing_rail/rail_panel.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QStackedWidget;
class QToolButton;

namespace tessarine_studio {

class SceneTextLoader;
class SearchResultsModel;

class SearchPanel final : public RailPanel {
    Q_OBJECT
public:
    SearchPanel(const RailPanelContext& context, QWidget* parent = nullptr);
    ~SearchPanel() override;
    void setScene(const std::optional<tessarine_client::UuidValue>& sceneId,
                  const std::optional<RailChapter>& chapter) override;

    QLineEdit* queryField() const { return query_; }
    QToolButton* caseToggle() const { return caseToggle_; }
    bool indexed() const { return indexed_; }
    bool loading() const { return loading_; }
    const SearchMatches& matches() const { return matches_; }
    int current() const { return current_; }
    const ManuscriptSearchIndex& index() const { return index_; }
    // "1 of 12", "No results", or empty.
    QString counterText() const;
    // The text shown in place of results, empty while results show.
    QString emptyText() const;

    void runSearch();
    void jumpTo(int i);
    void next();
    void previous();

private:
    void buildIndex();
    void render();
    LiveSceneText liveText() const;

    RailPanelContext context_;
    ManuscriptSearchIndex index_;
    SearchMatches matches_;
    LiveSceneText live_;
    int current_ = 0;
    bool loading_ = false;
    bool indexed_ = false;
    bool caseSensitive_ = false;
    QLineEdit* query_;
    QToolButton* clear_;
    QToolButton* caseToggle_;
    QProgressBar* ring_;
    QLabel* counter_;
    QToolButton* prev_;
    QToolButton* next_;
    QStackedWidget* body_;
    QLabel* empty_;
    QListView* list_;
    SearchResultsModel* model_;
    QPointer<SceneTextLoader> loader_;
};

}  // namespace tessarine_studio
