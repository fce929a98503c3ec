#pragma once

// A URL launcher that records what the studio asked to open instead of starting a browser.
// While one lives it is the launcher in use; wait on `launched` to see what was opened.

#include "core/platform/url_launcher.h"

#include <QList>
#include <QUrl>

#include <functional>

namespace tessarine_test {

class FakeUrlLauncher final : public tessarine_studio::UrlLauncher {
public:
    FakeUrlLauncher() { tessarine_studio::setUrlLauncherForTesting(this); }
    ~FakeUrlLauncher() override { tessarine_studio::setUrlLauncherForTesting(nullptr); }

    bool launch(const QUrl& url) override {
        launched.append(url);
        if (onLaunch) onLaunch(url);
        return accept;
    }

    QList<QUrl> launched;
    bool accept = true;
    // Plays the browser's part (e.g. follows the address) when a test needs one.
    std::function<void(const QUrl&)> onLaunch;
};

}  // namespace tessarine_test
