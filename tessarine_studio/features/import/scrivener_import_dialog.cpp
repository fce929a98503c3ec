/*
 * Leads the user through importing a Scrivener project: picking a folder or ZIP, checking a
 * preview, and waiting for the import. The three steps are pages of one stack, and setPhase()
 * switches page, buttons and status together. A pick is read in the background by readProject(),
 * loadFromPath() stores the result in project_, and showPreview() fills the second page from it.
 * runImport() then hands the project and the user's choices to runScrivenerImport() and either
 * closes the dialog or returns to the preview for another try. Both coroutines hold QPointers,
 * since the dialog may be gone when they resume.
 */
#include "features/import/scrivener_import_dialog.h"

#include "core/state/guarded.h"
#include "features/import/import_worker.h"
#include "features/import/manuscript_import_dialog.h"
#include "features/import/scrivener_import_run.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/file_dialogs.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

// A row that flips its check box wherever it is pressed.
class ToggleRow : public QFrame {
public:
    // The box belongs to the widget tree, not to this row's pointer. Presses on the labels reach
    // the row because plain labels ignore the mouse, while a press on the box itself is handled by
    // the box and does not flip it twice.
    ToggleRow(QCheckBox* box, QWidget* parent) : QFrame(parent), box_(box) { setCursor(Qt::PointingHandCursor); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) box_->toggle();
    }

private:
    QCheckBox* box_;
};

// Only exactly 1 takes the singular: "1 scene", but "0 scenes" and "2 scenes".
QString countText(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(QString::number(n), QString::fromLatin1(n == 1 ? one : many));
}

QLabel* fieldCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    scaleImportFont(f, 0.9);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

// A folder, or a path named like one.
bool isProjectFolder(const QString& path) {
    // The name counts even when the path is no directory, so a ".scriv" chosen in the ZIP picker
    // is also read as a folder.
    return QFileInfo(path).isDir() || path.endsWith(QStringLiteral(".scriv"), Qt::CaseInsensitive);
}

// What a read gives back: the project, or the text for the error box.
struct ScrivenerRead {
    // Either `project` is set and `error` is empty, or the other way round; loadFromPath() relies
    // on this to show the error or the preview.
    std::optional<ScrivenerProject> project;
    QString error;
};

// Runs in the background, so it must not touch widgets. It catches nothing itself: loadFromPath()
// turns an exception into the error text.
ScrivenerRead readProject(const QString& path) {
    ScrivenerRead read;
    if (isProjectFolder(path)) {
        read.project = ScrivenerParser::parseDirectory(path);
        if (!read.project) read.error = QStringLiteral("No Scrivener project (.scrivx) found in the folder.");
        return read;
    }
    const QByteArray bytes = readImportFile(path, kMaxImportFileBytes);
    QString title = lastPathSegment(path);
    // The file name stands in as a title: "My Novel.zip" gives "My Novel". If nothing is left, as
    // with ".zip", the parser gets no title at all rather than an empty one.
    if (title.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) title.chop(4);
    title = title.trimmed();
    read.project = ScrivenerParser::parse(bytes, title.isEmpty() ? std::nullopt : std::optional<QString>(title));
    if (!read.project) read.error = QStringLiteral("No Scrivener project (.scrivx) found in the ZIP.");
    return read;
}

}  // namespace

