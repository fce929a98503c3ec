/*
 * Takes a request through size checks, JSON reading, endpoint, session and password checks, and
 * then hands it to the account or the data service. handleLater answers through a callback, while
 * handle does its work in the calling thread and returns the answer. Both reach prepareParsed,
 * which fills a Prepared call, and that call is then answered by run or, from handleLater,
 * possibly by a service's own callLater. Bodies above kParseOnLoopBytes are parsed on a small
 * pool, and the result is queued back to the application's thread, where the checks run and the
 * in-flight counter is kept. The shared alive_ flag tells such a queued result whether the
 * dispatcher still exists.
 */
#include "dispatcher.h"

#include "account_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace tessarine_server {

namespace {

HttpAnswer text(int status, const std::string& message) {
    return {status, QByteArray::fromStdString(message), "text/plain; charset=utf-8"};
}

HttpAnswer json(int status, const Json& value) {
    return {status, QByteArray::fromStdString(tessarine_client::dumpJson(value))};
}

// The answer of a call answered later: its result, or its failure.
std::function<void(Json, std::optional<ApiError>)> answerThrough(std::function<void(HttpAnswer)> done) {
    // An ApiError with a body goes out as JSON and one without as plain text, the same mapping
    // that run uses, so a call answered later looks no different to the client.
    return [done = std::move(done)](Json result, std::optional<ApiError> error) {
        if (!error) return done(json(200, result));
        done(error->body() ? json(error->status(), *error->body()) : text(error->status(), error->what()));
    };
}

// Judges by the leading bytes alone, so a wrong file name or a claimed type has no influence.
// Whatever matches no signature becomes application/octet-stream, which handleLater then serves as
// a download.
QByteArray imageTypeOf(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return "image/png";
    if (bytes.startsWith("\xff\xd8\xff")) return "image/jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) return "image/gif";
    // RIFF is a container shared by other formats, so the tag at bytes 8 to 11 must match too;
    // that needs at least 12 bytes.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return "image/webp";
    return "application/octet-stream";
}

// Calls that a session waiting for its new password may still make: signing in and out, the
// profile (which tells the studio that a new password is due) and setting the password.
bool allowedBeforePasswordChange(const std::string& endpoint, const std::string& method) {
    if (AccountService::ownsEndpoint(endpoint)) return true;
    return endpoint == "author" && (method == "setMyPassword" || method == "getAuthorProfile");
}

// Drops one leading slash: "/projects" gives "projects". A path with more parts, such as "/a/b",
// gives "a/b", and the callers refuse an endpoint that still contains a slash.
std::string endpointOf(const std::string& path) { return path.starts_with('/') ? path.substr(1) : path; }

// Endpoints whose calls carry files as byte lists; a prose cover carries two.
int filesPerCall(const std::string& endpoint) {
    // The count multiplies the upload limit in bodyLimitFor, and 0 selects the general limit, so a
    // new upload endpoint must be listed here to get room for its file.
    if (endpoint == "coverComposition") return 2;
    return endpoint == "fileUpload" || endpoint == "supportTicket" || endpoint == "bugReport" ? 1 : 0;
}

constexpr std::string_view kByteListKeys[] = {"fileBytes", "frontPng", "backPng"};

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

bool shapeWithin(std::string_view text, int nestingLimit, int keysLimit) {
    std::vector<int> members;  // per open container: members so far, -1 for a list
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote does not end the string
            // and brackets after it are still taken as text.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Tested before the container is pushed, so exactly nestingLimit levels may be open:
            // with a limit of 2, [[1]] passes and [[[1]]] fails at its third bracket.
            if (static_cast<int>(members.size()) >= nestingLimit) return false;
            members.push_back(c == '{' ? 0 : -1);
        } else if (c == ']' || c == '}') {
            // A closing bracket with nothing open is ignored and its kind is not compared;
            // malformed text is left for the parser to reject.
            if (!members.empty()) members.pop_back();
        } else if (c == ':' && !members.empty() && members.back() >= 0) {
            // Outside strings, a colon directly inside an object stands for one member, so
            // repeated keys count each time. With a limit of 1, {"a":1,"b":2} fails at the second
            // colon.
            if (++members.back() > keysLimit) return false;
        }
    }
    return true;
}

