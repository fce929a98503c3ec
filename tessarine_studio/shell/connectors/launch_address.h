#pragma once

// The application's base address: empty for a plain launch, the address given with "--url" or
// handed over by a second launch. The consent gate reads its request from it.

#include "core/state/provider.h"

#include <QString>

namespace tessarine_studio {

// What the launch gave; the run overrides it.
extern const Provider<QString> initialLaunchAddressProvider;

class LaunchAddress : public Notifier<QString> {
public:
    QString build() override;
    // Every address handed over notifies, the same one again too.
    void set(QString address) { setState(std::move(address)); }
};
extern const NotifierProvider<LaunchAddress> launchAddressProvider;

}  // namespace tessarine_studio
