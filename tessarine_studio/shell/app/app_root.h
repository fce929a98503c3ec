#pragma once

// The root of the running studio: applies the author's accent colour, palette and interface
// scale process-wide, and shows the sign-in screen around the studio's content.

#include "shell/sign_in/sign_in_screen.h"
#include "ui/theme/appearance.h"

#include <QEvent>
#include <QWidget>

#include <optional>

namespace tessarine_studio {

class ProviderContainer;
class SignInScreen;
class TessarinePalette;
class WidgetBinding;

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
