// Every record and enumeration of the schema, walked from the schema files themselves: fixtures
// are built from each record's fields, decoded through the registry and written back.
#include "protocol/errors.h"
#include "protocol/protocol.h"
#include "protocol/records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>

using namespace tessarine_client;

namespace {

// Both values have to be spelled exactly as the encoder writes them, lower-case id and UTC time
// with milliseconds, because the round-trip tests compare dumped text: an upper-case id would
// decode but might not come back the same.
constexpr const char* kFixedUuid = "3f2c7a1e-8b4d-4c6a-9e1f-0a2b3c4d5e6f";
constexpr const char* kFixedTime = "2024-05-01T09:30:00.000Z";

// One field as its schema file states it. presence is compared with "required", "defaulted" and
// "optional"; defaultValue is a JSON null when the schema gives none, and the texts "@random" and
// "@now" in it are markers for values made while decoding.
struct FieldSpec {
    std::string name;
    std::string type;
    std::string presence;
    Json defaultValue;
};

// The order of fields is the order in the schema file. The fixtures and the expected key lists are
// built from it, so it must not be sorted.
struct RecordSpec {
    std::string name;
    std::vector<FieldSpec> fields;
};

// The two maps serve lookups by name and iterate alphabetically; recordOrder keeps the order of
// reading, which becomes the order of the parameterised tests.
struct Schema {
    std::map<std::string, RecordSpec> records;
    std::map<std::string, std::vector<std::string>> enums;
    std::vector<std::string> recordOrder;
};

// Built once, on the first call, and shared read-only afterwards. That first call comes while the
// parameterised tests are being registered, before a test body runs, so the loading cannot be
// moved into a test fixture's set-up.
const Schema& schema() {
    static const Schema s = [] {
        Schema out;
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(TESSARINE_SCHEMA_DIR))
            if (e.path().extension() == ".json") files.push_back(e.path());
        // A directory is listed in no particular order. Sorting the paths gives the same
        // recordOrder, and so the same order of tests, on each machine.
        std::sort(files.begin(), files.end());
        for (const auto& path : files) {
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            const Json doc = parseJson(text.str());
            // A file may hold only enumerations or only records: a missing key is read as an empty
            // array and its loop does nothing.
            for (const Json& e : doc.value("enums", Json::array()))
                out.enums[e["name"].get<std::string>()] = e["values"].get<std::vector<std::string>>();
            for (const Json& r : doc.value("records", Json::array())) {
                // The record starts with an empty field list and is filled before it is copied
                // into the map; a field pushed after that copy would be lost.
                RecordSpec rec{r["name"].get<std::string>(), {}};
                for (const Json& f : r["fields"])
                    rec.fields.push_back({f["name"].get<std::string>(), f["type"].get<std::string>(),
                                          f["presence"].get<std::string>(), f.value("default", Json())});
                out.recordOrder.push_back(rec.name);
                out.records[rec.name] = rec;
            }
        }
        return out;
    }();
    return s;
}

bool isRecord(const std::string& t) { return schema().records.count(t) > 0; }
bool isEnum(const std::string& t) { return schema().enums.count(t) > 0; }
// A type that fields may name although the schema files are not expected to describe it.
// fullFixture and the wrong-kind test skip such fields; canonicalFixture does not, so a required
// field of this type would end in the "no sample" failure below.
bool isModuleType(const std::string& t) { return t == "SignInUser"; }

// Declared ahead because sampleValue and canonicalFixture call each other for nested records.
Json canonicalFixture(const std::string& record, int depth);

