/*
 * Describes the comic book kind to the workspace: how its tab is built, how the tree and the
 * palette create one, and its name, icons and colour. Both ways of creating run the same dialog
 * and differ in what they do with the book. Registration puts the kind and its live document
 * updates under one owner name.
 */
#include "features/comics/register_comics.h"

#include "features/comics/comic_book_provider.h"
#include "features/comics/comic_book_studio.h"
#include "features/comics/new_comic_book_dialog.h"
#include "features/workspace/tree/book_entries.h"

#include "core/registry/kind_registration.h"
#include "core/registry/registries.h"
#include "core/state/provider_container.h"

#include <QLabel>

#include <stdexcept>

namespace tessarine_studio {

namespace {

using tessarine_client::UuidValue;

// A std::exception from parsing the id or building the content ends in a centred message, so the
// caller still gets a tab to show.
TabContent buildComicBookTab(ProviderContainer& container, const TabContentRequest& request) {
    try {
        return makeComicBookTabContent(container, UuidValue::parse(request.targetId.toStdString()));
    } catch (const std::exception&) {
        auto* label = new QLabel(QStringLiteral("Comic not found."));
        label->setAlignment(Qt::AlignCenter);
        return TabContent{label, nullptr};
    }
}

// The tree's "New Comic Book": the dialog, then the created book opens in a tab.
QCoro::Task<std::optional<TreeCreated>> newComicBookFromTree(ProviderContainer& container, TreeRequest request) {
    const UuidValue projectId = UuidValue::parse(request.projectId.toStdString());
    // Without a host the dialog is shown with a null context.
    QWidget* parent = request.host ? request.host->dialogParent() : nullptr;
    auto dialog = NewComicBookDialog::show(parent, container, projectId);
    const auto created = co_await std::move(dialog);
    // A cancelled dialog gives the tree nothing to open.
    if (!created) co_return std::nullopt;
    co_return TreeCreated{QString::fromStdString(created->id.toString()), QString::fromStdString(created->title)};
}

// The created book is dropped here, so this path opens no tab itself. The container is held by
// reference across the wait and must outlive the dialog.
QCoro::Task<void> newComicBookFromPalette(QWidget* context, ProviderContainer& container, UuidValue projectId) {
    auto dialog = NewComicBookDialog::show(context, container, std::move(projectId));
    co_await std::move(dialog);
}

KindSpec comicBookKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("comicBook");
    kind.label = QStringLiteral("Comic book");
    kind.icon = QStringLiteral("view_quilt_outlined");
    kind.links.icon = QStringLiteral("auto_awesome_mosaic");
    // The leading FF is the alpha byte, which fromRgba keeps: fully opaque.
    kind.colour = QColor::fromRgba(0xFF7D67C7);
    kind.tab = buildComicBookTab;
    kind.tree = comicBookTree(&newComicBookFromTree);
    kind.create = newComicBookFromPalette;
    return kind;
}

}  // namespace

void registerComics(Registries& registries) {
    const QString owner = QStringLiteral("comics");
    registries.addKind(comicBookKind(), owner);
    registries.addLive(QStringLiteral("comicBookDocument"), owner, comicBookDocumentLive());
}

}  // namespace tessarine_studio
