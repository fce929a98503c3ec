/*
 * Builds pop-up menus whose commands start after the menu has closed, with a taller entry style
 * and separate colours for destructive entries. addEntry wires an action to a deferred call,
 * addDangerEntry marks that action with a property, and initStyleOption reads the property back
 * each time the entry is drawn or measured. A single style object is shared by all these menus.
 */
#include "features/plot/plot_menu.h"

#include "features/plot/plot_view_common.h"

#include "core/state/guarded.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>

namespace tessarine_studio {

namespace {

constexpr const char* kDangerProperty = "plotMenuDanger";

// Only the entries' height changes; everything else is the application's style.
class PlotMenuStyle final : public QProxyStyle {
public:
    // Raises an entry to kEntryHeight but leaves taller ones as they are: 30 becomes 48 and 60
    // stays 60. Separators keep the height the base style gives them.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize out = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
                item && item->menuItemType != QStyleOptionMenuItem::Separator)
                out.setHeight(std::max(out.height(), PlotMenu::kEntryHeight));
        return out;
    }
};

QStyle* menuStyle() {
    // One for the whole run, owned by the application.
    static QPointer<PlotMenuStyle> style;
    // The QPointer turns null when the application deletes the style, so a later call makes a new
    // one and does not return a dangling pointer.
    if (!style) {
        style = new PlotMenuStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

PlotMenu::PlotMenu(QWidget* parent) : QMenu(parent) {
    // The menu deletes itself once closed, and its entries go with it. Callers must not keep a
    // pointer to either.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyle(menuStyle());
    setMinimumWidth(180);
}

QAction* PlotMenu::addEntry(const QString& icon, const QString& text, std::function<void()> action) {
    QAction* entry = addAction(materialIcon(icon, 18, TessarineColors::ink), text);
    // Watches the menu's parent and not the menu, which may already be gone when the timer fires.
    // The command runs only if that parent is still alive then.
    QPointer<QWidget> owner(parentWidget());
    // Commands open dialogs: they start once the menu's own event has ended.
    connect(entry, &QAction::triggered, entry, [owner, action = std::move(action)] {
        if (!action) return;
        // The timer's context is the application, because the entry and its menu can be deleted
        // before the next turn of the event loop, which would cancel the call.
        QTimer::singleShot(0, qApp, [owner, action] {
            if (owner) runGuarded(QStringLiteral("PlotMenu"), action);
        });
    });
    return entry;
}

QAction* PlotMenu::addDangerEntry(const QString& text, std::function<void()> action) {
    QAction* entry = addEntry(QStringLiteral("delete_outline"), text, std::move(action));
    // Replaces the ink-coloured icon that addEntry has just set.
    entry->setIcon(materialIcon(QStringLiteral("delete_outline"), 18, plot_paint::kDanger));
    entry->setProperty(kDangerProperty, true);
    return entry;
}

bool PlotMenu::isDanger(const QAction* action) { return action && action->property(kDangerProperty).toBool(); }

QStyleOptionMenuItem PlotMenu::styleOptionOf(const QAction* action) const {
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return option;
}

// The base class fills the option first, and the danger colours are then laid over its palette.
// Entries without the mark leave with the base result.
void PlotMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    if (!isDanger(action)) return;
    const QColor danger = plot_paint::kDanger;
    QColor tint = danger;
    tint.setAlphaF(0.12);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText})
        option->palette.setColor(role, danger);
    // The hover fill: the danger colour at 12 % over the menu's own background.
    const QColor base = option->palette.color(QPalette::Window);
    // Mixed channel by channel into an opaque colour: a background channel of 1.0 and a danger
    // channel of 0.5 give 0.88 + 0.06 = 0.94.
    option->palette.setColor(QPalette::Highlight, QColor::fromRgbF(base.redF() * 0.88 + danger.redF() * 0.12,
                                                                   base.greenF() * 0.88 + danger.greenF() * 0.12,
                                                                   base.blueF() * 0.88 + danger.blueF() * 0.12));
}

}  // namespace tessarine_studio
