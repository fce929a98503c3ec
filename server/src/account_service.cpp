/*
 * Manages accounts and their sessions: registration and password reset by mailed codes, sign-in,
 * token refresh and the check of access tokens. call() answers on the spot, while loginLater() and
 * callLater() move the slow password hashing to a thread pool and return to the thread of guard_
 * before they touch the store again. Password changes are split into a PasswordStep: its checks
 * run before the hashing, its finish function after it, with facts that may have changed checked
 * again. Access and refresh tokens both name a stored session, so deleting that session ends both.
 */
#include "account_service.h"

#include "dispatcher.h"

#include "account_store.h"
#include "crypto.h"

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <cctype>
#include <chrono>
#include <cstdio>

namespace tessarine_server {

namespace {

// The kind is stored with the request and compared on each later step, so a code or token from one
// flow is not accepted in the other.
constexpr const char* kRegistration = "registration";
constexpr const char* kReset = "reset";

// Reads a claim without adding it: operator[] on a missing key inserts one, which moves the
// claims already taken by reference.
const Json& claimOf(const Json& claims, const char* key) {
    // Static because a reference to it is returned. It is a null value, so an absent claim fails
    // the same type checks as a malformed one.
    static const Json missing;
    if (!claims.is_object()) return missing;
    const auto found = claims.find(key);
    return found == claims.end() ? missing : *found;
}

// A refusal in the form of a sign-in module's exception, which the client decodes by class name.
[[noreturn]] void refuse(int status, const std::string& className, std::optional<std::string> reason,
                         const std::string& message) {
    Json data = Json::object();
    // The key is left out, not set to null, when there is no reason.
    if (reason) data["reason"] = *reason;
    throw ApiError(status, message, Json{{"className", className}, {"data", std::move(data)}});
}

[[noreturn]] void refuseLogin(const std::string& reason) {
    refuse(401, "authIdp.EmailAccountLoginException", reason, "Sign-in refused: " + reason);
}

[[noreturn]] void refuseRequest(const std::string& kind, const std::string& reason) {
    refuse(
        400,
        kind == kRegistration ? "authIdp.EmailAccountRequestException" : "authIdp.EmailAccountPasswordResetException",
        reason, "Request refused: " + reason);
}

// The class name doubles as the message, and no reason is sent along.
[[noreturn]] void refuseRefresh(const char* className) {
    refuse(401, std::string("authCore.") + className, std::nullopt, className);
}

// Returns a reference into args, so args must outlive it. Code that runs after the request has
// been answered has to copy the text, as loginLater() does.
const std::string& textArg(const Json& args, const char* name) {
    auto it = args.find(name);
    if (it == args.end() || !it->is_string())
        throw ApiError(400, std::string("The argument \"") + name + "\" must be a text.");
    return it->get_ref<const std::string&>();
}

std::string trimmed(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const auto first = s.find_first_not_of(ws);
    // For text of nothing but blanks, substr() would otherwise start at npos and throw.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// Trimmed and lower-cased; empty when it cannot be an address.
std::string normalisedEmail(const std::string& raw) {
    std::string email = trimmed(raw);
    for (char& c : email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto at = email.find('@');
    // Needs exactly one "@" with something on both sides: "a@b" passes, while "@b", "a@" and
    // "a@b@c" do not.
    if (email.size() > 254 || at == std::string::npos || at == 0 || at + 1 == email.size() ||
        email.find('@', at + 1) != std::string::npos)
        return {};
    // Blanks and control characters inside the address are refused. MailOutbox::send() writes the
    // address on a header line, which a line break would split.
    for (unsigned char c : email) {
        if (c <= ' ' || c == 0x7f) return {};
    }
    return email;
}

// Length as the studio counts it (UTF-16 code units), not counting control characters: twelve
// of those are no password.
bool passwordLongEnough(const std::string& password) {
    // Counting happens on the decoded text, not on bytes: "é" is two bytes but counts once, while
    // an emoji outside the basic plane counts twice.
    const QString text = QString::fromUtf8(password.data(), static_cast<qsizetype>(password.size()));
    qsizetype counted = 0;
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control) ++counted;
    return counted >= AccountService::kMinPasswordLength;
}

std::string newId() { return tessarine_client::UuidValue::random().toString(); }

// The request id as the client sends it; empty when it is no UUID.
std::string uuidText(const std::string& text) {
    // Parsing and printing again gives the id one spelling for the lookup. An unreadable id
    // becomes empty, which verifyCode() treats like an unknown one.
    try {
        return tessarine_client::UuidValue::parse(text).toString();
    } catch (const std::exception&) {
        return {};
    }
}

// The data folder and everything in it are the owner's alone: they hold password hashes,
// session digests and codes. Also mends folders made before this was so.
void keepPrivate(const QString& dataDir) {
    constexpr auto kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A folder also needs the execute bit, or its owner could not open the files in it.
    constexpr auto kFolder = kFile | QFileDevice::ExeOwner;
    QFile::setPermissions(dataDir, kFolder);
    QDir dir(dataDir);
    // Hidden entries are included. The walk goes one level deep, plus the mails in the outbox.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFile::setPermissions(entry.filePath(), entry.isDir() ? kFolder : kFile);
        if (entry.isDir() && entry.fileName() == QLatin1String("outbox"))
            for (const QFileInfo& mail : QDir(entry.filePath()).entryInfoList(QDir::Files))
                QFile::setPermissions(mail.filePath(), kFile);
    }
}

// Whole seconds since the epoch, the same unit as the "exp" claims and the stored expiry times.
std::int64_t systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The order counts: the crypto library is initialised before the signer and the hash need it, and
// the folder exists with its permissions set before the database and the key file are opened in
// it.
AccountService::AccountService(const QString& dataDir, DataService& data, AccountSettings settings)
    : data_(data), settings_(std::move(settings)) {
    initCrypto();
    if (!QDir().mkpath(dataDir)) throw std::runtime_error("cannot create the data folder " + dataDir.toStdString());
    keepPrivate(dataDir);
    store_ = std::make_unique<AccountStore>(QDir(dataDir).filePath(QStringLiteral("accounts.sqlite")));
    signer_ =
        std::make_unique<TokenSigner>(TokenSigner::loadOrCreate(QDir(dataDir).filePath(QStringLiteral("token.key"))));
    outbox_ = std::make_unique<MailOutbox>(QDir(dataDir).filePath(QStringLiteral("outbox")));
    // Unknown addresses are checked against this so that they take as long as known ones.
    dummyHash_ = hashPassword(randomToken(16), settings_.lightPasswordHashing);
    // Two hashes run at a time and the rest wait in the pool's queue, so a burst of sign-ins
    // cannot take all processors and memory.
    hashing_.setMaxThreadCount(2);
}

AccountService::~AccountService() = default;

// A clock in the settings replaces the system's. Expiry and lock-out both read this function, so
// they move together when the clock is set by hand.
std::int64_t AccountService::now() const { return settings_.now ? settings_.now() : systemNow(); }

// Called after sessions were deleted, so that a listener who looks them up finds them gone. The
// callback may be unset.
void AccountService::sessionsEnded() {
    if (onSessionsEnded) onSessionsEnded();
}

// "author" is missing on purpose: this class answers a single method of it, which handles() names.
bool AccountService::ownsEndpoint(const std::string& endpoint) {
    return endpoint == "emailIdp" || endpoint == "jwtRefresh" || endpoint == "authCore.status";
}

// Must agree with the branches in call() and passwordStep(): a method named here but unknown there
// ends as a 404.
bool AccountService::handles(const std::string& endpoint, const std::string& method) {
    if (endpoint == "emailIdp")
        return method == "login" || method == "startRegistration" || method == "verifyRegistrationCode" ||
               method == "finishRegistration" || method == "startPasswordReset" ||
               method == "verifyPasswordResetCode" || method == "finishPasswordReset";
    if (endpoint == "jwtRefresh") return method == "refreshAccessToken";
    if (endpoint == "authCore.status") return method == "isSignedIn" || method == "signOutDevice";
    if (endpoint == "author") return method == "setMyPassword";
    return false;
}

// The other methods have to work without a session, since they are the way to get one; isSignedIn
// simply answers false.
bool AccountService::requiresSession(const std::string& endpoint, const std::string& method) {
    return (endpoint == "authCore.status" && method == "signOutDevice") ||
           (endpoint == "author" && method == "setMyPassword");
}

Json AccountService::call(const CallContext& c) {
    const std::string& m = c.method;
    if (c.endpoint == "emailIdp") {
        if (m == "login") return login(c.args, c.peer);
        if (m == "startRegistration") return startRequest(c.args, kRegistration);
        if (m == "verifyRegistrationCode") return verifyCode(c.args, kRegistration, "accountRequestId");
        if (m == "startPasswordReset") return startRequest(c.args, kReset);
        if (m == "verifyPasswordResetCode") return verifyCode(c.args, kReset, "passwordResetRequestId");
    }
    if (c.endpoint == "jwtRefresh" && m == "refreshAccessToken") return refresh(c.args);
    if (c.endpoint == "authCore.status") {
        if (m == "isSignedIn") return c.session != nullptr;
        if (m == "signOutDevice" && c.session) {
            // Deleting the stored session is the whole sign-out: sessionFor() and refresh() look
            // it up and refuse the device's tokens from then on.
            store_->deleteSession(c.session->sessionId);
            sessionsEnded();
            return nullptr;
        }
    }
    if (hashesPassword(c.endpoint, m)) {
        PasswordStep step = passwordStep(c);
        // The marker takes the place of the hash, so the finish function decides on the reply,
        // exactly as it does after callLater().
        if (!step.proofHash.empty() && !verifyPassword(step.proofHash, step.proof)) return step.finish(kProofRefused);
        return step.finish(hashPassword(step.password, settings_.lightPasswordHashing));
    }
    throw ApiError(404, "Unknown method \"" + c.endpoint + "." + m + "\".");
}

Json AccountService::login(const Json& args, const std::string& peer) {
    const std::string email = normalisedEmail(textArg(args, "email"));
    const std::string& password = textArg(args, "password");
    // An unusable address is not looked up but goes on like an unknown one, through the same
    // counting and the same password check.
    const std::optional<Account> account = email.empty() ? std::nullopt : store_->accountByEmail(email);
    if (lockedOut(email, peer, account.has_value())) refuseLogin("tooManyAttempts");
    // Counted before the outcome is known; a success wipes the address's count again below.
    countAttempt(email, peer, account.has_value());
    // The password check must stay on the left of the "or". With the account test first, an
    // unknown address would skip the hashing and answer noticeably faster than a known one.
    if (!verifyPassword(account ? account->passwordHash : dummyHash_, password) || !account)
        refuseLogin("invalidCredentials");
    clearFailures(email);
    return issueSession(account->id);
}

// Refusals known before the hashing are thrown from here; later outcomes go to done. The caller
// has to handle both ways.
void AccountService::loginLater(const Json& args, const std::string& peer,
                                std::function<void(Json, std::optional<ApiError>)> done) {
    const std::string email = normalisedEmail(textArg(args, "email"));
    // Copied, not referenced as in login(): the check runs after this function has returned.
    const std::string password = textArg(args, "password");
    const std::optional<Account> account = email.empty() ? std::nullopt : store_->accountByEmail(email);
    // Refused before any hashing: a locked-out address costs nothing. An attempt counts when it
    // arrives, so that guesses sent at once are held to the same number as guesses in a row.
    if (lockedOut(email, peer, account.has_value())) refuseLogin("tooManyAttempts");
    // Limits how many checks one peer can have waiting, since the queue of the pool is shared.
    auto inFlight = signInsInFlight_.find(peer);
    if (inFlight != signInsInFlight_.end() && inFlight->second >= kMaxSignInsInFlightPerPeer)
        refuseLogin("tooManyAttempts");
    countAttempt(email, peer, account.has_value());
    ++signInsInFlight_[peer];
    const std::string hash = account ? account->passwordHash : dummyHash_;

    auto promise = std::make_shared<QPromise<bool>>();
    // guard_ is both the watcher's parent and the context of the connection. The handler therefore
    // runs in guard_'s thread, so the store and the tables need no lock, and it is dropped when
    // guard_ goes.
    auto* watcher = new QFutureWatcher<bool>(&guard_);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &guard_, [=, this] {
        watcher->deleteLater();
        // The place is given back first, before anything below can throw. An entry that reaches
        // zero is removed, so the table holds just peers with checks under way.
        if (auto held = signInsInFlight_.find(peer); held != signInsInFlight_.end() && --held->second <= 0)
            signInsInFlight_.erase(held);
        // No result means that the check did not finish, which counts as a wrong password.
        const bool verified = watcher->future().resultCount() > 0 && watcher->future().result();
        try {
            // The account may have gone while its password was checked. A failure was counted
            // when the attempt arrived.
            if (!verified || !account || !store_->account(account->id)) refuseLogin("invalidCredentials");
            clearFailures(email);
            done(issueSession(account->id), std::nullopt);
        } catch (const ApiError& e) {
            done(nullptr, e);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tessarine-server: emailIdp.login failed: %s\n", e.what());
            done(nullptr, ApiError(500, "Internal server error."));
        }
    });
    // Connected before the future is set, so a result that arrives quickly is not missed.
    watcher->setFuture(promise->future());
    promise->start();
    // The worker gets copies and no pointer to this object: it touches neither the store nor the
    // tables.
    hashing_.start([promise, hash, password] {
        promise->addResult(verifyPassword(hash, password));
        promise->finish();
    });
}

// Lists the calls that need a new hash; passwordStep() must know each pair named here.
bool AccountService::hashesPassword(const std::string& endpoint, const std::string& method) {
    return (endpoint == "emailIdp" && (method == "finishRegistration" || method == "finishPasswordReset")) ||
           (endpoint == "author" && method == "setMyPassword");
}

AccountService::PasswordStep AccountService::passwordStep(const CallContext& c) {
    if (c.endpoint == "emailIdp" && c.method == "finishRegistration") return finishRegistration(c.args);
    if (c.endpoint == "emailIdp" && c.method == "finishPasswordReset") return finishPasswordReset(c.args);
    // Without a session the call falls through to the 404 below.
    if (c.endpoint == "author" && c.method == "setMyPassword" && c.session) return setMyPassword(c);
    throw ApiError(404, "Unknown method \"" + c.endpoint + "." + c.method + "\".");
}

// Unlike loginLater(), early refusals also go to done, which may therefore be called before this
// function returns.
void AccountService::callLater(const CallContext& c, std::function<void(Json, std::optional<ApiError>)> done) {
    const std::string name = c.endpoint + "." + c.method;
    // The cause goes to the log, while the client sees a plain 500.
    auto fail = [name, done](const std::exception& e) {
        std::fprintf(stderr, "tessarine-server: %s failed: %s\n", name.c_str(), e.what());
        done(nullptr, ApiError(500, "Internal server error."));
    };
    // Shared with the finished handler, which runs long after this function has returned.
    std::shared_ptr<PasswordStep> step;
    try {
        // Runs at once on the calling thread. For registration and reset it already spends the
        // token, so a hashing failure later means asking for a new code.
        step = std::make_shared<PasswordStep>(passwordStep(c));
    } catch (const ApiError& e) {
        return done(nullptr, e);
    } catch (const std::exception& e) {
        return fail(e);
    }

    // An empty hash: hashing failed (out of memory).
    auto promise = std::make_shared<QPromise<std::string>>();
    auto* watcher = new QFutureWatcher<std::string>(&guard_);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &guard_, [=] {
        watcher->deleteLater();
        const std::string hash = watcher->future().resultCount() > 0 ? watcher->future().result() : std::string();
        try {
            if (hash.empty()) throw std::runtime_error("the password could not be hashed");
            done(step->finish(hash), std::nullopt);
        } catch (const ApiError& e) {
            done(nullptr, e);
        } catch (const std::exception& e) {
            fail(e);
        }
    });
    watcher->setFuture(promise->future());
    promise->start();
    hashing_.start([promise, password = step->password, proof = step->proof, proofHash = step->proofHash,
                    light = settings_.lightPasswordHashing] {
        std::string hash;
        try {
            // A wrong current password skips the costly new hash and yields the marker, which the
            // finish function in setMyPassword() turns into its refusal.
            hash = !proofHash.empty() && !verifyPassword(proofHash, proof) ? std::string(kProofRefused)
                                                                           : hashPassword(password, light);
        } catch (const std::exception&) {
        }
        promise->addResult(hash);
        promise->finish();
    });
}

