#pragma once

// The editor widget a host puts on screen over a controller.

#include "controller/rich_controller.h"
#include "controller/rich_editor_config.h"
#include "editor/cursor_cont.h"
#include "editor/default_styles.h"
#include "editor/editor_actions.h"
#include "editor/render_editor.h"
#include "editor/rich_text_link.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>
#include <memory>
#include <vector>

class QUrl;

namespace rich_text_editor {

class RichPressedKeys;

// The rich-text editor view: shows a controller's document as laid-out lines and blocks, with
// caret and selection. A change relays out only the lines it touched; lines outside the visible
// band are laid out when the event loop is idle.
class RichEditor : public QAbstractScrollArea {
    friend class IdleLayoutQueue;
    Q_OBJECT
public:
    RichEditor(RichController& controller, RichEditorConfig config = {}, QWidget* parent = nullptr);
    ~RichEditor() override;

    RichController& controller() { return controller_; }
    const RichEditorConfig& config() const { return *config_; }
    RenderEditor& renderEditor() { return *render_; }
    CursorCont& cursorCont() { return *cursor_; }
    const DefaultStyles& styles() const { return *styles_; }
    // Host colours and text style; by default the widget's palette and font.
    void setTheme(const RichEditorTheme& theme);
    const RichEditorTheme& theme() const { return theme_; }

    // Runs once after the next layout and paint; calls made in one turn are coalesced.
    void scheduleAfterFrame(std::function<void()> callback);
    // Toggles the checklist line at a document offset.
    void handleCheckboxTap(int offset, bool value);
    // Lays out every line now (instead of when idle).
    void layoutAll();
    bool isPlaceholderShown() const { return placeholder_ != nullptr; }

