/*
 * Keeps records as JSON bodies in one SQLite table and, beside it, an index of the ids each record
 * names, so that lookups by a UUID field need not read the bodies. Writing or removing a record
 * changes both tables in one transaction, and transactions can nest through a depth counter. Reads
 * return full copies in the order the records were first stored. Scene texts, file sizes,
 * impersonations and their audit have tables of their own, written independently of the records. A
 * database error is thrown as a runtime_error.
 */
#include "data/record_store.h"

#include "data/schema_catalog.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <stdexcept>

namespace tessarine_server::data {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Takes the message from the query that failed, so it has to be called before that query is used
// again.
[[noreturn]] void fail(const QSqlQuery& query) {
    throw std::runtime_error("record store: " + query.lastError().text().toStdString());
}

void exec(QSqlQuery& query) {
    if (!query.exec()) fail(query);
}

// For fixed statements without values, as the constructor uses them; statements with values are
// prepared and go through exec above.
void run(const QSqlDatabase& db, const char* sql) {
    QSqlQuery query(db);
    if (!query.exec(QString::fromLatin1(sql))) fail(query);
}

// Reads by position: the SELECT has to deliver id, class, owner, project and body in this order,
// as kColumns and the query in get do. A change to one needs the same change in the others.
StoredRecord readRow(const QSqlQuery& query) {
    StoredRecord r;
    r.id = query.value(0).toString().toStdString();
    r.className = query.value(1).toString().toStdString();
    r.owner = query.value(2).toString().toStdString();
    r.projectId = query.value(3).toString().toStdString();
    r.body = tessarine_client::parseJson(query.value(4).toString().toStdString());
    return r;
}

// Runs a query whose values are already bound and reads it to the end. Since the result no longer
// depends on the query, callers can write to or delete from the store while they walk it.
std::vector<StoredRecord> readAll(QSqlQuery& query) {
    exec(query);
    std::vector<StoredRecord> out;
    while (query.next()) out.push_back(readRow(query));
    return out;
}

// The columns carry the alias r, so a query that uses them must name the records table r.
constexpr auto kColumns = "r.id, r.class, r.owner, r.project, r.body";

}  // namespace

