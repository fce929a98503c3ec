/*
 * Builds the rail from a toggle strip, a panel host and a button column, then keeps them in step
 * with one model. User actions and host requests change the model, save it and call apply, which
 * swaps the panel, restyles the buttons and moves both widths to their targets. Badge counts take
 * separate paths: comments come through the widget binding, while tracked changes and spelling
 * errors come from the editor state's signals. Much of the work is queued with zero timers bound
 * to the rail, so it runs on a later pass of the event loop and is dropped if the rail is
 * destroyed first.
 */
#include "features/writing_rail/writing_rail.h"

#include "features/writing_rail/rail_providers.h"
#include "features/writing_rail/rail_style.h"

#include "features/manuscript/rich_spell_checker.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/core_providers.h"
#include "core/state/widget_binding.h"
#include "ui/components/material_icon.h"
#include "ui/theme/appearance.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tessarine_studio {

namespace {

// The panel and the button column share this duration and one easing curve, so they move in step
// when both change width.
constexpr int kAnimationMs = 220;

const char* iconOf(WritingTool tool) {
    switch (tool) {
        case WritingTool::goals:
            return "insights";
        case WritingTool::questTracker:
            return "emoji_events";
        case WritingTool::tags:
            return "sell";
        case WritingTool::world:
            return "public";
        case WritingTool::timeline:
            return "history_edu";
        case WritingTool::comments:
            return "chat_bubble_outline";
        case WritingTool::trackChanges:
            return "track_changes";
        case WritingTool::search:
            return "search";
        case WritingTool::spellcheck:
            return "spellcheck";
        case WritingTool::revisions:
            return "history";
        case WritingTool::settings:
            return "settings";
        case WritingTool::aiAssist:
            return "auto_awesome";
        case WritingTool::aiChat:
            return "forum";
        case WritingTool::readAloud:
            return "volume_up";
        case WritingTool::blogExport:
            return "rss_feed";
        case WritingTool::style:
            return "bar_chart";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers that check
    // enum switches can point out a newly added tool without an icon.
    return "help";
}

}  // namespace

WritingRightToolbar::WritingRightToolbar(ProviderContainer& container, RailConfig config, DocumentEditorRef editor,
                                         RailServices services, QWidget* parent)
    : QWidget(parent), container_(container), model_(config, container.read(aiEnabledProvider)) {
    setObjectName(QStringLiteral("writingRail"));
    aiEnabled_ = container.read(aiEnabledProvider);
    questsEnabled_ = container.read(questsEnabledProvider);
    context_.container = &container;
    context_.editor = editor;
    if (!services.preferences) {
        // The lambda holds a plain pointer and reads the store each time it is called, so the
        // container must outlive the rail.
        ProviderContainer* c = &container;
        services.preferences = [c] { return c->read(preferenceStoreProvider); };
    }
    context_.services = services.withDefaults();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    toggleStrip_ = new QWidget(this);
    toggleStrip_->setObjectName(QStringLiteral("railToggleStrip"));
    toggleStrip_->setAutoFillBackground(true);
    toggleStrip_->setFixedWidth(railPx(14));
    auto* stripColumn = new QVBoxLayout(toggleStrip_);
    stripColumn->setContentsMargins(0, 0, 0, 0);
    toggle_ = new QToolButton(toggleStrip_);
    toggle_->setObjectName(QStringLiteral("railCollapseToggle"));
    toggle_->setAutoRaise(true);
    toggle_->setFixedSize(railPx(12), railPx(40));
    toggle_->setStyleSheet(
        QStringLiteral("QToolButton { background: rgba(255,255,255,30); border-radius: %1px; }").arg(railPx(4)));
    stripColumn->addStretch(1);
    stripColumn->addWidget(toggle_, 0, Qt::AlignHCenter);
    stripColumn->addStretch(1);
    connect(toggle_, &QToolButton::clicked, this, &WritingRightToolbar::toggleCollapsed);
    row->addWidget(toggleStrip_);

    panelHost_ = new QWidget(this);
    panelHost_->setObjectName(QStringLiteral("railPanelHost"));
    // The panel host and the button column both start at width 0; the apply(false) near the end of
    // the constructor gives them their real widths without animation.
    panelHost_->setFixedWidth(0);
    auto* panelColumn = new QVBoxLayout(panelHost_);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);
    auto* header = new QWidget(panelHost_);
    header->setObjectName(QStringLiteral("railPanelHeader"));
    header->setFixedHeight(railPx(58));
    // The header is a plain QWidget; this attribute has Qt paint its style-sheet box, which
    // carries the bottom border set below.
    header->setAttribute(Qt::WA_StyledBackground, true);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(railPx(16), 0, railPx(8), 0);
    panelTitle_ = new QLabel(header);
    panelTitle_->setObjectName(QStringLiteral("railPanelTitle"));
    QFont tf = panelTitle_->font();
    tf.setBold(true);
    tf.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    panelTitle_->setFont(tf);
    panelTitle_->setStyleSheet(QStringLiteral("color: %1;").arg(railPrimary().name()));
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("railPanelClose"));
    close->setToolTip(QStringLiteral("Close"));
    close->setIcon(materialIcon(QStringLiteral("chevron_right"), railPx(20), kRailLightInk));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &WritingRightToolbar::closePanel);
    headerRow->addWidget(panelTitle_, 1);
    headerRow->addWidget(close);
    panelColumn->addWidget(header);
    auto* bodyHost = new QWidget(panelHost_);
    panelBody_ = new QVBoxLayout(bodyHost);
    panelBody_->setContentsMargins(0, 0, 0, 0);
    panelColumn->addWidget(bodyHost, 1);
    row->addWidget(panelHost_);

    railColumn_ = new QWidget(this);
    railColumn_->setObjectName(QStringLiteral("railColumn"));
    railColumn_->setAutoFillBackground(true);
    // The callback uses the toggle strip, the panel host, the header and the button column, so it
    // is registered only once all four exist.
    followAppearance(this, [this, header] {
        for (QWidget* bar : {toggleStrip_, railColumn_}) {
            QPalette p = bar->palette();
            p.setColor(QPalette::Window, TessarineColors::interfaceBlue);
            bar->setPalette(p);
        }
        applyRailPanelLook(panelHost_);
        header->setStyleSheet(QStringLiteral("QWidget#railPanelHeader { border-bottom: 1px solid %1; }")
                                  .arg(TessarineColors::deepSlate.name()));
    });
    railColumn_->setFixedWidth(0);
    auto* column = new QVBoxLayout(railColumn_);
    column->setContentsMargins(0, railPx(8), 0, railPx(12));
    column->setSpacing(railPx(4));
    auto* scroll = new QScrollArea(railColumn_);
    scroll->setFrameShape(QFrame::NoFrame);
    // The strip is as wide as its buttons: a scroll bar would cover them, so a short window scrolls
    // the buttons with the wheel only.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* buttonsHost = new QWidget(scroll);
    auto* buttonsColumn = new QVBoxLayout(buttonsHost);
    buttonsColumn->setContentsMargins(0, 0, 0, 0);
    buttonsColumn->setSpacing(railPx(4));
    // Registers each button and its hidden badge in the two maps. setBadge and updateButtons work
    // from these maps, so a tool that skips this helper gets neither a badge nor any styling.
    const auto makeButton = [this](WritingTool tool, QWidget* parent) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QStringLiteral("railButton_") + writingToolName(tool));
        b->setToolTip(writingToolLabel(tool));
        b->setFixedSize(railPx(42), railPx(42));
        b->setIconSize(QSize(railPx(22), railPx(22)));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, tool] { tapTool(tool); });
        auto* badge = new QLabel(b);
        badge->setObjectName(QStringLiteral("railBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->hide();
        badges_[tool] = badge;
        buttons_[tool] = b;
        return b;
    };
    for (int i = 0; i < kWritingToolCount; ++i) {
        // The loop stays within 0 to 15, where writingToolAt has a value, so the optional can be
        // dereferenced directly.
        const WritingTool tool = *writingToolAt(i);
        // Settings is added after the scroll area instead, which keeps it at the bottom of the
        // column while the other buttons scroll.
        if (tool == WritingTool::settings) continue;
        buttonsColumn->addWidget(makeButton(tool, buttonsHost), 0, Qt::AlignHCenter);
    }
    buttonsColumn->addStretch(1);
    scroll->setWidget(buttonsHost);
    column->addWidget(scroll, 1);
    column->addWidget(makeButton(WritingTool::settings, railColumn_), 0, Qt::AlignHCenter);
    row->addWidget(railColumn_);

    // Created after the buttons because the callback ends in setBadge, which needs the comments
    // label to exist. The callback watches the comments of the scene held in context_, and that id
    // is a plain field, so setScene has to mark the binding for a new run. While the comments are
    // loading or have failed, the count stays 0 and the badge is hidden.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const bool ai = ref.watch(aiEnabledProvider);
        const bool quests = ref.watch(questsEnabledProvider);
        // Buttons are restyled only when a flag really changed; a run caused by new comments
        // touches nothing but the badge.
        if (ai != aiEnabled_ || quests != questsEnabled_) {
            aiEnabled_ = ai;
            questsEnabled_ = quests;
            updateButtons();
        }
        int comments = 0;
        if (context_.sceneId) {
            const auto value = ref.watch(sceneCommentsProvider(context_.sceneId));
            if (!value.isLoading() && !value.hasError() && value.valueOrNull())
                comments = static_cast<int>(value.valueOrNull()->size());
        }
        setBadge(WritingTool::comments, comments);
    });

    apply(false);
    // After the first frame: the badges' sources, then the stored state.
    QTimer::singleShot(0, this, [this] {
        subscribeTrackChanges();
        subscribeSpellChecker();
    });
    QTimer::singleShot(0, this, &WritingRightToolbar::readPreferences);
}

