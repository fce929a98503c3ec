/*
 * Brings up the main window, then the services around it. Starting builds the window and its view,
 * registers the plug-ins, shows the window and queues the last step. That step opens the
 * spell-check channel from the event loop, and a flag keeps it to one run.
 */
#include "host_application.h"

#include "main_window.h"
#include "spell_check_plugin.h"

#include <QTimer>

namespace tessarine_host {

HostApplication::HostApplication(tessarine_studio::PlatformServiceRegistry& registry,
                                 std::function<QWidget*()> makeView, std::vector<PlatformPlugin> plugins,
                                 std::shared_ptr<SpellEngine> spellEngine)
    : registry_(registry),
      makeView_(std::move(makeView)),
      plugins_(std::move(plugins)),
      spellEngine_(std::move(spellEngine)) {}

HostApplication::~HostApplication() = default;

void HostApplication::start() {
    window_ = std::make_unique<MainWindow>();
    if (makeView_) window_->setView(makeView_());
    registerGeneratedPlugins(registry_, plugins_);
    window_->showMaximized();
    window_->raise();
    window_->activateWindow();
    // The window is the timer's context object, so destroying it drops the queued call along with
    // its captured this.
    QTimer::singleShot(0, window_.get(), [this] { finishLaunching(); });
}

void HostApplication::finishLaunching() {
    if (launched_) return;
    launched_ = true;
    openSpellCheckChannel(registry_, spellEngine_);
}

}  // namespace tessarine_host
