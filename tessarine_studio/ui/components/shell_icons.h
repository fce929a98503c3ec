#pragma once

// The small line icons of the shell (rail, bars, banners, help), drawn with the painter so they
// scale with the interface and take any colour.

#include <QColor>
#include <QAbstractButton>
#include <QIcon>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace tessarine_studio {

enum class ShellIcon {
    dashboard,
    leaf,
    workspaces,
    checklist,
    handshake,
    hub,
    trophy,
    handyman,
    importExport,
    settings,
    person,
    forum,
    rssFeed,
    adminPanel,
    search,
    help,
    refresh,
    chevronRight,
    menu,
    moreVert,
    moreHoriz,
    book,
    group,
    checkCircle,
    wifi,
    wifiOff,
    syncProblem,
    systemUpdate,
    error,
    close,
    plus,
    star,
    starOutline,
    pushPin,
    list,
    grid,
    openBook,
    headset,
    feedback,
    globe,
    tree,
    flask,
    document,
    keyboard,
    image,
    arrowBack,
};

// Draws the icon inside the box (kept square, centred) in the colour.
void paintShellIcon(QPainter& painter, ShellIcon icon, const QRectF& box, const QColor& color);
// The icon as a QIcon of the given logical size.
QIcon shellIcon(ShellIcon icon, const QColor& color, int size = 18);

// A square icon; banners and bars change it with set(). Shown alone it lets clicks through to
// what is under it; makeClickable() turns it into a bare icon button (clicked()).
class ShellIconView : public QAbstractButton {
public:
    // `inset` keeps the drawing that far inside the square (the touch target is the square).
    ShellIconView(ShellIcon icon, QColor color, int size, QWidget* parent, int inset = 0);
    void set(ShellIcon icon, QColor color);
    void makeClickable();
    ShellIcon icon() const { return icon_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShellIcon icon_;
    QColor color_;
    int inset_;
};

// The product mark: "assets/images/logo_new.png" when present, else a drawn mark.
void paintLogo(QPainter& painter, const QRectF& box);

}  // namespace tessarine_studio
