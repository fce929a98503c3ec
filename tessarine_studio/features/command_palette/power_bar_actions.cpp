/*
 * Carries out a palette command or opens a search hit as a coroutine over the main screen.
 * runCommand picks a branch per command: it shows a dialog, creates a record in the current
 * project, calls a registered command or requests a section. openHit first makes the hit's project
 * current, waits for the workspace to catch up and then opens the tab. State lives in the
 * container's providers, so code after an await may find another project or a destroyed widget;
 * widgets needed after one are therefore held in a QPointer.
 */
#include "features/command_palette/power_bar_actions.h"

#include "core/navigation/tessarine_section.h"
#include "core/providers/author_actions.h"
#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/registry/workspace_commands.h"
#include "core/state/guarded.h"
#include "core/state/signal_wait.h"
#include "features/boards/board_dialogs.h"
#include "features/export/project_export_dialog.h"
#include "features/export/prose_export_dialog.h"
#include "features/mind_map/mind_map_dialogs.h"
#include "features/plot/plot_actions.h"
#include "features/plot/plot_name_dialogs.h"
#include "features/structure/dialogs/create_dialogs.h"
#include "features/tasks/task_dialogs.h"
#include "features/timeline/timeline_actions.h"
#include "features/timeline/timeline_dialogs.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/world/world_builder_provider.h"
#include "features/world/world_dialogs.h"
#include "ui/components/shell_message.h"
#include "ui/help/documentation_dialog.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/enum_codec.h"

#include <QPointer>

#include <chrono>

