/*
 * Turns the controller's document into laid-out, painted lines, in a viewport that either scrolls
 * or grows to its content. A change notice is applied at once or, during an input event, held for
 * one queued flush; applying it syncs the render tree, lays out the visible band and marks only
 * the changed regions dirty. The remaining lines are laid out in short idle slices that editors
 * take in turn from a shared queue. The synced document and revision tell which state the tree
 * shows, and a layout key tells which width and band it was last laid out for. Work that needs
 * fresh geometry, such as revealing the caret, waits for a queued callback that lays out first.
 */
#include "editor/rich_editor.h"

#include "delta/json.h"
#include "document/nodes/leaf.h"
#include "editor/keyboard_shortcuts.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QScreen>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <deque>
#include <utility>

namespace rich_text_editor {

namespace {

// The code, rounded and script faces the styles name, from the assets folder beside the
// program when it has them; without them the styles' fallbacks stand.
void loadBundledFonts() {
    // The static initialiser runs once per process, so later editors skip the disk checks. A
    // missing file is passed over silently; addApplicationFont returns -1 for one that exists but
    // can't be used, and that only logs a warning.
    static const bool loaded = [] {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/assets/fonts/");
        for (const char* file : {"RobotoMono-Regular.ttf", "Nunito-Regular.ttf", "Pacifico-Regular.ttf"}) {
            const QString path = folder + QLatin1String(file);
            if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) < 0) {
                qWarning("RichEditor: the font %s could not be loaded", qPrintable(path));
            }
        }
        return true;
    }();
    (void)loaded;
}

}  // namespace

// The order of the steps matters. The context takes pointers to the config, base font and preedit
// before the render editor is built on it, and the listener is registered before the first full
// rebuild fills the tree.
RichEditor::RichEditor(RichController& controller, RichEditorConfig config, QWidget* parent)
    : QAbstractScrollArea(parent),
      controller_(controller),
      config_(std::make_shared<const RichEditorConfig>(std::move(config))) {
    loadBundledFonts();
    controller_.setEditorConfig(config_);
    theme_ = RichEditorTheme::fromPalette(palette(), font());
    baseFont_ = font();
    context_.config = config_.get();
    context_.baseFont = &baseFont_;
    context_.preedit = &preedit_;
    CursorStyle caret;
    caret.color = theme_.primary;
    cursor_ = std::make_unique<CursorCont>(config_->showCursor.value_or(true), caret);
    render_ = std::make_unique<RenderEditor>(&context_, config_->padding);
    render_->readOnly = controller_.readOnly();
    // Maps a screen point to content coordinates, not viewport ones: scrolled down by 300, a point
    // 20 pixels below the viewport's top becomes y = 320.
    render_->globalToLocal = [this](QPointF global) {
        return QPointF(viewport()->mapFromGlobal(global.toPoint())) + QPointF(0, scrollY());
    };
    // Needs both cursor_ and render_, because it reads the caret's width from the one and sets
    // colours and padding on the other.
    rebuildStyles();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!config_->scrollable) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);

    // Blinking repaints the caret's rectangle only.
    connect(cursor_.get(), &CursorCont::colorChanged, this, [this] {
        const QRectF r = caretViewportRect();
        // The empty test must come before the widening: an empty rectangle grown by 2 on each side
        // would become a 4 by 4 one and cause a pointless repaint.
        if (!r.isEmpty()) viewport()->update(r.toAlignedRect().adjusted(-2, -2, 2, 2));
    });
    revealAnimation_.setDuration(100);
    revealAnimation_.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&revealAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (config_->scrollable) {
            // Moving the scroll bar rather than the content lets scrollContentsBy lay out and
            // repaint the newly shown band at each animation step.
            verticalScrollBar()->setValue(static_cast<int>(std::lround(v.toDouble())));
        }
    });

    actions_ = std::make_unique<EditorKeyboardShortcutsActionsManager>(*this);
    pressedKeys_ = new RichPressedKeys(this);
    connect(pressedKeys_, &RichPressedKeys::changed, this, [this] { updatePointerCursor(); });
    setAttribute(Qt::WA_InputMethodEnabled, !controller_.readOnly());
    viewport()->setMouseTracking(true);
    dragUpdateTimer_.setSingleShot(true);
    dragUpdateTimer_.setInterval(50);
    connect(&dragUpdateTimer_, &QTimer::timeout, this, &RichEditor::deliverDragUpdate);
    installEditorAccessibility();

    listenerId_ = controller_.addListener([this] { onControllerChanged(); });
    // Installed on the application so that eventFilter also sees presses on widgets outside the
    // editor.
    qApp->installEventFilter(this);
    rebuild(true);
    // The zero timer sets focus from the event loop, after the constructor has returned. With the
    // editor as context object, the call is dropped if the editor is destroyed first.
    if (config_->autoFocus) QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

