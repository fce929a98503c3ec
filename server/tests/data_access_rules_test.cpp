// Every method that takes an id, called by every kind of caller: what the rule of each method
// allows, and that a refused call leaves every stored row as it was.

#include "data/data_service_impl.h"
#include "data/schema_catalog.h"
#include "data_test_support.h"

#include <QFile>

#include <map>
#include <set>

namespace tessarine_server::testing {
namespace {

using data::DataServiceImpl;
using data::SchemaCatalog;
using Access = DataServiceImpl::Access;
using Level = DataServiceImpl::Level;

// A small world shared by the tests. alice owns a project with two books, a note, a screenplay and
// a team. bob, dave and erin collaborate on one book as viewer, editor and co-author, and frank
// did until he was removed. gina and hank belong to the team, and carol has no part in anything.
// It is built through the service's own calls, so the stored rows are those that real use would
// leave.
class AccessRulesTest : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        // bob: viewer of the shared book; the rest as named.
        carol = signIn("33333333-3333-4333-8333-333333333333", "carol@example.org");
        dave = signIn("44444444-4444-4444-8444-444444444444", "dave@example.org");
        erin = signIn("55555555-5555-4555-8555-555555555555", "erin@example.org");
        frank = signIn("66666666-6666-4666-8666-666666666666", "frank@example.org");
        gina = signIn("77777777-7777-4777-8777-777777777777", "gina@example.org");
        hank = signIn("88888888-8888-4888-8888-888888888888", "hank@example.org");

        id["project"] = createProject(alice, "Alice's");
        id["book"] = createBook(alice, id["project"], "Shared").at("id").get<std::string>();
        id["otherBook"] = createBook(alice, id["project"], "Other").at("id").get<std::string>();
        // A new book already comes with a draft, a chapter and a scene, so the ids are read back
        // rather than created. at throws when one is missing, which stops the set-up instead of
        // storing an empty id.
        id["draft"] = call(alice, "projects", "getDraftsForBook", {{"bookId", id["book"]}}).at(0).at("id").get<std::string>();
        const Json chapters = call(alice, "projects", "getChaptersAndScenesForDraft", {{"draftId", id["draft"]}});
        id["chapter"] = chapters.at(0).at("id").get<std::string>();
        id["scene"] = chapters.at(0).at("scenes").at(0).at("id").get<std::string>();
        // Starts from the schema's default record so that every field is present. The note belongs
        // to the project and not to the shared book, which puts it out of the collaborators'
        // reach.
        Json note = SchemaCatalog::instance().defaultRecord("Note");
        note["projectId"] = id["project"];
        id["note"] = call(alice, "note", "createNote", {{"note", note}}).at("id").get<std::string>();
        id["document"] = call(alice, "screenplay", "createDocument",
                              {{"projectId", id["project"]}, {"title", "Pilot"}, {"now", "2026-03-01T10:00:00.000Z"}})
                             .at("id")
                             .get<std::string>();
        id["team"] = call(alice, "team", "createTeam", {{"name", "Alice's team"}, {"description", ""}})
                         .at("id")
                         .get<std::string>();

        // The first element spells out std::pair because the list's element type is deduced from
        // it; the bare braces after it could not be deduced on their own.
        for (auto [who, role] : {std::pair{&bob, "viewer"}, {&dave, "editor"}, {&erin, "coAuthor"}, {&frank, "coAuthor"}}) {
            const Json invite = call(alice, "collaborator", "inviteCollaborator",
                                     {{"bookId", id["book"]}, {"identifier", who->email}, {"role", role}});
            // An invitation counts only once the invited account accepts it, so this call is made
            // as that person and not as alice.
            call(*who, "collaborator", "acceptInvite", {{"collaboratorId", invite.at("id")}});
            // The collaborator record the tests use is bob's. That is why the viewer is the one
            // caller treated as its invitee further down.
            if (who == &bob) id["collaborator"] = invite.at("id").get<std::string>();
            // frank had accepted as co-author, the strongest role handed out here, before being
            // removed. Any right that outlived the removal would show up in his calls.
            if (who == &frank) call(alice, "collaborator", "removeCollaborator", {{"collaboratorId", invite.at("id")}});
        }
        for (auto [who, role] : {std::pair{&gina, "member"}, {&hank, "admin"}}) {
            const Json invite = call(alice, "team", "inviteMember",
                                     {{"teamId", id["team"]}, {"identifier", who->email}, {"role", role}});
            call(*who, "team", "acceptInvite", {{"memberId", invite.at("id")}});
            // Likewise the team member record is gina's, so hank, though an admin, is not its
            // invitee.
            if (who == &gina) id["member"] = invite.at("id").get<std::string>();
        }
    }

