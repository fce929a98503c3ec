/*
 * Keeps many logical streams open over WebSocket connections and pushes records to them.
 * Connections are adopted first; their JSON frames then go through onText, which opens streams by
 * way of onOpen, feeds chat and presence messages in, and closes streams. The publish methods and
 * the chat and presence code send outward, while a timer sweeps out streams that lost access or
 * fell silent. connections_ holds the streams, and byProject_ indexes the project ones, so a
 * project or presence stream must pass through forget before it is erased. There is no locking:
 * all of it has to run on the hub's own thread.
 */
#include "stream_hub.h"

#include <algorithm>
#include <vector>

#include "account_service.h"
#include "dispatcher.h"

#include "protocol/uuid_value.h"

#include <QDateTime>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tessarine_server {

namespace {

// The one method name a stream can be opened with; frames the server starts carry it too.
const char* kConnect = "connect";

// The UUID argument `name`, in lower case; empty when it is missing or no UUID.
std::string uuidArg(const Json& args, const char* name) {
    auto it = args.find(name);
    if (it == args.end() || !it->is_string()) return {};
    try {
        return tessarine_client::UuidValue::parse(it->get<std::string>()).toString();
    } catch (const std::exception&) {
        return {};
    }
}

bool isText(const Json& data, const char* key) {
    auto it = data.find(key);
    return it != data.end() && it->is_string();
}

// A missing key passes, but a key present with a JSON null does not.
bool isOptionalText(const Json& data, const char* key) {
    auto it = data.find(key);
    return it == data.end() || it->is_string();
}

// A value wrapped with its class name.
bool isWrapped(const Json& data, const char* key) {
    // Only the class name is checked. The inner "data" is left to the methods that read it, as its
    // type differs between chat and presence.
    auto it = data.find(key);
    return it != data.end() && it->is_object() && isText(*it, "className");
}

// The platform word of a presence message, as far as the server knows it.
std::string platformWord(const Json& message) {
    // A word outside this list is replaced and not passed on, so peers never receive arbitrary
    // client text as a platform.
    static const std::set<std::string> known = {"linux", "macos", "windows", "ios", "android", "web"};
    auto it = message.find("platform");
    if (it == message.end() || !it->is_string()) return "unknown";
    const std::string word = it->get<std::string>();
    return known.contains(word) ? word : "unknown";
}

// The names a client may open. A new one may also need an argument branch in onOpen and an access
// rule in stillAllowed; without those it asks for no more than a valid sign-in.
bool isKnownStream(const std::string& endpoint) {
    return endpoint == "projectUpdates" || endpoint == "releaseUpdates" || endpoint == "notificationUpdates" ||
           endpoint == "presence" || endpoint == "chat";
}

}  // namespace

StreamHub::StreamHub(AccountService& accounts, DataService& data, QObject* parent)
    : QObject(parent), accounts_(accounts), data_(data), recheckTimer_(new QTimer(this)) {
    // Access can end without any event reaching the hub, as when a token expires, so it is polled
    // here every ten seconds until setRecheckInterval changes that.
    connect(recheckTimer_, &QTimer::timeout, this, &StreamHub::recheck);
    recheckTimer_->start(10000);
}

void StreamHub::setRecheckInterval(int intervalMs) { recheckTimer_->start(intervalMs); }

// On the clock tokens expire by, so that a presence stream's silence is measured as its token's
// life is (and a test moves both).
qint64 StreamHub::nowMs() const { return qint64(accounts_.now()) * 1000; }

// What the sign-ins of many streams may reach, each asked once: an author's streams share one
// token, and a sweep or a fan-out that asked per stream held every other call back meanwhile.
// Lives for one pass of the event loop, in which neither sign-ins nor access change.
class StreamHub::AccessCheck {
public:
    AccessCheck(AccountService& accounts, DataService& data) : accounts_(accounts), data_(data) {}

