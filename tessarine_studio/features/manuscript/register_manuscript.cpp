#include "features/manuscript/register_manuscript.h"

#include "features/manuscript/manuscript_kinds.h"
#include "features/manuscript/review/review_actions.h"

#include "core/registry/registries.h"
#include "core/state/provider_container.h"

namespace tessarine_studio {

void registerManuscript(Registries& registries) {
    registries.addKind(sceneKind(), QStringLiteral("manuscript"));
    registries.addKind(chapterKind(), QStringLiteral("manuscript"));
    registries.addKind(bookKind(), QStringLiteral("manuscript"));
    // An invitation answered, a role changed or a collaborator gone elsewhere: the sharing lists
    // are read again (the update names the collaborator, not its book).
    KindLive collaborators;
    collaborators.label = QStringLiteral("Collaborator");
    collaborators.invalidate = [](ProviderContainer& c, const tessarine_client::UuidValue&) {
        c.invalidate(collaboratorsProvider);
        c.invalidate(mySharedBooksProvider);
        c.invalidate(sharedWithMeProvider);
    };
    registries.addLive(QStringLiteral("bookCollaborator"), QStringLiteral("manuscript"), std::move(collaborators));
}

}  // namespace tessarine_studio
