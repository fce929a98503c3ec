/*
 * Builds a zip archive of a whole project: a Markdown file per chapter and world node, and
 * planning items as Markdown or Mermaid text. The generate method fixes the root folder and runs
 * the writers in turn, each adding entries to one shared Archive. Titles become path names through
 * _sanitize and then _unique, whose set of taken names stands for one directory, so every
 * directory needs a fresh set. Rich text passes through _deltaToMarkdown, and a ZipError reaches
 * the caller as ProjectExportError.
 */
#include "book/project_export_generator.h"

#include "book/delta_convert.h"
#include "book/delta_walk.h"
#include "book/planning_graph.h"
#include "common/xml_text.h"
#include "common/zip_writer.h"

#include <QString>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace tessarine_export {

namespace {

using namespace tessarine_client;

// Folds case through QString because the text is UTF-8: a bytewise fold would miss letters such as
// É.
std::string lower(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size())).toLower().toStdString();
}

// Trailing white space off, exactly one line feed on.
std::string finished(const std::string& text) { return std::string(delta::trimmedRight(text)) + "\n"; }

bool blank(const std::optional<std::string>& s) { return !s || delta::isBlank(*s); }

struct Archive {
    ZipWriter zip;
    void addText(const std::string& path, const std::string& text) {
        zip.add(path, QByteArrayView(text.data(), qsizetype(text.size())));
    }
};

std::string chapterMarkdown(const Chapter& chapter, const SceneContents& contents) {
    std::string s = "# " + chapter.title + "\n\n";
    const auto scenes = scenesInOrder(chapter);
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        // Written before each scene but the first, so the rule stands only between scenes.
        if (i > 0) s += "---\n\n";
        s += "## " + scenes[i]->title + "\n\n";
        const auto* content = sceneContent(contents, scenes[i]->id);
        // A scene with no entry and one whose entry is empty are treated alike: the heading stays
        // and the body is left out.
        const std::string md = ProjectExportGenerator::_deltaToMarkdown(content ? *content : std::nullopt);
        if (!md.empty()) s += md + "\n\n";
    }
    return finished(s);
}

void writeBooks(Archive& a, const Project& project, const SceneContents& contents, const std::string& path) {
    if (!project.books) return;
    std::vector<const Book*> books;
    for (const auto& b : *project.books) books.push_back(&b);
    // Folder numbers come from the position after sorting, not from sortOrder itself: orders 5 and
    // 9 give 01 and 02.
    std::stable_sort(books.begin(), books.end(), [](auto* x, auto* y) { return x->sortOrder < y->sortOrder; });
    std::unordered_set<std::string> bookNames;
    for (std::size_t i = 0; i < books.size(); ++i) {
        const std::string bookDir =
            path + "/" +
            ProjectExportGenerator::_unique(bookNames, ProjectExportGenerator::_num(i + 1) + " - " +
                                                           ProjectExportGenerator::_sanitize(books[i]->title, "Book"));
        // Only files are added to the archive, so a book without chapters leaves no folder. Its
        // number is used up all the same, and the folders that do appear can skip from 01 to 03.
        if (!books[i]->drafts) continue;
        std::unordered_set<std::string> draftNames;
        for (const auto& draft : *books[i]->drafts) {
            const std::string draftDir =
                bookDir + "/" +
                ProjectExportGenerator::_unique(draftNames, ProjectExportGenerator::_sanitize(draft.name, "Draft"));
            if (!draft.chapters) continue;
            std::vector<Chapter> chapters(draft.chapters->begin(), draft.chapters->end());
            const auto ordered = chaptersInOrder(chapters);
            std::unordered_set<std::string> chapterNames;
            for (std::size_t k = 0; k < ordered.size(); ++k) {
                // The number is part of the name passed to _unique, so two chapters with the same
                // title already differ, as in "01 - Dawn" and "02 - Dawn".
                const std::string name = ProjectExportGenerator::_unique(
                    chapterNames, ProjectExportGenerator::_num(k + 1) + " - " +
                                      ProjectExportGenerator::_sanitize(ordered[k]->title, "Chapter"));
                a.addText(draftDir + "/" + name + ".md", chapterMarkdown(*ordered[k], contents));
            }
        }
    }
}