// A sample value of a field type in its canonical written form.
Json sampleValue(const std::string& type, int depth) {
    // rfind with position 0 tests the prefix only. Lists have to be handled first, since the
    // comparisons further down look at the whole type name.
    if (type.rfind("List<", 0) == 0) {
        // Cuts off "List<" (5 characters) and the closing ">". For "List<UUID>", 10 characters
        // long, it takes 10 - 6 = 4 characters from position 5: "UUID".
        const std::string elem = type.substr(5, type.size() - 6);
        Json arr = Json::array();
        // An element type that is no String, UUID, int or enumeration is taken for a record. It is
        // added only while depth is under 2, which ends records that list each other: from depth 0
        // the lists are filled at depths 0 and 1, and a list met at depth 2 stays empty. An
        // unknown element type would make the record lookup throw.
        if (elem == "String") arr = Json::array({"first", "second"});
        else if (elem == "UUID") arr.push_back(kFixedUuid);
        else if (elem == "int") arr = Json::array({1, 2});
        else if (isEnum(elem)) arr.push_back(schema().enums.at(elem).back());
        else if (depth < 2) arr.push_back(canonicalFixture(elem, depth + 1));
        return arr;
    }
    // Both values are texts, "41" included, because the map's value type is String. The keys are
    // deliberately out of alphabetical order, so a writer that sorted them would change the dumped
    // text.
    if (type == "Map<String,String>") return Json{{"mood", "calm"}, {"age", "41"}};
    if (type == "String") return "some text";
    if (type == "int") return 7;
    // 2.5 has an exact binary form, so no rounding can alter its text on the way through.
    if (type == "double") return 2.5;
    if (type == "bool") return true;
    if (type == "UUID") return kFixedUuid;
    if (type == "DateTime") return kFixedTime;
    if (type == "Bytes") return "decode('AQID', 'base64')";
    if (type == "Duration") return 1500;
    // The last listed value stands for the enumeration, so each enumeration in the schema needs at
    // least one value.
    if (isEnum(type)) return schema().enums.at(type).back();
    // Unlike lists, a directly nested record is followed at any depth; depth + 1 only limits the
    // lists inside it. This ends because canonicalFixture leaves optional fields out. Required
    // record fields that led back to their own record would recurse without end.
    if (isRecord(type)) return canonicalFixture(type, depth + 1);
    // Records the failure and carries on with a null, so a new schema type shows up by name in the
    // test report instead of stopping the run.
    ADD_FAILURE() << "no sample for type " << type;
    return Json();
}

// The written form of a defaulted field's default (random ids and "now" replaced by fixed values).
Json defaultWritten(const FieldSpec& f) {
    // A default that is a number, a boolean or an object simply compares unequal to the two marker
    // texts and is returned as it stands.
    if (f.defaultValue == "@random") return kFixedUuid;
    if (f.defaultValue == "@now") return kFixedTime;
    return f.defaultValue;
}

// Required and defaulted fields, in declaration order, exactly as toJson writes them.
Json canonicalFixture(const std::string& record, int depth) {
    Json out = Json::object();
    // Has to be inserted first: the encoder writes this key ahead of the fields, and the tests
    // compare the order of keys too.
    out["__className__"] = record;
    // Optional fields are left out altogether, because an unset one is written as no key at all,
    // not as null.
    for (const FieldSpec& f : schema().records.at(record).fields) {
        if (f.presence == "required") out[f.name] = sampleValue(f.type, depth);
        else if (f.presence == "defaulted") out[f.name] = defaultWritten(f);
    }
    return out;
}

// Every field set (nested records and lists one level deep), except module-owned types.
Json fullFixture(const std::string& record) {
    Json out = Json::object();
    out["__className__"] = record;
    for (const FieldSpec& f : schema().records.at(record).fields) {
        if (isModuleType(f.type)) continue;
        // Defaulted fields get a sample here, not their default, so the round trip also shows that
        // a value present in the JSON wins over the default. Starting at depth 1, a list of
        // records gets one element built at depth 2, whose own record lists are empty.
        out[f.name] = sampleValue(f.type, 1);
    }
    return out;
}

// The type is asked for by its schema name, so one helper serves whichever record a test is given.
// Exceptions from the decoder pass through untouched; the failure tests depend on that.
Json decodeAndWrite(const Json& json, const std::string& type) {
    const Protocol& p = Protocol::instance();
    return p.encode(p.deserialize(json, RequestedType{type}));
}

// Returns the keys in the order the object iterates them, which is what lets a test check the
// order of writing and not just the set of keys.
std::vector<std::string> keysOf(const Json& obj) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : obj.items()) keys.push_back(k);
    return keys;
}

// The parameter is a record name from the schema. Each TEST_P below runs once for each record, so
// a record added to the schema files is covered without a change here.
class EveryRecord : public ::testing::TestWithParam<std::string> {};

// Comparing dumped text rather than JSON values makes the order of keys count as well.
TEST_P(EveryRecord, CanonicalFixtureReadsBackUnchanged) {
    const Json fixture = canonicalFixture(GetParam(), 0);
    EXPECT_EQ(dumpJson(decodeAndWrite(fixture, GetParam())), dumpJson(fixture));
}

