/*
 * Draws a draft as a board of scene cards under chapter headings and sends the author's changes to
 * the server. The board watches the draft's chapters; a new value rebuilds headings and drop
 * zones, while cards are kept by scene id so that an open editor survives. A card writes its own
 * synopsis or status, then invalidates the watched provider, so the stored result comes back
 * through the board. A drag carries scene and chapter ids to a drop zone, which turns the drop
 * into steps for the board to request. Server calls are coroutines that can outlast their widgets,
 * hence the guarded pointers.
 */
#include "features/workspace/context/corkboard_view.h"

#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "features/workspace/context/corkboard_model.h"
#include "features/workspace/context/server_only_write.h"
#include "features/structure/project_actions.h"
#include "features/workspace/tree/tree_drop.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/client.h"
#include "toolbar/flow_layout.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

using tessarine_client::Chapter;
using tessarine_client::Scene;
using tessarine_client::UuidValue;

// Ids are compared as text and used as map keys here, so they are brought to lower case first; the
// drag data, the drop zone and the board's card map rely on the same form.
QString cardIdText(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// The style sheet gets alpha as 0 to 255 while callers pass a fraction, so the value goes through
// QColor: 1.0 becomes 255 and 0.5 about 128.
QString cardRgba(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QWidget* cardDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 20); border: none;"));
    return line;
}

// The label has no parent until showOnly adds it to the board's layout, which makes the board its
// owner.
QLabel* boardMessage(const QString& text, const QString& style) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("corkboardMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(32, 32, 32, 32);
    label->setStyleSheet(style);
    return label;
}

constexpr auto kCorkboardBackground = "#EDEEF8";

}  // namespace

// ---- scene card --------------------------------------------------------------------------------

SceneCard::SceneCard(ProviderContainer& container, Scene scene, UuidValue draftId, QWidget* parent)
    : QFrame(parent), container_(container), scene_(std::move(scene)), draftId_(draftId) {
    setObjectName(QStringLiteral("sceneCard"));
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    // These margins match the inset at which paintEvent draws the white card; the two extra pixels
    // at the bottom leave room for the shadow.
    column->setContentsMargins(1, 1, 1, 3);
    column->setSpacing(0);

    header_ = new QPushButton(this);
    header_->setObjectName(QStringLiteral("sceneCardHeader"));
    header_->setCursor(Qt::PointingHandCursor);
    header_->setFlat(true);
    header_->setLayoutDirection(Qt::RightToLeft);  // the open icon at the right end
    header_->setIcon(materialIcon(QStringLiteral("open_in_new"), 13, QColor(0x96, 0x98, 0xB4)));
    header_->setIconSize(QSize(13, 13));
    header_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 12px 8px 12px; border: none;"
                                          " font-size: 14pt; font-weight: bold; color: %1; background: transparent; }")
                               .arg(TessarineColors::ink.name()));
    // A press on the title may become a drag: then it opens nothing.
    connect(header_, &QPushButton::clicked, this, [this] {
        if (!std::exchange(dragged_, false)) openScene();
    });
    // The button would keep presses and moves to itself, so the card watches them here to notice a
    // drag that starts on the title.
    header_->installEventFilter(this);
    column->addWidget(header_);
    column->addWidget(cardDivider(this));

    // Page 0 is the synopsis label and page 1 the editor; showButtons picks them by these numbers,
    // so the pages must be added in this order.
    synopsisArea_ = new QStackedWidget(this);
    synopsis_ = new QLabel(synopsisArea_);
    synopsis_->setObjectName(QStringLiteral("sceneCardSynopsis"));
    synopsis_->setWordWrap(true);
    synopsis_->setMinimumHeight(66);
    synopsis_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    synopsis_->setContentsMargins(12, 10, 12, 10);
    synopsis_->setCursor(Qt::IBeamCursor);
    synopsis_->installEventFilter(this);
    synopsisArea_->addWidget(synopsis_);

    auto* editBox = new QWidget(synopsisArea_);
    auto* editColumn = new QVBoxLayout(editBox);
    editColumn->setContentsMargins(10, 8, 10, 8);
    editColumn->setSpacing(6);
    editor_ = new QPlainTextEdit(editBox);
    editor_->setObjectName(QStringLiteral("sceneCardSynopsisEditor"));
    editor_->setPlaceholderText(QStringLiteral("Summarize this scene\u2026"));
    editor_->setPlainText(QString::fromStdString(scene_.summary.value_or(std::string())));
    // The editor may be three to five text lines high; with a line spacing of 18 pixels that is 66
    // to 102 pixels.
    const int line = editor_->fontMetrics().lineSpacing();
    editor_->setMinimumHeight(line * 3 + 12);
    editor_->setMaximumHeight(line * 5 + 12);
    editColumn->addWidget(editor_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), editBox);
    cancel_->setFlat(true);
    save_ = new QPushButton(QStringLiteral("Save"), editBox);
    save_->setObjectName(QStringLiteral("sceneCardSave"));
    save_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; padding: 4px 14px; }"
                       " QPushButton:disabled { background: %2; }")
            .arg(TessarineColors::interfaceBlue.name(), cardRgba(TessarineColors::interfaceBlue, 0.5)));
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    editColumn->addLayout(buttons);
    synopsisArea_->addWidget(editBox);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelEditing(); });
    connect(save_, &QPushButton::clicked, this, [this] { launch(QStringLiteral("SceneCard"), saveSummary()); });
    column->addWidget(synopsisArea_);
    column->addWidget(cardDivider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 10);
    chip_ = new QToolButton(this);
    chip_->setObjectName(QStringLiteral("sceneCardStatus"));
    chip_->setToolTip(QStringLiteral("Set status"));
    chip_->setPopupMode(QToolButton::InstantPopup);
    chip_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(chip_);
    menu->setToolTip(QStringLiteral("Set status"));
    // Each action captures its own copy of the status, because the loop variable is out of scope
    // by the time the author picks an entry.
    for (const QString& status : sceneCardStatuses()) {
        QAction* action = menu->addAction(sceneCardLabel(status));
        connect(action, &QAction::triggered, this,
                [this, status] { launch(QStringLiteral("SceneCard"), setStatus(status)); });
    }
    chip_->setMenu(menu);
    footer->addWidget(chip_);
    footer->addStretch(1);
    words_ = new QLabel(this);
    words_->setObjectName(QStringLiteral("sceneCardWords"));
    words_->setStyleSheet(QStringLiteral("font-size: 11pt; color: %1;").arg(cardRgba(TessarineColors::softInk, 0.55)));
    footer->addWidget(words_);
    column->addLayout(footer);

    // Both calls need the children made above: showFace fills in the texts, showButtons sets the
    // page and the enabled state from the editing and saving flags.
    showFace();
    showButtons();
}

