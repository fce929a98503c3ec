// Typed records: defaults, value forms, nesting and cycles, copyWith, exceptions and text forms.
#include "protocol/errors.h"
#include "protocol/protocol.h"
#include "protocol/records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tessarine_client;
using ::testing::ElementsAre;

namespace {

// Decodes small JSON texts into typed records, then checks their members, the JSON they write back
// and how far their copies are independent. Input enters through decode and comes out again
// through toJson, with keysOf showing which keys were written and in what order. The copy tests
// change the copy and then read the original, so shared storage would show up as a changed
// original. The later tests cover requests, records thrown as exceptions and the text form.
constexpr const char* kAuthor = "0b1c2d3e-4f50-4a61-8b72-c3d4e5f60718";
constexpr const char* kProjectId = "11111111-2222-4333-8444-555555555555";

// Leaves out type, isPinned and the nested records, so tests can observe defaults and absence. It
// returns a new object each time, which callers change key by key.
Json projectJson() {
    return parseJson(std::string(R"({"__className__":"Project","id":")") + kProjectId +
                     R"(","name":"Harbour","createdAt":"2024-05-01T09:30:00.000Z","authorId":")" + kAuthor + R"("})");
}

// Fixes the requested type at compile time; decoding errors pass through as exceptions for
// EXPECT_THROW or messageOf to catch.
template <typename T>
T decode(const Json& j) {
    return Protocol::instance().deserialize<T>(j);
}

// Lists the keys in the order the object holds them, so comparing two results checks both presence
// and position.
std::vector<std::string> keysOf(const Json& obj) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : obj.items()) keys.push_back(k);
    return keys;
}

// Catches by the common base, so it reports the text only; the error class needs a separate
// EXPECT_THROW. If nothing is thrown, the fixed text makes the comparison fail with a readable
// reason.
std::string messageOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// ---- decoding and writing ---------------------------------------------------------------------

TEST(Records, DefaultedFieldsAreAppliedAndAlwaysWritten) {
    const Project p = decode<Project>(projectJson());
    EXPECT_EQ(p.type, ProjectType::fiction);
    EXPECT_FALSE(p.isPinned);
    const Json out = p.toJson();
    // Defaults are written even though the input lacked them, while empty optional fields such as
    // description leave no key. Order follows the record and not the input: type stands before
    // createdAt.
    EXPECT_EQ(keysOf(out),
              (std::vector<std::string>{"__className__", "id", "name", "type", "isPinned", "createdAt", "authorId"}));
    EXPECT_EQ(out["type"], "fiction");
    EXPECT_EQ(out["isPinned"], false);
}

TEST(Records, TruthValuesAcceptZeroAndOneOnly) {
    Json j = projectJson();
    j["isPinned"] = 1;
    EXPECT_TRUE(decode<Project>(j).isPinned);
    j["isPinned"] = 0;
    EXPECT_FALSE(decode<Project>(j).isPinned);
    // The number 2 is refused instead of counting as true, and the error class is the one
    // otherwise used for unknown types.
    j["isPinned"] = 2;
    EXPECT_THROW(decode<Project>(j), TypeNotFoundError);
    EXPECT_EQ(messageOf([&] { decode<Project>(j); }), "Expected int to be 0 or 1, but got 2");
}

TEST(Records, IdsAreRandomWhenAbsentAndStoredInLowerCase) {
    Json j = projectJson();
    j.erase("id");
    // Each decode draws its own id, so reading the same input twice gives two different records.
    // Code that needs a stable identity must supply the id.
    EXPECT_NE(decode<Project>(j).id, decode<Project>(j).id);
    // An explicit null is treated like a missing key and also gets a generated id.
    j["id"] = nullptr;
    EXPECT_FALSE(decode<Project>(j).id.isNil());
    j["id"] = "11111111-2222-4333-8444-AAAAAAAAAAAA";
    EXPECT_EQ(decode<Project>(j).toJson()["id"], "11111111-2222-4333-8444-aaaaaaaaaaaa");
}

