#pragma once

// File dialogs that answer what the test queued and remember what they were asked; install them
// with ScopedFileDialogs. An empty queue answers as a cancelled dialog.

#include "ui/components/file_dialogs.h"

#include <QQueue>
#include <QString>
#include <QStringList>

namespace tessarine_testing {

class FakeFileDialogs final : public tessarine_studio::FileDialogs {
public:
    struct Request {
        QString kind;  // "openFile", "openFiles", "openFolder", "savePath"
        QString title;
        QString suggestedName;
        QStringList extensions;
    };

    // Answers in the order queued, whatever the kind of dialog.
    void answer(const QStringList& paths) { answers.enqueue(paths); }
    void answer(const QString& path) { answers.enqueue(QStringList{path}); }
    void cancelNext() { answers.enqueue(QStringList{}); }

    QString openFile(QWidget*, const QString& title, const QStringList& extensions) override {
        requests.push_back({QStringLiteral("openFile"), title, {}, extensions});
        return first();
    }
    QStringList openFiles(QWidget*, const QString& title, const QStringList& extensions) override {
        requests.push_back({QStringLiteral("openFiles"), title, {}, extensions});
        return answers.isEmpty() ? QStringList{} : answers.dequeue();
    }
    QString openFolder(QWidget*, const QString& title) override {
        requests.push_back({QStringLiteral("openFolder"), title, {}, {}});
        return first();
    }
    QString savePath(QWidget*, const QString& title, const QString& suggestedName,
                     const QStringList& extensions) override {
        requests.push_back({QStringLiteral("savePath"), title, suggestedName, extensions});
        return first();
    }

    QQueue<QStringList> answers;
    QList<Request> requests;

private:
    QString first() {
        if (answers.isEmpty()) return {};
        const QStringList next = answers.dequeue();
        return next.isEmpty() ? QString() : next.first();
    }
};

}  // namespace tessarine_testing
