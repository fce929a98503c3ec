#pragma once

// What every export dialog does outside itself: plain GETs for images, generation off the
// interface thread, and the save through the system dialog.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

class QWidget;

namespace tessarine_studio::export_screens {

// A failure whose text the snack bars show as it stands ("Bad state: …", "Exception: HTTP 404").
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// "Bad state: <message>".
ExportError stateError(const QString& message);

struct HttpBody {
    QByteArray bytes;
    QString contentType;  // the "content-type" header, empty when missing
};

inline constexpr qint64 kMaxDownloadBytes = 32LL * 1024 * 1024;
inline constexpr int kDownloadTimeoutMs = 30'000;

// One GET of an http or https address (no other scheme is read). A status from 200 to 299 gives
// the body; any other fails with "Exception: HTTP <status>". A body over 32 MiB, 30 s without an
// answer, a body shorter than announced or a network failure fail with the network's description.
QCoro::Task<HttpBody> httpGet(QString address);

// The stored image's address: web addresses as they are, a path the server stored ("files/…")
// on the server the client speaks to, other names on the image server.
std::optional<QString> storedImageAddress(const std::optional<std::string>& path, const std::string& serverAddress);

// Asks where to save (titled "Save <EXT>", the suggested name, the one extension) and writes the
// bytes atomically. None when the author cancelled; throws when the file cannot be written.
std::optional<QString> saveBytesAs(QWidget* parent, const QString& title, const QByteArray& bytes,
                                   const QString& extension, const QString& suggestedName);
std::optional<QString> saveExportBytes(QWidget* parent, const QByteArray& bytes, const QString& extension,
                                       const QString& suggestedName);

// Runs pure work on the thread pool and hands back its value or its failure on this thread.
template <typename T>
QCoro::Task<T> inBackground(std::function<T()> work) {
    using Outcome = std::variant<std::monostate, T, std::exception_ptr>;
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        Outcome outcome;
        try {
            outcome.template emplace<1>(work());
        } catch (...) {
            outcome.template emplace<2>(std::current_exception());
        }
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    Outcome outcome = co_await future;
    if (auto* error = std::get_if<2>(&outcome)) std::rethrow_exception(*error);
    co_return std::move(std::get<1>(outcome));
}

}  // namespace tessarine_studio::export_screens
