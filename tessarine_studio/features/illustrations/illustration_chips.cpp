/*
 * Builds the selector chips and the titled sections that hold them. addSelectorSection puts a
 * heading and one chipRow at the end of the caller's column; the chips keep no selection of their
 * own, so a caller that changes its selection builds the row again from new SelectorChipData.
 */
#include "features/illustrations/illustration_chips.h"
#include "ui/components/menu_text.h"

#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include "toolbar/flow_layout.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessarine_studio {

QWidget* chipRow(const std::vector<SelectorChipData>& chips) {
    auto* row = new QWidget;
    auto* flow = new rich_text_editor::FlowLayout(row, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& chip : chips) {
        auto* button = new QPushButton;
        button->setCheckable(true);
        button->setChecked(chip.selected);
        button->setAccessibleName(chip.label);
        button->setToolTip(chip.label);
        // A long label is cut with an ellipsis.
        button->setText(menuText(QFontMetrics(button->font()).elidedText(chip.label, Qt::ElideRight, 200)));
        // A chip that wants a thumbnail but has none yet gets a placeholder icon. Otherwise the
        // picture is scaled to cover 24 by 24 and cut from its top left corner: 48 by 96 becomes
        // 24 by 48, and the upper half is kept.
        if (chip.thumbnailWanted) {
            const QPixmap picture =
                chip.thumbnail.isNull()
                    ? materialIcon(QStringLiteral("image"), 20, TessarineColors::softInk).pixmap(24, 24)
                    : QPixmap::fromImage(chip.thumbnail.scaled(24, 24, Qt::KeepAspectRatioByExpanding,
                                                               Qt::SmoothTransformation)
                                             .copy(0, 0, 24, 24));
            button->setIcon(QIcon(picture));
        }
        button->setStyleSheet(QStringLiteral(
            "QPushButton{border:1px solid #3A3F55;border-radius:14px;padding:4px 12px;}"
            "QPushButton:checked{background:#2F4A63;border-color:#7FB6C4;}"));
        // Copied into the slot because the chips vector belongs to the caller and may be gone by
        // the time of a click.
        auto tap = chip.onTap;
        QObject::connect(button, &QPushButton::clicked, button, [tap] {
            if (tap) tap();
        });
        flow->addWidget(button);
    }
    return row;
}

void addSelectorSection(QVBoxLayout* column, const QString& title, const std::vector<SelectorChipData>& chips) {
    column->addSpacing(12);
    auto* heading = new QLabel(title);
    heading->setStyleSheet(QStringLiteral("font-weight:700;"));
    column->addWidget(heading);
    column->addSpacing(6);
    column->addWidget(chipRow(chips));
}

}  // namespace tessarine_studio