// The three handles may be empty if no editor or checker was ever followed; disconnecting an empty
// handle does nothing.
WritingRightToolbar::~WritingRightToolbar() {
    disconnect(trackConnection_);
    disconnect(spellSourceConnection_);
    disconnect(spellConnection_);
}

// Without a store the model keeps its present state, yet preferencesRead_ still becomes true: it
// tells that the attempt was made, not that stored values were found.
void WritingRightToolbar::readPreferences() {
    PreferenceStore* store = context_.services.preferences();
    if (store) model_.applyStored(readRailPreferences(*store), aiEnabled_);
    preferencesRead_ = true;
    apply();
}

// The model remembers its state even when there is no store to write to. The tool is written as
// its enum index, so reordering WritingTool would change what already stored preferences restore.
void WritingRightToolbar::save() {
    model_.remember();
    if (PreferenceStore* store = context_.services.preferences())
        writeRailPreferences(*store, model_.collapsed(), writingToolIndex(model_.activeTool()), model_.panelOpen());
}

void WritingRightToolbar::tapTool(WritingTool tool) {
    model_.tapTool(tool);
    save();
    apply();
}

void WritingRightToolbar::closePanel() {
    model_.closePanel();
    save();
    apply();
}

void WritingRightToolbar::toggleCollapsed() {
    model_.toggleCollapsed();
    save();
    apply();
}

