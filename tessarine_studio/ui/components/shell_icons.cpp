/*
 * Draws the line icons and the logo as vector shapes, for direct painting, for a QIcon or for a
 * widget. All icon routes end in paintShellIcon, which wraps the caller's painter in a Grid and
 * picks the strokes by enum value. Grid maps 24-unit coordinates to the target box and sets the
 * pen on the shared painter, so painter state is saved before it is built and restored after the
 * switch.
 */
#include "ui/components/shell_icons.h"

#include "ui/components/app_assets.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace tessarine_studio {

namespace {

// Icons are drawn on a 24-unit grid.
class Grid {
public:
    // Holds the painter by reference and changes its pen and brush, so the painter must outlive
    // the Grid and the caller must save its state first.
    Grid(QPainter& p, const QRectF& box, const QColor& color) : p_(p) {
        const double side = std::min(box.width(), box.height());
        s_ = side / 24.0;
        // Centres the largest square that fits: a 48 x 30 box at (0, 0) gives side 30, scale 1.25
        // and origin (9, 0).
        origin_ = QPointF(box.center().x() - side / 2, box.center().y() - side / 2);
        // Strokes scale with the icon but stop thinning at 1.2: a 12-unit side would give 0.9,
        // while a 24-unit side gets 1.8. The floor takes over below a side of 16.
        pen_ = QPen(color, std::max(1.2, 1.8 * s_), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p_.setPen(pen_);
        p_.setBrush(Qt::NoBrush);
        color_ = color;
    }
    QPointF pt(double x, double y) const { return origin_ + QPointF(x * s_, y * s_); }
    QRectF rect(double x, double y, double w, double h) const { return QRectF(pt(x, y), QSizeF(w * s_, h * s_)); }
    void line(double x1, double y1, double x2, double y2) { p_.drawLine(pt(x1, y1), pt(x2, y2)); }
    void box(double x, double y, double w, double h, double r = 1.5) {
        p_.drawRoundedRect(rect(x, y, w, h), r * s_, r * s_);
    }
    void circle(double cx, double cy, double r) { p_.drawEllipse(pt(cx, cy), r * s_, r * s_); }
    // Drawn without a pen, so the radius is the exact visible size; the outlined circle grows by
    // half the stroke. Save and restore bring back the line pen and empty brush for later strokes.
    void dot(double cx, double cy, double r) {
        p_.save();
        p_.setBrush(color_);
        p_.setPen(Qt::NoPen);
        p_.drawEllipse(pt(cx, cy), r * s_, r * s_);
        p_.restore();
    }
    // Points are in grid units. With closed false the last point is not joined to the first, which
    // ticks and arrowheads rely on.
    void poly(std::initializer_list<QPointF> points, bool closed, bool filled = false) {
        QPainterPath path;
        bool first = true;
        for (const QPointF& q : points) {
            if (first) path.moveTo(pt(q.x(), q.y()));
            else path.lineTo(pt(q.x(), q.y()));
            first = false;
        }
        if (closed) path.closeSubpath();
        p_.save();
        if (filled) p_.setBrush(color_);
        p_.drawPath(path);
        p_.restore();
    }
    // Angles are in degrees, counter-clockwise from three o'clock, and a negative span runs
    // clockwise. Qt's drawArc wants sixteenths of a degree, so 90 becomes 1440.
    void arc(double cx, double cy, double r, double startDeg, double spanDeg) {
        p_.drawArc(rect(cx - r, cy - r, 2 * r, 2 * r), int(startDeg * 16), int(spanDeg * 16));
    }
    QPainter& painter() { return p_; }
    double scale() const { return s_; }

private:
    QPainter& p_;
    double s_ = 1;
    QPointF origin_;
    QPen pen_;
    QColor color_;
};

void star(Grid& g, bool filled) {
    QList<QPointF> pts;
    // Ten corners, 36 degrees apart, alternate between the outer and inner radius. The start at
    // -90 degrees points up because y grows downwards, so the first tip is at (12, 12.5 - 9.5) =
    // (12, 3).
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 9.5 : 4.2;
        const double a = -M_PI / 2 + i * M_PI / 5;
        pts.append(QPointF(12 + r * std::cos(a), 12.5 + r * std::sin(a)));
    }
    QPainterPath path;
    path.moveTo(g.pt(pts[0].x(), pts[0].y()));
    for (int i = 1; i < pts.size(); ++i) path.lineTo(g.pt(pts[i].x(), pts[i].y()));
    path.closeSubpath();
    QPainter& p = g.painter();
    p.save();
    // Takes the fill from the pen that Grid set, so outline and fill match. The restore below
    // drops the brush again.
    if (filled) p.setBrush(p.pen().color());
    p.drawPath(path);
    p.restore();
}

}  // namespace

