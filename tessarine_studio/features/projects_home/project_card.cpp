/*
 * Builds a project's card from child widgets for the star, the menu and the covers, and paints the
 * rest by hand. The constructor decides once, from the data and the allowed actions, which
 * children exist and which are enabled; resizeEvent then keeps the star and menu in their corners.
 * Painting walks down the card with a running y, from title to captions, genres and counts, while
 * the footer is measured from the bottom edge. Clicks leave the card as signals, and its own state
 * stays unchanged by them.
 */
#include "features/projects_home/project_card.h"

#include "core/registry/studio_commands.h"
#include "features/projects_home/projects_home_style.h"
#include "ui/components/book_cover_image.h"
#include "ui/components/shell_icons.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace tessarine_studio {

namespace {

// The card's layout, in logical pixels.
constexpr int kPadding = 16;  // left and right text margin
constexpr int kCornerRadius = 14;
constexpr int kStarSize = 26;
constexpr int kStarInset = 3;
constexpr int kStarMargin = 12;  // from the top right corner
constexpr int kMenuMarginRight = 10;
constexpr int kMenuMarginBottom = 8;
constexpr int kTitleTop = 14;
constexpr int kTitleLineHeight = 22;
constexpr int kTitlePixelSize = 16;
constexpr int kTitleRightGap = 48;  // keeps the title clear of the star
constexpr int kCoverTop = 64;
constexpr int kCoverWidth = 48;
constexpr int kCoverHeight = 68;
// With covers 48 wide this leaves a gap of 14. Captions are 56 wide, so neighbours stay 6 apart; a
// caption width above this step would make them overlap.
constexpr int kCoverStep = 62;  // cover width plus the gap to the next
constexpr int kCoverCaptionWidth = 56;
constexpr int kCoverCaptionHeight = 16;
// Covers end at 64 + 68 = 132 and their captions near 151, so this has to move along with the
// cover and caption sizes.
constexpr int kBelowCovers = 156;  // where the genres line starts when covers are shown
constexpr int kSmallPixelSize = 11;
constexpr int kBodyPixelSize = 13;
constexpr int kGenresGap = 4;
constexpr int kLineHeight = 18;
constexpr int kGenresToCounts = 28;
constexpr int kCountIcon = 14;
constexpr int kCountIconGap = 4;  // icon to its text
constexpr int kCountGap = 16;     // one count to the next
constexpr int kFooterHeight = 36;
constexpr int kFooterTextHeight = 28;
constexpr int kFooterMenuRoom = 50;
constexpr int kNarrowHeight = 150;
constexpr int kHeightWithoutCovers = 170;
constexpr int kHeightWithCovers = 236;
const QColor kUnpinnedStar(0xFF9E9E9E);

using projects_home::cardFill;
using projects_home::cardInk;
using projects_home::mutedInk;

// Works on a copy of the widget's font, keeping its family while fixing the size in pixels, the
// unit of the layout constants above.
QFont pixelFont(const QFont& base, int px, bool bold = false) {
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The name on at most two lines: the first breaks at a space, the second is cut with an ellipsis.
std::pair<QString, QString> titleLines(const QString& title, const QFontMetrics& fm, int width) {
    if (fm.horizontalAdvance(title) <= width) return {title, QString()};
    int cut = title.size();
    while (cut > 0 && fm.horizontalAdvance(title.left(cut)) > width) --cut;
    const int space = title.left(cut).lastIndexOf(QLatin1Char(' '));
    // A single long word has no space to break at and is split where it stops fitting. A space at
    // index 0 is refused too, since it would leave the first line empty.
    if (space > 0) cut = space;
    return {title.left(cut), fm.elidedText(title.mid(cut).trimmed(), Qt::ElideRight, width)};
}

// A disabled action does not trigger, so its signal stays silent. The tooltip shows because the
// menu holding the action turns tooltips on.
void markUnavailable(QAction* action) {
    action->setEnabled(false);
    action->setToolTip(QString::fromUtf8(kNotAvailableYet));
}

}  // namespace

// The data is moved into data_ first, so the body has to read data_ and not the emptied parameter.
ProjectCard::ProjectCard(ProjectCardData data, bool narrow, ProjectCardActions actions, QWidget* parent)
    : QWidget(parent), data_(std::move(data)), narrow_(narrow), openable_(actions.open) {
    setAccessibleName(data_.name);
    if (openable_) setCursor(Qt::PointingHandCursor);

    star_ = new ShellIconView(data_.pinned ? ShellIcon::star : ShellIcon::starOutline,
                              data_.pinned ? currentTheme().colorScheme.primary : kUnpinnedStar, kStarSize, this,
                              kStarInset);
    star_->setAccessibleName(data_.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
    if (actions.pin) {
        star_->makeClickable();
        star_->setToolTip(data_.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
        QObject::connect(star_, &QAbstractButton::clicked, this, &ProjectCard::pinRequested);
    } else {
        // Faded, and hover still explains why the star does nothing.
        star_->set(star_->icon(), withOpacity(star_->color(), 0.3));
        star_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        star_->setEnabled(false);
        star_->setToolTip(QString::fromUtf8(kNotAvailableYet));
    }

    menu_ = new QToolButton(this);
    menu_->setIcon(shellIcon(ShellIcon::moreHoriz, mutedInk()));
    menu_->setAccessibleName(QStringLiteral("Project actions"));
    menu_->setAutoRaise(true);
    menu_->setPopupMode(QToolButton::InstantPopup);
    menu_->setStyleSheet(QStringLiteral("QToolButton { border: none; } QToolButton::menu-indicator { image: none; }"));
    // Parented to the button, which in turn belongs to the card, so the menu and its actions are
    // destroyed with the card.
    auto* menu = new QMenu(menu_);
    // QMenu hides the tooltips of its actions by default; without this the reason for a disabled
    // entry would not appear.
    menu->setToolTipsVisible(true);
    edit_ = menu->addAction(QStringLiteral("Edit"), this, &ProjectCard::editRequested);
    export_ = menu->addAction(QStringLiteral("Export"), this, &ProjectCard::exportRequested);
    delete_ = menu->addAction(QStringLiteral("Delete"), this, &ProjectCard::deleteRequested);
    if (!actions.edit) markUnavailable(edit_);
    if (!actions.exportProject) markUnavailable(export_);
    if (!actions.remove) markUnavailable(delete_);
    menu_->setMenu(menu);

    // A narrow card creates no cover widgets. covers_ then stays empty, which also makes
    // paintEvent skip the captions and place the genres right below the title.
    if (!narrow_) {
        int x = kPadding;
        for (const auto& cover : data_.covers) {
            auto* image = new BookCoverImage(cover.path, BookCoverSide::front, this);
            image->setGeometry(x, kCoverTop, kCoverWidth, kCoverHeight);
            // Lets a click on a cover fall through to the card, so it opens the project like a
            // click on the background.
            image->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Holds plain pointers, as the card owns the images as their parent. Entry i must stay
            // the image of data_.covers[i], because paintEvent takes the caption by the same
            // index.
            covers_.push_back(image);
            x += kCoverStep;
        }
    }
    // The card has no layout and no size hint of its own, so this minimum sets its height, and the
    // Fixed policy below keeps a parent layout from stretching it. It must come after the loop
    // that fills covers_.
    setMinimumHeight(narrow_ ? kNarrowHeight : (covers_.empty() ? kHeightWithoutCovers : kHeightWithCovers));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Defined here because the header merely forward-declares ShellIconView, and the conversion to its
// base class needs the full type.
QAbstractButton* ProjectCard::starButton() const { return star_; }

// Both children hang from the right edge and the menu also from the bottom, so they have to follow
// each size change. The covers are placed from the left and top and keep the geometry set in the
// constructor.
void ProjectCard::resizeEvent(QResizeEvent*) {
    star_->move(width() - star_->width() - kStarMargin, kStarMargin);
    menu_->move(width() - menu_->width() - kMenuMarginRight, height() - menu_->height() - kMenuMarginBottom);
}

void ProjectCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(TessarineColors::mist, 0.35), 1));
    p.setBrush(cardFill());
    // The half-pixel inset centres the one-pixel outline on whole pixels, keeping it sharp and
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);