// The board calls this when a rebuild meets a scene that already has a card. The face is refreshed
// during editing too, so it is up to date when the editor closes.
void SceneCard::setScene(const Scene& scene) {
    scene_ = scene;
    // The field holds the author's text while editing; otherwise it follows the stored summary.
    if (!editing_) editor_->setPlainText(QString::fromStdString(scene_.summary.value_or(std::string())));
    showFace();
}

void SceneCard::showFace() {
    const QString title = QString::fromStdString(scene_.title);
    // Shortened by hand because a button does not elide its own text; the 60 pixels held back
    // leave room for the padding and the icon, and the tooltip gives the full title.
    header_->setText(header_->fontMetrics().elidedText(title, Qt::ElideRight, kWidth - 60));
    header_->setToolTip(title);
    const QString summary = QString::fromStdString(scene_.summary.value_or(std::string())).trimmed();
    if (summary.isEmpty()) {
        synopsis_->setText(QStringLiteral("Add a synopsis\u2026"));
        synopsis_->setStyleSheet(QStringLiteral("font-size: 12.5pt; font-style: italic; color: %1;")
                                     .arg(cardRgba(TessarineColors::softInk, 0.5)));
    } else {
        // At most five lines; the rest is cut with an ellipsis.
        const QFontMetrics metrics(synopsis_->font());
        // The 26 pixels are the label's side margins of 12 each plus the card's margin of 1 on
        // either side.
        const int width = kWidth - 26;
        QString shown;
        int lines = 0;
        QString rest = summary;
        // Wraps greedily, one line a turn. fit starts at the whole rest and falls back to the
        // previous space until the text fits; a word too wide on its own loses one character at a
        // time. With room for "one two" only, "one two three" gives fit 13, then 7. rest is
        // trimmed and so begins with a visible character, which keeps fit at 1 or more and lets
        // the loop end.
        while (!rest.isEmpty() && lines < 5) {
            int fit = rest.size();
            while (fit > 1 && metrics.horizontalAdvance(rest.left(fit)) > width) {
                const int space = rest.lastIndexOf(u' ', fit - 1);
                fit = space > 0 ? space : fit - 1;
            }
            // The author's own line breaks end a line early. Trimming the rest has removed the
            // break, and any blank lines after it, before the next turn.
            const int newline = rest.indexOf(u'\n');
            if (newline >= 0 && newline < fit) fit = newline;
            QString piece = rest.left(fit);
            rest = rest.mid(fit).trimmed();
            // The ellipsis is appended before eliding, because a fifth line that fits would
            // otherwise stay unchanged and hide that more text follows.
            if (++lines == 5 && !rest.isEmpty())
                piece = metrics.elidedText(piece + QStringLiteral(" \u2026"), Qt::ElideRight, width);
            shown += (shown.isEmpty() ? QString() : QStringLiteral("\n")) + piece;
        }
        synopsis_->setText(shown);
        synopsis_->setStyleSheet(
            QStringLiteral("font-size: 12.5pt; color: %1;").arg(cardRgba(TessarineColors::ink, 0.85)));
    }
    const QString status = QString::fromStdString(scene_.status);
    const QColor color = sceneCardStatusColor(status);
    // The triangle is part of the text because the style sheet hides the button's own menu
    // indicator.
    chip_->setText(sceneCardLabel(status) + QStringLiteral(" \u25be"));
    chip_->setStyleSheet(QStringLiteral("QToolButton { font-size: 10pt; font-weight: bold; letter-spacing: 0.3px;"
                                        " color: %1; background: %2; border: 1px solid %3; border-radius: 10px;"
                                        " padding: 2px 8px; } QToolButton::menu-indicator { image: none; }")
                             .arg(color.name(), cardRgba(color, 0.12), cardRgba(color, 0.3)));
    words_->setText(QStringLiteral("%1 words").arg(scene_.wordCount));
}

