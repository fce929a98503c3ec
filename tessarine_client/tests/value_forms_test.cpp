// The JSON forms of single values, and the errors that malformed values raise.
#include "protocol/errors.h"
#include "raised_error.h"
#include "protocol/value_codec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace tessarine_client;
using ::testing::HasSubstr;

namespace {

// The enumerators take the values 0, 1 and 2 in this order, and the name table in the traits below
// has to list its strings in the same order.
enum class ProjectTypeForTest { fiction, nonFiction, poetry };

}  // namespace

// An explicit specialization has to stand in a namespace that encloses the template's own, so the
// unnamed namespace is closed before it and opened again afterwards. It also has to come before
// the first use of the enum in a read or write.
template <>
struct tessarine_client::EnumTraits<ProjectTypeForTest> {
    // The first string is the name that goes into messages and the text form, and it need not
    // match the C++ type name. The 3 is the number of names in the table.
    static constexpr EnumNames<ProjectTypeForTest, 3> info{"ProjectType", {"fiction", "nonFiction", "poetry"}};
};

namespace {

using tessarine_client::test_support::Kind;
using tessarine_client::test_support::raised;

// ---- JSON text -----------------------------------------------------------------------------

TEST(Json, KeepsKeyOrderAndTellsIntegersFromReals) {
    // A number counts as an integer only if its text has neither a point nor an exponent, so 1e3
    // is real even though its value is whole.
    const Json v = parseJson(R"({"z":1,"a":3.0,"m":1e3,"k":[2500.0,0.1,-0.0]})");
    EXPECT_TRUE(v["z"].is_number_integer());
    EXPECT_TRUE(v["a"].is_number_float());
    EXPECT_TRUE(v["m"].is_number_float());
    // Comparing the whole text checks key order and number form together: sorted keys would put
    // "a" first, 1e3 comes back as 1000.0, and -0.0 keeps its sign.
    EXPECT_EQ(dumpJson(v), R"({"z":1,"a":3.0,"m":1000.0,"k":[2500.0,0.1,-0.0]})");
}

TEST(Json, RealsAreWrittenInShortestRoundTripForm) {
    struct Case {
        double value;
        const char* text;
    };
    // Whole reals keep their ".0", since a bare 12 would read back as an integer. One third needs
    // sixteen digits before it identifies its double.
    const Case cases[] = {{2500.0, "2500.0"}, {0.1, "0.1"},    {1.0 / 3, "0.3333333333333333"},
                          {12.0, "12.0"},     {1e21, "1e+21"}, {-2.5, "-2.5"}};
    for (const auto& c : cases) {
        EXPECT_EQ(dumpJson(Json(c.value)), c.text);
        // Exact equality is right here, because the shortest round-trip text must give back the
        // very same double.
        EXPECT_EQ(parseJson(c.text).get<double>(), c.value) << c.text;
    }
}

TEST(Json, MalformedTextIsAFormatError) {
    for (const char* text : {"", "{", R"({"a":})", "[1,2", "nul", R"({"a":1}x)", "\"\\u12\""}) {
        EXPECT_EQ(raised([&] { parseJson(text); }).first, Kind::format) << text;
    }
}

// ---- integer, real, boolean, text ------------------------------------------------------------

TEST(ValueForms, IntegerIsStrict) {
    EXPECT_EQ(readInt(parseJson("3")), 3);
    // This is -(2^53 + 1), which a double cannot hold, so a reader that went through double would
    // return a neighbouring value.
    EXPECT_EQ(readInt(parseJson("-9007199254740993")), -9007199254740993LL);
    EXPECT_EQ(readInt(parseJson("9223372036854775807")), INT64_MAX);
    // 3.0 and 1e3 are refused although their values are whole, because the kind of number decides.
    // The last text is INT64_MAX + 1, which must fail instead of wrapping to a negative number.
    for (const char* text : {"3.0", "1e3", "3.5", "\"3\"", "true", "null", "[]", "{}", "9223372036854775808"}) {
        const auto [kind, message] = raised([&] { readInt(parseJson(text)); });
        EXPECT_EQ(kind, Kind::type) << text;
        EXPECT_THAT(message, HasSubstr("Expected int")) << text;
    }
}

TEST(ValueForms, RealAcceptsAnyNumber) {
    // An integer is converted to double, whereas the integer reader takes no real. Text that holds
    // a number is still refused.
    EXPECT_EQ(readDouble(parseJson("3")), 3.0);
    EXPECT_EQ(readDouble(parseJson("12")), 12.0);
    EXPECT_EQ(readDouble(parseJson("1e3")), 1000.0);
    EXPECT_EQ(readDouble(parseJson("-0.25")), -0.25);
    for (const char* text : {"\"3\"", "null", "false", "[1]"})
        EXPECT_EQ(raised([&] { readDouble(parseJson(text)); }).first, Kind::type) << text;
}

TEST(ValueForms, BooleanAcceptsZeroAndOne) {
    EXPECT_TRUE(readBool(parseJson("true")));
    EXPECT_FALSE(readBool(parseJson("false")));
    EXPECT_TRUE(readBool(parseJson("1")));
    EXPECT_FALSE(readBool(parseJson("0")));

    struct Case {
        const char* text;
        const char* message;
    };
    // An integer other than 0 or 1 gets a message with its value, and any other kind gets one with
    // its type name. So 1.0 fails as a double even though it equals 1.
    const Case cases[] = {
        {"2", "Expected int to be 0 or 1, but got 2"},  {"-1", "Expected int to be 0 or 1, but got -1"},
        {"1.0", "Expected bool or int but got double"}, {"\"true\"", "Expected bool or int but got String"},
        {"null", "Expected bool or int but got null"},  {"{}", "Expected bool or int but got Map"},
    };
    for (const auto& c : cases) {
        const auto [kind, message] = raised([&] { readBool(parseJson(c.text)); });
        // The kind differs from the Kind::type that the integer, real and text readers raise.
        EXPECT_EQ(kind, Kind::typeNotFound) << c.text;
        EXPECT_EQ(message, c.message);
    }
}

TEST(ValueForms, TextOnlyFromText) {
    // The non-ASCII characters take several bytes in UTF-8, and all of them must come through
    // unchanged.
    EXPECT_EQ(readString(parseJson(R"("Ünïcode ✓")")), "Ünïcode ✓");
    EXPECT_EQ(readString(parseJson(R"("")")), "");
    for (const char* text : {"3", "null", "[\"a\"]", "true"}) {
        const auto [kind, message] = raised([&] { readString(parseJson(text)); });
        EXPECT_EQ(kind, Kind::type) << text;
        EXPECT_THAT(message, HasSubstr("Expected String")) << text;
    }
}

// ---- UUID ------------------------------------------------------------------------------------

TEST(Uuid, ValidTextsAreLowerCased) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The third group starts with the version digit and the fourth with the variant digit. The
    // all-zero and all-f ids have neither a usual version nor a usual variant, yet they are
    // accepted as special cases, while an ordinary id with version f is refused.
    const Case cases[] = {
        {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
        {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "ffffffff-ffff-ffff-ffff-ffffffffffff"},
        {"ffffffff-ffff-ffff-ffff-ffffffffffff", "ffffffff-ffff-ffff-ffff-ffffffffffff"},
        {"6F9619FF-8B86-4D01-B42D-00C04FC964FF", "6f9619ff-8b86-4d01-b42d-00c04fc964ff"},
        {"123e4567-e89b-12d3-a456-426614174000", "123e4567-e89b-12d3-a456-426614174000"},
        {"0190a3c4-7b1e-7c3d-9f00-0123456789ab", "0190a3c4-7b1e-7c3d-9f00-0123456789ab"},  // v7
        {"00000000-0000-8000-8000-000000000000", "00000000-0000-8000-8000-000000000000"},  // v8
    };
    for (const auto& c : cases) {
        const UuidValue u = readUuid(Json(c.in));
        EXPECT_EQ(u.toString(), c.out);
        // Writing gives the lower-case form even where the input was in upper case.
        EXPECT_EQ(writeUuid(u), Json(c.out));
        EXPECT_EQ(UuidValue::parse(u.toString()), u) << "round trip of " << c.in;
    }
    EXPECT_TRUE(UuidValue::parse("00000000-0000-0000-0000-000000000000").isNil());
}

TEST(Uuid, InvalidTextsAreFormatErrors) {
    const char* invalid[] = {
        "",
        "not-a-uuid",
        "6f9619ff8b864d01b42d00c04fc964ff",        // no hyphens
        "{6f9619ff-8b86-4d01-b42d-00c04fc964ff}",  // braces
        "6f9619ff-8b86-4d01-b42d-00c04fc964f",     // 35 characters
        "6f9619ff-8b86-4d01-b42d-00c04fc964ffa",   // 37 characters
        "6f9619ff-8b86-4d01-b42d_00c04fc964ff",    // wrong separator
        "6g9619ff-8b86-4d01-b42d-00c04fc964ff",    // not hex
        "6f9619ff-8b86-9d01-b42d-00c04fc964ff",    // version 9
        "6f9619ff-8b86-fd01-b42d-00c04fc964ff",    // version f
    };
    for (const char* text : invalid) {
        // Every text in this list gets the same exact message; a bad variant digit has a message
        // of its own, tested next.
        const auto [kind, message] = raised([&] { UuidValue::parse(text); });
        EXPECT_EQ(kind, Kind::format) << text;
        EXPECT_EQ(message, "The provided UUID is invalid.") << text;
    }
}

TEST(Uuid, WrongVariantSaysNotCompliant) {
    // Only the first digit of the fourth group is wrong here: c, 7 and F, where 8, 9, a or b is
    // required. The kind is still a format error, so only the message tells the two failures
    // apart.
    for (const char* text : {"6f9619ff-8b86-4d01-c42d-00c04fc964ff", "6f9619ff-8b86-4d01-742d-00c04fc964ff",
                             "6F9619FF-8B86-4D01-F42D-00C04FC964FF"}) {
        const auto [kind, message] = raised([&] { UuidValue::parse(text); });
        EXPECT_EQ(kind, Kind::format) << text;
        EXPECT_THAT(message, HasSubstr("not RFC 4122 compliant")) << text;
    }
}

TEST(Uuid, RandomIdsAreVersionFourAndDistinct) {
    std::set<std::string> seen;
    // More than the ids drawn from the system at once, so the draws go on over refills.
    for (int i = 0; i < 1000; ++i) {
        const std::string s = UuidValue::random().toString();
        // This has to be an ASSERT, since the indexing below relies on the length.
        ASSERT_EQ(s.size(), 36u);
        // Index 14 is the version digit, after 8 + 1 + 4 + 1 characters. Index 19, five further
        // on, is the variant digit.
        EXPECT_EQ(s[14], '4');
        EXPECT_NE(std::string("89ab").find(s[19]), std::string::npos);
        EXPECT_EQ(UuidValue::parse(s).toString(), s);
        seen.insert(s);
    }
    // A set drops duplicates, so a single repeated id would leave fewer than 1000.
    EXPECT_EQ(seen.size(), 1000u);
}

// Ids are drawn ahead, a batch at a time: other threads, and a forked child, never hand out the
// ones this thread has still to hand out.
TEST(Uuid, OtherThreadsAndAForkedChildDrawIdsOfTheirOwn) {
    const UuidValue first = UuidValue::random();  // this thread's batch is drawn
    (void)first;
    // The vector has its full size before the thread starts, so the thread only assigns to
    // existing elements, and this thread reads them only after the join.
    std::vector<std::string> theirs(300);
    std::thread other([&] {
        for (auto& id : theirs) id = UuidValue::random().toString();
    });
    other.join();
    std::set<std::string> seen(theirs.begin(), theirs.end());
    for (int i = 0; i < 300; ++i) seen.insert(UuidValue::random().toString());
    // 300 ids from the other thread and 300 from this one give 600 only if none is shared.
    EXPECT_EQ(seen.size(), 600u);

    // The pipe has to exist before the fork so that parent and child both hold its ends.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // The fork copies the parent's memory, including ids drawn ahead but not yet handed out. The
    // other thread has already been joined by now.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string id = UuidValue::random().toString();
        const ssize_t written = write(pipeEnds[1], id.data(), id.size());
        // _exit ends the child at once, without exit handlers and without running the remaining
        // tests a second time. The exit status tells the parent whether the whole id was written.
        _exit(written == ssize_t(id.size()) ? 0 : 1);
    }
    // With the parent's write end still open, the read loop would never see end of file if the
    // child died early, and the test would hang.
    close(pipeEnds[1]);
    std::string childs(36, '\0');
    std::size_t got = 0;
    // A read may return fewer bytes than asked for, so the loop goes on until all 36 are in. End
    // of file or an error leaves got short, which is checked below.
    while (got < childs.size()) {
        const ssize_t n = read(pipeEnds[0], childs.data() + got, childs.size() - got);
        if (n <= 0) break;
        got += std::size_t(n);
    }
    close(pipeEnds[0]);
    int status = 0;
    // This reaps the child and yields its status; the id is examined only after a normal exit with
    // 0.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(got, 36u);
    EXPECT_EQ(UuidValue::parse(childs).toString(), childs);
    // If the child had used its copy of the parent's batch, its id would equal the one the parent
    // draws now.
    EXPECT_NE(childs, UuidValue::random().toString()) << "the child handed out the parent's next id";
}

