/*
 * Ties the illustration browser to the comic being edited: the browser's callbacks upload, place,
 * describe and delete illustrations, and its pictures come through a loader. The constructor wires
 * these up; setAssets and render then push the list, the uploading flag and any upload failure
 * into the browser. Longer work runs as coroutines that report most failures on the comic state's
 * status line. The object or the state may be gone after a wait, so `self` and `state_` are
 * checked before either is used again.
 */
#include "features/comics/comic_illustrations.h"

#include "features/comics/comic_book_editing.h"
#include "features/comics/comic_book_provider.h"
#include "features/comics/comic_studio_state.h"
#include "features/illustrations/illustration_library_dialogs.h"
#include "features/illustrations/illustration_texts.h"

#include "core/state/guarded.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/file_dialogs.h"
#include "ui/components/picture_source.h"
#include "ui/utils/image_url.h"

#include <QFileInfo>

namespace tessarine_studio {

using tessarine_client::IllustrationAsset;
using tessarine_client::UuidValue;

namespace {
// upload puts this in front of a failure's text and render recognises the message by it, so both
// have to use the same constant.
const QString kUploadFailed = QStringLiteral("Illustration upload failed: ");
const QString kComicArtOwner = QStringLiteral("ComicIllustrations");
}  // namespace

ComicIllustrations::ComicIllustrations(ProviderContainer& container, ComicStudioState& state, QWidget* context)
    : QObject(context), container_(container), state_(&state), context_(context) {
    // The bound follows the screen's pixel ratio; without a widget the ratio counts as 1.
    pictures_ = new PictureLoader(this, illustrationTileBound(context ? context->devicePixelRatioF() : 1.0));
    // The browser's callbacks are plain functions and cannot wait, so they hand their coroutine to
    // launch. The lambda captures nothing, so the copies kept in the actions stay valid after the
    // constructor returns.
    auto run = [](QCoro::Task<void>&& task) { launch(QStringLiteral("ComicStudioView"), std::move(task)); };
    IllustrationAssetBrowser::Actions actions;
    actions.upload = [this, run] { run(upload()); };
    actions.insert = [this](const IllustrationAsset& asset) {
        if (state_) state_->insertElement(ComicElementType::artwork, asset.id);
    };
    // The list is copied into the coroutine: setAssets may replace `assets_` while a dialog is
    // open, and the deletion goes on with the list it began with.
    actions.remove = [this, run](const IllustrationAsset& asset) { run(deleteIllustration(asset, assets_)); };
    actions.editAltText = [this, run](const IllustrationAsset& asset) { run(editAltText(asset)); };
    browser_ = new IllustrationAssetBrowser(
        std::move(actions), [this](const IllustrationAsset& asset, bool* failed) { return pictureOf(asset, failed); });
    // With the browser as the receiver, the connection ends when the browser is destroyed.
    connect(pictures_, &PictureLoader::changed, browser_, [this] { browser_->imagesChanged(); });
}

// A path that gives no URL fails at once without asking the loader. Otherwise `failed` tells a
// broken picture from one that is not there yet; callers may pass null for it.
QImage ComicIllustrations::pictureOf(const IllustrationAsset& asset, bool* failed) {
    const auto url = coverImageUrl(QString::fromStdString(asset.storagePath));
    if (!url) {
        if (failed) *failed = true;
        return {};
    }
    QImage image = pictures_->image(*url);
    if (failed) *failed = pictures_->state(*url) == PictureLoader::State::broken;
    return image;
}

void ComicIllustrations::setAssets(std::vector<IllustrationAsset> assets) {
    // A copy stays here because deleteIllustration needs the list to offer replacements.
    assets_ = assets;
    browser_->setAssets(std::move(assets));
}

void ComicIllustrations::render() {
    browser_->setUploading(uploading_);
    const auto& status = state_ ? state_->statusMessage() : std::nullopt;
    // The status line also carries messages about alt text and deletion. Just those with the
    // upload prefix are shown in the browser, and anything else clears its error.
    browser_->setErrorText(status && status->startsWith(kUploadFailed) ? status : std::nullopt);
}

QCoro::Task<void> ComicIllustrations::upload() {
    const QString path = fileDialogs().openFile(context_, QStringLiteral("Upload illustration"),
                                                {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                 QStringLiteral("gif"), QStringLiteral("webp")});
    if (path.isEmpty() || !state_) co_return;
    // Turns null if this object is destroyed during the upload, which the checks after the wait
    // rely on.
    QPointer<ComicIllustrations> self(this);
    QByteArray bytes;
    try {
        // Checked here: a file the server would refuse fails at once, before it is sent.
        bytes = readIllustrationUpload(path);
    } catch (...) {
        state_->showStatus(kUploadFailed + illustrationFailureReported(kComicArtOwner, std::current_exception()));
        render();
        co_return;
    }
    // A file without bytes is as a picker that gave none: nothing is sent, placed or said, and
    // the status line keeps what it showed.
    if (bytes.isEmpty()) co_return;
    uploading_ = true;
    // Takes away the message of an earlier failure before the new attempt.
    state_->showStatus(std::nullopt);
    try {
        IllustrationAsset asset = co_await ComicBookActions::uploadIllustration(
            container_, bytes, QFileInfo(path).fileName().toStdString(), state_->document().projectId);
        if (!self || !state_) co_return;
        // A finished upload is placed in the comic at once. An exception from placing it is caught
        // below too and reported as a failed upload.
        state_->insertElement(ComicElementType::artwork, asset.id);
    } catch (...) {
        if (!self || !state_) co_return;
        state_->showStatus(kUploadFailed + illustrationFailureReported(kComicArtOwner, std::current_exception()));
    }
    if (!self) co_return;
    // Reached after success and after a caught failure alike, so the browser stops showing an
    // upload either way.
    uploading_ = false;
    render();
}

// The asset is taken by value: a reference could point at an object that is gone once the dialog
// has been waited for.
QCoro::Task<void> ComicIllustrations::editAltText(IllustrationAsset asset) {
    QPointer<ComicIllustrations> self(this);
    QString current = QString::fromStdString(asset.altText.value_or(std::string()));
    const std::optional<QString> text = co_await showIllustrationAltTextDialog(context_, std::move(current));
    // No value means the dialog gave no answer, and nothing is saved. An empty text is an answer
    // and is saved as such.
    if (!text || !self || !state_) co_return;
    try {
        co_await ComicBookActions::updateAssetAltText(container_, asset, text->toStdString());
    } catch (...) {
        if (self && state_)
            state_->showStatus(QStringLiteral("Could not save alt text: ") +
                               illustrationFailureReported(kComicArtOwner, std::current_exception()));
    }
}

// Counts the places where the comic uses the illustration, then asks. An unused one needs a plain
// confirmation. A used one is first removed or replaced in the comic, and that change must be
// saved before the illustration itself is deleted, so that the stored comic is not left pointing
// at it.
QCoro::Task<void> ComicIllustrations::deleteIllustration(IllustrationAsset asset, std::vector<IllustrationAsset> assets) {
    if (!state_) co_return;
    QPointer<ComicIllustrations> self(this);
    int count = 0;
    try {
        count = ComicBookEditing::countAssetReferences(state_->spreads().toRecords(), asset.id);
    } catch (const std::exception&) {
        co_return;  // an artwork that cannot be read: nothing is deleted
    }
    // Stays empty when the references are to be removed and not replaced.
    std::optional<UuidValue> replacement;
    if (count == 0) {
        QString message = QString::fromStdString(asset.originalFileName) + QStringLiteral(" will be removed from this project.");
        const bool yes = co_await ConfirmDeleteDialog::show(context_, QStringLiteral("Delete illustration?"), message);
        if (!yes || !self || !state_) co_return;
    } else {
        // The last value is true with two or more illustrations in the list: the one to delete and
        // at least one to take its place.
        AssetInUseChoice choice{comicInUseText(count), QStringLiteral("Remove from comic and delete"),
                                QStringLiteral("Replace with another illustration"), true, assets.size() >= 2};
        const auto resolution = co_await showAssetInUseDialog(context_, std::move(choice));
        if (!resolution || !self || !state_) co_return;
        if (*resolution == AssetDeleteResolution::replace) {
            std::vector<IllustrationAsset> candidates;
            // The illustration about to be deleted must not be offered as its own replacement.
            for (const auto& other : assets)
                if (other.id != asset.id) candidates.push_back(other);
            const auto chosen = co_await showChooseReplacementDialog(context_, candidates, false);
            if (!chosen || !self || !state_) co_return;
            replacement = chosen->id;
        }
        try {
            state_->replaceAssetReferences(asset.id, replacement);
        } catch (const std::exception&) {
            co_return;
        }
        co_await state_->save();
        // Unsaved still: the illustration stays and the comic's change waits for the autosave.
        if (!self || !state_ || state_->isDirty()) co_return;
    }
    try {
        co_await ComicBookActions::deleteAsset(container_, asset);
        if (!self || !state_) co_return;
        // Runs after the deletion has gone through, and is skipped if the comic held no reference
        // to begin with.
        if (count > 0) state_->forgetAsset(asset.id, replacement);
    } catch (...) {
        if (!self || !state_) co_return;
        // Only the server's refusal for a picture still placed elsewhere says so; the call's own
        // wording goes to the log.
        const QString reason = illustrationFailureReported(kComicArtOwner, std::current_exception());
        state_->showStatus(isStillUsedError(reason) ? comicStillUsedText(reason)
                                                    : QStringLiteral("Could not delete illustration: ") + reason);
    }
}

}  // namespace tessarine_studio