bool AccountService::lockedOut(const std::string& email, const std::string& peer, bool knownAccount) const {
    const std::int64_t t = now();
    // The prefixes "a:" and "p:" keep addresses and peers apart in one table. A lock ends in the
    // very second it names, as the comparison is strict.
    auto locked = [&](const std::string& key) {
        auto it = failures_.find(key);
        return it != failures_.end() && it->second.lockedUntil > t;
    };
    // Every client of a local server shares one peer address: the peer's back-off holds back
    // guesses at addresses without an account, never the holder of a known one.
    return locked("a:" + email) || (!knownAccount && locked("p:" + peer));
}

void AccountService::countAttempt(const std::string& email, const std::string& peer, bool knownAccount) {
    const std::int64_t t = now();
    // Expired entries are swept when the table has grown large, not on every attempt, as each
    // sweep walks the whole table.
    if (failures_.size() > 10000) {
        // Forget what no longer holds anyone back, so that the table stays small.
        std::erase_if(failures_, [t](const auto& entry) { return entry.second.lockedUntil <= t; });
    }
    auto count = [&](const std::string& key, int allowed) {
        Failures& f = failures_[key];
        // With 5 allowed, the fifth attempt locks for 1 second, the sixth for 2, the seventh for
        // 4. The tenth doubling would give 1024 seconds, which the limit of 15 minutes cuts to
        // 900. Capping the doublings also keeps the shift within range however high the count
        // climbs.
        if (++f.count < allowed) return;
        const int doublings = std::min(f.count - allowed, 10);
        f.lockedUntil = t + std::min<std::int64_t>(std::int64_t{1} << doublings, 15 * 60);
    };
    // Attempts on a known account do not count against the peer, in line with lockedOut(), which
    // ignores the peer for such accounts.
    count("a:" + email, settings_.failuresPerAccount);
    if (!knownAccount) count("p:" + peer, settings_.failuresPerPeer);
}

