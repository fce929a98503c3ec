/*
 * Shows a scene's snapshots as a list of cards and runs the coroutines that take, restore, delete
 * and compare them. The constructor builds the fixed widgets once; render refills the card list,
 * watching the scene's revisions through the binding, and runs again when setScene picks another
 * scene. Card buttons launch the coroutines, which leave the list to render. The editor state is
 * fetched through editor_ at the moment of use and may be null. After a wait, a coroutine checks
 * its QPointer before it touches a member, and it works on a scene id copied before the wait.
 */
#include "features/manuscript/review/revisions_panel.h"

#include "features/manuscript/document_editor_state.h"
#include "features/manuscript/review/review_actions.h"
#include "features/manuscript/review/review_models.h"
#include "features/manuscript/review/revision_diff_dialog.h"

#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

// Returns the text as typed, or none when the dialog ends with anything but 1. Save and the Return
// key both close it with 1, Cancel with 0. Saving an empty field gives an empty string, not none;
// takeSnapshot deals with that case.
QCoro::Task<std::optional<QString>> askSnapshotNameInDialog(QWidget* context) {
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("snapshotName"));
    TessarineDialog::inputDecoration(QStringLiteral("Snapshot name"), QStringLiteral("e.g., Before the rewrite"))
        .applyTo(field);
    // Filled at the moment of saving, so the name can be read after the wait without touching the
    // field of a dialog that has closed.
    auto text = std::make_shared<QString>();
    // The buttons are built before the dialog that holds them, so their handlers capture this
    // variable by reference and read it when clicked. The reference stays good during the wait
    // because the variable lives in the suspended coroutine's frame.
    TessarineDialog* dialog = nullptr;
    const auto save = [&dialog, field, text] {
        *text = field->text();
        dialog->closeWith(1);
    };
    QList<QWidget*> actions{TessarineDialog::actionButton(
                                QStringLiteral("Cancel"), [&dialog] { dialog->closeWith(0); }, false),
                            TessarineDialog::actionGap(), TessarineDialog::actionButton(QStringLiteral("Save"), save)};
    dialog = new TessarineDialog(QStringLiteral("Take Snapshot"), field, actions, 450);
    dialog->setObjectName(QStringLiteral("takeSnapshotDialog"));
    QObject::connect(field, &QLineEdit::returnPressed, field, save);
    // The focus is set from the event loop, once this function has gone on to show the dialog.
    // With the field as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    const auto result = co_await showTessarineDialog(context, dialog);
    if (!result || *result != 1) co_return std::nullopt;
    co_return *text;
}

// A card that opens the comparison when clicked outside its buttons.
class RevisionCardView final : public QWidget {
public:
    RevisionCardView(std::function<void()> onOpen, QWidget* parent) : QWidget(parent), onOpen_(std::move(onOpen)) {
        setObjectName(QStringLiteral("revisionCard"));
        // A QWidget subclass needs this attribute to paint the background and border of its style
        // sheet. The sheet selects by object name so that the labels and buttons inside don't take
        // the border too.
        setAttribute(Qt::WA_StyledBackground, true);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral(
            "QWidget#revisionCard { background: rgba(255,255,255,14); border: 1px solid rgba(255,255,255,28);"
            " border-radius: 12px; }"));
    }

protected:
    // Qt sends the release to the widget that took the press even if the pointer has left it, so
    // the rect test lets the user drag off the card to call off the click. The tool buttons accept
    // their own mouse events, which therefore don't arrive here.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_) onOpen_();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onOpen_;
};

