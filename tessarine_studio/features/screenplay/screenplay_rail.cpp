/*
 * Builds the tool rail beside a screenplay, the document panel with its command entries, and the
 * goals panel with its statistics. The rail's clicks change only a little state (which panel is
 * active, whether it is open, whether the whole rail is collapsed), and one apply step then brings
 * the stack, title, buttons and widths into line with it. Widths are Qt properties, so the same
 * setters serve both the animations and direct jumps. The document panel runs callbacks it stores
 * itself, so they can be replaced after its buttons exist. The goals panel passes the script on to
 * the statistics and creates its progress card only when the first snapshot arrives.
 */
#include "features/screenplay/screenplay_rail.h"

#include "features/screenplay/screenplay_studio_model.h"

#include "core/preferences/ui_scale.h"
#include "ui/components/inner_shadow.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include "screenplay/script_validation.h"

#include <QEasingCurve>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace tessarine_studio {

using tessarine_export::ScriptDocument;

namespace {

// Rounds to the nearest pixel, with halves going away from zero: at a scale of 1.25 a logical 14
// becomes 17.5 and then 18, and 42 becomes 52.5 and then 53. A plain cast would cut these down to
// 17 and 52.
int railScaled(int logical) { return static_cast<int>(std::lround(logical * globalUiScaleFactor())); }

QString railIconName(ScreenplayToolbarPanel panel) {
    switch (panel) {
        case ScreenplayToolbarPanel::inspector:
            return QStringLiteral("tune");
        case ScreenplayToolbarPanel::goals:
            return QStringLiteral("emoji_events");
        case ScreenplayToolbarPanel::outline:
            return QStringLiteral("checklist");
        case ScreenplayToolbarPanel::beats:
            return QStringLiteral("dashboard");
        case ScreenplayToolbarPanel::series:
            return QStringLiteral("grid_view");
        case ScreenplayToolbarPanel::bible:
            return QStringLiteral("category");
        case ScreenplayToolbarPanel::review:
            return QStringLiteral("edit_note");
        case ScreenplayToolbarPanel::document:
            return QStringLiteral("save");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler with
    // switch warnings on can point out a panel that was added without an icon.
    return {};
}

// Keeps the alpha channel as #AARRGGBB, which Qt style sheets accept. The default form of name()
// drops alpha, and the translucent tint of the selected button would turn opaque.
QString railHex(const QColor& c) { return c.name(QColor::HexArgb); }

}  // namespace

// These strings end up in the rail buttons' object names, such as "screenplay-toolbar-inspector",
// so they have to stay distinct, and renaming one breaks any lookup by object name.
QString screenplayToolbarPanelName(ScreenplayToolbarPanel panel) {
    switch (panel) {
        case ScreenplayToolbarPanel::inspector:
            return QStringLiteral("inspector");
        case ScreenplayToolbarPanel::goals:
            return QStringLiteral("goals");
        case ScreenplayToolbarPanel::outline:
            return QStringLiteral("outline");
        case ScreenplayToolbarPanel::beats:
            return QStringLiteral("beats");
        case ScreenplayToolbarPanel::series:
            return QStringLiteral("series");
        case ScreenplayToolbarPanel::bible:
            return QStringLiteral("bible");
        case ScreenplayToolbarPanel::review:
            return QStringLiteral("review");
        case ScreenplayToolbarPanel::document:
            return QStringLiteral("document");
    }
    return {};
}

// One text serves as the button's tooltip, its accessible name and the title above the open panel,
// so a change here shows in all three.
QString screenplayToolbarPanelLabel(ScreenplayToolbarPanel panel) {
    switch (panel) {
        case ScreenplayToolbarPanel::inspector:
            return QStringLiteral("Inspector");
        case ScreenplayToolbarPanel::goals:
            return QStringLiteral("Goals & insights");
        case ScreenplayToolbarPanel::outline:
            return QStringLiteral("Outline");
        case ScreenplayToolbarPanel::beats:
            return QStringLiteral("Beat board");
        case ScreenplayToolbarPanel::series:
            return QStringLiteral("Season board");
        case ScreenplayToolbarPanel::bible:
            return QStringLiteral("Series bible");
        case ScreenplayToolbarPanel::review:
            return QStringLiteral("Review & history");
        case ScreenplayToolbarPanel::document:
            return QStringLiteral("Document");
    }
    return {};
}

// ---- the rail ---------------------------------------------------------------------------------------------

ScreenplayRightToolbar::ScreenplayRightToolbar(std::vector<std::pair<ScreenplayToolbarPanel, QWidget*>> panels,
                                               ScreenplayToolbarPanel initialPanel, QWidget* parent)
    : QWidget(parent), panels_(std::move(panels)), active_(initialPanel) {
    setObjectName(QStringLiteral("screenplayRightToolbar"));
    bool hasInitial = false;
    for (const auto& p : panels_) hasInitial = hasInitial || p.first == initialPanel;
    // Falls back to the first panel when the requested one is not in the list, so that a page, a
    // title and a selected button agree from the start. With an empty list the requested value
    // simply stays, and apply() then finds no page to switch to.
    if (!hasInitial && !panels_.empty()) active_ = panels_.front().first;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The collapse strip.
    toggle_ = new QToolButton;
    toggle_->setObjectName(QStringLiteral("screenplay-toolbar-toggle"));
    toggle_->setFixedWidth(railScaled(kStripWidth));
    toggle_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    toggle_->setAutoRaise(true);
    toggle_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; }")
                               .arg(railHex(TessarineColors::interfaceSecondary)));
    connect(toggle_, &QToolButton::clicked, this, [this] { toggleCollapsed(); });
    row->addWidget(toggle_);

    // The panel area: title row, line, content.
    panelArea_ = new QWidget;
    panelArea_->setObjectName(QStringLiteral("screenplayPanelArea"));
    panelArea_->setAutoFillBackground(true);
    // The selector names this widget, so the background does not spread to the panels inside it.
    // The second rule does reach down on purpose and colours the labels in the area.
    panelArea_->setStyleSheet(
        QStringLiteral("#screenplayPanelArea { background: %1; } #screenplayPanelArea QLabel { color: %2; }")
            .arg(railHex(TessarineColors::interfaceBlue), railHex(TessarineColors::mist)));
    auto* panelColumn = new QVBoxLayout(panelArea_);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);
    auto* titleRow = new QWidget;
    titleRow->setFixedHeight(58);
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(16, 0, 8, 0);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("screenplayPanelTitle"));
    QFont titleFont = title_->font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(railHex(TessarineColors::info)));
    titleLayout->addWidget(title_, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("screenplayPanelClose"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setIcon(materialIcon(QStringLiteral("chevron_right"), 20, TessarineColors::mist));
    connect(close, &QToolButton::clicked, this, [this] { closePanel(); });
    titleLayout->addWidget(close);
    panelColumn->addWidget(titleRow);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(railHex(TessarineColors::storm)));
    panelColumn->addWidget(line);
    stack_ = new QStackedWidget;
    // A null view still gets an empty page. apply() uses the position in panels_ as the stack
    // index, so skipping one would shift each later panel by one page.
    for (const auto& p : panels_) stack_->addWidget(p.second ? p.second : new QWidget);
    panelColumn->addWidget(stack_, 1);
    row->addWidget(panelArea_);

    // The rail.
    rail_ = new QWidget;
    rail_->setObjectName(QStringLiteral("screenplayRail"));
    rail_->setAutoFillBackground(true);
    rail_->setStyleSheet(
        QStringLiteral("#screenplayRail { background: %1; }").arg(railHex(TessarineColors::interfaceBlue)));
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* buttons = new QWidget;
    auto* buttonColumn = new QVBoxLayout(buttons);
    buttonColumn->setContentsMargins(railScaled(4), 8, railScaled(4), 8);
    buttonColumn->setSpacing(6);
    for (const auto& p : panels_) {
        // A copy of the enum value for the click handler, which outlives this loop.
        const ScreenplayToolbarPanel panel = p.first;
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("screenplay-toolbar-") + screenplayToolbarPanelName(panel));
        button->setToolTip(screenplayToolbarPanelLabel(panel));
        button->setAccessibleName(screenplayToolbarPanelLabel(panel));
        button->setFixedSize(railScaled(kButtonSize), railScaled(kButtonSize));
        button->setIconSize(QSize(railScaled(21), railScaled(21)));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, panel] { select(panel); });
        // The selected button looks pressed in.
        auto* shadow = new InnerShadow(button, CornerRadii::all(10), QColor(0, 0, 0, 90), 6, QPointF(0, 1));
        // The shadow is built around the button and takes its place in the column, so it needs the
        // same fixed size as the button.
        shadow->setFixedSize(railScaled(kButtonSize), railScaled(kButtonSize));
        buttonColumn->addWidget(shadow, 0, Qt::AlignHCenter);
        // Both maps are filled together under the same key, and updateButtons() relies on that
        // when it looks up the shadow for a button.
        buttons_[panel] = button;
        shadows_[panel] = shadow;
    }
    buttonColumn->addStretch(1);
    scroll->setWidget(buttons);
    auto* railLayout = new QVBoxLayout(rail_);
    railLayout->setContentsMargins(0, 0, 0, 0);
    railLayout->addWidget(scroll);
    row->addWidget(rail_);

    // The string must match the Q_PROPERTY name in the class. The animation finds setPanelWidth()
    // through it at run time, so a misspelt name still compiles but moves nothing.
    panelAnimation_ = new QPropertyAnimation(this, "panelWidth", this);
    panelAnimation_->setDuration(kAnimationMs);
    panelAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    railAnimation_ = new QPropertyAnimation(this, "railWidth", this);
    railAnimation_->setDuration(kAnimationMs);
    railAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    // Comes last because it touches the stack, title, toggle and buttons made above. It sets the
    // first widths without animation, and onPanelShown is still empty here, so no callback runs
    // during construction.
    apply(false);
}