std::string_view worldTypeName(WorldNodeType t) {
    const auto& names = EnumTraits<WorldNodeType>::info.names;
    // A value beyond the name table reads as "folder" instead of indexing past its end.
    const auto i = static_cast<std::size_t>(t);
    return i < names.size() ? names[i] : "folder";
}

std::string worldNodeMarkdown(const WorldNode& n) {
    std::string s = "# " + n.name + "\n\n**Type:** " + std::string(worldTypeName(n.type)) + "\n\n";
    const std::string notes = ProjectExportGenerator::_deltaToMarkdown(n.notes);
    if (!notes.empty()) s += notes + "\n\n";
    // The table is written only when there are fields. Both columns go through _cell, as a pipe or
    // line feed in the data would break the row.
    if (n.extraFields && !n.extraFields->empty()) {
        s += "## Details\n\n| Field | Value |\n| --- | --- |\n";
        for (const auto& [k, v] : *n.extraFields)
            s += "| " + ProjectExportGenerator::_cell(k) + " | " + ProjectExportGenerator::_cell(v) + " |\n";
        s += "\n";
    }
    if (n.tags && !n.tags->empty()) {
        s += "**Tags:** ";
        for (std::size_t i = 0; i < n.tags->size(); ++i) s += (i ? ", " : "") + (*n.tags)[i];
        s += "\n\n";
    }
    return finished(s);
}

void writeWorld(Archive& a, const std::vector<WorldNode>& nodes, const std::string& path) {
    if (nodes.empty()) return;
    std::unordered_map<std::string, std::vector<const WorldNode*>> byParent;
    // Nodes without a parent share one key, the one the walk starts from. The map holds pointers
    // into `nodes`, so that vector must not change during the walk.
    for (const auto& n : nodes) byParent[n.parentId ? n.parentId->toString() : std::string()].push_back(&n);
    // Iterative walk: a deep tree cannot exhaust the stack.
    std::vector<std::pair<std::string, std::string>> stack{{std::string(), path}};
    std::unordered_set<std::string> visited;
    while (!stack.empty()) {
        // The binding is a copy, which is needed because pop_back destroys the element on the next
        // line.
        auto [key, dir] = stack.back();
        stack.pop_back();
        if (!visited.insert(key).second) continue;  // ids repeated in the tree
        auto it = byParent.find(key);
        if (it == byParent.end()) continue;
        std::vector<const WorldNode*> children = it->second;
        std::stable_sort(children.begin(), children.end(),
                         [](auto* x, auto* y) { return x->sortOrder < y->sortOrder; });
        std::unordered_set<std::string> taken;
        std::vector<std::pair<std::string, std::string>> next;
        for (const WorldNode* n : children) {
            const bool folder = n->type == WorldNodeType::folder;
            const std::string name = ProjectExportGenerator::_unique(
                taken, ProjectExportGenerator::_sanitize(n->name, folder ? "Folder" : "Node"));
            // Folders get no file of their own; they show up only through the paths of the nodes
            // below them.
            if (!folder) a.addText(dir + "/" + name + ".md", worldNodeMarkdown(*n));
            const std::string id = n->id.toString();
            // A node that is not a folder but has children is written as a file and also opens a
            // directory: Rome.md beside Rome/. Leaf nodes are not pushed, as there is nothing
            // below them to visit.
            if (folder || byParent.count(id)) next.emplace_back(id, dir + "/" + name);
        }
        // The stack hands back the last entry first, so pushing in reverse makes children A, B, C
        // come out in that order.
        for (auto r = next.rbegin(); r != next.rend(); ++r) stack.push_back(*r);
    }
}

std::string noteMarkdown(const Note& note) {
    std::string s = "# " + note.name + "\n\n";
    const std::string md = ProjectExportGenerator::_deltaToMarkdown(note.content);
    if (!md.empty()) s += md + "\n";
    return finished(s);
}

// The floor of 1 also stops a negative level from turning into a huge unsigned length.
std::string hashes(int level) { return std::string(std::size_t(std::max(level, 1)), '#'); }