// Scans for the key at the top level of the object and decodes its list without building a JSON
// value. On success, from and to enclose the list with its brackets, to being one past the closing
// one; on failure the three outputs keep their values.
static bool findByteList(std::string_view text, std::string_view key, QByteArray& bytes, std::size_t& from, std::size_t& to) {
    int depth = 0;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '{' || c == '[') {
            ++depth;
            continue;
        }
        if (c == '}' || c == ']') {
            --depth;
            continue;
        }
        if (c != '"') continue;
        const std::size_t start = i + 1;
        std::size_t j = start;
        while (j < size && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
        // The string never ends. The escape step of two can carry j past size, which is why this
        // tests >= and not equality.
        if (j >= size) return false;
        // Moves the outer scan to the closing quote, so nothing inside the string is counted as a
        // bracket.
        i = j;
        // Depth 1 means directly inside the outermost object, so the same key in a nested object
        // is passed over. The raw text is compared, so a key written with escapes does not match.
        if (depth != 1 || text.substr(start, j - start) != key) continue;
        std::size_t k = j + 1;
        while (k < size && isSpace(text[k])) ++k;
        if (k >= size || text[k] != ':') continue;  // a text value, not a key
        ++k;
        while (k < size && isSpace(text[k])) ++k;
        // The first matching key decides: if its value is not a list, the search ends here and
        // does not go on to a later duplicate.
        if (k >= size || text[k] != '[') return false;
        const std::size_t listStart = k++;
        QByteArray out;
        while (k < size && isSpace(text[k])) ++k;
        if (k < size && text[k] == ']') {
            ++k;
        } else {
            for (;;) {
                int value = 0;
                std::size_t digits = 0;
                // Stops after four digits, which is enough to recognise a number as too long and
                // keeps value at 9999 or less, so it cannot overflow.
                while (k < size && text[k] >= '0' && text[k] <= '9' && digits < 4) {
                    value = value * 10 + (text[k++] - '0');
                    ++digits;
                }
                // Accepts what JSON allows for a byte: 0 and 255 pass, while 256, 1000, 007 and -1
                // are refused. A fraction such as 1.5 gets past this line but fails at the comma
                // test below.
                if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && text[k - digits] == '0')) return false;
                out.append(static_cast<char>(value));
                while (k < size && isSpace(text[k])) ++k;
                if (k >= size) return false;
                if (text[k] == ']') {
                    ++k;
                    break;
                }
                // After a comma the loop expects another number, so a trailing comma as in [1,]
                // ends with no digits and is refused.
                if (text[k++] != ',') return false;
                while (k < size && isSpace(text[k])) ++k;
            }
        }
        // The outputs are written only once the whole list has proved valid.
        from = listStart;
        to = k;
        bytes = std::move(out);
        return true;
    }
    return false;
}

bool takeByteList(std::string& text, std::string_view key, QByteArray& bytes) {
    std::size_t from = 0, to = 0;
    if (!findByteList(text, key, bytes, from, to)) return false;
    // For {"fileBytes":[1,2]} the list spans 13 to 18, and the text becomes {"fileBytes":[]}. The
    // key stays, so the request still shows that the field was sent.
    text.replace(from, to - from, "[]");
    return true;
}

