#include "features/export/register_export.h"

#include "features/export/import_export_section.h"
#include "features/export/project_export_dialog.h"

#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/state/guarded.h"

namespace tessarine_studio {

void registerExport(Registries& registries) {
    registries.addSection(TessarineSection::importExport, QStringLiteral("export"),
                          [](ProviderContainer& c, QWidget* parent) -> QWidget* {
                              return new export_screens::ImportExportSection(c, parent);
                          });
}

}  // namespace tessarine_studio
