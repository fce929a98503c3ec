/*
 * Keeps the side rail in step with the active tab: scene and chapter tabs get the manuscript rail,
 * other tabs and an empty workspace a placeholder with an icon and a hint. ContextToolbar::follow
 * reacts to the controller's signals and passes the tab to ManuscriptToolbar, which works out a
 * target (tab, chapter, scene and a way to reach the editor) and hands it to its one rail. The
 * target is worked out again when the project load changes or the focused scene of a chapter
 * editor moves.
 */
#include "features/workspace/context/context_toolbar.h"

#include "core/providers/project_providers.h"
#include "core/registry/writing_rail_commands.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "features/workspace/workspace_controller.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

// Ids are compared as exact strings in this lower-case form, so an id handed to the lookups below
// must be in lower case too.
QString toolbarIdText(const tessarine_client::UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// Books, drafts and chapters are each optional, and a missing level is skipped. The result points
// into the project, so it must not be kept beyond the project's life; null means no chapter has
// the id.
const tessarine_client::Chapter* chapterWithId(const tessarine_client::Project& project, const QString& chapterId) {
    if (!project.books) return nullptr;
    for (const auto& book : *project.books) {
        if (!book.drafts) continue;
        for (const auto& draft : *book.drafts) {
            if (!draft.chapters) continue;
            for (const auto& chapter : *draft.chapters)
                if (toolbarIdText(chapter.id) == chapterId) return &chapter;
        }
    }
    return nullptr;
}

const tessarine_client::Chapter* chapterOfScene(const tessarine_client::Project& project, const QString& sceneId) {
    const tessarine_client::Chapter* found = nullptr;
    forEachScene(project, [&](const tessarine_client::Chapter& chapter, const tessarine_client::Scene& scene) {
        if (toolbarIdText(scene.id) != sceneId) return false;
        found = &chapter;
        return true;
    });
    return found;
}

}  // namespace

bool isManuscriptTab(const std::optional<WorkspaceTab>& tab) {
    return tab && (tab->kind() == QLatin1String("scene") || tab->kind() == QLatin1String("chapter"));
}

// ---- the inert rail ----------------------------------------------------------------------------

RailPlaceholder::RailPlaceholder(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("contextRail"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    glyph_ = new QLabel(this);
    glyph_->setObjectName(QStringLiteral("contextRailIcon"));
    glyph_->setFixedSize(22, 22);
    column->addWidget(glyph_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    set(QStringLiteral("tab_unselected"), QString());
}

void RailPlaceholder::set(const QString& icon, const QString& hint) {
    icon_ = icon;
    QColor ink(0x96, 0x98, 0xB4);
    ink.setAlphaF(0.6f);
    glyph_->setPixmap(materialIcon(icon, 22, ink).pixmap(22, 22));
    // An empty hint falls back to a default text, so hint(), which reads the tooltip back, does
    // not return an empty string after a call to set.
    glyph_->setToolTip(hint.isEmpty() ? QStringLiteral("No content open") : hint);
}

QString RailPlaceholder::hint() const { return glyph_->toolTip(); }

void RailPlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, TessarineColors::interfaceBlue);
    shade.setColorAt(1, TessarineColors::storm);
    p.fillRect(rect(), shade);
    QColor border(255, 255, 255);
    border.setAlphaF(0.08f);
    p.fillRect(QRect(0, 0, 1, height()), border);
}

// ---- the manuscript rail -----------------------------------------------------------------------

ManuscriptToolbar::ManuscriptToolbar(ProviderContainer& container, WorkspaceController& controller,
                                     WorkspaceSection* requests, QWidget* parent)
    : QWidget(parent), container_(container), controller_(&controller) {
    setObjectName(QStringLiteral("manuscriptToolbar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // One rail for every scene and chapter tab, so its open tool and panel stay in place.
    if (const auto* make = registries(container).command(commands::writingRail))
        rail_ = (*make)(container, requests, this);
    // The rail is null when no writing rail command is registered or when the command returns
    // none. The placeholder then takes its place, and refresh still keeps the target but has
    // nobody to hand it to.
    if (rail_) {
        rail_->setObjectName(kWorkspaceRailIdentity);
        column->addWidget(rail_, 1);
    } else {
        placeholder_ = new RailPlaceholder(this);
        placeholder_->set(QStringLiteral("edit_note"), QStringLiteral("Not available yet."));
        column->addWidget(placeholder_, 1);
    }

    // Registration, not frame counting: a chapter editor built late is still found.
    connect(&controller, &WorkspaceController::editorRegistrationChanged, this, [this](const QString& tabId) {
        if (tab_ && tab_->id() == tabId) syncFocusSubscription();
    });
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        // The value is not used here: watching it makes this callback run again when the load
        // changes, and refresh reads the project itself.
        ref.watch(initialLoadProvider);
        refresh();
    });
}

// The focus callback calls refresh on this object, so it is cut off before the members go.
ManuscriptToolbar::~ManuscriptToolbar() { QObject::disconnect(focusConnection_); }

void ManuscriptToolbar::setTab(const WorkspaceTab& tab) {
    // The host calls this on every layout change, often with the same tab. The tab is then stored,
    // but the rail is left alone.
    const bool changed = !tab_ || tab_->id() != tab.id();
    tab_ = tab;
    if (!changed) return;
    syncFocusSubscription();
    // Still needed after the sync, which returns early when the editor is unchanged, for example
    // when going from one scene tab to another, where both have no watched editor.
    refresh();
}

