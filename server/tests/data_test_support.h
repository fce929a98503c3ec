/*
 * Runs the data service inside the test process, with no network between: a test names an endpoint
 * and a method, and call() hands them to the service together with the session of the author
 * asking. SetUp builds the service on a fresh folder, collects the project updates it announces
 * and makes the two sessions. The create helpers go through the same call() as the tests, so what
 * they store has passed the service's own checks. storeSnapshot goes round the service and reads
 * the database file itself.
 */
#pragma once

// A data service on a temporary directory with two signed-in authors, and the client's own
// registry to prove that answers decode as the studio decodes them.

#include "protocol/protocol.h"
#include "server_api.h"

#include <QBuffer>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tessarine_server::testing {

using tessarine_client::Json;

// A small PNG of one colour, as the byte list an upload carries.
inline Json pngByteList(int width = 4, int height = 3, QRgb colour = 0xff336699) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Json list = Json::array();
    // Goes through unsigned char because a plain char may be signed: the first PNG byte, 0x89,
    // must be listed as 137 and not as -119.
    for (char b : png) list.push_back(static_cast<unsigned char>(b));
    return list;
}

class DataServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        service = makeDataService(dir.path());
        // Set before the first profile is made, so that an update raised from here on is recorded.
        // The handler writes to the fixture through this, and updates pile up until the test ends.
        service->onProjectUpdate = [this](const std::string& projectId, const Json& update) {
            updates.push_back(update);
            EXPECT_EQ(update.at("projectId"), projectId);
        };
        alice = signIn("11111111-1111-4111-8111-111111111111", "alice@example.org");
        bob = signIn("22222222-2222-4222-8222-222222222222", "bob@example.org");
    }

    Session signIn(const std::string& userId, const std::string& email) {
        Session s{userId, service->createAuthorProfile(userId, email, false), email};
        return s;
    }

    Json call(const Session& session, const std::string& endpoint, const std::string& method, Json args) {
        // The context holds only a pointer to the session, so the session has to outlive the call.
        CallContext context{endpoint, method, std::move(args), &session};
        return service->call(context);
    }

    // The status of the ApiError the call raises, or 200.
    int status(const Session& session, const std::string& endpoint, const std::string& method, Json args) {
        // Only an ApiError becomes a status; another exception passes through and fails the test.
        try {
            call(session, endpoint, method, std::move(args));
            return 200;
        } catch (const ApiError& e) {
            return e.status();
        }
    }

    // Decodes an answer as the client does for the schema's result word.
    static void expectDecodes(const Json& value, std::string type) {
        // Rewrites the schema's word to the client's, so "List<UUID>" becomes "List<UuidValue>".
        // The search is case-sensitive and "UuidValue" holds no "UUID", so the loop ends.
        for (auto [from, to] : {std::pair{"UUID", "UuidValue"}}) {
            for (auto at = type.find(from); at != std::string::npos; at = type.find(from, at + 1))
                type.replace(at, std::string(from).size(), to);
        }
        EXPECT_NO_THROW(tessarine_client::Protocol::instance().deserialize(value, type))
            << type << ": " << tessarine_client::dumpJson(value).substr(0, 400);
    }

    Json profileOf(const Session& s) { return *service->authorProfile(s.authorId); }

    std::string createProject(const Session& s, const std::string& name) {
        Json req = {{"authorProfile", profileOf(s)}, {"name", name}, {"type", "fiction"}};
        return call(s, "projects", "createProject", {{"req", req}}).at("id").get<std::string>();
    }

    Json createBook(const Session& s, const std::string& projectId, const std::string& title,
                    bool skipInitialDraft = false) {
        Json project = call(s, "projects", "getProjectsForAuthor", {{"profile", profileOf(s)}}).at(0);
        // The request carries the whole project record, not its id, so the record is looked up in
        // the author's list. The author needs at least one project, or at(0) above throws.
        for (const auto& p : call(s, "projects", "getProjectsForAuthor", {{"profile", profileOf(s)}}))
            if (p.at("id") == projectId) project = p;
        Json req = {{"project", project},
                    {"title", title},
                    {"subtitle", nullptr},
                    {"genre", nullptr},
                    {"skipInitialDraft", skipInitialDraft}};
        return call(s, "projects", "createBook", {{"req", req}});
    }

    std::vector<Json> updatesOf(const std::string& entityType) const {
        std::vector<Json> out;
        for (const auto& u : updates)
            if (u.at("entityType") == entityType) out.push_back(u);
        return out;
    }

    // Every stored row (records, their relations, scene texts), in one text to compare before and
    // after a call that must change nothing.
    std::string storeSnapshot() const {
        // Qt keeps connections by name for the whole process, so each snapshot takes a new name.
        const QString name = QUuid::createUuid().toString();
        std::string out;
        {
            // The inner block destroys the query and the connection object before removeDatabase,
            // which needs the connection to be out of use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dir.filePath(QStringLiteral("records.sqlite")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!db.open()) return "cannot open the store";
            // The fixed order makes equal stores give equal text.
            for (const char* sql : {"SELECT * FROM records ORDER BY id", "SELECT * FROM relations ORDER BY id, field",
                                    "SELECT * FROM scene_texts ORDER BY scene_id"}) {
                QSqlQuery query(db);
                query.exec(QString::fromLatin1(sql));
                while (query.next()) {
                    // The separator after each value keeps "a", "bc" apart from "ab", "c". A NULL
                    // reads as an empty string, so the two look alike here.
                    for (int i = 0; i < query.record().count(); ++i)
                        out += query.value(i).toString().toStdString() + '\x1f';
                    out += '\n';
                }
            }
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    }

    // Declared before the service and therefore destroyed after it: the folder is still there
    // while the service shuts down.
    QTemporaryDir dir;
    std::unique_ptr<DataService> service;
    std::vector<Json> updates;
    Session alice;
    Session bob;
};

}  // namespace tessarine_server::testing
