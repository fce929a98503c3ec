/*
 * Keeps accounts, e-mail requests and sign-in sessions in an SQLite database, through a named Qt
 * connection that each store opens in its constructor and removes in its destructor. Most methods
 * pass one statement to `run`, which binds the values, and the lookups turn the first row into a
 * struct or return nullopt when there is none. SQL failures surface as std::runtime_error. The
 * store applies no policy: expiry times and attempt counts are saved and handed back without being
 * judged. By Qt's rules, a connection belongs to the thread that created it, so the methods must
 * be called there.
 */
#include "account_store.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <initializer_list>
#include <stdexcept>

namespace tessarine_server {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }
std::string str(const QVariant& v) { return v.toString().toStdString(); }

// Runs one statement with its values bound in order; throws on failure.
QSqlQuery run(const QString& connection, const char* sql, std::initializer_list<QVariant> values = {}) {
    // `false` keeps Qt from opening a closed connection behind the store's back.
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (!query.prepare(QString::fromUtf8(sql)))
        throw std::runtime_error("account store: " + query.lastError().text().toStdString());
    // Binding is positional, so the values must be listed in the order of the `?` marks.
    for (const QVariant& v : values) query.addBindValue(v);
    if (!query.exec()) throw std::runtime_error("account store: " + query.lastError().text().toStdString());
    return query;
}

// Reads by position: the SELECT must list id, email, password_hash, author_id in that order, and
// `next()` must already have succeeded.
Account readAccount(const QSqlQuery& q) { return {str(q.value(0)), str(q.value(1)), str(q.value(2)), str(q.value(3))}; }

// Both request queries must keep their column lists in step with the indexes 0 to 6 used here.
EmailRequest readRequest(const QSqlQuery& q) {
    EmailRequest r;
    r.id = str(q.value(0));
    r.kind = str(q.value(1));
    r.email = str(q.value(2));
    r.codeDigest = str(q.value(3));
    r.failedAttempts = q.value(4).toInt();
    r.expiresAt = q.value(5).toLongLong();
    r.tokenDigest = str(q.value(6));
    return r;
}

}  // namespace

// Qt registers connections by name for the whole process, and adding a name again replaces the
// earlier connection. The random UUID lets several stores exist side by side.
AccountStore::AccountStore(const QString& path)
    : connection_(QStringLiteral("accounts-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path);
    if (!db.open())
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + db.lastError().text().toStdString());
    // With write-ahead logging, readers do not block the writer. Recent commits may sit in a
    // `-wal` file beside the database, so copying the main file alone can miss them.
    run(connection_, "PRAGMA journal_mode=WAL");
    // IF NOT EXISTS leaves an existing table as it is, so a column changed in these statements
    // does not reach databases created earlier.
    run(connection_,
        "CREATE TABLE IF NOT EXISTS accounts (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, "
        "password_hash TEXT NOT NULL, author_id TEXT NOT NULL DEFAULT '')");
    run(connection_,
        "CREATE TABLE IF NOT EXISTS email_requests (id TEXT PRIMARY KEY, kind TEXT NOT NULL, email TEXT NOT NULL, "
        "code_digest TEXT NOT NULL, failed_attempts INTEGER NOT NULL DEFAULT 0, expires_at INTEGER NOT NULL, "
        "token_digest TEXT NOT NULL DEFAULT '')");
    run(connection_,
        "CREATE TABLE IF NOT EXISTS sessions (id TEXT PRIMARY KEY, account_id TEXT NOT NULL, "
        "refresh_digest TEXT NOT NULL)");
}