TEST(Records, NumbersKeepTheirKinds) {
    Json j = parseJson(R"({"timelineId":"11111111-2222-4333-8444-555555555555","title":"Storm",
        "description":"","startValue":3,"createdAt":0})");
    const TimelineEvent e = decode<TimelineEvent>(j);
    ASSERT_TRUE(e.startValue.has_value());
    EXPECT_EQ(*e.startValue, 3.0);
    // Compared as text so that 3 and 3.0 can be told apart: the input was the integer 3, but the
    // field is a double and is written as one.
    EXPECT_EQ(dumpJson(e.toJson()["startValue"]), "3.0");
    EXPECT_EQ(e.toJson()["createdAt"], "1970-01-01T00:00:00.000Z");
    // Empty text is a value, so its key is written; only an absent optional is dropped.
    EXPECT_EQ(e.toJson()["description"], "");

    Json scene = parseJson(R"({"chapterId":"11111111-2222-4333-8444-555555555555",
        "contentId":"11111111-2222-4333-8444-555555555556","title":"t","sceneNumber":1,"sortOrder":1,
        "status":"draft","wordCount":10,"createdAt":"2024-05-01T11:30:00+02:00"})");
    // Times are written in UTC: 11:30 at offset +02:00 becomes 09:30Z.
    EXPECT_EQ(decode<Scene>(scene).toJson()["createdAt"], "2024-05-01T09:30:00.000Z");
    // Integer fields go by how the number is written, not by its value: 3.0 and 1e3 are whole but
    // still refused, as is a number in quotes.
    for (const char* bad : {"1500.5", "3.0", "1e3", "\"12\""}) {
        scene["targetWordCount"] = parseJson(bad);
        EXPECT_THROW(decode<Scene>(scene), TypeError) << bad;
    }
    // Null is accepted because the field is optional, and it reads the same as leaving the key
    // out.
    scene["targetWordCount"] = nullptr;
    EXPECT_FALSE(decode<Scene>(scene).targetWordCount.has_value());
}

TEST(Records, EmptyListsAndAbsentListsDiffer) {
    Json j = projectJson();
    // An empty list and a missing one are different states: the first is kept and written as [],
    // the second leaves no key at all.
    j["books"] = Json::array();
    const Project p = decode<Project>(j);
    ASSERT_TRUE(p.books.has_value());
    EXPECT_TRUE(p.books->empty());
    EXPECT_EQ(p.toJson()["books"], Json::array());
    EXPECT_FALSE(decode<Project>(projectJson()).toJson().contains("books"));
}

TEST(Records, OneBadElementFailsTheWholeRecord) {
    Json j = projectJson();
    // The second note has no name, so the project fails to decode although the first note is fine.
    // Filling in that one key below is enough to make both load.
    j["notes"] = Json::array(
        {{{"projectId", kProjectId}, {"name", "a"}, {"createdAt", 0}}, {{"projectId", kProjectId}, {"createdAt", 0}}});
    EXPECT_THROW(decode<Project>(j), TypeError);
    j["notes"][1]["name"] = "b";
    EXPECT_EQ(decode<Project>(j).notes->size(), 2u);
}

TEST(Records, UnknownEnumerationNamesFailWithTheirMessage) {
    Json j = projectJson();
    // Names match by exact case: "fiction" is a value, "Fiction" is not.
    j["type"] = "Fiction";
    EXPECT_EQ(messageOf([&] { decode<Project>(j); }), R"(Value "Fiction" cannot be converted to "ProjectType")");
    // This form puts the enumeration's name in front; toJson writes the bare value, such as
    // "fiction".
    EXPECT_EQ(enumToString(ProjectType::nonFiction), "ProjectType.nonFiction");
}

