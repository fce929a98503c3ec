/*
 * Plugs the export feature into the registries: quest goals for three export events, the import
 * and export section, and two entries in a book's tree menu. A chosen entry starts previewBook()
 * or bookFormat() with the tree's request. Both first turn the row's id back into a book of the
 * open project through bookOf(), then wait for the screen or dialog they open.
 */
#include "features/export/register_export.h"

#include "features/export/export_events.h"

#include "features/export/book_format_dialog.h"
#include "features/export/book_preview_screen.h"
#include "features/export/import_export_section.h"
#include "features/export/project_export_dialog.h"

#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/registry/kind_tree.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/components/shell_message.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <stdexcept>

#include "protocol/record_enums.h"

#include <typeinfo>

namespace tessarine_studio {

namespace {

using namespace std::chrono_literals;

// Only the book's id is lowered for the comparison in bookOf(); the row's id is taken as it
// stands, so it has to be in lower case already to match.
QString lower(const tessarine_client::UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// The book the tree acted on, from the open project; a book gone meanwhile is an error.
tessarine_client::Book bookOf(const TreeRequest& r) {
    // No open project and a project without a book list both end in the same error as a missing
    // book. The book is returned by value, so the callers' copy outlives later changes to the
    // project.
    const tessarine_client::Project* project = r.host->project();
    if (project && project->books)
        for (const auto& book : *project->books)
            if (lower(book.id) == r.row.id) return book;
    throw std::runtime_error("It is no longer there.");
}

// The active draft, else the first.
QCoro::Task<void> previewBook(TreeRequest r) {
    const tessarine_client::Book book = bookOf(r);
    std::optional<tessarine_client::Draft> draft;
    if (book.drafts && !book.drafts->empty()) {
        // The first draft is the fallback, and the first active one overrides it. With drafts A, B
        // and C where B and C are active, B is previewed.
        draft = book.drafts->front();
        for (const auto& d : *book.drafts)
            if (d.isActive) {
                draft = d;
                break;
            }
    }
    if (!draft) {
        showShellMessage(r.host->dialogParent(), QStringLiteral("This book has no drafts to preview."),
                         ShellMessageOptions{4s});
        co_return;
    }
    // The book and the draft are locals of this coroutine, so they live until the preview ends.
    co_await export_screens::BookPreviewScreen::show(r.host->dialogParent(), r.host->container(), book, *draft);
}

QCoro::Task<void> bookFormat(TreeRequest r) {
    const tessarine_client::Book book = bookOf(r);
    co_await export_screens::BookFormatDialog::show(r.host->dialogParent(), r.host->container(), book);
}

}  // namespace

void registerExport(Registries& registries) {
    // Exports of a book count towards quests; the project archive does not.
    registries.addQuestGoal(typeid(DocxExportedEvent), tessarine_client::QuestGoalType::exportsCompleted);
    registries.addQuestGoal(typeid(PdfExportedEvent), tessarine_client::QuestGoalType::exportsCompleted);
    registries.addQuestGoal(typeid(EpubExportedEvent), tessarine_client::QuestGoalType::exportsCompleted);
    registries.addSection(TessarineSection::importExport, QStringLiteral("export"),
                          [](ProviderContainer& c, QWidget* parent) -> QWidget* {
                              return new export_screens::ImportExportSection(c, parent);
                          });
    // Between a book's "Open" and its drafts' entries.
    KindTree tree;
    // The entries depend on neither the row nor the project. A book without drafts still offers
    // the preview, and previewBook() answers with a message.
    tree.menus.push_back({QStringLiteral("book"), 10, [](const TreeRow&, const tessarine_client::Project*) {
                              return std::vector<TreeMenuItem>{
                                  treeItem(QStringLiteral("Preview\u2026"), QStringLiteral("phone_iphone_rounded"),
                                           &previewBook),
                                  treeItem(QStringLiteral("Formatting Theme\u2026"),
                                           QStringLiteral("auto_stories_rounded"), &bookFormat)};
                          }});
    registries.addTree(std::move(tree), QStringLiteral("export"));
}

}  // namespace tessarine_studio