    // The editing value and the commands that keys, pointer and menu share.
    TextEditingValue textEditingValue() const { return controller_.plainTextEditingValue(); }
    // Applies a whole value: its text difference through the rules, else its selection.
    void setTextEditingValue(const TextEditingValue& value, SelectionChangedCause cause);
    void userUpdateSelection(const TextSelection& selection, SelectionChangedCause cause);
    // The render box with every pending change laid out.
    const RenderEditor& upToDateRenderEditor();
    void bringIntoView(TextPosition position);
    // The context menu at the selection's end; false when it already shows.
    bool showToolbar();
    void hideToolbar();
    QMenu* contextMenu() const { return menu_.data(); }
    void copySelection(SelectionChangedCause cause);
    void cutSelection(SelectionChangedCause cause);
    void pasteText();
    void selectAll(SelectionChangedCause cause);
    // Ctrl+K: the link under the selection through `linkDialog`, then written back.
    void applyLink();
    // Ctrl+F.
    void openSearch();
    double viewportHeight() const;
    void animateScrollBy(double dy);
    EditorKeyboardShortcutsActionsManager& actions() { return *actions_; }
    // The input method's composing text, not part of the document.
    const PreeditState& preedit() const { return preedit_; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The link dialog: given what is under the selection, answers the edited link or nothing
    // (dismissed). Without one a small built-in dialog asks.
    std::function<std::optional<RichTextLink>(const RichTextLink&)> linkDialog;
    // Opens the search bar; without one only searchShortcutRequested() tells of Ctrl+F.
    std::function<void()> searchDialog;
    // Opens a tapped link's address; by default the desktop's handler for its scheme.
    std::function<void(const QUrl&)> urlHandler;
    // Milliseconds for the double-click window; replaceable so tests control time.
    std::function<qint64()> gestureClock;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // After each layout of the visible part (tests and hosts that track geometry).
    void laidOut();
    // Ctrl+K and Ctrl+F were pressed (before the dialog or search bar opens).
    void linkShortcutRequested();
    void searchShortcutRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void onControllerChanged();
    void applyControllerChange();
    void flushPendingChange();
    bool handleKey(QKeyEvent* event);
    bool caretLineIsRightToLeft() const;
    void insertTyped(const QString& text);
    void handleInputMethod(QInputMethodEvent* event);
    void clearPreedit();
    // Pointer gestures, in the editor's own coordinates.
    void tapDown(QMouseEvent* event);
    void tapUp(QMouseEvent* event);
    void selectPositionAt(QPointF point, SelectionChangedCause cause);
    void selectWordAt(QPointF point, SelectionChangedCause cause);
    void selectWordEdge(QPointF point);
    void extendSelection(QPointF point, SelectionChangedCause cause);
    void deliverDragUpdate();
    const Leaf* linkLeafAt(QPointF point);
    bool canOpenLinks() const;
    void updatePointerCursor();
    void openLink(const Leaf& leaf);
    QPointF selectionEndInViewport();
    // Tells assistive technology what changed (defined with the accessible interface).
    void notifyAccessibility();
    // What a rebuild did to the boxes: nothing, one line changed in place, or all made anew.
    enum class Rebuilt { Nothing, InPlace, Anew };
    Rebuilt rebuild(bool everything);
    // Marks for repaint what a change showed differently: the changed line (and what moved
    // below it), the caret's old and new places and the lines whose selection changed.
    void updateChanged(Rebuilt rebuilt, const TextSelection& selectionBefore, const QRectF& caretBefore,
                       const QRectF& lineBefore);
    // The lines holding a document range, in viewport coordinates.
    QRect linesViewportRect(int start, int end);
    void rebuildStyles();
    // Lays out the visible band; unless `force`, only when something may have changed since
    // the last time (the band, the boxes, any line's text layout).
    void layoutVisible(bool force = true);
    void layoutIdleSlice();
    // Asks for a slice of idle layout while lines remain to be laid out.
    void requestIdleLayout();
    void updateScrollRange();
    void showCaretOnScreen();
    void runAfterFrame();
    QRectF caretViewportRect();
    double scrollY() const;
    double scale() const { return theme_.uiScale; }

    RichController& controller_;
    std::shared_ptr<const RichEditorConfig> config_;
    RichEditorTheme theme_;
    std::shared_ptr<const DefaultStyles> styles_;
    QFont baseFont_;
    TextLineContext context_;
    std::unique_ptr<CursorCont> cursor_;
    std::unique_ptr<RenderEditor> render_;
    std::unique_ptr<Document> placeholder_;
    int listenerId_ = 0;
    quint64 syncedRevision_ = 0;
    const Document* syncedDocument_ = nullptr;
    bool caretRevealScheduled_ = false;
    bool skipNextCaretReveal_ = false;
    std::vector<std::function<void()>> afterFrame_;
    bool afterFramePosted_ = false;
    QVariantAnimation revealAnimation_;
    QRectF lastCaretRect_;
    // What the boxes were last laid out for; a paint with the same needs no pass over every line.
    struct LayoutKey {
        double width = -1;
        double top = 0;
        double bottom = 0;
        quint64 generation = 0;
        quint64 lineLayouts = 0;
        bool operator==(const LayoutKey&) const = default;
    };
    LayoutKey laidOutFor_;
    // Where idle layout stands: the shown band it grows around, and how far it reaches past it.
    struct IdleBand {
        double width = -1;
        double top = 0;
        double bottom = 0;
        bool operator==(const IdleBand&) const = default;
    };
    IdleBand idleFrom_;
    double idleReach_ = 0;
    quint64 boxGeneration_ = 0;

    std::unique_ptr<EditorKeyboardShortcutsActionsManager> actions_;
    RichPressedKeys* pressedKeys_ = nullptr;
    PreeditState preedit_;
    bool applyingInput_ = false;
    int inInputEvent_ = 0;
    bool pendingChange_ = false;
    QPointer<QMenu> menu_;
    // Pointer state: taps, the double tap, the throttled drag.
    QPointF tapDownPoint_;
    std::optional<QPointF> lastTapPosition_;
    qint64 lastTapTime_ = 0;
    bool doubleTapMarked_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressPoint_;
    std::optional<QPointF> pendingDragPoint_;
    QTimer dragUpdateTimer_;
    std::optional<QString> pressedLink_;
    QPointF lastPointer_;
    bool shiftHeld_ = false;
    bool pendingShift_ = false;
    quint64 lastPressTimestamp_ = 0;
    // What assistive technology was last told: the text and the selection.
    QString accessibleText_;
    quint64 accessibleRevision_ = 0;
    TextSelection accessibleSelection_;
};

// Registers the editor's accessible interface with Qt (once per application).
void installEditorAccessibility();

}  // namespace rich_text_editor