// Just the address's entry goes; the peer's count stays, so one good sign-in does not wipe its
// guesses at unknown addresses.
void AccountService::clearFailures(const std::string& email) { failures_.erase("a:" + email); }

// guard_ is the context, so a pending call is dropped when it is destroyed.
void AccountService::delay(int millis, std::function<void()> then) {
    QTimer::singleShot(millis, &guard_, std::move(then));
}

Json AccountService::startRequest(const Json& args, const std::string& kind) {
    const std::string email = normalisedEmail(textArg(args, "email"));
    if (email.empty()) refuseRequest(kind, "invalidEmail");
    const bool exists = store_->accountByEmail(email).has_value();

    EmailRequest request;
    request.id = newId();
    request.kind = kind;
    request.email = email;
    request.expiresAt = now() + settings_.requestSeconds;
    // Every address gets an id back, so the answer does not tell which addresses have accounts;
    // a request that can never be verified has no code.
    const bool verifiable = kind == kRegistration ? !exists : exists;
    std::string code;
    if (verifiable) {
        code = randomDigits(8);
        // Stored as a digest under the signer's key: there are just 100 million eight-digit codes,
        // few enough to try one by one against a plain digest.
        request.codeDigest = signer_->keyedDigest(code);
    }
    // Stored before the mail is written, so a code that arrives has a request to match.
    store_->createRequest(request);

    // Registration writes a mail either way, telling the holder of an existing account to sign in.
    // A reset for an unknown address writes none.
    if (kind == kRegistration) {
        if (verifiable)
            outbox_->send(email, "Your verification code", code,
                          "Enter this code in Tessarine Studio to finish creating your account.");
        else
            outbox_->send(email, "Your account", {},
                          "An account with this address exists already. Sign in, or reset your password.");
    } else if (verifiable) {
        outbox_->send(email, "Your password reset code", code,
                      "Enter this code in Tessarine Studio to choose a new password.");
    }
    return request.id;
}

