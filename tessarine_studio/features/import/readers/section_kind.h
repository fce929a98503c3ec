#pragma once

// What each imported section becomes: chapter, scene or nothing.

#include <QString>

namespace tessarine_studio {

// What an imported manuscript section becomes. The readers give chapter or scene; the author may
// set ignore in the import dialogs.
enum class SectionKind { chapter, scene, ignore };

inline QString sectionKindName(SectionKind kind) {
    switch (kind) {
        case SectionKind::chapter:
            return QStringLiteral("chapter");
        case SectionKind::scene:
            return QStringLiteral("scene");
        case SectionKind::ignore:
            return QStringLiteral("ignore");
    }
    return {};
}

}  // namespace tessarine_studio
