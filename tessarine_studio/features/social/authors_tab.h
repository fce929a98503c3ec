/*
 * Splits the directory into a list model, a delegate that draws its rows and handles their events,
 * a view that pairs the two, a panel for one author and the tab that holds them. The delegate and
 * the panel report through std::function members, so neither needs to know the tab. Selection and
 * favourites are held as copies: the tab keeps a whole profile and a list of ids, the model an id
 * and its own list, and the panel one flag. A change therefore has to be passed to each holder for
 * the parts to agree.
 */
#pragma once

// The author directory: public authors filtered by a search text and a genre, the chosen
// author's public profile (works, biography, website and blog links) and the author's favourites,
// starred from the list, the profile and the favourites panel. Other authors' texts are shown as
// plain text, and their links open only as web addresses.

#include "features/social/author_directory_providers.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

class ConsumerRef;
class LoadingPage;
class ProviderContainer;
class WidgetBinding;

// Selection and favourites are keyed by author id rather than by row, so a list in another order
// does not by itself shift either mark to another author.
class AuthorListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setAuthors(AuthorList authors);
    void setFavorites(std::vector<tessarine_client::UuidValue> ids);
    void setSelectedId(std::optional<tessarine_client::UuidValue> id);
    const AuthorList& authors() const { return authors_; }
    const tessarine_client::AuthorProfile* at(int row) const;
    bool isFavorite(const tessarine_client::UuidValue& id) const;
    // With nothing selected this is false for every id; the left side guards the dereference.
    bool isSelected(const tessarine_client::UuidValue& id) const { return selected_ && *selected_ == id; }
    // The genres shown under a name, made once per list.
    const QString& genresAt(int row) const { return genres_[static_cast<std::size_t>(row)]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void repaintAll();
    AuthorList authors_;
    // Runs parallel to authors_: genresAt indexes it without a bounds check, so it needs one entry
    // per author, and callers must pass a row from 0 to size - 1.
    std::vector<QString> genres_;
    std::vector<tessarine_client::UuidValue> favorites_;
    std::optional<tessarine_client::UuidValue> selected_;
};

struct AuthorTileLayout {
    QRect avatar;
    QRect name;
    QRect genres;
    QRect star;
};

class AuthorTileDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Both callbacks start empty, and calling an empty std::function throws
    // std::bad_function_call.
    std::function<void(const tessarine_client::AuthorProfile&)> onSelect;
    std::function<void(const tessarine_client::UuidValue&)> onStar;
    // Depends on the rectangle alone, so AuthorListView::tileLayout can find where a tile's star
    // or name lies without painting it.
    static AuthorTileLayout layoutFor(const QRect& rect);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

class AuthorListView final : public QListView {
    Q_OBJECT
public:
    explicit AuthorListView(QWidget* parent = nullptr);
    AuthorListModel* authorModel() const { return model_; }
    AuthorTileDelegate* tileDelegate() const { return delegate_; }
    // The rectangles are in viewport coordinates, as visualRect gives them, so they shift with
    // scrolling and go stale if kept.
    AuthorTileLayout tileLayout(int row) const { return AuthorTileDelegate::layoutFor(visualRect(model_->index(row))); }

private:
    AuthorListModel* model_;
    AuthorTileDelegate* delegate_;
};

// The chosen author's public profile, loaded afresh for that author; the answer of a panel that
// has gone is dropped.
class AuthorDetailPanel final : public QWidget {
    Q_OBJECT
public:
    AuthorDetailPanel(ProviderContainer& container, tessarine_client::AuthorProfile selected, QWidget* parent = nullptr);
    const tessarine_client::UuidValue& authorId() const { return selected_.id; }
    void setFavorite(bool favorite);
    LoadingPage* page() const { return page_; }
    // star_, website_ and blogLink_ start null, so these accessors return null until the panel has
    // made the widgets.
    QToolButton* star() const { return star_; }
    QLabel* websiteLink() const { return website_; }
    QLabel* blogLink() const { return blogLink_; }
    QList<QPushButton*> buyButtons() const;
    // Carries no id, unlike the delegate's onStar; the code that sets it has to take the author
    // from authorId() or from its own state.
    std::function<void()> onStar;

private:
    QCoro::Task<void> load();
    void showProfile(const tessarine_client::AuthorProfile& profile);

    // Held by reference, so the container must outlive the panel.
    ProviderContainer& container_;
    tessarine_client::AuthorProfile selected_;
    LoadingPage* page_;
    QVBoxLayout* content_;
    QToolButton* star_ = nullptr;
    QLabel* website_ = nullptr;
    QLabel* blogLink_ = nullptr;
    bool favorite_ = false;
};

class AuthorsTab final : public QWidget {
    Q_OBJECT
public:
    explicit AuthorsTab(ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QComboBox* genreChoice() const { return genre_; }
    AuthorListView* list() const { return list_; }
    LoadingPage* listPage() const { return listPage_; }
    // Null until a panel has been made for an author, so callers have to check it.
    AuthorDetailPanel* detailPanel() const { return panel_; }
    QWidget* favoritesPanel() const { return favorites_; }
    LoadingPage* favoritesPage() const { return favoritesPage_; }
    QList<QWidget*> favoriteTiles() const;
    QToolButton* backButton() const { return back_; }
    bool isNarrow() const { return narrow_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void runSearch();
    void select(const tessarine_client::AuthorProfile& author);
    void clearSelection();
    void toggle(const tessarine_client::UuidValue& id);
    void render(ConsumerRef& ref);
    void showFavorites(const AuthorList& favorites);
    void arrange();

    ProviderContainer& container_;
    QWidget* header_;
    QWidget* narrowBar_;
    QToolButton* back_;
    QLabel* narrowName_;
    QToolButton* narrowStar_;
    QWidget* left_;
    QLineEdit* search_;
    QComboBox* genre_;
    AuthorListView* list_;
    LoadingPage* listPage_;
    QWidget* detailArea_;
    QWidget* emptyDetail_;
    AuthorDetailPanel* panel_ = nullptr;
    QWidget* favorites_;
    LoadingPage* favoritesPage_;
    QWidget* favoriteTiles_;
    QList<QWidget*> dividers_;
    WidgetBinding* binding_;
    AsyncValue<AuthorList> shownAuthors_;
    // A copy of the whole profile, not a row or a pointer into the list, so it stays valid when
    // the list it came from is replaced.
    std::optional<tessarine_client::AuthorProfile> selected_;
    std::vector<tessarine_client::UuidValue> favoriteIds_;
    bool narrow_ = false;
};

}  // namespace tessarine_studio