Json AccountService::verifyCode(const Json& args, const std::string& kind, const char* idArg) {
    const std::string id = uuidText(textArg(args, idArg));
    const std::string code = trimmed(textArg(args, "verificationCode"));
    std::optional<EmailRequest> request = id.empty() ? std::nullopt : store_->request(id);
    // A stored token digest means that the code was accepted before: it works once, and a second
    // try looks like an unknown request.
    if (!request || request->kind != kind || !request->tokenDigest.empty()) refuseRequest(kind, "invalid");
    if (request->expiresAt <= now()) {
        store_->deleteRequest(id);
        refuseRequest(kind, "expired");
    }
    // Tested before the code is compared, so even the right code is refused once the attempts are
    // used up.
    if (request->failedAttempts >= settings_.maxCodeAttempts) refuseRequest(kind, "tooManyAttempts");
    // A request without a code fails here like a wrong guess and is counted the same, so its
    // answers match those for a real one.
    if (request->codeDigest.empty() || signer_->keyedDigest(code) != request->codeDigest) {
        store_->countFailedAttempt(id);
        // failedAttempts was read before this failure was counted, hence the + 1: with 3 allowed,
        // the third wrong code already answers "tooManyAttempts".
        refuseRequest(kind, request->failedAttempts + 1 >= settings_.maxCodeAttempts ? "tooManyAttempts" : "invalid");
    }
    // The token stands in for the code in the final step. The store gets its digest and a fresh
    // time limit, so a slow first step does not shorten the second.
    const std::string token = randomToken(32);
    store_->acceptCode(id, digestOf(token), now() + settings_.requestSeconds);
    return token;
}

