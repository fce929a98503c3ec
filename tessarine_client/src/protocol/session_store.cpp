#include "protocol/session_store.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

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

KeychainSessionStore::KeychainSessionStore(std::string service, std::string key)
    : service_(std::move(service)), key_(std::move(key)) {}

namespace {

// Runs a keychain job to its end; the job deletes itself afterwards.
QCoro::Task<bool> runJob(QKeychain::Job* job) {
    job->setAutoDelete(true);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error() == QKeychain::NoError;
}

}  // namespace

QCoro::Task<std::optional<std::string>> KeychainSessionStore::read() {
    auto* job = new QKeychain::ReadPasswordJob(QString::fromStdString(service_));
    job->setKey(QString::fromStdString(key_));
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    std::optional<std::string> out;
    if (job->error() == QKeychain::NoError) out = job->textData().toStdString();
    job->deleteLater();
    co_return out;
}

QCoro::Task<void> KeychainSessionStore::write(std::string value) {
    auto* job = new QKeychain::WritePasswordJob(QString::fromStdString(service_));
    job->setKey(QString::fromStdString(key_));
    job->setTextData(QString::fromStdString(value));
    co_await runJob(job);
}

QCoro::Task<void> KeychainSessionStore::remove() {
    auto* job = new QKeychain::DeletePasswordJob(QString::fromStdString(service_));
    job->setKey(QString::fromStdString(key_));
    co_await runJob(job);
}

}  // namespace tessarine_client