RichEditor::~RichEditor() {
    // Everything registered elsewhere goes with the view.
    qApp->removeEventFilter(this);
    // The controller is still asked here whether it is disposed, so the object itself has to
    // outlive the editor even when it was disposed earlier.
    if (!controller_.isDisposed()) controller_.removeListener(listenerId_);
    revealAnimation_.stop();
    // The colour slot reads the controller and the render tree, so it must not fire while the
    // members are being destroyed.
    cursor_->disconnect(this);
}

// The base font is overwritten in place because the context points at it. The full rebuild is
// needed since the document's revision has not moved, so an ordinary one would find nothing to
// sync. Copying the current caret style keeps its other settings.
void RichEditor::setTheme(const RichEditorTheme& theme) {
    theme_ = theme;
    baseFont_ = theme.font;
    CursorStyle caret = cursor_->style();
    caret.color = theme.primary;
    cursor_->setStyle(caret);
    rebuildStyles();
    rebuild(true);
    viewport()->update();
}

void RichEditor::rebuildStyles() {
    styles_ = DefaultStyles::getInstance(theme_);
    if (config_->customStyles) styles_ = styles_->merge(*config_->customStyles);
    // The context holds a plain pointer, so it has to be renewed each time styles_ is replaced;
    // otherwise layout would go on using the previous object.
    context_.styles = styles_.get();
    context_.scale = theme_.uiScale;
    context_.cursorWidth = cursor_->style().width;
    render_->setMarkColors(MarkColors{theme_.primary, theme_.onPrimary, theme_.surface, theme_.onSurface});
    // Scaled from the config's own values each time, so repeated calls don't compound: a padding
    // of 10 at scale 1.5 gives 15 however often this runs.
    render_->setPadding(EdgeInsets{config_->padding.left * scale(), config_->padding.top * scale(),
                                   config_->padding.right * scale(), config_->padding.bottom * scale()});
}

void RichEditor::onControllerChanged() {
    actions_->stopCurrentVerticalRunIfSelectionChanges();
    // A change made under composing text (undo, a toolbar) ends the composition.
    if (preedit_.active() && !applyingInput_) {
        // Both sides are reset, the editor's composing text and the platform's, so the input
        // method doesn't go on composing text the editor has dropped. Changes made while
        // applyingInput_ is set leave the composition alone.
        clearPreedit();
        if (QInputMethod* im = QGuiApplication::inputMethod()) im->reset();
    }
    // Keys and input methods change the document many times in one turn: one relayout for all.
    if (inInputEvent_ > 0) {
        // Sticky: if Shift was down for any change of the batch, the whole batch is applied as
        // made with Shift.
        pendingShift_ = pendingShift_ || shiftHeld_;
        if (!pendingChange_) {
            pendingChange_ = true;
            // The queued call runs once control is back in the event loop. Further changes before
            // then find the flag set and post nothing more.
            QMetaObject::invokeMethod(this, &RichEditor::flushPendingChange, Qt::QueuedConnection);
        }
        return;
    }
    // Applying now also covers a change still waiting; its queued flush then finds the flag clear
    // and returns.
    pendingChange_ = false;
    applyControllerChange();
}

// Reached from the queue, from painting and from upToDateRenderEditor; whichever comes first does
// the work and the others return at once.
void RichEditor::flushPendingChange() {
    if (!pendingChange_) return;
    pendingChange_ = false;
    // Applied as the keys that made the change held Shift.
    const bool shift = std::exchange(shiftHeld_, pendingShift_);
    pendingShift_ = false;
    applyControllerChange();
    // Puts back the key state of this moment, which may differ from the one when the change was
    // made.
    shiftHeld_ = shift;
}

