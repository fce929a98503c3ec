#pragma once

// The root of the running studio: applies the author's accent colour, palette and interface
// scale process-wide, and shows the sign-in screen around the studio's content.

#include "shell/sign_in/sign_in_screen.h"

#include <QEvent>
#include <QWidget>

#include <optional>

namespace tessarine_studio {

class ProviderContainer;
class SignInScreen;
class TessarinePalette;
class WidgetBinding;

// Sent to every widget of the window after the palette or the UI scale really changed, once the
// current event has been handled: widgets that compute colours or sizes when they are built
// rebuild them here. Widgets that read TessarineColors and the scale factor while painting need
// nothing: they are repainted.
QEvent::Type appearanceChangedEventType();

// The studio's default content after sign-in: a plain main screen.
QWidget* makePlaceholderMainScreen(QWidget* parent);

class AppRoot : public QWidget {
public:
    // `content` builds what the author sees once signed in.
    AppRoot(ProviderContainer& container, std::shared_ptr<tessarine_client::Client> client,
            std::shared_ptr<tessarine_client::AuthSessionManager> session, ContentFactory content,
            QWidget* parent = nullptr, SignInScreen::Options signInOptions = {});
    ~AppRoot() override;

    SignInScreen* signInScreen() const { return signIn_; }
    // How often a palette or scale change has made every widget rebuild.
    int fullRebuildCount() const { return fullRebuilds_; }

private:
    void applyAppearance(const QColor& accent, const TessarinePalette& palette, int scale);
    void forceFullRebuild();

    SignInScreen* signIn_;
    WidgetBinding* binding_;
    std::optional<int> appliedScale_;
    int fullRebuilds_ = 0;
    bool rebuildScheduled_ = false;
};

}  // namespace tessarine_studio
