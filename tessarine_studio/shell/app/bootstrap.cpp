#include "shell/app/bootstrap.h"

#include "core/session/app_session.h"
#include "core/providers/connectivity_provider.h"
#include "ui/components/book_cover_image.h"
#include "ui/utils/image_url.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/session_store.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

#include <coroutine>
#include <exception>
#include <utility>

namespace tessarine_studio {

namespace {

using tessarine_client::AuthSessionManager;
using tessarine_client::Client;
using tessarine_client::SessionStore;

// The first of several outcomes: the session restore finishing, or one of its deadlines passing.
// The restore runs on by itself after a deadline won; it holds what it needs.
struct Race {
    bool done = false;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    void finish(std::exception_ptr outcome) {
        if (done) return;
        done = true;
        error = std::move(outcome);
        if (waiter) std::exchange(waiter, {}).resume();
    }
};

// Holds no ownership: the awaiting coroutine keeps the race alive in its own frame. (GCC 12 may
// destroy a temporary awaiter of a co_await twice, which released a shared race once too often.)
struct RaceAwaiter {
    Race* race;
    bool await_ready() const noexcept { return race->done; }
    void await_suspend(std::coroutine_handle<> h) { race->waiter = h; }
    void await_resume() const {
        if (race->error) std::rethrow_exception(race->error);
    }
};

QCoro::Task<void> restore(std::shared_ptr<Race> race, std::shared_ptr<AuthSessionManager> manager,
                          std::shared_ptr<Client> client) {
    std::exception_ptr error;
    try {
        co_await manager->initialize();
    } catch (...) {
        error = std::current_exception();
    }
    race->finish(error);
    (void)client;  // kept alive until the restore has ended
}

QCoro::Task<void> deadline(std::shared_ptr<Race> race,
                           std::function<QCoro::Task<void>(std::chrono::milliseconds)> delay,
                           std::chrono::milliseconds after, std::string message) {
    try {
        co_await delay(after);
    } catch (...) {
        // A clock that fails sets no deadline.
        co_return;
    }
    race->finish(std::make_exception_ptr(BootstrapTimeoutError(message)));
}

// Started from plain functions, never from inside another coroutine's body: GCC 12 released the
// arguments of a coroutine called within a coroutine's full-expression once too often.
void startDeadline(std::shared_ptr<Race> race, std::function<QCoro::Task<void>(std::chrono::milliseconds)> delay,
                   std::chrono::milliseconds after, std::string message) {
    QCoro::Task<void> task = deadline(std::move(race), std::move(delay), after, std::move(message));
    (void)task;  // runs on by itself
}

void startRestore(std::shared_ptr<Race> race, std::shared_ptr<AuthSessionManager> manager,
                  std::shared_ptr<Client> client) {
    QCoro::Task<void> task = restore(std::move(race), std::move(manager), std::move(client));
    (void)task;  // runs on by itself
}

std::string secondsText(std::chrono::milliseconds d) {
    const auto ms = d.count();
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
    return std::to_string(ms) + " milliseconds";
}

// Tells the bootstrap when a stored session has been read, which starts its validation.
class ObservedSessionStore : public SessionStore {
public:
    ObservedSessionStore(std::shared_ptr<SessionStore> inner, std::function<void()> onStoredSession)
        : inner_(std::move(inner)), onStoredSession_(std::move(onStoredSession)) {}

    QCoro::Task<std::optional<std::string>> read() override {
        auto inner = inner_;
        std::optional<std::string> value = co_await inner->read();
        if (value && onStoredSession_) std::exchange(onStoredSession_, {})();
        co_return value;
    }
    QCoro::Task<void> write(std::string value) override { return inner_->write(std::move(value)); }
    QCoro::Task<void> remove() override { return inner_->remove(); }

private:
    std::shared_ptr<SessionStore> inner_;
    std::function<void()> onStoredSession_;
};

QCoro::Task<void> realDelay(std::chrono::milliseconds d) { co_await QCoro::sleepFor(d); }

}  // namespace

QString sessionFallbackPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/session");
}

std::shared_ptr<tessarine_client::SessionStore> keychainSessionStoreWithFileFallback() {
    const QString path = sessionFallbackPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return std::make_shared<tessarine_client::KeychainSessionStore>(
        "Tessarine Studio", "session", std::make_shared<tessarine_client::OwnerOnlyFileSessionStore>(path.toStdString()),
        [](const std::string& file) {
            std::fprintf(stderr,
                         "tessarine-studio: no keychain answered; your sign-in is kept in %s, readable only by you\n",
                         file.c_str());
        });
}

Bootstrapper::Bootstrapper(QString apiUrl, BootstrapOptions options)
    : apiUrl_(std::move(apiUrl)), options_(std::move(options)) {
    if (!options_.sessionStore) options_.sessionStore = keychainSessionStoreWithFileFallback;
    if (!options_.connectivityMonitor)
        options_.connectivityMonitor = [] { return std::shared_ptr<QObject>(makeSystemConnectivitySource()); };
    if (!options_.delay) options_.delay = realDelay;
}

Bootstrapper::~Bootstrapper() = default;

void Bootstrapper::addStartHook(std::function<void()> hook) { startHooks_.push_back(std::move(hook)); }

QCoro::Task<BootstrapResult> Bootstrapper::run() {
    const int attempt = ++attempts_;
    auto race = std::make_shared<Race>();
    const auto delay = options_.delay;
    const auto validationTimeout = options_.validationTimeout;

    // The key provider reaches the manager only when it needs it, after it has been made.
    auto managerSlot = std::make_shared<std::weak_ptr<AuthSessionManager>>();
    auto jwt = std::make_shared<tessarine_client::JwtAuthKeyProvider>(
        tessarine_client::JwtAuthKeyProvider::managerIn(managerSlot));
    auto store = std::make_shared<ObservedSessionStore>(options_.sessionStore(), [race, delay, validationTimeout] {
        startDeadline(race, delay, validationTimeout,
                      "Validating the stored session took longer than " + secondsText(validationTimeout) + ".");
    });
    auto manager = std::make_shared<AuthSessionManager>(
        std::map<std::string, std::shared_ptr<tessarine_client::AuthKeyProvider>>{{"jwt", jwt}}, store);
    *managerSlot = manager;

    auto client = std::make_shared<Client>(apiUrl_.toStdString());
    client->setConnectivityMonitor(options_.connectivityMonitor());
    manager->bindTo(*client);

    startDeadline(race, delay, options_.restoreTimeout,
                  "Restoring the session took longer than " + secondsText(options_.restoreTimeout) + ".");
    startRestore(race, manager, client);
    RaceAwaiter untilDecided{race.get()};
    co_await untilDecided;

    auto context = std::make_shared<AppContext>();
    // An attempt overtaken by a later one (a Retry while it restored) publishes nothing: the
    // later one's client is the run's.
    if (attempt != attempts_) co_return BootstrapResult{client, manager, context};
    setAppClient(client);
    // Uploaded pictures are stored by this server under names relative to its own address.
    setImageServerBase(apiUrl_);
    BookCoverImage::setUrlResolver(&BookCoverImage::imageServerUrl);
    setAppContext(context);
    if (!started_) {
        started_ = true;
        for (const auto& hook : startHooks_) hook();
    }
    co_return BootstrapResult{client, manager, context};
}

}  // namespace tessarine_studio