void ManuscriptToolbar::syncFocusSubscription() {
    const TabEditorHandle* editor = nullptr;
    // Only a chapter tab follows the focus; the scene of a scene tab is fixed by the tab, so its
    // editor stays null here and any earlier subscription is dropped.
    if (controller_ && tab_ && tab_->kind() == QLatin1String("chapter")) editor = controller_->editorFor(tab_->id());
    if (editor == watched_) return;
    QObject::disconnect(focusConnection_);
    focusConnection_ = {};
    watched_ = editor;
    if (editor) focusConnection_ = controller_->editorFor(tab_->id())->watchFocusedScene(this, [this] { refresh(); });
    refresh();
}

void ManuscriptToolbar::refresh() {
    if (!tab_) return;
    WritingRailTarget next;
    next.tabId = tab_->id();
    QPointer<WorkspaceController> controller = controller_;
    // The rail gets a lookup instead of a pointer, so each call finds the editor registered at
    // that moment, and null once the controller is gone.
    next.editor = [controller, tabId = next.tabId]() -> TabEditorHandle* {
        return controller ? controller->editorFor(tabId) : nullptr;
    };
    const auto* loaded = container_.read(initialLoadProvider).valueOrNull();
    // Two checks for two cases: nothing has loaded yet, or the load finished without a project.
    const tessarine_client::Project* project = loaded && *loaded ? &**loaded : nullptr;
    if (tab_->kind() == QLatin1String("scene")) {
        // The scene tab's scene, even when its chapter cannot be found.
        next.sceneId = tab_->targetId();
        if (const auto* chapter = project ? chapterOfScene(*project, tab_->targetId()) : nullptr)
            next.chapterId = toolbarIdText(chapter->id);
    } else if (const auto* chapter = project ? chapterWithId(*project, tab_->targetId()) : nullptr) {
        next.chapterId = toolbarIdText(chapter->id);
        const TabEditorHandle* editor = controller_ ? controller_->editorFor(tab_->id()) : nullptr;
        // The focused scene wins and the chapter's first scene stands in for it: with scenes A, B
        // and C the target is B while B has the focus, and A when none has. A chapter without
        // scenes leaves the scene unset.
        if (auto focused = editor ? editor->focusedSceneId() : std::nullopt) next.sceneId = focused;
        else if (chapter->scenes && !chapter->scenes->empty())
            next.sceneId = toolbarIdText(chapter->scenes->front().id);
    }
    // An equal target is dropped so the rail is not set again for nothing. target_.editor is empty
    // until the first target is stored, so the first one gets through whatever it compares equal
    // to.
    if (next == target_ && target_.editor) return;
    target_ = std::move(next);
    if (rail_) rail_->setTarget(target_);
}

// ---- the host ----------------------------------------------------------------------------------

ContextToolbar::ContextToolbar(ProviderContainer& container, WorkspaceController& controller,
                               WorkspaceSection* requests, QWidget* parent)
    : QWidget(parent),
      controller_(&controller),
      kinds_(&registries(container)),
      railInTab_(registries(container).has(commands::besideManuscriptEditor)) {
    setObjectName(QStringLiteral("contextToolbar"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    placeholder_ = new RailPlaceholder(this);
    manuscript_ = new ManuscriptToolbar(container, controller, requests, this);
    stack_->addWidget(placeholder_);
    stack_->addWidget(manuscript_);
    connect(&controller, &WorkspaceController::activeTabChanged, this, [this] { follow(); });
    connect(&controller, &WorkspaceController::layoutChanged, this, [this] { follow(); });
    // The signals only report later changes, so the tab that is already active is picked up here.
    follow();
}

bool ContextToolbar::showsManuscript() const { return stack_->currentWidget() == manuscript_; }

bool ContextToolbar::wantedFor(const std::optional<WorkspaceTab>& tab) const {
    // With a rail, every manuscript tab wants this toolbar. Without one, it is wanted only if no
    // command for a place beside the manuscript editor was registered when the toolbar was built.
    return isManuscriptTab(tab) && (manuscript_->rail() || !railInTab_);
}

void ContextToolbar::follow() {
    const auto active = controller_ ? controller_->activeTab() : std::nullopt;
    if (isManuscriptTab(active)) {
        // The tab is set before the page is shown, so the rail does not appear with the previous
        // tab's target.
        manuscript_->setTab(*active);
        stack_->setCurrentWidget(manuscript_);
        return;
    }
    // Stays null for no tab and for a kind that is not registered. The first gets the unselected
    // icon and default hint; the second, like a kind without a context text, gets the general
    // planning message.
    const KindSpec* kind = active ? kinds_->kind(active->kind()) : nullptr;
    if (!active) placeholder_->set(QStringLiteral("tab_unselected"), QString());
    else if (kind && !kind->contextText.isEmpty()) placeholder_->set(kind->contextIcon, kind->contextText);
    else placeholder_->set(QStringLiteral("lightbulb"), QStringLiteral("Planning tools are in the main panel."));
    stack_->setCurrentWidget(placeholder_);
}

}  // namespace tessarine_studio