// The list is taken by value because it is sorted here, which leaves the caller's order alone.
// Scene headings go one level below the chapter heading.
void writePlotChapters(std::string& s, std::vector<const PlotChapter*> chapters, int level) {
    std::stable_sort(chapters.begin(), chapters.end(), [](auto* x, auto* y) { return x->sortOrder < y->sortOrder; });
    for (const PlotChapter* c : chapters) {
        s += hashes(level) + " " + c->title;
        if (!blank(c->actLabel)) s += " \u2014 " + *c->actLabel;
        s += "\n\n";
        if (!blank(c->summary)) s += *c->summary + "\n\n";
        if (!c->scenes) continue;
        std::vector<const PlotScene*> scenes;
        for (const auto& sc : *c->scenes) scenes.push_back(&sc);
        std::stable_sort(scenes.begin(), scenes.end(), [](auto* x, auto* y) { return x->sortOrder < y->sortOrder; });
        for (const PlotScene* sc : scenes) {
            s += hashes(level + 1) + " " + sc->title + "\n\n";
            // Records whether a bullet was written, since the blank line that closes the list is
            // wanted only then.
            bool any = false;
            for (const auto& [labelText, field] : {std::pair{"**POV:** ", &sc->povCharacter},
                                                   {"**Beat:** ", &sc->beatTag},
                                                   {"**Goal:** ", &sc->goal},
                                                   {"**Conflict:** ", &sc->conflict},
                                                   {"**Outcome:** ", &sc->outcome}}) {
                if (blank(*field)) continue;
                // The first star reaches the optional through its pointer and the second its text;
                // the blank test above has ruled out an empty optional.
                s += std::string("- ") + labelText + **field + "\n";
                any = true;
            }
            if (any) s += "\n";
            if (!blank(sc->summary)) s += *sc->summary + "\n\n";
        }
    }
}

// Without parts, chapters are written directly at `level`. With parts, each part heading takes
// `level`, its chapters move one deeper, and chapters that have no part follow last at `level`. A
// part without chapters still gets its heading.
void writePlotScope(std::string& s, const std::vector<const PlotChapter*>& chapters, std::vector<const PlotPart*> parts,
                    int level) {
    if (parts.empty()) {
        writePlotChapters(s, chapters, level);
        return;
    }
    std::stable_sort(parts.begin(), parts.end(), [](auto* x, auto* y) { return x->sortOrder < y->sortOrder; });
    for (const PlotPart* p : parts) {
        s += hashes(level) + " Part: " + p->title;
        if (!blank(p->subtitle)) s += ": " + *p->subtitle;
        s += "\n\n";
        std::vector<const PlotChapter*> inPart;
        for (const auto* c : chapters) {
            if (c->plotPartId && *c->plotPartId == p->id) inPart.push_back(c);
        }
        writePlotChapters(s, inPart, level + 1);
    }
    std::vector<const PlotChapter*> loose;
    for (const auto* c : chapters) {
        if (!c->plotPartId) loose.push_back(c);
    }
    if (!loose.empty()) writePlotChapters(s, loose, level);
}

std::string plotMarkdown(const Plot& plot) {
    std::string s = "# " + plot.name + "\n\n";
    if (!blank(plot.structureTemplate)) s += "**Structure:** " + *plot.structureTemplate + "\n\n";
    if (!blank(plot.description)) s += *plot.description + "\n\n";
    std::vector<const PlotPart*> parts;
    if (plot.parts) {
        for (const auto& p : *plot.parts) parts.push_back(&p);
    }
    std::vector<const PlotBook*> books;
    if (plot.books) {
        for (const auto& b : *plot.books) books.push_back(&b);
    }
    // Books that share a number keep their stored order, since the sort is stable.
    std::stable_sort(books.begin(), books.end(), [](auto* x, auto* y) { return x->bookNumber < y->bookNumber; });
    for (const PlotBook* b : books) {
        s += "## Book " + std::to_string(b->bookNumber) + ": " + b->title + "\n\n";
        std::vector<const PlotChapter*> chapters;
        if (b->chapters) {
            for (const auto& c : *b->chapters) chapters.push_back(&c);
        }
        std::vector<const PlotPart*> bookParts;
        // Parts live in one list on the plot, so each book picks out those that name it. Parts
        // that name no book are kept for the plot's own chapters below.
        for (const auto* p : parts) {
            if (p->plotBookId && *p->plotBookId == b->id) bookParts.push_back(p);
        }
        writePlotScope(s, chapters, bookParts, 3);
    }
    if (plot.chapters && !plot.chapters->empty()) {
        // The extra heading separates these chapters from the last book. It takes level 2, which
        // is why the chapters start at 3 when there are books and at 2 when there are none.
        if (!books.empty()) s += "## Chapters\n\n";
        std::vector<const PlotChapter*> chapters;
        for (const auto& c : *plot.chapters) chapters.push_back(&c);
        std::vector<const PlotPart*> loose;
        for (const auto* p : parts) {
            if (!p->plotBookId) loose.push_back(p);
        }
        writePlotScope(s, chapters, loose, books.empty() ? 2 : 3);
    }
    return finished(s);
}

