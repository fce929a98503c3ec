#pragma once

// Where the signed-in session is kept between runs. The studio keeps it in the system keychain;
// where no keychain answers, in a file that only the author can read. Tests use the in-memory store.

#include <qcoro/qcorofwd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessarine_client {

class SessionStore {
public:
    virtual ~SessionStore() = default;
    // The stored session text, or none.
    virtual QCoro::Task<std::optional<std::string>> read() = 0;
    virtual QCoro::Task<void> write(std::string value) = 0;
    virtual QCoro::Task<void> remove() = 0;
};

class InMemorySessionStore : public SessionStore {
public:
    QCoro::Task<std::optional<std::string>> read() override;
    QCoro::Task<void> write(std::string value) override;
    QCoro::Task<void> remove() override;

    const std::optional<std::string>& value() const { return value_; }
    void setValue(std::optional<std::string> value) { value_ = std::move(value); }

private:
    std::optional<std::string> value_;
};

// A file readable and writable by its owner only (0600). It is replaced atomically and never
// exists, even for a moment, with wider permissions; a file found with wider ones is tightened
// before it is read. A missing or unreadable file reads as no session.
class OwnerOnlyFileSessionStore : public SessionStore {
public:
    explicit OwnerOnlyFileSessionStore(std::string path);
    QCoro::Task<std::optional<std::string>> read() override;
    // Throws std::runtime_error when the file cannot be written.
    QCoro::Task<void> write(std::string value) override;
    QCoro::Task<void> remove() override;

    const std::string& path() const { return path_; }
    std::optional<std::string> readNow() const;
    void writeNow(const std::string& value) const;
    void removeNow() const;

private:
    std::string path_;
};

// The system keychain (Secret Service). Where no keychain answers (no service on the session bus,
// no backend, or no reply within 3 seconds), the session goes to `fallback` when one is given, else it lives in memory only for
// this run. `onFallback` runs once, when the fallback file is created (not on each refresh, nor in
// later runs that find it). A keychain that
// answers takes the session over and the fallback file is removed.
class KeychainSessionStore : public SessionStore {
public:
    explicit KeychainSessionStore(std::string service = "Tessarine Studio", std::string key = "session",
                                  std::shared_ptr<OwnerOnlyFileSessionStore> fallback = {},
                                  std::function<void(const std::string& path)> onFallback = {});
    QCoro::Task<std::optional<std::string>> read() override;
    QCoro::Task<void> write(std::string value) override;
    QCoro::Task<void> remove() override;

private:
    std::string service_;
    std::string key_;
    std::shared_ptr<OwnerOnlyFileSessionStore> fallback_;
    std::function<void(const std::string&)> onFallback_;
};

}  // namespace tessarine_client
