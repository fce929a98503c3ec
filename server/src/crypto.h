#pragma once

// Password hashing, random secrets and signed tokens, all from libsodium.

#include "protocol/json.h"

#include <QString>

#include <array>
#include <optional>
#include <string>

namespace tessarine_server {

using tessarine_client::Json;

// Starts libsodium; throws when it cannot. Safe to call more than once.
void initCrypto();

// Argon2id in libsodium's self-describing text form. `light` uses the smallest cost, for tests
// only; checking reads the cost from the hash either way.
std::string hashPassword(const std::string& password, bool light = false);
bool verifyPassword(const std::string& hash, const std::string& password);

// `bytes` random bytes as unpadded base64url text.
std::string randomToken(std::size_t bytes);
// A code of `length` random decimal digits.
std::string randomDigits(int length);
// A one-way digest (hex) for storing codes and tokens that only need to be recognised again.
std::string digestOf(const std::string& text);

// Signs and checks tokens of the form base64url(claims JSON) "." base64url(HMAC).
class TokenSigner {
public:
    static constexpr std::size_t kKeySize = 32;

    // Reads the key from `path`, or makes one and stores it there readable by the owner only.
    // A key file of the wrong size is left alone and refused.
    static TokenSigner loadOrCreate(const QString& path);
    explicit TokenSigner(const std::array<unsigned char, kKeySize>& key) : key_(key) {}

    std::string sign(const Json& claims) const;
    // A digest (hex) keyed with the server's secret: short codes cannot be tried offline from a
    // copy of the database.
    std::string keyedDigest(const std::string& text) const;
    // A secret kept at rest (a model server's key): encrypted and authenticated with a key
    // derived from the server's secret, as base64url text; `open` gives none for text that was
    // not sealed by this server.
    std::string seal(const std::string& plain) const;
    std::optional<std::string> open(const std::string& sealed) const;

    enum class Check { Valid, Malformed, BadSignature };
    // On Valid, `claims` holds the token's claims object.
    Check verify(const std::string& token, Json& claims) const;

private:
    std::array<unsigned char, kKeySize> key_;
};

}  // namespace tessarine_server