// Writes one kind of planning item into its folder tree, with `content` turning an item into the
// text of its file. Nothing is written for a kind without items, even if folders exist for it.
template <typename T, typename Content>
void writeCategory(Archive& a, PlanningCategory category, const std::string& path, const char* extension,
                   const std::vector<T>& items, const std::vector<PlanningFolder>& folders, Content content) {
    if (items.empty()) return;
    std::unordered_map<std::string, std::vector<const PlanningFolder*>> foldersByParent;
    for (const auto& f : folders) {
        // One folder list serves all the kinds, so folders of other categories are filtered out
        // here.
        if (f.category == category) foldersByParent[f.parentId ? f.parentId->toString() : std::string()].push_back(&f);
    }
    std::unordered_map<std::string, std::vector<const T*>> itemsByFolder;
    // Items without a folder share the key that the walk starts from, so they land directly under
    // `path`.
    for (const auto& i : items) itemsByFolder[i.folderId ? i.folderId->toString() : std::string()].push_back(&i);
    // Case is folded so that "alpha" comes before "Beta"; a plain byte comparison would put
    // capitals first.
    auto byName = [](auto* x, auto* y) { return lower(x->name) < lower(y->name); };
    std::vector<std::pair<std::string, std::string>> stack{{std::string(), path}};
    std::unordered_set<std::string> visited;
    while (!stack.empty()) {
        auto [key, dir] = stack.back();
        stack.pop_back();
        if (!visited.insert(key).second) continue;  // folders that name each other as parent
        // Shared by the items and subfolders of one directory. Items claim their names first, so a
        // folder named like an item gets the suffix: Rome.md and "Rome (2)/".
        std::unordered_set<std::string> taken;
        if (auto it = itemsByFolder.find(key); it != itemsByFolder.end()) {
            auto list = it->second;
            std::stable_sort(list.begin(), list.end(), byName);
            for (const T* item : list) {
                const std::string name =
                    ProjectExportGenerator::_unique(taken, ProjectExportGenerator::_sanitize(item->name, "Item"));
                a.addText(dir + "/" + name + "." + extension, content(*item));
            }
        }
        if (auto it = foldersByParent.find(key); it != foldersByParent.end()) {
            auto list = it->second;
            std::stable_sort(list.begin(), list.end(), byName);
            std::vector<std::pair<std::string, std::string>> next;
            for (const PlanningFolder* f : list) {
                const std::string name =
                    ProjectExportGenerator::_unique(taken, ProjectExportGenerator::_sanitize(f->name, "Folder"));
                next.emplace_back(f->id.toString(), dir + "/" + name);
            }
            // Reversed for the same reason as in writeWorld, so folders are visited in name order.
            for (auto r = next.rbegin(); r != next.rend(); ++r) stack.push_back(*r);
        }
    }
}

}  // namespace

// Replaces characters unfit for a file name with spaces, then tidies the result: "Act 1:
// Rise/Fall?" gives "Act 1 Rise Fall".
std::string ProjectExportGenerator::_sanitize(std::string_view text, std::string_view fallback) {
    std::string s;
    s.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const char32_t c = xml::decodeUtf8(text, i);
        // A slash left in a title would add a directory level to the path; the other characters
        // are refused in Windows file names.
        if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '<' || c == '>' || c == '|' ||
            c == '"')
            s += ' ';
        else s.append(text.data() + start, i - start);
    }
    // Merges the new spaces and trims the ends. Dots and spaces at the end are then removed as
    // well, because Windows does not keep them in names.
    s = mermaid::lineText(s);
    while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
    // A title made only of dots, such as "..", is empty by now and takes the fallback, so it
    // cannot act as a step up in the path.
    return s.empty() ? std::string(fallback) : s;
}

