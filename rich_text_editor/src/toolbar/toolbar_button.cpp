/*
 * Keeps the selection's style up to date for the toolbar and turns button settings into a visible
 * look. A source registers one listener on the controller, stores the style on each notification
 * and then emits changed(), so a slot already finds the new value in style(). The button's setters
 * record glyph, colour, theme and checked state, and updateLook() merges them into an icon and a
 * background. Icons come from a process-wide cache, which also lets updateLook() recognise an
 * unchanged look. The controller must outlive the source that listens to it.
 */
#include "toolbar/toolbar_button.h"

#include "material_icons.h"

#include <QEvent>
#include <QGuiApplication>

#include <map>
#include <tuple>

namespace rich_text_editor {

RichToolbarStyleSource::RichToolbarStyleSource(RichController& controller, QObject* parent)
    : QObject(parent), controller_(&controller) {
    listener_ = controller_->addListener([this] { refresh(); });
    style_ = controller_->getSelectionStyle();
    ++reads_;
}

RichToolbarStyleSource::~RichToolbarStyleSource() { controller_->removeListener(listener_); }

// Passing the current controller changes nothing and emits nothing. Otherwise the listener leaves
// the old controller first, because listener_ is an id that belongs to it, and the style is read
// before either signal so that slots don't see the old selection. The previous controller must
// still be alive during this call.
void RichToolbarStyleSource::setController(RichController& controller) {
    if (&controller == controller_) return;
    RichController* previous = controller_;
    previous->removeListener(listener_);
    controller_ = &controller;
    listener_ = controller_->addListener([this] { refresh(); });
    style_ = controller_->getSelectionStyle();
    ++reads_;
    Q_EMIT controllerSwapped(previous);
    Q_EMIT changed();
}

void RichToolbarStyleSource::refresh() {
    style_ = controller_->getSelectionStyle();
    ++reads_;
    Q_EMIT changed();
}

RichToolbarIconButton::RichToolbarIconButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setIconSize(QSize(kIconSize, kIconSize));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setEnabled(false);
    // A click doesn't flip the checked state, since nextCheckState() is empty; the look changes
    // through setSelected().
    connect(this, &QToolButton::clicked, this, [this] {
        // The handler may delete this button (a rebuilt toolbar): copy it first.
        if (auto handler = onPressed_) runToolbarAction("RichToolbarIconButton", handler);
    });
}

void RichToolbarIconButton::setGlyph(std::string glyph) {
    glyph_ = std::move(glyph);
    updateLook();
}

void RichToolbarIconButton::setIconColor(std::optional<QColor> color) {
    if (color == iconColor_) return;
    iconColor_ = color;
    updateLook();
}

void RichToolbarIconButton::setIconTheme(std::optional<RichIconTheme> theme) {
    theme_ = std::move(theme);
    updateLook();
}

void RichToolbarIconButton::setSelected(bool selected) {
    if (selected == isChecked()) return;
    setChecked(selected);
    updateLook();
}

void RichToolbarIconButton::setOnPressed(std::function<void()> onPressed) {
    onPressed_ = std::move(onPressed);
    setEnabled(static_cast<bool>(onPressed_));
}

void RichToolbarIconButton::setTooltipText(const QString& text) {
    setToolTip(text);
    setAccessibleName(text);
}

void RichToolbarIconButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    // The default icon colour is taken from the palette, so a light-to-dark switch has to redraw
    // the icon.
    if (event->type() == QEvent::PaletteChange) updateLook();
}

void RichToolbarIconButton::updateLook() {
    const IconButtonData* data = nullptr;
    if (theme_) data = isChecked() ? &theme_->selectedData : &theme_->unselectedData;
    // The normal look, whatever the button's state right now.
    QColor color = palette().color(QPalette::Active, QPalette::ButtonText);
    // Later assignments win: palette, then theme, then the button's own colour. With a black
    // palette, a blue theme and a red iconColor_, the icon is red.
    if (data && data->color) color = *data->color;
    if (iconColor_) color = *iconColor_;
    const QColor disabled = palette().color(QPalette::Disabled, QPalette::ButtonText);
    if (!glyph_.empty()) {
        const QIcon look = toolbarIcon(glyph_, kIconSize, color, disabled);
        // A cached icon comes back with the same cacheKey(), so an unchanged look skips setIcon().
        if (look.cacheKey() != icon().cacheKey()) setIcon(look);
    }
    if (data && data->background) {
        // HexArgb puts the alpha first: half-transparent red becomes #80ff0000.
        setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 4px; }")
                          .arg(data->background->name(QColor::HexArgb)));
    } else if (!styleSheet().isEmpty()) {
        setStyleSheet({});
    }
}

QIcon toolbarIcon(const std::string& glyph, int pixelSize, const QColor& color, const QColor& disabledColor) {
    using Key = std::tuple<QString, int, QRgb, QRgb, qreal>;
    // Icons already handed out survive a clear of this map, because QIcon shares its data by
    // reference count.
    static std::map<Key, QIcon> drawn;
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const Key key{QString::fromStdString(glyph), pixelSize, color.rgba(), disabledColor.rgba(), dpr};
    if (const auto it = drawn.find(key); it != drawn.end()) return it->second;
    // Colours picked by the author make new keys; the set stays small, but never unbounded.
    if (drawn.size() >= 512) drawn.clear();
    const QIcon icon = tessarine_icons::icon(glyph, pixelSize, color, disabledColor);
    drawn.emplace(key, icon);
    return icon;
}

void runToolbarAction(const char* who, const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        qWarning("%s: %s", who, e.what());
    }
}

QString resolveTooltip(const RichToolbarBaseButtonOptions& own, const RichToolbarBaseButtonOptions& base,
                       const QString& fallback) {
    if (own.tooltip) return *own.tooltip;
    if (base.tooltip) return *base.tooltip;
    return fallback;
}

std::optional<RichIconTheme> resolveIconTheme(const RichToolbarBaseButtonOptions& own,
                                              const RichToolbarBaseButtonOptions& base) {
    return own.iconTheme ? own.iconTheme : base.iconTheme;
}

// Without a shared source the button gets its own, parented to owner and deleted with it.
RichToolbarButtonContext::RichToolbarButtonContext(RichController& controller, RichToolbarStyleSource* shared,
                                                   QObject* owner)
    : source_(shared ? shared : new RichToolbarStyleSource(controller, owner)) {}

}  // namespace rich_text_editor
