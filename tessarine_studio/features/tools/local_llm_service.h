#pragma once

// Talks to a local model server (Ollama, LM Studio or any server with the same OpenAI-style
// interface): lists its models, tests a connection and asks for one completion. Stateless: every
// request uses its own reply and nothing is retried or sent anywhere else on failure.

#include "features/tools/ai_platforms.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tessarine_studio {

// A failure of the local model client. what() is the description the panels show
// ("Exception: Local model error 500: overloaded"); message() is the text without the prefix.
class LocalLlmError : public std::runtime_error {
public:
    explicit LocalLlmError(const QString& message)
        : std::runtime_error((QStringLiteral("Exception: ") + message).toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct LocalLlmConnectResult {
    bool ok = false;
    QStringList models;
    std::optional<QString> error;
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

class LocalLlmService {
public:
    static constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;
    static constexpr int kMaxErrorBodyChars = 2000;

    struct Timeouts {
        std::chrono::milliseconds listModels{10000};
        std::chrono::milliseconds generate{120000};
    };
    // Resolves a host name to its addresses (empty when it does not resolve).
    using HostResolver = std::function<QCoro::Task<QList<QHostAddress>>(QString host)>;

    static QString normalizeBaseUrl(const QString& text);
    static HttpHeaders authHeaders(const std::optional<QString>& key);

    static QCoro::Task<QStringList> listModels(AiPlatform platform, QString baseUrl, std::optional<QString> key);
    static QCoro::Task<LocalLlmConnectResult> connect(AiPlatform platform, QString baseUrl, std::optional<QString> key);
    // Manuscript text goes out here, so only to an address on this computer or its network.
    static QCoro::Task<QString> generateText(QString baseUrl, int maxTokens, QString model, QString prompt);

    // The pieces, for tests and for the callers' own checks.
    static QByteArray completionBody(const QString& model, int maxTokens, const QString& prompt);
    static QString decodeBody(const QByteArray& body, const QByteArray& contentType);
    static QStringList parseModels(AiPlatform platform, const QString& body);
    static QString parseCompletion(const QString& body);
    static QString cutErrorBody(const QString& body);
    // Loopback, link-local or private (RFC 1918, unique-local IPv6, and IPv4 in IPv6 forms).
    static bool isLocalNetworkAddress(const QHostAddress& address);
    // Fails unless the address is http(s) and every address its host resolves to is local.
    static QCoro::Task<void> checkLocalModelAddress(QUrl url);

    // Tests shorten the time limits and resolve names themselves. Empty values restore the defaults.
    static void setTimeoutsForTesting(std::optional<Timeouts> timeouts);
    static void setHostResolverForTesting(HostResolver resolver);
};

}  // namespace tessarine_studio