AccountService::PasswordStep AccountService::finishRegistration(const Json& args) {
    const std::string& token = textArg(args, "registrationToken");
    const std::string& password = textArg(args, "password");
    const std::optional<EmailRequest> request = store_->requestByToken(kRegistration, digestOf(token));
    if (!request) refuseRequest(kRegistration, "invalid");
    if (request->expiresAt <= now()) {
        store_->deleteRequest(request->id);
        refuseRequest(kRegistration, "expired");
    }
    // Checked before the token is spent, so the user can try again with a longer password.
    if (!passwordLongEnough(password)) refuseRequest(kRegistration, "policyViolation");
    // Spent before the hashing, so that the same token cannot finish twice meanwhile.
    store_->deleteRequest(request->id);
    // The address may have gained an account since the code was mailed.
    if (store_->accountByEmail(request->email)) refuseRequest(kRegistration, "invalid");
    return {password, [this, email = request->email](const std::string& hash) -> Json {
                // Asked again because another registration for the address may have finished
                // during the hashing.
                if (store_->accountByEmail(email)) refuseRequest(kRegistration, "invalid");
                return issueSession(createAccount(email, hash, false));
            }};
}

AccountService::PasswordStep AccountService::finishPasswordReset(const Json& args) {
    const std::string& token = textArg(args, "finishPasswordResetToken");
    const std::string& password = textArg(args, "newPassword");
    const std::optional<EmailRequest> request = store_->requestByToken(kReset, digestOf(token));
    if (!request) refuseRequest(kReset, "invalid");
    if (request->expiresAt <= now()) {
        store_->deleteRequest(request->id);
        refuseRequest(kReset, "expired");
    }
    if (!passwordLongEnough(password)) refuseRequest(kReset, "policyViolation");
    const std::optional<Account> account = store_->accountByEmail(request->email);
    // Deleted even if the account is gone, so the token cannot be tried again.
    store_->deleteRequest(request->id);
    if (!account) refuseRequest(kReset, "invalid");
    return {password, [this, accountId = account->id](const std::string& hash) -> Json {
                // The account may have gone while the password was hashed.
                if (!store_->account(accountId)) refuseRequest(kReset, "invalid");
                // The new hash is stored before the sessions go, so the old password opens no new
                // session in between. The caller gets no session from this and has to sign in
                // afresh.
                store_->setPasswordHash(accountId, hash);
                // Whoever held the old password holds no session any more.
                store_->deleteSessionsOf(accountId);
                sessionsEnded();
                return nullptr;
            }};
}

