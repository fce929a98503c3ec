// The registry: decoding by requested type and by class name, naming values and types, and the
// sign-in module hooks (with a module double).
#include "protocol/errors.h"
#include "raised_error.h"
#include "protocol/protocol.h"
#include "protocol/records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace tessarine_client;

namespace {

// Drives the shared protocol instance through its decoding calls (by type text, by template type
// and by wrapped class name) and its naming calls. Failing cases run inside raised, which turns a
// decoding error into a kind and a message to compare. Successful text requests come back as
// std::any, and any_cast also checks the exact C++ type held. The Modules fixture puts two module
// doubles into the singleton before each of its tests and empties the list afterwards, a state the
// last test depends on.
constexpr const char* kUuid = "11111111-2222-4333-8444-555555555555";

using tessarine_client::test_support::Kind;
using tessarine_client::test_support::raised;

const Protocol& protocol() { return Protocol::instance(); }

// Built anew on each call, so a test can overwrite one key without affecting another. The plain 0
// in createdAt is a valid time and reads as the epoch.
Json projectJson() {
    return Json{{"__className__", "Project"}, {"name", "Harbour"}, {"createdAt", 0}, {"authorId", kUuid}};
}

// ---- decoding by requested type ----------------------------------------------------------------

TEST(DeserializeByType, ClassNameFirst) {
    const std::any required = protocol().deserialize(projectJson(), "Project");
    EXPECT_EQ(std::any_cast<const Project&>(required).name, "Harbour");
    // The question mark changes only how null is treated: the result still holds a bare Project,
    // since any_cast would throw std::bad_any_cast for an optional.
    const std::any nullable = protocol().deserialize(projectJson(), "Project?");
    EXPECT_EQ(std::any_cast<const Project&>(nullable).name, "Harbour");

    // The name inside the object decides what gets decoded; the requested type is then compared
    // with the result. A valid Project is therefore refused for a Scene request, and the message
    // names both classes.
    EXPECT_EQ(raised([] { protocol().deserialize(projectJson(), "Scene"); }),
              std::make_pair(Kind::type, std::string("Expected Scene but got Project")));

    Json unknown = projectJson();
    // A name that nothing recognises is no error by itself: decoding falls back to the requested
    // type.
    unknown["__className__"] = "NoSuchClass";
    EXPECT_EQ(std::any_cast<const Project&>(protocol().deserialize(unknown, "Project")).name, "Harbour");

    // Only text can be set aside as an unknown name. A number under the class name key fails at
    // once, although the rest of the object is a valid Project.
    Json notText = projectJson();
    notText["__className__"] = 5;
    EXPECT_EQ(raised([&] { protocol().deserialize(notText, "Project"); }).first, Kind::type);
}

TEST(DeserializeByType, AFormatErrorByClassNameIsSetAside) {
    // Decoding by the named class fails on the UUID; the object is then read as a Scene.
    Json project = projectJson();
    project["authorId"] = "not-a-uuid";
    // The error that comes out belongs to the second attempt: read as a Scene, the object lacks
    // keys such as title, so the kind is type and the earlier format error is gone.
    EXPECT_EQ(raised([&] { protocol().deserialize(project, "Scene"); }).first, Kind::type);
    // Here the fallback is Project again, so the same bad UUID fails a second time and the format
    // error reaches the caller.
    EXPECT_EQ(raised([&] { protocol().deserialize(project, "Project?"); }).first, Kind::format);
    // Holds name and createdAt as well as the scene keys, so the Project attempt fails on the UUID
    // alone. A missing name would raise a type error instead of the format error this case needs.
    Json scene{{"__className__", "Project"},
               {"name", "n"},
               {"authorId", "not-a-uuid"},
               {"chapterId", kUuid},
               {"contentId", kUuid},
               {"title", "t"},
               {"sceneNumber", 1},
               {"sortOrder", 1},
               {"status", "draft"},
               {"wordCount", 0},
               {"createdAt", 0}};
    EXPECT_EQ(std::any_cast<const Scene&>(protocol().deserialize(scene, "Scene")).title, "t");
}

TEST(DeserializeByType, NullsAndNullableRequests) {
    const Json null;
    EXPECT_EQ(raised([&] { protocol().deserialize(null, "Project"); }).first, Kind::type);
    // Null for a nullable request gives an empty std::any, not one that holds an empty optional,
    // so callers test has_value before casting.
    EXPECT_FALSE(protocol().deserialize(null, "Project?").has_value());
    EXPECT_FALSE(protocol().deserialize(null, "List<Project>?").has_value());
    EXPECT_FALSE(protocol().deserialize(null, "Map<String,String>?").has_value());
    EXPECT_FALSE(protocol().deserialize(null, "int?").has_value());
    EXPECT_EQ(raised([&] { protocol().deserialize(null, "int"); }).first, Kind::type);
    // The template form has a static type to return, so the same null becomes std::nullopt here.
    EXPECT_EQ(protocol().deserialize<std::optional<Project>>(null), std::nullopt);
}

TEST(DeserializeByType, Lists) {
    // Record lists come back as RecordList, even when empty and with no element to tell the type.
    const auto empty = std::any_cast<RecordList<Scene>>(protocol().deserialize(Json::array(), "List<Scene>"));
    EXPECT_TRUE(empty.empty());
    // One element that is not an object fails the list as a whole; no partial list is returned.
    EXPECT_EQ(raised([] { protocol().deserialize(Json::array({5}), "List<Scene>"); }).first, Kind::type);
    EXPECT_EQ(raised([] { protocol().deserialize(Json::object(), "List<Scene>"); }).first, Kind::type);

    const auto projects = protocol().deserialize<RecordList<Project>>(Json::array({projectJson(), projectJson()}));
    EXPECT_EQ(projects.size(), 2u);
    // Elements go through the same decoding as single values, which is why the upper-case digits
    // come back in lower case.
    const auto ids = std::any_cast<std::vector<UuidValue>>(
        protocol().deserialize(Json::array({"11111111-2222-4333-8444-AAAAAAAAAAAA"}), "List<UuidValue>"));
    EXPECT_EQ(ids.at(0).toString(), "11111111-2222-4333-8444-aaaaaaaaaaaa");
    // "int" means std::int64_t on the C++ side; casting to std::vector<int> would throw.
    EXPECT_EQ(std::any_cast<std::vector<std::int64_t>>(protocol().deserialize(Json::array({1, 2}), "List<int>")).size(),
              2u);

    // Lists the registry does not serve: of a class without list requests, or nullable where
    // only the required list is served.
    EXPECT_EQ(raised([] { protocol().deserialize(Json::array(), "List<Greeting>"); }),
              std::make_pair(Kind::typeNotFound, std::string("No deserialization found for type List<Greeting>")));
    EXPECT_EQ(raised([] { protocol().deserialize(Json::array(), "List<Task>?"); }).first, Kind::typeNotFound);
    // The same class and the same empty array succeed once the question mark is dropped, so the
    // refusal above concerns the nullable form and not Task.
    EXPECT_EQ(std::any_cast<RecordList<Task>>(protocol().deserialize(Json::array(), "List<Task>")).size(), 0u);
}

TEST(DeserializeByType, MapsAndPairs) {
    const auto map =
        std::any_cast<StringMap>(protocol().deserialize(Json{{"b", "1"}, {"a", "2"}}, "Map<String,String>"));
    // Insertion order survives both the Json object and the StringMap: "b" was written first and
    // stays first, where a sorted map would begin with "a".
    EXPECT_EQ(map.begin()->first, "b");
    // Numbers are not turned into text for a string map.
    EXPECT_EQ(raised([] { protocol().deserialize(Json{{"a", 1}}, "Map<String,String>"); }).first, Kind::type);

    // The pair is read from the array under "p": [120,3] gives first 120 and second 3. The
    // additional "q" has no effect on the result.
    const auto pair =
        protocol().deserialize<std::pair<std::int64_t, std::int64_t>>(parseJson(R"({"p":[120,3],"q":1})"));
    EXPECT_EQ(pair, std::make_pair(std::int64_t{120}, std::int64_t{3}));
    // Too few positions is a range error, while a position of the wrong kind, such as 1.5 for an
    // int, is a type error.
    EXPECT_EQ(raised([] { protocol().deserialize(parseJson(R"({"p":[1]})"), "Pair<int,int>"); }).first, Kind::range);
    EXPECT_EQ(raised([] { protocol().deserialize(parseJson(R"({"p":[1.5,2]})"), "Pair<int,int>"); }).first, Kind::type);
}

TEST(DeserializeByType, ValueKinds) {
    struct Case {
        const char* json;
        const char* type;
        Kind kind;
        const char* message;  // nullptr: not checked
    };
    // The json column is text so that 3 and 3.0 stay distinct: the whole number is accepted as a
    // double, but 3.0 is refused as an int. The rejected UUID differs from kUuid only in the digit
    // that opens its fourth group, c instead of 8. The large DateTime number fits in 64 bits yet
    // lies outside the accepted range, hence range and not type. The last two rows show that the
    // message repeats the request with its question mark.
    const Case cases[] = {
        {"1", "bool", Kind::none, nullptr},
        {"2", "bool", Kind::typeNotFound, "Expected int to be 0 or 1, but got 2"},
        {"\"yes\"", "bool", Kind::typeNotFound, nullptr},
        {"3", "double", Kind::none, nullptr},
        {"3.0", "int", Kind::type, nullptr},
        {"\"11111111-2222-4333-c444-555555555555\"", "UuidValue", Kind::format, nullptr},
        {"\"not a time\"", "DateTime", Kind::format, nullptr},
        {"9000000000000000000", "DateTime", Kind::range, nullptr},
        {"\"decode('AQID', 'base64')\"", "ByteData", Kind::none, nullptr},
        {"\"short\"", "ByteData", Kind::range, nullptr},
        {"1500", "Duration", Kind::none, nullptr},
        {"\"123456789012345678901234567890\"", "BigInt", Kind::none, nullptr},
        {"\"12a\"", "BigInt", Kind::format, nullptr},
        {"\"https://example.org/a?b=1\"", "Uri", Kind::none, nullptr},
        {"\"manual\"", "BackupFrequency", Kind::argument, R"(Value "manual" cannot be converted to "BackupFrequency")"},
        {"{}", "NoSuchType", Kind::typeNotFound, "No deserialization found for type NoSuchType"},
        {"{}", "NoSuchType?", Kind::typeNotFound, "No deserialization found for type NoSuchType?"},
    };
    for (const Case& c : cases) {
        // Kind::none with an empty message means the call returned normally, so accepted and
        // refused values share one table.
        const auto [kind, message] = raised([&] { protocol().deserialize(parseJson(c.json), c.type); });
        EXPECT_EQ(kind, c.kind) << c.json << " as " << c.type << ": " << message;
        if (c.message) {
            EXPECT_EQ(message, c.message);
        }
    }
    // The integer is converted while decoding, so the any holds a double; a held integer would
    // make this cast throw.
    EXPECT_EQ(std::any_cast<double>(protocol().deserialize(Json(3), "double")), 3.0);
    EXPECT_EQ(std::any_cast<DateTime>(protocol().deserialize(Json(0), "DateTime")).toIso8601Utc(),
              "1970-01-01T00:00:00.000Z");
    // The three bytes contain no zero, so the QByteArray constructor, which stops at a terminator,
    // takes all of them. The next check encodes them back to the same text.
    EXPECT_EQ(protocol().deserialize<QByteArray>(Json("decode('AQID', 'base64')")), QByteArray("\x01\x02\x03"));
    EXPECT_EQ(protocol().encode(std::any(QByteArray("\x01\x02\x03"))), "decode('AQID', 'base64')");
}

TEST(DeserializeByType, AnObjectNamingABaseKindDoesNotLoop) {
    // The embedded name equals the requested type. Following it would ask for an int from the same
    // object again, without end; the expected result is an ordinary type error.
    const Json named{{"__className__", "int"}, {"value", 1}};
    EXPECT_EQ(raised([&] { protocol().deserialize(named, "int"); }).first, Kind::type);
    EXPECT_EQ(raised([&] { protocol().deserialize(named, "Project"); }).first, Kind::type);
}

// ---- class names -------------------------------------------------------------------------------

TEST(ClassNames, OfValues) {
    EXPECT_EQ(protocol().getClassNameForObject(3), "int");
    EXPECT_EQ(protocol().getClassNameForObject(3.0), "double");
    EXPECT_EQ(protocol().getClassNameForObject(std::string("text")), "String");
    EXPECT_EQ(protocol().getClassNameForObject(true), "bool");
    EXPECT_EQ(protocol().getClassNameForObject(nullptr), "null");
    EXPECT_EQ(protocol().getClassNameForObject(DateTime::now()), "DateTime");
    EXPECT_EQ(protocol().getClassNameForObject(UuidValue::random()), "UuidValue");
    EXPECT_EQ(protocol().getClassNameForObject(Project{.name = "x"}), "Project");
    EXPECT_EQ(protocol().getClassNameForObject(BackupFrequency{}), "BackupFrequency");
    // Lists have no class name, not even a list type that can be requested for decoding.
    EXPECT_EQ(protocol().getClassNameForObject(RecordList<Project>{}), std::nullopt);
    EXPECT_EQ(protocol().getClassNameForObject(std::vector<int>{1}), std::nullopt);

    // For Json the answer comes from the embedded name with one "tessarine." taken out. Only the
    // first occurrence goes, so a doubled prefix leaves "tessarine.Project", and it need not stand
    // at the start: "x.tessarine.Project" becomes "x.Project".
    EXPECT_EQ(protocol().getClassNameForObject(Json{{"__className__", "tessarine.Project"}}), "Project");
    EXPECT_EQ(protocol().getClassNameForObject(Json{{"__className__", "Project"}}), "Project");
    EXPECT_EQ(protocol().getClassNameForObject(Json{{"__className__", "tessarine.tessarine.Project"}}),
              "tessarine.Project");
    EXPECT_EQ(protocol().getClassNameForObject(Json{{"__className__", "x.tessarine.Project"}}), "x.Project");
    EXPECT_EQ(protocol().getClassNameForObject(Json::array({1})), std::nullopt);
    EXPECT_EQ(protocol().getClassNameForObject(Json{{"a", 1}}), std::nullopt);
}

TEST(ClassNames, OfTypesAndOfObjectJson) {
    EXPECT_EQ(protocol().getClassNameForType<Project>(), "Project");
    EXPECT_EQ(protocol().getClassNameForType<ProjectType>(), "ProjectType");
    EXPECT_EQ(protocol().getClassNameForType<std::optional<Project>>(), std::nullopt);
    EXPECT_EQ(protocol().getClassNameForType<RecordList<Project>>(), std::nullopt);
    // Naming a type is narrower than naming a value: the value 3 is called "int" above, but its
    // type has no class name here.
    EXPECT_EQ(protocol().getClassNameForType<std::int64_t>(), std::nullopt);
    EXPECT_EQ(protocol().getClassNameForType(RequestedType::parse("Project")), "Project");
    // Only the plain class matches; a question mark or a list around it gives no name, for parsed
    // requests as for template types.
    EXPECT_EQ(protocol().getClassNameForType(RequestedType::parse("Project?")), std::nullopt);
    EXPECT_EQ(protocol().getClassNameForType(RequestedType::parse("List<Project>")), std::nullopt);

    EXPECT_EQ(protocol().getClassNameFromObjectJson(Json::array()), std::nullopt);
    EXPECT_EQ(protocol().getClassNameFromObjectJson(Json{{"a", 1}}), std::nullopt);
    EXPECT_EQ(protocol().getClassNameFromObjectJson(projectJson()), "Project");
    // An absent name gives nullopt, but a name that is present and not text is an error.
    EXPECT_EQ(raised([] { protocol().getClassNameFromObjectJson(Json{{"__className__", 5}}); }).first, Kind::type);
}

TEST(DeserializeByClassName, OwnAndBaseNames) {
    // The wrapper has its own "className" beside "data", separate from the "__className__" inside
    // the record. It is a named variable because the call takes a Json it may modify.
    Json project{{"className", "Project"}, {"data", projectJson()}};
    EXPECT_EQ(std::any_cast<const Project&>(protocol().deserializeByClassName(project)).name, "Harbour");
    // The name "null" settles the result alone: the 5 in data is ignored and the any is empty.
    Json nullName{{"className", "null"}, {"data", 5}};
    EXPECT_FALSE(protocol().deserializeByClassName(nullName).has_value());
    Json seven{{"className", "int"}, {"data", 7}};
    EXPECT_EQ(std::any_cast<std::int64_t>(protocol().deserializeByClassName(seven)), 7);
    Json ping{{"className", "String"}, {"data", "ping"}};
    EXPECT_EQ(std::any_cast<std::string>(protocol().deserializeByClassName(ping)), "ping");
}

TEST(DeserializeByClassName, Failures) {
    struct Case {
        Json wrapped;
        Kind kind;
        std::string message;
    };
    // A missing className and an explicit null both read as "null" in the message. Greeting is a
    // known name, so its row fails on the absent data and gives a type error. The "tessarine."
    // prefix is not removed on this path, unlike when naming Json. Vector gets past the name
    // lookup but has no decoder, so its kind is typeNotFound and its message says "type" instead
    // of "type named".
    std::vector<Case> cases{
        {Json{{"className", "Greeting"}}, Kind::type, ""},
        {Json{{"className", "NoSuchClass"}, {"data", 1}}, Kind::format,
         "No deserialization found for type named NoSuchClass"},
        {Json{{"data", 1}}, Kind::format, "No deserialization found for type named null"},
        {Json{{"className", nullptr}}, Kind::format, "No deserialization found for type named null"},
        {Json{{"className", 5}}, Kind::format, "No deserialization found for type named 5"},
        {Json{{"className", "tessarine.Project"}, {"data", projectJson()}}, Kind::format,
         "No deserialization found for type named tessarine.Project"},
        {Json{{"className", "Vector"}, {"data", Json::array({1.0})}}, Kind::typeNotFound,
         "No deserialization found for type Vector"},
        {Json{{"className", "Project"}, {"data", Json{{"name", "x"}}}}, Kind::type, ""},
    };
    for (Case& c : cases) {
        // Dumped before the call, because decoding by class name can rewrite className in the
        // wrapper and the failure text should show the input.
        const std::string text = dumpJson(c.wrapped);
        const auto [kind, message] = raised([&] { protocol().deserializeByClassName(c.wrapped); });
        EXPECT_EQ(kind, c.kind) << text << ": " << message;
        // An empty message in a row means that only the kind is compared.
        if (!c.message.empty()) {
            EXPECT_EQ(message, c.message) << text;
        }
    }
}

// ---- sign-in modules -----------------------------------------------------------------------------

struct TestUser {
    std::string email;
};

// A module double: knows one type, "SignInUser", with the class name "User".
class TestModule : public ProtocolModule {
public:
    TestModule(std::string name, bool knowsUsers) : name_(std::move(name)), knowsUsers_(knowsUsers) {}
    std::string_view name() const override { return name_; }
    std::any deserialize(const Json& value, const RequestedType& type) const override {
        // Counted before any decision, so a request this module refuses still shows that it was
        // asked.
        ++asked;
        // Either route is enough: the type name in a text request, or the C++ type that a template
        // request carries in moduleType.
        const bool wanted = type.name == "SignInUser" || (type.moduleType && *type.moduleType == typeid(TestUser));
        // TypeNotFoundError is the signal to try the next module. A type that is recognised but
        // has bad content must raise another error, as the TypeError below does.
        if (!knowsUsers_ || !wanted) throw TypeNotFoundError("No deserialization found for type " + type.toString());
        // Must come before the object check, which would turn a permitted null into a type error.
        if (type.nullable && value.is_null()) return {};
        if (!value.is_object() || !value.contains("email")) throw TypeError("Expected Map (a User)");
        return TestUser{value["email"].get<std::string>()};
    }
    // Returns the bare name; the protocol puts the module name and a dot in front.
    std::optional<std::string> getClassNameForObject(const std::any& value) const override {
        if (knowsUsers_ && value.type() == typeid(TestUser)) return std::string("User");
        return std::nullopt;
    }
    std::any deserializeByClassName(Json& wrapped) const override {
        // Recorded before the check, so tests can see which name arrived even when it is refused.
        lastClassName = wrapped["className"].get<std::string>();
        if (!knowsUsers_ || lastClassName != "User")
            throw FormatError("No deserialization found for type named " + lastClassName);
        // Passes on only the data part, under the type name this module knows, so the call counts
        // in asked too.
        return deserialize(wrapped["data"], RequestedType{"SignInUser"});
    }

