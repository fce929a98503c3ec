/*
 * Runs the prose cover's long steps behind modal progress dialogs and strings them into two flows,
 * design and preview. Each flow wraps a step in a coroutine lambda and hands it to
 * runCoverOperation, which starts it through runOnce and answers whether it succeeded. Results do
 * not come back through that answer: the lambdas write them into shared holders, the session and
 * the PDF, which the flow reads afterwards. The screen may disappear during a wait, so the flows
 * hold it in a QPointer and test it before opening the next dialog.
 */
#include "features/covers/prose_cover_flow.h"

#include "core/providers/client_provider.h"
#include "core/state/provider_container.h"
#include "features/covers/cover_composer_dialog.h"
#include "features/covers/default_prose_cover_backend.h"
#include "features/export/export_io.h"
#include "features/export/export_rules.h"
#include "features/export/fixed_layout_previews.h"
#include "protocol/client.h"
#include "protocol/endpoint_call_exception.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::Book;

// The service carries state between calls, the pictures already uploaded and the number of the
// latest preparation. Both flows therefore read the one shared instance here; a separate service
// would not know of uploads made by a failed save.
const Provider<std::shared_ptr<ProseCoverService>> proseCoverWorkflowProvider{
    "proseCoverWorkflowProvider", [](Ref ref) {
        return std::make_shared<ProseCoverService>(std::make_shared<DefaultProseCoverBackend>(ref.container()));
    }};

namespace {

// Rethrows the stored exception to sort it by type. The endpoint's exception is caught ahead of
// std::exception so that its own message() is the text shown.
QString errorTextOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const tessarine_client::EndpointCallException& e) {
        return QString::fromStdString(e.message());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// The progress dialog's body: working, or the failure with its text.
class CoverOperationBody : public QWidget {
public:
    explicit CoverOperationBody(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("coverOperationDialog"));
        auto* layout = new QVBoxLayout(this);
        spinner_ = new QProgressBar(this);
        // A range of 0 to 0 makes Qt draw a busy bar without a percentage, since an operation
        // reports no progress.
        spinner_->setRange(0, 0);
        spinner_->setTextVisible(false);
        spinner_->setFixedHeight(6);
        working_ = new QLabel(QStringLiteral("Working…"), this);
        failure_ = new QLabel(this);
        failure_->setObjectName(QStringLiteral("coverOperationFailure"));
        failure_->setWordWrap(true);
        failure_->setFixedWidth(420);
        failure_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(spinner_);
        layout->addWidget(working_);
        layout->addWidget(failure_);
        showWorking();
    }
    void showWorking() {
        spinner_->show();
        working_->show();
        failure_->hide();
    }
    void showFailure(const QString& error) {
        spinner_->hide();
        working_->hide();
        failure_->setText(QStringLiteral("The cover operation failed. Your design has not been lost.\n\n") + error);
        failure_->show();
    }

private:
    QProgressBar* spinner_;
    QLabel* working_;
    QLabel* failure_;
};

// What one progress dialog shares with its buttons and with the running coroutine. The body and
// the buttons are plain pointers to widgets handed to the dialog, so they may be used only while
// the dialog pointer is not null; QPointer clears itself when the dialog is destroyed.
struct OperationState {
    std::function<QCoro::Task<void>()> operation;
    QPointer<TessarineDialog> dialog;
    CoverOperationBody* body = nullptr;
    DialogActionButton* back = nullptr;
    DialogActionButton* retry = nullptr;
    bool running = false;
};

// One attempt, the first or a retry. The state is taken by value because the operation is a lambda
// coroutine: its captures live in the function object inside the state, which must stay alive
// while the coroutine is suspended.
QCoro::Task<void> runOnce(std::shared_ptr<OperationState> state) {
    state->running = true;
    state->body->showWorking();
    state->back->hide();
    state->retry->hide();
    std::exception_ptr failure;
    try {
        co_await state->operation();
    } catch (...) {
        failure = std::current_exception();
    }
    state->running = false;
    // The dialog may have been destroyed during the wait. Its body and buttons must not be touched
    // then, and the outcome of the operation, even a failure, is dropped.
    if (!state->dialog) co_return;
    if (!failure) {
        state->dialog->closeWith(1);
        co_return;
    }
    state->body->showFailure(errorTextOf(failure));
    state->back->show();
    state->retry->show();
}

}  // namespace

