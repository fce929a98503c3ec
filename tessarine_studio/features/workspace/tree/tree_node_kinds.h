#pragma once

// How the project tree shows and handles the rows of each node kind, by the kind's name: its
// section, badge, the tab it opens and how it takes part in drags. The rows carry only the name,
// so nothing else in the tree switches over kinds. The planning items are the kinds' own: their
// rows are alike, and their badge comes with their category.

#include "features/workspace/tree/ws_node.h"

#include <QColor>
#include <QString>
#include <QStringView>

namespace tessarine_studio {

struct TreeNodeKind {
    QString name;  // what rows, menus and dragged rows carry ("scene")
    WSSection section = WSSection::books;
    // Its badge; where it varies from row to row, what `icon` and `colour` make of the row.
    QString iconName;
    QColor colourValue;
    QString (*icon)(const WSNode&) = nullptr;
    QColor (*colour)(const WSNode&) = nullptr;
    // The tab the row opens; empty when it opens none.
    QString tabKind;
    // Opens a tab of the row's own kind (a planning item's).
    bool opensOwnKind = false;
    // Opens its owner's tab (of tabKind) at the row's own item rather than a tab of its own.
    bool opensInOwner = false;
    // A tap shows its children, though a double click opens its tab.
    bool expandsOnTap = false;
    // Its row text says " (Active)" while it is the active one.
    bool marksActive = false;
    // Shows its record's thumbnail in place of the badge; a cover instead is a book's.
    bool showsThumbnail = false;
    bool showsCover = false;
    // Rows dropped on it are filed into it (planning categories and folders).
    bool filesRows = false;
    // Its children are moved among themselves by dragging (a chapter's scenes).
    bool ordersChildren = false;
    enum class Drag { none, filed, ordered };
    Drag drag = Drag::none;
};

// The rows the tree makes itself; null for any other name (a planning item's is its category's).
const TreeNodeKind* treeNodeKind(QStringView name);
// The row's kind: a planning item's is that of every item of a category, a row a kind lists in a
// section that of every such row; an empty description for an unknown one.
const TreeNodeKind& treeNodeKindOf(const WSNode& node);
// Whether a row of this kind, and of this planning category when it has one, can be shown.
bool isTreeNodeKind(QStringView name, QStringView planningCat);

// The planning folder rows' own kind, which the tree itself files into.
QString planningFolderKind();
QString planningCategoryKind();

}  // namespace tessarine_studio
