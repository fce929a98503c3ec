// Administrators finding authors and viewing as one of them, the audit of it, and the writes to a
// profile and its published works (own, or the viewed author's, only); avatar uploads.

#include "data/schema_catalog.h"
#include "data_test_support.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace tessarine_server::testing {
namespace {

using data::SchemaCatalog;

class AdminTest : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        alice.sessionId = "aaaaaaaa-0000-4000-8000-000000000001";
        bob.sessionId = "bbbbbbbb-0000-4000-8000-000000000001";
        // Alice administers; Jan is an author like any other.
        service->setAdmin(alice.authorId, true);
        jan = signIn("33333333-3333-4333-8333-333333333333", "jan.novak@example.org");
        jan.sessionId = "cccccccc-0000-4000-8000-000000000001";
        call(jan, "author", "updateProfile",
             {{"authorId", jan.authorId}, {"penName", "Jan"}, {"avatarUrl", nullptr}, {"bio", "Writes sagas"},
              {"websiteUrl", nullptr}, {"isPublic", false}});
        janProject = createProject(jan, "Jan's saga");
        aliceProject = createProject(alice, "Alice's own");
    }

    Json note(const std::string& projectId, const std::string& name) {
        Json body = SchemaCatalog::instance().defaultRecord("Note");
        body["projectId"] = projectId;
        body["name"] = name;
        return body;
    }

    void start(const Session& admin, const Session& target) {
        call(admin, "admin", "logImpersonationStart", {{"targetAuthorId", target.authorId}});
    }

    // The audit's rows as "method record" lines, with who did it for whom checked on the way.
    std::vector<std::string> audit(const Session& admin, const Session& target) const {
        const QString name = QUuid::createUuid().toString();
        std::vector<std::string> out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dir.filePath(QStringLiteral("records.sqlite")));
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(QStringLiteral("SELECT at, admin, target, method, record FROM impersonation_audit "
                                                  "ORDER BY seq")));
            while (query.next()) {
                EXPECT_FALSE(query.value(0).toString().isEmpty());
                EXPECT_EQ(query.value(1).toString().toStdString(), admin.authorId);
                EXPECT_EQ(query.value(2).toString().toStdString(), target.authorId);
                out.push_back(query.value(3).toString().toStdString() + " " + query.value(4).toString().toStdString());
            }
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    }

    Session jan;
    std::string janProject;
    std::string aliceProject;
};

TEST_F(AdminTest, OnlyAdministratorsPingTrueSearchAndStart) {
    EXPECT_EQ(call(alice, "admin", "ping", Json::object()), true);
    EXPECT_EQ(call(bob, "admin", "ping", Json::object()), false);
    EXPECT_EQ(status(bob, "admin", "searchAuthors", {{"query", "ja"}, {"limit", 25}}), 403);
    EXPECT_EQ(status(bob, "admin", "logImpersonationStart", {{"targetAuthorId", jan.authorId}}), 403);
    // Nothing a caller sends makes an administrator: the flag is not on the profile.
    EXPECT_FALSE(profileOf(alice).contains("isAdmin"));
    service->setAdmin(alice.authorId, false);
    EXPECT_EQ(call(alice, "admin", "ping", Json::object()), false);
    EXPECT_EQ(status(alice, "admin", "searchAuthors", {{"query", "ja"}, {"limit", 25}}), 403);
}

TEST_F(AdminTest, SearchFindsByPenNameOrAddressAndShowsPublicFieldsOnly) {
    struct Case {
        const char* query;
        std::int64_t limit;
        std::vector<std::string> penNames;
    } cases[] = {
        {"ja", 25, {"Jan"}},
        {"  JAN ", 25, {"Jan"}},
        {"novak@", 25, {"Jan"}},   // by e-mail address
        {"example.org", 25, {"bob", "Jan"}},  // never the caller
        {"example.org", 1, {"bob"}},
        {"   ", 25, {}},
        {"zzz", 25, {}},
    };
    for (const auto& c : cases) {
        const Json found = call(alice, "admin", "searchAuthors", {{"query", c.query}, {"limit", c.limit}});
        expectDecodes(found, "List<AuthorProfile>");
        std::vector<std::string> names;
        for (const auto& p : found) {
            names.push_back(p.at("penName").get<std::string>());
            EXPECT_EQ(p.at("authUserId"), "00000000-0000-0000-0000-000000000000") << c.query;
            EXPECT_FALSE(p.contains("mustChangePassword")) << c.query;
            EXPECT_FALSE(p.contains("email")) << c.query;
        }
        EXPECT_EQ(names, c.penNames) << c.query << " " << c.limit;
    }
    for (std::int64_t limit : {0, 26, -1})
        EXPECT_EQ(status(alice, "admin", "searchAuthors", {{"query", "ja"}, {"limit", limit}}), 400) << limit;
}

