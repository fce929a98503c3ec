/*
 * Puts an editor and the writing rail in one row and keeps the rail in step with two sources.
 * Focus changes and new scene counts both lead to followScene, which works out scene and chapter
 * afresh and hands them to the rail. Workspace requests arrive through one signal and are told
 * apart by comparing counters with the last values seen. Those values are first taken when the
 * widget is shown, because the enclosing section is found by walking up the parents.
 */
#include "features/writing_rail/rail_host.h"

#include "features/writing_rail/writing_rail.h"

#include "features/manuscript/document_editor.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"

#include "core/providers/project_providers.h"
#include "core/state/provider_container.h"
#include "ui/utils/responsive.h"

#include <QHBoxLayout>
#include <QShowEvent>

namespace tessarine_studio {

namespace {

// The chapter of the scene (or the chapter itself) in the loaded project, with the counts of
// its scenes saved since the project was loaded.
std::optional<RailChapter> chapterFigures(ProviderContainer& container,
                                          const tessarine_client::UuidValue& chapterOrScene) {
    // Two checks: the first covers a load without a value yet, the second a load whose value holds
    // no project.
    const auto* project = container.read(initialLoadProvider).valueOrNull();
    if (!project || !*project) return std::nullopt;
    const tessarine_client::Chapter* found = nullptr;
    forEachScene(**project, [&](const tessarine_client::Chapter& chapter, const tessarine_client::Scene& scene) {
        if (chapter.id == chapterOrScene || scene.id == chapterOrScene) {
            // The id may name either a chapter or one of its scenes; both lead to the enclosing
            // chapter.
            found = &chapter;
            return true;
        }
        return false;
    });
    if (!found) return std::nullopt;
    return liveChapterFigures(*found, container.read(sceneWordCountOverridesProvider),
                              container.read(sceneCharacterCountOverridesProvider));
}

}  // namespace

RailChapter liveChapterFigures(const tessarine_client::Chapter& chapter, const SceneWordCounts& words,
                               const SceneWordCounts& characters) {
    // A chapter without a character count starts from 0, and one without a scene list keeps its
    // stored totals.
    RailChapter figures{chapter.wordCount, chapter.characterCount.value_or(0)};
    if (!chapter.scenes) return figures;
    // The stored chapter counts its scenes as they were loaded; a scene saved since counts anew.
    for (const tessarine_client::Scene& scene : *chapter.scenes) {
        // Adds the difference, not the new count: a chapter of 1000 words whose scene went from
        // 300 to 350 becomes 1050.
        if (const auto w = words.find(scene.id); w != words.end()) figures.wordCount += w->second - scene.wordCount;
        if (const auto c = characters.find(scene.id); c != characters.end())
            figures.characterCount += c->second - scene.characterCount.value_or(0);
    }
    // A stored total smaller than its scenes' counts could drop below zero: 100 with a scene going
    // from 300 to 50 would give -150, shown as 0.
    figures.wordCount = std::max<qint64>(figures.wordCount, 0);
    figures.characterCount = std::max<qint64>(figures.characterCount, 0);
    return figures;
}

ManuscriptTabWithRail::ManuscriptTabWithRail(ProviderContainer& container, TabContentRequest request, QWidget* editor,
                                             QWidget* parent)
    : QWidget(parent), container_(container), request_(std::move(request)) {
    // The widget may be the document editor itself or a wrapper around it. When neither holds,
    // editor_ stays null and the rail gets no scene, though it can still get a chapter.
    editor_ = qobject_cast<DocumentEditor*>(editor);
    if (!editor_ && editor) editor_ = editor->findChild<DocumentEditor*>();
    setObjectName(QStringLiteral("manuscriptTabWithRail"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(editor, 1);
    RailConfig config;
    config.defaultTool = WritingTool::goals;
    config.initialPanelOpen = false;
    // The screen size is judged from the parent's window, so without a parent, as in
    // placeRailBesideEditor, the rail is configured to start expanded.
    config.initialCollapsed = parent ? isMobileScreen(*parent->window()) : false;
    rail_ = new WritingRightToolbar(container_, config, DocumentEditorRef(editor_), {}, this);
    row->addWidget(rail_);
    if (editor_)
        connect(&editor_->state(), &DocumentEditorState::focusedSceneChanged, this,
                &ManuscriptTabWithRail::followScene);
    // Each save gives its scene new counts: the chapter figures follow without a reload.
    const auto recount = [this](const SceneWordCounts*, const SceneWordCounts&) { followScene(); };
    wordsWatch_ = container_.listen(sceneWordCountOverridesProvider, recount);
    charactersWatch_ = container_.listen(sceneCharacterCountOverridesProvider, recount);
    // Gives the rail its scene and chapter at once, without waiting for the focus to move or a
    // save to come.
    followScene();
}

// Null when no document editor was found or after it has been destroyed.
DocumentEditor* ManuscriptTabWithRail::editor() const { return editor_.data(); }

// The scene is chosen in a fixed order: the one the editor is configured for, then the focused
// one, then the first rendered. The chapter comes from the tab's target id instead, so it does not
// depend on the focus.
void ManuscriptTabWithRail::followScene() {
    std::optional<tessarine_client::UuidValue> scene;
    if (editor_) {
        DocumentEditorState& state = editor_->state();
        if (state.config().sceneId) scene = state.config().sceneId;
        else if (auto focused = state.focusedSceneId()) scene = focused;
        else if (const auto scenes = state.renderedScenes(); !scenes.empty()) scene = scenes.front().id;
    }
    std::optional<RailChapter> chapter;
    // Whatever is thrown while parsing the id or reading the counts leaves the chapter empty, and
    // the rail still receives its scene.
    try {
        chapter = chapterFigures(container_, tessarine_client::UuidValue::parse(request_.targetId.toStdString()));
    } catch (...) {
    }
    rail_->setScene(scene, chapter);
}

void ManuscriptTabWithRail::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The parents may not be in place during construction, so the section is looked up on show. A
    // show that finds none leaves the next one to try again.
    if (!section_) connectSection();
}

void ManuscriptTabWithRail::connectSection() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* section = qobject_cast<WorkspaceSection*>(w)) {
            section_ = section;
            break;
        }
    if (!section_) return;
    // Requests made before this tab was shown are not ours.
    search_ = section_->searchRequests();
    trackChanges_ = section_->trackChangesRequests();
    comments_ = section_->commentsRequests();
    toggles_ = section_->railToggleRequests();
    toolNonce_ = section_->toolRequest() ? section_->toolRequest()->nonce : 0;
    connect(section_, &WorkspaceSection::requestsChanged, this, &ManuscriptTabWithRail::onRequests);
}

