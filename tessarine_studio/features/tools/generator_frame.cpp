/*
 * Lays out a generator screen as a scrolling controls panel, a thin divider and a stack of result
 * pages. The constructor builds the widgets into the screen's own layout; the screen then fills
 * the controls with sections and chips, adds its right-hand pages, and calls arrange whenever the
 * width, the narrow choice or the page changes. The frame itself is no widget: it keeps plain
 * pointers to widgets that belong to the screen's Qt tree, so they are valid only while the screen
 * lives.
 */
#include "features/tools/generator_frame.h"

#include "features/tools/tool_widgets.h"

#include "ui/theme/tessarine_theme.h"

#include "toolbar/flow_layout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio::tools {

GeneratorFrame::GeneratorFrame(QWidget* screen, const QString& title, const QString& viewLabel,
                               std::function<void()> back, std::function<void()> view) {
    auto* row = new QHBoxLayout(screen);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* scroll = new QScrollArea(screen);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panel_ = scroll;
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it. Being resizable, it follows the panel's width, so there is nothing to scroll sideways.
    controls_ = new QWidget;
    scroll->setWidget(controls_);
    column_ = new QVBoxLayout(controls_);
    column_->setContentsMargins(18, 16, 18, 20);
    column_->setSpacing(8);
    auto* header = new QHBoxLayout;
    back_ = iconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), controls_);
    back_->setObjectName(QStringLiteral("toolBack"));
    QObject::connect(back_, &QToolButton::clicked, controls_, [back] {
        if (back) back();
    });
    header->addWidget(back_);
    header->addWidget(screenTitle(title, controls_));
    header->addStretch(1);
    view_ = kindButton(viewLabel, "text", controls_);
    QObject::connect(view_, &QPushButton::clicked, controls_, [view] {
        if (view) view();
    });
    header->addWidget(view_);
    column_->addLayout(header);
    row->addWidget(panel_);

    divider_ = new QFrame(screen);
    divider_->setFixedWidth(1);
    divider_->setStyleSheet(QStringLiteral("background: %1;")
                                .arg(withOpacity(currentTheme().colorScheme.onSurface, 0.12).name(QColor::HexArgb)));
    row->addWidget(divider_);
    right_ = new QWidget(screen);
    pages_ = new QStackedLayout(right_);
    row->addWidget(right_, 1);
}

// The target layout must already sit on a widget, as the label takes its parent from there.
void GeneratorFrame::addSection(const QString& title, QVBoxLayout* into) {
    QVBoxLayout* layout = into ? into : column_;
    layout->addSpacing(6);
    layout->addWidget(sectionLabel(title, layout->parentWidget()));
}

// New chips are appended and the list is not cleared, so one list can gather several groups; the
// "group" property tells them apart. Unlike the header's callbacks, choose is called unchecked and
// must not be empty.
QWidget* GeneratorFrame::addChips(const QString& group, const QStringList& options, QList<QPushButton*>& chips,
                                  std::function<void(QString)> choose, QVBoxLayout* into) {
    QVBoxLayout* layout = into ? into : column_;
    addSection(group, layout);
    auto* holder = new QWidget(layout->parentWidget());
    auto* flow = new rich_text_editor::FlowLayout(holder, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& option : options) {
        QPushButton* chip = optionChip(option, holder);
        chip->setProperty("group", group);
        QObject::connect(chip, &QPushButton::clicked, holder, [choose, option] { choose(option); });
        flow->addWidget(chip);
        chips.append(chip);
    }
    layout->addWidget(holder);
    return holder;
}

void GeneratorFrame::addRightPage(QWidget* page) { pages_->addWidget(page); }

// Wide shows both sides; narrow shows exactly one, the panel if controlsShown is true and the
// pages if not. Equal minimum and maximum widths fix the panel when wide, and lifting both lets it
// fill a narrow window. rightPage must have been added through addRightPage.
void GeneratorFrame::arrange(bool wide, bool controlsShown, QWidget* rightPage) {
    panel_->setVisible(wide || controlsShown);
    panel_->setMaximumWidth(wide ? kControlsPanelWidth : QWIDGETSIZE_MAX);
    panel_->setMinimumWidth(wide ? kControlsPanelWidth : 0);
    divider_->setVisible(wide);
    right_->setVisible(wide || !controlsShown);
    pages_->setCurrentWidget(rightPage);
}

}  // namespace tessarine_studio::tools
