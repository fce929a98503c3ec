#pragma once

// Catches the addresses the toolbar's tests ask the desktop to open.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace toolbar_testing {

// Records the addresses the system was asked to open, by scheme.
class UrlSink : public QObject {
    Q_OBJECT
public:
    UrlSink() {
        for (const char* scheme : {"https", "http", "file", "mailto", "tessarine"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
    }
    ~UrlSink() override {
        for (const char* scheme : {"https", "http", "file", "mailto", "tessarine"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace toolbar_testing
