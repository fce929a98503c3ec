/*
 * Lets the author pick Markdown files and turns them into the import sections that the shared
 * manuscript dialog takes. A click opens a file or folder chooser, and a chosen path launches one
 * of three load coroutines. Each coroutine takes a new number from pickSerial_, has a background
 * worker read, decode and parse, and awaits the result. It then passes on the sections or an error
 * only if the dialog still exists and its number is still the latest.
 */
#include "features/import/markdown_import_dialog.h"

#include "core/state/guarded.h"
#include "features/import/import_worker.h"
#include "features/import/readers/markdown_parser.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/file_dialogs.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

namespace {

const QString kEmptyText = QStringLiteral("No content found in the selected file(s).");
const QString kNoFilesText = QStringLiteral("No .md files found in the selected folder.");

QPushButton* pickButton(const QString& icon, const QString& label, QWidget* parent) {
    auto* button = new QPushButton(materialIcon(icon, 18, TessarineColors::interfaceBlue), label, parent);
    button->setObjectName(QStringLiteral("importPickButton"));
    return button;
}

QList<ImportSection> toImportSections(const QList<ParsedSection>& parsed) {
    QList<ImportSection> sections;
    for (const ParsedSection& section : parsed) sections.append(ImportSection::fromMarkdown(section));
    return sections;
}

// Reads every file before parsing any, and hands them over in the order of the paths. An exception
// from one file leaves the loop, so the result is all of the files or none.
QList<ImportSection> readAndParse(const QStringList& paths) {
    QList<MarkdownFile> files;
    for (const QString& path : paths) {
        const QString name = lastPathSegment(path);
        // The size limit applies to each file, not to their sum, and all the decoded texts are in
        // memory together.
        files.append(MarkdownFile{name, decodeUtf8Strictly(readImportFile(path, kMaxImportFileBytes), name)});
    }
    return toImportSections(MarkdownParser::parseFiles(files));
}

// A folder's read: no Markdown file at all is its own answer.
struct FolderRead {
    bool noFiles = false;
    QList<ImportSection> sections;
};

}  // namespace

MarkdownImportDialog::MarkdownImportDialog(ProviderContainer& scope, QWidget* pickView)
    : ManuscriptImportDialog(scope, ManuscriptSource::markdown, QStringLiteral("Import Markdown"), pickView,
                             QStringLiteral("My Book")) {}

// The pick view is built first because the constructor takes it; the clicks are connected
// afterwards because they need the dialog.
MarkdownImportDialog* MarkdownImportDialog::create(ProviderContainer& scope) {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 8);
    auto* text =
        new QLabel(QStringLiteral("Pick a single .md file, multiple files, or a folder containing .md files."), view);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(12);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* single = pickButton(QStringLiteral("insert_drive_file"), QStringLiteral("Single File"), view);
    auto* multiple = pickButton(QStringLiteral("file_copy"), QStringLiteral("Multiple Files"), view);
    auto* folder = pickButton(QStringLiteral("folder_open"), QStringLiteral("Pick Folder"), view);
    row->addWidget(single);
    row->addWidget(multiple);
    row->addWidget(folder);
    row->addStretch(1);
    column->addLayout(row);

    auto* dialog = new MarkdownImportDialog(scope, view);
    QPointer<MarkdownImportDialog> self(dialog);
    connect(single, &QPushButton::clicked, dialog, [self] {
        if (self) self->pickSingleFile();
    });
    connect(multiple, &QPushButton::clicked, dialog, [self] {
        if (self) self->pickMultipleFiles();
    });
    connect(folder, &QPushButton::clicked, dialog, [self] {
        if (self) self->pickFolder();
    });
    return dialog;
}

// Completes when the dialog's showing does. The message context is set before that, to the
// top-level window of the caller's widget, or to null without one.
QCoro::Task<void> MarkdownImportDialog::show(QWidget* context, ProviderContainer& scope) {
    auto* dialog = create(scope);
    dialog->setMessageContext(context ? context->window() : nullptr);
    auto showing = showTessarineDialog(context, dialog->frame(), false);
    co_await showing;
}

void MarkdownImportDialog::pickSingleFile() {
    const QString path = fileDialogs().openFile(this, QStringLiteral("Single File"), {QStringLiteral("md")});
    // An empty path starts nothing and leaves pickSerial_ alone, so an earlier read still under
    // way keeps its right to show its result.
    if (path.isEmpty()) return;
    launch(QStringLiteral("MarkdownImportDialog"), loadSingleFile(path));
}

void MarkdownImportDialog::pickMultipleFiles() {
    QStringList paths = fileDialogs().openFiles(this, QStringLiteral("Multiple Files"), {QStringLiteral("md")});
    // Empty entries go first so that the size checks count real paths: an empty string and "a.md"
    // become one path and take the single-file route.
    paths.removeAll(QString());
    if (paths.isEmpty()) return;
    if (paths.size() == 1) {
        launch(QStringLiteral("MarkdownImportDialog"), loadSingleFile(paths.first()));
        return;
    }
    launch(QStringLiteral("MarkdownImportDialog"), loadMultipleFiles(paths));
}

