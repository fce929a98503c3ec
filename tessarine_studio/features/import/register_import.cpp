/*
 * Connects the app's two import commands to their dialogs, so callers need only the command and
 * not the dialog classes. One command picks a dialog by source and starts it without handing back
 * a result; the other, for FDX, returns a task that yields the imported document.
 */
#include "features/import/register_import.h"

#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/state/guarded.h"
#include "features/screenplay/screenplay_import_commands.h"
#include "features/import/docx_import_dialog.h"
#include "features/import/fdx_import_dialog.h"
#include "features/import/markdown_import_dialog.h"
#include "features/import/scrivener_import_dialog.h"

namespace tessarine_studio {

// The std::function types are spelled out because a lambda alone does not tell the registry's call
// its signature; they have to agree with the commands' own.
void registerImport(Registries& registries) {
    registries.addCommand(
        commands::showImportDialog, QStringLiteral("import"),
        std::function<void(QWidget*, ProviderContainer&, commands::ImportSource)>(
            [](QWidget* context, ProviderContainer& scope, commands::ImportSource source) {
                // Each case launches the dialog's task and returns at once, so the command ends
                // while the dialog is still open. The string passed to launch() names the dialog.
                switch (source) {
                    case commands::ImportSource::docx:
                        launch(QStringLiteral("DocxImportDialog"), DocxImportDialog::show(context, scope));
                        return;
                    case commands::ImportSource::markdown:
                        launch(QStringLiteral("MarkdownImportDialog"), MarkdownImportDialog::show(context, scope));
                        return;
                    case commands::ImportSource::scrivener:
                        launch(QStringLiteral("ScrivenerImportDialog"), ScrivenerImportDialog::show(context, scope));
                        return;
                }
            }));
    registries.addCommand(commands::showFdxImportDialog, QStringLiteral("import"),
                          std::function<QCoro::Task<std::optional<tessarine_client::ScreenplayDocument>>(
                              QWidget*, commands::FdxImportFunction, QString)>(
                              [](QWidget* context, commands::FdxImportFunction onImport, QString xml) {
                                  // Passes on the task of the dialog's show() unchanged, so
                                  // whoever runs the command can await the optional document.
                                  // Callback and text are moved along.
                                  return FdxImportDialog::show(context, std::move(onImport), std::move(xml));
                              }));
}

}  // namespace tessarine_studio