    // What each caller reaches of each record of the world, written out by hand.
    Level expectedLevel(const std::string& caller, const std::string& record) const {
        // Kept apart from the service's own logic, so that a mistake there is not repeated here.
        // For example, an editor has Text on "scene" but falls through to None on "project",
        // because sharing a book does not share the project around it. The stranger and the
        // removed collaborator match no branch and get None everywhere.
        static const std::set<std::string> inBook = {"book", "draft", "chapter", "scene"};
        if (caller == "owner") return Level::Owner;
        if (inBook.contains(record)) {
            if (caller == "viewer") return Level::Read;
            if (caller == "editor") return Level::Text;
            if (caller == "coAuthor") return Level::Write;
        }
        if (record == "collaborator" && caller == "viewer") return Level::Read;  // its own
        if (record == "team" || record == "member") {
            if (caller == "teamMember") return Level::Read;
            if (caller == "teamAdmin") return Level::Write;
        }
        return Level::None;
    }

    // Turns a rule and a level into yes or no. The comparisons need Level to be ordered None,
    // Read, Text, Write, Owner: with the rule Text, a viewer's Read fails and a co-author's Write
    // passes.
    static bool permits(Access rule, Level level, bool invitee) {
        switch (rule) {
            case Access::Open:
                return true;
            case Access::Read:
            case Access::Comment:
                return level >= Level::Read;
            case Access::Text:
                return level >= Level::Text;
            case Access::Write:
                return level >= Level::Write;
            case Access::Owner:
                return level >= Level::Owner;
            // The level does not count here. Not even the owner may answer an invitation that was
            // sent to someone else, whereas Leave below admits both.
            case Access::Invitee:
                return invitee;
            case Access::Leave:
                return invitee || level >= Level::Owner;
            case Access::Moderator:  // nobody in this world is one, nor an administrator
            case Access::Admin:
            case Access::Refused:
                return false;
        }
        // Not reached for the values listed above. Leaving out a default case lets the compiler
        // warn when a new Access value is not handled.
        return false;
    }

    // The world's record that an id argument of this name stands for.
    std::string recordFor(const std::string& param) const {
        static const std::map<std::string, std::string> byName = {
            {"projectId", "project"},   {"targetProjectId", "project"},
            {"bookId", "book"},         {"draftId", "draft"},
            {"chapterId", "chapter"},   {"sceneId", "scene"},
            {"noteId", "note"},         {"documentId", "document"},
            {"teamId", "team"},         {"memberId", "member"},
            {"collaboratorId", "collaborator"},
        };
        if (auto it = byName.find(param); it != byName.end()) return it->second;
        // The id then exists but may be of another kind than the method expects, which is one
        // reason why a refused call may answer 400 as well as 403.
        return "scene";  // any other id: a record in the shared book
    }

    Session carol, dave, erin, frank, gina, hank;
    // Ids by record name, with the same names that expectedLevel and recordFor use. Indexing with
    // a misspelt name would quietly add an empty id, while at throws.
    std::map<std::string, std::string> id;
};

TEST_F(AccessRulesTest, EveryMethodHasARuleAndAMethodWithoutOneIsRefused) {
    // A method added to the catalogue without a rule fails here by name. The next test counts on
    // this when it takes each rule without checking for one.
    for (const auto& m : SchemaCatalog::instance().methods())
        EXPECT_TRUE(DataServiceImpl::accessRule(m.endpoint, m.name).has_value()) << m.endpoint << "." << m.name;
    EXPECT_FALSE(DataServiceImpl::accessRule("projects", "dropEverything").has_value());
}

