#include "features/tools/tool_platform_dropdown.h"

#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/components/material_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

// A platform's badge: its initials on a small disc of its own colour.
QIcon platformBadge(AiPlatform platform) {
    static const QColor colours[] = {
        {0xC9, 0x7B, 0x4A}, {0x4A, 0x8C, 0x7A}, {0x4A, 0x6F, 0xC9}, {0x7A, 0x5C, 0xA8}, {0x5C, 0x5C, 0x5C}};
    static const char* initials[] = {"A", "O", "G", "LM", "Ol"};
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colours[int(platform)]);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(0, 0, 32, 32);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString::fromLatin1(initials[int(platform)]));
    return QIcon(pixmap);
}

}  // namespace

ToolPlatformDropdown::ToolPlatformDropdown(ProviderContainer& container, QString toolKey, bool imagePlatformsOnly,
                                           QWidget* parent)
    : QWidget(parent), container_(container), toolKey_(std::move(toolKey)), imagePlatformsOnly_(imagePlatformsOnly) {
    setObjectName(QStringLiteral("toolPlatformDropdown"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto* bolt = new QLabel(this);
    bolt->setPixmap(materialIcon(QStringLiteral("bolt"), 16, palette().color(QPalette::WindowText)).pixmap(16, 16));
    row->addWidget(bolt);
    row->addWidget(new QLabel(QStringLiteral("AI platform"), this));
    row->addStretch(1);
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("aiPlatformCombo"));
    row->addWidget(combo_);
    column->addLayout(row);
    error_ = new QLabel(this);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #8A4A4A;"));
    error_->hide();
    column->addWidget(error_);
    connect(combo_, &QComboBox::activated, this, &ToolPlatformDropdown::choose);
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const auto statuses = ref.watch(apiKeysProvider);
        const auto prefs = ref.watch(toolPlatformPrefsProvider);
        if (!statuses.hasValue() || !prefs.hasValue()) {
            hide();
            return;
        }
        shown_ = activePlatformsFor(*statuses.valueOrNull(), imagePlatformsOnly_);
        if (shown_.empty()) {
            hide();
            return;
        }
        const auto selected =
            effectivePlatformForTool(*statuses.valueOrNull(), *prefs.valueOrNull(), toolKey_, imagePlatformsOnly_);
        rendering_ = true;
        combo_->clear();
        for (const auto p : shown_) combo_->addItem(platformBadge(p), aiPlatformName(p));
        for (std::size_t i = 0; i < shown_.size(); ++i)
            if (selected && shown_[i] == *selected) combo_->setCurrentIndex(int(i));
        rendering_ = false;
        show();
    });
}

void ToolPlatformDropdown::choose(int index) {
    if (rendering_ || index < 0 || std::size_t(index) >= shown_.size()) return;
    const AiPlatform platform = shown_[std::size_t(index)];
    QPointer<ToolPlatformDropdown> self(this);
    error_->hide();
    launch(QStringLiteral("ToolPlatformDropdown"), setToolPlatformPreference(container_, toolKey_, platform),
           [self](const QString& message) {
               if (!self) return;
               self->error_->setText(message);
               self->error_->show();
           });
}

}  // namespace tessarine_studio