namespace tessarine_studio::command_palette {

namespace {

namespace tc = tessarine_client;
using Section = TessarineSection;

// The workspace restores another project's tabs after the switch; a hit's tab waits for that.
constexpr std::chrono::seconds kProjectSwitchWait{10};

// A task with an empty body, for runCommand to await when a branch merely requests a section and
// has no dialog to wait for.
QCoro::Task<void> nothing() { co_return; }

// Ids are lowered before they serve as tab targets or are compared with the controller's
// projectId, since QString comparison is case sensitive.
QString lowerId(const Id& id) { return QString::fromStdString(id.toString()).toLower(); }

// Does nothing for a null context, so a QPointer whose widget has gone can be passed. Returning
// void lets callers write co_return say(...) to report and stop in one statement.
void say(QWidget* context, const char* text) {
    if (context) showShellMessage(context, QString::fromUtf8(text));
}

void request(ProviderContainer& c, Section section) { c.read(requestedSectionProvider.notifier()).request(section); }

void requestSocial(ProviderContainer& c, SocialSubSection sub) {
    c.read(socialSubSectionProvider.notifier()).set(sub);
    request(c, Section::social);
}

QCoro::Task<void> createDraft(QWidget* context, ProviderContainer& c) {
    // The current project and the active tab together decide which book gets the draft; if they
    // lead to none, the author gets a message and no dialog opens.
    const auto bookId = resolveBookId(currentProject(c), activeTab(c));
    if (!bookId) co_return say(context, kCreateBookFirst);
    auto showing = structure::NewDraftDialog::show(context, c, Id::parse(bookId->toStdString()));
    co_await std::move(showing);
}

// Parts and chapters both go into a draft, so one lookup serves both and the flag merely chooses
// the dialog.
QCoro::Task<void> createChapter(QWidget* context, ProviderContainer& c, bool part) {
    const auto draftId = resolveDraftId(currentProject(c), activeTab(c));
    if (!draftId) co_return say(context, kCreateBookWithDraftFirst);
    const Id id = Id::parse(draftId->toStdString());
    auto showing = part ? structure::NewPartDialog::show(context, c, id) : structure::NewChapterDialog::show(context, c, id);
    co_await std::move(showing);
}

QCoro::Task<void> createScene(QWidget* context, ProviderContainer& c) {
    const auto chapterId = resolveChapterId(currentProject(c), activeTab(c));
    if (!chapterId) co_return say(context, kCreateChapterFirst);
    auto showing = structure::NewSceneDialog::show(context, c, Id::parse(chapterId->toStdString()));
    co_await std::move(showing);
}

// The project is read before the dialog opens, so the node goes to the project that was current
// then, even if another becomes current meanwhile. The preset is handed to the dialog, but the
// type stored is the one it returns.
QCoro::Task<void> createWorldNode(QWidget* context, ProviderContainer& c, tc::WorldNodeType preset) {
    QPointer<QWidget> guard(context);
    const auto project = currentProject(c);
    if (!project) co_return say(context, kCreateProjectFirst);
    auto asking = NewWorldNodeDialog::show(context, preset);
    const auto choice = co_await std::move(asking);
    if (!choice) co_return;
    std::exception_ptr failure;
    try {
        tc::WorldNode node;
        node.createdAt = tc::DateTime::now();
        node.name = choice->name.toStdString();
        node.projectId = project->id;
        node.sortOrder = 0;
        node.type = choice->type;
        auto creating = WorldBuilderActions::createNode(c, node);
        // The tab is opened from the record createNode returns, because the local node was never
        // given an id here.
        const tc::WorldNode stored = co_await std::move(creating);
        request(c, Section::workspace);
        if (stored.type != tc::WorldNodeType::folder) {
            const auto* open = registries(c).command(commands::openTypedWorkspaceTab);
            if (!open) throw std::runtime_error("The workspace is not available.");
            (*open)(c, QStringLiteral("worldNode"), lowerId(stored.id), QString::fromStdString(stored.name),
                    QString::fromUtf8(tc::enumToJson(stored.type).data()));
        }
    } catch (...) {
        // The exception outlives its handler in this pointer, and the message is shown only if the
        // context survived the awaits.
        failure = std::current_exception();
    }
    if (failure && guard) showShellMessage(guard, QStringLiteral("Error creating node: ") + errorText(failure));
}

// The dialogs of timelines and plots write nothing: the record is made here, in the current
// project. Without one the dialog still opens, and saying so replaces the creation.
QCoro::Task<void> createTimeline(QWidget* context, ProviderContainer& c) {
    QPointer<QWidget> guard(context);
    auto asking = NewTimelineDialog::show(context);
    const auto result = co_await std::move(asking);
    if (!result) co_return;
    // Read after the dialog closes, unlike in createWorldNode: the timeline belongs to whichever
    // project is current when the author confirms.
    const auto project = currentProject(c);
    if (!project) co_return say(guard, kCreateProjectFirst);
    tc::Timeline t;
    t.name = result->name.toStdString();
    t.coordinateMode = result->coordinateMode;
    t.createdAt = tc::DateTime::now();
    t.delineationsCount = 0;
    t.projectId = project->id;
    t.startTimestamp = result->startTimestamp;
    t.endTimestamp = result->endTimestamp;
    t.startValue = result->startValue;
    t.endValue = result->endValue;
    if (result->valuePrefix) t.valuePrefix = result->valuePrefix->toStdString();
    if (result->valueSuffix) t.valueSuffix = result->valueSuffix->toStdString();
    std::exception_ptr failure;
    try {
        auto adding = TimelineActions::addTimeline(c, project->id, t);
        co_await std::move(adding);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && guard) showShellMessage(guard, QStringLiteral("Error creating timeline: ") + errorText(failure));
}

// Follows createTimeline's order: dialog, cancel check, project, then creation with failures
// caught. The static toRequest joins the project id and the dialog's answer into the request.
QCoro::Task<void> createPlot(QWidget* context, ProviderContainer& c) {
    QPointer<QWidget> guard(context);
    auto asking = NewPlotDialog::show(context);
    const auto result = co_await std::move(asking);
    if (!result) co_return;
    const auto project = currentProject(c);
    if (!project) co_return say(guard, kCreateProjectFirst);
    std::exception_ptr failure;
    try {
        auto creating = PlotActions::createPlot(c, NewPlotDialog::toRequest(project->id, *result));
        co_await std::move(creating);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && guard) showShellMessage(guard, QStringLiteral("Error creating plot: ") + errorText(failure));
}

// The "New …" dialog a kind registers for the current project.
QCoro::Task<void> withKindsDialog(QWidget* context, ProviderContainer& c, QString kindName) {
    const auto project = currentProject(c);
    if (!project) co_return say(context, kCreateProjectFirst);
    // An unregistered kind and a kind without a create function end the same way, matching the
    // test in canRun.
    const KindSpec* kind = registries(c).kind(kindName);
    if (!kind || !kind->create) co_return showShellMessage(context, QString::fromUtf8(kNotAvailableYet));
    auto running = kind->create(context, c, project->id);
    co_await std::move(running);
}

// The registered command is called and not awaited, so this coroutine finishes as soon as that
// call returns.
QCoro::Task<void> openImport(QWidget* context, ProviderContainer& c, commands::ImportSource source) {
    const auto* run = registries(c).command(commands::showImportDialog);
    if (!run) co_return showShellMessage(context, QString::fromUtf8(kNotAvailableYet));
    (*run)(context, c, source);
}

QCoro::Task<void> openHelp(QWidget* context, ProviderContainer& c) {
    const bool ai = c.read(aiEnabledProvider);
    // The callback below keeps a reference to the registries, so they have to outlive the dialog
    // that calls it.
    const Registries& known = registries(c);
    auto showing =
        showDocumentation(context, ai, [&known](TessarineSection section) { return known.isPlaceholder(section); });
    co_await std::move(showing);
}

// The project of a hit among the author's own and the team's. A project the lists do not hold
// yet (made elsewhere since they loaded) is looked for again once they have been read afresh.
QCoro::Task<std::optional<Project>> knownProject(ProviderContainer& c, Id projectId) {
    // The first pass uses the lists as the providers hold them; the second drops both and reads
    // them again. A project in the team list is thus found without a reload, while an unknown id
    // costs one before the answer is empty.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) {
            c.invalidate(projectListProvider);
            c.invalidate(teamSharedProjectsProvider);
        }
        for (const auto* provider : {&projectListProvider, &teamSharedProjectsProvider}) {
            std::vector<Project> list;
            try {
                auto reading = c.read(provider->future());
                list = co_await std::move(reading);
            } catch (...) {
                continue;  // a list that cannot load holds nothing to switch to
            }
            for (const Project& p : list)
                if (p.id == projectId) co_return p;
        }
    }
    co_return std::nullopt;
}