// Flushes first, so a caller asking for geometry right after a keystroke gets the tree for the new
// text rather than the one before it.
const RenderEditor& RichEditor::upToDateRenderEditor() {
    flushPendingChange();
    return *render_;
}

void RichEditor::applyControllerChange() {
    // A quiet change still updates the tree and the screen, but skips the caret reveal, the blink
    // restart and the notices to input method and accessibility. handleCheckboxTap relies on this.
    const bool quiet = controller_.ignoreFocusOnChange;
    // Taken before the rebuild, which already puts the controller's new selection into the render
    // tree; read later, the old and new selections would look equal and nothing would be repainted
    // for them.
    const TextSelection selectionBefore = render_->selection();
    const QRectF caretBefore = lastCaretRect_;
    const Rebuilt rebuilt = rebuild(false);
    const QRectF lineBefore = rebuilt == Rebuilt::InPlace ? render_->lastInPlaceChange()->before : QRectF();
    render_->setSelection(controller_.selection(), shiftHeld_);
    updateChanged(rebuilt, selectionBefore, caretBefore, lineBefore);
    if (quiet) return;
    showCaretOnScreen();
    cursor_->startOrStopCursorTimerIfNeeded(hasFocus(), controller_.selection().isCollapsed());
    if (hasFocus() && cursor_->isRunning()) {
        // Stopping and starting a running timer makes the blink interval count from this change.
        cursor_->stopCursorTimer();
        cursor_->startCursorTimer();
    }
    if (hasFocus()) {
        if (QInputMethod* im = QGuiApplication::inputMethod()) im->update(Qt::ImQueryInput);
    }
    notifyAccessibility();
}

// Covers the full width from the line holding one offset to the line holding the other, in either
// order. With a scroll of 100, lines at 120 to 140 and 160 to 180 give viewport rows 20 to 80.
QRect RichEditor::linesViewportRect(int start, int end) {
    const QRectF first = render_->lineRectHolding(start);
    const QRectF last = render_->lineRectHolding(end);
    const double top = std::min(first.top(), last.top()) - scrollY();
    const double bottom = std::max(first.bottom(), last.bottom()) - scrollY();
    return QRectF(0, top, viewport()->width(), bottom - top).toAlignedRect();
}

void RichEditor::updateChanged(Rebuilt rebuilt, const TextSelection& selectionBefore, const QRectF& caretBefore,
                               const QRectF& lineBefore) {
    QWidget* view = viewport();
    // With a tree built anew, a placeholder or no lines, there is no single changed line to
    // compare against, so everything is repainted.
    if (rebuilt == Rebuilt::Anew || placeholder_ || render_->children().empty()) {
        view->update();
        return;
    }
    QRegion dirty;
    if (rebuilt == Rebuilt::InPlace) {
        const QRectF now = render_->lineRectHolding(render_->lastInPlaceChange()->offset);
        const double top = std::min(lineBefore.top(), now.top()) - scrollY();
        // A line that grew or shrank moves everything below it.
        const double bottom = lineBefore.height() == now.height()
                                  ? std::max(lineBefore.bottom(), now.bottom()) - scrollY()
                                  : view->height();
        // A line at 40 to 60 that grows to 40 to 80 dirties everything from 40 to the viewport's
        // bottom; one that keeps its height dirties only its own rows.
        dirty += QRectF(0, top, view->width(), bottom - top).toAlignedRect();
    }
    // The caret where it was painted and where it goes, with room for its pixel snapping.
    if (!caretBefore.isEmpty()) dirty += caretBefore.toAlignedRect().adjusted(-2, -2, 2, 2);
    const QRectF caretNow = caretViewportRect();
    if (!caretNow.isEmpty()) dirty += caretNow.toAlignedRect().adjusted(-2, -2, 2, 2);
    // Only the lines where the selected part changed: between the old and the new start, and
    // between the old and the new end; all of a selection that appears or goes.
    const TextSelection& selection = render_->selection();
    if (selection.start() != selectionBefore.start() || selection.end() != selectionBefore.end()) {
        if (selectionBefore.isCollapsed() && !selection.isCollapsed()) {
            dirty += linesViewportRect(selection.start(), selection.end());
        } else if (!selectionBefore.isCollapsed() && selection.isCollapsed()) {
            dirty += linesViewportRect(selectionBefore.start(), selectionBefore.end());
        } else if (!selection.isCollapsed()) {
            // The two ends are compared separately. Extending a selection from 5–10 to 5–14 leaves
            // the start alone and repaints only the lines between offsets 10 and 14.
            if (selection.start() != selectionBefore.start()) {
                dirty += linesViewportRect(std::min(selection.start(), selectionBefore.start()),
                                           std::max(selection.start(), selectionBefore.start()));
            }
            if (selection.end() != selectionBefore.end()) {
                dirty += linesViewportRect(std::min(selection.end(), selectionBefore.end()),
                                           std::max(selection.end(), selectionBefore.end()));
            }
        }
    }
    // Changed lines that are scrolled out of view drop out here, and if nothing remains no paint
    // is requested.
    dirty &= view->rect();
    if (!dirty.isEmpty()) view->update(dirty);
}