// Turns editing_ and saving_ into widget state, so code that changes either flag has to call it
// afterwards. During a save the editor is read-only, which keeps the text on screen the same as
// the text that was sent.
void SceneCard::showButtons() {
    synopsisArea_->setCurrentIndex(editing_ ? 1 : 0);
    save_->setEnabled(!saving_);
    cancel_->setEnabled(!saving_);
    editor_->setReadOnly(saving_);
    save_->setText(saving_ ? QStringLiteral("\u2026") : QStringLiteral("Save"));
}

void SceneCard::openScene() {
    container_.read(workspaceControllerProvider)
        ->openTab(WorkspaceTab(QStringLiteral("scene"), cardIdText(scene_.id), QString::fromStdString(scene_.title)));
}

void SceneCard::startEditing() {
    if (editing_) return;
    editing_ = true;
    showButtons();
    editor_->setFocus();
}

// Ignored during a save, whose outcome is still open. Otherwise the typed text is dropped and the
// field goes back to the stored summary, ready for the next edit.
void SceneCard::cancelEditing() {
    if (saving_) return;
    editing_ = false;
    editor_->setPlainText(QString::fromStdString(scene_.summary.value_or(std::string())).trimmed());
    showButtons();
}

// Writes the editor's text as the scene's synopsis. What is needed after the wait is put into
// locals first, since the card can be deleted meanwhile and its members must not be touched then.
// saving_ is set before the wait, so a second launch returns at once. An emptied field is sent as
// an empty string, not as nullopt.
QCoro::Task<void> SceneCard::saveSummary() {
    if (saving_) co_return;
    QPointer<SceneCard> self(this);
    ProviderContainer& container = container_;
    const UuidValue sceneId = scene_.id;
    const UuidValue draftId = draftId_;
    const QString summary = editor_->toPlainText().trimmed();
    saving_ = true;
    showButtons();
    try {
        // Inside the try, so that being offline takes the same path as a failed call: a message,
        // and the editor left open.
        requireOnlineForServerWrite(container);
        co_await container.read(clientProvider)
            ->projects.updateSceneSynopsis(sceneId, summary.toStdString(), std::nullopt);
        // Runs even if the card is gone, because the board watches this same provider and gets the
        // changed draft through it. editing_ is cleared only after the write has succeeded.
        container.invalidate(draftChaptersAndScenesProvider(OptionalId(draftId)));
        if (self) self->editing_ = false;
    } catch (...) {
        // The editor stays open with the author's text.
        if (self)
            showShellMessage(self, QStringLiteral("Could not save synopsis: ") + errorText(std::current_exception()));
    }
    // Reached after success and failure alike, so the buttons come back either way.
    if (!self) co_return;
    saving_ = false;
    showButtons();
}

