#include "features/workspace/tree/ws_node.h"

#include <QUuid>

#include <algorithm>
#include <unordered_set>

namespace tessarine_studio {

namespace tc = tessarine_client;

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

std::optional<WSSection> sectionFromName(QStringView name) {
    for (WSSection s : kWSSections)
        if (sectionName(s) == name) return s;
    return std::nullopt;
}

QString wsKindName(WSKind kind) {
    static const char* const names[] = {"book",
                                        "pictureBook",
                                        "pictureBookPage",
                                        "comicBook",
                                        "screenplayProject",
                                        "screenplayDocument",
                                        "screenplaySeason",
                                        "frontMatter",
                                        "backMatter",
                                        "customPage",
                                        "draft",
                                        "part",
                                        "chapter",
                                        "scene",
                                        "world",
                                        "planningCat",
                                        "planningFolder",
                                        "mindMap",
                                        "researchBoard",
                                        "timeline",
                                        "plot",
                                        "note"};
    return QString::fromLatin1(names[int(kind)]);
}

QString planningCatName(WSPlanningCat cat) {
    static const char* const names[] = {"mindMaps", "researchBoards", "timelines", "plots", "notes"};
    return QString::fromLatin1(names[int(cat)]);
}

QString planningCatLabel(WSPlanningCat cat) {
    static const char* const labels[] = {"Mind Maps", "Research Boards", "Timelines", "Plots", "Notes"};
    return QString::fromLatin1(labels[int(cat)]);
}

tc::PlanningCategory planningCategoryOf(WSPlanningCat cat) { return static_cast<tc::PlanningCategory>(int(cat)); }

WSKind planningItemKind(WSPlanningCat cat) {
    static const WSKind kinds[] = {WSKind::mindMap, WSKind::researchBoard, WSKind::timeline, WSKind::plot,
                                   WSKind::note};
    return kinds[int(cat)];
}

bool WSNode::isOpenable() const {
    switch (kind) {
        case WSKind::book:
        case WSKind::pictureBook:
        case WSKind::pictureBookPage:
        case WSKind::comicBook:
        case WSKind::screenplayProject:
        case WSKind::screenplayDocument:
        case WSKind::scene:
        case WSKind::chapter:
        case WSKind::mindMap:
        case WSKind::researchBoard:
        case WSKind::timeline:
        case WSKind::plot:
        case WSKind::note:
            return true;
        case WSKind::world:
            return !isFolder;
        default:
            return false;
    }
}

std::optional<WorkspaceTab> WSNode::tab() const {
    if (id.isEmpty()) return std::nullopt;
    std::optional<QString> k;
    switch (kind) {
        case WSKind::book:
            k = QStringLiteral("book");
            break;
        case WSKind::pictureBook:
            k = QStringLiteral("pictureBook");
            break;
        case WSKind::comicBook:
            k = QStringLiteral("comicBook");
            break;
        case WSKind::screenplayProject:
            k = QStringLiteral("screenplayProject");
            break;
        case WSKind::screenplayDocument:
            k = QStringLiteral("screenplayDocument");
            break;
        case WSKind::scene:
            k = QStringLiteral("scene");
            break;
        case WSKind::chapter:
            k = QStringLiteral("chapter");
            break;
        case WSKind::mindMap:
            k = QStringLiteral("mindMap");
            break;
        case WSKind::researchBoard:
            k = QStringLiteral("researchBoard");
            break;
        case WSKind::timeline:
            k = QStringLiteral("timeline");
            break;
        case WSKind::plot:
            k = QStringLiteral("plot");
            break;
        case WSKind::note:
            k = QStringLiteral("note");
            break;
        case WSKind::world:
            k = QStringLiteral("worldNode");
            break;
        default:
            return std::nullopt;
    }
    std::optional<QString> type;
    if (kind == WSKind::world && worldType) type = QString::fromUtf8(std::string(tc::enumToJson(*worldType)));
    return WorkspaceTab(*k, id, label, type);
}

QString WSNode::rowText() const {
    QString text = displayLabel.isEmpty() ? label : displayLabel;
    if (kind == WSKind::draft && isActive) text += QStringLiteral(" (Active)");
    return text;
}

WSSection sectionOf(WSKind kind) {
    if (kind == WSKind::world) return WSSection::world;
    if (int(kind) >= int(WSKind::planningCat)) return WSSection::planning;
    return WSSection::books;
}

bool treeNodeIsPlanningItem(WSKind kind) {
    return kind == WSKind::mindMap || kind == WSKind::researchBoard || kind == WSKind::timeline ||
           kind == WSKind::plot || kind == WSKind::note;
}

TreeNode* TreeNode::add(QString childKey, WSNode node) {
    auto child = std::make_unique<TreeNode>();
    child->key = std::move(childKey);
    child->data = std::move(node);
    child->parent = this;
    children.push_back(std::move(child));
    return children.back().get();
}

int TreeNode::row() const {
    if (!parent) return 0;
    const auto& siblings = parent->children;
    for (int i = 0; i < int(siblings.size()); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

// Straight from the UUID's bytes: every row of a large tree makes a few of these on each rebuild.
QString idText(const tc::UuidValue& id) { return id.toQUuid().toString(QUuid::WithoutBraces); }
QString idText(const std::optional<tc::UuidValue>& id) { return id ? idText(*id) : QString(); }

QString defaultPageLabel(tc::FrontMatterPageType type) {
    static const char* const labels[] = {"Title Page",        "Copyright",  "Dedication", "Epigraph",
                                         "Table of Contents", "Foreword",   "Preface",    "Acknowledgements",
                                         "Introduction",      "Prologue",   "Epilogue",   "Afterword",
                                         "About the Author",  "Blank Page", "Custom"};
    return QString::fromLatin1(labels[int(type)]);
}

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

TreeRoot makeRoot() {
    auto root = std::make_unique<TreeNode>();
    root->key = QStringLiteral("/");
    return root;
}

void addPages(TreeNode* group, const std::vector<tc::FrontMatterPage>& pages, const QString& bookId) {
    for (const auto& page : pages) {
        WSNode n;
        n.kind = WSKind::customPage;
        n.id = idText(page.id);
        n.bookId = bookId;
        n.pageType = page.pageType;
        const QString title = page.title ? text(*page.title) : QString();
        n.label = title.trimmed().isEmpty() ? defaultPageLabel(page.pageType) : title;
        group->add(n.id, n);
    }
}

void addChapter(TreeNode* parent, const tc::Chapter& chapter, const QString& draftId,
                const std::unordered_map<QString, std::int64_t>& words) {
    WSNode n;
    n.kind = WSKind::chapter;
    n.id = idText(chapter.id);
    n.label = text(chapter.title);
    // Sort orders count from 0 (the server numbers the first chapter 0); the author reads 1.
    n.displayLabel = QString::number(chapter.sortOrder + 1) + QStringLiteral(". ") + n.label;
    n.draftId = draftId;
    TreeNode* node = parent->add(n.id, n);
    if (!chapter.scenes) return;
    node->children.reserve(chapter.scenes->size());
    for (const tc::Scene& scene : *chapter.scenes) {
        WSNode s;
        s.kind = WSKind::scene;
        s.id = idText(scene.id);
        s.label = text(scene.title);
        const auto live = words.empty() ? words.end() : words.find(s.id);
        s.isEmpty = (live != words.end() ? live->second : scene.wordCount) == 0;
        QString key = s.id;  // not s.id beside std::move(s): the order of the two is unspecified
        node->add(std::move(key), std::move(s));
    }
}

}  // namespace

TreeRoot buildBooksRoot(const BooksInputs& in) {
    TreeRoot root = makeRoot();
    if (!in.project) return root;
    const tc::Project& project = *in.project;
    const QString projectId = idText(project.id);
    const bool noDocs = !project.screenplayDocuments || project.screenplayDocuments->empty();
    const bool noSeasons = !project.screenplaySeasons || project.screenplaySeasons->empty();
    if (project.type == tc::ProjectType::screenplay && noDocs && noSeasons) {
        WSNode n;
        n.kind = WSKind::screenplayProject;
        n.label = QStringLiteral("Start screenplay");
        n.id = projectId;
        root->add(QStringLiteral("screenplay-project:") + projectId, n);
    }
    if (!noDocs) {
        for (const auto& doc : *project.screenplayDocuments) {
            if (doc.episodeId) continue;
            WSNode n;
            n.kind = WSKind::screenplayDocument;
            n.id = idText(doc.id);
            n.label = text(doc.title);
            n.projectId = idText(doc.projectId);
            root->add(n.id, n);
        }
    }
    if (!noSeasons) {
        for (const auto& season : *project.screenplaySeasons) {
            WSNode n;
            n.kind = WSKind::screenplaySeason;
            n.id = idText(season.id);
            n.label = text(season.name);
            n.projectId = projectId;
            n.season = std::make_shared<const tc::ScreenplaySeason>(season);
            TreeNode* seasonNode = root->add(QStringLiteral("season:") + n.id, n);
            if (!season.episodes) continue;
            for (const auto& episode : *season.episodes) {
                // Several documents naming one episode: the last one wins.
                const tc::ScreenplayDocument* doc = nullptr;
                if (!noDocs)
                    for (const auto& d : *project.screenplayDocuments)
                        if (d.episodeId && *d.episodeId == episode.id) doc = &d;
                if (!doc) continue;
                WSNode e;
                e.kind = WSKind::screenplayDocument;
                e.id = idText(doc->id);
                e.label = text(episode.code) + QStringLiteral(" \u00B7 ") + text(doc->title);
                e.projectId = projectId;
                e.episode = std::make_shared<const tc::ScreenplayEpisode>(episode);
                seasonNode->add(e.id, e);
            }
        }
    }
    if (project.books) {
        for (const tc::Book& book : *project.books) {
            WSNode b;
            b.kind = WSKind::book;
            b.id = idText(book.id);
            b.label = text(book.title);
            if (book.frontCoverPath) b.coverPath = text(*book.frontCoverPath);
            TreeNode* bookNode = root->add(b.id, b);
            const auto matter = in.matter.find(b.id);

            WSNode fm;
            fm.kind = WSKind::frontMatter;
            fm.label = QStringLiteral("Front Matter");
            fm.bookId = b.id;
            TreeNode* front = bookNode->add(QStringLiteral("fm:") + b.id, fm);
            if (matter != in.matter.end()) addPages(front, matter->second.first, b.id);

            if (book.drafts) {
                for (const tc::Draft& draft : *book.drafts) {
                    WSNode d;
                    d.kind = WSKind::draft;
                    d.id = idText(draft.id);
                    d.label = text(draft.name);
                    d.isActive = draft.isActive;
                    TreeNode* draftNode = bookNode->add(d.id, d);
                    std::vector<const tc::BookPart*> parts;
                    if (draft.parts)
                        for (const auto& p : *draft.parts) parts.push_back(&p);
                    std::stable_sort(parts.begin(), parts.end(), [](const tc::BookPart* a, const tc::BookPart* b) {
                        return a->sortOrder < b->sortOrder;
                    });
                    std::unordered_map<QString, TreeNode*> partNodes;
                    for (const tc::BookPart* part : parts) {
                        WSNode p;
                        p.kind = WSKind::part;
                        p.id = idText(part->id);
                        p.label = text(part->title);
                        p.draftId = d.id;
                        partNodes.emplace(p.id, draftNode->add(QStringLiteral("part:") + p.id, p));
                    }
                    if (!draft.chapters) continue;
                    // Chapters in a part go under it; the rest follow the parts directly.
                    for (const tc::Chapter& chapter : *draft.chapters) {
                        const auto part = chapter.partId ? partNodes.find(idText(*chapter.partId)) : partNodes.end();
                        if (part != partNodes.end()) addChapter(part->second, chapter, d.id, in.wordCounts);
                    }
                    for (const tc::Chapter& chapter : *draft.chapters) {
                        const bool inPart = chapter.partId && partNodes.count(idText(*chapter.partId));
                        if (!inPart) addChapter(draftNode, chapter, d.id, in.wordCounts);
                    }
                }
            }

            WSNode bm;
            bm.kind = WSKind::backMatter;
            bm.label = QStringLiteral("Back Matter");
            bm.bookId = b.id;
            TreeNode* back = bookNode->add(QStringLiteral("bm:") + b.id, bm);
            if (matter != in.matter.end()) addPages(back, matter->second.second, b.id);
        }
    }
    if (project.pictureBookDocuments) {
        for (const auto& doc : *project.pictureBookDocuments) {
            WSNode pb;
            pb.kind = WSKind::pictureBook;
            pb.id = idText(doc.id);
            pb.label = text(doc.title);
            TreeNode* node = root->add(pb.id, pb);
            const auto spreads = in.spreads.find(pb.id);
            if (spreads == in.spreads.end()) continue;
            std::vector<const tc::PictureBookSpread*> ordered;
            for (const auto& s : spreads->second) ordered.push_back(&s);
            std::stable_sort(ordered.begin(), ordered.end(),
                             [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
            int n = 0;
            for (const auto* spread : ordered) {
                if (!spread->pages) continue;
                std::vector<const tc::PictureBookPage*> pages;
                for (const auto& p : *spread->pages) pages.push_back(&p);
                std::stable_sort(pages.begin(), pages.end(),
                                 [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
                for (const auto* page : pages) {
                    WSNode pg;
                    pg.kind = WSKind::pictureBookPage;
                    pg.id = idText(page->id);
                    pg.label = QStringLiteral("Page %1").arg(++n);
                    pg.pictureBookId = pb.id;
                    pg.pictureBookTitle = pb.label;
                    node->add(QStringLiteral("picture-book-page:") + pg.id, pg);
                }
            }
        }
    }
    if (project.comicBookDocuments) {
        for (const auto& doc : *project.comicBookDocuments) {
            WSNode cb;
            cb.kind = WSKind::comicBook;
            cb.id = idText(doc.id);
            cb.label = text(doc.title);
            root->add(cb.id, cb);
        }
    }
    return root;
}

TreeRoot buildWorldRoot(const std::vector<tc::WorldNode>& nodes) {
    TreeRoot root = makeRoot();
    // Folders first, then by lower-case name; each key is made once, not per comparison.
    struct Sorted {
        const tc::WorldNode* node;
        bool folder;
        QString name;
    };
    std::vector<Sorted> sorted;
    sorted.reserve(nodes.size());
    std::unordered_set<QString> known;
    known.reserve(nodes.size());
    for (const auto& n : nodes) {
        sorted.push_back({&n, n.type == tc::WorldNodeType::folder, text(n.name).toLower()});
        known.insert(idText(n.id));
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
        if (a.folder != b.folder) return a.folder;
        return a.name < b.name;
    });
    // Children listed per parent, each list already in display order.
    std::unordered_map<QString, std::vector<const tc::WorldNode*>> byParent;
    for (const Sorted& s : sorted) {
        const tc::WorldNode* n = s.node;
        const QString parent = idText(n->parentId);
        if (!parent.isEmpty() && !known.count(parent)) continue;  // orphan: left out with its subtree
        byParent[parent].push_back(n);
    }
    // Attached from the top down: a parent chain that never reaches the top (a cycle) stays out.
    std::unordered_set<QString> attached;
    std::vector<std::pair<QString, TreeNode*>> queue{{QString(), root.get()}};
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const auto [parentId, parentNode] = queue[i];
        const auto it = byParent.find(parentId);
        if (it == byParent.end()) continue;
        for (const tc::WorldNode* n : it->second) {
            WSNode w;
            w.kind = WSKind::world;
            w.id = idText(n->id);
            if (!attached.insert(w.id).second) continue;
            w.label = text(n->name);
            w.worldType = n->type;
            w.isFolder = n->type == tc::WorldNodeType::folder;
            queue.emplace_back(w.id, parentNode->add(w.id, w));
        }
    }
    return root;
}

namespace {

struct PlanningItem {
    QString folderId;
    QString id;
    WSKind kind;
    QString name;
    QString thumbnailPath;
};

template <typename R>
void normalise(std::vector<PlanningItem>& out, const std::vector<R>& records, WSKind kind) {
    for (const R& r : records) {
        PlanningItem item{idText(r.folderId), idText(r.id), kind, text(r.name), {}};
        if (r.thumbnailPath) item.thumbnailPath = text(*r.thumbnailPath);
        out.push_back(std::move(item));
    }
}

// A stable sort by lower-case name, each key made once rather than on every comparison.
template <typename T, typename Name>
void sortByLowerName(std::vector<T>& list, Name name) {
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
    for (WSPlanningCat cat : kWSPlanningCats) {
        WSNode c;
        c.kind = WSKind::planningCat;
        c.label = planningCatLabel(cat);
        c.planningCat = cat;
        TreeNode* catNode = root->add(QStringLiteral("cat:") + planningCatName(cat), c);

        std::vector<const tc::PlanningFolder*> folders;
        for (const auto& f : in.folders)
            if (f.category == planningCategoryOf(cat)) folders.push_back(&f);
        std::vector<PlanningItem> items;
        switch (cat) {
            case WSPlanningCat::mindMaps:
                normalise(items, in.mindMaps, WSKind::mindMap);
                break;
            case WSPlanningCat::researchBoards:
                normalise(items, in.boards, WSKind::researchBoard);
                break;
            case WSPlanningCat::timelines:
                normalise(items, in.timelines, WSKind::timeline);
                break;
            case WSPlanningCat::plots:
                normalise(items, in.plots, WSKind::plot);
                break;
            case WSPlanningCat::notes:
                normalise(items, in.notes, WSKind::note);
                break;
        }
        sortByLowerName(folders, [](const tc::PlanningFolder* f) { return text(f->name); });
        sortByLowerName(items, [](const PlanningItem& item) { return item.name; });
        std::unordered_set<QString> folderIds;
        for (auto* f : folders) folderIds.insert(idText(f->id));
        std::unordered_map<QString, std::vector<const tc::PlanningFolder*>> folderGroups;
        for (auto* f : folders) {
            const QString parent = idText(f->parentId);
            folderGroups[folderIds.count(parent) ? parent : QString()].push_back(f);
        }
        std::unordered_map<QString, std::vector<const PlanningItem*>> itemGroups;
        for (const auto& item : items)
            itemGroups[folderIds.count(item.folderId) ? item.folderId : QString()].push_back(&item);

        // Depth first from the top group; a folder is attached once, so a cycle ends the walk.
        std::unordered_set<QString> attached;
        auto attach = [&](auto&& self, const QString& group, TreeNode* parent) -> void {
            if (auto f = folderGroups.find(group); f != folderGroups.end()) {
                for (auto* folder : f->second) {
                    WSNode n;
                    n.kind = WSKind::planningFolder;
                    n.id = idText(folder->id);
                    if (!attached.insert(n.id).second) continue;
                    n.label = text(folder->name);
                    n.planningCat = cat;
                    TreeNode* node = parent->add(n.id, n);
                    self(self, n.id, node);
                }
            }
            if (auto i = itemGroups.find(group); i != itemGroups.end()) {
                for (const PlanningItem* item : i->second) {
                    WSNode n;
                    n.kind = item->kind;
                    n.id = item->id;
                    n.label = item->name;
                    n.planningCat = cat;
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