    // A failed sign-in is remembered too, as an empty optional, so a dead token shared by ten
    // streams is looked up once. The returned reference stays valid while the map grows, because
    // std::map does not move its entries.
    const std::optional<Session>& session(const std::string& auth) {
        auto [it, fresh] = sessions_.try_emplace(auth);
        if (fresh) it->second = accounts_.sessionFor(auth);
        return it->second;
    }
    bool canReadProject(const std::string& auth, const std::string& projectId) {
        return asked(projects_, auth, projectId, [&](const Session& s) { return data_.canReadProject(s, projectId); });
    }
    // The answer is stored under token and book without the project, so one AccessCheck may be
    // asked about a single project here. publishProjectUpdate keeps to this by making a new one
    // for each update.
    bool canSeeUpdate(const std::string& auth, const std::string& projectId, const std::string& bookId) {
        return asked(updates_, auth, bookId,
                     [&](const Session& s) { return data_.canSeeUpdate(s, projectId, bookId); });
    }
    bool canJoinTeam(const std::string& auth, const std::string& teamId) {
        return asked(teams_, auth, teamId, [&](const Session& s) { return data_.canJoinTeam(s, teamId); });
    }

private:
    using Answers = std::map<std::pair<std::string, std::string>, bool>;
    // Answers from the cache or calls `ask` once for each pair of token and subject. Without a
    // valid sign-in the answer is false and `ask` is not called. For five streams of one token on
    // one project, that makes one sessionFor and one canReadProject.
    template <typename Ask>
    bool asked(Answers& answers, const std::string& auth, const std::string& what, Ask ask) {
        const std::optional<Session>& signedIn = session(auth);
        if (!signedIn) return false;
        auto [it, fresh] = answers.try_emplace({auth, what}, false);
        if (fresh) it->second = ask(*signedIn);
        return it->second;
    }

    AccountService& accounts_;
    DataService& data_;
    std::map<std::string, std::optional<Session>> sessions_;
    Answers projects_, updates_, teams_;
};

// Tells whether a stream may stay open. Project and chat rights can be withdrawn while the sign-in
// lives, so they are asked again; the other kinds rest on the sign-in alone.
bool StreamHub::stillAllowed(const Stream& stream, AccessCheck& access) {
    if (!access.session(stream.auth)) return false;  // signed out, expired, or its password was reset
    if (stream.endpoint == "projectUpdates") return access.canReadProject(stream.auth, stream.projectId);
    if (stream.endpoint == "chat") return access.canJoinTeam(stream.auth, stream.teamId);
    return true;
}

// Only tells the client that the stream ended in error. The caller still has to forget and erase
// it, and must do so afterwards, since `cid` and `stream` may refer to the entry being erased.
void StreamHub::closeStream(QWebSocket* socket, const std::string& cid, const Stream& stream) {
    send(socket,
         Json{{"type", "cmsc"}, {"data", {{"en", stream.endpoint}, {"m", kConnect}, {"cid", cid}, {"cr", "error"}}}});
}

void StreamHub::recheck() {
    // If the allowed silence were 60,000 ms and the clock stood at 100,000, a presence stream last
    // heard at 39,000 would be closed and one last heard at 40,000 kept.
    const qint64 silentSince = nowMs() - kPresenceSilenceMs;
    AccessCheck access(accounts_, data_);
    for (auto& [socket, connection] : connections_) {
        for (auto it = connection.streams.begin(); it != connection.streams.end();) {
            const bool silent = it->second.endpoint == "presence" && it->second.lastHeardMs < silentSince;
            if (!silent && stillAllowed(it->second, access)) {
                ++it;
                continue;
            }
            // The order counts: the first two calls read the entry, and erase then destroys it and
            // yields the next iterator.
            closeStream(socket, it->first, it->second);
            forget(socket, it->first, it->second);
            it = connection.streams.erase(it);
        }
    }
}

// Undoes what a stream left outside its connection, and must run while its entry still exists. The
// author's presence is therefore only queued here, as reading it now would still count this
// stream.
void StreamHub::forget(QWebSocket* socket, const std::string& cid, const Stream& stream) {
    if (stream.endpoint == "presence") announceLater(stream.authorId);
    if (stream.endpoint != "projectUpdates") return;
    auto followers = byProject_.find(stream.projectId);
    if (followers == byProject_.end()) return;
    followers->second.erase({socket, cid});
    // Emptied sets are dropped so that the index does not grow with each project ever followed.
    if (followers->second.empty()) byProject_.erase(followers);
}

