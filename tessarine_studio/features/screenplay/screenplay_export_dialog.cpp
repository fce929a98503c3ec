/*
 * Shows a preflight for one screenplay, makes the export content and passes it to a save callback.
 * The format key, the accepted and running flags and the last error are the whole changing state;
 * a change to them is followed by refresh(), which derives the texts, lists and button states
 * again. startExport() checks the gate and launches runExport(), a coroutine that encodes
 * Fountain, Markdown and DOCX itself and asks the exporter for other keys. It then awaits the save
 * and closes the frame, or stores the failure for a retry. The widget can be destroyed during a
 * wait, so the coroutine tests a QPointer before it uses members again.
 */
#include "features/screenplay/screenplay_export_dialog.h"

#include "core/providers/client_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/client.h"

#include "screenplay/docx_screenplay_codec.h"
#include "screenplay/fdx_codec.h"
#include "screenplay/fountain_codec.h"
#include "screenplay/markdown_screenplay_codec.h"
#include "screenplay/screenplay_paginator.h"
#include "screenplay/screenplay_title_page.h"
#include "screenplay/script_validation.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::ScreenplayDocument;
using tessarine_client::UuidValue;
using namespace tessarine_export;

namespace {

// The label is what the combo box shows; the key travels as item data to chooseFormat(), the
// exporter and the save function.
struct ExportFormat {
    const char* label;
    const char* key;
};

// The order here is the order in the combo box. FDX comes first to agree with the initial value of
// formatKey_, since the box starts on its first row.
constexpr ExportFormat kFormats[] = {
    {"Final Draft (FDX)", "fdx"}, {"Fountain", "fountain"}, {"Markdown", "markdown"},
    {"Word (DOCX)", "docx"},      {"PDF", "pdf"},
};

const QColor kWarningOrange(0xE6, 0x8A, 0x00);
const QColor kPassedGreen(0x4C, 0xAF, 0x50);
const QColor kErrorRed(0xE5, 0x73, 0x73);

// Changes a copy of the font and sets it back, because font() gives read-only access. Returning
// the label lets the call wrap wrapping().
QLabel* semiBold(QLabel* label) {
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

// The label starts without a parent; the layout it is added to gives it one. The object name
// matters for issue and warning lines, which issueTexts() and warningTexts() find by it.
QLabel* wrapping(const QString& name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// takeAt(0) hands over the layout item but not its widget's deletion, so both are deleted, the
// widget first because it is reached through the item. Deleting at once, not later, keeps old
// lines out of the findChildren() lookups. The loop ends when takeAt() returns null on an empty
// layout.
void clearLines(QVBoxLayout* lines) {
    while (QLayoutItem* item = lines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QString documentTitle(const ScreenplayDocument& document) { return QString::fromStdString(document.title); }

}  // namespace

QCoro::Task<QString> EndpointScreenplayExporter::exportScript(UuidValue documentId, QString format) {
    auto client = container_.read(clientProvider);
    // The key is a local so that it lives in the coroutine's frame for as long as the call is
    // awaited.
    const std::string key = format.toStdString();
    auto call = client->screenplay.exportScript(documentId, key);
    const std::string content = co_await std::move(call);
    co_return QString::fromStdString(content);
}

ScriptDocument screenplayExportScript(const ScreenplayDocument& document) {
    ScriptBlocks blocks;
    // A document without a block list gives an empty script, not an error.
    if (document.blocks) {
        blocks.reserve(static_cast<qsizetype>(document.blocks->size()));
        for (const auto& b : *document.blocks) {
            const auto type = scriptElementTypeFromName(QString::fromStdString(b.elementType));
            blocks.append(ScriptBlock(QString::fromStdString(b.id.toString()), type.value_or(ScriptElementType::action),
                                      QString::fromStdString(b.text)));
        }
    }
    // Only the exact text "stage" selects the stage profile; other values count as screen.
    return ScriptDocument(document.profile == "stage" ? ScriptFormatProfile::stage : ScriptFormatProfile::screen,
                          std::move(blocks));
}

ScreenplayExportDialog::ScreenplayExportDialog(UuidValue documentId, std::shared_ptr<ScreenplayExporter> exporter,
                                               ScreenplayDocument document, SaveFunction onSave)
    : documentId_(documentId),
      exporter_(std::move(exporter)),
      document_(std::move(document)),
      onSave_(std::move(onSave)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    column->addWidget(new QLabel(QStringLiteral("Format")));
    format_ = new QComboBox;
    format_->setObjectName(QStringLiteral("export-format"));
    format_->setAccessibleName(QStringLiteral("Format"));
    for (const auto& f : kFormats) format_->addItem(QString::fromLatin1(f.label), QString::fromLatin1(f.key));
    // The action buttons below are handed to the frame, not to this widget, so their callbacks may
    // run after it is gone. Each callback holds this pointer, which turns null on destruction, and
    // tests it first.
    QPointer<ScreenplayExportDialog> self(this);
    // Connected after the items are added: adding the first item already changes the current
    // index, and the handler would reach refresh() before the labels exist. Index -1 means no
    // selection and is ignored.
    connect(format_, &QComboBox::currentIndexChanged, this, [self](int index) {
        if (self && index >= 0) self->chooseFormat(self->format_->itemData(index).toString());
    });
    column->addWidget(format_);

    preflight_ = semiBold(wrapping(QStringLiteral("export-preflight")));
    column->addWidget(preflight_);
    titlePage_ = wrapping(QStringLiteral("export-title-page"));
    column->addWidget(titlePage_);
    revision_ = wrapping(QStringLiteral("export-revision"));
    column->addWidget(revision_);
    checks_ = semiBold(wrapping(QStringLiteral("export-checks")));
    column->addWidget(checks_);
    issues_ = new QWidget;
    issueLines_ = new QVBoxLayout(issues_);
    issueLines_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(issues_);

    warnings_ = new QWidget;
    auto* warningColumn = new QVBoxLayout(warnings_);
    warningColumn->setContentsMargins(0, 8, 0, 0);
    warningLines_ = new QVBoxLayout;
    warningColumn->addLayout(warningLines_);
    override_ = new QPushButton(QStringLiteral("Export anyway"));
    override_->setObjectName(QStringLiteral("export-override-warnings"));
    override_->setFlat(true);
    override_->setCursor(Qt::PointingHandCursor);
    connect(override_, &QPushButton::clicked, this, [self] {
        if (self) self->acceptWarnings();
    });
    warningColumn->addWidget(override_, 0, Qt::AlignLeft);
    column->addWidget(warnings_);

    error_label_ = wrapping(QStringLiteral("export-error"));
    error_label_->setStyleSheet(QStringLiteral("color: %1; margin-top: 8px;").arg(kErrorRed.name()));
    column->addWidget(error_label_);
    column->addStretch(1);

    // Cancel closes with no value, while a finished export closes with 1. It does nothing during a
    // run, even if the click arrives before the button is disabled.
    cancel_ = TessarineDialog::actionButton(
        QStringLiteral("Cancel"),
        [self] {
            if (self && self->frame_ && !self->running_) self->frame_->closeWith(std::nullopt);
        },
        false);
    export_ = TessarineDialog::actionButton(QStringLiteral("Export"), [self] {
        if (self) self->startExport();
    });
    export_->setObjectName(QStringLiteral("export-run"));
    // Shares startExport() with the Export button; refresh() shows one or the other depending on
    // whether an error is stored.
    retry_ = TessarineDialog::actionButton(QStringLiteral("Try again"), [self] {
        if (self) self->startExport();
    });
    retry_->setObjectName(QStringLiteral("export-retry"));
    frame_ = new TessarineDialog(QStringLiteral("Export screenplay"), this,
                                 QList<QWidget*>{cancel_, TessarineDialog::actionGap(), export_, retry_}, 520);
    frame_->setObjectName(QStringLiteral("screenplayExportDialog"));
    // Must come last, as it writes to every label and button made above. The frame is not visible
    // yet, so the centring step is skipped here.
    refresh();
}

ScreenplayExportDialog* ScreenplayExportDialog::create(UuidValue documentId,
                                                       std::shared_ptr<ScreenplayExporter> exporter,
                                                       ScreenplayDocument document, SaveFunction onSave) {
    return new ScreenplayExportDialog(documentId, std::move(exporter), std::move(document), std::move(onSave));
}

QCoro::Task<void> ScreenplayExportDialog::show(QWidget* context, UuidValue documentId,
                                               std::shared_ptr<ScreenplayExporter> exporter,
                                               ScreenplayDocument document, SaveFunction onSave) {
    auto* dialog = create(documentId, std::move(exporter), std::move(document), std::move(onSave));
    auto showing = showTessarineDialog(context, dialog->frame(), true);
    // The value the frame closed with is dropped, so the caller learns only that the dialog
    // closed, not whether something was saved.
    co_await std::move(showing);
}

// Called by the combo box and directly by code. A change during a run is ignored. Acceptance
// belongs to one choice of format: accepting the FDX warnings, switching to PDF and back to FDX
// asks for acceptance again.
void ScreenplayExportDialog::chooseFormat(const QString& key) {
    if (running_) return;
    formatKey_ = key;
    accepted_ = false;
    error_.reset();
    const int index = format_->findData(key);
    if (index >= 0 && format_->currentIndex() != index) {
        // Needed when the call came from code: moving the box to the new row would otherwise
        // signal and enter this method a second time.
        const QSignalBlocker quiet(format_);
        format_->setCurrentIndex(index);
    }
    refresh();
}

// Lists what Final Draft cannot hold, found by a full trial encoding on each call. Other formats
// return an empty list, so canExport() never holds them back.
QList<QString> ScreenplayExportDialog::warnings() const {
    QList<QString> out;
    if (formatKey_ != QLatin1String("fdx")) return out;
    // Only the warnings are used; the server writes the file itself.
    for (const auto& w :
         FdxCodec::encodeWithWarnings(screenplayExportScript(document_), documentTitle(document_)).warnings)
        out << w.message;
    return out;
}

bool ScreenplayExportDialog::canExport() const {
    if (running_) return false;
    // With two FDX warnings this is false until acceptWarnings() runs; with none it is true at
    // once. Script check issues play no part and do not block an export.
    return warnings().isEmpty() || accepted_;
}

// Only lifts the gate. The export itself still starts from the Export button, which refresh() now
// enables.
void ScreenplayExportDialog::acceptWarnings() {
    accepted_ = true;
    refresh();
}

// Brings every widget in line with the state and must follow each change to it; nothing else
// updates the texts or enables the buttons.
void ScreenplayExportDialog::refresh() {
    // Everything below is recomputed from the document each time, as cheap as a paint.
    const ScriptDocument script = screenplayExportScript(document_);
    const auto pages = static_cast<int>(ScreenplayPaginator::paginate(script).size());
    // For "fdx" and one page this reads "Preflight · FDX · Estimated length: 1 page". Passing all
    // values to one arg() call fills the places in a single pass, so a percent sign inside a value
    // is not taken for a placeholder.
    preflight_->setText(QStringLiteral("Preflight · %1 · Estimated length: %2 %3")
                            .arg(formatKey_.toUpper(), QString::number(pages),
                                 pages == 1 ? QStringLiteral("page") : QStringLiteral("pages")));

    std::optional<QString> stored;
    if (document_.titlePageJson) stored = QString::fromStdString(*document_.titlePageJson);
    const auto page = ScreenplayTitlePageData::fromJson(stored);
    // One filled field out of these five is enough to count as configured.
    const bool configured = ScreenplayTitlePageData::value(page.title) || ScreenplayTitlePageData::value(page.credit) ||
                            ScreenplayTitlePageData::value(page.contact) ||
                            ScreenplayTitlePageData::value(page.draftDate) ||
                            ScreenplayTitlePageData::value(page.revisionLabel);
    titlePage_->setText(configured ? QStringLiteral("Title page configured")
                                   : QStringLiteral("Title page not configured"));
    const auto revision = ScreenplayTitlePageData::value(page.revisionLabel);
    revision_->setText(revision ? QStringLiteral("Revision: ") + *revision : QString());
    // Hidden instead of left blank, so that the empty line takes no room in the column.
    revision_->setVisible(revision.has_value());

    const auto issues = validateScriptDocument(script);
    const auto n = static_cast<int>(issues.size());
    if (n > 0) {
        // The second place takes only the plural ending: 1 gives "1 script check to review", 3
        // gives "3 script checks to review".
        checks_->setText(QStringLiteral("%1 script check%2 to review")
                             .arg(QString::number(n), n == 1 ? QString() : QStringLiteral("s")));
        checks_->setStyleSheet(QStringLiteral("color: %1;").arg(kWarningOrange.name()));
    } else {
        checks_->setText(QStringLiteral("Script checks passed"));
        checks_->setStyleSheet(QStringLiteral("color: %1;").arg(kPassedGreen.name()));
    }
    clearLines(issueLines_);
    for (const auto& issue : issues) {
        auto* line = wrapping(QStringLiteral("export-issue"));
        line->setText(issue.message);
        issueLines_->addWidget(line);
    }
    issues_->setVisible(n > 0);

    const auto warned = warnings();
    clearLines(warningLines_);
    for (const QString& w : warned) {
        auto* line = wrapping(QStringLiteral("export-warning"));
        line->setText(w);
        warningLines_->addWidget(line);
    }
    // Depends on the warnings alone, so the list and its button stay in view after they have been
    // accepted.
    warnings_->setVisible(!warned.isEmpty());

    error_label_->setText(error_ ? QStringLiteral("Export failed: ") + *error_ : QString());
    error_label_->setVisible(error_.has_value());

    format_->setEnabled(!running_);
    cancel_->setEnabled(!running_);
    // Export and "Try again" follow the same condition in opposite senses, so exactly one of them
    // is shown.
    export_->setVisible(!error_);
    export_->setText(running_ ? QStringLiteral("Exporting…") : QStringLiteral("Export"));
    export_->setEnabled(!running_ && canExport());
    retry_->setVisible(error_.has_value());
    retry_->setEnabled(!running_);

    // The lines above come and go: the card is sized and centred again over its host.
    if (frame_ && frame_->isVisible())
        if (QWidget* host = frame_->parentWidget()) {
            // The layout has to come before the move, because centring reads the frame's size.
            // With a host 1200 wide and a frame 520 wide, x becomes (1200 - 520) / 2 = 340.
            frame_->layoutFor(host->size());
            frame_->move((host->width() - frame_->width()) / 2, (host->height() - frame_->height()) / 2);
            host->update();
        }
}

void ScreenplayExportDialog::startExport() {
    if (running_) return;
    // "Try again" runs whenever nothing runs; "Export" waits for accepted warnings.
    if (!error_ && !canExport()) return;
    // A QCoro task runs at once up to its first wait, so running_ is already set when launch()
    // receives it, and a second click is turned away above.
    launch(QStringLiteral("ScreenplayExportDialog"), runExport());
}

QCoro::Task<void> ScreenplayExportDialog::runExport() {
    QPointer<ScreenplayExportDialog> self(this);
    // Set before refresh(), which then disables the controls and shows "Exporting…". Clearing the
    // error here also swaps "Try again" back for the Export button.
    running_ = true;
    error_.reset();
    refresh();
    // A copy in the coroutine's frame: it is still needed for the save, after a wait during which
    // the dialog may have been destroyed.
    const QString format = formatKey_;
    std::optional<QString> failure;
    try {
        QString content;
        const ScriptDocument script = screenplayExportScript(document_);
        const QString title = documentTitle(document_);
        if (format == QLatin1String("fountain")) {
            content = FountainCodec::encode(script, title);
        } else if (format == QLatin1String("markdown")) {
            content = MarkdownScreenplayCodec::encode(script);
        } else if (format == QLatin1String("docx")) {
            // DOCX is binary and the content is a QString, so it travels as Base64; the save
            // function has to decode it for this format, as for PDF.
            content = QString::fromLatin1(DocxScreenplayCodec::encode(script, title).toBase64());
        } else {
            // FDX and PDF arrive here, as would an unlisted key. The local shared pointer keeps
            // the exporter alive through the wait even if the dialog and its own pointer go.
            auto exporter = exporter_;
            auto call = exporter->exportScript(documentId_, format);
            content = co_await std::move(call);
        }
        // If the dialog went away during the wait, the content is dropped and nothing is saved.
        if (!self) co_return;
        // A copy, because a coroutine lambda reads its captures from the function object, which
        // must outlive the wait even when the dialog does not.
        auto save = onSave_;
        auto saving = save(std::move(content), format);
        co_await std::move(saving);
        if (self && self->frame_ && !self->frame_->isClosed()) self->frame_->closeWith(1);
    } catch (...) {
        // Encoding, server call and save all fail into this one text. The namespace is spelled out
        // because the member errorText() would otherwise hide the free function.
        failure = tessarine_studio::errorText(std::current_exception());
    }
    // A closed frame ends the run with running_ still set, so the finished dialog cannot start
    // another export.
    if (!self || !self->frame_ || self->frame_->isClosed()) co_return;
    self->running_ = false;
    if (failure) self->error_ = *failure;
    self->refresh();
}

QString ScreenplayExportDialog::preflightText() const { return preflight_->text(); }
QString ScreenplayExportDialog::titlePageText() const { return titlePage_->text(); }
// Asks isHidden() and not isVisible(), which would also be false whenever the dialog itself is not
// on screen.
QString ScreenplayExportDialog::revisionText() const { return revision_->isHidden() ? QString() : revision_->text(); }
QString ScreenplayExportDialog::checksText() const { return checks_->text(); }
// Returns the label's text, so it includes the "Export failed: " prefix.
QString ScreenplayExportDialog::errorText() const { return error_ ? error_label_->text() : QString(); }

QStringList ScreenplayExportDialog::issueTexts() const {
    QStringList out;
    for (auto* l : issues_->findChildren<QLabel*>(QStringLiteral("export-issue"))) out << l->text();
    return out;
}

QStringList ScreenplayExportDialog::warningTexts() const {
    QStringList out;
    for (auto* l : warnings_->findChildren<QLabel*>(QStringLiteral("export-warning"))) out << l->text();
    return out;
}

}  // namespace tessarine_studio
