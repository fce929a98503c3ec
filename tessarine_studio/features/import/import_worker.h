#pragma once

// Runs one read of an import on the thread pool: the work gets plain data (bytes, text or a path)
// and hands back plain data or its failure. The awaiting coroutine resumes on its own thread.

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tessarine_studio {

template <typename T>
QFuture<T> startInBackground(std::function<T()> work) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// Reads a whole file, refusing one larger than `maxBytes` before reading it. Throws
// std::runtime_error with the reason. Meant for the worker thread.
QByteArray readImportFile(const QString& path, qint64 maxBytes);
// Decodes UTF-8 strictly: invalid bytes are an error naming the file, not a replacement character.
QString decodeUtf8Strictly(const QByteArray& bytes, const QString& name);
// The part of a path after its last "/".
QString lastPathSegment(const QString& path);

}  // namespace tessarine_studio
