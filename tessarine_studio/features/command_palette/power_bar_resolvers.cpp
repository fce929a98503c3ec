/*
 * Walks the project tree (books, drafts, chapters, scenes) to find the book, draft or chapter that
 * goes with the active tab. Each resolver tries the tab first and otherwise, with one exception in
 * resolveBookId, falls back to a default taken from the tree; without a project it gives nothing.
 * The lookups return pointers into the project passed in, so these hold only while that project
 * lives unchanged.
 */
#include "features/command_palette/power_bar_resolvers.h"

namespace tessarine_studio::command_palette {

namespace {

using tessarine_client::Book;
using tessarine_client::Chapter;
using tessarine_client::Draft;
using tessarine_client::Scene;

QString text(const Id& id) { return QString::fromStdString(id.toString()).toLower(); }
bool same(const Id& id, const QString& other) { return text(id) == other.toLower(); }

// The visitor returns true to stop the walk; an absent list counts as an empty one. The lookups
// below rely on this with `same(...) && (found = &item)`: the pointer is assigned only on a match
// and, being non-null, also ends the loop.
template <typename T, typename F>
void each(const std::optional<tessarine_client::RecordList<T>>& list, F&& visit) {
    if (!list) return;
    for (const T& item : *list)
        if (visit(item)) return;
}

bool isTab(const std::optional<ActiveTab>& tab, const char* kind) { return tab && tab->kind == QLatin1String(kind); }

// The chapter of the scene that the tab shows; null when the tree lacks either.
const Chapter* chapterOfSceneTab(const Project& project, const ActiveTab& tab) {
    const Scene* scene = findScene(project, tab.targetId);
    return scene ? findChapter(project, text(scene->chapterId)) : nullptr;
}

std::optional<QString> idOf(const Draft* draft) {
    if (!draft) return std::nullopt;
    return text(draft->id);
}

}  // namespace

const Book* bookById(const Project& project, const QString& bookId) {
    const Book* found = nullptr;
    each(project.books, [&](const Book& book) { return same(book.id, bookId) && (found = &book); });
    return found;
}

const Chapter* findChapter(const Project& project, const QString& chapterId) {
    const Chapter* found = nullptr;
    each(project.books, [&](const Book& book) {
        each(book.drafts, [&](const Draft& draft) {
            each(draft.chapters, [&](const Chapter& chapter) { return same(chapter.id, chapterId) && (found = &chapter); });
            // Passes the stop on to the outer list; without it the walk would go on through later
            // drafts, and a duplicate id there would replace the first match.
            return found != nullptr;
        });
        return found != nullptr;
    });
    return found;
}

const Scene* findScene(const Project& project, const QString& sceneId) {
    const Scene* found = nullptr;
    each(project.books, [&](const Book& book) {
        each(book.drafts, [&](const Draft& draft) {
            each(draft.chapters, [&](const Chapter& chapter) {
                each(chapter.scenes, [&](const Scene& scene) { return same(scene.id, sceneId) && (found = &scene); });
                return found != nullptr;
            });
            return found != nullptr;
        });
        return found != nullptr;
    });
    return found;
}

std::optional<Id> bookIdForDraft(const Project& project, const Id& draftId) {
    std::optional<Id> found;
    each(project.books, [&](const Book& book) {
        each(book.drafts, [&](const Draft& draft) {
            if (draft.id == draftId) found = book.id;
            return found.has_value();
        });
        return found.has_value();
    });
    return found;
}

const Draft* pickDraft(const std::optional<tessarine_client::RecordList<Draft>>& drafts) {
    if (!drafts || drafts->empty()) return nullptr;
    for (const Draft& draft : *drafts)
        if (draft.isActive) return &draft;
    return &*drafts->begin();
}

// A first book without drafts is passed over, so the result can lie in the second one.
const Draft* defaultDraft(const Project& project) {
    const Draft* found = nullptr;
    each(project.books, [&](const Book& book) { return (found = pickDraft(book.drafts)) != nullptr; });
    return found;
}

std::optional<QString> resolveBookId(const std::optional<Project>& project, const std::optional<ActiveTab>& tab) {
    if (!project) return std::nullopt;
    if (isTab(tab, "book")) return tab->targetId;
    const Chapter* chapter = nullptr;
    if (isTab(tab, "scene")) chapter = chapterOfSceneTab(*project, *tab);
    else if (isTab(tab, "chapter")) chapter = findChapter(*project, tab->targetId);
    // A chapter found answers, even with no book: there is no falling back from it.
    if (chapter) {
        // The lookup uses the chapter's own draftId, not the draft it was found under, so an id
        // that matches no draft in the tree ends in no book.
        const auto book = bookIdForDraft(*project, chapter->draftId);
        if (!book) return std::nullopt;
        return text(*book);
    }
    if (!project->books || project->books->empty()) return std::nullopt;
    return text(project->books->begin()->id);
}

// A tab that leads nowhere falls through to the default draft, so a book tab whose book has no
// drafts can give a draft of another book. For scene and chapter tabs the draftId is returned
// without checking that the tree holds that draft.
std::optional<QString> resolveDraftId(const std::optional<Project>& project, const std::optional<ActiveTab>& tab) {
    if (!project) return std::nullopt;
    if (isTab(tab, "book")) {
        if (const Book* book = bookById(*project, tab->targetId))
            if (const Draft* draft = pickDraft(book->drafts)) return text(draft->id);
    } else if (isTab(tab, "scene")) {
        if (const Chapter* chapter = chapterOfSceneTab(*project, *tab)) return text(chapter->draftId);
    } else if (isTab(tab, "chapter")) {
        if (const Chapter* chapter = findChapter(*project, tab->targetId)) return text(chapter->draftId);
    }
    return idOf(defaultDraft(*project));
}

std::optional<QString> resolveChapterId(const std::optional<Project>& project, const std::optional<ActiveTab>& tab) {
    if (!project) return std::nullopt;
    if (isTab(tab, "chapter")) return tab->targetId;
    if (isTab(tab, "scene"))
        if (const Scene* scene = findScene(*project, tab->targetId)) return text(scene->chapterId);
    // Falls back to the last chapter in list order: c1, c2, c3 gives c3. Only the default draft is
    // looked at, so if it has no chapters the answer is none, even when another draft has some.
    // The empty check also keeps end() - 1 valid.
    const Draft* draft = defaultDraft(*project);
    if (!draft || !draft->chapters || draft->chapters->empty()) return std::nullopt;
    return text((draft->chapters->end() - 1)->id);
}

}  // namespace tessarine_studio::command_palette
