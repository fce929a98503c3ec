// The methods without a handler of their own answer by their name and their result type: reads
// list or fetch stored records, writes store the record they carry (or the one they name),
// deletes remove what they name. Nothing here may fail for a well-formed call.

#include "data/data_service_impl.h"

#include "protocol/uuid_value.h"

#include "book/book_images.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <map>
#include <string>

namespace tessarine_server::data {

using tessarine_client::UuidValue;

namespace {

// These arguments say who is calling or acting, so idParams passes over them. If one slipped
// through as the first id, a read or delete would look up the author's own id as though it named
// the record wanted.
bool isAuthorParam(std::string_view name) {
    return name == "authorId" || name == "profileId" || name == "authorProfileId" || name == "moderatorId" ||
           name == "authUserId";
}

// The verb is everything before the first ASCII capital: "deleteNote" gives "delete", "publish"
// stays whole, and a name that begins with a capital gives an empty verb.
std::string verbOf(std::string_view method) {
    std::size_t i = 0;
    while (i < method.size() && !(method[i] >= 'A' && method[i] <= 'Z')) ++i;
    return std::string(method.substr(0, i));
}

bool oneOf(const std::string& verb, std::initializer_list<std::string_view> verbs) {
    for (auto v : verbs)
        if (verb == v) return true;
    return false;
}

// The UUID arguments that name records rather than the caller, in order.
std::vector<const ParamDef*> idParams(const Call& call) {
    // The pointers lead into call.method.params and hold only as long as that list does. The order
    // matters to callers: reads and deletes look at the front entry alone, while writes go through
    // the entries until one fits.
    std::vector<const ParamDef*> out;
    for (const auto& p : call.method.params)
        if (p.type == "UUID" && !isAuthorParam(p.name) && !call.isNull(p.name)) out.push_back(&p);
    return out;
}

// Copies the arguments whose names are fields of the record (except `skip`) into `body`.
void applyParams(const Call& call, const RecordDef& def, Json& body, const std::string& skip = {}) {
    // An argument replaces whatever the body already holds, so callers put the stored body or the
    // defaults in place first and apply the arguments on top.
    for (const auto& p : call.method.params) {
        // "id" is never taken from an argument, so a call cannot change the identity of the record
        // it edits. `skip` leaves out one more argument, usually the one that named the record or
        // carried it.
        if (p.name == skip || p.name == "id" || !def.field(p.name)) continue;
        if (p.type.starts_with("Stream<")) continue;
        body[p.name] = call.arg(p.name);
    }
}

// What some verbs mean for the record they name.
void applyVerb(const std::string& verb, const std::string& method, const Call& call, Json& body,
               const std::string& stamp) {
    // Writes a key only if the body already has it, with "status" exempt and written regardless.
    // The std::string makes the comparison one of text; two plain char pointers would compare
    // addresses.
    auto setIf = [&](const char* key, Json value) {
        if (body.contains(key) || key == std::string("status")) body[key] = std::move(value);
    };
    // Callers run this after applyParams, so what the verb means wins over an argument of the same
    // name. A verb that has no branch here leaves the body as it is.
    if (verb == "publish") {
        body["status"] = "published";
        body["publishedAt"] = stamp;
    } else if (verb == "unpublish") {
        body["status"] = "draft";
        // The key is removed rather than set to null, so a record that goes back to draft carries
        // no publishing time in its body.
        body.erase("publishedAt");
    } else if (verb == "archive") {
        body["isArchived"] = true;
    } else if (verb == "accept") {
        body["acceptedAt"] = stamp;
    } else if (verb == "approve") {
        setIf("status", "approved");
        body["approvedAt"] = stamp;
        body["approvedById"] = call.author();
    } else if (verb == "reject") {
        setIf("status", "rejected");
    } else if (verb == "resolve") {
        // Only a plain false reopens the record. True, and also a null argument, compares unequal
        // to false and stamps the time.
        if (call.arg("resolved") == false) {
            body.erase("resolvedAt");
        } else {
            body["resolvedAt"] = stamp;
        }
    } else if (verb == "mark" && method.ends_with("Read")) {
        // "markRead" passes this test, while a "mark" method with another ending changes nothing
        // here. The flag is set only on records that already have it, so no other class gains a
        // stray field.
        if (body.contains("isRead")) body["isRead"] = true;
    }
}

}  // namespace

// The test for "?" comes before the one for "bool", so "bool?" answers null while plain "bool"
// answers true. That true is how a write with a bool result reports that it was handled.
Json DataServiceImpl::scalarResult(const std::string& result) const {
    if (result == "void" || result.ends_with("?")) return nullptr;
    if (result == "bool") return true;
    return schema_.defaultValue(result);
}

Json DataServiceImpl::generic(Call& call) {
    const auto& m = call.method;
    // Endpoints are sorted out before verbs. Were the order reversed, a "get" method of the admin
    // endpoint would be answered by genericRead instead of being refused with 403.
    if (m.endpoint == "aiChat" || m.endpoint == "aiGenerate")
        return aiAnswer(call);
    if (m.endpoint == "admin" || m.endpoint == "build" || m.endpoint == "sshRelay") throw ApiError(403, "Forbidden");
    const std::string verb = verbOf(m.name);
    if (verb == "upload") return upload(call);
    if (oneOf(verb, {"get", "list", "search", "find", "fetch", "export", "scrape"})) return genericRead(call);
    if (oneOf(verb, {"delete", "remove", "decline", "disconnect", "unlink"})) return genericDelete(call);
    // Writing is the fallback: a verb in neither list above, even an empty one, lands here. A new
    // method that only reads therefore needs its verb in the read list, or it may create or change
    // records.
    return genericWrite(call);
}

// The result type picks the path: a list of known records, a single known record, or anything
// else, which gets a scalar default. Only the first id argument selects records; later ones can
// still fill fields of a summary.
Json DataServiceImpl::genericRead(Call& call) {
    const auto& m = call.method;
    const bool nullable = m.result.ends_with("?");
    const std::string base(stripNullable(m.result));
    const auto ids = idParams(call);

    if (const RecordDef* elem = schema_.record(listElement(base))) {
        std::vector<StoredRecord> records;
        // A name with "Public" anywhere in it lists across all authors, and the isPublic flag
        // alone decides what is returned. Id arguments are not looked at in this branch.
        if (m.name.find("Public") != std::string::npos) {
            for (auto& r : store_.listByClass(elem->name))
                if (flagOf(r.body, "isPublic")) records.push_back(std::move(r));
        } else if (!ids.empty()) {
            const auto& p = *ids.front();
            const auto value = call.text(p.name);
            auto parent = find(value, call.session);  // 403 for another author's record
            // There are two ways to tie the elements to the id. Either the element has a field
            // named like the argument, or the class of the record found gives the name: a parent
            // of class "Project" leads to the field "projectId". If neither fits, the list stays
            // empty and the call still succeeds.
            if (elem->field(p.name)) {
                records = store_.listBy(elem->name, p.name, value);
            } else if (parent && elem->field(lowerFirst(parent->className) + "Id")) {
                records = store_.listBy(elem->name, lowerFirst(parent->className) + "Id", value);
            }
            records = accessible(std::move(records), call.session);
        } else {
            // Without an id the call can only mean the caller's own records, so the owner is the
            // filter and no further access check follows.
            records = store_.listByOwner(elem->name, call.author());
        }
        // Archived records are dropped only if the method declares includeArchived and the call
        // does not set it. A method without that parameter returns them along with the rest.
        if (m.param("includeArchived") && !call.flag("includeArchived"))
            std::erase_if(records, [](const StoredRecord& r) { return flagOf(r.body, "isArchived"); });
        sortBySortOrder(records);
        return presentAll(records);
    }

    if (const RecordDef* def = schema_.record(base)) {
        if (!ids.empty()) {
            const auto& p = *ids.front();
            const auto value = call.text(p.name);
            // The id may well name a record of another class, such as the parent of the one
            // wanted. That is no error yet: the next step searches for a record that holds this id
            // in the field of the same name.
            if (auto record = find(value, call.session); record && record->className == def->name)
                return present(*record);
            if (def->field(p.name)) {
                auto matches = accessible(store_.listBy(def->name, p.name, value), call.session);
                if (!matches.empty()) return present(matches.front());
            }
            if (nullable) return nullptr;
            // Only classes with an id can be missing. A class without one is never looked up as a
            // stored record of its own, so it goes on to the summary below.
            if (def->hasId) throw ApiError(404, "Not found");
        } else if (def->hasId) {
            // With no id given, the caller's first own record is the answer. If there is none and
            // the result may not be null, control falls through and a default record is returned
            // instead of a 404.
            auto own = store_.listByOwner(def->name, call.author());
            if (!own.empty()) return present(own.front());
            if (nullable) return nullptr;
        }
        // A summary that nothing stores: the plain record with what the call tells.
        Json body = schema_.defaultRecord(def->name);
        applyParams(call, *def, body);
        schema_.completeRecord(def->name, body);
        return body;
    }
    return scalarResult(m.result);
}

// There are three paths: the call carries a record, the result is a record with an id, or neither.
// The first two mostly return the stored record directly; whatever drops out at the end is
// answered from defaults and arguments.
Json DataServiceImpl::genericWrite(Call& call) {
    const auto& m = call.method;
    const bool nullable = m.result.ends_with("?");
    const std::string base(stripNullable(m.result));
    const std::string verb = verbOf(m.name);
    const RecordDef* resultDef = schema_.record(base);
    // These verbs make a new record even when an id argument names an existing one of the result's
    // class. In that case the id is a link to store, not the target of a change.
    const bool creates = oneOf(verb, {"create", "add", "log", "submit", "record", "invite", "link", "generate"});

    const ParamDef* recordParam = nullptr;
    for (const auto& p : m.params) {
        const RecordDef* d = schema_.record(p.type);
        const bool request = p.type.starts_with("New") && p.type.ends_with("Request");
        // The first record argument that is not null wins. Its class must have an id or be named
        // like "NewNoteRequest"; other records without an id are not taken as the thing to store.
        if (d && (d->hasId || request) && !call.isNull(p.name) && !recordParam) recordParam = &p;
    }

    std::optional<StoredRecord> written;
    if (recordParam) {
        const std::string className = recordParam->type;
        const RecordDef& def = *schema_.record(className);
        Json value = call.arg(recordParam->name);
        // A request is not stored itself. Those of its fields that the result class knows are
        // copied into a new body, the other arguments go on top, and the record is created under
        // the result's class.
        if (className.starts_with("New") && className.ends_with("Request") && resultDef && resultDef->hasId) {
            Json body = Json::object();
            for (const auto& [key, v] : value.items())
                if (resultDef->field(key)) body[key] = v;
            applyParams(call, *resultDef, body, recordParam->name);
            written = create(resultDef->name, std::move(body), call.session);
        } else {
            // Loose arguments only fill gaps here, so a field present in the record sent keeps its
            // value. This is the opposite of applyParams, where the argument wins.
            for (const auto& p : m.params)
                if (p.name != recordParam->name && def.field(p.name) && !value.contains(p.name))
                    value[p.name] = call.arg(p.name);
            if (creates) {
                written = create(className, std::move(value), call.session);
            } else if (verb == "update") {
                const Json& id = value.value("id", Json());
                std::optional<StoredRecord> existing;
                if (id.is_string()) {
                    // An ApiError from find, such as the 403 for another author's record, goes on
                    // to the client. Any other exception, as from an id that does not parse,
                    // leaves `existing` empty and ends in the null or 404 below.
                    try {
                        existing = find(UuidValue::parse(id.get_ref<const std::string&>()).toString(), call.session);
                    } catch (const ApiError&) {
                        throw;
                    } catch (const std::exception&) {
                    }
                }
                if (!existing || existing->className != className) {
                    if (nullable) return nullptr;
                    throw ApiError(404, "Not found");
                }
                written = update(*existing, std::move(value), call.session);
            } else {
                // Verbs such as "save" do not say whether the record exists, so it is stored
                // either way; only "update" insists on a stored record of the same class.
                written = upsert(className, std::move(value), call.session);
            }
        }
        // Records that travel beside it in lists are kept as well.
        for (const auto& p : m.params) {
            const RecordDef* elem = schema_.record(listElement(p.type));
            // List elements without an id cannot be stored on their own, and a null list has
            // nothing to walk.
            if (!elem || !elem->hasId || call.isNull(p.name)) continue;
            for (const auto& item : call.arg(p.name)) upsert(elem->name, item, call.session);
        }
        if (written && resultDef && written->className == resultDef->name) return present(*written);
    } else if (resultDef && resultDef->hasId) {
        const auto ids = idParams(call);
        std::optional<StoredRecord> target;
        // Ids of other classes are passed over, so a call may name a parent first and the record
        // itself second. The first record of the result's class becomes the target.
        for (const auto* p : ids) {
            auto r = find(call.text(p->name), call.session);
            if (r && r->className == resultDef->name) {
                target = r;
                break;
            }
        }
        if (target && !creates) {
            Json body = target->body;
            std::string skip;
            // The argument that named the target must not be copied into it as a field. If a
            // record with a "parentId" field were named through an argument called parentId, it
            // would become its own parent.
            for (const auto* p : ids)
                if (call.text(p->name) == target->id) skip = p->name;
            applyParams(call, *resultDef, body, skip);
            applyVerb(verb, m.name, call, body, now());
            return present(update(*target, std::move(body), call.session));
        }
        // Ids were given but none led to a record of the result's class. Going on would create a
        // new record where the caller meant to change an old one. A call with no ids at all does
        // go on to create, whatever its verb.
        if (!creates && !ids.empty()) {
            if (nullable) return nullptr;
            throw ApiError(404, "Not found");
        }
        Json body = Json::object();
        // Nothing is skipped here: id arguments that match fields are stored, which links the new
        // record to the ones the call named.
        applyParams(call, *resultDef, body);
        return present(create(resultDef->name, std::move(body), call.session));
    } else {
        // A change of the record the call names, answered without it.
        for (const auto* p : idParams(call)) {
            // The first record whose class fits the argument's name is changed, and the loop ends
            // there, so one call changes at most one record. If none fits, nothing is written and
            // the call is still answered below.
            auto target = find(call.text(p->name), call.session);
            if (!target || !fieldNamesClass(p->name, target->className)) continue;
            const RecordDef* def = schema_.record(target->className);
            if (!def) break;
            Json body = target->body;
            applyParams(call, *def, body, p->name);
            applyVerb(verb, m.name, call, body, now());
            update(*target, std::move(body), call.session);
            break;
        }
    }
    // A result without an id is put together for this answer and not stored. This also runs after
    // a write, so such a result reflects the arguments rather than the record written.
    if (resultDef && !resultDef->hasId) {
        Json body = schema_.defaultRecord(resultDef->name);
        applyParams(call, *resultDef, body);
        schema_.completeRecord(resultDef->name, body);
        return body;
    }
    // The record written is of another class than the result, so it cannot serve as the answer. A
    // nullable result gets null, any other a default record.
    if (resultDef && written) return nullable ? Json() : schema_.defaultRecord(resultDef->name);
    return scalarResult(m.result);
}

Json DataServiceImpl::genericDelete(Call& call) {
    const auto& m = call.method;
    // What follows the verb must match the end of the class name: "deleteNote" leaves "Note",
    // while a bare "disconnect" leaves nothing and accepts any class that fits the argument's
    // name.
    const std::string subject = m.name.substr(verbOf(m.name).size());
    bool removed = false;
    const auto ids = idParams(call);
    if (!ids.empty()) {
        auto target = find(call.text(ids.front()->name), call.session);
        // "deleteNote" removes notes only, "removeCollaborator" book collaborators only.
        if (target && (subject.empty() || target->className.ends_with(subject)) &&
            fieldNamesClass(ids.front()->name, target->className)) {
            removeTree(*target, call.session);
            removed = true;
        }
    }
    // Only a bool result tells whether something was removed. Other results are the same either
    // way, so deleting a record that is already gone is no error.
    if (m.result == "bool") return removed;
    return scalarResult(m.result);
}

namespace {

// This server has no language model, so an assist request gets a plain passage built from what the
// author asked for: every mode answers with text an author can insert, never with nothing.
std::string standInPassage(const std::string& mode, const std::string& input, const std::string& tone) {
    static const std::map<std::string, std::string> kToneLines = {
        {"Tense", "Every sound seemed too loud, and nobody dared to breathe."},
        {"Wistful", "It called back summers that would not come again."},
        {"Lighthearted", "Somebody laughed, and the mood lifted at once."},
        {"Ominous", "Far off, something waited for the dark."},
        {"Romantic", "Their eyes met, and neither looked away."},
    };
    // Tones match by exact spelling and case, so "tense" gets the neutral line just as an unknown
    // or empty tone does.
    const auto found = kToneLines.find(tone);
    const std::string line =
        found != kToneLines.end() ? found->second : "The moment held, and then the story moved on.";
    if (mode == "expand") return input.empty() ? line : input + " " + line;
    if (mode == "describe")
        return (input.empty() ? std::string("The place") : input) + " stood out in every detail. " + line;
    if (mode == "brainstorm") {
        const std::string subject = input.empty() ? std::string("the story") : input;
        return "- A secret hidden in " + subject + "\n- A stranger who wants " + subject + "\n- A choice about " +
               subject + " that costs everything";
    }
    // A mode not named above is answered like "expand". The test for empty input keeps the passage
    // from starting with a stray space.
    return input.empty() ? line : input + " " + line;
}

}  // namespace

Json DataServiceImpl::aiAnswer(Call& call) {
    const auto& m = call.method;
    // This has to come before any answer, since the replies below are given without a further
    // check.
    requireAiEnabled(call);
    if (m.name == "chat") return "Tell me more about this scene.";
    if (m.name == "generate") return standInPassage(call.text("mode"), call.text("selectedText"), call.text("tone"));
    return scalarResult(m.result);
}

Json DataServiceImpl::upload(Call& call) {
    const auto& m = call.method;
    // Stored under a name of our own: the client's file name never becomes a path.
    const auto id = UuidValue::random().toString();
    QByteArray bytes;
    // The bytes arrive either already collected in byteLists or as a JSON list of numbers. The
    // first form is used when present.
    if (call.byteLists && call.byteLists->contains("fileBytes")) {
        bytes = call.byteLists->at("fileBytes");
    } else {
        const Json& list = call.arg("fileBytes");
        // The list's length is checked before it is copied, so an oversized one is refused without
        // building a second copy. The check after this block covers the bytes that came through
        // byteLists.
        if (static_cast<qint64>(list.size()) > kMaxUploadFileBytes) throw ApiError(413, kUploadTooLarge);
        bytes.reserve(static_cast<qsizetype>(list.size()));
        // The mask keeps the low eight bits: 255 stays 255, 256 becomes 0 and -1 becomes 255.
        for (const auto& b : list) bytes.append(static_cast<char>(b.get<std::int64_t>() & 0xff));
    }
    if (bytes.size() > kMaxUploadFileBytes) throw ApiError(413, kUploadTooLarge);
    if (m.name == "uploadAvatar") checkAvatarUpload(bytes);
    // An illustration's type and size come from its bytes; what is no image is refused, and an
    // image in another format is kept as PNG so that the stored type holds.
    std::optional<tessarine_export::BookImage> image;
    if (m.result == "IllustrationAsset") {
        image = tessarine_export::readBookImage(bytes);
        if (!image) throw ApiError(400, "This file is not an image the studio can read.");
        // From here on the image's own bytes count, so the quota, the file and the stored byteSize
        // agree even if the picture was converted.
        bytes = image->bytes;
    }
    // Checked before anything is written, so a refusal needs no cleaning up. An upload that fills
    // the quota exactly still fits.
    if (store_.fileBytesOf(call.author()) + bytes.size() > storageQuotaBytes) throw ApiError(413, kStorageFull);
    QDir dir(dataDir_);
    dir.mkpath(QStringLiteral("files"));
    const QString relative = QStringLiteral("files/") + QString::fromStdString(id);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves no partial file under the final name.
    QSaveFile file(dir.filePath(relative));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ApiError(500, "Internal server error");
    const std::string path = relative.toStdString();
    store_.putFile(id, call.author(), bytes.size());
    if (m.result == "IllustrationAsset") {
        // A refused upload leaves no file behind.
        struct RemoveUnlessKept {
            QString path;
            bool kept = false;
            ~RemoveUnlessKept() {
                if (!kept) QFile::remove(path);
            }
        } file{dir.filePath(relative)};
        // Both guards act when create or present throws. They are destroyed in reverse order, so
        // the store's row goes first and the file on disk after it. This one keeps its own copy of
        // the id but only a reference to the store.
        struct ForgetUnlessKept {
            RecordStore& store;
            std::string id;
            bool kept = false;
            ~ForgetUnlessKept() {
                if (!kept) store.removeFile(id);
            }
        } row{store_, id};
        Json body = {{"projectId", call.arg("projectId")},
                     {"storagePath", path},
                     {"originalFileName", call.text("fileName")},
                     {"mimeType", image->mediaType},
                     {"byteSize", static_cast<std::int64_t>(bytes.size())},
                     {"pixelWidth", image->width},
                     {"pixelHeight", image->height},
                     {"status", "approved"}};
        Json answer = present(create("IllustrationAsset", std::move(body), call.session));
        // The guards are released only once the answer is complete; setting these any earlier
        // would leave the file and its row behind if a later step threw.
        file.kept = true;
        row.kept = true;
        return answer;
    }
    // A board picture is shown from its address, so it is answered on the server's origin.
    if (m.name == "uploadResearchBoardImage" && !publicOrigin.empty()) return publicOrigin + "/" + path;
    // Other uploads are answered with the relative path, "files/" and the id, the same text that
    // an illustration keeps as its storagePath.
    return path;
}

// A malformed id and a file that cannot be opened both give an empty result, so callers cannot
// tell them apart.
std::optional<QByteArray> DataServiceImpl::storedFile(const std::string& id) {
    // Only names this server made: a UUID in lower case, so no path can be formed from it.
    try {
        if (UuidValue::parse(id).toString() != id) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    QFile file(QDir(dataDir_).filePath(QStringLiteral("files/") + QString::fromStdString(id)));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

}  // namespace tessarine_server::data