Json AccountService::refresh(const Json& args) {
    const std::string& token = textArg(args, "refreshToken");
    Json claims;
    // refuseRefresh() does not return, so the refusing cases need no break.
    switch (signer_->verify(token, claims)) {
        case TokenSigner::Check::Malformed:
            refuseRefresh("RefreshTokenMalformedException");
        case TokenSigner::Check::BadSignature:
            refuseRefresh("RefreshTokenInvalidSecretException");
        case TokenSigner::Check::Valid:
            break;
    }
    // These are references into claims, which must stay unchanged while they are in use.
    const Json& kind = claimOf(claims, "t");
    const Json& sid = claimOf(claims, "sid");
    const Json& exp = claimOf(claims, "exp");
    // Access tokens carry the same signature, so the "r" mark is what keeps them from being used
    // for a refresh. The type checks come first because reading a number from a text would throw.
    if (kind != "r" || !sid.is_string() || !exp.is_number_integer()) refuseRefresh("RefreshTokenMalformedException");
    if (exp.get<std::int64_t>() <= now()) refuseRefresh("RefreshTokenExpiredException");
    const std::optional<SignInRecord> session = store_->session(sid.get<std::string>());
    if (!session || !store_->account(session->accountId)) refuseRefresh("RefreshTokenNotFoundException");
    if (session->refreshDigest != digestOf(token)) {
        // A spent refresh token came back: someone else may hold this session, so it ends.
        store_->deleteSession(session->id);
        sessionsEnded();
        refuseRefresh("RefreshTokenNotFoundException");
    }

    // Each refresh token is good for one refresh.
    const std::string next = signer_->sign(
        Json{{"t", "r"}, {"sid", session->id}, {"n", randomToken(16)}, {"exp", now() + settings_.refreshTokenSeconds}});
    // Replacing the digest spends the old token. If A was exchanged for B and A is sent again, its
    // digest no longer matches and the session ends, B included.
    store_->setRefreshDigest(session->id, digestOf(next));
    return signInSuccess(session->accountId, session->id, next);
}

