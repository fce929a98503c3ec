/*
 * Previews a screenplay given as FDX text, lets the user assign an element type to each paragraph
 * with an unknown style, and runs the supplied import function with the answers. The constructor
 * parses first, and the result decides whether it builds an error text or a summary with resolver
 * rows. After that, changes to the answers, the running flag or the import error are followed by
 * refresh(), which updates the buttons and the error label. A successful import stores its
 * document and closes the frame, and show() carries the document past the dialog's deletion.
 */
#include "features/import/fdx_import_dialog.h"

#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_export::ScriptElementType;

namespace {

const QColor kErrorRed(0xB0, 0x5A, 0x5A);

struct TypeChoice {
    ScriptElementType type;
    const char* label;
};

// The order here is the order in each combo box. An answer is stored as the type's name and not as
// this label, so a label can be reworded without changing the import. Labels are read as Latin-1.
const TypeChoice kChoices[] = {
    {ScriptElementType::sceneHeading, "Scene Heading"},
    {ScriptElementType::action, "Action"},
    {ScriptElementType::character, "Character"},
    {ScriptElementType::dialogue, "Dialogue"},
    {ScriptElementType::parenthetical, "Parenthetical"},
    {ScriptElementType::transition, "Transition"},
    {ScriptElementType::shot, "Shot"},
    {ScriptElementType::centeredText, "Centered Text"},
    {ScriptElementType::act, "Act"},
    {ScriptElementType::scene, "Scene"},
    {ScriptElementType::stageDirection, "Stage Direction"},
    {ScriptElementType::songLyric, "Song / Lyric"},
};

QLabel* errorLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kErrorRed.name()));
    return label;
}

}  // namespace

FdxImportDialog::FdxImportDialog(ImportFunction onImport, QString xml)
    : onImport_(std::move(onImport)), xml_(std::move(xml)) {
    // Must come first: the widgets below are chosen by parseError_, document_ and unresolved_.
    parse();
    setMaximumHeight(620 - 140);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (!parseError_.isEmpty()) {
        auto* error = errorLabel(this);
        error->setObjectName(QStringLiteral("fdxParseError"));
        error->setText(parseError_);
        column->addWidget(error);
    } else {
        // Stays null after a parse error, which summaryText() turns into an empty string.
        summary_ = new QLabel(this);
        summary_->setObjectName(QStringLiteral("fdxSummary"));
        const int m = int(unresolved_.size());
        // m is also the number of rows below. With 42 blocks and m = 1 this reads "42 script
        // blocks / 1 unresolved import style"; 0 or 2 adds the "s".
        summary_->setText(QStringLiteral("%1 script blocks / %2 unresolved import style%3")
                              .arg(QString::number(document_->blocks().size()), QString::number(m),
                                   m == 1 ? QString() : QStringLiteral("s")));
        column->addWidget(summary_);
        if (unresolved_.isEmpty()) {
            auto* clean = new QLabel(QStringLiteral("This file maps cleanly to script elements. Review the preview and "
                                                    "confirm to import."),
                                     this);
            clean->setWordWrap(true);
            column->addWidget(clean);
        } else {
            column->addWidget(
                new QLabel(QStringLiteral("Resolve each unknown Final Draft style before saving:"), this));
            QPointer<FdxImportDialog> self(this);
            for (int i = 0; i < unresolved_.size(); ++i) {
                const auto& paragraph = unresolved_[i];
                auto* row = new QWidget(this);
                auto* h = new QHBoxLayout(row);
                h->setContentsMargins(0, 4, 0, 4);
                auto* chip = new QLabel(paragraph.style, row);
                chip->setStyleSheet(
                    QStringLiteral("background: rgba(120, 120, 200, 40); border-radius: 6px; padding: 2px 8px;"));
                h->addWidget(chip, 0, Qt::AlignTop);
                auto* text = new QLabel(row);
                text->setWordWrap(true);
                // Ignoring the text's own width keeps a long paragraph from widening the row.
                text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                // Two lines at most.
                const QString shown = text->fontMetrics().elidedText(paragraph.text, Qt::ElideRight, 2 * 240);
                text->setText(shown);
                // The label is cut at 2 * 240 = 480 pixels, so the tooltip holds the whole
                // paragraph.
                text->setToolTip(paragraph.text);
                h->addWidget(text, 1);
                auto* box = new QComboBox(row);
                box->setObjectName(QStringLiteral("fdx-resolve-%1").arg(i));
                box->setPlaceholderText(QStringLiteral("Resolve…"));
                for (const auto& choice : kChoices)
                    box->addItem(QString::fromLatin1(choice.label),
                                 tessarine_export::scriptElementTypeName(choice.type));
                // Nothing is preselected, and the signal is connected only after the box is
                // filled, so setting it up can't record an answer the user never gave.
                box->setCurrentIndex(-1);
                // Copied because the handler outlives this loop step.
                const std::string blockId = paragraph.blockId.toStdString();
                connect(box, &QComboBox::currentIndexChanged, this, [self, box, blockId](int index) {
                    if (!self || index < 0) return;
                    // Keyed by block, so changing an answer replaces the old one and the map's
                    // size stays the number of answered blocks, which canImport() relies on.
                    self->resolutions_[blockId] = box->itemData(index).toString().toStdString();
                    self->refresh();
                });
                h->addWidget(box);
                // Appended in row order, so resolver(i) belongs to unresolved_[i].
                resolvers_.append(box);
                column->addWidget(row);
            }
        }
    }
    // Made after a parse error too, since refresh() uses it without a null check.
    importErrorLabel_ = errorLabel(this);
    importErrorLabel_->setObjectName(QStringLiteral("fdxImportError"));
    importErrorLabel_->hide();
    column->addWidget(importErrorLabel_);
    column->addStretch(1);

    QPointer<FdxImportDialog> self(this);
    cancelButton_ = TessarineDialog::actionButton(
        QStringLiteral("Cancel"),
        [self] {
            if (self && self->frame_) self->frame_->closeWith(std::nullopt);
        },
        false);
    importButton_ = TessarineDialog::actionButton(QStringLiteral("Import"), [self] {
        if (self) self->startImport();
    });
    importButton_->setObjectName(QStringLiteral("fdx-import-confirm"));
    // Needs both buttons, so it is made after them.
    frame_ = new TessarineDialog(QStringLiteral("Import FDX"), this,
                                 QList<QWidget*>{cancelButton_, TessarineDialog::actionGap(), importButton_}, 560);
    // Sets the first state: Import is disabled after a parse error or while rows are unanswered.
    refresh();
}

