// Screenplays: documents with their blocks in script order, seasons with their episodes and each
// episode's script, title pages, the series bible and Final Draft imports. A document's blocks
// are written together and announced as their document, so that an open script reloads once.

#include "data/data_service_impl.h"
#include "data/screenplay_pdf.h"

#include "protocol/uuid_value.h"
#include "screenplay/fdx_codec.h"
#include "screenplay/screenplay_paginator.h"
#include "screenplay/screenplay_revision_token.h"
#include "screenplay/script_document.h"
#include "screenplay/script_validation.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tessarine_server::data {

using tessarine_client::UuidValue;

namespace {

// A missing key and a value of another type both give a null QString, so callers need no type
// check of their own.
QString qText(const Json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Neither a wrong shape nor an unknown type raises: a body that is not an object becomes an empty
// action block. replaceBlocks stores such an entry the same way, so the pages counted from sent
// blocks agree with what is kept.
tessarine_export::ScriptBlock scriptBlockOf(const std::string& id, const Json& body) {
    using namespace tessarine_export;
    const auto type = body.is_object() ? scriptElementTypeFromName(qText(body, "elementType")) : std::nullopt;
    return ScriptBlock(QString::fromStdString(id), type.value_or(ScriptElementType::action),
                       body.is_object() ? qText(body, "text") : QString());
}

// Any profile other than "stage" is laid out as a screen script.
tessarine_export::ScriptFormatProfile profileNamed(const std::string& profile) {
    return profile == "stage" ? tessarine_export::ScriptFormatProfile::stage
                              : tessarine_export::ScriptFormatProfile::screen;
}

// The script as the paginator reads it; a type this studio does not know counts as action.
tessarine_export::ScriptDocument scriptOfBlocks(const std::string& profile, const std::vector<StoredRecord>& blocks) {
    tessarine_export::ScriptBlocks out;
    out.reserve(static_cast<qsizetype>(blocks.size()));
    for (const auto& b : blocks) out.append(scriptBlockOf(b.id, b.body));
    return tessarine_export::ScriptDocument(profileNamed(profile), std::move(out));
}

// The same of blocks as a caller sends them, to be stored as they are.
tessarine_export::ScriptDocument scriptOfSent(const std::string& profile, const Json& blocks) {
    tessarine_export::ScriptBlocks out;
    // The ids stay empty because this script is only used for counting pages; replaceBlocks
    // settles the real ids.
    for (const Json& sent : blocks) out.append(scriptBlockOf({}, sent));
    return tessarine_export::ScriptDocument(profileNamed(profile), std::move(out));
}

std::int64_t pagesOf(const tessarine_export::ScriptDocument& script) {
    // The paginator always gives a page to print on; a script with nothing written has none.
    const auto& blocks = script.blocks();
    // Blocks of nothing but white space count as unwritten: a script of "" and "  " has 0 pages,
    // and one with a single word has at least 1.
    const bool written =
        std::any_of(blocks.begin(), blocks.end(), [](const auto& b) { return !b.text().trimmed().isEmpty(); });
    if (!written) return 0;
    return static_cast<std::int64_t>(tessarine_export::ScreenplayPaginator::paginate(script).size());
}

// A document that stores no profile is treated as a screen script.
std::string profileOf(const StoredRecord& document) { return document.body.value("profile", std::string("screen")); }

// Counting a script's pages is the long part of a save: done on a worker from the sent blocks,
// and again in place should the document's profile have changed meanwhile.
DataServiceImpl::LongPart countSentPages(const StoredRecord& document, const Json& blocks) {
    // The closure holds its own copies of the profile and the blocks and does not touch the store,
    // which is what lets it run on a worker. The profile goes into the result so that countedPages
    // can tell whether the count still applies.
    return [profile = profileOf(document), blocks] {
        return Json{{"profile", profile}, {"pageCount", pagesOf(scriptOfSent(profile, blocks))}};
    };
}

// The worker's count is used only if it was made for the profile the document has now. If it was
// counted as "screen" and the document has since become "stage", the layout differs and the pages
// are counted again here.
std::int64_t countedPages(const Call& c, const StoredRecord& document, const Json& blocks) {
    const std::string profile = profileOf(document);
    if (c.worked && c.worked->value("profile", std::string()) == profile) return c.worked->at("pageCount").get<std::int64_t>();
    return pagesOf(scriptOfSent(profile, blocks));
}

// The token is made from type, text and metadata in the order given, so blocks must arrive sorted
// by sortOrder. Ids and times are not part of it: a save that only gives blocks new ids leaves the
// token as it was.
std::string revisionTokenOf(const std::vector<StoredRecord>& blocks) {
    std::vector<tessarine_export::ScreenplayRevisionBlock> fields;
    fields.reserve(blocks.size());
    for (const auto& b : blocks) {
        // Absent metadata is passed as no value at all, which keeps it distinct from an empty
        // text.
        std::optional<QString> metadata;
        if (const auto it = b.body.find("metadataJson"); it != b.body.end() && it->is_string())
            metadata = QString::fromStdString(it->get<std::string>());
        fields.push_back({qText(b.body, "elementType"), qText(b.body, "text"), std::move(metadata)});
    }
    return tessarine_export::screenplayRevisionToken(fields).toStdString();
}

bool validUuid(const Json& value) {
    if (!value.is_string()) return false;
    try {
        UuidValue::parse(value.get_ref<const std::string&>());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// The helpers are locals of this function, while the registered handlers run after it has
// returned. Handlers therefore capture helpers by value; a captured reference would dangle. They
// also hold `this`, so the service must outlive them.
void DataServiceImpl::registerScreenplay() {
    // listBy answers in stored order, so the sort is needed before blocks are shown, counted or
    // turned into a revision token.
    auto blocksOf = [this](const std::string& documentId) {
        auto blocks = store_.listBy("ScreenplayBlock", "documentId", documentId);
        sortBySortOrder(blocks);
        return blocks;
    };
    // A document with its blocks, and its episode when it has one.
    auto presentDocument = [this, blocksOf](const StoredRecord& document, bool withBlocks) {
        Json body = document.body;
        if (withBlocks) body["blocks"] = presentAll(blocksOf(document.id));
        // A missing episodeId reads as null and is skipped. An id that leads to no record, or to
        // one of another class, leaves "episode" out and does not fail the call.
        if (const auto episodeId = body.value("episodeId", Json()); episodeId.is_string())
            if (auto episode = store_.get(episodeId.get<std::string>());
                episode && episode->className == "ScreenplayEpisode")
                body["episode"] = episode->body;
        return body;
    };
    auto documentsOfEpisode = [this](const std::string& episodeId) {
        return store_.listBy("ScreenplayDocument", "episodeId", episodeId);
    };
    // Episodes in order, each with its script (without blocks: the board and the tree need
    // only its title and page count).
    auto presentEpisodes = [this, documentsOfEpisode](const std::string& seasonId, const Session& session) {
        // Episodes the session may not see are dropped here, so the result can be shorter than the
        // season.
        auto episodes = accessible(store_.listBy("ScreenplayEpisode", "seasonId", seasonId), session);
        sortBySortOrder(episodes);
        Json out = Json::array();
        for (const auto& episode : episodes) {
            Json body = episode.body;
            const auto documents = documentsOfEpisode(episode.id);
            // Only the first script found is shown; an episode without one has no "document" key.
            if (!documents.empty()) body["document"] = documents.front().body;
            out.push_back(std::move(body));
        }
        return out;
    };
    auto presentSeason = [presentEpisodes](const StoredRecord& season, const Session& session) {
        Json body = season.body;
        body["episodes"] = presentEpisodes(season.id, session);
        return body;
    };
    // Stores the changed records quietly; the caller announces what changed once.
    auto putQuietly = [this](StoredRecord record, Json body) {
        // Both arguments are copies, so the caller's record stays as it was. The returned record
        // carries the new body and time, and is the one to announce or present.
        body["updatedAt"] = now();
        record.body = std::move(body);
        store_.put(record);
        return record;
    };
    // Moves one record among its siblings to `to` (clamped) and numbers them all from 0.
    auto renumber = [this, putQuietly](const StoredRecord& moved, std::vector<StoredRecord> siblings, std::int64_t to) {
        // With A, B, C at 0, 1, 2 and A moved to 2, taking A out leaves B, C; the target is
        // clamped to 0..2 and A goes in at the end, giving B 0, C 1, A 2. A target of 99 ends the
        // same way, and a negative one puts A first.
        sortBySortOrder(siblings);
        std::erase_if(siblings, [&](const StoredRecord& r) { return r.id == moved.id; });
        const auto at = std::clamp<std::int64_t>(to, 0, static_cast<std::int64_t>(siblings.size()));
        siblings.insert(siblings.begin() + at, moved);
        StoredRecord result = moved;
        store_.transaction([&] {
            for (std::size_t i = 0; i < siblings.size(); ++i) {
                const auto order = static_cast<std::int64_t>(i);
                // Siblings that already have their number are not rewritten, which keeps their
                // updatedAt. The moved record is always written, even when its place is the same,
                // so `result` holds what was stored.
                if (siblings[i].id != moved.id && intOf(siblings[i].body, "sortOrder") == order) continue;
                Json body = siblings[i].body;
                body["sortOrder"] = order;
                auto stored = putQuietly(siblings[i], std::move(body));
                if (stored.id == moved.id) result = stored;
            }
        });
        // Only the moved record is announced, although siblings may have new numbers too.
        emitUpdate(result);
        return result;
    };
    // Given no blocks this is 0, which is how new documents get their first page count.
    auto pageCount = [](const std::string& profile, const std::vector<StoredRecord>& blocks) {
        return pagesOf(scriptOfBlocks(profile, blocks));
    };
    // Replaces the document's blocks in one transaction, with their page count counted before.
    // Blocks keep the ids they are sent, unless another document's block has that id.
    auto replaceBlocks = [this, blocksOf, putQuietly](const StoredRecord& document, const Json& blocks,
                                                      std::int64_t pages) {
        // One stamp serves the whole save, so all its blocks share the same updatedAt.
        const auto stamp = now();
        StoredRecord saved = document;
        store_.transaction([&] {
            // The old blocks must go first: the id check below asks the store, and a block still
            // there would make its own id look taken, giving every block a new id on each save.
            for (const auto& old : blocksOf(document.id)) store_.remove(old.id);
            std::unordered_set<std::string> used;
            std::int64_t order = 0;
            for (const Json& sent : blocks) {
                StoredRecord block;
                block.className = "ScreenplayBlock";
                block.owner = document.owner;
                block.projectId = document.projectId;
                // The sent entry is copied and then corrected key by key, so one malformed entry
                // becomes an empty action block and does not fail the save.
                Json body = sent.is_object() ? sent : Json::object();
                body.erase("document");
                // The id is parsed and written out again, so the comparisons below work on one
                // spelling of it.
                if (validUuid(body.value("id", Json())))
                    block.id = UuidValue::parse(body["id"].get_ref<const std::string&>()).toString();
                // A new id is given when none valid was sent, when an earlier block of this save
                // has it, or when any record in the store does, of whatever class. Without this,
                // put would replace that other record.
                if (block.id.empty() || used.contains(block.id) || store_.get(block.id))
                    block.id = UuidValue::random().toString();
                used.insert(block.id);
                // Owner, project, parent and position come from the document and the array order,
                // not from what was sent. A block sent third gets sortOrder 2 whatever number it
                // carried.
                body["id"] = block.id;
                body["documentId"] = document.id;
                body["sortOrder"] = order++;
                if (!body.value("elementType", Json()).is_string()) body["elementType"] = "action";
                if (!body.value("text", Json()).is_string()) body["text"] = "";
                if (!body.value("metadataJson", Json()).is_string()) body.erase("metadataJson");
                // A createdAt that was sent is kept, so a block keeps its age although it is
                // removed and stored again on each save.
                if (!body.value("createdAt", Json()).is_string()) body["createdAt"] = stamp;
                body["updatedAt"] = stamp;
                // This runs after the corrections above, so it fills only what is still missing
                // and drops keys the schema does not name.
                schema_.completeRecord("ScreenplayBlock", body);
                block.body = std::move(body);
                store_.put(block);
            }
            // The page count is written in the same transaction as the blocks, so a failure cannot
            // leave a count that belongs to other blocks.
            Json body = document.body;
            body["pageCount"] = pages;
            saved = putQuietly(document, std::move(body));
        });
        emitUpdate(saved);
        return saved;
    };
    // Removes an episode's scripts with their blocks, then the episode.
    auto removeEpisode = [this, documentsOfEpisode](const StoredRecord& episode, const Session& session) {
        // deleteSeason calls this inside its own transaction. An exception passes through both
        // levels, each of which rolls back and throws on, so a failure here undoes the season's
        // deletion as well.
        store_.transaction([&] {
            for (const auto& document : documentsOfEpisode(episode.id)) removeTree(document, session);
            removeTree(episode, session);
        });
    };

    add("screenplay", "getDocument", [this, presentDocument](Call& c) {
        return presentDocument(load(c.text("documentId"), "ScreenplayDocument", c.session), true);
    });
    add("screenplay", "createDocument", [this, presentDocument, pageCount](Call& c) {
        // The returned project is not used; the call is made for its checks. Other handlers below
        // do the same.
        load(c.text("projectId"), "Project", c.session);
        Json body = {{"projectId", c.text("projectId")},
                     {"profile", "screen"},
                     {"title", c.text("title")},
                     {"status", "draft"},
                     {"pageCount", pageCount("screen", {})}};
        return presentDocument(create("ScreenplayDocument", std::move(body), c.session), true);
    });
    // Counting, reading and drawing a script run on a worker (the long part); the records are
    // read and written on the loop.
    addLong(
        "screenplay", "saveBlocks",
        [this](Call& c) {
            // Checking before the long part spares the worker a count for a save that would be
            // refused anyway.
            const auto document = load(c.text("documentId"), "ScreenplayDocument", c.session);
            requireWrite(document, c.session);
            return countSentPages(document, c.arg("blocks"));
        },
        [this, blocksOf, replaceBlocks, presentDocument](Call& c) {
            // The document is loaded and checked again because it may have changed, or gone, while
            // the worker was counting.
            const auto document = load(c.text("documentId"), "ScreenplayDocument", c.session);
            requireWrite(document, c.session);
            // The token is compared here, not before the count, so that saves made during the
            // count are noticed too. If two authors load the same script and the first saves other
            // text, the second's old token no longer matches and the save ends in 409. A null
            // token skips the comparison and overwrites.
            if (!c.isNull("expectedRevisionToken") &&
                c.text("expectedRevisionToken") != revisionTokenOf(blocksOf(document.id)))
                throw ApiError(409, "The script was changed since this copy was loaded");
            return presentDocument(
                replaceBlocks(document, c.arg("blocks"), countedPages(c, document, c.arg("blocks"))), true);
        });
    addLong(
        "screenplay", "importFdx",
        [this](Call& c) -> LongPart {
            load(c.text("projectId"), "Project", c.session);
            // The XML and the choices are copied into the closure, so the worker needs neither the
            // call nor the store. It gives back plain JSON, which the second part turns into
            // records.
            return [xml = c.text("xml"), resolutions = c.arg("resolutions")] {
                QString error;
                const auto review =
                    tessarine_export::FdxCodec::decodeWithReview(QString::fromStdString(xml), &error);
                if (!review)
                    throw ApiError(400, "The file is not a readable Final Draft script: " + error.toStdString());
                const std::string profile =
                    review->document.profile() == tessarine_export::ScriptFormatProfile::stage ? "stage" : "screen";
                Json blocks = Json::array();
                std::int64_t order = 0;
                for (const auto& block : review->document.blocks()) {
                    std::string type = tessarine_export::scriptElementTypeName(block.type()).toStdString();
                    // The author's choice for a paragraph whose style has no element type.
                    if (const auto it = resolutions.find(block.id().toStdString());
                        it != resolutions.end() && it->is_string())
                        if (tessarine_export::scriptElementTypeFromName(QString::fromStdString(it->get<std::string>())))
                            type = it->get<std::string>();
                    // No id is passed on, so replaceBlocks gives each imported block a new one.
                    Json b = {{"sortOrder", order++}, {"elementType", type}, {"text", block.text().toStdString()}};
                    if (!block.metadata().empty()) b["metadataJson"] = tessarine_client::dumpJson(block.metadata());
                    blocks.push_back(std::move(b));
                }
                // Counted from the finished blocks, after the author's choices, because the
                // element type affects the layout.
                const std::int64_t pages = pagesOf(scriptOfSent(profile, blocks));
                return Json{{"profile", profile}, {"blocks", std::move(blocks)}, {"pageCount", pages}};
            };
        },
        [this, replaceBlocks, presentDocument, pageCount](Call& c) {
            load(c.text("projectId"), "Project", c.session);
            const Json& read = *c.worked;
            const auto profile = read.at("profile").get<std::string>();
            // The document starts with 0 pages; replaceBlocks writes the worker's count together
            // with the blocks.
            Json body = {{"projectId", c.text("projectId")},
                         {"profile", profile},
                         {"title", "Imported script"},
                         {"status", "draft"},
                         {"pageCount", pageCount(profile, {})}};
            // The outer transaction covers both the new document and its blocks, so a failed
            // import does not leave an empty script behind.
            return store_.transaction([&] {
                const auto document = create("ScreenplayDocument", std::move(body), c.session);
                return presentDocument(replaceBlocks(document, read.at("blocks"), read.at("pageCount").get<std::int64_t>()), true);
            });
        });
    addLong(
        "screenplay", "exportScript",
        [this, blocksOf](Call& c) -> LongPart {
            const auto document = load(c.text("documentId"), "ScreenplayDocument", c.session);
            const std::string format = c.text("format");
            // Format and PDF support are checked before the blocks are read, so a request that
            // cannot be met costs no long part.
            if (format != "fdx" && format != "pdf") throw ApiError(400, "Unknown export format: " + format);
            if (format == "pdf" && !canDrawScreenplayPdf()) throw ApiError(503, "This server cannot draw PDF files.");
            std::optional<QString> stored;
            if (const auto it = document.body.find("titlePageJson"); it != document.body.end() && it->is_string())
                stored = QString::fromStdString(it->get<std::string>());
            // The script, title and title page are built from the store here, while still on the
            // loop; the closure then owns them and works without the store.
            return [script = scriptOfBlocks(profileOf(document), blocksOf(document.id)),
                    title = qText(document.body, "title"),
                    page = tessarine_export::ScreenplayTitlePageData::fromJson(stored), format]() -> Json {
                // The two formats differ in how they travel: "fdx" is returned as the XML text
                // itself, "pdf" as base64 because its bytes are not text.
                if (format == "fdx")
                    return tessarine_export::FdxCodec::encodeWithWarnings(script, title).xml.toStdString();
                return drawScreenplayPdf(script, title, page).toBase64().toStdString();
            };
        },
        [](Call& c) { return *c.worked; });
    add("screenplay", "updateTitlePage", [this, presentDocument](Call& c) {
        const auto document = load(c.text("documentId"), "ScreenplayDocument", c.session);
        Json body = document.body;
        // Null and an empty text both remove the title page, so the key is either absent or holds
        // a text that is not empty.
        if (c.isNull("titlePageJson") || c.text("titlePageJson").empty()) body.erase("titlePageJson");
        else body["titlePageJson"] = c.text("titlePageJson");
        return presentDocument(update(document, std::move(body), c.session), false);
    });

    add("screenplay", "listSeasons", [this, presentSeason](Call& c) {
        load(c.text("projectId"), "Project", c.session);
        auto seasons = accessible(store_.listBy("ScreenplaySeason", "projectId", c.text("projectId")), c.session);
        sortBySortOrder(seasons);
        Json out = Json::array();
        for (const auto& season : seasons) out.push_back(presentSeason(season, c.session));
        return out;
    });
    add("screenplay", "createSeason", [this, presentSeason](Call& c) {
        load(c.text("projectId"), "Project", c.session);
        Json body = {
            {"projectId", c.text("projectId")}, {"name", c.text("name")}, {"sortOrder", c.integer("sortOrder")}};
        return presentSeason(create("ScreenplaySeason", std::move(body), c.session), c.session);
    });
    add("screenplay", "updateSeason", [this, presentSeason](Call& c) {
        const auto season = load(c.text("seasonId"), "ScreenplaySeason", c.session);
        Json body = season.body;
        body["name"] = c.text("name");
        return presentSeason(update(season, std::move(body), c.session), c.session);
    });
    add("screenplay", "moveSeason", [this, renumber, presentSeason](Call& c) {
        const auto season = load(c.text("seasonId"), "ScreenplaySeason", c.session);
        requireWrite(season, c.session);
        // The siblings are taken straight from the store, not through accessible, so the numbering
        // covers the whole project and has no doubles with seasons this session does not see.
        auto siblings = store_.listBy("ScreenplaySeason", "projectId", season.body.value("projectId", std::string()));
        return presentSeason(renumber(season, std::move(siblings), c.integer("toSortOrder")), c.session);
    });
    add("screenplay", "deleteSeason", [this, removeEpisode](Call& c) -> Json {
        const auto season = load(c.text("seasonId"), "ScreenplaySeason", c.session);
        requireWrite(season, c.session, true);
        // Episodes and their scripts go before the season, all in one transaction, so a failure
        // halfway leaves the season whole.
        store_.transaction([&] {
            for (const auto& episode : store_.listBy("ScreenplayEpisode", "seasonId", season.id))
                removeEpisode(episode, c.session);
            removeTree(season, c.session);
        });
        return nullptr;
    });
    add("screenplay", "getSeasonBoard", [this, presentEpisodes](Call& c) {
        const auto season = load(c.text("seasonId"), "ScreenplaySeason", c.session);
        return presentEpisodes(season.id, c.session);
    });

    add("screenplay", "createEpisodeDocument", [this, presentDocument, pageCount](Call& c) {
        const auto season = load(c.text("seasonId"), "ScreenplaySeason", c.session);
        // The episode is created first because the script stores its id. The shared transaction
        // keeps an episode from being left without its script.
        return store_.transaction([&] {
            const auto episode = create("ScreenplayEpisode",
                                        {{"seasonId", season.id},
                                         {"code", c.text("code")},
                                         {"title", c.text("title")},
                                         {"status", "draft"},
                                         {"sortOrder", c.integer("sortOrder")}},
                                        c.session);
            Json body = {{"projectId", season.body.value("projectId", std::string())},
                         {"episodeId", episode.id},
                         {"profile", "screen"},
                         {"title", c.text("title")},
                         {"status", "draft"},
                         {"pageCount", pageCount("screen", {})}};
            return presentDocument(create("ScreenplayDocument", std::move(body), c.session), true);
        });
    });
    add("screenplay", "updateEpisode", [this](Call& c) {
        const auto episode = load(c.text("episodeId"), "ScreenplayEpisode", c.session);
        Json body = episode.body;
        body["code"] = c.text("code");
        body["title"] = c.text("title");
        // An empty status falls back to "draft", while an empty note below removes its key, so
        // clearing a note in the editor also clears it in the record.
        body["status"] = c.text("status").empty() ? std::string("draft") : c.text("status");
        for (const char* key : {"logline", "storyNotes", "productionNotes"}) {
            if (c.text(key).empty()) body.erase(key);
            else body[key] = c.text(key);
        }
        return update(episode, std::move(body), c.session).body;
    });
    add("screenplay", "moveEpisode", [this, renumber](Call& c) {
        const auto episode = load(c.text("episodeId"), "ScreenplayEpisode", c.session);
        requireWrite(episode, c.session);
        // Positions count within the season the episode belongs to; this call cannot move it to
        // another season.
        auto siblings = store_.listBy("ScreenplayEpisode", "seasonId", episode.body.value("seasonId", std::string()));
        return renumber(episode, std::move(siblings), c.integer("toSortOrder")).body;
    });
    add("screenplay", "deleteEpisode", [this, removeEpisode](Call& c) -> Json {
        const auto episode = load(c.text("episodeId"), "ScreenplayEpisode", c.session);
        requireWrite(episode, c.session, true);
        removeEpisode(episode, c.session);
        return nullptr;
    });

    add("screenplay", "listBibleEntries", [this](Call& c) {
        load(c.text("projectId"), "Project", c.session);
        return presentAll(
            accessible(store_.listBy("ScreenplayBibleEntry", "projectId", c.text("projectId")), c.session));
    });
    add("screenplay", "upsertBibleEntry", [this](Call& c) {
        load(c.text("projectId"), "Project", c.session);
        Json body = {{"projectId", c.text("projectId")},
                     {"kind", c.text("kind")},
                     {"name", c.text("name")},
                     {"body", c.text("body")}};
        if (!c.isNull("episodeOriginId")) body["episodeOriginId"] = c.text("episodeOriginId");
        // An id means change, no id means create. The project named in the call must be the
        // entry's own, because the new body carries that projectId and would otherwise move the
        // entry.
        if (!c.isNull("id")) {
            const auto existing = load(c.text("id"), "ScreenplayBibleEntry", c.session);
            if (existing.projectId != c.text("projectId")) throw ApiError(400, "The entry belongs to another project");
            body["id"] = existing.id;
            return update(existing, std::move(body), c.session).body;
        }
        return create("ScreenplayBibleEntry", std::move(body), c.session).body;
    });

    // Progress of a document against its targets, counted by its kind: a screenplay by the words
    // of the script and its pages as the paginator counts them.
    auto targetsOf = [this](const std::string& documentId) -> std::optional<StoredRecord> {
        // The loop returns at its first step: it only serves to take the first record, or none
        // when no targets have been set.
        for (auto& r : store_.listBy("CreativeProgress", "documentId", documentId)) return r;
        return std::nullopt;
    };
    // One entry per document type, with two steps: `load` finds the document, and `count` reads
    // what it needs at once and returns the long part. Another type joins by adding an entry whose
    // long part gives at least "wordCount".
    progressCounters_["screenplay"] = {
        [this](Call& c) { return load(c.text("documentId"), "ScreenplayDocument", c.session); },
        // Words and pages are counted on a worker.
        [blocksOf](const StoredRecord& document) -> LongPart {
            // The blocks are read when the closure is made, not when it runs, so the worker has
            // the whole script and stays off the store.
            return [script = scriptOfBlocks(profileOf(document), blocksOf(document.id))] {
                return Json{{"wordCount", tessarine_export::calculateScreenplayStatistics(script).wordCount},
                            {"unitCount", pagesOf(script)}};
            };
        }};
    auto counterOf = [this](Call& c) -> const ProgressCounter& {
        // An unknown type ends in 400 before anything is loaded or counted. The reference returned
        // points into the map, so the entry must stay there while it is used.
        const auto it = progressCounters_.find(c.text("documentType"));
        if (it == progressCounters_.end())
            throw ApiError(400, "Progress of " + c.text("documentType") + " documents is not kept here.");
        return it->second;
    };
    auto snapshotOf = [targetsOf](const std::string& documentType, const StoredRecord& document,
                                  const Json& counted) {
        // The targets start as null and the kind as "pages", which is what a document without
        // stored targets shows.
        Json snapshot = {{"__className__", "CreativeProgressSnapshot"},
                         {"documentType", documentType},
                         {"documentId", document.id},
                         {"wordCount", counted.at("wordCount")},
                         {"wordTarget", nullptr},
                         {"unitCount", nullptr},
                         {"unitTarget", nullptr},
                         {"unitKind", "pages"}};
        if (const auto targets = targetsOf(document.id)) {
            for (const char* key : {"wordTarget", "unitTarget", "unitKind"})
                if (const auto it = targets->body.find(key); it != targets->body.end()) snapshot[key] = *it;
        }
        const std::string unitKind = snapshot.value("unitKind", std::string("pages"));
        // A counter may give a count under the name of a unit kind, and that one wins. The
        // screenplay counter gives only "unitCount", so 12 pages show as 12 whether the kind is
        // "pages" or "panels". With neither key the count is 0.
        snapshot["unitCount"] = counted.contains(unitKind) ? counted.at(unitKind) : counted.value("unitCount", Json(0));
        return snapshot;
    };
    // Both progress methods share this first part, so the figures returned after a change of
    // targets are counted just as in a plain query.
    auto countProgress = [counterOf](Call& c) {
        const ProgressCounter& counter = counterOf(c);
        return counter.count(counter.load(c));
    };
    addLong("creativeProgress", "getCreativeProgress", countProgress, [counterOf, snapshotOf](Call& c) {
        return snapshotOf(c.text("documentType"), counterOf(c).load(c), *c.worked);
    });
    addLong("creativeProgress", "updateCreativeProgressTargets", countProgress,
            [this, counterOf, snapshotOf, targetsOf](Call& c) {
                // The document is loaded again after the count, so one removed meanwhile is
                // noticed before targets are written for it.
                const auto document = counterOf(c).load(c);
                // Null means no target and is stored as null, which keeps it apart from a target
                // of 0.
                const auto wholeOrNull = [&](const char* key) -> Json {
                    if (c.isNull(key)) return nullptr;
                    return c.integer(key);
                };
                const std::string unitKind = c.text("unitKind");
                if (unitKind != "pages" && unitKind != "panels")
                    throw ApiError(400, "Unknown unit kind: " + unitKind);
                Json body = {{"projectId", document.body.value("projectId", std::string())},
                             {"documentType", c.text("documentType")},
                             {"documentId", document.id},
                             {"wordTarget", wholeOrNull("wordTarget")},
                             {"unitTarget", wholeOrNull("unitTarget")},
                             {"unitKind", unitKind}};
                // Looking for an existing record first keeps it to one set of targets per
                // document, which targetsOf relies on when it takes the first it finds.
                if (const auto existing = targetsOf(document.id)) update(*existing, std::move(body), c.session);
                else create("CreativeProgress", std::move(body), c.session);
                // This comes after the write because snapshotOf reads the targets from the store;
                // called earlier, it would show the old ones.
                return snapshotOf(c.text("documentType"), document, *c.worked);
            });
}

}  // namespace tessarine_server::data
