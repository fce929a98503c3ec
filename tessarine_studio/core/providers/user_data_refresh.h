#pragma once

// What the refresh button, the mobile bar's "Refresh" and a finished replay drop of the author's
// data (core). The shell calls these; features add their providers through kUserDataTag.

#include <QCoro/QCoroTask>

namespace tessarine_studio {

class ConsumerRef;
class ProviderContainer;

// The refresh button: every data provider's value, the tagged ones included; open tabs without
// unsaved work are built again.
void invalidateAllUserData(ProviderContainer& container);
// Completes when the profile and the project list have loaded again (failures included).
QCoro::Task<void> awaitUserDataReload(ProviderContainer& container);
// The mobile bar's "Refresh": the profile, the initial load and the project list.
void refreshBasics(ProviderContainer& container);
// After a replay emptied the queue: the project data comes again from the server.
void reloadAfterReplay(ProviderContainer& container);
// Watches the long-lived streams (cache warming, live reload, release updates) so that they run
// while the watcher is shown.
void keepAuthorStreamsAlive(ConsumerRef& ref);

}  // namespace tessarine_studio
