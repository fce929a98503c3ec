#pragma once

// Writes of scene tags. They go to the server only: there is no offline path, so a call fails
// at once while the server cannot be reached, with nothing stored or queued. After each write
// the tag lists and the current project load again.

#include "protocol/uuid_value.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace tessarine_studio {

class ProviderContainer;

class SceneTagActions {
public:
    explicit SceneTagActions(ProviderContainer& container) : container_(container) {}

    QCoro::Task<void> addTagToScene(tessarine_client::UuidValue sceneId, tessarine_client::UuidValue tagId);
    // Creates a tag of that name exactly as typed and links it to the scene.
    QCoro::Task<void> createAndLinkTag(tessarine_client::UuidValue projectId, tessarine_client::UuidValue sceneId,
                                       QString name);
    QCoro::Task<void> removeTagFromScene(tessarine_client::UuidValue sceneId, tessarine_client::UuidValue tagId);

private:
    ProviderContainer& container_;
};

}  // namespace tessarine_studio