void ManuscriptTabWithRail::onRequests() {
    if (!section_) return;
    const bool mine = section_->controller().activeTabId() == request_.tabId;
    // The new value is stored even while another tab is active, so a request is not replayed
    // later. If the count goes from 3 to 4 in the background nothing opens; going from 4 to 5
    // while this tab is active opens the tool.
    const auto take = [mine](int& seen, int now) {
        const bool fresh = now != seen;
        seen = now;
        return fresh && mine;
    };
    if (take(search_, section_->searchRequests())) rail_->requestTool(WritingTool::search);
    if (take(trackChanges_, section_->trackChangesRequests())) rail_->requestTool(WritingTool::trackChanges);
    if (take(comments_, section_->commentsRequests())) rail_->requestTool(WritingTool::comments);
    if (take(toggles_, section_->railToggleRequests())) rail_->toggleCollapsed();
    if (const auto request = section_->toolRequest(); request && request->nonce != toolNonce_) {
        // The nonce follows the same rule: it is marked as seen before the check for the active
        // tab, and a name that matches no tool is dropped.
        toolNonce_ = request->nonce;
        if (mine)
            if (const auto tool = writingToolByName(request->tool)) rail_->requestTool(*tool);
    }
}

// The result has no parent; the caller has to place or own it. The editor becomes its child
// through the row layout.
QWidget* placeRailBesideEditor(ProviderContainer& container, const TabContentRequest& request, QWidget* editor) {
    return new ManuscriptTabWithRail(container, request, editor);
}

}  // namespace tessarine_studio
