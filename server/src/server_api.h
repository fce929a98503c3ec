#pragma once

// The seam between the server's transport side (HTTP, tokens, accounts, the stream hub) and its
// data side (the record store and every endpoint beyond sign-in).

#include "protocol/json.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <QByteArray>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarine_server {

using tessarine_client::Json;

// A failure answered to the caller. With `body` (a server exception record wrapped with its class
// name) that is the answer's body; otherwise the answer is the plain `what()` text.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& message, std::optional<Json> body = std::nullopt)
        : std::runtime_error(message), status_(status), body_(std::move(body)) {}
    int status() const { return status_; }
    const std::optional<Json>& body() const { return body_; }

private:
    int status_;
    std::optional<Json> body_;
};

// The largest file an upload takes.
inline constexpr qint64 kMaxUploadFileBytes = 20LL * 1024 * 1024;
inline constexpr const char* kUploadTooLarge = "The file is larger than 20 MiB. Choose a smaller file.";
// The largest file a support ticket or feedback report takes.
inline constexpr qint64 kMaxAttachmentBytes = 8LL * 1024 * 1024;

inline constexpr qint64 kDefaultStorageQuotaBytes = 5LL * 1024 * 1024 * 1024;
inline constexpr const char* kStorageFull =
    "Your storage on the server is full. Delete pictures or files you no longer need, then try again.";

// The signed-in caller, from a valid access token.
struct Session {
    std::string userId;    // the account's id (UUID text)
    std::string authorId;  // the account's AuthorProfile id (UUID text)
    std::string email;
    std::string sessionId;  // the sign-in this token belongs to
};

struct CallContext {
    std::string endpoint;
    std::string method;
    Json args = Json::object();        // the body's object without "method"
    const Session* session = nullptr;  // null when the call carried no valid token
    std::string peer;                  // the caller's address, for throttling sign-in
    // Byte lists taken out of the body as it was read ("fileBytes"), in place of the JSON list of
    // numbers left empty in `args`: a 20 MiB file would otherwise be 20 million JSON values.
    std::shared_ptr<const std::map<std::string, QByteArray>> byteLists;
};

// Every endpoint method beyond the sign-in ones, over the record store.
class DataService {
public:
    virtual ~DataService() = default;

    // Whether the method table has this endpoint / method, and whether it needs a session.
    virtual bool knowsEndpoint(const std::string& endpoint) const = 0;
    virtual bool knowsMethod(const std::string& endpoint, const std::string& method) const = 0;
    virtual bool requiresSession(const std::string& endpoint, const std::string& method) const = 0;

    // The JSON value answered with status 200 (null for void). Throws ApiError.
    virtual Json call(const CallContext& context) = 0;

    // Whether the method has a long part (counting a script's pages, drawing it) that should
    // run off the event loop through callLater.
    virtual bool runsLong(const std::string& endpoint, const std::string& method) const {
        (void)endpoint;
        (void)method;
        return false;
    }
    // The same call answered through `done` on this thread: checks, reads and writes here, its
    // long part on a worker. `context` and its session are copied.
    virtual void callLater(const CallContext& context, std::function<void(Json, std::optional<ApiError>)> done) {
        try {
            Json result = call(context);
            done(std::move(result), std::nullopt);
        } catch (const ApiError& e) {
            done(nullptr, e);
        }
    }

    // Accounts: the profile created with each account; its id is answered.
    virtual std::string createAuthorProfile(const std::string& userId, const std::string& email,
                                            bool mustChangePassword) = 0;
    // The stored AuthorProfile JSON, if any.
    virtual std::optional<Json> authorProfile(const std::string& authorId) = 0;
    virtual void setMustChangePassword(const std::string& authorId, bool value) = 0;
    // Moderators review discussion posts and comments; only the command line makes one.
    virtual void setModerator(const std::string& authorId, bool value) = 0;
    // Administrators may view the studio as another author; only the command line makes one.
    virtual void setAdmin(const std::string& authorId, bool value) { (void)authorId, (void)value; }