TEST(Records, NestedRecordsFollowTheCycleBothWays) {
    // A project holding a book that holds the project again, three levels deep.
    const Json inner = projectJson();
    const Json book = parseJson(R"({"__className__":"Book","id":"22222222-2222-4333-8444-555555555555",
        "projectId":"11111111-2222-4333-8444-555555555555","title":"Tides","status":"Draft","sortOrder":0,
        "createdAt":"2024-05-01T09:30:00.000Z"})");
    Json bookWithProject = book;
    // The inner project has no books, which ends the nesting after project, book and project.
    bookWithProject["project"] = inner;
    Json outer = projectJson();
    outer["books"] = Json::array({bookWithProject});

    const Project p = decode<Project>(outer);
    ASSERT_TRUE(p.books && p.books->size() == 1);
    const Book& b = p.books->front();
    // The project inside a book may be empty, so it is checked before it is dereferenced.
    ASSERT_TRUE(b.project);
    EXPECT_EQ(b.project->name, "Harbour");

    // Written back in declaration order with the defaults of every level.
    const Json expectedInner = decode<Project>(inner).toJson();
    // Decoding alone and decoding inside a book must give the same record. The comparison uses the
    // inner project's written form, because the raw input lacks the defaults.
    EXPECT_EQ(b.project->toJson(), expectedInner);
    Json written = p.toJson();
    EXPECT_EQ(written["books"][0]["project"], expectedInner);
    // Written JSON is a fixed point: it already holds the defaults and ids, so another round of
    // decoding and writing changes nothing.
    EXPECT_EQ(decode<Project>(written).toJson(), written);
}

TEST(Records, ANestedRecordNamedAsAnotherClassIsATypeError) {
    Json j = projectJson();
    // The embedded class name wins over the field's type, also inside a record, so a valid Project
    // is decoded and then refused.
    j["author"] = projectJson();  // a Project where an AuthorProfile belongs
    EXPECT_EQ(messageOf([&] { decode<Project>(j); }), "Expected AuthorProfile but got Project");
    // An unknown class name is set aside and the object read as the requested class.
    j["author"] = Json{{"__className__", "SomethingNew"}, {"authUserId", kAuthor}};
    EXPECT_EQ(decode<Project>(j).author->authUserId.toString(), kAuthor);
}

TEST(Records, RequiredNestedValuesMustBeThere) {
    Json req{{"__className__", "NewProjectRequest"}, {"name", "Harbour"}};
    // authorProfile is required, so leaving it out is a type error, while the missing type falls
    // back to fiction.
    EXPECT_THROW(decode<NewProjectRequest>(req), TypeError);
    req["authorProfile"] = Json{{"authUserId", kAuthor}};
    const NewProjectRequest r = decode<NewProjectRequest>(req);
    EXPECT_EQ(r.type, ProjectType::fiction);
    EXPECT_EQ(keysOf(r.toJson()), (std::vector<std::string>{"__className__", "authorProfile", "name", "type"}));
    EXPECT_EQ(r.toJson()["authorProfile"]["__className__"], "AuthorProfile");

    // A required list may be empty but not missing. An element that is no UUID is a format error,
    // where the missing list is a type error.
    EXPECT_THROW(decode<ReorderRequest>(Json{{"__className__", "ReorderRequest"}}), TypeError);
    const ReorderRequest empty = decode<ReorderRequest>(Json{{"ids", Json::array()}});
    EXPECT_TRUE(empty.ids.empty());
    EXPECT_EQ(empty.toJson()["ids"], Json::array());
    EXPECT_THROW(decode<ReorderRequest>(Json{{"ids", Json::array({"not-a-uuid"})}}), FormatError);
}

TEST(Records, RecordsWithoutDefaultIdsKeepThemAbsentOrRequired) {
    const WorldNodeTemplate t =
        decode<WorldNodeTemplate>(parseJson(R"({"name":"Hero","type":"character","fields":[]})"));
    // No id is generated for this record: absent stays absent and is not written, unlike for
    // Project.
    EXPECT_FALSE(t.id.has_value());
    EXPECT_EQ(keysOf(t.toJson()), (std::vector<std::string>{"__className__", "name", "type", "fields"}));
    EXPECT_THROW(decode<WorldNodeTemplate>(parseJson(R"({"name":"Hero","type":"character"})")), TypeError);
    // The input has no id, and for this record that is an error.
    EXPECT_THROW(decode<SearchResult>(parseJson(R"({"resultType":"book","title":"T","sectionHint":"manuscript"})")),
                 TypeError);
}

