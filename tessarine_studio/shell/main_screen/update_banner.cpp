/*
 * Shows the state of updateProvider as a strip with an icon, a text and buttons, and takes up no
 * height when there is nothing to tell. The constructor builds the fixed parts and binds render(),
 * which refills the strip when the update state or the accent colour changes. A check runs once
 * the event loop is reached and then at a fixed interval. The update and dismiss buttons do not
 * touch the banner themselves: they call the notifier, and the new state comes back through
 * render().
 */
#include "shell/main_screen/update_banner.h"

#include "ui/components/shell_icons.h"
#include "core/services/update_service.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "core/preferences/display_preferences.h"
#include "ui/theme/tessarine_colors.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

// Its value never changes; render() makes a new bar for each new progress.
class ProgressBar : public QWidget {
public:
    ProgressBar(QWidget* parent, QColor color, double value) : QWidget(parent), color_(color), value_(value) {
        setFixedSize(160, 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor track = color_;
        track.setAlphaF(0.2);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(rect(), 2, 2);
        p.setBrush(color_);
        // The clamp keeps the fill inside the track whatever the value: 0.5 fills 80 of the 160
        // pixels, and 1.3 fills all of them.
        p.drawRoundedRect(QRectF(0, 0, width() * std::clamp(value_, 0.0, 1.0), height()), 2, 2);
    }

private:
    QColor color_;
    double value_;
};

// The colour matters only for a primary button; others are transparent with a fixed text colour.
QPushButton* bannerButton(const QString& label, bool primary, const QColor& color, QWidget* parent) {
    auto* b = new QPushButton(label, parent);
    b->setFixedHeight(24);
    b->setCursor(Qt::PointingHandCursor);
    if (primary) {
        // Picks a text colour that stands out from the fill: a lightness of 0.50 gets the light
        // ink, 0.60 the black one.
        const QColor text = color.lightnessF() < 0.55 ? kLightInk : TessarineColors::inkBlack;
        b->setStyleSheet(
            QStringLiteral(
                "QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 0 12px; }")
                .arg(color.name(), text.name()));
    } else {
        b->setStyleSheet(QStringLiteral(
            "QPushButton { background: transparent; color: rgba(247,247,252,178); border: none; padding: 0 8px; }"));
    }
    return b;
}

}  // namespace

UpdateBanner::UpdateBanner(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(10);
    icon_ = new ShellIconView(ShellIcon::systemUpdate, QColor(), 18, this);
    row->addWidget(icon_);
    text_ = new QLabel(this);
    text_->setStyleSheet(QStringLiteral("color: #F7F7FC;"));
    // Version and error texts are inserted into this label, and plain text keeps any markup in
    // them from being interpreted.
    text_->setTextFormat(Qt::PlainText);
    row->addWidget(text_, 1);
    // The buttons have a holder of their own, so render() can empty it without touching the icon
    // and the text.
    buttons_ = new QWidget(this);
    buttonRow_ = new QHBoxLayout(buttons_);
    buttonRow_->setContentsMargins(0, 0, 0, 0);
    buttonRow_->setSpacing(6);
    row->addWidget(buttons_);

    // Comes after the widgets above, because render() uses the icon, the label and the button row.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });

    QPointer<UpdateBanner> self(this);
    ProviderContainer* c = &container_;
    auto check = [self, c] {
        if (!self) return;
        launch(QStringLiteral("UpdateBanner"), c->read(updateProvider.notifier()).checkForUpdate());
    };
    // The zero delay moves the first check out of the constructor. With `this` as context, neither
    // timer calls `check` once the banner is gone.
    QTimer::singleShot(0, this, check);
    timer_ = new QTimer(this);
    timer_->setInterval(kUpdateCheckIntervalMs);
    QObject::connect(timer_, &QTimer::timeout, this, check);
    timer_->start();
}