// The status is taken by value because the coroutine outlives the click that started it. The chip
// is not touched here: the new status arrives through setScene once the provider has been
// invalidated.
QCoro::Task<void> SceneCard::setStatus(QString status) {
    QPointer<SceneCard> self(this);
    ProviderContainer& container = container_;
    const UuidValue sceneId = scene_.id;
    const UuidValue draftId = draftId_;
    try {
        requireOnlineForServerWrite(container);
        co_await container.read(clientProvider)
            ->projects.updateSceneSynopsis(sceneId, std::nullopt, status.toStdString());
        container.invalidate(draftChaptersAndScenesProvider(OptionalId(draftId)));
    } catch (const OfflineWriteError& e) {
        // Offline the change cannot be made at all: say so rather than look ignored.
        if (self) showShellMessage(self, QString::fromStdString(e.what()));
    } catch (...) {
        // Any other failure leaves the old status on the card.
    }
}

// Watches the title and the synopsis, which lie over the card and get the mouse first. A press
// records where it began, a move may become a drag, and a release on the synopsis without a drag
// opens the editor. Apart from the move that made a drag and the synopsis release, events go on to
// the widget, so the title button still works out its own clicks.
bool SceneCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != synopsis_ && watched != header_) return QFrame::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // Cleared at each press, so that a drag whose release did not reach the card cannot
            // swallow the next click.
            dragged_ = false;
            // A null point means that no drag can start, which is how a press of another button
            // than the left is recorded.
            pressedAt_ = e->button() == Qt::LeftButton ? e->globalPosition().toPoint() : QPoint();
            break;  // the title button still takes its press
        }
        case QEvent::MouseMove:
            if (dragFrom(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event))) return true;
            break;
        case QEvent::MouseButtonRelease:
            pressedAt_ = QPoint();
            if (watched == synopsis_) {
                if (!std::exchange(dragged_, false)) startEditing();
                return true;
            }
            break;
        default:
            break;
    }
    return QFrame::eventFilter(watched, event);
}

// The same bookkeeping for presses that reach the card itself rather than one of the two watched
// children.
void SceneCard::mousePressEvent(QMouseEvent* event) {
    dragged_ = false;
    pressedAt_ = event->button() == Qt::LeftButton ? event->globalPosition().toPoint() : QPoint();
    QFrame::mousePressEvent(event);
}

void SceneCard::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom(this, event)) QFrame::mouseMoveEvent(event);
}

// Starts a drag once the pointer has moved far enough with the left button held, and returns true
// if it did. The distance is the sum of both axes: with a start distance of 10, a move of 6 and 3
// is still a click, 6 and 4 begins a drag. An open editor rules a drag out. exec blocks until the
// drop, so true comes back only when the drag is over.
bool SceneCard::dragFrom(QWidget*, QMouseEvent* event) {
    if (pressedAt_.isNull() || editing_ || !(event->buttons() & Qt::LeftButton)) return false;
    if ((event->globalPosition().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return false;
    // Taken before pressedAt_ is cleared, and in card coordinates whichever child was pressed: the
    // drag picture shows the whole card, and the hot spot must lie where it was grabbed.
    const QPoint grabbedAt = mapFromGlobal(pressedAt_);
    // Cleared before exec, so that a move delivered during the drag cannot start another one.
    pressedAt_ = QPoint();
    dragged_ = true;
    // The title button may have taken the press and would otherwise stay drawn as held down.
    header_->setDown(false);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kMimeType),
                  (cardIdText(scene_.id) + QLatin1Char('\n') + cardIdText(scene_.chapterId)).toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Grabbed before the fade is applied, so the picture under the pointer keeps its full
    // strength.
    drag->setPixmap(grab());
    drag->setHotSpot(grabbedAt);
    // The card stays in place, faded, while its picture follows the pointer.
    auto* faded = new QGraphicsOpacityEffect(this);
    faded->setOpacity(0.4);
    setGraphicsEffect(faded);
    QPointer<SceneCard> self(this);
    // Events can still be handled before exec returns, and a new value may rebuild the board and
    // delete this card; hence the guard. Setting a null effect also deletes the faded one.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    if (self) setGraphicsEffect(nullptr);
    return true;
}

// ---- the cards of one chapter ------------------------------------------------------------------

CardDropZone::CardDropZone(QString chapterId, QWidget* parent) : QWidget(parent), chapterId_(std::move(chapterId)) {
    setObjectName(QStringLiteral("corkboardChapterCards"));
    setAcceptDrops(true);
    // The bar belongs to no layout: showIndicator places it by hand. It lets mouse events through
    // to what lies beneath.
    indicator_ = new QWidget(this);
    indicator_->setObjectName(QStringLiteral("corkboardDropIndicator"));
    indicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    indicator_->setAttribute(Qt::WA_StyledBackground);
    indicator_->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(TessarineColors::interfaceBlue.name()));
    indicator_->hide();
}

