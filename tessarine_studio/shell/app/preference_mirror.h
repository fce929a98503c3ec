#pragma once

// Sends the display preferences the author changes (accent, palette, auto-save delay) to the
// author's profile on the server, for the author of the run's context.

#include "core/preferences/display_preferences.h"

#include <memory>

namespace tessarine_client {
class Client;
}

namespace tessarine_studio {

struct AppContext;

class ClientDisplayPreferenceMirror : public DisplayPreferenceMirror {
public:
    ClientDisplayPreferenceMirror(std::shared_ptr<tessarine_client::Client> client,
                                  std::shared_ptr<AppContext> context);

    // The profile's id once the current author's profile has been loaded.
    std::optional<tessarine_client::UuidValue> signedInAuthorId() const override;
    QCoro::Task<void> setAccentColor(tessarine_client::UuidValue authorId, qint64 colorValue) override;
    QCoro::Task<void> setThemePalette(tessarine_client::UuidValue authorId, QString paletteId) override;
    QCoro::Task<void> setAutoSaveDelay(tessarine_client::UuidValue authorId, int delaySeconds) override;

private:
    std::shared_ptr<tessarine_client::Client> client_;
    std::shared_ptr<AppContext> context_;
};

}  // namespace tessarine_studio