// Reaches what the canonical fixture leaves out: optional fields, and defaulted fields holding
// something other than their default. A field that is read but not written back fails here.
TEST_P(EveryRecord, FullFixtureReadsBackUnchanged) {
    const Json fixture = fullFixture(GetParam());
    EXPECT_EQ(dumpJson(decodeAndWrite(fixture, GetParam())), dumpJson(fixture));
}

TEST_P(EveryRecord, BareRequiredFieldsGiveDefaultsAndNoNulls) {
    const RecordSpec& rec = schema().records.at(GetParam());
    // No "__className__" is put in: the requested type alone must be enough to decode, while the
    // output must still carry the name.
    Json bare = Json::object();
    for (const FieldSpec& f : rec.fields)
        if (f.presence == "required") bare[f.name] = sampleValue(f.type, 0);
    const Json out = decodeAndWrite(bare, rec.name);

    // For fields a (required), b (optional) and c (defaulted) the expected keys are
    // "__className__", "a", "c". An optional field written as null would add "b" and fail the
    // comparison.
    std::vector<std::string> expectedKeys{"__className__"};
    for (const FieldSpec& f : rec.fields)
        if (f.presence != "optional") expectedKeys.push_back(f.name);
    EXPECT_EQ(keysOf(out), expectedKeys);
    EXPECT_EQ(out["__className__"], rec.name);
    for (const FieldSpec& f : rec.fields) {
        if (f.presence != "defaulted") continue;
        if (f.defaultValue == "@random") {
            EXPECT_NO_THROW(UuidValue::parse(out[f.name].get<std::string>())) << f.name;
            // A second decoding makes another id.
            EXPECT_NE(decodeAndWrite(bare, rec.name)[f.name], out[f.name]) << f.name;
        } else if (f.defaultValue != "@now") {
            // A "@now" default is checked only through its key above, since the moment of decoding
            // cannot be known in advance. Other defaults must come back exactly as the schema
            // gives them.
            EXPECT_EQ(out[f.name], f.defaultValue) << rec.name << "." << f.name;
        }
    }
}

TEST_P(EveryRecord, EachRequiredKeyMissingOrNullFailsTheDecoding) {
    const RecordSpec& rec = schema().records.at(GetParam());
    const Json fixture = canonicalFixture(rec.name, 0);
    for (const FieldSpec& f : rec.fields) {
        if (f.presence != "required") continue;
        // Each try starts from a fresh copy of a valid fixture, so the one field under test is the
        // only possible reason for the failure. A null counts the same as a missing key.
        Json without = fixture;
        without.erase(f.name);
        EXPECT_THROW(decodeAndWrite(without, rec.name), ProtocolError) << rec.name << "." << f.name;
        Json nulled = fixture;
        nulled[f.name] = nullptr;
        EXPECT_THROW(decodeAndWrite(nulled, rec.name), ProtocolError) << rec.name << "." << f.name;
    }
}

TEST_P(EveryRecord, NullOptionalKeysAndUnknownKeysAreIgnored) {
    const RecordSpec& rec = schema().records.at(GetParam());
    const Json fixture = canonicalFixture(rec.name, 0);
    Json noisy = fixture;
    // Only optional fields are set to null. What a null does to a defaulted field is not tested
    // here.
    for (const FieldSpec& f : rec.fields)
        if (f.presence == "optional") noisy[f.name] = nullptr;
    // An object rather than a plain value, so the decoder has to pass over a nested structure.
    // Expecting the unchanged fixture shows that unknown keys are dropped and not carried through.
    noisy["aKeyFromANewerServer"] = Json{{"nested", 1}};
    EXPECT_EQ(dumpJson(decodeAndWrite(noisy, rec.name)), dumpJson(fixture));
}

TEST_P(EveryRecord, AWrongJsonKindInAnyFieldFails) {
    const RecordSpec& rec = schema().records.at(GetParam());
    const Json fixture = fullFixture(rec.name);
    for (const FieldSpec& f : rec.fields) {
        if (isModuleType(f.type)) continue;
        // An int field is given [1] and a List<int> field {"a":1}, one field at a time. Optional
        // fields are included: a null there is ignored, but a value of the wrong kind must not be.
        Json wrong = fixture;
        // An array fits no field but a list, an object no field but a record or a map.
        wrong[f.name] = (f.type.rfind("List<", 0) == 0) ? Json{{"a", 1}} : Json::array({1});
        EXPECT_THROW(decodeAndWrite(wrong, rec.name), ProtocolError) << rec.name << "." << f.name;
    }
}