QToolButton* revisionCardButton(const QString& icon, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(materialIcon(icon, 18, QColor(0xC8, 0xC9, 0xD8)));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

// Fills just the empty prompts in a copy, so a caller can replace one and keep the dialogs for the
// rest. The panel stores the result, which is why its coroutines call the prompts without testing
// them.
RevisionPrompts RevisionPrompts::withDefaults() const {
    RevisionPrompts p = *this;
    if (!p.askName) p.askName = askSnapshotNameInDialog;
    // The namespace is spelled out in the lambda because inside this member function the plain
    // name would find the field confirmRestore, not the free function.
    if (!p.confirmRestore)
        p.confirmRestore = [](QWidget* c, QString title) { return tessarine_studio::confirmRestore(c, title); };
    if (!p.confirmDelete)
        p.confirmDelete = [](QWidget* c, QString title) {
            return ConfirmDeleteDialog::show(
                c, QStringLiteral("Delete snapshot?"),
                QStringLiteral("\"") + title + QStringLiteral("\" will be permanently removed."));
        };
    return p;
}

RevisionsPanel::RevisionsPanel(ProviderContainer& container, EditorStateSource editor,
                               std::optional<tc::UuidValue> sceneId, ReviewMessage message, RevisionPrompts prompts,
                               QWidget* parent)
    : QWidget(parent),
      container_(container),
      editor_(std::move(editor)),
      sceneId_(std::move(sceneId)),
      message_(message ? std::move(message) : defaultReviewMessage()),
      prompts_(prompts.withDefaults()) {
    setObjectName(QStringLiteral("revisionsPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    noScene_ = makeCentredText(QStringLiteral("Select a scene to manage snapshots."), this);
    outer->addWidget(noScene_);
    scenePart_ = new QWidget(this);
    auto* column = new QVBoxLayout(scenePart_);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    count_ = new QLabel(scenePart_);
    count_->setObjectName(QStringLiteral("snapshotCount"));
    header->addWidget(count_, 1);
    take_ = new QPushButton(materialIcon(QStringLiteral("add"), 16, QColor(0xF2, 0xEB, 0xDD)),
                            QStringLiteral("Take Snapshot"), scenePart_);
    take_->setObjectName(QStringLiteral("takeSnapshot"));
    connect(take_, &QPushButton::clicked, this, [this] { launch(QStringLiteral("RevisionsPanel"), takeSnapshot()); });
    takeBusy_ = makeBusyBar(scenePart_);
    takeBusy_->setFixedWidth(60);
    takeBusy_->hide();
    header->addWidget(takeBusy_);
    header->addWidget(take_);
    column->addLayout(header);
    auto* scroll = new QScrollArea(scenePart_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget(scroll);
    host->setObjectName(QStringLiteral("revisionList"));
    list_ = new QVBoxLayout(host);
    list_->setContentsMargins(0, 8, 0, 0);
    list_->setSpacing(8);
    scroll->setWidget(host);
    column->addWidget(scroll, 1);
    outer->addWidget(scenePart_, 1);
    // Made last: its callback is render, which uses the labels, the scene part and the list layout
    // created above.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

// The same id is ignored, so repeating it doesn't rebuild the cards. A new id, or none, is stored
// before the binding renders, since render reads sceneId_.
void RevisionsPanel::setScene(const std::optional<tc::UuidValue>& sceneId) {
    if (sceneId == sceneId_) return;
    sceneId_ = sceneId;
    binding_->render();
}

// False as well when there is no editor source or it gives null. Render reads this once per
// rebuild for the whole list; openDiff reads it again when the comparison opens.
bool RevisionsPanel::canRestore() const {
    DocumentEditorState* state = editor_ ? editor_() : nullptr;
    return state && state->canReviewChanges();
}

// Sets the flag that makes takeSnapshot refuse to start, and swaps the button with the busy bar so
// that one of the two shows.
void RevisionsPanel::setSaving(bool saving) {
    saving_ = saving;
    take_->setVisible(!saving);
    takeBusy_->setVisible(saving);
}

// Old data wins over a running reload: loading with a list in hand skips the busy bar and keeps
// the cards. An error wins over old data, so the cards give way to the message. Without a scene it
// stops before watching anything.
void RevisionsPanel::render(ConsumerRef& ref) {
    noScene_->setVisible(!sceneId_);
    scenePart_->setVisible(sceneId_.has_value());
    clearReviewLayout(list_);
    if (!sceneId_) return;
    const auto value = ref.watch(sceneRevisionsProvider(OptionalId(*sceneId_)));
    QWidget* host = list_->parentWidget();
    const auto* revisions = value.valueOrNull();
    count_->setText(revisions && !value.hasError() ? snapshotCountLabel(int(revisions->size())) : QString());
    if (value.isLoading() && !revisions && !value.hasError()) {
        list_->addWidget(makeBusyBar(host));
    } else if (value.hasError()) {
        auto* error = makeCentredText(QStringLiteral("Error loading snapshots: ") + value.errorMessage(), host);
        error->setObjectName(QStringLiteral("snapshotsError"));
        list_->addWidget(error);
    } else if (revisions && revisions->empty()) {
        auto* empty = makeCentredText(
            QStringLiteral("No snapshots yet.\nTake a snapshot to save the current state of this scene."), host);
        empty->setObjectName(QStringLiteral("snapshotsEmpty"));
        list_->addWidget(empty);
    } else if (revisions) {
        const bool restorable = canRestore();
        for (const tc::SceneRevision& r : *revisions) {
            // The callbacks outlive this call, so each takes its own copy of the revision. The
            // card's callback is a bare std::function with no Qt context object, hence the guard;
            // the button connections below end with the panel itself.
            QPointer<RevisionsPanel> self(this);
            auto* card = new RevisionCardView(
                [self, r] {
                    if (self) launch(QStringLiteral("RevisionsPanel"), self->openDiff(r));
                },
                host);
            auto* row = new QHBoxLayout(card);
            row->setContentsMargins(12, 8, 6, 8);
            auto* texts = new QVBoxLayout;
            auto* title = new QLabel(card);
            title->setObjectName(QStringLiteral("revisionTitle"));
            title->setTextFormat(Qt::PlainText);
            // The bold font has to be set before measuring, because the title is cut to 190 pixels
            // as measured in the label's current font.
            QFont f = title->font();
            f.setBold(true);
            title->setFont(f);
            title->setText(title->fontMetrics().elidedText(QString::fromStdString(r.title), Qt::ElideRight, 190));
            texts->addWidget(title);
            QString meta = snapshotTime(r.createdAt.toQDateTime());
            // A count of 0 leaves the line out; 1250 adds "1250 words" under the time.
            if (r.wordCount > 0) meta += QStringLiteral("\n") + QString::number(r.wordCount) + QStringLiteral(" words");
            auto* when = new QLabel(meta, card);
            when->setStyleSheet(QStringLiteral("color: rgba(190,190,205,220); font-size: 11px;"));
            texts->addWidget(when);
            row->addLayout(texts, 1);
            QToolButton* restore =
                revisionCardButton(QStringLiteral("restore"), QStringLiteral("Restore this snapshot"), card);
            restore->setObjectName(QStringLiteral("restoreSnapshot"));
            restore->setEnabled(restorable);
            connect(restore, &QToolButton::clicked, this,
                    [this, r] { launch(QStringLiteral("RevisionsPanel"), this->restore(r)); });
            QToolButton* del =
                revisionCardButton(QStringLiteral("delete_outline"), QStringLiteral("Delete snapshot"), card);
            del->setObjectName(QStringLiteral("deleteSnapshot"));
            connect(del, &QToolButton::clicked, this,
                    [this, r] { launch(QStringLiteral("RevisionsPanel"), this->remove(r)); });
            row->addWidget(restore, 0, Qt::AlignTop);
            row->addWidget(del, 0, Qt::AlignTop);
            list_->addWidget(card);
        }
    }
    // Takes up the spare height so that a short list stays at the top.
    list_->addStretch(1);
}

QCoro::Task<void> RevisionsPanel::takeSnapshot() {
    DocumentEditorState* state = editor_ ? editor_() : nullptr;
    if (!sceneId_ || !state || saving_) co_return;
    QPointer<RevisionsPanel> self(this);
    const tc::UuidValue sceneId = *sceneId_;
    const auto typed = co_await prompts_.askName(this);
    if (!self || !typed) co_return;
    // "  Draft 2 " is saved as "Draft 2"; three spaces trim to nothing and end the call like a
    // cancel.
    const QString title = typed->trimmed();
    if (title.isEmpty()) co_return;
    // The text of the panel's scene, even when another scene of the chapter has the focus.
    state = editor_ ? editor_() : nullptr;
    if (!state) co_return;
    // No wait separates the two reads, so the word count belongs to the same text as the stored
    // content.
    const auto content = state->getSceneContentJson(sceneId);
    const int words = snapshotWordCount(state->getPlainText(sceneId));
    setSaving(true);
    // Every argument is a named value: temporaries inside a co_await are not safe with our compiler.
    std::optional<std::string> body;
    if (content) body = content->toStdString();
    const std::string name = title.toStdString();
    // The failure is kept rather than reported in the catch, so success and failure both pass the
    // guard below and reach setSaving(false). Skipping that call would leave the button hidden and
    // block further snapshots.
    std::exception_ptr failure;
    try {
        co_await SceneRevisionActions::createRevision(container_, body, sceneId, name, words);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) message_(this, QStringLiteral("Error saving snapshot: ") + errorText(failure));
    setSaving(false);
}

QCoro::Task<void> RevisionsPanel::restore(tc::SceneRevision revision) {
    // A snapshot without content is left alone before any question is asked, so an empty one can't
    // wipe the scene.
    if (!revision.content || revision.content->empty() || !sceneId_) co_return;
    QPointer<RevisionsPanel> self(this);
    const tc::UuidValue sceneId = *sceneId_;
    const QString title = QString::fromStdString(revision.title);
    const bool yes = co_await prompts_.confirmRestore(this, title);
    if (!yes || !self) co_return;
    // The editor is looked up after the answer because it may have closed during the question; in
    // that case nothing is restored.
    if (DocumentEditorState* state = editor_ ? editor_() : nullptr)
        state->restoreSceneContent(QString::fromStdString(*revision.content), sceneId);
}

// Needs a scene but no editor, as it works on the stored snapshot. The revision is taken by value
// so that it survives the wait even if the card it came from is rebuilt.
QCoro::Task<void> RevisionsPanel::remove(tc::SceneRevision revision) {
    if (!sceneId_) co_return;
    QPointer<RevisionsPanel> self(this);
    const tc::UuidValue sceneId = *sceneId_;
    const QString title = QString::fromStdString(revision.title);
    const bool yes = co_await prompts_.confirmDelete(this, title);
    if (!yes || !self) co_return;
    std::exception_ptr failure;
    try {
        co_await SceneRevisionActions::deleteRevision(container_, revision.id, sceneId, revision.title);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure) message_(this, QStringLiteral("Error deleting snapshot: ") + errorText(failure));
}

QCoro::Task<void> RevisionsPanel::openDiff(tc::SceneRevision revision) {
    DocumentEditorState* state = editor_ ? editor_() : nullptr;
    const std::optional<tc::UuidValue> sceneId = sceneId_;
    // The comparison uses the editor's content as it is at this moment; with no editor or no scene
    // it gets none.
    const std::optional<QString> current = state && sceneId ? state->getSceneContentJson(sceneId) : std::nullopt;
    QPointer<RevisionsPanel> self(this);
    const bool restorable = canRestore();
    // Runs later, from the comparison, so it tests the panel and fetches the editor anew. It keeps
    // the scene id from the opening, so the text goes to the scene that was compared even if
    // setScene has since moved the panel on.
    const std::function<void(const QString&)> restore = [self, sceneId](const QString& content) {
        if (!self || !sceneId) return;
        if (DocumentEditorState* s = self->editor_ ? self->editor_() : nullptr)
            s->restoreSceneContent(content, sceneId);
    };
    co_await showRevisionDiff(this, revision, current, restorable, restore);
}

}  // namespace tessarine_studio
