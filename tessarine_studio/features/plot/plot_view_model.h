#pragma once

// What the plot editor's views show, computed from a stored plot and nothing else: the sorted
// lists, the statistics strip, the act groups of the outline, the order of the corkboard's columns
// and the beat grid's rows, the POV columns and colours, and the canvas geometry (layout, stored
// positions, insertion of new nodes, zoom steps, fit and the floating panel's place). Kept apart
// from the widgets so each rule is tested on its own and the views only paint.

#include "features/plot/structure_template.h"

#include "protocol/definitions/plot_records.h"
#include "protocol/uuid_value.h"

#include <QColor>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tessarine_studio::plot_views {

using tessarine_client::Plot;
using tessarine_client::PlotBook;
using tessarine_client::PlotChapter;
using tessarine_client::PlotPart;
using tessarine_client::PlotScene;

QString idText(const tessarine_client::UuidValue& id);
QString text(const std::optional<std::string>& value);
inline QString text(const std::string& value) { return QString::fromStdString(value); }

// The plot's lists, each sorted by sortOrder on a copy.
struct PlotLists {
    std::vector<PlotChapter> chapters;  // the plot's own chapters (outside its books)
    std::vector<PlotBook> books;
    std::vector<PlotPart> parts;

    static PlotLists of(const Plot& plot);
    // Empty for a book that is not in the plot.
    const std::vector<PlotChapter>& chaptersForBook(const tessarine_client::UuidValue& bookId) const;
    std::vector<PlotPart> partsForBook(const tessarine_client::UuidValue& bookId) const;
    std::vector<PlotPart> ungroupedParts() const;
    // The own chapters, then each book's chapters in book order.
    const std::vector<PlotChapter>& allChapters() const { return all; }
    // Neither own chapters nor books (parts alone do not count).
    bool isEmpty() const { return chapters.empty() && books.empty(); }

    std::vector<std::vector<PlotChapter>> bookChapters;  // per book, in book order
    std::vector<PlotChapter> all;
};

std::vector<PlotScene> scenesInOrder(const PlotChapter& chapter);
// The same order without copying the scenes.
std::vector<const PlotScene*> sceneOrder(const PlotChapter& chapter);
// The first scene with that id, chapters in order and scenes as stored.
std::optional<PlotScene> findScene(const std::vector<PlotChapter>& allChapters, const QString& sceneId);

// ---- statistics strip ----
// The word-count text: 999, 1.0k, 2.4k, 10.0k, 10k, 12k.
QString formatWords(std::int64_t n);
struct Statistics {
    int chapters = 0;
    int scenes = 0;
    std::int64_t targetWords = 0;
    // Each distinct status in the order first met, with its count.
    std::vector<std::pair<QString, int>> statuses;
};
Statistics statistics(const std::vector<PlotChapter>& allChapters);

// The status drop-down's choice: the status to save, or none when it is the scene's own.
std::optional<QString> statusChange(const QString& sceneStatus, const QString& chosen);

// ---- outline ----
struct ActGroup {
    QString label;
    QString description;
    std::vector<PlotChapter> chapters;
};
std::vector<ActGroup> groupIntoActs(const std::vector<PlotChapter>& chapters, StructureTemplate structure);

// One section of a scope: a part with its act groups, or an act of the chapters without a part.
struct ScopeSection {
    std::optional<PlotPart> part;  // set for a part section
    int chapterCount = 0;          // a part's chapters
    std::vector<ActGroup> acts;    // a part's groups; exactly one for an act section
};
// Chapters whose part is not among the scope's parts (deleted, or of another book) count as
// chapters without a part, so that none goes missing.
std::vector<ScopeSection> outlineScopeSections(const std::vector<PlotChapter>& chapters,
                                               const std::vector<PlotPart>& parts, StructureTemplate structure);

// ---- corkboard and beat grid ----
// One entry of a scope's column (or row) order: a part's divider, or a chapter.
// The chapter points into the list given to scopeEntries.
struct ScopeEntry {
    std::optional<PlotPart> part;
    const PlotChapter* chapter = nullptr;
};
// Per part its divider and chapters, then the chapters without a part (including those whose
// part is not in the scope).
std::vector<ScopeEntry> scopeEntries(const std::vector<PlotChapter>& chapters, const std::vector<PlotPart>& parts);

