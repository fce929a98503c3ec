/*
 * Reads a chosen Word file and hands its sections to the import dialog it builds on. The pick
 * button leads to pickFile, which asks for a path and launches loadFile. That coroutine parses in
 * the background and ends in applySections or setError. The dialog may go away during the parse,
 * so after the wait it is reached only through a guarded pointer.
 */
#include "features/import/docx_import_dialog.h"

#include "core/state/guarded.h"
#include "features/import/import_worker.h"
#include "features/import/readers/docx_parser.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/file_dialogs.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

// The view is built before the dialog that receives it, so the button goes back through the
// pointer for create() to connect later. The pointer must not be null.
QWidget* buildPickView(QPushButton** button) {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 8);
    auto* text = new QLabel(QStringLiteral("Select a Microsoft Word document (.docx). Heading 1 paragraphs become "
                                           "chapters; Heading 2+ paragraphs become scenes."),
                            view);
    text->setWordWrap(true);
    column->addWidget(text);
    *button = new QPushButton(materialIcon(QStringLiteral("description"), 18, TessarineColors::interfaceBlue),
                              QStringLiteral("Choose .docx File"), view);
    (*button)->setObjectName(QStringLiteral("importPickButton"));
    column->addSpacing(12);
    column->addWidget(*button, 0, Qt::AlignHCenter);
    return view;
}

}  // namespace

DocxImportDialog::DocxImportDialog(ProviderContainer& scope, QWidget* pickView)
    : ManuscriptImportDialog(scope, ManuscriptSource::word, QStringLiteral("Import Word Document"), pickView,
                             QStringLiteral("My Book")) {}

DocxImportDialog* DocxImportDialog::create(ProviderContainer& scope) {
    QPushButton* pick = nullptr;
    auto* dialog = new DocxImportDialog(scope, buildPickView(&pick));
    QPointer<DocxImportDialog> self(dialog);
    connect(pick, &QPushButton::clicked, dialog, [self] {
        if (self) self->pickFile();
    });
    return dialog;
}

QCoro::Task<void> DocxImportDialog::show(QWidget* context, ProviderContainer& scope) {
    auto* dialog = create(scope);
    // A null context is allowed and gives a null message context.
    dialog->setMessageContext(context ? context->window() : nullptr);
    auto showing = showTessarineDialog(context, dialog->frame(), false);
    co_await showing;
}

// Trimming follows the cut, so "My Novel .DOCX" gives "My Novel". A file called just ".docx" gives
// an empty name, which loadFile replaces.
QString DocxImportDialog::nameFromPath(const QString& path) {
    QString name = lastPathSegment(path);
    if (name.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive)) name.chop(5);
    return name.trimmed();
}

void DocxImportDialog::pickFile() {
    const QString path = fileDialogs().openFile(this, QStringLiteral("Choose .docx File"), {QStringLiteral("docx")});
    // No path means no file was chosen, and the dialog stays as it was.
    if (path.isEmpty()) return;
    launch(QStringLiteral("DocxImportDialog"), loadFile(path));
}

QCoro::Task<void> DocxImportDialog::loadFile(QString path) {
    QPointer<DocxImportDialog> self(this);
    const QString name = nameFromPath(path);
    // Read and parsed on the pool: a long manuscript must not hold up the window.
    auto work = std::function<QList<ImportSection>()>([path] {
        // Runs away from the interface thread, so it captures only a copy of the path and touches
        // no widget or member.
        const QByteArray bytes = readImportFile(path, kMaxImportFileBytes);
        QList<ImportSection> sections;
        for (const DocxSection& section : DocxParser::parse(bytes)) sections.append(ImportSection::fromDocx(section));
        return sections;
    });
    QFuture<QList<ImportSection>> reading = startInBackground(work);
    QList<ImportSection> sections;
    try {
        sections = co_await reading;
    } catch (...) {
        const QString error = errorText(std::current_exception());
        // A failure is shown only while the dialog is open; otherwise it is dropped.
        if (self && self->isOpen()) self->setError(QStringLiteral("Failed to read file: ") + error);
        co_return;
    }
    if (!self) co_return;
    // Passes along the text for a file without content and a suggested title, "My Book" when the
    // file name yields none.
    self->applySections(std::move(sections), QStringLiteral("No content found in the selected file."),
                        name.isEmpty() ? QStringLiteral("My Book") : name);
}

}  // namespace tessarine_studio