// Brings the render tree in line with the document, or with the placeholder when the document is
// empty, and returns how much changed so that updateChanged can choose what to repaint. Passing
// true forces a full sync even when the revision is the same.
RichEditor::Rebuilt RichEditor::rebuild(bool everything) {
    Document& doc = controller_.document();
    const bool showPlaceholder = doc.isEmpty() && config_->placeholder.has_value();
    std::optional<ChangeRange> range;
    Rebuilt rebuilt = Rebuilt::Nothing;
    if (showPlaceholder) {
        // The placeholder is made again only when the document, its revision or the styles may
        // have changed; a mere selection change keeps it.
        if (!placeholder_ || syncedDocument_ != &doc || syncedRevision_ != doc.revision() || everything) {
            // The placeholder text goes in as it is: JSON is built, never written by hand.
            Json attrs;
            const Node* first = doc.root().first();
            if (first) {
                const Delta firstDelta =
                    first->isBlock() ? static_cast<const Block*>(first)->first()->toDelta() : first->toDelta();
                // The empty document's first operation carries the line's format, so the
                // placeholder appears in the style that typed text would get.
                if (!firstDelta.isEmpty() && firstDelta.first().hasAttributes())
                    attrs = firstDelta.first().attributes().json();
            }
            Json ops = Json::array();
            const std::string text = config_->placeholder->toStdString();
            // Line attributes belong on the newline, so the text and the newline become separate
            // operations. For an empty heading, the text is marked as placeholder and the newline
            // carries the heading attribute.
            if (attrs.is_object() && !attrs.empty()) {
                const std::string prefix = attrs.contains("code-block") ? "// " : "";
                ops.push_back({{"insert", prefix + text}, {"attributes", {{"placeholder", true}}}});
                ops.push_back({{"insert", "\n"}, {"attributes", attrs}});
            } else {
                ops.push_back({{"insert", text + "\n"}, {"attributes", {{"placeholder", true}}}});
            }
            placeholder_ = Document::fromJson(ops);
            render_->syncWith(*placeholder_, std::nullopt, layoutDirection());
            rebuilt = Rebuilt::Anew;
        }
    } else {
        // Coming from a placeholder or another document, the stored revision says nothing about
        // this one, so the range stays empty and syncWith gets no hint of what changed.
        if (placeholder_ || everything || syncedDocument_ != &doc) {
            placeholder_.reset();
        } else {
            range = doc.changedSince(syncedRevision_);
        }
        // A range whose start, old end and new end coincide means the text is untouched, as after
        // a caret move, and the sync is skipped. Start 7, old end 7, new end 8 is an insertion of
        // one character and does sync.
        if (!range || range->start != range->oldEnd || range->oldEnd != range->newEnd || everything) {
            render_->syncWith(doc, range, layoutDirection());
            rebuilt = render_->lastInPlaceChange() ? Rebuilt::InPlace : Rebuilt::Anew;
        }
    }
    syncedDocument_ = &doc;
    syncedRevision_ = doc.revision();
    // Raised even when nothing was synced, so the layout key can't match and layoutVisible below
    // does a real layout.
    ++boxGeneration_;
    render_->setSelection(controller_.selection(), shiftHeld_);
    layoutVisible();
    if (!render_->isLaidOut()) requestIdleLayout();
    return rebuilt;
}

