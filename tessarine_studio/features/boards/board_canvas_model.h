#pragma once

// The board canvas's state and operations without widgets: selection, connecting, dragging with
// guides and the grid, grouping, deleting, arranging, search, zoom and pan, the marquee, taps,
// colours, the group menu and link previews. The canvas view draws from it and forwards input.
// Model changes are reported through onChanged; view-only changes through onViewChanged.

#include "features/boards/board_geometry.h"
#include "features/boards/entity_links.h"

#include <QPointF>
#include <QSet>
#include <QSizeF>

#include <functional>
#include <optional>
#include <vector>

namespace tessarine_studio {

inline constexpr double kBoardMinZoom = 0.1;
inline constexpr double kBoardMaxZoom = 5.0;
inline constexpr double kCardMinWidth = 250;
inline constexpr double kCardBorder = 1;

// The server's preview of a web page.
struct BoardLinkMetadata {
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> image;
};

struct BoardDeleteQuestion {
    QString title;
    QString message;
};

// One entry of the group menu: "add_note", "remove" or a group's id.
struct BoardGroupMenuEntry {
    QString value;
    QString label;
    std::optional<std::uint32_t> color;  // a group's colour (none: the theme's primary)
    bool current = false;                // the element's own group
};

class BoardCanvasModel {
public:
    BoardCanvasModel(ResearchBoardContent& content, std::function<void(ResearchBoardContent&)> onChanged);

    ResearchBoardContent& content() { return *content_; }
    const ResearchBoardContent& content() const { return *content_; }
    std::function<void()> onViewChanged;

    // Settings given by the editor.
    bool snapToGrid = false;
    QString searchQuery;
    std::uint32_t primaryColor = 0xFF7C83FD;
    std::vector<std::uint32_t> groupColors() const;

    // Corrects group frames that do not fit their members; reported when anything moved.
    void settleGroupFramesOnOpen();

    // ---- model operations (reported) ----
    CanvasElement& addElement(ElementType type, QPointF position);
    CanvasElement& addImageElement(std::optional<QPointF> position, const QString& url);
    CanvasElement& addShapeElement(const QString& shape, std::optional<QPointF> position);
    CanvasElement& addEntityLinkElement(const EntityLinkTarget& target, std::optional<QPointF> position);
    bool addConnection(const QString& fromId, const QString& toId);
    void toggleGroup(const QString& elementId, const QString& groupId);
    void autoArrange();
    void setColor(const QString& elementId, std::uint32_t color);
    // Stores an edit of a note's text; answers the address whose preview to fetch, if any.
    std::optional<QString> setNoteText(const QString& elementId, const QString& text);
    void setGroupTitle(const QString& groupId, const QString& title);
    // A card's content measured after layout. Only the height follows the content; the width
    // settles at the card's inner width with the unselected border, so selecting never changes
    // the stored size. Reported only when something changed by more than 1.
    bool applyMeasuredCardSize(const QString& elementId, QSizeF measured);
    void groupMenuChoice(const QString& elementId, const QString& value);
    std::vector<BoardGroupMenuEntry> groupMenuEntries(const QString& elementId) const;

    // ---- dragging ----
    void startElementDrag(const QString& elementId);
    void updateElementPosition(const QString& elementId, QPointF delta);
    void endElementDrag();

    // ---- deletion ----
    // The question to ask before deleting the selection; none when nothing is selected.
    std::optional<BoardDeleteQuestion> deleteQuestion() const;
    void deleteSelection();

    // ---- selection, taps, keys ----
    const std::optional<QString>& selectedId() const { return selectedId_; }
    const std::vector<QString>& selectedIds() const { return selectedIds_; }
    bool isSelected(const QString& id) const;
    const std::optional<QString>& editingId() const { return editingId_; }
    const std::optional<QString>& connectingFromId() const { return connectingFromId_; }
    const std::optional<QPointF>& hoverScenePos() const { return hoverScenePos_; }
    void startConnecting(const QString& fromId);
    void tapElement(const QString& id, bool shift);
    void tapBoard();
    void startEditing(const QString& noteId);
    void escape();
    void hover(QPointF scenePos);
    bool shiftHeld() const { return shiftHeld_; }
    void setShiftHeld(bool held);

    // ---- marquee (board coordinates) ----
    void marqueePress(QPointF scenePos);
    void marqueeMove(QPointF scenePos);
    void marqueeRelease();
    void marqueeCancel();
    std::optional<QRectF> marqueeRect() const;
    const std::vector<AlignmentGuide>& guides() const { return guides_; }

    // ---- search ----
    bool matchesSearch(const CanvasElement& element) const;
    void centerNextMatch(const QString& query);

    // ---- view transform: a board point p is shown at scale * p + translation ----
    double scale() const { return scale_; }
    QPointF translation() const { return translation_; }
    void setViewSize(QSizeF size) { viewSize_ = size; }
    QSizeF viewSize() const { return viewSize_; }
    void setTransform(double scale, QPointF translation);
    QPointF toScene(QPointF viewPoint) const { return (viewPoint - translation_) / scale_; }
    QPointF toView(QPointF scenePoint) const { return scenePoint * scale_ + translation_; }
    void zoomBy(double factor);
    void zoomAt(double factor, QPointF viewPoint);
    void panBy(QPointF viewDelta);
    void fitToView();
    void centerOnElement(const QString& id);
    QPointF viewportCenterScene() const;

    // ---- link previews of notes ----
    // After an edit of a note's text: the address to ask the server about, or none.
    std::optional<QString> checkForLinks(const QString& elementId, const QString& text);
    // The server's answer for an address; dropped when the note no longer holds it.
    void applyLinkPreview(const QString& elementId, const QString& url, const std::optional<BoardLinkMetadata>& answer);
    void applyLinkPreviewFailure(const QString& elementId, const QString& url);

private:
    void report();
    void viewChanged();
    QPointF snap(QPointF p) const;
    void selectOnly(const QString& id);
    std::optional<QString> firstSelected() const;
    void removeFromSelection(const QString& id);
    void deleteSingle(const QString& id);
    void moveGroupContents(std::size_t groupIndex, QPointF offset, QSet<QString>& moved);
    std::size_t indexOf(const QString& id) const;

    ResearchBoardContent* content_;
    std::function<void(ResearchBoardContent&)> onChanged_;
    std::optional<QString> selectedId_;
    std::vector<QString> selectedIds_;
    std::optional<QString> connectingFromId_;
    std::optional<QPointF> hoverScenePos_;
    std::optional<QString> editingId_;
    QPointF dragStartPos_;
    QPointF dragDelta_;
    std::vector<std::pair<QString, QPointF>> groupDragStarts_;
    std::vector<AlignmentGuide> guides_;
    std::optional<QPointF> marqueeStart_, marqueeEnd_;
    bool isMarquee_ = false;
    bool shiftHeld_ = false;
    double scale_ = 1;
    QPointF translation_;
    QSizeF viewSize_;
};

// The first web address in a note's text, as the link preview finds it.
std::optional<QString> firstLinkInText(const QString& text);

}  // namespace tessarine_studio