TEST(Uuid, NonTextIsATypeError) {
    EXPECT_EQ(raised([] { readUuid(parseJson("12")); }).first, Kind::type);
    EXPECT_EQ(raised([] { readUuid(parseJson("null")); }).first, Kind::type);
}

// ---- date-time --------------------------------------------------------------------------------

TEST(DateTimeForm, ReadsTextAndMillisecondsWritesUtc) {
    struct Case {
        const char* json;
        const char* written;
    };
    // A bare integer is milliseconds since the epoch, and text is an ISO date. Offsets are taken
    // off: 11:30 at +02:00 and 04:00 at -0530 both give 09:30 UTC. A seventh fraction digit is
    // cut, not rounded, so .1234567 gives .123456. Output has three fraction digits, or six when
    // there are microseconds below the millisecond. 24:00:00 means midnight of the next day.
    const Case cases[] = {
        {"0", "1970-01-01T00:00:00.000Z"},
        {"1714555800000", "2024-05-01T09:30:00.000Z"},
        {"-1", "1969-12-31T23:59:59.999Z"},
        {R"("2024-05-01T09:30:00.000Z")", "2024-05-01T09:30:00.000Z"},
        {R"("2024-05-01T09:30:00Z")", "2024-05-01T09:30:00.000Z"},
        {R"("2024-05-01T09:30:00.123456Z")", "2024-05-01T09:30:00.123456Z"},
        {R"("2024-05-01T09:30:00.1234567Z")", "2024-05-01T09:30:00.123456Z"},
        {R"("2024-05-01T09:30:00.5Z")", "2024-05-01T09:30:00.500Z"},
        {R"("2024-05-01T09:30:00.000123Z")", "2024-05-01T09:30:00.000123Z"},
        {R"("2024-05-01T11:30:00+02:00")", "2024-05-01T09:30:00.000Z"},
        {R"("2024-05-01T04:00:00-0530")", "2024-05-01T09:30:00.000Z"},
        {R"("2024-05-01T00:30:00-09")", "2024-05-01T09:30:00.000Z"},
        {R"("2024-01-01T00:30:00+01:00")", "2023-12-31T23:30:00.000Z"},
        {R"("2024-05-01 09:30:00z")", "2024-05-01T09:30:00.000Z"},
        {R"("20240501T093000Z")", "2024-05-01T09:30:00.000Z"},
        {R"("2024-02-29T23:59:59.999Z")", "2024-02-29T23:59:59.999Z"},
        {R"("2024-05-01T24:00:00Z")", "2024-05-02T00:00:00.000Z"},
        {R"("0000-01-01T00:00:00Z")", "0000-01-01T00:00:00.000Z"},
        {R"("-000001-12-31T00:00:00Z")", "-000001-12-31T00:00:00.000Z"},
        {R"("+010000-01-01T00:00:00Z")", "+010000-01-01T00:00:00.000Z"},
        {"8640000000000000", "+275760-09-13T00:00:00.000Z"},
        {"-8640000000000000", "-271821-04-20T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        const DateTime t = readDateTime(parseJson(c.json));
        // The result is in UTC even when the text carried another offset.
        EXPECT_TRUE(t.isUtc()) << c.json;
        EXPECT_EQ(writeDateTime(t), Json(c.written)) << c.json;
        // What was written reads back as the same instant.
        EXPECT_EQ(readDateTime(writeDateTime(t)), t) << c.json;
    }
}

TEST(DateTimeForm, KeepsMicroseconds) {
    const DateTime t = DateTime::fromMicrosecondsSinceEpoch(1'714'555'800'000'001);
    EXPECT_EQ(t.toIso8601Utc(), "2024-05-01T09:30:00.000001Z");
    // The extra microsecond is dropped from the millisecond count but kept in the text.
    EXPECT_EQ(t.millisecondsSinceEpoch(), 1'714'555'800'000);
    EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1).toIso8601Utc(), "1969-12-31T23:59:59.999999Z");
}