// Zero for an editor that doesn't scroll, so viewport and content coordinates are then the same
// and callers need no separate case.
double RichEditor::scrollY() const { return config_->scrollable ? verticalScrollBar()->value() : 0.0; }

namespace {

// The rows to lay out now, in content coordinates: the viewport, or, for an editor that grows to
// its content inside a page that scrolls, the part of it on screen (a screenful from its top
// while none is shown). What lies outside keeps estimated heights until the idle pass.
std::pair<double, double> visibleBandOf(const QWidget& viewport, bool scrollable, double scrollTop) {
    if (scrollable) return {scrollTop, scrollTop + viewport.height()};
    const QRect shown = viewport.visibleRegion().boundingRect();
    // QRect::bottom() is the last row inside, so one is added for the edge: 600 rows from 0 have
    // bottom() 599, and the band ends at 600.
    if (!shown.isEmpty()) return {double(shown.top()), double(shown.bottom() + 1)};
    const QScreen* s = viewport.screen();
    return {0.0, s ? double(s->availableGeometry().height()) : 1080.0};
}

}  // namespace

// Does nothing but emit laidOut when width, band, box generation and line layout count all match
// the last layout, so it is cheap to call often. Passing true lays out regardless.
void RichEditor::layoutVisible(bool force) {
    const double width = viewport()->width();
    const auto [top, bottom] = visibleBandOf(*viewport(), config_->scrollable, scrollY());
    const LayoutKey key{width, top, bottom, boxGeneration_, TextLineBody::layoutCount()};
    if (!force && key == laidOutFor_) {
        Q_EMIT laidOut();
        return;
    }
    render_->layout(width, top, bottom);
    // Laying out may have made text layouts for lines that came into the band.
    laidOutFor_ = key;
    // Storing the count from before the layout would make the next identical call miss: if it went
    // from 40 to 43, the key must hold 43.
    laidOutFor_.lineLayouts = TextLineBody::layoutCount();
    updateScrollRange();
    Q_EMIT laidOut();
}

void RichEditor::layoutAll() {
    // The band is wide enough to reach every line, whatever the scroll position.
    render_->layout(viewport()->width(), -1e12, 1e12);
    // The stored key describes a visible band, which this layout was not made for, so it is
    // cleared and the next layoutVisible runs in full.
    laidOutFor_ = {};
    updateScrollRange();
    viewport()->update();
}

// Idle layout of every editor in the process takes turns through one queue: one slice per turn
// of the event loop, so the scenes of a chapter page never run their slices back to back between
// two keystrokes. An editor that still has lines left queues again behind the others.
class IdleLayoutQueue : public QObject {
public:
    static IdleLayoutQueue* instance() {
        // The application owns the queue, and the QPointer turns null when the queue is destroyed
        // with it. Without an application the result is null, which requestIdleLayout checks for.
        static QPointer<IdleLayoutQueue> queue;
        if (!queue && QCoreApplication::instance()) queue = new IdleLayoutQueue(QCoreApplication::instance());
        return queue;
    }

    void request(RichEditor* editor) {
        // An editor waits at most once, so frequent requests from one can't push the others back.
        for (const QPointer<RichEditor>& waiting : waiting_)
            if (waiting == editor) return;
        waiting_.emplace_back(editor);
        if (!timer_.isActive()) timer_.start();
    }

private:
    explicit IdleLayoutQueue(QObject* parent) : QObject(parent) {
        timer_.setInterval(0);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { runOne(); });
    }

    void runOne() {
        while (!waiting_.empty()) {
            QPointer<RichEditor> next = waiting_.front();
            // Taken off before its slice runs: the slice may ask for another turn, and that
            // request would be ignored as a duplicate if the editor were still in the queue.
            waiting_.pop_front();
            if (!next) continue;  // gone since it asked
            next->layoutIdleSlice();
            break;
        }
        // The timer is single-shot, so each turn of the event loop runs one slice and the timer
        // rests once nobody waits.
        if (!waiting_.empty()) timer_.start();
    }

    std::deque<QPointer<RichEditor>> waiting_;
    QTimer timer_;
};

