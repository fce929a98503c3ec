#include "features/manuscript/manuscript_kinds.h"

#include "features/manuscript/document_editor.h"
#include "features/manuscript/review/book_details_view.h"

#include "core/providers/live_reload_tabs.h"
#include "core/providers/project_providers.h"
#include "core/registry/tab_content.h"
#include "core/state/provider_container.h"
#include "ui/theme/tessarine_colors.h"

#include "l10n/rich_localizations.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <QVBoxLayout>
#include <QPointer>

namespace tessarine_studio {

namespace {

// The chapter in the current project's tree, as the studio last loaded it, that is the chapter
// `id` names or (for a scene) holds it.
std::optional<ChapterOutline> chapterOf(ProviderContainer& container, const tessarine_client::UuidValue& id,
                                        bool holdingScene) {
    const auto* project = container.read(initialLoadProvider).valueOrNull();
    if (!project || !*project || !(*project)->books) return std::nullopt;
    for (const auto& book : *(*project)->books) {
        if (!book.drafts) continue;
        for (const auto& draft : *book.drafts) {
            if (!draft.chapters) continue;
            for (const auto& chapter : *draft.chapters) {
                if (!holdingScene) {
                    if (chapter.id == id) return ChapterOutline::of(chapter);
                    continue;
                }
                ChapterOutline outline = ChapterOutline::of(chapter);
                for (const SceneOutline& scene : outline.scenes)
                    if (scene.id == id) return outline;
            }
        }
    }
    return std::nullopt;
}

// The workspace holds the editor (and its widget) until an awaited flush has ended. Live reload
// asks it whether a scene it shows is already as stored.
class DocumentEditorHandle final : public TabEditorHandle, public LiveReloadAware {
public:
    DocumentEditorHandle(DocumentEditor* editor, ProviderContainer& container)
        : editor_(editor), container_(&container) {}
    bool hasUnsavedChanges() const override { return editor_ && editor_->hasUnsavedChanges(); }
    QCoro::Task<void> flush() override {
        if (editor_) co_await editor_->flushDirtyScenes();
    }
    std::optional<QString> focusedSceneId() const override {
        if (!editor_ || !editor_->state().config().chapter) return std::nullopt;
        const auto id = editor_->state().focusedSceneId();
        if (!id) return std::nullopt;
        return QString::fromStdString(id->toString()).toLower();
    }
    QMetaObject::Connection watchFocusedScene(QObject* context, std::function<void()> onChange) override {
        if (!editor_ || !editor_->state().config().chapter) return {};
        return QObject::connect(&editor_->state(), &DocumentEditorState::focusedSceneChanged, context,
                                std::move(onChange));
    }

    bool showsFreshData(const std::string& entityType, const tessarine_client::UuidValue& entityId) const override {
        if (!editor_ || entityType != "scene") return false;
        const DocumentEditorState& state = editor_->state();
        // A scene renamed, added or moved changes the page itself: only the same page can be current.
        if (state.config().chapter != chapterOf(*container_, entityId, true)) return false;
        const auto fresh = container_->read(sceneContentProvider(OptionalId(entityId)));
        const auto* content = fresh.valueOrNull();
        if (fresh.isLoading() || fresh.hasError() || !content) return false;
        return state.showsStoredContent(entityId, *content ? std::optional<QString>(QString::fromStdString(**content))
                                                           : std::nullopt);
    }

private:
    QPointer<DocumentEditor> editor_;
    ProviderContainer* container_;
};

TabContent buildDocumentTab(ProviderContainer& container, const TabContentRequest& request) {
    const auto id = tabTargetId(request);
    if (!id) return tabMessage(QStringLiteral("This tab names no scene or chapter."));
    DocumentEditorConfig config;
    config.tabId = request.tabId;
    if (request.kind == QStringLiteral("chapter")) {
        config.chapter = chapterOf(container, *id, false);
        if (!config.chapter) return tabMessage(QStringLiteral("This chapter is not in the current project."));
    } else {
        // The page shows the scenes of its chapter it is given; a scene tab is its chapter narrowed
        // to the one scene.
        config.chapter = chapterOf(container, *id, true);
        if (!config.chapter) return tabMessage(QStringLiteral("This scene is not in the current project."));
        config.sceneId = *id;
    }
    // The toolbar's controls read their texts from an ancestor while they are built, and a tab's
    // content is built before the workspace places it: the editor grows up in a host that has them.
    auto* host = new QWidget;
    rich_text_editor::installRichLocalizations(
        host, rich_text_editor::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    DocumentEditor* editor = makeDocumentEditor(container, std::move(config), {}, host).release();
    column->addWidget(editor);
    return TabContent{host, std::make_shared<DocumentEditorHandle>(editor, container)};
}

// The picker's Manuscript rows: each chapter of every draft, followed by its scenes.
std::vector<KindLinkTarget> chapterLinkTargets(ProviderContainer& container, const tessarine_client::UuidValue&) {
    std::vector<KindLinkTarget> out;
    const auto* project = container.read(initialLoadProvider).valueOrNull();
    if (!project || !*project || !(*project)->books) return out;
    auto text = [](const std::string& s) { return QString::fromStdString(s); };
    for (const auto& book : *(*project)->books) {
        if (!book.drafts) continue;
        for (const auto& draft : *book.drafts) {
            if (!draft.chapters) continue;
            for (const auto& chapter : *draft.chapters) {
                out.push_back(
                    {QStringLiteral("chapter"), text(chapter.id.toString()), text(chapter.title), std::nullopt});
                if (chapter.scenes)
                    for (const auto& scene : *chapter.scenes)
                        out.push_back(
                            {QStringLiteral("scene"), text(scene.id.toString()), text(scene.title), std::nullopt});
            }
        }
    }
    return out;
}

}  // namespace

KindSpec sceneKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("scene");
    kind.label = QStringLiteral("Scene");
    kind.icon = QStringLiteral("description_outlined");
    kind.colour = TessarineColors::mist;
    kind.links.icon = kind.links.pickerIcon = QStringLiteral("description");
    kind.tab = buildDocumentTab;
    return kind;
}

KindSpec chapterKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("chapter");
    kind.label = QStringLiteral("Chapter");
    kind.icon = QStringLiteral("menu_book_outlined");
    kind.colour = QColor::fromRgba(0xFF4FC9C0);
    kind.links = {QStringLiteral("menu_book"), QStringLiteral("menu_book"), QStringLiteral("Manuscript"), 0,
                  chapterLinkTargets};
    kind.tab = buildDocumentTab;
    return kind;
}

KindSpec bookKind() {
    KindSpec kind;
    kind.storedName = QStringLiteral("book");
    kind.label = QStringLiteral("Book");
    kind.icon = QStringLiteral("menu_book_rounded");
    kind.colour = QColor::fromRgba(0xFF6366F1);
    kind.links.icon = QStringLiteral("menu_book");
    kind.tab = buildBookDetailsTab;
    return kind;
}

}  // namespace tessarine_studio
