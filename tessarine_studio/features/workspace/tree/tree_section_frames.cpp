/*
 * Builds the frames of the tree's sections and fills its menus. One widget class paints both
 * looks, upright strip and flat bar; the two makers choose the look, add the button if wanted and
 * then call followPalette, whose callback recomputes the accent and recolours that button.
 * paintEvent leaves room for the button by its size, so its margins must agree with the layouts
 * set in the makers. Titles arrive afterwards through setSectionFrameTitle.
 */
#include "features/workspace/tree/tree_section_frames.h"
#include "ui/components/menu_text.h"

#include "ui/components/material_icon.h"
#include "ui/theme/appearance.h"
#include "ui/theme/tessarine_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

const QColor kDanger = QColor::fromRgba(0xFF8A4A4A);

QString sectionIcon(WSSection s) {
    switch (s) {
        case WSSection::books:
            return QStringLiteral("menu_book");
        case WSSection::world:
            return QStringLiteral("public");
        case WSSection::planning:
            return QStringLiteral("lightbulb");
    }
    return {};
}

// A frame that toggles its section when tapped outside its add button.
class SectionFrame : public QWidget {
public:
    SectionFrame(WSSection section, QColor accent, bool vertical, std::function<void()> onToggle, QWidget* parent)
        : QWidget(parent),
          section_(section),
          accent_(std::move(accent)),
          vertical_(vertical),
          onToggle_(std::move(onToggle)) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground, false);
    }
    void setTitle(const QString& title) {
        title_ = title.toUpper();
        update();
    }
    QString title() const { return title_; }
    // The accent follows the palette's info colour.
    void followPalette() {
        // The button's icon was drawn in the old accent and has to be made anew; the frame's own
        // icons are drawn on each paint, so update is enough for them.
        followAppearance(this, [this] {
            accent_ = sectionAccent(section_);
            if (add) add->setIcon(materialIcon(QStringLiteral("add"), 16, accent_));
            update();
        });
    }
    QToolButton* add = nullptr;

protected:
    // Acts on release, so a press that is dragged out of the frame and let go there does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onToggle_) onToggle_();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = accent_;
        fill.setAlphaF(vertical_ ? 0.12f : 0.10f);
        p.fillRect(rect(), fill);
        QFont font = this->font();
        font.setBold(true);
        if (vertical_) {
            QColor border = accent_;
            border.setAlphaF(0.4f);
            p.fillRect(QRect(width() - 1, 0, 1, height()), border);
            materialIcon(sectionIcon(section_), 13, accent_).paint(&p, QRect((width() - 13) / 2, 5, 13, 13));
            font.setPixelSize(14);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
            p.setFont(font);
            p.setPen(accent_);
            // The title gets the height between the icon and the button. At 300 pixels with the
            // 20-pixel button, bottom is 276 and free 254; the text is elided to 250 and centred
            // at 149. In a very short strip free turns negative, hence the lower bound of 0.
            const int bottom = height() - 4 - (add ? add->height() : 0);
            const int free = bottom - 22;
            const QString text = QFontMetrics(font).elidedText(title_, Qt::ElideRight, std::max(0, free - 4));
            p.save();
            // After the turn the x axis runs up the strip, so the title reads from bottom to top
            // and the rectangle's width is measured along the strip's height.
            p.translate(width() / 2.0, 22 + free / 2.0);
            p.rotate(-90);
            p.drawText(QRect(-free / 2, -10, free, 20), Qt::AlignCenter, text);
            p.restore();
        } else {
            p.fillRect(QRect(0, 0, 3, height()), accent_);
            materialIcon(QStringLiteral("chevron_right"), 16, accent_).paint(&p, QRect(8, (height() - 16) / 2, 16, 16));
            materialIcon(sectionIcon(section_), 15, accent_).paint(&p, QRect(28, (height() - 15) / 2, 15, 15));
            font.setPixelSize(15);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
            p.setFont(font);
            p.setPen(accent_);
            // The 6 is the layout's right margin and the 4 a gap before the button: at 300 pixels
            // with a button the text runs from 50 to 270.
            const int right = width() - 6 - (add ? add->width() + 4 : 0);
            const QRect textRect(50, 0, right - 50, height());
            p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(font).elidedText(title_, Qt::ElideRight, textRect.width()));
        }
    }

private:
    WSSection section_;
    QColor accent_;
    bool vertical_;
    std::function<void()> onToggle_;
    QString title_;
};

QToolButton* addButton(const QColor& accent, std::function<void(const QPoint&)> onAdd, QWidget* parent) {
    auto* add = new QToolButton(parent);
    add->setObjectName(QStringLiteral("sectionAdd"));
    add->setAutoRaise(true);
    add->setFixedSize(20, 20);
    add->setIcon(materialIcon(QStringLiteral("add"), 16, accent));
    // The corner is worked out at the click, so it follows a moved window. onAdd is called without
    // a check and must be set.
    QObject::connect(add, &QToolButton::clicked, add,
                     [add, onAdd = std::move(onAdd)] { onAdd(add->mapToGlobal(QPoint(0, add->height()))); });
    return add;
}

}  // namespace