    const int textWidth = width() - kPadding - kTitleRightGap;
    const QFont title = pixelFont(font(), kTitlePixelSize, true);
    p.setFont(title);
    p.setPen(cardInk());
    // Measured with the same bold font that is set on the painter; other metrics would break the
    // lines at the wrong place.
    const auto [first, second] = titleLines(data_.name, QFontMetrics(title), textWidth);
    int y = kTitleTop;
    p.drawText(QRect(kPadding, y, textWidth, kTitleLineHeight), Qt::AlignLeft | Qt::AlignVCenter, first);
    y += kTitleLineHeight;
    if (!second.isEmpty()) {
        p.drawText(QRect(kPadding, y, textWidth, kTitleLineHeight), Qt::AlignLeft | Qt::AlignVCenter, second);
        y += kTitleLineHeight;
    }

    const QFont small = pixelFont(font(), kSmallPixelSize);
    if (!covers_.empty()) {
        p.setFont(small);
        p.setPen(mutedInk());
        // Captions are wider than covers, so each starts (56 - 48) / 2 = 4 pixels further left to
        // stay centred under its image.
        const int captionShift = (kCoverCaptionWidth - kCoverWidth) / 2;
        for (std::size_t i = 0; i < covers_.size(); ++i) {
            const QRect under(covers_[i]->x() - captionShift, covers_[i]->geometry().bottom() + 4, kCoverCaptionWidth,
                              kCoverCaptionHeight);
            p.drawText(under, Qt::AlignHCenter,
                       QFontMetrics(small).elidedText(data_.covers[i].title, Qt::ElideRight, kCoverCaptionWidth));
        }
        // Replaces the position reached by the title, so the lines below start at the same height
        // for one-line and two-line titles. Without covers y stays at 36 after one line or 58
        // after two.
        y = kBelowCovers;
    }

