/*
 * Lays out a collapse strip, a panel area and a column of icon buttons side by side, and shows one
 * panel at a time. The model decides which panel is active, whether the area is open and whether
 * the bar is collapsed. User actions change the model first and then call apply(), which copies
 * its state to the widgets. panels_, the pages of stack_ and the ids in the model have to keep the
 * same order, since an index from the model is used for both of the others.
 */
#include "features/writing_rail/editor_right_toolbar.h"

#include "features/writing_rail/rail_layout.h"
#include "features/writing_rail/rail_style.h"

#include "ui/theme/appearance.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

std::vector<QString> idsOf(const std::vector<EditorRightToolbarPanel>& panels) {
    std::vector<QString> ids;
    for (const auto& p : panels) ids.push_back(p.id);
    return ids;
}

}  // namespace

// The ids are read for the model before the panels are moved into setPanels() at the end, which
// needs stack_, buttons_ and the other widgets to exist already.
EditorRightToolbar::EditorRightToolbar(std::vector<EditorRightToolbarPanel> panels, QWidget* parent)
    : QWidget(parent), model_(idsOf(panels)) {
    setObjectName(QStringLiteral("editorRightToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    toggle_ = new QToolButton(this);
    toggle_->setObjectName(QStringLiteral("editorToolbarCollapse"));
    toggle_->setFixedWidth(railPx(20));
    // The strip keeps its width but fills the full height, so it can be clicked anywhere along the
    // edge.
    toggle_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    toggle_->setAutoRaise(true);
    connect(toggle_, &QToolButton::clicked, this, &EditorRightToolbar::toggleCollapsed);
    row->addWidget(toggle_);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("editorToolbarPanel"));
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(panel_);
    header->setFixedHeight(railPx(48));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(railPx(14), 0, railPx(6), 0);
    title_ = new QLabel(header);
    QFont f = title_->font();
    f.setBold(true);
    title_->setFont(f);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("editorToolbarClose"));
    close->setToolTip(QStringLiteral("Close panel"));
    close->setIcon(materialIcon(QStringLiteral("close"), railPx(18), kRailLightInk));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &EditorRightToolbar::closePanel);
    headerRow->addWidget(title_, 1);
    headerRow->addWidget(close);
    column->addWidget(header);
    auto* divider = new QWidget(panel_);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,25);"));
    column->addWidget(divider);
    stack_ = new QStackedWidget(panel_);
    column->addWidget(stack_, 1);
    row->addWidget(panel_);

    rail_ = new QWidget(this);
    rail_->setObjectName(QStringLiteral("editorToolbarRail"));
    rail_->setAutoFillBackground(true);
    buttons_ = new QVBoxLayout(rail_);
    buttons_->setContentsMargins(0, railPx(8), 0, railPx(12));
    buttons_->setSpacing(0);
    row->addWidget(rail_);
    // Collects the colours that depend on the appearance. The callback uses toggle_, panel_ and
    // rail_, so it is registered after all three are built.
    followAppearance(this, [this] {
        toggle_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; }")
                                   .arg(TessarineColors::interfaceBlue.name()));
        applyRailPanelLook(panel_);
        QPalette rp = rail_->palette();
        rp.setColor(QPalette::Window, TessarineColors::interfaceBlue);
        rail_->setPalette(rp);
    });
    setPanels(std::move(panels));
}

// Replaces all panels. The old pages are deleted, so a child handed over earlier must not be
// passed in again; callers provide new widgets on each call.
void EditorRightToolbar::setPanels(std::vector<EditorRightToolbarPanel> panels) {
    while (stack_->count() > 0) {
        QWidget* w = stack_->widget(0);
        // Removing a page from the stack doesn't delete it, hence the deleteLater(), which also
        // lets a page that is still handling an event finish first.
        stack_->removeWidget(w);
        w->deleteLater();
    }
    clearRailLayout(buttons_);
    panels_ = std::move(panels);
    // The model gets the new ids before apply() runs, because its active index is used on the new
    // list.
    model_.setIds(idsOf(panels_));
    for (const auto& p : panels_) {
        // A panel without a child still gets an empty page; skipping it would shift the later
        // pages against panels_ and show the wrong one.
        stack_->addWidget(p.child ? p.child : new QWidget);
        auto* b = new QToolButton(rail_);
        b->setObjectName(QStringLiteral("editor-toolbar-") + p.id);
        b->setToolTip(p.label);
        b->setIcon(p.icon);
        b->setIconSize(QSize(railPx(22), railPx(22)));
        b->setFixedHeight(railPx(48));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setAutoRaise(true);
        // The click handler keeps its own copy of the id, as p refers to an entry of panels_ that
        // a later call replaces.
        const QString id = p.id;
        connect(b, &QToolButton::clicked, this, [this, id] { tap(id); });
        buttons_->addWidget(b);
    }
    buttons_->addStretch(1);
    apply();
}

// Finds the button by the object name given in setPanels(), so the two prefixes have to match.
// Gives null for an unknown id.
QToolButton* EditorRightToolbar::button(const QString& id) const {
    return findChild<QToolButton*>(QStringLiteral("editor-toolbar-") + id);
}

QWidget* EditorRightToolbar::shownView() const { return stack_->currentWidget(); }

QString EditorRightToolbar::title() const { return title_->text(); }

void EditorRightToolbar::tap(const QString& id) {
    model_.tap(id);
    apply();
}

void EditorRightToolbar::closePanel() {
    model_.closePanel();
    apply();
}

void EditorRightToolbar::toggleCollapsed() {
    model_.toggleCollapsed();
    apply();
}

// Brings pages, title, widths, arrow and button styles in line with the model. It sets everything
// anew, so it may be called at any time after the widgets exist.
void EditorRightToolbar::apply() {
    // Without panels there is no entry for the active index to refer to, so the widgets are left
    // as they are.
    if (panels_.empty()) return;
    const int active = model_.activeIndex();
    stack_->setCurrentIndex(active);
    title_->setText(panels_[active].label);
    // Closing sets the width to 0 instead of hiding the widget, and the button column does the
    // same when collapsed. The strip with the arrow keeps its width, so the bar can be opened
    // again.
    panel_->setFixedWidth(model_.panelVisible() ? railPx(kRailPanelWidth) : 0);
    rail_->setFixedWidth(model_.collapsed() ? 0 : railPx(50));
    toggle_->setIcon(materialIcon(model_.collapsed() ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
                                  railPx(16), kRailLightInk));
    const QColor primary = railPrimary();
    for (const auto& p : panels_) {
        QToolButton* b = button(p.id);
        if (!b) continue;
        const bool lit = model_.highlighted(p.id);
        // Exposes the state as a property beside the style, so it can be read without parsing the
        // style sheet.
        b->setProperty("highlighted", lit);
        b->setStyleSheet(lit ? QStringLiteral("QToolButton { background: %1; border-right: 2px solid white; }")
                                   .arg(withOpacity(primary, 0.8).name(QColor::HexArgb))
                             : QStringLiteral("QToolButton { background: transparent; }"));
    }
}

}  // namespace tessarine_studio
