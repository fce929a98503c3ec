#include "features/world/note_kind.h"

#include "features/world/note_editor.h"

namespace tessarine_studio {

KindSpec noteKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("note");
    kind.label = QStringLiteral("Note");
    kind.icon = QStringLiteral("sticky_note_2_outlined");
    kind.colour = QColor::fromRgba(0xFFE6D15B);
    kind.paletteCategory = QStringLiteral("Note");
    kind.tab = buildNoteTab;
    return kind;
}

}  // namespace tessarine_studio
