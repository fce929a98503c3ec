// The client's endpoint registry: its fixed order, the generated methods per endpoint, the
// lookups by type and the sign-in modules.

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/errors.h"
#include "protocol/protocol.h"
#include "protocol/sign_in_modules.h"

#include <gtest/gtest.h>

#include <map>

namespace tessarine_client {
namespace {

// The order in which the client creates its proxies and lists them.
const std::vector<std::string> kOrder = {"emailIdp",
                                         "jwtRefresh",
                                         "author",
                                         "comicBook",
                                         "coverComposition",
                                         "activityLog",
                                         "admin",
                                         "aiChat",
                                         "aiEditor",
                                         "aiGenerate",
                                         "backup",
                                         "blog",
                                         "bookFormat",
                                         "bookPart",
                                         "bugReport",
                                         "build",
                                         "chat",
                                         "cli",
                                         "cloudStorage",
                                         "colorScheme",
                                         "connectorOAuth",
                                         "coverArtGenerator",
                                         "discussion",
                                         "downloadAccess",
                                         "fileUpload",
                                         "illustration",
                                         "manuscriptAnalysis",
                                         "marketingProfile",
                                         "nameGenerator",
                                         "notificationPreferences",
                                         "notificationUpdates",
                                         "notifications",
                                         "plotThread",
                                         "plugins",
                                         "presence",
                                         "projectUpdates",
                                         "releaseUpdates",
                                         "releases",
                                         "sceneRevisions",
                                         "search",
                                         "social",
                                         "sshRelay",
                                         "supportTicket",
                                         "supportTicketPublic",
                                         "task",
                                         "team",
                                         "userApiKeys",
                                         "worldNodeMention",
                                         "greeting",
                                         "pictureBook",
                                         "mindMap",
                                         "note",
                                         "planningFolder",
                                         "plot",
                                         "researchBoard",
                                         "timeline",
                                         "collaborator",
                                         "comment",
                                         "creativeProgress",
                                         "creativeReview",
                                         "frontMatter",
                                         "projects",
                                         "sceneTags",
                                         "screenplay",
                                         "quest",
                                         "storyAssist",
                                         "world"};

// The unary methods of each endpoint, as the method tables give them (streams not counted).
const std::map<std::string, std::size_t> kMethodCounts = {{"emailIdp", 7},
                                                          {"jwtRefresh", 1},
                                                          {"author", 9},
                                                          {"comicBook", 5},
                                                          {"coverComposition", 1},
                                                          {"activityLog", 2},
                                                          {"admin", 3},
                                                          {"aiChat", 1},
                                                          {"aiEditor", 1},
                                                          {"aiGenerate", 1},
                                                          {"backup", 5},
                                                          {"blog", 9},
                                                          {"bookFormat", 6},
                                                          {"bookPart", 5},
                                                          {"bugReport", 6},
                                                          {"build", 0},
                                                          {"chat", 2},
                                                          {"cli", 0},
                                                          {"cloudStorage", 6},
                                                          {"colorScheme", 5},
                                                          {"connectorOAuth", 3},
                                                          {"coverArtGenerator", 3},
                                                          {"discussion", 14},
                                                          {"downloadAccess", 1},
                                                          {"fileUpload", 5},
                                                          {"illustration", 10},
                                                          {"manuscriptAnalysis", 1},
                                                          {"marketingProfile", 0},
                                                          {"nameGenerator", 4},
                                                          {"notificationPreferences", 2},
                                                          {"notificationUpdates", 0},
                                                          {"notifications", 6},
                                                          {"plotThread", 6},
                                                          {"plugins", 0},
                                                          {"presence", 0},
                                                          {"projectUpdates", 0},
                                                          {"releaseUpdates", 0},
                                                          {"releases", 1},
                                                          {"sceneRevisions", 3},
                                                          {"search", 1},
                                                          {"social", 8},
                                                          {"sshRelay", 0},
                                                          {"supportTicket", 6},
                                                          {"supportTicketPublic", 0},
                                                          {"task", 4},
                                                          {"team", 16},
                                                          {"userApiKeys", 9},
                                                          {"worldNodeMention", 3},
                                                          {"greeting", 0},
                                                          {"pictureBook", 8},
                                                          {"mindMap", 4},
                                                          {"note", 4},
                                                          {"planningFolder", 4},
                                                          {"plot", 20},
                                                          {"researchBoard", 5},
                                                          {"timeline", 10},
                                                          {"collaborator", 7},
                                                          {"comment", 6},
                                                          {"creativeProgress", 2},
                                                          {"creativeReview", 6},
                                                          {"frontMatter", 4},
                                                          {"projects", 33},
                                                          {"sceneTags", 5},
                                                          {"screenplay", 18},
                                                          {"quest", 7},
                                                          {"storyAssist", 0},
                                                          {"world", 8}};

// A type for the failing lookup. It is local to this file, so no endpoint can derive from it and a
// search for it must find nothing.
class NoSuchEndpointType {
public:
    virtual ~NoSuchEndpointType() = default;
};

TEST(EndpointRegistry, ListsTheEndpointsInTheirFixedOrderUnderTheirOwnNames) {
    // No request is sent in these registry tests. The address is only text that the client keeps,
    // so no server has to exist.
    Client client("https://api.example.com");
    const EndpointRefLookup lookup = client.endpointRefLookup();
    // Stops the test on a difference in length, because the loop below indexes the lookup by the
    // positions of kOrder and would read past the end of a shorter list.
    ASSERT_EQ(lookup.size(), kOrder.size());
    for (std::size_t i = 0; i < kOrder.size(); ++i) {
        // The name is held twice, as the key in the list and inside the proxy. Both must agree,
        // since calls go out under the proxy's own name while callers search the list by its key.
        EXPECT_EQ(lookup[i].first, kOrder[i]);
        EXPECT_EQ(lookup[i].second->name(), kOrder[i]);
        // The proxy reaches the client in two ways: as the plain caller that sends requests and as
        // the full client. Both must lead to this very object. The cast turns the client's address
        // into that of its EndpointCaller part, so that like is compared with like.
        EXPECT_EQ(&lookup[i].second->caller(), static_cast<EndpointCaller*>(&client));
        EXPECT_EQ(&lookup[i].second->client(), &client);
    }
    // Ties a public member to its place in the list: counted from zero, "projects" is entry 61 of
    // kOrder. An endpoint added before it shifts this number.
    EXPECT_EQ(static_cast<EndpointProxy*>(&client.projects), lookup[61].second);
    EXPECT_EQ(client.aiChat.name(), "aiChat");
}

TEST(EndpointRegistry, EachReadIsANewListWithTheSameContent) {
    Client client("https://api.example.com");
    EndpointRefLookup a = client.endpointRefLookup();
    EndpointRefLookup b = client.endpointRefLookup();
    // An entry pairs a name with a pointer to its proxy, so the lists are equal only if both reads
    // point to the same proxies. Proxies created anew for each read would fail here.
    EXPECT_EQ(a, b);
    a.clear();
    // Clearing one list must not reach the registry: the caller owns the list it gets, but not the
    // proxies it points to.
    EXPECT_EQ(client.endpointRefLookup(), b);
}

TEST(EndpointRegistry, GeneratedMethodsPerEndpointMatchTheTables) {
    Client client("https://api.example.com");
    std::size_t total = 0;
    for (const auto& [name, proxy] : client.endpointRefLookup()) {
        auto it = kMethodCounts.find(name);
        // Must stop the test, because the next line reads through the iterator. An endpoint left
        // out of kMethodCounts ends here with its name in the message.
        ASSERT_NE(it, kMethodCounts.end()) << name;
        // Endpoints with a count of 0, such as "presence", are in the table too, so an ordinary
        // method that turns up on one of them is noticed.
        EXPECT_EQ(proxy->methods().second, it->second) << name;
        total += proxy->methods().second;
    }
    // The sum of the whole table, which also catches an endpoint that is left out of the lookup
    // and so never reached by the loop. A new method changes both its row and this total.
    EXPECT_EQ(total, 332u);
    // A method's recorded shape: chat(history, sceneId, characterNodeId, platform) -> text.
    const auto [methods, count] = client.aiChat.methods();
    // The method table is a plain pointer with a count, so the count has to be confirmed before
    // the first entry is read.
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(methods[0].name, "chat");
    // Counts the parameters a caller passes. The method name, which the request body also carries,
    // is not one of them.
    EXPECT_EQ(methods[0].paramCount, 4u);
    // The result is recorded in the schema's word for the type, not as the C++ type std::string.
    EXPECT_EQ(methods[0].result, "String");
}

TEST(EndpointRegistry, LookupByEndpointType) {
    Client client("https://api.example.com");
    // The type in angle brackets does the finding. The text only names that type in error
    // messages, which is why "tokenRefresh" finds the endpoint called "jwtRefresh". The cast is
    // needed because a base part can lie at another address than the whole object.
    EXPECT_EQ(&client.endpointOfType<TokenRefreshEndpoint>("tokenRefresh"),
              static_cast<TokenRefreshEndpoint*>(&client.jwtRefresh));
    EXPECT_EQ(&client.endpointOfType<EmailSignInEndpoint>("emailSignIn"),
              static_cast<EmailSignInEndpoint*>(&client.emailIdp));
    try {
        client.endpointOfType<NoSuchEndpointType>("NoSuchEndpointType");
        // Reached only if the lookup did not throw, so a lookup that wrongly succeeds is reported
        // instead of passing unnoticed.
        FAIL() << "no endpoint has that type";
    } catch (const EndpointLookupError& e) {
        // The text passed to the lookup comes back in the message unchanged, so it should be the
        // name a reader will recognise.
        EXPECT_STREQ(e.what(), "No endpoint of type \"NoSuchEndpointType\" found.");
    }
    try {
        // Every proxy is an EndpointProxy, so this search matches all 67 entries. More than one
        // match is an error like none at all: the lookup does not simply take the first.
        client.endpointOfType<EndpointProxy>("EndpointProxy");
        FAIL() << "every endpoint has that type";
    } catch (const EndpointLookupError& e) {
        const std::string text = e.what();
        // The message lists the matches in registry order. Checking just the first two keeps the
        // test independent of the rest of the list, though the count still has to follow kOrder.
        EXPECT_TRUE(text.starts_with("Found 67 endpoints of type \"EndpointProxy\": \"emailIdp\", \"jwtRefresh\""));
    }
}

TEST(EndpointRegistry, ServerAddressGainsOneTrailingSlash) {
    // Without a slash one is added, an existing one is not doubled, and a path such as /v2 is
    // kept. The slash matters for that path: by the usual rules for relative addresses, "projects"
    // joined to ".../v2" would replace v2, while joined to ".../v2/" it goes below it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://api.example.com", "https://api.example.com/"},
        {"https://api.example.com/", "https://api.example.com/"},
        {"https://api.example.com/v2", "https://api.example.com/v2/"},
    };
    for (const auto& [given, expected] : cases) EXPECT_EQ(Client(given).serverAddress(), expected);
    // The time-out of a client on which none was set, two minutes.
    EXPECT_EQ(Client("https://a.example").callTimeout(), std::chrono::seconds(120));
}

TEST(EndpointRegistry, SignInModulesInLookupOrderWithTheCoreModulesOwnEndpoints) {
    Client client("https://api.example.com");
    const auto modules = client.moduleLookup();
    // Checked first because the next lines index the list. The order is part of what is tested,
    // and the core module comes last in it.
    ASSERT_EQ(modules.size(), 3u);
    EXPECT_EQ(modules[0].first, "authIdp");
    EXPECT_EQ(modules[1].first, "authLegacy");
    EXPECT_EQ(modules[2].first, "authCore");
    // The modules hold no client of their own: a call made through one goes out over this client,
    // with its address and its key source.
    EXPECT_EQ(&client.modules().authCore.client(), &client);
    // The module's name is part of the endpoint's name, which keeps it apart from the client's own
    // endpoints. It is not found in kOrder.
    EXPECT_EQ(client.modules().authCore.status.name(), "authCore.status");
    EXPECT_EQ(&client.modules().authCore.status.client(), &client);
    // The core module lists its two endpoints itself, so they do not count among the client's 67.
    EXPECT_EQ(client.modules().authCore.endpointRefLookup().size(), 2u);
    // A module may have no endpoints and still be in the lookup. Signing in by e-mail goes through
    // "emailIdp", which belongs to the client itself.
    EXPECT_TRUE(client.modules().authIdp.endpointRefLookup().empty());
}

TEST(SignInModules, AuthorProfileWithAnAuthUserDecodesThroughTheCoreModule) {
    // Has to come before any class name with a module prefix is decoded. Each of these tests calls
    // it for itself, so that it can also run alone.
    registerSignInModules();
    // The nested user names its class with the prefix "authCore.", while the profile around it has
    // none. Decoding therefore has to pass from the main protocol to the module and back within
    // one document.
    const Json json = parseJson(R"({
        "__className__": "AuthorProfile",
        "id": "7d3c8a8e-1f5b-4d4a-9c1e-3a2b1c0d9e8f",
        "authUserId": "1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d",
        "authUser": {"__className__": "authCore.SignInUser", "id": "1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d",
                     "userIdentifier": "ada@example.org", "scopeNames": ["author"], "blocked": false},
        "penName": "Ada"
    })");
    // Declared outside the try block because the checks after it still read the profile.
    AuthorProfile profile;
    try {
        profile = Protocol::instance().deserialize<AuthorProfile>(json);
    } catch (const std::exception& e) {
        // Puts the decoder's own message into the test result and ends the test, so the checks
        // below never run on a half-filled profile.
        FAIL() << e.what();
    }
    // Guards the dereference on the next line: an absent user has to end the test here.
    ASSERT_TRUE(profile.authUser.has_value());
    // The profile holds the user as a std::any, without knowing the module's type. The cast
    // succeeds only for exactly SignInUser and throws otherwise. The reference points into the
    // profile, so it is valid only as long as the profile is.
    const auto& user = std::any_cast<const SignInUser&>(profile.authUser->value);
    EXPECT_EQ(user.userIdentifier, "ada@example.org");
    EXPECT_EQ(user.scopeNames, std::vector<std::string>{"author"});
    // Written back as it came.
    EXPECT_EQ(profile.toJson()["authUser"], json["authUser"]);
}