void UpdateBanner::render(ConsumerRef& ref) {
    // Both providers are watched before the early return for idle, so a hidden banner still hears
    // of changes.
    const UpdateState state = ref.watch(updateProvider);
    const QColor accent = ref.watch(accentColorProvider);
    while (QLayoutItem* item = buttonRow_->takeAt(0)) {
        // render() may have been set off by a click on one of these very buttons, so they are
        // deleted later, not at once. takeAt() hands over the layout item, which has to be deleted
        // separately.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    auto* icon = static_cast<ShellIconView*>(icon_);
    // The click handlers outlive this call, so they keep the container's address and not the `ref`
    // parameter.
    ProviderContainer* c = &ref.container();
    switch (state.status) {
        case UpdateStatus::idle:
            setVisible(false);
            setFixedHeight(0);
            return;
        // `release` is read without a test, so this status must come with one.
        case UpdateStatus::available: {
            color_ = accent;
            icon->set(ShellIcon::systemUpdate, accent);
            text_->setText(QStringLiteral("Tessarine Studio ") + state.release->version +
                           QStringLiteral(" is available"));
            if (!state.release->releaseNotes.isEmpty()) {
                auto* notes = bannerButton(QStringLiteral("What's New"), false, accent, buttons_);
                QObject::connect(notes, &QPushButton::clicked, this, [this] { showReleaseNotes(); });
                buttonRow_->addWidget(notes);
            }
            auto* now = bannerButton(QStringLiteral("Update Now"), true, accent, buttons_);
            QObject::connect(now, &QPushButton::clicked, this, [c] {
                launch(QStringLiteral("UpdateBanner"), c->read(updateProvider.notifier()).downloadAndApply());
            });
            buttonRow_->addWidget(now);
            // A required release cannot be put off, so it gets no "Later".
            if (!state.release->required) {
                auto* later = bannerButton(QStringLiteral("Later"), false, accent, buttons_);
                QObject::connect(later, &QPushButton::clicked, this, [c] {
                    launch(QStringLiteral("UpdateBanner"), c->read(updateProvider.notifier()).dismiss());
                });
                buttonRow_->addWidget(later);
            }
            break;
        }
        case UpdateStatus::downloading: {
            color_ = accent;
            icon->set(ShellIcon::systemUpdate, accent);
            text_->setText(downloadingText(state.downloadProgress));
            // At zero only the text is shown, without an empty track.
            if (state.downloadProgress > 0)
                buttonRow_->addWidget(new ProgressBar(buttons_, accent, state.downloadProgress));
            break;
        }
        case UpdateStatus::error: {
            // A failure uses its own colour in place of the accent, for the icon and for the tint
            // in paintEvent().
            color_ = QColor(0xFF8A4A4A);
            icon->set(ShellIcon::error, color_);
            text_->setText(QStringLiteral("Update failed: ") + state.error.value_or(QStringLiteral("Unknown error")));
            auto* dismiss = bannerButton(QStringLiteral("Dismiss"), false, color_, buttons_);
            QObject::connect(dismiss, &QPushButton::clicked, this, [c] {
                launch(QStringLiteral("UpdateBanner"), c->read(updateProvider.notifier()).dismiss());
            });
            buttonRow_->addWidget(dismiss);
            break;
        }
    }
    // Undoes the zero height and the hiding left by idle.
    setFixedHeight(36);
    setVisible(true);
}

// isHidden() looks at the banner's own state, so the text is reported even if the surrounding
// window is not on screen.
QString UpdateBanner::text() const { return isHidden() ? QString() : text_->text(); }

QStringList UpdateBanner::buttonLabels() const {
    QStringList labels;
    for (int i = 0; i < buttonRow_->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(buttonRow_->itemAt(i)->widget())) labels << b->text();
    return labels;
}

// Clicks the first button with exactly this label and returns false if there is none. It returns
// right after the click, since the handler may lead to a render() that replaces the row being
// searched.
bool UpdateBanner::pressButton(const QString& label) {
    for (int i = 0; i < buttonRow_->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(buttonRow_->itemAt(i)->widget()); b && b->text() == label) {
            b->click();
            return true;
        }
    return false;
}

// Takes the state once, so an open dialog keeps its notes if the state changes afterwards. Does
// nothing if the release has gone by then.
void UpdateBanner::showReleaseNotes() {
    const UpdateState state = container_.read(updateProvider);
    if (!state.release) return;
    auto* dialog = new QDialog(window());
    // Nobody keeps a pointer to the dialog, so it deletes itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("What's new in Tessarine Studio ") + state.release->version);
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(dialog->windowTitle(), dialog);
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(17);
    title->setFont(f);
    column->addWidget(title);
    auto* notes = new QTextBrowser(dialog);
    notes->setOpenExternalLinks(false);
    notes->setMarkdown(state.release->releaseNotes);
    notes->setMaximumWidth(480);
    column->addWidget(notes);
    auto* buttons = new QDialogButtonBox(dialog);
    // The reject role makes the button emit rejected(), which is connected to the dialog's
    // reject() below.
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // open() returns at once, which is why the dialog lives on the heap.
    dialog->open();
}

void UpdateBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor tint = color_;
    tint.setAlphaF(0.12);
    // The surface goes first and the 12 percent tint over it; the other way round the tint would
    // be painted over.
    p.fillRect(rect(), TessarineColors::surface1);
    p.fillRect(rect(), tint);
}

}  // namespace tessarine_studio