TEST(Records, BookFormatWritesItsTwentyEightDefaults) {
    const BookFormat f = decode<BookFormat>(Json{{"authorId", kAuthor}, {"name", "Classic"}});
    // 32 keys are the class name, the id, the two given values and 28 defaults.
    EXPECT_EQ(f.toJson().size(), 32u);
    EXPECT_EQ(f.baseFontSizePt, 12.0);
    EXPECT_EQ(f.trimSize, "letter");
    EXPECT_EQ(f.dropCapLines, 3);
    // The id was not in the input, yet it comes directly after the class name, ahead of the keys
    // that were given.
    EXPECT_EQ(keysOf(f.toJson())[1], "id");
    EXPECT_EQ(keysOf(f.toJson())[2], "authorId");
    // A whole number is accepted for a double field, but the text "1.5" below is not converted.
    EXPECT_EQ(decode<BookFormat>(Json{{"authorId", kAuthor}, {"name", "C"}, {"baseFontSizePt", 11}}).baseFontSizePt,
              11.0);
    EXPECT_THROW(decode<BookFormat>(Json{{"authorId", kAuthor}, {"name", "C"}, {"lineHeight", "1.5"}}), TypeError);
}

TEST(Records, BytesTravelInTheirTextForm) {
    // Built directly instead of decoded, so the bytes first pass through toJson and only then
    // through decode.
    CachedImage image{.urlHash = "h",
                      .sourceUrl = "https://example.org/a.png",
                      .mimeType = "image/png",
                      .data = QByteArray("abc"),
                      .fetchedAt = DateTime::utc(2024, 5, 1)};
    const Json j = image.toJson();
    // Bytes are written as base64 inside a decode(...) text; the three letters abc become YWJj.
    EXPECT_EQ(j["data"], "decode('YWJj', 'base64')");
    // Five values are given above; the other two keys come from the record itself.
    EXPECT_EQ(keysOf(j).size(), 7u);
    EXPECT_EQ(decode<CachedImage>(j).data, QByteArray("abc"));
    Json bad = j;
    // The wrapper text is intact and only the base64 inside is bad, since an exclamation mark is
    // outside its alphabet.
    bad["data"] = "decode('!!!!', 'base64')";
    EXPECT_THROW(decode<CachedImage>(bad), FormatError);
}

TEST(Records, MapsAndTextListsKeepTheirOrder) {
    const Json j = parseJson(R"({"projectId":"11111111-2222-4333-8444-555555555555","name":"Ada","type":"character",
        "sortOrder":0,"createdAt":0,"extraFields":{"zeta":"1","alpha":"2"},"tags":["b","a"]})");
    const WorldNode n = decode<WorldNode>(j);
    EXPECT_THAT(n.tags.value(), ElementsAre("b", "a"));
    // Compared as text because order matters here: zeta was written first and must not be sorted
    // behind alpha.
    EXPECT_EQ(dumpJson(n.toJson()["extraFields"]), R"({"zeta":"1","alpha":"2"})");
    EXPECT_EQ(n.extraFields->at("alpha"), "2");
    Json bad = j;
    // A number among the text values fails the whole record, as no conversion to text takes place.
    bad["extraFields"]["alpha"] = 2;
    EXPECT_THROW(decode<WorldNode>(bad), TypeError);
}

// ---- construction and copyWith ----------------------------------------------------------------

