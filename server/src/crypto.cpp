/*
 * Wraps libsodium for password hashes, random codes, digests, signed tokens and sealed values. A
 * TokenSigner holds one secret read from a file: signing and keyed digests use it directly, while
 * seal and open use a key derived from it. Replacing that file therefore voids earlier tokens,
 * keyed digests and sealed values, but not password hashes, which carry all they need. initCrypto
 * must succeed before anything else here is used.
 */
#include "crypto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cstdio>
#include <stdexcept>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace tessarine_server {

namespace {

std::string toBase64Url(const unsigned char* data, std::size_t size) {
    // The encoded length counts a terminating NUL, which the resize below removes: 32 bytes need a
    // buffer of 44 and give 43 characters.
    std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

// Decoded data is never longer than its text, so text.size() is room enough. Since no end pointer
// is passed, stray characters after the valid part are an error. On false, `out` holds nothing
// usable.
bool fromBase64Url(const std::string& text, std::string& out) {
    out.assign(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return false;
    out.resize(length);
    return true;
}

}  // namespace

void initCrypto() {
    // sodium_init returns 1 when it has already run, so calling this again does no harm.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be started");
}

// The result includes a fresh salt and the cost settings, so the same password hashes differently
// each time, and verifyPassword handles light and normal hashes alike.
std::string hashPassword(const std::string& password, bool light) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(),
                          light ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          light ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool verifyPassword(const std::string& hash, const std::string& password) {
    // An empty stored hash matches no password. A valid one, with its NUL, fits in STRBYTES, so
    // anything longer is refused before libsodium sees it.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// The argument counts random bytes, not characters: 32 bytes give a token of 43 characters.
std::string randomToken(std::size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return toBase64Url(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string randomDigits(int length) {
    std::string out;
    // randombytes_uniform gives each digit the same chance, which a plain remainder of a random
    // byte would not. Leading zeros stay, so the code must be handled as text.
    for (int i = 0; i < length; ++i) out += static_cast<char>('0' + randombytes_uniform(10));
    return out;
}

// Unkeyed and unsalted, so equal texts give equal digests and can be looked up by them. The result
// is 64 hex characters.
std::string digestOf(const std::string& text) {
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, 0);
    char hex[sizeof hash * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

TokenSigner TokenSigner::loadOrCreate(const QString& path) {
    std::array<unsigned char, kKeySize> key{};
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the token key " + path.toStdString());
        const QByteArray bytes = file.readAll();
        // A file of the wrong size throws instead of being overwritten, because a new key would
        // void everything signed or sealed with the old one.
        if (bytes.size() != static_cast<qsizetype>(kKeySize))
            throw std::runtime_error("the token key " + path.toStdString() +
                                     " has the wrong size; move it aside to make a new one");
        std::copy(bytes.begin(), bytes.end(), key.begin());
        return TokenSigner(key);
    }

    crypto_auth_keygen(key.data());
    // Created with owner-only permissions from the start, then moved into place whole.
    const std::string temp = (path + QStringLiteral(".new")).toStdString();
    // The mode given to open applies only when the file is created. A leftover ".new" file would
    // keep its old permissions, hence the fchmod as well.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create the token key " + path.toStdString());
    ::fchmod(fd, 0600);
    // A short write counts as a failure. The fsync comes before the rename so that the final name
    // does not point to contents that have yet to reach the disk.
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(temp.c_str(), path.toStdString().c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write the token key " + path.toStdString());
    }
    return TokenSigner(key);
}

// Like digestOf, but cannot be recomputed without the key file. The two give different results for
// the same text, so a stored digest must be compared using the function that made it.
std::string TokenSigner::keyedDigest(const std::string& text) const {
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(text.data()), text.size(), key_.data(),
                       key_.size());
    char hex[sizeof hash * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

namespace {

// The sealing key: derived from the token secret, so a token can never open a sealed value.
std::array<unsigned char, crypto_secretbox_KEYBYTES> sealingKey(const std::array<unsigned char, 32>& secret) {
    // Changing this text changes the derived key, and values sealed earlier would no longer open.
    // The size passed below leaves out the final NUL.
    static const char kContext[] = "tessarine sealed values";
    std::array<unsigned char, crypto_secretbox_KEYBYTES> key{};
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(kContext), sizeof kContext - 1,
                       secret.data(), secret.size());
    return key;
}

}  // namespace

std::string TokenSigner::seal(const std::string& plain) const {
    const auto key = sealingKey(key_);
    // The layout is nonce (24 bytes), MAC (16), then ciphertext as long as the plain text: 5 bytes
    // become 45, or 60 characters once encoded. The nonce is random, so sealing the same text
    // twice gives different results.
    std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(bytes, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(bytes + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), bytes, key.data());
    return toBase64Url(bytes, out.size());
}

std::optional<std::string> TokenSigner::open(const std::string& sealed) const {
    std::string bytes;
    // The length check must come before the subtraction below, which would wrap around for short
    // input. Exactly 40 bytes is valid and opens to an empty string, so callers must test the
    // optional, not the text.
    if (!fromBase64Url(sealed, bytes) || bytes.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    const auto key = sealingKey(key_);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string plain(bytes.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), in + crypto_secretbox_NONCEBYTES,
                                   bytes.size() - crypto_secretbox_NONCEBYTES, in, key.data()) != 0)
        return std::nullopt;
    return plain;
}

// The MAC covers the encoded text, not the JSON, so verify can check exactly what it received
// without rebuilding the same JSON.
std::string TokenSigner::sign(const Json& claims) const {
    const std::string payload = tessarine_client::dumpJson(claims);
    const std::string head = toBase64Url(reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
    unsigned char mac[crypto_auth_BYTES];
    crypto_auth(mac, reinterpret_cast<const unsigned char*>(head.data()), head.size(), key_.data());
    return head + "." + toBase64Url(mac, sizeof mac);
}

TokenSigner::Check TokenSigner::verify(const std::string& token, Json& claims) const {
    const auto dot = token.find('.');
    // sign() has no such limit. With the dot and a 43-character MAC, 4052 characters remain for
    // the payload, so claims over 3039 bytes of JSON would be signed but then refused here.
    if (dot == std::string::npos || dot == 0 || token.size() > 4096) return Check::Malformed;
    const std::string head = token.substr(0, dot);
    std::string mac;
    std::string payload;
    // A second dot lands in the MAC part, where it fails to decode.
    if (!fromBase64Url(token.substr(dot + 1), mac) || !fromBase64Url(head, payload)) return Check::Malformed;
    if (mac.size() != crypto_auth_BYTES) return Check::Malformed;
    // Compared in constant time and before parsing, so only JSON signed with this key reaches the
    // parser. `claims` stays untouched until the signature matches.
    if (crypto_auth_verify(reinterpret_cast<const unsigned char*>(mac.data()),
                           reinterpret_cast<const unsigned char*>(head.data()), head.size(), key_.data()) != 0)
        return Check::BadSignature;
    try {
        claims = tessarine_client::parseJson(payload);
    } catch (const std::exception&) {
        return Check::Malformed;
    }
    // No claim is interpreted here; Valid means only that the signature matches and the payload is
    // an object.
    return claims.is_object() ? Check::Valid : Check::Malformed;
}

}  // namespace tessarine_server
