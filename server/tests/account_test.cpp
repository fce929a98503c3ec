/*
 * Exercises the account endpoints through a TestServer and checks reply statuses, refusal classes
 * and reasons, and what ends up stored. Registration is a chain: startRegistration gives a request
 * id, the code sent to the address turns that id into a token, and finishRegistration spends the
 * token together with a password. A password reset follows the same three steps. The tokens of the
 * resulting session are then aged by moving the server's clock, damaged, reused or signed out, to
 * see which calls still accept them. The last tests look below the endpoints, at the key file, the
 * studio's own client and the account database.
 */
#include "server_fixture.h"
#include "test_task.h"

#include "crypto.h"

#include "protocol/client.h"
#include "protocol/endpoint_call_exception.h"
#include "protocol/sign_in_modules.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace tessarine_server::testing {
namespace {

// signUp is given no password, yet the logins after it use this one, so the two must agree. Some
// tests spell the same text out as a literal and must change along with it.
const std::string kPassword = "correct horse battery";
using Refusal = std::pair<std::string, std::string>;

// An ended session is reported as the JSON value false rather than as an error, so a reply other
// than true counts as signed out. The token has to be a JSON string; get throws on null, so a
// missing token fails the test instead of passing for a signed-out one.
bool signedIn(TestServer& t, const Json& token) {
    return t.call("authCore.status", "isSignedIn", {}, token.get<std::string>()).json() == true;
}

// The sign-in module exception a refusal carries: class name and reason.
Refusal refusal(const Reply& reply) {
    // The body has to hold a className string and an object under data. The reason is optional and
    // becomes an empty string, so for refusals without one only the first half of the pair is
    // worth comparing.
    const Json body = reply.json();
    return {body["className"].get<std::string>(), body["data"].value("reason", std::string())};
}

TEST(AccountTest, RegistrationSendsACodeCreatesTheProfileAndSignsIn) {
    TestServer t;
    // Capitals and a trailing space are deliberate input here: further down the pen name is
    // expected as "mira.holt", and the login uses the lower-case address without the space.
    const Json success = t.signUp("Mira.Holt@Example.org ");

    const auto session = tessarine_client::SignInSuccess::fromJson(success);
    EXPECT_EQ(success["__className__"], "authCore.SignInSuccess");
    EXPECT_FALSE(session.token.empty());
    // These are ASSERTs because the optional is dereferenced below; going on without a value would
    // be undefined.
    ASSERT_TRUE(session.refreshToken.has_value());
    ASSERT_TRUE(session.tokenExpiresAt.has_value());
    // The clock counts seconds and the session counts microseconds. With the clock at 1000, a
    // token that lives 900 seconds must expire at exactly 1,900,000,000.
    EXPECT_EQ(session.tokenExpiresAt->microsecondsSinceEpoch(), (t.clock + 900) * 1'000'000);

    // The profile was made with the account, from the address as the server keeps it.
    const std::string authorId = t.authorOf(success);
    ASSERT_FALSE(authorId.empty());
    EXPECT_EQ(t.data().profiles[authorId]["penName"], "mira.holt");
    EXPECT_EQ(t.data().profiles[authorId]["mustChangePassword"], false);

    // An account has two ids: the sign-in id in authUserId and the author id of its profile. This
    // call looks up by the first and must answer with the second.
    const Reply profile = t.call("author", "getAuthorProfile", {{"authUserId", success["authUserId"]}}, session.token);
    ASSERT_EQ(profile.status, 200);
    EXPECT_EQ(profile.json()["id"], authorId);

    // Makes the new author the owner of this project in the test data, so the 200 below depends on
    // the server turning the token into this author's id. A valid token of somebody else gets 403.
    t.data().projectOwners["6f1c2d3e-4b5a-4c6d-8e7f-8091a2b3c4d5"] = authorId;
    const Reply project =
        t.call("projects", "get", {{"projectId", "6f1c2d3e-4b5a-4c6d-8e7f-8091a2b3c4d5"}}, session.token);
    EXPECT_EQ(project.status, 200);

    // The same address signs in with its password.
    EXPECT_EQ(t.logIn("mira.holt@example.org", kPassword)["authUserId"], success["authUserId"]);
}

TEST(AccountTest, OutboxFileNamesAddressAndCode) {
    TestServer t;
    t.call("emailIdp", "startRegistration", {{"email", "ana@example.org"}});
    const std::string code = t.codeFor("ana@example.org");
    // The code is text, not a number: leading zeros count, so "00012345" is a full code while
    // 12345 would not be.
    EXPECT_EQ(code.size(), 8u);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
}

TEST(AccountTest, LoginRefusals) {
    TestServer t;
    t.signUp("ana@example.org");
    // Plain pointers are enough here, as they refer to string literals and to kPassword, which
    // lives as long as the program.
    struct Case {
        const char* email;
        const char* password;
    };
    // Wrong password, unknown address, malformed address and empty password must all give the same
    // status, class and reason. If one of them differed, a caller could tell from the answer which
    // addresses have an account.
    for (const Case& c : {Case{"ana@example.org", "wrong password!!"}, Case{"nobody@example.org", kPassword.c_str()},
                          Case{"not an address", kPassword.c_str()}, Case{"ana@example.org", ""}}) {
        const Reply reply = t.call("emailIdp", "login", {{"email", c.email}, {"password", c.password}});
        EXPECT_EQ(reply.status, 401) << c.email;
        EXPECT_EQ(refusal(reply), (Refusal{"authIdp.EmailAccountLoginException", "invalidCredentials"}));
    }
}

TEST(AccountTest, AnAddressWithAnAccountGetsNoCode) {
    TestServer t;
    t.signUp("ana@example.org");
    const Reply again = t.call("emailIdp", "startRegistration", {{"email", "ana@example.org"}});
    // The reply looks like that of a new registration, a 200 with a request id. Only the address
    // itself shows the difference, because no code arrives there.
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(t.codeFor("ana@example.org"), "");
    // The code has the right shape, eight digits, and the id came from the server, yet the reason
    // is the same "invalid" that an unknown id gets.
    const Reply verify = t.call("emailIdp", "verifyRegistrationCode",
                                {{"accountRequestId", again.json()}, {"verificationCode", "00000000"}});
    EXPECT_EQ(refusal(verify).second, "invalid");
}

TEST(AccountTest, VerificationCodeRefusals) {
    TestServer t;
    const Json id = t.call("emailIdp", "startRegistration", {{"email", "ana@example.org"}}).json();
    const std::string code = t.codeFor("ana@example.org");
    // Guarantees a wrong code whatever the server drew: if the real one happens to be "11111111",
    // the other constant is used.
    const std::string wrong = code == "11111111" ? "22222222" : "11111111";
    auto verify = [&](const Json& requestId, const std::string& c) {
        return t.call("emailIdp", "verifyRegistrationCode", {{"accountRequestId", requestId}, {"verificationCode", c}});
    };

    // A malformed id and a well-formed but unknown one are refused alike, even with a genuine
    // code. Neither may count as an attempt on the real request, or the count below would be off
    // by two.
    EXPECT_EQ(refusal(verify("not-a-uuid", code)).second, "invalid");
    EXPECT_EQ(refusal(verify("0b8c4a50-9a3e-4c61-b0a4-0f2c7d1e9a11", code)).second, "invalid");
    // Five wrong codes are the limit: the first four answer "invalid", and the fifth already
    // answers "tooManyAttempts".
    for (int i = 0; i < 4; ++i) {
        const Reply r = verify(id, wrong);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(refusal(r), (Refusal{"authIdp.EmailAccountRequestException", "invalid"}));
    }
    EXPECT_EQ(refusal(verify(id, wrong)).second, "tooManyAttempts");
    // Even the right code is refused once the attempts are used up.
    EXPECT_EQ(refusal(verify(id, code)).second, "tooManyAttempts");

    // Needs a request of its own, as the first one has no attempts left and would be refused for
    // that instead of for its age.
    const Json late = t.call("emailIdp", "startRegistration", {{"email", "bo@example.org"}}).json();
    // Moves the clock on by 960 seconds. The code sent afterwards is the right one, so age is the
    // only ground for refusal; the test fixes no exact lifetime, just that it is over by then.
    t.clock += 16 * 60;
    EXPECT_EQ(refusal(verify(late, t.codeFor("bo@example.org"))).second, "expired");
}

TEST(AccountTest, RegistrationTokenIsGoodOnceAndNeedsALongPassword) {
    TestServer t;
    const Json id = t.call("emailIdp", "startRegistration", {{"email", "ana@example.org"}}).json();
    const Json token = t.call("emailIdp", "verifyRegistrationCode",
                              {{"accountRequestId", id}, {"verificationCode", t.codeFor("ana@example.org")}})
                           .json();
    // "elevenchars" has 11 characters, one below the minimum of 12. The refusal must not spend the
    // registration token, because the next call succeeds with the same one.
    const Reply tooShort =
        t.call("emailIdp", "finishRegistration", {{"registrationToken", token}, {"password", "elevenchars"}});
    EXPECT_EQ(refusal(tooShort).second, "policyViolation");
    // Twelve characters as the studio counts them (UTF-16 code units), here with non-ASCII ones.
    EXPECT_EQ(
        t.call("emailIdp", "finishRegistration", {{"registrationToken", token}, {"password", "äöüäöüäöüäöü"}}).status,
        200);
    // The password is fine this time; the token is what fails, since the successful call above
    // used it up.
    EXPECT_EQ(refusal(t.call("emailIdp", "finishRegistration", {{"registrationToken", token}, {"password", kPassword}}))
                  .second,
              "invalid");
    // One profile for three finish calls: neither the short password nor the reused token may
    // leave a second one behind.
    EXPECT_EQ(t.data().profiles.size(), 1u);
}

TEST(AccountTest, PasswordResetReplacesThePassword) {
    TestServer t;
    t.signUp("ana@example.org");
    const Json id = t.call("emailIdp", "startPasswordReset", {{"email", "ana@example.org"}}).json();
    const Reply verified = t.call("emailIdp", "verifyPasswordResetCode",
                                  {{"passwordResetRequestId", id}, {"verificationCode", t.codeFor("ana@example.org")}});
    // Stops here on failure, because the body is passed on below as the token that permits the new
    // password. The body is printed since it holds the server's reason.
    ASSERT_EQ(verified.status, 200) << verified.body.toStdString();
    const Reply finished =
        t.call("emailIdp", "finishPasswordReset",
               {{"finishPasswordResetToken", verified.json()}, {"newPassword", "a brand new secret"}});
    EXPECT_EQ(finished.status, 200) << finished.body.toStdString();

    // Both halves matter: the old password must stop working and the new one must start, so a
    // reset that merely added a second password would fail.
    EXPECT_EQ(t.call("emailIdp", "login", {{"email", "ana@example.org"}, {"password", kPassword}}).status, 401);
    t.logIn("ana@example.org", "a brand new secret");

    // An unknown address also gets an id, but no code and nothing to verify.
    const Json unknown = t.call("emailIdp", "startPasswordReset", {{"email", "ghost@example.org"}}).json();
    EXPECT_EQ(t.codeFor("ghost@example.org"), "");
    // The refusal uses the reset flow's own exception class, not the one for registration
    // requests, though the reason is again "invalid".
    const Reply refused = t.call("emailIdp", "verifyPasswordResetCode",
                                 {{"passwordResetRequestId", unknown}, {"verificationCode", "12345678"}});
    EXPECT_EQ(refusal(refused), (Refusal{"authIdp.EmailAccountPasswordResetException", "invalid"}));
}

TEST(AccountTest, AccessTokensThatAreNotValidAreRefused) {
    TestServer t;
    const std::string authorId = t.authorOf(t.signUp("ana@example.org"));
    const std::string token = t.logIn("ana@example.org", kPassword)["token"].get<std::string>();
    const std::string refreshToken = t.logIn("ana@example.org", kPassword)["refreshToken"].get<std::string>();
    const auto dot = token.find('.');
    std::string flipped = token;
    // Picks a letter that surely differs from the present one, so the token is always changed.
    // Whether that breaks the signature or just its encoding makes no difference here, as both
    // must end in 401.
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';
    // A signer made apart from the server. What it signs is well formed and has 100 seconds left,
    // so the signature is what must give it away.
    const TokenSigner stranger(std::array<unsigned char, TokenSigner::kKeySize>{});
    const std::string foreign = stranger.sign(Json{{"t", "a"}, {"sid", "x"}, {"uid", "y"}, {"exp", t.clock + 100}});

    // A token is two parts joined by a dot. For "abc.def" the list holds "abc" alone and the
    // swapped "def.abc", next to an empty text, one without a dot, a changed signature and a
    // foreign one. The refresh token is genuine but of the wrong kind, and must not open data
    // calls either.
    for (const std::string& bad : {std::string(), std::string("garbage"), flipped, token.substr(0, dot),
                                   token.substr(dot + 1) + "." + token.substr(0, dot), foreign, refreshToken}) {
        EXPECT_EQ(t.call("projects", "get", {{"projectId", "x"}}, bad).status, 401) << bad;
    }
    // Shows that the 401s above came from the tokens and not from the project id: with a good
    // token the same call gets as far as the ownership check and answers 403.
    EXPECT_EQ(t.call("projects", "get", {{"projectId", "x"}}, token).status, 403);  // valid, not the owner

    // One second past the 900 seconds that the token lives.
    t.clock += 901;
    EXPECT_EQ(t.call("projects", "get", {{"projectId", "x"}}, token).status, 401);
    EXPECT_FALSE(authorId.empty());
}

TEST(AccountTest, RefreshGivesANewAccessTokenOnce) {
    TestServer t;
    const Json first = t.signUp("ana@example.org");
    t.clock += 1000;  // the access token has expired, the refresh token has not
    // Refreshing takes no access token; the refresh token in the arguments is the whole proof,
    // which is why it works after the access token has run out.
    const Reply refreshed = t.call("jwtRefresh", "refreshAccessToken", {{"refreshToken", first["refreshToken"]}});
    ASSERT_EQ(refreshed.status, 200) << refreshed.body.toStdString();
    const Json second = refreshed.json();
    EXPECT_EQ(second["authUserId"], first["authUserId"]);
    // The greeting contains the address, so this checks that the new token is accepted and also
    // that it belongs to the same account.
    EXPECT_EQ(t.call("projects", "hello", {}, second["token"]).json(), "hello ana@example.org");
    // This token is 100 seconds past its expiry, so the 401 follows from its age alone. Whether a
    // session's unexpired tokens stop working is checked in the next test.
    EXPECT_EQ(t.call("projects", "get", {}, first["token"]).status, 401);

    // The new one works, once.
    const Reply third = t.call("jwtRefresh", "refreshAccessToken", {{"refreshToken", second["refreshToken"]}});
    ASSERT_EQ(third.status, 200) << third.body.toStdString();
    EXPECT_EQ(t.call("projects", "hello", {}, third.json()["token"]).json(), "hello ana@example.org");
}

// Each case: the request that kept a session alive, and what the session's tokens get now.
TEST(AccountTest, SessionsEndWithAResetANewPasswordAndAReusedRefreshToken) {
    // Each case starts with two sessions of one account: old from signing up and current from a
    // later login. Whatever act does, old must be dead afterwards; currentGoesOn tells whether the
    // other one survives.
    struct Case {
        const char* name;
        // An ASSERT inside such a function leaves just the function, not the test, so the checks
        // in the loop below still run after a failed step.
        std::function<void(TestServer&, const Json& old, const Json& current)> act;
        bool currentGoesOn;  // whether the acting session's own tokens still work
    };
    const std::vector<Case> cases = {
        {"password reset",
         [](TestServer& t, const Json&, const Json&) {
             // The reset is proved by a code sent to the address and carries no session's token.
             // No session counts as the acting one, so both end.
             const Json id = t.call("emailIdp", "startPasswordReset", {{"email", "ana@example.org"}}).json();
             const Json finishing =
                 t.call("emailIdp", "verifyPasswordResetCode",
                        {{"passwordResetRequestId", id}, {"verificationCode", t.codeFor("ana@example.org")}})
                     .json();
             ASSERT_EQ(t.call("emailIdp", "finishPasswordReset",
                              {{"finishPasswordResetToken", finishing}, {"newPassword", "a brand new secret"}})
                           .status,
                       200);
         },
         false},
        {"new password",
         [](TestServer& t, const Json&, const Json& current) {
             // Sent with the token of the current session, which makes that the acting one: it
             // stays signed in while the other is ended.
             ASSERT_EQ(
                 t.call("author", "setMyPassword",
                        {{"newPassword", "a brand new secret"}, {"currentPassword", "correct horse battery"}},
                        current["token"])
                     .status,
                 200);
         },
         true},
        {"spent refresh token",
         [](TestServer& t, const Json& old, const Json&) {
             // The old session refreshes, then its spent refresh token comes back.
             const Reply next = t.call("jwtRefresh", "refreshAccessToken", {{"refreshToken", old["refreshToken"]}});
             ASSERT_EQ(next.status, 200);
             // A refresh token is good for one use. A second use ends the whole session it came
             // from, including the fresh pair it was exchanged for, while the account's other
             // session is left alone.
             const Reply reused = t.call("jwtRefresh", "refreshAccessToken", {{"refreshToken", old["refreshToken"]}});
             EXPECT_EQ(refusal(reused).first, "authCore.RefreshTokenNotFoundException");
             // The tokens it had handed out stop working too.
             EXPECT_FALSE(signedIn(t, next.json()["token"]));
             EXPECT_EQ(
                 t.call("jwtRefresh", "refreshAccessToken", {{"refreshToken", next.json()["refreshToken"]}}).status,
                 401);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server per case, because each act changes the password or ends sessions and would
        // spoil the starting point of the next.
        TestServer t;
        const Json old = t.signUp("ana@example.org");
        const Json current = t.logIn("ana@example.org", kPassword);
        c.act(t, old, current);
        EXPECT_FALSE(signedIn(t, old["token"]));
        EXPECT_EQ(t.call("jwtRefresh", "refreshAccessToken", {{"refreshToken", old["refreshToken"]}}).status, 401);
        // The access token is asked about before the refresh, since a refresh spends the token it
        // is given and hands out a new pair.
        EXPECT_EQ(signedIn(t, current["token"]), c.currentGoesOn);
        EXPECT_EQ(t.call("jwtRefresh", "refreshAccessToken", {{"refreshToken", current["refreshToken"]}}).status,
                  c.currentGoesOn ? 200 : 401);
    }
}

TEST(AccountTest, RefreshRefusalsNameTheirCause) {
    TestServer t;
    const Json success = t.signUp("ana@example.org");
    const std::string refreshToken = success["refreshToken"].get<std::string>();
    // A character inside the signature: the last one also carries padding bits, and changing
    // those gives a text that is no canonical encoding at all.
    std::string flipped = refreshToken;
    // A reference into the string, so the assignment below edits flipped in place while
    // refreshToken stays intact for the expiry check at the end.
    char& inside = flipped[flipped.size() - 5];
    inside = inside == 'A' ? 'B' : 'A';
    const TokenSigner stranger(std::array<unsigned char, TokenSigner::kKeySize>{});
    // Not expired and well formed, so the server gets as far as the signature before it can refuse
    // this one.
    const std::string foreign = stranger.sign(Json{{"t", "r"}, {"sid", "x"}, {"exp", t.clock + 100}});

    struct Case {
        std::string token;
        const char* className;
    };
    // An access token counts as malformed here although the server signed it, because it is the
    // wrong kind. The last two read as proper refresh tokens and fail on the signature, which is a
    // different exception.
    for (const Case& c : {Case{"nonsense", "authCore.RefreshTokenMalformedException"},
                          Case{success["token"].get<std::string>(), "authCore.RefreshTokenMalformedException"},
                          Case{flipped, "authCore.RefreshTokenInvalidSecretException"},
                          Case{foreign, "authCore.RefreshTokenInvalidSecretException"}}) {
        const Reply reply = t.call("jwtRefresh", "refreshAccessToken", {{"refreshToken", c.token}});
        EXPECT_EQ(reply.status, 401);
        EXPECT_EQ(refusal(reply).first, c.className) << c.token;
    }
    // 31 days are 2,678,400 seconds. This uses the unchanged token, so only its age can be the
    // cause, and it comes last because the jump affects every token made before it.
    t.clock += 31LL * 24 * 60 * 60;
    EXPECT_EQ(refusal(t.call("jwtRefresh", "refreshAccessToken", {{"refreshToken", refreshToken}})).first,
              "authCore.RefreshTokenExpiredException");
}

TEST(AccountTest, SignOutEndsTheSession) {
    TestServer t;
    const Json success = t.signUp("ana@example.org");
    const Json token = success["token"];
    EXPECT_EQ(t.call("authCore.status", "isSignedIn", {}, token).json(), true);
    // Without a token, asking for the state is a legitimate question with the answer false,
    // whereas signing out needs a session to end and answers 401.
    EXPECT_EQ(t.call("authCore.status", "isSignedIn").json(), false);
    EXPECT_EQ(t.call("authCore.status", "signOutDevice").status, 401);
    EXPECT_EQ(t.call("authCore.status", "signOutDevice", {}, token).status, 200);
    // No time has passed, so the token's signature and expiry are still good. The answer shows
    // that the server also looks up whether the session exists, and the next two lines check the
    // same for data calls and refreshing.
    EXPECT_EQ(t.call("authCore.status", "isSignedIn", {}, token).json(), false);
    EXPECT_EQ(t.call("projects", "get", {}, token).status, 401);
    EXPECT_EQ(t.call("jwtRefresh", "refreshAccessToken", {{"refreshToken", success["refreshToken"]}}).status, 401);
}

TEST(AccountTest, ForcedPasswordChangeGatesEveryOtherCall) {
    TestServer t;
    // The third argument marks the password as temporary. The returned id is the account's sign-in
    // id, used below to ask for the profile.
    const std::string userId = t.server().accounts().addAccount("Temp@Example.org", "temporary secret", true);
    const Json success = t.logIn("temp@example.org", "temporary secret");
    const Json token = success["token"];
    const std::string authorId = t.authorOf(success);
    // Makes the author the owner of the project, so that the 403 below cannot come from the
    // ownership rule.
    t.data().projectOwners["p1"] = authorId;

    const Reply gated = t.call("projects", "get", {{"projectId", "p1"}}, token);
    EXPECT_EQ(gated.status, 403);
    // The status alone would also fit a caller who is not the owner; the text in the body tells
    // the two apart.
    EXPECT_NE(gated.body.indexOf("new password"), -1);
    // The profile that tells the studio to ask for a new password still answers.
    const Reply profile = t.call("author", "getAuthorProfile", {{"authUserId", userId}}, token);
    ASSERT_EQ(profile.status, 200);
    EXPECT_EQ(profile.json()["mustChangePassword"], true);
    EXPECT_EQ(t.call("authCore.status", "isSignedIn", {}, token).json(), true);

    EXPECT_EQ(t.call("author", "setMyPassword", {{"newPassword", "a new secret"}}).status, 401);
    const Reply tooShort = t.call("author", "setMyPassword", {{"newPassword", "short"}}, token);
    EXPECT_EQ(tooShort.status, 400);
    EXPECT_NE(tooShort.body.indexOf("12 characters"), -1);
    // The number has 14 digits and would be long enough as text, but a password must arrive as a
    // JSON string.
    EXPECT_EQ(t.call("author", "setMyPassword", {{"newPassword", 12345678901234}}, token).status, 400);

    // No current password is sent, which is allowed only while a change is due. The same token
    // then passes the gate at once, without a new login.
    EXPECT_EQ(t.call("author", "setMyPassword", {{"newPassword", "a much better secret"}}, token).status, 200);
    EXPECT_EQ(t.data().profiles[authorId]["mustChangePassword"], false);
    EXPECT_EQ(t.call("projects", "get", {{"projectId", "p1"}}, token).status, 200);
    EXPECT_EQ(t.call("emailIdp", "login", {{"email", "temp@example.org"}, {"password", "temporary secret"}}).status,
              401);
    t.logIn("temp@example.org", "a much better secret");
}

// A token alone does not take an account: a new password needs the current one, unless a change
// is due after signing in with a temporary password.
TEST(AccountTest, ANewPasswordNeedsTheCurrentOne) {
    TestServer t;
    const std::string token = t.signUp("ana@example.org")["token"].get<std::string>();
    const Reply bare = t.call("author", "setMyPassword", {{"newPassword", "a brand new secret"}}, token);
    EXPECT_EQ(bare.status, 403);
    EXPECT_NE(bare.body.indexOf("current password"), -1);
    // A wrong current password gets the same 403 as a missing one.
    EXPECT_EQ(t.call("author", "setMyPassword",
                     {{"newPassword", "a brand new secret"}, {"currentPassword", "not the password"}}, token)
                  .status,
              403);
    // Nothing changed, and the session goes on.
    t.logIn("ana@example.org", "correct horse battery");
    EXPECT_EQ(t.call("authCore.status", "isSignedIn", {}, token).json(), true);
    EXPECT_EQ(t.call("author", "setMyPassword",
                     {{"newPassword", "a brand new secret"}, {"currentPassword", "correct horse battery"}}, token)
                  .status,
              200);
    t.logIn("ana@example.org", "a brand new secret");
}

TEST(AccountTest, AddAccountRefusesBadInput) {
    TestServer t;
    auto& accounts = t.server().accounts();
    accounts.addAccount("ana@example.org", kPassword, false);
    // Differs from the existing address in upper and lower case only, so it counts as a duplicate.
    EXPECT_THROW(accounts.addAccount("ANA@example.org", kPassword, false), std::invalid_argument);
    EXPECT_THROW(accounts.addAccount("no-at-sign", kPassword, false), std::invalid_argument);
    // The address is free and well formed in the remaining cases, which leaves the password as the
    // only ground for refusal.
    EXPECT_THROW(accounts.addAccount("bo@example.org", "short", false), std::invalid_argument);
    // Twelve control characters are no password.
    EXPECT_THROW(accounts.addAccount("bo@example.org", std::string(12, '\x01'), false), std::invalid_argument);
    // Six tabs and six line feeds reach the minimum length of 12, so a length check alone would
    // let them through.
    EXPECT_THROW(accounts.addAccount("bo@example.org", "\t\t\t\t\t\t\n\n\n\n\n\n", false), std::invalid_argument);
    // Only the first call may have made a profile: bad input has to be refused before anything is
    // created.
    EXPECT_EQ(t.data().profiles.size(), 1u);
}

TEST(AccountTest, OnlyAnAccountAddedAsModeratorIsOne) {
    TestServer t;
    t.server().accounts().addAccount("ana@example.org", kPassword, false);
    // The fourth argument makes the account a moderator; leaving it out, as above, gives an
    // ordinary one.
    t.server().accounts().addAccount("mod@example.org", kPassword, false, true);
    std::vector<std::string> moderators;
    for (const auto& [id, profile] : t.data().profiles)
        if (profile.value("isModerator", false)) moderators.push_back(profile.value("penName", std::string()));
    EXPECT_EQ(moderators, std::vector<std::string>{"mod"});
}

TEST(AccountTest, TokenKeyIsPrivateAndOutlivesARestart) {
    // Declared outside the inner block because the directory is deleted with this object, and it
    // has to outlive both servers.
    QTemporaryDir dir;
    std::string token;
    {
        // The block ends the first server before the second opens the same directory, so the
        // second can only know what was written to disk.
        TestServer first(900, dir.path());
        token = first.signUp("ana@example.org")["token"].get<std::string>();
    }
    const QFileInfo key(QDir(dir.path()).filePath(QStringLiteral("token.key")));
    ASSERT_TRUE(key.exists());
    // Qt can report the owner's rights under both the Owner and the User flags, so both are masked
    // out. Any bit left over would be a right for the group, for others, or to execute.
    EXPECT_EQ(key.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser), 0);
    EXPECT_EQ(key.size(), 32);

    TestServer second(900, dir.path());
    // Takes more than the key: the account and its session must have been stored as well for the
    // old token to lead to the address.
    EXPECT_EQ(second.call("projects", "hello", {}, token).json(), "hello ana@example.org");
}

TEST(AccountTest, AKeyFileOfTheWrongSizeIsKeptAndRefused) {
    QTemporaryDir dir;
    QFile key(QDir(dir.path()).filePath(QStringLiteral("token.key")));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("short");
    // Closing writes out the buffered bytes, so the service finds all five of them.
    key.close();
    FakeData data;
    EXPECT_THROW(AccountService(dir.path(), data), std::runtime_error);
    // Still the five bytes of "short". Had a new key been written over the file, every token
    // signed with the earlier key would have become worthless.
    EXPECT_EQ(QFileInfo(key.fileName()).size(), 5);
}

// Runs a task to its end (or the test's deadline) and hands back its failure, if any.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task) {
    try {
        (void)tessarine_testing::waitForTask(std::move(task));
    } catch (...) {
        // Keeps the exception object alive beyond this handler, so the caller can rethrow it and
        // sort it by type.
        return std::current_exception();
    }
    // A null result means that the task finished without throwing.
    return nullptr;
}

TEST(AccountTest, TheStudiosClientSignsInAndDecodesRefusals) {
    TestServer t;
    t.signUp("ana@example.org");
    tessarine_client::Client client(t.url().toStdString());

    // The call goes through the client library instead of hand-written JSON, so this also checks
    // that its request and reply formats agree with the server's.
    const auto success = tessarine_testing::waitForTask(client.emailIdp.login("ana@example.org", kPassword));
    EXPECT_FALSE(success.token.empty());

    const std::exception_ptr refused = failureOf(client.emailIdp.login("ana@example.org", "not the password"));
    try {
        std::rethrow_exception(refused);
    } catch (const tessarine_client::EmailSignInException& e) {
        // The client drops the module prefix: the server sends
        // "authIdp.EmailAccountLoginException", and the class name here comes without "authIdp.".
        EXPECT_EQ(e.className(), "EmailAccountLoginException");
        EXPECT_EQ(e.reason(), "invalidCredentials");
    } catch (...) {
        // Records a failure for any other exception type, which would otherwise leave the test as
        // an unexplained throw.
        ADD_FAILURE() << "not the e-mail sign-in refusal";
    }

    const std::exception_ptr expired = failureOf(client.jwtRefresh.refreshAccessToken("nonsense"));
    EXPECT_THROW(std::rethrow_exception(expired), tessarine_client::RefreshTokenException);
}

}  // namespace
}  // namespace tessarine_server::testing