void RichEditor::requestIdleLayout() {
    if (IdleLayoutQueue* queue = IdleLayoutQueue::instance()) queue->request(this);
}

// A slice's budget: with the rest of the turn it stays well inside one frame.
constexpr qint64 kIdleSliceMs = 5;

void RichEditor::layoutIdleSlice() {
    // A slice of at most a few milliseconds, so typing and scrolling stay responsive. The band
    // grows around what is shown in small steps (one step lays out every line it reaches before
    // the clock is read again), and the next slice goes on from where this one stopped.
    QElapsedTimer clock;
    clock.start();
    const double width = viewport()->width();
    const auto [top, bottom] = visibleBandOf(*viewport(), config_->scrollable, scrollY());
    const IdleBand from{width, top, bottom};
    // The reach carries over between slices only while width and band stay the same. After a
    // scroll or resize it starts again from what is now shown.
    if (!(from == idleFrom_)) {
        idleFrom_ = from;
        idleReach_ = 0;
    }
    constexpr double kStep = 160;
    do {
        idleReach_ += kStep;
        // With 0 to 600 shown, the first step lays out -160 to 760 and the second -320 to 920. The
        // loop tests its limits afterwards, so each slice gains at least one step even when time
        // is short.
        render_->layout(width, top - idleReach_, bottom + idleReach_);
    } while (!render_->isLaidOut() && clock.elapsed() < kIdleSliceMs && idleReach_ < 1e9);
    // The band covers everything and a line is still not laid out (an edit made it so): sweep again.
    if (!render_->isLaidOut() && top - idleReach_ <= 0 && bottom + idleReach_ >= render_->size.height()) idleReach_ = 0;
    // The tree is now laid out for a wider band than any stored key describes.
    laidOutFor_ = {};
    updateScrollRange();
    viewport()->update();
    if (!render_->isLaidOut()) requestIdleLayout();
}

void RichEditor::updateScrollRange() {
    const int contentHeight = static_cast<int>(std::ceil(render_->size.height()));
    if (config_->scrollable) {
        verticalScrollBar()->setPageStep(viewport()->height());
        // Content 1500.2 high rounds up to 1501, which in a viewport of 600 gives a range of 0 to
        // 901. Content shorter than the viewport gives 0, never a negative maximum.
        verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewport()->height()));
    } else if (contentHeight != viewport()->height()) {
        // Makes the parent layout ask for the size hints again. Asking only when the heights
        // differ lets the exchange settle once the editor has been given its content's height.
        updateGeometry();
    }
}

QSize RichEditor::sizeHint() const {
    if (config_->scrollable) return QAbstractScrollArea::sizeHint();
    return QSize(400, static_cast<int>(std::ceil(render_->size.height())));
}

// Without scrolling the minimum height is the full content height, since text squeezed out of the
// viewport could not be reached.
QSize RichEditor::minimumSizeHint() const {
    if (config_->scrollable) return QAbstractScrollArea::minimumSizeHint();
    return QSize(50, static_cast<int>(std::ceil(render_->size.height())));
}

void RichEditor::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutVisible();
    if (!render_->isLaidOut()) requestIdleLayout();
}

// The deltas are ignored: the new band is laid out and the whole viewport repainted instead of
// shifting pixels. The input method is told so that its popup can follow the caret.
void RichEditor::scrollContentsBy(int, int) {
    layoutVisible();
    viewport()->update();
    if (hasFocus()) {
        if (QInputMethod* im = QGuiApplication::inputMethod()) im->update(Qt::ImCursorRectangle);
    }
}