TEST(DateTimeForm, LocalTimesAreWrittenAsTheSameInstantInUtc) {
    // TZ belongs to the whole process, so the old value is saved for the tests that run later.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    // The C library rereads TZ here; changing the variable alone need not take effect.
    tzset();
    const DateTime local = DateTime::local(2024, 7, 1, 12, 0, 0);
    EXPECT_FALSE(local.isUtc());
    EXPECT_EQ(local.toIso8601Utc(), "2024-07-01T16:00:00.000Z");     // EDT, UTC-4
    const DateTime parsed = DateTime::parse("2024-01-15T08:00:00");  // no zone: local, EST
    EXPECT_FALSE(parsed.isUtc());
    EXPECT_EQ(parsed.toIso8601Utc(), "2024-01-15T13:00:00.000Z");
    // Equality compares instants and ignores whether a value is local or UTC.
    EXPECT_EQ(local.toUtc(), local);
    // A null array means TZ was unset, which differs from set but empty. The checks above are
    // EXPECTs, so a failed one still reaches this restore.
    if (oldTz.isNull()) qunsetenv("TZ");
    else qputenv("TZ", oldTz);
    tzset();
}

TEST(DateTimeForm, FieldsRollOverLikeACalendar) {
    // Building from fields carries overflow onward: month 13 becomes January of the next year, and
    // 29 February 2023 becomes 1 March. The parser refuses such dates as text.
    EXPECT_EQ(DateTime::utc(2024, 13, 1).toIso8601Utc(), "2025-01-01T00:00:00.000Z");
    EXPECT_EQ(DateTime::utc(2023, 2, 29).toIso8601Utc(), "2023-03-01T00:00:00.000Z");
    EXPECT_EQ(DateTime::utc(2024, 5, 1, 9, 30, 0, 250).toIso8601Utc(), "2024-05-01T09:30:00.250Z");
}

