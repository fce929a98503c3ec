/*
 * Runs a whole-project export behind a widget that swaps between an info view and a progress view.
 * runExport() fetches the scene texts one by one, then the world and planning lists together,
 * hands everything to the archive generator and offers the bytes for saving. project_, running_
 * and status_ are the shared state; render() derives the widgets from them, so a change to
 * project_ or running_ has to be followed by render(). The coroutine can outlive the widget, which
 * is why it holds a QPointer and tests it before touching the widget after a wait.
 */
#include "features/export/project_export_dialog.h"

#include "features/export/export_events.h"
#include "features/export/export_io.h"
#include "features/export/export_rules.h"

#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"

#include "book/project_export_generator.h"

#include "protocol/client.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessarine_studio::export_screens {

using namespace tessarine_client;

namespace {

// Builds one icon, heading and text row. The glyph is painted here with the highlight color of the
// moment, while the text takes its color from a palette() style rule.
QWidget* bullet(const QString& icon, const QString& title, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    auto* glyph = new QLabel(row);
    glyph->setPixmap(materialIcon(icon, 20, row->palette().color(QPalette::Highlight)).pixmap(20, 20));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* heading = new QLabel(title, row);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    auto* line = new QLabel(text, row);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    column->addWidget(heading);
    column->addWidget(line);
    layout->addWidget(glyph, 0, Qt::AlignTop);
    layout->addLayout(column, 1);
    return row;
}

// Waits for a list request and keeps its first failure instead of leaving the others unawaited.
template <typename T>
QCoro::Task<std::vector<T>> collect(QCoro::Task<RecordList<T>> task, std::exception_ptr& failure) {
    try {
        const auto list = co_await std::move(task);
        co_return std::vector<T>(list.begin(), list.end());
    } catch (...) {
        // The requests run side by side, so the failure kept is the first to arrive, which need
        // not be the first one awaited.
        if (!failure) failure = std::current_exception();
        // The empty list is a filler: runExport() rethrows the kept failure before it uses the
        // lists.
        co_return std::vector<T>{};
    }
}

}  // namespace

// given_ records what the caller passed and decides whether the dialog follows the current
// project; project_ is what gets exported. project_ is initialized from given_, so given_ must
// stay declared before it.
ProjectExportDialog::ProjectExportDialog(ProviderContainer& container, std::optional<Project> project, QWidget* context)
    : container_(container), given_(std::move(project)), project_(given_), context_(context) {
    setObjectName(QStringLiteral("projectExportDialog"));
    stack_ = new QStackedLayout(this);
    info_ = new QWidget(this);
    auto* column = new QVBoxLayout(info_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    infoLine_ = new QLabel(info_);
    infoLine_->setObjectName(QStringLiteral("infoLine"));
    infoLine_->setWordWrap(true);
    column->addWidget(infoLine_);
    column->addSpacing(6);
    column->addWidget(bullet(QStringLiteral("menu_book"), QStringLiteral("Books"),
                             QStringLiteral("Each chapter is one Markdown file with its scenes in order (all drafts "
                                            "included)."),
                             info_));
    column->addWidget(bullet(QStringLiteral("public"), QStringLiteral("World building"),
                             QStringLiteral("The node tree is preserved as nested folders, each node a Markdown file."),
                             info_));
    column->addWidget(bullet(QStringLiteral("account_tree"), QStringLiteral("Planning"),
                             QStringLiteral("Mind maps, timelines and research boards export as Mermaid (.mmd); plots "
                                            "and notes as Markdown."),
                             info_));
    stack_->addWidget(info_);
    progressView_ = new QWidget(this);
    progressView_->setMinimumHeight(140);
    auto* progressColumn = new QVBoxLayout(progressView_);
    progressColumn->setAlignment(Qt::AlignCenter);
    auto* spinner = new QProgressBar(progressView_);
    // A range of 0 to 0 makes QProgressBar show a busy animation instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(120, 6);
    statusLabel_ = new QLabel(QStringLiteral("Exporting…"), progressView_);
    statusLabel_->setObjectName(QStringLiteral("progressText"));
    statusLabel_->setAlignment(Qt::AlignCenter);
    progressColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    progressColumn->addSpacing(12);
    progressColumn->addWidget(statusLabel_);
    stack_->addWidget(progressView_);

    cancelButton_ = TessarineDialog::actionButton(QStringLiteral("Cancel"), {}, false);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    exportButton_ = TessarineDialog::actionButton(QStringLiteral("Export ZIP"), {}, true);
    exportButton_->setObjectName(QStringLiteral("exportButton"));
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        // Cancel closes without a result, while a finished export closes with 1.
        if (auto* d = frame()) d->closeWith(std::nullopt);
    });
    connect(exportButton_, &QPushButton::clicked, this, [this] {
        // runExport() repeats this test, because it is public and can be called without the
        // button.
        if (!running_ && project_) launch(QStringLiteral("ProjectExportDialog"), runExport());
    });
    if (!given_) {
        new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
            const auto current = ref.watch(initialLoadProvider);
            const auto* loaded = current.valueOrNull();
            // The project is cleared while a load is under way, even if an older value is at hand,
            // so that Export is off until the new one is there. The two tests on loaded separate
            // "no value yet" from "loaded, but no project".
            project_ = (loaded && *loaded && !current.isLoading()) ? std::optional<Project>(**loaded) : std::nullopt;
            render();
        });
    }
    render();
}

