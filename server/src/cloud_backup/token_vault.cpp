/*
 * Keeps each connection's tokens in a mutex-guarded map and, in the keychain variant, passes
 * changes on to the system keychain. Lookups are answered from the map alone, so after a restart
 * tokens appear only once preload's read jobs have finished. Keychain writes and deletions
 * complete some time after the call that asked for them.
 */
#include "cloud_backup/token_vault.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <qt6keychain/keychain.h>

#include <map>
#include <mutex>

namespace tessarine_server::cloud {

namespace {

const QString kService = QStringLiteral("tessarine-server cloud storage");

class MemoryTokenVault : public TokenVault {
public:
    void put(const std::string& connectionId, const Tokens& tokens) override {
        std::lock_guard lock(mutex_);
        tokens_[connectionId] = tokens;
    }
    // Returns a copy made under the lock, so the caller can use it while another thread replaces
    // the entry.
    std::optional<Tokens> get(const std::string& connectionId) const override {
        std::lock_guard lock(mutex_);
        const auto it = tokens_.find(connectionId);
        return it == tokens_.end() ? std::nullopt : std::optional<Tokens>(it->second);
    }
    void remove(const std::string& connectionId) override {
        std::lock_guard lock(mutex_);
        tokens_.erase(connectionId);
    }

protected:
    // Also taken by the keychain variant when preload's answers arrive; mutable because get() is
    // const.
    mutable std::mutex mutex_;
    std::map<std::string, Tokens> tokens_;
};

// Runs on the application's thread: keychain jobs are objects of that thread.
template <typename F>
void onAppThread(F&& work) {
    // On the application's own thread the work runs at once; from another thread it is queued.
    // Without an application object nothing runs and only the map holds the tokens.
    if (auto* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, std::forward<F>(work));
}

class KeychainTokenVault final : public MemoryTokenVault {
public:
    void put(const std::string& connectionId, const Tokens& tokens) override {
        // Memory comes first, so a get() straight after put() sees the new tokens without waiting
        // for the keychain.
        MemoryTokenVault::put(connectionId, tokens);
        const QString key = QString::fromStdString(connectionId);
        const QString secret = QString::fromStdString(tessarine_client::dumpJson(tokens.toJson()));
        // Captured by value, because the queued work may run after put() has returned.
        onAppThread([key, secret] {
            auto* job = new QKeychain::WritePasswordJob(kService);
            job->setAutoDelete(true);
            job->setKey(key);
            job->setTextData(secret);
            job->start();
        });
    }
    void remove(const std::string& connectionId) override {
        MemoryTokenVault::remove(connectionId);
        const QString key = QString::fromStdString(connectionId);
        onAppThread([key] {
            auto* job = new QKeychain::DeletePasswordJob(kService);
            job->setAutoDelete(true);
            job->setKey(key);
            job->start();
        });
    }
    // Creates its jobs directly instead of through onAppThread, so it must be called on the
    // application's thread. It returns before the tokens are there.
    void preload(const std::vector<std::string>& connectionIds) override {
        for (const std::string& id : connectionIds) {
            auto* job = new QKeychain::ReadPasswordJob(kService);
            job->setAutoDelete(true);
            job->setKey(QString::fromStdString(id));
            QObject::connect(job, &QKeychain::Job::finished, job, [this, alive = alive_, id, job] {
                // The flag is tested before anything touches `this`, since a job may finish after
                // the vault is gone.
                if (!*alive || job->error() != QKeychain::NoError) return;
                try {
                    if (auto tokens = Tokens::fromJson(tessarine_client::parseJson(job->textData().toStdString()))) {
                        std::lock_guard lock(mutex_);
                        tokens_.emplace(id, *tokens);  // a sign-in meanwhile wins
                    }
                } catch (const std::exception&) {
                    // An unreadable entry counts as none: the account needs reconnecting.
                }
            });
            job->start();
        }
    }
    ~KeychainTokenVault() override { *alive_ = false; }

private:
    // Shared with pending read callbacks, so it outlives the vault and can still tell them that it
    // has been destroyed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::shared_ptr<TokenVault> makeMemoryTokenVault() { return std::make_shared<MemoryTokenVault>(); }
std::shared_ptr<TokenVault> makeKeychainTokenVault() { return std::make_shared<KeychainTokenVault>(); }

}  // namespace tessarine_server::cloud