TEST(SignInModules, SuccessRecordRoundTripsAndModuleNamesResolve) {
    registerSignInModules();
    // All the fields set here must survive the way to JSON and back, the expiry time to the
    // second, as the comparison below covers the whole record.
    SignInSuccess s{.authUserId = UuidValue::parse("1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d"),
                    .token = "access",
                    .tokenExpiresAt = DateTime::utc(2030, 1, 2, 3, 4, 5),
                    .refreshToken = "refresh",
                    .scopeNames = {"author"}};
    const Json json = s.toJson();
    // The record writes its class name with the module's prefix, the same form in which a server
    // sends it.
    EXPECT_EQ(json["__className__"], "authCore.SignInSuccess");
    EXPECT_EQ(Protocol::instance().deserialize<SignInSuccess>(json), s);
    // Here the name is found from the type stored in the std::any, not from any JSON. Both ways
    // have to give the same prefixed name, or a record could be written under a name that cannot
    // be read back.
    EXPECT_EQ(Protocol::instance().getClassNameForObject(std::any(s)), "authCore.SignInSuccess");

    // This is the outer form also used by error bodies: "className" beside "data". A record's own
    // "__className__" stands inside the record instead.
    Json wrapped = {{"className", "authCore.RefreshTokenMalformedException"}, {"data", Json::object()}};
    const std::any e = Protocol::instance().deserializeByClassName(wrapped);
    // One C++ type serves several server exceptions, the malformed token here and an expired one
    // elsewhere, so className is what tells them apart. It reads without the module's prefix.
    EXPECT_EQ(std::any_cast<const RefreshTokenException&>(e).className(), "RefreshTokenMalformedException");

    // The prefix is known but the name behind it is not, so the module has to refuse it. Here that
    // is a FormatError, whereas a failed call whose body names an unknown class falls back to its
    // HTTP status.
    Json unknown = {{"className", "authCore.NoSuchThing"}, {"data", Json::object()}};
    EXPECT_THROW(Protocol::instance().deserializeByClassName(unknown), FormatError);
    // A success record without a token is no session.
    EXPECT_THROW(SignInSuccess::fromJson(parseJson(R"({"authUserId":"1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d"})")),
                 TypeError);
}

}  // namespace
}  // namespace tessarine_client