StreamHub::~StreamHub() {
    for (auto& [socket, connection] : connections_) {
        // The signals are cut first. Otherwise the abort could run the disconnected handler, which
        // erases from the very map this loop is walking.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

std::size_t StreamHub::openStreamCount() const {
    std::size_t n = 0;
    for (const auto& [socket, connection] : connections_) n += connection.streams.size();
    return n;
}

// Takes over a newly connected socket, whose lifetime then belongs to the hub as its Qt parent. A
// socket asking for another path is closed before it is registered, so it never appears in
// connections_.
void StreamHub::adopt(std::unique_ptr<QWebSocket> owned) {
    QWebSocket* socket = owned.release();
    socket->setParent(this);
    if (socket->requestUrl().path() != QLatin1String("/v1/websocket")) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                      QStringLiteral("Streams are served at /v1/websocket."));
        socket->deleteLater();
        return;
    }
    // Both limits are needed, since a message can be made up of several frames.
    socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
    connections_.emplace(socket, Connection{});
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
        // No exception may escape into Qt's event loop, so a failure while handling a frame is
        // logged and answered as a bad request, and the connection lives on.
        try {
            onText(socket, text);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tessarine-server: stream frame failed: %s\n", e.what());
            badRequest(socket, text);
        }
    });
    // The protocol is text only. A binary message is answered as bad with at most its first 4096
    // bytes quoted.
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray& bytes) { badRequest(socket, QString::fromUtf8(bytes.left(4096))); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        // Each stream is forgotten before the connection's entry goes, which clears the project
        // index and queues the offline notices. The socket is deleted later because this handler
        // runs inside one of its own signals.
        if (auto found = connections_.find(socket); found != connections_.end())
            for (const auto& [cid, stream] : found->second.streams) forget(socket, cid, stream);
        connections_.erase(socket);
        socket->deleteLater();
    });
}

void StreamHub::send(QWebSocket* socket, const Json& frame) {
    socket->sendTextMessage(QString::fromStdString(tessarine_client::dumpJson(frame)));
}

void StreamHub::badRequest(QWebSocket* socket, const QString& text) {
    send(socket, Json{{"type", "brm"}, {"data", {{"req", text.toStdString()}}}});
}