TEST_F(AccessRulesTest, EachCallerIsHeldToTheRuleOfEveryMethodThatTakesAnId) {
    // The names must match those compared in expectedLevel and in the invitee test below; a
    // misspelt one would silently be expected to have no access.
    const std::vector<std::pair<std::string, const Session*>> callers = {
        {"stranger", &carol}, {"removedCollaborator", &frank}, {"viewer", &bob},      {"editor", &dave},
        {"coAuthor", &erin},  {"teamMember", &gina},           {"teamAdmin", &hank}, {"owner", &alice},
    };
    const SchemaCatalog& schema = SchemaCatalog::instance();
    int denied = 0;
    int allowed = 0;
    for (const auto& m : schema.methods()) {
        // Left out are streams, which are not plain calls, and methods that work without signing
        // in, where there is no caller to hold to a rule.
        if (m.stream || !m.authenticated) continue;
        // The records this method's ids point to, one entry per id argument. They decide what is
        // expected of each caller.
        std::vector<std::string> named;
        Json args = Json::object();
        for (const auto& p : m.params) {
            if (p.type == "UUID") {
                // Ids of authors are the caller's own (filled in per caller below).
                const bool author = p.name == "authorId" || p.name == "profileId" || p.name == "authorProfileId" ||
                                    p.name == "moderatorId" || p.name == "authUserId" || p.name == "ownerId" ||
                                    p.name == "favoritedAuthorId" || p.name == "assignedToProfileId";
                if (!author) named.push_back(recordFor(p.name));
                // Null marks a place that is filled in for each caller below. Other ids are the
                // same for everyone and point into alice's world.
                args[p.name] = author ? Json() : Json(id.at(recordFor(p.name)));
            } else if (p.type == "AuthorProfile") {
                args[p.name] = nullptr;
            } else {
                args[p.name] = schema.defaultValue(p.type);
            }
        }
        // Methods that take no id, or only the caller's own, touch no record of this world, so
        // there is nothing to predict.
        if (named.empty()) continue;
        const Access rule = *DataServiceImpl::accessRule(m.endpoint, m.name);
        for (const auto& [role, session] : callers) {
            bool expected = true;
            for (const auto& record : named) {
                const bool invitee = (record == "member" && role == "teamMember") ||
                                     (record == "collaborator" && role == "viewer");
                // Every record named must permit the call. With a project id and a book id under
                // the rule Read, the viewer passes on the book, fails on the project, and so is
                // expected to be refused.
                expected = expected && permits(rule, expectedLevel(role, record), invitee);
            }
            // A fresh copy for each caller; otherwise the ids filled in for the first would no
            // longer be null and would be sent for all the others.
            Json callArgs = args;
            for (const auto& p : m.params) {
                if (!callArgs[p.name].is_null()) continue;
                // The sign-in id and the author id are different values, and only authUserId takes
                // the first.
                if (p.type == "UUID") callArgs[p.name] = p.name == "authUserId" ? session->userId : session->authorId;
                if (p.type == "AuthorProfile") callArgs[p.name] = profileOf(*session);
            }
            const std::string what = role + " " + m.endpoint + "." + m.name;
            if (!expected) {
                ++denied;
                // Taken right before the call, so a difference afterwards can only come from the
                // refused call itself.
                const std::string before = storeSnapshot();
                const int answer = status(*session, m.endpoint, m.name, callArgs);
                // Default arguments may be rejected as unfit before or instead of the access rule,
                // so 400 is accepted too. Either way the store must be unchanged.
                EXPECT_TRUE(answer == 403 || answer == 400) << what << " answered " << answer;
                // Of the permitted calls only the owner's are run. For the other callers this test
                // checks refusals and does not count what they are allowed.
                EXPECT_EQ(storeSnapshot(), before) << what << " changed the store";
            } else if (role == "owner") {
                ++allowed;
                // Run on a copy of the world: an allowed call may delete what the others need.
                QTemporaryDir copy;
                // The target directory is new and empty, which matters because QFile::copy does
                // not overwrite an existing file.
                ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("records.sqlite")), copy.filePath(QStringLiteral("records.sqlite"))));
                auto other = makeDataService(copy.path());
                CallContext context{m.endpoint, m.name, callArgs, session};
                try {
                    other->call(context);
                } catch (const ApiError& e) {
                    // The arguments are mostly defaults, so an allowed call may still fail for
                    // reasons such as bad input. Only a 403 would mean that the rule turned the
                    // owner away.
                    EXPECT_NE(e.status(), 403) << what << ": " << e.what();
                }
            }
        }
    }
    // Guards against a test that passes because it did nothing: if the catalogue or the filters
    // above left few methods, these minimums would fail.
    EXPECT_GT(denied, 500);
    EXPECT_GT(allowed, 100);
}

TEST_F(AccessRulesTest, AMemberCannotPromoteItself) {
    EXPECT_EQ(status(gina, "team", "updateMemberRole", {{"memberId", id["member"]}, {"role", "admin"}}), 403);
    // hank is a team admin and reaches the member record with Write, yet changing a role takes the
    // owner.
    EXPECT_EQ(status(hank, "team", "updateMemberRole", {{"memberId", id["member"]}, {"role", "admin"}}), 403);
    for (const auto& member : call(gina, "team", "getMyTeamMemberships", Json::object()))
        EXPECT_EQ(member.at("role"), "member");
    // Nor, being no admin, invite an outsider.
    EXPECT_EQ(status(gina, "team", "inviteMember",
                     {{"teamId", id["team"]}, {"identifier", "carol@example.org"}, {"role", "member"}}),
              403);
    // The same arguments succeed for alice, which shows that the refusals above were about the
    // caller and not the request.
    EXPECT_EQ(call(alice, "team", "updateMemberRole", {{"memberId", id["member"]}, {"role", "admin"}}).at("role"),
              "admin");
}