// A book someone shared with the author, as the shared book view opens it.
QCoro::Task<bool> openSharedBook(ProviderContainer& c, Id bookId) {
    const tc::AuthorProfile* author = currentAuthor();
    if (!author) co_return false;
    // The id is copied before the request is awaited, so the profile pointer is not needed after
    // the suspension.
    const Id authorId = author->id;
    auto client = c.read(clientProvider);
    auto asking = client->collaborator.getSharedWithMe(authorId);
    const auto shared = co_await std::move(asking);
    for (const tc::BookCollaborator& entry : shared) {
        // An invitation not yet accepted does not count, even for the right book.
        if (entry.bookId != bookId || !entry.acceptedAt) continue;
        // The collaboration is set before the workspace is requested, so it is in place by then.
        // True tells openHit to stop, false to go on with an ordinary tab.
        c.read(activeSharedCollaborationProvider.notifier()).set(entry);
        request(c, Section::workspace);
        co_return true;
    }
    co_return false;
}

// Waits until the workspace shows the project, so that its restored tabs do not replace the
// tab opened next.
QCoro::Task<void> workspaceShows(ProviderContainer& c, Id projectId) {
    // An exception thrown by this await passes on to openHit, which reports it as a failed project
    // switch.
    auto loading = c.read(initialLoadProvider.future());
    co_await std::move(loading);
    const auto controller = c.read(workspaceControllerProvider);
    const QString id = lowerId(projectId);
    QPointer<WorkspaceController> watched(controller.get());
    // The id is compared before each wait, so no time is lost when the project already shows. A
    // layout change need not mean that the wanted project has arrived, hence the loop. The ten
    // seconds start anew after each signal, so they limit one wait and not the whole. When a wait
    // runs out, the function returns normally and the caller goes on.
    while (watched && watched->projectId() != id) {
        auto changed = SignalOrTimeout(watched.data(), &WorkspaceController::layoutChanged, kProjectSwitchWait);
        if (!co_await changed) co_return;
    }
}

}  // namespace

