#pragma once

// The toolbar's icon button and the selection style its buttons share.

#include "controller/rich_controller.h"
#include "toolbar/toolbar_options.h"

#include <QObject>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rich_text_editor {

// The selection's style, read once per controller notification and shared by every button of a
// toolbar. Follows a controller swap; removes its listener when it goes.
class RichToolbarStyleSource : public QObject {
    Q_OBJECT
public:
    explicit RichToolbarStyleSource(RichController& controller, QObject* parent = nullptr);
    ~RichToolbarStyleSource() override;

    RichController& controller() const { return *controller_; }
    void setController(RichController& controller);
    const Style& style() const { return style_; }
    // How many times the style was read (one per notification).
    int reads() const { return reads_; }

Q_SIGNALS:
    // After every controller notification and after a swap, with style() up to date.
    void changed();
    void controllerSwapped(RichController* previous);

private:
    void refresh();

    RichController* controller_;
    int listener_ = 0;
    Style style_;
    int reads_ = 0;
};

// The one clickable element of the toolbar: a flat tool button with a selected (checked) look,
// a tooltip that is also its accessible name, and focus by Tab only, so a click leaves the focus
// in the editor.
class RichToolbarIconButton : public QToolButton {
    Q_OBJECT
public:
    explicit RichToolbarIconButton(QWidget* parent = nullptr);

    // A glyph of the icon font, drawn 24 high.
    void setGlyph(std::string glyph);
    const std::string& glyph() const { return glyph_; }
    // Overrides the theme's icon colour (the colour buttons show the selection's colour).
    void setIconColor(std::optional<QColor> color);
    std::optional<QColor> iconColor() const { return iconColor_; }
    void setIconTheme(std::optional<RichIconTheme> theme);
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    // Unset: the button is disabled.
    void setOnPressed(std::function<void()> onPressed);
    // Empty text: no tooltip.
    void setTooltipText(const QString& text);

    static constexpr int kIconSize = 24;

protected:
    void nextCheckState() override {}
    void changeEvent(QEvent* event) override;

private:
    void updateLook();

    std::string glyph_;
    std::optional<QColor> iconColor_;
    std::optional<RichIconTheme> theme_;
    std::function<void()> onPressed_;
};

// A toolbar glyph drawn `pixelSize` high in `color` (greyed form: `disabledColor`) at the
// screen's pixel ratio. Drawn once per glyph, size, colours and ratio, then shared: every
// editor's toolbar shows the same few dozen icons.
QIcon toolbarIcon(const std::string& glyph, int pixelSize, const QColor& color, const QColor& disabledColor);

// Runs a button's action; a failure is printed, never let out of the event handler.
void runToolbarAction(const char* who, const std::function<void()>& action);

// Resolves a button's tooltip and theme: its own options, else the toolbar's, else its default.
QString resolveTooltip(const RichToolbarBaseButtonOptions& own, const RichToolbarBaseButtonOptions& base,
                       const QString& fallback);
std::optional<RichIconTheme> resolveIconTheme(const RichToolbarBaseButtonOptions& own,
                                              const RichToolbarBaseButtonOptions& base);

// Where a button reads its controller and style: the toolbar's shared source or its own.
class RichToolbarButtonContext {
public:
    RichToolbarButtonContext(RichController& controller, RichToolbarStyleSource* shared, QObject* owner);
    RichToolbarStyleSource& source() const { return *source_; }
    RichController& controller() const { return source_->controller(); }

private:
    QPointer<RichToolbarStyleSource> source_;
};

}  // namespace rich_text_editor