TEST_F(AccessRulesTest, ACollaboratorOfOneBookReachesNoReviewOfTheOwnersOtherWorks) {
    // Points to the screenplay, which lies in the same project as the shared book but outside that
    // book.
    const Json target = {{"__className__", "CreativeTarget"}, {"projectId", id["project"]},
                         {"assetType", "screenplay"},         {"assetId", id["document"]},
                         {"nodeType", "document"}};
    // A real thread is needed, so that the reply and resolve calls below are refused for lack of
    // access and not because the id is unknown.
    const Json thread = call(alice, "creativeReview", "createThread",
                             {{"draft",
                               {{"__className__", "CreativeReviewThread"},
                                {"target", target},
                                {"authorProfileId", alice.authorId},
                                {"body", "Tighten the opening."},
                                {"createdAt", "2026-03-01T10:00:00.000Z"}}}});
    // All three active roles are tried, up to co-author, as none of them reaches beyond the shared
    // book.
    for (const Session* who : {&bob, &dave, &erin}) {
        const std::string before = storeSnapshot();
        EXPECT_EQ(status(*who, "creativeReview", "listThreads", {{"target", target}}), 403);
        EXPECT_EQ(status(*who, "creativeReview", "listRevisions", {{"target", target}}), 403);
        // This call names no work at all. The server has to find out from the parent thread which
        // work it belongs to before it can refuse.
        EXPECT_EQ(status(*who, "creativeReview", "reply", {{"parentId", thread.at("id")}, {"body", "Mine"}}), 403);
        EXPECT_EQ(status(*who, "creativeReview", "resolve", {{"threadId", thread.at("id")}, {"resolved", true}}), 403);
        EXPECT_EQ(status(*who, "creativeReview", "createRevision",
                         {{"target", target},
                          {"title", "Mine"},
                          {"payload", "{}"},
                          {"kind", "manual"},
                          {"summary", nullptr},
                          {"notes", nullptr},
                          {"expectedRevisionToken", nullptr}}),
                  403);
        EXPECT_EQ(storeSnapshot(), before);
    }
    EXPECT_EQ(call(alice, "creativeReview", "listThreads", {{"target", target}}).size(), 1u);
}

TEST_F(AccessRulesTest, ACollaboratorCannotMoveItsOwnRecordsIntoTheOwnersWork) {
    // erin owns this project and is co-author of the shared book, so she may edit the records
    // where they are now and may even write at the destination. Moving them across must be refused
    // all the same.
    const std::string erinProject = createProject(erin, "Erin's");
    const std::string erinBook = createBook(erin, erinProject, "Erin's book").at("id").get<std::string>();
    Json page = SchemaCatalog::instance().defaultRecord("FrontMatterPage");
    page["bookId"] = erinBook;
    page["pageType"] = "dedication";
    // Keeps the stored version from the reply, so that the update below refers to an existing
    // page.
    page = call(erin, "frontMatter", "createPage", {{"page", page}});
    Json task = SchemaCatalog::instance().defaultRecord("Task");
    task["title"] = "Erin's task";
    task["authorProfileId"] = erin.authorId;
    task = call(erin, "task", "createTask", {{"task", task}, {"authorProfileId", erin.authorId}});

    const std::string before = storeSnapshot();
    // Differs from the stored page in its book alone, which leaves the new destination as the only
    // reason for the 403.
    Json moved = page;
    moved["bookId"] = id["book"];
    EXPECT_EQ(status(erin, "frontMatter", "updatePage", {{"page", moved}}), 403);
    Json linked = task;
    // A link counts like a move: the task stays erin's, but it would attach itself to a scene of
    // alice's.
    linked["linkedEntityId"] = id["scene"];
    EXPECT_EQ(status(erin, "task", "updateTask", {{"task", linked}}), 403);
    EXPECT_EQ(storeSnapshot(), before);
    // The set-up makes no front matter for this book, so an empty list means that the page did not
    // arrive.
    EXPECT_TRUE(call(alice, "frontMatter", "getPagesForBook", {{"bookId", id["book"]}}).empty());
}