// Checks a frame's form step by step, then acts on its type. Frames of a wrong shape or unknown
// type are answered with "brm", which quotes the text received.
void StreamHub::onText(QWebSocket* socket, const QString& text) {
    auto found = connections_.find(socket);
    if (found == connections_.end()) return;
    Connection& connection = found->second;

    const std::string raw = text.toStdString();
    // Depth is tested on the raw text before parsing, so that heavily nested input does not reach
    // the parser.
    if (!nestingWithin(raw)) return badRequest(socket, text);
    Json frame;
    try {
        frame = tessarine_client::parseJson(raw);
    } catch (const std::exception&) {
        return badRequest(socket, text);
    }
    if (!frame.is_object() || !isText(frame, "type")) return badRequest(socket, text);
    const std::string type = frame["type"].get<std::string>();
    // Pings and pongs are handled ahead of the "data" check because they need not carry any.
    if (type == "ping") return send(socket, Json{{"type", "pong"}});
    if (type == "pong" || type == "omsr") return;

    auto dataIt = frame.find("data");
    if (dataIt == frame.end() || !dataIt->is_object()) return badRequest(socket, text);
    const Json& data = *dataIt;
    // A client's "brm" is logged and not answered; a reply in kind could set both sides answering
    // each other without end.
    if (type == "brm") {
        std::fprintf(stderr, "tessarine-server: a client could not read a frame\n");
        return;
    }
    if (!isText(data, "en") || !isText(data, "m") || !isText(data, "cid")) return badRequest(socket, text);
    const std::string endpoint = data["en"].get<std::string>();
    const std::string method = data["m"].get<std::string>();
    const std::string cid = data["cid"].get<std::string>();

    // Opening is handled before the lookup by cid, since the stream does not exist yet. "args" has
    // to be a string: it holds JSON text of its own, which onOpen parses separately.
    if (type == "omsc") {
        auto is = data.find("is");
        if (!isText(data, "args") || !isOptionalText(data, "auth") || (is != data.end() && !is->is_array()))
            return badRequest(socket, text);
        if (is != data.end()) {
            for (const Json& name : *is) {
                if (!name.is_string()) return badRequest(socket, text);
            }
        }
        return onOpen(socket, connection, data);
    }

    const bool withP = data.contains("p");
    if (withP && !isText(data, "p")) return badRequest(socket, text);
    auto stream = connection.streams.find(cid);
    // A cid alone is not enough: the frame must also name the endpoint the stream was opened on. A
    // chat frame using the cid of a presence stream counts as not open.
    const bool open = stream != connection.streams.end() && stream->second.endpoint == endpoint && method == kConnect;

    if (type == "msm" || type == "msse") {
        if (!isWrapped(data, type == "msm" ? "o" : "ex")) return badRequest(socket, text);
        // The clients' keep-alives and messages need no answer; only a stream we do not know does.
        if (!open) {
            send(socket,
                 Json{{"type", "cmsc"}, {"data", {{"en", endpoint}, {"m", method}, {"cid", cid}, {"cr", "error"}}}});
            return;
        }
        // "msse" is checked for form and then dropped; only "msm" carries something to act on.
        if (type != "msm") return;
        if (endpoint == "chat") onChatText(stream->second, data["o"]);
        if (endpoint == "presence") onPresenceMessage(stream->second, data["o"]);
        return;
    }
    if (type == "cmsc") {
        if (!isText(data, "cr")) return badRequest(socket, text);
        const std::string reason = data["cr"].get<std::string>();
        if (reason != "done" && reason != "error") return badRequest(socket, text);
        // Closing only the client's outgoing stream leaves ours open.
        if (open && !withP) {
            forget(socket, stream->first, stream->second);
            connection.streams.erase(stream);
        }
        return;
    }
    badRequest(socket, text);
}