    // Mutable because the hooks are const, yet the tests need a trace of the calls.
    mutable int asked = 0;
    mutable std::string lastClassName;

private:
    std::string name_;
    bool knowsUsers_;
};

class Modules : public ::testing::Test {
protected:
    void SetUp() override {
        // Listed first and knowing no type, so a request for a user has to get past a refusal
        // before it reaches auth.
        other = std::make_shared<TestModule>("othermod", false);
        auth = std::make_shared<TestModule>("testauth", true);
        Protocol::instance().setModules({other, auth});
    }
    // The protocol is one instance for the whole process; modules left behind would change the
    // outcome of tests outside this fixture.
    void TearDown() override { Protocol::instance().setModules({}); }

    std::shared_ptr<TestModule> other;
    std::shared_ptr<TestModule> auth;
};

TEST_F(Modules, ModulePrefixedClassNamesGoToTheirModuleWithoutThePrefix) {
    Json wrapped{{"className", "testauth.User"}, {"data", Json{{"email", "ada@example.org"}}}};
    const std::any user = protocol().deserializeByClassName(wrapped);
    EXPECT_EQ(std::any_cast<TestUser>(user).email, "ada@example.org");
    // The prefix is removed in the caller's own Json, not in a copy.
    EXPECT_EQ(wrapped["className"], "User");
    EXPECT_EQ(auth->lastClassName, "User");
    // A prefixed name is routed by the module name, so the other module is not consulted, unlike
    // for unknown types.
    EXPECT_TRUE(other->lastClassName.empty());

    Json unknown{{"className", "testauth.Nope"}, {"data", 1}};
    // The module's own error comes through, and it names what the module was given: Nope, without
    // the prefix.
    EXPECT_EQ(raised([&] { protocol().deserializeByClassName(unknown); }),
              std::make_pair(Kind::format, std::string("No deserialization found for type named Nope")));
}

TEST_F(Modules, UnknownTypesAreAskedOfEachModuleInTurn) {
    const std::any user = protocol().deserialize(Json{{"email", "a@b.c"}}, "SignInUser");
    EXPECT_EQ(std::any_cast<TestUser>(user).email, "a@b.c");
    // No type name is written here; the double recognises the request by its C++ type.
    EXPECT_EQ(protocol().deserialize<TestUser>(Json{{"email", "x@y.z"}}).email, "x@y.z");
    EXPECT_GE(other->asked, 1);
    // auth knows the type but finds no email, so its type error ends the search and is not
    // reported as an unknown type.
    EXPECT_EQ(raised([] { protocol().deserialize(Json{{"nope", 1}}, "SignInUser"); }).first, Kind::type);
    EXPECT_EQ(raised([] { protocol().deserialize(Json(1), "StillUnknown"); }).first, Kind::typeNotFound);
}

TEST_F(Modules, AModuleValueNamedInsideJsonIsCheckedAgainstTheRequest) {
    const Json named{{"__className__", "testauth.User"}, {"email", "a@b.c"}};
    // The module decodes the user successfully; the mismatch with Project is found afterwards, as
    // for the protocol's own classes.
    EXPECT_EQ(raised([&] { protocol().deserialize(named, "Project"); }).first, Kind::type);
    EXPECT_EQ(std::any_cast<TestUser>(protocol().deserialize<TestUser>(named)).email, "a@b.c");
    // A name the module does not know is set aside like any unknown name.
    Json project = projectJson();
    // The module answers this name with a format error, which is set aside so that the object can
    // be read as the requested Project.
    project["__className__"] = "testauth.Nope";
    EXPECT_EQ(std::any_cast<const Project&>(protocol().deserialize(project, "Project")).name, "Harbour");
    EXPECT_EQ(protocol().deserialize<Project>(project).name, "Harbour");
}

TEST_F(Modules, ModuleValuesAreNamedWithTheModulePrefix) {
    EXPECT_EQ(protocol().getClassNameForObject(TestUser{"a"}), "testauth.User");
    // A float is not a double here: neither the protocol nor either module has a name for it.
    EXPECT_EQ(protocol().getClassNameForObject(std::any(3.5f)), std::nullopt);
}

TEST_F(Modules, AuthorProfilesCarryTheModuleUserWhole) {
    // TestUser has no place for "extra". Finding the key again in the written profile shows that
    // the original JSON is kept beside the decoded user.
    const Json user{{"__className__", "testauth.User"}, {"email", "ada@example.org"}, {"extra", 1}};
    Json profile{{"__className__", "AuthorProfile"}, {"authUserId", kUuid}, {"authUser", user}};
    const AuthorProfile p = protocol().deserialize<AuthorProfile>(profile);
    ASSERT_TRUE(p.authUser.has_value());
    EXPECT_EQ(std::any_cast<TestUser>(p.authUser->value).email, "ada@example.org");
    EXPECT_EQ(p.toJson()["authUser"], user);
    // The field's wrapper is named after the module value it carries.
    EXPECT_EQ(protocol().getClassNameForObject(std::any(*p.authUser)), "testauth.User");
    EXPECT_EQ(p.copyWith().toJson(), p.toJson());
}

TEST(ModulesAbsent, AModuleTypeWithoutModulesIsNotFound) {
    // The profile is decoded by the protocol itself, but its authUser field asks for SignInUser.
    // With an empty module list nobody answers, and the message names the inner type, not
    // AuthorProfile.
    Json profile{{"authUserId", kUuid}, {"authUser", Json{{"email", "a"}}}};
    EXPECT_EQ(raised([&] { protocol().deserialize<AuthorProfile>(profile); }),
              std::make_pair(Kind::typeNotFound, std::string("No deserialization found for type SignInUser")));
}

}  // namespace