void RichEditor::paintEvent(QPaintEvent* event) {
    // Must come before any geometry is read, or this paint would show the text from before the
    // last keystroke.
    flushPendingChange();
    QPainter painter(viewport());
    const double y = scrollY();
    const double dpr = viewport()->devicePixelRatioF();
    // An editor that grows to its content lays out only the rows this paint exposes.
    const QRect exposed = event->region().boundingRect();
    const double bandTop = config_->scrollable ? y : double(exposed.top());
    const double bandBottom = config_->scrollable ? y + viewport()->height() : double(exposed.bottom() + 1);
    const LayoutKey key{static_cast<double>(viewport()->width()), bandTop, bandBottom, boxGeneration_,
                        TextLineBody::layoutCount()};
    if (!(key == laidOutFor_)) {
        // Lays out directly instead of through layoutVisible, so painting neither changes the
        // scroll range nor emits laidOut.
        render_->layout(key.width, key.top, key.bottom);
        laidOutFor_ = key;
        laidOutFor_.lineLayouts = TextLineBody::layoutCount();
    }
    PaintContext pc;
    pc.selection = controller_.selection();
    // The controller's offsets belong to the real document, not to the placeholder being painted,
    // so the caret is pinned to its start.
    if (placeholder_) pc.selection = TextSelection::collapsed(0);
    QColor selection = theme_.primary;
    selection.setAlphaF(0.4f);
    pc.selectionColor = selection;
    pc.hasFocus = hasFocus();
    pc.cursor = cursor_.get();
    pc.devicePixelRatio = dpr;
    // Painting happens in content coordinates from here on, so the viewport's dirty rectangles are
    // shifted back by the scroll: row 10 at a scroll of 200 is clipped at 210.
    painter.translate(0, -y);
    // Each dirty rectangle paints only the lines it meets; a keystroke dirties its line and the
    // caret, not the viewport.
    for (const QRect& rect : event->region()) {
        painter.setClipRect(QRectF(rect).translated(0, y));
        // The viewport doesn't fill its own background, so each rectangle is cleared to the canvas
        // colour before its lines are drawn.
        painter.fillRect(QRectF(rect).translated(0, y), theme_.canvas);
        pc.clip = QRectF(rect).translated(0, y);
        render_->paint(painter, QPointF(0, 0), pc);
    }
    // Remembered so that the next change can repaint the place the caret leaves.
    lastCaretRect_ = caretViewportRect();
    if (!afterFrame_.empty() && !afterFramePosted_) {
        afterFramePosted_ = true;
        QMetaObject::invokeMethod(this, &RichEditor::runAfterFrame, Qt::QueuedConnection);
    }
}

bool RichEditor::viewportEvent(QEvent* event) { return QAbstractScrollArea::viewportEvent(event); }

// Empty when a range is selected, when there are no lines, or when the caret's line is not laid
// out yet; callers take that as nothing to repaint.
QRectF RichEditor::caretViewportRect() {
    const TextSelection& sel = controller_.selection();
    if (!sel.isCollapsed() || render_->children().empty()) return {};
    QPointF origin;
    const int offset = placeholder_ ? 0 : sel.extentOffset;
    RenderEditableTextLine* line = render_->lineHolding(offset, &origin);
    if (!line || !line->isLaidOut()) return {};
    // Positions inside a line count from the line's start: document offset 57 in a line that
    // starts at 50 is position 7.
    const QRectF r = line->paintedCaretRect({offset - line->syncedOffset, sel.affinity});
    return r.translated(origin).translated(0, -scrollY());
}

void RichEditor::scheduleAfterFrame(std::function<void()> callback) {
    // Runs whether or not anything is painted: whoever changed something marked it dirty.
    afterFrame_.push_back(std::move(callback));
    if (!afterFramePosted_) {
        afterFramePosted_ = true;
        QMetaObject::invokeMethod(this, &RichEditor::runAfterFrame, Qt::QueuedConnection);
    }
}

void RichEditor::runAfterFrame() {
    // The flag is cleared and the list moved out before any callback runs, so a callback that
    // schedules another gets a new turn instead of growing the list being walked.
    afterFramePosted_ = false;
    // Gives the callbacks current line positions even if no paint has happened since they were
    // scheduled.
    layoutVisible(false);
    auto callbacks = std::move(afterFrame_);
    afterFrame_.clear();
    for (auto& callback : callbacks) callback();
}

