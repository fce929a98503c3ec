// Long work of one author (counting and drawing a long script) runs off the loop that answers
// everyone, so another author's cheap call is answered meanwhile, and the long call still ends
// with its right result.

#include "server_fixture.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tessarine_server::testing {
namespace {

struct Author {
    std::string token;
    Json profile;
};

constexpr const char* kNow = "2026-03-01T10:00:00.000Z";

Author signedUp(TestServer& t, const std::string& email) {
    const Json success = t.signUp(email);
    Author author{success["token"].get<std::string>(), {}};
    const Reply profile = t.call("author", "getAuthorProfile", {{"authUserId", success["authUserId"]}}, author.token);
    EXPECT_EQ(profile.status, 200) << profile.body.toStdString();
    author.profile = profile.json();
    return author;
}

// About `bytes` of action in one paragraph: words of varied lengths, no line breaks.
std::string longParagraph(std::size_t bytes) {
    static const char* words[] = {"the", "lighthouse", "keeper", "climbs", "a", "spiral", "of", "wet", "iron", "stairs"};
    std::string text;
    text.reserve(bytes + 16);
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += words[(i * 7 + i / 3) % std::size(words)];
        text += ' ';
    }
    return text;
}

TEST(LongWorkTest, AnotherAuthorsCallIsAnsweredPromptlyWhileALongScriptBlockIsSaved) {
    TestServer t{TestServer::RealData{}};
    const Author ana = signedUp(t, "ana@example.org");
    const Author bo = signedUp(t, "bo@example.org");
    const Reply project = t.call(
        "projects", "createProject",
        {{"req", {{"authorProfile", ana.profile}, {"name", "Series"}, {"type", "fiction"}}}}, ana.token);
    ASSERT_EQ(project.status, 200) << project.body.toStdString();
    const Reply document = t.call("screenplay", "createDocument",
                                  {{"projectId", project.json()["id"]}, {"title", "Pilot"}, {"now", kNow}}, ana.token);
    ASSERT_EQ(document.status, 200) << document.body.toStdString();
    const Json documentId = document.json()["id"];

    // Bo's cheap call, alone first.
    auto timed = [&] {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(t.call("projects", "getProjectsForAuthor", {{"profile", bo.profile}}, bo.token).status, 200);
        return clock.elapsed();
    };
    std::vector<qint64> alone;
    for (int i = 0; i < 5; ++i) alone.push_back(timed());
    std::sort(alone.begin(), alone.end());
    const qint64 typical = alone[alone.size() / 2];

    const std::string text = longParagraph(1600 * 1024);
    const QByteArray save = QByteArray::fromStdString(tessarine_client::dumpJson(
        Json{{"method", "saveBlocks"},
             {"documentId", documentId},
             {"blocks", Json::array({{{"__className__", "ScreenplayBlock"},
                                      {"id", "6f1c2d3e-4b5a-4c6d-8e7f-8091a2b3c4d5"},
                                      {"documentId", documentId},
                                      {"sortOrder", 0},
                                      {"elementType", "action"},
                                      {"text", text},
                                      {"createdAt", kNow}}})},
             {"now", kNow},
             {"expectedRevisionToken", nullptr}}));
    // Ana's saves go through their own connections, answered whenever they are done.
    QNetworkAccessManager http;
    std::vector<QNetworkReply*> saves;
    auto sendSave = [&] {
        QNetworkRequest request{QUrl(t.url(QStringLiteral("/screenplay")))};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
        request.setRawHeader("authorization", QByteArray::fromStdString("Bearer " + ana.token));
        QNetworkReply* reply = http.post(request, save);
        saves.push_back(reply);
        // The whole body has left before Bo calls.
        auto sent = std::make_shared<bool>(false);
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [sent](qint64 done, qint64 total) {
            if (total > 0 && done >= total) *sent = true;
        });
        EXPECT_TRUE(waitUntil([&] { return *sent || reply->isFinished(); }));
    };
    int prompt = 0;
    int during = 0;  // cheap calls answered before the save they were timed against
    const int tries = 10;
    for (int i = 0; i < tries; ++i) {
        sendSave();
        // Held behind the counting, the call waited seconds; a second of slack leaves room for a
        // machine busy with other work.
        if (timed() < typical + 1000) ++prompt;
        if (!saves.back()->isFinished()) ++during;
        // Every save ends, whole.
        ASSERT_TRUE(waitUntil([&] { return saves.back()->isFinished(); }, std::chrono::milliseconds(120000)));
        EXPECT_EQ(saves.back()->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
            << saves.back()->readAll().left(200).toStdString();
    }
    EXPECT_GE(prompt, tries * 7 / 10) << "alone: " << typical << " ms";
    EXPECT_GT(during, 0) << "no save lasted as long as a cheap call";
    for (QNetworkReply* reply : saves) reply->deleteLater();
    const Reply saved = t.call("screenplay", "getDocument", {{"documentId", documentId}}, ana.token);
    ASSERT_EQ(saved.status, 200);
    const Json body = saved.json();
    ASSERT_EQ(body["blocks"].size(), 1u);
    EXPECT_EQ(body["blocks"][0]["text"].get<std::string>().size(), text.size());
    // 1.6 MB at 60 characters a line and 55 lines a page: some 500 pages.
    EXPECT_GT(body["pageCount"].get<std::int64_t>(), 450);
    EXPECT_LT(body["pageCount"].get<std::int64_t>(), 600);
}

}  // namespace
}  // namespace tessarine_server::testing