AccountService::PasswordStep AccountService::setMyPassword(const CallContext& c) {
    const std::string& password = textArg(c.args, "newPassword");
    if (!passwordLongEnough(password))
        throw ApiError(400,
                       "The new password must have at least " + std::to_string(kMinPasswordLength) + " characters.");
    // The current password proves that the caller is the account's holder and not someone with its
    // token. Only a password change that is due (after signing in with a temporary password,
    // moments ago) goes without it, as the studio's forced change sends none.
    const std::optional<Account> account = store_->account(c.session->userId);
    if (!account) throw ApiError(401, "Sign in first: the access token is missing, expired or not valid.");
    const Json& current = c.args.is_object() ? c.args.value("currentPassword", Json()) : Json();
    // True while a password change is still owed, in which case the current password may be left
    // out.
    const bool due = passwordChangePending(data_, *c.session);
    if (!current.is_string() && !due) throw ApiError(403, "Enter your current password to choose a new one.");
    // A current password that was sent is checked even when it was not required. It shares the
    // address's failure count with sign-in, so guesses made here lock both.
    if (current.is_string()) {
        if (lockedOut(account->email, c.peer, true)) refuseLogin("tooManyAttempts");
        countAttempt(account->email, c.peer, true);
    }
    // The session and address are copied, as the call context may be gone when the hash is ready.
    PasswordStep step{password, [this, session = *c.session, email = account->email](const std::string& hash) -> Json {
                // Signed out while the password was hashed: the change is not made.
                if (!store_->session(session.sessionId))
                    throw ApiError(401, "Sign in first: the access token is missing, expired or not valid.");
                // The attempt stays counted in this case; the count is cleared below, after the
                // proof has held.
                if (hash == kProofRefused) throw ApiError(403, "The current password is not right.");
                clearFailures(email);
                store_->setPasswordHash(session.userId, hash);
                // Cleared after the new hash is stored, so a failed write leaves the change still
                // due.
                data_.setMustChangePassword(session.authorId, false);
                // This device goes on; every other one signs in again.
                store_->deleteSessionsOf(session.userId, session.sessionId);
                sessionsEnded();
                return nullptr;
            }};
    // Without these two fields the proof hash stays empty, which tells call() and callLater() to
    // skip the proof.
    if (current.is_string()) {
        step.proof = current.get<std::string>();
        step.proofHash = account->passwordHash;
    }
    return step;
}

// Creates an account without a mailed code. Problems with the input are thrown as
// std::invalid_argument with a readable text, which main() prints.
std::string AccountService::addAccount(const std::string& rawEmail, const std::string& password,
                                       bool mustChangePassword, bool moderator, bool admin) {
    const std::string email = normalisedEmail(rawEmail);
    if (email.empty()) throw std::invalid_argument("\"" + rawEmail + "\" is not an e-mail address.");
    if (!passwordLongEnough(password))
        throw std::invalid_argument("The password must have at least " + std::to_string(kMinPasswordLength) +
                                    " characters.");
    if (store_->accountByEmail(email)) throw std::invalid_argument("An account for " + email + " exists already.");
    const std::string userId =
        createAccount(email, hashPassword(password, settings_.lightPasswordHashing), mustChangePassword);
    // createAccount() returns the user id, but roles hang on the author id, so the account is read
    // back.
    if (moderator) data_.setModerator(store_->accountByEmail(email)->authorId, true);
    if (admin) data_.setAdmin(store_->accountByEmail(email)->authorId, true);
    return userId;
}

std::string AccountService::createAccount(const std::string& email, const std::string& passwordHash,
                                          bool mustChangePassword) {
    Account account{newId(), email, passwordHash, {}};
    // The store has the last word on duplicates, whatever the callers checked before.
    if (!store_->createAccount(account)) throw ApiError(409, "An account for this address exists already.");
    try {
        account.authorId = data_.createAuthorProfile(account.id, email, mustChangePassword);
    } catch (...) {
        // No account without its profile.
        store_->deleteAccount(account.id);
        throw;
    }
    // The account is stored first with an empty author id, because the profile needs the account's
    // id; this line closes the circle.
    store_->setAuthorId(account.id, account.authorId);
    return account.id;
}