// The operation has to be repeatable, because Retry calls the same function object again. What one
// attempt leaves in its captures is seen by the next, and the save lambdas rely on that.
QCoro::Task<bool> runCoverOperation(QWidget* screen, QString title, std::function<QCoro::Task<void>()> operation) {
    auto state = std::make_shared<OperationState>();
    state->operation = std::move(operation);
    state->body = new CoverOperationBody;
    state->back = TessarineDialog::actionButton(
        QStringLiteral("Back to designer"),
        [raw = state.get()] {
            if (raw->dialog) raw->dialog->closeWith(std::nullopt);
        },
        false);
    state->back->setObjectName(QStringLiteral("coverOperationBack"));
    // The Retry button holds the state weakly, so it does not prolong the life of the state or of
    // the operation's captures. Its check of the running flag ignores a click while an attempt is
    // still under way.
    std::weak_ptr<OperationState> weak = state;
    state->retry = TessarineDialog::actionButton(QStringLiteral("Retry"), [weak] {
        auto s = weak.lock();
        if (s && !s->running) launch(QStringLiteral("ProseCoverOperation"), runOnce(s));
    });
    state->retry->setObjectName(QStringLiteral("coverOperationRetry"));
    state->retry->setIcon(materialIcon(QStringLiteral("refresh"), 16, Qt::white));
    auto* dialog = new TessarineDialog(title, state->body,
                                       QList<QWidget*>{state->back, TessarineDialog::actionGap(12), state->retry}, 480);
    dialog->setObjectName(QStringLiteral("coverOperationFrame"));
    // Must be set before the launch, because runOnce takes a null dialog for one that has gone and
    // would return without closing it or showing the failure.
    state->dialog = dialog;
    launch(QStringLiteral("ProseCoverOperation"), runOnce(state));
    const std::optional<int> result = co_await showTessarineDialog(screen, dialog, false);
    // Only the 1 from runOnce counts as success. Going back closes with no value and gives false.
    co_return result == std::optional<int>(1);
}