// Builds all three pages at once. They have to be added in the order of the Phase values, because
// setPhase() uses the value as the page index.
ScrivenerImportDialog::ScrivenerImportDialog(ProviderContainer& scope)
    : scope_(scope), services_(scope.read(importServicesProvider)(scope)) {
    setMaximumHeight(520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_);
    // Captured by the button and field handlers below, which check it before each use and so do
    // nothing once the dialog has been destroyed.
    QPointer<ScrivenerImportDialog> self(this);
    const QColor iconColor = TessarineColors::interfaceBlue;

    // Pick.
    auto* pick = new QWidget(pages_);
    auto* pickColumn = new QVBoxLayout(pick);
    pickColumn->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(QStringLiteral("Pick your Scrivener project — either the .scriv folder directly, or a ZIP "
                                           "export (File → Back Up → Back Up To…)."),
                            pick);
    text->setWordWrap(true);
    pickColumn->addWidget(text);
    pickColumn->addSpacing(12);
    auto* buttons = new QHBoxLayout;
    auto* folder = new QPushButton(materialIcon(QStringLiteral("folder_open"), 18, iconColor),
                                   QStringLiteral("Pick .scriv Folder"), pick);
    auto* zip = new QPushButton(materialIcon(QStringLiteral("archive"), 18, iconColor),
                                QStringLiteral("Choose ZIP File"), pick);
    folder->setObjectName(QStringLiteral("importPickButton"));
    zip->setObjectName(QStringLiteral("importPickButton"));
    buttons->addWidget(folder, 1);
    buttons->addWidget(zip, 1);
    pickColumn->addLayout(buttons);
    // The label sits in a parent widget that forms the visible box, so it is the parent that goes
    // into the layout and that setError() shows or hides.
    errorBox_ = importErrorBox(pick);
    pickColumn->addWidget(errorBox_->parentWidget());
    pickColumn->addStretch(1);
    pages_->addWidget(pick);
    connect(folder, &QPushButton::clicked, this, [self] {
        if (self) self->pickDirectory();
    });
    connect(zip, &QPushButton::clicked, this, [self] {
        if (self) self->pickFile();
    });

    // Preview.
    auto* preview = new QWidget(pages_);
    auto* previewColumn = new QVBoxLayout(preview);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->addWidget(fieldCaption(QStringLiteral("Book Title"), preview));
    titleField_ = new QLineEdit(preview);
    titleField_->setObjectName(QStringLiteral("importBookTitle"));
    TessarineDialog::inputDecoration(QString(), QStringLiteral("Enter a title for the imported book"),
                                     materialIcon(QStringLiteral("book"), 18, TessarineColors::interfaceSecondary))
        .applyTo(titleField_);
    previewColumn->addWidget(titleField_);
    previewColumn->addWidget(fieldCaption(QStringLiteral("Draft Name"), preview));
    // The default name is set before textChanged is connected. The handler uses importButton_,
    // which does not exist until the end of the constructor.
    draftField_ = new QLineEdit(QStringLiteral("Draft 1"), preview);
    draftField_->setObjectName(QStringLiteral("importDraftName"));
    TessarineDialog::inputDecoration(QString(), QStringLiteral("e.g. Draft 1"),
                                     materialIcon(QStringLiteral("history"), 18, TessarineColors::interfaceSecondary))
        .applyTo(draftField_);
    previewColumn->addWidget(draftField_);
    previewColumn->addWidget(importSectionDivider(QStringLiteral("PREVIEW"), preview));
    auto* list = new QScrollArea(preview);
    list->setWidgetResizable(true);
    list->setMaximumHeight(180);
    list->setFrameShape(QFrame::StyledPanel);
    // showPreview() adds its rows to this widget's layout later. The scroll area caps the list at
    // 180 pixels, so a book with many chapters does not push the fields off the dialog.
    chapterList_ = new QWidget(list);
    auto* listColumn = new QVBoxLayout(chapterList_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    list->setWidget(chapterList_);
    previewColumn->addWidget(list);
    stats_ = new QLabel(preview);
    stats_->setObjectName(QStringLiteral("importStats"));
    previewColumn->addWidget(stats_);

    // Grouped in a widget of its own so that the divider and both rows can be hidden together when
    // the project has neither front matter nor research.
    alsoSection_ = new QWidget(preview);
    auto* alsoColumn = new QVBoxLayout(alsoSection_);
    alsoColumn->setContentsMargins(0, 0, 0, 0);
    alsoColumn->addWidget(importSectionDivider(QStringLiteral("ALSO IMPORT"), alsoSection_));
    // Builds one option row, checked at first, and hands its box and description label back
    // through the pointers. The row itself is returned so that showPreview() can hide it.
    auto toggleRow = [&](const QString& icon, const QString& label, QCheckBox** box, QLabel** description) {
        *box = new QCheckBox(alsoSection_);
        (*box)->setChecked(true);
        // The row needs the box to exist first, so the box starts under the section and is moved
        // into the row right after.
        auto* row = new ToggleRow(*box, alsoSection_);
        (*box)->setParent(row);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(4, 4, 4, 4);
        h->addWidget(*box);
        auto* glyph = new QLabel(row);
        glyph->setPixmap(materialIcon(icon, 18, TessarineColors::interfaceSecondary).pixmap(18, 18));
        h->addWidget(glyph);
        auto* name = new QLabel(label, row);
        QFont f = name->font();
        f.setWeight(QFont::DemiBold);
        name->setFont(f);
        h->addWidget(name);
        *description = new QLabel(row);
        (*description)->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 220);"));
        (*description)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // With its width hint ignored and all the stretch, the description takes the space that is
        // left, and a long one does not widen the dialog.
        h->addWidget(*description, 1);
        alsoColumn->addWidget(row);
        return row;
    };
    frontMatterRow_ =
        toggleRow(QStringLiteral("book"), QStringLiteral("Front matter"), &frontMatterToggle_, &frontMatterText_);
    researchRow_ = toggleRow(QStringLiteral("grid_view"), QStringLiteral("Research"), &researchToggle_, &researchText_);
    previewColumn->addWidget(alsoSection_);
    previewColumn->addStretch(1);
    pages_->addWidget(preview);
    connect(titleField_, &QLineEdit::textChanged, this, [self] {
        if (self) self->refreshImportButton();
    });
    connect(draftField_, &QLineEdit::textChanged, this, [self] {
        if (self) self->refreshImportButton();
    });

    // Importing.
    auto* progress = new QWidget(pages_);
    progress->setFixedHeight(140);
    auto* progressColumn = new QVBoxLayout(progress);
    progressColumn->addStretch(1);
    auto* spinner = new QProgressBar(progress);
    // An empty range makes the bar a busy indicator; progress is told in words through
    // statusLabel_.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    progressColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    statusLabel_ = new QLabel(QStringLiteral("Importing…"), progress);
    statusLabel_->setObjectName(QStringLiteral("importStatus"));
    statusLabel_->setAlignment(Qt::AlignHCenter);
    progressColumn->addWidget(statusLabel_);
    progressColumn->addStretch(1);
    pages_->addWidget(progress);

    // Closes with no value, whereas a finished import closes with 1.
    cancelButton_ = TessarineDialog::actionButton(
        QStringLiteral("Cancel"),
        [self] {
            if (self && self->frame_) self->frame_->closeWith(std::nullopt);
        },
        false);
    importButton_ = TessarineDialog::actionButton(QStringLiteral("Import"), [self] {
        if (self) self->startImport();
    });
    // The frame wraps this widget as its content and holds the buttons. From here on, open and
    // closed are states of the frame, which isOpen() asks.
    frame_ = new TessarineDialog(QStringLiteral("Import from Scrivener"), this,
                                 QList<QWidget*>{cancelButton_, TessarineDialog::actionGap(), importButton_}, 520);
    // Comes last because it uses the pages, both buttons, the status label and the two fields.
    setPhase(Phase::pick);
}

