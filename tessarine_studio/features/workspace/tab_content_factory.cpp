#include "features/workspace/tab_content_factory.h"

#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "features/plot/world_node_lookup.h"
#include "features/workspace/workspace_controller.h"
#include "core/registry/writing_rail_commands.h"
#include "ui/theme/tessarine_colors.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

QString workspaceTabKindLabel(WorkspaceTabKind kind) {
    switch (kind) {
        case WorkspaceTabKind::book:
            return QStringLiteral("Book");
        case WorkspaceTabKind::pictureBook:
            return QStringLiteral("Picture book");
        case WorkspaceTabKind::comicBook:
            return QStringLiteral("Comic book");
        case WorkspaceTabKind::screenplayProject:
            return QStringLiteral("Screenplay project");
        case WorkspaceTabKind::screenplayDocument:
            return QStringLiteral("Screenplay");
        case WorkspaceTabKind::scene:
            return QStringLiteral("Scene");
        case WorkspaceTabKind::chapter:
            return QStringLiteral("Chapter");
        case WorkspaceTabKind::worldNode:
            return QStringLiteral("World node");
        case WorkspaceTabKind::mindMap:
            return QStringLiteral("Mind map");
        case WorkspaceTabKind::timeline:
            return QStringLiteral("Timeline");
        case WorkspaceTabKind::researchBoard:
            return QStringLiteral("Research board");
        case WorkspaceTabKind::plot:
            return QStringLiteral("Plot");
        case WorkspaceTabKind::note:
            return QStringLiteral("Note");
        case WorkspaceTabKind::corkboard:
            return QStringLiteral("Corkboard");
        case WorkspaceTabKind::plotGrid:
            return QStringLiteral("Plot grid");
        case WorkspaceTabKind::blogPost:
            return QStringLiteral("Blog post");
    }
    return {};
}

void openWorldNodeTab(ProviderContainer& container, WorkspaceController& controller, const QString& worldNodeId) {
    const QString id = worldNodeId.toLower();
    QString title = QStringLiteral("World Node");
    // Read as they stand now: opening a tab never waits for a list to load.
    const auto project = container.read(initialLoadProvider);
    if (const auto* loaded = project.valueOrNull(); loaded && *loaded) {
        const auto nodes = container.read(worldNodesProvider((*loaded)->id));
        if (const auto* list = nodes.valueOrNull())
            for (const tessarine_client::WorldNode& node : *list)
                if (QString::fromStdString(node.id.toString()).toLower() == id) {
                    title = QString::fromStdString(node.name);
                    break;
                }
    }
    controller.openTab(WorkspaceTab(WorkspaceTabKind::worldNode, id, title));
}

QWidget* makeTabMessage(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("workspaceTabMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QColor ink = TessarineColors::softInk;
    ink.setAlphaF(0.6f);
    label->setStyleSheet(
        QStringLiteral("QLabel { background: #F7F7FC; color: %1; font-size: 14pt; }").arg(ink.name(QColor::HexArgb)));
    return label;
}

TabContent buildWorkspaceTabContent(ProviderContainer& container, const Registries& registries,
                                    const WorkspaceTab& tab) {
    TabContent content;
    if (const TabContentBuilder* build = registries.tabKind(workspaceTabKindName(tab.kind()))) {
        content = (*build)(container,
                           TabContentRequest{tab.id(), workspaceTabKindName(tab.kind()), tab.targetId(), tab.title()});
    }
    // A scene or chapter editor gets the writing rail beside it, once that feature is there.
    if (content.widget && content.editor &&
        (tab.kind() == WorkspaceTabKind::scene || tab.kind() == WorkspaceTabKind::chapter))
        if (const auto* rail = registries.command(commands::besideManuscriptEditor))
            content.widget = (*rail)(
                container, TabContentRequest{tab.id(), workspaceTabKindName(tab.kind()), tab.targetId(), tab.title()},
                content.widget);
    if (!content.widget) content.widget = makeTabMessage(workspaceTabKindLabel(tab.kind()));
    content.widget = new TabContentBoundary(content.widget);
    return content;
}

TabContentBoundary::TabContentBoundary(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    setObjectName(QStringLiteral("tabContentBoundary"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
}

QWidget* TabContentBoundary::overlayFor(QWidget* inside) {
    for (QWidget* w = inside; w; w = w->parentWidget())
        if (auto* boundary = dynamic_cast<TabContentBoundary*>(w)) return boundary;
    return nullptr;
}

void TabContentBoundary::showOverlay(QWidget* popup, QPoint at) {
    popup->setParent(this);
    popup->adjustSize();
    // Kept inside the tab: a pop-up near the edge moves in rather than spilling out.
    const QSize size = popup->size();
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - size.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - size.height())));
    popup->move(at);
    popup->show();
    popup->raise();
}

}  // namespace tessarine_studio
