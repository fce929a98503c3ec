#include "features/export/register_export.h"

#include "features/export/book_format_dialog.h"
#include "features/export/book_preview_screen.h"
#include "features/export/import_export_section.h"
#include "features/export/project_export_dialog.h"

#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/registry/workspace_tree_hooks.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <stdexcept>

namespace tessarine_studio {

namespace {

using TreeResult = std::optional<WorkspaceTreeResult>;
using TreeHookFn = std::function<QCoro::Task<TreeResult>(ProviderContainer&, WorkspaceTreeRequest)>;

QString lower(const tessarine_client::UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// The book the tree acted on, from the open project; a book gone meanwhile is an error.
tessarine_client::Book bookOf(ProviderContainer& c, const WorkspaceTreeRequest& r) {
    const auto* project = c.read(initialLoadProvider).valueOrNull();
    if (project && *project && (*project)->books)
        for (const auto& book : *(*project)->books)
            if (lower(book.id) == r.id.toLower()) return book;
    throw std::runtime_error("It is no longer there.");
}

}  // namespace

void registerExport(Registries& registries) {
    registries.addSection(TessarineSection::importExport, QStringLiteral("export"),
                          [](ProviderContainer& c, QWidget* parent) -> QWidget* {
                              return new export_screens::ImportExportSection(c, parent);
                          });
    using H = WorkspaceTreeHooks;
    auto add = [&](WorkspaceTreeHook hook, TreeHookFn run) {
        registries.addCommand(hook, QStringLiteral("export"), std::move(run));
    };
    add(H::previewBook, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        const auto book = bookOf(c, r);
        std::optional<tessarine_client::Draft> draft;
        if (book.drafts)
            for (const auto& d : *book.drafts)
                if (lower(d.id) == r.parentId.toLower()) draft = d;
        if (!draft) throw std::runtime_error("It is no longer there.");
        co_await export_screens::BookPreviewScreen::show(r.context, c, book, *draft);
        co_return std::nullopt;
    });
    add(H::bookFormat, [](ProviderContainer& c, WorkspaceTreeRequest r) -> QCoro::Task<TreeResult> {
        co_await export_screens::BookFormatDialog::show(r.context, c, bookOf(c, r));
        co_return std::nullopt;
    });
}

}  // namespace tessarine_studio
