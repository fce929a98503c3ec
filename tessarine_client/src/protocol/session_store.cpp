#include "protocol/session_store.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarine_client {

QCoro::Task<std::optional<std::string>> InMemorySessionStore::read() { co_return value_; }

QCoro::Task<void> InMemorySessionStore::write(std::string value) {
    value_ = std::move(value);
    co_return;
}

QCoro::Task<void> InMemorySessionStore::remove() {
    value_.reset();
    co_return;
}

OwnerOnlyFileSessionStore::OwnerOnlyFileSessionStore(std::string path) : path_(std::move(path)) {}

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

[[noreturn]] void failWrite(const std::string& path, const char* step) {
    throw std::runtime_error("cannot keep the sign-in in " + path + " (" + step + ": " + std::strerror(errno) + ")");
}

}  // namespace

std::optional<std::string> OwnerOnlyFileSessionStore::readNow() const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> out;
    // Only the author's own regular file counts; one that others could read is closed to them first.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ((info.st_mode & 077) == 0 || ::fchmod(fd, kOwnerOnly) == 0)) {
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        if (n == 0 && !text.empty()) out = std::move(text);
    }
    ::close(fd);
    return out;
}

void OwnerOnlyFileSessionStore::writeNow(const std::string& value) const {
    // Created owner-only from the first byte (O_EXCL, mode 0600 whatever the umask lets through is
    // only ever narrower), filled, synced, then renamed over the old file.
    const std::string temp = path_ + ".tmp";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly);
    if (fd < 0) failWrite(path_, "create");
    const char* data = value.data();
    size_t left = value.size();
    bool ok = ::fchmod(fd, kOwnerOnly) == 0;
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
            data += n;
            left -= static_cast<size_t>(n);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), path_.c_str()) != 0) {
        if (!ok) errno = savedErrno;
        const int why = errno;
        ::unlink(temp.c_str());
        errno = why;
        failWrite(path_, ok ? "rename" : "write");
    }
}

void OwnerOnlyFileSessionStore::removeNow() const { ::unlink(path_.c_str()); }

QCoro::Task<std::optional<std::string>> OwnerOnlyFileSessionStore::read() { co_return readNow(); }

QCoro::Task<void> OwnerOnlyFileSessionStore::write(std::string value) {
    writeNow(value);
    co_return;
}

QCoro::Task<void> OwnerOnlyFileSessionStore::remove() {
    removeNow();
    co_return;
}

KeychainSessionStore::KeychainSessionStore(std::string service, std::string key,
                                           std::shared_ptr<OwnerOnlyFileSessionStore> fallback,
                                           std::function<void(const std::string&)> onFallback)
    : service_(std::move(service)),
      key_(std::move(key)),
      fallback_(std::move(fallback)),
      onFallback_(std::move(onFallback)) {}

namespace {

// No keychain took part: none on the bus, or no backend at all. A refusal or a missing entry is
// an answer.
bool noKeychainAnswered(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

// A keychain that has not answered by then is taken for none: a session bus that accepts the
// call but never replies must not hold up start-up or a sign-in.
constexpr std::chrono::seconds kKeychainAnswer{3};

struct JobOutcome {
    QKeychain::Error error = QKeychain::OtherError;  // also: no answer in time
    QString text;                                    // what a read job found
};

// Runs a keychain job until it ends or the wait is over. The outcome is taken as the job ends,
// which may happen inside start(); the job deletes itself then, also after a late answer.
QCoro::Task<JobOutcome> runJob(QKeychain::Job* job) {
    job->setAutoDelete(false);
    auto outcome = std::make_shared<JobOutcome>();
    auto wait = std::make_unique<QTimer>();
    wait->setSingleShot(true);
    QPointer<QTimer> waiting(wait.get());
    QObject::connect(job, &QKeychain::Job::finished, job, [job, outcome, waiting] {
        outcome->error = job->error();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job)) outcome->text = read->textData();
        job->deleteLater();
        if (waiting) waiting->start(0);
    });
    wait->start(kKeychainAnswer);
    job->start();
    co_await qCoro(wait.get()).waitForTimeout();
    co_return *outcome;
}

}  // namespace

QCoro::Task<std::optional<std::string>> KeychainSessionStore::read() {
    auto* job = new QKeychain::ReadPasswordJob(QString::fromStdString(service_));
    job->setKey(QString::fromStdString(key_));
    const JobOutcome outcome = co_await runJob(job);
    std::optional<std::string> out;
    const QKeychain::Error error = outcome.error;
    if (error == QKeychain::NoError) out = outcome.text.toStdString();
    // A session kept in the file while no keychain answered is still the author's.
    if (!out && fallback_ && (error == QKeychain::EntryNotFound || noKeychainAnswered(error)))
        out = fallback_->readNow();
    co_return out;
}

QCoro::Task<void> KeychainSessionStore::write(std::string value) {
    auto* job = new QKeychain::WritePasswordJob(QString::fromStdString(service_));
    job->setKey(QString::fromStdString(key_));
    job->setTextData(QString::fromStdString(value));
    const auto fallback = fallback_;
    const QKeychain::Error error = (co_await runJob(job)).error;
    if (!fallback) co_return;
    if (error == QKeychain::NoError) {
        fallback->removeNow();
    } else if (noKeychainAnswered(error)) {
        const bool first = ::access(fallback->path().c_str(), F_OK) != 0;
        try {
            fallback->writeNow(value);
        } catch (const std::exception& e) {
            // The session then lives in memory for this run, as without a fallback.
            std::fprintf(stderr, "SessionStore: %s\n", e.what());
            co_return;
        }
        if (first && onFallback_) std::exchange(onFallback_, {})(fallback->path());
    }
}

QCoro::Task<void> KeychainSessionStore::remove() {
    auto* job = new QKeychain::DeletePasswordJob(QString::fromStdString(service_));
    job->setKey(QString::fromStdString(key_));
    const auto fallback = fallback_;
    co_await runJob(job);
    if (fallback) fallback->removeNow();
}

}  // namespace tessarine_client
