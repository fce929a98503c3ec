/*
 * Compares a snapshot with the current text in a dialog and offers to restore it. The view's
 * constructor starts the word diff and shows a waiting label; when the diff finishes, show() turns
 * the ops into two documents and puts an editor on each. showRevisionDiff wraps the view in a
 * dialog, and its restore button asks through confirmRestore before it runs the caller's callback.
 * The dialogs are awaited, so anything used after a wait must be kept in the coroutine or checked
 * again.
 */
#include "features/manuscript/review/revision_diff_dialog.h"

#include "features/manuscript/review/review_models.h"

#include "controller/rich_controller.h"
#include "document/document.h"
#include "editor/rich_editor.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace rte = rich_text_editor;
namespace tc = tessarine_client;

namespace {

QWidget* diffLegendChip(const QColor& colour, const QString& label, QWidget* parent) {
    auto* chip = new QWidget(parent);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(6);
    auto* swatch = new QLabel(chip);
    swatch->setFixedSize(12, 12);
    swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 3px;")
                              .arg(cssColour(reviewTint(colour, 0.35)), cssColour(reviewTint(colour, 0.70))));
    row->addWidget(swatch);
    row->addWidget(new QLabel(label, chip));
    return chip;
}

// The newline is added first because a document in the Delta format has to end with one. The
// controller shares ownership of the document, so the caller keeps just the controller.
std::unique_ptr<rte::RichController> diffReadOnlyController(const rte::Delta& delta) {
    return std::make_unique<rte::RichController>(
        std::shared_ptr<rte::Document>(rte::Document::fromDelta(withFinalNewline(delta))), true);
}

// The editor works on the controller by reference, so the controller must outlive the pane.
QWidget* diffPaneView(const QString& label, rte::RichController& controller, const QString& name, QWidget* parent) {
    auto* pane = new QWidget(parent);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(label, pane);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    column->addWidget(title);
    rte::RichEditorConfig config;
    config.padding = rte::EdgeInsets::all(20);
    config.showCursor = false;
    auto* view = new rte::RichEditor(controller, config, pane);
    view->setObjectName(name);
    column->addWidget(view, 1);
    return pane;
}

QString diffTitleLine(const tc::SceneRevision& revision) {
    return QStringLiteral("\"") + QString::fromStdString(revision.title) + QStringLiteral("\" · ") +
           snapshotTime(revision.createdAt.toQDateTime());
}

}  // namespace