// Availability is tested twice: here with the flags at the time of the call, and again by the
// model when the timer fires, since AI or quests may have been switched off in between. The caller
// sees no change of state until that later pass, and a refused request neither saves nor applies.
void WritingRightToolbar::requestTool(WritingTool tool) {
    if ((isAiTool(tool) && !aiEnabled_) || (tool == WritingTool::questTracker && !questsEnabled_)) return;
    QTimer::singleShot(0, this, [this, tool] {
        if (tool == WritingTool::trackChanges) subscribeTrackChanges();
        if (!model_.requestTool(tool, aiEnabled_, questsEnabled_)) return;
        save();
        apply();
    });
}

void WritingRightToolbar::requestWorldNode(const QString& worldNodeId) {
    QTimer::singleShot(0, this, [this, worldNodeId] {
        model_.showWorldNode(worldNodeId);
        context_.worldNode = worldNodeId;
        save();
        // If the world panel is already showing, showPanel keeps it and returns early, so the node
        // has to be handed over here. Otherwise apply builds the panel, which receives the node
        // through its context.
        if (panel_ && panelTool_ == WritingTool::world) panel_->setWorldNode(worldNodeId);
        apply();
    });
}

// The context is updated first because showPanel copies it into new panels. When the scene
// changes, a scene-bound panel is deleted and the apply call at the end builds its successor: an
// open comments panel is replaced, while a search panel stays and is only told the new scene. If
// just the chapter changed, even a scene-bound panel is kept and told.
void WritingRightToolbar::setScene(const std::optional<tessarine_client::UuidValue>& sceneId,
                                   const std::optional<RailChapter>& chapter) {
    const bool sceneChanged = sceneId != context_.sceneId;
    context_.sceneId = sceneId;
    context_.chapter = chapter;
    if (panel_ && panelTool_) {
        if (sceneChanged && isSceneBoundTool(*panelTool_)) dropPanel();
        else panel_->setScene(sceneId, chapter);
    }
    if (sceneChanged) {
        binding_->markNeedsRender();
        QTimer::singleShot(0, this, [this] {
            subscribeTrackChanges();
            subscribeSpellChecker();
        });
    }
    apply(false);
}

