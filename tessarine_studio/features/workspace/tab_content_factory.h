#pragma once

// What a workspace tab shows: the content its kind's owner registered (KindSpec::tab), inside
// the tab's own boundary; a placeholder naming the kind while nobody builds it.

#include "core/registry/tab_content.h"
#include "features/workspace/workspace_tab.h"

#include <QWidget>

namespace tessarine_studio {

class ProviderContainer;
class Registries;

TabContent buildWorkspaceTabContent(ProviderContainer& container, const Registries& registries,
                                    const WorkspaceTab& tab);

// Holds one tab's content and is its overlay layer: menus, hover cards and pop-ups that the
// content opens become raised children of the boundary, so they stay inside the tab (clipped
// to it, moving and hiding with it) instead of becoming windows of their own.
class TabContentBoundary : public QWidget {
public:
    TabContentBoundary(QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    // The layer for pop-ups of whatever sits inside a tab; null outside any tab.
    static QWidget* overlayFor(QWidget* inside);
    // Shows a pop-up in the tab's layer at a point of the tab.
    void showOverlay(QWidget* popup, QPoint at);

private:
    QWidget* content_;
};

// The centred one-line message of a tab whose content is missing or not built yet.
QWidget* makeTabMessage(const QString& text, QWidget* parent = nullptr);

}  // namespace tessarine_studio
