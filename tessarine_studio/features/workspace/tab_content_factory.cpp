/*
 * Builds the widget shown in a workspace tab and gives pop-ups a place to appear inside it. The
 * registered kind supplies the content, a writing rail may wrap it, a message stands in when there
 * is none, and a TabContentBoundary encloses the result. That boundary is what overlayFor later
 * finds by walking up from a widget in the tab.
 */
#include "features/workspace/tab_content_factory.h"

#include "core/registry/registries.h"
#include "core/registry/writing_rail_commands.h"
#include "ui/theme/tessarine_colors.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

QWidget* makeTabMessage(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("workspaceTabMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QColor ink = TessarineColors::softInk;
    // An alpha of 0.6 becomes 99 in hex, and HexArgb writes it in front as #99RRGGBB, the order Qt
    // style sheets read.
    ink.setAlphaF(0.6f);
    label->setStyleSheet(
        QStringLiteral("QLabel { background: #F7F7FC; color: %1; font-size: 14pt; }").arg(ink.name(QColor::HexArgb)));
    return label;
}

TabContent buildWorkspaceTabContent(ProviderContainer& container, const Registries& registries,
                                    const WorkspaceTab& tab) {
    TabContent content;
    const KindSpec* kind = registries.kind(tab.kind());
    const TabContentRequest request{tab.id(), tab.kind(), tab.targetId(), tab.title()};
    if (kind && kind->tab) content = kind->tab(container, request);
    // A scene or chapter editor gets the writing rail beside it, once that feature is there.
    const bool manuscript = tab.kind() == QLatin1String("scene") || tab.kind() == QLatin1String("chapter");
    if (content.widget && content.editor && manuscript)
        if (const auto* rail = registries.command(commands::besideManuscriptEditor))
            content.widget = (*rail)(container, request, content.widget);
    // A kind nobody registered (a tab opened by a test) is named by its stored name.
    if (!content.widget) content.widget = makeTabMessage(kind ? kind->label : tab.kind());
    // Wrapping comes last, so the rail and the fallback message also lie inside the boundary and
    // can have overlays.
    content.widget = new TabContentBoundary(content.widget);
    return content;
}

TabContentBoundary::TabContentBoundary(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    setObjectName(QStringLiteral("tabContentBoundary"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the content to the layout makes it a child of the boundary, which then deletes it
    // with itself.
    layout->addWidget(content_);
}

QWidget* TabContentBoundary::overlayFor(QWidget* inside) {
    for (QWidget* w = inside; w; w = w->parentWidget())
        if (auto* boundary = dynamic_cast<TabContentBoundary*>(w)) return boundary;
    return nullptr;
}

void TabContentBoundary::showOverlay(QWidget* popup, QPoint at) {
    // The size is needed for the clamping below, so it is settled first. setParent also hides the
    // widget, hence the show at the end.
    popup->setParent(this);
    popup->adjustSize();
    // Kept inside the tab: a pop-up near the edge moves in rather than spilling out.
    const QSize size = popup->size();
    // With a tab 400 wide and a pop-up of 150, x = 350 becomes 250. A pop-up wider than the tab
    // starts at 0; the inner max keeps the upper bound from going below the lower, which
    // std::clamp does not allow.
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - size.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - size.height())));
    popup->move(at);
    popup->show();
    popup->raise();
}

}  // namespace tessarine_studio
