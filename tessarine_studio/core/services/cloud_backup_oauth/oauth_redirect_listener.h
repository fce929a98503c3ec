#pragma once

// The one-shot listener that catches the browser's redirect after a sign-in. Only "GET /" with a
// state, code or error parameter counts; any other request (a favicon, another program) gets a
// 404 and the wait goes on. Heads over 8 KiB are refused, and peers silent for 10 s dropped.

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <coroutine>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace tessarine_studio {

class LiveTimer;
class LiveUpdateClock;

using RedirectParams = QMap<QString, QString>;

class OAuthRedirectListener final : public QObject {
    Q_OBJECT
public:
    explicit OAuthRedirectListener(std::shared_ptr<LiveUpdateClock> clock, QObject* parent = nullptr);
    ~OAuthRedirectListener() override;

    // Binds 127.0.0.1 on the port; throws "Exception: Port <n> is in use by another program."
    // when it is taken, or the socket's error otherwise.
    void listen(quint16 port);
    quint16 port() const;

    // Stops listening and drops every connection, also the caught one when still unanswered.
    void close();

    // Answers the caught redirect with the page for the outcome, then lets its connection go.
    void answer(bool connected);

    static constexpr qsizetype kMaxHead = 8 * 1024;
    static constexpr int kPeerTimeoutMs = 10'000;

    enum class Outcome { waiting, redirected, timedOut, stopped };
    Outcome outcome() const { return outcome_; }
    // The redirect's decoded query parameters (the first of a repeated name).
    const RedirectParams& params() const { return params_; }
    // Ends the wait as timed out, unless a redirect came first.
    void expire();

    // Awaits the outcome. The waiter is resumed from the event loop, never from inside this
    // listener's own handlers, so it may end the listener as soon as it runs.
    auto finished() {
        struct Awaiter {
            OAuthRedirectListener* listener;
            bool await_ready() const { return listener->outcome_ != Outcome::waiting; }
            void await_suspend(std::coroutine_handle<> waiter) { listener->waiter_ = waiter; }
            void await_resume() const {}
        };
        return Awaiter{this};
    }

private:
    struct Peer;
    void accept();
    void read(Peer* peer);
    void drop(Peer* peer);
    // Frees the port and drops every connection but the caught one.
    void stopListening();

    std::shared_ptr<LiveUpdateClock> clock_;
    QTcpServer* server_ = nullptr;
    std::vector<std::unique_ptr<Peer>> peers_;
    QPointer<QTcpSocket> caught_;
    Outcome outcome_ = Outcome::waiting;
    std::coroutine_handle<> waiter_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    RedirectParams params_;
    void settle(Outcome outcome);
};

// The page the browser shows once the sign-in has ended.
QByteArray oauthResultPage(bool connected);

}  // namespace tessarine_studio
