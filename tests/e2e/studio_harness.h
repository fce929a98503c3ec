#pragma once

// What every end-to-end program of the whole studio needs: a machine (local server, keychain,
// preferences, cache and network) that outlives the studio between restarts, the studio started
// on it with every feature registered, an author signed up through the form as a person would,
// and small finders and screenshots. Waits are in test_wait.h, typing and clicks in
// widget_driving.h.

#include "local_server.h"
#include "widget_driving.h"

#include "core/navigation/tessarine_section.h"
#include "core/preferences/preference_store.h"
#include "core/providers/connectivity_provider.h"
#include "shell/app/app_bootstrap.h"

#include "protocol/session_store.h"
#include "protocol/uuid_value.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

class QAbstractButton;
class QComboBox;
class QWidget;

class QToolButton;

namespace tessarine_studio {
enum class SocialSubSection;
class EditorRightToolbar;
class MainScreen;
class ProviderContainer;
class TessarineDialog;
class WorkspaceTree;
}  // namespace tessarine_studio

namespace tessarine_client {
class Client;
}

namespace tessarine_testing {

// The machine's network as the studio sees it; a test pulls the cable with report("none").
class FakeConnectivity final : public tessarine_studio::ConnectivitySource {
public:
    QStringList kinds() const override { return kinds_; }
    void report(const QString& kind) {
        kinds_ = QStringList{kind};
        Q_EMIT kindsChanged(kinds_);
    }

private:
    QStringList kinds_{QStringLiteral("wifi")};
};

// What stays between two runs of the studio: the server, the keychain, the preferences, the
// cache and the network.
struct StudioMachine {
    LocalServer server;
    std::shared_ptr<tessarine_client::InMemorySessionStore> keychain =
        std::make_shared<tessarine_client::InMemorySessionStore>();
    // Where the session is kept instead of `keychain`, when set (the studio's own store).
    std::function<std::shared_ptr<tessarine_client::SessionStore>()> sessionStore;
    QTemporaryDir dir;
    tessarine_studio::PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    std::shared_ptr<FakeConnectivity> network = std::make_shared<FakeConnectivity>();
    // More overrides for every studio started here (a sign-in listener's own port, say).
    std::vector<tessarine_studio::Override> overrides;

    StudioMachine() = default;
    explicit StudioMachine(LocalServer::Options options) : server(std::move(options)) {}

