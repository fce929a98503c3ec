#pragma once

// The picture book studio's left column: "PAGES", one card per spread with a miniature of up to
// three pages, and "Add spread". The list paints only the cards that scroll into view.

#include "features/picture_books/picture_book_canvas.h"
#include "features/picture_books/picture_book_layout.h"

#include <QWidget>

#include <functional>
#include <optional>

class QListView;
class QPushButton;

namespace tessarine_studio {

class SpreadRailModel;

// "1 page", "2 pages", "0 pages": the count a card shows (an absent page list counts 2 for a
// facing spread, else 1).
int spreadRailPageCount(const tessarine_client::PictureBookSpread& spread);
QString spreadRailCountText(int pages);

class SpreadThumbnailRail : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const tessarine_client::UuidValue& spreadId)> select;
        std::function<void()> add;
    };
    explicit SpreadThumbnailRail(Callbacks callbacks, QWidget* parent = nullptr);
    ~SpreadThumbnailRail() override;

    void setSpreads(const PictureBookSpreads& spreads, const std::optional<tessarine_client::UuidValue>& selected,
                    const PictureBookAssetIndex* assets);
    void setImageLookup(PictureBookCanvas::ImageLookup lookup);

    QListView* list() const { return list_; }
    QPushButton* addButton() const { return add_; }
    int rowCount() const;
    QString rowTitle(int row) const;
    QString rowCount(int row) const;

private:
    Callbacks callbacks_;
    QListView* list_;
    QPushButton* add_;
    SpreadRailModel* model_;
};

}  // namespace tessarine_studio