TEST(DateTimeForm, BadTextIsAFormatError) {
    // Several cases sit next to accepted forms: 24:00:01 fails though 24:00:00 passes, +2 fails
    // though a two-digit hour offset passes, and a five-digit year needs a sign and six digits.
    const char* bad[] = {"",
                         "yesterday",
                         "2024",
                         "2024-5-1",
                         "2024-13-01T00:00:00Z",
                         "2024-02-30T00:00:00Z",
                         "2023-02-29",
                         "2024-05-01T25:00:00Z",
                         "2024-05-01T09:60:00Z",
                         "2024-05-01T24:00:01Z",
                         "2024-05-01T09:30:00.Z",
                         "2024-05-01T09:30:00+2",
                         "2024-05-01T09:30:00+24:00",
                         "2024-05-01T09:30:00Zjunk",
                         "2024-05-01X09:30:00",
                         "12345-01-01T00:00:00Z"};
    for (const char* text : bad) {
        const auto [kind, message] = raised([&] { readDateTime(Json(text)); });
        EXPECT_EQ(kind, Kind::format) << text;
        EXPECT_THAT(message, HasSubstr("Invalid date format")) << text;
    }
}

TEST(DateTimeForm, BeyondTheRangeIsARangeError) {
    // The first two are one millisecond past the limits that are still accepted,
    // ±8640000000000000. The third would overflow 64 bits if multiplied by 1000 to get
    // microseconds. The texts are well formed, so they raise a range error, not a format error.
    for (const char* json : {"8640000000000001", "-8640000000000001", "9223372036854775807",
                             R"("+275760-09-13T00:00:00.001Z")", R"("-999999-01-01T00:00:00Z")"}) {
        EXPECT_EQ(raised([&] { readDateTime(parseJson(json)); }).first, Kind::range) << json;
    }
    // One microsecond past the same limit; the number itself still fits in 64 bits.
    EXPECT_EQ(raised([] { DateTime::fromMicrosecondsSinceEpoch(8'640'000'000'000'000'001); }).first, Kind::range);
}

