#pragma once

// Where the signed-in session is kept between runs. The studio keeps it in the system keychain;
// tests use the in-memory store. Never a clear-text file.

#include <qcoro/qcorofwd.h>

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

// The system keychain (Secret Service). A keychain that cannot be reached reads as no session and
// writes nothing: the session then lives in memory only, for this run.
class KeychainSessionStore : public SessionStore {
public:
    explicit KeychainSessionStore(std::string service = "Tessarine Studio", std::string key = "session");
    QCoro::Task<std::optional<std::string>> read() override;
    QCoro::Task<void> write(std::string value) override;
    QCoro::Task<void> remove() override;

private:
    std::string service_;
    std::string key_;
};

}  // namespace tessarine_client