// Names are compared in lower case, because "Intro" and "intro" would be one file on a
// case-insensitive system; the second is returned as "intro (2)". The caller's spelling is kept in
// the result, and the set is updated as a side effect.
std::string ProjectExportGenerator::_unique(std::unordered_set<std::string>& taken, const std::string& base) {
    if (taken.insert(lower(base)).second) return base;
    for (int n = 2;; ++n) {
        std::string candidate = base + " (" + std::to_string(n) + ")";
        // Each candidate is claimed in the same way, so a title that is itself "Intro (2)" pushes
        // the next duplicate to "Intro (3)".
        if (taken.insert(lower(candidate)).second) return candidate;
    }
}

// Pads to two digits so that 01 to 99 sort correctly by name; larger numbers are left as they are.
std::string ProjectExportGenerator::_num(std::size_t n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

// Escapes pipes and folds line feeds into spaces, since a Markdown table row must stay on one
// line: a|b becomes a\|b.
std::string ProjectExportGenerator::_cell(std::string_view text) {
    std::string s;
    for (char c : text) {
        if (c == '|') s += "\\|";
        else s += c;
    }
    return mermaid::lineText(s);
}

std::string ProjectExportGenerator::_deltaToMarkdown(const std::optional<std::string>& text) {
    if (!text) return {};
    const std::string_view t = delta::trimmed(*text);
    if (t.empty()) return {};
    // Only text that starts with a bracket is tried as Delta JSON. Anything else is taken as plain
    // text and returned trimmed.
    if (t.front() == '[') {
        try {
            return DeltaConvert::toMarkdown(t);
        } catch (const DeltaTypeError&) {
        }
    }
    // Also reached when the converter throws DeltaTypeError: the stored text is then exported as
    // it stands, and one bad attribute does not stop the whole export.
    return std::string(t);
}

QByteArray ProjectExportGenerator::generate(const ProjectExportInput& in) {
    auto progress = [&](const char* text) {
        // The callback is optional, and calling an empty one would fail.
        if (in.onProgress) in.onProgress(text);
    };
    try {
        Archive a;
        const std::string root = _sanitize(in.project.name, "Project");
        progress("Writing books\u2026");
        writeBooks(a, in.project, in.sceneContents, root + "/Books");
        progress("Writing world building\u2026");
        writeWorld(a, in.worldNodes, root + "/World");
        progress("Writing planning\u2026");
        const std::string planning = root + "/Planning";
        // The category picks the folders, so it must match the item list beside it. With the wrong
        // one, items inside folders would never be visited.
        writeCategory(a, PlanningCategory::mindMap, planning + "/Mind Maps", "mmd", in.mindMaps, in.planningFolders,
                      [](const MindMap& m) { return mermaid::mindMap(m); });
        writeCategory(a, PlanningCategory::timeline, planning + "/Timelines", "mmd", in.timelines, in.planningFolders,
                      [](const Timeline& t) { return mermaid::timeline(t); });
        writeCategory(a, PlanningCategory::researchBoard, planning + "/Research Boards", "mmd", in.researchBoards,
                      in.planningFolders, [](const ResearchBoard& b) { return mermaid::researchBoard(b); });
        writeCategory(a, PlanningCategory::plot, planning + "/Plots", "md", in.plots, in.planningFolders, plotMarkdown);
        writeCategory(a, PlanningCategory::note, planning + "/Notes", "md", in.notes, in.planningFolders, noteMarkdown);
        // Tested after all the writers have run, so the README appears only when none of them
        // added an entry.
        if (a.zip.entryCount() == 0)
            a.addText(root + "/README.md", "# " + in.project.name + "\n\nThis project has no content to export yet.\n");
        QByteArray bytes = a.zip.finish();
        // An empty result is reported with the same error as a ZipError, so the caller never
        // receives an empty archive.
        if (bytes.isEmpty()) throw ProjectExportError("Failed to encode project archive.");
        return bytes;
    } catch (const ZipError&) {
        throw ProjectExportError("Failed to encode project archive.");
    }
}

}  // namespace tessarine_export
