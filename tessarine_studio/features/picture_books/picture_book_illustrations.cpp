/*
 * Runs the studio's illustration work: upload, insertion, alt text, deletion, generation and story
 * assist. Each flow gets the current model from the host, waits on a dialog or a server call, and
 * then changes the book through the model and reports it with the host's `afterChange`. Any wait
 * can outlast this object or the model, so a flow holds a copy of the shared `alive_` flag, tests
 * it before it touches members again, and asks the host for the model anew. Failures end as a
 * status text or a message, not as an exception to the caller.
 */
#include "features/picture_books/picture_book_illustrations.h"

#include "features/illustrations/batch_illustration_dialog.h"
#include "features/illustrations/illustration_generation_dialog.h"
#include "features/illustrations/illustration_library_dialogs.h"
#include "features/illustrations/illustration_texts.h"
#include "features/picture_books/picture_book_actions.h"
#include "features/picture_books/picture_book_studio_model.h"
#include "features/story_assist/story_assist_accept.h"
#include "features/story_assist/story_assist_flow.h"

#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/file_dialogs.h"
#include "ui/components/picture_source.h"

#include <QFileInfo>
#include <QPointer>

namespace tessarine_studio {

using tessarine_client::DateTime;
using tessarine_client::IllustrationAsset;
using tessarine_client::UuidValue;

namespace {
const QString kNoPage = QStringLiteral("Add a spread and choose a page before inserting art.");
const QString kPictureBookArtOwner = QStringLiteral("PictureBookIllustrations");
}  // namespace

PictureBookIllustrations::PictureBookIllustrations(Host host) : host_(std::move(host)) {}

// Joins the browser's buttons to the flows below. Those that wait are launched as tasks of their
// own, while insertion runs directly. The callbacks hold a plain `this`, so they must not be
// called after this object is gone.
IllustrationAssetBrowser::Actions PictureBookIllustrations::browserActions() {
    auto run = [](QCoro::Task<void>&& task) { launch(QStringLiteral("PictureBookStudio"), std::move(task)); };
    IllustrationAssetBrowser::Actions a;
    a.upload = [this, run] { run(upload()); };
    a.insert = [this](const IllustrationAsset& asset) { insert(asset); };
    a.remove = [this, run](const IllustrationAsset& asset) { run(deleteAsset(asset)); };
    a.editAltText = [this, run](const IllustrationAsset& asset) { run(editAltText(asset)); };
    a.generate = [this, run] { run(generate(false)); };
    a.illustrateThisPage = [this, run] { run(generate(true)); };
    a.generateAllPages = [this, run] { run(generateAllPages()); };
    return a;
}

// Passing none clears the last message. The host is told after the value is stored, so it reads
// the new one when it refreshes.
void PictureBookIllustrations::setStatus(std::optional<QString> status) {
    status_ = std::move(status);
    if (host_.stateChanged) host_.stateChanged();
}

// Returns copies, which the generation dialogs can own while the host's list changes under them.
std::vector<IllustrationAsset> PictureBookIllustrations::approvedAssets() const {
    std::vector<IllustrationAsset> approved;
    for (const auto& asset : host_.assets())
        if (asset.status == "approved") approved.push_back(asset);
    return approved;
}

QCoro::Task<void> PictureBookIllustrations::upload() {
    const QString path = fileDialogs().openFile(host_.widget, QStringLiteral("Upload illustration"),
                                                {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                 QStringLiteral("gif"), QStringLiteral("webp")});
    if (path.isEmpty()) co_return;
    PictureBookStudioModel* model = host_.model();
    if (!model) co_return;
    // Copied before the first wait: the local pointer keeps the flag readable even when this
    // object has been destroyed.
    const std::shared_ptr<bool> alive = alive_;
    QByteArray bytes;
    try {
        // Checked here: a file the server would refuse fails at once, before it is sent.
        bytes = readIllustrationUpload(path);
    } catch (...) {
        // Nothing has been awaited and `busy_` is not set yet, so neither an alive test nor a
        // reset is needed on this way out.
        setStatus(QStringLiteral("Upload failed: ") + illustrationFailureReported(kPictureBookArtOwner, std::current_exception()));
        co_return;
    }
    // A file without bytes is as a picker that gave none: nothing is sent, placed or said.
    if (bytes.isEmpty()) co_return;
    // Set before the status is cleared, so that the one notification from `setStatus` covers both.
    busy_ = true;
    setStatus(std::nullopt);
    try {
        // Copied out of the model, which may be replaced while the upload is running.
        const UuidValue projectId = model->document().projectId;
        IllustrationAsset asset = co_await PictureBookActions::uploadIllustration(
            host_.container, bytes, QFileInfo(path).fileName().toStdString(), projectId);
        if (!*alive) co_return;
        // The new picture goes straight onto the chosen page. Without one the upload still counts
        // as done, and `insert` shows its own message.
        insert(asset);
    } catch (...) {
        if (!*alive) co_return;
        // Written directly rather than through `setStatus`, so the host hears once, below, when
        // the busy flag is cleared too.
        status_ = QStringLiteral("Upload failed: ") + illustrationFailureReported(kPictureBookArtOwner, std::current_exception());
    }
    if (!*alive) co_return;
    busy_ = false;
    if (host_.stateChanged) host_.stateChanged();
}

void PictureBookIllustrations::insert(const IllustrationAsset& asset) {
    PictureBookStudioModel* model = host_.model();
    // A missing model and a refused insertion get the same message, and `afterChange` is then not
    // called.
    if (!model || !model->insertIllustration(asset.id, DateTime::now().toUtc())) {
        host_.showMessage(kNoPage);
        return;
    }
    host_.afterChange(true);
}

QCoro::Task<void> PictureBookIllustrations::editAltText(IllustrationAsset asset) {
    const std::shared_ptr<bool> alive = alive_;
    QString current = QString::fromStdString(asset.altText.value_or(std::string()));
    const std::optional<QString> text = co_await showIllustrationAltTextDialog(host_.widget, std::move(current));
    // Only a missing value ends the flow here. An empty text is a value and goes on to the server,
    // which is how alt text can be cleared.
    if (!text || !*alive) co_return;
    try {
        co_await PictureBookActions::updateAssetAltText(host_.container, asset, text->toStdString());
    } catch (...) {
        if (!*alive) co_return;
        setStatus(QStringLiteral("Could not save alt text: ") + illustrationFailureReported(kPictureBookArtOwner, std::current_exception()));
    }
}

QCoro::Task<void> PictureBookIllustrations::deleteAsset(IllustrationAsset asset) {
    PictureBookStudioModel* model = host_.model();
    if (!model) co_return;
    const std::shared_ptr<bool> alive = alive_;
    const QString fileName = QString::fromStdString(asset.originalFileName);
    // The number of placements picks the path: none needs a plain confirmation, while one or more
    // makes the user choose what happens to them before the picture may go.
    const int placements = PictureBookEditing::countAssetReferences(model->spreads(), asset.id);
    std::optional<UuidValue> replacement;
    bool changed = false;
    if (placements == 0) {
        QString message = fileName + QStringLiteral(" will be removed from this project.");
        const bool yes = co_await ConfirmDeleteDialog::show(host_.widget, QStringLiteral("Delete illustration?"), message);
        if (!yes || !*alive) co_return;
    } else {
        std::vector<IllustrationAsset> candidates;
        for (const auto& other : host_.assets())
            if (other.id != asset.id) candidates.push_back(other);
        // The picture being deleted is not among the candidates, so a project with no other
        // picture passes false here.
        AssetInUseChoice choice{pictureBookInUseText(placements, fileName), QStringLiteral("Remove placements"),
                                QStringLiteral("Replace placements"), !candidates.empty(), true};
        const auto resolution = co_await showAssetInUseDialog(host_.widget, std::move(choice));
        if (!resolution || !*alive) co_return;
        // For the remove choice `replacement` stays empty, and the model call below receives none.
        if (*resolution == AssetDeleteResolution::replace) {
            const auto chosen = co_await showChooseReplacementDialog(host_.widget, candidates, true);
            if (!chosen || !*alive) co_return;
            replacement = chosen->id;
        }
        // Up to two dialogs have been open since the model was first fetched, so the old pointer
        // is not used again.
        model = host_.model();
        if (!model) co_return;
        model->replaceAssetReferences(asset.id, replacement);
        host_.afterChange(true);
        changed = true;
        // The pages are saved without the picture before it is deleted; in the other order a
        // failed save would leave the stored book pointing at a picture that no longer exists.
        co_await host_.saveNow();
        if (!*alive) co_return;
        model = host_.model();
        // Unsaved still: the picture stays, and the pages keep their new state for the autosave.
        if (!model || model->dirty()) co_return;
    }
    try {
        // Both paths meet here, either with no placements found or with the changed pages saved.
        co_await PictureBookActions::deleteAsset(host_.container, asset);
        if (!*alive) co_return;
        // Gone for good: no undo step may bring back a page showing it.
        if (changed)
            if (PictureBookStudioModel* m = host_.model()) m->forgetAsset(asset.id, replacement);
        host_.showMessage(QStringLiteral("Illustration deleted."));
    } catch (...) {
        if (!*alive) co_return;
        // Pages already changed and saved stay that way when the deletion fails; only the picture
        // itself remains.
        setStatus(QStringLiteral("Could not delete illustration: ") +
                  illustrationFailureReported(kPictureBookArtOwner, std::current_exception()));
    }
}

QCoro::Task<void> PictureBookIllustrations::generate(bool forThisPage) {
    PictureBookStudioModel* model = host_.model();
    if (!model) co_return;
    const std::shared_ptr<bool> alive = alive_;
    const auto& document = model->document();
    // Art for the current page takes the trim's proportions, and art for the library starts as a
    // square.
    const std::string aspect = forThisPage ? pageAspectRatio(document.trimWidthPt, document.trimHeightPt) : "square";
    // `document` is a reference into the model, so what is needed after the dialog is copied
    // before the wait.
    const UuidValue projectId = document.projectId;
    std::vector<IllustrationAsset> references = approvedAssets();
    const std::optional<IllustrationAsset> approved = co_await showIllustrationGenerationDialog(
        host_.widget, host_.container, projectId, std::move(references), aspect, host_.lookup, host_.pictures);
    if (!approved || !*alive) co_return;
    // Marks the project's picture list as out of date, so that the newly approved picture is
    // fetched with it.
    host_.container.invalidate(pictureBookAssetsProvider(OptionalUuid(projectId)));
    insert(*approved);
}

QCoro::Task<void> PictureBookIllustrations::generateAllPages() {
    PictureBookStudioModel* model = host_.model();
    if (!model) co_return;
    const std::shared_ptr<bool> alive = alive_;
    const auto& document = model->document();
    // The page list is built before the dialog opens, so approvals refer to the pages as they were
    // then, by page id.
    auto pages = batchIllustrationPages(model->spreads(), pageAspectRatio(document.trimWidthPt, document.trimHeightPt));
    if (pages.empty()) {
        host_.showMessage(QStringLiteral("Add pages before batch-generating illustrations."));
        co_return;
    }
    const UuidValue projectId = document.projectId;
    std::vector<IllustrationAsset> references = approvedAssets();
    const std::optional<BatchApprovals> approvals = co_await showBatchIllustrationDialog(
        host_.widget, host_.container, projectId, std::move(pages), std::move(references), host_.lookup, host_.pictures);
    // Closing the dialog and approving nothing both end here, before the model is touched.
    if (!approvals || approvals->empty() || !*alive) co_return;
    model = host_.model();
    if (!model) co_return;
    host_.container.invalidate(pictureBookAssetsProvider(OptionalUuid(projectId)));
    std::vector<std::pair<UuidValue, UuidValue>> placements;
    for (const auto& [pageId, asset] : *approvals) placements.emplace_back(pageId, asset.id);
    // All approvals go to the model in one call. The message uses the count it returns rather than
    // the number approved, and a count of zero shows none.
    const int placed = model->placeIllustrations(placements, DateTime::now().toUtc());
    host_.afterChange(true);
    if (placed > 0)
        host_.showMessage(QStringLiteral("%1 illustration%2 placed.").arg(placed).arg(placed == 1 ? QString() : QStringLiteral("s")));
}

QCoro::Task<void> PictureBookIllustrations::storyAssist() {
    PictureBookStudioModel* model = host_.model();
    if (!model) co_return;
    const std::shared_ptr<bool> alive = alive_;
    const auto& document = model->document();
    StoryAssistRequest request{QStringLiteral("picture-book"),
                               storyAssistPageSize(document.trimWidthPt, document.trimHeightPt, document.safeMarginPt),
                               QString::fromStdString(document.title)};
    // The review hands over its accepted pages while it is still open.
    StoryAssistAcceptAction accept = [this, alive](std::vector<ProposalPage> pages) -> QCoro::Task<void> {
        // Called later from the open review, so it asks for the model at that moment instead of
        // keeping the one from above. The body has no wait, so its captures are read while the
        // lambda still exists; a wait added here would need them copied into locals first.
        if (!*alive || pages.empty()) co_return;
        PictureBookStudioModel* current = host_.model();
        if (!current) co_return;
        current->appendSpreads(StoryAssistAccept::pictureBookSpreads(current->document(), pages));
        host_.afterChange(true);
        const auto n = static_cast<qsizetype>(pages.size());
        host_.showMessage(n == 1 ? QStringLiteral("Inserted 1 page.") : QStringLiteral("Inserted %1 pages.").arg(n));
    };
    // A QPointer, as the host's widget may be destroyed while the flow is running; it then reads
    // as null.
    QPointer<QWidget> context(host_.widget);
    try {
        auto running = runStoryAssist(context, &host_.container, std::move(request), std::move(accept));
        co_await std::move(running);
    } catch (...) {
        // The alive test comes first, because `host_` belongs to this object.
        if (!*alive) co_return;
        host_.showMessage(QStringLiteral("Story assist failed: ") + errorText(std::current_exception()));
    }
}

}  // namespace tessarine_studio