int ScreenplayRightToolbar::targetPanelWidth() const { return panelOpen_ && !collapsed_ ? railScaled(kPanelWidth) : 0; }
int ScreenplayRightToolbar::targetRailWidth() const { return collapsed_ ? 0 : railScaled(kRailWidth); }
// setFixedWidth() sets the minimum and maximum together, so the maximum is the width last asked
// for. width() could still hold an older value until the layout has run, which would give an
// animation a wrong start.
int ScreenplayRightToolbar::panelWidth() const { return panelArea_->maximumWidth(); }
void ScreenplayRightToolbar::setPanelWidth(int width) {
    panelArea_->setFixedWidth(width);
    // Hidden at zero, so the area leaves the layout completely; any positive width shows it again,
    // including the first step of an opening animation.
    panelArea_->setVisible(width > 0);
}
int ScreenplayRightToolbar::railWidth() const { return rail_->maximumWidth(); }
void ScreenplayRightToolbar::setRailWidth(int width) {
    rail_->setFixedWidth(width);
    // Same rule as for the panel area: a collapsed rail is hidden, not just narrow.
    rail_->setVisible(width > 0);
}

// Selecting also opens the panel and expands the rail, whatever their state was. Choosing the
// panel that is already active therefore does not close it; it reopens it if it was closed,
// without the fade.
void ScreenplayRightToolbar::select(ScreenplayToolbarPanel panel) {
    const bool changed = panel != active_;
    active_ = panel;
    panelOpen_ = true;
    collapsed_ = false;
    if (changed) {
        // The new content fades in.
        if (QWidget* view = panelView(panel)) {
            // The view takes ownership of the effect, and setting a new one deletes the effect
            // that was there before.
            auto* effect = new QGraphicsOpacityEffect(view);
            view->setGraphicsEffect(effect);
            auto* fade = new QPropertyAnimation(effect, "opacity", view);
            fade->setDuration(kFadeMs);
            fade->setStartValue(0.0);
            fade->setEndValue(1.0);
            QPointer<QWidget> v(view);
            // Removing the effect at the end deletes it and lets the view paint directly again,
            // without the detour through an offscreen image that a graphics effect needs.
            connect(fade, &QPropertyAnimation::finished, view, [v] {
                if (v) v->setGraphicsEffect(nullptr);
            });
            // Starts before apply() switches the stack, so the new page first appears at opacity 0
            // and not at full strength for a moment. The animation deletes itself when it stops.
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    apply(true);
}

// Leaves active_ as it is, so the stack keeps its page and the rail stays visible, but no button
// counts as selected any more.
void ScreenplayRightToolbar::closePanel() {
    panelOpen_ = false;
    apply(true);
}

void ScreenplayRightToolbar::toggleCollapsed() {
    // Only this flag changes. Whether the panel was open is remembered, so two toggles in a row
    // restore the earlier layout.
    collapsed_ = !collapsed_;
    apply(true);
}

// Null for a panel that was not passed to the constructor, so callers have to check.
QToolButton* ScreenplayRightToolbar::railButton(ScreenplayToolbarPanel panel) const {
    const auto it = buttons_.find(panel);
    return it == buttons_.end() ? nullptr : it->second;
}

bool ScreenplayRightToolbar::isButtonSelected(ScreenplayToolbarPanel panel) const {
    // A closed panel leaves its button unselected although active_ still names it. The collapsed
    // state plays no part, because the rail is hidden then.
    return panel == active_ && panelOpen_;
}

// Null has two meanings here: the panel is not in the list, or it was registered without a view.
// In the second case the stack still shows a blank page for it.
QWidget* ScreenplayRightToolbar::panelView(ScreenplayToolbarPanel panel) const {
    for (const auto& p : panels_)
        if (p.first == panel) return p.second;
    return nullptr;
}

// The one place where state reaches the widgets. The methods that change state set their flags
// first and then call this, so a new flag needs to be handled here as well.
void ScreenplayRightToolbar::apply(bool animate) {
    for (std::size_t i = 0; i < panels_.size(); ++i)
        if (panels_[i].first == active_) stack_->setCurrentIndex(static_cast<int>(i));
    title_->setText(screenplayToolbarPanelLabel(active_));
    toggle_->setToolTip(collapsed_ ? QStringLiteral("Expand toolbar") : QStringLiteral("Collapse toolbar"));
    toggle_->setIcon(materialIcon(collapsed_ ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left"),
                                  railScaled(13), TessarineColors::mist));
    updateButtons();
    // isVisible() is also false while a parent is hidden, for example in a tab that is not
    // showing. The widths then go straight to their targets, as nobody would see the movement.
    if (animate && isVisible()) {
        panelAnimation_->stop();
        // Starts from the current width and not from a fixed end. If the panel is reopened while
        // closing and has shrunk to 200, it grows from 200 to its target without a jump.
        panelAnimation_->setStartValue(panelWidth());
        panelAnimation_->setEndValue(targetPanelWidth());
        panelAnimation_->start();
        railAnimation_->stop();
        railAnimation_->setStartValue(railWidth());
        railAnimation_->setEndValue(targetRailWidth());
        railAnimation_->start();
    } else {
        setPanelWidth(targetPanelWidth());
        setRailWidth(targetRailWidth());
    }
    // Runs after each apply, even when the same panel was selected again. During an animation the
    // widths are still on their way, so a listener that needs the final ones should read the
    // target widths.
    if (onPanelShown) onPanelShown();
}

// Restyles the whole set of buttons on each call, so the previously selected one is reset without
// having to be remembered.
void ScreenplayRightToolbar::updateButtons() {
    for (const auto& [panel, button] : buttons_) {
        const bool selected = isButtonSelected(panel);
        QColor iconColor = TessarineColors::mist;
        // The selected icon has full strength and the others 40 percent, on top of the difference
        // in background.
        if (!selected) iconColor.setAlphaF(0.4f);
        button->setIcon(materialIcon(railIconName(panel), railScaled(21), iconColor));
        // Stored as a dynamic property, so the state can be read from the button itself without
        // asking the toolbar.
        button->setProperty("selected", selected);
        QColor tint = TessarineColors::storm;
        tint.setAlphaF(0.3f);
        button->setStyleSheet(
            selected ? QStringLiteral("QToolButton { background: %1; border: 1px solid rgba(255,255,255,40); "
                                      "border-radius: 10px; }")
                           .arg(railHex(tint))
                     : QStringLiteral("QToolButton { background: transparent; border: none; }"));
        // Only the selected button shows the pressed-in shadow.
        if (auto* shadow = dynamic_cast<InnerShadow*>(shadows_[panel]))
            shadow->setShadow(CornerRadii::all(10), selected ? QColor(0, 0, 0, 90) : QColor(0, 0, 0, 0), 6,
                              QPointF(0, 1));
    }
}

// ---- Document panel ---------------------------------------------------------------------------------------

namespace {

// The title becomes the accessible name, which the document panel uses as the key for the entry.
// The visible text may therefore differ or change later without the entry getting lost.
QPushButton* railEntryButton(const QString& icon, const QString& title, const QString& subtitle = {}) {
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("screenplayDocumentEntry"));
    button->setAccessibleName(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; color: %1; border: none; }"
                                         "QPushButton:hover { background: rgba(255,255,255,20); }")
                              .arg(railHex(TessarineColors::mist)));
    // A subtitle goes on a second line of the same button text; without one there is no trailing
    // line break.
    button->setText(subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle);
    if (!icon.isEmpty()) {
        button->setIcon(materialIcon(icon, 20, TessarineColors::mist));
        button->setIconSize(QSize(20, 20));
    }
    return button;
}

}  // namespace

