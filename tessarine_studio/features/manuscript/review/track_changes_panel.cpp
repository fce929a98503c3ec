/*
 * Shows one card per tracked change of the current scene and passes accept and reject clicks on to
 * the editor state. The panel keeps no list of changes itself: rebuild() asks the editor source
 * for the state, moves the signal connections to it, empties the list and fills it again from
 * getTrackedChanges(). Editor signals and clicks go through scheduleRebuild(), which waits for the
 * event loop, while setScene() rebuilds at once. Each card carries its own copy of its change and
 * scene id.
 */
#include "features/manuscript/review/track_changes_panel.h"

#include "features/manuscript/document_editor_state.h"
#include "features/manuscript/review/tracked_changes.h"

#include "ui/components/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

const QColor kTrackAccept = QColor::fromRgba(0xFF4CAF50);
const QColor kTrackReject = QColor::fromRgba(0xFFEF5350);

QToolButton* trackIconButton(const QString& icon, const QString& tip, const QColor& colour, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(materialIcon(icon, 20, colour));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Builds one card. `review` is called with true for Accept and false for Reject; the card knows
// nothing of the editor, so the caller decides what a click does.
QWidget* trackChangeItem(const TrackedChange& change, bool enabled, const std::function<void(bool)>& review,
                         QWidget* parent) {
    const QColor colour = QColor::fromRgba(authorColor(change.author));
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("trackChangeItem"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    // The style is built from the card's object name, so the name has to be set before this call.
    card->setStyleSheet(tintedCardStyle(card->objectName(), colour, 0.07, 0.22));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(card);
    icon->setPixmap(materialIcon(change.isInsertion ? QStringLiteral("add_circle_outline")
                                                    : QStringLiteral("remove_circle_outline"),
                                 16, colour)
                        .pixmap(16, 16));
    auto* label = new QLabel(
        (change.isInsertion ? QStringLiteral("Inserted by ") : QStringLiteral("Deleted by ")) + change.author, card);
    label->setObjectName(QStringLiteral("changeLabel"));
    label->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 700; background: transparent; border: none;").arg(cssColour(colour)));
    head->addWidget(icon);
    head->addWidget(label, 1);
    column->addLayout(head);
    auto* text = new QLabel(QStringLiteral("\"") + changePreview(change.text) + QStringLiteral("\""), card);
    text->setObjectName(QStringLiteral("changeText"));
    text->setWordWrap(true);
    // By default a QLabel guesses the format, and manuscript text such as "<b>" could then be
    // rendered as markup instead of being shown as written.
    text->setTextFormat(Qt::PlainText);
    QFont f = text->font();
    f.setItalic(true);
    f.setStrikeOut(!change.isInsertion);
    text->setFont(f);
    text->setStyleSheet(
        change.isInsertion
            ? QStringLiteral("background: transparent; border: none;")
            : QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColour(colour)));
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* accept = makePillButton(QStringLiteral("Accept"), kTrackAccept, card);
    accept->setObjectName(QStringLiteral("acceptChange"));
    QPushButton* reject = makePillButton(QStringLiteral("Reject"), kTrackReject, card);
    reject->setObjectName(QStringLiteral("rejectChange"));
    accept->setEnabled(enabled);
    reject->setEnabled(enabled);
    // `review` is copied into both slots: the parameter refers to the caller's temporary, which is
    // gone by the time a button is clicked. With the card as context object, the connections end
    // when the card is destroyed.
    QObject::connect(accept, &QPushButton::clicked, card, [review] { review(true); });
    QObject::connect(reject, &QPushButton::clicked, card, [review] { review(false); });
    buttons->addWidget(accept);
    buttons->addWidget(reject);
    column->addLayout(buttons);
    return card;
}

}  // namespace

