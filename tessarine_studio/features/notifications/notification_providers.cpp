#include "features/notifications/notification_providers.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/providers/live_stream_connection.h"
#include "core/session/auth_invalidation.h"
#include "core/state/guarded.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>

namespace tessarine_studio {

using tessarine_client::AppNotification;
using tessarine_client::AuthorProfile;
using tessarine_client::DateTime;
using tessarine_client::UuidValue;

namespace {

const QString kListOwner = QStringLiteral("NotificationsNotifier");
const QString kActionsOwner = QStringLiteral("NotificationActions");
const QString kStreamOwner = QStringLiteral("NotificationStreamNotifier");

// The current author as the app context holds it, copied: the context may change meanwhile.
std::optional<AuthorProfile> currentAuthorCopy() {
    const AuthorProfile* author = currentAuthor();
    if (!author) return std::nullopt;
    return *author;
}

}  // namespace

// ---- the list -----------------------------------------------------------------------------------

std::optional<NotificationList> withPushed(const NotificationList& list, const AppNotification& pushed,
                                           const std::optional<UuidValue>& listAuthor) {
    // Only the author the list belongs to: a push for someone else never shows.
    if (!listAuthor || pushed.authorId != *listAuthor) return std::nullopt;
    if (list.contains(pushed.id)) return std::nullopt;
    return list.withFront(pushed);
}

AsyncValue<NotificationList> NotificationsNotifier::build() {
    // The signed-in author's profile decides whose list this is, so that signing in as someone
    // else never shows the previous author's notifications. While it loads the list waits.
    const auto profile = ref().watch(authorProfileProvider);
    if (profile.isLoading()) {
        last_ = last_.asLoading(false);
        return last_;
    }
    const AuthorProfile* author = profile.hasError() ? nullptr : profile.valueOrNull();
    if (!author) {
        loadedFor_.reset();
        last_ = AsyncValue<NotificationList>::data({});
        return last_;
    }
    if (loadedFor_ && *loadedFor_ != author->id) last_ = AsyncValue<NotificationList>();  // not theirs
    launch(kListOwner, load(ref(), author->id));
    // The previous list stays shown while the new one loads.
    last_ = last_.asLoading(false);
    return last_;
}

QCoro::Task<void> NotificationsNotifier::load(Ref ref, UuidValue authorId) {
    // Starts after build() has returned: the state cannot be set from inside it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!ref.mounted()) co_return;
    AsyncValue<NotificationList> next;
    try {
        auto client = ref.read(clientProvider);
        auto fetched = co_await client->notifications.getNotifications(authorId, kNotificationListLimit);
        if (!ref.mounted()) co_return;  // a later build took over
        next = AsyncValue<NotificationList>::data(NotificationList(fetched.begin(), fetched.end()));
    } catch (...) {
        if (!ref.mounted()) co_return;
        next = AsyncValue<NotificationList>::error(std::current_exception());
    }
    loadedFor_ = authorId;
    last_ = next;
    setState(std::move(next));
}

void NotificationsNotifier::addPushed(const AppNotification& notification) {
    // A push while the list loads is lost from it; the load brings it if stored. A list that
    // failed (the server was gone) is loaded again, since the stream says the server is back.
    if (state().hasError() && !state().isLoading()) {
        ref().container().invalidate(notificationsProvider);
        return;
    }
    if (state().isLoading() || !state().hasValue()) return;
    auto next = withPushed(state().requireValue(), notification, loadedFor_);
    if (!next) return;
    last_ = AsyncValue<NotificationList>::data(std::move(*next));
    setState(last_);
}

const NotifierProvider<NotificationsNotifier> notificationsProvider{"notificationsProvider", {kUserDataTag}};

// ---- events -------------------------------------------------------------------------------------

std::optional<AppNotification> notificationFromEvent(const AppEvent& event, const AuthorProfile& author) {
    using tessarine_client::EventComponent;
    if (event.component() != EventComponent::task && event.component() != EventComponent::collaboration)
        return std::nullopt;
    AppNotification n;
    n.id = UuidValue::random();
    n.authorId = author.id;
    n.author = author;
    n.component = event.component();
    n.title = event.toString().toStdString();
    const QString body = event.subDescription();
    if (!body.isEmpty()) n.body = body.toStdString();
    n.isRead = false;
    n.createdAt = event.timestamp().toUtc();
    return n;
}

// ---- actions ------------------------------------------------------------------------------------

namespace {

// Lives as long as its container: what outlives a call into it (the hook, kept for the whole run,
// and an action waiting on the server) checks it first.
const Provider<std::shared_ptr<int>> notificationHookTokenProvider{
    "notificationHookTokenProvider", [](Ref) { return std::make_shared<int>(0); }};

// Runs the server call; any failure is swallowed. Then the list is loaded again.
template <typename Call>
QCoro::Task<void> swallowAndReload(ProviderContainer& container, Call call) {
    const std::weak_ptr<int> alive = container.read(notificationHookTokenProvider);
    try {
        auto client = container.read(clientProvider);
        co_await call(*client);
    } catch (...) {
    }
    if (!alive.expired()) container.invalidate(notificationsProvider);
}

}  // namespace

QCoro::Task<void> NotificationActions::markAsRead(UuidValue id) {
    auto call = [id](tessarine_client::Client& c) { return c.notifications.markAsRead(id); };
    co_await swallowAndReload(container_, std::move(call));
}

QCoro::Task<void> NotificationActions::markAllAsRead() {
    const auto author = currentAuthorCopy();
    if (!author) co_return;
    auto call = [id = author->id](tessarine_client::Client& c) { return c.notifications.markAllAsRead(id); };
    co_await swallowAndReload(container_, std::move(call));
}

QCoro::Task<void> NotificationActions::deleteNotification(UuidValue id) {
    auto call = [id](tessarine_client::Client& c) { return c.notifications.deleteNotification(id); };
    co_await swallowAndReload(container_, std::move(call));
}

QCoro::Task<void> NotificationActions::deleteAll() {
    const auto author = currentAuthorCopy();
    if (!author) co_return;
    auto call = [id = author->id](tessarine_client::Client& c) { return c.notifications.deleteAllNotifications(id); };
    co_await swallowAndReload(container_, std::move(call));
}

QCoro::Task<void> NotificationActions::createFromEvent(AppEventPtr event) {
    // Everything of this short-lived object is read before the first wait.
    ProviderContainer& container = container_;
    if (!event) co_return;
    const auto author = currentAuthorCopy();
    if (!author) co_return;
    const auto notification = notificationFromEvent(*event, *author);
    if (!notification) co_return;
    const std::weak_ptr<int> alive = container.read(notificationHookTokenProvider);
    try {
        auto client = container.read(clientProvider);
        (void)co_await client->notifications.createNotification(*notification);
    } catch (...) {
    }
    if (!alive.expired()) container.invalidate(notificationsProvider);
}

void setupNotifications(ProviderContainer& container) {
    ProviderContainer* scope = &container;
    const std::weak_ptr<int> token = container.read(notificationHookTokenProvider);
    setNotificationHook([scope, token](const AppEventPtr& event) {
        if (token.expired()) return;  // the container that installed it is gone
        launch(kActionsOwner, NotificationActions(*scope).createFromEvent(event));
    });
}

// ---- the stream ---------------------------------------------------------------------------------

NotificationStreamNotifier::NotificationStreamNotifier() = default;
NotificationStreamNotifier::~NotificationStreamNotifier() = default;

std::monostate NotificationStreamNotifier::build() {
    alive_ = std::make_shared<int>(0);
    clock_ = ref().read(liveUpdateClockProvider);
    keeper_.reset();
    authorId_.reset();
    const std::weak_ptr<int> alive = alive_;
    ref().onDispose([this, alive] {
        if (alive.expired()) return;
        alive_.reset();
        if (keeper_) keeper_->stop();
    });
    ref().listen(
        authorProfileProvider,
        [this, alive](const AsyncValue<AuthorProfile>*, const AsyncValue<AuthorProfile>& next) {
            if (alive.expired()) return;
            if (next.isLoading()) return;  // a reload keeps the stream as it is
            const AuthorProfile* profile = next.hasError() ? nullptr : next.valueOrNull();
            if (!profile) {
                // Signed out (or no profile at all): nothing more is pushed to this client.
                close();
                return;
            }
            if (!authorId_ || *authorId_ != profile->id) connectFor(profile->id);
        },
        true);
    return {};
}

void NotificationStreamNotifier::connectFor(const UuidValue& authorId) {
    authorId_ = authorId;
    // A stopped keeper stays stopped: a closed stream starts again with a new one.
    if (!keeper_) keeper_ = std::make_unique<LiveStreamKeeper>(kStreamOwner, clock_);
    keeper_->resetAttempts();
    const NotificationUpdatesConnect connect = ref().read(notificationUpdatesConnectProvider);
    ProviderContainer* container = &ref().container();
    const std::weak_ptr<int> alive = alive_;
    keeper_->open([alive, connect, container, authorId](tessarine_client::OutgoingStream<std::string> sink,
                                                        LiveStreamKeeper::Events events) {
        return LiveStreamKeeper::listen<AppNotification>(
            connect(std::move(sink), authorId), std::move(events), [alive, container, authorId](AppNotification n) {
                if (alive.expired() || n.authorId != authorId) return;
                runGuarded(kStreamOwner, [&] { container->read(notificationsProvider.notifier()).addPushed(n); });
            });
    });
}

void NotificationStreamNotifier::close() {
    authorId_.reset();
    if (keeper_) keeper_->stop();
    keeper_.reset();
}

const NotifierProvider<NotificationStreamNotifier> notificationStreamProvider{"notificationStreamProvider"};

// ---- time text ----------------------------------------------------------------------------------

QString formatNotificationTime(const DateTime& createdAt, std::int64_t nowMicros) {
    // A time ahead of this clock (a server clock ahead of ours) counts as now.
    const std::int64_t seconds = std::max<std::int64_t>(0, (nowMicros - createdAt.microsecondsSinceEpoch()) / 1'000'000);
    if (seconds < 60) return QStringLiteral("Just now");
    if (seconds < 3600) return QStringLiteral("%1m ago").arg(seconds / 60);
    if (seconds < 86400) return QStringLiteral("%1h ago").arg(seconds / 3600);
    if (seconds < 7 * 86400) return QStringLiteral("%1d ago").arg(seconds / 86400);
    const QDate date = createdAt.toQDateTime().date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

}  // namespace tessarine_studio
