#pragma once

// The activity log section: the author's whole log with a search field, a filter chip per kind
// of component and a count of what is shown. A list is prepared once when it arrives (its texts
// in lower case, its counts per component), so each keystroke is one pass over it.

#include "features/dashboard/dashboard_figures.h"

#include "core/state/async_value.h"

#include "protocol/definitions/notification_and_activity_records.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVariantAnimation;

namespace tessarine_studio {

class LoadingPage;
class ProviderContainer;
class WidgetBinding;
class ConsumerRef;

using ActivityList = std::vector<tessarine_client::ActivityLog>;

// A list made ready for filtering.
class ActivityLogIndex {
public:
    ActivityLogIndex() = default;
    explicit ActivityLogIndex(const ActivityList* list);

    // The rows that pass: of the component when one is given, and holding the query (in lower
    // case) in the description or the second line; in the list's order.
    std::vector<int> apply(std::optional<tessarine_client::EventComponent> component, const QString& query) const;
    int count(tessarine_client::EventComponent component) const { return counts_[static_cast<std::size_t>(component)]; }
    int total() const { return list_ ? static_cast<int>(list_->size()) : 0; }
    const ActivityList* list() const { return list_; }

private:
    const ActivityList* list_ = nullptr;
    // Every entry's description and second line in lower case, one after another, each field
    // followed by a line break: one search runs over the whole log instead of 200,000 small ones.
    QString text_;
    // Where each field begins in `text_` (two a row), and the text's length at the end.
    std::vector<qsizetype> fieldStarts_;
    std::array<int, 14> counts_{};
};

// "MMM d, y · h:mm a" of the local time; "—" without a time.
QString activityTimeLine(const std::optional<tessarine_client::DateTime>& time);

class ActivityRowModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(const ActivityList* list, std::vector<int> rows);
    const tessarine_client::ActivityLog* at(int row) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    // Without the base's checks through two more virtual calls: the list's layout asks for every row.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const ActivityList* list_ = nullptr;
    std::vector<int> rows_;
};

class ActivityRowDelegate final : public QStyledItemDelegate {
public:
    // styles: each component's, in the type's order
    ActivityRowDelegate(std::vector<ComponentStyle> styles, QObject* parent)
        : QStyledItemDelegate(parent), styles_(std::move(styles)) {}
    static constexpr int kRowHeight = 76;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::vector<ComponentStyle> styles_;
    mutable QHash<int, QPixmap> icons_;  // by component
};

// The chips "All" and one per component, wrapping; each with its label and count.
class FilterChipBar final : public QWidget {
    Q_OBJECT
public:
    // styles: each component's, in the type's order
    explicit FilterChipBar(std::vector<ComponentStyle> styles, QWidget* parent = nullptr);
    void setCounts(int all, std::array<int, 14> counts);
    void setSelected(std::optional<tessarine_client::EventComponent> component);
    // Chip 0 is "All", chip i + 1 the i-th component.
    QRect chipRect(int chip) const;
    QString chipText(int chip) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    std::function<void(int chip)> onChip;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<QRect> layoutIn(int width) const;
    std::vector<ComponentStyle> styles_;
    int all_ = 0;
    std::array<int, 14> counts_{};
    int selected_ = 0;
    int previous_ = 0;
    double blend_ = 1;  // how far the look has moved from the previous chip to the selected one
    QVariantAnimation* animation_;
    std::vector<QRect> rects_;
};

class ActivityLogSection final : public QWidget {
    Q_OBJECT
public:
    explicit ActivityLogSection(ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    FilterChipBar* chips() const { return chips_; }
    QLabel* countLine() const { return count_; }
    QListView* list() const { return list_; }
    ActivityRowModel* rows() const { return model_; }
    QPushButton* backButton() const { return back_; }
    LoadingPage* page() const { return page_; }
    QString listMessage() const;
    const std::optional<tessarine_client::EventComponent>& filter() const { return filter_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render(ConsumerRef& ref);
    void refilter();
    void chooseChip(int chip);

    ProviderContainer& container_;
    QWidget* header_;
    QWidget* help_;
    QPushButton* back_;
    LoadingPage* page_;
    QLineEdit* search_;
    FilterChipBar* chips_;
    QLabel* count_;
    QListView* list_;
    ActivityRowModel* model_;
    QLabel* empty_;
    WidgetBinding* binding_;
    AsyncValue<ActivityList> shown_;
    ActivityLogIndex index_;
    std::optional<tessarine_client::EventComponent> filter_;
};

}  // namespace tessarine_studio
