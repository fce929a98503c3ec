#include "core/state/guarded.h"
#include "core/state/call_failure_text.h"

#include "protocol/definitions/server_exceptions_and_greeting.h"
#include "protocol/endpoint_call_exception.h"
#include "protocol/server_exception.h"

#include <QDebug>
#include <QLoggingCategory>

namespace tessarine_studio {

namespace {

Q_LOGGING_CATEGORY(lcErrors, "tessarine.errors")

namespace tc = tessarine_client;

QString rawText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// What the server said, when it is a short sentence an author can read (not a page of markup
// or a JSON body); empty otherwise.
QString readableSaying(QString said) {
    said = said.trimmed();
    const bool markup = said.contains(QLatin1Char('<')) || said.contains(QLatin1Char('{'));
    return said.size() > 200 || markup ? QString() : said;
}

const QString kRefused = QStringLiteral("The server refused the request.");

QString endpointFailureText(const tc::EndpointCallException& e) {
    const QString message = QString::fromStdString(e.message());
    switch (e.statusCode()) {
        case -1:
            return QStringLiteral("Could not reach the server.");
        case 401:
            return QStringLiteral("The server no longer accepts your sign-in. Sign in again.");
        case 403:
            return QStringLiteral("You are not allowed to do this.");
        case 404:
            return QStringLiteral("Not found on the server.");
        case 500:
            return QStringLiteral("The server ran into a problem. Try again later.");
        case 413:
        case 503:
            return message;  // already a sentence of the server's or ours
        default: {
            // A 400 and the rest carry the server's own words after a fixed lead.
            QString said = message;
            for (const QLatin1String lead : {QLatin1String("Bad request:"), QLatin1String("Unknown error, data:")})
                if (said.startsWith(lead)) said = said.mid(lead.size());
            if (said == QLatin1String("Bad request")) said.clear();
            said = readableSaying(said);
            return said.isEmpty() ? kRefused : said;
        }
    }
}

}  // namespace

std::optional<QString> callFailureText(const std::exception_ptr& error) {
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const tc::EndpointCallException& e) {
        return endpointFailureText(e);
    } catch (const tc::CallTimeoutException&) {
        return QStringLiteral("The server did not answer in time.");
    } catch (const tc::TransportException&) {
        return QStringLiteral("The connection to the server failed.");
    } catch (const tc::ServerAddressException&) {
        return QStringLiteral("The server address cannot be used.");
    } catch (const tc::AiDisabledException&) {
        return QStringLiteral("This AI feature is turned off for your account.");
    } catch (const tc::DownloadAccessDeniedException& e) {
        const QString said = readableSaying(QString::fromStdString(e.reason));
        return said.isEmpty() ? QStringLiteral("The download is not available to you.") : said;
    } catch (const tc::ServerException&) {
        return kRefused;
    } catch (...) {
        return std::nullopt;
    }
}

namespace {

// The text an author reads: plain sentences for failures of the call path, what() for the
// studio's own failures, which are written as sentences already.
QString plainText(const std::exception_ptr& error) {
    if (auto call = callFailureText(error)) return *call;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Something unexpected went wrong.");
    }
}

}  // namespace

QString errorText(const std::exception_ptr& error) {
    if (!error) return QString();
    const QString plain = plainText(error);
    const QString raw = rawText(error);
    if (plain != raw) qCInfo(lcErrors).noquote() << QStringLiteral("Shown as \"%1\": %2").arg(plain, raw);
    return plain;
}

void reportError(const QString& owner, const std::exception_ptr& error) {
    qWarning().noquote() << owner + QStringLiteral(": ") + rawText(error);
}

bool runGuarded(const QString& owner, const std::function<void()>& body,
                const std::function<void(const QString&)>& onError) {
    try {
        body();
        return true;
    } catch (...) {
        const auto error = std::current_exception();
        reportError(owner, error);
        if (onError) {
            // The error callback is UI code too; it must not take the program down either.
            try {
                onError(plainText(error));
            } catch (...) {
                reportError(owner, std::current_exception());
            }
        }
        return false;
    }
}

namespace {

QCoro::Task<void> guard(QString owner, QCoro::Task<void> task, std::function<void(const QString&)> onError) {
    std::exception_ptr error;
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) co_return;
    reportError(owner, error);
    if (onError) {
        try {
            onError(plainText(error));
        } catch (...) {
            reportError(owner, std::current_exception());
        }
    }
}

}  // namespace

void launch(const QString& owner, QCoro::Task<void>&& task, std::function<void(const QString&)> onError) {
    // The guard coroutine owns the task; dropping its Task handle lets it run to the end.
    (void)guard(owner, std::move(task), std::move(onError));
}

}  // namespace tessarine_studio