// Deletes at once rather than later, so the old panel has left the layout before showPanel adds
// the next one. Clearing panelTool_ as well keeps the rule that it names a tool only while a panel
// was made for it.
void WritingRightToolbar::dropPanel() {
    if (panel_) delete panel_.data();
    panel_ = nullptr;
    panelTool_.reset();
}

// Brings the panel in line with the model and may be called at any time: the same tool keeps its
// existing view and that view's state, another tool replaces it, and a closed panel removes it.
void WritingRightToolbar::showPanel() {
    const WritingTool tool = model_.activeTool();
    if (!model_.panelOpen()) {
        dropPanel();  // closing removes the view; collapsing keeps it
        return;
    }
    if (panel_ && panelTool_ == tool) return;
    dropPanel();
    RailPanelContext context = context_;
    context.worldNode = model_.worldNodeToFocus();
    // The parent is the body host, so Qt's ownership covers the panel if the rail goes away before
    // dropPanel runs.
    panel_ = makeRailPanel(tool, context, panelBody_->parentWidget());
    panelTool_ = tool;
    panelBody_->addWidget(panel_);
    panelTitle_->setText(writingToolLabel(tool));
}

// Takes panelVisible rather than panelOpen, so that a panel kept alive while the rail is collapsed
// can still have the width 0.
int WritingRightToolbar::panelTargetWidth() const { return model_.panelVisible() ? railPx(kRailPanelWidth) : 0; }

int WritingRightToolbar::railTargetWidth() const { return model_.collapsed() ? 0 : railPx(50); }

// The animation pointer is passed by reference because the member itself must be cleared and
// replaced. A running animation is stopped where it is and the new one starts from the current
// width: a column caught at 20 px on its way out goes from 20 back to 0. A finished animation
// stays in the member until the next call frees it.
void WritingRightToolbar::animateWidth(QWidget* target, QVariantAnimation*& animation, int width, bool animate) {
    if (animation) {
        animation->stop();
        animation->deleteLater();
        animation = nullptr;
    }
    // A hidden rail jumps straight to the width, as does a target already there, which still needs
    // the call to fix its width.
    if (!animate || !isVisible() || target->width() == width) {
        target->setFixedWidth(width);
        return;
    }
    animation = new QVariantAnimation(this);
    animation->setDuration(kAnimationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(target->width());
    animation->setEndValue(width);
    connect(animation, &QVariantAnimation::valueChanged, target,
            [target](const QVariant& v) { target->setFixedWidth(v.toInt()); });
    animation->start();
}

// The panel is swapped before the widths move, so the opening panel already has its content. The
// signal is emitted on every call, changed or not, and before any animation has ended; listeners
// that need the final size should read the target widths instead of the widgets' own.
void WritingRightToolbar::apply(bool animate) {
    showPanel();
    updateButtons();
    toggle_->setToolTip(model_.collapsed() ? QStringLiteral("Expand toolbar") : QStringLiteral("Collapse toolbar"));
    animateWidth(panelHost_, panelAnimation_, panelTargetWidth(), animate);
    animateWidth(railColumn_, railAnimation_, railTargetWidth(), animate);
    Q_EMIT stateChanged();
}

void WritingRightToolbar::updateButtons() {
    const QColor primary = railPrimary();
    for (auto& [tool, button] : buttons_) {
        button->setVisible(isWritingToolShown(tool, aiEnabled_, questsEnabled_));
        // Depends on the panel being open, not visible, so a collapsed rail that expands again
        // still has its tool highlighted.
        const bool active = tool == model_.activeTool() && model_.panelOpen();
        button->setIcon(materialIcon(QString::fromLatin1(iconOf(tool)), railPx(22),
                                     active ? QColor(Qt::white) : withOpacity(kRailLightInk, 0.7)));
        // The fill is written as HexArgb because the default colour name drops the alpha channel,
        // which would make the highlight opaque.
        button->setStyleSheet(active ? QStringLiteral("QToolButton { background: %1; border-radius: %2px; }")
                                           .arg(withOpacity(primary, 0.85).name(QColor::HexArgb))
                                           .arg(railPx(10))
                                     : QStringLiteral("QToolButton { border-radius: %1px; }"
                                                      " QToolButton:hover { background: rgba(255,255,255,20); }")
                                           .arg(railPx(10)));
        button->setProperty("active", active);
    }
}

QToolButton* WritingRightToolbar::toolButton(WritingTool tool) const {
    const auto it = buttons_.find(tool);
    return it == buttons_.end() ? nullptr : it->second;
}

QString WritingRightToolbar::badgeText(WritingTool tool) const {
    const auto it = badges_.find(tool);
    // Asks isHidden, not isVisible: a badge that was shown still counts while the rail or a parent
    // window is off screen.
    return it == badges_.end() || it->second->isHidden() ? QString() : it->second->text();
}

// Precondition: the tool's button has been made, since the label found here is used without a null
// check.
void WritingRightToolbar::setBadge(WritingTool tool, int count) {
    QLabel* badge = badges_[tool];
    const auto text = railBadgeText(count);
    if (!text) {
        badge->hide();
        badge->setText(QString());
        return;
    }
    const QColor fill = tool == WritingTool::spellcheck ? QColor(0xD3, 0x2F, 0x2F) : railPrimary();
    badge->setText(*text);
    QFont f = badge->font();
    f.setPixelSize(railPx(9));
    f.setBold(true);
    badge->setFont(f);
    badge->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; border-radius: %2px; padding: 0 %3px; }")
            .arg(fill.name())
            .arg(railPx(7))
            .arg(railPx(3)));
    // Sizing comes after text, font and style sheet, because all three affect the size hint, and
    // before the move, which needs the final width. The badge is aligned to the button's right
    // edge, so a longer text such as 99+ grows to the left.
    badge->adjustSize();
    badge->setFixedHeight(railPx(14));
    badge->setMinimumWidth(railPx(14));
    QWidget* button = badge->parentWidget();
    badge->move(button->width() - badge->width(), 0);
    badge->show();
    badge->raise();
}

