#pragma once

// What the project tree offers of a record kind: the menu entries a feature adds to the rows of
// a node kind (its own or another feature's) and to a section's header, what F2, Delete and a
// double click run, and how a row moves into a planning folder. The tree builds its menus from
// these alone, so no feature is named by it.

#include "protocol/uuid_value.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tessarine_client {
struct Project;
}

namespace tessarine_studio {

class ConsumerRef;
class ProviderContainer;

// One row as the entries read it. Ids are lower-case UUID text, empty when absent.
struct TreeRow {
    QString kind;     // node kind: "scene", "planningFolder", "screenplaySeason" …; empty for a section header
    QString section;  // "books", "world", "planning"
    QString id;
    QString label;    // as the row shows it
    QString name;     // the record's own name where the row shows more ("1x01 · Pilot": "Pilot")
    QString linkedId;  // a second record the row stands for (an episode's screenplay row: the episode)
    // The record the row belongs to where its kind needs it: a chapter's or part's draft, a
    // matter page's book, a picture book's page's book, an episode's season.
    QString ownerId;
    QString ownerLabel;
    QString type;  // a world node's type, a planning row's category ("mindMaps" …) by stored name
    bool isFolder = false;
    bool isActive = false;
    int sortOrder = 0;   // place among its siblings, where the record keeps one
    int childCount = 0;  // rows under it
};

// What an entry may ask of the tree. Every call is safe once the tree is gone: an entry checks
// isShown() after each wait and stops, and calls made after do nothing.
class TreeHost {
public:
    virtual ~TreeHost() = default;
    virtual bool isShown() const = 0;
    // Outlives the tree.
    virtual ProviderContainer& container() const = 0;
    // The parent of a dialog; null once the tree is gone.
    virtual QWidget* dialogParent() const = 0;
    // The project as the tree last showed it; null while none.
    virtual const tessarine_client::Project* project() const = 0;

    // What the row's "Open" does.
    virtual void openRow(const TreeRow& row) = 0;
    virtual void openTab(const QString& kind, const QString& id, const QString& title) = 0;
    virtual bool isTabOpen(const QString& kind, const QString& id) const = 0;
    virtual void closeTab(const QString& kind, const QString& id) = 0;
    // The tab's editors save what they hold; done at once when the tab is not open.
    virtual QCoro::Task<void> flushTab(QString kind, QString id) = 0;
    // An open tab reads its record again.
    virtual void reloadTab(const QString& kind, const QString& id) = 0;
    // An open tab shows one of its items (a picture book's page; empty: its first).
    virtual void selectInTab(const QString& kind, const QString& id, const QString& itemId) = 0;

