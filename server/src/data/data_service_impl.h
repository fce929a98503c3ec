#pragma once

// The data side's one class, split over several files by feature: the core (dispatch, access,
// writes), the manuscript methods, the planning methods and the account methods.

#include "data/record_store.h"
#include "data/schema_catalog.h"
#include "server_api.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class QThreadPool;

namespace tessarine_server {
class TokenSigner;
}

namespace tessarine_server::data {

// Stored values read leniently: a record stored with a value of another kind reads as the
// fallback rather than failing every listing that holds it.
inline bool flagOf(const Json& body, const char* key, bool fallback = false) {
    auto it = body.find(key);
    return it != body.end() && it->is_boolean() ? it->get<bool>() : fallback;
}
inline std::int64_t intOf(const Json& body, const char* key, std::int64_t fallback = 0) {
    auto it = body.find(key);
    return it != body.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

// Microseconds of a stored time; the oldest possible for one that is missing or does not read.
std::int64_t microsOf(const Json& body, const char* key);
// By their "createdAt", newest first; stored oldest first, so entries of one instant keep the
// later-stored first.
std::vector<StoredRecord> newestFirst(std::vector<StoredRecord> records);

// Whether a UUID field or argument of this name is meant for records of `className`: its stem
// ("plotChapter" of "plotChapterId") is part of the class name, or it is a generic link.
bool fieldNamesClass(std::string_view field, std::string_view className);

// 400 unless the bytes are a PNG, JPEG or WebP picture of at most 8 MiB.
void checkAvatarUpload(const QByteArray& bytes);

// The id of a record that a call carries; 400 when it has none.
std::string recordId(const Json& record, const std::string& what);

// One call on its way through the service.
struct Call {
    const MethodDef& method;
    const Json& args;
    const Session& session;
    // Byte lists read out of the body (by argument name), where the call carried them so.
    const std::map<std::string, QByteArray>* byteLists = nullptr;
    // What the method's long part answered, for a method that has one.
    const Json* worked = nullptr;
    // The administrator's author id while the call acts for the author they view as; empty
    // otherwise. Such writes are audited.
    std::string impersonatedBy;

    const Json& arg(const std::string& name) const;
    std::string text(const std::string& name) const;  // empty for null
    std::int64_t integer(const std::string& name) const;
    bool flag(const std::string& name) const;
    bool isNull(const std::string& name) const;
    const std::string& author() const { return session.authorId; }
};

class DataServiceImpl final : public DataService {
public:
    explicit DataServiceImpl(const QString& dataDir);
    ~DataServiceImpl() override;

    bool knowsEndpoint(const std::string& endpoint) const override;
    bool knowsMethod(const std::string& endpoint, const std::string& method) const override;
    bool requiresSession(const std::string& endpoint, const std::string& method) const override;
    Json call(const CallContext& context) override;
    bool runsLong(const std::string& endpoint, const std::string& method) const override;
    void callLater(const CallContext& context, std::function<void(Json, std::optional<ApiError>)> done) override;
    std::string createAuthorProfile(const std::string& userId, const std::string& email,
                                    bool mustChangePassword) override;
    std::optional<Json> authorProfile(const std::string& authorId) override;
    std::optional<QByteArray> storedFile(const std::string& id) override;
    void setMustChangePassword(const std::string& authorId, bool value) override;
    void setModerator(const std::string& authorId, bool value) override;
    // Whether the author's profile carries the moderator flag (set only by setModerator).
    bool isModerator(const std::string& authorId) const;
    void setAdmin(const std::string& authorId, bool value) override;
    bool isAdmin(const std::string& authorId) const;
    bool canReadProject(const Session& session, const std::string& projectId) override;
    bool canReadProjectAs(const Session& session, const std::string& projectId) const;
    bool canJoinTeam(const Session& session, const std::string& teamId) override;
    bool canSeeUpdate(const Session& session, const std::string& projectId, const std::string& bookId) override;
    Json addChatMessage(const Session& session, const std::string& teamId, const std::string& content) override;
    Json chatHistory(const Session& session, const std::string& teamId, std::size_t limit) override;
    std::set<std::string> teamPeers(const std::string& authorId) override;
    void setQuestCatalog(Json catalog) override;
    void setCloudStorage(Json config, bool useKeychain) override;
    // Starts every active backup schedule whose time has come (also run by a timer).
    void runDueBackups();
    struct BackupWork;
    bool addStaffReply(const std::string& ticketNumber, const std::string& text) override;
    std::string addConsentRequest(const std::string& clientId, const std::string& resource,
                                  const std::vector<std::string>& scopes, std::int64_t lifetimeSeconds = 600) override;

    using Handler = std::function<Json(Call&)>;
    // A method's long part: made on the loop from the call (its checks, reads and copies of what
    // it needs, nothing of the store), run on a worker, and read by the handler as `Call::worked`.
    using LongPart = std::function<Json()>;
    using LongPartMaker = std::function<LongPart(Call&)>;
    // Long parts waiting or running, past which such calls are answered "busy".
    static constexpr int kMaxLongInFlight = 8;

    // What a method needs of the caller on every record it names.
    enum class Access {
        Open,     // nothing beyond the arguments' own checks (sign-in, public lists)
        Read,     // reads each record
        Comment,  // reads each record; the method checks that a comment is the caller's own
        Text,     // saves text: an editor of the book
        Write,    // a co-author of the book, an admin of the team, or the owner
        Owner,    // the owner alone
        Invitee,  // the invitee answers its own invitation
        Leave,    // the owner, or the invitee leaving
        Moderator,  // a moderator, on anyone's records
        Admin,      // an administrator, acting as themselves
        Refused,
    };
    // The rule of a method; none for a method without one, which is refused.
    static std::optional<Access> accessRule(std::string_view endpoint, std::string_view method);
    // How far the caller reaches a record, by ownership, book role and team role.
    enum class Level { None, Read, Text, Write, Owner };
    Level levelOn(const StoredRecord& record, const Session& session) const;

    // ---- core, used by every group of methods --------------------------------------------------
    // What an author may do inside a book: read and comment, also save scene text, every other
    // write, or everything (the book's owner).
    enum class Role { None, Viewer, Editor, CoAuthor, Owner };

    // Read access: the caller's own records, their own collaborator and team member records,
    // and the parts of a book shared with them.
    bool canAccess(const StoredRecord& record, const Session& session) const;
    // Whether the project is shared with a team the caller has joined (its members read it).
    bool teamReadsProject(const std::string& projectId, const Session& session) const;
    // The book a record lies in (the book, its drafts, parts, chapters, scenes, comments and
    // snapshots); empty for every other record.
    std::string bookOf(const StoredRecord& record) const;
    Role roleOn(const std::string& bookId, const Session& session) const;
    // 403 unless the caller may write (or remove) this record in the call under way.
    void requireWrite(const StoredRecord& record, const Session& session, bool removing = false) const;
    // Addresses an invitation to `identifier`: an e-mail address waits as "inviteEmail", a pen
    // name becomes the author's "profileId" (404 when nobody goes by it, 400 when blank).
    void addressInvitee(Json& invitation, const std::string& identifier) const;
    // Another author's profile as others see it: no sign-in id, no settings.
    Json publicProfile(const Json& profile, const Session& viewer) const;
    // The record, or none when missing; 403 when it is not the caller's.
    std::optional<StoredRecord> find(const std::string& id, const Session& session) const;
    // The record of `className`; 404 when missing (or of another class), 403 when not the caller's.
    StoredRecord load(const std::string& id, const std::string& className, const Session& session) const;

    // Stores a new record: server id where the given one is missing or taken, times, owner and
    // project from its parents (403 for a foreign parent, 404 for a missing required one).
    StoredRecord create(const std::string& className, Json body, const Session& session);
    // Stores a changed record in place of `existing`, keeping its id, owner and creation time.
    StoredRecord update(const StoredRecord& existing, Json body, const Session& session);
    // Creates or replaces by the body's id.
    StoredRecord upsert(const std::string& className, Json body, const Session& session);
    // Removes a record with everything that cannot live without it.
    void removeTree(const StoredRecord& record, const Session& session);
    // The record and the records of its class below it through `parentField`, parents first;
    // each once, so a loop in the links ends the walk.
    std::vector<StoredRecord> subtreeOf(const StoredRecord& root, const std::string& className,
                                        const std::string& parentField) const;
    // A template without a project that the caller may read: stored by the server itself (no
    // owner) or by the caller.
    bool isBuiltInTemplate(const StoredRecord& record, const Session& session) const;

    // The record as answered: the stored body with its children where the reader expects them.
    Json present(const StoredRecord& record) const;
    std::vector<StoredRecord> accessible(std::vector<StoredRecord> records, const Session& session) const;
    static void sortBySortOrder(std::vector<StoredRecord>& records);
    Json presentAll(const std::vector<StoredRecord>& records) const;

    // A picture book's spreads by sort order, each with its pages and their elements in order.
    Json presentPictureBookSpreads(const std::string& documentId, bool withElements = true) const;

    void emitUpdate(const StoredRecord& record);
    RecordStore& store() { return store_; }
    const SchemaCatalog& schema() const { return schema_; }
    static std::string now();

private:
    void registerManuscript();
    void registerPlanning();
    void registerAccount();
    void registerTeamTasks();
    void registerQuests();
    void registerScreenplay();
    void registerCreativeReview();
    void registerAiKeys();
    void registerSharedDesigns();
    // The methods of one kind of shareable design; each has a method "saveCopy" too.
    struct SharedDesignMethods {
        const char* endpoint;
        const char* className;
        const char* listMine;
        const char* listPublic;
        const char* save;
        const char* remove;
        const char* recordParam;
        const char* sourceParam;
        const char* idParam;
    };
    void addSharedDesign(const SharedDesignMethods& methods);
    // The server's secret, read when first needed (for values kept sealed at rest).
    const TokenSigner& serverSecret();
    void registerNotifications();
    void registerSupport();
    void registerDiscussion();
    void registerAdmin();
    // The session as the call acts: an administrator's session that started viewing as another
    // author acts as that author when the call names them or their records, else as itself.
    Session actingSession(const MethodDef& method, const Json& args, const Session& session,
                          std::string& impersonatedBy) const;
    // The author an administrator's session views as, as a session of that author; none for
    // every other session.
    std::optional<Session> targetSession(const Session& session) const;
    // Appends the call's write to the audit when it acted for another author.
    void auditImpersonatedWrite(const Call& call, const Json& result);
    void registerSocial();
    // A profile in the author directory: as others see it, with the published works and, while
    // public, the blog.
    Json directoryProfile(const StoredRecord& profile, const Session& viewer) const;
    void registerComicBook();
    void registerPictureBooks();
    void registerIllustrations();
    void registerCoverComposition();
    void registerAiTools();
    void registerCloudBackup();
    struct CloudBackup;
    std::shared_ptr<CloudBackup> cloud_;
    Json connectionStatus(const StoredRecord& connection) const;
    Json callAs(const Session& session, const std::string& endpoint, const std::string& method, const Json& args);
    std::shared_ptr<BackupWork> prepareBackup(const StoredRecord& schedule, const Session& session);
    Json recordBackupRun(const StoredRecord& schedule, const Json& worked, bool manual, std::int64_t startedAt);
    // 403 AiDisabledException when the caller turned AI off.
    void requireAiEnabled(const Call& call) const;
    void add(const std::string& endpoint, const std::string& method, Handler handler);
    void addLong(const std::string& endpoint, const std::string& method, LongPartMaker makeLongPart, Handler handler);
    // Runs `body` as the call: its checks, then `body` in one transaction.
    Json answer(const CallContext& context, const std::function<Json(Call&)>& body);
    Json handle(Call& call);

    void checkArguments(const Call& call) const;
    // 403 unless the method's rule holds for every record the call names.
    void enforceAccess(const Call& call) const;
    std::vector<StoredRecord> namedRecords(const Call& call) const;
    void checkAuthorArguments(const Call& call) const;
    Json generic(Call& call);
    Json genericRead(Call& call);
    Json genericWrite(Call& call);
    Json genericDelete(Call& call);
    Json aiAnswer(Call& call);
    Json upload(Call& call);
    Json scalarResult(const std::string& result) const;

    struct Parents {
        std::string owner;
        std::string projectId;
    };
    Parents resolveParents(const std::string& className, const Json& body, const Session& session,
                           const StoredRecord* existing = nullptr) const;
    Json stripDerived(const std::string& className, Json body) const;
    bool isInvitee(const StoredRecord& collaborator, const Session& session) const;

    // How progress is counted for one kind of document ("screenplay", "comicBook"): `load` reads
    // the document for the caller (404, 403), `count` makes the worker's part, which answers
    // "wordCount" and, by unit kind, "pages", "panels" or a plain "unitCount".
    struct ProgressCounter {
        std::function<StoredRecord(Call&)> load;
        std::function<LongPart(const StoredRecord&)> count;
    };
    std::unordered_map<std::string, ProgressCounter> progressCounters_;

    QString dataDir_;
    RecordStore store_;
    std::vector<Json> questCatalog_;  // the active quests
    const SchemaCatalog& schema_;
    std::unordered_map<std::string, Handler> handlers_;
    const MethodDef* current_ = nullptr;  // the method being answered
    std::unordered_map<std::string, LongPartMaker> longParts_;
    std::unique_ptr<QThreadPool> workers_;  // one thread, so long parts end in the order they came
    int longInFlight_ = 0;
    std::shared_ptr<TokenSigner> secret_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for answers that come back from a worker
};

}  // namespace tessarine_server::data
