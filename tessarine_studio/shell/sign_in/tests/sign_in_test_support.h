/*
 * Gives the widget tests a real client and session manager that talk to a loopback peer, along
 * with ready-made JSON answers and simulated typing. A test sets the peer's handler, builds its
 * widget on the fixture's client and session, and then reads back which methods were called.
 */
#pragma once

#include "ui/components/tests/widget_events.h"

// A signed-out session on a loopback peer, for the sign-in page's widget tests.

#include "tessarine_client/tests/loopback_peer.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/session_store.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace tessarine_studio::testing {

using tessarine_client::testing::LoopbackPeer;
using tessarine_client::testing::PeerRequest;
using tessarine_client::testing::PeerResponse;

inline const tessarine_client::UuidValue kAuthor =
    tessarine_client::UuidValue::parse("1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d");

// Only the access token varies; the author and the refresh token are fixed.
inline std::string signInAnswer(const std::string& token) {
    return tessarine_client::dumpJson(
        tessarine_client::SignInSuccess{.authUserId = kAuthor, .token = token, .refreshToken = "refresh-1"}.toJson());
}

inline std::string profileAnswer(bool mustChangePassword) {
    tessarine_client::AuthorProfile profile;
    profile.authUserId = kAuthor;
    profile.penName = "Ada";
    profile.mustChangePassword = mustChangePassword;
    return tessarine_client::dumpJson(profile.toJson());
}

// A body without a "method" key gives an empty string, which matches no method name.
inline std::string methodOf(const PeerRequest& r) {
    return tessarine_client::parseJson(r.body).value("method", std::string());
}

struct SessionFixture {
    // Comes first because the client is built from its address.
    LoopbackPeer peer;
    std::shared_ptr<tessarine_client::Client> client = std::make_shared<tessarine_client::Client>(peer.address());
    std::shared_ptr<tessarine_client::InMemorySessionStore> store =
        std::make_shared<tessarine_client::InMemorySessionStore>();
    std::shared_ptr<tessarine_client::AuthSessionManager> session;

    SessionFixture() {
        // Manager and key provider need each other: the provider is made with an empty slot that
        // is filled once the manager exists. The slot holds a weak pointer, so the two do not keep
        // each other alive.
        auto slot = std::make_shared<std::weak_ptr<tessarine_client::AuthSessionManager>>();
        auto jwt = std::make_shared<tessarine_client::JwtAuthKeyProvider>(
            tessarine_client::JwtAuthKeyProvider::managerIn(slot));
        session = std::make_shared<tessarine_client::AuthSessionManager>(
            std::map<std::string, std::shared_ptr<tessarine_client::AuthKeyProvider>>{{"jwt", jwt}}, store);
        *slot = session;
        session->bindTo(*client);
    }

    // Stores the tokens straight in the session, so the peer records no login.
    void signInDirectly() {
        tessarine_client::testing::run(session->updateSignedInUser(
            tessarine_client::SignInSuccess{.authUserId = kAuthor, .token = "access-0", .refreshToken = "r"}));
    }

    std::vector<std::string> methodsCalled() const {
        std::vector<std::string> out;
        for (const auto& r : peer.requests()) out.push_back(r.path + "." + methodOf(r));
        return out;
    }
};

using tessarine_testing::waitUntil;

inline void sendKey(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

inline void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    // The key code comes from the upper-case letter, as Qt names its keys, while the text keeps
    // its case: "a" is sent as Key_A with the text "a". Existing text is kept.
    for (QChar c : text) sendKey(field, c.toUpper().unicode(), QString(c));
}

}  // namespace tessarine_studio::testing
