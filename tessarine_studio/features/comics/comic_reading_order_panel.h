#pragma once

// The comic studio's "Order" panel: a page's panels and elements in reading order, reordered by
// dragging a row. It keeps nothing of its own: a drop hands the owner a new page data with the
// wanted reading orders, and the owner rebuilds the panel from the updated page.

#include "features/comics/comic_layout.h"
#include "features/comics/comic_reading_order.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QListView;
class QStandardItemModel;

namespace tessarine_studio {

class ComicOrderListView;

class ComicReadingOrderPanel : public QWidget {
public:
    using ChangeCallback = std::function<void(const ComicPageData&)>;

    ComicReadingOrderPanel(ComicPageData page, ChangeCallback onChanged, QWidget* parent = nullptr);

    // Rebuilds the lists from the page.
    void setPage(ComicPageData page);

    QListView* panelList() const;
    QListView* elementList() const;

    // The data role that holds a row's key ("comic-order-panel-<id>", "comic-order-element-<id>").
    static constexpr int kKeyRole = Qt::UserRole + 1;
    static constexpr int kSubtitleRole = Qt::UserRole + 2;

private:
    void rebuild();

    ComicPageData page_;
    ChangeCallback onChanged_;
    // The rows shown: the lists are filled again only when they change.
    std::optional<std::pair<std::vector<ComicReadingOrderRow>, std::vector<ComicReadingOrderRow>>> shown_;
    QStandardItemModel* panelModel_ = nullptr;
    QStandardItemModel* elementModel_ = nullptr;
    ComicOrderListView* panelView_ = nullptr;
    ComicOrderListView* elementView_ = nullptr;
    QLabel* noPanels_ = nullptr;
    QLabel* noElements_ = nullptr;
};

}  // namespace tessarine_studio
