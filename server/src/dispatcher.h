#pragma once

// Turns one HTTP request into its answer: routing by endpoint and method, sessions, the forced
// password change, and the failure statuses the client expects.

#include "link_preview.h"

#include "server_api.h"

#include <QByteArray>
#include <QThreadPool>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarine_server {

class AccountService;

struct HttpAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    std::vector<std::pair<QByteArray, QByteArray>> headers;  // beyond type and length
};

// Whether JSON text nests no deeper than `limit` (brackets inside strings do not count). Deeper
// values are refused before parsing: copying or destroying them recurses once per level.
bool nestingWithin(std::string_view text, int limit = 256);
// The same, and no object has more than `keysLimit` members.
bool shapeWithin(std::string_view text, int nestingLimit, int keysLimit);

// Takes the top-level list of byte values under `key` out of the JSON object text, leaving `[]`
// in its place, in one pass. False (and the text unchanged) when there is no such list or it
// holds anything but whole numbers from 0 to 255.
bool takeByteList(std::string& text, std::string_view key, QByteArray& bytes);
// Every upload byte list ("fileBytes", "frontPng", "backPng") of the JSON object text into
// `lists`, read where it lies. Gives the text with those lists left as `[]` (small: the rest of
// the request), or none when it holds no list and can be parsed as it is.
std::optional<std::string> takeByteLists(std::string_view text, std::map<std::string, QByteArray>& lists);

// Whether this session's account must set a new password before it may do anything else.
bool passwordChangePending(DataService& data, const Session& session);

class Dispatcher {
public:
    static constexpr qint64 kMaxBodyBytes = 32LL * 1024 * 1024;
    // The largest file an upload takes, and how large its body may be: bytes travel as a JSON
    // list of numbers, up to four characters each ("255,").
    static constexpr qint64 kMaxUploadBodyBytes = 4 * kMaxUploadFileBytes + 1024 * 1024;
    // A body larger than this is read only with a valid access token.
    static constexpr qint64 kMaxAnonymousBodyBytes = 64 * 1024;
    // Bodies larger than this are parsed off the event loop, a few at a time.
    static constexpr qint64 kParseOnLoopBytes = 256 * 1024;
    static constexpr int kMaxParsesInFlight = 4;
    static constexpr int kMaxKeysPerObject = 20000;
    static constexpr const char* kBusy = "The server is busy. Try again in a moment.";

    // The largest body a call to `path` may have: the general limit, or room for the files of
    // an upload endpoint.
    qint64 bodyLimitFor(const std::string& path) const;
    // Answers a request from its head alone when its body should not be read: over the limit of
    // its endpoint, or large without a valid access token.
    std::optional<HttpAnswer> refuseBeforeBody(const std::string& path, const std::string& authorization,
                                               qint64 declaredLength);
    qint64 maxBodyBytes = kMaxBodyBytes;
    qint64 maxUploadBodyBytes = kMaxUploadBodyBytes;

    Dispatcher(AccountService& accounts, DataService& data);
    ~Dispatcher();

    // How researchBoard.scrapeMetadata fetches pages; it runs off the event loop.
    LinkPreviewOptions linkPreviews;

    // `path` is the request's path ("/projects"); `declaredLength` the Content-Length, or -1.
    HttpAnswer handle(bool isPost, const std::string& path, const std::string& authorization, const QByteArray& body,
                      qint64 declaredLength = -1, const std::string& peer = {});

    // The same, answering through `done`: now, or later for a sign-in or a new password whose
    // hashing runs off the event loop, and for a password reset request, whose answer waits a fixed while so
    // that known and unknown addresses take the same time.
    void handleLater(bool isPost, const std::string& path, const std::string& authorization, const QByteArray& body,
                     qint64 declaredLength, const std::string& peer, std::function<void(HttpAnswer)> done);

private:
    // A call read and checked, ready to be answered.
    struct Prepared {
        CallContext context;
        std::optional<Session> session;
        bool account = false;  // answered by the account side
    };
    // Answers a call that cannot go on at once; otherwise fills `out`.
    std::optional<HttpAnswer> prepare(const std::string& path, const std::string& authorization, const QByteArray& body,
                                      const std::string& peer, Prepared& out);
    // The body read as a request object, and its byte lists; a failure answer when it cannot be.
    struct Parsed {
        Json request;
        std::shared_ptr<const std::map<std::string, QByteArray>> byteLists;
        std::optional<HttpAnswer> failure;
    };
    static Parsed parseBody(const QByteArray& body);
    std::optional<HttpAnswer> prepareParsed(const std::string& path, const std::string& authorization, Parsed parsed,
                                            const std::string& peer, Prepared& out);
    void answerPrepared(std::shared_ptr<Prepared> call, std::function<void(HttpAnswer)> done);
    int parsesInFlight_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for answers that come back from a worker
    std::unique_ptr<QThreadPool> parsers_;
    HttpAnswer run(const Prepared& call);
    HttpAnswer route(const std::string& path, const std::string& authorization, const QByteArray& body,
                     const std::string& peer);

    AccountService& accounts_;
    DataService& data_;
};

}  // namespace tessarine_server
