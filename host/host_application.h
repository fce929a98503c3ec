#pragma once

// What the host does at start, in order: the main window with the application's view, the
// platform services, and — once launching has finished — the spell-check channel.

#include "platform_plugins.h"

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace tessarine_host {

class MainWindow;
class SpellCheckPlugin;
class SpellEngine;

class HostApplication {
public:
    // `makeView` builds the application's view for the window. The spell-check channel is
    // served by Enchant unless an engine is given.
    HostApplication(tessarine_studio::PlatformServiceRegistry& registry, std::function<QWidget*()> makeView,
                    std::vector<PlatformPlugin> plugins = hostPlatformPlugins(),
                    std::shared_ptr<SpellEngine> spellEngine = {});
    ~HostApplication();

    // Creates the window with its view and registers the platform services; the spell-check
    // channel opens on the next turn of the event loop, when launching has finished.
    void start();
    // Opens the spell-check channel (once).
    void finishLaunching();

    MainWindow* window() const { return window_.get(); }
    bool isLaunched() const { return launched_; }

private:
    tessarine_studio::PlatformServiceRegistry& registry_;
    std::function<QWidget*()> makeView_;
    std::vector<PlatformPlugin> plugins_;
    std::shared_ptr<SpellEngine> spellEngine_;
    std::unique_ptr<MainWindow> window_;
    bool launched_ = false;
};

}  // namespace tessarine_host