TEST(DateTimeForm, OtherKindsAreTypeErrors) {
    // Milliseconds have to be an integer, so 1.5 is the wrong type instead of being rounded.
    for (const char* json : {"1.5", "null", "true", "[]", "{}"})
        EXPECT_EQ(raised([&] { readDateTime(parseJson(json)); }).first, Kind::type) << json;
}

// ---- byte buffer ------------------------------------------------------------------------------

TEST(ByteBuffer, RoundTrips) {
    struct Case {
        QByteArray bytes;
        const char* text;
    };
    // The explicit length matters for the last case, as a QByteArray built from a plain char
    // pointer would stop at the zero byte. Its bytes ff fe 00 split into the six-bit values 63,
    // 63, 56 and 0, which are written //4A.
    const Case cases[] = {
        {QByteArray("abc"), "decode('YWJj', 'base64')"},
        {QByteArray("\x01\x02\x03", 3), "decode('AQID', 'base64')"},
        {QByteArray(), "decode('', 'base64')"},
        {QByteArray("ab"), "decode('YWI=', 'base64')"},
        {QByteArray("\xff\xfe\x00", 3), "decode('//4A', 'base64')"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writeBytes(c.bytes), Json(c.text));
        EXPECT_EQ(readBytes(Json(c.text)), c.bytes) << c.text;
    }
}