// The switch has no default and covers each ShellIcon value, so a new enumerator needs its own
// case here or it draws nothing.
void paintShellIcon(QPainter& painter, ShellIcon icon, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Must come after the save, since the constructor replaces the pen and brush.
    Grid g(painter, box, color);
    switch (icon) {
        case ShellIcon::dashboard:
            // Two columns, x 3 to 11 and 13 to 21, split at different heights; the gaps are 2
            // units both ways.
            g.box(3, 3, 8, 10);
            g.box(13, 3, 8, 6);
            g.box(13, 11, 8, 10);
            g.box(3, 15, 8, 6);
            break;
        case ShellIcon::leaf: {
            QPainterPath path;
            path.moveTo(g.pt(5, 19));
            // Two curves run from the stem at (5, 19) to the tip at (20, 4) and back. The path
            // ends on its starting point, so it needs no explicit closing.
            path.cubicTo(g.pt(3, 9), g.pt(11, 4), g.pt(20, 4));
            path.cubicTo(g.pt(20, 13), g.pt(15, 20), g.pt(5, 19));
            painter.drawPath(path);
            g.line(5, 19, 14, 10);
            break;
        }
        case ShellIcon::workspaces:
            g.circle(12, 7, 3.5);
            g.circle(6.5, 16.5, 3.5);
            g.circle(17.5, 16.5, 3.5);
            break;
        case ShellIcon::checklist:
            g.poly({{3, 7}, {5, 9}, {8.5, 5}}, false);
            g.line(11, 7, 21, 7);
            // The same tick as above, 9 units lower.
            g.poly({{3, 16}, {5, 18}, {8.5, 14}}, false);
            g.line(11, 16, 21, 16);
            break;
        case ShellIcon::handshake:
            g.poly({{2, 10}, {6, 6}, {10, 8}, {14, 6}, {18, 6}, {22, 10}}, false);
            g.poly({{5, 13}, {10, 18}, {12, 17}, {14, 18}, {19, 13}}, false);
            g.line(10, 8, 15, 13);
            break;
        case ShellIcon::hub:
            g.circle(12, 12, 3);
            g.circle(12, 3.5, 1.8);
            g.circle(4.5, 18, 1.8);
            g.circle(19.5, 18, 1.8);
            // The spokes run from rim to rim, not centre to centre: 3.5 + 1.8 = 5.3 is the small
            // circle's lower edge and 12 - 3 = 9 the large one's top.
            g.line(12, 5.3, 12, 9);
            g.line(6, 17, 9.5, 13.5);
            g.line(18, 17, 14.5, 13.5);
            break;
        case ShellIcon::trophy:
            g.poly({{7, 4}, {17, 4}, {17, 10}, {14, 14}, {10, 14}, {7, 10}}, true);
            // From 90 over 180 degrees is the left half of a circle, from 270 the right half, so
            // both handles bulge away from the cup.
            g.arc(5, 7.5, 2.5, 90, 180);
            g.arc(19, 7.5, 2.5, 270, 180);
            g.line(12, 14, 12, 18);
            g.line(8, 20, 16, 20);
            break;
        case ShellIcon::handyman:
            g.line(5, 19, 14, 10);
            g.circle(16.5, 7.5, 3.5);
            g.line(13, 13, 19, 19);
            break;
        case ShellIcon::importExport:
            g.line(8, 4, 8, 18);
            g.poly({{4, 8}, {8, 4}, {12, 8}}, false);
            g.line(16, 20, 16, 6);
            g.poly({{12, 16}, {16, 20}, {20, 16}}, false);
            break;
        case ShellIcon::settings: {
            g.circle(12, 12, 3);
            // Eight spokes at 45-degree steps run from radius 6, where the outer circle lies, to
            // radius 9. For i = 1 that is about (16.2, 16.2) to (18.4, 18.4).
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                g.line(12 + 6 * std::cos(a), 12 + 6 * std::sin(a), 12 + 9 * std::cos(a), 12 + 9 * std::sin(a));
            }
            g.circle(12, 12, 6);
            break;
        }
        case ShellIcon::person:
            g.circle(12, 8, 4);
            // The upper half of a circle: it peaks at y = 21 - 7 = 14, leaving 2 units below the
            // head, which ends at 12.
            g.arc(12, 21, 7, 0, 180);
            break;
        case ShellIcon::forum:
            g.box(3, 4, 13, 9, 2);
            g.poly({{6, 13}, {6, 16}, {9, 13}}, false);
            // Left open between (9, 17) and (18, 8), so the second bubble seems to pass behind the
            // first.
            g.poly({{18, 8}, {21, 8}, {21, 17}, {18, 17}, {18, 20}, {15, 17}, {9, 17}}, false);
            break;
        case ShellIcon::rssFeed:
            g.dot(6, 18, 1.8);
            // Quarter arcs from 0 to 90 degrees cover the upper right of their centre; the first
            // goes from (12, 19) to (5, 12).
            g.arc(5, 19, 7, 0, 90);
            g.arc(5, 19, 13, 0, 90);
            break;
        case ShellIcon::adminPanel:
            g.poly({{12, 3}, {20, 6}, {20, 12}, {12, 21}, {4, 12}, {4, 6}}, true);
            g.circle(12, 10, 2.2);
            g.line(8.5, 16, 15.5, 16);
            break;
        case ShellIcon::search:
            g.circle(10, 10, 6);
            // Starts just outside the lens, whose rim crosses the diagonal at about 10 + 4.24 =
            // 14.24.
            g.line(14.5, 14.5, 20, 20);
            break;
        case ShellIcon::help:
            g.circle(12, 12, 9);
            // The negative span runs clockwise from the left, over the top and down to -50 degrees
            // at the lower right, above the stem.
            g.arc(12, 9.5, 2.8, 200, -250);
            g.line(12, 12.5, 12, 14);
            g.dot(12, 17, 1.1);
            break;
        case ShellIcon::refresh:
            // Covers 60 to 360 degrees; the open 60 degrees at the upper right hold the arrowhead.
            g.arc(12, 12, 7.5, 60, 300);
            g.poly({{17.5, 3.5}, {17.5, 8.5}, {12.5, 8.5}}, false);
            break;
        case ShellIcon::chevronRight:
            g.poly({{9, 5}, {16, 12}, {9, 19}}, false);
            break;
        case ShellIcon::arrowBack:
            g.line(5, 12, 20, 12);
            g.poly({{11, 6}, {5, 12}, {11, 18}}, false);
            break;
        case ShellIcon::menu:
            g.line(4, 6, 20, 6);
            g.line(4, 12, 20, 12);
            g.line(4, 18, 20, 18);
            break;
        case ShellIcon::moreVert:
            g.dot(12, 5, 1.8);
            g.dot(12, 12, 1.8);
            g.dot(12, 19, 1.8);
            break;
        case ShellIcon::moreHoriz:
            g.dot(5, 12, 1.8);
            g.dot(12, 12, 1.8);
            g.dot(19, 12, 1.8);
            break;
        case ShellIcon::book:
            g.box(5, 3, 14, 18, 1.5);
            g.line(8, 3, 8, 21);
            break;
        case ShellIcon::group:
            g.circle(9, 8, 3);
            g.arc(9, 19, 6, 0, 180);
            g.circle(17, 9, 2.5);
            // Stops at 110 degrees because a full half circle would reach x = 18 - 4.5 = 13.5,
            // inside the front figure, whose shoulder ends at 15.
            g.arc(18, 19, 4.5, 0, 110);
            break;
        case ShellIcon::checkCircle:
            g.circle(12, 12, 9);
            g.poly({{7.5, 12}, {10.5, 15}, {16.5, 9}}, false);
            break;
        case ShellIcon::wifi:
            // Spans of 80 degrees from 50 are centred on 90, straight up. The shared centre and
            // radii 15, 10 and 5 put the tops at y 5, 10 and 15.
            g.arc(12, 20, 15, 50, 80);
            g.arc(12, 20, 10, 50, 80);
            g.arc(12, 20, 5, 50, 80);
            g.dot(12, 19, 1.5);
            break;
        case ShellIcon::wifiOff:
            // The same as the wifi icon without its smallest arc, crossed by a diagonal.
            g.arc(12, 20, 15, 50, 80);
            g.arc(12, 20, 10, 50, 80);
            g.dot(12, 19, 1.5);
            g.line(3, 3, 21, 21);
            break;
        case ShellIcon::syncProblem:
            // Two arcs, 20 to 160 and 200 to 340 degrees, leave 40-degree gaps at the right and
            // left.
            g.arc(12, 12, 8, 20, 140);
            g.arc(12, 12, 8, 200, 140);
            g.line(12, 8, 12, 13);
            g.dot(12, 16, 1.1);
            break;
        case ShellIcon::systemUpdate:
            g.box(6, 2, 12, 20, 2);
            g.line(12, 7, 12, 15);
            g.poly({{9, 12}, {12, 15}, {15, 12}}, false);
            break;
        case ShellIcon::error:
            g.circle(12, 12, 9);
            g.line(12, 7, 12, 13);
            g.dot(12, 16.5, 1.2);
            break;
        case ShellIcon::close:
            g.line(6, 6, 18, 18);
            g.line(18, 6, 6, 18);
            break;
        case ShellIcon::plus:
            g.line(12, 5, 12, 19);
            g.line(5, 12, 19, 12);
            break;
        case ShellIcon::star:
            star(g, true);
            break;
        case ShellIcon::starOutline:
            star(g, false);
            break;
        case ShellIcon::pushPin:
            g.poly({{9, 3}, {15, 3}, {14, 9}, {18, 13}, {6, 13}, {10, 9}}, true);
            g.line(12, 13, 12, 21);
            break;
        case ShellIcon::list:
            g.dot(5, 6, 1.3);
            g.dot(5, 12, 1.3);
            g.dot(5, 18, 1.3);
            g.line(9, 6, 20, 6);
            g.line(9, 12, 20, 12);
            g.line(9, 18, 20, 18);
            break;
        case ShellIcon::grid:
            g.box(4, 4, 7, 7, 1);
            g.box(13, 4, 7, 7, 1);
            g.box(4, 13, 7, 7, 1);
            g.box(13, 13, 7, 7, 1);
            break;
        case ShellIcon::openBook:
            g.poly({{12, 6}, {8, 4}, {3, 4}, {3, 18}, {8, 18}, {12, 20}, {16, 18}, {21, 18}, {21, 4}, {16, 4}}, true);
            g.line(12, 6, 12, 20);
            break;
        case ShellIcon::headset:
            // The band ends at (20, 13) and (4, 13), on the top edges of the two ear boxes.
            g.arc(12, 13, 8, 0, 180);
            g.box(3, 13, 4, 6, 1.5);
            g.box(17, 13, 4, 6, 1.5);
            break;
        case ShellIcon::feedback:
            g.poly({{4, 4}, {20, 4}, {20, 16}, {8, 16}, {4, 20}}, true);
            g.line(12, 7, 12, 11);
            g.dot(12, 13.5, 1);
            break;
        case ShellIcon::globe:
            g.circle(12, 12, 9);
            g.line(3, 12, 21, 12);
            // Goes to the painter directly because Grid's circle takes a single radius; this
            // ellipse is 8 wide and 18 high, as tall as the globe.
            painter.drawEllipse(g.rect(8, 3, 8, 18));
            break;
        case ShellIcon::tree:
            g.box(9, 3, 6, 5, 1);
            g.box(3, 16, 6, 5, 1);
            g.box(15, 16, 6, 5, 1);
            g.line(12, 8, 12, 12);
            // The crossbar ends at x 6 and 18, the centres of the lower boxes (3 + 3 and 15 + 3).
            g.line(6, 12, 18, 12);
            g.line(6, 12, 6, 16);
            g.line(18, 12, 18, 16);
            break;
        case ShellIcon::flask:
            g.poly({{9, 3}, {9, 9}, {4, 19}, {5, 21}, {19, 21}, {20, 19}, {15, 9}, {15, 3}}, false);
            g.line(8, 3, 16, 3);
            // The level line stays inside the slanted walls, which are at x 6 and 18 when y is 15.
            g.line(6.5, 15, 17.5, 15);
            break;
        case ShellIcon::document:
            g.poly({{6, 3}, {14, 3}, {19, 8}, {19, 21}, {6, 21}}, true);
            // The fold shares both ends of the outline's cut corner, (14, 3) and (19, 8).
            g.poly({{14, 3}, {14, 8}, {19, 8}}, false);
            g.line(9, 13, 16, 13);
            g.line(9, 17, 16, 17);
            break;
        case ShellIcon::keyboard:
            g.box(2, 6, 20, 12, 2);
            // Keys at x 5.5, 8.75, 12, 15.25 and 18.5, symmetrical about the middle.
            for (int i = 0; i < 5; ++i) g.dot(5.5 + i * 3.25, 10, 0.8);
            g.line(7, 14.5, 17, 14.5);
            break;
        case ShellIcon::image:
            g.box(3, 4, 18, 16, 2);
            g.poly({{5, 17}, {10, 11}, {13, 14.5}, {15, 12.5}, {19, 17}}, false);
            g.circle(16, 8.5, 1.5);
            break;
    }
    painter.restore();
}

