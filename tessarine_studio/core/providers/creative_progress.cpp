/*
 * Reads the creative progress of one document and changes its targets. Snapshots are kept per
 * target, meaning document type and id, so each document loads and reloads on its own. An update
 * goes to the server first and then invalidates that document's snapshot along with the project
 * list and word counts.
 */
#include "core/providers/creative_progress.h"

#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"
#include "core/session/auth_invalidation.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"

namespace tessarine_studio {

using tessarine_client::CreativeProgressSnapshot;

const FutureProviderFamily<CreativeProgressSnapshot, CreativeProgressTarget> creativeProgressProvider{
    "creativeProgressProvider",
    [](Ref ref, CreativeProgressTarget target) -> QCoro::Task<CreativeProgressSnapshot> {
        const auto client = ref.read(clientProvider);
        co_return co_await client->creativeProgress.getCreativeProgress(target.documentType, target.documentId);
    },
    {kUserDataTag}};

QCoro::Task<CreativeProgressSnapshot> CreativeProgressActions::updateTargets(
    ProviderContainer& scope, CreativeProgressTarget target, tessarine_client::CreativeUnitKind unitKind,
    std::optional<std::int64_t> unitTarget, std::optional<std::int64_t> wordTarget) {
    const auto client = scope.read(clientProvider);
    // The client takes wordTarget before unitTarget, the reverse of this method's parameters. Both
    // have the same type, so a swap would compile unnoticed.
    auto call = client->creativeProgress.updateCreativeProgressTargets(target.documentType, target.documentId,
                                                                       wordTarget, unitTarget, unitKind);
    CreativeProgressSnapshot snapshot = co_await std::move(call);
    // Reached only on success; a server failure leaves through the await and invalidates nothing.
    scope.invalidate(creativeProgressProvider(target));
    scope.invalidate(projectFullListProvider);
    scope.invalidate(projectWordCountProvider);
    co_return snapshot;
}

}  // namespace tessarine_studio