std::optional<Project> currentProject(ProviderContainer& container) {
    const auto value = container.read(initialLoadProvider);
    // Either level can be empty: the pointer is null when the provider has no value, and what it
    // points to is empty when the load ended without a project. The double dereference is valid
    // because both were tested.
    if (const auto* project = value.valueOrNull(); project && *project) return **project;
    return std::nullopt;
}

std::optional<ActiveTab> activeTab(ProviderContainer& container) {
    const auto tab = container.read(workspaceControllerProvider)->activeTab();
    if (!tab) return std::nullopt;
    return ActiveTab{tab->kind(), tab->targetId()};
}

// Tests whether the feature is registered, not whether the command can succeed now. New Draft
// without a book still counts as runnable and tells the author what to create first when it runs.
bool canRun(CommandId command, ProviderContainer& container) {
    const Registries& known = registries(container);
    switch (command) {
        case CommandId::newPictureBook:
        case CommandId::newComicBook:
        case CommandId::newScreenplay: {
            const KindSpec* kind = known.kind(createdKind(command));
            return kind && kind->create;
        }
        case CommandId::importMarkdown:
        case CommandId::importDocx:
        case CommandId::importScrivener: return known.has(commands::showImportDialog);
        default: return true;
    }
}

QCoro::Task<void> runCommand(CommandId command, QWidget* context, ProviderContainer& c) {
    using C = CommandId;
    using export_screens::DocxExportDialog;
    using export_screens::EpubExportDialog;
    using export_screens::PdfExportDialog;
    using export_screens::ProjectExportDialog;
    // Each dialog is started in a statement of its own before it is awaited: a by-value argument
    // made inside a co_await would be destroyed twice.
    QCoro::Task<void> running = nothing();
    // Branches either await their dialog and return, or put a task into running, which is awaited
    // once after the switch. Section requests leave the empty task in place.
    switch (command) {
        case C::newProject: {
            auto showing = structure::NewProjectDialog::show(context, c);
            co_await std::move(showing);
            co_return;
        }
        case C::newTask:
        case C::newBook:
        case C::newMindMap:
        case C::newResearchBoard:
        case C::newNote: {
            // These five commands share the demand for a current project. NewTaskDialog is not
            // handed it, so for tasks the check is purely a precondition.
            const auto project = currentProject(c);
            if (!project) co_return say(context, kCreateProjectFirst);
            if (command == C::newTask) {
                auto showing = NewTaskDialog::show(context, c);
                co_await std::move(showing);
            } else if (command == C::newBook) {
                auto showing = structure::NewBookDialog::show(context, c, *project);
                co_await std::move(showing);
            } else if (command == C::newMindMap) {
                auto showing = showNewMindMapDialog(context, c, project->id);
                co_await std::move(showing);
            } else if (command == C::newResearchBoard) {
                auto showing = showNewResearchBoardDialog(context, c, project->id);
                co_await std::move(showing);
            } else {
                auto showing = NewNoteDialog::show(context, c, project->id);
                co_await std::move(showing);
            }
            co_return;
        }
        case C::newPictureBook:
        case C::newComicBook:
        case C::newScreenplay: running = withKindsDialog(context, c, createdKind(command)); break;
        case C::newDraft: running = createDraft(context, c); break;
        case C::newChapter: running = createChapter(context, c, false); break;
        case C::newPart: running = createChapter(context, c, true); break;
        case C::newScene: running = createScene(context, c); break;
        case C::newTimeline: running = createTimeline(context, c); break;
        case C::newPlot: running = createPlot(context, c); break;
        case C::newWorldBuilderNode: running = createWorldNode(context, c, tc::WorldNodeType::character); break;
        case C::newCharacter:
        case C::newLocation:
        case C::newSpecies:
        case C::newCulture:
        case C::newReligion:
        case C::newGovernment: {
            // The six commands must stay consecutive in CommandId and in the order of
            // worldNodeCommandTypes. A command three places after newCharacter takes index 3,
            // culture, which enumFromJson turns into the type preset in the dialog.
            const QString& type = worldNodeCommandTypes()[std::size_t(command) - std::size_t(C::newCharacter)];
            running = createWorldNode(context, c, tc::enumFromJson<tc::WorldNodeType>(type.toStdString()));
            break;
        }
        case C::importMarkdown: running = openImport(context, c, commands::ImportSource::markdown); break;
        case C::importDocx: running = openImport(context, c, commands::ImportSource::docx); break;
        case C::importScrivener: running = openImport(context, c, commands::ImportSource::scrivener); break;
        case C::exportEpub: running = EpubExportDialog::show(context, c); break;
        case C::exportPdf: running = PdfExportDialog::show(context, c); break;
        case C::exportDocx: running = DocxExportDialog::show(context, c); break;
        case C::exportProject: running = ProjectExportDialog::show(context, c, currentProject(c)); break;
        case C::goToDashboard: request(c, Section::dashboard); break;
        case C::goToProjects: request(c, Section::projects); break;
        case C::goToWorkspace: request(c, Section::workspace); break;
        case C::goToTasks: request(c, Section::tasks); break;
        case C::goToCollaboration: request(c, Section::collaboration); break;
        case C::goToSocial: request(c, Section::social); break;
        case C::goToAuthors: requestSocial(c, SocialSubSection::authors); break;
        case C::goToDiscussions: requestSocial(c, SocialSubSection::discussions); break;
        case C::goToMyBlog: requestSocial(c, SocialSubSection::myBlog); break;
        case C::goToActivityLog: request(c, Section::activityLog); break;
        case C::goToQuests: request(c, Section::quests); break;
        case C::goToModeratorQueue: requestSocial(c, SocialSubSection::moderation); break;
        case C::goToSettings: request(c, Section::settings); break;
        case C::goToTools: request(c, Section::tools); break;
        case C::goToImportExport: request(c, Section::importExport); break;
        case C::openHelp: running = openHelp(context, c); break;
    }
    co_await std::move(running);
}