TEST(ByteBuffer, MissingPaddingIsTolerated) { EXPECT_EQ(readBytes(Json("decode('YWI', 'base64')")), QByteArray("ab")); }

TEST(ByteBuffer, OuterCharactersAreNotExamined) {
    // The reader drops the first 8 characters, the length of decode(' and the last 12, the length
    // of ', 'base64') whatever they are. That leaves YWJj, which is abc.
    EXPECT_EQ(readBytes(Json("XXXXXXXXYWJjYYYYYYYYYYYY")), QByteArray("abc"));
}

TEST(ByteBuffer, Failures) {
    // This text has 10 characters, fewer than the 8 + 12 that are cut off, so it fails as a range
    // error before any decoding.
    EXPECT_EQ(raised([] { readBytes(Json("decode('')")); }).first, Kind::range);
    EXPECT_EQ(raised([] { readBytes(Json("decode('Y*Jj', 'base64')")); }).first, Kind::format);
    EXPECT_EQ(raised([] { readBytes(Json("decode('YW=j', 'base64')")); }).first, Kind::format);
    // The escaped backslash puts a backslash and an n into the payload, not a line break.
    EXPECT_EQ(raised([] { readBytes(Json("decode('YWJj\\n', 'base64')")); }).first, Kind::format);
    EXPECT_EQ(raised([] { readBytes(parseJson("[97,98,99]")); }).first, Kind::type);
}