// Gives the gap the pointer stands for, from 0 to the number of cards. With two cards in one row,
// their middles at x 100 and 314, a pointer at 150 gives 1 and at 400 gives 2. Right of a row's
// last card the search runs on to the row below, whose first card then matches by height.
int CardDropZone::insertionIndex(const QPoint& pos) const {
    for (int i = 0; i < int(cards_.size()); ++i) {
        if (!cards_[std::size_t(i)]) continue;
        const QRect r = cards_[std::size_t(i)]->geometry();
        // Above a row: before its first card; in a row: before the first card whose middle is
        // right of the pointer.
        if (pos.y() < r.top() || (pos.y() <= r.bottom() && pos.x() < r.center().x())) return i;
    }
    return int(cards_.size());
}

// Returns the dragged scene's id if this zone can take it, otherwise an empty string; enter, move
// and drop all ask here. The data must be the scene id, a newline and the chapter id, as dragFrom
// writes it.
QString CardDropZone::sceneOf(const QMimeData* data) const {
    if (!data || !data->hasFormat(QString::fromLatin1(SceneCard::kMimeType))) return {};
    const QStringList parts =
        QString::fromUtf8(data->data(QString::fromLatin1(SceneCard::kMimeType))).split(QLatin1Char('\n'));
    // Cards move within their chapter only: the server reorders scenes inside one.
    if (parts.size() != 2 || parts[1] != chapterId_) return {};
    // The scene must also have a card here at this moment, which lets dropEvent count on finding
    // it.
    for (const auto& card : cards_)
        if (card && cardIdText(card->scene().id) == parts[0]) return parts[0];
    return {};
}

void CardDropZone::showIndicator(int index) {
    std::vector<QRect> shown;
    for (const auto& card : cards_)
        if (card) shown.push_back(card->geometry());
    if (shown.empty()) return indicator_->hide();
    // Centred in the gap before the card, or after the last one.
    const bool after = index >= int(shown.size());
    const QRect r = shown[std::size_t(after ? shown.size() - 1 : index)];
    // A card that starts at x 220 gets the bar at 211; for a card at 0 the result is held at 0, as
    // -9 would put the bar outside the zone.
    const int x = after ? r.right() + 5 : std::max(0, r.left() - 9);
    indicator_->setGeometry(x, r.top(), 4, r.height());
    indicator_->show();
    // The bar was created before the cards and would otherwise lie beneath them.
    indicator_->raise();
}

void CardDropZone::dragEnterEvent(QDragEnterEvent* event) {
    if (sceneOf(event->mimeData()).isEmpty()) return event->ignore();
    event->acceptProposedAction();
    showIndicator(insertionIndex(event->position().toPoint()));
}

void CardDropZone::dragMoveEvent(QDragMoveEvent* event) {
    if (sceneOf(event->mimeData()).isEmpty()) return event->ignore();
    event->acceptProposedAction();
    showIndicator(insertionIndex(event->position().toPoint()));
}

void CardDropZone::dragLeaveEvent(QDragLeaveEvent*) { indicator_->hide(); }