// Runs every test before it changes any state, and answers each refusal with its own outcome. Only
// after the last test is the stream indexed, stored and confirmed, so a refused opening leaves
// nothing to undo.
void StreamHub::onOpen(QWebSocket* socket, Connection& connection, const Json& data) {
    const std::string endpoint = data["en"].get<std::string>();
    const std::string method = data["m"].get<std::string>();
    const std::string cid = data["cid"].get<std::string>();
    auto answer = [&](const char* outcome) {
        send(socket,
             Json{{"type", "omsr"}, {"data", {{"cid", cid}, {"res", outcome}, {"en", endpoint}, {"m", method}}}});
    };

    if (!isKnownStream(endpoint) || method != kConnect) return answer("endpointNotFound");

    std::optional<Session> session;
    // No token and a token that gives no session lead to the same answer.
    if (auto auth = data.find("auth"); auth != data.end()) session = accounts_.sessionFor(auth->get<std::string>());
    if (!session) return answer("authenticationFailed");

    Json args;
    try {
        if (!nestingWithin(data["args"].get<std::string>())) return answer("invalidArguments");
        args = tessarine_client::parseJson(data["args"].get<std::string>());
    } catch (const std::exception&) {
        return answer("invalidArguments");
    }
    // A cid already in use on this connection is refused, and the stream that holds it is left as
    // it was.
    if (!args.is_object() || connection.streams.contains(cid)) return answer("invalidArguments");
    if (connection.streams.size() >= kMaxStreamsPerConnection) return answer("invalidArguments");

    // One account cannot hold more than its share, however many connections it opens.
    std::size_t accountStreams = 0;
    std::size_t accountConnections = 0;
    // Counts the account's streams everywhere, this connection included, but its connections only
    // apart from this one. The author id stored at opening is compared, so streams opened with
    // different tokens of one account add up.
    for (const auto& [other, held] : connections_) {
        std::size_t mine = 0;
        for (const auto& [heldCid, heldStream] : held.streams) mine += heldStream.authorId == session->authorId;
        accountStreams += mine;
        if (mine > 0 && other != socket) ++accountConnections;
    }
    // A connection that already holds a stream of the account adds nothing to its connection
    // count. If the limit were four, an account present on four sockets could still open more
    // streams on those, but none on a fifth.
    const bool connectionHasOne = std::any_of(connection.streams.begin(), connection.streams.end(),
                                              [&](const auto& held) { return held.second.authorId == session->authorId; });
    if (accountStreams >= kMaxStreamsPerAccount ||
        (!connectionHasOne && accountConnections >= kMaxConnectionsPerAccount))
        return answer("invalidArguments");

    // Reading "auth" is sound here because the session above could only have come from it.
    Stream stream{endpoint, data["auth"].get<std::string>(), {}, {}, session->authorId};
    if (endpoint == "projectUpdates") {
        stream.projectId = uuidArg(args, "projectId");
        if (stream.projectId.empty()) return answer("invalidArguments");
    } else if (endpoint == "notificationUpdates") {
        // The id is asked for but must be the caller's own, so nobody can follow another author's
        // notifications.
        const std::string author = uuidArg(args, "authorProfileId");
        if (author.empty()) return answer("invalidArguments");
        if (author != session->authorId) return answer("authorizationDeclined");
    } else if (endpoint == "chat") {
        stream.teamId = uuidArg(args, "teamId");
        if (stream.teamId.empty()) return answer("invalidArguments");
    }

    // Applies to every kind of stream: an account that still has to change its password gets none.
    if (passwordChangePending(data_, *session)) return answer("authorizationDeclined");
    if (endpoint == "projectUpdates" && !data_.canReadProject(*session, stream.projectId))
        return answer("authorizationDeclined");
    if (endpoint == "chat" && !data_.canJoinTeam(*session, stream.teamId)) return answer("authorizationDeclined");

    if (endpoint == "projectUpdates") byProject_[stream.projectId].insert({socket, cid});
    // Starting the clock at opening gives a presence stream its full span of silence before the
    // first message. Its status is still empty, so peers see nothing of it until the client
    // reports one.
    stream.lastHeardMs = nowMs();
    stream.opened = ++opened_;
    // The original is moved into the map on the next line, so the code below reads this copy.
    const Stream opened = stream;
    connection.streams.emplace(cid, std::move(stream));
    // Success has to go out before the history or the peers' states, so that the client knows the
    // stream when its first records arrive.
    answer("success");
    if (endpoint == "chat") {
        // The room's recent history, oldest first, before anything live.
        for (const Json& message : data_.chatHistory(*session, opened.teamId, kChatHistory))
            sendRecord(socket, cid, endpoint, "ChatMessage", message);
    } else if (endpoint == "presence") {
        // Who of the author's peers is here now.
        for (const std::string& peer : data_.teamPeers(session->authorId))
            if (const std::string status = presenceOf(peer); !status.empty())
                sendRecord(socket, cid, endpoint, "AuthorPresence", presenceRecord(peer, status));
    }
}

void StreamHub::sendRecord(QWebSocket* socket, const std::string& cid, const std::string& endpoint,
                           const char* className, const Json& record) {
    send(socket, Json{{"type", "msm"},
                      {"data", {{"en", endpoint}, {"m", kConnect}, {"cid", cid}, {"o", {{"className", className}, {"data", record}}}}}});
}