ScrivenerImportDialog::~ScrivenerImportDialog() = default;

ScrivenerImportDialog* ScrivenerImportDialog::create(ProviderContainer& scope) {
    return new ScrivenerImportDialog(scope);
}

// Finishes when the dialog's own task does and drops its result. The caller's window is kept for
// messages, as they may have to appear after the dialog has closed.
QCoro::Task<void> ScrivenerImportDialog::show(QWidget* context, ProviderContainer& scope) {
    auto* dialog = create(scope);
    dialog->setMessageContext(context ? context->window() : nullptr);
    auto showing = showTessarineDialog(context, dialog->frame(), false);
    co_await showing;
}

bool ScrivenerImportDialog::isOpen() const { return frame_ && !frame_->isClosed(); }

QString ScrivenerImportDialog::errorMessage() const { return errorBox_->text(); }
QString ScrivenerImportDialog::statusText() const { return statusLabel_->text(); }
QString ScrivenerImportDialog::statsText() const { return stats_->text(); }

// Gives lines such as "Chapter One · 3 scenes". The title comes from the tool tip because the
// label's text may have been shortened with an ellipsis.
QStringList ScrivenerImportDialog::chapterRows() const {
    QStringList rows;
    for (auto* row : chapterList_->findChildren<QWidget*>(QStringLiteral("importChapterRow"))) {
        rows.append(row->findChild<QLabel*>(QStringLiteral("importChapterTitle"))->toolTip() + QStringLiteral(" · ") +
                    row->findChild<QLabel*>(QStringLiteral("importChapterScenes"))->text());
    }
    return rows;
}

