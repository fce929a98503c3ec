// The author's AI platform statuses and tool choices on the local server.

#include "data_test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace tessarine_server::testing {
namespace {

TEST_F(DataServiceTest, LocalConnectionsAreStoredPerAuthorWithAHintNeverTheKey) {
    EXPECT_EQ(call(alice, "userApiKeys", "listKeys", Json::object()), Json::array());
    Json saved = call(alice, "userApiKeys", "saveLocalConnection",
                      {{"platform", "ollama"},
                       {"baseUrl", "http://127.0.0.1:11434"},
                       {"model", "llama3"},
                       {"apiKey", "  secret-key-1234  "},
                       {"serverReachable", false},
                       {"clientVerified", true},
                       {"clientError", nullptr}});
    EXPECT_EQ(saved["platform"], "ollama");
    EXPECT_EQ(saved["isConfigured"], true);
    EXPECT_EQ(saved["isEnabled"], true);
    EXPECT_EQ(saved["isValid"], true);
    EXPECT_EQ(saved["serverReachable"], false);
    EXPECT_EQ(saved["baseUrl"], "http://127.0.0.1:11434");
    EXPECT_EQ(saved["model"], "llama3");
    EXPECT_EQ(saved["keyHint"], "1234");
    EXPECT_EQ(saved.dump().find("secret"), std::string::npos);

    // A key of another platform listed first in platform order; the other author sees nothing.
    call(alice, "userApiKeys", "saveLocalConnection",
         {{"platform", "lmStudio"},
          {"baseUrl", "http://localhost:1234"},
          {"model", "qwen"},
          {"apiKey", nullptr},
          {"serverReachable", true},
          {"clientVerified", false},
          {"clientError", nullptr}});
    Json list = call(alice, "userApiKeys", "listKeys", Json::object());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["platform"], "lmStudio");
    EXPECT_EQ(list[0]["isValid"], true);
    EXPECT_FALSE(list[0].contains("keyHint"));
    EXPECT_EQ(list[1]["platform"], "ollama");
    EXPECT_EQ(call(bob, "userApiKeys", "listKeys", Json::object()), Json::array());
    expectDecodes(list, "List<UserApiKeyStatus>");
    EXPECT_EQ(list.dump().find("secret"), std::string::npos);

    // Saving again changes the one status of the platform.
    Json again = call(alice, "userApiKeys", "saveLocalConnection",
                      {{"platform", "ollama"},
                       {"baseUrl", "http://127.0.0.1:11434"},
                       {"model", "llama3"},
                       {"apiKey", nullptr},
                       {"serverReachable", true},
                       {"clientVerified", false},
                       {"clientError", nullptr}});
    EXPECT_EQ(again["serverReachable"], true);
    EXPECT_EQ(again["isValid"], true);
    EXPECT_EQ(call(alice, "userApiKeys", "listKeys", Json::object()).size(), 2u);

    Json failed = call(alice, "userApiKeys", "saveLocalConnection",
                       {{"platform", "ollama"},
                        {"baseUrl", "http://127.0.0.1:9"},
                        {"model", "llama3"},
                        {"apiKey", nullptr},
                        {"serverReachable", false},
                        {"clientVerified", false},
                        {"clientError", "connection refused"}});
    EXPECT_EQ(failed["isValid"], false);
    EXPECT_EQ(failed["lastError"], "connection refused");
}

TEST_F(DataServiceTest, EnablingAndVerifyingChangeTheStoredStatus) {
    call(alice, "userApiKeys", "saveLocalConnection",
         {{"platform", "ollama"},
          {"baseUrl", "http://127.0.0.1:11434"},
          {"model", "llama3"},
          {"apiKey", nullptr},
          {"serverReachable", false},
          {"clientVerified", true},
          {"clientError", nullptr}});
    Json off = call(alice, "userApiKeys", "setEnabled", {{"platform", "ollama"}, {"enabled", false}});
    EXPECT_EQ(off["isEnabled"], false);
    Json bad =
        call(alice, "userApiKeys", "setLocalVerified", {{"platform", "ollama"}, {"ok", false}, {"error", "timed out"}});
    EXPECT_EQ(bad["isValid"], false);
    EXPECT_EQ(bad["lastError"], "timed out");
    EXPECT_EQ(bad["isEnabled"], false);
    Json good =
        call(alice, "userApiKeys", "setLocalVerified", {{"platform", "ollama"}, {"ok", true}, {"error", nullptr}});
    EXPECT_EQ(good["isValid"], true);
    EXPECT_FALSE(good.contains("lastError"));
    Json listed = call(alice, "userApiKeys", "listKeys", Json::object());
    EXPECT_EQ(listed[0]["isEnabled"], false);
    EXPECT_EQ(listed[0]["isValid"], true);

    EXPECT_EQ(status(bob, "userApiKeys", "setEnabled", {{"platform", "ollama"}, {"enabled", true}}), 404);
    EXPECT_EQ(
        status(alice, "userApiKeys", "setLocalVerified", {{"platform", "lmStudio"}, {"ok", true}, {"error", nullptr}}),
        404);

    call(alice, "userApiKeys", "deleteKey", {{"platform", "ollama"}});
    EXPECT_EQ(call(alice, "userApiKeys", "listKeys", Json::object()), Json::array());
}