TEST_F(AdminTest, AStartedSessionWritesForTheTargetAuditedAndStaysItselfElsewhere) {
    // Before the start Jan's records are out of reach.
    EXPECT_EQ(status(alice, "note", "createNote", {{"note", note(janProject, "Clue")}}), 403);
    EXPECT_EQ(status(alice, "admin", "logImpersonationStart", {{"targetAuthorId", alice.authorId}}), 400);
    start(alice, jan);

    const Json created = call(alice, "note", "createNote", {{"note", note(janProject, "Clue")}});
    const std::string noteId = created.at("id").get<std::string>();
    // Jan sees it as his own.
    const Json janNotes = call(jan, "note", "getNotesForProject", {{"projectId", janProject}});
    ASSERT_EQ(janNotes.size(), 1u);
    EXPECT_EQ(janNotes.at(0).at("id"), noteId);
    // Reading as Jan by his id, and the profile fields.
    EXPECT_EQ(call(alice, "projects", "getProjectsForAuthor", {{"profile", profileOf(jan)}}).size(), 1u);
    call(alice, "author", "updateProfile",
         {{"authorId", jan.authorId}, {"penName", "Jan N."}, {"avatarUrl", nullptr}, {"bio", nullptr},
          {"websiteUrl", nullptr}, {"isPublic", true}});
    EXPECT_EQ(profileOf(jan).at("penName"), "Jan N.");

    // Alice's own work is still hers, and not audited.
    call(alice, "note", "createNote", {{"note", note(aliceProject, "Mine")}});
    EXPECT_EQ(call(alice, "note", "getNotesForProject", {{"projectId", aliceProject}}).size(), 1u);
    // A record joining both authors is refused.
    Json mixedWork = {{"__className__", "PublishedWork"}, {"authorId", jan.authorId}, {"title", "Mixed"}};
    EXPECT_EQ(status(alice, "social", "addPublishedWork", {{"authorId", alice.authorId}, {"work", mixedWork}}), 403);

    EXPECT_EQ(audit(alice, jan), (std::vector<std::string>{"admin.logImpersonationStart " + jan.authorId,
                                                           "note.createNote " + noteId,
                                                           "author.updateProfile " + jan.authorId}));

    // Another sign-in of the same administrator has no such mark, nor has Jan's own session.
    Session elsewhere = alice;
    elsewhere.sessionId = "aaaaaaaa-0000-4000-8000-000000000002";
    EXPECT_EQ(status(elsewhere, "note", "createNote", {{"note", note(janProject, "Other")}}), 403);
    EXPECT_FALSE(service->canReadProject(elsewhere, janProject));
    EXPECT_TRUE(service->canReadProject(alice, janProject));
    // An administrator who lost the right loses the reach with it.
    service->setAdmin(alice.authorId, false);
    EXPECT_EQ(status(alice, "note", "createNote", {{"note", note(janProject, "Late")}}), 403);
    EXPECT_FALSE(service->canReadProject(alice, janProject));
}