// Asks whether the row itself was hidden, not whether it is on screen, so the answer holds even
// while another page is in front.
QString ScrivenerImportDialog::frontMatterDescription() const {
    return !frontMatterRow_->isHidden() ? frontMatterText_->text() : QString();
}

QString ScrivenerImportDialog::researchDescription() const {
    return !researchRow_->isHidden() ? researchText_->text() : QString();
}

// Shows the page for the phase and brings the buttons in line with it: Import only in the preview,
// Cancel except during an import.
void ScrivenerImportDialog::setPhase(Phase phase) {
    phase_ = phase;
    pages_->setCurrentIndex(int(phase));
    // A stack takes its size from its largest page. Ignoring the height of the pages behind lets
    // the dialog shrink to the current one, and adjustSize() then applies it.
    for (int i = 0; i < pages_->count(); ++i)
        pages_->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                         i == int(phase) ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    pages_->adjustSize();
    cancelButton_->setVisible(phase != Phase::importing);
    importButton_->setVisible(phase == Phase::preview);
    // A second run would otherwise open with the last status of the first.
    if (phase == Phase::importing) statusLabel_->setText(QStringLiteral("Importing…"));
    refreshImportButton();
}

// An empty text hides the whole box, so a successful read clears the message of an earlier failed
// one.
void ScrivenerImportDialog::setError(const QString& text) {
    errorBox_->setText(text);
    errorBox_->parentWidget()->setVisible(!text.isEmpty());
}

// Titles of spaces alone count as empty. The phase is part of the test, so editing a field cannot
// enable the button outside the preview.
void ScrivenerImportDialog::refreshImportButton() {
    importButton_->setEnabled(phase_ == Phase::preview && !titleField_->text().trimmed().isEmpty() &&
                              !draftField_->text().trimmed().isEmpty());
}

void ScrivenerImportDialog::pickDirectory() {
    const QString path = fileDialogs().openFolder(this, QStringLiteral("Pick .scriv Folder"));
    if (path.isEmpty()) return;
    // An existing directory passes whatever its name; if it holds no project, the read itself
    // reports that.
    if (isProjectFolder(path)) {
        launch(QStringLiteral("ScrivenerImportDialog"), loadFromPath(path));
        return;
    }
    ++pickSerial_;  // a read still running no longer counts
    setError(QStringLiteral("Please select a .scriv folder."));
}

// A cancelled picker gives an empty path and leaves the page, its error and a running read as they
// were.
void ScrivenerImportDialog::pickFile() {
    const QString path = fileDialogs().openFile(this, QStringLiteral("Choose ZIP File"),
                                                {QStringLiteral("zip"), QStringLiteral("scriv")});
    if (path.isEmpty()) return;
    launch(QStringLiteral("ScrivenerImportDialog"), loadFromPath(path));
}

