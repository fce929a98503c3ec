// Planning records that need more than the generic reads and writes: plot parts, the plot grid,
// timeline event links, moving world nodes and the mentions of world nodes in scenes.

#include "data/data_service_impl.h"

#include "protocol/uuid_value.h"

namespace tessarine_server::data {

using tessarine_client::UuidValue;

// Handlers are lambdas that run after this function has returned. They therefore capture the local
// helpers (nestPlot, fromRequest, withLinks) by copy and reach the store through this. In the code
// below, load gives a record that is used at once, while find gives a result that can be empty and
// is tested first.
void DataServiceImpl::registerPlanning() {
    add("plot", "assignChapterToPart", [this](Call& c) {
        auto chapter = load(c.text("chapterId"), "PlotChapter", c.session);
        Json body = chapter.body;
        // A null partId takes the chapter out of its part. The key is erased, not set to an empty
        // string, so no plotPartId remains for a lookup by part to match. Erasing a key that is
        // not there does nothing.
        if (c.isNull("partId")) {
            body.erase("plotPartId");
        } else {
            auto part = load(c.text("partId"), "PlotPart", c.session);
            // Chapter and part must name the same plot, otherwise a plot's part could hold
            // chapters that the plot itself does not list.
            if (part.body.value("plotId", std::string()) != chapter.body.value("plotId", std::string()))
                throw ApiError(400, "The part belongs to another plot");
            body["plotPartId"] = part.id;
        }
        return present(update(chapter, std::move(body), c.session));
    });

    // A plot answers with its own chapters (those outside its books) and each book with its
    // chapters; every chapter brings its scenes.
    auto nestPlot = [this](Json plot) {
        // A null answer must stay null: indexing it with "chapters" below would turn it into an
        // object with an empty chapter list.
        if (!plot.is_object()) return plot;
        Json own = Json::array();
        // A string plotBookId marks a chapter of a book. Such chapters are left out here and reach
        // the answer through their book. The chosen ones are moved out, which is fine because the
        // old array is replaced right after.
        if (plot.contains("chapters") && plot["chapters"].is_array())
            for (auto& chapter : plot["chapters"])
                if (!chapter.value("plotBookId", Json()).is_string()) own.push_back(std::move(chapter));
        plot["chapters"] = std::move(own);
        if (plot.contains("books") && plot["books"].is_array())
            for (auto& book : plot["books"]) {
                // The chapters of a book come from the store, not from the plot's own list, so
                // they have to be sorted and presented here.
                auto chapters = store_.listBy("PlotChapter", "plotBookId", book.value("id", std::string()));
                sortBySortOrder(chapters);
                book["chapters"] = presentAll(chapters);
            }
        return plot;
    };
    add("plot", "getPlot", [this, nestPlot](Call& c) { return nestPlot(genericRead(c)); });
    for (const char* method : {"getPlotsForProject", "getPlotsForBook"})
        add("plot", method, [this, nestPlot](Call& c) {
            Json plots = genericRead(c);
            // Each plot is moved out of the array, reshaped and put back in the same place, so the
            // order of the generic answer stays.
            for (auto& plot : plots) plot = nestPlot(std::move(plot));
            return plots;
        });

    // A book goes with its chapters (and their scenes) and its parts.
    add("plot", "deletePlotBook", [this](Call& c) -> Json {
        auto book = find(c.text("bookId"), c.session);
        // An unknown id, or the id of a record of another class, answers false instead of an
        // error, so deleting a book twice does no harm.
        if (!book || book->className != "PlotBook") return false;
        requireWrite(*book, c.session, true);
        // The lists are copies taken before the loops start, so removing records while walking
        // them is fine. The book goes last: until then its id still leads a repeated call to the
        // chapters and parts that remain.
        for (const auto& chapter : store_.listBy("PlotChapter", "plotBookId", book->id)) removeTree(chapter, c.session);
        for (const auto& part : store_.listBy("PlotPart", "plotBookId", book->id)) removeTree(part, c.session);
        removeTree(*book, c.session);
        return true;
    });

    // The fields of a creation request that the record has.
    auto fromRequest = [this](const Json& request, const char* className) {
        // The schema decides which keys pass. A key the record does not define is dropped, and an
        // unknown class or a request that is no object gives an empty body.
        const RecordDef* def = schema_.record(className);
        Json body = Json::object();
        if (request.is_object())
            for (const auto& [key, value] : request.items())
                if (def && def->field(key)) body[key] = value;
        return body;
    };
    // Numbered within its book, or among the plot's own chapters.
    add("plot", "createPlotChapterFromRequest", [this, fromRequest](Call& c) {
        Json body = fromRequest(c.arg("request"), "PlotChapter");
        // recordId reads the id field of a record, so the request's plotId is wrapped in a small
        // object to go through the same check as a full record.
        const auto plot = load(recordId({{"id", body.value("plotId", Json())}}, "The plot"), "Plot", c.session);
        const Json bookId = body.value("plotBookId", Json());
        if (bookId.is_string()) {
            const auto book = load(bookId.get<std::string>(), "PlotBook", c.session);
            // The book must be one of this plot's, since the new chapter will name both of them.
            if (book.body.value("plotId", std::string()) != plot.id)
                throw ApiError(400, "The book belongs to another plot");
            body["plotBookId"] = book.id;
        }
        // Siblings are the plot's chapters with the same plotBookId. For a chapter outside the
        // books both sides of the comparison are null, so only the other chapters without a book
        // count.
        std::int64_t siblings = 0;
        for (const auto& chapter : store_.listBy("PlotChapter", "plotId", plot.id))
            if (chapter.body.value("plotBookId", Json()) == (bookId.is_string() ? Json(body["plotBookId"]) : Json()))
                ++siblings;
        body["plotId"] = plot.id;
        // Numbers sent by the caller stay. Otherwise chapterNumber counts from 1 and sortOrder
        // from 0: with two siblings the new chapter gets chapterNumber 3 and sortOrder 2.
        if (!body.value("chapterNumber", Json()).is_number_integer()) body["chapterNumber"] = siblings + 1;
        if (!body.value("sortOrder", Json()).is_number_integer()) body["sortOrder"] = siblings;
        return present(create("PlotChapter", std::move(body), c.session));
    });
    // A new scene starts as a draft, as one made offline does.
    add("plot", "createPlotSceneFromRequest", [this, fromRequest](Call& c) {
        Json body = fromRequest(c.arg("request"), "PlotScene");
        // Only a missing or non-string status is replaced; a status named in the request is kept.
        if (!body.value("status", Json()).is_string()) body["status"] = "draft";
        return present(create("PlotScene", std::move(body), c.session));
    });

    add("plotThread", "getCells", [this](Call& c) {
        // The loaded project is not used; the call is here for its check of the id, class and
        // session.
        load(c.text("projectId"), "Project", c.session);
        Json out = Json::array();
        // Access is decided per thread, and the cells follow their thread without a check of their
        // own.
        for (const auto& thread : accessible(store_.listBy("PlotThread", "projectId", c.text("projectId")), c.session))
            for (const auto& cell : store_.listBy("PlotThreadCell", "threadId", thread.id))
                out.push_back(present(cell));
        return out;
    });
    add("plotThread", "setCell", [this](Call& c) -> Json {
        auto thread = load(c.text("threadId"), "PlotThread", c.session);
        // A thread has one cell per scene here: the first cell found for the pair is updated, and
        // a new one is made only when the loop finds none. A null note is stored in the cell and
        // does not remove it.
        for (const auto& cell : store_.listBy("PlotThreadCell", "threadId", thread.id)) {
            if (cell.body.value("sceneId", std::string()) != c.text("sceneId")) continue;
            Json body = cell.body;
            body["note"] = c.arg("note");
            return present(update(cell, std::move(body), c.session));
        }
        return present(create("PlotThreadCell",
                              {{"threadId", thread.id}, {"sceneId", c.text("sceneId")}, {"note", c.arg("note")}},
                              c.session));
    });

    // An event is saved with all of its links; the links live inside the event.
    auto withLinks = [this](Call& c, Json event, const std::string& eventId) {
        // One stamp is taken for the whole call, so all links of one save carry the same
        // createdAt.
        const auto stamp = now();
        // Links name only what the caller reaches (403 for another author's scene or node).
        for (const char* list : {"sceneIds", "worldNodeIds"})
            for (const auto& id : c.arg(list)) find(UuidValue::parse(id.get<std::string>()).toString(), c.session);
        // Links are built anew on each save, with new random ids. Nothing should hold on to a link
        // id, because the next update of the event replaces it.
        Json scenes = Json::array();
        for (const auto& id : c.arg("sceneIds"))
            scenes.push_back({{"__className__", "TimelineEventSceneLink"},
                              {"id", UuidValue::random().toString()},
                              {"eventId", eventId},
                              {"sceneId", UuidValue::parse(id.get<std::string>()).toString()},
                              {"createdAt", stamp}});
        Json nodes = Json::array();
        for (const auto& id : c.arg("worldNodeIds"))
            nodes.push_back({{"__className__", "TimelineEventWorldNodeLink"},
                             {"id", UuidValue::random().toString()},
                             {"eventId", eventId},
                             {"worldNodeId", UuidValue::parse(id.get<std::string>()).toString()},
                             {"createdAt", stamp}});
        // Both lists are overwritten, so link lists sent inside the event have no effect. Empty id
        // lists leave the event without links.
        event["sceneLinks"] = std::move(scenes);
        event["worldNodeLinks"] = std::move(nodes);
        return event;
    };
    add("timeline", "createTimelineEvent", [this, withLinks](Call& c) {
        // The links carry the id of their event, which is known only once create has made the
        // record. The body is then completed with the links and stored a second time under the
        // same id.
        auto event = create("TimelineEvent", c.arg("event"), c.session);
        event.body = withLinks(c, event.body, event.id);
        store_.put(event);
        return present(event);
    });
    add("timeline", "updateTimelineEvent", [this, withLinks](Call& c) {
        const Json& event = c.arg("event");
        // The existing record supplies the id for the links and the base for the update, while the
        // new content is the event as the caller sent it.
        auto existing = load(recordId(event, "The event"), "TimelineEvent", c.session);
        return present(update(existing, withLinks(c, event, existing.id), c.session));
    });

    add("world", "moveNode", [this](Call& c) {
        auto node = find(c.text("nodeId"), c.session);
        if (!node || node->className != "WorldNode") return Json(false);
        Json body = node->body;
        // A null newParentId makes the node a top-level one, by dropping the key altogether.
        if (c.isNull("newParentId")) {
            body.erase("parentId");
        } else {
            const auto parentId = c.text("newParentId");
            // The new parent has to be a world node that this session can load; the record itself
            // is not needed.
            load(parentId, "WorldNode", c.session);
            if (parentId == node->id) throw ApiError(400, "A world node cannot hold itself");
            body["parentId"] = parentId;
        }
        // The order is set with or without a new parent, so a move within the same parent also
        // works. The siblings keep the numbers they have.
        body["sortOrder"] = c.integer("newSortOrder");
        update(*node, std::move(body), c.session);
        return Json(true);
    });

    // A node goes with the nodes below it, as the studio's tree shows them.
    add("world", "deleteNode", [this](Call& c) -> Json {
        auto node = find(c.text("nodeId"), c.session);
        if (!node || node->className != "WorldNode") return false;
        requireWrite(*node, c.session, true);
        // The tree is read in full before anything is removed, because it is found through
        // parentId. Only this list is removed below, so it has to hold the node itself as well.
        const auto below = subtreeOf(*node, "WorldNode", "parentId");
        // One transaction covers the whole tree, so a failure halfway does not leave part of it
        // deleted. The list is walked from its end, which leaves the entry listed first for last.
        store_.transaction([&] {
            for (auto it = below.rbegin(); it != below.rend(); ++it) removeTree(*it, c.session);
        });
        return true;
    });
    // The project's templates and the built-in ones, which belong to no project.
    add("world", "getTemplates", [this](Call& c) {
        const std::string projectId = c.text("projectId");
        load(projectId, "Project", c.session);
        Json out = Json::array();
        // The answer has two sections: built-in templates first, then those of the project that
        // the caller may access, each in the order the store lists them.
        for (const auto& t : store_.listByClass("WorldNodeTemplate"))
            if (isBuiltInTemplate(t, c.session)) out.push_back(present(t));
        for (const auto& t : accessible(store_.listBy("WorldNodeTemplate", "projectId", projectId), c.session))
            out.push_back(present(t));
        return out;
    });
    // Built-in templates and templates that a node uses stay.
    add("world", "deleteTemplate", [this](Call& c) -> Json {
        // The plain store read makes no access check, so a built-in template can be answered with
        // false before access is looked at. For the project's templates canAccess then has to be
        // asked by hand.
        auto t = store_.get(c.text("templateId"));
        if (!t || t->className != "WorldNodeTemplate") return false;
        if (!t->body.value("projectId", Json()).is_string()) return false;
        if (!canAccess(*t, c.session)) throw ApiError(403, "Forbidden");
        // A template still named by a node's templateId is kept and the answer is false, so no
        // node is left pointing at a missing template.
        if (!store_.listBy("WorldNode", "templateId", t->id).empty()) return false;
        removeTree(*t, c.session);
        return true;
    });
    // A folder goes with its subfolders and the planning items filed in any of them, so items
    // deleted offline with their folder do not come back.
    add("planningFolder", "deleteFolder", [this](Call& c) -> Json {
        auto folder = find(c.text("folderId"), c.session);
        if (!folder || folder->className != "PlanningFolder") return false;
        requireWrite(*folder, c.session, true);
        // All folders are collected first, since both the item lookup and the removal depend on
        // links that go away with them.
        const auto folders = subtreeOf(*folder, "PlanningFolder", "parentId");
        store_.transaction([&] {
            // Items are removed before the folders they name in folderId. A new kind of record
            // that can be filed in a folder has to be added to this list, or its records would
            // outlive the folder.
            for (const auto& f : folders)
                for (const char* kind : {"MindMap", "ResearchBoard", "Timeline", "Plot", "Note"})
                    for (const auto& item : store_.listBy(kind, "folderId", f.id)) removeTree(item, c.session);
            for (auto it = folders.rbegin(); it != folders.rend(); ++it) removeTree(*it, c.session);
        });
        return true;
    });

    add("worldNodeMention", "syncMentions", [this](Call& c) -> Json {
        auto scene = load(c.text("sceneId"), "Scene", c.session);
        requireWrite(scene, c.session);
        // The given mentions replace the scene's whole set. Within one transaction a mention that
        // cannot be created brings the old set back, and an empty list simply clears it.
        store_.transaction([&] {
            for (const auto& old : store_.listBy("WorldNodeMention", "sceneId", scene.id)) store_.remove(old.id);
            // Each mention is copied because it is changed: the scene is set to the one checked
            // above, whatever the entry says, and an id sent along is dropped.
            for (Json mention : c.arg("mentions")) {
                mention["sceneId"] = scene.id;
                mention.erase("id");
                create("WorldNodeMention", std::move(mention), c.session);
            }
        });
        return nullptr;
    });
    add("worldNodeMention", "getMentionedWorldNodes", [this](Call& c) {
        load(c.text("sceneId"), "Scene", c.session);
        Json out = Json::array();
        std::set<std::string> seen;
        for (const auto& m : store_.listBy("WorldNodeMention", "sceneId", c.text("sceneId"))) {
            const auto id = m.body.value("worldNodeId", std::string());
            auto node = store_.get(id);
            // The order of the tests matters: an id is marked as seen only once its node exists
            // and is accessible. A node mentioned three times appears once, at the place of its
            // first mention, and mentions of deleted nodes are passed over.
            if (node && canAccess(*node, c.session) && seen.insert(id).second) out.push_back(present(*node));
        }
        return out;
    });
    add("worldNodeMention", "getMentionedScenes", [this](Call& c) {
        load(c.text("worldNodeId"), "WorldNode", c.session);
        Json out = Json::array();
        std::set<std::string> seen;
        // The same walk in the other direction: from the node through its mentions to the scenes,
        // each scene listed once.
        for (const auto& m : store_.listBy("WorldNodeMention", "worldNodeId", c.text("worldNodeId"))) {
            const auto id = m.body.value("sceneId", std::string());
            auto scene = store_.get(id);
            if (scene && canAccess(*scene, c.session) && seen.insert(id).second) out.push_back(present(*scene));
        }
        return out;
    });

    // The dispatcher answers previews off the event loop (link_preview.h); a direct call fetches nothing.
    add("researchBoard", "scrapeMetadata", [](Call&) { return Json(); });
}

}  // namespace tessarine_server::data