ScreenplayDocumentPanel::ScreenplayDocumentPanel(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(2);
    // Takes a pointer to the stored action and not a copy, so that a click runs whatever the
    // member holds at that moment. setEpisodeDetails() depends on this. The pointers must lead
    // into actions_, which lives as long as the panel, and not into the constructor's parameter,
    // which has been moved from.
    auto add = [&](QPushButton* button, std::function<void()>* action) {
        connect(button, &QPushButton::clicked, this, [action] {
            if (*action) (*action)();
        });
        column->addWidget(button);
        // The accessible name is read here, so it has to be final before the button is passed in.
        entries_[button->accessibleName()] = button;
        return button;
    };
    auto* save = railEntryButton(QStringLiteral("save"), screenplaySaveStatusLabel(ScreenplaySaveStatus::saved),
                                 QStringLiteral("Save screenplay now"));
    // The button's first line is the save status, which changes. The fixed name replaces it as the
    // key, before add() stores the entry.
    save->setAccessibleName(QStringLiteral("Save screenplay now"));
    add(save, &actions_.saveNow);
    add(railEntryButton(QStringLiteral("badge"), QStringLiteral("Title page")), &actions_.titlePage);
    episodeEntry_ =
        add(railEntryButton(QStringLiteral("edit_note"), QStringLiteral("Episode details")), &actions_.episodeDetails);
    // The button is created even without an action and only hidden, so a later action can show it
    // in its proper place.
    episodeEntry_->setVisible(bool(actions_.episodeDetails));
    add(railEntryButton(QStringLiteral("upload"), QStringLiteral("Export screenplay")), &actions_.exportScript);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    auto* heading = new QLabel(QStringLiteral("Import"));
    QFont f = heading->font();
    // The theme may size fonts in pixels, where pointSize() is -1: "+ 2" made the heading 1 pt.
    if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() + 2);
    else f.setPixelSize(f.pixelSize() + 3);
    f.setBold(true);
    heading->setFont(f);
    heading->setContentsMargins(12, 8, 12, 4);
    // In the entries' colour: the panel's dark background would swallow the default text colour.
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(railHex(TessarineColors::mist)));
    column->addWidget(heading);
    add(railEntryButton({}, QStringLiteral("Final Draft (FDX)")), &actions_.importFdx);
    add(railEntryButton({}, QStringLiteral("Fountain")), &actions_.importFountain);
    add(railEntryButton({}, QStringLiteral("Markdown")), &actions_.importMarkdown);
    add(railEntryButton({}, QStringLiteral("Word document")), &actions_.importDocx);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
}