    // The whole studio with every feature, shown at the given size at the screen's corner.
    std::unique_ptr<tessarine_studio::AppBootstrap> startStudio(QSize size = QSize(1280, 800));
};

// The whole studio with every feature on parts that outlive it: a machine's, or the folder of a
// studio run as a child process that is killed and started again.
std::unique_ptr<tessarine_studio::AppBootstrap> startStudioOn(
    const std::string& serverAddress, std::shared_ptr<tessarine_client::SessionStore> keychain,
    const QString& cacheDir, tessarine_studio::PreferenceStore& prefs, std::shared_ptr<FakeConnectivity> network,
    QSize size = QSize(1280, 800),
    std::function<std::shared_ptr<tessarine_client::SessionStore>()> sessionStore = {},
    std::vector<tessarine_studio::Override> overrides = {});

// Closes the studio and waits until its client is gone: calls still on their way end first, so
// that none of its network threads is still connecting when the program's statics go.
void closeStudio(std::unique_ptr<tessarine_studio::AppBootstrap>& studio);

// The main screen once the author is in and the splash has gone; null before.
tessarine_studio::MainScreen* mainScreenOf(tessarine_studio::AppBootstrap& studio);

// Registers the author through the sign-in form (Sign up, e-mail, the code from the server's
// outbox, password) and waits for the main screen. Use with ASSERT_NO_FATAL_FAILURE.
void signUpThroughForm(tessarine_studio::AppBootstrap& studio, const LocalServer& server, const std::string& email,
                       const std::string& password);

// Signs an existing account in through the sign-in form's e-mail and password and waits for the
// main screen. Use with ASSERT_NO_FATAL_FAILURE.
void signInThroughForm(tessarine_studio::AppBootstrap& studio, const std::string& email, const std::string& password);

// Opens the drop-down with a click and clicks the entry with this text in its list. Use with
// ASSERT_NO_FATAL_FAILURE.
void chooseInCombo(QComboBox* combo, const QString& text);
// Clicks `opener` (a button whose menu runs in a loop of its own) and then the menu's entry.
void chooseInMenuOf(QWidget* opener, const QString& label);

tessarine_studio::ProviderContainer& containerOf(tessarine_studio::AppBootstrap& studio);
tessarine_client::Client& clientOf(tessarine_studio::AppBootstrap& studio);

// A record's id as the studio writes it in tab ids and tree rows (lower case).
inline QString idTextOf(const tessarine_client::UuidValue& id) {
    return QString::fromStdString(id.toString()).toLower();
}

// Clicks the section's rail entry and waits until the section shows. Use with
// ASSERT_NO_FATAL_FAILURE.
void goToSection(tessarine_studio::AppBootstrap& studio, tessarine_studio::TessarineSection section);
// Turns AI on for the signed-in author and waits until the rail offers the Tools section. Use
// with ASSERT_NO_FATAL_FAILURE.
void turnAiOn(tessarine_studio::AppBootstrap& studio);
// Saves an Ollama connection to the address as this machine found it (verified) and the server
// cannot reach it, and waits until the studio holds it. Use with ASSERT_NO_FATAL_FAILURE.
void connectLocalOllama(tessarine_studio::AppBootstrap& studio, const QString& address);

// Clicks Social in the rail, then the entry of the sub-section below it, and waits until that tab
// is chosen. Use with ASSERT_NO_FATAL_FAILURE.
void openSocialTab(tessarine_studio::AppBootstrap& studio, tessarine_studio::SocialSubSection entry);

// The first visible widget of the type below the root (by C++ type: not every widget declares
// its own meta-object); null when none shows.
template <typename T>
T* shownWidget(QWidget* root) {
    for (auto* w : root->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

// The workspace section's project tree, or null while that section has not been built.
tessarine_studio::WorkspaceTree* projectTreeOf(tessarine_studio::AppBootstrap& studio);

// Where the project tree's row of the record stands: its section view's viewport and the row's
// rectangle there, empty while the row is missing, out of sight or being unfolded. A collapsed
// row above it is opened by a click on its chevron, and the row is scrolled into sight, so a
// wait on a non-empty rectangle brings it where the pointer finds it.
struct TreeRowSpot {
    QWidget* viewport = nullptr;
    QRect rect;
    // A point on the row's label, in the viewport.
    QPoint label() const { return QPoint(rect.left() + 40, rect.center().y()); }
};
TreeRowSpot treeRowSpot(tessarine_studio::WorkspaceTree& tree, const QString& id);

// The "+" of the tree's Books section once it is shown, or null when it did not show in time.
QToolButton* booksSectionAdd(tessarine_studio::WorkspaceTree& tree);

// The open dialog of the title, or null.
tessarine_studio::TessarineDialog* openDialogTitled(QWidget* window, const QString& title);
// A visible button with exactly this text, or null.
QAbstractButton* buttonLabelled(QWidget* parent, const QString& label);

// Whether real pointer drags can be made: the X server (xvfb-run) and xdotool are there.
bool canDragForReal();
bool hasXdotool();
// Presses at `from`, moves in steps to `to` and releases, as a hand on the mouse would (screen
// coordinates). QDrag follows only pointer events the X server makes, so the moves come from
// outside the process; false when xdotool failed.
bool realDrag(QPoint from, QPoint to);

// A click of the X server's pointer at a screen point (button 1 left, 3 right); false when
// xdotool failed.
bool realClick(QPoint at, int button);
// A click on the studio's right-rail button of the panel unless that panel is shown already;
// returns once it is shown. Use with ASSERT_NO_FATAL_FAILURE.
void showRailPanel(tessarine_studio::EditorRightToolbar* rail, const QString& id);
// A double click on the widget's point: the X server's pointer where it can be driven, else the
// events of one sent to the widget.
void doubleClick(QWidget* widget, QPoint at);
// Makes the studio's window the active one, so that focus, shortcuts and keys reach it; false
// when it did not become so in time.
bool activateForKeys(QWidget* window);
// A drag on the widget between two of its points: the X server's pointer where it can be
// driven, else pointer events sent to the widget in steps. Returns once the release has arrived.
// Use with ASSERT_NO_FATAL_FAILURE.
void pointerDrag(QWidget* widget, QPoint from, QPoint to);
// A right click on the widget's point: the X server's button 3 where it can be driven, else the
// context menu event that click makes.
void rightClick(QWidget* widget, QPoint at);
// Runs `open`, which makes a menu pop up (one that runs its own event loop too, as a tool
// button's does), and clicks the entry with this label where it stands, through the submenu
// that holds it; false when no such entry showed within the deadline (the menu is closed then).
bool chooseFromNextMenu(const std::function<void()>& open, const QString& label);

// The picture's path in the folder, which is made when missing; ".png" is added when absent.
QString screenshotFolderPath(const QString& folder, const QString& name);

// Writes the window of the widget to the picture path after the pending repaints; fails the
// test when the picture cannot be written.
void saveShotTo(QWidget& widget, const QString& path);

#ifdef TESSARINE_SCREENSHOT_DIR
// "<build>/screenshots/<program>/<name>.png": each program has its own folder.
inline QString screenshotPath(const QString& name) {
    return screenshotFolderPath(QStringLiteral(TESSARINE_SCREENSHOT_DIR), name);
}
inline void saveShot(QWidget& widget, const QString& name) { saveShotTo(widget, screenshotPath(name)); }
#endif

}  // namespace tessarine_testing