// The hit is taken by value because it is read again after several awaits, when a caller's object
// could be gone. The container is held by reference and must outlive the run.
QCoro::Task<void> openHit(tc::SearchResult hit, QWidget* context, ProviderContainer& c) {
    QPointer<QWidget> guard(context);
    const QString type = QString::fromStdString(hit.resultType);
    const auto kind = tabKindForType(registries(c), type);
    // Without a tab kind there is nothing to open in the workspace; a project hit leads to its
    // section and the rest end here.
    if (!kind) {
        if (type == QLatin1String("project")) request(c, Section::projects);
        co_return;
    }
    const auto current = currentProject(c);
    // A hit without a project id, or one from the current project, skips the switch and goes
    // straight to its tab.
    if (hit.projectId && (!current || current->id != *hit.projectId)) {
        auto finding = knownProject(c, *hit.projectId);
        const auto project = co_await std::move(finding);
        if (project) {
            std::exception_ptr failure;
            try {
                auto switching = AuthorActions::setActiveProject(c, *project);
                co_await std::move(switching);
                auto waiting = workspaceShows(c, project->id);
                co_await std::move(waiting);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                if (guard)
                    showShellMessage(guard, QStringLiteral("Failed to update active project: ") + errorText(failure));
                // Stops here so that the tab is not opened while the switch to its project has
                // failed.
                co_return;
            }
        } else if (type == QLatin1String("book")) {
            // The project was found in neither list, but the book may be one shared with the
            // author. When no accepted share matches, the code goes on to the ordinary tab below.
            auto opening = openSharedBook(c, hit.id);
            if (co_await std::move(opening)) co_return;
        }
    }
    // The section is requested even if no tab command is registered, in which case no tab follows.
    request(c, Section::workspace);
    if (const auto* open = registries(c).command(commands::openWorkspaceTab))
        (*open)(c, *kind, lowerId(hit.id), QString::fromStdString(hit.title));
}

}  // namespace tessarine_studio::command_palette