// Finds the button under its fixed name and rewrites only the first line; the second line repeats
// the command. The key must match the name given in the constructor.
void ScreenplayDocumentPanel::setSaveStatusLabel(const QString& label) {
    if (auto* save = qobject_cast<QPushButton*>(entries_[QStringLiteral("Save screenplay now")]))
        save->setText(label + QStringLiteral("\nSave screenplay now"));
}

void ScreenplayDocumentPanel::setEpisodeDetails(std::function<void()> action) {
    // Assigned in place, so the existing click handler picks up the new action without being
    // connected again. An empty function hides the entry.
    actions_.episodeDetails = std::move(action);
    episodeEntry_->setVisible(bool(actions_.episodeDetails));
}

QWidget* ScreenplayDocumentPanel::entry(const QString& title) const {
    const auto it = entries_.find(title);
    if (it == entries_.end()) return nullptr;
    // isVisibleTo() asks whether the entry would show if the panel did, so the answer is right
    // even before the panel is on screen. "Episode details" without an action gives null. The
    // const_cast is needed because Qt takes a non-const pointer.
    return it->second->isVisibleTo(const_cast<ScreenplayDocumentPanel*>(this)) ? it->second : nullptr;
}

QStringList ScreenplayDocumentPanel::entryTitles() const {
    // In the panel's order.
    QStringList out;
    // Walks the child widgets, which are in the order they were added. The entries_ map would give
    // them sorted by title.
    for (auto* button : findChildren<QPushButton*>(QStringLiteral("screenplayDocumentEntry")))
        if (button->isVisibleTo(const_cast<ScreenplayDocumentPanel*>(this))) out << button->accessibleName();
    return out;
}

