// The endpoint generator refuses schema data it cannot place, naming the place.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Runs the endpoint generator as a separate Python process on a small schema written to a
// temporary directory, and judges it by its exit code, its error output and the C++ source it
// writes. Each test builds the JSON of one method, wraps it with endpoint and passes it to
// generate, which returns all three results in this struct. Accepted schemas must exit with 0;
// refused ones must exit otherwise and name the place and the reason.
struct GeneratorRun {
    int exitCode;
    std::string errors;
    std::string source;  // the generated endpoint_things.cpp, when written
};

const char* kModules = R"({"modules": [{"key": "core", "name": "authCore", "types": [], "endpoints": []}]})";
// The only enum and the only record the test schemas can refer to. A type such as "Nowhere" is
// unknown because it is not defined here.
const char* kRecords =
    R"({"enums": [{"name": "Mood", "values": ["calm"]}], "records": [{"name": "Thing", "fields": []}]})";

// Each call works in a directory of its own, which is deleted on return, so everything the caller
// needs has to be read out before then.
GeneratorRun generate(const std::string& endpoints, const std::string& order = R"({"order": ["things"]})") {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    QDir().mkpath(dir.filePath(QStringLiteral("endpoints")));
    QDir().mkpath(dir.filePath(QStringLiteral("records")));
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete on disk before the process starts.
    std::ofstream(root + "/endpoints/group.json") << endpoints;
    std::ofstream(root + "/endpoints/endpoints_order.json") << order;
    std::ofstream(root + "/endpoints/sign_in_modules.json") << kModules;
    std::ofstream(root + "/records/things.json") << kRecords;
    QProcess p;
    p.start(QStringLiteral(TESSARINE_PYTHON),
            {QStringLiteral(TESSARINE_ENDPOINT_GENERATOR), QStringLiteral("--schema"),
             dir.filePath(QStringLiteral("endpoints")), QStringLiteral("--records"),
             dir.filePath(QStringLiteral("records")), QStringLiteral("--out"), dir.filePath(QStringLiteral("out"))});
    // Blocks without an event loop, for at most 60 seconds.
    p.waitForFinished(60000);
    QFile source(dir.filePath(QStringLiteral("out/protocol/endpoints/endpoint_things.cpp")));
    std::string text;
    // If the generator refused the schema and wrote nothing, the file does not open and the text
    // stays empty.
    if (source.open(QIODevice::ReadOnly)) text = source.readAll().toStdString();
    return {p.exitCode(), p.readAllStandardError().toStdString(), text};
}

// Fixes the endpoint's name and class name so that a test varies only the method. The method text
// goes in unchecked, which lets a test pass in a faulty one.
std::string endpoint(const std::string& method) {
    return R"({"endpoints": [{"name": "things", "className": "EndpointThings", "methods": [)" + method + "]}]}";
}

TEST(EndpointGenerator, WritesAValidSchema) {
    const GeneratorRun r = generate(endpoint(R"({"name": "get", "params": [
        {"name": "id", "type": "UUID", "nullable": false}, {"name": "mood", "type": "Mood", "nullable": true},
        {"name": "bytes", "type": "List<int>", "nullable": false}], "result": "List<Thing>"})"));
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    // The error output must be empty as well, so even a warning beside exit code 0 fails the test.
    EXPECT_EQ(r.errors, "");
}

TEST(EndpointGenerator, WritesAStreamMethod) {
    const GeneratorRun r = generate(endpoint(R"({"name": "connect", "params": [
        {"name": "incoming", "type": "Stream<String>", "nullable": false},
        {"name": "id", "type": "UUID", "nullable": false}], "result": "Thing", "stream": true})"));
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    // The stream parameter becomes an OutgoingStream passed by value, while the id stays a const
    // reference as in an ordinary method.
    EXPECT_THAT(
        r.source,
        ::testing::HasSubstr(
            "MethodStream<Thing> EndpointThings::connect(OutgoingStream<std::string> incoming, const UuidValue& id)"));
    EXPECT_THAT(
        r.source,
        ::testing::HasSubstr(
            "callStreamingEndpoint<Thing>(std::string(kName), std::move(args), {{\"incoming\", incoming.channel()}})"));
    // The id is written into the arguments, but the stream is not: it goes separately as a named
    // channel. The next check makes sure that it does not appear in both places.
    EXPECT_THAT(r.source, ::testing::HasSubstr("args.emplace_back(\"id\", wire::arg(id));"));
    EXPECT_THAT(r.source, ::testing::Not(::testing::HasSubstr("\"incoming\", wire::arg")));
}

TEST(EndpointGenerator, RefusesWhatItCannotPlace) {
    struct Case {
        std::string endpoints;
        std::string order;
        // A fragment to look for in the error output, not the whole line.
        const char* message;
    };
    // Shared by all rows but one, which lists a second endpoint, "others", that no file defines.
    const std::string order = R"({"order": ["things"]})";
    const Case cases[] = {
        {endpoint(
             R"({"name": "get", "params": [{"name": "a", "type": "Nowhere", "nullable": false}], "result": "void"})"),
         order, "things.get(a): unknown type 'Nowhere'"},
        {endpoint(R"({"name": "get", "params": [], "result": "Thing??"})"), order, "things.get: unknown type word"},
        {endpoint(
             R"({"name": "get", "params": [{"name": "a", "type": "String?", "nullable": false}], "result": "void"})"),
         order, "never ends in '?'"},
        {endpoint(
             R"({"name": "get", "params": [{"name": "method", "type": "String", "nullable": false}], "result": "void"})"),
         order, "may not be named \"method\""},
        {endpoint(R"({"name": "get", "params": [], "result": "void", "cache": true})"), order,
         "things.get: unknown key(s) ['cache']"},
        {endpoint(R"({"name": "get", "params": [], "result": "void"})"), R"({"order": ["things", "others"]})",
         "endpoints_order.json and the endpoint files disagree: ['others']"},
        {R"({"endpoints": [{"name": "things", "className": "Things", "methods": []}]})", order,
         "className must be EndpointThings"},
        {endpoint(R"({"name": "listen", "params": [], "result": "Thing", "stream": true})"), order,
         "things.listen: a stream method is named \"connect\""},
        {endpoint(R"({"name": "connect", "params": [], "result": "Mood", "stream": true})"), order,
         "things.connect: a stream pushes records"},
        {endpoint(
             R"({"name": "get", "params": [{"name": "incoming", "type": "Stream<String>", "nullable": false}], "result": "void"})"),
         order, "an outgoing stream belongs to a stream method"},
    };
    for (const Case& c : cases) {
        const GeneratorRun r = generate(c.endpoints, c.order);
        EXPECT_NE(r.exitCode, 0) << c.message;
        // The prefix shows that the generator itself refused the schema. A Python traceback would
        // also end with a non-zero exit code.
        EXPECT_THAT(r.errors, ::testing::HasSubstr("generate_endpoints: error: "));
        EXPECT_THAT(r.errors, ::testing::HasSubstr(c.message));
    }
}

}  // namespace