// The inner block destroys the `db` handle before `removeDatabase`, because Qt warns about a
// connection still in use when a handle outlives it.
AccountStore::~AccountStore() {
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

// Returns false when the id or the e-mail is already taken: OR IGNORE then skips the row and 0
// rows are affected instead of 1. The UNIQUE constraint decides, so no lookup is needed
// beforehand.
bool AccountStore::createAccount(const Account& a) {
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(
        QStringLiteral("INSERT OR IGNORE INTO accounts (id, email, password_hash, author_id) VALUES (?, ?, ?, ?)"));
    for (const std::string* v : {&a.id, &a.email, &a.passwordHash, &a.authorId}) query.addBindValue(text(*v));
    if (!query.exec()) throw std::runtime_error("account store: " + query.lastError().text().toStdString());
    return query.numRowsAffected() == 1;
}

// Sessions go first, so a failure between the two statements cannot leave sessions pointing to a
// deleted account. No foreign key does this cleanup.
void AccountStore::deleteAccount(const std::string& id) {
    run(connection_, "DELETE FROM sessions WHERE account_id = ?", {text(id)});
    run(connection_, "DELETE FROM accounts WHERE id = ?", {text(id)});
}

// SQLite compares the text exactly by default, so addresses that differ only in capitals are
// different accounts here.
std::optional<Account> AccountStore::accountByEmail(const std::string& email) {
    QSqlQuery q =
        run(connection_, "SELECT id, email, password_hash, author_id FROM accounts WHERE email = ?", {text(email)});
    if (!q.next()) return std::nullopt;
    return readAccount(q);
}

std::optional<Account> AccountStore::account(const std::string& id) {
    QSqlQuery q = run(connection_, "SELECT id, email, password_hash, author_id FROM accounts WHERE id = ?", {text(id)});
    if (!q.next()) return std::nullopt;
    return readAccount(q);
}

void AccountStore::setAuthorId(const std::string& accountId, const std::string& authorId) {
    run(connection_, "UPDATE accounts SET author_id = ? WHERE id = ?", {text(authorId), text(accountId)});
}

void AccountStore::setPasswordHash(const std::string& accountId, const std::string& hash) {
    run(connection_, "UPDATE accounts SET password_hash = ? WHERE id = ?", {text(hash), text(accountId)});
}

// The expiry is wrapped as qint64 because std::int64_t is `long` on some platforms, which QVariant
// does not convert from unambiguously.
void AccountStore::createRequest(const EmailRequest& r) {
    run(connection_,
        "INSERT INTO email_requests (id, kind, email, code_digest, failed_attempts, expires_at, token_digest) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {text(r.id), text(r.kind), text(r.email), text(r.codeDigest), r.failedAttempts,
         QVariant::fromValue<qint64>(r.expiresAt), text(r.tokenDigest)});
}

// Also returns requests that have expired or used up their attempts; the caller has to check both.
std::optional<EmailRequest> AccountStore::request(const std::string& id) {
    QSqlQuery q = run(connection_,
                      "SELECT id, kind, email, code_digest, failed_attempts, expires_at, token_digest "
                      "FROM email_requests WHERE id = ?",
                      {text(id)});
    if (!q.next()) return std::nullopt;
    return readRequest(q);
}

std::optional<EmailRequest> AccountStore::requestByToken(const std::string& kind, const std::string& tokenDigest) {
    // `token_digest` defaults to an empty string, so an empty argument could otherwise match a
    // request whose code has not been accepted yet.
    if (tokenDigest.empty()) return std::nullopt;
    QSqlQuery q = run(connection_,
                      "SELECT id, kind, email, code_digest, failed_attempts, expires_at, token_digest "
                      "FROM email_requests WHERE kind = ? AND token_digest = ?",
                      {text(kind), text(tokenDigest)});
    if (!q.next()) return std::nullopt;
    return readRequest(q);
}

// Adding inside the UPDATE avoids writing back a stale count: a stored 2 becomes 3 whatever the
// caller read before.
void AccountStore::countFailedAttempt(const std::string& id) {
    run(connection_, "UPDATE email_requests SET failed_attempts = failed_attempts + 1 WHERE id = ?", {text(id)});
}

// Moves a request from its code stage to its token stage in one statement. Clearing the code
// digest drops the accepted code, and `expires_at`, which until then limited the code, now limits
// the token.
void AccountStore::acceptCode(const std::string& id, const std::string& tokenDigest, std::int64_t expiresAt) {
    run(connection_, "UPDATE email_requests SET token_digest = ?, code_digest = '', expires_at = ? WHERE id = ?",
        {text(tokenDigest), QVariant::fromValue<qint64>(expiresAt), text(id)});
}

void AccountStore::deleteRequest(const std::string& id) {
    run(connection_, "DELETE FROM email_requests WHERE id = ?", {text(id)});
}

void AccountStore::createSession(const SignInRecord& s) {
    run(connection_, "INSERT INTO sessions (id, account_id, refresh_digest) VALUES (?, ?, ?)",
        {text(s.id), text(s.accountId), text(s.refreshDigest)});
}

std::optional<SignInRecord> AccountStore::session(const std::string& id) {
    QSqlQuery q = run(connection_, "SELECT id, account_id, refresh_digest FROM sessions WHERE id = ?", {text(id)});
    if (!q.next()) return std::nullopt;
    return SignInRecord{str(q.value(0)), str(q.value(1)), str(q.value(2))};
}

// A session holds a single refresh digest, so the new one overwrites the old, while the session id
// stays the same.
void AccountStore::setRefreshDigest(const std::string& sessionId, const std::string& digest) {
    run(connection_, "UPDATE sessions SET refresh_digest = ? WHERE id = ?", {text(digest), text(sessionId)});
}

void AccountStore::deleteSession(const std::string& id) {
    run(connection_, "DELETE FROM sessions WHERE id = ?", {text(id)});
}

// Spares the session `except`: with s1, s2 and s3 and `except` s2, s1 and s3 are deleted. If
// `except` matches none of the account's sessions, all of them go.
void AccountStore::deleteSessionsOf(const std::string& accountId, const std::string& except) {
    run(connection_, "DELETE FROM sessions WHERE account_id = ? AND id <> ?", {text(accountId), text(except)});
}

}  // namespace tessarine_server
