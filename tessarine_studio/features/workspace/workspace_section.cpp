#include "features/workspace/workspace_section.h"

#include "core/providers/live_reload_provider.h"
#include "core/providers/navigation_provider.h"
#include "core/registry/registries.h"
#include "core/registry/writing_rail_commands.h"
#include "core/state/widget_binding.h"
#include "features/workspace/context/context_toolbar.h"
#include "features/workspace/docking/dock_area.h"
#include "features/workspace/tab_content_factory.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/workspace/workspace_tree_sheet.h"
#include "ui/theme/appearance.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

using namespace std::chrono_literals;

constexpr int kNarrowWidth = 600;
// The narrowest page worth writing on: with the writing tools open beside it, the tree folds
// into its bar (the author can still open it as a sheet) rather than squeeze the page below this.
constexpr int kMinPageWidth = 560;
// The writing tools' column, when a manuscript tab carries it beside its editor.
constexpr const char* kRailName = "writingRail";

QColor barIconInk() {
    QColor c(0x96, 0x98, 0xB4);
    c.setAlphaF(0.6f);
    return c;
}

}  // namespace

WorkspaceSection::WorkspaceSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), controller_(container.read(workspaceControllerProvider)) {
    setObjectName(QStringLiteral("workspaceSection"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    collapsedBar_ = new QWidget(this);
    collapsedBar_->setObjectName(QStringLiteral("collapsedTreeBar"));
    collapsedBar_->setFixedWidth(28);
    auto* barColumn = new QVBoxLayout(collapsedBar_);
    barColumn->setContentsMargins(0, 6, 0, 0);
    auto* expand = new QToolButton(collapsedBar_);
    expand->setObjectName(QStringLiteral("expandTree"));
    expand->setAutoRaise(true);
    expand->setIconSize(QSize(18, 18));
    barColumn->addWidget(expand, 0, Qt::AlignHCenter);
    barColumn->addStretch(1);
    connect(expand, &QToolButton::clicked, this, [this] {
        if (isNarrow() || isCrowded()) openTreeSheet();
        else container_.read(treeCollapsedProvider.notifier()).toggle();
    });
    row->addWidget(collapsedBar_);

    split_ = new QSplitter(Qt::Horizontal, this);
    split_->setObjectName(QStringLiteral("workspaceSplit"));
    split_->setChildrenCollapsible(false);
    split_->setHandleWidth(3);
    tree_ = buildProjectTree(split_);
    dock_ = new DockArea(*controller_, split_);
    split_->addWidget(tree_);
    split_->addWidget(dock_);
    split_->setStretchFactor(1, 1);
    split_->setSizes({320, 1000});
    row->addWidget(split_, 1);
    placeContextToolbar(row);
    followAppearance(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, TessarineColors::interfaceBlue);
        setPalette(p);
        collapsedBar_->setStyleSheet(QStringLiteral("QWidget#collapsedTreeBar { background: %1;"
                                                    " border-right: 1px solid rgba(255, 255, 255, 20); }")
                                         .arg(TessarineColors::interfaceBlue.name()));
        split_->setStyleSheet(
            QStringLiteral("QSplitter::handle { background: %1; }").arg(TessarineColors::surface2.name()));
    });

    binding_ = new WidgetBinding(this, container_, [this, expand](ConsumerRef& ref) {
        const bool collapsed = ref.watch(treeCollapsedProvider);
        const bool distractionFree = ref.watch(distractionFreeModeProvider);
        const bool narrow = isNarrow();
        const bool crowded = isCrowded();
        // The sheet is needed while the tree has no room beside the page.
        if (!narrow && !crowded && treeSheet_) treeSheet_->dismiss();
        // While the sheet holds the tree, it shows it; a dismissed sheet has handed it back.
        if (!treeSheet_ || !treeSheet_->isVisible())
            tree_->setVisible(!distractionFree && !collapsed && !narrow && !crowded);
        collapsedBar_->setVisible(!distractionFree && (collapsed || narrow || crowded));
        expand->setIcon(
            materialIcon(narrow ? QStringLiteral("menu") : QStringLiteral("chevron_right"), 18, barIconInk()));
        expand->setToolTip(narrow ? QStringLiteral("Open file tree") : QStringLiteral("Expand sidebar"));
    });

    binding_->listen(liveReloadProvider, [this](const LiveReloadState*, const LiveReloadState& next) {
        if (!next.event) return;
        const LiveReloadEvent event = *next.event;
        hideShellMessage(this);
        if (event.needsConfirm) {
            ShellMessageOptions options;
            options.duration = 10s;
            options.stayUntilDismissed = true;
            options.action = ShellMessageAction{QStringLiteral("Reload"), [this, tabId = event.tabId] {
                                                    container_.read(liveReloadProvider.notifier()).reloadTab(tabId);
                                                }};
            showShellMessage(this,
                             event.label + QStringLiteral(" was updated on the server. Reload to discard your unsaved "
                                                          "changes and see the latest?"),
                             options);
        } else {
            showShellMessage(this, event.label + QStringLiteral(" updated elsewhere \u2014 reloaded."),
                             ShellMessageOptions{3s});
        }
    });
    binding_->listen(requestedRecordProvider,
                     [this](const std::optional<RequestedRecord>*, const std::optional<RequestedRecord>& next) {
                         if (!next) return;
                         const RequestedRecord record = *next;
                         container_.read(requestedRecordProvider.notifier()).clear();
                         const KindSpec* kind = registries(container_).kind(record.kind);
                         if (kind && kind->open) kind->open(container_, QString::fromStdString(record.id.toString()).toLower());
                     });

    // A shared book opened from the collaboration screens replaces the workspace until its view
    // asks for the author's own books again.
    binding_->listen(
        activeSharedCollaborationProvider,
        [this](const std::optional<tessarine_client::BookCollaborator>*,
               const std::optional<tessarine_client::BookCollaborator>& next) { showSharedBook(next); },
        true);

    qApp->installEventFilter(this);
}