// Stores a client's chat text and passes the stored message on to the room. A text that is not
// accepted is dropped without an answer.
void StreamHub::onChatText(const Stream& stream, const Json& wrapped) {
    auto data = wrapped.find("data");
    if (data == wrapped.end() || !data->is_string()) return;
    // Trimming comes first, so a text of blanks alone counts as empty. The length is then measured
    // in code points: an emoji that takes two UTF-16 units counts as one character.
    const QString text = QString::fromStdString(data->get<std::string>()).trimmed();
    // An empty text is the client's keep-alive; an overlong one is dropped.
    if (text.isEmpty() || text.toUcs4().size() > kMaxChatCharacters) return;
    // The sign-in and the membership are asked again for each message, because the sweep runs only
    // at intervals and the stream may have lost its rights since.
    const std::optional<Session> session = accounts_.sessionFor(stream.auth);
    if (!session || !data_.canJoinTeam(*session, stream.teamId)) return;
    const Json message = data_.addChatMessage(*session, stream.teamId, text.toStdString());
    // Null means the message was not stored, and then nobody is shown it.
    if (message.is_null()) return;
    // Every open stream of the room gets it, the sender's too.
    for (auto& [socket, connection] : connections_)
        for (const auto& [cid, other] : connection.streams)
            if (other.endpoint == "chat" && other.teamId == stream.teamId)
                sendRecord(socket, cid, "chat", "ChatMessage", message);
}

void StreamHub::onPresenceMessage(Stream& stream, const Json& wrapped) {
    auto data = wrapped.find("data");
    if (data == wrapped.end() || !data->is_object()) return;
    // Any message with an object as its data counts as a sign of life, whatever status it carries.
    stream.lastHeardMs = nowMs();
    const std::string status = data->value("status", std::string());
    if (status != "active" && status != "idle") return;  // "ping" only keeps the stream alive
    // The platform is taken with the first real status and then kept for the life of the stream.
    if (stream.status.empty()) stream.platform = platformWord(*data);
    stream.status = status;
    announcePresence(stream.authorId);
}

// Sums up all of an author's presence streams in one word: "active" if any is active, otherwise
// "idle" if one has reported it, and empty when none has given a status. An idle laptop with an
// active phone gives "active".
std::string StreamHub::presenceOf(const std::string& authorId) const {
    std::string best;
    for (const auto& [socket, connection] : connections_)
        for (const auto& [cid, stream] : connection.streams) {
            if (stream.endpoint != "presence" || stream.authorId != authorId || stream.status.empty()) continue;
            if (stream.status == "active") return "active";
            best = stream.status;
        }
    return best;
}

