#include "dispatcher.h"

#include "account_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThreadPool>

#include <cstdio>

namespace tessarine_server {

namespace {

HttpAnswer text(int status, const std::string& message) {
    return {status, QByteArray::fromStdString(message), "text/plain; charset=utf-8"};
}

HttpAnswer json(int status, const Json& value) {
    return {status, QByteArray::fromStdString(tessarine_client::dumpJson(value))};
}

QByteArray imageTypeOf(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return "image/png";
    if (bytes.startsWith("\xff\xd8\xff")) return "image/jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) return "image/gif";
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return "image/webp";
    return "application/octet-stream";
}

// Calls that a session waiting for its new password may still make: signing in and out, the
// profile (which tells the studio that a new password is due) and setting the password.
bool allowedBeforePasswordChange(const std::string& endpoint, const std::string& method) {
    if (AccountService::ownsEndpoint(endpoint)) return true;
    return endpoint == "author" && (method == "setMyPassword" || method == "getAuthorProfile");
}

}  // namespace

bool nestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool passwordChangePending(DataService& data, const Session& session) {
    const std::optional<Json> profile = data.authorProfile(session.authorId);
    if (!profile || !profile->is_object()) return false;
    auto it = profile->find("mustChangePassword");
    return it != profile->end() && it->is_boolean() && it->get<bool>();
}

void Dispatcher::handleLater(bool isPost, const std::string& path, const std::string& authorization,
                             const QByteArray& body, qint64 declaredLength, const std::string& peer,
                             std::function<void(HttpAnswer)> done) {
    // Uploaded files: readable by their unguessable id alone, as pictures are loaded.
    if (!isPost && path.starts_with("/files/")) {
        const std::optional<QByteArray> file = data_.storedFile(path.substr(7));
        if (!file) return done(text(404, "No such file."));
        return done({200, *file, imageTypeOf(*file)});
    }
    if (isPost && path == "/emailIdp" && declaredLength <= kMaxBodyBytes && body.size() <= kMaxBodyBytes &&
        nestingWithin(std::string_view(body.constData(), static_cast<std::size_t>(body.size())))) {
        Json request;
        try {
            request =
                tessarine_client::parseJson(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        } catch (const std::exception&) {
        }
        const Json method = request.is_object() ? request.value("method", Json()) : Json();
        if (method == "login") {
            try {
                accounts_.loginLater(request, peer, [done](Json result, std::optional<ApiError> error) {
                    if (!error) return done(json(200, result));
                    done(error->body() ? json(error->status(), *error->body()) : text(error->status(), error->what()));
                });
            } catch (const ApiError& e) {
                done(e.body() ? json(e.status(), *e.body()) : text(e.status(), e.what()));
            }
            return;
        }
        if (method == "startPasswordReset") {
            QElapsedTimer spent;
            spent.start();
            HttpAnswer answer = handle(isPost, path, authorization, body, declaredLength, peer);
            accounts_.answerResetLater(std::move(answer), spent.elapsed(), std::move(done));
            return;
        }
    }
    if (!isPost || declaredLength > kMaxBodyBytes || body.size() > kMaxBodyBytes)
        return done(handle(isPost, path, authorization, body, declaredLength, peer));
    auto call = std::make_shared<Prepared>();
    if (std::optional<HttpAnswer> answer = prepare(path, authorization, body, peer, *call)) return done(*answer);
    if (call->context.endpoint == "researchBoard" && call->context.method == "scrapeMetadata") {
        // Fetching a page may take seconds: done on a worker, answered on the event loop.
        const Json url = call->context.args.value("url", Json());
        if (!url.is_string()) return done(json(200, nullptr));
        const LinkPreviewOptions options = linkPreviews;
        QPointer<QCoreApplication> app(QCoreApplication::instance());
        QThreadPool::globalInstance()->start([url = url.get<std::string>(), options, app, done] {
            Json result;
            try {
                result = fetchLinkMetadata(url, options);
            } catch (...) {
                result = nullptr;
            }
            if (app)
                QMetaObject::invokeMethod(
                    app, [done, result] { done(json(200, result)); }, Qt::QueuedConnection);
        });
        return;
    }
    if (call->account && AccountService::hashesPassword(call->context.endpoint, call->context.method)) {
        call->context.session = call->session ? &*call->session : nullptr;
        accounts_.callLater(call->context, [done, call](Json result, std::optional<ApiError> error) {
            if (!error) return done(json(200, result));
            done(error->body() ? json(error->status(), *error->body()) : text(error->status(), error->what()));
        });
        return;
    }
    done(run(*call));
}

HttpAnswer Dispatcher::handle(bool isPost, const std::string& path, const std::string& authorization,
                              const QByteArray& body, qint64 declaredLength, const std::string& peer) {
    if (!isPost) {
        HttpAnswer answer = text(405, "Only POST requests are served here.");
        return answer;
    }
    if (declaredLength > kMaxBodyBytes || body.size() > kMaxBodyBytes)
        return text(413, "The request body is larger than 32 MiB.");
    return route(path, authorization, body, peer);
}

HttpAnswer Dispatcher::route(const std::string& path, const std::string& authorization, const QByteArray& body,
                             const std::string& peer) {
    Prepared call;
    if (std::optional<HttpAnswer> answer = prepare(path, authorization, body, peer, call)) return *answer;
    return run(call);
}

std::optional<HttpAnswer> Dispatcher::prepare(const std::string& path, const std::string& authorization,
                                              const QByteArray& body, const std::string& peer, Prepared& out) {
    const std::string endpoint = path.starts_with('/') ? path.substr(1) : path;
    if (endpoint.empty() || endpoint.find('/') != std::string::npos)
        return text(404, "Unknown endpoint \"" + endpoint + "\".");
    const bool ours = AccountService::ownsEndpoint(endpoint);
    if (!ours && !data_.knowsEndpoint(endpoint)) return text(404, "Unknown endpoint \"" + endpoint + "\".");

    const std::string_view bodyText(body.constData(), static_cast<std::size_t>(body.size()));
    if (!nestingWithin(bodyText)) return text(400, "The request body nests too deeply.");
    Json request;
    try {
        request = tessarine_client::parseJson(bodyText);
    } catch (const std::exception&) {
        return text(400, "The request body is not valid JSON.");
    }
    if (!request.is_object()) return text(400, "The request body must be a JSON object.");
    auto methodIt = request.find("method");
    if (methodIt == request.end() || !methodIt->is_string())
        return text(400, "The request body names no method (\"method\" must be a text).");

    CallContext& context = out.context;
    context.endpoint = endpoint;
    context.method = methodIt->get<std::string>();
    context.peer = peer;
    out.account = AccountService::handles(endpoint, context.method);
    if (!out.account && (ours || !data_.knowsMethod(endpoint, context.method)))
        return text(404, "Unknown method \"" + context.method + "\" of endpoint \"" + endpoint + "\".");
    request.erase("method");
    context.args = std::move(request);

    try {
        if (!authorization.empty()) out.session = accounts_.sessionFor(authorization);
        const bool needsSession = out.account ? AccountService::requiresSession(endpoint, context.method)
                                              : data_.requiresSession(endpoint, context.method);
        if (needsSession && !out.session)
            return text(401, "Sign in first: the access token is missing, expired or not valid.");
        if (out.session && !allowedBeforePasswordChange(endpoint, context.method) &&
            passwordChangePending(data_, *out.session))
            return text(403, "Choose a new password first: this account must change its password before it can go on.");
    } catch (const ApiError& e) {
        if (e.body()) return json(e.status(), *e.body());
        return text(e.status(), e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessarine-server: %s.%s failed: %s\n", endpoint.c_str(), context.method.c_str(),
                     e.what());
        return text(500, "Internal server error.");
    }
    return std::nullopt;
}

HttpAnswer Dispatcher::run(const Prepared& call) {
    CallContext context = call.context;
    context.session = call.session ? &*call.session : nullptr;
    const std::string& endpoint = context.endpoint;
    try {
        const Json result = call.account ? accounts_.call(context) : data_.call(context);
        return json(200, result);
    } catch (const ApiError& e) {
        if (e.body()) return json(e.status(), *e.body());
        return text(e.status(), e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessarine-server: %s.%s failed: %s\n", endpoint.c_str(), context.method.c_str(),
                     e.what());
        return text(500, "Internal server error.");
    } catch (...) {
        std::fprintf(stderr, "tessarine-server: %s.%s failed\n", endpoint.c_str(), context.method.c_str());
        return text(500, "Internal server error.");
    }
}

}  // namespace tessarine_server
