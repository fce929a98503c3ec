#pragma once

// The accounts, pending e-mail requests and sign-in sessions, in their own SQLite file.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace tessarine_server {

struct Account {
    std::string id;
    std::string email;
    std::string passwordHash;
    std::string authorId;
};

// A registration or password reset waiting for its code, then for its finishing token.
struct EmailRequest {
    std::string id;
    std::string kind;  // "registration" or "reset"
    std::string email;
    std::string codeDigest;
    int failedAttempts = 0;
    std::int64_t expiresAt = 0;  // seconds since the epoch
    std::string tokenDigest;     // set once the code was accepted
};

struct SignInRecord {
    std::string id;
    std::string accountId;
    std::string refreshDigest;
};

class AccountStore {
public:
    explicit AccountStore(const QString& path);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // Returns false when the e-mail is taken.
    bool createAccount(const Account& account);
    void deleteAccount(const std::string& id);
    std::optional<Account> accountByEmail(const std::string& email);
    std::optional<Account> account(const std::string& id);
    void setAuthorId(const std::string& accountId, const std::string& authorId);
    void setPasswordHash(const std::string& accountId, const std::string& hash);

    void createRequest(const EmailRequest& request);
    std::optional<EmailRequest> request(const std::string& id);
    std::optional<EmailRequest> requestByToken(const std::string& kind, const std::string& tokenDigest);
    void countFailedAttempt(const std::string& id);
    void acceptCode(const std::string& id, const std::string& tokenDigest, std::int64_t expiresAt);
    void deleteRequest(const std::string& id);

    void createSession(const SignInRecord& session);
    std::optional<SignInRecord> session(const std::string& id);
    void setRefreshDigest(const std::string& sessionId, const std::string& digest);
    void deleteSession(const std::string& id);
    // Ends every session of the account but `except` (none when empty).
    void deleteSessionsOf(const std::string& accountId, const std::string& except = {});

private:
    QString connection_;
};

}  // namespace tessarine_server