void FdxImportDialog::parse() {
    QString error;
    try {
        auto review = tessarine_export::FdxCodec::decodeWithReview(xml_, &error);
        if (review) {
            document_ = std::move(review->document);
            unresolved_ = std::move(review->unresolved);
            return;
        }
    } catch (...) {
        error = errorText(std::current_exception());
    }
    // The fixed prefix keeps parseError_ non-empty even if the decoder gave no reason. That
    // matters because an empty parseError_ is what the constructor and canImport() take as
    // success.
    parseError_ = QStringLiteral("Could not read this FDX file: ") + error;
    document_.reset();
    unresolved_.clear();
}

FdxImportDialog* FdxImportDialog::create(ImportFunction onImport, QString xml) {
    return new FdxImportDialog(std::move(onImport), std::move(xml));
}

QCoro::Task<std::optional<tessarine_client::ScreenplayDocument>> FdxImportDialog::show(QWidget* context,
                                                                                       ImportFunction onImport,
                                                                                       QString xml) {
    auto* dialog = create(std::move(onImport), std::move(xml));
    // The dialog is deleted once closed: keep what it made.
    auto made = std::make_shared<std::optional<tessarine_client::ScreenplayDocument>>();
    // Registered before the dialog is shown, so no close is missed. It copies imported_ at closing
    // time, which is why runImport() must set that before it closes the frame.
    dialog->frame()->onClosed([dialog = QPointer<FdxImportDialog>(dialog), made](std::optional<int>) {
        if (dialog) *made = dialog->imported_;
    });
    auto showing = showTessarineDialog(context, dialog->frame(), false);
    const std::optional<int> result = co_await showing;
    // Cancel closes without a result and ends here.
    if (!result) co_return std::nullopt;
    co_return *made;
}

QString FdxImportDialog::summaryText() const { return summary_ ? summary_->text() : QString(); }

// Gives null for an index out of range, and so for any index when there are no rows.
QComboBox* FdxImportDialog::resolver(int index) const {
    return index >= 0 && index < resolvers_.size() ? resolvers_[index] : nullptr;
}

// With three unresolved paragraphs, two answers still give false and the third gives true. A file
// without any can be imported at once.
bool FdxImportDialog::canImport() const {
    if (!parseError_.isEmpty() || importing_) return false;
    if (unresolved_.isEmpty()) return true;
    return resolutions_.size() >= std::size_t(unresolved_.size());
}

// While an import runs, both buttons are disabled and Import shows that it is loading.
void FdxImportDialog::refresh() {
    importButton_->setEnabled(canImport());
    importButton_->setLoading(importing_);
    cancelButton_->setEnabled(!importing_);
    importErrorLabel_->setText(importError_);
    importErrorLabel_->setVisible(!importError_.isEmpty());
}

void FdxImportDialog::startImport() {
    // Checked again here because a call can arrive without an enabled button. runImport() sets
    // importing_ before its first wait, so a second start during an import is turned away.
    if (!canImport()) return;
    launch(QStringLiteral("FdxImportDialog"), runImport());
}

QCoro::Task<void> FdxImportDialog::runImport() {
    QPointer<FdxImportDialog> self(this);
    importing_ = true;
    importError_.clear();
    refresh();
    std::optional<tessarine_client::ScreenplayDocument> document;
    QString failure;
    try {
        auto importing = onImport_(xml_, resolutions_);
        document = co_await importing;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Closed meanwhile: the outcome is dropped.
    if (!self || !self->frame_ || self->frame_->isClosed()) co_return;
    // Reset on success and failure alike, so that canImport() can allow another try.
    self->importing_ = false;
    if (document) {
        // Must precede closeWith(), as the closing handler in show() copies it.
        self->imported_ = std::move(document);
        self->refresh();
        // show() only tests that a result is present, not its value.
        self->frame_->closeWith(1);
        co_return;
    }
    // Also reached when the import returns no document without throwing. The dialog stays open
    // with the answers kept, so Import can be pressed again.
    self->importError_ = QStringLiteral("Import failed: ") + failure;
    self->refresh();
}

}  // namespace tessarine_studio
