// The record generator refuses schema data it cannot place, with a message that names the place.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

struct GeneratorRun {
    int exitCode;
    std::string errors;
};

// Runs the real generator in a throwaway directory and returns its exit code and error text. The
// schema text is written as it stands, so broken JSON can be passed too. The directory goes when
// this returns, so callers cannot look at the generated output.
GeneratorRun generate(const std::string& schemaFileText) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    QDir().mkpath(dir.filePath(QStringLiteral("records")));
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the generator starts.
    std::ofstream(root + "/records/group.json") << schemaFileText;
    std::ofstream(root + "/lists.json") << R"({"listRequests": {"requiredAndNullable": [], "requiredOnly": []}})";
    QProcess p;
    p.start(QStringLiteral(TESSARINE_PYTHON),
            {QStringLiteral(TESSARINE_GENERATOR), QStringLiteral("--schema"), dir.filePath(QStringLiteral("records")),
             QStringLiteral("--list-requests"), dir.filePath(QStringLiteral("lists.json")), QStringLiteral("--out"),
             dir.filePath(QStringLiteral("out"))});
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardError().toStdString()};
}

// Takes the field objects as JSON text, separated by commas, and puts them in one record named
// Thing; that is why the expected messages begin with "Thing.a" for a field named a.
std::string record(const std::string& fields) {
    return R"({"records": [{"name": "Thing", "fields": [)" + fields + "]}]}";
}

TEST(Generator, WritesAValidSchema) {
    // Thing holds a list of itself and mood defaults to a value of the enum above, so
    // self-reference and enum defaults are both covered.
    const GeneratorRun r = generate(R"({"enums": [{"name": "Mood", "values": ["calm", "stormy"]}], "records": [
        {"name": "Thing", "hand": ["textForm"], "fields": [
          {"name": "id", "type": "UUID", "presence": "defaulted", "default": "@random"},
          {"name": "mood", "type": "Mood", "presence": "defaulted", "default": "calm"},
          {"name": "parts", "type": "List<Thing>", "presence": "optional"},
          {"name": "template", "type": "Map<String,String>", "presence": "defaulted", "default": {}}]}]})");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    // Warnings go to the error stream with exit code 0, so this also checks that "textForm" is
    // accepted without one.
    EXPECT_EQ(r.errors, "");
}

TEST(Generator, RefusesWhatItCannotPlace) {
    struct Case {
        std::string schema;
        const char* message;
    };
    // Each message is matched as a part of the error text. The last schema is cut off after its
    // opening bracket, so it bypasses record(), and only the file name that generate() gives it is
    // expected.
    const Case cases[] = {
        {record(R"({"name": "a", "type": "Nowhere", "presence": "required"})"), "unknown type Nowhere"},
        {record(R"({"name": "a", "type": "String", "presence": "sometimes"})"), "unknown presence sometimes"},
        {record(R"({"name": "a", "type": "String", "presence": "required", "default": "x"})"),
         "Thing.a: a default goes with presence defaulted"},
        {record(R"({"name": "a", "type": "int", "presence": "defaulted", "default": "seven"})"),
         "Thing.a: default 'seven' does not fit int"},
        {record(R"({"name": "a", "type": "String", "presence": "optional", "size": 3})"), "Thing.a: unknown keys"},
        {record(R"({"name": "a", "type": "List<double>", "presence": "optional"})"), "unsupported list element type"},
        {record(
             R"({"name": "a", "type": "String", "presence": "required"}, {"name": "a", "type": "int", "presence": "required"})"),
         "Thing: field a twice"},
        {R"({"records": [{"name": "Thing", "fields": []}, {"name": "Thing", "fields": []}]})",
         "Thing is defined twice"},
        {R"({"records": [)", "group.json"},
    };
    for (const Case& c : cases) {
        const GeneratorRun r = generate(c.schema);
        // These checks do not stop the loop, so one run shows every failing schema, each printed
        // with its text.
        EXPECT_EQ(r.exitCode, 1) << c.schema;
        EXPECT_THAT(r.errors, ::testing::HasSubstr(c.message)) << c.schema;
    }
}

TEST(Generator, WarnsAboutUnknownHandWrittenDepartures) {
    const GeneratorRun r = generate(R"({"records": [{"name": "Thing", "hand": ["somethingNew"], "fields": []}]})");
    // An unknown entry in "hand" is only warned about, unlike an unknown key on a field, which
    // ends with exit code 1.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(r.errors, ::testing::HasSubstr("unknown hand-written departure 'somethingNew'"));
}

}  // namespace
