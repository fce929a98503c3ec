/*
 * Ties two commands to the support dialog under one owner name. When a command runs, its handler
 * reads the client from the container, wraps it in a new backend and opens the dialog with the
 * flavor that sets its wording. The feedback handler also passes a function that fetches the
 * version, while the ticket handler passes none.
 */
#include "features/support/register_support.h"

#include "features/support/report_backends.h"
#include "features/support/support_dialog.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/state/provider_container.h"

namespace tessarine_studio {

void registerSupport(Registries& registries) {
    const QString owner = QStringLiteral("support");
    registries.addCommand(commands::showSupport, owner,
                          std::function<void(QWidget*, ProviderContainer&)>([](QWidget* context, ProviderContainer& c) {
                              openSupportDialog(context, ReportFlavor::support(), supportTicketBackend(c.read(clientProvider)));
                          }));
    registries.addCommand(commands::showFeedback, owner,
                          std::function<void(QWidget*, ProviderContainer&)>([](QWidget* context, ProviderContainer& c) {
                              // The version as the platform reports it, read when a report is filed.
                              auto version = [&c]() -> QCoro::Task<QString> {
                                  // The container is captured by reference, so it has to outlive
                                  // every call the dialog makes to this function.
                                  co_return co_await c.read(appVersionProvider.future());
                              };
                              openSupportDialog(context, ReportFlavor::feedbackReports(),
                                                bugReportBackend(c.read(clientProvider)), version);
                          }));
}

}  // namespace tessarine_studio