    // May this caller follow the live updates of that project?
    virtual bool canReadProject(const Session& session, const std::string& projectId) = 0;
    // May this follower of the project see an update of an entity in `bookId` (empty for one
    // outside any book)? A collaborator sees only what lies in the books shared with it.
    virtual bool canSeeUpdate(const Session& session, const std::string& projectId, const std::string& bookId) {
        (void)bookId;
        return canReadProject(session, projectId);
    }
    // May this caller follow the chat of that team (its owner or an accepted member)?
    virtual bool canJoinTeam(const Session& session, const std::string& teamId) = 0;

    // Team chat: stores the caller's message in the team (id, author and time are the server's)
    // and answers it with its author's public profile; and the team's last `limit` messages,
    // oldest first. Only for callers that canJoinTeam.
    virtual Json addChatMessage(const Session& session, const std::string& teamId, const std::string& content) {
        (void)session;
        (void)teamId;
        (void)content;
        return nullptr;
    }
    virtual Json chatHistory(const Session& session, const std::string& teamId, std::size_t limit) {
        (void)session;
        (void)teamId;
        (void)limit;
        return Json::array();
    }
    // The authors who share a team with this one (owners and accepted members), without it.
    virtual std::set<std::string> teamPeers(const std::string& authorId) {
        (void)authorId;
        return {};
    }

    // A reply of the support staff to the ticket of that number; false when there is none.
    virtual bool addStaffReply(const std::string& ticketNumber, const std::string& text) {
        (void)ticketNumber;
        (void)text;
        return false;
    }
    // A connector's pending consent request, answered by the id returned.
    virtual std::string addConsentRequest(const std::string& clientId, const std::string& resource,
                                          const std::vector<std::string>& scopes, std::int64_t lifetimeSeconds = 600) {
        (void)clientId;
        (void)resource;
        (void)scopes;
        (void)lifetimeSeconds;
        return {};
    }

    // The quests authors pursue (Quest records); the product's own until replaced.
    virtual void setQuestCatalog(Json catalog) { (void)catalog; }
    // The cloud storage providers this server may connect to (the --cloud-config file); throws
    // std::invalid_argument naming what is wrong. Tokens go to the keychain, or memory only.
    virtual void setCloudStorage(Json config, bool useKeychain) { (void)config, (void)useKeychain; }

    // A file stored by an upload, by its id; none for an unknown or malformed id.
    virtual std::optional<QByteArray> storedFile(const std::string& id) {
        (void)id;
        return std::nullopt;
    }
    // "http://127.0.0.1:<port>" once the server listens: uploads answer addresses on it.
    std::string publicOrigin;
    // How many bytes of uploaded files each author may keep.
    qint64 storageQuotaBytes = kDefaultStorageQuotaBytes;
    // The first-run setup step of each new author's profile: 0 walks a new author through the
    // setup; tests that are not about it start past it (4).
    std::int64_t newAccountSetupStep = 0;

    // Set by the transport side: called after every successful write with the project's id and
    // the ProjectEntityUpdate record's JSON.
    std::function<void(const std::string& projectId, const Json& update)> onProjectUpdate;
    // The same with the book the entity lies in (empty outside books); used in its place when set.
    std::function<void(const std::string& projectId, const std::string& bookId, const Json& update)>
        onProjectUpdateInBook;
    // Set by the transport side: called when someone may have lost access (a collaborator
    // removed or given another role), so that open streams are checked again.
    std::function<void()> onAccessChanged;
    // Set by the transport side: called with each notification stored for `authorId`, so that
    // the author's open notification streams carry it.
    std::function<void(const std::string& authorId, const Json& notification)> onNotification;
};

// The quests of the product when no catalogue file replaces them.
Json builtInQuestCatalog();

// The data side, storing its records in SQLite under `dataDir`.
std::unique_ptr<DataService> makeDataService(const QString& dataDir);

}  // namespace tessarine_server