TEST_P(EveryRecord, DecodesByItsClassName) {
    // No type is requested here; the outer className alone selects the decoder. The name must then
    // be found again from the decoded value itself, which is held in a std::any.
    Json wrapped{{"className", GetParam()}, {"data", canonicalFixture(GetParam(), 0)}};
    const std::any value = Protocol::instance().deserializeByClassName(wrapped);
    EXPECT_EQ(Protocol::instance().getClassNameForObject(value), GetParam());
    EXPECT_EQ(dumpJson(Protocol::instance().encode(value)), dumpJson(wrapped["data"]));
}

// Any JSON at any place gives a record or a decoding error: never another exception, never a crash.
TEST_P(EveryRecord, RandomlyDamagedFixturesFailCleanly) {
    // Values of each JSON kind, numbers at or beyond the 64-bit limits, and near misses: a date
    // with month 13, an id one digit short, an unfinished "decode('". The objects at the end carry
    // class names that are wrong, not a text, or no record's name.
    const std::vector<Json> pool{Json(),
                                 true,
                                 0,
                                 1,
                                 2,
                                 -1,
                                 3.5,
                                 1e300,
                                 Json(std::numeric_limits<std::uint64_t>::max()),
                                 Json(std::numeric_limits<std::int64_t>::min()),
                                 "",
                                 "x",
                                 "2024-13-45T99:00:00Z",
                                 "11111111-2222-4333-8444-55555555555",
                                 "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF",
                                 "decode('",
                                 Json::array(),
                                 Json::object(),
                                 Json::array({1, "a", nullptr}),
                                 Json{{"__className__", "Project"}},
                                 Json{{"__className__", 5}},
                                 Json{{"__className__", "tessarine.Scene"}},
                                 Json{{"__className__", "null"}},
                                 Json{{"__className__", "int"}},
                                 Json{{"p", Json::array({1})}}};
    // The fixed seed plus the hash of the record name gives each record its own sequence, repeated
    // on each run with the same standard library, so a reported failure can be reproduced.
    std::mt19937 random(20240501u + static_cast<unsigned>(std::hash<std::string>{}(GetParam()) % 1000));
    const Json base = fullFixture(GetParam());
    for (int round = 0; round < 150; ++round) {
        Json damaged = base;
        // One to three edits. They fall on the same copy, so a later edit can replace or remove
        // what an earlier one did.
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            // Walk down a random path, then replace, drop or add at the place reached.
            Json* at = &damaged;
            // Goes one level deeper with a chance of two in three, and stops at a plain value or
            // an empty container. The empty check is also needed for the step inside: % size()
            // with size 0 would divide by zero.
            while ((at->is_object() || at->is_array()) && !at->empty() && random() % 3 != 0) {
                auto it = at->begin();
                std::advance(it, static_cast<long>(random() % at->size()));
                at = &*it;
            }
            const Json& value = pool[random() % pool.size()];
            // Half the time one key of the object reached is erased; otherwise the whole place is
            // overwritten. When the walk stops at the root, the second case replaces the entire
            // record, for instance with a number.
            if (at->is_object() && !at->empty() && random() % 2 == 0) {
                auto it = at->begin();
                std::advance(it, static_cast<long>(random() % at->size()));
                at->erase(it.key());
            } else {
                *at = value;
            }
        }
        // Decoding without an exception is as good as a ProtocolError, since some edits leave
        // valid JSON, such as a dropped optional key. The damaged JSON goes into the message
        // because it exists nowhere else.
        try {
            decodeAndWrite(damaged, GetParam());
        } catch (const ProtocolError&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << GetParam() << ": " << e.what() << " on " << dumpJson(damaged);
        }
    }
}

std::vector<std::string> recordNames() { return schema().recordOrder; }

// The record name becomes the last part of the test name. GoogleTest accepts only letters, digits
// and underscores there and wants each name once, so record names in the schema must keep to that.
INSTANTIATE_TEST_SUITE_P(Schema, EveryRecord, ::testing::ValuesIn(recordNames()),
                         [](const auto& info) { return info.param; });

