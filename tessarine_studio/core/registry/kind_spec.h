#pragma once

// A record kind (a mind map, a scene, a world node …) as the feature that owns it registers it:
// everything the workspace, the project tree, live updates and the offline queue need of the
// kind, so that none of them names one. A new kind is its feature folder and one registration.

#include "core/local/operation_dispatch.h"
#include "core/registry/kind_live.h"
#include "core/registry/kind_tree.h"
#include "core/registry/tab_content.h"

#include <QColor>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

namespace tessarine_studio {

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

    // The content of the kind's workspace tab; empty for a kind that opens none.
    TabContentBuilder tab;

    // What the project tree lists of the kind and offers on its rows.
    KindTree tree;

    // How the kind's providers follow a change made elsewhere.
    KindLive live;

    // The kind's offline writes, by stored name; a queue on disk names them.
    std::vector<OperationType> operations;
};

}  // namespace tessarine_studio