// Takes the path by value, since the coroutine outlives the call that started it. The serial marks
// this read as the latest: if a second pick raises it from 1 to 2 while the first is still
// reading, the first finds 2 instead of 1 and its result is dropped.
QCoro::Task<void> ScrivenerImportDialog::loadFromPath(QString path) {
    QPointer<ScrivenerImportDialog> self(this);
    const int serial = ++pickSerial_;
    // The lambda holds its own copy of the path and nothing of the dialog, which may be closed
    // while the background read is still going.
    auto work = std::function<ScrivenerRead()>([path] { return readProject(path); });
    QFuture<ScrivenerRead> reading = startInBackground(work);
    ScrivenerRead read;
    try {
        read = co_await reading;
    } catch (...) {
        read =
            ScrivenerRead{std::nullopt, QStringLiteral("Failed to parse file: ") + errorText(std::current_exception())};
    }
    // A later pick, or a closed dialog, makes this read moot.
    if (!self || !self->isOpen() || self->pickSerial_ != serial || self->phase_ != Phase::pick) co_return;
    // A failed read stores an empty project here and keeps the pick page, so the user can choose
    // again.
    self->project_ = std::move(read.project);
    self->setError(read.error);
    if (self->project_) self->showPreview();
}

// Runs at most once for each dialog: reads are accepted only in the pick phase, and nothing
// returns to it. It therefore appends rows without clearing old ones; a way back to the pick page
// would need that.
void ScrivenerImportDialog::showPreview() {
    const ScrivenerProject& project = *project_;
    // Fires textChanged, but the phase is still pick, so the Import button stays off until
    // setPhase() below checks again.
    titleField_->setText(project.title);
    auto* column = static_cast<QVBoxLayout*>(chapterList_->layout());
    for (int i = 0; i < project.chapters.size(); ++i) {
        // Lines go between rows only: three chapters get two.
        if (i > 0) {
            auto* line = new QFrame(chapterList_);
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 50);"));
            column->addWidget(line);
        }
        auto* row = new QWidget(chapterList_);
        row->setObjectName(QStringLiteral("importChapterRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 4, 8, 4);
        auto* icon = new QLabel(row);
        icon->setPixmap(materialIcon(QStringLiteral("list"), 16, TessarineColors::interfaceSecondary).pixmap(16, 16));
        h->addWidget(icon);
        auto* title = new QLabel(row);
        title->setObjectName(QStringLiteral("importChapterTitle"));
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The label shows at most 340 pixels of the title. The full title goes into the tool tip,
        // which chapterRows() reads as well.
        title->setText(title->fontMetrics().elidedText(project.chapters[i].title, Qt::ElideRight, 340));
        title->setToolTip(project.chapters[i].title);
        h->addWidget(title, 1);
        auto* scenes = new QLabel(countText(int(project.chapters[i].scenes.size()), "scene", "scenes"), row);
        scenes->setObjectName(QStringLiteral("importChapterScenes"));
        h->addWidget(scenes);
        column->addWidget(row);
    }
    // Takes up spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    const int words = project.totalWords();
    // One chapter with two scenes and no words reads "1 chapter · 2 scenes · no content".
    stats_->setText(
        countText(int(project.chapters.size()), "chapter", "chapters") + QStringLiteral(" · ") +
        countText(project.totalScenes(), "scene", "scenes") + QStringLiteral(" · ") +
        (words < 1 ? QStringLiteral("no content")
                   : QStringLiteral("~") + ManuscriptImportDialog::formatCount(words) + QStringLiteral(" words")));
    const int pages = int(project.frontMatter.size());
    const int documents = int(project.research.size());
    alsoSection_->setVisible(pages > 0 || documents > 0);
    // Hiding a row does not uncheck its box, so the run may be told to import front matter or
    // research although the project has none.
    frontMatterRow_->setVisible(pages > 0);
    researchRow_->setVisible(documents > 0);
    frontMatterText_->setText((pages == 1 ? QStringLiteral("%1 page") : QStringLiteral("%1 pages")).arg(pages) +
                              QStringLiteral(" (title page, copyright, …)"));
    researchText_->setText(
        (documents == 1 ? QStringLiteral("%1 document") : QStringLiteral("%1 documents")).arg(documents) +
        QStringLiteral(" as notes on a new research board"));
    setPhase(Phase::preview);
}

// Checks the state again rather than rely on the click alone. Once an import has moved the dialog
// to the importing phase, a second start is turned away here.
void ScrivenerImportDialog::startImport() {
    if (phase_ != Phase::preview || !project_ || !importButton_->isEnabled()) return;
    launch(QStringLiteral("ScrivenerImportDialog"), runImport());
}

// Until the co_await the dialog's members are used directly; after it only `self` and the locals
// are, because the dialog may have been destroyed in between.
QCoro::Task<void> ScrivenerImportDialog::runImport() {
    QPointer<ScrivenerImportDialog> self(this);
    QPointer<TessarineDialog> frame(frame_);
    // Without a window from show(), messages go to the frame's window. A frame without a parent
    // gives none, and the dialog itself is used at the end.
    if (!messageContext_ && frame_ && frame_->parentWidget()) messageContext_ = frame_->window();
    QPointer<QWidget> context = messageContext_;
    // Passes along the book and draft of an earlier failed run, if there are any, so this run can
    // go on with them.
    ScrivenerRunChoices choices{titleField_->text(),          draftField_->text(), frontMatterToggle_->isChecked(),
                                researchToggle_->isChecked(), createdBook_,        createdDraft_};
    ImportRunHooks hooks;
    // Lets the running import ask whether the dialog is still there. It counts as closed when the
    // dialog or its frame is destroyed, or when the frame has been closed.
    hooks.isClosed = [self, frame] { return !self || !frame || frame->isClosed(); };
    hooks.setStatus = [self](const QString& text) {
        if (self) self->statusLabel_->setText(text.isEmpty() ? QStringLiteral("Importing…") : text);
    };
    // The progress page appears only with a project, a connection and both names. Otherwise the
    // preview stays in view while the run is still called, and its outcome is handled below like
    // any other.
    const bool starts = services_.currentProject() && services_.isOnline() && !choices.bookTitle.trimmed().isEmpty() &&
                        !choices.draftName.trimmed().isEmpty();
    if (starts) setPhase(Phase::importing);
    auto running = runScrivenerImport(services_, *project_, std::move(choices), std::move(hooks));
    const ImportRunOutcome outcome = co_await running;
    using End = ImportRunOutcome::End;
    // Does nothing without a window or without text, so callers need not check for either.
    const auto message = [&](QWidget* over) {
        if (over && !outcome.message.isEmpty())
            showShellMessage(over, outcome.message, ShellMessageOptions{outcome.duration, std::nullopt, false});
    };
    // The import may end after the dialog was closed; its message is then shown over the window
    // behind, if that still exists.
    if (!self || !self->isOpen()) {
        message(context);
        co_return;
    }
    if (outcome.end == End::finished) {
        // Closed first, so the message appears over the window behind rather than on a dialog that
        // is going away.
        self->frame_->closeWith(1);
        message(context);
        co_return;
    }
    // A retry adds to the book and draft this run made instead of making a second book.
    if (outcome.createdBook) self->createdBook_ = outcome.createdBook;
    // An outcome that names no draft leaves the one from an earlier run in place, as with the book
    // above.
    if (outcome.createdDraft) self->createdDraft_ = outcome.createdDraft;
    // The page is not rebuilt, so the title, draft name and check boxes keep what the user
    // entered.
    self->setPhase(Phase::preview);
    message(context ? context.data() : static_cast<QWidget*>(self.data()));
}

}  // namespace tessarine_studio