    const QFont body = pixelFont(font(), kBodyPixelSize);
    const int lineWidth = width() - 2 * kPadding;
    p.setFont(body);
    p.setPen(mutedInk());
    p.drawText(QRect(kPadding, y + kGenresGap, lineWidth, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(body).elidedText(data_.genresText, Qt::ElideRight, lineWidth));
    y += kGenresToCounts;

    const std::pair<ShellIcon, QString> counts[] = {
        {ShellIcon::book, data_.booksText}, {ShellIcon::list, data_.chaptersText}, {ShellIcon::grid, data_.scenesText}};
    int x = kPadding;
    for (const auto& [icon, text] : counts) {
        paintShellIcon(p, icon, QRectF(x, y + 1, kCountIcon, kCountIcon), mutedInk());
        p.setPen(cardInk());
        const int w = QFontMetrics(body).horizontalAdvance(text);
        const int textLeft = x + kCountIcon + kCountIconGap;
        // The 4 extra pixels keep the last glyph from being clipped; they are not added to the
        // advance below. Starting at x = 16, a text 50 wide begins at 34 and the next icon at 34 +
        // 50 + 16 = 100.
        p.drawText(QRect(textLeft, y - 1, w + 4, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
        x = textLeft + w + kCountGap;
    }

    const int footer = height() - kFooterHeight;
    // Stops the text short of the right edge to leave room for the menu button, which sits in the
    // same corner.
    const int footerWidth = width() - kPadding - kFooterMenuRoom;
    p.setPen(QPen(withOpacity(TessarineColors::mist, 0.3), 1));
    p.drawLine(kPadding, footer, width() - kPadding, footer);
    p.setPen(mutedInk());
    p.setFont(small);
    p.drawText(QRect(kPadding, footer + 4, footerWidth, kFooterTextHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(small).elidedText(data_.lastEditedText, Qt::ElideRight, footerWidth));
}

// Qt delivers the release to the widget that was pressed even when the pointer has left it, so the
// bounds test lets the user cancel by dragging off the card.
void ProjectCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (openable_) Q_EMIT openRequested();
}

}  // namespace tessarine_studio