TEST(EveryEnumeration, EachValueDecodesByTypeAndByClassNameAndOthersFail) {
    const Protocol& p = Protocol::instance();
    // Without this an empty schema would run the loop zero times and pass.
    ASSERT_FALSE(schema().enums.empty());
    for (const auto& [name, values] : schema().enums) {
        for (const std::string& v : values) {
            // An enumeration value travels as a bare text, so the encoded result is compared
            // directly with the value.
            EXPECT_EQ(p.encode(p.deserialize(Json(v), RequestedType{name})), v) << name;
            Json wrapped{{"className", name}, {"data", v}};
            const std::any value = p.deserializeByClassName(wrapped);
            EXPECT_EQ(p.getClassNameForObject(value), name);
        }
        // Names match exactly: a capitalised value is another text.
        std::string other = values.front();
        // Works only while the first value of each enumeration starts with a lower-case letter;
        // otherwise other would equal a valid value and be reported as accepted. The cast to
        // unsigned char is needed because toupper is undefined for negative characters.
        other[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(other[0])));
        try {
            p.deserialize(Json(other), RequestedType{name});
            ADD_FAILURE() << name << " accepted " << other;
        } catch (const ArgumentError& e) {
            EXPECT_EQ(std::string(e.what()), "Value \"" + other + "\" cannot be converted to \"" + name + "\"");
        }
    }
}

TEST(EveryClassName, TheRegistryKnowsExactlyTheSchemasClasses) {
    std::set<std::string> fromSchema;
    for (const auto& [n, r] : schema().records) fromSchema.insert(n);
    for (const auto& [n, e] : schema().enums) fromSchema.insert(n);
    // Sets compare without regard to order, and equality works both ways: a class missing from the
    // registry and one unknown to the schema both fail.
    std::set<std::string> known;
    for (std::string_view n : Protocol::instance().knownClassNames()) known.insert(std::string(n));
    EXPECT_EQ(known, fromSchema);
}