QIcon shellIcon(ShellIcon icon, const QColor& color, int size) {
    // Twice the pixels per side for sharp high-density screens: size 18 gives a 36 x 36 pixmap
    // that still measures 18 logical units.
    QPixmap pixmap(size * 2, size * 2);
    // Set before the painter opens, so that painting uses logical units and the box below can be
    // size by size.
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's content is undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintShellIcon(p, icon, QRectF(0, 0, size, size), color);
    p.end();
    return QIcon(pixmap);
}

void paintLogo(QPainter& painter, const QRectF& box) {
    // Loaded once, on the first call, and kept for the whole run; a failed load is kept too, so
    // later calls go on using the drawn mark.
    static const QImage logo(appAssetPath(QStringLiteral("images/logo_new.png")));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!logo.isNull()) {
        // Fits without distortion: a 200 x 100 image in a 40 x 40 box becomes 40 x 20, centred
        // with 10 units free above and below.
        QSizeF size = QSizeF(logo.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), logo);
    } else {
        // Four tiles, the studio's mark, in two accents.
        const double side = std::min(box.width(), box.height());
        // Two tiles and one gap fill the side exactly: 0.44 + 0.12 + 0.44 = 1.
        const double tile = side * 0.44;
        const double gap = side * 0.12;
        const QPointF o(box.center().x() - side / 2, box.center().y() - side / 2);
        const QColor colors[] = {QColor(0xFF8B8FF7), QColor(0xFF6366F1), QColor(0xFF6366F1), QColor(0xFFB4B7FA)};
        for (int i = 0; i < 4; ++i) {
            // The remainder gives the column and the quotient the row, so i = 2 is the lower left
            // tile.
            const QRectF r(o.x() + (i % 2) * (tile + gap), o.y() + (i / 2) * (tile + gap), tile, tile);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors[i]);
            painter.drawRoundedRect(r, tile * 0.25, tile * 0.25);
        }
    }
    painter.restore();
}

// Starts as a passive picture that takes neither mouse events nor focus, although it is a button.
ShellIconView::ShellIconView(ShellIcon icon, QColor color, int size, QWidget* parent, int inset)
    : QAbstractButton(parent), icon_(icon), color_(color), inset_(inset) {
    setFixedSize(size, size);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Lifts only the mouse transparency; the no-focus policy from the constructor stays.
void ShellIconView::makeClickable() {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setCursor(Qt::PointingHandCursor);
}

void ShellIconView::set(ShellIcon icon, QColor color) {
    icon_ = icon;
    color_ = color;
    update();
}

// With size 40 and inset 8 the icon is drawn in a 24-unit square, while the whole 40 remains the
// widget's area.
void ShellIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintShellIcon(p, icon_, QRectF(rect()).adjusted(inset_, inset_, -inset_, -inset_), color_);
}

}  // namespace tessarine_studio