RevisionDiffView::RevisionDiffView(const tc::SceneRevision& revision, const std::optional<QString>& currentContent,
                                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("revisionDiff"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* subtitle = new QLabel(diffTitleLine(revision), this);
    subtitle->setObjectName(QStringLiteral("revisionDiffTitle"));
    // Plain text, so that a title containing tags is shown as typed and not rendered as rich text.
    subtitle->setTextFormat(Qt::PlainText);
    column->addWidget(subtitle);
    auto* legend = new QHBoxLayout;
    legend->addWidget(diffLegendChip(QColor::fromRgba(0xFFEF5350), QStringLiteral("Removed"), this));
    legend->addWidget(diffLegendChip(QColor::fromRgba(0xFF4CAF50), QStringLiteral("Added"), this));
    legend->addStretch(1);
    column->addLayout(legend);
    comparingLabel_ = makeCentredText(QStringLiteral("Comparing…"), this);
    comparingLabel_->setObjectName(QStringLiteral("comparingLabel"));
    column->addWidget(comparingLabel_, 1);
    // Panes and waiting label share the column with the same stretch. One of them is hidden at a
    // time, so the visible one fills the space.
    panes_ = new QWidget(this);
    panes_->hide();
    column->addWidget(panes_, 1);

    // An absent side is compared as empty text. The diff works on plain text, not on the content
    // as stored.
    const QString oldText =
        plainTextOfContent(revision.content ? QString::fromStdString(*revision.content) : QString());
    const QString newText = plainTextOfContent(currentContent.value_or(QString()));
    // Owned by the view: if the view goes before the diff is done, the watcher goes with it and
    // the callback never runs on a dead view.
    auto* watcher = new QFutureWatcher<std::vector<DiffOp>>(this);
    connect(watcher, &QFutureWatcher<std::vector<DiffOp>>::finished, this, [this, watcher] {
        show(watcher->result());
        // Deleted later, since the watcher is still sending the signal that runs this code.
        watcher->deleteLater();
    });
    // Set after connecting, so that a diff that finishes at once cannot be missed.
    watcher->setFuture(computeWordDiffAsync(oldText, newText));
}

// Left to the default order, left_ and right_ would be destroyed as members before the QWidget
// base deletes its child widgets.
RevisionDiffView::~RevisionDiffView() {
    // The panes' editors read their controllers as they go: they go first.
    delete panes_;
}

// Meant to run once per view, as panes_ can take one layout. The name hides QWidget::show() inside
// this class, so a plain show() on the view itself does not compile here.
void RevisionDiffView::show(std::vector<DiffOp> ops) {
    ops_ = std::move(ops);
    // Both controllers must exist before the panes are built below, since the panes take
    // references to them. Until this point the accessors return null.
    left_ = diffReadOnlyController(buildLeftDelta(ops_));
    right_ = diffReadOnlyController(buildRightDelta(ops_));
    auto* row = new QHBoxLayout(panes_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(diffPaneView(QStringLiteral("Snapshot"), *left_, QStringLiteral("snapshotPane"), panes_), 1);
    auto* divider = new QFrame(panes_);
    divider->setFrameShape(QFrame::VLine);
    row->addWidget(divider);
    row->addWidget(diffPaneView(QStringLiteral("Current"), *right_, QStringLiteral("currentPane"), panes_), 1);
    comparingLabel_->hide();
    panes_->show();
    comparing_ = false;
    // Sent last, so a listener finds isComparing() false and the ops and both controllers in
    // place.
    Q_EMIT compared();
}

QCoro::Task<bool> confirmRestore(QWidget* context, QString title) {
    auto* message = new QLabel(QStringLiteral("Replace the current scene content with \"") + title +
                               QStringLiteral("\"? This cannot be undone."));
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    // The buttons are needed to construct the dialog, so their handlers capture this variable by
    // reference and read it at the click, when it is set. The reference holds because the variable
    // lives in the coroutine, which stays suspended while the dialog is open.
    TessarineDialog* dialog = nullptr;
    QList<QWidget*> actions{
        TessarineDialog::actionButton(
            QStringLiteral("Cancel"), [&dialog] { dialog->closeWith(0); }, false),
        TessarineDialog::actionGap(),
        TessarineDialog::actionButton(QStringLiteral("Restore"), [&dialog] { dialog->closeWith(1); })};
    dialog = new TessarineDialog(QStringLiteral("Restore Snapshot"), message, actions, 450);
    dialog->setObjectName(QStringLiteral("restoreSnapshotDialog"));
    const auto result = co_await showTessarineDialog(context, dialog);
    // Closing without a result counts as no, just like Cancel with its 0.
    co_return result&&* result == 1;
}

QCoro::Task<void> showRevisionDiff(QWidget* context, tc::SceneRevision revision, std::optional<QString> currentContent,
                                   bool canRestore, std::function<void(const QString&)> restore) {
    QWidget* window = context ? context->window() : nullptr;
    auto* view = new RevisionDiffView(revision, currentContent);
    const int height = window ? window->height() : 800;
    // Leaves 160 for the rest of the dialog and never goes under 240. A window 1000 high gives 850
    // - 160 = 690 unless contentMaxHeight is smaller; one 400 high gives 180 and is raised to 240.
    view->setFixedHeight(std::max(240, std::min(int(height * 0.85) - 160, TessarineDialog::contentMaxHeight(height))));
    const bool hasContent = revision.content && !revision.content->empty();
    // The handlers are made before the dialog, so they share this holder, which is filled in
    // afterwards. The QPointer turns null when the dialog is deleted, and the handlers test for
    // that.
    auto dialogRef = std::make_shared<QPointer<TessarineDialog>>();
    const QString title = QString::fromStdString(revision.title);
    const QString content = hasContent ? QString::fromStdString(*revision.content) : QString();
    // Restoring asks over the comparison; only a yes restores and closes it.
    auto* restoreButton =
        TessarineDialog::actionButton(QStringLiteral("Restore this Snapshot"), [dialogRef, title, content, restore] {
            if (content.isEmpty()) return;
            // The coroutine lambda captures nothing and gets its values as parameters. Parameters
            // are copied into the coroutine, while captures would vanish with the temporary lambda
            // at the first suspension.
            launch(QStringLiteral("RevisionDiff"),
                   [](std::shared_ptr<QPointer<TessarineDialog>> dialogRef, QString title, QString content,
                      std::function<void(const QString&)> restore) -> QCoro::Task<void> {
                       if (!*dialogRef) co_return;
                       const bool yes = co_await confirmRestore(dialogRef->data(), title);
                       // Tested again after the wait, because the comparison may have been closed
                       // while the question was open.
                       if (!yes || !*dialogRef) co_return;
                       // Runs before the close, so the restore has been called by the time the
                       // dialog reports its result. Without a callback, a yes just closes the
                       // comparison.
                       if (restore) restore(content);
                       (*dialogRef)->closeWith(1);
                   }(dialogRef, title, content, restore));
        });
    restoreButton->setObjectName(QStringLiteral("restoreFromDiff"));
    // A snapshot with absent or empty content can be compared but not restored, even when
    // canRestore is true.
    restoreButton->setEnabled(hasContent && canRestore);
    QList<QWidget*> actions{TessarineDialog::actionButton(
                                QStringLiteral("Close"),
                                [dialogRef] {
                                    if (*dialogRef) (*dialogRef)->closeWith(0);
                                },
                                false),
                            TessarineDialog::actionGap(), restoreButton};
    auto* dialog = new TessarineDialog(QStringLiteral("Snapshot Comparison"), view, actions, 1200);
    dialog->setObjectName(QStringLiteral("revisionDiffDialog"));
    *dialogRef = dialog;
    // The result is dropped on purpose: a restore is reported through the callback, so 0 and 1
    // mean the same to this function's caller.
    co_await showTessarineDialog(context, dialog);
}

}  // namespace tessarine_studio
