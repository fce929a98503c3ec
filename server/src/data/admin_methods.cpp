// Administrators: made only on the command line, they may find authors and view the studio as one
// of them. A start is recorded in the audit; from then on the session reaches that author's
// records as the author would, and each such write is audited too. The mark lives with the
// sign-in session: a session signed out can no longer call anything.
//
// Also the avatar upload, which takes only pictures the studio shows.

#include "data/data_service_impl.h"

#include "book/avatar_picture.h"
#include "protocol/uuid_value.h"

#include <QString>

#include <algorithm>

namespace tessarine_server::data {

using tessarine_client::UuidValue;

namespace {

// The refusal text in searchAuthors spells this number out, so the two change together.
constexpr std::int64_t kMaxSearchLimit = 25;

// Turns null, a number or malformed text into an empty string, so callers test empty() instead of
// catching. What does parse comes back in the one spelling that toString gives.
std::string uuidOrEmpty(const Json& value) {
    if (!value.is_string()) return {};
    try {
        return UuidValue::parse(value.get_ref<const std::string&>()).toString();
    } catch (const std::exception&) {
        return {};
    }
}

// Goes by the start of the name alone, case-sensitively: "listKeys" counts as a read, "saveKey"
// does not. Methods that match are left out of the audit of impersonated writes, so a new method
// that writes needs a name with another beginning.
bool readsData(std::string_view method) {
    for (std::string_view verb : {"get", "list", "search", "find", "fetch", "export", "scrape", "is"})
        if (method.starts_with(verb)) return true;
    return false;
}

}  // namespace

// Returns nothing when the picture is accepted; a refusal reaches the caller as a 400.
void checkAvatarUpload(const QByteArray& bytes) {
    if (!tessarine_export::isAcceptableAvatar(bytes)) throw ApiError(400, tessarine_export::kAvatarRefused);
}

// Owning an AdminGrant record is the whole test. It is looked up on each call, so a change made by
// setAdmin counts from the next check.
bool DataServiceImpl::isAdmin(const std::string& authorId) const {
    return !authorId.empty() && !store_.listByOwner("AdminGrant", authorId).empty();
}

// Old grants go before a new one is added, so setting true twice still leaves one grant, and false
// leaves none. An id that is not an author's profile throws before anything changes.
void DataServiceImpl::setAdmin(const std::string& authorId, bool value) {
    auto profile = store_.get(authorId);
    if (!profile || profile->className != "AuthorProfile") throw std::invalid_argument("No such author");
    // Kept apart from the profile, which the author's own calls read and write.
    store_.transaction([&] {
        for (const auto& grant : store_.listByOwner("AdminGrant", authorId)) store_.remove(grant.id);
        if (value)
            store_.put({UuidValue::random().toString(), "AdminGrant", authorId, {}, Json{{"authorId", authorId}}});
    });
}

// Gives the session to act with, or none when the caller stays themselves: no session id, no mark,
// a mark on their own id, or a target without a profile. The grant is checked again here, so a
// mark left on a session has no effect once the grant is gone.
std::optional<Session> DataServiceImpl::targetSession(const Session& session) const {
    if (session.sessionId.empty()) return std::nullopt;
    const auto target = store_.impersonationOf(session.sessionId);
    if (!target || *target == session.authorId || !isAdmin(session.authorId)) return std::nullopt;
    const auto profile = store_.get(*target);
    if (!profile || profile->className != "AuthorProfile") return std::nullopt;
    // The copy keeps the session id; only the author, user id and email are swapped. The email is
    // cleared first so that a target without an AuthorEmail record does not carry the
    // administrator's address.
    Session acting = session;
    acting.authorId = *target;
    acting.userId = uuidOrEmpty(profile->body.value("authUserId", Json()));
    acting.email.clear();
    for (const auto& e : store_.listByOwner("AuthorEmail", *target)) acting.email = e.body.value("email", std::string());
    return acting;
}

void DataServiceImpl::auditImpersonatedWrite(const Call& call, const Json& result) {
    if (call.impersonatedBy.empty() || readsData(call.method.name)) return;
    // Second filter, for methods whose names do not begin with a reading verb but whose access
    // rule is Read.
    const auto rule = accessRule(call.method.endpoint, call.method.name);
    if (rule && *rule == Access::Read) return;
    // The result's own id wins, as for a record just created. Failing that, the parameters are
    // tried in declared order, taking a UUID argument or the "id" inside an object argument. The
    // entry is still written, with an empty record id, when none is found.
    std::string recordId;
    if (result.is_object()) recordId = uuidOrEmpty(result.value("id", Json()));
    for (const auto& p : call.method.params) {
        if (!recordId.empty()) break;
        const Json& v = call.arg(p.name);
        if (p.type == "UUID") recordId = uuidOrEmpty(v);
        else if (v.is_object()) recordId = uuidOrEmpty(v.value("id", Json()));
    }
    store_.appendAudit({now(), call.impersonatedBy, call.author(), call.method.endpoint + "." + call.method.name,
                        recordId});
}

void DataServiceImpl::registerAdmin() {
    add("admin", "ping", [this](Call& c) -> Json { return isAdmin(c.author()); });

    add("admin", "searchAuthors", [this](Call& c) -> Json {
        const std::int64_t limit = c.integer("limit");
        if (limit < 1 || limit > kMaxSearchLimit) throw ApiError(400, "The limit must be 1 to 25.");
        const QString query = QString::fromStdString(c.text("query")).trimmed();
        Json out = Json::array();
        // An empty text is contained in every name, so without this a blank query would match all
        // authors.
        if (query.isEmpty()) return out;
        std::vector<std::pair<QString, StoredRecord>> found;
        for (auto& p : store_.listByClass("AuthorProfile")) {
            if (p.id == c.author()) continue;
            const QString penName = QString::fromStdString(p.body.value("penName", std::string()));
            bool matches = penName.contains(query, Qt::CaseInsensitive);
            // An address can make an author match even though the answer does not show it.
            for (const auto& e : store_.listByOwner("AuthorEmail", p.id))
                matches = matches ||
                          QString::fromStdString(e.body.value("email", std::string())).contains(query, Qt::CaseInsensitive);
            if (matches) found.emplace_back(penName, std::move(p));
        }
        // Sorting comes before the cut below, so a limit of 5 keeps the first five by pen name,
        // not the first five the store listed.
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
        for (const auto& [name, profile] : found) {
            if (static_cast<std::int64_t>(out.size()) >= limit) break;
            // What everyone may see of the author: no sign-in id, no address, no settings.
            out.push_back(directoryProfile(profile, c.session));
        }
        return out;
    });

    add("admin", "logImpersonationStart", [this](Call& c) -> Json {
        const std::string target = c.text("targetAuthorId");
        const auto profile = store_.get(target);
        if (!profile || profile->className != "AuthorProfile") throw ApiError(404, "Not found");
        if (target == c.author()) throw ApiError(400, "An administrator views as another author.");
        // The mark is stored under the session id, so a session without one has nothing to attach
        // it to.
        if (c.session.sessionId.empty()) throw ApiError(401, "Unauthorized");
        store_.setImpersonation(c.session.sessionId, c.author(), target);
        // Written directly, because auditImpersonatedWrite passes over calls that have no
        // impersonatedBy.
        store_.appendAudit({now(), c.author(), target, "admin.logImpersonationStart", target});
        return nullptr;
    });
}

}  // namespace tessarine_server::data
