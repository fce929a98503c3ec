/*
 * Presents notes to the studio as one kind of record. noteKind fills a single KindSpec whose
 * function members lead back here for link targets and to buildNoteTab for the tab.
 * makeOutlineNote goes through NoteActions, so a note made here takes the same online or offline
 * path as any other.
 */
#include "features/world/note_kind.h"

#include "features/world/note_editor.h"
#include "features/world/note_provider.h"

#include "core/state/provider_container.h"

#include "protocol/date_time.h"

namespace tessarine_studio {

namespace {

std::vector<KindLinkTarget> noteLinkTargets(ProviderContainer& container,
                                            const tessarine_client::UuidValue& projectId) {
    // Takes the list as it stands at this moment and waits for no fetch, so the pointer can be
    // null while nothing has loaded.
    return kindLinkTargets(
        QStringLiteral("note"),
        container.read(notesProvider(std::optional<tessarine_client::UuidValue>(projectId))).valueOrNull());
}

}  // namespace

QCoro::Task<KindLinkTarget> makeOutlineNote(ProviderContainer& container, tessarine_client::UuidValue projectId,
                                            QString title, std::string delta) {
    tessarine_client::Note note;
    note.projectId = projectId;
    note.name = title.toStdString();
    note.content = std::move(delta);
    note.createdAt = tessarine_client::DateTime::now().toUtc();
    const auto created = co_await NoteActions::createNote(container, note);
    // Id and name come from the answer, not from the note sent: offline the id is the temporary
    // one given by createNote.
    co_return KindLinkTarget{QStringLiteral("note"), QString::fromStdString(created.id.toString()),
                             QString::fromStdString(created.name), std::nullopt};
}

KindSpec noteKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("note");
    kind.label = QStringLiteral("Note");
    kind.icon = QStringLiteral("sticky_note_2_outlined");
    // Read as alpha, red, green, blue: FF is opaque, then 230, 209, 91.
    kind.colour = QColor::fromRgba(0xFFE6D15B);
    kind.links = {QStringLiteral("sticky_note_2"), QStringLiteral("sticky_note_2"), QStringLiteral("Planning"), 20,
                  noteLinkTargets};
    kind.paletteCategory = QStringLiteral("Note");
    kind.tab = buildNoteTab;
    return kind;
}

}  // namespace tessarine_studio