// ---- statistics and goals ---------------------------------------------------------------------------------

ScreenplayStatisticsBar::ScreenplayStatisticsBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("screenplayStatisticsBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    // The number of labels has to agree with the table in setDocument(), which is indexed by label
    // position.
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel;
        label->setTextFormat(Qt::RichText);
        label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(railHex(TessarineColors::mist)));
        column->addWidget(label);
        metrics_.push_back(label);
    }
    // An empty script fills the labels at once, so they have text before the first real document
    // arrives.
    setDocument(ScriptDocument());
}

void ScreenplayStatisticsBar::setDocument(const ScriptDocument& document) {
    const auto s = tessarine_export::calculateScreenplayStatistics(document);
    const std::pair<int, const char*> values[] = {{s.sceneCount, "Scenes"},
                                                  {s.characterCount, "Characters"},
                                                  {s.dialogueCount, "Dialogue"},
                                                  {s.estimatedPages, "Est. pages"},
                                                  {s.wordCount, "Words"}};
    // The bound is the number of labels, not the size of the table. A label added without a
    // matching row would read past the end of the array.
    for (std::size_t i = 0; i < metrics_.size(); ++i) {
        metrics_[i]->setText(QStringLiteral("<b style=\"font-weight:700\">%1 </b>%2")
                                 .arg(values[i].first)
                                 .arg(QLatin1String(values[i].second)));
        // The label's text holds markup, so the plain form is kept as the accessible name. For 12
        // scenes the text has a bold "12 " before "Scenes", while this holds "12 Scenes", which
        // metricTexts() returns.
        metrics_[i]->setAccessibleName(QString::number(values[i].first) + QLatin1Char(' ') +
                                       QLatin1String(values[i].second));
    }
}