TEST(CopyWith, PlainArgumentsKeepAndMarkerArgumentsClear) {
    Project p{.name = "Harbour", .description = "Salt and rope", .authorId = UuidValue::parse(kAuthor)};
    // Constructing a record without an id also generates one, not just decoding, so two default
    // projects differ.
    EXPECT_FALSE(p.id.isNil());
    EXPECT_NE(Project{}.id, Project{}.id);

    // Both std::nullopt and {} mean "not given", so neither clears a field, not even an optional
    // one.
    const Project kept = p.copyWith({.name = std::nullopt, .description = {}});
    EXPECT_EQ(kept.name, "Harbour");
    EXPECT_EQ(kept.description, "Salt and rope");
    EXPECT_EQ(kept.id, p.id);

    // Clearing takes the null marker. With std::nullopt the description would stay "Salt and
    // rope".
    const Project cleared = p.copyWith({.description = null});
    EXPECT_FALSE(cleared.description.has_value());
    EXPECT_EQ(cleared.name, "Harbour");

    const Project renamed = p.copyWith({.name = "Tides", .description = "New"});
    EXPECT_EQ(renamed.name, "Tides");
    EXPECT_EQ(renamed.description, "New");
    const UuidValue other = UuidValue::random();
    EXPECT_EQ(p.copyWith({.id = other}).id, other);
}

TEST(CopyWith, WithoutArgumentsIsADeepCopy) {
    Json j = projectJson();
    j["author"] = Json{{"authUserId", kAuthor}, {"penName", "Ada"}};
    j["notes"] = Json::array({{{"projectId", kProjectId}, {"name", "a"}, {"createdAt", 0}}});
    // The project carries both kinds of nested data, a single record and a list, since each must
    // be copied in depth.
    const Project p = decode<Project>(j);
    Project copy = p.copyWith();
    EXPECT_EQ(copy.id, p.id);
    EXPECT_EQ(copy.toJson(), p.toJson());
    // Equal JSON alone would not show sharing, so the addresses are compared as well.
    EXPECT_NE(copy.author.get(), p.author.get());
    EXPECT_NE(&copy.notes->front(), &p.notes->front());

    // Changes the copy in three ways (a member of the nested record, a list element and the list's
    // length) and then finds the original as it was.
    copy.author->penName = "Grace";
    copy.notes->front().name = "changed";
    copy.notes->push_back(Note{.projectId = p.id, .name = "more"});
    EXPECT_EQ(p.author->penName, "Ada");
    EXPECT_EQ(p.notes->front().name, "a");
    EXPECT_EQ(p.notes->size(), 1u);
}

TEST(CopyWith, GivenRecordsAndListsReplaceAndNullClears) {
    const Project p = decode<Project>(projectJson());
    RecordList<Book> books{Book{.projectId = p.id, .title = "Tides", .status = "Draft"}};
    const Project withBooks = p.copyWith({.books = books});
    ASSERT_TRUE(withBooks.books.has_value());
    EXPECT_EQ(withBooks.books->front().title, "Tides");
    // The two empty-looking calls differ: null removes the list, while the empty argument set on
    // the next line keeps it.
    EXPECT_FALSE(withBooks.copyWith({.books = null}).books.has_value());
    EXPECT_TRUE(withBooks.copyWith({}).books.has_value());

    // The author is passed as a plain record although the project holds it through a pointer that
    // can be empty.
    const Project withAuthor = p.copyWith({.author = AuthorProfile{.authUserId = UuidValue::parse(kAuthor)}});
    ASSERT_TRUE(withAuthor.author);
    EXPECT_FALSE(withAuthor.copyWith({.author = null}).author);
}

TEST(CopyWith, WorldNodeCollectionsAreSeparateAfterACopy) {
    WorldNode n{.projectId = UuidValue::parse(kProjectId),
                .name = "Ada",
                .type = WorldNodeType::character,
                .extraFields = StringMap{{"age", "41"}},
                .tags = std::vector<std::string>{"hero"}};
    // The optional map and the optional list must each get their own storage, or the two changes
    // below would reach n.
    WorldNode copy = n.copyWith();
    copy.tags->push_back("villain");
    (*copy.extraFields)["age"] = "42";
    EXPECT_EQ(n.tags->size(), 1u);
    EXPECT_EQ(n.extraFields->at("age"), "41");
    EXPECT_FALSE(n.copyWith({.notes = null}).notes.has_value());
    EXPECT_EQ(n.copyWith({.name = std::nullopt}).name, "Ada");
    // The field has a trailing underscore because template is a C++ keyword.
    EXPECT_EQ(n.copyWith({.template_ = null}).template_.has_value(), false);
}