// Reconnects only when the editor state is a different object, but queues a recount every time:
// the count also depends on the scene, which can change while the editor state stays the same.
void WritingRightToolbar::subscribeTrackChanges() {
    DocumentEditorState* state = context_.editor.currentState();
    if (state != trackSource_.data()) {
        disconnect(trackConnection_);
        trackSource_ = state;
        if (state)
            trackConnection_ = connect(state, &DocumentEditorState::trackChangesRevisionChanged, this,
                                       [this] { QTimer::singleShot(0, this, &WritingRightToolbar::updateTrackCount); });
    }
    QTimer::singleShot(0, this, &WritingRightToolbar::updateTrackCount);
}

void WritingRightToolbar::updateTrackCount() {
    int count = 0;
    if (DocumentEditorState* state = context_.editor.currentState(); state && context_.sceneId)
        count = context_.services.trackedChangeCount(*state, *context_.sceneId);
    // The remembered count starts at 0 and the badge starts hidden, so the two agree from the
    // outset and an unchanged count can skip the restyling.
    if (count == trackCount_) return;
    trackCount_ = count;
    setBadge(WritingTool::trackChanges, count);
}

void WritingRightToolbar::subscribeSpellChecker() {
    DocumentEditorState* state = context_.editor.currentState();
    // The early return needs a live state. The QPointer clears itself when an editor is destroyed,
    // so null equal to null does not mean that nothing happened; going on lets followSpellChecker
    // drop the old count to 0.
    if (state == spellSource_.data() && state) return;
    disconnect(spellSourceConnection_);
    spellSource_ = state;
    if (state)
        spellSourceConnection_ = connect(state, &DocumentEditorState::activeSpellCheckerChanged, this,
                                         &WritingRightToolbar::followSpellChecker);
    followSpellChecker();
}

// Second link of the chain: the editor state announces a new checker, and the checker announces
// new errors. The old checker is disconnected first, so the badge follows one checker at a time. A
// null checker passes the early return for the same reason as a null state and leads to a count of
// 0.
void WritingRightToolbar::followSpellChecker() {
    RichSpellChecker* checker = spellSource_ ? spellSource_->activeSpellChecker() : nullptr;
    if (checker == spellChecker_.data() && checker) return;
    disconnect(spellConnection_);
    spellChecker_ = checker;
    if (checker)
        spellConnection_ = connect(checker, &RichSpellChecker::changed, this,
                                   [this] { QTimer::singleShot(0, this, &WritingRightToolbar::updateSpellCount); });
    QTimer::singleShot(0, this, &WritingRightToolbar::updateSpellCount);
}

void WritingRightToolbar::updateSpellCount() {
    const int count = spellChecker_ ? static_cast<int>(spellChecker_->errors().size()) : 0;
    if (count == spellCount_) return;
    spellCount_ = count;
    setBadge(WritingTool::spellcheck, count);
}

}  // namespace tessarine_studio