QCoro::Task<void> designProseCover(QWidget* screen, ProviderContainer& container, Book book) {
    const QPointer<QWidget> context(screen);
    const std::shared_ptr<ProseCoverService> service = container.read(proseCoverWorkflowProvider);
    const auto client = container.read(clientProvider);
    const std::string server = client ? client->serverAddress() : std::string();
    // Shared and optional: the preparation fills it, and later the save lambdas read and replace
    // it. It outlives each dialog, which is how the design survives a failed save.
    auto session = std::make_shared<std::optional<ProseCoverSession>>();
    auto prepare = std::function<QCoro::Task<void>()>([service, session, book]() -> QCoro::Task<void> {
        *session = co_await service->prepare(book);
    });
    if (!co_await runCoverOperation(screen, QStringLiteral("Preparing Cover Designer"), prepare) || !*session || !context)
        co_return;
    bool firstOpening = !book.printCoverJson || QString::fromStdString(*book.printCoverJson).trimmed().isEmpty();
    for (;;) {
        const ProseCoverSession& current = **session;
        CoverComposerInput input;
        input.composition = current.composition;
        input.trimWidthPt = current.trimWidthPt();
        input.trimHeightPt = current.trimHeightPt();
        input.pageCount = current.coverPageCount();
        input.assets = current.assets;
        input.starterTemplate = firstOpening;
        // The session always carries a design; only a stored one can be removed.
        input.removable = current.book.printCoverJson &&
                          !QString::fromStdString(*current.book.printCoverJson).trimmed().isEmpty();
        input.title = current.book.title;
        input.creator = service->backend().authorName();
        input.paginationStatus = current.paginationStatus;
        input.pictureAddress = [server](const std::string& path) {
            return export_screens::storedImageAddress(path, server).value_or(QString::fromStdString(path));
        };
        // Pictures from the book's plain covers are not project pictures yet. The designer gets
        // their downloaded bytes under the storage path of the asset with the same id.
        for (const auto& legacy : current.legacy)
            for (const auto& asset : current.assets)
                if (asset.id.toString() == legacy.assetId) input.pictureBytes.emplace_back(asset.storagePath, legacy.bytes);
        const std::optional<CoverComposerEditResult> result = co_await CoverComposerDialog::show(context, std::move(input));
        // The starter template goes with the first pass only; after a failed save the designer
        // reopens on the design in the session.
        firstOpening = false;
        if (!result || !context) co_return;

        std::function<QCoro::Task<void>()> save;
        auto conflicted = std::make_shared<bool>(false);
        if (const auto* applied = std::get_if<ApplyCoverComposerEditResult>(&*result)) {
            // The applied design goes into the session before the save is tried, so a failure
            // returns the author to it. The status is worked out again because the author may have
            // switched between automatic and manual page counts.
            ProseCoverSession next = **session;
            next.composition = applied->composition;
            next.paginationStatus = ProseCoverService::paginationStatusFor(applied->composition, next.automaticPageCount);
            *session = next;
            save = [service, session, conflicted]() -> QCoro::Task<void> {
                // After a refusal for a stale book, the book is read again and the design resent.
                if (*conflicted) {
                    // Only the book is replaced. The design, the draft and the page count stay as
                    // they were in the session. The flag is cleared after the reload succeeds, so
                    // a failed reload is tried again by the next Retry.
                    ProseCoverSession fresh = **session;
                    fresh.book = co_await service->backend().reloadBook(fresh.book);
                    *session = fresh;
                    *conflicted = false;
                }
                try {
                    const ProseCoverSession current = **session;
                    co_await service->apply(current, current.composition);
                } catch (const tessarine_client::EndpointCallException& e) {
                    // Status 409 means the book has changed on the server. Other errors pass on
                    // unchanged and are shown with their own text.
                    if (e.statusCode() != 409) throw;
                    *conflicted = true;
                    throw std::runtime_error(
                        "The book was changed elsewhere since the designer opened. Retry saves this design on the "
                        "latest version of the book.");
                }
            };
        } else {
            // Removal follows the same pattern as saving: a 409 sets the flag, and the next Retry
            // reloads the book before asking again.
            save = [service, session, conflicted]() -> QCoro::Task<void> {
                if (*conflicted) {
                    ProseCoverSession fresh = **session;
                    fresh.book = co_await service->backend().reloadBook(fresh.book);
                    *session = fresh;
                    *conflicted = false;
                }
                try {
                    co_await service->remove(**session);
                } catch (const tessarine_client::EndpointCallException& e) {
                    if (e.statusCode() != 409) throw;
                    *conflicted = true;
                    throw std::runtime_error(
                        "The book was changed elsewhere since the designer opened. Retry removes the cover from the "
                        "latest version of the book.");
                }
            };
        }
        if (!context) co_return;
        // Success ends the flow. Going back after a failure falls through to the loop, which opens
        // the designer again.
        if (co_await runCoverOperation(context, QStringLiteral("Saving Cover"), save)) co_return;
        if (!context) co_return;
    }
}

QCoro::Task<void> previewProseCover(QWidget* screen, ProviderContainer& container, Book book) {
    const QPointer<QWidget> context(screen);
    const std::shared_ptr<ProseCoverService> service = container.read(proseCoverWorkflowProvider);
    auto session = std::make_shared<std::optional<ProseCoverSession>>();
    auto prepare = std::function<QCoro::Task<void>()>([service, session, book]() -> QCoro::Task<void> {
        *session = co_await service->prepare(book);
    });
    if (!co_await runCoverOperation(screen, QStringLiteral("Preparing Cover Preview"), prepare) || !*session || !context)
        co_return;
    auto pdf = std::make_shared<QByteArray>();
    // Rendering is a second operation with its own dialog, so its Retry repeats the rendering
    // without preparing the book again.
    auto render = std::function<QCoro::Task<void>()>([service, session, pdf]() -> QCoro::Task<void> {
        *pdf = co_await service->generatePreview(**session);
    });
    if (!co_await runCoverOperation(context, QStringLiteral("Rendering Cover Preview"), render) || !context) co_return;
    const QString name = export_screens::safeTitle(QString::fromStdString(book.title)) + QStringLiteral("-print-cover.pdf");
    co_await FixedLayoutPrintCoverPreviewDialog::show(context, *pdf, name, false);
}

}  // namespace tessarine_studio