// Searched on each call and not stored, because the content is built before its dialog. Until it
// sits under one the result is null, so callers test it.
TessarineDialog* ProjectExportDialog::frame() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* d = qobject_cast<TessarineDialog*>(w)) return d;
    return nullptr;
}

QString ProjectExportDialog::statusText() const { return status_.value_or(QString()); }
QString ProjectExportDialog::infoText() const { return infoLine_->text(); }

void ProjectExportDialog::render() {
    infoLine_->setText(project_
                           ? QStringLiteral("Export \"%1\" as a ZIP archive that mirrors your workspace structure.")
                                 .arg(QString::fromStdString(project_->name))
                           : QStringLiteral("No project is currently open."));
    exportButton_->setEnabled(project_.has_value() && !running_);
    stack_->setCurrentWidget(running_ ? progressView_ : info_);
    statusLabel_->setText(status_.value_or(QStringLiteral("Exporting…")));
    // Hiding the row takes Cancel and Export out of reach while an export runs.
    if (auto* d = frame(); d && d->actionRow()) d->actionRow()->setVisible(!running_);
}

void ProjectExportDialog::setStatus(std::optional<QString> text) {
    status_ = std::move(text);
    // Clearing the status adds nothing to the history.
    if (status_) history_ << *status_;
    statusLabel_->setText(status_.value_or(QStringLiteral("Exporting…")));
}