void WorkspaceSection::showSharedBook(const std::optional<tessarine_client::BookCollaborator>& collaboration) {
    const std::optional<tessarine_client::UuidValue> key =
        collaboration ? std::optional(collaboration->id) : std::nullopt;
    if (key == sharedKey_ && (sharedView_ || !key)) return;
    sharedKey_ = key;
    // Another collaboration starts a fresh view; the view saved its editor before it asked to go.
    if (sharedView_) {
        sharedView_->hide();
        sharedView_->deleteLater();
        sharedView_ = nullptr;
    }
    if (!collaboration) return;
    const auto* build = registries(container_).command(commands::sharedBookView);
    if (!build) return;
    QWidget* view = (*build)(container_, *collaboration);
    if (!view) return;
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
    view->raise();
    sharedView_ = view;
}

WorkspaceSection::~WorkspaceSection() {
    qApp->removeEventFilter(this);
    // The tabs' contents, closed ones still saving included, are views of this section: they go
    // with it, before the container, and nothing of the author stays behind a sign-out.
    controller_->dropContents();
}

QWidget* WorkspaceSection::buildProjectTree(QWidget* parent) {
    auto* tree = new WorkspaceTree(container_, *controller_, parent);
    tree->setObjectName(QStringLiteral("workspaceTreePane"));
    tree->setMinimumWidth(220);
    tree->setMaximumWidth(520);
    projectTree_ = tree;
    return tree;
}

bool WorkspaceSection::isNarrow() const { return width() > 0 && width() < kNarrowWidth; }

bool WorkspaceSection::isCrowded() const {
    if (width() <= 0 || !isManuscriptTab(controller_->activeTab())) return false;
    // The tree's own width when shown in its place, else the width it would come back at.
    if (tree_->isVisible() && tree_->parentWidget() == split_) treeWidth_ = tree_->width();
    int tools = contextToolbar_ && !contextToolbar_->isHidden() ? contextToolbar_->width() : 0;
    // The writing tools may stand inside the tab, beside its editor: they take from the page too.
    if (QWidget* content = controller_->contentFor(controller_->activeTabId()))
        if (auto* rail = content->findChild<QWidget*>(QString::fromLatin1(kRailName)); rail && !rail->isHidden())
            tools += rail->width();
    const int page = width() - treeWidth_ - split_->handleWidth() - tools;
    return page < kMinPageWidth;
}

void WorkspaceSection::openTreeSheet() {
    if (treeSheet_ || !tree_) return;
    treeSheet_ = new TreeBottomSheet(window(), tree_, [self = QPointer<WorkspaceSection>(this)](QWidget* tree) {
        if (!self || !tree) return;
        // Back in its place beside the docking area; the section decides whether it shows.
        self->split_->insertWidget(0, tree);
        self->split_->setStretchFactor(1, 1);
        if (self->isNarrow()) tree->hide();
        if (self->binding_) self->binding_->markNeedsRender();
    });
}

void WorkspaceSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (sharedView_) sharedView_->setGeometry(rect());
    // Narrow or wide decides between the tree and its bar.
    if (binding_) binding_->markNeedsRender();
}

