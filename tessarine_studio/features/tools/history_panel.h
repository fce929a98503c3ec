#pragma once

// The generators' history: a panel with its header (Configure on a narrow window, the title,
// Close), a spinner while it loads, "No history yet", or the list of its tiles. The tiles light
// up under the pointer and show their actions then (always on a narrow window). The cover art
// tile shows a thumbnail of its picture, decoded on a worker thread, once, to the tile's size.

#include "features/tools/cover_art_model.h"

#include <QFrame>
#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;
class QStackedLayout;
class QScrollArea;
class QThreadPool;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;

namespace tessarine_studio::tools {

class MessageView;

// A tile that lights up under the pointer and shows its actions then.
class HoverTile : public QFrame {
    Q_OBJECT
public:
    HoverTile(QColor accent, QWidget* parent);
    bool isHovered() const { return hovered_; }
    // Also while `pinned` (a saved result), and always on a narrow window.
    void setAlwaysShowActions(bool always);
    void setPinned(bool pinned);

protected:
    // The buttons that show only while the tile is lit.
    void addAction(QAbstractButton* button);
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QColor accent_;

private:
    void refreshActions();
    void animateTo(double value);

    QList<QAbstractButton*> actions_;
    bool hovered_ = false;
    bool always_ = false;
    bool pinned_ = false;
    double hover_ = 0;
    QVariantAnimation* animation_;
};

// The entries of a history as loaded, shared: their pictures are large, and the tiles and the
// workers read them without a copy.
using CoverHistoryList = std::shared_ptr<const std::vector<cover_art::CoverArtGeneratorHistory>>;

// Decoded thumbnails by entry id; a picture that cannot be read stays empty.
class CoverThumbnails final : public QObject {
    Q_OBJECT
public:
    explicit CoverThumbnails(QObject* parent = nullptr);
    ~CoverThumbnails() override;
    // The thumbnail when it is ready; else starts decoding it (once) and answers a null pixmap.
    QPixmap thumbnail(const CoverHistoryList& list, std::size_t index, QSize tile);
    int pending() const { return pending_; }

Q_SIGNALS:
    void ready(const QString& id);

private:
    QHash<QString, QPixmap> done_;
    QHash<QString, bool> started_;
    int pending_ = 0;
    // Workers of their own, below the UI thread: decoding a long history must not starve it.
    std::unique_ptr<QThreadPool> workers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Painted rather than made of labels: a history holds dozens of tiles, and each child widget
// would cost a polish and a layout when the list shows.
class CoverHistoryTile final : public HoverTile {
    Q_OBJECT
public:
    static constexpr int kThumbnailWidth = 80;

    CoverHistoryTile(CoverHistoryList list, std::size_t index, QColor accent, CoverThumbnails& thumbnails,
                     std::function<void()> restore, std::function<void()> remove, QWidget* parent);
    const QString& entryId() const { return id_; }
    QToolButton* restoreButton() const { return restore_; }
    QToolButton* deleteButton() const { return delete_; }
    bool isBackCover() const { return back_; }
    QSize thumbnailSize() const { return tile_; }
    bool hasThumbnail() const { return !pixmap_.isNull(); }
    // The texts of its lines, in order: settings, book (when it has one), palette and format, date.
    QStringList lines() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showThumbnail();

    QString id_;
    CoverHistoryList list_;
    std::size_t index_;
    CoverThumbnails& thumbnails_;
    QSize tile_;
    QPixmap pixmap_;
    bool back_ = false;
    QString title_;
    std::optional<QString> book_;
    QString detail_;
    QString date_;
    QToolButton* restore_;
    QToolButton* delete_;
};

class HistoryPanel final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> close;
        std::function<void()> configure;
    };
    using TileMaker = std::function<HoverTile*(std::size_t index, QWidget* parent)>;

    HistoryPanel(QColor accent, Actions actions, QWidget* parent);

    // The list is built again only when the entries (by id) changed: the tiles that fill the
    // view at once, the rest over the next turns of the event loop, a few at a time.
    void setEntries(const QStringList& ids, const TileMaker& makeTile, bool loading, bool narrow);
    // The tiles built so far, in order.
    QList<HoverTile*> tiles() const;
    // Whether tiles of the entries are still to come.
    bool isBuilding() const;
    bool showsSpinner() const;
    bool showsEmpty() const;
    QAbstractButton* closeButton() const;
    QAbstractButton* configureButton() const;

private:
    void buildTiles();

    Actions actions_;
    QToolButton* configure_;
    QAbstractButton* closeWide_;
    QToolButton* closeNarrow_;
    QStackedLayout* body_;
    QWidget* spinner_;
    MessageView* empty_;
    QScrollArea* scroll_;
    QWidget* listHolder_;
    QVBoxLayout* list_;
    QStringList shownIds_;
    TileMaker makeTile_;
    qsizetype built_ = 0;
    QTimer* builder_;
    std::optional<bool> narrow_;
};

}  // namespace tessarine_studio::tools
