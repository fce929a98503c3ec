#pragma once

// The social section's community discussions: a search bar with the chosen tag, the feed, the
// open post beside it (or in its place on a narrow window), and the dialog of a new post, which
// goes to the moderators before anyone else sees it. The tab holds only what the author chose;
// the lists and the filter the server applies are the discussion providers'.

#include "features/social/discussion_providers.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tessarine_studio {

class LoadingPage;
class PostDetailPanel;
class PostListView;
class ProviderContainer;
class WidgetBinding;

class DiscussionsTab final : public QWidget {
    Q_OBJECT
public:
    explicit DiscussionsTab(ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QPushButton* newPostButton() const { return newPost_; }
    QToolButton* clearTagButton() const { return clearTag_; }
    QLabel* chosenTagLabel() const { return tagLabel_; }
    PostListView* postList() const { return list_; }
    LoadingPage* listPage() const { return listPage_; }
    // The open post's panel; null while no post is selected.
    PostDetailPanel* detailPanel() const { return panel_; }
    QToolButton* backButton() const { return back_; }
    QWidget* header() const { return header_; }
    bool isNarrow() const { return narrow_; }
    const std::optional<tessarine_client::DiscussionPost>& selectedPost() const { return selected_; }
    const std::optional<QString>& chosenTag() const { return tag_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyFilter();
    void select(const tessarine_client::DiscussionPost& post);
    void clearSelection();
    void chooseTag(const QString& tag, bool closePost);
    void showNewPostDialog();
    void arrange();
    void showChosenTag();

    ProviderContainer& container_;
    QWidget* header_;
    QWidget* searchBar_;
    QLineEdit* search_;
    QPushButton* newPost_;
    QWidget* tagLine_;
    QLabel* tagLabel_;
    QToolButton* clearTag_;
    QWidget* leftColumn_;
    QWidget* divider_;
    QWidget* narrowBar_;
    QToolButton* back_;
    QLabel* narrowTitle_;
    QWidget* detailArea_;
    QWidget* emptyDetail_;
    PostListView* list_;
    LoadingPage* listPage_;
    PostDetailPanel* panel_ = nullptr;
    WidgetBinding* binding_;
    AsyncValue<DiscussionPostList> shown_;

    std::optional<tessarine_client::DiscussionPost> selected_;
    std::optional<QString> tag_;
    bool narrow_ = false;
};

// The dialog of a new post: "Submit for Review" sends it; it closes on success and shows the
// failure above its fields otherwise. Completes when it closes, in whatever way.
QCoro::Task<void> showNewPostDialog(QWidget* context, ProviderContainer& container,
                                    tessarine_client::UuidValue authorId);

}  // namespace tessarine_studio
