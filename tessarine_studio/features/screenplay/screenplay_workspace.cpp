/*
 * Shows one screenplay document in a tab, with a script editor and side panels, and writes the
 * edits back. Provider changes run render, which leads through showLoaded to adoptController,
 * where the editor's controller is kept, replaced or left until unsaved work is stored. Edits go
 * the other way: editor and panels change the controller, lastSeen_ records the script, and save
 * sends all of it, at once or after a delay. The state timer_, inFlight_ and status_ share decides
 * what counts as unsaved. Coroutines that use the workspace after a wait check a QPointer first,
 * since the tab may have closed.
 */
#include "features/screenplay/screenplay_workspace.h"

#include "features/screenplay/screenplay_actions.h"
#include "features/screenplay/screenplay_beat_board.h"
#include "features/screenplay/screenplay_blocks.h"
#include "features/screenplay/screenplay_dialogs.h"
#include "features/screenplay/screenplay_export_dialog.h"
#include "features/screenplay/screenplay_provider.h"
#include "features/screenplay/screenplay_rail.h"
#include "features/screenplay/screenplay_review_panel.h"
#include "features/screenplay/screenplay_series_panels.h"
#include "features/screenplay/screenplay_title_page_dialog.h"
#include "features/screenplay/script_editor.h"
#include "features/screenplay/script_element_panel.h"
#include "features/screenplay/script_page_view.h"

#include "features/screenplay/screenplay_kinds.h"

#include "core/preferences/display_option.h"
#include "core/providers/creative_progress.h"
#include "core/providers/live_reload_tabs.h"
#include "core/state/consumer.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/file_dialogs.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/json.h"

#include "screenplay/screenplay_title_page.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::DateTime;
using tessarine_client::ScreenplayDocument;
using tessarine_client::ScreenplayEpisode;
using tessarine_client::UuidValue;
using namespace tessarine_export;