void CardDropZone::dropEvent(QDropEvent* event) {
    indicator_->hide();
    const QString sceneId = sceneOf(event->mimeData());
    if (sceneId.isEmpty()) return event->ignore();
    event->acceptProposedAction();
    int from = -1;
    // sceneOf has just matched the id against these same cards, so from ends up as a real
    // position.
    for (int i = 0; i < int(cards_.size()); ++i)
        if (cards_[std::size_t(i)] && cardIdText(cards_[std::size_t(i)]->scene().id) == sceneId) from = i;
    const int steps = reorderSteps(from, insertionIndex(event->position().toPoint()), int(cards_.size()));
    // With 0 steps nothing is requested, though the drop itself has been accepted.
    if (steps != 0 && onReorder) onReorder(sceneId, steps);
}

// Paints the whole card by hand; the translucent background lets the board show around the rounded
// corners.
void SceneCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -3);
    // A soft shadow two pixels down.
    for (int i = 3; i >= 1; --i) {
        // Three nested shapes reach 1.5, 1 and 0.5 pixels beyond the card at alpha 4 each, so the
        // shade adds up to about 12 close to the card and thins out to 4 at the rim.
        QPainterPath shade;
        shade.addRoundedRect(card.translated(0, 2).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5), 10 + i, 10 + i);
        p.fillPath(shade, QColor(0, 0, 0, 4));
    }
    QPainterPath path;
    path.addRoundedRect(card, 10, 10);
    p.fillPath(path, Qt::white);
    p.setPen(QPen(QColor(0, 0, 0, 20), 1));
    p.drawPath(path);
}

// ---- the board ---------------------------------------------------------------------------------