// The sections share the info colour's hue and differ in lightness. Qt gives grey a hue of -1,
// hence the lower bound of 0; its saturation of 0 is raised to 0.3.
QColor sectionAccent(WSSection section) {
    const QColor info = TessarineColors::info.toHsl();
    const double lightness[] = {0.7, 0.61, 0.52};
    const double saturation = std::clamp(info.hslSaturationF(), 0.3f, 0.72f);
    return QColor::fromHslF(std::max(0.0f, info.hslHueF()), saturation, lightness[int(section)], 1.0);
}

// Lightness rises by section: a base of 0.2 gives 0.2, 0.225 and 0.25, and the clamp holds a very
// light base at 1.
QColor sectionBackground(WSSection section) {
    const QColor blue = TessarineColors::interfaceBlue.toHsl();
    const double raise[] = {0.0, 0.025, 0.05};
    return QColor::fromHslF(std::max(0.0f, blue.hslHueF()), blue.hslSaturationF(),
                            std::clamp(blue.lightnessF() + raise[int(section)], 0.0, 1.0), 1.0);
}

QWidget* makeSectionStrip(WSSection section, const QColor& accent, bool withAdd, std::function<void()> onToggle,
                          std::function<void(const QPoint&)> onAdd, QWidget* parent) {
    auto* strip = new SectionFrame(section, accent, true, std::move(onToggle), parent);
    strip->setObjectName(QStringLiteral("sectionStrip_") + sectionName(section));
    strip->setFixedWidth(26);
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(3, 5, 3, 4);
    // The stretch pushes the button to the bottom, where the margin of 4 matches the one
    // paintEvent subtracts.
    column->addStretch(1);
    if (withAdd) {
        strip->add = addButton(accent, std::move(onAdd), strip);
        column->addWidget(strip->add, 0, Qt::AlignHCenter);
    }
    strip->followPalette();
    return strip;
}

QWidget* makeCollapsedBar(WSSection section, const QColor& accent, bool withAdd, std::function<void()> onToggle,
                          std::function<void(const QPoint&)> onAdd, QWidget* parent) {
    auto* bar = new SectionFrame(section, accent, false, std::move(onToggle), parent);
    bar->setObjectName(QStringLiteral("collapsedBar_") + sectionName(section));
    bar->setFixedHeight(34);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 6, 0);
    row->addStretch(1);
    if (withAdd) {
        bar->add = addButton(accent, std::move(onAdd), bar);
        row->addWidget(bar->add);
    }
    // Comes after the button is stored, so the callback finds it whenever it runs.
    bar->followPalette();
    return bar;
}

// Both widgets must come from the makers above, as the cast is unchecked, and neither may be null.
// Frames hold the title in capitals, so it is compared that way and an unchanged one causes no
// repaint; the tooltip keeps the given case.
void setSectionFrameTitle(QWidget* strip, QWidget* bar, const QString& title) {
    for (QWidget* w : {strip, bar}) {
        auto* frame = static_cast<SectionFrame*>(w);
        if (frame->title() != title.toUpper()) frame->setTitle(title);
        if (frame->add) frame->add->setToolTip(QStringLiteral("Add to ") + title);
    }
}


void fillTreeMenu(QMenu* menu, const QString& title, const std::vector<TreeMenuItem>& entries,
                  std::function<void(const TreeMenuItem&)> onChoose) {
    menu->setToolTipsVisible(true);
    QAction* header = menu->addAction(menuText(title.toUpper()));
    header->setEnabled(false);
    // Takes itself as an argument, since a lambda cannot call itself by name; the stated return
    // type is what lets it recurse.
    auto add = [&](auto&& self, QMenu* into, const std::vector<TreeMenuItem>& list) -> void {
        for (const TreeMenuItem& e : list) {
            switch (e.sort) {
                case TreeMenuItem::Sort::divider:
                    into->addSeparator();
                    break;
                case TreeMenuItem::Sort::submenu: {
                    QMenu* sub = into->addMenu(menuText(e.label));
                    if (!e.icon.isEmpty()) sub->setIcon(materialIcon(e.icon, 16, QColor(0x96, 0x98, 0xB4)));
                    self(self, sub, e.children);
                    break;
                }
                case TreeMenuItem::Sort::item: {
                    const QColor ink = e.danger ? kDanger : QColor(0x96, 0x98, 0xB4);
                    QAction* a = into->addAction(materialIcon(e.icon, 16, ink), menuText(e.label));
                    // The entry is copied, as the list may be gone when the item is chosen.
                    // Submenu items use the outer menu as context too, so their handlers end with
                    // it.
                    QObject::connect(a, &QAction::triggered, menu, [onChoose, e] { onChoose(e); });
                    break;
                }
            }
        }
    };
    add(add, menu, entries);
}

}  // namespace tessarine_studio