// Qt keeps connections in a list by name, and a second one with the same name would replace the
// first. The random part lets several stores live side by side in one process.
RecordStore::RecordStore(const QString& path)
    : connection_(QStringLiteral("records-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path);
    if (!db.open()) throw std::runtime_error("record store: " + db.lastError().text().toStdString());
    // With a write-ahead log, readers on other connections can go on while one writes. NORMAL
    // syncs less often in this mode: a power cut can cost the latest commits but does not damage
    // the database.
    run(db, "PRAGMA journal_mode=WAL");
    run(db, "PRAGMA synchronous=NORMAL");
    // seq records the order of first storing, which the lists sort by; id is unique and is what
    // the upsert in put relies on. The tables are made only when missing, so opening an existing
    // database keeps its data.
    run(db,
        "CREATE TABLE IF NOT EXISTS records (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
        "id TEXT NOT NULL UNIQUE, class TEXT NOT NULL, owner TEXT NOT NULL, project TEXT NOT NULL, "
        "body TEXT NOT NULL)");
    run(db, "CREATE INDEX IF NOT EXISTS records_class_owner ON records (class, owner)");
    // One row for each UUID field that a record fills. The rows are derived from the body and
    // rewritten by put, so nothing else should edit them.
    run(db,
        "CREATE TABLE IF NOT EXISTS relations (id TEXT NOT NULL, field TEXT NOT NULL, "
        "value TEXT NOT NULL)");
    run(db, "CREATE INDEX IF NOT EXISTS relations_field_value ON relations (field, value)");
    run(db, "CREATE INDEX IF NOT EXISTS relations_id ON relations (id)");
    // Deletes and id checks ask who names an id, whatever the field.
    run(db, "CREATE INDEX IF NOT EXISTS relations_value ON relations (value)");
    run(db,
        "CREATE TABLE IF NOT EXISTS scene_texts (scene_id TEXT PRIMARY KEY, content TEXT NOT NULL, "
        "stamp TEXT NOT NULL)");
    run(db,
        "CREATE TABLE IF NOT EXISTS stored_files (id TEXT PRIMARY KEY, owner TEXT NOT NULL, "
        "bytes INTEGER NOT NULL)");
    run(db, "CREATE INDEX IF NOT EXISTS stored_files_owner ON stored_files (owner)");
    // The session is the key, so a session has at most one impersonation at a time.
    run(db,
        "CREATE TABLE IF NOT EXISTS impersonations (session TEXT PRIMARY KEY, admin TEXT NOT NULL, "
        "target TEXT NOT NULL)");
    run(db,
        "CREATE TABLE IF NOT EXISTS impersonation_audit (seq INTEGER PRIMARY KEY AUTOINCREMENT, at TEXT NOT NULL, "
        "admin TEXT NOT NULL, target TEXT NOT NULL, method TEXT NOT NULL, record TEXT NOT NULL)");
}

RecordStore::~RecordStore() {
    // The handle is a temporary that ends with this statement. It must be gone before
    // removeDatabase, which expects no handle to the connection to be in use. The false keeps Qt
    // from opening a closed connection just to close it.
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

std::optional<StoredRecord> RecordStore::get(const std::string& id) const {
    QSqlQuery query(QSqlDatabase::database(connection_));
    query.prepare(QStringLiteral("SELECT r.id, r.class, r.owner, r.project, r.body FROM records r WHERE r.id = ?"));
    query.addBindValue(q(id));
    exec(query);
    if (!query.next()) return std::nullopt;
    return readRow(query);
}

// Finds records through the relations table, so it works only for fields the schema types as UUID,
// such as plotBookId. For another field, a title for instance, the list is empty even if a body
// holds the value.
std::vector<StoredRecord> RecordStore::listBy(const std::string& className, const std::string& field,
                                              const std::string& value) const {
    QSqlQuery query(QSqlDatabase::database(connection_));
    query.prepare(QStringLiteral("SELECT %1 FROM relations l JOIN records r ON r.id = l.id "
                                 "WHERE l.field = ? AND l.value = ? AND r.class = ? ORDER BY r.seq")
                      .arg(QLatin1String(kColumns)));
    query.addBindValue(q(field));
    query.addBindValue(q(value));
    query.addBindValue(q(className));
    return readAll(query);
}

std::vector<StoredRecord> RecordStore::referencing(const std::string& id) const {
    QSqlQuery query(QSqlDatabase::database(connection_));
    // The subquery makes a record that names the id in two fields appear once, where a join would
    // list it twice. The record with the id itself is left out, and so the same id is bound two
    // times.
    query.prepare(QStringLiteral("SELECT %1 FROM records r WHERE r.id IN "
                                 "(SELECT id FROM relations WHERE value = ?) AND r.id <> ? ORDER BY r.seq")
                      .arg(QLatin1String(kColumns)));
    query.addBindValue(q(id));
    query.addBindValue(q(id));
    return readAll(query);
}

std::vector<StoredRecord> RecordStore::listByOwner(const std::string& className, const std::string& owner) const {
    QSqlQuery query(QSqlDatabase::database(connection_));
    query.prepare(QStringLiteral("SELECT %1 FROM records r WHERE r.class = ? AND r.owner = ? ORDER BY r.seq")
                      .arg(QLatin1String(kColumns)));
    query.addBindValue(q(className));
    query.addBindValue(q(owner));
    return readAll(query);
}

std::vector<StoredRecord> RecordStore::listByClass(const std::string& className) const {
    QSqlQuery query(QSqlDatabase::database(connection_));
    // Loads and parses every body of the class; listFields is the lighter way when a few fields
    // are enough.
    query.prepare(
        QStringLiteral("SELECT %1 FROM records r WHERE r.class = ? ORDER BY r.seq").arg(QLatin1String(kColumns)));
    query.addBindValue(q(className));
    return readAll(query);
}

std::vector<RecordStore::FieldRow> RecordStore::listFields(const std::string& className,
                                                           const std::vector<std::string>& fields) const {
    // Adds one placeholder per field, so SQLite takes the values out of the body and the JSON is
    // not parsed here. Two fields give four columns: id, project and the two values.
    QString columns;
    for (std::size_t i = 0; i < fields.size(); ++i) columns += QStringLiteral(", json_extract(r.body, ?)");
    QSqlQuery query(QSqlDatabase::database(connection_));
    query.prepare(QStringLiteral("SELECT r.id, r.project%1 FROM records r WHERE r.class = ? ORDER BY r.seq").arg(columns));
    // Values are bound in the order of the placeholders: the field paths stand in the SELECT part
    // and come first, the class in the WHERE part comes last.
    for (const auto& f : fields) query.addBindValue(QStringLiteral("$.") + q(f));
    query.addBindValue(q(className));
    exec(query);
    std::vector<FieldRow> out;
    while (query.next()) {
        FieldRow row{query.value(0).toString().toStdString(), query.value(1).toString().toStdString(), {}};
        row.fields.reserve(fields.size());
        // Field i sits in column i + 2, after id and project. A field the body lacks comes back as
        // an empty string, so the row has as many entries as fields were asked for, in the same
        // order.
        for (std::size_t i = 0; i < fields.size(); ++i) row.fields.push_back(query.value(int(i) + 2).toString());
        out.push_back(std::move(row));
    }
    return out;
}

void RecordStore::put(const StoredRecord& record) {
    // The record and its relations change together, so a lookup by field does not meet a new body
    // with old relations. Called inside a caller's transaction, this joins it.
    transaction([&] {
        auto db = QSqlDatabase::database(connection_);
        QSqlQuery upsert(db);
        // An existing row is updated in place and keeps its seq. INSERT OR REPLACE would delete it
        // and add a new one, and every edit would move the record to the end of the lists.
        upsert.prepare(
            QStringLiteral("INSERT INTO records (id, class, owner, project, body) VALUES (?, ?, ?, ?, ?) "
                           "ON CONFLICT(id) DO UPDATE SET class = excluded.class, owner = excluded.owner, "
                           "project = excluded.project, body = excluded.body"));
        upsert.addBindValue(q(record.id));
        upsert.addBindValue(q(record.className));
        upsert.addBindValue(q(record.owner));
        upsert.addBindValue(q(record.projectId));
        upsert.addBindValue(q(tessarine_client::dumpJson(record.body)));
        exec(upsert);

        QSqlQuery clear(db);
        // The old relations go first, otherwise a field that was cleared or changed would still be
        // found under its former value.
        clear.prepare(QStringLiteral("DELETE FROM relations WHERE id = ?"));
        clear.addBindValue(q(record.id));
        exec(clear);

        const RecordDef* def = SchemaCatalog::instance().record(record.className);
        // A class the schema does not know is stored all the same, but without relations, so
        // listBy and referencing do not find it by the ids in its body. The return leaves only the
        // lambda.
        if (!def) return;
        QSqlQuery relate(db);
        relate.prepare(QStringLiteral("INSERT INTO relations (id, field, value) VALUES (?, ?, ?)"));
        for (const auto& f : def->fields) {
            // The record's own id is not a reference to another record and is left out. Fields
            // that are missing or null get no row, and the same statement is bound again for each
            // of the others.
            if (f.type != "UUID" || f.name == "id") continue;
            auto it = record.body.find(f.name);
            if (it == record.body.end() || !it->is_string()) continue;
            relate.addBindValue(q(record.id));
            relate.addBindValue(q(f.name));
            relate.addBindValue(q(it->get<std::string>()));
            exec(relate);
        }
    });
}

bool RecordStore::remove(const std::string& id) {
    // Removes the record and the relations that start from it. Relations of other records that
    // name this id stay, so a caller that wants to follow them can ask referencing. The answer is
    // false when there was no such record, and scene texts and file rows are not touched.
    return transaction([&] {
        auto db = QSqlDatabase::database(connection_);
        QSqlQuery del(db);
        del.prepare(QStringLiteral("DELETE FROM records WHERE id = ?"));
        del.addBindValue(q(id));
        exec(del);
        const bool removed = del.numRowsAffected() > 0;
        QSqlQuery rel(db);
        rel.prepare(QStringLiteral("DELETE FROM relations WHERE id = ?"));
        rel.addBindValue(q(id));
        exec(rel);
        return removed;
    });
}

// Reads every text at once, keyed by scene; sceneText is for a single one and also gives its
// stamp.
std::unordered_map<std::string, std::string> RecordStore::sceneTexts() const {
    QSqlQuery query(QSqlDatabase::database(connection_));
    query.prepare(QStringLiteral("SELECT scene_id, content FROM scene_texts"));
    exec(query);
    std::unordered_map<std::string, std::string> out;
    while (query.next()) out.emplace(query.value(0).toString().toStdString(), query.value(1).toString().toStdString());
    return out;
}

std::optional<RecordStore::SceneText> RecordStore::sceneText(const std::string& sceneId) const {
    QSqlQuery query(QSqlDatabase::database(connection_));
    query.prepare(QStringLiteral("SELECT content, stamp FROM scene_texts WHERE scene_id = ?"));
    query.addBindValue(q(sceneId));
    exec(query);
    // No row means that no text was ever put or that it was removed. A scene with an empty text
    // still gives a value, so the two cases can be told apart.
    if (!query.next()) return std::nullopt;
    return SceneText{query.value(0).toString().toStdString(), query.value(1).toString().toStdString()};
}

void RecordStore::putSceneText(const std::string& sceneId, const std::string& content, const std::string& stamp) {
    QSqlQuery query(QSqlDatabase::database(connection_));
    // Content and stamp are replaced together, so the stamp belongs to the text beside it. There
    // is one text per scene and earlier ones are not kept.
    query.prepare(
        QStringLiteral("INSERT INTO scene_texts (scene_id, content, stamp) VALUES (?, ?, ?) "
                       "ON CONFLICT(scene_id) DO UPDATE SET content = excluded.content, "
                       "stamp = excluded.stamp"));
    query.addBindValue(q(sceneId));
    query.addBindValue(q(content));
    query.addBindValue(q(stamp));
    exec(query);
}

void RecordStore::removeSceneText(const std::string& sceneId) {
    QSqlQuery query(QSqlDatabase::database(connection_));
    // A scene without a text is no error; the statement then deletes nothing.
    query.prepare(QStringLiteral("DELETE FROM scene_texts WHERE scene_id = ?"));
    query.addBindValue(q(sceneId));
    exec(query);
}

void RecordStore::putFile(const std::string& id, const std::string& owner, qint64 bytes) {
    QSqlQuery query(QSqlDatabase::database(connection_));
    // Putting an id again replaces owner and size, so a file that is stored anew is not counted
    // twice in fileBytesOf.
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO stored_files (id, owner, bytes) VALUES (?, ?, ?)"));
    query.addBindValue(q(id));
    query.addBindValue(q(owner));
    query.addBindValue(bytes);
    exec(query);
}

void RecordStore::removeFile(const std::string& id) {
    QSqlQuery query(QSqlDatabase::database(connection_));
    // This drops only the row in the table, and with it the file's share of the owner's total.
    query.prepare(QStringLiteral("DELETE FROM stored_files WHERE id = ?"));
    query.addBindValue(q(id));
    exec(query);
}

std::optional<std::string> RecordStore::fileOwner(const std::string& id) const {
    QSqlQuery query(QSqlDatabase::database(connection_));
    query.prepare(QStringLiteral("SELECT owner FROM stored_files WHERE id = ?"));
    query.addBindValue(q(id));
    exec(query);
    if (!query.next()) return std::nullopt;
    return query.value(0).toString().toStdString();
}

qint64 RecordStore::fileBytesOf(const std::string& owner) const {
    QSqlQuery query(QSqlDatabase::database(connection_));
    // SUM over no rows is NULL, so COALESCE gives an owner without files a 0. Two files of 300 and
    // 200 bytes give 500.
    query.prepare(QStringLiteral("SELECT COALESCE(SUM(bytes), 0) FROM stored_files WHERE owner = ?"));
    query.addBindValue(q(owner));
    exec(query);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// Only the outermost begin opens a transaction in SQLite, which does not allow one inside another.
// When a handler's transaction calls put, the depth goes from 1 to 2 and back to 1, and put's work
// stays part of the handler's.
void RecordStore::begin() {
    if (depth_++ == 0 && !QSqlDatabase::database(connection_).transaction())
        throw std::runtime_error("record store: cannot begin a transaction");
}

// An inner commit only lowers the depth; the changes are written for good when the outermost one
// brings it to 0. Each begin therefore needs exactly one commit or rollback.
void RecordStore::commit() {
    if (--depth_ == 0 && !QSqlDatabase::database(connection_).commit())
        throw std::runtime_error("record store: cannot commit");
}

// An inner rollback undoes nothing by itself. The work is undone when the outermost level rolls
// back, so a failure inside has to reach that level and must not be swallowed on the way.
void RecordStore::rollback() {
    if (--depth_ == 0) QSqlDatabase::database(connection_).rollback();
}

void RecordStore::setImpersonation(const std::string& sessionId, const std::string& admin, const std::string& target) {
    QSqlQuery query(QSqlDatabase::database(connection_));
    // Setting a session again replaces its earlier admin and target.
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO impersonations (session, admin, target) VALUES (?, ?, ?)"));
    query.addBindValue(q(sessionId));
    query.addBindValue(q(admin));
    query.addBindValue(q(target));
    exec(query);
}

std::optional<std::string> RecordStore::impersonationOf(const std::string& sessionId) const {
    QSqlQuery query(QSqlDatabase::database(connection_));
    // Gives the target alone, and nothing for a session that impersonates no one.
    query.prepare(QStringLiteral("SELECT target FROM impersonations WHERE session = ?"));
    query.addBindValue(q(sessionId));
    exec(query);
    if (!query.next()) return std::nullopt;
    return query.value(0).toString().toStdString();
}

void RecordStore::appendAudit(const AuditEntry& entry) {
    QSqlQuery query(QSqlDatabase::database(connection_));
    // Entries are only added, never changed, and the table's own seq keeps them in the order they
    // were written, even when two have the same time.
    query.prepare(QStringLiteral(
        "INSERT INTO impersonation_audit (at, admin, target, method, record) VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(q(entry.at));
    query.addBindValue(q(entry.admin));
    query.addBindValue(q(entry.target));
    query.addBindValue(q(entry.method));
    query.addBindValue(q(entry.recordId));
    exec(query);
}

}  // namespace tessarine_server::data
