#pragma once

// The rows of the project tree and the three section roots built from the project's records.
// Roots are rebuilt from the data on every change; a node never changes once made.

#include "core/registry/kind_tree.h"
#include "features/workspace/workspace_tab.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/comic_book_records.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/picture_book_records.h"
#include "protocol/definitions/project_record.h"
#include "protocol/record_enums.h"

#include <QColor>
#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tessarine_studio {

enum class WSSection { books, world, planning };
inline constexpr WSSection kWSSections[] = {WSSection::books, WSSection::world, WSSection::planning};
QString sectionName(WSSection section);  // "books", "world", "planning"
std::optional<WSSection> sectionFromName(QStringView name);
inline size_t qHash(WSSection s, size_t seed = 0) noexcept { return ::qHash(int(s), seed); }


// Ids are lower-case UUID text; an empty text means absent.
struct WSNode {
    // The node kind ("scene", "planningFolder" …), as the tree's menus are keyed.
    QString kind;
    QString id;
    QString label;
    QString displayLabel;
    // The record's type, as its menus and tab read it (a section row's: "character"); may be empty.
    QString type;
    // The tab a section row opens, as its list names it; empty: its kind's.
    QString tabKind;
    // The section whose list a kind's row came from; none for the rows the tree makes itself.
    std::optional<WSSection> listedIn;
    bool isFolder = false;
    // The planning category a planning row belongs to ("mindMaps"); empty elsewhere.
    QString planningCat;
    // The badge its list gives the row (a planning category's); empty: its kind's.
    QString icon;
    QColor colour;
    bool isActive = false;
    QString coverPath;
    QString thumbnailPath;
    QString bookId;
    QString draftId;
    std::optional<tessarine_client::FrontMatterPageType> pageType;
    bool isEmpty = false;
    QString projectId;
    // What a kind's books row gives its menus (see TreeBooksRow).
    QString ownerId;
    QString linkedId;
    QString name;
    std::optional<int> sortOrder;
    // The record a part's row opens in (a page's book), and its title.
    QString openedInId;
    QString openedInTitle;

    bool hasId() const { return !id.isEmpty(); }
    bool isOpenable() const;
    // The tab the node opens; none without an id or for kinds that open no tab.
    std::optional<WorkspaceTab> tab() const;
    // The row text: the display label when set, a draft marked " (Active)".
    QString rowText() const;
};

// The section that shows rows of a node kind; books for a kind the tree does not know.
WSSection sectionOf(QStringView kind);
// The section that shows the row.
WSSection sectionOf(const WSNode& node);

// A node of a section tree: key unique among siblings, optional data, ordered children.
struct TreeNode {
    QString key;
    std::optional<WSNode> data;
    std::vector<std::unique_ptr<TreeNode>> children;
    TreeNode* parent = nullptr;

    TreeNode* add(QString childKey, WSNode node);
    int row() const;  // place among the parent's children
};
using TreeRoot = std::unique_ptr<TreeNode>;

QString idText(const tessarine_client::UuidValue& id);
QString idText(const std::optional<tessarine_client::UuidValue>& id);

// The name a custom matter page shows when its title is blank.
QString defaultPageLabel(tessarine_client::FrontMatterPageType type);

// Books: the kinds' rows above the books, books with matter and drafts, picture books and comic
// books.
struct BooksInputs {
    const tessarine_client::Project* project = nullptr;
    std::vector<const TreeBooksSource*> leading;
    // Front and back pages by book id; a book without an entry has no pages yet.
    std::unordered_map<QString, std::pair<std::vector<tessarine_client::FrontMatterPage>,
                                          std::vector<tessarine_client::FrontMatterPage>>>
        matter;
    // Live word counts by scene id.
    std::unordered_map<QString, std::int64_t> wordCounts;
    // Spreads by picture book id; a book without an entry has no pages listed.
    std::unordered_map<QString, std::vector<tessarine_client::PictureBookSpread>> spreads;
};
TreeRoot buildBooksRoot(const BooksInputs& in);

// A section whose rows the kinds list (the world section): each source with its records.
struct SectionInputs {
    struct Source {
        const TreeSectionSource* source = nullptr;
        std::vector<TreeSectionItem> items;
    };
    std::vector<Source> sources;
};
TreeRoot buildSectionRoot(const SectionInputs& in);

// The categories as the kinds register them, each with its records, and the planning folders.
struct PlanningInputs {
    struct Category {
        const TreePlanningCategory* category = nullptr;
        std::vector<TreePlanningItem> items;
    };
    std::vector<Category> categories;
    std::vector<tessarine_client::PlanningFolder> folders;
};
TreeRoot buildPlanningRoot(const PlanningInputs& in);

}  // namespace tessarine_studio
