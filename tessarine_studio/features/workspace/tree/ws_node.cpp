/*
 * Turns project records into the rows of the tree, with one builder for books, one for sections
 * whose records carry parent ids and one for planning, plus lookups for how a row reads, where it
 * belongs and which tab it opens. Each builder starts from a root without data and works
 * downwards, since a row is added through its parent's node. Flat lists are sorted first, then
 * grouped by parent, then walked from the top, so children come out in display order and a loop
 * among parents cannot hang the walk. Text is copied into the nodes, so a finished root does not
 * point back into its inputs.
 */
#include "features/workspace/tree/ws_node.h"

#include "features/workspace/tree/tree_node_kinds.h"

#include <QUuid>

#include <algorithm>
#include <unordered_set>

namespace tessarine_studio {

namespace tc = tessarine_client;

// The switch has no default, so a compiler that checks enum switches can point here when a section
// is added. The names are also matched by sectionFromName, so changing one changes what that
// accepts.
QString sectionName(WSSection section) {
    switch (section) {
        case WSSection::books:
            return QStringLiteral("books");
        case WSSection::world:
            return QStringLiteral("world");
        case WSSection::planning:
            return QStringLiteral("planning");
    }
    return {};
}

// Compares against sectionName for each section, so the two directions cannot drift apart. The
// match is exact and case-sensitive: "Books" gives none.
std::optional<WSSection> sectionFromName(QStringView name) {
    for (WSSection s : kWSSections)
        if (sectionName(s) == name) return s;
    return std::nullopt;
}

// Tells only whether the row's kind or its list names something to open. It looks at neither the
// id nor opensInOwner, so a row can be openable while tab() gives none.
bool WSNode::isOpenable() const {
    const TreeNodeKind& k = treeNodeKindOf(*this);
    return (k.opensOwnKind || !k.tabKind.isEmpty() || !tabKind.isEmpty()) && !isFolder;
}

// The kind itself wins, then the tab kind the row's list gave it, then the kind's default. Folders
// are ruled out by isOpenable, not here.
std::optional<WorkspaceTab> WSNode::tab() const {
    const TreeNodeKind& k = treeNodeKindOf(*this);
    const QString opens = k.opensOwnKind ? kind : !tabKind.isEmpty() ? tabKind : k.tabKind;
    if (id.isEmpty() || opens.isEmpty() || k.opensInOwner) return std::nullopt;
    return WorkspaceTab(opens, id, label, type.isEmpty() ? std::nullopt : std::optional<QString>(type));
}

QString WSNode::rowText() const {
    QString text = displayLabel.isEmpty() ? label : displayLabel;
    if (isActive && treeNodeKindOf(*this).marksActive) text += QStringLiteral(" (Active)");
    return text;
}

// Takes a kind that may be unknown, hence the pointer and the fallback; the overload for a row
// goes through treeNodeKindOf instead.
WSSection sectionOf(QStringView kind) {
    const TreeNodeKind* k = treeNodeKind(kind);
    return k ? k->section : WSSection::books;
}

WSSection sectionOf(const WSNode& node) { return treeNodeKindOf(node).section; }

// Children are held by pointer, so the returned node and the parent links stay valid when the
// vector grows; the builders keep such pointers while adding more rows. Key uniqueness is up to
// the caller and is not checked here.
TreeNode* TreeNode::add(QString childKey, WSNode node) {
    auto child = std::make_unique<TreeNode>();
    child->key = std::move(childKey);
    child->data = std::move(node);
    child->parent = this;
    children.push_back(std::move(child));
    return children.back().get();
}

// Searches the siblings, so the cost grows with their number. A root has no parent and answers 0.
int TreeNode::row() const {
    if (!parent) return 0;
    const auto& siblings = parent->children;
    for (int i = 0; i < int(siblings.size()); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

// Straight from the UUID's bytes: every row of a large tree makes a few of these on each rebuild.
QString idText(const tc::UuidValue& id) { return id.toQUuid().toString(QUuid::WithoutBraces); }
// An absent id becomes empty text, which the planning builder relies on to file a folder without a
// parent in the top group.
QString idText(const std::optional<tc::UuidValue>& id) { return id ? idText(*id) : QString(); }

// The enum's number is the index, so the labels must keep the order of the enumerators: value 3
// reads "Epigraph". A new page type needs its label at the same position, or the lookup reads the
// wrong entry or runs past the end.
QString defaultPageLabel(tc::FrontMatterPageType type) {
    static const char* const labels[] = {"Title Page",        "Copyright",  "Dedication", "Epigraph",
                                         "Table of Contents", "Foreword",   "Preface",    "Acknowledgements",
                                         "Introduction",      "Prologue",   "Epilogue",   "Afterword",
                                         "About the Author",  "Blank Page", "Custom"};
    return QString::fromLatin1(labels[int(type)]);
}

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// The root carries no data, only the key "/", so code that walks a tree must test data before
// reading it.
TreeRoot makeRoot() {
    auto root = std::make_unique<TreeNode>();
    root->key = QStringLiteral("/");
    return root;
}

void addPages(TreeNode* group, const std::vector<tc::FrontMatterPage>& pages, const QString& bookId) {
    for (const auto& page : pages) {
        WSNode n;
        n.kind = QStringLiteral("customPage");
        n.id = idText(page.id);
        n.bookId = bookId;
        n.pageType = page.pageType;
        const QString title = page.title ? text(*page.title) : QString();
        // Trimming serves only the test: a title of spaces gets the default label, while any other
        // title keeps its own spacing.
        n.label = title.trimmed().isEmpty() ? defaultPageLabel(page.pageType) : title;
        group->add(n.id, n);
    }
}

void addChapter(TreeNode* parent, const tc::Chapter& chapter, const QString& draftId,
                const std::unordered_map<QString, std::int64_t>& words) {
    WSNode n;
    n.kind = QStringLiteral("chapter");
    n.id = idText(chapter.id);
    n.label = text(chapter.title);
    // Sort orders count from 0 (the server numbers the first chapter 0); the author reads 1.
    n.displayLabel = QString::number(chapter.sortOrder + 1) + QStringLiteral(". ") + n.label;
    n.draftId = draftId;
    TreeNode* node = parent->add(n.id, n);
    // A chapter whose scenes were not supplied still has its row, just without children.
    if (!chapter.scenes) return;
    node->children.reserve(chapter.scenes->size());
    for (const tc::Scene& scene : *chapter.scenes) {
        WSNode s;
        s.kind = QStringLiteral("scene");
        s.id = idText(scene.id);
        s.label = text(scene.title);
        // A live count takes precedence over the stored one: a scene stored with 0 words but
        // counted live at 12 is not empty. With no live counts at all the lookup is skipped for
        // each scene.
        const auto live = words.empty() ? words.end() : words.find(s.id);
        s.isEmpty = (live != words.end() ? live->second : scene.wordCount) == 0;
        QString key = s.id;  // not s.id beside std::move(s): the order of the two is unspecified
        node->add(std::move(key), std::move(s));
    }
}

// Copies a row that a kind supplies, then its children in the order given. The sibling key is the
// row's own, separate from its id.
void addBooksRow(TreeNode& parent, const TreeBooksRow& row) {
    WSNode n;
    n.kind = row.nodeKind;
    n.id = row.id;
    n.label = row.label;
    n.tabKind = row.tabKind;
    n.icon = row.icon;
    n.colour = row.colour;
    n.projectId = row.projectId;
    n.ownerId = row.ownerId;
    n.linkedId = row.linkedId;
    n.name = row.name;
    n.sortOrder = row.sortOrder;
    n.listedIn = WSSection::books;
    TreeNode* node = parent.add(row.key, std::move(n));
    for (const TreeBooksRow& child : row.children) addBooksRow(*node, child);
}

}  // namespace

TreeRoot buildBooksRoot(const BooksInputs& in) {
    TreeRoot root = makeRoot();
    // Without a project the caller still gets a root, with no rows under it.
    if (!in.project) return root;
    const tc::Project& project = *in.project;
    for (const TreeBooksSource* source : in.leading)
        for (const TreeBooksRow& row : source->rows(project)) addBooksRow(*root, row);
    if (project.books) {
        for (const tc::Book& book : *project.books) {
            WSNode b;
            b.kind = QStringLiteral("book");
            b.id = idText(book.id);
            b.label = text(book.title);
            if (book.frontCoverPath) b.coverPath = text(*book.frontCoverPath);
            TreeNode* bookNode = root->add(b.id, b);
            // One entry holds both page lists: first goes under the front matter, second under the
            // back matter after the drafts.
            const auto matter = in.matter.find(b.id);

            // The two matter rows are made here and have no id, so tab() gives none for them.
            // Their keys take a prefix and the book's id, which keeps them apart among the book's
            // children and the same from one rebuild to the next.
            WSNode fm;
            fm.kind = QStringLiteral("frontMatter");
            fm.label = QStringLiteral("Front Matter");
            fm.bookId = b.id;
            TreeNode* front = bookNode->add(QStringLiteral("fm:") + b.id, fm);
            if (matter != in.matter.end()) addPages(front, matter->second.first, b.id);

            if (book.drafts) {
                for (const tc::Draft& draft : *book.drafts) {
                    WSNode d;
                    d.kind = QStringLiteral("draft");
                    d.id = idText(draft.id);
                    d.label = text(draft.name);
                    d.isActive = draft.isActive;
                    TreeNode* draftNode = bookNode->add(d.id, d);
                    // Pointers are sorted because the project is const and the parts need not be
                    // copied. Parts with equal sort orders keep the order of the record.
                    std::vector<const tc::BookPart*> parts;
                    if (draft.parts)
                        for (const auto& p : *draft.parts) parts.push_back(&p);
                    std::stable_sort(parts.begin(), parts.end(), [](const tc::BookPart* a, const tc::BookPart* b) {
                        return a->sortOrder < b->sortOrder;
                    });
                    std::unordered_map<QString, TreeNode*> partNodes;
                    for (const tc::BookPart* part : parts) {
                        WSNode p;
                        p.kind = QStringLiteral("part");
                        p.id = idText(part->id);
                        p.label = text(part->title);
                        p.draftId = d.id;
                        // The map lets chapters find their part's row by id. All parts are added
                        // before the chapters, so a part without chapters shows too, and above the
                        // loose chapters.
                        partNodes.emplace(p.id, draftNode->add(QStringLiteral("part:") + p.id, p));
                    }
                    if (!draft.chapters) continue;
                    // Chapters in a part go under it; the rest follow the parts directly.
                    for (const tc::Chapter& chapter : *draft.chapters) {
                        const auto part = chapter.partId ? partNodes.find(idText(*chapter.partId)) : partNodes.end();
                        if (part != partNodes.end()) addChapter(part->second, chapter, d.id, in.wordCounts);
                    }
                    // The second pass takes just what the first left, so a chapter is added once.
                    // One that names a part this draft does not have counts as loose and stays
                    // visible. With chapters A (no part) and B (part P), the rows read P with B
                    // inside, then A.
                    for (const tc::Chapter& chapter : *draft.chapters) {
                        const bool inPart = chapter.partId && partNodes.count(idText(*chapter.partId));
                        if (!inPart) addChapter(draftNode, chapter, d.id, in.wordCounts);
                    }
                }
            }

            WSNode bm;
            bm.kind = QStringLiteral("backMatter");
            bm.label = QStringLiteral("Back Matter");
            bm.bookId = b.id;
            TreeNode* back = bookNode->add(QStringLiteral("bm:") + b.id, bm);
            if (matter != in.matter.end()) addPages(back, matter->second.second, b.id);
        }
    }
    if (project.pictureBookDocuments) {
        for (const auto& doc : *project.pictureBookDocuments) {
            WSNode pb;
            pb.kind = QStringLiteral("pictureBook");
            pb.id = idText(doc.id);
            pb.label = text(doc.title);
            TreeNode* node = root->add(pb.id, pb);
            const auto spreads = in.spreads.find(pb.id);
            // The picture book's row is already in place; without spreads it simply has no
            // children.
            if (spreads == in.spreads.end()) continue;
            std::vector<const tc::PictureBookSpread*> ordered;
            for (const auto& s : spreads->second) ordered.push_back(&s);
            std::stable_sort(ordered.begin(), ordered.end(),
                             [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
            // Counts through the whole book, not per spread: two spreads of two pages read Page 1
            // to Page 4. A spread without pages uses up no number.
            int n = 0;
            for (const auto* spread : ordered) {
                if (!spread->pages) continue;
                std::vector<const tc::PictureBookPage*> pages;
                for (const auto& p : *spread->pages) pages.push_back(&p);
                std::stable_sort(pages.begin(), pages.end(),
                                 [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
                for (const auto* page : pages) {
                    WSNode pg;
                    pg.kind = QStringLiteral("pictureBookPage");
                    pg.id = idText(page->id);
                    pg.label = QStringLiteral("Page %1").arg(++n);
                    // A page carries its book's id and title because the page's own row must say
                    // which record it opens in.
                    pg.openedInId = pb.id;
                    pg.openedInTitle = pb.label;
                    node->add(QStringLiteral("picture-book-page:") + pg.id, pg);
                }
            }
        }
    }
    if (project.comicBookDocuments) {
        for (const auto& doc : *project.comicBookDocuments) {
            WSNode cb;
            cb.kind = QStringLiteral("comicBook");
            cb.id = idText(doc.id);
            cb.label = text(doc.title);
            root->add(cb.id, cb);
        }
    }
    return root;
}

TreeRoot buildSectionRoot(const SectionInputs& in) {
    TreeRoot root = makeRoot();
    // Folders first, then by lower-case name; each key is made once, not per comparison.
    struct Sorted {
        const TreeSectionSource* source;
        const TreeSectionItem* item;
        QString name;
    };
    std::vector<Sorted> sorted;
    // Collects ids from all sources before parents are checked, so a record may sit under a folder
    // that another source lists.
    std::unordered_set<QString> known;
    for (const SectionInputs::Source& s : in.sources)
        for (const TreeSectionItem& item : s.items) {
            sorted.push_back({s.source, &item, item.name.toLower()});
            known.insert(item.id);
        }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
        if (a.item->isFolder != b.item->isFolder) return a.item->isFolder;
        return a.name < b.name;
    });
    // Children listed per parent, each list already in display order.
    std::unordered_map<QString, std::vector<const Sorted*>> byParent;
    // The groups point into the sorted list, so nothing may be added to it or reordered from here
    // on. Walking it in order is what leaves each group sorted.
    for (const Sorted& s : sorted) {
        const QString& parent = s.item->parentId;
        if (!parent.isEmpty() && !known.count(parent)) continue;  // orphan: left out with its subtree
        byParent[parent].push_back(&s);
    }
    // Attached from the top down: a parent chain that never reaches the top (a cycle) stays out.
    std::unordered_set<QString> attached;
    // Empty text stands for the top level, matching the empty parent id of top records. If X and Y
    // name each other as parent, each is filed under the other, neither is ever queued, and both
    // stay out.
    std::vector<std::pair<QString, TreeNode*>> queue{{QString(), root.get()}};
    for (std::size_t i = 0; i < queue.size(); ++i) {
        // Copies the pair rather than binding a reference: the emplace_back below can reallocate
        // the queue while the id and node are still in use.
        const auto [parentId, parentNode] = queue[i];
        const auto it = byParent.find(parentId);
        if (it == byParent.end()) continue;
        for (const Sorted* s : it->second) {
            const TreeSectionItem& item = *s->item;
            WSNode w;
            w.kind = s->source->nodeKind;
            w.id = item.id;
            // The first record with an id gets the row; a later one with the same id is skipped,
            // along with a second visit to its children.
            if (!attached.insert(w.id).second) continue;
            w.label = item.name;
            w.type = item.type;
            w.tabKind = s->source->tabKind;
            w.listedIn = sectionFromName(s->source->section);
            w.icon = item.icon;
            w.colour = item.colour;
            w.isFolder = item.isFolder;
            queue.emplace_back(w.id, parentNode->add(w.id, w));
        }
    }
    return root;
}

namespace {

// A stable sort by lower-case name, each key made once rather than on every comparison.
template <typename T, typename Name>
void sortByLowerName(std::vector<T>& list, Name name) {
    // Sorts pairs of name and index, then moves each element out once by its index. "beta",
    // "Alpha" becomes (beta, 0), (alpha, 1), sorts to 1, 0 and yields "Alpha", "beta". Equal names
    // keep their order.
    std::vector<std::pair<QString, std::size_t>> keys;
    keys.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) keys.emplace_back(name(list[i]).toLower(), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> out;
    out.reserve(list.size());
    for (const auto& k : keys) out.push_back(std::move(list[k.second]));
    list = std::move(out);
}

}  // namespace

TreeRoot buildPlanningRoot(const PlanningInputs& in) {
    TreeRoot root = makeRoot();
    // Categories keep the order given, and each has its row even when it holds nothing.
    for (const PlanningInputs::Category& input : in.categories) {
        const TreePlanningCategory& cat = *input.category;
        WSNode c;
        c.kind = planningCategoryKind();
        c.label = cat.label;
        c.planningCat = cat.name;
        c.icon = cat.icon;
        c.colour = cat.colour;
        TreeNode* catNode = root->add(QStringLiteral("cat:") + cat.name, c);

        std::vector<const tc::PlanningFolder*> folders;
        // A folder's category is matched by its JSON name against the category's nodeKind, not
        // against its name, which is what the rows store as planningCat.
        for (const auto& f : in.folders)
            if (QString::fromUtf8(std::string(tc::enumToJson(f.category))) == cat.nodeKind) folders.push_back(&f);
        // A copy, since sorting moves the elements and the input is const. The item groups below
        // point into it, so it must not change after the sort.
        std::vector<TreePlanningItem> items = input.items;
        sortByLowerName(folders, [](const tc::PlanningFolder* f) { return text(f->name); });
        sortByLowerName(items, [](const TreePlanningItem& item) { return item.name; });
        // Holds this category's folders only, so a parent that belongs to another category counts
        // as absent.
        std::unordered_set<QString> folderIds;
        for (auto* f : folders) folderIds.insert(idText(f->id));
        std::unordered_map<QString, std::vector<const tc::PlanningFolder*>> folderGroups;
        for (auto* f : folders) {
            const QString parent = idText(f->parentId);
            // Unlike the section builder, which leaves orphans out, a folder or item whose parent
            // is absent moves to the category's top level and stays reachable.
            folderGroups[folderIds.count(parent) ? parent : QString()].push_back(f);
        }
        std::unordered_map<QString, std::vector<const TreePlanningItem*>> itemGroups;
        for (const auto& item : items)
            itemGroups[folderIds.count(item.folderId) ? item.folderId : QString()].push_back(&item);

        // Depth first from the top group; a folder is attached once, so a cycle ends the walk.
        std::unordered_set<QString> attached;
        // The lambda receives itself as self because it cannot name itself while its return and
        // captures are being set up. In each group the folders, with all they contain, come before
        // the items.
        auto attach = [&](auto&& self, const QString& group, TreeNode* parent) -> void {
            if (auto f = folderGroups.find(group); f != folderGroups.end()) {
                for (auto* folder : f->second) {
                    WSNode n;
                    n.kind = planningFolderKind();
                    n.id = idText(folder->id);
                    // Must come before the recursion: a folder id already attached is not entered
                    // again, which bounds the depth by the number of folders.
                    if (!attached.insert(n.id).second) continue;
                    n.label = text(folder->name);
                    n.planningCat = cat.name;
                    TreeNode* node = parent->add(n.id, n);
                    self(self, n.id, node);
                }
            }
            if (auto i = itemGroups.find(group); i != itemGroups.end()) {
                for (const TreePlanningItem* item : i->second) {
                    WSNode n;
                    n.kind = cat.nodeKind;
                    n.id = item->id;
                    n.label = item->name;
                    n.planningCat = cat.name;
                    n.icon = cat.icon;
                    n.colour = cat.colour;
                    n.thumbnailPath = item->thumbnailPath;
                    parent->add(n.id, n);
                }
            }
        };
        attach(attach, QString(), catNode);
    }
    return root;
}

}  // namespace tessarine_studio
