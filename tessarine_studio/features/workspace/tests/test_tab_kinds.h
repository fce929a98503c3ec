#pragma once

// The record kinds workspace tests open tabs of, registered as their features would, without
// the features: a name, a label and an icon each; world nodes know a few types.

#include "core/registry/registries.h"

#include <memory>

namespace workspace_testing {

inline std::shared_ptr<const tessarine_studio::Registries> testTabKinds() {
    using tessarine_studio::KindSpec;
    static const char* const kinds[][3] = {
        {"book", "Book", "menu_book_rounded"},
        {"pictureBook", "Picture book", "auto_stories_outlined"},
        {"comicBook", "Comic book", "view_quilt_outlined"},
        {"screenplayProject", "Screenplay project", "theaters_outlined"},
        {"screenplayDocument", "Screenplay", "theaters_outlined"},
        {"scene", "Scene", "description_outlined"},
        {"chapter", "Chapter", "menu_book_outlined"},
        {"worldNode", "World node", "public_rounded"},
        {"mindMap", "Mind map", "account_tree_outlined"},
        {"timeline", "Timeline", "history_edu_outlined"},
        {"researchBoard", "Research board", "dashboard_customize_outlined"},
        {"plot", "Plot", "timeline_outlined"},
        {"note", "Note", "sticky_note_2_outlined"},
        {"corkboard", "Corkboard", "dashboard_outlined"},
        {"plotGrid", "Plot grid", "grid_on_rounded"},
        {"blogPost", "Blog post", "rss_feed_outlined"},
    };
    auto registries = std::make_shared<tessarine_studio::Registries>();
    for (const auto& k : kinds) {
        KindSpec spec;
        spec.storedName = QString::fromLatin1(k[0]);
        spec.label = QString::fromLatin1(k[1]);
        spec.icon = QString::fromLatin1(k[2]);
        if (spec.storedName == QStringLiteral("worldNode"))
            spec.typeIcon = [](QStringView type) {
                if (type == u"character") return QStringLiteral("person");
                if (type == u"flora") return QStringLiteral("grass");
                if (type == u"magic") return QStringLiteral("auto_stories");
                return QString();
            };
        registries->addKind(std::move(spec), QStringLiteral("test"));
    }
    return registries;
}

}  // namespace workspace_testing