TEST_F(AdminTest, ProfilesAndPublishedWorksAreWrittenByTheirAuthorOnly) {
    auto profileArgs = [](const Session& of) {
        return Json{{"authorId", of.authorId}, {"penName", "Taken"}, {"avatarUrl", nullptr}, {"bio", nullptr},
                    {"websiteUrl", nullptr}, {"isPublic", true}};
    };
    EXPECT_EQ(status(bob, "author", "updateProfile", profileArgs(jan)), 403);
    EXPECT_EQ(profileOf(jan).at("penName"), "Jan");

    Json work = {{"__className__", "PublishedWork"}, {"authorId", jan.authorId}, {"title", "Saga"}, {"year", 2020}};
    const Json stored = call(jan, "social", "addPublishedWork", {{"authorId", jan.authorId}, {"work", work}});
    EXPECT_EQ(stored.at("authorId"), jan.authorId);
    // The author's own profile lists the works, as the profile editor shows them.
    const Json own = call(jan, "author", "getAuthorProfile", {{"authUserId", jan.userId}});
    expectDecodes(own, "AuthorProfile");
    ASSERT_EQ(own.at("publishedWorks").size(), 1u);
    EXPECT_EQ(own.at("publishedWorks").at(0).at("title"), "Saga");
    Json changed = stored;
    changed["title"] = "Stolen";
    struct Case {
        const char* name;
        const char* method;
        Json args;
    } refused[] = {
        {"add for another", "addPublishedWork", {{"authorId", jan.authorId}, {"work", work}}},
        {"add in another's name", "addPublishedWork", {{"authorId", bob.authorId}, {"work", work}}},
        {"update another's", "updatePublishedWork", {{"work", changed}}},
        {"delete another's", "deletePublishedWork", {{"workId", stored.at("id")}}},
    };
    for (const auto& c : refused) EXPECT_EQ(status(bob, "social", c.method, c.args), 403) << c.name;
    // Bob's own work cannot be handed to Jan either.
    Json bobs = {{"__className__", "PublishedWork"}, {"authorId", bob.authorId}, {"title", "Mine"}};
    const Json bobWork = call(bob, "social", "addPublishedWork", {{"authorId", bob.authorId}, {"work", bobs}});
    Json handedOver = bobWork;
    handedOver["authorId"] = jan.authorId;
    EXPECT_EQ(status(bob, "social", "updatePublishedWork", {{"work", handedOver}}), 403);

    // An administrator viewing as Jan edits Jan's works; each write is audited.
    start(alice, jan);
    call(alice, "social", "updatePublishedWork", {{"work", changed}});
    call(alice, "social", "deletePublishedWork", {{"workId", stored.at("id")}});
    const Json directory = call(jan, "social", "getPublicAuthorById", {{"authorId", jan.authorId}});
    EXPECT_TRUE(directory.at("publishedWorks").empty());
    const auto rows = audit(alice, jan);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], "social.updatePublishedWork " + stored.at("id").get<std::string>());
    EXPECT_EQ(rows[2], "social.deletePublishedWork " + stored.at("id").get<std::string>());
}

TEST_F(AdminTest, AvatarsArePicturesOfAtMostEightMegabytesJudgedByTheirBytes) {
    auto upload = [&](Json bytes, const char* name) {
        return status(alice, "fileUpload", "uploadAvatar", {{"fileBytes", std::move(bytes)}, {"fileName", name}});
    };
    EXPECT_EQ(upload(pngByteList(), "me.png"), 200);
    EXPECT_EQ(upload(pngByteList(), "me.txt"), 200);  // the name tells nothing
    Json text = Json::array();
    for (char c : std::string("not a picture at all")) text.push_back(static_cast<unsigned char>(c));
    EXPECT_EQ(upload(text, "fake.png"), 400);
    try {
        call(alice, "fileUpload", "uploadAvatar", {{"fileBytes", text}, {"fileName", "fake.png"}});
    } catch (const ApiError& e) {
        EXPECT_STREQ(e.what(), "Choose a PNG, JPEG or WebP image of at most 8 MB.");
    }
    // A GIF is a picture, but not one of the three.
    Json gif = Json::array();
    for (int c : std::initializer_list<int>{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'}) gif.push_back(c);
    EXPECT_EQ(upload(gif, "a.gif"), 400);
    // Past 8 MiB: a PNG header followed by padding is refused before anything is read of it.
    auto lists = std::make_shared<std::map<std::string, QByteArray>>();
    QByteArray big;
    for (const auto& b : pngByteList()) big.append(static_cast<char>(b.get<int>()));
    big.append(QByteArray(8 * 1024 * 1024, '\0'));
    (*lists)["fileBytes"] = big;
    CallContext context{"fileUpload", "uploadAvatar", {{"fileBytes", Json::array()}, {"fileName", "big.png"}}, &alice};
    context.byteLists = lists;
    EXPECT_THROW(service->call(context), ApiError);
    // Other uploads keep whatever they are given.
    EXPECT_EQ(status(alice, "fileUpload", "uploadResearchBoardImage",
                     {{"fileBytes", text}, {"boardId", "b"}, {"imageId", "i"}, {"fileName", "notes.png"}}),
              200);
}

}  // namespace
}  // namespace tessarine_server::testing
