#pragma once

// The plot editor's pop-up menus (the plot, book, part and chapter menus): every entry has its
// icon, entries are tall enough to hit with a finger, and destructive entries draw their text and
// icon in the danger colour, with a tinted highlight in place of the accent one.

#include <QMenu>

#include <functional>

class QStyleOptionMenuItem;

namespace tessarine_studio {

class PlotMenu final : public QMenu {
    Q_OBJECT
public:
    static constexpr int kEntryHeight = 48;

    explicit PlotMenu(QWidget* parent = nullptr);

    // An entry with a Material icon by name; the action runs on the next turn of the event loop,
    // after the menu has closed.
    QAction* addEntry(const QString& icon, const QString& text, std::function<void()> action);
    // The same, drawn in the danger colour (a bin icon).
    QAction* addDangerEntry(const QString& text, std::function<void()> action);

    static bool isDanger(const QAction* action);
    // How the entry is drawn, for tests.
    QStyleOptionMenuItem styleOptionOf(const QAction* action) const;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

}  // namespace tessarine_studio
