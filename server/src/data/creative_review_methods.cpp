// Creative review: comment threads and saved revisions on a place in a work (a target: project,
// asset, node type and node id). Stored flat, one record per thread or revision, and listed per
// target value in the order they were written.

#include "data/data_service_impl.h"

#include "protocol/uuid_value.h"

#include <QCryptographicHash>
#include <QByteArray>

namespace tessarine_server::data {

using tessarine_client::UuidValue;

namespace {

// Class names under which the two kinds of record are stored. listOf reads one kind at a time, and
// threadOf compares against the first, so the id of a revision is not accepted as a thread.
constexpr const char* kThread = "CreativeReviewThreadRecord";
constexpr const char* kRevision = "CreativeRevisionRecord";

// Parses the id and writes it out again, so that ids spelled differently by callers compare equal
// as plain strings in listBy and sameTarget. `what` begins the error message, for example "The
// thread is not a UUID".
std::string canonicalUuid(const Json& value, const std::string& what) {
    if (!value.is_string()) throw ApiError(400, what + " is missing");
    try {
        return UuidValue::parse(value.get_ref<const std::string&>()).toString();
    } catch (const std::exception&) {
        throw ApiError(400, what + " is not a UUID");
    }
}

// The target's fields as stored: "targetProjectId", ….
Json flatTarget(const Json& target) {
    if (!target.is_object()) throw ApiError(400, "The target is missing");
    Json flat = Json::object();
    flat["targetProjectId"] = canonicalUuid(target.value("projectId", Json()), "The target's project");
    // The type is checked before target["assetType"] is read: on a const Json, operator[] must not
    // be given a key that is absent. The node type below follows the same order.
    if (!target.value("assetType", Json()).is_string()) throw ApiError(400, "The target's asset type is missing");
    flat["targetAssetType"] = target["assetType"];
    flat["targetAssetId"] = canonicalUuid(target.value("assetId", Json()), "The target's asset");
    if (!target.value("nodeType", Json()).is_string()) throw ApiError(400, "The target's node type is missing");
    flat["targetNodeType"] = target["nodeType"];
    const Json node = target.value("nodeId", Json());
    // A missing node id is kept as an explicit null rather than left out, so flat has the same
    // seven keys for every target. An id that is present but malformed is still refused.
    flat["targetNodeId"] = node.is_null() ? Json() : Json(canonicalUuid(node, "The target's node"));
    for (const char* key : {"anchorJson", "revisionToken"}) {
        const Json v = target.value(key, Json());
        std::string flatKey = std::string("target") + key;
        // Index 6 is the first letter after "target": "targetanchorJson" becomes
        // "targetAnchorJson", the spelling that nested() looks up.
        flatKey[6] = static_cast<char>(std::toupper(static_cast<unsigned char>(flatKey[6])));
        flat[flatKey] = v.is_string() ? v : Json();
    }
    return flat;
}

// Compares every key of flat, with a field absent from the stored record counting as null. A
// request without an anchor therefore matches only records that have none; null is not a wildcard.
bool sameTarget(const Json& stored, const Json& flat) {
    for (const auto& [key, value] : flat.items())
        if (stored.value(key, Json()) != value) return false;
    return true;
}

// The nested form the client reads.
Json nested(const Json& stored) {
    Json target = Json::object();
    target["projectId"] = stored.value("targetProjectId", Json());
    target["assetType"] = stored.value("targetAssetType", Json());
    target["assetId"] = stored.value("targetAssetId", Json());
    target["nodeType"] = stored.value("targetNodeType", Json());
    // These three are optional, so a null one is left out of the target, while the four above are
    // written even when null.
    for (const auto& [flatKey, key] : {std::pair{"targetNodeId", "nodeId"}, std::pair{"targetAnchorJson", "anchorJson"},
                                       std::pair{"targetRevisionToken", "revisionToken"}})
        if (const Json v = stored.value(flatKey, Json()); !v.is_null()) target[key] = v;
    Json out = Json::object();
    for (const auto& [key, value] : stored.items()) {
        if (key.rfind("target", 0) == 0) {
            // The flat target fields collapse into one "target" object, added when targetProjectId
            // is met. A record without that key comes out with no target.
            if (key == "targetProjectId") out["target"] = target;
            continue;
        }
        // Nulls are dropped, so the client sees an unresolved thread as one with no resolvedAt
        // key.
        if (!value.is_null()) out[key] = value;
    }
    return out;
}

}  // namespace

void DataServiceImpl::registerCreativeReview() {
    // Expects the result of flatTarget, which guarantees that targetProjectId is there and is a
    // string. Returns the project id for put to store on the record.
    auto requireProject = [this](const Session& session, const Json& flat) {
        const std::string projectId = flat["targetProjectId"].get<std::string>();
        if (!canReadProject(session, projectId)) throw ApiError(403, "You cannot review this project");
        return projectId;
    };
    // Writes a new record and never replaces one. The id in the body is used if it is a valid UUID
    // that no record has yet; otherwise the random id stands, without an error. Callers must take
    // the id from the answer, since it can differ from the one they sent.
    auto put = [this](const char* className, const std::string& projectId, const Session& session, Json body) {
        StoredRecord record;
        record.className = className;
        record.id = UuidValue::random().toString();
        if (const Json given = body.value("id", Json()); given.is_string()) {
            try {
                const auto id = UuidValue::parse(given.get_ref<const std::string&>()).toString();
                if (!store_.get(id)) record.id = id;
            } catch (const std::exception&) {
            }
        }
        body["id"] = record.id;
        record.owner = session.authorId;
        record.projectId = projectId;
        record.body = std::move(body);
        store_.put(record);
        return record;
    };
    auto listOf = [this, requireProject](const char* className, Call& c) {
        const Json flat = flatTarget(c.arg("target"));
        requireProject(c.session, flat);
        Json out = Json::array();
        // The store narrows by asset id alone; sameTarget then removes records on another node,
        // anchor or revision token of that asset.
        for (const auto& r : store_.listBy(className, "targetAssetId", flat["targetAssetId"].get<std::string>()))
            if (sameTarget(r.body, flat)) out.push_back(nested(r.body));
        return out;
    };
    // A thread the caller may see: one in a project they can read.
    auto threadOf = [this](const std::string& id, const Session& session) {
        auto record = store_.get(canonicalUuid(Json(id), "The thread"));
        if (!record || record->className != kThread) throw ApiError(404, "No such review thread");
        // Access is judged by the project on the stored record, as the caller names only a thread.
        if (!canReadProject(session, record->projectId)) throw ApiError(403, "You cannot review this project");
        return *record;
    };
    // The pen name is copied into each record when it is written, and listings read that copy.
    // Without a profile or a pen name it is null, which nested() leaves out.
    auto authorPenName = [this](const Session& session) -> Json {
        if (const auto profile = authorProfile(session.authorId))
            if (const Json pen = profile->value("penName", Json()); pen.is_string()) return pen;
        return Json();
    };

    add("creativeReview", "listThreads", [listOf](Call& c) { return listOf(kThread, c); });
    add("creativeReview", "listRevisions", [listOf](Call& c) { return listOf(kRevision, c); });

    add("creativeReview", "createThread", [requireProject, put, authorPenName](Call& c) {
        const Json& draft = c.arg("draft");
        if (!draft.is_object()) throw ApiError(400, "The thread is missing");
        Json body = flatTarget(draft.value("target", Json()));
        const std::string projectId = requireProject(c.session, body);
        const Json text = draft.value("body", Json());
        if (!text.is_string() || text.get_ref<const std::string&>().empty())
            throw ApiError(400, "The comment is empty");
        // May be null or malformed here; put settles the final id.
        body["id"] = draft.value("id", Json());
        // The author is the caller, whatever the draft says.
        body["authorProfileId"] = c.author();
        body["authorPenName"] = authorPenName(c.session);
        // A null parent marks a top-level thread; reply relies on this to find the thread it
        // should join.
        body["parentId"] = Json();
        body["body"] = text;
        body["resolvedAt"] = Json();
        body["createdAt"] = now();
        body["updatedAt"] = Json();
        return nested(put(kThread, projectId, c.session, std::move(body)).body);
    });

    add("creativeReview", "reply", [threadOf, put, authorPenName](Call& c) {
        const StoredRecord parent = threadOf(c.text("parentId"), c.session);
        const std::string text = c.text("body");
        if (text.empty()) throw ApiError(400, "The reply is empty");
        Json body = Json::object();
        // The reply takes over the parent's whole target, so sameTarget finds both in the same
        // listing.
        for (const auto& [key, value] : parent.body.items())
            if (key.rfind("target", 0) == 0) body[key] = value;
        body["authorProfileId"] = c.author();
        body["authorPenName"] = authorPenName(c.session);
        // A reply to a reply joins the top-level thread.
        const Json grand = parent.body.value("parentId", Json());
        // Keeps threads one level deep: if B replies to A, a reply to B is stored with A as its
        // parent, not B.
        body["parentId"] = grand.is_string() ? grand : Json(parent.id);
        body["body"] = text;
        body["resolvedAt"] = Json();
        body["createdAt"] = now();
        body["updatedAt"] = Json();
        return nested(put(kThread, parent.projectId, c.session, std::move(body)).body);
    });

    add("creativeReview", "resolve", [this, threadOf](Call& c) {
        StoredRecord thread = threadOf(c.text("threadId"), c.session);
        const auto stamp = now();
        // Passing false reopens the thread by setting resolvedAt back to null; updatedAt moves
        // either way.
        thread.body["resolvedAt"] = c.flag("resolved") ? Json(stamp) : Json();
        thread.body["updatedAt"] = stamp;
        // Stored directly rather than through put, which would give the thread a new id because
        // its own is already taken.
        store_.put(thread);
        return nested(thread.body);
    });

    // No id is taken from the caller, so each call adds a revision under a random id, even when
    // the payload is the same as before.
    add("creativeReview", "createRevision", [requireProject, put](Call& c) {
        Json body = flatTarget(c.arg("target"));
        const std::string projectId = requireProject(c.session, body);
        const std::string payload = c.text("payload");
        body["parentId"] = Json();
        body["title"] = c.text("title");
        body["summary"] = c.isNull("summary") ? Json() : Json(c.text("summary"));
        body["notes"] = c.isNull("notes") ? Json() : Json(c.text("notes"));
        body["payload"] = payload;
        // SHA-256 in hex, 64 characters, over the payload's exact bytes. The payload is not parsed
        // or normalised, so a change in whitespace alone gives another digest.
        body["digest"] = QCryptographicHash::hash(QByteArray::fromStdString(payload), QCryptographicHash::Sha256)
                             .toHex()
                             .toStdString();
        body["authorProfileId"] = c.author();
        const Json kind = c.arg("kind");
        // A kind that is absent or not a string falls back to "manual"; other strings are stored
        // as sent.
        body["kind"] = kind.is_string() ? kind : Json("manual");
        body["createdAt"] = now();
        return nested(put(kRevision, projectId, c.session, std::move(body)).body);
    });
}

}  // namespace tessarine_server::data
