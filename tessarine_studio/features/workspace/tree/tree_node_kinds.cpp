/*
 * Describes the kinds of tree row in a table built on first use, and finds the description for a
 * name or a row. treeNodeKindOf tries the table first, then the section a row is listed in, then
 * the shared planning item, and ends at an empty description. Callers get pointers and references
 * into function statics that nothing here changes once built, so they can be kept. Badges come
 * either from fixed values or from functions that read the row.
 */
#include "features/workspace/tree/tree_node_kinds.h"

#include "ui/theme/tessarine_colors.h"

#include <vector>

namespace tessarine_studio {

namespace {

using Kind = TreeNodeKind;

// A planning row's badge is its category's.
QString listIcon(const WSNode& n) { return n.icon; }
QColor listColour(const WSNode& n) { return n.colour; }

QString pageIcon(const WSNode& n) {
    if (!n.pageType) return QStringLiteral("note_rounded");
    // The page type's number is the index, so the names must follow the enum's order with an entry
    // for each value: 0 gives "title", 14 gives "edit_note".
    static const char* const icons[] = {
        "title",          "copyright",      "favorite_border",    "format_quote", "list_alt",  "text_snippet_outlined",
        "notes",          "people_outline", "menu_book_outlined", "start",        "last_page", "comment_outlined",
        "person_outline", "crop_portrait",  "edit_note"};
    return QString::fromLatin1(icons[int(*n.pageType)]);
}

QString sceneIcon(const WSNode& n) {
    return n.isEmpty ? QStringLiteral("insert_drive_file_outlined") : QStringLiteral("description_rounded");
}

constexpr QRgb kBookColour = 0xFF6366F1;
constexpr QRgb kPictureBookColour = 0xFFD47A63;
constexpr QRgb kQuietColour = 0xFF818CF8;

// The colour carries its alpha in the top byte, which fromRgba keeps.
Kind fixed(const char* name, WSSection section, const char* icon, QRgb colour, QString tabKind = {}) {
    Kind k;
    k.name = QString::fromLatin1(name);
    k.section = section;
    k.iconName = QString::fromLatin1(icon);
    k.colourValue = QColor::fromRgba(colour);
    k.tabKind = std::move(tabKind);
    return k;
}

// A row a kind lists in a section: its badge and the tab it opens come with the row.
Kind listedItem(WSSection section) {
    Kind k;
    k.section = section;
    k.icon = &listIcon;
    k.colour = &listColour;
    return k;
}

// The name stays empty because one description serves the items of all categories; opensOwnKind
// therefore stands in for a fixed tabKind.
Kind planningItem() {
    Kind k;
    k.section = WSSection::planning;
    k.icon = &listIcon;
    k.colour = &listColour;
    k.opensOwnKind = true;
    k.showsThumbnail = true;
    k.drag = Kind::Drag::filed;
    return k;
}

// push_back stores a copy, so a kind's flags must be set before it is added. The lookup takes the
// first match, so names must differ.
std::vector<Kind> makeKinds() {
    const auto B = WSSection::books;
    std::vector<Kind> kinds;
    Kind book = fixed("book", B, "menu_book_rounded", kBookColour, QStringLiteral("book"));
    book.expandsOnTap = true;
    book.showsCover = true;
    kinds.push_back(book);
    kinds.push_back(fixed("pictureBook", B, "auto_stories_outlined", kPictureBookColour, QStringLiteral("pictureBook")));
    Kind page = fixed("pictureBookPage", B, "description_outlined", kPictureBookColour, QStringLiteral("pictureBook"));
    page.opensInOwner = true;
    kinds.push_back(page);
    kinds.push_back(fixed("comicBook", B, "view_quilt_outlined", 0xFF7D67C7, QStringLiteral("comicBook")));
    kinds.push_back(fixed("frontMatter", B, "menu_book_outlined", kBookColour));
    kinds.push_back(fixed("backMatter", B, "book_outlined", kBookColour));
    // The icon name can stay empty, since kindIcon asks the function before it looks at the name.
    Kind custom = fixed("customPage", B, "", kQuietColour);
    custom.icon = &pageIcon;
    kinds.push_back(custom);
    Kind draft = fixed("draft", B, "edit_note_rounded", 0xFF5BA4E6);
    draft.marksActive = true;
    kinds.push_back(draft);
    kinds.push_back(fixed("part", B, "bookmarks_rounded", kQuietColour));
    Kind chapter = fixed("chapter", B, "article_rounded", 0xFF4FC9C0, QStringLiteral("chapter"));
    chapter.expandsOnTap = true;
    chapter.ordersChildren = true;
    kinds.push_back(chapter);
    Kind scene;
    scene.name = QStringLiteral("scene");
    scene.icon = &sceneIcon;
    // No colour of its own: the row paints in the palette's mist, whichever palette is on.
    scene.tabKind = QStringLiteral("scene");
    scene.drag = Kind::Drag::ordered;
    kinds.push_back(scene);
    Kind category;
    category.name = planningCategoryKind();
    category.section = WSSection::planning;
    category.icon = &listIcon;
    category.colour = &listColour;
    category.filesRows = true;
    kinds.push_back(category);
    Kind folder = fixed("planningFolder", WSSection::planning, "folder_rounded", kQuietColour);
    folder.filesRows = true;
    folder.drag = Kind::Drag::filed;
    kinds.push_back(folder);
    return kinds;
}

}  // namespace

QString planningFolderKind() { return QStringLiteral("planningFolder"); }
QString planningCategoryKind() { return QStringLiteral("planningCat"); }

const TreeNodeKind* treeNodeKind(QStringView name) {
    static const std::vector<Kind> kinds = makeKinds();
    for (const Kind& k : kinds)
        if (k.name == name) return &k;
    return nullptr;
}

// The name wins over the other fields: a planningFolder row that carries a planningCat is still a
// folder. A planning item needs both a kind and a category.
const TreeNodeKind& treeNodeKindOf(const WSNode& node) {
    static const Kind unknown;
    static const Kind item = planningItem();
    // Indexed by the section's number, so the order must match WSSection.
    static const Kind listed[] = {listedItem(WSSection::books), listedItem(WSSection::world),
                                  listedItem(WSSection::planning)};
    if (const Kind* k = treeNodeKind(node.kind)) return *k;
    if (node.listedIn) return listed[int(*node.listedIn)];
    return node.planningCat.isEmpty() || node.kind.isEmpty() ? unknown : item;
}

// Only name and category count here; the listedIn that treeNodeKindOf also looks at plays no part.
bool isTreeNodeKind(QStringView name, QStringView planningCat) {
    return treeNodeKind(name) || (!name.isEmpty() && !planningCat.isEmpty());
}

}  // namespace tessarine_studio