std::optional<std::string> takeByteLists(std::string_view body, std::map<std::string, QByteArray>& lists) {
    // Where each list lies in the body; the lists hold only numbers, so no key is found inside one.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::string_view key : kByteListKeys) {
        QByteArray bytes;
        std::size_t from = 0, to = 0;
        // The plain search is a cheap way to skip a key that appears nowhere. A list that
        // findByteList refuses is left in the text and reaches the JSON parser as an ordinary
        // value.
        if (body.find(key) == std::string_view::npos || !findByteList(body, key, bytes, from, to)) continue;
        lists[std::string(key)] = std::move(bytes);
        spans.emplace_back(from, to);
    }
    // With nothing taken out, the caller can parse the original body and no copy is made.
    if (spans.empty()) return std::nullopt;
    // The spans were found in the order of kByteListKeys, but the copy below runs through the body
    // from front to back and needs them ascending; otherwise from - at would wrap around.
    std::sort(spans.begin(), spans.end());
    std::string rest;
    std::size_t at = 0;
    for (const auto& [from, to] : spans) {
        rest.append(body.substr(at, from - at)).append("[]");
        at = to;
    }
    rest.append(body.substr(at));
    return rest;
}

Dispatcher::Dispatcher(AccountService& accounts, DataService& data)
    : parsers_(std::make_unique<QThreadPool>()), accounts_(accounts), data_(data) {
    // Two threads against kMaxParsesInFlight of 4 means that two bodies can be parsed while two
    // more wait in the pool's queue.
    parsers_->setMaxThreadCount(2);
}

Dispatcher::~Dispatcher() {
    *alive_ = false;
    // The flag is cleared first and the running parses are then awaited. Results already queued
    // for the application's thread may arrive after this object is gone; they hold their own
    // reference to the flag, see false and return without touching any member or calling done.
    parsers_->waitForDone();
}

qint64 Dispatcher::bodyLimitFor(const std::string& path) const {
    const int files = filesPerCall(endpointOf(path));
    // The product is computed in 64 bits because the limit is a qint64. A cover with two pictures
    // gets twice the room of a single upload.
    return files == 0 ? maxBodyBytes : files * maxUploadBodyBytes;
}

std::optional<HttpAnswer> Dispatcher::refuseBeforeBody(const std::string& path, const std::string& authorization,
                                                       qint64 declaredLength) {
    // An unknown length of -1 passes both tests here, so handleLater passes the larger of the
    // declared length and the actual body size.
    if (declaredLength > bodyLimitFor(path))
        return text(413, filesPerCall(endpointOf(path)) > 0 ? std::string(kUploadTooLarge)
                                                            : std::string("The request body is larger than 32 MiB."));
    // Exactly 65536 bytes still pass without a token; one byte more needs a valid session.
    if (declaredLength > kMaxAnonymousBodyBytes) {
        // Nobody reads a large body for a caller who has not signed in.
        std::optional<Session> session;
        // A failing session lookup counts as no session, so the caller gets the 401 below instead
        // of an exception.
        try {
            if (!authorization.empty()) session = accounts_.sessionFor(authorization);
        } catch (const std::exception&) {
        }
        if (!session) return text(401, "Sign in first: the access token is missing, expired or not valid.");
    }
    return std::nullopt;
}

bool nestingWithin(std::string_view text, int limit) {
    return shapeWithin(text, limit, std::numeric_limits<int>::max());
}

bool passwordChangePending(DataService& data, const Session& session) {
    const std::optional<Json> profile = data.authorProfile(session.authorId);
    // A missing profile, a missing field or a value that is not a boolean all count as no change
    // due. The profile is read on each call, so the block ends as soon as the stored field is
    // cleared.
    if (!profile || !profile->is_object()) return false;
    auto it = profile->find("mustChangePassword");
    return it != profile->end() && it->is_boolean() && it->get<bool>();
}