bool WorkspaceSection::shortcutsActive() const {
    // The tabs' keys are not for the shared book shown over them.
    if (sharedView_ && sharedView_->isVisible()) return false;
    return isVisible() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

bool WorkspaceSection::handleKey(const QKeyEvent& event) {
    const auto active = controller_->activeTab();
    const bool manuscript = isManuscriptTab(active);
    const bool distractionFree = container_.read(distractionFreeModeProvider);
    const WorkspaceKey key = workspaceKeyFor(event.key(), event.modifiers(), distractionFree, manuscript);
    if (!key.handled()) return false;
    apply(key);
    return true;
}

void WorkspaceSection::apply(const WorkspaceKey& key) {
    using A = WorkspaceKeyAction;
    switch (key.action) {
        case A::none:
            break;
        case A::leaveDistractionFree:
            container_.read(distractionFreeModeProvider.notifier()).disable();
            break;
        case A::nextTab:
            controller_->cycle(1);
            break;
        case A::previousTab:
            controller_->cycle(-1);
            break;
        case A::closeTab:
            if (!controller_->activeTabId().isEmpty()) controller_->closeTab(controller_->activeTabId());
            break;
        case A::toggleTree:
            container_.read(treeCollapsedProvider.notifier()).toggle();
            break;
        case A::toggleDistractionFree:
            container_.read(distractionFreeModeProvider.notifier()).toggle();
            break;
        case A::searchRequest:
            ++searchRequests_;
            Q_EMIT requestsChanged();
            break;
        case A::trackChangesRequest:
            ++trackChangesRequests_;
            Q_EMIT requestsChanged();
            break;
        case A::commentsRequest:
            ++commentsRequests_;
            Q_EMIT requestsChanged();
            break;
        case A::jumpTo:
            controller_->jumpTo(key.index);
            break;
        case A::railToggleRequest:
            ++railToggleRequests_;
            Q_EMIT requestsChanged();
            break;
        case A::toolRequest:
            toolRequest_ = ToolRequest{++toolSequence_, key.tool};
            Q_EMIT requestsChanged();
            break;
    }
}

bool WorkspaceSection::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The writing tools grow and shrink as their panel opens and closes: the page's room changes.
    if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide) {
        if (binding_ && (watched == contextToolbar_ || watched->objectName() == QLatin1String(kRailName)))
            binding_->markNeedsRender();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    if (probingFocus_) return false;  // our own question to the focused control
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys of this window only, and only while the workspace is what the author sees.
    if (!widget || widget->window() != window() || !shortcutsActive()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (focusedControlClaims(widget, *key)) return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key before any shortcut does, so it arrives here as a key press.
        const auto active = controller_->activeTab();
        const bool manuscript = isManuscriptTab(active);
        if (workspaceKeyFor(key->key(), key->modifiers(), container_.read(distractionFreeModeProvider), manuscript)
                .handled()) {
            event->accept();
            return true;
        }
        return false;
    }
    if (handleKey(*key)) {
        event->accept();
        return true;
    }
    return false;
}

// Mod + digit jumps between tabs, but an editor that has the focus and takes the key as its own
// (Ctrl+1 to Ctrl+6 are its heading levels) keeps it: asked as the shortcut machinery asks, with a
// shortcut override that the control accepts.
bool WorkspaceSection::focusedControlClaims(QWidget* focused, const QKeyEvent& key) {
    if (!focused || focused != QApplication::focusWidget()) return false;
    const bool mod = key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!mod || key.modifiers() & Qt::AltModifier || key.key() < Qt::Key_0 || key.key() > Qt::Key_9) return false;
    QKeyEvent probe(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text());
    probe.ignore();
    probingFocus_ = true;
    QCoreApplication::sendEvent(focused, &probe);
    probingFocus_ = false;
    return probe.isAccepted();
}

// The context toolbar at the right edge, shown while a scene or chapter tab is active.
void WorkspaceSection::placeContextToolbar(QHBoxLayout* row) {
    contextToolbar_ = new ContextToolbar(container_, *controller_, this, this);
    row->addWidget(contextToolbar_);
    auto follow = [this] {
        contextToolbar_->setVisible(contextToolbar_->wantedFor(controller_->activeTab()));
        // Only a manuscript tab's page can be crowded: the tree comes back beside any other.
        if (binding_) binding_->markNeedsRender();
    };
    connect(controller_.get(), &WorkspaceController::activeTabChanged, contextToolbar_, follow);
    connect(controller_.get(), &WorkspaceController::layoutChanged, contextToolbar_, follow);
    follow();
}
}  // namespace tessarine_studio