QCoro::Task<void> ProjectExportDialog::runExport() {
    if (!project_ || running_) co_return;
    const QPointer<ProjectExportDialog> self(this);
    // A copy, because the binding can replace or clear project_ during a wait.
    const Project project = *project_;
    running_ = true;
    history_.clear();
    setStatus(QStringLiteral("Loading scene content…"));
    // running_ is already set, so this render() brings up the progress view.
    render();
    try {
        const auto client = container_.read(clientProvider);
        // The ids are collected first so that the total is known before the first request. Two
        // drafts with three scenes each give six ids, and the status then counts from 1 / 6 to 6 /
        // 6. A missing level is skipped, and without scenes the loading loop does nothing.
        std::vector<UuidValue> scenes;
        if (project.books)
            for (const Book& b : *project.books)
                if (b.drafts)
                    for (const Draft& d : *b.drafts)
                        if (d.chapters)
                            for (const Chapter& c : *d.chapters)
                                if (c.scenes)
                                    for (const Scene& s : *c.scenes) scenes.push_back(s.id);
        tessarine_export::SceneContents contents;
        const int total = static_cast<int>(scenes.size());
        int done = 0;
        for (const UuidValue& id : scenes) {
            // The client is a local, so this loop reaches the widget only behind the self test; if
            // the dialog has gone, the export ends at the check after the loop.
            contents[id] = co_await client->projects.getSceneContent(id);
            ++done;
            if (self) setStatus(QStringLiteral("Loading scene content (%1 / %2)…").arg(done).arg(total));
        }
        if (!self) co_return;
        setStatus(QStringLiteral("Loading world & planning…"));
        // The seven tasks below write to this through a reference, so it must live until the last
        // of them has been awaited.
        std::exception_ptr failure;
        // Started together; each is awaited so none is left running when one fails.
        auto worldTask = collect(client->world.getAllNodes(project.id), failure);
        auto foldersTask = collect(client->planningFolder.getFoldersForProject(project.id), failure);
        auto mindMapsTask = collect(client->mindMap.getMindMapsForProject(project.id), failure);
        auto boardsTask = collect(client->researchBoard.getResearchBoardsForProject(project.id), failure);
        auto timelinesTask = collect(client->timeline.getTimelinesForProject(project.id), failure);
        auto plotsTask = collect(client->plot.getPlotsForProject(project.id, false), failure);
        auto notesTask = collect(client->note.getNotesForProject(project.id), failure);
        tessarine_export::ProjectExportInput input;
        input.worldNodes = co_await std::move(worldTask);
        input.planningFolders = co_await std::move(foldersTask);
        input.mindMaps = co_await std::move(mindMapsTask);
        input.researchBoards = co_await std::move(boardsTask);
        input.timelines = co_await std::move(timelinesTask);
        input.plots = co_await std::move(plotsTask);
        input.notes = co_await std::move(notesTask);
        // Rethrown only after the seven awaits. An earlier exit would destroy `failure` while
        // tasks could still write to it.
        if (failure) std::rethrow_exception(failure);
        if (!self) co_return;
        setStatus(QStringLiteral("Building archive…"));
        input.project = project;
        input.sceneContents = std::move(contents);
        // The callback captures the QPointer and not `this`, so a call made after the widget has
        // gone does nothing.
        input.onProgress = [self](const std::string& text) {
            if (self) self->setStatus(QString::fromStdString(text));
        };
        const QByteArray bytes = tessarine_export::ProjectExportGenerator::generate(input);
        if (!self) co_return;
        const QString fileName = projectFileStem(QString::fromStdString(project.name)) + QStringLiteral(".zip");
        const auto saved =
            saveBytesAs(this, QStringLiteral("Save Project Export"), bytes, QStringLiteral("zip"), fileName);
        // A falsy result skips the event and the message and falls through to the end, which
        // brings the info view back. self is tested again because the dialog may have gone while
        // the save was under way.
        if (saved && self) {
            AppEvent::fire(container_,
                           std::make_shared<ProjectFolderExportedEvent>(QString::fromStdString(project.name)));
            // context_ is null once that widget has been destroyed; the dialog's own window then
            // carries the message.
            showShellMessage(context_ ? context_.data() : window(),
                             QStringLiteral("Exported \"%1\" successfully.").arg(fileName));
            if (auto* d = frame()) d->closeWith(1);
            // running_ stays set on this path, so the closing dialog takes no second export.
            co_return;
        }
    } catch (...) {
        const QString text = errorText(std::current_exception());
        if (self) {
            showShellMessage(context_ ? context_.data() : window(), QStringLiteral("Export failed: ") + text);
        }
    }
    // Reached after a failure or when nothing was saved. The history is left alone until the next
    // run clears it.
    if (self) {
        running_ = false;
        status_.reset();
        render();
    }
}

TessarineDialog* ProjectExportDialog::create(ProviderContainer& container, std::optional<Project> project,
                                             QWidget* context) {
    // The content creates the two buttons and handles their clicks; the dialog receives them as
    // its actions.
    auto* content = new ProjectExportDialog(container, std::move(project), context);
    auto* dialog = new TessarineDialog(
        QStringLiteral("Export Project Folder"), content,
        QList<QWidget*>{content->cancelButton(), TessarineDialog::actionGap(12), content->exportButton()}, 520);
    dialog->setObjectName(QStringLiteral("projectExportDialog"));
    // The render() in the constructor ran before a dialog existed. This one can find it and set
    // its action row.
    content->render();
    return dialog;
}

QCoro::Task<void> ProjectExportDialog::show(QWidget* context, ProviderContainer& container,
                                            std::optional<Project> project) {
    auto* dialog = create(container, std::move(project), context);
    co_await showTessarineDialog(context, dialog, false);
}

}  // namespace tessarine_studio::export_screens