TEST_F(AccessRulesTest, AnInvitationByPenNameReachesTheOneAccountThatHoldsIt) {
    // Both start as "sam", from their addresses.
    const Session first = signIn("99999999-9999-4999-8999-999999999991", "sam@example.org");
    // The part before the @ is the same in both addresses, and that part becomes the pen name.
    const Session second = signIn("99999999-9999-4999-8999-999999999992", "sam@elsewhere.org");
    const std::string before = storeSnapshot();
    // With two holders of the name the answer is 409. Picking either one could give access to the
    // wrong person, so nobody is invited.
    EXPECT_EQ(status(alice, "collaborator", "inviteCollaborator",
                     {{"bookId", id["book"]}, {"identifier", "sam"}, {"role", "viewer"}}),
              409);
    EXPECT_EQ(status(alice, "team", "inviteMember", {{"teamId", id["team"]}, {"identifier", "sam"}, {"role", "member"}}),
              409);
    EXPECT_EQ(storeSnapshot(), before);

    // Renaming the first account leaves a single "sam". The new name "Samuel" begins with the same
    // letters, so the invitation below also shows that only a full match counts.
    call(first, "author", "updateProfile",
         {{"authorId", first.authorId},
          {"penName", "Samuel"},
          {"avatarUrl", nullptr},
          {"bio", nullptr},
          {"websiteUrl", nullptr},
          {"isPublic", false}});
    const Json invite = call(alice, "collaborator", "inviteCollaborator",
                             {{"bookId", id["book"]}, {"identifier", "sam"}, {"role", "viewer"}});
    EXPECT_EQ(invite.at("profileId"), second.authorId);
    EXPECT_EQ(invite.at("profile").at("id"), second.authorId);
    // The account that gave up the name cannot take the invitation: it is tied to the profile
    // found when it was sent, not to whoever asks.
    EXPECT_EQ(status(first, "collaborator", "acceptInvite", {{"collaboratorId", invite.at("id")}}), 403);
    EXPECT_EQ(call(second, "collaborator", "acceptInvite", {{"collaboratorId", invite.at("id")}}).at("profileId"),
              second.authorId);
}

}  // namespace
}  // namespace tessarine_server::testing

namespace tessarine_server::testing {
namespace {

TEST_F(AccessRulesTest, AProjectStreamOfACollaboratorCarriesOnlyTheSharedBook) {
    // One update as it was announced: the step that caused it and the book id that came with it.
    struct Seen {
        std::string what;
        std::string book;
    };
    std::vector<Seen> seen;
    std::string what;
    // Installed after the set-up, so the updates from building the world are not counted. The
    // callback reads what by reference, which gives the right label only because an update is
    // announced while its call is still running.
    service->onProjectUpdateInBook = [&](const std::string& projectId, const std::string& bookId, const Json&) {
        EXPECT_EQ(projectId, id["project"]);
        seen.push_back({what, bookId});
    };
    // Finds a scene in alice's other book. It shares the project with the first, so the project id
    // alone cannot tell the two updates apart.
    const std::string otherDraft =
        call(alice, "projects", "getDraftsForBook", {{"bookId", id["otherBook"]}}).at(0).at("id").get<std::string>();
    const std::string otherScene = call(alice, "projects", "getChaptersAndScenesForDraft", {{"draftId", otherDraft}})
                                       .at(0)
                                       .at("scenes")
                                       .at(0)
                                       .at("id")
                                       .get<std::string>();
    what = "shared scene";
    call(alice, "projects", "renameScene", {{"sceneId", id["scene"]}, {"newName", "Shared"}});
    what = "private scene";
    call(alice, "projects", "renameScene", {{"sceneId", otherScene}, {"newName", "Private"}});
    what = "note";
    Json note = SchemaCatalog::instance().defaultRecord("Note");
    note["projectId"] = id["project"];
    call(alice, "note", "createNote", {{"note", note}});
    what = "screenplay";
    call(alice, "screenplay", "createDocument",
         {{"projectId", id["project"]}, {"title", "Second"}, {"now", "2026-03-01T10:00:00.000Z"}});

    // Four calls, one update each. A missing update would otherwise go unnoticed, since the loop
    // only looks at those that came.
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& s : seen) {
        EXPECT_TRUE(service->canSeeUpdate(alice, id["project"], s.book)) << s.what;
        // bob must see the rename in the shared book and none of the other three. The test does
        // not fix which book id the note and the screenplay carry, only that it does not let a
        // collaborator see them.
        EXPECT_EQ(service->canSeeUpdate(bob, id["project"], s.book), s.what == "shared scene") << s.what;
        EXPECT_FALSE(service->canSeeUpdate(carol, id["project"], s.book)) << s.what;
        // frank's earlier place in the book no longer counts, not even for the shared scene.
        EXPECT_FALSE(service->canSeeUpdate(frank, id["project"], s.book)) << s.what;
    }
}

}  // namespace
}  // namespace tessarine_server::testing
