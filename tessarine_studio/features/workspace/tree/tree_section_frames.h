#pragma once

// The frames around the project tree's sections: the vertical title strip beside an expanded
// section, the one-line bar of a collapsed one, their accent colours and the tree's menus.

#include "features/workspace/tree/tree_menu.h"
#include "features/workspace/tree/ws_node.h"

#include <QColor>

#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace tessarine_studio {

QColor sectionAccent(WSSection section);
QColor sectionBackground(WSSection section);

// Tapping the frame toggles the section; the add button (when the section has one) opens the
// section's menu at the button's bottom-left corner.
QWidget* makeSectionStrip(WSSection section, const QColor& accent, bool withAdd, std::function<void()> onToggle,
                          std::function<void(const QPoint& global)> onAdd, QWidget* parent);
QWidget* makeCollapsedBar(WSSection section, const QColor& accent, bool withAdd, std::function<void()> onToggle,
                          std::function<void(const QPoint& global)> onAdd, QWidget* parent);
// The title both show (in upper case), e.g. "Scripts" in a screenplay project.
void setSectionFrameTitle(QWidget* strip, QWidget* bar, const QString& title);

// Fills a menu: a disabled header with the title in capitals, then the entries; choosing an
// item calls onChoose with it.
void fillTreeMenu(QMenu* menu, const QString& title, const std::vector<TreeMenuItem>& entries,
                  std::function<void(const TreeMenuItem&)> onChoose);

}  // namespace tessarine_studio
