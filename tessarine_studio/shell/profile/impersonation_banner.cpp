/*
 * Draws the strip that tells whose account is being changed and lets the administrator leave that
 * view. A binding runs render, which watches the viewed profile, shows or hides the strip and
 * stores the sentence and the name; applyText then puts them in the label, cut to its width.
 * Resizing repeats only that last step from the stored strings. The exit button stops the view
 * through the provider, and the strip disappears by the same render path.
 */
#include "shell/profile/impersonation_banner.h"

#include "core/providers/impersonation_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "shell/profile/impersonate_author_dialog.h"
#include "ui/components/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tessarine_studio {

namespace {
const QColor kAmber{0xD9, 0x77, 0x06};
// Holds a dash outside ASCII, so it is converted with fromUtf8 wherever it is used.
constexpr const char* kRest = " — changes are saved to their account.";
}

ImpersonationBanner::ImpersonationBanner(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("impersonationBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 12, 6);
    row->setSpacing(10);
    auto* eye = new QLabel(this);
    eye->setPixmap(materialIcon(QStringLiteral("visibility"), 18, Qt::white).pixmap(18, 18));
    row->addWidget(eye);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::RichText);
    text_->setStyleSheet(QStringLiteral("color: white;"));
    // One line, cut rather than wrapped, however narrow the window.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text_, 1);
    exit_ = new QPushButton(materialIcon(QStringLiteral("logout"), 16, Qt::white), QStringLiteral("Exit"), this);
    exit_->setCursor(Qt::PointingHandCursor);
    exit_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(255,255,255,40); border: none; "
                                        "border-radius: 6px; padding: 4px 10px; font-weight: 600; }"
                                        "QPushButton:hover { background: rgba(255,255,255,70); }"));
    row->addWidget(exit_);
    QObject::connect(exit_, &QPushButton::clicked, this, [this] {
        runGuarded(QStringLiteral("ImpersonationBanner"),
                   [this] { container_.read(impersonatedProfileProvider.notifier()).stop(); });
    });
    // Bound last, as render writes to text_, which must exist by then.
    new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

void ImpersonationBanner::render(ConsumerRef& ref) {
    const auto viewed = ref.watch(impersonatedProfileProvider);
    setVisible(viewed.has_value());
    if (!viewed) {
        // Clearing plain_ also keeps a later resize from writing a sentence into the hidden label.
        plain_.clear();
        name_.clear();
        text_->clear();
        return;
    }
    name_ = penNameOrPlaceholder(*viewed);
    plain_ = QStringLiteral("Viewing as ") + name_ + QString::fromUtf8(kRest);
    applyText();
}

void ImpersonationBanner::applyText() {
    if (plain_.isEmpty()) return;
    // One line, cut with an ellipsis to the room there is.
    const QFontMetrics metrics(text_->font());
    const int room = text_->width();
    // A label without width yet gets the full sentence. The cut version has no bold name, since
    // elision works on plain text and would count tags and cut through them; both versions escape
    // the name because the label reads rich text.
    if (room > 0 && metrics.horizontalAdvance(plain_) > room) {
        text_->setText(metrics.elidedText(plain_, Qt::ElideRight, room).toHtmlEscaped());
    } else {
        text_->setText(QStringLiteral("Viewing as <b>%1</b>%2").arg(name_.toHtmlEscaped(), QString::fromUtf8(kRest)));
    }
}

void ImpersonationBanner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyText();
}

QString ImpersonationBanner::text() const { return plain_; }

void ImpersonationBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kAmber);
}

}  // namespace tessarine_studio