void RichEditor::showCaretOnScreen() {
    // Several changes before the callback runs lead to one reveal, which reads the caret as it
    // stands then.
    if (!config_->showCursor.value_or(true) || caretRevealScheduled_) return;
    caretRevealScheduled_ = true;
    scheduleAfterFrame([this] {
        caretRevealScheduled_ = false;
        if (render_->children().empty() || placeholder_) return;
        if (config_->scrollable) {
            const auto target = render_->getOffsetToRevealCursor(viewport()->height(), scrollY(), 0);
            if (!target) return;
            // Used up only when a scroll would really have happened; if the caret is already in
            // view, the function has returned above and the request to skip stays set.
            if (skipNextCaretReveal_) {
                skipNextCaretReveal_ = false;
                return;
            }
            revealAnimation_.stop();
            revealAnimation_.setStartValue(scrollY());
            // The target is capped at the scroll bar's maximum, so the animation doesn't spend its
            // time on values the bar would refuse.
            revealAnimation_.setEndValue(std::min(*target, static_cast<double>(verticalScrollBar()->maximum())));
            revealAnimation_.start();
        } else {
            if (skipNextCaretReveal_) {
                skipNextCaretReveal_ = false;
                return;
            }
            // Not scrollable: the enclosing scroll area brings the caret into view.
            for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
                if (auto* area = qobject_cast<QScrollArea*>(w)) {
                    const QRectF caret = render_->getLocalRectForCaret({controller_.selection().extentOffset});
                    // ensureVisible expects coordinates of the scroll area's content widget, hence
                    // the mapping from the viewport.
                    const QPoint inArea = viewport()->mapTo(area->widget(), caret.center().toPoint());
                    // The point is the caret's centre, so the margin is half its height plus 8: a
                    // caret 20 high gets 18 and is shown whole with 8 to spare.
                    area->ensureVisible(inArea.x(), inArea.y(), 8, static_cast<int>(caret.height() / 2 + 8));
                    break;
                }
            }
        }
    });
}

// Changes the list attribute of the line at the offset without moving the caret or the view. The
// user's selection is saved first and put back after the frame.
void RichEditor::handleCheckboxTap(int offset, bool value) {
    if (controller_.readOnly()) return;
    skipNextCaretReveal_ = true;
    const TextSelection kept = controller_.selection();
    const Attribute attribute = Attribute::list(value ? "checked" : "unchecked");
    controller_.ignoreFocusOnChange = true;
    controller_.skipKeyboardRequest = true;
    controller_.formatText(offset, 0, attribute);
    // The toggles are replaced as a whole: the list takes the new checked state and the header is
    // set to none.
    controller_.toolbarToggles.clear();
    controller_.toolbarToggles.emplace("list", attribute);
    controller_.toolbarToggles.emplace("header", Attribute::header(nullptr));
    scheduleAfterFrame([this, kept] {
        // Kept on until now because a change deferred by an input event reads the flag only when
        // it is flushed, which is after this function has returned.
        controller_.ignoreFocusOnChange = false;
        controller_.skipKeyboardRequest = true;
        controller_.updateSelection(kept);
    });
}

void RichEditor::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    cursor_->startOrStopCursorTimerIfNeeded(true, controller_.selection().isCollapsed());
    showCaretOnScreen();
    // The paint context carries the focus state, so the whole viewport is repainted when focus
    // comes or goes.
    viewport()->update();
}

void RichEditor::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    cursor_->startOrStopCursorTimerIfNeeded(false, controller_.selection().isCollapsed());
    viewport()->update();
}

bool RichEditor::eventFilter(QObject* watched, QEvent* event) {
    // A press outside the editor clears its focus, except on its toolbar, menus and dialogs.
    if (event->type() == QEvent::MouseButtonPress && hasFocus() && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        const bool inside = target == this || isAncestorOf(target);
        const QWidget* window = target->window();
        const bool popupOrDialog =
            window != this->window() || qobject_cast<const QMenu*>(window) || qobject_cast<const QDialog*>(window);
        bool onToolbar = false;
        for (const QWidget* w = target; w; w = w->parentWidget()) {
            // The toolbar is recognised by this dynamic property on the pressed widget or on any
            // of its ancestors; a toolbar without it would take the focus away from the editor
            // when clicked.
            if (w->property("richEditorToolbar").toBool()) onToolbar = true;
        }
        if (!inside && !popupOrDialog && !onToolbar) clearFocus();
    }
    // Clearing the focus doesn't consume the press; the event goes on to the base class's filter.
    return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace rich_text_editor
