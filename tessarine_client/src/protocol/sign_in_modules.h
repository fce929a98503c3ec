#pragma once

// The sign-in modules: e-mail sign-in (authIdp), the older sign-in (authLegacy) and sessions and
// tokens (authCore). Each brings its own records and exceptions, which travel with the module's
// name before their class name ("authCore.SignInSuccess"). The names are written down in
// schema/endpoints/sign_in_modules.json; the local server speaks the same.

#include "protocol/date_time.h"
#include "protocol/json.h"
#include "protocol/server_exception.h"
#include "protocol/uuid_value.h"

#include <optional>
#include <string>
#include <vector>

namespace tessarine_client {

inline constexpr const char* kIdentityProviderModule = "authIdp";
inline constexpr const char* kLegacyModule = "authLegacy";
inline constexpr const char* kCoreModule = "authCore";

// The answer of a successful sign-in or token refresh: the session that the studio stores.
struct SignInSuccess {
    static constexpr const char* kClassName = "SignInSuccess";
    UuidValue authUserId;
    // The key provider that serves this session ("jwt").
    std::string authStrategy = "jwt";
    std::string token;
    std::optional<DateTime> tokenExpiresAt;
    std::optional<std::string> refreshToken;
    std::vector<std::string> scopeNames;

    static SignInSuccess fromJson(const Json& json);
    Json toJson() const;
    friend bool operator==(const SignInSuccess&, const SignInSuccess&) = default;
};

// The signed-in account as the core module keeps it (an author profile's authUser).
struct SignInUser {
    static constexpr const char* kClassName = "SignInUser";
    UuidValue id;
    std::string userIdentifier;
    std::vector<std::string> scopeNames;
    bool blocked = false;
    std::optional<DateTime> createdAt;

    static SignInUser fromJson(const Json& json);
    Json toJson() const;
};

// A sign-in module's exception: a class name and, for some, a reason.
class SignInModuleException : public ServerException {
public:
    SignInModuleException(std::string module, std::string className, std::optional<std::string> reason = {})
        : module_(std::move(module)), className_(std::move(className)), reason_(std::move(reason)) {}
    const std::string& module() const { return module_; }
    const std::string& className() const { return className_; }
    const std::optional<std::string>& reason() const { return reason_; }
    std::string toString() const override;
    Json toJson() const override;

private:
    std::string module_;
    std::string className_;
    std::optional<std::string> reason_;
};

// The refresh token was refused: not found, malformed, of the wrong secret or expired. The
// session ends when it sees one of these.
class RefreshTokenException : public SignInModuleException {
public:
    using SignInModuleException::SignInModuleException;
};

// E-mail sign-in, registration and password reset refusals; `reason` tells which.
class EmailSignInException : public SignInModuleException {
public:
    using SignInModuleException::SignInModuleException;
};

// Registers the three modules with the registry (once; later calls do nothing).
void registerSignInModules();

}  // namespace tessarine_client
