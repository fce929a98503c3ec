/*
 * Takes the user from a scene prompt to one approved illustration. The view has a form page and a
 * candidate page, and render() picks between them by whether candidates_ is empty. The coroutines
 * generate, variant, approve and reject await the server actions, write the outcome into the
 * shared state (busy_, errorText_, candidates_, costUsd_) and bring the widgets up to date from
 * it. Tiles and chips are not part of render(): rebuildGrid() and rebuildChips() make them anew
 * when their data changes. An approval leaves the view as a signal, which
 * showIllustrationGenerationDialog turns into its result.
 */
#include "features/illustrations/illustration_generation_dialog.h"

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

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::IllustrationAsset;
using tessarine_client::UuidValue;

namespace {

const QString kGenerationOwner = QStringLiteral("IllustrationGenerationDialog");

constexpr int kCandidateWidth = 200;
constexpr int kCandidateHeight = 250;  // 0.8 as wide as high

// The buttons show an icon only, so the tooltip text is also their accessible name.
QToolButton* tileAction(const QString& icon, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(materialIcon(icon, 20, TessarineColors::ink));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

}  // namespace

IllustrationGenerationView::IllustrationGenerationView(ProviderContainer& container, UuidValue projectId,
                                                       std::vector<IllustrationAsset> referenceAssets,
                                                       const std::string& initialAspectRatio,
                                                       IllustrationImageLookup lookup)
    : container_(container),
      projectId_(projectId),
      referenceAssets_(std::move(referenceAssets)),
      lookup_(std::move(lookup)) {
    setMinimumHeight(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* lead = new QLabel(QStringLiteral("Describe the scene, then review and approve a candidate."));
    lead->setWordWrap(true);
    column->addWidget(lead);
    cost_ = new QLabel;
    cost_->setObjectName(QStringLiteral("cost"));
    column->addWidget(cost_);
    stack_ = new QStackedWidget;
    column->addWidget(stack_, 1);

    form_ = new QWidget;
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    prompt_ = new QPlainTextEdit;
    prompt_->setObjectName(QStringLiteral("scenePrompt"));
    decorateMultiLineField(prompt_, QStringLiteral("Scene prompt"), QStringLiteral("A bear cub splashing in a sunlit pond"), 3, 3);
    formColumn->addWidget(new QLabel(QStringLiteral("Scene prompt")));
    formColumn->addWidget(prompt_);
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("error"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color:#F2B8B5;"));
    formColumn->addWidget(error_);
    auto* pickers = new QGridLayout;
    pickers->addWidget(new QLabel(QStringLiteral("Aspect")), 0, 0);
    pickers->addWidget(new QLabel(QStringLiteral("Candidates")), 0, 1);
    aspect_ = new QComboBox;
    aspect_->setAccessibleName(QStringLiteral("Aspect"));
    for (const auto& [label, value] : {std::pair{"Square", "square"}, {"Portrait", "portrait"}, {"Landscape", "landscape"}})
        aspect_->addItem(QString::fromLatin1(label), QString::fromLatin1(value));
    // findData gives -1 for a value not in the list, and the first entry, Square, is chosen then.
    const int initial = aspect_->findData(QString::fromStdString(initialAspectRatio));
    aspect_->setCurrentIndex(initial >= 0 ? initial : 0);
    count_ = new QComboBox;
    count_->setAccessibleName(QStringLiteral("Candidates"));
    // The number is stored as item data too, so generate() reads an int and never parses the
    // label.
    for (int n = 1; n <= 4; ++n) count_->addItem(QString::number(n), n);
    pickers->addWidget(aspect_, 1, 0);
    pickers->addWidget(count_, 1, 1);
    formColumn->addLayout(pickers);
    chips_ = new QWidget;
    chipsColumn_ = new QVBoxLayout(chips_);
    chipsColumn_->setContentsMargins(0, 0, 0, 0);
    formColumn->addWidget(chips_);
    formColumn->addStretch();
    stack_->addWidget(form_);

    gridPage_ = new QWidget;
    auto* gridColumn = new QVBoxLayout(gridPage_);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridBusy_ = new QLabel(QStringLiteral("Working\u2026"));
    gridBusy_->setAlignment(Qt::AlignCenter);
    gridColumn->addWidget(gridBusy_);
    grid_ = new QWidget;
    // Constructed on grid_, the layout installs itself there; rebuildGrid() and candidateTile()
    // fetch it back with a cast, so grid_ must keep a QGridLayout.
    new QGridLayout(grid_);
    gridColumn->addWidget(grid_);
    gridColumn->addStretch();
    stack_->addWidget(gridPage_);

    // Made with an empty action, because closing is the dialog's business:
    // showIllustrationGenerationDialog connects the click.
    close_ = TessarineDialog::actionButton(QStringLiteral("Close"), {}, false);
    generate_ = TessarineDialog::actionButton(QStringLiteral("Generate"), [this] {
        launch(QStringLiteral("IllustrationGenerationDialog"), generate());
    });

    // The callback watches the two lists without using their values; rebuildChips() reads them
    // from the container itself, which lets a chip's tap call it as well. This must come after
    // chipsColumn_ exists, since rebuildChips() fills that column.
    consumer_ = std::make_unique<ProviderConsumer>(container_, [this](ConsumerRef& ref) {
        ref.watch(characterSheetsProvider(IllustrationProjectKey(projectId_)));
        ref.watch(styleBiblesProvider(IllustrationProjectKey(projectId_)));
        rebuildChips();
    });
    consumer_->render();
    render();
}

IllustrationGenerationView::~IllustrationGenerationView() = default;

// Index i is candidate i, because rebuildGrid() adds the tiles in candidate order. Replaced tiles
// don't count even before they are deleted, since takeAt has already removed them from the layout.
// Out of range gives null.
QWidget* IllustrationGenerationView::candidateTile(int index) const {
    auto* layout = static_cast<QGridLayout*>(grid_->layout());
    if (index < 0 || index >= layout->count()) return nullptr;
    return layout->itemAt(index)->widget();
}

// A tile asks lookup_ for its picture only while it is being built, so a picture that has finished
// loading appears only once the grid is built again.
void IllustrationGenerationView::imagesChanged() {
    rebuildGrid();
    rebuildChips();
}

// Empties the column and adds up to three sections. What is chosen lives in sheets_, bibles_ and
// references_, not in the buttons, so the selection survives each rebuild.
void IllustrationGenerationView::rebuildChips() {
    // A chip's own tap rebuilds the row: the old chips go once their signal has returned.
    while (QLayoutItem* item = chipsColumn_->takeAt(0)) {
        // The column also holds spacing items, which have no widget. Hiding matters because
        // deleteLater waits for the event loop, and the old row would otherwise stay visible
        // beside the new one.
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it does not delete the widget it
        // held.
        delete item;
    }
    const IllustrationProjectKey key(projectId_);
    // A list still loading or that failed counts as none: its section is left out.
    const auto sheets = container_.read(characterSheetsProvider(key));
    if (const auto* list = sheets.valueOrNull(); list && !list->empty()) {
        std::vector<SelectorChipData> chips;
        for (const auto& sheet : *list) {
            // The slot keeps the id by value; a reference to the sheet would depend on a list that
            // can be replaced before the tap.
            const UuidValue id = sheet.id;
            chips.push_back({QString::fromStdString(sheet.name), sheets_.contains(id), [this, id] {
                                 sheets_.toggle(id);
                                 rebuildChips();
                             }});
        }
        addSelectorSection(chipsColumn_, QStringLiteral("Character sheets"), chips);
    }
    const auto bibles = container_.read(styleBiblesProvider(key));
    if (const auto* list = bibles.valueOrNull(); list && !list->empty()) {
        std::vector<SelectorChipData> chips;
        for (const auto& bible : *list) {
            const UuidValue id = bible.id;
            chips.push_back({QString::fromStdString(bible.name), bibles_.contains(id), [this, id] {
                                 bibles_.toggle(id);
                                 rebuildChips();
                             }});
        }
        addSelectorSection(chipsColumn_, QStringLiteral("Style bibles"), chips);
    }
    // These come from the caller through the constructor and not from a provider, so they have no
    // loading state to check.
    if (!referenceAssets_.empty()) {
        std::vector<SelectorChipData> chips;
        for (const auto& asset : referenceAssets_) {
            const UuidValue id = asset.id;
            chips.push_back({QString::fromStdString(asset.originalFileName), references_.contains(id), [this, id] {
                                 references_.toggle(id);
                                 rebuildChips();
                             }});
        }
        addSelectorSection(chipsColumn_, QStringLiteral("Reference images"), chips);
    }
}

// Replaces all tiles with one per entry of candidates_. Call it after changing that list, because
// render() only shows or hides the grid as a whole.
void IllustrationGenerationView::rebuildGrid() {
    auto* layout = static_cast<QGridLayout*>(grid_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            // Deferred because this can run while a click on one of the tile's own buttons is
            // still being handled.
            widget->deleteLater();
        }
        delete item;
    }
    layout->setSpacing(12);
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        // Each tile's slots capture this copy, so they don't depend on candidates_, which may be
        // cleared or reassigned later.
        const IllustrationAsset candidate = candidates_[i];
        auto* tile = new QWidget;
        tile->setObjectName(QStringLiteral("candidate"));
        tile->setFixedSize(kCandidateWidth, kCandidateHeight);
        auto* tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(0, 0, 0, 0);
        auto* picture = new QLabel;
        picture->setAlignment(Qt::AlignCenter);
        // Of the tile's 250 pixels the picture takes 210, which leaves 40 for the row of buttons
        // and the layout's gap.
        picture->setFixedSize(kCandidateWidth, kCandidateHeight - 40);
        picture->setStyleSheet(QStringLiteral("background:#262A3C;border-radius:10px;"));
        // A null image alone doesn't tell loading from failure. The flag does: it stays false
        // while loading, which gives the plain icon, and true gives the broken one. Without a
        // lookup the plain icon is shown.
        bool failed = false;
        const QImage image = lookup_ ? lookup_(candidate, &failed) : QImage();
        if (!image.isNull()) {
            // Scaled to cover the label, then cropped around the centre. A 1000 by 1000 picture
            // becomes 210 by 210 for a label of 200 by 210, so the cut starts at x = 5, y = 0.
            const QImage covered = image.scaled(picture->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            picture->setPixmap(QPixmap::fromImage(covered.copy((covered.width() - picture->width()) / 2,
                                                               (covered.height() - picture->height()) / 2,
                                                               picture->width(), picture->height())));
        } else {
            picture->setPixmap(materialIcon(failed ? QStringLiteral("broken_image") : QStringLiteral("image"), 32,
                                            TessarineColors::softInk)
                                   .pixmap(32, 32));
        }
        tileColumn->addWidget(picture);
        auto* buttons = new QHBoxLayout;
        auto* approveButton = tileAction(QStringLiteral("check_circle"), QStringLiteral("Approve & place"), tile);
        auto* variantButton = tileAction(QStringLiteral("autorenew"), QStringLiteral("Regenerate variant"), tile);
        auto* rejectButton = tileAction(QStringLiteral("delete_outline"), QStringLiteral("Reject"), tile);
        connect(approveButton, &QToolButton::clicked, this, [this, candidate] {
            launch(QStringLiteral("IllustrationGenerationDialog"), approve(candidate));
        });
        connect(variantButton, &QToolButton::clicked, this, [this, candidate] {
            launch(QStringLiteral("IllustrationGenerationDialog"), variant(candidate));
        });
        connect(rejectButton, &QToolButton::clicked, this, [this, candidate] {
            launch(QStringLiteral("IllustrationGenerationDialog"), reject(candidate));
        });
        // A stretch before each button and one after the last spread the three evenly over the
        // tile's width.
        for (auto* b : {approveButton, variantButton, rejectButton}) {
            buttons->addStretch();
            buttons->addWidget(b);
        }
        buttons->addStretch();
        tileColumn->addLayout(buttons);
        // Filled row by row: the fourth candidate, i = 3, lands in row 1, column 0.
        const int columns = 3;
        layout->addWidget(tile, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }
}

// Copies the state fields to the widgets and changes no state, so it can be called at any time.
// While generate() runs, candidates_ is empty and the form stays up with its button disabled;
// while variant() runs, candidates_ is still filled, so the candidate page shows the busy label in
// place of the grid. Rejecting the last candidate brings the form and the Generate button back.
void IllustrationGenerationView::render() {
    const QString cost = estimatedCostText(costUsd_);
    cost_->setText(cost);
    cost_->setVisible(!cost.isEmpty());
    error_->setText(errorText_.value_or(QString()));
    error_->setVisible(errorText_.has_value());
    const bool reviewing = !candidates_.empty();
    stack_->setCurrentWidget(reviewing ? gridPage_ : form_);
    gridBusy_->setVisible(busy_);
    grid_->setVisible(!busy_);
    close_->setEnabled(!busy_);
    generate_->setVisible(!reviewing);
    generate_->setEnabled(!busy_);
    generate_->setText(busy_ ? QStringLiteral("Generating\u2026") : QStringLiteral("Generate"));
    generate_->setLoading(busy_);
}

// Sends the form and replaces the candidates with the answer. A prompt of nothing but spaces
// counts as empty and ends here, before busy_ is set. If the request fails, candidates_ stays
// empty, so the form is shown again with the text still in it and the error below.
QCoro::Task<void> IllustrationGenerationView::generate() {
    const QString prompt = prompt_->toPlainText().trimmed();
    if (prompt.isEmpty()) {
        errorText_ = QStringLiteral("Describe the scene first.");
        render();
        co_return;
    }
    // Set and rendered before the first await, so the button is already disabled while the request
    // runs and can't start a second one.
    busy_ = true;
    errorText_.reset();
    candidates_.clear();
    render();
    // The view can be destroyed while the request is pending. Every path that resumes, the catch
    // block included, must test this pointer before it touches a member.
    QPointer<IllustrationGenerationView> self(this);
    // Collected before the wait, so later changes to the form or the chips don't affect a request
    // already under way.
    IllustrationGenerationRequest request{projectId_,
                                          prompt.toStdString(),
                                          aspect_->currentData().toString().toStdString(),
                                          count_->currentData().toInt(),
                                          sheets_.ids(),
                                          bibles_.ids(),
                                          references_.ids()};
    try {
        auto result = co_await IllustrationGenerationActions::generate(container_, std::move(request));
        if (!self) co_return;
        candidates_.assign(result.assets.begin(), result.assets.end());
        costUsd_ = result.totalCostEstimateUsd;
    } catch (...) {
        if (!self) co_return;
        errorText_ = illustrationFailureReported(kGenerationOwner, std::current_exception());
    }
    // Success and failure both arrive here, so neither leaves the view busy. The tiles are rebuilt
    // before render() brings the grid back into view.
    busy_ = false;
    rebuildGrid();
    render();
}

// On success the answer replaces the whole candidate list, not just the tile that was clicked; on
// failure the list stays as it was. The candidate is taken by value because the coroutine can
// outlive the tile and the slot that started it.
QCoro::Task<void> IllustrationGenerationView::variant(IllustrationAsset candidate) {
    busy_ = true;
    errorText_.reset();
    render();
    QPointer<IllustrationGenerationView> self(this);
    try {
        auto result = co_await IllustrationGenerationActions::variant(container_, candidate.id, projectId_);
        if (!self) co_return;
        candidates_.assign(result.assets.begin(), result.assets.end());
    } catch (...) {
        if (!self) co_return;
        errorText_ = illustrationFailureReported(kGenerationOwner, std::current_exception());
    }
    busy_ = false;
    rebuildGrid();
    render();
}

// Changes nothing in candidates_; success is reported through the approved signal alone.
QCoro::Task<void> IllustrationGenerationView::approve(IllustrationAsset candidate) {
    errorText_.reset();
    QPointer<IllustrationGenerationView> self(this);
    try {
        IllustrationAsset approvedAsset =
            co_await IllustrationGenerationActions::approveAsset(container_, candidate.id, projectId_);
        if (!self) co_return;
        // Must stay the last step on this path: the connected slot closes the dialog, so the view
        // should not be used afterwards.
        Q_EMIT approved(approvedAsset);
    } catch (...) {
        if (!self) co_return;
        errorText_ = illustrationFailureReported(kGenerationOwner, std::current_exception());
        render();
    }
}

// The tile goes only after the server call has succeeded, so a failed rejection keeps its
// candidate.
QCoro::Task<void> IllustrationGenerationView::reject(IllustrationAsset candidate) {
    errorText_.reset();
    QPointer<IllustrationGenerationView> self(this);
    try {
        co_await IllustrationGenerationActions::rejectAsset(container_, candidate.id, projectId_);
        if (!self) co_return;
        // Matched by id and not by position, since the list may have changed during the wait.
        // Rejecting the second of three leaves two, and the third moves up in the rebuilt grid.
        std::erase_if(candidates_, [&](const IllustrationAsset& a) { return a.id == candidate.id; });
        rebuildGrid();
    } catch (...) {
        if (!self) co_return;
        errorText_ = illustrationFailureReported(kGenerationOwner, std::current_exception());
    }
    render();
}

// Shows the dialog and waits until it closes. The result is the approved asset, or nullopt when
// the dialog closes without an approval.
QCoro::Task<std::optional<IllustrationAsset>> showIllustrationGenerationDialog(
    QWidget* context, ProviderContainer& container, UuidValue projectId, std::vector<IllustrationAsset> referenceAssets,
    std::string initialAspectRatio, IllustrationImageLookup lookup, PictureLoader* pictures) {
    auto* view = new IllustrationGenerationView(container, projectId, std::move(referenceAssets), initialAspectRatio,
                                                std::move(lookup));
    auto* dialog = new TessarineDialog(QStringLiteral("Generate illustration"), view,
                                       QList<QWidget*>{view->closeButton(), TessarineDialog::actionGap(),
                                                       view->generateButton()},
                                       680);
    dialog->setObjectName(QStringLiteral("illustrationGenerationDialog"));
    // Candidates show once their pictures have loaded.
    if (pictures) QObject::connect(pictures, &PictureLoader::changed, view, [view] { view->imagesChanged(); });
    // Shared between this coroutine and the slot below, which lives as long as its connection and
    // so can't rely on a plain local.
    auto result = std::make_shared<std::optional<IllustrationAsset>>();
    QObject::connect(view->closeButton(), &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    // The asset is stored before closeWith, so it is in place when the wait below ends. The 1 is
    // not read here; only *result tells approval from closing.
    QObject::connect(view, &IllustrationGenerationView::approved, dialog, [dialog, result](const IllustrationAsset& a) {
        *result = a;
        dialog->closeWith(1);
    });
    co_await showTessarineDialog(context, dialog, true);
    co_return *result;
}

}  // namespace tessarine_studio
