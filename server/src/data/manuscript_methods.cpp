// Projects, books, drafts, parts, chapters, scenes and their text, book matter, tags, comments,
// collaborators, word counts and the search.

#include "data/data_service_impl.h"

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <QString>

#include <optional>
#include <set>
#include <unordered_map>

namespace tessarine_server::data {

using tessarine_client::DateTime;
using tessarine_client::UuidValue;

namespace {

// Reads a numeric field through intOf. The word count sums and the sort order check below both go
// through it, so they share one reading of a body.
std::int64_t number(const Json& body, const char* key) { return intOf(body, key); }

// Tells whether a Delta operation carries an attribute. A key that is present but null counts as
// absent, so {"tracked-insert": null} does not mark the text. An operation without attributes, or
// with attributes that are not an object, is plain text.
bool marked(const Json& op, const char* key) {
    auto attributes = op.find("attributes");
    if (attributes == op.end() || !attributes->is_object()) return false;
    auto value = attributes->find(key);
    return value != attributes->end() && !value->is_null();
}

// The text an editor's review leaves standing: tracked insertions left out, tracked deletions
// kept. Stored content that is not Delta JSON is its own text.
std::string reviewedText(const std::string& content) {
    // Parsing with exceptions turned off yields a discarded value for plain text instead of
    // throwing, which is how the next test recognises content that was never JSON.
    const Json parsed = Json::parse(content, nullptr, false);
    std::string out;
    if (!parsed.is_array()) {
        out = parsed.is_discarded() ? content : std::string();
    } else {
        // With the operations "The ", "very " marked tracked-insert, and "old house" marked
        // tracked-delete, the loop skips the second and keeps the other two, giving "The old
        // house". Only the insertion mark is looked at: text marked as deleted stays in simply
        // because nothing here removes it.
        for (const Json& op : parsed) {
            // Entries that are not objects or that have no insert add no text and are passed over.
            if (!op.is_object() || !op.contains("insert")) continue;
            if (marked(op, "tracked-insert")) continue;
            const Json& insert = op.at("insert");
            // An embed has no text of its own, so it stands as a marker followed by its JSON.
            // Putting one image in place of another therefore changes the result, and so does
            // removing one.
            out += insert.is_string() ? insert.get<std::string>() : "\xEF\xBF\xBC" + insert.dump();
        }
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // Trailing newlines are already gone here, so "End\n" and "End" compare equal and a closing
    // line break added on save does not count as a change.
    return out;
}

}  // namespace

// Registers the handlers under a service name and a method name. The handlers run after this
// method has returned, so the helper lambdas below are captured by value, and `this` must outlive
// the registrations. Helpers build on each other: createDraft uses createChapter, which uses
// createScene, and each relies on children.
void DataServiceImpl::registerManuscript() {
    // Children of one parent, the caller's only, in their order.
    auto children = [this](const std::string& className, const std::string& field, const std::string& id,
                           const Session& session) {
        // Access is filtered before sorting, so a size taken from this list counts what the
        // session may see. The creation helpers use that size as the next sort position.
        auto records = accessible(store_.listBy(className, field, id), session);
        sortBySortOrder(records);
        return records;
    };

    // Builds the nested answer for one project: books hold drafts, drafts hold chapters and parts.
    // Each level asks children again with the same session, so a record the caller may not see is
    // left out together with what lies below it. The cost is one store lookup per book and two per
    // draft, plus those for the other document kinds.
    auto projectTree = [this, children](const StoredRecord& project, const Session& session) {
        Json body = project.body;
        Json books = Json::array();
        for (const auto& book : children("Book", "projectId", project.id, session)) {
            Json bookJson = book.body;
            Json drafts = Json::array();
            for (const auto& draft : children("Draft", "bookId", book.id, session)) {
                Json draftJson = draft.body;
                draftJson["chapters"] = presentAll(children("Chapter", "draftId", draft.id, session));
                draftJson["parts"] = presentAll(children("BookPart", "draftId", draft.id, session));
                drafts.push_back(std::move(draftJson));
            }
            bookJson["drafts"] = std::move(drafts);
            books.push_back(std::move(bookJson));
        }
        body["books"] = std::move(books);
        // Picture books with their spreads and pages: the tree lists the pages.
        Json pictureBooks = Json::array();
        for (const auto& book : children("PictureBookDocument", "projectId", project.id, session)) {
            Json bookJson = present(book);
            bookJson["spreads"] = presentPictureBookSpreads(book.id, false);
            pictureBooks.push_back(std::move(bookJson));
        }
        body["pictureBookDocuments"] = std::move(pictureBooks);
        // Each pair gives the key in the answer and the class listed under it. A project without
        // such documents still gets the key, with an empty list.
        for (const auto& [key, className] : {std::pair{"comicBookDocuments", "ComicBookDocument"},
                                             std::pair{"screenplayDocuments", "ScreenplayDocument"},
                                             std::pair{"screenplaySeasons", "ScreenplaySeason"}})
            body[key] = presentAll(children(className, "projectId", project.id, session));
        return body;
    };

    // Shared books are reached through the collaborator listings, not their owner's projects.
    auto ownProjects = [this](const Session& session) { return store_.listByOwner("Project", session.authorId); };

    // ---- projects ----
    add("projects", "getProjectsForAuthor",
        [this, ownProjects](Call& c) { return presentAll(ownProjects(c.session)); });
    // Unlike getProjectsForAuthor, which answers the bare records, this builds the whole tree for
    // each project, so its cost grows with the number of books and drafts.
    add("projects", "getFullProjectsForAuthor", [ownProjects, projectTree](Call& c) {
        Json out = Json::array();
        for (const auto& p : ownProjects(c.session)) out.push_back(projectTree(p, c.session));
        return out;
    });
    // Answers null in each case where there is nothing to open: no profile, no current project
    // chosen, a project that is gone, or one the caller can no longer reach.
    add("projects", "getAuthorCurrentProject", [this, projectTree](Call& c) -> Json {
        auto profile = store_.get(c.author());
        if (!profile) return nullptr;
        const auto id = profile->body.value("currentProjectId", std::string());
        auto project = id.empty() ? std::nullopt : store_.get(id);
        // The id comes from a profile field that may have been stored long ago, so class and
        // access are checked at reading time and not only when it was set.
        if (!project || project->className != "Project" || !canAccess(*project, c.session)) return nullptr;
        return projectTree(*project, c.session);
    });
    add("projects", "setAuthorCurrentProject", [this](Call& c) -> Json {
        // Loaded only for its check: an id that is not a project the caller can reach fails here,
        // before the profile is touched.
        load(c.text("projectId"), "Project", c.session);
        auto profile = load(c.author(), "AuthorProfile", c.session);
        profile.body["currentProjectId"] = c.text("projectId");
        profile.body["updatedAt"] = now();
        store_.put(profile);
        return nullptr;
    });
    add("projects", "createProject", [this](Call& c) {
        const Json& req = c.arg("req");
        // The request names its author, and that must be the caller, so a project cannot be
        // created under somebody else's profile.
        if (recordId(req.value("authorProfile", Json()), "The author profile") != c.author())
            throw ApiError(403, "Forbidden");
        Json body = {{"name", req.at("name")}, {"type", req.value("type", Json("fiction"))}, {"authorId", c.author()}};
        // The default given to value() covers a request without a type. A request with "type":
        // null has the key, so value() hands back the null and it is replaced here.
        if (body["type"].is_null()) body["type"] = "fiction";
        return present(create("Project", std::move(body), c.session));
    });
    add("projects", "updateProject", [this](Call& c) -> Json {
        const Json& req = c.arg("req");
        // The id is parsed and written out again so that the lookup uses one spelling of it. The
        // lookup is find, not load: a project that cannot be found gives a null answer instead of
        // an error.
        auto project = find(UuidValue::parse(req.at("projectId").get<std::string>()).toString(), c.session);
        if (!project || project->className != "Project") return nullptr;
        Json body = project->body;
        body["name"] = req.at("name");
        // The name is required, since at() throws without it. The type is optional, and leaving it
        // out or sending null keeps the stored one.
        if (!req.value("type", Json()).is_null()) body["type"] = req.at("type");
        return present(update(*project, std::move(body), c.session));
    });
    add("projects", "togglePinProject", [this](Call& c) -> Json {
        auto project = find(c.text("projectId"), c.session);
        if (!project || project->className != "Project") return nullptr;
        Json body = project->body;
        // A project that was never pinned may have no isPinned field. flagOf reads that as false,
        // so the first toggle pins it.
        body["isPinned"] = !flagOf(body, "isPinned");
        return present(update(*project, std::move(body), c.session));
    });
    add("projects", "getBooksForProject", [this, children](Call& c) {
        // Checking the project first makes a wrong id an error. Without it the caller would get an
        // empty list, which looks like a project with no books.
        load(c.text("projectId"), "Project", c.session);
        return presentAll(children("Book", "projectId", c.text("projectId"), c.session));
    });

    // ---- books, drafts, chapters, scenes ----
    auto createScene = [this, children](const std::string& chapterId, const std::string& title, const Json& notes,
                                        const Session& session) {
        // Positions follow from the number of scenes already there: sortOrder counts from 0 and
        // sceneNumber from 1. In a chapter with two scenes the new one gets sortOrder 2 and
        // sceneNumber 3.
        const auto count = static_cast<std::int64_t>(children("Scene", "chapterId", chapterId, session).size());
        Json body = {{"chapterId", chapterId}, {"contentId", UuidValue::random().toString()},
                     {"title", title},         {"sceneNumber", count + 1},
                     {"sortOrder", count},     {"status", "draft"},
                     {"wordCount", 0},         {"characterCount", 0}};
        // Notes are stored only when they are a string, so a null or absent value leaves the scene
        // without the field.
        if (notes.is_string()) body["notes"] = notes;
        return create("Scene", std::move(body), session);
    };
    // Adds a chapter at the end of a draft, numbered the way scenes are. It does not check the
    // draft itself, so callers load or create that draft first. With withScene set, the chapter
    // starts with one empty scene titled "Scene 1".
    auto createChapter = [this, children, createScene](const std::string& draftId, const Json& title,
                                                       const Json& partId, bool withScene, const Session& session) {
        const auto count = static_cast<std::int64_t>(children("Chapter", "draftId", draftId, session).size());
        Json body = {{"draftId", draftId}, {"title", title}, {"chapterNumber", count + 1},
                     {"sortOrder", count}, {"wordCount", 0}, {"characterCount", 0}};
        // A chapter outside the parts has no partId field at all. That matches
        // assignChapterToPart, which erases the field instead of storing null.
        if (partId.is_string()) body["partId"] = UuidValue::parse(partId.get<std::string>()).toString();
        auto chapter = create("Chapter", std::move(body), session);
        if (withScene) createScene(chapter.id, "Scene 1", Json(), session);
        return chapter;
    };
    // Makes a draft in one of three ways: as a copy of sourceId when that is not empty, with a
    // first chapter and scene when withContent is set, or empty. The source takes precedence, so
    // withContent has no effect on a copy. Callers check the book and the source beforehand.
    auto createDraft = [this, children, createChapter](const std::string& bookId, const Json& name,
                                                       const std::string& sourceId, bool withContent,
                                                       const Session& session) {
        // Read before the new draft exists, so the count describes the earlier drafts. The first
        // draft of a book gets version 1 and becomes active; with two drafts present the next gets
        // version 3 and stays inactive until setDraftActive is called.
        const auto drafts = children("Draft", "bookId", bookId, session);
        Json body = {{"bookId", bookId},
                     {"name", name},
                     {"version", static_cast<std::int64_t>(drafts.size()) + 1},
                     {"status", "draft"},
                     {"isActive", drafts.empty()},
                     {"isLocked", false},
                     {"wordCount", 0},
                     {"characterCount", 0}};
        if (!sourceId.empty()) body["baseDraftId"] = sourceId;
        auto draft = create("Draft", std::move(body), session);
        if (!sourceId.empty()) {
            // A new version starts as a copy of its source, text included.
            for (const auto& chapter : children("Chapter", "draftId", sourceId, session)) {
                // The copy keeps the chapter's other fields, such as title, sortOrder and counts,
                // so the new draft reads in the same order. The id is dropped and draftId is
                // pointed at the new draft; otherwise the copy would still claim to be the source
                // chapter.
                Json copy = chapter.body;
                copy.erase("id");
                copy["draftId"] = draft.id;
                auto newChapter = create("Chapter", std::move(copy), session);
                for (const auto& scene : children("Scene", "chapterId", chapter.id, session)) {
                    Json sceneCopy = scene.body;
                    sceneCopy.erase("id");
                    sceneCopy["chapterId"] = newChapter.id;
                    // createScene gives each scene its own random contentId. A copied scene needs
                    // a fresh one too, or it would share the value with its source.
                    sceneCopy["contentId"] = UuidValue::random().toString();
                    auto newScene = create("Scene", std::move(sceneCopy), session);
                    // Scene text is stored apart from the scene's body, under the scene id, so
                    // copying the body does not bring it along. A source scene without text leaves
                    // the new one without text as well.
                    if (auto text = store_.sceneText(scene.id)) store_.putSceneText(newScene.id, text->content, now());
                }
            }
            // The copied scenes do not pass through saveSceneContent, which normally adds up the
            // draft's words, so the total is taken from the source. The result of get is used
            // without a check: sourceId must name an existing record, which the createDraft
            // handler makes sure of by loading it first.
            draft.body["wordCount"] = intOf(store_.get(sourceId)->body, "wordCount");
            store_.put(draft);
        } else if (withContent) {
            createChapter(draft.id, "Chapter 1", Json(), true, session);
        }
        return draft;
    };

    add("projects", "createBook", [this, children, createDraft](Call& c) {
        const Json& req = c.arg("req");
        const auto projectId = recordId(req.value("project", Json()), "The project");
        load(projectId, "Project", c.session);
        // The new book goes last in its project. Three visible books have positions 0 to 2 when
        // none was moved or removed, and the new one gets 3.
        Json body = {
            {"projectId", projectId},
            {"title", req.at("title")},
            {"status", "draft"},
            {"sortOrder", static_cast<std::int64_t>(children("Book", "projectId", projectId, c.session).size())}};
        // Optional fields are copied only when they are strings, so null is not stored for them.
        for (const char* key : {"subtitle", "genre"})
            if (req.value(key, Json()).is_string()) body[key] = req.at(key);
        // The book, its draft and its first chapter are kept together or not at all.
        auto book = store_.transaction([&] {
            // The value returned by the lambda comes out of the transaction and becomes the
            // answer. An exception from either creation leaves neither the book nor a half-made
            // draft behind.
            auto made = create("Book", std::move(body), c.session);
            if (!flagOf(req, "skipInitialDraft")) createDraft(made.id, "Draft 1", {}, true, c.session);
            return made;
        });
        return present(book);
    });
    add("projects", "updateBook", [this](Call& c) -> Json {
        Json book = c.arg("book");
        // The whole record sent by the caller becomes the new body, unlike the renames, which
        // change one field of the stored body.
        auto existing = find(recordId(book, "The book"), c.session);
        if (!existing || existing->className != "Book") return nullptr;
        book["projectId"] = existing->body.at("projectId");  // a book stays in its project
        return present(update(*existing, std::move(book), c.session));
    });

    // Renames answer null when the record is missing, as the studio expects.
    auto rename = [this](const char* className, const char* idParam, const char* textParam, const char* field) {
        // Builds a handler for one class. The parameters are string literals, so the captured
        // pointers stay valid for as long as the handler lives. The class check matters because
        // find goes by id alone: a scene id sent to renameBook answers null and renames nothing.
        return [=, this](Call& c) -> Json {
            auto record = find(c.text(idParam), c.session);
            if (!record || record->className != className) return nullptr;
            Json body = record->body;
            body[field] = c.arg(textParam);
            return present(update(*record, std::move(body), c.session));
        };
    };
    add("projects", "renameBook", rename("Book", "bookId", "newTitle", "title"));
    // A draft's title is kept in "name", while books, chapters and scenes use "title".
    add("projects", "renameDraft", rename("Draft", "draftId", "newTitle", "name"));
    add("projects", "renameChapter", rename("Chapter", "chapterId", "newTitle", "title"));
    add("projects", "renameScene", rename("Scene", "sceneId", "newName", "title"));

    // Builds the delete handlers. Deleting goes through removeTree, so what hangs below the record
    // goes too. The answer is null whether or not a record was found, which makes a repeated
    // delete harmless.
    auto remove = [this](const char* className, const char* idParam) {
        return [=, this](Call& c) -> Json {
            if (auto record = find(c.text(idParam), c.session); record && record->className == className)
                removeTree(*record, c.session);
            return nullptr;
        };
    };
    add("projects", "deleteProject", remove("Project", "projectId"));
    add("projects", "deleteBook", remove("Book", "bookId"));
    add("projects", "deleteDraft", remove("Draft", "draftId"));
    add("projects", "deleteChapter", remove("Chapter", "chapterId"));
    add("projects", "deleteScene", remove("Scene", "sceneId"));

    add("projects", "getDraftsForBook", [this, children](Call& c) {
        load(c.text("bookId"), "Book", c.session);
        return presentAll(children("Draft", "bookId", c.text("bookId"), c.session));
    });
    add("projects", "createDraft", [this, createDraft](Call& c) {
        const Json& req = c.arg("req");
        const auto bookId = UuidValue::parse(req.at("bookId").get<std::string>()).toString();
        load(bookId, "Book", c.session);
        std::string source;
        // A source is optional. When one is given it must be a draft the caller can reach, because
        // createDraft copies its text and reads its word count without a further check.
        if (req.value("sourceDraftId", Json()).is_string()) {
            source = UuidValue::parse(req.at("sourceDraftId").get<std::string>()).toString();
            load(source, "Draft", c.session);
        }
        return present(createDraft(bookId, req.at("name"), source, !req.value("skipInitialContent", false), c.session));
    });
    // Keeps at most one draft of a book active by switching the others off before switching this
    // one on. getProjectWordCount relies on the flag to pick the draft it counts.
    add("projects", "setDraftActive", [this, children](Call& c) -> Json {
        auto draft = find(c.text("draftId"), c.session);
        if (!draft || draft->className != "Draft") return nullptr;
        for (const auto& other : children("Draft", "bookId", draft->body.value("bookId", std::string()), c.session)) {
            // Drafts that are already inactive are left alone, so they are not rewritten for
            // nothing.
            if (other.id == draft->id || !flagOf(other.body, "isActive")) continue;
            Json body = other.body;
            body["isActive"] = false;
            update(other, std::move(body), c.session);
        }
        Json body = draft->body;
        body["isActive"] = true;
        return present(update(*draft, std::move(body), c.session));
    });
    add("projects", "getChaptersAndScenesForDraft", [this, children](Call& c) {
        load(c.text("draftId"), "Draft", c.session);
        return presentAll(children("Chapter", "draftId", c.text("draftId"), c.session));
    });
    add("projects", "createChapter", [this, createChapter](Call& c) {
        const Json& req = c.arg("req");
        const auto draftId = UuidValue::parse(req.at("draftId").get<std::string>()).toString();
        load(draftId, "Draft", c.session);
        // The new chapter gets its first scene unless the request asks to skip it.
        return present(createChapter(draftId, req.at("title"), req.value("partId", Json()),
                                     !req.value("skipInitialScene", false), c.session));
    });
    add("projects", "createScene", [this, createScene](Call& c) -> Json {
        const Json& req = c.arg("req");
        const auto chapterId = UuidValue::parse(req.at("chapterId").get<std::string>()).toString();
        auto chapter = find(chapterId, c.session);
        if (!chapter || chapter->className != "Chapter") return nullptr;
        return present(
            createScene(chapterId, req.at("name").get<std::string>(), req.value("notes", Json()), c.session));
    });
    add("projects", "updateSceneSynopsis", [this](Call& c) -> Json {
        auto scene = find(c.text("sceneId"), c.session);
        if (!scene || scene->className != "Scene") return nullptr;
        Json body = scene->body;
        // A null argument means "leave as it is", so the synopsis and the status can be changed
        // separately in one method.
        if (!c.isNull("summary")) body["summary"] = c.arg("summary");
        if (!c.isNull("status")) body["status"] = c.arg("status");
        return present(update(*scene, std::move(body), c.session));
    });
    // Moves a scene one place up or down within its chapter and answers the chapter's scenes in
    // their new order.
    add("projects", "reorderScene", [this, children](Call& c) {
        auto scene = load(c.text("sceneId"), "Scene", c.session);
        auto scenes = children("Scene", "chapterId", scene.body.value("chapterId", std::string()), c.session);
        std::size_t at = 0;
        while (at < scenes.size() && scenes[at].id != scene.id) ++at;
        // The target is held within the list: the first scene moved up and the last one moved down
        // stay where they are, so to equals at and nothing is written.
        const std::size_t to = c.flag("moveUp") ? (at == 0 ? 0 : at - 1) : std::min(at + 1, scenes.size() - 1);
        if (to != at) {
            std::swap(scenes[at], scenes[to]);
            store_.transaction([&] {
                for (std::size_t i = 0; i < scenes.size(); ++i) {
                    // Compares each stored position with the index, so only scenes that are out of
                    // place are rewritten. With A, B, C at 0, 1, 2, moving C up gives A, C, B: A
                    // is skipped, C gets 1 and B gets 2. Gaps close on the way, since positions 0,
                    // 5, 9 become 0, 1, 2.
                    if (number(scenes[i].body, "sortOrder") == static_cast<std::int64_t>(i)) continue;
                    Json body = scenes[i].body;
                    body["sortOrder"] = static_cast<std::int64_t>(i);
                    body["sceneNumber"] = static_cast<std::int64_t>(i + 1);
                    // The updated record replaces the old one in the list, so the answer shows the
                    // new positions.
                    scenes[i] = update(scenes[i], std::move(body), c.session);
                }
            });
        }
        return presentAll(scenes);
    });

    // ---- scene text ----
    add("projects", "getSceneContent", [this](Call& c) -> Json {
        auto scene = find(c.text("sceneId"), c.session);
        if (!scene || scene->className != "Scene") return nullptr;
        auto text = store_.sceneText(scene->id);
        // A scene that exists but has no stored text also answers null, the same as a scene that
        // cannot be found.
        return text ? Json(text->content) : Json();
    });
    add("projects", "getSceneLastUpdated", [this](Call& c) -> Json {
        auto scene = find(c.text("sceneId"), c.session);
        if (!scene || scene->className != "Scene") return nullptr;
        auto text = store_.sceneText(scene->id);
        // This is the stamp kept with the text, so a rename or a new status does not change it.
        // saveSceneContent passes the same value to the store and returns it to its caller.
        return text ? Json(text->stamp) : Json();
    });
    add("projects", "saveSceneContent", [this, children](Call& c) {
        // A save into nothing would lose the author's text: a missing scene is an error.
        auto scene = load(c.text("sceneId"), "Scene", c.session);
        // An editor changes the text only through tracked changes: what stands once their
        // marks are set aside must be what was stored.
        if (scene.owner != c.session.authorId && roleOn(bookOf(scene), c.session) == Role::Editor) {
            // Both sides go through reviewedText. With "The old house" stored, adding a tracked
            // "very " or marking "old" as deleted leaves the same text and passes. Typing a letter
            // without a mark, or really taking a word out, makes the texts differ and is refused.
            // A scene with no stored text compares as empty. The test runs before the transaction,
            // so a refused save writes nothing.
            const auto stored = store_.sceneText(scene.id);
            if (reviewedText(c.arg("content").get<std::string>()) !=
                reviewedText(stored ? stored->content : std::string()))
                throw ApiError(403, "Forbidden: an editor's changes must be tracked");
        }
        // Taken once, so the stored text, the choice of today's goal and the answer all rest on
        // the same instant.
        const auto stamp = now();
        // The text, the scene's counts, the chapter and draft totals and the day's goal belong to
        // one save. A failure in a later step undoes the earlier ones, so the totals do not drift
        // from the text.
        store_.transaction([&] {
            store_.putSceneText(scene.id, c.arg("content").get<std::string>(), stamp);
            Json body = scene.body;
            body["wordCount"] = c.integer("wordCount");
            body["characterCount"] = c.integer("characterCount");
            // The scene must be written before the chapter is added up, because the sum below
            // reads the scenes back from the store and has to find the new count there.
            scene = update(scene, std::move(body), c.session);
            // The chapter and the draft count what their scenes hold.
            if (auto chapter = store_.get(scene.body.value("chapterId", std::string()))) {
                // The totals are added up afresh instead of being adjusted by the difference, so
                // an earlier wrong total corrects itself. Scenes of 300 and 450 words give the
                // chapter 750.
                std::int64_t words = 0, chars = 0;
                for (const auto& s : children("Scene", "chapterId", chapter->id, c.session)) {
                    words += number(s.body, "wordCount");
                    chars += number(s.body, "characterCount");
                }
                chapter->body["wordCount"] = words;
                chapter->body["characterCount"] = chars;
                // Stored before the draft is added up, for the same reason as the scene: the
                // draft's sum reads its chapters from the store.
                store_.put(*chapter);
                if (auto draft = store_.get(chapter->body.value("draftId", std::string()))) {
                    std::int64_t draftWords = 0, draftChars = 0;
                    for (const auto& ch : children("Chapter", "draftId", draft->id, c.session)) {
                        draftWords += number(ch.body, "wordCount");
                        draftChars += number(ch.body, "characterCount");
                    }
                    draft->body["wordCount"] = draftWords;
                    draft->body["characterCount"] = draftChars;
                    store_.put(*draft);
                }
            }
            // A save that changes no word count leaves the goal alone and creates none.
            if (const auto diff = c.integer("wordCountDiff"); diff != 0) {
                // Today's goal counts the words written today.
                const auto today = stamp.substr(0, 10);
                std::optional<StoredRecord> goal;
                for (auto& g : store_.listBy("AuthorWordGoal", "authorId", c.author()))
                    if (g.body.value("createdAt", std::string()).starts_with(today)) goal = g;
                if (goal) {
                    Json body = goal->body;
                    // The day's count does not go below zero. At 50 words, a cut of 80 gives 0 and
                    // not -30.
                    body["currentWordCount"] = std::max<std::int64_t>(0, number(body, "currentWordCount") + diff);
                    update(*goal, std::move(body), c.session);
                } else {
                    // The first counted save of the day starts the goal record. If that save
                    // removes words, the record starts at 0.
                    Json body = {{"authorId", c.author()}, {"currentWordCount", std::max<std::int64_t>(0, diff)}};
                    // The target is copied from the profile when the day's record is made, so a
                    // later change of the daily goal does not alter this record here. Without a
                    // daily goal the record has no target.
                    if (auto profile = store_.get(c.author()); profile && profile->body.contains("dailyWordGoal"))
                        body["targetWordCount"] = profile->body["dailyWordGoal"];
                    create("AuthorWordGoal", std::move(body), c.session);
                }
            }
        });
        return Json(stamp);
    });
    // Adds up the project's books. Words come from one draft per book, so several versions of the
    // same text are not counted twice; the target comes from the book itself. Two books at 1000
    // and 500 words with targets of 5000 and 3000 answer 1500 and 8000.
    add("projects", "getProjectWordCount", [this, children](Call& c) {
        std::int64_t words = 0, target = 0;
        if (!c.isNull("projectId")) {
            auto project = load(c.text("projectId"), "Project", c.session);
            for (const auto& book : children("Book", "projectId", project.id, c.session)) {
                target += number(book.body, "targetWordCount");
                auto drafts = children("Draft", "bookId", book.id, c.session);
                // The active draft is the manuscript; without one, the newest draft.
                const StoredRecord* active = drafts.empty() ? nullptr : &drafts.back();
                for (const auto& d : drafts)
                    if (flagOf(d.body, "isActive")) active = &d;
                // The pointer refers into the drafts list of this round, so it must be used before
                // the list goes out of scope. A book without drafts adds its target but no words.
                if (active) words += number(active->body, "wordCount");
            }
        }
        // The two numbers are told apart by position: words first, target second. A null projectId
        // answers zero for both.
        return Json{{"p", Json::array({words, target})}};
    });
    add("projects", "getTodaysWordGoal", [this](Call& c) -> Json {
        const auto today = now().substr(0, 10);
        // Matches the goal by the day its record was created, the same test saveSceneContent uses.
        // Before the first counted save of the day there may be no record, and the answer is null.
        for (const auto& g : store_.listBy("AuthorWordGoal", "authorId", c.author()))
            if (g.body.value("createdAt", std::string()).starts_with(today)) return present(g);
        return nullptr;
    });

    // ---- parts ----
    add("bookPart", "createPart", [this, children](Call& c) {
        load(c.text("draftId"), "Draft", c.session);
        // The new part goes to the end, as chapters and scenes do.
        const auto count =
            static_cast<std::int64_t>(children("BookPart", "draftId", c.text("draftId"), c.session).size());
        return present(create(
            "BookPart", {{"draftId", c.text("draftId")}, {"title", c.arg("title")}, {"sortOrder", count}}, c.session));
    });
    add("bookPart", "renamePart", [this](Call& c) {
        auto part = load(c.text("partId"), "BookPart", c.session);
        Json body = part.body;
        body["title"] = c.arg("title");
        if (c.isNull("subtitle")) {
            // A null subtitle removes the stored one, so a caller who changes only the title has
            // to send the current subtitle along.
            body.erase("subtitle");
        } else {
            body["subtitle"] = c.arg("subtitle");
        }
        return present(update(part, std::move(body), c.session));
    });
    add("bookPart", "reorderParts", [this](Call& c) -> Json {
        std::int64_t i = 0;
        std::vector<StoredRecord> parts;
        // The parts are loaded before the first write, so an id that cannot be loaded stops the
        // call while the old order still stands.
        for (const auto& id : c.arg("orderedPartIds"))
            parts.push_back(load(UuidValue::parse(id.get<std::string>()).toString(), "BookPart", c.session));
        store_.transaction([&] {
            for (const auto& part : parts) {
                Json body = part.body;
                // Positions follow the order of the ids sent, from 0. A part left out of the list
                // keeps its old position, so callers should send the full list.
                body["sortOrder"] = i++;
                update(part, std::move(body), c.session);
            }
        });
        return nullptr;
    });
    add("bookPart", "assignChapterToPart", [this](Call& c) {
        auto chapter = load(c.text("chapterId"), "Chapter", c.session);
        Json body = chapter.body;
        if (c.isNull("partId")) {
            // A null partId takes the chapter out of its part; the chapter stays in its draft.
            body.erase("partId");
        } else {
            load(c.text("partId"), "BookPart", c.session);
            body["partId"] = c.text("partId");
        }
        return present(update(chapter, std::move(body), c.session));
    });

    // ---- comments, tags ----
    add("comment", "replyToComment", [this](Call& c) {
        auto parent = load(c.text("parentId"), "SceneComment", c.session);
        // Threads are one level deep. deleteComment depends on this: it gathers the direct replies
        // and looks no further.
        if (parent.body.value("parentId", Json()).is_string())
            throw ApiError(400, "A reply goes to a comment, not to another reply");
        // The scene is taken from the parent and not from the caller, so a reply cannot end up on
        // another scene than its thread.
        return present(create("SceneComment",
                              {{"sceneId", parent.body.at("sceneId")},
                               {"authorProfileId", c.author()},
                               {"authorPenName", c.arg("authorPenName")},
                               {"parentId", parent.id},
                               {"body", c.arg("body")}},
                              c.session));
    });
    // Builds both handlers. A comment counts as resolved by having resolvedAt, so reopening erases
    // the field instead of storing a false value.
    auto setResolved = [this](bool resolved) {
        return [=, this](Call& c) {
            auto comment = load(c.text("commentId"), "SceneComment", c.session);
            Json body = comment.body;
            if (resolved) {
                body["resolvedAt"] = now();
            } else {
                body.erase("resolvedAt");
            }
            return present(update(comment, std::move(body), c.session));
        };
    };
    add("comment", "deleteComment", [this](Call& c) {
        auto comment = find(c.text("commentId"), c.session);
        if (!comment || comment->className != "SceneComment") return Json(false);
        const bool writer = comment->body.value("authorProfileId", std::string()) == c.author();
        // Three people may delete: the one who wrote the comment, the owner of the book, and the
        // owner of the comment record. The writer is tested first, so the book is not looked up
        // for them.
        if (!writer && roleOn(bookOf(*comment), c.session) != Role::Owner && comment->owner != c.author())
            throw ApiError(403, "Forbidden");
        // A thread goes with its replies.
        std::vector<StoredRecord> removed{*comment};
        // The replies are deleted whoever wrote them, since they would otherwise point to a parent
        // that is gone.
        for (auto& reply : store_.listBy("SceneComment", "parentId", comment->id)) removed.push_back(std::move(reply));
        store_.transaction([&] {
            for (const auto& r : removed) store_.remove(r.id);
        });
        // Updates go out after the transaction has ended, so listeners are not told of a removal
        // that was rolled back. The records were copied beforehand because the store no longer has
        // them.
        for (const auto& r : removed) emitUpdate(r);
        return Json(true);
    });
    add("sceneRevisions", "getRevisionsForScene", [this](Call& c) {
        auto scene = load(c.text("sceneId"), "Scene", c.session);
        auto revisions = accessible(store_.listBy("SceneRevision", "sceneId", scene.id), c.session);
        // Newest first.
        auto instant = [](const StoredRecord& r) -> std::int64_t {
            try {
                // Dates are compared as instants, not as text, so two spellings of the same moment
                // rank equally. A date that is absent or unreadable counts as 0, which puts a
                // revision from after the epoch ahead of it and keeps one bad record from failing
                // the whole list.
                return DateTime::parse(r.body.value("createdAt", std::string())).microsecondsSinceEpoch();
            } catch (...) {
                return 0;
            }
        };
        // The stable sort keeps revisions with equal instants in the order the store gave them.
        std::stable_sort(revisions.begin(), revisions.end(),
                         [&](const StoredRecord& a, const StoredRecord& b) { return instant(a) > instant(b); });
        return presentAll(revisions);
    });
    add("comment", "resolveComment", setResolved(true));
    add("comment", "unresolveComment", setResolved(false));
    add("sceneTags", "getTagsForScene", [this](Call& c) {
        load(c.text("sceneId"), "Scene", c.session);
        Json out = Json::array();
        // A link may outlast its tag or lead to one the caller cannot reach. Such links are
        // skipped, so the list can be shorter than the number of links.
        for (const auto& link : store_.listBy("SceneTagLink", "sceneId", c.text("sceneId")))
            if (auto tag = store_.get(link.body.value("tagId", std::string())); tag && canAccess(*tag, c.session))
                out.push_back(present(*tag));
        return out;
    });
    add("sceneTags", "linkTagToScene", [this](Call& c) {
        load(c.text("sceneId"), "Scene", c.session);
        load(c.text("tagId"), "SceneTag", c.session);
        // Linking twice answers the existing link, so a scene does not carry the same tag two
        // times and a repeated call does no harm.
        for (const auto& link : store_.listBy("SceneTagLink", "sceneId", c.text("sceneId")))
            if (link.body.value("tagId", std::string()) == c.text("tagId")) return present(link);
        return present(create("SceneTagLink", {{"sceneId", c.text("sceneId")}, {"tagId", c.text("tagId")}}, c.session));
    });
    add("sceneTags", "unlinkTagFromScene", [this](Call& c) {
        load(c.text("sceneId"), "Scene", c.session);
        bool removed = false;
        // Goes through the links without stopping at the first match, so duplicates are removed as
        // well. The answer is false when the scene did not have the tag.
        for (const auto& link : store_.listBy("SceneTagLink", "sceneId", c.text("sceneId")))
            if (link.body.value("tagId", std::string()) == c.text("tagId")) {
                removeTree(link, c.session);
                removed = true;
            }
        return Json(removed);
    });

    // ---- book formats, collaborators ----
    add("bookFormat", "assignFormatToBook", [this](Call& c) -> Json {
        auto book = load(c.text("bookId"), "Book", c.session);
        Json body = book.body;
        if (c.isNull("formatId")) {
            // A null formatId takes the format off the book.
            body.erase("formatId");
        } else {
            body["formatId"] = c.text("formatId");
        }
        update(book, std::move(body), c.session);
        return nullptr;
    });
    // A collaborator record as answered: with the collaborator's profile, as others see it.
    auto presentCollaborator = [this](const StoredRecord& record, const Session& session) {
        Json body = present(record);
        // An invitation sent to an address may have no profile yet. The answer then has no
        // "profile" key, and readers must allow for that.
        if (auto profile = store_.get(record.body.value("profileId", std::string()));
            profile && profile->className == "AuthorProfile")
            body["profile"] = publicProfile(profile->body, session);
        return body;
    };
    // Who may manage a book's collaborators: its owner only.
    auto ownedBook = [this](const std::string& bookId, const Session& session) {
        auto book = load(bookId, "Book", session);
        // Being able to load the book is not enough, since collaborators can reach it too. This
        // second test keeps inviting and role changes with the owner.
        if (book.owner != session.authorId) throw ApiError(403, "Forbidden");
        return book;
    };
    add("collaborator", "getSharedWithMe", [this](Call& c) {
        Json out = Json::array();
        std::set<std::string> seen;
        auto addEntry = [&](const StoredRecord& record) {
            // The set keeps a record from being listed twice, whichever of the two passes below
            // finds it. The invitee test comes first, so records meant for others are dropped
            // before their book is read.
            if (!isInvitee(record, c.session) || !seen.insert(record.id).second) return;
            auto book = store_.get(record.body.value("bookId", std::string()));
            // An invitation whose book is gone is left out, because the entry would have no book
            // to show.
            if (!book || book->className != "Book") return;
            Json body = present(record);
            body["book"] = present(*book);
            out.push_back(std::move(body));
        };
        // Records bound to the profile are found by field. The second pass has to walk the whole
        // class, because an invitation by address has no profileId to look up.
        for (const auto& r : store_.listBy("BookCollaborator", "profileId", c.author())) addEntry(r);
        // Invitations by address that wait for this account.
        for (const auto& r : store_.listByClass("BookCollaborator"))
            if (!r.body.contains("profileId")) addEntry(r);
        return out;
    });
    add("collaborator", "getCollaboratorsForBook", [this, presentCollaborator](Call& c) {
        auto book = load(c.text("bookId"), "Book", c.session);
        Json out = Json::array();
        // The store lists the book's records without regard to the caller, so they are filtered
        // here. getMyBooksWithCollaborators does not need this, as it starts from books the caller
        // owns.
        for (const auto& r : accessible(store_.listBy("BookCollaborator", "bookId", book.id), c.session))
            out.push_back(presentCollaborator(r, c.session));
        return out;
    });
    add("collaborator", "getMyBooksWithCollaborators", [this, presentCollaborator](Call& c) {
        Json out = Json::array();
        for (const auto& book : store_.listByOwner("Book", c.author())) {
            auto collaborators = store_.listBy("BookCollaborator", "bookId", book.id);
            // Books shared with nobody are left out of the answer.
            if (collaborators.empty()) continue;
            Json body = book.body;
            Json list = Json::array();
            for (const auto& r : collaborators) list.push_back(presentCollaborator(r, c.session));
            body["collaborators"] = std::move(list);
            out.push_back(std::move(body));
        }
        return out;
    });
    add("collaborator", "inviteCollaborator", [this, ownedBook, presentCollaborator](Call& c) {
        auto book = ownedBook(c.text("bookId"), c.session);
        Json body = {{"bookId", book.id}, {"role", c.arg("role")}, {"invitedAt", now()}};
        // The invitee must be written into the body before the record is created, because
        // getSharedWithMe and acceptInvite tell from the record whom it is meant for. No
        // acceptedAt is set here, so the search does not yet treat the book as shared.
        addressInvitee(body, c.text("identifier"));
        return presentCollaborator(create("BookCollaborator", std::move(body), c.session), c.session);
    });
    add("collaborator", "updateRole", [this, ownedBook, presentCollaborator](Call& c) {
        auto record = load(c.text("collaboratorId"), "BookCollaborator", c.session);
        // A collaborator can load their own record, so the owner test is what stops them from
        // giving themselves another role.
        ownedBook(record.body.value("bookId", std::string()), c.session);
        Json body = record.body;
        body["role"] = c.arg("role");
        auto updated = update(record, std::move(body), c.session);
        // The callback is optional and runs after the change is stored, so whoever listens reads
        // the new rights.
        if (onAccessChanged) onAccessChanged();
        return presentCollaborator(updated, c.session);
    });
    add("collaborator", "removeCollaborator", [this](Call& c) {
        auto record = find(c.text("collaboratorId"), c.session);
        if (!record || record->className != "BookCollaborator") return Json(false);
        removeTree(*record, c.session);  // the owner, or the collaborator leaving
        if (onAccessChanged) onAccessChanged();
        return Json(true);
    });
    add("collaborator", "acceptInvite", [this](Call& c) {
        auto invite = load(c.text("collaboratorId"), "BookCollaborator", c.session);
        // The owner can load the invitation as well, but only the person invited may accept it.
        if (!isInvitee(invite, c.session)) throw ApiError(403, "Forbidden");
        // Binds the invitation to the account. From here on it is found by profileId, also when it
        // was first sent to an address.
        invite.body["profileId"] = c.author();
        invite.body["acceptedAt"] = now();
        store_.put(invite);
        return present(invite);
    });

    // ---- search ----
    // The author's own projects and what they hold, and the books shared with the author (under
    // their own project); each hit with the path to it, "Project › Book › Chapter".
    add("search", "search", [this, ownProjects](Call& c) {
        const auto query = QString::fromStdString(c.text("query")).trimmed();
        Json out = Json::array();
        // An empty query would be contained in every title, so it answers an empty list instead of
        // everything.
        if (query.isEmpty()) return out;
        struct Searched {
            const char* className;
            const char* field;
            const char* resultType;
            const char* sectionHint;  // the studio opens its workspace for the last three
        };
        // The order of the rows matters. Projects, books and chapters come before scenes because
        // their passes collect the names and parents from which later paths are built. Moving
        // Scene above Chapter would leave the chapter out of its path.
        static const std::vector<Searched> kSearched = {
            {"Project", "name", "project", "projects"},
            {"Book", "title", "book", "manuscript"},
            {"Chapter", "title", "chapter", "manuscript"},
            {"Scene", "title", "scene", "manuscript"},
            {"Plot", "name", "plot", "planning"},
            {"Note", "name", "note", "planning"},
            {"MindMap", "name", "mindMap", "planning"},
            {"Timeline", "name", "timeline", "planning"},
            {"ResearchBoard", "name", "researchBoard", "planning"},
            {"WorldNode", "name", "worldNode", "worldBuilding"},
            {"PictureBookDocument", "title", "pictureBook", "manuscript"},
            {"ComicBookDocument", "title", "comicBook", "manuscript"},
            {"ScreenplayDocument", "title", "screenplayDocument", "manuscript"},
        };
        std::set<std::string> projects;
        for (const auto& p : ownProjects(c.session)) projects.insert(p.id);
        std::set<std::string> sharedBooks;
        // Only accepted invitations count. One that still waits, or whose acceptedAt is null, does
        // not bring its book into the results.
        for (const auto& r : store_.listBy("BookCollaborator", "profileId", c.author()))
            if (r.body.contains("acceptedAt") && !r.body.at("acceptedAt").is_null())
                sharedBooks.insert(r.body.value("bookId", std::string()));
        auto matches = [&](const std::string& text) {
            return QString::fromStdString(text).contains(query, Qt::CaseInsensitive);
        };

        // The names along the way, read once: projects, books, drafts (to their book), chapters.
        // Records are read as the few fields the search needs, without decoding their documents.
        std::unordered_map<std::string, QString> names;
        std::unordered_map<std::string, std::string> parentOf;  // chapter → draft → book
        // Joins the names known for the given ids. An id without a name is skipped with its
        // separator, so a path with an unknown book reads "Project › Chapter" and has no gap.
        auto crumbs = [&](const std::vector<std::string>& ids) {
            QString path;
            for (const auto& id : ids) {
                const auto name = names.find(id);
                if (name == names.end()) continue;
                if (!path.isEmpty()) path += QStringLiteral(" \u203a ");
                path += name->second;
            }
            return path.toStdString();
        };
        // One step up the chain, or an empty string when the parent is unknown. An empty id finds
        // nothing in turn, so two steps can be chained without a check between them.
        auto parent = [&](const std::string& id) {
            const auto found = parentOf.find(id);
            return found == parentOf.end() ? std::string() : found->second;
        };
        // The scene texts are read in one go, and only when a scene's title does not match for the
        // first time. A search in which that never happens does not load them.
        std::optional<std::unordered_map<std::string, std::string>> sceneTexts;
        auto textMatches = [&](const std::string& sceneId) {
            if (!sceneTexts) sceneTexts = store_.sceneTexts();
            const auto text = sceneTexts->find(sceneId);
            return text != sceneTexts->end() && matches(text->second);
        };

        for (const auto& [className, field, resultType, sectionHint] : kSearched) {
            const std::string_view kind(className);
            const bool project = kind == "Project";
            const bool book = kind == "Book";
            const bool chapter = kind == "Chapter";
            const bool scene = kind == "Scene";
            // Drafts come between books and chapters.
            if (chapter)
                for (const auto& d : store_.listFields("Draft", {"bookId"})) parentOf[d.id] = d.fields[0].toStdString();
            // The order fixes the positions in r.fields: the title is at 0 and, for chapters and
            // scenes, the parent id at 1.
            std::vector<std::string> wanted{field};
            if (chapter) wanted.push_back("draftId");
            if (scene) wanted.push_back("chapterId");
            for (const auto& r : store_.listFields(className, wanted)) {
                const bool shared = book && sharedBooks.contains(r.id);
                // listFields takes no session and returns records of other authors too, so this
                // line keeps them out of the results. A shared book passes by its own id; chapters
                // and scenes pass only through a project the caller owns.
                if (!projects.contains(r.projectId) && !shared) continue;
                const QString& title = r.fields[0];
                // Names and parents are recorded before the title is compared, because a chapter
                // that does not match may still stand in the path of a scene that does.
                if (project || book || chapter) names[r.id] = title;
                if (chapter) parentOf[r.id] = r.fields[1].toStdString();
                // The title is tried first, so the text is looked up only for scenes whose title
                // does not match.
                if (!title.contains(query, Qt::CaseInsensitive) && !(scene && textMatches(r.id))) continue;
                Json hit = {{"__className__", "SearchResult"}, {"id", r.id},
                            {"resultType", resultType},        {"title", title.toStdString()},
                            {"sectionHint", sectionHint},      {"projectId", r.projectId}};
                std::string path;
                // A chapter's path stops at its book: the draft id leads to the book, and the
                // chapter's own name is already the title of the hit.
                if (chapter) path = crumbs({r.projectId, parent(r.fields[1].toStdString())});
                else if (scene) {
                    const auto chapterId = r.fields[1].toStdString();
                    // Two steps up from the chapter reach the book, by way of the draft. A scene
                    // in chapter "Arrival" of book "Harbor" in project "Saga" gets "Saga › Harbor
                    // › Arrival". The draft itself is not shown.
                    path = crumbs({r.projectId, parent(parent(chapterId)), chapterId});
                } else if (!project) {
                    // The project of a shared book belongs to someone else, so the project pass
                    // did not record its name. It is read here once and kept for further books
                    // from the same project.
                    if (shared && !names.contains(r.projectId))
                        if (auto owner = store_.get(r.projectId))
                            names[r.projectId] = QString::fromStdString(owner->body.value("name", std::string()));
                    path = crumbs({r.projectId});
                }
                // Projects have no path above them, so their hits come without a breadcrumb.
                if (!path.empty()) hit["breadcrumb"] = path;
                out.push_back(std::move(hit));
            }
        }
        return out;
    });
}

}  // namespace tessarine_server::data
