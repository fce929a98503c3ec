/*
 * Keeps one team's chat as state fed by a live stream. build() makes a fresh log and keeper, then
 * seedAndConnect() fetches the unread count before connect() opens the stream. Incoming messages
 * pass through onMessage(), which drops repeats and appends to the shared log, and publishSoon(),
 * which turns the new log size into a state change. Callbacks and coroutines hold a weak copy of
 * alive_ and stop touching the notifier once it expires.
 */
#include "features/collaboration/chat_provider.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/live_stream_connection.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

#include <QDebug>
#include <QLocale>
#include <QTimer>

namespace tessarine_studio {

using namespace tessarine_client;

namespace {
const QString kOwner = QStringLiteral("ChatNotifier");
}  // namespace

QString unreadBadgeText(std::int64_t count) {
    if (count < 1) return {};
    if (count >= 100) return QStringLiteral("99+");
    return QString::number(count);
}

QString chatAuthorName(const ChatMessage& message) {
    if (message.author && message.author->penName && !message.author->penName->empty())
        return QString::fromStdString(*message.author->penName);
    return QStringLiteral("Unknown");
}

// The C locale keeps the AM/PM text the same whatever language the system uses; only the time is
// shown, so messages from different days can read alike.
QString chatTimeText(const DateTime& sentAt) {
    return QLocale::c().toString(sentAt.toQDateTime().toLocalTime().time(), QStringLiteral("h:mm AP"));
}

// Trims first, so "  ada" gives "A" and a name of spaces alone gives "?".
QString initialOf(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

const Provider<ChatConnect> chatConnectProvider{
    "chatConnectProvider", [](Ref ref) -> ChatConnect {
        std::shared_ptr<Client> client = ref.watch(clientProvider);
        // The closure holds its own share of the client, so the opener stays valid however long a
        // caller keeps it.
        return [client](OutgoingStream<std::string> incoming, UuidValue teamId) {
            return client->chat.connect(std::move(incoming), teamId);
        };
    }};

ChatNotifier::ChatNotifier(UuidValue teamId) : teamId_(std::move(teamId)) {}
ChatNotifier::~ChatNotifier() = default;

ChatState ChatNotifier::build() {
    alive_ = std::make_shared<int>(0);
    log_ = std::make_shared<ChatLog>();
    seenIds_.clear();
    const auto clock = ref().read(liveUpdateClockProvider);
    liveThresholdMicros_ = clock->nowMicros();
    keeper_ = std::make_unique<LiveStreamKeeper>(kOwner, clock);
    const std::weak_ptr<int> alive = alive_;
    // A handler left from an earlier build finds its token expired, since build() replaces alive_,
    // and leaves the newer keeper alone. The token is dropped before stop(), so events fired while
    // stopping no longer change the state.
    ref().onDispose([this, alive] {
        if (alive.expired()) return;
        alive_.reset();
        keeper_->stop();
    });
    launch(kOwner, seedAndConnect(alive));
    ChatState initial;
    initial.log = log_;
    return initial;
}

// The token is checked after an await before any member is used, because the notifier may have
// been disposed meanwhile. A failed profile or count request is only logged and the chat connects
// all the same.
QCoro::Task<void> ChatNotifier::seedAndConnect(std::weak_ptr<int> alive) {
    ProviderContainer* container = &ref().container();
    const UuidValue teamId = teamId_;
    std::optional<std::int64_t> unread;
    try {
        const AuthorProfile profile = co_await container->read(authorProfileProvider.future());
        if (alive.expired()) co_return;
        myAuthorId_ = profile.id;
        const auto client = container->read(clientProvider);
        unread = co_await client->chat.getUnreadCount(teamId);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("ChatNotifier: failed to seed unread count: ") +
                                    errorText(std::current_exception());
    }
    if (alive.expired()) co_return;
    // The seed is assigned, not added, so it has to land before connect(): a seed of 4 followed by
    // two live messages from others gives 6, while the reverse order would lose those two.
    if (unread) change([&](ChatState& s) { s.unreadCount = *unread; });
    connect();
}

void ChatNotifier::connect() {
    const ChatConnect open = ref().read(chatConnectProvider);
    const std::weak_ptr<int> alive = alive_;
    const UuidValue teamId = teamId_;
    keeper_->resetAttempts();
    keeper_->openWith<std::string>(
        [this, alive, open, teamId](OutgoingStream<std::string> sink, LiveStreamKeeper::Events events) {
            // A connection ends once: the end that follows a failure keeps the failure's text.
            auto ended = std::make_shared<bool>(false);
            auto error = events.error;
            // Both handlers are wrapped: the state changes first, then the keeper's own handler
            // runs, even if the notifier is gone, so the keeper still learns that the stream
            // ended.
            events.error = [this, alive, error, ended](std::exception_ptr e) {
                if (!alive.expired() && !*ended)
                    change([&](ChatState& s) {
                        s.connected = false;
                        s.error = errorText(e);
                    });
                *ended = true;
                if (error) error(e);
            };
            auto done = events.done;
            events.done = [this, alive, done, ended] {
                if (!alive.expired() && !*ended) change([](ChatState& s) { s.connected = false; });
                *ended = true;
                if (done) done();
            };
            return LiveStreamKeeper::listen<ChatMessage>(open(std::move(sink), teamId), std::move(events),
                                                         [this, alive](ChatMessage m) {
                                                             if (!alive.expired()) onMessage(std::move(m));
                                                         });
        },
        std::string());
}

void ChatNotifier::onMessage(ChatMessage message) {
    // History sent again after a reconnect shows once and counts once.
    if (!seenIds_.insert(message.id.toString()).second) {
        if (!state().connected) change([](ChatState& s) { s.connected = true; });
        return;
    }
    // Only messages sent strictly after build() read the clock can count as unread: with a
    // threshold of 1000, one sent at 1000 is history and one at 1001 is live. Older ones are still
    // appended to the log.
    const bool live = message.sentAt.microsecondsSinceEpoch() > liveThresholdMicros_;
    const bool own = myAuthorId_ && message.authorId == myAuthorId_;
    if (live && !own) ++pendingUnread_;
    log_->append(std::move(message));
    // A burst (the history) becomes one state change in this turn of the event loop.
    publishSoon();
}

void ChatNotifier::publishSoon() {
    if (publishQueued_) return;
    publishQueued_ = true;
    const std::weak_ptr<int> alive = alive_;
    QTimer::singleShot(0, [this, alive] {
        if (alive.expired()) return;
        publishQueued_ = false;
        const std::int64_t added = pendingUnread_;
        pendingUnread_ = 0;
        change([&](ChatState& s) {
            // The size is read when the timer fires, so it covers messages appended after the
            // timer was set.
            s.count = log_->size();
            s.connected = true;
            s.unreadCount += added;
        });
    });
}

void ChatNotifier::change(const std::function<void(ChatState&)>& edit) {
    ChatState next = state();
    next.error.reset();  // a change that names no failure clears the last one
    edit(next);
    setState(std::move(next));
}

bool ChatNotifier::send(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !keeper_) return false;
    // The std::any must hold a std::string, the type connect() opened the outgoing stream with.
    return keeper_->send(std::any(trimmed.toStdString()));
}

void ChatNotifier::markRead() {
    change([](ChatState& s) { s.unreadCount = 0; });
    const auto client = ref().read(clientProvider);
    const UuidValue teamId = teamId_;
    // Client and id are parameters, not captures: parameters are copied into the coroutine's
    // frame, whereas captures would die with this temporary lambda at the first suspension. A
    // failure is logged and the local count stays 0.
    launch(kOwner, [](std::shared_ptr<Client> c, UuidValue id) -> QCoro::Task<void> {
        try {
            co_await c->chat.markRead(id);
        } catch (...) {
            qWarning().noquote() << QStringLiteral("ChatNotifier: markRead failed: ") + errorText(std::current_exception());
        }
    }(client, teamId));
}

const NotifierProviderFamily<ChatNotifier, UuidValue> chatProvider{"chatProvider", {}, true};

}  // namespace tessarine_studio
