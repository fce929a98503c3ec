/*
 * Registers two section factories under the same "dashboard" string; each builds a new widget with
 * the container and parent passed to it, and DashboardSection keeps the container by reference, so
 * the container must outlive it.
 */
#include "features/dashboard/register_dashboard.h"

#include "features/dashboard/activity_log_section.h"
#include "features/dashboard/dashboard_section.h"

#include "core/registry/registries.h"

namespace tessarine_studio {

void registerDashboard(Registries& registries) {
    registries.addSection(TessarineSection::dashboard, QStringLiteral("dashboard"),
                          [](ProviderContainer& c, QWidget* parent) -> QWidget* { return new DashboardSection(c, parent); });
    registries.addSection(TessarineSection::activityLog, QStringLiteral("dashboard"),
                          [](ProviderContainer& c, QWidget* parent) -> QWidget* { return new ActivityLogSection(c, parent); });
}

}  // namespace tessarine_studio
