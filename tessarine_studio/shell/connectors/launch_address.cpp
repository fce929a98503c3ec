/*
 * The current launch address starts as whatever the initial provider holds, an empty string unless
 * that provider is overridden.
 */
#include "shell/connectors/launch_address.h"

namespace tessarine_studio {

const Provider<QString> initialLaunchAddressProvider{"initialLaunchAddressProvider", [](Ref) { return QString(); }};

QString LaunchAddress::build() { return ref().read(initialLaunchAddressProvider); }

const NotifierProvider<LaunchAddress> launchAddressProvider{"launchAddressProvider"};

}  // namespace tessarine_studio
