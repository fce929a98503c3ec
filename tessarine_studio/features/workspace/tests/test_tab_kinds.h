#pragma once

// Record kinds for the workspace's tests, made up so that the workspace is seen hosting kinds it
// knows nothing of: a name, a label and an icon each, registered as a feature would; the
// bestiary knows a few types. Book, chapter and scene are the structure's, which the workspace
// builds on.

#include "core/registry/registries.h"

#include <memory>

namespace workspace_testing {

inline std::shared_ptr<const tessarine_studio::Registries> testTabKinds() {
    using tessarine_studio::KindSpec;
    static const char* const kinds[][3] = {
        {"book", "Book", "menu_book_rounded"},
        {"scene", "Scene", "description_outlined"},
        {"chapter", "Chapter", "menu_book_outlined"},
        {"bestiary", "Bestiary", "pets"},
        {"sketch", "Sketch", "brush"},
        {"ledger", "Ledger", "receipt_long"},
        {"memo", "Memo", "sticky_note_2_outlined"},
        {"seaChart", "Sea chart", "map_outlined"},
        {"chartGrid", "Chart grid", "grid_on_rounded"},
        {"pinBoard", "Pin board", "dashboard_outlined"},
        {"blogPost", "Blog post", "rss_feed_outlined"},
    };
    auto registries = std::make_shared<tessarine_studio::Registries>();
    for (const auto& k : kinds) {
        KindSpec kind;
        kind.storedName = QString::fromLatin1(k[0]);
        kind.label = QString::fromLatin1(k[1]);
        kind.icon = QString::fromLatin1(k[2]);
        if (kind.storedName == QStringLiteral("bestiary"))
            kind.typeIcon = [](QStringView type) {
                if (type == u"griffin") return QStringLiteral("flight");
                if (type == u"kraken") return QStringLiteral("waves");
                if (type == u"wyrm") return QStringLiteral("whatshot");
                return QString();
            };
        registries->addKind(std::move(kind), QStringLiteral("test"));
    }
    return registries;
}

}  // namespace workspace_testing