namespace {

// Keys of createdAt_ must have this form, because screenplayBlocksForSave looks them up by the
// lowered element id.
QString workspaceLowerId(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// Compares ids exactly, case included, and gives -1 when the script has no such element.
int workspaceIndexIn(const ScriptDocument& document, const QString& id) {
    const auto& blocks = document.blocks();
    for (qsizetype i = 0; i < blocks.size(); ++i)
        if (blocks[i].id() == id) return static_cast<int>(i);
    return -1;
}

}  // namespace

ScreenplayWorkspace::ScreenplayWorkspace(ProviderContainer& container, UuidValue documentId, QWidget* parent)
    : QWidget(parent), container_(container), documentId_(documentId) {
    setObjectName(QStringLiteral("screenplayWorkspace"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget;
    message_ = new QLabel;
    message_->setObjectName(QStringLiteral("screenplayWorkspaceMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    QFont f = message_->font();
    f.setPointSize(f.pointSize() + 2);
    message_->setFont(f);
    pages_->addWidget(message_);
    layout->addWidget(pages_);
    // Comes after pages_ and message_ exist, because render writes to both.
    consumer_ = std::make_unique<ProviderConsumer>(container_, [this](ConsumerRef& ref) { render(ref); });
    consumer_->render();
}

// The timer stops first so that no delayed save starts during the teardown, and the consumer goes
// next so that no render arrives. Members are destroyed before QWidget deletes its children, so an
// editor left to QWidget would outlive the controller it refers to.
ScreenplayWorkspace::~ScreenplayWorkspace() {
    timer_->stop();
    consumer_.reset();
    // The editor holds a reference to the controller: it goes first.
    delete editor_;
    editor_ = nullptr;
}

// A running save still counts, since the server has not confirmed it, and so does a failed one,
// whose edits exist only in this tab.
bool ScreenplayWorkspace::hasUnsavedChanges() const {
    return timer_->isActive() || inFlight_ > 0 || status_ == ScreenplaySaveStatus::unsaved ||
           status_ == ScreenplaySaveStatus::failed;
}

// True when the server's current script and title page together match a state this tab has noted
// in ownCopies_. An answer that is loading or failed is not compared, even if a value comes with
// it.
bool ScreenplayWorkspace::showsOwnCopy() const {
    if (!controller_) return false;
    const auto fresh = container_.read(screenplayDocumentProvider(OptionalId(documentId_)));
    const auto* document = fresh.valueOrNull();
    if (fresh.isLoading() || fresh.hasError() || !document || !*document) return false;
    return ownCopies_.holds({scriptOfServerDocument(**document), (*document)->titlePageJson});
}

// Returns whatever the message page shows, "Loading…" included, and an empty string while the
// script is on show.
QString ScreenplayWorkspace::errorMessage() const {
    return pages_->currentWidget() == message_ ? message_->text() : QString();
}

// ---- loading ----------------------------------------------------------------------------------------------

void ScreenplayWorkspace::render(ConsumerRef& ref) {
    const auto value = ref.watch(screenplayDocumentProvider(OptionalId(documentId_)));
    const auto* loaded = value.valueOrNull();
    // Two levels of absence are told apart: no value means nothing has loaded, while a value that
    // is empty means the document is gone.
    if (!loaded) {
        if (value.hasError()) {
            message_->setText(value.errorMessage());
            pages_->setCurrentWidget(message_);
        } else if (!controller_) {
            message_->setText(QStringLiteral("Loading…"));
            pages_->setCurrentWidget(message_);
        }
        return;
    }
    if (!*loaded) {
        message_->setText(QStringLiteral("This screenplay document no longer exists."));
        pages_->setCurrentWidget(message_);
        return;
    }
    const ScreenplayDocument& document = **loaded;
    const auto projectId = OptionalId(document.projectId);
    const auto seasons = ref.watch(screenplaySeasonsProvider(projectId));
    const auto bible = ref.watch(screenplayBibleEntriesProvider(projectId));

    // The open episode: the first whose script is this document.
    episode_.reset();
    if (const auto* list = seasons.valueOrNull())
        for (const auto& season : *list) {
            if (!season.episodes) continue;
            for (const ScreenplayEpisode& e : *season.episodes)
                if (e.document.has_value() && e.document->id == document.id) {
                    episode_ = e;
                    break;
                }
            // The inner break leaves only the episode loop; this one stops the search through the
            // seasons.
            if (episode_) break;
        }
    const auto board = ref.watch(seasonBoardProvider(episode_ ? OptionalId(episode_->seasonId) : OptionalId()));

    // Builds the panels on the first document, so it must run before the code below uses goals_,
    // bible_, seasonBoard_ and documentPanel_.
    showLoaded(document);

    // The document's progress card; it stays out while the snapshot loads or failed.
    const CreativeProgressTarget target{tessarine_client::CreativeDocumentType::screenplay, document.id};
    const auto progress = ref.watch(creativeProgressProvider(target));
    std::optional<tessarine_client::CreativeProgressSnapshot> snapshot;
    if (const auto* value = progress.valueOrNull()) snapshot = *value;
    ProviderContainer* scope = &container_;
    CreativeProgressCard::SaveTargets onEditTargets = [scope, target](std::optional<std::int64_t> wordTarget,
                                                                      std::optional<std::int64_t> unitTarget,
                                                                      tessarine_client::CreativeUnitKind unitKind) {
        // The inner lambda is a coroutine without captures: its arguments are copied into its
        // frame and last across the wait, whereas captures would vanish with the lambda object. It
        // needs only the container, so the write does not depend on the workspace.
        return [](ProviderContainer* scope, CreativeProgressTarget target, std::optional<std::int64_t> wordTarget,
                  std::optional<std::int64_t> unitTarget,
                  tessarine_client::CreativeUnitKind unitKind) -> QCoro::Task<void> {
            auto update = CreativeProgressActions::updateTargets(*scope, target, unitKind, unitTarget, wordTarget);
            co_await std::move(update);
        }(scope, target, wordTarget, unitTarget, unitKind);
    };
    goals_->setProgress(snapshot, onEditTargets);

    // Only characters and locations are passed to the editor; the panel receives entries of every
    // kind. Without a loaded bible both lists stay empty and the panel is cleared.
    QStringList characters, locations;
    if (const auto* entries = bible.valueOrNull()) {
        for (const auto& e : *entries) {
            if (e.kind == "character") characters << QString::fromStdString(e.name);
            if (e.kind == "location") locations << QString::fromStdString(e.name);
        }
        bible_->setEntries(*entries);
    } else {
        bible_->setEntries({});
    }
    if (editor_) {
        editor_->setCharacterNames(characters);
        editor_->setLocationNames(locations);
    }
    const auto* episodes = board.valueOrNull();
    // Without an open episode the board is emptied whatever the provider returned for the empty
    // season id.
    seasonBoard_->setEpisodes(episodes && episode_ ? *episodes : tessarine_client::RecordList<ScreenplayEpisode>{},
                              episode_ ? std::optional<UuidValue>(episode_->id) : std::nullopt);
    if (episode_) {
        QPointer<ScreenplayWorkspace> self(this);
        // The handler reads episode_ when it runs, so it edits the episode found by the latest
        // render and not the one known when it was set.
        documentPanel_->setEpisodeDetails([self] {
            if (self) launch(QStringLiteral("ScreenplayWorkspace"), self->editEpisodeDetails());
        });
    } else {
        documentPanel_->setEpisodeDetails({});
    }
    refreshPanels();
}

void ScreenplayWorkspace::showLoaded(const ScreenplayDocument& document) {
    // A rebuild for another reason (progress, seasons, bible) brings the same server copy again:
    // the blocks this tab saved since stay what review and snapshots refer to.
    const QString key = screenplayControllerKey(document);
    // documentKey_ moves with each new server version, while controllerKey_ moves only when
    // adoptController accepts it. While a version is held back the two differ, and document_ is
    // then newer than the version the editor was built from.
    if (!document_ || key != documentKey_) {
        document_ = document;
        documentKey_ = key;
    }
    if (!loaded_) buildLoadedView();
    adoptController(document);
    pages_->setCurrentWidget(loaded_);
}

// Decides what a server version does to the editor. The same key changes nothing; unsaved work
// holds the version back; an equal script only updates the key; a copy no newer than the last save
// is passed over. What remains is the first version or one from elsewhere, and it gets a new
// controller and a new editor.
void ScreenplayWorkspace::adoptController(const ScreenplayDocument& document) {
    const QString key = screenplayControllerKey(document);
    if (controller_ && key == controllerKey_) {
        held_ = false;
        return;
    }
    if (controller_) {
        // Unsaved edits are never replaced: the author is asked through live reload instead.
        if (hasUnsavedChanges()) {
            // When a save ends with nothing left unsaved, held_ makes it ask for another render,
            // which brings the version here again.
            held_ = true;
            return;
        }
        // A version that holds what the editor shows (the answer to a title page save, say)
        // keeps the editor's focus and history.
        ScriptDocument incoming = scriptOfServerDocument(document);
        // Only the scripts are compared. A changed title page has already reached document_ and
        // needs no new editor.
        if (incoming == controller_->document()) {
            controllerKey_ = key;
            held_ = false;
            return;
        }
        // An older copy than this tab's own last save adds nothing.
        if (lastSavedAt_ && document.updatedAt && *document.updatedAt <= *lastSavedAt_) {
            held_ = false;
            return;
        }
    }
    // A version from elsewhere replaces the script: what this tab wrote is no longer stored.
    if (controller_) ownCopies_.clear();
    held_ = false;
    controllerKey_ = key;
    // The creation times belong to the version being adopted; saves read them from here, so
    // entries of the replaced script must go.
    createdAt_.clear();
    if (document.blocks)
        for (const auto& b : *document.blocks) createdAt_[workspaceLowerId(b.id)] = b.createdAt;
    auto next = std::make_unique<ScriptEditorController>(scriptOfServerDocument(document));
    // The editor refers to the controller: it is rebuilt around the new one.
    delete editor_;
    editor_ = nullptr;
    // Has to be read before the move below, after which controller_ is always set.
    const bool opened = !controller_;
    controller_ = std::move(next);
    // Makes the new script the baseline, so the first report from the new editor is not taken for
    // an edit.
    lastSeen_ = controller_->document();
    // Only the version the tab opens with is entered here. One that replaces it came from
    // elsewhere and leaves ownCopies_ empty until the next save.
    if (opened) ownCopies_.reset({controller_->document(), document.titlePageJson});
    rebuildEditor();
}

// Runs once, for the first document, and creates the panels and their handlers. The editor is not
// made here: editorHost_ keeps its place in the layout so that rebuildEditor can put a new one
// there each time the controller changes.
void ScreenplayWorkspace::buildLoadedView() {
    loaded_ = new QWidget;
    loaded_->setObjectName(QStringLiteral("screenplayLoadedView"));
    loaded_->setAutoFillBackground(true);
    loaded_->setStyleSheet(
        QStringLiteral("#screenplayLoadedView { background: %1; }").arg(TessarineColors::editorBackground.name()));
    auto* row = new QHBoxLayout(loaded_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    editorHost_ = new QWidget;
    auto* hostLayout = new QVBoxLayout(editorHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(editorHost_, 1);

    // The handlers hold a guarded pointer instead of this, so a call that comes after the
    // workspace is gone does nothing.
    QPointer<ScreenplayWorkspace> self(this);
    // inspector
    inspectorPages_ = new QStackedWidget;
    auto* none = new QLabel(QStringLiteral("Select a script element."));
    none->setObjectName(QStringLiteral("inspectorEmpty"));
    none->setAlignment(Qt::AlignCenter);
    inspectorPages_->addWidget(none);
    inspector_ = new ScriptInspector;
    inspectorPages_->addWidget(inspector_);
    inspector_->onChanged = [self](const nlohmann::ordered_json& metadata) {
        if (!self || !self->controller_) return;
        const auto id = self->selectedId();
        if (!id) return;
        // The element is looked up again by id, since the index is needed to copy it with its new
        // metadata.
        const int index = workspaceIndexIn(self->controller_->document(), *id);
        if (index < 0) return;
        ScriptBlockChanges changes;
        changes.metadata = makeScriptMetadata(metadata);
        self->controller_->updateBlock(*id, self->controller_->document().blocks()[index].copyWith(changes));
        // Set before the editor refreshes: if that makes the editor report a change,
        // onEditorChanged finds no difference and schedules no second save.
        self->lastSeen_ = self->controller_->document();
        if (self->editor_) self->editor_->refresh();
        self->refreshPanels();
        // Inspector changes and scene moves are saved at once, whereas beat changes go through the
        // delayed save.
        launch(QStringLiteral("ScreenplayWorkspace"), self->save());
    };
    goals_ = new ScreenplayGoalsPanel;
    outline_ = new ScriptOutline;
    outline_->onSelect = [self](const QString& id) {
        if (self) self->selectElement(id);
    };
    outline_->onMoveScene = [self](const QString& id, int index) {
        if (!self || !self->controller_) return;
        self->controller_->moveScene(id, index);
        self->lastSeen_ = self->controller_->document();
        if (self->editor_) self->editor_->refresh();
        self->refreshPanels();
        launch(QStringLiteral("ScreenplayWorkspace"), self->save());
    };
    beats_ = new ScreenplayBeatBoard;
    beats_->onSelect = [self](const QString& id) {
        if (self) self->selectElement(id);
    };
    beats_->onStatusChanged = [self](const QString& id, ScreenplayBeatStatus status) {
        if (self) self->changeBeatStatus(id, status);
    };
    beats_->onEditDetails = [self](const ScreenplayBeat& beat) {
        if (self) launch(QStringLiteral("ScreenplayWorkspace"), self->editBeatDetails(beat));
    };
    seasonBoard_ = new SeasonBoard;
    ProviderContainer* c = &container_;
    // Opening a tab needs the container only. An episode without a document does nothing when
    // opened.
    seasonBoard_->onOpen = [c](const ScreenplayEpisode& episode) {
        if (episode.document.has_value()) openScreenplayDocumentTab(*c, *episode.document);
    };
    SeriesBiblePanel::Upsert upsert = [c, self](QString kind, QString name, QString body) -> QCoro::Task<void> {
        // The project is looked up at the moment of the write. As with the progress targets, the
        // inner coroutine takes everything as arguments so that nothing depends on this lambda
        // surviving the wait.
        const UuidValue projectId = self && self->document_ ? self->document_->projectId : UuidValue();
        return [](ProviderContainer* c, UuidValue projectId, QString kind, QString name,
                  QString body) -> QCoro::Task<void> {
            auto task = ScreenplayActions::upsertBibleEntry(*c, body.toStdString(), kind.toStdString(),
                                                            name.toStdString(), projectId);
            co_await std::move(task);
        }(c, projectId, std::move(kind), std::move(name), std::move(body));
    };
    bible_ = new SeriesBiblePanel(upsert);
    review_ = new ScreenplayReviewPanel(container_);
    ScreenplayDocumentPanel::Actions actions;
    actions.saveNow = [self] {
        if (self) self->saveNow();
    };
    actions.titlePage = [self] {
        if (self) launch(QStringLiteral("ScreenplayWorkspace"), self->editTitlePage());
    };
    actions.exportScript = [self] {
        if (self) self->openExport();
    };
    actions.importFdx = [self] {
        if (self) launch(QStringLiteral("ScreenplayWorkspace"), self->importScript(ScreenplayImportKind::fdx));
    };
    actions.importFountain = [self] {
        if (self) launch(QStringLiteral("ScreenplayWorkspace"), self->importScript(ScreenplayImportKind::fountain));
    };
    actions.importMarkdown = [self] {
        if (self) launch(QStringLiteral("ScreenplayWorkspace"), self->importScript(ScreenplayImportKind::markdown));
    };
    actions.importDocx = [self] {
        if (self) launch(QStringLiteral("ScreenplayWorkspace"), self->importScript(ScreenplayImportKind::docx));
    };
    documentPanel_ = new ScreenplayDocumentPanel(actions);

    toolbar_ = new ScreenplayRightToolbar({{ScreenplayToolbarPanel::inspector, inspectorPages_},
                                           {ScreenplayToolbarPanel::goals, goals_},
                                           {ScreenplayToolbarPanel::outline, outline_},
                                           {ScreenplayToolbarPanel::beats, beats_},
                                           {ScreenplayToolbarPanel::series, seasonBoard_},
                                           {ScreenplayToolbarPanel::bible, bible_},
                                           {ScreenplayToolbarPanel::review, review_},
                                           {ScreenplayToolbarPanel::document, documentPanel_}},
                                          ScreenplayToolbarPanel::inspector);
    // refreshPanels fills only the panel on show, so one that has just been opened needs this call
    // to catch up.
    toolbar_->onPanelShown = [self] {
        if (self) self->refreshPanels();
    };
    row->addWidget(toolbar_);
    // Adding a page does not switch to it; showLoaded does that once the editor is in place.
    pages_->addWidget(loaded_);
}

// Expects controller_ to be set and the previous editor to be deleted already, as adoptController
// does; otherwise two editors would share the host's layout.
void ScreenplayWorkspace::rebuildEditor() {
    editor_ = new ScriptEditor(*controller_, editorHost_);
    editorHost_->layout()->addWidget(editor_);
    QPointer<ScreenplayWorkspace> self(this);
    editor_->onChanged = [self] {
        if (self) self->onEditorChanged();
    };
    editor_->onSave = [self] {
        if (self) self->saveNow();
    };
    // The element labels follow the author's choice, also when it changes in the settings.
    auto* labels = new ProviderConsumer(container_, [](ConsumerRef&) {}, editor_);
    labels->listen(
        displayOptionProvider(QString::fromLatin1(kScreenplayElementLabelsKey)),
        [editor = QPointer<ScriptEditor>(editor_)](const QString*, const QString& value) {
            // Only the "off" value hides the labels; any other text shows them.
            if (editor) editor->setShowElementLabels(value != QLatin1String(kDisplayOptionOff));
        },
        true);
    // A click moves the focus without a change: the panels that follow the focus catch up.
    connect(editor_->page(), &ScriptPageView::elementClicked, this, [self] {
        // The zero delay puts the refresh after the handlers of this click have returned, so the
        // panels do not read the focus halfway through the change.
        QTimer::singleShot(0, self, [self] {
            if (self) self->refreshPanels();
        });
    });
}

// Gives the focused element if the script still contains it, otherwise the first element. If "b"
// had the focus and was deleted from a, b, c, the result is "a". There is none only without a
// controller or with an empty script.
std::optional<QString> ScreenplayWorkspace::selectedId() const {
    if (!controller_ || controller_->document().blocks().isEmpty()) return std::nullopt;
    const auto& blocks = controller_->document().blocks();
    if (const auto& focused = controller_->focusedBlockId())
        if (workspaceIndexIn(controller_->document(), *focused) >= 0) return *focused;
    return blocks.front().id();
}

void ScreenplayWorkspace::onEditorChanged() {
    if (!controller_) return;
    // Focus moves report too; only a changed script is saved.
    if (!(controller_->document() == lastSeen_)) {
        // Moves the baseline along with the edit, so the focus reports that follow compare equal
        // and schedule nothing.
        lastSeen_ = controller_->document();
        scheduleSave();
    }
    refreshPanels();
}

void ScreenplayWorkspace::refreshPanels() {
    if (!controller_ || !toolbar_) return;
    // The label is set before the early return below, so it is right even while the toolbar is
    // closed or collapsed.
    documentPanel_->setSaveStatusLabel(screenplaySaveStatusLabel(status_));
    if (!toolbar_->panelOpen() || toolbar_->collapsed()) return;
    const ScriptDocument& script = controller_->document();
    const auto selected = selectedId();
    // Only the panel on show is rebuilt: the others catch up when they are opened.
    switch (toolbar_->activePanel()) {
        case ScreenplayToolbarPanel::inspector: {
            std::optional<ScriptBlock> block;
            // The index cannot be -1 here, because selectedId returns only ids that are in the
            // script.
            if (selected) block = script.blocks()[workspaceIndexIn(controller_->document(), *selected)];
            inspectorPages_->setCurrentIndex(block ? 1 : 0);
            inspector_->setBlock(block);
            break;
        }
        case ScreenplayToolbarPanel::goals:
            goals_->setDocument(script);
            break;
        case ScreenplayToolbarPanel::outline:
            // Outline and beats get the real focus, which may be none, while inspector and review
            // use selectedId with its fallback to the first element.
            outline_->setDocument(script, controller_->focusedBlockId());
            break;
        case ScreenplayToolbarPanel::beats:
            beats_->setDocument(script, controller_->focusedBlockId());
            break;
        case ScreenplayToolbarPanel::review:
            // Review works on the blocks the server stores, not on the edited script, and takes
            // the element id in lower case.
            if (document_)
                review_->setInputs(
                    document_->projectId, document_->id,
                    selected ? std::optional<QString>(selected->toLower()) : std::nullopt,
                    document_->blocks.value_or(tessarine_client::RecordList<tessarine_client::ScreenplayBlock>{}));
            break;
        // Nothing to rebuild from the script: render supplies the series and bible panels, and the
        // document panel's label was set above.
        case ScreenplayToolbarPanel::series:
        case ScreenplayToolbarPanel::bible:
        case ScreenplayToolbarPanel::document:
            break;
    }
}

void ScreenplayWorkspace::selectElement(const QString& id) {
    if (!controller_) return;
    // The controller takes the focus first, so the panels refreshed below read the new element.
    controller_->focusBlock(id);
    if (editor_) editor_->focusElement(id);
    refreshPanels();
}

// ---- saving -----------------------------------------------------------------------------------------------

void ScreenplayWorkspace::setStatus(ScreenplaySaveStatus status) {
    status_ = status;
    // The panel does not exist before the first document, and a status set until then is shown by
    // a later refreshPanels.
    if (documentPanel_) documentPanel_->setSaveStatusLabel(screenplaySaveStatusLabel(status_));
}

void ScreenplayWorkspace::scheduleSave() {
    timer_->start(std::chrono::milliseconds(kSaveDelayMs),
                  [this] { launch(QStringLiteral("ScreenplayWorkspace"), save()); });
    // From here hasUnsavedChanges is true, so a server version that arrives during the delay is
    // held back.
    setStatus(ScreenplaySaveStatus::unsaved);
}

void ScreenplayWorkspace::saveNow() {
    // A timer left running would send the same script again, and save would report unsaved changes
    // at its end because of it.
    timer_->stop();
    launch(QStringLiteral("ScreenplayWorkspace"), save());
}

// Sends the whole script, not a difference. Saves may overlap, so they are counted, and each one
// settles the status when its answer comes. At the end a held-back version is rendered, but only
// if nothing is unsaved; after a failure it goes on waiting.
QCoro::Task<void> ScreenplayWorkspace::save() {
    if (!controller_) co_return;
    QPointer<ScreenplayWorkspace> self(this);
    setStatus(ScreenplaySaveStatus::saving);
    ++inFlight_;
    // One time for the whole save, so elements added together get the same creation time.
    const DateTime now = DateTime::now().toUtc();
    // Noted before the request goes out, because the server's notice of the change may arrive
    // before the answer does.
    ownCopies_.note({controller_->document(), document_ ? document_->titlePageJson : std::nullopt});
    auto blocks = screenplayBlocksForSave(controller_->document(), documentId_, createdAt_, now);
    // Keeps the first creation time of a new element: one first sent at 10:00 still carries 10:00
    // in the save at 10:05. Existing entries are not overwritten.
    for (const auto& b : blocks) createdAt_.try_emplace(workspaceLowerId(b.id), b.createdAt);
    ProviderContainer* c = &container_;
    const UuidValue id = documentId_;
    std::optional<ScreenplayDocument> saved;
    // An exception leaves saved empty, which is what marks the save as failed below.
    try {
        auto task = ScreenplayActions::saveBlocks(*c, std::move(blocks), id);
        saved = co_await std::move(task);
    } catch (...) {
    }
    // The tab may have closed during the wait, so no member may be touched before this check.
    if (!self) co_return;
    --inFlight_;
    if (saved) {
        // Answers of overlapping saves can come in any order, so only a later time is taken: after
        // 10:05, an answer stamped 10:03 changes nothing.
        if (saved->updatedAt && (!lastSavedAt_ || *lastSavedAt_ < *saved->updatedAt)) lastSavedAt_ = saved->updatedAt;
        // What the server now stores is what review and snapshots refer to.
        if (document_ && saved->blocks) document_->blocks = saved->blocks;
        // Typing during the save keeps the tab unsaved until the next one.
        setStatus(timer_->isActive() ? ScreenplaySaveStatus::unsaved : ScreenplaySaveStatus::saved);
    } else {
        setStatus(ScreenplaySaveStatus::failed);
    }
    // Wakes flush, which then tests inFlight_ again, so the count must already be lowered here.
    Q_EMIT saveEnded();
    refreshPanels();
    // A server version held back while unsaved may be shown now.
    if (held_ && !hasUnsavedChanges() && consumer_) consumer_->markNeedsRender();
}

// Saves whatever is pending, with one more try after a failure, then waits until no save is
// running, including those started elsewhere. Finishing does not mean success: a failed save ends
// the wait too and shows in status_. The pointer is tested in each round because the workspace can
// go while it waits.
QCoro::Task<void> ScreenplayWorkspace::flush() {
    QPointer<ScreenplayWorkspace> self(this);
    if (timer_->isActive() || status_ == ScreenplaySaveStatus::unsaved || status_ == ScreenplaySaveStatus::failed) {
        timer_->stop();
        auto task = save();
        co_await std::move(task);
    }
    while (self && self->inFlight_ > 0) co_await qCoro(self.data(), &ScreenplayWorkspace::saveEnded);
}

void ScreenplayWorkspace::changeBeatStatus(const QString& id, ScreenplayBeatStatus status) {
    if (!controller_) return;
    const int index = workspaceIndexIn(controller_->document(), id);
    if (index < 0) return;
    const ScriptBlock& block = controller_->document().blocks()[index];
    // The status is stored in its metadata form, "final" for finalised, which buildScreenplayBeats
    // reads back from the scene's opening element.
    controller_->updateBlock(id, withMetadataValue(block, "status", screenplayBeatStatusMetadataText(status)));
    lastSeen_ = controller_->document();
    if (editor_) editor_->refresh();
    refreshPanels();
    scheduleSave();
}

void ScreenplayWorkspace::setBeatDetails(const QString& blockId, const QString& tag, const QString& summary) {
    if (!controller_) return;
    const int index = workspaceIndexIn(controller_->document(), blockId);
    if (index < 0) return;
    // Both values are put on a copy and stored with one updateBlock call, so the script changes
    // once. A blank tag or summary removes its key.
    ScriptBlock block = withMetadataValue(controller_->document().blocks()[index], "beatTag", tag.trimmed());
    block = withMetadataValue(block, "summary", summary.trimmed());
    controller_->updateBlock(blockId, block);
    lastSeen_ = controller_->document();
    if (editor_) editor_->refresh();
    refreshPanels();
    scheduleSave();
}

// The beat is taken by value, since the coroutine still needs its id after the dialog has closed
// and the board may have been rebuilt by then.
QCoro::Task<void> ScreenplayWorkspace::editBeatDetails(ScreenplayBeat beat) {
    QPointer<ScreenplayWorkspace> self(this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tag = new QLineEdit(beat.beatTag.value_or(QString()));
    tag->setObjectName(QStringLiteral("beat-tag"));
    TessarineDialog::inputDecoration(QStringLiteral("Beat tag")).applyTo(tag);
    column->addWidget(tag);
    column->addWidget(new QLabel(QStringLiteral("Summary")));
    auto* summary = new QPlainTextEdit(beat.summary.value_or(QString()));
    summary->setObjectName(QStringLiteral("beat-summary"));
    summary->setAccessibleName(QStringLiteral("Summary"));
    // Tab leaves the summary field instead of typing a tab character.
    summary->setTabChangesFocus(true);
    summary->setFixedHeight(summary->fontMetrics().lineSpacing() * 3 + 20);
    column->addWidget(summary);
    // The texts are copied here before the dialog closes, so nothing reads the input fields after
    // the wait.
    auto texts = std::make_shared<std::pair<QString, QString>>();
    auto* cancel = TessarineDialog::actionButton(
        QStringLiteral("Cancel"), [] {}, false);
    auto* saveButton = TessarineDialog::actionButton(QStringLiteral("Save"), [] {});
    auto* dialog = new TessarineDialog(QStringLiteral("Edit beat details"), content,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), saveButton}, 420);
    connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    connect(saveButton, &QAbstractButton::clicked, dialog, [dialog, tag, summary, texts] {
        *texts = {tag->text().trimmed(), summary->toPlainText().trimmed()};
        dialog->closeWith(1);
    });
    auto shown = showTessarineDialog(this, dialog, true);
    const auto closed = co_await std::move(shown);
    if (!self || closed != 1) co_return;
    // setBeatDetails looks the element up again, so a beat deleted while the dialog was open is
    // left alone.
    self->setBeatDetails(beat.blockId, texts->first, texts->second);
}

// Opens the dialog on the stored title page, stores pending script edits, then writes the new
// title page. The workspace is checked after each of the three waits.
QCoro::Task<void> ScreenplayWorkspace::editTitlePage() {
    QPointer<ScreenplayWorkspace> self(this);
    if (!document_) co_return;
    std::optional<QString> stored;
    if (document_->titlePageJson) stored = QString::fromStdString(*document_->titlePageJson);
    const ScreenplayTitlePageData page = ScreenplayTitlePageData::fromJson(stored);
    auto shown = ScreenplayTitlePageDialog::show(this, page);
    const auto edited = co_await std::move(shown);
    if (!self || !edited) co_return;
    // The script's own unsaved edits reach the server first, so the reload that follows the title
    // page save brings them back rather than dropping them.
    auto flushing = self->flush();
    co_await std::move(flushing);
    if (!self) co_return;
    self->setStatus(ScreenplaySaveStatus::saving);
    const nlohmann::ordered_json json = edited->toJson();
    std::optional<std::string> text;
    // An empty object is sent as no text at all, so a title page without content is stored as
    // absent.
    if (!json.empty()) text = tessarine_client::dumpJson(json);
    bool ok = true;
    // The script is paired with the new title page text, because showsOwnCopy compares both; with
    // the old text this tab's own change would look like someone else's.
    if (self->controller_) self->ownCopies_.note({self->controller_->document(), text});
    try {
        auto task = ScreenplayActions::saveTitlePage(self->container_, self->documentId_, text);
        co_await std::move(task);
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    // What the server holds now, until its copy comes back.
    if (ok && self->document_) self->document_->titlePageJson = text;
    self->setStatus(ok ? ScreenplaySaveStatus::saved : ScreenplaySaveStatus::failed);
}

// Nothing here uses the workspace after the wait, so no pointer check follows it.
QCoro::Task<void> ScreenplayWorkspace::editEpisodeDetails() {
    if (!episode_ || !document_) co_return;
    auto task = EditEpisodeDialog::show(this, container_, document_->projectId, *episode_);
    co_await std::move(task);
}

void ScreenplayWorkspace::showMessage(const QString& text) { showShellMessage(this, text); }

QCoro::Task<void> ScreenplayWorkspace::importScript(ScreenplayImportKind kind) {
    if (!document_) co_return;
    QPointer<ScreenplayWorkspace> self(this);
    // Messages may come while the import is still running, so they go through the guarded pointer
    // and are dropped once the tab is closed.
    std::function<void(QString)> show = [self](QString text) {
        if (self) self->showMessage(text);
    };
    ProviderContainer* c = &container_;
    auto task = runScreenplayImport(this, *c, document_->projectId, kind, show);
    const auto created = co_await std::move(task);
    // An import that yields no document opens nothing. A created one is opened through
    // openScreenplayDocumentTab, and this tab's script is left as it is.
    if (!created || !self) co_return;
    openScreenplayDocumentTab(*c, *created);
}

// Writes exported content to a path the author picks and reports failure by exception. The
// suggested name is the document's title plus the format, such as "Pilot.pdf", or "screenplay.pdf"
// if no document is loaded.
QCoro::Task<void> ScreenplayWorkspace::saveExport(QString content, QString format) {
    QString base = QStringLiteral("screenplay");
    const auto current = container_.read(screenplayDocumentProvider(OptionalId(documentId_)));
    if (const auto* value = current.valueOrNull(); value && *value) base = QString::fromStdString((*value)->title);
    const QString path = fileDialogs().savePath(this, QStringLiteral("Save screenplay export"),
                                                base + QLatin1Char('.') + format, QStringList{format});
    // An empty path means the author cancelled, which is no error.
    if (path.isEmpty()) co_return;
    // Decoded before the file is opened, so damaged content never touches a file that is already
    // there.
    const auto bytes = screenplayExportBytes(content, format);
    if (!bytes) throw std::runtime_error("The exported file arrived damaged.");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // partial write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()).toStdString());
}

void ScreenplayWorkspace::openExport() {
    // The document as last loaded: the export is of what the server holds.
    if (!document_) return;
    QPointer<ScreenplayWorkspace> self(this);
    ScreenplayExportDialog::SaveFunction onSave = [self](QString content, QString format) -> QCoro::Task<void> {
        // Throws instead of returning quietly, so the caller cannot take an export that was not
        // written for a finished one.
        if (!self) throw std::runtime_error("The screenplay tab was closed.");
        return self->saveExport(std::move(content), std::move(format));
    };
    launch(QStringLiteral("ScreenplayWorkspace"),
           ScreenplayExportDialog::show(this, documentId_, std::make_shared<EndpointScreenplayExporter>(container_),
                                        *document_, onSave));
}

// ---- the tab ----------------------------------------------------------------------------------------------

namespace {

// The tab's handle for the workspace; it also tells live reload when the fresh copy of the
// document is this tab's own save, however late the server's notice of it came, so the script
// keeps its caret and undo.
class ScreenplayEditorHandle : public TabEditorHandle, public LiveReloadAware {
public:
    // The handle is shared and may outlive the widget. It holds a guarded pointer and answers
    // false, or has nothing to flush, once the workspace is gone.
    explicit ScreenplayEditorHandle(ScreenplayWorkspace* workspace) : workspace_(workspace) {}
    bool hasUnsavedChanges() const override { return workspace_ && workspace_->hasUnsavedChanges(); }
    bool showsFreshData(const std::string& entityType, const UuidValue& entityId) const override {
        // The type is checked along with the id, so a notice about another kind of record is never
        // taken for this tab's save.
        return workspace_ && entityType == "screenplayDocument" && entityId == workspace_->documentId() &&
               workspace_->showsOwnCopy();
    }
    QCoro::Task<void> flush() override {
        QPointer<ScreenplayWorkspace> w = workspace_;
        if (!w) co_return;
        auto task = w->flush();
        co_await std::move(task);
    }

private:
    QPointer<ScreenplayWorkspace> workspace_;
};

}  // namespace

TabContent makeScreenplayDocumentTabContent(ProviderContainer& container, UuidValue documentId) {
    // The workspace has no parent yet when it is returned, and the handle refers to it without
    // keeping it alive.
    auto* workspace = new ScreenplayWorkspace(container, documentId);
    return TabContent{workspace, std::make_shared<ScreenplayEditorHandle>(workspace)};
}

}  // namespace tessarine_studio