void MarkdownImportDialog::pickFolder() {
    const QString path = fileDialogs().openFolder(this, QStringLiteral("Pick Folder"));
    if (path.isEmpty()) return;
    launch(QStringLiteral("MarkdownImportDialog"), loadFolder(path));
}

QStringList MarkdownImportDialog::markdownFilesOf(const QString& folder) {
    const QDir dir(folder);
    // Throwing keeps a missing folder apart from one without Markdown files; loadFolder reports it
    // as a failed read.
    if (!dir.exists()) throw std::runtime_error(QStringLiteral("%1 does not exist").arg(folder).toStdString());
    QStringList paths;
    // Hidden files are included; subfolders are not entered.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Only the lower-cased copy is tested, and the path keeps its spelling: "Notes.MD"
        // matches, "notes.md.txt" does not.
        if (entry.filePath().toLower().endsWith(QStringLiteral(".md"))) paths.append(entry.filePath());
    }
    // Compares code units, not numbers or locale order, and so fixes the order of parsing:
    // "Chapter 10.md" comes before "Chapter 2.md", and "B.md" before "a.md".
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) { return a < b; });
    return paths;
}

// The path is taken by value because the coroutine outlives the call that launched it. After the
// await the dialog may be gone, so only the guarded pointer is used from there.
QCoro::Task<void> MarkdownImportDialog::loadSingleFile(QString path) {
    QPointer<MarkdownImportDialog> self(this);
    // If this pick gets 1 and another follows before its read ends, pickSerial_ is 2 and the
    // result of 1 is dropped. The older read is not cancelled, only ignored.
    const int serial = ++pickSerial_;
    auto work = std::function<QList<ImportSection>()>([path] {
        const QString name = lastPathSegment(path);
        const QString text = decodeUtf8Strictly(readImportFile(path, kMaxImportFileBytes), name);
        return toImportSections(MarkdownParser::parseFile(text, name));
    });
    QFuture<QList<ImportSection>> reading = startInBackground(work);
    QList<ImportSection> sections;
    try {
        sections = co_await reading;
    } catch (...) {
        const QString error = errorText(std::current_exception());
        // The null test must come first, since the other two go through the pointer. A failure of
        // an outdated pick stays silent.
        if (self && self->isOpen() && self->pickSerial_ == serial)
            self->setError(QStringLiteral("Failed to read file: ") + error);
        co_return;
    }
    if (!self || self->pickSerial_ != serial) co_return;
    self->applySections(std::move(sections), kEmptyText);
}

QCoro::Task<void> MarkdownImportDialog::loadMultipleFiles(QStringList paths) {
    QPointer<MarkdownImportDialog> self(this);
    const int serial = ++pickSerial_;
    // The worker gets its own copy of the paths and never touches the dialog.
    auto work = std::function<QList<ImportSection>()>([paths] { return readAndParse(paths); });
    QFuture<QList<ImportSection>> reading = startInBackground(work);
    QList<ImportSection> sections;
    try {
        sections = co_await reading;
    } catch (...) {
        const QString error = errorText(std::current_exception());
        if (self && self->isOpen() && self->pickSerial_ == serial)
            self->setError(QStringLiteral("Failed to read files: ") + error);
        co_return;
    }
    if (!self || self->pickSerial_ != serial) co_return;
    self->applySections(std::move(sections), kEmptyText);
}

QCoro::Task<void> MarkdownImportDialog::loadFolder(QString path) {
    QPointer<MarkdownImportDialog> self(this);
    const int serial = ++pickSerial_;
    // Listing the folder happens on the worker too; markdownFilesOf is static, so this needs no
    // dialog.
    auto work = std::function<FolderRead()>([path] {
        FolderRead read;
        const QStringList files = markdownFilesOf(path);
        read.noFiles = files.isEmpty();
        if (!read.noFiles) read.sections = readAndParse(files);
        return read;
    });
    QFuture<FolderRead> reading = startInBackground(work);
    FolderRead read;
    try {
        read = co_await reading;
    } catch (...) {
        const QString error = errorText(std::current_exception());
        if (self && self->isOpen() && self->pickSerial_ == serial)
            self->setError(QStringLiteral("Failed to read folder: ") + error);
        co_return;
    }
    if (!self || self->pickSerial_ != serial || !self->isOpen()) co_return;
    if (read.noFiles) {
        self->setError(kNoFilesText);
        co_return;
    }
    // Files were found by now, so an empty list means they held no sections, which is why the text
    // differs from the one above.
    self->applySections(std::move(read.sections), kEmptyText);
}

}  // namespace tessarine_studio