namespace tessarine_server::testing {
namespace {

TEST(AccountTest, StoredCodeDigestsAreKeyedWithTheServersSecret) {
    TestServer t;
    t.call("emailIdp", "startRegistration", {{"email", "ana@example.org"}});
    const std::string code = t.codeFor("ana@example.org");
    std::string stored;
    {
        // A connection with its own name leaves Qt's default connection alone. The block around it
        // matters: db and query must be gone before removeDatabase is called, or Qt warns that the
        // connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("digest-check"));
        db.setDatabaseName(QDir(t.dir()).filePath(QStringLiteral("accounts.sqlite")));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT code_digest FROM email_requests")));
        // A query starts before its first row, so next must succeed before a value can be read.
        // The single registration above supplies the row.
        ASSERT_TRUE(query.next());
        stored = query.value(0).toString().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("digest-check"));
    // An 8-digit code cannot be found again from its digest without the key.
    EXPECT_NE(stored, digestOf(code));
    // Reads the key the server is already using. If the file were missing, a newly created key
    // would give a different digest and the comparison would fail.
    EXPECT_EQ(stored, TokenSigner::loadOrCreate(QDir(t.dir()).filePath(QStringLiteral("token.key"))).keyedDigest(code));
}

}  // namespace
}  // namespace tessarine_server::testing
