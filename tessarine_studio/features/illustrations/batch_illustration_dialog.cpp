/*
 * Keeps the state of each page in containers keyed by page id and redraws the widgets from them: a
 * coroutine changes the state, then calls render(), which walks the rows. generatePage() stores a
 * candidate for a page, and approve() or reject() moves the page on to approved_ or rejected_ once
 * the awaited action succeeds. generateAll() awaits generatePage() for the pending pages one after
 * another. The view's coroutines copy alive_ before they wait and check that copy afterwards,
 * because the view can be destroyed in between. The dialog function at the end lets Done copy the
 * approvals out.
 */
#include "features/illustrations/batch_illustration_dialog.h"

#include "features/illustrations/illustration_chips.h"
#include "features/illustrations/illustration_library_dialogs.h"
#include "features/illustrations/illustration_provider.h"
#include "features/illustrations/illustration_texts.h"

#include "core/state/consumer.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/picture_source.h"
#include "ui/theme/tessarine_colors.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

using tessarine_client::IllustrationAsset;
using tessarine_client::UuidValue;

namespace {

// Owner name passed along with the failures caught in this view's coroutines; the launch() calls
// spell out the same text.
const QString kBatchOwner = QStringLiteral("BatchIllustrationDialog");

// Upper limit on the reference pictures offered as chips: of 15 assets the first 12 get a chip, of
// 5 all do.
constexpr std::size_t kSharedReferenceImages = 12;

// The button shows an icon without text, so the tooltip also serves as the name a screen reader
// announces.
QToolButton* rowAction(const QString& icon, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(materialIcon(icon, 18, TessarineColors::ink));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

}  // namespace

// One page's row: built once, its parts shown or hidden as the page's state changes.
struct BatchIllustrationView::Row {
    // A copy of the page; its pageId is the key that ties this row to candidates_, approved_,
    // rejected_, generating_ and pageErrors_.
    BatchIllustrationPage page;
    // The widgets here and below belong to their Qt parents once the layouts take them in, so Row
    // holds plain pointers and deletes nothing.
    QWidget* box = nullptr;
    QLabel* check = nullptr;
    QPlainTextEdit* description = nullptr;
    QLabel* error = nullptr;
    QLabel* progress = nullptr;
    QWidget* candidate = nullptr;
    QLabel* thumbnail = nullptr;
    QLabel* outcome = nullptr;
};

BatchIllustrationView::BatchIllustrationView(ProviderContainer& container, UuidValue projectId,
                                             std::vector<BatchIllustrationPage> pages,
                                             std::vector<IllustrationAsset> referenceAssets, IllustrationImageLookup lookup)
    : container_(container),
      projectId_(projectId),
      pages_(std::move(pages)),
      referenceAssets_(std::move(referenceAssets)),
      lookup_(std::move(lookup)) {
    setMinimumHeight(480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* lead = new QLabel(QStringLiteral("Describe each scene, then generate and approve art per page."));
    lead->setWordWrap(true);
    column->addWidget(lead);
    cost_ = new QLabel;
    cost_->setObjectName(QStringLiteral("cost"));
    column->addWidget(cost_);
    errorLabel_ = new QLabel;
    errorLabel_->setObjectName(QStringLiteral("error"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setStyleSheet(QStringLiteral("color:#F2B8B5;"));
    column->addWidget(errorLabel_);
    chips_ = new QWidget;
    chipsColumn_ = new QVBoxLayout(chips_);
    chipsColumn_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chips_);

    // Only the page rows scroll; the lead text, cost, error and chips stay in place above them.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    for (const auto& page : pages_) {
        // One row per page in the order of pages_, which lets description() and row() use a page's
        // index directly.
        auto row = std::make_unique<Row>();
        row->page = page;
        row->box = new QWidget;
        row->box->setObjectName(QStringLiteral("pageRow"));
        auto* rowColumn = new QVBoxLayout(row->box);
        auto* header = new QHBoxLayout;
        auto* title = new QLabel(QStringLiteral("Page %1").arg(page.pageNumber));
        title->setStyleSheet(QStringLiteral("font-weight:700;"));
        header->addWidget(title);
        auto* badge = new QLabel(QString::fromStdString(page.aspectRatio));
        badge->setStyleSheet(QStringLiteral("background:#262A3C;color:#E6E8F0;border-radius:6px;padding:1px 6px;"));
        header->addWidget(badge);
        header->addStretch();
        // The tick is drawn once here; renderRow() shows it only for approved pages.
        row->check = new QLabel;
        row->check->setPixmap(materialIcon(QStringLiteral("check_circle"), 18, QColor(0x2E, 0x7D, 0x32)).pixmap(18, 18));
        header->addWidget(row->check);
        rowColumn->addLayout(header);
        rowColumn->addWidget(new QLabel(QStringLiteral("Scene description")));
        row->description = new QPlainTextEdit;
        decorateMultiLineField(row->description, QStringLiteral("Scene description"),
                               QStringLiteral("Describe this page scene..."), 2, 2);
        // Every edit re-weighs "Generate all".
        connect(row->description, &QPlainTextEdit::textChanged, this, [this] { render(); });
        rowColumn->addWidget(row->description);
        row->error = new QLabel;
        row->error->setWordWrap(true);
        row->error->setStyleSheet(QStringLiteral("color:#F2B8B5;"));
        rowColumn->addWidget(row->error);
        row->progress = new QLabel(QStringLiteral("Generating\u2026"));
        row->progress->setAlignment(Qt::AlignCenter);
        rowColumn->addWidget(row->progress);
        // The thumbnail and its three buttons share one container, so a single setVisible() in
        // renderRow() shows or hides them together.
        row->candidate = new QWidget;
        auto* candidateRow = new QHBoxLayout(row->candidate);
        candidateRow->setContentsMargins(0, 0, 0, 0);
        row->thumbnail = new QLabel;
        row->thumbnail->setFixedSize(88, 66);
        row->thumbnail->setAlignment(Qt::AlignCenter);
        row->thumbnail->setStyleSheet(QStringLiteral("background:#262A3C;border-radius:8px;"));
        candidateRow->addWidget(row->thumbnail);
        auto* approveButton = rowAction(QStringLiteral("check_circle"), QStringLiteral("Approve and place"), row->candidate);
        auto* againButton = rowAction(QStringLiteral("autorenew"), QStringLiteral("Regenerate"), row->candidate);
        auto* rejectButton = rowAction(QStringLiteral("delete_outline"), QStringLiteral("Reject"), row->candidate);
        connect(approveButton, &QToolButton::clicked, this,
                [this, page] { launch(QStringLiteral("BatchIllustrationDialog"), approve(page)); });
        connect(againButton, &QToolButton::clicked, this,
                [this, page] { launch(QStringLiteral("BatchIllustrationDialog"), generatePage(page)); });
        connect(rejectButton, &QToolButton::clicked, this,
                [this, page] { launch(QStringLiteral("BatchIllustrationDialog"), reject(page)); });
        candidateRow->addWidget(approveButton);
        candidateRow->addWidget(againButton);
        candidateRow->addWidget(rejectButton);
        candidateRow->addStretch();
        rowColumn->addWidget(row->candidate);
        row->outcome = new QLabel;
        rowColumn->addWidget(row->outcome);
        listColumn->addWidget(row->box);
        rows_.push_back(std::move(row));
    }
    // Takes up the spare height, so that a few rows stay at the top instead of spreading out.
    listColumn->addStretch();
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // Built without an action of its own: showBatchIllustrationDialog() connects the click, since
    // closing needs the dialog, which does not exist yet.
    done_ = TessarineDialog::actionButton(QStringLiteral("Done"), {}, false);
    generateAll_ = TessarineDialog::actionButton(QStringLiteral("Generate all"), [this] {
        launch(QStringLiteral("BatchIllustrationDialog"), generateAll());
    });
    // The two providers watched here are the ones rebuildChips() reads. Keep both places in step
    // when adding another source of chips.
    consumer_ = std::make_unique<ProviderConsumer>(container_, [this](ConsumerRef& ref) {
        ref.watch(characterSheetsProvider(IllustrationProjectKey(projectId_)));
        ref.watch(styleBiblesProvider(IllustrationProjectKey(projectId_)));
        rebuildChips();
    });
    consumer_->render();
    // Has to come last: render() uses done_ and generateAll_, and the widgets it shows must
    // already have a parent, because setVisible(true) on a widget without one opens it as a window
    // of its own.
    render();
}

// Coroutines still waiting hold their own shared pointer to this flag, so they can read false
// after the view's members are gone and return without touching them.
BatchIllustrationView::~BatchIllustrationView() {
    *alive_ = false;
    // The fields outlive this part of the view and tell of their text going as they are torn down.
    for (const auto& row : rows_) QObject::disconnect(row->description, nullptr, this, nullptr);
}

// An index outside the rows gives null: with three pages, 0 to 2 are valid while -1 and 3 return
// nullptr. The test for a negative index comes before the cast to size_t, which would turn -1 into
// a huge number.
QPlainTextEdit* BatchIllustrationView::description(int pageIndex) const {
    return pageIndex >= 0 && pageIndex < static_cast<int>(rows_.size()) ? rows_[std::size_t(pageIndex)]->description
                                                                         : nullptr;
}

QWidget* BatchIllustrationView::row(int pageIndex) const {
    return pageIndex >= 0 && pageIndex < static_cast<int>(rows_.size()) ? rows_[std::size_t(pageIndex)]->box : nullptr;
}

// approved_ is a vector in order of approval rather than a map, hence the linear search.
bool BatchIllustrationView::approvedPage(const UuidValue& pageId) const {
    return std::any_of(approved_.begin(), approved_.end(), [&](const auto& entry) { return entry.first == pageId; });
}

// Pending means no outcome yet: no candidate waiting, not approved and not rejected. A page whose
// generation failed the first time is still pending, so the next "Generate all" takes it up again.
bool BatchIllustrationView::pending(const UuidValue& pageId) const {
    return !candidates_.contains(pageId) && !approvedPage(pageId) && !rejected_.contains(pageId);
}

// Throws away all chips and builds them anew from the current selections, so a chip's selected
// state is derived from sheets_, bibles_ and references_ and never stored in the widget alone.
void BatchIllustrationView::rebuildChips() {
    while (QLayoutItem* item = chipsColumn_->takeAt(0)) {
        if (auto* widget = item->widget()) {
            // A chip's own click handler leads here, so the widget may still be in the middle of
            // its signal. deleteLater() waits for the event loop, and hiding it keeps the old
            // chips from showing beside the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands over ownership of the layout item, which is separate from the widget it
        // held.
        delete item;
    }
    const IllustrationProjectKey key(projectId_);
    std::vector<SelectorChipData> chips;
    // Without a loaded value the pointer is null and the sheets add no chips; the style bibles
    // below are handled the same way.
    if (const auto* sheets = container_.read(characterSheetsProvider(key)).valueOrNull())
        for (const auto& sheet : *sheets) {
            // The handler runs long after this loop, so it captures a copy of the id instead of a
            // reference into the provider's list.
            const UuidValue id = sheet.id;
            chips.push_back({QString::fromStdString(sheet.name), sheets_.contains(id), [this, id] {
                                 sheets_.toggle(id);
                                 rebuildChips();
                             }});
        }
    if (const auto* bibles = container_.read(styleBiblesProvider(key)).valueOrNull())
        for (const auto& bible : *bibles) {
            const UuidValue id = bible.id;
            chips.push_back({QString::fromStdString(bible.name), bibles_.contains(id), [this, id] {
                                 bibles_.toggle(id);
                                 rebuildChips();
                             }});
        }
    chipsColumn_->addWidget(chipRow(chips));
    // Without reference pictures there is no second row of chips.
    if (referenceAssets_.empty()) return;
    std::vector<SelectorChipData> images;
    const std::size_t shown = std::min(referenceAssets_.size(), kSharedReferenceImages);
    for (std::size_t i = 0; i < shown; ++i) {
        const IllustrationAsset& asset = referenceAssets_[i];
        const UuidValue id = asset.id;
        SelectorChipData chip{QString::fromStdString(asset.originalFileName), references_.contains(id), [this, id] {
                                  references_.toggle(id);
                                  rebuildChips();
                              }};
        chip.thumbnailWanted = true;
        if (lookup_) chip.thumbnail = lookup_(asset, nullptr);
        images.push_back(std::move(chip));
    }
    chipsColumn_->addWidget(chipRow(images));
}

void BatchIllustrationView::renderRow(Row& row) {
    const UuidValue& id = row.page.pageId;
    const bool generating = generating_.contains(id);
    const bool placed = approvedPage(id);
    const auto candidate = candidates_.find(id);
    row.check->setVisible(placed);
    // The text is locked while a request made from it is running, and for good once the page's
    // picture has been approved.
    row.description->setReadOnly(generating || placed);
    row.description->setEnabled(!generating && !placed);
    const auto error = pageErrors_.find(id);
    row.error->setText(error != pageErrors_.end() ? error->second : QString());
    row.error->setVisible(error != pageErrors_.end());
    row.progress->setVisible(generating);
    // While a page is drafted again its old candidate stays in the map but is hidden. If the new
    // attempt fails, the old one reappears together with the error.
    row.candidate->setVisible(!generating && candidate != candidates_.end());
    if (!generating && candidate != candidates_.end()) {
        bool failed = false;
        const QImage image = lookup_ ? lookup_(candidate->second, &failed) : QImage();
        if (!image.isNull()) {
            // Scales the picture to cover the 88 by 66 label, then cuts from the top left. A 200
            // by 100 picture becomes 132 by 66 and keeps its left 88 columns; a 100 by 200 one
            // becomes 88 by 176 and keeps its top 66 rows.
            row.thumbnail->setPixmap(QPixmap::fromImage(
                image.scaled(row.thumbnail->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                    .copy(0, 0, row.thumbnail->width(), row.thumbnail->height())));
        } else {
            // No picture to draw: the broken icon appears only if the lookup reported a failure,
            // otherwise a neutral placeholder does.
            row.thumbnail->setPixmap(
                materialIcon(failed ? QStringLiteral("broken_image") : QStringLiteral("image"), 24, TessarineColors::softInk)
                    .pixmap(24, 24));
        }
    }
    // A waiting candidate or a running request takes precedence over an earlier outcome, so the
    // row never shows both.
    const bool showOutcome = !generating && candidate == candidates_.end() && (placed || rejected_.contains(id));
    row.outcome->setVisible(showOutcome);
    if (placed) {
        row.outcome->setText(QStringLiteral("Illustration placed"));
        row.outcome->setStyleSheet(QStringLiteral("color:#2E7D32;font-weight:600;"));
    } else {
        // Also set for pages with no outcome at all, where it does no harm because the label is
        // hidden.
        row.outcome->setText(QStringLiteral("Candidate rejected"));
        row.outcome->setStyleSheet(QStringLiteral("color:#A6ADC8;"));
    }
}

void BatchIllustrationView::render() {
    if (!*alive_) return;
    const QString cost = estimatedCostText(costUsd_);
    cost_->setText(cost);
    cost_->setVisible(!cost.isEmpty());
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    for (auto& row : rows_) renderRow(*row);
    // One pending page with text other than white space is enough to enable "Generate all". Text
    // on an approved or rejected page does not count, as the run would skip it.
    bool described = false;
    for (const auto& row : rows_)
        if (pending(row->page.pageId) && !row->description->toPlainText().trimmed().isEmpty()) described = true;
    // Done waits for the whole run, while drafting a single page leaves it enabled.
    done_->setEnabled(!generatingAll_);
    generateAll_->setEnabled(!generatingAll_ && described);
    generateAll_->setText(generatingAll_ ? QStringLiteral("Generating\u2026") : QStringLiteral("Generate all"));
    generateAll_->setLoading(generatingAll_);
}

QCoro::Task<void> BatchIllustrationView::generateAll() {
    generatingAll_ = true;
    error_.reset();
    render();
    const std::shared_ptr<bool> alive = alive_;
    // The pages are fixed before the first wait, and the loop's references point into this local
    // list, which lives in the coroutine frame. The name hides the member function, hence
    // this->pending below.
    std::vector<BatchIllustrationPage> pending;
    for (const auto& page : pages_)
        if (this->pending(page.pageId)) pending.push_back(page);
    try {
        for (const auto& page : pending) {
            // The view may have gone while the previous page was being drafted, so this comes
            // before rows_ is touched.
            if (!*alive) co_return;
            const Row* row = nullptr;
            for (const auto& r : rows_)
                if (r->page.pageId == page.pageId) row = r.get();
            // Checked again at each page's turn, because the user can empty a later description
            // while earlier pages are still being drafted.
            if (!row || row->description->toPlainText().trimmed().isEmpty() || candidates_.contains(page.pageId)) continue;
            // Awaited one by one, so the run has one request open at a time. generatePage()
            // catches a failed request and stores it for its page, so the run carries on with the
            // next one.
            co_await generatePage(page);
        }
    } catch (...) {
        if (!*alive) co_return;
        error_ = illustrationFailureReported(kBatchOwner, std::current_exception());
    }
    if (!*alive) co_return;
    generatingAll_ = false;
    render();
}

// The page is taken by value because a coroutine keeps its parameters in its frame; a reference
// could dangle after the first wait.
QCoro::Task<void> BatchIllustrationView::generatePage(BatchIllustrationPage page) {
    const std::shared_ptr<bool> alive = alive_;
    QString description;
    for (const auto& r : rows_)
        if (r->page.pageId == page.pageId) description = r->description->toPlainText().trimmed();
    // Reached through "Regenerate", which stays available when the text has been cleared;
    // "Generate all" skips blank pages beforehand.
    if (description.isEmpty()) {
        pageErrors_[page.pageId] = QStringLiteral("Describe the scene first.");
        render();
        co_return;
    }
    // Marked before render(), so the row locks its text and shows the progress line before the
    // request starts.
    generating_.insert(page.pageId);
    pageErrors_.erase(page.pageId);
    render();
    // The chip selections are shared by all pages and read at this moment, so a chip toggled
    // during a run affects the pages still to come.
    IllustrationGenerationRequest request{projectId_,      description.toStdString(), page.aspectRatio, 1,
                                          sheets_.ids(),   bibles_.ids(),             references_.ids()};
    try {
        auto result = co_await IllustrationGenerationActions::generate(container_, std::move(request));
        if (!*alive) co_return;
        // A result without assets changes nothing: an earlier candidate stays in place.
        if (!result.assets.empty()) {
            candidates_[page.pageId] = result.assets.front();
            costUsd_ = result.totalCostEstimateUsd;
            // A fresh candidate lifts an earlier rejection, so a page is not listed under both.
            rejected_.erase(page.pageId);
        }
    } catch (...) {
        if (!*alive) co_return;
        pageErrors_[page.pageId] = illustrationFailureReported(kBatchOwner, std::current_exception());
    }
    // Reached after success and failure alike; otherwise the row would stay locked on its progress
    // line.
    generating_.erase(page.pageId);
    render();
}

QCoro::Task<void> BatchIllustrationView::approve(BatchIllustrationPage page) {
    const auto candidate = candidates_.find(page.pageId);
    if (candidate == candidates_.end()) co_return;
    const std::shared_ptr<bool> alive = alive_;
    pageErrors_.erase(page.pageId);
    // Copied before the wait, since the map entry behind the iterator can be replaced or erased
    // while the approval is running.
    const UuidValue assetId = candidate->second.id;
    try {
        IllustrationAsset approvedAsset = co_await IllustrationGenerationActions::approveAsset(container_, assetId, projectId_);
        if (!*alive) co_return;
        // The asset returned by the approval is stored, not the candidate. The candidate goes only
        // now, so after a failure it is still there to try again.
        approved_.emplace_back(page.pageId, std::move(approvedAsset));
        candidates_.erase(page.pageId);
    } catch (...) {
        if (!*alive) co_return;
        pageErrors_[page.pageId] = illustrationFailureReported(kBatchOwner, std::current_exception());
    }
    render();
}

QCoro::Task<void> BatchIllustrationView::reject(BatchIllustrationPage page) {
    const auto candidate = candidates_.find(page.pageId);
    if (candidate == candidates_.end()) co_return;
    const std::shared_ptr<bool> alive = alive_;
    pageErrors_.erase(page.pageId);
    const UuidValue assetId = candidate->second.id;
    try {
        co_await IllustrationGenerationActions::rejectAsset(container_, assetId, projectId_);
        if (!*alive) co_return;
        // Only a rejection that went through removes the candidate; a failed one leaves it on show
        // with the error.
        candidates_.erase(page.pageId);
        rejected_.insert(page.pageId);
    } catch (...) {
        if (!*alive) co_return;
        pageErrors_[page.pageId] = illustrationFailureReported(kBatchOwner, std::current_exception());
    }
    render();
}

QCoro::Task<std::optional<BatchApprovals>> showBatchIllustrationDialog(QWidget* context, ProviderContainer& container,
                                                                      UuidValue projectId,
                                                                      std::vector<BatchIllustrationPage> pages,
                                                                      std::vector<IllustrationAsset> referenceAssets,
                                                                      IllustrationImageLookup lookup,
                                                                      PictureLoader* pictures) {
    auto* view = new BatchIllustrationView(container, projectId, std::move(pages), std::move(referenceAssets),
                                           std::move(lookup));
    // The view creates both buttons and keeps pointers to them for render(), while the dialog lays
    // them out in its action row.
    auto* dialog = new TessarineDialog(QStringLiteral("Generate all page illustrations"), view,
                                       QList<QWidget*>{view->doneButton(), TessarineDialog::actionGap(),
                                                       view->generateAllButton()},
                                       760);
    dialog->setObjectName(QStringLiteral("batchIllustrationDialog"));
    // Thumbnails show once their pictures have loaded.
    if (pictures) QObject::connect(pictures, &PictureLoader::changed, view, [view] { view->imagesChanged(); });
    // Shared between the click handler and this coroutine. It stays empty unless Done is clicked,
    // which tells a dismissed dialog from one finished with no approvals.
    auto result = std::make_shared<std::optional<BatchApprovals>>();
    QObject::connect(view->doneButton(), &QPushButton::clicked, dialog, [dialog, view, result] {
        *result = view->approvals();
        // The approvals are copied before closing, so the result is complete when the wait below
        // ends and no longer depends on the view.
        dialog->closeWith(1);
    });
    co_await showTessarineDialog(context, dialog, true);
    co_return *result;
}

}  // namespace tessarine_studio
