// Cloud storage connections and backup schedules. A connection's tokens stay in the token vault
// (keychain or memory), never in the record store; the record says only which provider and
// account it is. Backups run here, on the schedule's clock, whether the studio is open or not:
// each run uploads the chosen projects as the studio's "Export Project" archive and each book as
// DOCX, EPUB and PDF, then keeps the files of the newest runs only, deleting nothing it did not
// upload itself.

#include "cloud_backup/backup_timing.h"
#include "cloud_backup/cloud_provider_client.h"
#include "cloud_backup/token_vault.h"
#include "data/data_service_impl.h"

#include "book/project_export_generator.h"
#include "docx/docx_generator.h"
#include "epub/epub_generator.h"
#include "pdf/font_bytes_loader.h"
#include "prose_pdf/pdf_generator.h"

#include "protocol/date_time.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <map>
#include <mutex>
#include <set>

namespace tessarine_server::data {

using tessarine_client::DateTime;
using tessarine_client::UuidValue;
namespace cloud = tessarine_server::cloud;

namespace {

// A schedule that falls due waits for the next tick, so a run can begin up to about half a minute
// after its set time.
constexpr int kDueCheckMillis = 30'000;
// Fifteen minutes in microseconds, the unit of nowMicros: 900,000,000. The LL suffix makes the
// whole product 64-bit.
constexpr std::int64_t kSignInLifetimeMicros = 15LL * 60 * 1'000'000;
const char kNotConfigured[] = "Cloud storage is not configured on this server.";
// Used both as the lastError of a connection whose tokens are gone and as the 409 text when a call
// needs them.
const char kNeedsReconnect[] = "The server no longer holds this account's sign-in. Connect it again.";

std::int64_t nowMicros() { return DateTime::now().microsecondsSinceEpoch(); }
std::string isoOf(std::int64_t micros) { return DateTime::fromMicrosecondsSinceEpoch(micros).toIso8601Utc(); }

// The S256 form of PKCE: a SHA-256 digest is 32 bytes, which is 43 characters of unpadded
// base64url. That is why startOAuth accepts a challenge of exactly 43, and why padding must stay
// off for the comparison in completeOAuth to match.
std::string base64UrlSha256(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

// Accepts the unreserved URL characters, with both length bounds inclusive. The cast matters:
// passing a negative char to isalnum is undefined behaviour, and bytes of UTF-8 text can be
// negative.
bool isUrlToken(const std::string& text, std::size_t min, std::size_t max) {
    if (text.size() < min || text.size() > max) return false;
    for (char ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_' && ch != '.' && ch != '~')
            return false;
    return true;
}

// Only the loopback redirect the studio listens on: a code sent anywhere else could be taken.
bool isLoopbackRedirect(const std::string& uri) {
    // The port must be written out, because QUrl reports -1 without one. Even a lone trailing
    // slash is refused, since it makes the path non-empty. The host is compared as text, so
    // "localhost" does not pass.
    const QUrl url(QString::fromStdString(uri), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1") &&
           url.port() > 0 && url.path().isEmpty() && !url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty();
}

std::string fileStem(const std::string& name, const char* fallback) {
    std::string out;
    for (unsigned char ch : name)
        out += (std::isalnum(ch) || ch == ' ' || ch == '-' || ch == '_' || ch >= 0x80) ? static_cast<char>(ch) : '_';
    while (!out.empty() && out.back() == ' ') out.pop_back();
    while (!out.empty() && out.front() == ' ') out.erase(out.begin());
    return out.empty() ? fallback : out;
}

// The EPUB needs a cover; a book without a stored one gets a plain page.
QByteArray plainCover() {
    QImage image(600, 900, QImage::Format_RGB32);
    image.fill(QColor(0x2b, 0x2b, 0x3a));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

Json folderJson(const cloud::RemoteFolder& f) {
    return Json{{"id", f.id}, {"name", f.name}, {"hasChildren", f.hasChildren}};
}

}  // namespace

// State shared by the handlers, the timer and the workers' callbacks. The vault starts as a memory
// one, so the pointer is usable before setCloudStorage is called. Workers copy the shared pointer
// and so keep their vault even if the settings replace it.
struct DataServiceImpl::CloudBackup {
    cloud::CloudConfig config;
    std::shared_ptr<cloud::TokenVault> vault = cloud::makeMemoryTokenVault();
    // A sign-in between startOAuth and completeOAuth. Only the challenge is held; the verifier
    // arrives with the second call and must hash to it.
    struct SignIn {
        std::string author;
        std::string provider;
        std::string redirectUri;
        std::string challenge;
        std::int64_t startedAt = 0;
    };
    std::vector<SignIn> signIns;
    // Timed runs from their start until their result comes back. runNow reads it to refuse a
    // second run beside a timed one.
    std::set<std::string> running;  // schedule ids
    std::unique_ptr<QTimer> timer;

    const cloud::ProviderConfig& provider(const std::string& name) const {
        // The reference points into config, which setCloudStorage can replace. Code that hands the
        // settings to a worker therefore takes a copy.
        const auto it = config.find(name);
        if (it == config.end()) throw ApiError(400, kNotConfigured);
        return it->second;
    }
};

// One file of a run, made on the worker.
struct DataServiceImpl::BackupWork {
    struct Book {
        tessarine_export::BookExportInput input;
        std::string stem;
    };
    // prepareBackup fills all of this from the store beforehand, so that runBackup can work on
    // another thread without touching the store.
    std::vector<std::pair<tessarine_export::ProjectExportInput, std::string>> projects;
    std::vector<Book> books;
    bool zip = false, docx = false, pdf = false, epub = false;
    std::string folderId;
    std::string connectionId;
    cloud::ProviderConfig provider;
    // Files of earlier successful runs, newest first, by run id.
    std::vector<std::pair<std::string, std::vector<std::string>>> earlierRuns;
    // Counts the run under way as well as earlier ones: 10 means this one and nine before it.
    std::int64_t keep = 10;
};

void DataServiceImpl::setCloudStorage(Json config, bool useKeychain) {
    cloud_->config = cloud::parseCloudConfig(config);
    cloud_->vault = useKeychain ? cloud::makeKeychainTokenVault() : cloud::makeMemoryTokenVault();
    // Tokens are filed under the id of their connection record, so these ids are what the new
    // vault is asked to load. This has to follow the choice of vault above.
    std::vector<std::string> ids;
    for (const auto& r : store_.listByClass("CloudStorageConnection")) ids.push_back(r.id);
    cloud_->vault->preload(ids);
}

// Builds the answer field by field, so the record's token field is never passed on. A connection
// counts as valid only if its tokens are held and its own flag agrees. With the tokens gone, the
// reconnect message takes the place of any stored error, since signing in again is what helps.
Json DataServiceImpl::connectionStatus(const StoredRecord& r) const {
    const bool held = cloud_->vault->get(r.id).has_value();
    Json s = {{"id", r.id}, {"provider", r.body.value("provider", std::string("googleDrive"))}};
    if (r.body.contains("accountLabel") && r.body["accountLabel"].is_string()) s["accountLabel"] = r.body["accountLabel"];
    s["isValid"] = held && flagOf(r.body, "isValid", true);
    if (!held) s["lastError"] = kNeedsReconnect;
    else if (r.body.contains("lastError") && r.body["lastError"].is_string()) s["lastError"] = r.body["lastError"];
    if (r.body.contains("createdAt")) s["connectedAt"] = r.body["createdAt"];
    return s;
}

// A call of this service made on the caller's behalf, as the studio would make it.
Json DataServiceImpl::callAs(const Session& session, const std::string& endpoint, const std::string& method,
                             const Json& args) {
    const MethodDef* m = schema_.method(endpoint, method);
    if (!m) throw ApiError(500, "Internal server error");
    Call call{*m, args, session};
    // The method in progress is swapped for the inner one and put back on both ways out. Without
    // the restore in the catch, a failed inner call would leave the outer call running under the
    // wrong method.
    const MethodDef* outer = current_;
    current_ = m;
    try {
        Json out = handle(call);
        current_ = outer;
        return out;
    } catch (...) {
        current_ = outer;
        throw;
    }
}

namespace {

// Anything but an array gives an empty list, so a project that lacks one kind of record is still
// exported.
template <typename T>
std::vector<T> recordsOf(const Json& list) {
    std::vector<T> out;
    if (list.is_array())
        for (const Json& item : list) out.push_back(T::fromJson(item));
    return out;
}

}  // namespace

// Gathers everything a run needs while the store may be read: settings, projects with their scene
// texts, and the files of earlier runs. Both runDueBackups and runNow start here, then pass the
// result to runBackup on a worker.
std::shared_ptr<DataServiceImpl::BackupWork> DataServiceImpl::prepareBackup(const StoredRecord& schedule,
                                                                            const Session& session) {
    const Json& s = schedule.body;
    const std::string connectionId = s.value("connectionId", std::string());
    const auto connection = store_.get(connectionId);
    // The id comes from the schedule's body, so the class and the owner are checked too: a
    // schedule may upload only through an account of its own author.
    if (!connection || connection->className != "CloudStorageConnection" || connection->owner != schedule.owner)
        throw ApiError(409, "The schedule's storage account is no longer connected.");
    auto work = std::make_shared<BackupWork>();
    work->provider = cloud_->provider(connection->body.value("provider", std::string()));
    work->connectionId = connectionId;
    work->folderId = s.value("destinationFolderId", std::string());
    // The archive is included unless the schedule says otherwise; the other formats name no such
    // default here.
    work->zip = flagOf(s, "includeZip", true);
    work->docx = flagOf(s, "includeDocx");
    work->pdf = flagOf(s, "includePdf");
    work->epub = flagOf(s, "includeEpub");
    work->keep = intOf(s, "retentionCount", 10);

    // The owner's id is also the key of the profile. Without a profile, or with an empty pen name,
    // the author stays unset, and the generators receive no name instead of an empty one.
    const Json profile = store_.get(schedule.owner) ? store_.get(schedule.owner)->body : Json::object();
    std::optional<std::string> author;
    if (profile.contains("penName") && profile["penName"].is_string() && !profile["penName"].get<std::string>().empty())
        author = profile["penName"].get<std::string>();

    // A missing or null projectId leaves this empty, which means all the author's projects.
    // Otherwise the loop skips every project but the one named.
    const std::string only = s.value("projectId", Json()).is_string() ? s["projectId"].get<std::string>() : "";
    for (const Json& tree : callAs(session, "projects", "getFullProjectsForAuthor", {{"profileId", schedule.owner}})) {
        const std::string id = tree.value("id", std::string());
        if (!only.empty() && id != only) continue;
        tessarine_export::SceneContents contents;
        std::vector<BackupWork::Book> books;
        const auto project = tessarine_client::Project::fromJson(tree);
        if (project.books)
            for (const auto& book : *project.books) {
                BackupWork::Book out;
                out.input.author = author;
                out.input.book = book;
                out.stem = fileStem(book.title, "Book");
                // A book's DOCX, EPUB and PDF take their chapters and parts from the first draft
                // in the list. The scene texts below are gathered from every draft, because the
                // project archive carries them all.
                if (book.drafts && !book.drafts->empty()) {
                    const auto& draft = book.drafts->front();
                    if (draft.chapters) out.input.chapters.assign(draft.chapters->begin(), draft.chapters->end());
                    if (draft.parts) out.input.parts.assign(draft.parts->begin(), draft.parts->end());
                }
                if (book.drafts)
                    for (const auto& draft : *book.drafts) {
                        if (!draft.chapters) continue;
                        for (const auto& chapter : *draft.chapters) {
                            if (!chapter.scenes) continue;
                            for (const auto& scene : *chapter.scenes) {
                                const auto text = store_.sceneText(scene.id.toString());
                                // A scene without stored text still gets an entry, holding no
                                // value, so the generators can tell it was looked up.
                                contents[scene.id] = text ? std::optional<std::string>(text->content) : std::nullopt;
                            }
                        }
                    }
                books.push_back(std::move(out));
            }
        // Done after the loop above, when the map is complete. Each book gets the texts of the
        // whole project, looked up by scene id, so the extra entries do no harm to its own
        // chapters.
        for (auto& b : books) b.input.sceneContents = contents;
        // The remaining material is fetched through the service's own methods under the same
        // session, so it takes the shape the studio would receive. Archived plots are asked to
        // stay out.
        const Json byProject = {{"projectId", id}};
        tessarine_export::ProjectExportInput input;
        input.project = project;
        input.sceneContents = contents;
        input.worldNodes = recordsOf<tessarine_client::WorldNode>(callAs(session, "world", "getAllNodes", byProject));
        input.planningFolders = recordsOf<tessarine_client::PlanningFolder>(
            callAs(session, "planningFolder", "getFoldersForProject", byProject));
        input.mindMaps =
            recordsOf<tessarine_client::MindMap>(callAs(session, "mindMap", "getMindMapsForProject", byProject));
        input.researchBoards = recordsOf<tessarine_client::ResearchBoard>(
            callAs(session, "researchBoard", "getResearchBoardsForProject", byProject));
        input.timelines =
            recordsOf<tessarine_client::Timeline>(callAs(session, "timeline", "getTimelinesForProject", byProject));
        input.plots = recordsOf<tessarine_client::Plot>(
            callAs(session, "plot", "getPlotsForProject", {{"projectId", id}, {"includeArchived", false}}));
        input.notes = recordsOf<tessarine_client::Note>(callAs(session, "note", "getNotesForProject", byProject));
        work->projects.emplace_back(std::move(input), fileStem(project.name, "Project"));
        for (auto& b : books) work->books.push_back(std::move(b));
    }

    // Only successful runs that still list their files count towards retention. recordBackupRun
    // strips that list from a run once its files are deleted, so such a run is not pruned twice.
    // The newest-first order is what lets runBackup cut the list at an index.
    for (const auto& run : newestFirst(store_.listBy("BackupRun", "scheduleId", schedule.id))) {
        if (run.body.value("status", std::string()) != "success" || !run.body.contains("uploadedFileIds")) continue;
        std::vector<std::string> files;
        if (const auto it = run.body.find("uploadedFileIds"); it != run.body.end() && it->is_array())
            for (const Json& f : *it)
                if (f.is_string()) files.push_back(f.get<std::string>());
        work->earlierRuns.emplace_back(run.id, std::move(files));
    }
    return work;
}

namespace {

// Calls the provider with the connection's tokens, renewing them once when they are refused.
template <typename F>
auto withAccess(const cloud::CloudProviderClient& client, cloud::TokenVault& vault, const std::string& connectionId,
                F&& call) {
    // Read afresh on each call, so a renewal saved during one upload serves the next. An account
    // disconnected in the middle of a run is noticed here and ends in the 409.
    auto tokens = vault.get(connectionId);
    if (!tokens) throw ApiError(409, kNeedsReconnect);
    try {
        // Renews half a minute early, so that a token does not run out on its way to the provider.
        // Tokens without an expiry time skip this and rely on the 401 below.
        if (tokens->expiresAtSecs && *tokens->expiresAtSecs <= QDateTime::currentSecsSinceEpoch() + 30) {
            tokens = client.refresh(*tokens);
            vault.put(connectionId, *tokens);
        }
        try {
            return call(*tokens);
        } catch (const cloud::ProviderError& e) {
            // Only a refusal of the token is worth a renewal; other provider errors go straight
            // out. The call is repeated once. A second failure, or a failed refresh, reaches the
            // outer catch and becomes a 502, so there is no endless retry. The renewed tokens are
            // saved before the repeat.
            if (e.httpStatus() != 401) throw;
            tokens = client.refresh(*tokens);
            vault.put(connectionId, *tokens);
            return call(*tokens);
        }
    } catch (const cloud::ProviderError& e) {
        throw ApiError(502, e.what());
    }
}

// The files of one run: uploads every file, then drops the files of runs beyond the newest
// `keep`. Answers {status, fileCount, totalBytes, uploadedFileIds, prunedRunIds, errorMessage}.
Json runBackup(const DataServiceImpl::BackupWork& work, cloud::TokenVault& vault) {
    const cloud::CloudProviderClient client(work.provider);
    std::vector<std::string> uploaded;
    std::int64_t total = 0;
    // The id is noted only after the upload has returned, so the list holds exactly the files that
    // are known to exist. A throw leaves the count and the total untouched and ends the run in the
    // catch below.
    auto put = [&](const std::string& name, const QByteArray& bytes) {
        uploaded.push_back(withAccess(client, vault, work.connectionId, [&](const cloud::Tokens& t) {
            return client.upload(t, work.folderId, name, bytes);
        }));
        total += bytes.size();
    };
    // Taken once, in UTC, so all files of a run carry the same stamp even if the uploads cross a
    // minute. A book "Dawn" gives "Dawn yyyy-MM-dd HHmm.docx" with the digits filled in.
    const std::string stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HHmm")).toStdString();
    try {
        for (const auto& [input, stem] : work.projects)
            if (work.zip) put(stem + " " + stamp + ".zip", tessarine_export::ProjectExportGenerator::generate(input));
        for (const auto& book : work.books) {
            if (work.docx) put(book.stem + " " + stamp + ".docx", tessarine_export::DocxGenerator::generate(book.input));
            if (work.epub) {
                tessarine_export::EpubInput epub;
                // Assigns only the base part of the EPUB input, which the formats share. The cover
                // fields belong to the derived type and are set separately below.
                static_cast<tessarine_export::BookExportInput&>(epub) = book.input;
                epub.coverImage = plainCover();
                epub.coverMediaType = "image/png";
                put(book.stem + " " + stamp + ".epub", tessarine_export::EpubGenerator::generate(epub));
            }
            if (work.pdf) {
                // Qt's font and painting classes need a QGuiApplication, which a server started
                // with a plain core application lacks. Throwing here fails the whole run, so the
                // DOCX and EPUB files already sent are removed as well.
                if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                    throw std::runtime_error("This server cannot draw PDF files.");
                // Options keeps only a pointer to the loader, so the loader must live until
                // generateResult has returned.
                const tessarine_export::RootBundleFontLoader fonts;
                tessarine_export::PdfGenerator::Options options;
                options.fonts = &fonts;
                const auto& in = book.input;
                const auto author = in.author ? std::optional<QString>(QString::fromStdString(*in.author)) : std::nullopt;
                put(book.stem + " " + stamp + ".pdf",
                    tessarine_export::PdfGenerator::generateResult(author, in.book, in.chapters, in.format,
                                                                   in.frontMatterPages, false, in.parts,
                                                                   in.sceneBreakImage, in.sceneContents,
                                                                   std::nullopt, options)
                        .bytes);
            }
        }
    } catch (const std::exception& e) {
        // A half-made backup is no backup: what it uploaded goes again.
        for (const std::string& id : uploaded) {
            // Each deletion has its own try, so one that fails does not keep the others from being
            // tried. Its error is dropped, because the answer should report what broke the backup
            // and not what broke the clean-up.
            try {
                withAccess(client, vault, work.connectionId, [&](const cloud::Tokens& t) {
                    client.remove(t, id);
                    return 0;
                });
            } catch (const std::exception&) {
            }
        }
        // Returns before the pruning below, so a failed run never costs the author an older
        // backup. No file ids are given, which keeps this run out of later retention counts.
        return Json{{"status", "failed"}, {"fileCount", 0}, {"errorMessage", e.what()}};
    }
    Json pruned = Json::array();
    // One place is taken by the run just made. With keep = 10 and twelve earlier runs, pruning
    // starts at index 9 and drops the three oldest. A keep of 1, 0 or less gives 0 here, so all
    // earlier runs go and the new one stays.
    const std::size_t keepEarlier = work.keep > 0 ? static_cast<std::size_t>(work.keep - 1) : 0;
    for (std::size_t i = keepEarlier; i < work.earlierRuns.size(); ++i) {
        // A run is reported as pruned only if every file went. After one failure it keeps its list
        // of ids, and the next successful run tries all of them again.
        bool gone = true;
        for (const std::string& id : work.earlierRuns[i].second) {
            try {
                withAccess(client, vault, work.connectionId, [&](const cloud::Tokens& t) {
                    client.remove(t, id);
                    return 0;
                });
            } catch (const std::exception&) {
                gone = false;  // tried again after the next run
            }
        }
        if (gone) pruned.push_back(work.earlierRuns[i].first);
    }
    Json ids = Json::array();
    for (const auto& id : uploaded) ids.push_back(id);
    return Json{{"status", "success"},
                {"fileCount", static_cast<std::int64_t>(uploaded.size())},
                {"totalBytes", total},
                {"uploadedFileIds", ids},
                {"prunedRunIds", pruned}};
}

}  // namespace

// Turns a worker's result into a BackupRun record and updates the schedule. It takes the result as
// plain JSON, so the failures caught in runDueBackups and the answers of runBackup pass through
// the same path. A result without a status is stored as failed.
Json DataServiceImpl::recordBackupRun(const StoredRecord& schedule, const Json& worked, bool manual,
                                      std::int64_t startedAt) {
    const Session owner{"", schedule.owner, "", ""};
    Json run = {{"scheduleId", schedule.id},
                {"authorId", schedule.owner},
                {"startedAt", isoOf(startedAt)},
                {"finishedAt", now()},
                {"status", worked.value("status", std::string("failed"))},
                {"triggeredManually", manual}};
    // Copies only what the result holds: a failed run has no totalBytes, a successful one no
    // errorMessage.
    for (const char* key : {"fileCount", "totalBytes", "errorMessage"})
        if (worked.contains(key)) run[key] = worked[key];
    StoredRecord stored = create("BackupRun", run, owner);
    // Copied before the file ids are attached below, which is what keeps them out of the answer.
    Json answered = stored.body;
    // Which files the run made, for the runs after it to prune; never answered.
    if (worked.contains("uploadedFileIds")) {
        stored.body["uploadedFileIds"] = worked["uploadedFileIds"];
        store_.put(stored);
    }
    // Dropping the list takes these runs out of the next prepareBackup, while the records
    // themselves stay as history. An id whose record is gone by now is passed over.
    if (const auto it = worked.find("prunedRunIds"); it != worked.end() && it->is_array())
        for (const Json& id : *it)
            if (auto old = store_.get(id.get<std::string>()); old && old->className == "BackupRun") {
                old->body.erase("uploadedFileIds");
                store_.put(*old);
            }
    // Read again because the schedule may have been edited or deleted while the run was working.
    // The passed copy is old, and writing it back would undo the edit or revive the record.
    if (auto current = store_.get(schedule.id)) {
        Json body = current->body;
        body["lastRunAt"] = now();
        body["lastRunStatus"] = run["status"];
        // A success has no message, so this becomes null and clears the error of the run before.
        body["lastRunError"] = worked.value("errorMessage", Json());
        // A timed run moves on from the present moment, whether it succeeded or failed, so a
        // failing schedule waits for its next turn instead of trying again at every tick. A run
        // started by hand leaves the timetable as it was.
        if (!manual) body["nextRunAt"] = isoOf(cloud::nextRunMicros(body, nowMicros()));
        body["updatedAt"] = now();
        current->body = std::move(body);
        store_.put(*current);
    }
    return answered;
}

// Called by the timer. Each due schedule is prepared on this thread, worked on by a pool thread,
// and recorded back on the application's thread.
void DataServiceImpl::runDueBackups() {
    const std::int64_t at = nowMicros();
    for (const auto& schedule : store_.listByClass("BackupSchedule")) {
        // nextRunAt stays in the past until the run is recorded. Without the check against the
        // running set, every tick during a long upload would start the same backup again.
        if (!flagOf(schedule.body, "isActive", true) || cloud_->running.contains(schedule.id)) continue;
        if (microsOf(schedule.body, "nextRunAt") > at) continue;
        const Session owner{"", schedule.owner, "", ""};
        std::shared_ptr<BackupWork> work;
        try {
            // Preparing inside a transaction gives the run one consistent view of the records. If
            // it throws, nothing is uploaded; the failure is recorded in a transaction of its own,
            // which also sets the next time.
            work = store_.transaction([&] { return prepareBackup(schedule, owner); });
        } catch (const std::exception& e) {
            store_.transaction([&] {
                recordBackupRun(schedule, Json{{"status", "failed"}, {"errorMessage", e.what()}}, false, at);
            });
            continue;
        }
        // Marked before the worker starts, and undone in the callback together with the counter.
        // The two steps here and the two there must stay paired.
        cloud_->running.insert(schedule.id);
        ++longInFlight_;
        // Captures by value what the thread needs, because the loop's variables are gone by the
        // time it runs. The thread itself uses only the work and the vault; this is merely passed
        // on to the callback.
        workers_->start([this, alive = alive_, work, schedule, at, vault = cloud_->vault] {
            Json worked;
            try {
                worked = runBackup(*work, *vault);
            } catch (const std::exception& e) {
                worked = Json{{"status", "failed"}, {"errorMessage", e.what()}};
            }
            // Called from a pool thread with the application as context, so the callback is queued
            // to the application's thread, where the store and the running set are used. The alive
            // flag is tested before anything else, since the service may have been destroyed
            // meanwhile.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [this, alive, schedule, worked, at] {
                if (!*alive) return;
                --longInFlight_;
                // Cleared before recording, so the schedule does not stay marked as running if the
                // store throws.
                cloud_->running.erase(schedule.id);
                try {
                    store_.transaction([&] { recordBackupRun(schedule, worked, false, at); });
                } catch (const std::exception& e) {
                    qWarning("DataService: backup run: %s", e.what());
                }
            });
        });
    }
}

void DataServiceImpl::registerCloudBackup() {
    cloud_ = std::make_shared<CloudBackup>();
    // QTimer needs a running Qt application. Where there is none, the methods below are still
    // registered, but no schedule starts by itself.
    if (QCoreApplication::instance()) {
        cloud_->timer = std::make_unique<QTimer>();
        QObject::connect(cloud_->timer.get(), &QTimer::timeout, [this] { runDueBackups(); });
        cloud_->timer->start(kDueCheckMillis);
    }

    // Captured by the handlers that take a connection id. Whatever load lets the session see, the
    // connection must belong to the caller personally; otherwise the answer is 403.
    auto ownConnection = [this](const Call& c, const std::string& id) {
        const StoredRecord r = load(id, "CloudStorageConnection", c.session);
        if (r.owner != c.author()) throw ApiError(403, "Forbidden");
        return r;
    };

    add("cloudStorage", "listConnections", [this](Call& c) {
        Json out = Json::array();
        for (const auto& r : store_.listByOwner("CloudStorageConnection", c.author())) out.push_back(connectionStatus(r));
        return out;
    });

    add("cloudStorage", "startOAuth", [this](Call& c) -> Json {
        const std::string provider = c.text("provider");
        const cloud::ProviderConfig& config = cloud_->provider(provider);
        const std::string redirect = c.text("redirectUri");
        const std::string state = c.text("state");
        const std::string challenge = c.text("codeChallenge");
        if (!isLoopbackRedirect(redirect)) throw ApiError(400, "The redirect address must be http://127.0.0.1:<port>.");
        // The state is sent back through the browser, so it is limited to characters that need no
        // escaping. The lower bound of 16 refuses values too short to be hard to guess.
        if (!isUrlToken(state, 16, 512)) throw ApiError(400, "The state is not a usable value.");
        if (!isUrlToken(challenge, 43, 43)) throw ApiError(400, "The code challenge must be an S256 challenge.");
        const std::int64_t at = nowMicros();
        auto& pending = cloud_->signIns;
        // Sweeps out expired sign-ins and any earlier one of this author with this provider. The
        // list therefore holds at most one per pair, and starting again makes the previous attempt
        // unusable.
        std::erase_if(pending, [&](const CloudBackup::SignIn& s) {
            return at - s.startedAt > kSignInLifetimeMicros || (s.author == c.author() && s.provider == provider);
        });
        pending.push_back({c.author(), provider, redirect, challenge, at});
        QUrl url(config.authorizeUrl);
        const auto enc = [](const std::string& v) { return QByteArray::fromStdString(v).toPercentEncoding(); };
        // Keeps parameters that the configured address already carries and adds the new ones
        // behind them. Values are percent-encoded one by one, so the colon and slashes of the
        // redirect become %3A and %2F and cannot break the query apart.
        QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
        if (!query.isEmpty()) query += '&';
        query += "response_type=code&client_id=" + enc(config.clientId) + "&redirect_uri=" + enc(redirect) +
                 "&state=" + enc(state) + "&code_challenge=" + enc(challenge) + "&code_challenge_method=S256";
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
        return url.toString(QUrl::FullyEncoded).toStdString();
    });

    // Runs in three steps: the first lambda checks the request and uses up the pending sign-in,
    // the closure it returns talks to the provider, and the last lambda stores the connection from
    // the closure's result.
    addLong(
        "cloudStorage", "completeOAuth",
        [this](Call& c) -> LongPart {
            const std::string provider = c.text("provider");
            // A copy, unlike in startOAuth, because the closure uses it after this handler has
            // returned.
            const cloud::ProviderConfig config = cloud_->provider(provider);
            const std::string code = c.text("code");
            const std::string verifier = c.text("codeVerifier");
            const std::string redirect = c.text("redirectUri");
            if (code.empty()) throw ApiError(400, "No authorization code was given.");
            if (!isUrlToken(verifier, 43, 128)) throw ApiError(400, "The code verifier is not a usable value.");
            // Proves that the caller is the one who began the sign-in: only the holder of the
            // verifier can produce the stored challenge. It is checked here before the provider
            // sees the code.
            const std::string challenge = base64UrlSha256(verifier);
            auto& pending = cloud_->signIns;
            // The age is tested again, since startOAuth removes old entries only when somebody
            // begins a new sign-in.
            const auto it = std::find_if(pending.begin(), pending.end(), [&](const CloudBackup::SignIn& s) {
                return s.author == c.author() && s.provider == provider && s.redirectUri == redirect &&
                       s.challenge == challenge && nowMicros() - s.startedAt <= kSignInLifetimeMicros;
            });
            if (it == pending.end()) throw ApiError(400, "This sign-in was not started here or has expired.");
            // Removed before the code is redeemed, so a sign-in serves once. If the provider then
            // refuses, the author has to start over.
            pending.erase(it);
            // Chosen before the record exists, because the closure files the tokens under it
            // first. The last step creates the record with the same id, and that shared id is the
            // only link between the two.
            const std::string connectionId = UuidValue::random().toString();
            return [config, code, verifier, redirect, connectionId, vault = cloud_->vault] {
                try {
                    const cloud::TokenGrant grant = cloud::CloudProviderClient(config).redeem(code, verifier, redirect);
                    vault->put(connectionId, grant.tokens);
                    Json out = {{"connectionId", connectionId}};
                    if (grant.account) out["account"] = *grant.account;
                    return out;
                } catch (const cloud::ProviderError& e) {
                    throw ApiError(502, e.what());
                }
            };
        },
        [this](Call& c) -> Json {
            const Json& worked = c.worked ? *c.worked : Json();
            const std::string id = worked.value("connectionId", std::string());
            if (id.empty()) throw ApiError(500, "Internal server error");
            Json body = {{"id", id},
                         {"authorId", c.author()},
                         {"provider", c.text("provider")},
                         // The tokens live in the token vault under this record's id.
                         {"encryptedRefreshToken", ""},
                         {"isValid", true}};
            // The label is optional: a provider that reports no account leaves the field out, and
            // connectionStatus then omits it too.
            if (worked.contains("account")) body["accountLabel"] = worked["account"];
            return connectionStatus(create("CloudStorageConnection", std::move(body), c.session));
        });

    add("cloudStorage", "disconnect", [this, ownConnection](Call& c) -> Json {
        // Runs go first, then their schedules, then the tokens and last the connection, so that
        // nothing is left pointing to a deleted account. The provider is not called: files already
        // uploaded stay where they are.
        const StoredRecord connection = ownConnection(c, c.text("connectionId"));
        for (const auto& schedule : store_.listBy("BackupSchedule", "connectionId", connection.id)) {
            for (const auto& run : store_.listBy("BackupRun", "scheduleId", schedule.id)) store_.remove(run.id);
            store_.remove(schedule.id);
        }
        cloud_->vault->remove(connection.id);
        store_.remove(connection.id);
        return nullptr;
    });

    // Shared by listFolders and createFolder. Ownership, settings and name are checked before the
    // closure is returned, so a bad request is answered without a call to the provider.
    auto folderPart = [this, ownConnection](Call& c, bool creating) -> LongPart {
        const StoredRecord connection = ownConnection(c, c.text("connectionId"));
        const cloud::ProviderConfig config = cloud_->provider(connection.body.value("provider", std::string()));
        const std::string parent = c.isNull("parentFolderId") ? std::string() : c.text("parentFolderId");
        // Trimmed before the test, so a name made only of spaces is refused, and stray spaces do
        // not reach the folder's name.
        std::string name = creating ? QString::fromStdString(c.text("name")).trimmed().toStdString() : std::string();
        if (creating && name.empty()) throw ApiError(400, "Enter a folder name.");
        // Fails early when no tokens are held. withAccess looks again on the worker, because the
        // account may be disconnected in between.
        if (!cloud_->vault->get(connection.id)) throw ApiError(409, kNeedsReconnect);
        return [config, parent, name, creating, id = connection.id, vault = cloud_->vault]() -> Json {
            const cloud::CloudProviderClient client(config);
            return withAccess(client, *vault, id, [&](const cloud::Tokens& t) -> Json {
                if (creating) return folderJson(client.createFolder(t, parent, name));
                Json out = Json::array();
                for (const auto& f : client.listFolders(t, parent)) out.push_back(folderJson(f));
                return out;
            });
        };
    };
    // The closure already answers in its final form, so the last step only passes it on, with an
    // empty list standing in when there is no result.
    addLong(
        "cloudStorage", "listFolders", [folderPart](Call& c) { return folderPart(c, false); },
        [](Call& c) -> Json { return c.worked ? *c.worked : Json::array(); });
    addLong(
        "cloudStorage", "createFolder", [folderPart](Call& c) { return folderPart(c, true); },
        [](Call& c) -> Json { return c.worked ? *c.worked : Json(); });

    // ---- schedules ----
    auto checked = [this, ownConnection](Call& c, Json body) {
        // Common to creating and updating a schedule. It refuses what cannot run, then overwrites
        // the fields the server decides, so whatever the caller sent for them has no effect.
        if (const auto problem = cloud::scheduleProblem(body)) throw ApiError(400, *problem);
        const StoredRecord connection = ownConnection(c, body.value("connectionId", std::string()));
        // connectionStatus also looks for the tokens, so a record that still says it is valid is
        // refused once its sign-in is gone.
        if (!connectionStatus(connection).value("isValid", false))
            throw ApiError(409, "Connect this storage account again before scheduling backups into it.");
        // Null or missing stands for all projects and needs no check. A named project must be the
        // caller's own, since a timed run later reads it without the caller present.
        if (const Json& project = body.value("projectId", Json()); !project.is_null()) {
            const StoredRecord p = load(project.get<std::string>(), "Project", c.session);
            if (p.owner != c.author()) throw ApiError(403, "Forbidden");
        }
        if (!body.value("destinationFolderId", Json()).is_string()) body["destinationFolderId"] = "";
        body["authorId"] = c.author();
        // The studio sends the time of the edit; the run time is the schedule's own.
        body["nextRunAt"] = isoOf(cloud::nextRunMicros(body, nowMicros()));
        body["updatedAt"] = now();
        return body;
    };
    auto ownSchedule = [this](const Call& c, const std::string& id) {
        const StoredRecord r = load(id, "BackupSchedule", c.session);
        if (r.owner != c.author()) throw ApiError(403, "Forbidden");
        return r;
    };

    add("backup", "listSchedules", [this](Call& c) { return presentAll(store_.listByOwner("BackupSchedule", c.author())); });

    add("backup", "createSchedule", [this, checked](Call& c) {
        Json body = checked(c, c.arg("schedule"));
        // A new schedule has not run yet, so results sent along with it are dropped.
        for (const char* key : {"lastRunAt", "lastRunStatus", "lastRunError"}) body.erase(key);
        body["createdAt"] = now();
        return present(create("BackupSchedule", std::move(body), c.session));
    });

    add("backup", "updateSchedule", [this, checked, ownSchedule](Call& c) {
        // Ownership of the stored schedule is settled first, by the id in the sent body. checked
        // then looks at the new values, which may name another connection or project.
        const StoredRecord existing = ownSchedule(c, recordId(c.arg("schedule"), "The schedule"));
        Json body = checked(c, c.arg("schedule"));
        // What the runs wrote stays the server's.
        for (const char* key : {"lastRunAt", "lastRunStatus", "lastRunError", "createdAt"}) {
            // A field the stored record lacks is also erased from the new body, so a caller can
            // neither change these values nor introduce them.
            if (existing.body.contains(key)) body[key] = existing.body[key];
            else body.erase(key);
        }
        return present(update(existing, std::move(body), c.session));
    });

    add("backup", "deleteSchedule", [this, ownSchedule](Call& c) -> Json {
        const StoredRecord schedule = ownSchedule(c, c.text("scheduleId"));
        // The runs go with their schedule. Their lists of file ids vanish too, so files already
        // uploaded stay at the provider and no later run prunes them.
        for (const auto& run : store_.listBy("BackupRun", "scheduleId", schedule.id)) store_.remove(run.id);
        store_.remove(schedule.id);
        return nullptr;
    });

    addLong(
        "backup", "runNow",
        [this, ownSchedule](Call& c) -> LongPart {
            const StoredRecord schedule = ownSchedule(c, c.text("scheduleId"));
            if (cloud_->running.contains(schedule.id)) throw ApiError(409, "This backup is already running.");
            // Prepared under the caller's session, and a failure here is thrown to the caller at
            // once without leaving a BackupRun behind. Timed runs differ: they record such a
            // failure.
            auto work = prepareBackup(schedule, c.session);
            // The start time is taken when the closure is made, before it runs, and travels inside
            // the result because the last step is a separate lambda.
            return [work, vault = cloud_->vault, started = nowMicros()] {
                Json worked = runBackup(*work, *vault);
                worked["startedAt"] = started;
                return worked;
            };
        },
        [this, ownSchedule](Call& c) -> Json {
            // Looked up and checked again, since the schedule may have changed hands or been
            // deleted during the upload.
            const StoredRecord schedule = ownSchedule(c, c.text("scheduleId"));
            const Json& worked = c.worked ? *c.worked : Json();
            // Passing true marks the run as started by hand, which leaves the schedule's next time
            // alone.
            return recordBackupRun(schedule, worked, true, worked.value("startedAt", nowMicros()));
        });
}

}  // namespace tessarine_server::data