TEST_F(DataServiceTest, ToolPreferencesKeepOneEntryPerToolKey) {
    EXPECT_EQ(call(alice, "userApiKeys", "getToolPreferences", Json::object()), Json::array());
    call(alice, "userApiKeys", "setToolPreference", {{"toolKey", "ai_generate"}, {"platform", "anthropic"}});
    call(alice, "userApiKeys", "setToolPreference", {{"toolKey", "ai_chat"}, {"platform", "ollama"}});
    call(alice, "userApiKeys", "setToolPreference", {{"toolKey", "ai_generate"}, {"platform", "openAi"}});
    Json prefs = call(alice, "userApiKeys", "getToolPreferences", Json::object());
    ASSERT_EQ(prefs.size(), 2u);
    EXPECT_EQ(prefs[0]["toolKey"], "ai_generate");
    EXPECT_EQ(prefs[0]["platform"], "openAi");
    EXPECT_EQ(prefs[1]["toolKey"], "ai_chat");
    EXPECT_EQ(prefs[1]["platform"], "ollama");
    EXPECT_EQ(call(bob, "userApiKeys", "getToolPreferences", Json::object()), Json::array());
    EXPECT_EQ(status(alice, "userApiKeys", "setToolPreference", {{"toolKey", ""}, {"platform", "openAi"}}), 400);
}

const char kNotChecked[] = "Not checked: the local server does not contact AI providers.";

// Every byte the server keeps in its data folder (the database with its journal and the rest).
QByteArray dataFiles(const QString& dir) {
    QByteArray all;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) all += f.readAll();
    }
    return all;
}

TEST_F(DataServiceTest, AProviderKeyKeepsOnlyItsLastFourCharactersNeverTheKey) {
    const std::string key = "sk-ant-pasted-text-9f8e7d6cabcd";
    const Json saved = call(alice, "userApiKeys", "saveKey", {{"platform", "anthropic"}, {"key", "  " + key + "\n"}});
    EXPECT_EQ(saved["platform"], "anthropic");
    EXPECT_EQ(saved["isConfigured"], true);
    EXPECT_EQ(saved["isEnabled"], true);
    EXPECT_FALSE(saved.contains("isValid"));
    EXPECT_EQ(saved["keyHint"], "abcd");
    EXPECT_EQ(saved["lastError"], kNotChecked);
    expectDecodes(saved, "UserApiKeyStatus");

    const Json verified = call(alice, "userApiKeys", "verifyKey", {{"platform", "anthropic"}});
    EXPECT_FALSE(verified.contains("isValid"));
    EXPECT_EQ(verified["lastError"], kNotChecked);
    EXPECT_EQ(call(alice, "userApiKeys", "listKeys", Json::object()), Json::array({verified}));
    EXPECT_EQ(status(bob, "userApiKeys", "verifyKey", {{"platform", "anthropic"}}), 404);

    // Neither the answer nor anything on disk holds the key, nor half of it.
    const std::string part = key.substr(7, 12);
    EXPECT_EQ(call(alice, "userApiKeys", "listKeys", Json::object()).dump().find(part), std::string::npos);
    EXPECT_FALSE(dataFiles(dir.path()).contains(QByteArray::fromStdString(part)));
    // A short key shows no hint: its four characters would be the key itself.
    EXPECT_FALSE(call(alice, "userApiKeys", "saveKey", {{"platform", "openAi"}, {"key", "abcd"}}).contains("keyHint"));
}

TEST_F(DataServiceTest, KeysTooLongOrWithControlCharactersAreRefused) {
    struct Case {
        const char* label;
        std::string platform;
        std::string key;
        int status;
    };
    const Case cases[] = {
        {"4096 characters", "openAi", std::string(4096, 'k'), 200},
        {"4097 characters", "openAi", std::string(4097, 'k'), 400},
        {"a control character", "googleGemini", std::string("abc\x01" "defgh"), 400},
        {"a newline inside", "googleGemini", "abcd\nefgh", 400},
        {"a delete character", "anthropic", "abcd\x7f" "efgh", 400},
        {"blank", "anthropic", " \n ", 400},
        {"a local platform", "ollama", "abcdefgh", 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(status(alice, "userApiKeys", "saveKey", {{"platform", c.platform}, {"key", c.key}}), c.status)
            << c.label;
    EXPECT_EQ(status(alice, "userApiKeys", "saveLocalConnection",
                     {{"platform", "ollama"},
                      {"baseUrl", "http://127.0.0.1:11434"},
                      {"model", "llama3"},
                      {"apiKey", "ab\r\nX-Other: 1"},
                      {"serverReachable", true},
                      {"clientVerified", false},
                      {"clientError", nullptr}}),
              400);
}

// Answers every request with one canned answer on 127.0.0.1 and keeps the requests' heads.
class ModelServer {
public:
    explicit ModelServer(QByteArray answer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    heads += s->readAll();
                    s->write(answer_);
                    s->disconnectFromHost();
                });
            }
        });
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
    QByteArray heads;

