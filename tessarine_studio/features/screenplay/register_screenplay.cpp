#include "features/screenplay/register_screenplay.h"

#include "features/screenplay/screenplay_kinds.h"
#include "features/screenplay/screenplay_actions.h"
#include "features/screenplay/screenplay_dialogs.h"
#include "features/screenplay/screenplay_project_start.h"
#include "features/screenplay/screenplay_provider.h"
#include "features/screenplay/screenplay_workspace.h"
#include "core/registry/screenplay_commands.h"
#include "core/registry/workspace_tree_hooks.h"

#include <QLabel>

#include <stdexcept>

#include "core/registry/registries.h"
#include "core/state/provider_container.h"

namespace tessarine_studio {

namespace {

using tessarine_client::UuidValue;
using TreeResult = std::optional<WorkspaceTreeResult>;
using TreeHookFn = std::function<QCoro::Task<TreeResult>(ProviderContainer&, WorkspaceTreeRequest)>;

std::optional<UuidValue> screenplayIdOf(const QString& text) {
    try {
        return UuidValue::parse(text.toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString screenplayLower(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

UuidValue requiredScreenplayId(const QString& text) {
    const auto id = screenplayIdOf(text);
    if (!id) throw std::runtime_error("It is no longer there.");
    return *id;
}

// The season or episode the tree acted on, from the project's seasons.
QCoro::Task<tessarine_client::ScreenplaySeason> treeSeasonOf(ProviderContainer& c, WorkspaceTreeRequest r) {
    auto read = c.read(screenplaySeasonsProvider(OptionalId(requiredScreenplayId(r.projectId))).future());
    for (const auto& season : co_await std::move(read))
        if (screenplayLower(season.id) == r.id) co_return season;
    throw std::runtime_error("It is no longer there.");
}

QCoro::Task<tessarine_client::ScreenplayEpisode> treeEpisodeOf(ProviderContainer& c, WorkspaceTreeRequest r) {
    auto read = c.read(screenplaySeasonsProvider(OptionalId(requiredScreenplayId(r.projectId))).future());
    for (const auto& season : co_await std::move(read))
        for (const auto& episode :
             season.episodes.value_or(tessarine_client::RecordList<tessarine_client::ScreenplayEpisode>{}))
            if (screenplayLower(episode.id) == r.id) co_return episode;
    throw std::runtime_error("It is no longer there.");
}

// The project tree's dialogs and writes of screenplays, seasons and episodes.
void registerScreenplayTreeHooks(Registries& registries) {
    using H = WorkspaceTreeHooks;
    auto add = [&](WorkspaceTreeHook hook, TreeHookFn run) {
        registries.addCommand(hook, QStringLiteral("screenplay"), std::move(run));
    };
    add(H::newScreenplay, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto dialog = NewScreenplayDialog::show(r.context, c, requiredScreenplayId(r.projectId));
        const auto made = co_await std::move(dialog);
        if (!made) co_return std::nullopt;
        co_return WorkspaceTreeResult{screenplayLower(made->id), QString::fromStdString(made->title)};
    });
    add(H::newSeason, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto dialog = NewSeasonDialog::show(r.context, c, requiredScreenplayId(r.projectId), r.sortOrder);
        co_await std::move(dialog);
        co_return std::nullopt;
    });
    add(H::editSeason, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto find = treeSeasonOf(c, r);
        auto season = co_await std::move(find);
        auto dialog = EditSeasonDialog::show(r.context, c, requiredScreenplayId(r.projectId), std::move(season));
        co_await std::move(dialog);
        co_return std::nullopt;
    });
    add(H::moveSeason, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto task = ScreenplayActions::moveSeason(c, requiredScreenplayId(r.projectId), requiredScreenplayId(r.id),
                                                  r.sortOrder);
        co_await std::move(task);
        co_return std::nullopt;
    });
    add(H::deleteSeason, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto task = ScreenplayActions::deleteSeason(c, requiredScreenplayId(r.projectId), requiredScreenplayId(r.id));
        co_await std::move(task);
        co_return std::nullopt;
    });
    add(H::newEpisode, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto dialog = NewEpisodeDialog::show(r.context, c, requiredScreenplayId(r.projectId),
                                             requiredScreenplayId(r.id), r.sortOrder);
        const auto made = co_await std::move(dialog);
        if (!made) co_return std::nullopt;
        co_return WorkspaceTreeResult{screenplayLower(made->id), QString::fromStdString(made->title)};
    });
    add(H::editEpisode, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto find = treeEpisodeOf(c, r);
        auto episode = co_await std::move(find);
        auto dialog = EditEpisodeDialog::show(r.context, c, requiredScreenplayId(r.projectId), std::move(episode));
        co_await std::move(dialog);
        co_return std::nullopt;
    });
    add(H::moveEpisode, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto task = ScreenplayActions::moveEpisode(c, requiredScreenplayId(r.id), requiredScreenplayId(r.projectId),
                                                   r.sortOrder);
        co_await std::move(task);
        co_return std::nullopt;
    });
    add(H::deleteEpisode, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        auto task = ScreenplayActions::deleteEpisode(c, requiredScreenplayId(r.id), requiredScreenplayId(r.projectId));
        co_await std::move(task);
        co_return std::nullopt;
    });
}

}  // namespace

void registerScreenplay(Registries& registries) {
    registries.addKind(screenplayProjectKind(), QStringLiteral("screenplay"));
    registries.addKind(screenplayDocumentKind(), QStringLiteral("screenplay"));
    registries.addOperationTypes(QStringLiteral("screenplay"), screenplayOperationTypes());
    registerScreenplayTreeHooks(registries);
    registries.addCommand(commands::showNewScreenplay, QStringLiteral("screenplay"),
                          std::function<QCoro::Task<void>(QWidget*, ProviderContainer&, UuidValue)>(
                              [](QWidget* context, ProviderContainer& scope, UuidValue projectId) -> QCoro::Task<void> {
                                  auto dialog = NewScreenplayDialog::show(context, scope, projectId);
                                  co_await std::move(dialog);
                              }));
    const QString owner = QStringLiteral("screenplay");
    registries.addLive(QStringLiteral("screenplayDocument"), owner, screenplayDocumentLive());
    registries.addLive(QStringLiteral("screenplaySeason"), owner, screenplaySeasonLive());
    registries.addLive(QStringLiteral("screenplayEpisode"), owner, screenplayEpisodeLive());
    registries.addLive(QStringLiteral("screenplayBibleEntry"), owner, screenplayBibleEntryLive());
}

}  // namespace tessarine_studio