    // Asks before a deletion and runs `action` once confirmed; a failure shows "Error: …".
    // True when it ran and succeeded.
    virtual QCoro::Task<bool> confirmDelete(QString title, QString message,
                                            std::function<QCoro::Task<void>()> action) = 0;
    virtual void message(const QString& text) = 0;
    // Shows a created record's row once its list has it (in the folder, when one is given),
    // opening its category and folders.
    virtual void reveal(const QString& id, const QString& folderId) = 0;
    // Files a row's record into a planning folder (empty: the top level) through its kind's
    // move; nothing for a kind without one.
    virtual QCoro::Task<void> moveToFolder(TreeRow row, QString folderId) = 0;
};

struct TreeRequest {
    std::shared_ptr<TreeHost> host;
    TreeRow row;       // the row acted on; for a section header only its section
    QString argument;  // the chosen entry's
    QString projectId;
};

// What an entry runs. The menu that held it may be gone before it ends: a coroutine keeps no
// captures (what it needs comes in by value). A failure is reported like any command's.
using TreeRun = std::function<QCoro::Task<void>(TreeRequest)>;

// What the keys run on a row: the entry of its menu marked so (F2, Delete, a double click on a
// row that opens nothing).
enum class TreeKey { none, rename, remove, activate };

struct TreeMenuItem {
    enum class Sort { item, submenu, divider };
    Sort sort = Sort::item;
    QString label;
    QString icon;  // Material icon name
    bool danger = false;
    TreeKey key = TreeKey::none;
    QString argument;  // handed to run as the request's
    TreeRun run;
    std::vector<TreeMenuItem> children;  // a submenu's
};

// Entries a feature adds to the menus of one node kind, or of a section's header (see
// treeSectionMenu). A kind's menu is the entries of all its contributions, ordered by place and
// then by registration.
struct TreeMenuContribution {
    QString nodeKind;
    int place = 0;
    std::function<std::vector<TreeMenuItem>(const TreeRow& row, const tessarine_client::Project* project)> entries;
};

// How a row of a node kind is filed into a planning folder (request.argument: the folder, empty
// for the top level).
struct TreeMove {
    QString nodeKind;
    TreeRun run;
};

// One record of a planning category as its row shows it. Ids are lower-case UUID text.
struct TreePlanningItem {
    QString id;
    QString folderId;  // empty at the top level
    QString name;
    QString thumbnailPath;
};

// A list as the tree watches it: settled once it has loaded or failed; a failed list shows none.
struct TreePlanningList {
    bool settled = false;
    std::vector<TreePlanningItem> items;
};

// A category of the Planning section: a kind's records, filed into planning folders stored with
// the kind's own name as their category.
struct TreePlanningCategory {
    QString name;      // "mindMaps": what the category's rows carry as their type
    QString label;     // "Mind Maps"
    QString nodeKind;  // "mindMap": its items' node kind and its folders' stored category
    QString icon;      // Material icon name of its rows
    QColor colour;
    int place = 0;  // order among the categories
    // Watches the project's records with the tree's ref, so the tree follows their changes.
    std::function<TreePlanningList(const ConsumerRef&, const tessarine_client::UuidValue& projectId)> list;
};

// One record of a section whose rows nest by parent (the world section). Ids are lower-case UUID
// text.
struct TreeSectionItem {
    QString id;
    QString parentId;  // empty at the top
    QString name;
    QString type;  // the record's type as its menus and its tab read it ("character"); may be empty
    bool isFolder = false;
    QString icon;  // Material icon name of its row
    QColor colour;
};

struct TreeSectionList {
    bool settled = false;  // as a planning list's
    std::vector<TreeSectionItem> items;
};

// A kind's records listed in a section of the tree: folders first, then by name (case aside),
// each under its parent; a row whose parent is not listed is left out with its children.
struct TreeSectionSource {
    QString section;   // "world"
    QString nodeKind;  // its rows' node kind, as their menus are keyed
    QString tabKind;   // the tab a row opens (with the row's type); empty: none
    // Watches the project's records with the tree's ref, so the tree follows their changes.
    std::function<TreeSectionList(const ConsumerRef&, const tessarine_client::UuidValue& projectId)> list;
};

// A row a kind puts in the books section above the books, made from the project record, with
// the rows under it. Rows keep the order they are given in.
struct TreeBooksRow {
    QString key;       // unique among its siblings; what the tree remembers it open by
    QString nodeKind;  // as its menus are keyed
    QString id;
    QString label;
    QString tabKind;  // the tab it opens; empty: none
    QString icon;     // Material icon name of its row
    QColor colour;
    QString projectId;
    // What its menus read of it beyond the row's own (see TreeRow); empty or none: nothing.
    QString ownerId;
    QString linkedId;
    QString name;  // its record's own name where the row shows more
    std::optional<int> sortOrder;
    std::vector<TreeBooksRow> children;
};

struct TreeBooksSource {
    int place = 0;  // order among the kinds' rows
    std::function<std::vector<TreeBooksRow>(const tessarine_client::Project& project)> rows;
};

struct KindTree {
    std::vector<TreeMenuContribution> menus;
    std::vector<TreeMove> moves;
    std::optional<TreePlanningCategory> planning;
    std::vector<TreeSectionSource> sections;
    std::vector<TreeBooksSource> books;
};

// A record a creation entry made, or the item to select after a removal.
struct TreeCreated {
    QString id;
    QString name;
};
// Makes a record (asking what the dialog asks) and answers what it made; none when cancelled. A
// failure is thrown.
using TreeMake = std::function<QCoro::Task<std::optional<TreeCreated>>(ProviderContainer&, TreeRequest)>;

// The node kind under which a section's header menu is kept ("section:books").
QString treeSectionMenu(const QString& section);

TreeMenuItem treeItem(QString label, QString icon, TreeRun run, TreeKey key = TreeKey::none);
TreeMenuItem treeDangerItem(QString label, QString icon, TreeRun run, TreeKey key = TreeKey::none);
TreeMenuItem treeDivider();
TreeMenuItem treeSubmenu(QString label, QString icon, std::vector<TreeMenuItem> children);
// "Open": the row's own open.
TreeMenuItem treeOpenItem();
// An entry that runs `make` and opens what it made in a tab of `tabKind`; without a make it says
// "Not available yet.".
TreeMenuItem treeCreateItem(QString label, QString icon, QString tabKind, TreeMake make);

// "Delete "<label>"? This cannot be undone."
QString treeCannotBeUndone(const QString& label);

}  // namespace tessarine_studio