Json AccountService::issueSession(const std::string& accountId) {
    const std::string sid = newId();
    // The random "n" makes each token unique. Without it, two tokens signed for one session within
    // the same second would be identical, and a refresh would not spend the old one.
    const std::string refreshToken = signer_->sign(
        Json{{"t", "r"}, {"sid", sid}, {"n", randomToken(16)}, {"exp", now() + settings_.refreshTokenSeconds}});
    // The store keeps the digest, not the token, so a refresh token cannot be read back from the
    // database.
    store_->createSession({sid, accountId, digestOf(refreshToken)});
    return signInSuccess(accountId, sid, refreshToken);
}

Json AccountService::signInSuccess(const std::string& accountId, const std::string& sessionId,
                                   const std::string& refreshToken) {
    // Access tokens are not stored; they carry their own expiry in seconds, which is multiplied by
    // 1000 for the date sent to the client.
    const std::int64_t expires = now() + settings_.accessTokenSeconds;
    const std::string access =
        signer_->sign(Json{{"t", "a"}, {"sid", sessionId}, {"uid", accountId}, {"exp", expires}});
    return Json{
        {"__className__", "authCore.SignInSuccess"},
        {"authUserId", accountId},
        {"authStrategy", "jwt"},
        {"token", access},
        {"tokenExpiresAt", tessarine_client::DateTime::fromMillisecondsSinceEpoch(expires * 1000).toIso8601Utc()},
        {"refreshToken", refreshToken},
        {"scopeNames", Json::array()}};
}

std::optional<Session> AccountService::sessionFor(const std::string& authorization) {
    static constexpr std::string_view kScheme = "bearer ";
    // "bearer " has 7 characters, so at least 8 are needed to have any token behind it. The
    // scheme's name may be in any case.
    if (authorization.size() <= kScheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(authorization[i])) != kScheme[i]) return std::nullopt;
    }
    Json claims;
    if (signer_->verify(trimmed(authorization.substr(kScheme.size())), claims) != TokenSigner::Check::Valid)
        return std::nullopt;
    const Json& kind = claimOf(claims, "t");
    const Json& sid = claimOf(claims, "sid");
    const Json& uid = claimOf(claims, "uid");
    const Json& exp = claimOf(claims, "exp");
    // The "a" mark keeps a refresh token, which lives under the same key, from opening the API.
    if (kind != "a" || !sid.is_string() || !uid.is_string() || !exp.is_number_integer()) return std::nullopt;
    if (exp.get<std::int64_t>() <= now()) return std::nullopt;
    // A signed-out session's access tokens stop working at once.
    const std::optional<SignInRecord> session = store_->session(sid.get<std::string>());
    if (!session || session->accountId != uid.get<std::string>()) return std::nullopt;
    const std::optional<Account> account = store_->account(session->accountId);
    if (!account) return std::nullopt;
    // Built from the stored account, not from the claims, so a changed author id or address takes
    // effect with tokens already handed out.
    return Session{account->id, account->authorId, account->email, session->id};
}

MailOutbox::MailOutbox(QString dir) : dir_(std::move(dir)) {}

void MailOutbox::send(const std::string& to, const std::string& subject, const std::string& code,
                      const std::string& text) {
    // Done for each mail, so a folder removed while the server runs is made again.
    if (!QDir().mkpath(dir_)) throw std::runtime_error("cannot create the outbox " + dir_.toStdString());
    QFile::setPermissions(dir_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Named so that sorting by name gives the order of sending.
    const QString name = QStringLiteral("%1-%2.txt")
                             .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Header lines, a blank line, then the text. The code line is missing when there is no code,
    // so its presence tells a reader whether to expect one.
    std::string content = "to: " + to + "\nsubject: " + subject + "\n";
    if (!code.empty()) content += "code: " + code + "\n";
    content += "\n" + text + "\n";
    // QSaveFile writes to a temporary file and renames it in commit(), so a program watching the
    // folder does not see half a mail. Permissions are narrowed before the content is written.
    QSaveFile file(QDir(dir_).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(content.data(), static_cast<qint64>(content.size())) < 0 || !file.commit())
        throw std::runtime_error("cannot write to the outbox " + dir_.toStdString());
    std::fprintf(stderr, "mail to %s: %s%s\n", to.c_str(), subject.c_str(), code.empty() ? "" : (" " + code).c_str());
}

}  // namespace tessarine_server
