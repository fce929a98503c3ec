/*
 * Hands the registry a factory for the tools section, so the section's widget is built only when
 * that factory is called.
 */
#include "features/tools/register_tools.h"

#include "features/tools/tools_section.h"

#include "core/registry/registries.h"

namespace tessarine_studio {

void registerTools(Registries& registries) {
    registries.addSection(TessarineSection::tools, QStringLiteral("tools"),
                          [](ProviderContainer& c, QWidget* parent) -> QWidget* { return new tools::ToolsSection(c, parent); });
}

}  // namespace tessarine_studio