private:
    QTcpServer server_;
    QByteArray answer_;
};

TEST_F(DataServiceTest, AReachableConnectionIsVerifiedByItsModelListNeverEchoingTheBody) {
    auto verifyAgainst = [&](const std::string& baseUrl, const Json& apiKey) {
        call(alice, "userApiKeys", "saveLocalConnection",
             {{"platform", "ollama"},
              {"baseUrl", baseUrl},
              {"model", "llama3"},
              {"apiKey", apiKey},
              {"serverReachable", true},
              {"clientVerified", false},
              {"clientError", nullptr}});
        return call(alice, "userApiKeys", "verifyKey", {{"platform", "ollama"}});
    };

    ModelServer good("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n{\"models\":[{\"name\":\"llama3\"}]}");
    const Json ok = verifyAgainst(good.url(), "model-server-key-5678");
    EXPECT_EQ(ok["isValid"], true);
    EXPECT_FALSE(ok.contains("lastError"));
    EXPECT_EQ(ok["keyHint"], "5678");
    EXPECT_TRUE(good.heads.startsWith("GET /api/tags "));
    EXPECT_TRUE(good.heads.contains("Authorization: Bearer model-server-key-5678"));
    // The key is kept for the probes, sealed: it is on disk in no readable form.
    EXPECT_FALSE(dataFiles(dir.path()).contains("model-server-key"));

    struct Case {
        const char* label;
        QByteArray answer;
        std::string error;
    };
    const Case cases[] = {
        {"a failing status", "HTTP/1.0 500 Oops\r\n\r\nsecret body text", "HTTP 500"},
        {"a redirect", "HTTP/1.0 302 Found\r\nLocation: http://10.1.1.1/\r\n\r\nsecret body text", "HTTP 302"},
        {"a body that is no list", "HTTP/1.0 200 OK\r\n\r\nsecret body text", "The model list is not JSON."},
    };
    for (const Case& c : cases) {
        ModelServer server(c.answer);
        const Json answer = verifyAgainst(server.url(), nullptr);
        EXPECT_EQ(answer["isValid"], false) << c.label;
        EXPECT_EQ(answer["lastError"], c.error) << c.label;
        EXPECT_FALSE(server.heads.contains("Authorization")) << c.label;
    }

    const Json outside = verifyAgainst("http://8.8.8.8:11434", nullptr);
    EXPECT_EQ(outside["lastError"], "Local model address must be on this computer or your local network.");
    std::string refusedUrl;
    {
        ModelServer closed("");
        refusedUrl = closed.url();
    }
    const Json refused = verifyAgainst(refusedUrl, nullptr);
    EXPECT_EQ(refused["isValid"], false);
    EXPECT_FALSE(refused.value("lastError", std::string()).empty());
    EXPECT_EQ(call(alice, "userApiKeys", "listKeys", Json::object())[0]["lastError"], refused["lastError"]);
}

TEST_F(DataServiceTest, AConnectionTheServerCannotReachIsNotProbed) {
    call(alice, "userApiKeys", "saveLocalConnection",
         {{"platform", "lmStudio"},
          {"baseUrl", "http://127.0.0.1:9"},
          {"model", "qwen"},
          {"apiKey", nullptr},
          {"serverReachable", false},
          {"clientVerified", true},
          {"clientError", nullptr}});
    const Json status = call(alice, "userApiKeys", "verifyKey", {{"platform", "lmStudio"}});
    EXPECT_EQ(status["isValid"], true);
    EXPECT_FALSE(status.contains("lastError"));
}

}  // namespace

TEST_F(DataServiceTest, AssistAnswersAPassageForEveryModeNeverNothing) {
    struct Case {
        const char* mode;
        const char* request;
        const char* tone;
        const char* startsWith;
    };
    const Case cases[] = {
        {"continue", "", "Neutral", "The moment held"},
        {"continue", "", "Ominous", "Far off, something waited"},
        {"expand", "The lamp was cold.", "Tense", "The lamp was cold. Every sound"},
        {"describe", "the harbour wall", "Neutral", "the harbour wall stood out"},
        {"brainstorm", "the keeper", "Wistful", "- A secret hidden in the keeper\n"},
    };
    for (const Case& c : cases) {
        const Json answer = call(alice, "aiGenerate", "generate",
                                 {{"mode", c.mode},
                                  {"selectedText", c.request},
                                  {"sceneText", "The lamp was cold."},
                                  {"sceneId", "0b6f6a44-3c1f-4e54-9d0c-7c4f1e6a2b11"},
                                  {"tone", c.tone},
                                  {"platform", nullptr}});
        ASSERT_TRUE(answer.is_string()) << c.mode;
        EXPECT_EQ(answer.get<std::string>().rfind(c.startsWith, 0), 0u) << c.mode << ": " << answer.get<std::string>();
    }
}

}  // namespace tessarine_server::testing