CorkboardView::CorkboardView(ProviderContainer& container, UuidValue draftId, QWidget* parent)
    : QWidget(parent), container_(container), draftId_(draftId) {
    setObjectName(QStringLiteral("corkboard"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QString::fromLatin1(kCorkboardBackground)));
    setPalette(pal);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Made last, because render puts its widgets into layout_.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

// Looks for a value first, so a state that still carries one keeps the board even if it is loading
// or has failed as well. The other branches go through showOnly, which gives up the cards and any
// editor open in them.
void CorkboardView::render(const ConsumerRef& ref) {
    const auto chapters = ref.watch(draftChaptersAndScenesProvider(OptionalId(draftId_)));
    if (const auto* value = chapters.valueOrNull()) {
        if (value->empty()) {
            showOnly(boardMessage(QStringLiteral("No chapters yet. Add chapters and scenes to see them here."),
                                  QStringLiteral("font-size: 14pt; color: %1;").arg(TessarineColors::softInk.name())));
        } else {
            showBoard(*value);
        }
    } else if (chapters.hasError()) {
        showOnly(boardMessage(QStringLiteral("Could not load outline: ") + chapters.errorMessage(),
                              QStringLiteral("color: #8A4A4A;")));
    } else {
        auto* busy = new QWidget;
        auto* box = new QVBoxLayout(busy);
        auto* bar = new QProgressBar(busy);
        // A range of 0 to 0 makes the bar a busy indicator without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedWidth(120);
        box->addWidget(bar, 0, Qt::AlignCenter);
        showOnly(busy);
    }
}

// Takes over a widget that has no parent yet. message_ is set only when that widget is a label, so
// the busy bar leaves message() empty.
void CorkboardView::showOnly(QWidget* widget) {
    // A message in place of the board: its cards go with it.
    if (shown_) shown_->deleteLater();
    cards_.clear();
    order_.clear();
    shown_ = widget;
    message_ = qobject_cast<QLabel*>(widget);
    layout_->addWidget(widget);
}

// Builds a new scroll area for each value instead of changing the old one, and moves the cards
// that still have a scene into it. The old area goes only after that.
void CorkboardView::showBoard(const std::vector<Chapter>& chapters) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("corkboardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }")
                              .arg(QString::fromLatin1(kCorkboardBackground)));
    auto* sheet = new QWidget;
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 20, 24, 60);
    column->setSpacing(0);
    // Gathered aside because cards_ is still needed for lookups during the loop; both replace the
    // old members at the end.
    std::map<QString, QPointer<SceneCard>> kept;
    std::vector<QPointer<SceneCard>> order;
    for (const Chapter& chapter : chapters) {
        const auto scenes = chapterScenesInOrder(chapter);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(10);
        auto* title = new QLabel(QString::fromStdString(chapter.title), sheet);
        title->setObjectName(QStringLiteral("chapterSectionTitle"));
        title->setStyleSheet(
            QStringLiteral("font-size: 16pt; font-weight: bold; color: %1;").arg(TessarineColors::ink.name()));
        auto* count = new QLabel(chapterCountLine(scenes.size(), chapterWordCount(chapter)), sheet);
        count->setObjectName(QStringLiteral("chapterSectionCount"));
        count->setStyleSheet(
            QStringLiteral("font-size: 12pt; color: %1;").arg(cardRgba(TessarineColors::softInk, 0.6)));
        heading->addWidget(title);
        heading->addWidget(count, 0, Qt::AlignBaseline);
        heading->addStretch(1);
        column->addLayout(heading);
        column->addSpacing(10);
        if (scenes.empty()) {
            auto* none = new QLabel(QStringLiteral("No scenes in this chapter."), sheet);
            none->setObjectName(QStringLiteral("chapterSectionEmpty"));
            none->setStyleSheet(QStringLiteral("font-size: 12pt; font-style: italic; color: %1;")
                                    .arg(cardRgba(TessarineColors::softInk, 0.5)));
            column->addWidget(none);
        } else {
            auto* cardsBox = new CardDropZone(cardIdText(chapter.id), sheet);
            // The zone knows only its own chapter and cards; asking the server for the move is
            // left to the board.
            cardsBox->onReorder = [this](const QString& sceneId, int steps) { moveCard(sceneId, steps); };
            std::vector<QPointer<SceneCard>> chapterCards;
            auto* flow = new rich_text_editor::FlowLayout(cardsBox, 14);
            for (const Scene& scene : scenes) {
                const QString key = cardIdText(scene.id);
                SceneCard* card = nullptr;
                // The map holds guarded pointers, so an entry can be null after its card was
                // deleted; a new card is made in that case.
                if (const auto it = cards_.find(key); it != cards_.end() && it->second) {
                    card = it->second;
                    // Has to happen before the old board is deleted, which would take its children
                    // along. The reused card keeps its open editor, the typed text and a save in
                    // progress.
                    card->setParent(cardsBox);
                    card->setScene(scene);
                } else {
                    card = new SceneCard(container_, scene, draftId_, cardsBox);
                }
                // setParent hides a widget, so a reused card has to be shown again.
                card->show();
                flow->addWidget(card);
                kept[key] = card;
                order.push_back(card);
                chapterCards.push_back(card);
            }
            cardsBox->setCards(std::move(chapterCards));
            column->addWidget(cardsBox);
        }
        column->addSpacing(28);
    }
    column->addStretch(1);
    scroll->setWidget(sheet);
    // Cards of scenes that went away go with the old board.
    cards_ = std::move(kept);
    // cards_ is sorted by id, so the order on the board is kept separately for cards().
    order_ = std::move(order);
    // Deferred rather than immediate, because a rebuild may come while an event of the old board
    // is still being handled.
    if (shown_) shown_->deleteLater();
    shown_ = scroll;
    message_ = nullptr;
    layout_->addWidget(scroll);
}

// Starts the move without waiting for it. The lambda captures nothing: its arguments are copied
// into the coroutine and live as long as it does, whereas captures would vanish with the lambda
// when this method returns. The container goes in by reference and has to outlive the call.
void CorkboardView::moveCard(const QString& sceneId, int steps) {
    auto move = [](QPointer<CorkboardView> self, ProviderContainer& c, UuidValue id, int places) -> QCoro::Task<void> {
        try {
            co_await ProjectActions::moveScene(c, id, places);
        } catch (...) {
            // The board shows the order the server kept.
            if (self) showShellMessage(self, QStringLiteral("Could not move the scene: ") + errorText(std::current_exception()));
        }
    };
    launch(QStringLiteral("CorkboardView"), move(this, container_, UuidValue::parse(sceneId.toStdString()), steps));
}

// In board order, leaving out cards that were deleted since the last build.
std::vector<SceneCard*> CorkboardView::cards() const {
    std::vector<SceneCard*> out;
    for (const auto& card : order_)
        if (card) out.push_back(card);
    return out;
}

QString CorkboardView::message() const { return message_ ? message_->text() : QString(); }

}  // namespace tessarine_studio
