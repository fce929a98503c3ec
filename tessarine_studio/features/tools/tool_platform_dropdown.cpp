/*
 * Fills a combo box with the platforms available to one tool and saves the one the user picks. A
 * binding watches the key statuses and the preferences and rebuilds the rows from them, hiding the
 * widget when there is nothing to offer. The rows and shown_ share one order, which is how a
 * picked row is turned back into a platform. A failed save shows its message under the row until
 * the next choice.
 */
#include "features/tools/tool_platform_dropdown.h"

#include "features/tools/ai_platform_badge.h"

#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/components/material_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tessarine_studio {

// The child widgets are created before the binding, because its callback uses combo_.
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
    combo_->setIconSize(QSize(22, 22));
    combo_->setObjectName(QStringLiteral("aiPlatformCombo"));
    row->addWidget(combo_);
    column->addLayout(row);
    error_ = new QLabel(this);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #8A4A4A;"));
    error_->hide();
    column->addWidget(error_);
    // activated is sent for a choice made by the user, not for setCurrentIndex, so selecting the
    // saved platform during a rebuild does not save it again.
    connect(combo_, &QComboBox::activated, this, &ToolPlatformDropdown::choose);
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        // Both providers are watched before either is tested, so a run that leaves early still
        // depends on both.
        const auto statuses = ref.watch(apiKeysProvider);
        const auto prefs = ref.watch(toolPlatformPrefsProvider);
        if (!statuses.hasValue() || !prefs.hasValue()) {
            hide();
            return;
        }
        shown_ = activePlatformsFor(*statuses.valueOrNull(), imagePlatformsOnly_);
        // The combo box keeps its old rows here while shown_ is empty; the range test in choose
        // covers that state.
        if (shown_.empty()) {
            hide();
            return;
        }
        const auto selected =
            effectivePlatformForTool(*statuses.valueOrNull(), *prefs.valueOrNull(), toolKey_, imagePlatformsOnly_);
        rendering_ = true;
        combo_->clear();
        for (const auto p : shown_) combo_->addItem(QIcon(aiPlatformBadgePixmap(p, 22, devicePixelRatioF())), aiPlatformName(p));
        for (std::size_t i = 0; i < shown_.size(); ++i)
            if (selected && shown_[i] == *selected) combo_->setCurrentIndex(int(i));
        rendering_ = false;
        show();
    });
}

void ToolPlatformDropdown::choose(int index) {
    // Ignores changes made during a rebuild, the index -1 for no row, and a row that shown_ no
    // longer has.
    if (rendering_ || index < 0 || std::size_t(index) >= shown_.size()) return;
    const AiPlatform platform = shown_[std::size_t(index)];
    // The save can outlast this widget, so the callback holds a guarded pointer and does nothing
    // once the widget is gone.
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
