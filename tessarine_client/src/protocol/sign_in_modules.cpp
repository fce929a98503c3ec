/*
 * Converts the sign-in records between JSON and C++ types and plugs them into the Protocol
 * registry. One SignInModule class serves three module names, and the name held by an instance
 * decides which records and exceptions it accepts. Decoding goes by requested type or by class
 * name and ends in the fromJson functions, which read fields through the small helpers below;
 * toJson writes the same keys back, plus the class name. registerSignInModules has to run before
 * the registry can use any of this.
 */
#include "protocol/sign_in_modules.h"

#include "protocol/endpoint_call_exception.h"
#include "protocol/errors.h"
#include "protocol/protocol.h"
#include "protocol/value_codec.h"

#include <array>

namespace tessarine_client {

namespace {

// Accepted by the core module only. A class name that is not listed here ends in a FormatError
// when it is decoded, so a new refresh failure has to be added.
constexpr std::array<std::string_view, 4> kRefreshTokenExceptions = {
    "RefreshTokenNotFoundException", "RefreshTokenMalformedException", "RefreshTokenInvalidSecretException",
    "RefreshTokenExpiredException"};
// The counterpart for the identity provider module; these are decoded with their optional reason.
constexpr std::array<std::string_view, 3> kEmailExceptions = {
    "EmailAccountLoginException", "EmailAccountRequestException", "EmailAccountPasswordResetException"};

// A missing key and an explicit null look the same to callers. The result refers into `object` or
// to the shared static null, so it must not outlive `object`.
const Json& field(const Json& object, const char* key) {
    static const Json null;
    auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// Runs before any field() call: a lookup in a non-object finds nothing, so a wrong value would
// otherwise pass for a record with all its fields missing.
void requireObject(const Json& v, std::string_view className) {
    if (!v.is_object()) throwTypeError("Map (a " + std::string(className) + ")", v);
}

// Null or absent gives an empty list, while any other value that is not an array throws.
std::vector<std::string> readStrings(const Json& v) {
    if (v.is_null()) return {};
    if (!v.is_array()) throwTypeError("List", v);
    std::vector<std::string> out;
    for (const Json& e : v) out.push_back(readString(e));
    return out;
}

std::optional<std::string> readOptionalString(const Json& v) {
    if (v.is_null()) return std::nullopt;
    return readString(v);
}

std::optional<DateTime> readOptionalDateTime(const Json& v) {
    if (v.is_null()) return std::nullopt;
    return readDateTime(v);
}

Json withClassName(std::string_view module, std::string_view className) {
    Json out(Json::value_t::object);
    out["__className__"] = std::string(module) + "." + std::string(className);
    return out;
}

// A module's records by requested type, and its class names. Each module knows only its own.
class SignInModule : public ProtocolModule {
public:
    explicit SignInModule(std::string name) : name_(std::move(name)) {}
    std::string_view name() const override { return name_; }

    std::any deserialize(const Json& value, const RequestedType& type) const override {
        const bool core = name_ == kCoreModule;
        // The C++ type decides when the request carries one; the name is compared only without it.
        const bool success = type.moduleType ? *type.moduleType == typeid(SignInSuccess) : type.name == "SignInSuccess";
        const bool user = type.moduleType ? *type.moduleType == typeid(SignInUser) : type.name == "SignInUser";
        // Comes before the null check, so an unsupported type throws even for a null value.
        // Instances other than core always end here.
        if (!core || (!success && !user))
            throw TypeNotFoundError("No deserialization found for type " + type.toString());
        // An empty any stands for null. A null for a type that is not nullable goes on to
        // fromJson, where requireObject throws.
        if (value.is_null() && type.nullable) return {};
        if (success) return SignInSuccess::fromJson(value);
        return SignInUser::fromJson(value);
    }

    std::optional<std::string> getClassNameForObject(const std::any& value) const override {
        if (!value.has_value()) return std::nullopt;
        if (name_ == kCoreModule) {
            if (value.type() == typeid(SignInSuccess)) return std::string(SignInSuccess::kClassName);
            if (value.type() == typeid(SignInUser)) return std::string(SignInUser::kClassName);
        }
        // The pointer form of any_cast gives null on a mismatch instead of throwing, and it
        // matches the exact type only. The module comparison keeps one module from claiming an
        // exception that carries another's name.
        if (const auto* e = std::any_cast<RefreshTokenException>(&value); e && e->module() == name_)
            return e->className();
        if (const auto* e = std::any_cast<EmailSignInException>(&value); e && e->module() == name_)
            return e->className();
        return std::nullopt;
    }

    // Compares class names without their module prefix, so "SignInSuccess" matches and
    // "authCore.SignInSuccess" does not. The legacy module has no branch here and always throws.
    std::any deserializeByClassName(Json& wrapped) const override {
        const std::string className = wrapped.value("className", std::string());
        const Json& data = field(wrapped, "data");
        if (name_ == kCoreModule) {
            if (className == SignInSuccess::kClassName) return SignInSuccess::fromJson(data);
            if (className == SignInUser::kClassName) return SignInUser::fromJson(data);
            for (std::string_view n : kRefreshTokenExceptions) {
                if (className == n) return RefreshTokenException(name_, className);
            }
        }
        if (name_ == kIdentityProviderModule) {
            for (std::string_view n : kEmailExceptions) {
                if (className == n) {
                    std::optional<std::string> reason;
                    // Data that is not an object leaves the reason unset, so the exception itself
                    // still gets through.
                    if (data.is_object()) reason = readOptionalString(field(data, "reason"));
                    return EmailSignInException(name_, className, reason);
                }
            }
        }
        throw FormatError("No deserialization found for type named " + name_ + "." + className);
    }

private:
    // Compared with the module name constants to choose the active branches.
    std::string name_;
};

}  // namespace

SignInSuccess SignInSuccess::fromJson(const Json& json) {
    requireObject(json, "SignInSuccess");
    SignInSuccess s;
    s.authUserId = readUuid(field(json, "authUserId"));
    // Null or absent keeps the member's default, "jwt".
    if (const Json& v = field(json, "authStrategy"); !v.is_null()) s.authStrategy = readString(v);
    s.token = readString(field(json, "token"));
    s.tokenExpiresAt = readOptionalDateTime(field(json, "tokenExpiresAt"));
    s.refreshToken = readOptionalString(field(json, "refreshToken"));
    s.scopeNames = readStrings(field(json, "scopeNames"));
    return s;
}

Json SignInSuccess::toJson() const {
    Json out = withClassName(kCoreModule, kClassName);
    out["authUserId"] = writeUuid(authUserId);
    out["authStrategy"] = authStrategy;
    out["token"] = token;
    // An unset optional is written as an explicit null, so the key is always present; fromJson
    // reads it back as unset.
    out["tokenExpiresAt"] = tokenExpiresAt ? writeDateTime(*tokenExpiresAt) : Json();
    out["refreshToken"] = refreshToken ? Json(*refreshToken) : Json();
    out["scopeNames"] = scopeNames;
    return out;
}

SignInUser SignInUser::fromJson(const Json& json) {
    requireObject(json, "SignInUser");
    SignInUser u;
    u.id = readUuid(field(json, "id"));
    if (const Json& v = field(json, "userIdentifier"); !v.is_null()) u.userIdentifier = readString(v);
    u.scopeNames = readStrings(field(json, "scopeNames"));
    // An account without this field counts as not blocked.
    if (const Json& v = field(json, "blocked"); !v.is_null()) u.blocked = readBool(v);
    u.createdAt = readOptionalDateTime(field(json, "createdAt"));
    return u;
}

Json SignInUser::toJson() const {
    Json out = withClassName(kCoreModule, kClassName);
    out["id"] = writeUuid(id);
    out["userIdentifier"] = userIdentifier;
    out["scopeNames"] = scopeNames;
    out["blocked"] = blocked;
    out["createdAt"] = createdAt ? writeDateTime(*createdAt) : Json();
    return out;
}

// Also the text behind what(). With class name "EmailAccountLoginException" and reason "expired"
// it gives "EmailAccountLoginException(reason: expired)"; without a reason, the class name alone.
std::string SignInModuleException::toString() const {
    if (!reason_) return className_;
    return className_ + "(reason: " + *reason_ + ")";
}

// Unlike the optional fields of the records above, an unset reason is left out rather than written
// as null.
Json SignInModuleException::toJson() const {
    Json out = withClassName(module_, className_);
    if (reason_) out["reason"] = *reason_;
    return out;
}

void registerSignInModules() {
    Protocol& protocol = Protocol::instance();
    for (const auto& m : protocol.modules()) {
        // The core module stands for all three, which are added together; finding it means there
        // is nothing left to do.
        if (m->name() == kCoreModule) return;
    }
    // Works on a copy, so the registry gets the existing modules and the three new ones in a
    // single setModules call.
    auto modules = protocol.modules();
    modules.push_back(std::make_shared<SignInModule>(kIdentityProviderModule));
    modules.push_back(std::make_shared<SignInModule>(kLegacyModule));
    modules.push_back(std::make_shared<SignInModule>(kCoreModule));
    protocol.setModules(std::move(modules));
    registerServerException<RefreshTokenException>();
    registerServerException<EmailSignInException>();
}

}  // namespace tessarine_client