struct BoardEntry {
    enum class Kind { book, part, chapter, addChapter };
    Kind kind = Kind::chapter;
    const PlotBook* book = nullptr;  // into the lists
    std::optional<PlotPart> part;
    const PlotChapter* chapter = nullptr;  // into the lists
};
// Books (divider, then their scope), the plot level's scope, then the "New chapter" tile. The
// entries point into the lists, which must outlive them.
std::vector<BoardEntry> corkboardEntries(const PlotLists& lists);
// The beat grid's rows after its header: the same order without the tile.
std::vector<BoardEntry> beatGridRows(const PlotLists& lists);

// The distinct POV texts in the order first met (compared exactly).
QStringList povColumns(const std::vector<PlotChapter>& allChapters);
// FNV-1a over the UTF-16 code units: the same in every run.
std::uint32_t stableHash(const QString& value);
QColor povColor(const QString& name, const QColor& accent);

// ---- canvas ----
inline constexpr double kChapterWidth = 320, kChapterHeight = 180, kSceneWidth = 260, kSceneHeight = 140;
inline constexpr double kBoardWidth = 6000, kBoardHeight = 4000, kGrid = 48;
inline constexpr double kMinScale = 0.1, kMaxScale = 2.5, kMaxFitScale = 1.5;
inline constexpr double kPanelWidth = 306, kPanelMaxHeight = 460, kPanelMargin = 8;

// Node id to card top-left, in insertion order (that is the stored order).
class PositionMap {
public:
    bool contains(const QString& id) const { return index_.contains(id); }
    std::optional<QPointF> at(const QString& id) const;
    void set(const QString& id, const QPointF& point);
    bool empty() const { return order_.empty(); }
    int size() const { return int(order_.size()); }
    const std::vector<std::pair<QString, QPointF>>& entries() const { return order_; }
    void clear() {
        order_.clear();
        index_.clear();
    }

private:
    std::vector<std::pair<QString, QPointF>> order_;
    QHash<QString, int> index_;
};

struct CanvasLayout {
    PositionMap positions;
    QSet<QString> placed;
};
// Chapters from (80, 80) every 440; scenes at x + 12 from y 304 every 172.
CanvasLayout layoutAll(const std::vector<PlotChapter>& allChapters);
// Places what has no position yet beside what has; existing positions stay.
void insertNewNodes(const std::vector<PlotChapter>& allChapters, CanvasLayout& layout);
// Applies a stored text to placed ids; false when it stopped at something unreadable (what was
// applied before stays).
bool applyStoredPositions(const QString& stored, CanvasLayout& layout);
// {"<id>": [x, y], …} with a fraction part on every number, in map order.
QString storedPositions(const PositionMap& positions);
QString positionsKey(const QString& plotId);

// One drag update: the card moves by the screen delta divided by the scale.
QPointF dragged(const std::optional<QPointF>& position, const QPointF& screenDelta, double scale);

struct ViewTransform {
    double scale = 1;
    QPointF translation;
    bool operator==(const ViewTransform&) const = default;
};
// A zoom button: ×1.25 or ×0.8 clamped to 0.1…2.5, about the viewport's top-left corner.
ViewTransform zoomStep(const ViewTransform& current, bool zoomIn);
// Every position as a 320 × 180 card, centred with 40 free on the limiting axis; none when
// there is nothing to fit or the viewport has no size.
std::optional<ViewTransform> fitToScreen(const PositionMap& positions, const QSizeF& viewport);
// The floating panel's rectangle in the viewport beside a scene card; none without a position.
// In a viewport too small for the whole panel it is pinned 8 from the edges and shortened (it
// scrolls inside).
std::optional<QRectF> overlayPlacement(const std::optional<QPointF>& scenePosition, const ViewTransform& transform,
                                       const QSizeF& viewport);

}  // namespace tessarine_studio::plot_views