QStringList ScreenplayStatisticsBar::metricTexts() const {
    QStringList out;
    for (const QLabel* m : metrics_) out << m->accessibleName();
    return out;
}

ScreenplayGoalsPanel::ScreenplayGoalsPanel(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    holder_ = new QWidget;
    holder_->setObjectName(QStringLiteral("screenplay-creative-progress"));
    auto* holderLayout = new QVBoxLayout(holder_);
    holderLayout->setContentsMargins(12, 4, 12, 4);
    // Stays hidden until there is progress to show, so its margins take no space in the panel.
    holder_->hide();
    column->addWidget(holder_);
    column->addSpacing(8);
    statistics_ = new ScreenplayStatisticsBar;
    column->addWidget(statistics_);
    column->addStretch(1);
}

// The card needs a snapshot to be built, so it is created on the first call that brings one and
// reused afterwards.
void ScreenplayGoalsPanel::setProgress(const std::optional<tessarine_client::CreativeProgressSnapshot>& progress,
                                       CreativeProgressCard::SaveTargets onEditTargets) {
    if (!progress) {
        // Hides the holder but keeps the card. After this progressCard() can still return a card
        // that is not showing, and the next snapshot updates it in place.
        holder_->hide();
        return;
    }
    if (!card_) {
        card_ = new CreativeProgressCard(*progress, std::move(onEditTargets));
        holder_->layout()->addWidget(card_);
    } else {
        card_->setSnapshot(*progress);
    }
    holder_->show();
}

void ScreenplayGoalsPanel::setDocument(const ScriptDocument& document) { statistics_->setDocument(document); }

}  // namespace tessarine_studio