void Dispatcher::handleLater(bool isPost, const std::string& path, const std::string& authorization,
                             const QByteArray& body, qint64 declaredLength, const std::string& peer,
                             std::function<void(HttpAnswer)> done) {
    // Uploaded files: readable by their unguessable id alone, as pictures are loaded.
    if (!isPost && path.starts_with("/files/")) {
        // 7 is the length of "/files/", so "/files/abc" looks up "abc".
        const std::optional<QByteArray> file = data_.storedFile(path.substr(7));
        if (!file) return done(text(404, "No such file."));
        HttpAnswer answer{200, *file, imageTypeOf(*file)};
        // Anything but a picture is downloaded, never shown as a page of this origin.
        if (!answer.contentType.startsWith("image/"))
            answer.headers = {{"Content-Disposition", "attachment"}, {"X-Content-Type-Options", "nosniff"}};
        return done(answer);
    }
    if (!isPost) return done(handle(isPost, path, authorization, body, declaredLength, peer));
    if (std::optional<HttpAnswer> refused =
            refuseBeforeBody(path, authorization, std::max<qint64>(declaredLength, body.size())))
        return done(*refused);
    // This parse comes ahead of the checks in parseBody, so the depth is tested here first. A body
    // that nests too deeply or does not parse falls through to the ordinary path, which answers it
    // with a 400.
    if (path == "/emailIdp" && nestingWithin(std::string_view(body.constData(), static_cast<std::size_t>(body.size())))) {
        Json request;
        try {
            request =
                tessarine_client::parseJson(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        } catch (const std::exception&) {
        }
        const Json method = request.is_object() ? request.value("method", Json()) : Json();
        if (method == "login") {
            try {
                // answerThrough gets a copy of done, so the catch below can still answer when
                // loginLater throws.
                accounts_.loginLater(request, peer, answerThrough(done));
            } catch (const ApiError& e) {
                done(e.body() ? json(e.status(), *e.body()) : text(e.status(), e.what()));
            }
            return;
        }
        if (method == "startPasswordReset") {
            // The answer is worked out at once but handed over together with the milliseconds it
            // took, so that the wait can take the work already done into account.
            QElapsedTimer spent;
            spent.start();
            HttpAnswer answer = handle(isPost, path, authorization, body, declaredLength, peer);
            accounts_.answerResetLater(std::move(answer), spent.elapsed(), std::move(done));
            return;
        }
    }
    // Shared, because the call must outlive this function: the worker, the queued result and the
    // later answers each hold a reference.
    auto call = std::make_shared<Prepared>();
    if (body.size() > kParseOnLoopBytes) {
        // A large body is read on a worker, so that the calls of everyone else go on meanwhile.
        const std::string endpoint = endpointOf(path);
        // Checked before a parse slot is taken, so an unknown endpoint neither uses a worker nor
        // counts as load.
        if (endpoint.empty() || endpoint.find('/') != std::string::npos ||
            (!AccountService::ownsEndpoint(endpoint) && !data_.knowsEndpoint(endpoint)))
            return done(text(404, "Unknown endpoint \"" + endpoint + "\"."));
        // The counter is raised here and lowered in the queued result, both on the event loop, so
        // it needs no lock. A slot stays taken until the loop has picked up the result, not merely
        // until the parse ends; a fifth large body meanwhile gets a 503.
        if (parsesInFlight_ >= kMaxParsesInFlight) return done(text(503, kBusy));
        ++parsesInFlight_;
        QPointer<QCoreApplication> app(QCoreApplication::instance());
        // The worker runs only the static parseBody. this is carried along for the queued step,
        // which must look at alive before using it.
        parsers_->start([this, alive = alive_, app, body, path, authorization, peer, call, done] {
            auto parsed = std::make_shared<Parsed>(parseBody(body));
            if (!app) return;
            QMetaObject::invokeMethod(
                app,
                [this, alive, parsed, path, authorization, peer, call, done] {
                    if (!*alive) return;
                    // Freed before anything else, so that a refused call gives its slot back too.
                    --parsesInFlight_;
                    if (std::optional<HttpAnswer> answer =
                            prepareParsed(path, authorization, std::move(*parsed), peer, *call))
                        return done(*answer);
                    answerPrepared(call, done);
                },
                Qt::QueuedConnection);
        });
        return;
    }
    // Small bodies are parsed right here, which costs less than a trip through the pool.
    if (std::optional<HttpAnswer> answer = prepare(path, authorization, body, peer, *call)) return done(*answer);
    answerPrepared(call, std::move(done));
}

// Expects a call that prepareParsed has accepted, so method, session and pending password change
// are already checked. It decides only where the work runs.
void Dispatcher::answerPrepared(std::shared_ptr<Prepared> call, std::function<void(HttpAnswer)> done) {
    if (call->context.endpoint == "researchBoard" && call->context.method == "scrapeMetadata") {
        // Fetching a page may take seconds: done on a worker, answered on the event loop.
        const Json url = call->context.args.value("url", Json());
        if (!url.is_string()) return done(json(200, nullptr));
        // Copied, so the worker does not read the member while the event loop may be changing it.
        const LinkPreviewOptions options = linkPreviews;
        QPointer<QCoreApplication> app(QCoreApplication::instance());
        // Uses the global pool and not parsers_, so slow pages do not hold up the parsing of large
        // bodies.
        QThreadPool::globalInstance()->start([url = url.get<std::string>(), options, app, done] {
            Json result;
            try {
                result = fetchLinkMetadata(url, options);
            } catch (...) {
                // A page that cannot be fetched is no failure of the call: the client gets a 200
                // with null, as it does for a url that is not a text.
                result = nullptr;
            }
            if (app)
                QMetaObject::invokeMethod(
                    app, [done, result] { done(json(200, result)); }, Qt::QueuedConnection);
        });
        return;
    }
    if (call->account && AccountService::hashesPassword(call->context.endpoint, call->context.method)) {
        // The pointer leads into the shared Prepared. The callback below captures call for that
        // reason: it keeps the session in place until the answer has been given.
        call->context.session = call->session ? &*call->session : nullptr;
        accounts_.callLater(call->context, answerThrough([done, call](HttpAnswer answer) { done(std::move(answer)); }));
        return;
    }
    if (!call->account && data_.runsLong(call->context.endpoint, call->context.method)) {
        // As on the account side, the session pointer relies on call being held by the callback.
        call->context.session = call->session ? &*call->session : nullptr;
        data_.callLater(call->context, answerThrough([done, call](HttpAnswer answer) { done(std::move(answer)); }));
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
    // handle can be called directly, without refuseBeforeBody having run, so it applies the
    // endpoint's size limit itself.
    if (std::max<qint64>(declaredLength, body.size()) > bodyLimitFor(path))
        return text(413, filesPerCall(endpointOf(path)) > 0 ? std::string(kUploadTooLarge)
                                                            : std::string("The request body is larger than 32 MiB."));
    return route(path, authorization, body, peer);
}

HttpAnswer Dispatcher::route(const std::string& path, const std::string& authorization, const QByteArray& body,
                             const std::string& peer) {
    Prepared call;
    if (std::optional<HttpAnswer> answer = prepare(path, authorization, body, peer, call)) return *answer;
    return run(call);
}

// Touches no member, which is what lets a worker run it. Problems are returned in failure and not
// thrown, and prepareParsed turns them into the answer.
Dispatcher::Parsed Dispatcher::parseBody(const QByteArray& body) {
    Parsed out;
    // Read in place: an upload's body may be 50 MB of picture, taken straight into its bytes.
    const std::string_view bodyText(body.constData(), static_cast<std::size_t>(body.size()));
    if (!nestingWithin(bodyText)) {
        out.failure = text(400, "The request body nests too deeply.");
        return out;
    }
    // The depth has already passed at the same limit of 256, so a refusal here can only mean too
    // many keys, and the message can say so.
    if (!shapeWithin(bodyText, 256, kMaxKeysPerObject)) {
        out.failure = text(400, "The request body holds an object with too many keys.");
        return out;
    }
    auto lists = std::make_shared<std::map<std::string, QByteArray>>();
    const std::optional<std::string> rest = takeByteLists(bodyText, *lists);
    // byteLists stays null when the request carried none, so users of it must expect a null
    // pointer.
    if (!lists->empty()) out.byteLists = std::move(lists);
    try {
        // The parser reads either the shortened text or the original body; both outlive the call,
        // as the views only point at them.
        out.request = tessarine_client::parseJson(rest ? std::string_view(*rest) : bodyText);
    } catch (const std::exception&) {
        out.failure = text(400, "The request body is not valid JSON.");
    }
    return out;
}

std::optional<HttpAnswer> Dispatcher::prepare(const std::string& path, const std::string& authorization,
                                              const QByteArray& body, const std::string& peer, Prepared& out) {
    // The endpoint is checked before the body is parsed, so an unknown one costs no parsing and
    // gets a 404 even when its body is broken.
    const std::string endpoint = endpointOf(path);
    if (endpoint.empty() || endpoint.find('/') != std::string::npos ||
        (!AccountService::ownsEndpoint(endpoint) && !data_.knowsEndpoint(endpoint)))
        return text(404, "Unknown endpoint \"" + endpoint + "\".");
    return prepareParsed(path, authorization, parseBody(body), peer, out);
}

// The order of the checks decides which status a caller sees: 404 for the endpoint, 400 for the
// body, 404 for the method, then 401 and 403. When an answer is returned, out may be partly filled
// and must not be run.
std::optional<HttpAnswer> Dispatcher::prepareParsed(const std::string& path, const std::string& authorization,
                                                    Parsed parsed, const std::string& peer, Prepared& out) {
    const std::string endpoint = endpointOf(path);
    if (endpoint.empty() || endpoint.find('/') != std::string::npos)
        return text(404, "Unknown endpoint \"" + endpoint + "\".");
    const bool ours = AccountService::ownsEndpoint(endpoint);
    if (!ours && !data_.knowsEndpoint(endpoint)) return text(404, "Unknown endpoint \"" + endpoint + "\".");
    if (parsed.failure) return *parsed.failure;
    Json request = std::move(parsed.request);
    if (!request.is_object()) return text(400, "The request body must be a JSON object.");
    auto methodIt = request.find("method");
    if (methodIt == request.end() || !methodIt->is_string())
        return text(400, "The request body names no method (\"method\" must be a text).");

    CallContext& context = out.context;
    context.endpoint = endpoint;
    context.method = methodIt->get<std::string>();
    context.peer = peer;
    context.byteLists = std::move(parsed.byteLists);
    // Asked whatever ours says, so the account side may take single methods of an endpoint it does
    // not own. If it declines, an endpoint of its own gives a 404, and any other must be known to
    // the data service.
    out.account = AccountService::handles(endpoint, context.method);
    if (!out.account && (ours || !data_.knowsMethod(endpoint, context.method)))
        return text(404, "Unknown method \"" + context.method + "\" of endpoint \"" + endpoint + "\".");
    // The name has been copied into the context by now; erasing it leaves just the arguments and
    // invalidates methodIt.
    request.erase("method");
    context.args = std::move(request);

    try {
        // A token is looked up even for methods that need no session, so they can still learn who
        // is calling, and a pending password change applies to them too.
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
        // The details go to the log only; the client gets a fixed text.
        std::fprintf(stderr, "tessarine-server: %s.%s failed: %s\n", endpoint.c_str(), context.method.c_str(),
                     e.what());
        return text(500, "Internal server error.");
    }
    return std::nullopt;
}

HttpAnswer Dispatcher::run(const Prepared& call) {
    // The call is const, so the context is copied to set its session pointer. That pointer leads
    // into call, which must outlive this function.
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
