#pragma once

// A record kind (a mind map, a scene, a world node …) as the feature that owns it registers it:
// everything the workspace, the project tree, live updates and the offline queue need of the
// kind, so that none of them names one. A new kind is its feature folder and one registration.

#include "core/local/operation_dispatch.h"
#include "core/registry/kind_links.h"
#include "core/registry/kind_events.h"
#include "core/registry/kind_live.h"
#include "core/registry/kind_tree.h"
#include "core/registry/tab_content.h"

#include <QColor>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

class QWidget;

namespace tessarine_studio {

// How the top bar's search shows a kind's hits; the server's search names them by the kind's
// stored name. A kind without a heading has its hits left out.
struct KindSearch {
    QString heading;  // "World Building"
    QString icon;     // the shell's icon name of each hit: "globe", "tree", "flask" …
    int place = 0;    // groups are shown by place, then as the kinds were added
    // Run once the hit's section was asked for (opening the record there); empty when the
    // section is all a hit needs.
    std::function<void(ProviderContainer&, const tessarine_client::UuidValue& id)> chosen;
};

struct KindSpec {
    // What tab ids ("mindMap:<id>"), stored layouts and live updates call the kind. Stored in
    // files, so it never changes once shipped.
    QString storedName;
    QString label;  // "Mind map": what a tab of the kind shows while it has no content
    QString icon;   // Material icon name of its tabs
    QColor colour;
    // The icon of one of the kind's types ("character" for a world node); empty for a type the
    // kind does not have. A tab stored with a type its kind does not know is not read.
    std::function<QString(QStringView type)> typeIcon;
    // What links to its records on boards and mind maps show, and what the link picker offers.
    KindLinks links;

    // The content of the kind's workspace tab; empty for a kind that opens none.
    TabContentBuilder tab;
    // What the context bar beside the tabs shows while one of the kind's tabs is active: a
    // Material icon and a line. Empty for the bar's general line.
    QString contextIcon;
    QString contextText;

    // What the project tree lists of the kind and offers on its rows.
    KindTree tree;

    // Its hits in the top bar's search.
    KindSearch search;
    // Opens (or shows) the tab of one of its records when another screen asks the workspace for
    // it by id; empty for a kind whose records are not opened that way.
    std::function<void(ProviderContainer&, const QString& id)> open;
    // The dialog that makes a new record of the kind in a project (the command palette's
    // "New …"); empty for a kind made only where it is shown.
    std::function<QCoro::Task<void>(QWidget* context, ProviderContainer&, tessarine_client::UuidValue projectId)>
        create;

    // How the kind's providers follow a change made elsewhere.
    KindLive live;

    // The kind's offline writes, by stored name; a queue on disk names them.
    std::vector<OperationType> operations;

    // The server's event components that name its records, and how events of them are drawn.
    std::vector<KindEvent> events;
    // What the command palette shows under a search hit of the kind ("Mind Map"); empty for a
    // kind whose hits the palette words itself.
    QString paletteCategory;
};

}  // namespace tessarine_studio