// The full protocol: 148 records and 28 enumerations.
TEST(EveryClassName, TheRegistryKnowsAllOneHundredSeventySixClasses) {
    // Written out by hand, independent of the schema files. A class dropped from the schema and
    // the registry together would pass the test above, but not this one.
    const std::set<std::string> expected{
        // core records and enumerations
        "AuthorWordGoal", "Book", "BookCollaborator", "BookFormat", "BookPart", "CachedImage", "Chapter", "Draft",
        "DraftRevision", "FrontMatterPage", "LinkMetadata", "MindMap", "NewBookRequest", "NewChapterRequest",
        "NewDraftRequest", "NewPlotBookRequest", "NewPlotChapterRequest", "NewPlotPartRequest", "NewPlotRequest",
        "NewPlotSceneRequest", "NewProjectRequest", "NewSceneRequest", "Note", "PlanningFolder", "Plot", "PlotBook",
        "PlotChapter", "PlotPart", "PlotScene", "PlotThread", "PlotThreadCell", "Project", "ProjectEntityUpdate",
        "PublishedWork", "ReorderRequest", "ResearchBoard", "Scene", "SceneComment", "SceneContent", "SceneRevision",
        "SceneTag", "SceneTagLink", "SearchResult", "StoryBeat", "StorySource", "Task", "Timeline", "TimelineEvent",
        "TimelineEventSceneLink", "TimelineEventWorldNodeLink", "TimelineLane", "UpdateProjectRequest", "WorldNode",
        "WorldNodeMention", "WorldNodeSceneLink", "WorldNodeTemplate", "WorldNodeTemplateField", "BookCollaboratorRole",
        "BookMatterPlacement", "FrontMatterPageType", "PlanningCategory", "ProjectType", "SceneRevisionKind",
        "TimelineCoordinateMode", "WorldNodeType",
        // visual-book and creative-review records and enumerations
        "CharacterSheet", "ComicBookDocument", "ComicBookPage", "ComicBookSpread", "ComicElement", "ComicPanel",
        "CoverArtGeneratorHistory", "CreativeProgress", "CreativeProgressSnapshot", "CreativeReviewThread",
        "CreativeReviewThreadRecord", "CreativeRevision", "CreativeRevisionRecord", "CreativeTarget",
        "IllustrationAsset", "IllustrationGenerationHistory", "IllustrationGenerationResult", "IllustrationProvenance",
        "PictureBookDocument", "PictureBookPage", "PictureBookPageElement", "PictureBookSpread", "ScreenplayBibleEntry",
        "ScreenplayBlock", "ScreenplayDocument", "ScreenplayEpisode", "ScreenplaySeason", "StyleBible", "VisualTrait",
        "CreativeAssetType", "CreativeDocumentType", "CreativeNodeType", "CreativeRevisionKind", "CreativeUnitKind",
        // account and community records and enumerations
        "ActivityLog", "AiChatMessage", "AiDisabledException", "AiUsageLog", "AppBuild", "AppNotification",
        "AppRelease", "AuthorFavorite", "AuthorPresence", "AuthorProfile", "BackupRun", "BackupSchedule", "Blog",
        "BlogPost", "BroadcastFilters", "BugReport", "BugReportAttachment", "BugReportComment", "ChatMessage",
        "CloudStorageConnection", "CloudStorageConnectionStatus", "CloudStorageFolder", "ConnectorOAuthConsent",
        "CustomColorScheme", "DiscussionComment", "DiscussionPost", "DiscussionVote", "DownloadAccessDeniedException",
        "DownloadLinks", "DropletMetrics", "EmailBroadcast", "GlobalSettings", "LatestReleaseInfo", "LeaderboardEntry",
        "LogQueryResult", "LogRowDto", "MarketingAuthorProfile", "NameGeneratorHistory", "Plugin", "PluginVersion",
        "PresenceMessage", "PublicBlogPage", "PublicBlogPost", "PublicBlogSitemapEntry", "PublicBlogSitemapPage",
        "Quest", "QuestBoard", "QuestBoardEntry", "QuestCompletion", "QuestProgress", "ReleaseUpdate", "SupportTicket",
        "SupportTicketAttachment", "SupportTicketComment", "Team", "TeamMember", "TeamProject",
        "ToolPlatformPreference", "UserApiKey", "UserApiKeyStatus", "UserNotificationPreference", "Greeting",
        "AiPlatform", "AppBuildPlatform", "BackupFrequency", "BackupRunStatus", "BlogPostStatus", "BuildStatus",
        "CloudStorageProvider", "DiscussionStatus", "EventComponent", "LogTableType", "NotificationChannel",
        "NotificationEventGroup", "QuestCadence", "QuestGoalType", "TeamMemberRole"};
    // A set swallows duplicates, so a name entered twice or forgotten shows up here as a wrong
    // count: 148 + 28 = 176.
    ASSERT_EQ(expected.size(), 176u);
    std::set<std::string> known;
    for (std::string_view n : Protocol::instance().knownClassNames()) known.insert(std::string(n));
    std::vector<std::string> missing, extra;
    // set_difference needs both ranges sorted alike, which two std::set of strings are. Taking the
    // difference each way names the classes at fault instead of only reporting that the sets
    // differ.
    std::set_difference(expected.begin(), expected.end(), known.begin(), known.end(), std::back_inserter(missing));
    std::set_difference(known.begin(), known.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_THAT(missing, ::testing::IsEmpty());
    EXPECT_THAT(extra, ::testing::IsEmpty());
}

}  // namespace

namespace {

TEST(Nesting, RecordsNestedBeyondAnyRealTreeFailWithARangeError) {
    // Builds the chain from the innermost draft outwards, in a loop, so making the input needs no
    // recursion of its own. A depth of 200 gives 201 drafts, one inside the other.
    auto draftChain = [](int depth) {
        Json j{{"bookId", kFixedUuid}, {"name", "d"},       {"version", 1},   {"status", "s"},
               {"isActive", true},     {"isLocked", false}, {"wordCount", 0}, {"createdAt", 0}};
        for (int i = 0; i < depth; ++i) {
            Json outer{{"bookId", kFixedUuid}, {"name", "d"},       {"version", 1},   {"status", "s"},
                       {"isActive", true},     {"isLocked", false}, {"wordCount", 0}, {"createdAt", 0}};
            // Moved, not copied: copying would duplicate the whole chain at each of the 20000
            // steps. j is empty after this line and is given the new outer draft by the next.
            outer["baseDraft"] = std::move(j);
            j = std::move(outer);
        }
        return j;
    };
    EXPECT_NO_THROW(Protocol::instance().deserialize(draftChain(200), "Draft"));
    // The limit lies somewhere between 200 and 20000 and is not pinned down. What matters is that
    // the decoder stops with an exception before the nesting can use up the call stack.
    EXPECT_THROW(Protocol::instance().deserialize(draftChain(20000), "Draft"), RangeError);
    // The depth count is back to zero after a failure.
    EXPECT_NO_THROW(Protocol::instance().deserialize(draftChain(200), "Draft"));
}

}  // namespace
