/*
 * Sends tag changes for a scene through the client and then invalidates the providers whose data
 * they alter. The methods of SceneTagActions forward to free coroutines that take the container by
 * reference and the rest by value. The container must therefore outlive a running call, while the
 * ids and the name live in the coroutine's frame. Invalidation comes after the awaited calls, so a
 * call that throws passes its error on and drops no list.
 */
#include "features/writing_rail/scene_tag_actions.h"

#include "features/writing_rail/rail_providers.h"

#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"

#include "protocol/client.h"

namespace tessarine_studio {

namespace {

// Free coroutines: the facade is a small value that may be gone before the calls end.
QCoro::Task<void> addTag(ProviderContainer& c, tessarine_client::UuidValue sceneId, tessarine_client::UuidValue tagId) {
    const auto client = c.read(clientProvider);
    co_await client->sceneTags.linkTagToScene(sceneId, tagId);
    // Only this scene's list is dropped; a link does not change which tags the project has.
    c.invalidate(sceneTagsProvider(OptionalId(sceneId)));
    c.invalidate(initialLoadProvider);
}

QCoro::Task<void> createAndLink(ProviderContainer& c, tessarine_client::UuidValue projectId,
                                tessarine_client::UuidValue sceneId, QString name) {
    const auto client = c.read(clientProvider);
    tessarine_client::SceneTag tag;
    // The id is made here, before the call, and the creation time is in UTC.
    tag.id = tessarine_client::UuidValue::random();
    tag.projectId = projectId;
    tag.name = name.toStdString();
    tag.createdAt = tessarine_client::DateTime::now().toUtc();
    const tessarine_client::SceneTag stored = co_await client->sceneTags.createTag(tag);
    // Links by the id in the server's answer, not by the one that was sent.
    co_await client->sceneTags.linkTagToScene(sceneId, stored.id);
    c.invalidate(sceneTagsProvider(OptionalId(sceneId)));
    // A new tag lengthens the project's list as well, so it is dropped along with the scene's.
    c.invalidate(projectTagsProvider(OptionalId(projectId)));
    c.invalidate(initialLoadProvider);
}

// Removes the link alone; the tag stays in the project, whose tag list is left as it is.
QCoro::Task<void> removeTag(ProviderContainer& c, tessarine_client::UuidValue sceneId,
                            tessarine_client::UuidValue tagId) {
    const auto client = c.read(clientProvider);
    co_await client->sceneTags.unlinkTagFromScene(sceneId, tagId);
    c.invalidate(sceneTagsProvider(OptionalId(sceneId)));
    c.invalidate(initialLoadProvider);
}

}  // namespace

QCoro::Task<void> SceneTagActions::addTagToScene(tessarine_client::UuidValue sceneId,
                                                 tessarine_client::UuidValue tagId) {
    return addTag(container_, sceneId, tagId);
}

QCoro::Task<void> SceneTagActions::createAndLinkTag(tessarine_client::UuidValue projectId,
                                                    tessarine_client::UuidValue sceneId, QString name) {
    return createAndLink(container_, projectId, sceneId, std::move(name));
}

QCoro::Task<void> SceneTagActions::removeTagFromScene(tessarine_client::UuidValue sceneId,
                                                      tessarine_client::UuidValue tagId) {
    return removeTag(container_, sceneId, tagId);
}

}  // namespace tessarine_studio