Json StreamHub::presenceRecord(const std::string& authorId, const std::string& status) const {
    // The platform of the author's oldest stream that is in this state.
    std::string platform;
    // Zero stands for none found yet. If stream 3 is idle on linux, 5 is active on ios and 9 is
    // active on web, then "active" picks ios. For "offline" no stream matches, and the record has
    // no platform.
    std::uint64_t oldest = 0;
    for (const auto& [socket, connection] : connections_)
        for (const auto& [cid, stream] : connection.streams)
            if (stream.endpoint == "presence" && stream.authorId == authorId && stream.status == status &&
                (oldest == 0 || stream.opened < oldest)) {
                oldest = stream.opened;
                platform = stream.platform;
            }
    Json record = {{"authorId", authorId}, {"status", status},
                   {"updatedAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}};
    if (!platform.empty()) record["platform"] = platform;
    if (auto profile = data_.authorProfile(authorId); profile && profile->contains("penName"))
        record["penName"] = (*profile)["penName"];
    return record;
}

// Tells an author's peers of a change, and only of a change: announced_ holds the last status
// published for each author who is present, so a second active window sends nothing.
void StreamHub::announcePresence(const std::string& authorId) {
    std::string status = presenceOf(authorId);
    if (status.empty()) status = "offline";
    auto said = announced_.find(authorId);
    // An author without an entry counts as offline, so going offline is announced only if some
    // other status was announced before.
    if (said != announced_.end() ? said->second == status : status == "offline") return;
    announced_[authorId] = status;
    // Offline is kept as the absence of an entry, so the map holds just the authors present.
    if (status == "offline") announced_.erase(authorId);
    const std::set<std::string> peers = data_.teamPeers(authorId);
    // The status is already recorded at this point, so it stays right for authors without peers
    // too.
    if (peers.empty()) return;
    const Json record = presenceRecord(authorId, status);
    for (auto& [socket, connection] : connections_)
        for (const auto& [cid, stream] : connection.streams)
            if (stream.endpoint == "presence" && peers.contains(stream.authorId))
                sendRecord(socket, cid, "presence", "AuthorPresence", record);
}

void StreamHub::announceLater(const std::string& authorId) {
    // Streams are forgotten before they are erased: the author's presence is read once they are.
    if (toAnnounce_.empty())
        QTimer::singleShot(0, this, [this] {
            // The batch is taken out before it is worked through, so that an author queued
            // meanwhile starts a new one with its own timer. The clear is needed because a
            // moved-from set has no specified content.
            const std::set<std::string> authors = std::move(toAnnounce_);
            toAnnounce_.clear();
            for (const std::string& a : authors) announcePresence(a);
        });
    // A set, so an author whose streams all close in one pass is announced once, with the state
    // that remains. The timer is started only for the first entry, which is why the insert comes
    // after that test.
    toAnnounce_.insert(authorId);
}

// Sends an update to the followers of its project. Losing the project closes the stream; being
// unable to see this one book only skips the update and leaves the stream open for others.
void StreamHub::publishProjectUpdate(const std::string& rawProjectId, const Json& update, const std::string& bookId) {
    std::string projectId = rawProjectId;
    try {
        projectId = tessarine_client::UuidValue::parse(rawProjectId).toString();
    } catch (const std::exception&) {
        return;  // no stream follows a project without a valid id
    }
    auto followers = byProject_.find(projectId);
    if (followers == byProject_.end()) return;
    // A copy: closing a stream changes the index.
    const std::vector<std::pair<QWebSocket*, std::string>> targets(followers->second.begin(), followers->second.end());
    AccessCheck access(accounts_, data_);
    for (const auto& [socket, cid] : targets) {
        // Each target is looked up afresh, since the copied list may name a socket or stream that
        // has gone in the meantime.
        auto connection = connections_.find(socket);
        if (connection == connections_.end()) continue;
        auto it = connection->second.streams.find(cid);
        if (it == connection->second.streams.end()) continue;
        const Stream& stream = it->second;
        // Access is checked again before anything is sent.
        if (!access.canReadProject(stream.auth, projectId)) {
            // The entry must outlive both calls, as `stream` refers into it; `cid` comes from the
            // copied list and remains valid after the erase.
            closeStream(socket, cid, stream);
            forget(socket, cid, stream);
            connection->second.streams.erase(it);
            continue;
        }
        if (!access.canSeeUpdate(stream.auth, projectId, bookId)) continue;
        send(socket, Json{{"type", "msm"},
                          {"data",
                           {{"en", stream.endpoint},
                            {"m", kConnect},
                            {"cid", cid},
                            {"o", {{"className", "ProjectEntityUpdate"}, {"data", update}}}}}});
    }
}

}  // namespace tessarine_server

namespace tessarine_server {

// Sends a notification to the streams its author has open. There is no index by author, so all
// streams are walked. The ids are compared as plain text, so `authorId` has to be written as in
// the session.
void StreamHub::publishNotification(const std::string& authorId, const Json& notification) {
    AccessCheck access(accounts_, data_);
    for (auto& [socket, connection] : connections_) {
        for (auto it = connection.streams.begin(); it != connection.streams.end();) {
            const Stream& stream = it->second;
            if (stream.endpoint != "notificationUpdates" || stream.authorId != authorId) {
                ++it;
                continue;
            }
            // A stream whose sign-in has ended gets nothing more.
            if (!access.session(stream.auth)) {
                closeStream(socket, it->first, stream);
                // No forget is needed before this erase: it acts on presence and project streams,
                // and only notification streams reach this point.
                it = connection.streams.erase(it);
                continue;
            }
            send(socket, Json{{"type", "msm"},
                              {"data",
                               {{"en", stream.endpoint},
                                {"m", kConnect},
                                {"cid", it->first},
                                {"o", {{"className", "AppNotification"}, {"data", notification}}}}}});
            ++it;
        }
    }
}

}  // namespace tessarine_server
