/*
 * Builds project records from the inside out: scenes go into chapters, chapters and parts into
 * drafts, drafts into books and books into a project, each builder copying the finished children
 * it is given. Links such as a chapter's part or a record's folder are made by name through uid,
 * so both ends meet without passing ids around, in whatever order they are built. The same name
 * always gives the same id, so records that must differ need different names. Further builders
 * supply fixed lists for sections and planning categories, and outline turns the resulting nodes
 * into one line of text.
 */
#pragma once

// Small records for the project tree's tests: ids from short names, so expectations read well.

#include "core/registry/tree_planning.h"
#include "features/workspace/tree/ws_node.h"

#include <QCryptographicHash>

#include <optional>
#include <string>
#include <vector>

namespace tree_fixtures {

namespace tc = tessarine_client;
using tessarine_studio::TreeNode;

// A stable UUID derived from a name.
inline tc::UuidValue uid(const char* name) {
    // MD5 gives 32 hex digits. Digits 12 and 16, counted from 0, are skipped and replaced by 4 and
    // 8, which gives the text the shape of a version 4 UUID. The name "a" hashes to
    // 0cc175b9c0f1b6a831c399e269772661 and becomes 0cc175b9-c0f1-46a8-81c3-99e269772661.
    const QByteArray h = QCryptographicHash::hash(QByteArray(name), QCryptographicHash::Md5).toHex();
    const QString t = QString::fromLatin1(h);
    return tc::UuidValue::parse(QStringLiteral("%1-%2-4%3-8%4-%5")
                                    .arg(t.mid(0, 8), t.mid(8, 4), t.mid(13, 3), t.mid(17, 3), t.mid(20, 12))
                                    .toStdString());
}
inline QString uidText(const char* name) { return tessarine_studio::idText(uid(name)); }

inline tc::Scene scene(const char* name, std::int64_t words = 10) {
    tc::Scene s;
    s.id = uid(name);
    s.title = name;
    s.wordCount = words;
    return s;
}

inline tc::Chapter chapter(const char* name, std::int64_t sortOrder, std::vector<tc::Scene> scenes = {},
                           const char* part = nullptr) {
    tc::Chapter c;
    c.id = uid(name);
    c.title = name;
    c.sortOrder = sortOrder;
    // Kept different from the sort order, so that code reading one for the other shows up: sort
    // order 2 gets number 102.
    c.chapterNumber = sortOrder + 100;
    // Only the link is set. The part itself has to be passed to draft under the same name.
    if (part) c.partId = uid(part);
    tc::RecordList<tc::Scene> list;
    for (auto& s : scenes) list.push_back(s);
    // Assigned even when no scenes are given, so the chapter then carries an empty list.
    c.scenes = list;
    return c;
}

inline tc::BookPart part(const char* name, std::int64_t sortOrder) {
    tc::BookPart p;
    p.id = uid(name);
    p.title = name;
    p.sortOrder = sortOrder;
    return p;
}

// Chapters lie flat beside the parts, and a chapter belongs to a part only through its partId.
// Nothing here stops a book from having several active drafts, or none; that is up to the test.
inline tc::Draft draft(const char* name, bool active, std::vector<tc::BookPart> parts,
                       std::vector<tc::Chapter> chapters) {
    tc::Draft d;
    d.id = uid(name);
    d.name = name;
    d.isActive = active;
    tc::RecordList<tc::BookPart> pl;
    for (auto& p : parts) pl.push_back(p);
    d.parts = pl;
    tc::RecordList<tc::Chapter> cl;
    for (auto& c : chapters) cl.push_back(c);
    d.chapters = cl;
    return d;
}

inline tc::Book book(const char* name, std::vector<tc::Draft> drafts) {
    tc::Book b;
    b.id = uid(name);
    b.title = name;
    tc::RecordList<tc::Draft> dl;
    for (auto& d : drafts) dl.push_back(d);
    b.drafts = dl;
    return b;
}

inline tc::Project project(const char* name, std::vector<tc::Book> books) {
    tc::Project p;
    p.id = uid(name);
    p.name = name;
    tc::RecordList<tc::Book> bl;
    for (auto& b : books) bl.push_back(b);
    p.books = bl;
    return p;
}

// A row of a kind's section list: a folder, or a record of a type, under a parent when given.
inline tessarine_studio::TreeSectionItem sectionItem(const char* name, const char* type, const char* parent = nullptr) {
    tessarine_studio::TreeSectionItem item;
    item.id = uidText(name);
    item.name = QString::fromUtf8(name);
    item.type = QString::fromUtf8(type);
    // The type text alone decides: "folder" sets the flag, icon and colour of a folder, and any
    // other type gives a record with the "person" icon.
    item.isFolder = item.type == QStringLiteral("folder");
    item.icon = item.isFolder ? QStringLiteral("folder") : QStringLiteral("person");
    // fromRgba reads the top byte as alpha, so FF makes both colours opaque.
    item.colour = QColor::fromRgba(item.isFolder ? 0xFFD8B56A : 0xFF5BA4E6);
    if (parent) item.parentId = uidText(parent);
    return item;
}

// A throw-away kind's rows of the world section ("lore" rows opening "lore" tabs).
inline tessarine_studio::TreeSectionSource loreRows(std::vector<tessarine_studio::TreeSectionItem> items) {
    tessarine_studio::TreeSectionSource source;
    source.section = QStringLiteral("world");
    source.nodeKind = QStringLiteral("lore");
    source.tabKind = QStringLiteral("lore");
    // The callback owns a copy of the rows and ignores both arguments, so it gives the same answer
    // for every project.
    source.list = [items](const tessarine_studio::ConsumerRef&, const tc::UuidValue&) {
        return tessarine_studio::TreeSectionList{true, items};
    };
    return source;
}

inline tc::PlanningFolder folder(const char* name, tc::PlanningCategory cat, const char* parent = nullptr) {
    tc::PlanningFolder f;
    f.id = uid(name);
    f.name = name;
    f.category = cat;
    // The parent is named, not passed: it has to be the name given to another folder, or the link
    // points at nothing.
    if (parent) f.parentId = uid(parent);
    return f;
}

// A record of a kind's planning list, as the kind's list holds it.
struct PlannedRecord {
    tc::UuidValue id;
    std::optional<tc::UuidValue> folderId;
    std::string name;
    std::optional<std::string> thumbnailPath;
};

inline PlannedRecord planned(const char* name, const char* folderName = nullptr) {
    PlannedRecord r;
    r.id = uid(name);
    r.name = name;
    // Matches the folder built by folder with the same name; without a name the record has no
    // folder.
    if (folderName) r.folderId = uid(folderName);
    return r;
}

// A planning category as a kind registers one ("memos", "Memos", rows of kind "memo"), listing
// `items`. A planning folder is filed under the category whose row kind its category names.
inline tessarine_studio::TreePlanningCategory planningCategory(const char* name, const char* label, const char* kind,
                                                               int place,
                                                               std::vector<tessarine_studio::TreePlanningItem> items = {}) {
    tessarine_studio::TreePlanningCategory c;
    c.name = QString::fromLatin1(name);
    c.label = QString::fromLatin1(label);
    c.nodeKind = QString::fromLatin1(kind);
    c.place = place;
    c.icon = QStringLiteral("folder");
    // As in loreRows, the items are copied into the callback and the project asked about makes no
    // difference.
    c.list = [items](const tessarine_studio::ConsumerRef&, const tc::UuidValue&) {
        return tessarine_studio::TreePlanningList{true, items};
    };
    return c;
}

inline std::vector<tessarine_studio::TreePlanningItem> planningItems(const std::vector<PlannedRecord>& records) {
    // Goes through the studio's own conversion, with the records wrapped as data that has arrived,
    // so tests get items made the way that function makes them. It is used here with
    // PlannedRecord, so the fields it reads must keep their names there.
    return tessarine_studio::treePlanningList(tessarine_studio::AsyncValue<std::vector<PlannedRecord>>::data(records))
        .items;
}

// "label[children…]" outline of a subtree, for compact expectations.
inline QString outlineText(const TreeNode& node) {
    // Only what lies below the node is written, not the node itself: a root holding A, with B and
    // C inside, and then D gives "A[B,C],D". Names are not escaped, so commas and brackets in them
    // would blur the outline.
    QStringList parts;
    for (const auto& c : node.children) {
        // A node without data has no row text and is shown by its key.
        QString s = c->data ? c->data->rowText() : c->key;
        // A node without children gets no brackets, so an empty folder looks the same as a leaf.
        if (!c->children.empty()) s += QLatin1Char('[') + outlineText(*c) + QLatin1Char(']');
        parts << s;
    }
    return parts.join(QLatin1Char(','));
}
// As a std::string, the outline is printed as readable text when an expectation fails.
inline std::string outline(const TreeNode& node) { return outlineText(node).toStdString(); }
inline QString Q(const char* text) { return QString::fromUtf8(text); }

}  // namespace tree_fixtures
