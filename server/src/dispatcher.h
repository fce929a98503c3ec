#pragma once

// Turns one HTTP request into its answer: routing by endpoint and method, sessions, the forced
// password change, and the failure statuses the client expects.

#include "link_preview.h"

#include "server_api.h"

#include <QByteArray>

#include <functional>
#include <optional>

#include <string>
#include <string_view>

namespace tessarine_server {

class AccountService;

struct HttpAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
};

// Whether JSON text nests no deeper than `limit` (brackets inside strings do not count). Deeper
// values are refused before parsing: copying or destroying them recurses once per level.
bool nestingWithin(std::string_view text, int limit = 256);

// Whether this session's account must set a new password before it may do anything else.
bool passwordChangePending(DataService& data, const Session& session);

class Dispatcher {
public:
    static constexpr qint64 kMaxBodyBytes = 32LL * 1024 * 1024;

    Dispatcher(AccountService& accounts, DataService& data) : accounts_(accounts), data_(data) {}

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
    HttpAnswer run(const Prepared& call);
    HttpAnswer route(const std::string& path, const std::string& authorization, const QByteArray& body,
                     const std::string& peer);

    AccountService& accounts_;
    DataService& data_;
};

}  // namespace tessarine_server
