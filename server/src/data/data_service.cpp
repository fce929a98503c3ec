/*
 * Answers data calls by endpoint and method name and keeps records in an SQLite store. A call
 * passes through answer, which checks the method, session, arguments and access, then runs a
 * registered handler or the generic one inside a store transaction. Methods with a long part go
 * through answer twice, with the slow work between the two passes. Reading rests on canAccess and
 * writing on requireWrite, which derive rights from ownership, book roles and, for reading, team
 * membership. create, update and removeTree check rights first, then change the store, then
 * announce the change through emitUpdate. current_ holds the method being answered while its
 * checks and handler run, and requireWrite reads it.
 */
#include "data/data_service_impl.h"

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QThreadPool>
#include <QtGlobal>

#include <algorithm>

namespace tessarine_server {

std::unique_ptr<DataService> makeDataService(const QString& dataDir) {
    return std::make_unique<data::DataServiceImpl>(dataDir);
}

}  // namespace tessarine_server

namespace tessarine_server::data {

using tessarine_client::DateTime;
using tessarine_client::UuidValue;

namespace {

// Arguments and fields that name an author rather than a record the author owns.
bool isAuthorKey(std::string_view name) {
    // resolveParents and create skip these names. Taken for a parent link, an author id would be
    // looked up as a record and put through the access check.
    return name == "authorId" || name == "profileId" || name == "authorProfileId" || name == "moderatorId" ||
           name == "authUserId" || name == "ownerId" || name == "assignedToProfileId" || name == "favoritedAuthorId" ||
           name == "approvedById";
}

// Arguments that must be the caller's own author id.
bool mustBeCaller(std::string_view name) {
    // Narrower than isAuthorKey: as plain arguments, names such as assignedToProfileId or
    // favoritedAuthorId may point at somebody else.
    return name == "authorId" || name == "profileId" || name == "authorProfileId" || name == "moderatorId";
}

// Required parents without which a record makes no sense.
bool mustExist(std::string_view field) {
    // resolveParents consults this when a required link finds no record. Other links that find
    // nothing are passed over without an error.
    return field == "projectId" || field == "bookId" || field == "draftId" || field == "chapterId" ||
           field == "plotId" || field == "plotChapterId" || field == "timelineId";
}

// Turns the throwing parser into a yes or no. Non-strings give false, so after a true result a
// caller may take the string reference without checking the type again.
bool isValidUuid(const Json& v) {
    if (!v.is_string()) return false;
    try {
        UuidValue::parse(v.get_ref<const std::string&>());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// Tells whether a link field is meant for a class, by a case-blind substring test on the name
// without "Id". "chapterId" gives "chapter", which fits both Chapter and PlotChapter; "contentId"
// gives "content", which does not fit Scene. The stems parent, entity and linkedentity fit every
// class, and a bare "Id" fits none. removeTree relies on this to decide which links count.
bool fieldNamesClass(std::string_view field, std::string_view className) {
    if (field.ends_with("Id")) field.remove_suffix(2);
    if (field.empty()) return false;
    const QString stem = QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size())).toLower();
    const QString name = QString::fromUtf8(className.data(), static_cast<qsizetype>(className.size())).toLower();
    return name.contains(stem) || (stem == QLatin1String("parent")) || (stem == QLatin1String("entity")) ||
           (stem == QLatin1String("linkedentity"));
}

std::string recordId(const Json& record, const std::string& what) {
    // Both branches yield a temporary, and binding it to a const reference keeps it alive until
    // the function returns.
    const Json& id = record.is_object() ? record.value("id", Json()) : Json();
    if (!isValidUuid(id)) throw ApiError(400, what + " has no valid id");
    return UuidValue::parse(id.get_ref<const std::string&>()).toString();
}

// ---- Call ------------------------------------------------------------------------------------

const Json& Call::arg(const std::string& name) const {
    // A static null lets the method return a reference even when the argument is absent. Callers
    // therefore cannot tell a missing argument from an explicit null.
    static const Json null;
    auto it = args.find(name);
    return it == args.end() ? null : *it;
}

// Gives an empty string for a missing, null or non-string argument, so callers that must tell
// those from empty text need isNull or arg.
std::string Call::text(const std::string& name) const {
    const Json& v = arg(name);
    if (!v.is_string()) return {};
    // UUIDs are compared in their lower-case form.
    const auto* p = method.param(name);
    // Only parameters declared as UUID are rewritten; other text comes back exactly as it was
    // sent.
    if (p && p->type == "UUID") return UuidValue::parse(v.get_ref<const std::string&>()).toString();
    return v.get<std::string>();
}

// Missing, null, fractional and text values all become 0, which looks the same as a real 0. Use
// isNull where that difference matters.
std::int64_t Call::integer(const std::string& name) const {
    const Json& v = arg(name);
    return v.is_number_integer() ? v.get<std::int64_t>() : 0;
}

// Accepts the integer 1 as true besides a real boolean. Other numbers, text and null count as
// false, so 2 gives false.
bool Call::flag(const std::string& name) const {
    const Json& v = arg(name);
    return v.is_boolean() ? v.get<bool>() : (v.is_number_integer() && v.get<std::int64_t>() == 1);
}

bool Call::isNull(const std::string& name) const { return arg(name).is_null(); }

// ---- the service -------------------------------------------------------------------------------

DataServiceImpl::DataServiceImpl(const QString& dataDir)
    : dataDir_(dataDir),
      store_((QDir().mkpath(dataDir), QDir(dataDir).filePath(QStringLiteral("records.sqlite")))),
      schema_(SchemaCatalog::instance()),
      workers_(std::make_unique<QThreadPool>()) {
    // With one thread the long parts run one after another, never side by side.
    workers_->setMaxThreadCount(1);
    registerManuscript();
    registerPlanning();
    registerAccount();
    registerTeamTasks();
    registerQuests();
    registerScreenplay();
    registerCreativeReview();
    registerAiKeys();
    registerSharedDesigns();
    registerNotifications();
    registerSupport();
    registerDiscussion();
    registerSocial();
    registerAdmin();
    registerComicBook();
    registerPictureBooks();
    registerIllustrations();
    registerCoverComposition();
    registerAiTools();
    registerCloudBackup();
}

// The order matters. Clearing alive_ makes completions still queued in the event loop return
// before they touch this object, and waiting for the pool lets a running long part finish while
// the members it may use still exist.
DataServiceImpl::~DataServiceImpl() {
    *alive_ = false;
    workers_->waitForDone();
}

// The key has the form "endpoint.method", the same spelling that handle builds for its lookup.
// Registering a name twice replaces the earlier handler.
void DataServiceImpl::add(const std::string& endpoint, const std::string& method, Handler handler) {
    handlers_[endpoint + "." + method] = std::move(handler);
}

// Registers two halves under one key: the maker, which prepares the slow work during the first
// pass, and the handler, which runs in the second pass and finds the result in call.worked.
void DataServiceImpl::addLong(const std::string& endpoint, const std::string& method, LongPartMaker makeLongPart,
                              Handler handler) {
    longParts_[endpoint + "." + method] = std::move(makeLongPart);
    add(endpoint, method, std::move(handler));
}

bool DataServiceImpl::runsLong(const std::string& endpoint, const std::string& method) const {
    return longParts_.contains(endpoint + "." + method);
}

std::string DataServiceImpl::now() { return DateTime::now().toIso8601Utc(); }

bool DataServiceImpl::knowsEndpoint(const std::string& endpoint) const { return schema_.hasEndpoint(endpoint); }

bool DataServiceImpl::knowsMethod(const std::string& endpoint, const std::string& method) const {
    return schema_.method(endpoint, method) != nullptr;
}

// A method the schema does not know counts as needing a session.
bool DataServiceImpl::requiresSession(const std::string& endpoint, const std::string& method) const {
    const MethodDef* m = schema_.method(endpoint, method);
    return !m || m->authenticated;
}

namespace {

// Runs the slow work and lets nothing but ApiError out for standard exceptions: the details go to
// the log and the client sees a plain 500. It opens no transaction of its own.
Json runLongPart(const DataServiceImpl::LongPart& part, const CallContext& context) {
    try {
        return part();
    } catch (const ApiError&) {
        throw;
    } catch (const std::exception& e) {
        qWarning("DataService: %s.%s: %s", context.endpoint.c_str(), context.method.c_str(), e.what());
        throw ApiError(500, "Internal server error");
    }
}

}  // namespace

// A registered handler takes precedence over the generic one. It runs as the body of answer's
// transaction, so an exception from the handler or from the audit undoes the writes made before
// it.
Json DataServiceImpl::handle(Call& call) {
    Json result;
    if (auto it = handlers_.find(call.method.endpoint + "." + call.method.name); it != handlers_.end())
        result = it->second(call);
    else
        result = generic(call);
    // In the same transaction: no write for another author goes unaudited.
    auditImpersonatedWrite(call, result);
    return result;
}

// The gate in front of handlers. The checks run in a fixed order and throw before the transaction
// opens, so a refused call has not reached its body: 404 for an unknown method, 400 for a stream,
// 401 without a session, then the arguments, the author arguments and access.
Json DataServiceImpl::answer(const CallContext& context, const std::function<Json(Call&)>& body) {
    const MethodDef* m = schema_.method(context.endpoint, context.method);
    if (!m) throw ApiError(404, "Not found");
    if (m->stream) throw ApiError(400, "A stream is opened on the WebSocket, not called");
    if (!context.session) throw ApiError(401, "Unauthorized");
    if (!context.args.is_object()) throw ApiError(400, "The arguments must be an object");
    std::string impersonatedBy;
    // The session returned here, not the one in the context, is what the call carries, so later
    // checks and handlers judge the acting author. impersonatedBy is filled on the way and goes
    // along with the call.
    const Session acting = actingSession(*m, context.args, *context.session, impersonatedBy);
    Call call{*m, context.args, acting, context.byteLists.get()};
    call.impersonatedBy = impersonatedBy;
    // The previous value is kept because answer may run inside another answer, whose method name
    // must be back in place afterwards.
    const MethodDef* outer = current_;
    current_ = m;
    // A destructor does the restoring, so current_ is put back when a check or the body throws as
    // well as on a normal return.
    struct Restore {
        const MethodDef*& at;
        const MethodDef* value;
        ~Restore() { at = value; }
    } restore{current_, outer};
    checkArguments(call);
    checkAuthorArguments(call);
    enforceAccess(call);
    try {
        // A call that fails keeps none of its writes.
        return store_.transaction([&] { return body(call); });
    } catch (const ApiError&) {
        throw;
    } catch (const std::exception& e) {
        qWarning("DataService: %s.%s: %s", m->endpoint.c_str(), m->name.c_str(), e.what());
        throw ApiError(500, "Internal server error");
    }
}

// Answers in one go. For a method with a long part, a first answer makes the part, the part runs,
// and a second answer repeats the checks and runs the handler with the result.
Json DataServiceImpl::call(const CallContext& context) {
    const auto longPart = longParts_.find(context.endpoint + "." + context.method);
    if (longPart == longParts_.end()) return answer(context, [this](Call& c) { return handle(c); });
    // Called directly: the long part runs in place.
    LongPart part;
    // The part is made inside answer, so a call that fails the checks never starts the slow work.
    // The returned Json is a placeholder that nobody reads.
    answer(context, [&](Call& c) {
        part = longPart->second(c);
        return Json();
    });
    // Runs between the two answers, so neither answer's transaction stays open during the slow
    // work.
    const Json worked = runLongPart(part, context);
    return answer(context, [&](Call& c) {
        c.worked = &worked;
        return handle(c);
    });
}

// Does what call does for long parts, but in three stages: checks in the calling thread, slow work
// on the pool, and the second answer back in the application's event loop. Results and errors go
// to done instead of being returned or thrown.
void DataServiceImpl::callLater(const CallContext& context, std::function<void(Json, std::optional<ApiError>)> done) {
    const auto longPart = longParts_.find(context.endpoint + "." + context.method);
    if (longPart == longParts_.end()) return DataService::callLater(context, std::move(done));
    // The call outlives the caller's copy of it.
    struct Pending {
        CallContext context;
        Session session;
        LongPart part;
        Json worked;
        std::optional<ApiError> failure;
    };
    auto pending = std::make_shared<Pending>();
    pending->context = context;
    // The context points at the caller's session, which may be gone by the time the work ends. The
    // pointer is turned to the copy inside Pending, whose address stays fixed because Pending is
    // shared by pointer and never moved.
    if (context.session) {
        pending->session = *context.session;
        pending->context.session = &pending->session;
    }
    try {
        // First pass, in the calling thread: a refusal reaches done at once and takes no place
        // among the long calls in flight.
        answer(pending->context, [&](Call& c) {
            pending->part = longPart->second(c);
            return Json();
        });
    } catch (const ApiError& e) {
        return done(nullptr, e);
    }
    QPointer<QCoreApplication> app(QCoreApplication::instance());
    if (!app) {
        // No event loop to come back to: answered in place.
        try {
            const Json worked = runLongPart(pending->part, context);
            done(answer(pending->context,
                        [&](Call& c) {
                            c.worked = &worked;
                            return handle(c);
                        }),
                 std::nullopt);
        } catch (const ApiError& e) {
            done(nullptr, e);
        }
        return;
    }
    // Counts calls waiting for the worker as well as the one running. A place is taken here and
    // given back in the queued completion, not when the worker finishes.
    if (longInFlight_ >= kMaxLongInFlight) return done(nullptr, ApiError(503, "The server is busy. Try again in a moment."));
    ++longInFlight_;
    // The worker runs the part and leaves the outcome in pending. The second answer and done are
    // left to the completion, away from the pool thread.
    workers_->start([this, alive = alive_, app, pending, done = std::move(done)] {
        try {
            pending->worked = runLongPart(pending->part, pending->context);
        } catch (const ApiError& e) {
            // Kept rather than reported here, so that done is called from the event loop for
            // failures as well.
            pending->failure = e;
        }
        // Drops whatever the part captured as soon as the work is over, instead of holding it
        // until pending itself goes.
        pending->part = nullptr;
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [this, alive, pending, done] {
                // Has to come before the first use of a member: the service may have been
                // destroyed while this completion waited in the queue. alive is a shared copy, so
                // it can still be read then.
                if (!*alive) return;
                // Comes before the failure test so that failed calls give their place back too.
                --longInFlight_;
                if (pending->failure) return done(nullptr, *pending->failure);
                try {
                    // Checked again: the records may have changed while the long part ran.
                    Json result = answer(pending->context, [&](Call& c) {
                        c.worked = &pending->worked;
                        return handle(c);
                    });
                    done(std::move(result), std::nullopt);
                } catch (const ApiError& e) {
                    done(nullptr, e);
                }
            },
            Qt::QueuedConnection);
    });
}

// Compares the arguments with the method's declared parameters. Arguments the method does not
// declare are not looked at.
void DataServiceImpl::checkArguments(const Call& call) const {
    for (const auto& p : call.method.params) {
        if (p.type.starts_with("Stream<")) continue;
        auto it = call.args.find(p.name);
        // Missing and null are different here: a nullable parameter must still be present, with
        // null as its value.
        if (it == call.args.end()) throw ApiError(400, "Missing argument \"" + p.name + "\"");
        if (it->is_null()) {
            if (!p.nullable) throw ApiError(400, "Argument \"" + p.name + "\" must not be null");
            continue;
        }
        schema_.check(*it, p.type, "Argument \"" + p.name + "\"");
    }
}

// Refuses arguments that speak for an author other than the acting one. It runs after
// checkArguments, because taking string references below relies on the values having their
// declared types.
void DataServiceImpl::checkAuthorArguments(const Call& call) const {
    // The one method whose author id argument is meant to name somebody else.
    const bool lookupOfOthers = call.method.endpoint == "social" && call.method.name == "getPublicAuthorById";
    for (const auto& p : call.method.params) {
        const Json& v = call.arg(p.name);
        if (v.is_null()) continue;
        if (p.type == "UUID" && mustBeCaller(p.name) && !lookupOfOthers) {
            // Both sides are compared in the parser's own spelling, so the same id in upper case
            // still matches.
            if (UuidValue::parse(v.get_ref<const std::string&>()).toString() != call.author())
                throw ApiError(403, "Forbidden");
        } else if (p.type == "AuthorProfile") {
            // A profile passed as a whole must be the caller's own; one without a valid id is
            // refused as well.
            if (!isValidUuid(v.value("id", Json())) ||
                UuidValue::parse(v.at("id").get_ref<const std::string&>()).toString() != call.author())
                throw ApiError(403, "Forbidden");
        } else if (const RecordDef* def = schema_.record(p.type); def && v.is_object()) {
            // A record may only be written in its own author's name.
            for (const char* key : {"authorId", "authorProfileId", "ownerId"}) {
                const FieldDef* f = def->field(key);
                auto it = v.find(key);
                // A field that is absent or null passes. Only a string that names a different
                // author leads to a refusal.
                if (f && f->type == "UUID" && it != v.end() && it->is_string() &&
                    UuidValue::parse(it->get_ref<const std::string&>()).toString() != call.author())
                    throw ApiError(403, "Forbidden");
            }
        }
    }
}

// ---- access ------------------------------------------------------------------------------------

namespace {

// The parent key of each record that lies inside a book, and the class of that parent.
const std::pair<const char*, const char*>* bookParent(const std::string& className) {
    // Each entry is one step upwards, and bookOf follows them: a SceneComment leads to its Scene,
    // then the Chapter, the Draft and the Book. Classes not listed count as lying outside any
    // book, which leaves collaborators without a role on them.
    static const std::unordered_map<std::string, std::pair<const char*, const char*>> kParents = {
        {"Draft", {"bookId", "Book"}},           {"DraftRevision", {"draftId", "Draft"}},
        {"BookPart", {"draftId", "Draft"}},      {"Chapter", {"draftId", "Draft"}},
        {"Scene", {"chapterId", "Chapter"}},     {"SceneComment", {"sceneId", "Scene"}},
        {"SceneRevision", {"sceneId", "Scene"}},
    };
    auto it = kParents.find(className);
    return it == kParents.end() ? nullptr : &it->second;
}

// Turns the stored role name into the ordered value that roleOn and requireWrite compare. Unknown
// or empty names give no rights.
DataServiceImpl::Role roleNamed(const std::string& name) {
    using Role = DataServiceImpl::Role;
    if (name == "viewer") return Role::Viewer;
    if (name == "editor") return Role::Editor;
    // A collaborator named owner still cannot do what only the book's owner does.
    if (name == "coAuthor" || name == "owner") return Role::CoAuthor;
    return Role::None;
}

}  // namespace

// Once a profile id is set it alone decides, and the address is no longer looked at. An empty
// session address matches nothing.
bool DataServiceImpl::isInvitee(const StoredRecord& collaborator, const Session& session) const {
    const Json& profile = collaborator.body.value("profileId", Json());
    if (profile.is_string()) return profile.get<std::string>() == session.authorId;
    // An invitation by address waits for whoever signs in with that address.
    const Json& email = collaborator.body.value("inviteEmail", Json());
    return email.is_string() && !session.email.empty() &&
           QString::fromStdString(email.get<std::string>())
                   .trimmed()
                   .compare(QString::fromStdString(session.email), Qt::CaseInsensitive) == 0;
}

// Walks up the parent links to the id of the enclosing book, or gives an empty string when the
// record is not in one, a parent is missing or a parent has the wrong class.
std::string DataServiceImpl::bookOf(const StoredRecord& record) const {
    if (record.className == "Book") return record.id;
    const StoredRecord* at = &record;
    std::optional<StoredRecord> parent;
    // The longest chain in the table, from SceneComment to Book, takes four lookups, so six is
    // enough and keeps the walk finite.
    for (int depth = 0; depth < 6; ++depth) {
        const auto* link = bookParent(at->className);
        if (!link) return {};
        parent = store_.get(at->body.value(link->first, std::string()));
        if (!parent || parent->className != link->second) return {};
        if (parent->className == "Book") return parent->id;
        // at now points into parent, so the next round must read the link and key from it before
        // parent is assigned again.
        at = &*parent;
    }
    return {};
}

// The session author's strongest standing on a book. The book's owner is settled first; otherwise
// accepted collaborations count and the highest wins, so accepted rows as viewer and as editor
// give Editor. An invitation not yet accepted gives no role.
DataServiceImpl::Role DataServiceImpl::roleOn(const std::string& bookId, const Session& session) const {
    if (bookId.empty()) return Role::None;
    auto book = store_.get(bookId);
    if (!book || book->className != "Book") return Role::None;
    if (book->owner == session.authorId) return Role::Owner;
    Role role = Role::None;
    for (const auto& c : store_.listBy("BookCollaborator", "bookId", bookId)) {
        if (c.body.value("profileId", std::string()) != session.authorId) continue;
        if (c.body.value("acceptedAt", Json()).is_null()) continue;
        role = std::max(role, roleNamed(c.body.value("role", std::string())));
    }
    return role;
}

// Decides reading, not writing. Tests run from cheap to costly, and the first that holds is
// enough.
bool DataServiceImpl::canAccess(const StoredRecord& record, const Session& session) const {
    if (record.owner == session.authorId) return true;
    if (record.className == "TeamMember" && record.body.value("profileId", std::string()) == session.authorId)
        return true;
    // Returns here instead of falling through: an invitation is shown to its owner and its
    // invitee, but not to the book's other collaborators.
    if (record.className == "BookCollaborator") return isInvitee(record, session);
    if (roleOn(bookOf(record), session) != Role::None) return true;
    return teamReadsProject(record.className == "Project" ? record.id : record.projectId, session);
}

// Follows project to TeamProject to Team to an accepted TeamMember. It opens reading only;
// requireWrite does not consult it, so team membership alone gives no right to change project
// records.
bool DataServiceImpl::teamReadsProject(const std::string& projectId, const Session& session) const {
    if (projectId.empty()) return false;
    for (const auto& link : store_.listBy("TeamProject", "projectId", projectId)) {
        const std::string teamId = link.body.value("teamId", std::string());
        auto team = store_.get(teamId);
        // A link whose team is no longer there is skipped, and the search goes on with the next
        // one.
        if (!team || team->className != "Team") continue;
        for (const auto& m : store_.listBy("TeamMember", "teamId", teamId))
            if (m.body.value("profileId", std::string()) == session.authorId &&
                !m.body.value("acceptedAt", Json()).is_null())
                return true;
    }
    return false;
}

// Throws 403 unless the author's role reaches what the record's class, the calling method and the
// kind of change demand. removing is set for deletions, which are stricter for a Book and looser
// for one's own collaboration.
void DataServiceImpl::requireWrite(const StoredRecord& record, const Session& session, bool removing) const {
    // Outside answer no method is current. The name is then empty and the exception for scene
    // content below does not apply.
    const std::string method = current_ ? current_->name : std::string();
    // Whatever lies in an author's project is theirs; others write only inside a shared book.
    const Role role = record.owner == session.authorId ? Role::Owner : roleOn(bookOf(record), session);
    // The default. An Editor may therefore change a Scene through saveSceneContent but not a
    // Chapter, which needs CoAuthor. A record outside any book gives others no role at all, so
    // only its owner gets through.
    Role needed = Role::CoAuthor;
    if (record.className == "TeamMember" && record.body.value("profileId", std::string()) == session.authorId)
        return;  // a member answers their own invitation
    if (record.className == "BookCollaborator" && removing && isInvitee(record, session))
        return;  // a collaborator may leave a book
    // A co-author may edit the Book record but not delete it, and may not change who collaborates
    // on it.
    if (record.className == "Project" || record.className == "BookCollaborator" ||
        (removing && record.className == "Book"))
        needed = Role::Owner;
    else if (record.className == "SceneComment" &&
             record.body.value("authorProfileId", std::string()) == session.authorId)
        needed = Role::Viewer;  // anyone who reads the book may comment
    else if (record.className == "Scene" && (method == "saveSceneContent" || method == "syncMentions"))
        needed = Role::Editor;
    if (role < needed) throw ApiError(403, "Forbidden");
}

// Fills in one of two fields, inviteEmail or profileId, the same two that isInvitee later reads.
// An "@" in the text decides for the address.
void DataServiceImpl::addressInvitee(Json& invitation, const std::string& identifier) const {
    const auto trimmed = QString::fromStdString(identifier).trimmed();
    if (trimmed.isEmpty()) throw ApiError(400, "Enter an email or pen name");
    if (trimmed.contains(QLatin1Char('@'))) {
        // Known and unknown addresses are answered alike: the invitation waits for whoever
        // signs in with that address, so the answer tells nothing about who has an account.
        invitation["inviteEmail"] = trimmed.toLower().toStdString();
        return;
    }
    const std::string penName = trimmed.toStdString();
    // Spaces around the name are ignored on both sides, but upper and lower case must match.
    std::vector<std::string> holders;
    for (const auto& profile : store_.listByClass("AuthorProfile"))
        if (QString::fromStdString(profile.body.value("penName", std::string())).trimmed().toStdString() == penName)
            holders.push_back(profile.id);
    if (holders.empty()) throw ApiError(404, "Nobody goes by \"" + penName + "\"");
    // Pen names need not be unique: an invitation goes to one known account or to none.
    if (holders.size() > 1)
        throw ApiError(409, "More than one author goes by \"" + penName + "\". Invite them by e-mail address.");
    invitation["profileId"] = holders.front();
}

// Viewers get their own profile whole. For others the fields are copied from a fixed list, so a
// field added to the profile later stays hidden until it is named here.
Json DataServiceImpl::publicProfile(const Json& profile, const Session& viewer) const {
    if (!profile.is_object() || profile.value("id", std::string()) == viewer.authorId) return profile;
    Json out = Json::object();
    for (const char* key : {"__className__", "id", "penName", "avatarUrl", "isPublic", "isModerator", "isSupportStaff",
                            "bio", "websiteUrl", "createdAt"})
        if (auto it = profile.find(key); it != profile.end()) out[key] = *it;
    // The studio decodes a profile only with a sign-in id: others get a stand-in.
    out["authUserId"] = "00000000-0000-0000-0000-000000000000";
    return out;
}

// An unknown id gives an empty result, while a record that exists but may not be read throws 403.
std::optional<StoredRecord> DataServiceImpl::find(const std::string& id, const Session& session) const {
    auto record = store_.get(id);
    if (record && !canAccess(*record, session)) throw ApiError(403, "Forbidden");
    return record;
}

// An empty className accepts any class. A readable record of another class is reported as 404,
// just like an absent one. Only reading is checked; changes still need requireWrite.
StoredRecord DataServiceImpl::load(const std::string& id, const std::string& className, const Session& session) const {
    auto record = find(id, session);
    if (!record || (!className.empty() && record->className != className)) throw ApiError(404, "Not found");
    return *record;
}

// Lists leave out what the session may not read, where find would throw.
std::vector<StoredRecord> DataServiceImpl::accessible(std::vector<StoredRecord> records, const Session& session) const {
    std::erase_if(records, [&](const StoredRecord& r) { return !canAccess(r, session); });
    return records;
}

void DataServiceImpl::sortBySortOrder(std::vector<StoredRecord>& records) {
    // A stable sort keeps records with equal sortOrder in the order the store gave them.
    std::stable_sort(records.begin(), records.end(), [](const StoredRecord& a, const StoredRecord& b) {
        return intOf(a.body, "sortOrder") < intOf(b.body, "sortOrder");
    });
}

// ---- writes ------------------------------------------------------------------------------------

DataServiceImpl::Parents DataServiceImpl::resolveParents(const std::string& className, const Json& body,
                                                         const Session& session, const StoredRecord* existing) const {
    // Without a link into a project, a record belongs to the author writing it and lies in no
    // project.
    Parents out{session.authorId, {}};
    const RecordDef* def = schema_.record(className);
    if (!def) return out;
    std::string projectId;
    std::string linkedOwner;
    for (const auto& f : def->fields) {
        if (f.type != "UUID" || f.name == "id" || isAuthorKey(f.name)) continue;
        auto it = body.find(f.name);
        if (it == body.end() || !it->is_string()) continue;
        // A link the record had already needs no read access (a shared book's project).
        const bool kept = existing && existing->body.value(f.name, Json()) == *it;
        // A new link goes through find, which throws 403 when its target may not be read. A link
        // unchanged since the stored version is fetched without that check.
        auto parent = kept ? store_.get(it->get<std::string>()) : find(it->get<std::string>(), session);
        if (!parent) {
            if (f.presence == Presence::Required && mustExist(f.name))
                throw ApiError(404, "Not found: " + f.name + " names no record");
            continue;
        }
        const std::string parentProject = parent->className == "Project" ? parent->id : parent->projectId;
        // A record lies in one author's work: links into two authors' projects are refused.
        if (!parentProject.empty() && !kept) {
            // With a book in one author's project and a plot in another's, the first link sets
            // linkedOwner and the second throws here.
            if (!linkedOwner.empty() && parent->owner != linkedOwner) throw ApiError(403, "Forbidden");
            linkedOwner = parent->owner;
        }
        // The first link that leads to a project decides, in the order the schema lists the
        // fields.
        if (projectId.empty()) projectId = parentProject;
    }
    if (!projectId.empty()) {
        if (auto project = store_.get(projectId)) {
            out.projectId = projectId;
            // The owner comes from the project, not from the caller: a chapter a co-author adds to
            // a shared book belongs to the owner of that book's project.
            out.owner = project->owner;
        }
    }
    return out;
}

// Takes nested records out of a body before it is stored, since they are stored separately and
// present adds children back when reading. Without this, stale copies would be kept inside the
// parent. Required fields and nested records without an id of their own stay.
Json DataServiceImpl::stripDerived(const std::string& className, Json body) const {
    const RecordDef* def = schema_.record(className);
    if (!def || !body.is_object()) return body;
    const auto parentKey = lowerFirst(className) + "Id";
    for (const auto& f : def->fields) {
        if (f.presence != Presence::Optional || !body.contains(f.name)) continue;
        const RecordDef* single = schema_.record(f.type);
        if (single && single->hasId) {
            body.erase(f.name);  // a back reference, kept by its id
            continue;
        }
        const RecordDef* child = schema_.record(listElement(f.type));
        // A list counts as children when its element class requires a link back. For a Chapter the
        // key is chapterId, so a list of records that require chapterId is dropped.
        const FieldDef* link = child ? child->field(parentKey) : nullptr;
        if (link && link->presence == Presence::Required) body.erase(f.name);  // stored on their own
    }
    return body;
}

// Makes a record from a body: numbers it among its siblings, settles its id and time stamps,
// derives owner and project from its links, then checks the right to write and stores it.
StoredRecord DataServiceImpl::create(const std::string& className, Json body, const Session& session) {
    const RecordDef* def = schema_.record(className);
    if (def && body.is_object()) {
        // A new record goes after its siblings unless it says where it goes.
        std::optional<std::size_t> siblings;
        for (const auto& f : def->fields) {
            const bool numbered = f.name == "sortOrder" || f.name.ends_with("Number");
            if (f.type != "int" || f.presence != Presence::Required || !numbered ||
                !body.value(f.name, Json()).is_null())
                continue;
            // Counted at most once, however many fields need a number. The siblings are those
            // under the first required parent link that has a value; without such a link the count
            // stays 0.
            if (!siblings) {
                siblings = 0;
                for (const auto& parent : def->fields) {
                    if (parent.type != "UUID" || parent.name == "id" || parent.presence != Presence::Required ||
                        isAuthorKey(parent.name) || !body.value(parent.name, Json()).is_string())
                        continue;
                    siblings = store_.listBy(className, parent.name, body[parent.name].get<std::string>()).size();
                    break;
                }
            }
            // sortOrder counts from 0 and the other numbers from 1: with three siblings the new
            // record gets sortOrder 3 and, for a field ending in "Number", 4.
            body[f.name] = static_cast<std::int64_t>(*siblings) + (f.name == "sortOrder" ? 0 : 1);
        }
    }
    schema_.completeRecord(className, body);
    StoredRecord record;
    record.className = className;
    if (def && def->hasId) {
        const Json& given = body["id"];
        if (isValidUuid(given)) {
            // Ids share one space across classes and owners: an id that a record has or names
            // is never given to another, or deleting the new one would reach the old.
            const auto id = UuidValue::parse(given.get_ref<const std::string&>()).toString();
            if (store_.get(id) || !store_.referencing(id).empty())
                throw ApiError(409, "A record with this id already exists");
            record.id = id;
        }
        // A missing or malformed id is replaced by a random one rather than refused.
        if (record.id.empty()) record.id = UuidValue::random().toString();
        body["id"] = record.id;
    } else {
        // The class has no id field, so the id is used by the store alone and does not appear in
        // the body.
        record.id = UuidValue::random().toString();
    }
    const auto stamp = now();
    // A creation time sent along is kept, while updatedAt is always set to the present.
    if (def && def->field("createdAt") && body.value("createdAt", Json()).is_null()) body["createdAt"] = stamp;
    if (def && def->field("updatedAt")) body["updatedAt"] = stamp;
    const Parents parents = resolveParents(className, body, session);
    record.owner = parents.owner;
    // A project counts as its own project; its updates would otherwise carry no project id and
    // emitUpdate would drop them.
    record.projectId = className == "Project" ? record.id : parents.projectId;
    record.body = stripDerived(className, std::move(body));
    // Must follow the owner, project and body, because the role is worked out from them. This is
    // where a viewer adding to a shared book is stopped.
    requireWrite(record, session);
    store_.put(record);
    emitUpdate(record);
    return record;
}

// Replaces the whole body of a stored record; it does not merge with the old one. Id, class, owner
// and creation time come from the stored version, whatever the new body says.
StoredRecord DataServiceImpl::update(const StoredRecord& existing, Json body, const Session& session) {
    requireWrite(existing, session);
    const RecordDef* def = schema_.record(existing.className);
    schema_.completeRecord(existing.className, body);
    if (def && def->hasId) body["id"] = existing.id;
    if (def && def->field("createdAt")) {
        auto created = existing.body.find("createdAt");
        if (created != existing.body.end()) body["createdAt"] = *created;
    }
    if (def && def->field("updatedAt")) body["updatedAt"] = now();
    // Passing the existing record lets unchanged links stay even when the caller cannot read their
    // targets.
    const Parents parents = resolveParents(existing.className, body, session, &existing);
    // A record never moves into another author's work (its owner would stay the caller's).
    if (!parents.projectId.empty() && parents.owner != existing.owner) throw ApiError(403, "Forbidden");
    StoredRecord record = existing;
    // Worked out afresh from the links, so a record moved within one author's work follows its new
    // parent.
    record.projectId = existing.className == "Project" ? existing.id : parents.projectId;
    record.body = stripDerived(existing.className, std::move(body));
    requireWrite(record, session);  // and where it goes
    store_.put(record);
    emitUpdate(record);
    return record;
}

// Updates when the id names a readable record of this class and creates otherwise. An id held by a
// record of another class goes on to create, which refuses it with 409; one the caller may not
// read throws 403 in find.
StoredRecord DataServiceImpl::upsert(const std::string& className, Json body, const Session& session) {
    const Json& id = body.is_object() ? body.value("id", Json()) : Json();
    if (isValidUuid(id)) {
        if (auto existing = find(UuidValue::parse(id.get_ref<const std::string&>()).toString(), session);
            existing && existing->className == className)
            return update(*existing, std::move(body), session);
    }
    return create(className, std::move(body), session);
}

// Deletes a record with everything that cannot exist without it, using a worklist instead of
// recursion. The right to delete is checked for the root alone; dependents are taken along only
// when they have the same owner.
void DataServiceImpl::removeTree(const StoredRecord& root, const Session& session) {
    requireWrite(root, session, true);
    std::vector<std::string> files;  // stored files of removed records, deleted once the records are gone
    store_.transaction([&] {
        std::vector<StoredRecord> pending{root};
        while (!pending.empty()) {
            StoredRecord record = std::move(pending.back());
            pending.pop_back();
            for (auto& other : store_.referencing(record.id)) {
                // Another author's records are never touched, whatever they name.
                const RecordDef* def = schema_.record(other.className);
                if (!def || other.owner != root.owner) continue;
                bool dependent = false;
                bool loosened = false;
                for (const auto& f : def->fields) {
                    if (f.type != "UUID" || f.name == "id" || other.body.value(f.name, Json()) != record.id) continue;
                    // Only a link meant for this class counts ("chapterId" for a chapter, not
                    // "contentId" for a note that happens to carry the same id).
                    if (!fieldNamesClass(f.name, record.className)) continue;
                    // A record that requires the deleted one goes too, and its own dependents
                    // follow when its turn comes. Deleting a chapter thus reaches scenes that
                    // require it, then comments that require those scenes.
                    if (f.presence == Presence::Required) {
                        dependent = true;
                    } else {
                        other.body.erase(f.name);  // an optional link just comes loose
                        loosened = true;
                    }
                }
                // Required links outweigh loose ones: a record about to be removed is queued
                // without saving its loosened fields first.
                if (dependent) {
                    pending.push_back(std::move(other));
                } else if (loosened) {
                    store_.put(other);
                }
            }
            if (record.className == "Scene") store_.removeSceneText(record.id);
            // The file goes with its record, when the record's owner (or the caller) stored it: a
            // path copied into another record never reaches someone else's file.
            if (const std::string path = record.body.value("storagePath", std::string()); path.starts_with("files/")) {
                // The first six characters are the "files/" prefix, so "files/abc" gives "abc".
                // The uploader has to be read before removeFile below drops the file's entry.
                const std::optional<std::string> uploader = store_.fileOwner(path.substr(6));
                if (uploader && (*uploader == record.owner || *uploader == session.authorId)) {
                    // Deleting from disk cannot be rolled back, so the name is only collected here
                    // and the file outlives a failure in this block.
                    files.push_back(path.substr(6));
                    store_.removeFile(path.substr(6));
                }
            }
            store_.remove(record.id);
        }
    });
    for (const std::string& id : files) {
        // Only names this server made (a lower-case UUID), so no other path can be formed.
        try {
            // Text that is no UUID makes parse throw, and the catch then skips that one file. A
            // UUID in another spelling fails the comparison.
            if (UuidValue::parse(id).toString() == id)
                QFile::remove(QDir(dataDir_).filePath(QStringLiteral("files/") + QString::fromStdString(id)));
        } catch (const std::exception&) {
        }
    }
    // Announces the root alone, not its dependents. The records above it are still stored, so
    // emitUpdate can still find the book it lay in.
    emitUpdate(root);
}

// Gathers a record and its descendants of one class, level by level: a root with children B and C,
// where B has child D, gives root, B, C, D. No access check is made.
std::vector<StoredRecord> DataServiceImpl::subtreeOf(const StoredRecord& root, const std::string& className,
                                                     const std::string& parentField) const {
    std::vector<StoredRecord> out{root};
    std::set<std::string> seen{root.id};
    // out grows while it is walked, so the loop uses an index and reads the size anew each time;
    // iterators would be invalidated by push_back.
    for (std::size_t i = 0; i < out.size(); ++i)
        for (auto& child : store_.listBy(className, parentField, out[i].id))
            if (seen.insert(child.id).second) out.push_back(std::move(child));
    return out;
}

// True for a record without a project that has no owner or belongs to the caller, so an author's
// own templates outside a project pass as well.
bool DataServiceImpl::isBuiltInTemplate(const StoredRecord& record, const Session& session) const {
    return !record.body.value("projectId", Json()).is_string() &&
           (record.owner.empty() || record.owner == session.authorId);
}

// ---- answers -----------------------------------------------------------------------------------

Json DataServiceImpl::present(const StoredRecord& record) const {
    static const std::unordered_map<std::string, std::vector<std::string>> kChildren = {
        {"Chapter", {"scenes"}},
        {"Timeline", {"lanes", "events"}},
        {"Plot", {"chapters", "books", "parts"}},
        {"PlotChapter", {"scenes"}},
        {"Team", {"members"}},
    };
    Json body = record.body;
    // A generated picture answers with how it was made.
    if (record.className == "IllustrationAsset") {
        if (const auto made = store_.listBy("IllustrationProvenance", "assetId", record.id); !made.empty())
            body["provenance"] = made.front().body;
        return body;
    }
    auto it = kChildren.find(record.className);
    if (it == kChildren.end()) return body;
    const RecordDef* def = schema_.record(record.className);
    for (const auto& fieldName : it->second) {
        const FieldDef* f = def ? def->field(fieldName) : nullptr;
        if (!f) continue;
        // The child class comes from the field's list type and the key from the parent's class:
        // for a Timeline the key is timelineId.
        auto children = store_.listBy(listElement(f->type), lowerFirst(record.className) + "Id", record.id);
        sortBySortOrder(children);
        // presentAll calls present again, so a child whose class is listed in kChildren brings its
        // own children too.
        body[fieldName] = presentAll(children);
    }
    return body;
}

Json DataServiceImpl::presentAll(const std::vector<StoredRecord>& records) const {
    Json out = Json::array();
    for (const auto& r : records) out.push_back(present(r));
    return out;
}

// Tells the listener that something in a project changed. Without a listener, or for a record
// outside any project, nothing is sent.
void DataServiceImpl::emitUpdate(const StoredRecord& record) {
    if ((!onProjectUpdate && !onProjectUpdateInBook) || record.projectId.empty()) return;
    // Parts of a larger entity are announced as that entity, which is what open tabs show.
    std::string kind = lowerFirst(record.className);
    std::string id = record.id;
    auto owning = [&](const char* ownerKind, const char* key) {
        kind = ownerKind;
        // If the key is absent, the record's own id stays.
        id = record.body.value(key, id);
    };
    if (record.className == "TimelineLane" || record.className == "TimelineEvent") {
        owning("timeline", "timelineId");
    } else if (record.className == "PlotBook" || record.className == "PlotPart" || record.className == "PlotChapter") {
        owning("plot", "plotId");
    } else if (record.className == "PlotScene") {
        kind = "plot";
        // Two steps up: the scene names its chapter, and the chapter names the plot. If the
        // chapter is gone, the scene's own id is sent.
        if (auto chapter = store_.get(record.body.value("plotChapterId", std::string())))
            id = chapter->body.value("plotId", id);
    } else if (record.className == "PlotThreadCell") {
        owning("plotThread", "threadId");
    } else if (record.className == "VisualTrait") {
        owning("characterSheet", "characterSheetId");
    } else if (record.className == "IllustrationProvenance") {
        owning("illustrationAsset", "assetId");
    }
    Json update = Json::object();
    update["__className__"] = "ProjectEntityUpdate";
    update["entityType"] = kind;
    update["entityId"] = id;
    update["projectId"] = record.projectId;
    update["updatedAt"] = now();
    // The listener that also takes a book wins when both are set, so a change is announced once.
    // The book id is empty for records outside a book.
    if (onProjectUpdateInBook) {
        onProjectUpdateInBook(record.projectId, bookOf(record), update);
    } else {
        onProjectUpdate(record.projectId, update);
    }
}

// ---- the rest of the DataService interface -----------------------------------------------------

bool DataServiceImpl::canReadProject(const Session& session, const std::string& projectId) {
    if (canReadProjectAs(session, projectId)) return true;
    // A session may also read what its target session may read, provided there is one.
    const auto target = targetSession(session);
    return target && canReadProjectAs(*target, projectId);
}

bool DataServiceImpl::canReadProjectAs(const Session& session, const std::string& projectId) const {
    std::string id;
    // A malformed project id means no access here, not an exception.
    try {
        id = UuidValue::parse(projectId).toString();
    } catch (const std::exception&) {
        return false;
    }
    auto project = store_.get(id);
    if (!project || project->className != "Project") return false;
    if (canAccess(*project, session)) return true;
    // A collaborator follows the project of a book shared with them.
    for (const auto& c : store_.listBy("BookCollaborator", "profileId", session.authorId)) {
        const std::string bookId = c.body.value("bookId", std::string());
        auto book = store_.get(bookId);
        if (book && book->projectId == id && roleOn(bookId, session) != Role::None) return true;
    }
    return false;
}

// Narrower than canReadProject: a book collaborator sees a change only when it lies in a book they
// have a role on. With an empty bookId it reaches the project's owner, the team and a session
// acting on the owner.
bool DataServiceImpl::canSeeUpdate(const Session& session, const std::string& projectId, const std::string& bookId) {
    auto project = store_.get(projectId);
    if (!project || project->className != "Project") return false;
    if (project->owner == session.authorId || teamReadsProject(projectId, session)) return true;
    if (const auto target = targetSession(session); target && project->owner == target->authorId) return true;
    return !bookId.empty() && roleOn(bookId, session) != Role::None;
}

}  // namespace tessarine_server::data

namespace tessarine_server::data {

// Admits the team's owner and members who have accepted; a pending invitation is not enough.
bool DataServiceImpl::canJoinTeam(const Session& session, const std::string& teamId) {
    auto team = store_.get(teamId);
    if (!team || team->className != "Team") return false;
    if (team->owner == session.authorId) return true;
    for (const auto& member : store_.listBy("TeamMember", "teamId", teamId))
        if (member.body.value("profileId", std::string()) == session.authorId &&
            !member.body.value("acceptedAt", Json()).is_null())
            return true;
    return false;
}

}  // namespace tessarine_server::data