TEST(CopyWith, ClearingTeamIdKeepsACopyOfTheTeam) {
    // teamId and team are given independently, and the nested team's own id is left out, so
    // nothing in the input ties the two together.
    const Json j = parseJson(std::string(R"({"title":"Plan","description":"[]","status":"todo","priority":"high",
        "authorProfileId":")") +
                             kAuthor + R"(","teamId":"33333333-2222-4333-8444-555555555555",
        "team":{"ownerId":")" +
                             kAuthor + R"(","name":"Crew"},"createdAt":0})");
    const Task t = decode<Task>(j);
    // Only the named field is cleared. The team record remains, as a separate copy, so after this
    // call a task can hold a team without a teamId.
    const Task c = t.copyWith({.teamId = null});
    EXPECT_FALSE(c.teamId.has_value());
    ASSERT_TRUE(c.team);
    EXPECT_EQ(c.team->name, "Crew");
    EXPECT_NE(c.team.get(), t.team.get());
    EXPECT_FALSE(c.toJson().contains("teamId"));
}

// ---- records without copy, exceptions and text forms ------------------------------------------

TEST(Requests, WriteOnlyTheKeysTheyHold) {
    // Optional members that are not set leave no key, so the receiver sees just the values that
    // were given.
    NewPlotChapterRequest r{.plotId = UuidValue::parse(kProjectId), .title = "Opening"};
    EXPECT_EQ(keysOf(r.toJson()), (std::vector<std::string>{"__className__", "plotId", "title"}));
    // false is a value that was set, so skipInitialContent is written; leaving the member out
    // would drop the key.
    NewDraftRequest d{.name = "Second", .bookId = UuidValue::parse(kProjectId), .skipInitialContent = false};
    EXPECT_EQ(keysOf(d.toJson()), (std::vector<std::string>{"__className__", "name", "bookId", "skipInitialContent"}));
    UpdateProjectRequest u{.projectId = UuidValue::parse(kProjectId), .name = "N"};
    EXPECT_EQ(keysOf(u.toJson()), (std::vector<std::string>{"__className__", "projectId", "name"}));
}

TEST(ServerExceptions, AreRecordsThatCanBeThrown) {
    const AiDisabledException e =
        decode<AiDisabledException>(parseJson(R"({"__className__":"AiDisabledException","feature":"example"})"));
    EXPECT_EQ(e.toString(), "AiDisabledException(feature: example)");
    // An empty text still keeps its label in the output.
    EXPECT_EQ(AiDisabledException("").toString(), "AiDisabledException(feature: )");
    try {
        // Thrown as the concrete class and caught as a reference to the base: the text and the
        // JSON still name the concrete class, so a handler for the base loses nothing.
        throw DownloadAccessDeniedException("example");
    } catch (const ServerException& caught) {
        EXPECT_STREQ(caught.what(), "DownloadAccessDeniedException(reason: example)");
        EXPECT_EQ(dumpJson(caught.toJson()), R"({"__className__":"DownloadAccessDeniedException","reason":"example"})");
    }
    // Exceptions are decoded under the same rules as other records, so a number for a text field
    // is a type error.
    EXPECT_THROW(decode<AiDisabledException>(Json{{"feature", 5}}), TypeError);
}

TEST(Greetings, TextFormIsCompactJson) {
    // The input has no class name and a numeric time; the text form adds the name and writes the
    // time as ISO 8601 in UTC.
    const Greeting g = decode<Greeting>(parseJson(R"({"message":"hi","author":"srv","timestamp":0})"));
    EXPECT_EQ(g.toString(),
              R"({"__className__":"Greeting","message":"hi","author":"srv","timestamp":"1970-01-01T00:00:00.000Z"})");
}

}  // namespace