// ---- enumerations -----------------------------------------------------------------------------

TEST(Enumeration, NamesMatchExactly) {
    EXPECT_EQ(readEnum<ProjectTypeForTest>(Json("fiction")), ProjectTypeForTest::fiction);
    EXPECT_EQ(readEnum<ProjectTypeForTest>(Json("nonFiction")), ProjectTypeForTest::nonFiction);
    EXPECT_EQ(writeEnum(ProjectTypeForTest::poetry), Json("poetry"));
    EXPECT_EQ(enumIndex(ProjectTypeForTest::poetry), 2u);

    struct Case {
        const char* name;
        const char* message;
    };
    // Case and spaces count: nothing is folded or trimmed before the comparison. The message
    // quotes the input as given, followed by the name from the traits.
    const Case cases[] = {
        {"Fiction", R"(Value "Fiction" cannot be converted to "ProjectType")"},
        {"", R"(Value "" cannot be converted to "ProjectType")"},
        {"fiction ", R"(Value "fiction " cannot be converted to "ProjectType")"},
    };
    for (const auto& c : cases) {
        const auto [kind, message] = raised([&] { readEnum<ProjectTypeForTest>(Json(c.name)); });
        EXPECT_EQ(kind, Kind::argument);
        EXPECT_EQ(message, c.message);
    }
    // A number is not taken as an index, even though 0 is the position of fiction.
    EXPECT_EQ(raised([] { readEnum<ProjectTypeForTest>(Json(0)); }).first, Kind::type);
}

TEST(Enumeration, TextFormIsClassDotName) {
    // The prefix comes from the traits, not from the C++ type name. The JSON form written by
    // writeEnum is the bare name.
    EXPECT_EQ(enumToString(ProjectTypeForTest::nonFiction), "ProjectType.nonFiction");
    EXPECT_EQ(enumToString(ProjectTypeForTest::fiction), "ProjectType.fiction");
}

// ---- no input crashes ---------------------------------------------------------------------------

TEST(ValueForms, NoValueCrashesAnyReader) {
    // The numbers include 1e308, far beyond any integer type, and the largest unsigned 64-bit
    // value, which does not fit a signed one.
    const char* values[] = {"null", "true",  "0",  "-1", "2",      "1.5",          "1e308",
                            "\"\"", "\"x\"", "[]", "{}", "[null]", "{\"a\":null}", "18446744073709551615"};
    for (const char* text : values) {
        const Json v = parseJson(text);
        // Each lambda has its own type, so std::function gives them a common one for the list.
        // They refer to v, which outlives the inner loop.
        for (const auto& reader : std::initializer_list<std::function<void()>>{
                 [&] { readInt(v); }, [&] { readDouble(v); }, [&] { readBool(v); }, [&] { readString(v); },
                 [&] { readUuid(v); }, [&] { readDateTime(v); }, [&] { readBytes(v); },
                 [&] { readEnum<ProjectTypeForTest>(v); }}) {
            // Either a value or a typed failure; anything else escapes and fails the test.
            EXPECT_NO_THROW({
                try {
                    reader();
                } catch (const ProtocolError&) {
                }
            }) << text;
        }
    }
}

}  // namespace
