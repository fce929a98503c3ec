#include "features/picture_books/register_picture_books.h"

#include "features/picture_books/picture_book_actions.h"
#include "features/picture_books/picture_book_dialogs.h"
#include "features/picture_books/picture_book_studio.h"
#include "features/picture_books/picture_book_tree_pages.h"
#include "features/workspace/tree/book_entries.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"

#include "core/providers/creative_progress.h"
#include "core/providers/project_providers.h"
#include "core/registry/kind_registration.h"
#include "core/registry/registries.h"
#include "core/state/provider_container.h"

#include <QLabel>

namespace tessarine_studio {

namespace {

using tessarine_client::UuidValue;
using TreeResult = std::optional<TreeCreated>;

QString treeIdText(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

TabContent buildPictureBookTab(ProviderContainer& container, const TabContentRequest& request) {
    try {
        return makePictureBookTabContent(container, UuidValue::parse(request.targetId.toStdString()));
    } catch (const std::exception&) {
        auto* label = new QLabel(QStringLiteral("This tab names no picture book."));
        label->setAlignment(Qt::AlignCenter);
        return TabContent{label, nullptr};
    }
}

void openPictureBookTab(ProviderContainer& container, const tessarine_client::PictureBookDocument& book) {
    if (const auto workspace = container.read(workspaceControllerProvider))
        workspace->openTab(WorkspaceTab(QStringLiteral("pictureBook"), treeIdText(book.id), QString::fromStdString(book.title)));
}

// An open studio of the book saves what it holds first, so that the tree's change is made on
// the latest layout and the studio then takes it over.
QCoro::Task<void> flushOpenStudio(ProviderContainer& container, const UuidValue& documentId) {
    const auto workspace = container.read(workspaceControllerProvider);
    if (!workspace) co_return;
    const QString tabId = QStringLiteral("pictureBook:") + treeIdText(documentId);
    if (auto* editor = workspace->editorFor(tabId)) co_await editor->flush();
}

// A save elsewhere drops what a save here drops: an open studio without unsaved changes takes the
// new copy over, one with changes keeps them (and its next save meets the conflict); the tree
// shows the new title and pages.
KindLive pictureBookLive() {
    KindLive live;
    live.label = QStringLiteral("Picture book");
    live.invalidate = [](ProviderContainer& container, const UuidValue& id) {
        container.invalidate(pictureBookDocumentProvider(OptionalUuid(id)));
        container.invalidate(pictureBookSpreadsProvider(OptionalUuid(id)));
        container.invalidate(pictureBookDocumentsProvider);
        container.invalidate(initialLoadProvider);
        container.invalidate(creativeProgressProvider(
            CreativeProgressTarget{tessarine_client::CreativeDocumentType::pictureBook, id}));
    };
    return live;
}

// The tree's "New Picture Book", "New Page" on a book and "Delete Page" on a page.
QCoro::Task<TreeResult> newPictureBookFromTree(ProviderContainer& c, TreeRequest r) {
    QWidget* parent = r.host ? r.host->dialogParent() : nullptr;
    const UuidValue projectId = UuidValue::parse(r.projectId.toStdString());
    auto dialog = showNewPictureBookDialog(parent, c, projectId);
    const auto made = co_await std::move(dialog);
    if (!made) co_return std::nullopt;
    co_return TreeCreated{treeIdText(made->id), QString::fromStdString(made->title)};
}

QCoro::Task<TreeResult> addPictureBookPageFromTree(ProviderContainer& c, TreeRequest r) {
    const UuidValue documentId = UuidValue::parse(r.row.id.toStdString());
    co_await flushOpenStudio(c, documentId);
    PictureBookLatest latest = co_await PictureBookActions::fetchLatest(c, documentId);
    auto added = appendOnePageSpread(latest.spreads, latest.document, tessarine_client::DateTime::now().toUtc());
    co_await PictureBookActions::saveLayout(c, latest.document, added.spreads);
    co_return TreeCreated{treeIdText(added.pageId), QStringLiteral("Page %1").arg(added.pageNumber)};
}

QCoro::Task<TreeResult> deletePictureBookPageFromTree(ProviderContainer& c, TreeRequest r) {
    const UuidValue documentId = UuidValue::parse(r.row.ownerId.toStdString());
    co_await flushOpenStudio(c, documentId);
    PictureBookLatest latest = co_await PictureBookActions::fetchLatest(c, documentId);
    auto removed = removePictureBookPage(latest.spreads, UuidValue::parse(r.row.id.toStdString()));
    co_await PictureBookActions::saveLayout(c, latest.document, removed.spreads);
    if (!removed.selectPageId) co_return std::nullopt;
    co_return TreeCreated{treeIdText(*removed.selectPageId), QString()};
}

// The command palette's "New Picture Book": the made book opens in a tab.
QCoro::Task<void> newPictureBookFromPalette(QWidget* context, ProviderContainer& c, UuidValue projectId) {
    auto dialog = showNewPictureBookDialog(context, c, projectId);
    const auto made = co_await std::move(dialog);
    if (made) openPictureBookTab(c, *made);
}

KindSpec pictureBookKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("pictureBook");
    kind.label = QStringLiteral("Picture book");
    kind.icon = QStringLiteral("auto_stories_outlined");
    kind.links.icon = QStringLiteral("auto_stories");
    kind.colour = QColor::fromRgba(0xFFD47A63);
    kind.tab = buildPictureBookTab;
    kind.tree = pictureBookTree(&newPictureBookFromTree, &addPictureBookPageFromTree, &deletePictureBookPageFromTree);
    kind.create = newPictureBookFromPalette;
    return kind;
}

}  // namespace

void registerPictureBooks(Registries& registries) {
    registries.addKind(pictureBookKind(), QStringLiteral("picture_books"));
    // The server names a book's changes by its record, as it does a comic's.
    registries.addLive(QStringLiteral("pictureBookDocument"), QStringLiteral("picture_books"), pictureBookLive());
}

}  // namespace tessarine_studio