// Builds the fixed widgets once; later rebuilds only change texts, visibility, stretch and the
// cards in list_. `editor` is a callable that may be empty or return null, so its result is
// checked before each use.
TrackChangesPanel::TrackChangesPanel(EditorStateSource editor, std::optional<tessarine_client::UuidValue> sceneId,
                                     QWidget* parent)
    : QWidget(parent), editor_(std::move(editor)), sceneId_(std::move(sceneId)) {
    setObjectName(QStringLiteral("trackChangesPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    count_ = new QLabel(body_);
    count_->setObjectName(QStringLiteral("pendingChangesLabel"));
    QFont f = count_->font();
    f.setBold(true);
    count_->setFont(f);
    acceptAll_ = trackIconButton(QStringLiteral("done_all"), QStringLiteral("Accept all"), kTrackAccept, body_);
    acceptAll_->setObjectName(QStringLiteral("acceptAllChanges"));
    rejectAll_ = trackIconButton(QStringLiteral("close"), QStringLiteral("Reject all"), kTrackReject, body_);
    rejectAll_->setObjectName(QStringLiteral("rejectAllChanges"));
    header->addWidget(count_, 1);
    header->addWidget(acceptAll_);
    header->addWidget(rejectAll_);
    column->addLayout(header);
    auto* scroll = scroll_ = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* listHost = new QWidget(scroll);
    listHost->setObjectName(QStringLiteral("trackChangesList"));
    // list_ is the layout of the scrolled host widget, which is how rebuild() finds the parent for
    // new cards: list_->parentWidget().
    list_ = new QVBoxLayout(listHost);
    list_->setContentsMargins(0, 4, 0, 4);
    list_->setSpacing(8);
    scroll->setWidget(listHost);
    column->addWidget(scroll, 1);
    outer->addWidget(body_);
    message_ = makeCentredText(QString(), this);
    message_->setObjectName(QStringLiteral("trackChangesMessage"));
    outer->addWidget(message_, 1);

    connect(acceptAll_, &QToolButton::clicked, this, [this] {
        // The state is looked up at click time, not captured here, because the editor behind the
        // source can change while the panel lives.
        if (auto* s = editor_ ? editor_() : nullptr; s && sceneId_) s->acceptAllChanges(*sceneId_);
        scheduleRebuild();
    });
    connect(rejectAll_, &QToolButton::clicked, this, [this] {
        if (auto* s = editor_ ? editor_() : nullptr; s && sceneId_) s->rejectAllChanges(*sceneId_);
        scheduleRebuild();
    });
    // Must stay last: rebuild() uses the labels, buttons, layouts and scroll area created above.
    rebuild();
}

// Rebuilds without waiting. If a scheduled rebuild is still queued, it runs later and simply reads
// the new scene again.
void TrackChangesPanel::setScene(const std::optional<tessarine_client::UuidValue>& sceneId) {
    sceneId_ = sceneId;
    rebuild();
}

// Moves the two signal connections to the state now in use; rebuild() calls it each time, so an
// unchanged state returns early and is never connected twice. source_ is a QPointer and turns null
// when the state is destroyed, so a new state is still recognised as different even if it has the
// same address.
void TrackChangesPanel::follow(DocumentEditorState* state) {
    if (state == source_.data()) return;
    disconnect(revisionConnection_);
    disconnect(installedConnection_);
    source_ = state;
    if (!state) return;
    revisionConnection_ =
        connect(state, &DocumentEditorState::trackChangesRevisionChanged, this, &TrackChangesPanel::scheduleRebuild);
    installedConnection_ =
        connect(state, &DocumentEditorState::sceneInstalled, this, &TrackChangesPanel::scheduleRebuild);
}

// Gives the spare height either to the body with its list or to the message, so that a lone
// message is centred in the free space. The cast relies on the constructor having installed a
// QVBoxLayout, with body_ and message_ as its direct items.
void TrackChangesPanel::setStretchFor(bool list) {
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->setStretchFactor(body_, list ? 1 : 0);
    outer->setStretchFactor(message_, list ? 0 : 1);
}

void TrackChangesPanel::scheduleRebuild() {
    // The counter moves inside the editor's own change handling: rebuild once that is over.
    if (rebuildPending_) return;
    // Several requests before the timer fires collapse into one rebuild, for example a click on
    // "Accept all" together with the counter signal it causes.
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before rebuild(), so that a change signalled during the rebuild can queue
        // another one instead of being dropped.
        rebuildPending_ = false;
        rebuild();
    });
}

// Ends in one of three views: only the message when there is no scene or editor, the header plus a
// message when the scene has no changes, or the header plus the cards.
void TrackChangesPanel::rebuild() {
    DocumentEditorState* state = editor_ ? editor_() : nullptr;
    // Runs before the early return below, so that a vanished editor is also let go of.
    follow(state);
    clearReviewLayout(list_);
    if (!sceneId_ || !state) {
        message_->setText(QStringLiteral("Select a scene to view tracked changes."));
        message_->show();
        body_->hide();
        setStretchFor(false);
        return;
    }
    const auto changes = state->getTrackedChanges(*sceneId_);
    const int n = int(changes.size());
    const bool enabled = state->canReviewChanges();
    count_->setText(pendingChangesLabel(n));
    acceptAll_->setVisible(n > 0);
    rejectAll_->setVisible(n > 0);
    acceptAll_->setEnabled(enabled);
    rejectAll_->setEnabled(enabled);
    // The body is shown even with no changes, so the header still reads "0 pending changes" above
    // the message; only the scroll area and the two bulk buttons are hidden.
    body_->show();
    scroll_->setVisible(n > 0);
    setStretchFor(n > 0);
    if (n == 0) {
        message_->setText(QStringLiteral("No pending changes in this scene."));
        message_->show();
        return;
    }
    message_->hide();
    // A copy for the cards: a click then acts on the scene its card was built for, even if
    // sceneId_ has changed since.
    const auto sceneId = *sceneId_;
    for (const TrackedChange& change : changes) {
        // The callback outlives this call, so it holds a guarded pointer and does nothing once the
        // panel is gone.
        QPointer<TrackChangesPanel> self(this);
        list_->addWidget(trackChangeItem(
            change, enabled,
            [self, change, sceneId](bool accept) {
                if (!self) return;
                if (auto* s = self->editor_ ? self->editor_() : nullptr) {
                    if (accept) s->acceptChange(sceneId, change);
                    else s->rejectChange(sceneId, change);
                }
                // A rebuild clears the list that holds the clicked button, so it has to wait until
                // the click has been handled. It is also requested when no editor was found, which
                // brings the panel up to date with that.
                self->scheduleRebuild();
            },
            list_->parentWidget()));
    }
    // Takes up the height left below the cards, so that a few cards stay at the top instead of
    // spreading out.
    list_->addStretch(1);
}

}  // namespace tessarine_studio
