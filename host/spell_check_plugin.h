#pragma once

// Serves the spell-check channel "com.tessarine.studio/spell_check" to the application library.

#include "core/platform/method_channel.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace tessarine_studio {
class PlatformRegistrar;
class PlatformServiceRegistry;
}  // namespace tessarine_studio

namespace tessarine_host {

class SpellEngine;

class SpellCheckPlugin {
public:
    static QString channelName();
    // The registrar key under which the host opens the channel.
    static QString pluginKey();

    explicit SpellCheckPlugin(std::shared_ptr<SpellEngine> engine);

    // Opens the channel on the registrar's messenger with one new plug-in as its handler; the
    // registrar keeps the plug-in alive. When the engine has no dictionary the channel is left
    // without a handler (callers then use their own checker) and the result is null.
    static SpellCheckPlugin* registerWith(tessarine_studio::PlatformRegistrar& registrar,
                                          std::shared_ptr<SpellEngine> engine);

    // Answers one call: isAvailable, check, suggestions, learnWord, ignoreWord.
    tessarine_studio::MethodResult handle(const tessarine_studio::MethodCall& call);

    // The misspelled words of the text as {"start", "length"} maps in UTF-16 code units, in
    // text order.
    QVariantList misspelledRanges(const QString& text);

private:
    std::shared_ptr<SpellEngine> engine_;
};

// Opens the spell-check channel through the registrar "SpellCheckPlugin" of the registry,
// checked by Enchant unless another engine is given.
SpellCheckPlugin* openSpellCheckChannel(tessarine_studio::PlatformServiceRegistry& registry,
                                        std::shared_ptr<SpellEngine> engine = {});

}  // namespace tessarine_host
