/*
 * Provides the small widgets and layout helpers that social screens are built from. The vote row
 * and the tag chips store their data, compute their geometry anew from it for painting, sizing and
 * clicks alike, and report clicks through callbacks without changing their own state. The helper
 * functions build captioned rows and centred messages as ordinary child widgets of the given
 * parent. LoadingPage stacks a spinner, such a message and its content, and switches between them
 * without destroying any.
 */
#include "features/social/social_widgets.h"

#include "ui/components/controls/progress_circle.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

constexpr int kRowHeight = 22;
constexpr int kChipGap = 6;

QFont rowFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(12);
    return f;
}

}  // namespace

// ---- vote row ---------------------------------------------------------------------------------------

VoteRowWidget::VoteRowWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("voteRow"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The only way the shown counts and vote change: a click just calls onVote, and the owner is
// expected to pass the new numbers here. Longer numbers need a wider row, hence updateGeometry
// besides the repaint.
void VoteRowWidget::setVotes(std::int64_t ups, std::int64_t downs, std::optional<std::int64_t> vote) {
    ups_ = ups;
    downs_ = downs;
    vote_ = vote;
    updateGeometry();
    update();
}

VoteRowGeometry VoteRowWidget::geometryNow() const {
    return voteRowGeometry(QPoint(0, 0), kRowHeight, rowFont(font()), ups_, downs_);
}

QSize VoteRowWidget::sizeHint() const {
    const QRect whole = geometryNow().whole();
    // right() is the last pixel inside, so + 1 gives the width and one more is spare: a row
    // covering 0 to 79 asks for 81.
    return {whole.right() + 2, kRowHeight};
}

void VoteRowWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintVoteRow(painter, geometryNow(), ups_, downs_, vote_, mutedInk(), rowFont(font()));
}

void VoteRowWidget::mouseReleaseEvent(QMouseEvent* event) {
    const VoteRowGeometry g = geometryNow();
    const QPoint at = event->position().toPoint();
    // The same 4 pixel margin as on the post tiles; the up arrow is tested first and wins where
    // the two areas overlap.
    if (g.up.adjusted(-4, -4, 4, 4).contains(at)) {
        if (onVote) onVote(1);
    } else if (g.down.adjusted(-4, -4, 4, 4).contains(at)) {
        if (onVote) onVote(-1);
    }
}

// ---- tag chips --------------------------------------------------------------------------------------

TagChipsWidget::TagChipsWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tagChips"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The layout then asks heightForWidth, as a narrower widget needs more lines of chips.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TagChipsWidget::setTags(std::vector<std::string> tags) {
    tags_ = std::move(tags);
    updateGeometry();
    update();
}

// Fills line after line: each chipRow call gets the tags not yet placed and returns the chips of
// one line. With five tags of which three fit, the second round starts at next = 3, one chip
// height plus 6 lower.
std::vector<ChipGeometry> TagChipsWidget::layoutIn(int width) const {
    std::vector<ChipGeometry> out;
    int y = 0;
    std::size_t next = 0;
    while (next < tags_.size()) {
        const std::vector<std::string> rest(tags_.begin() + static_cast<std::ptrdiff_t>(next), tags_.end());
        auto line = chipRow(QPoint(0, y), std::max(40, width), rest, rest.size(), font());
        // A line without chips would leave next unchanged and the loop would never end.
        if (line.empty()) break;
        next += line.size();
        out.insert(out.end(), line.begin(), line.end());
        y += kChipHeight + kChipGap;
    }
    return out;
}

std::vector<ChipGeometry> TagChipsWidget::chips() const { return layoutIn(width()); }

int TagChipsWidget::heightForWidth(int width) const {
    const auto chips = layoutIn(width);
    // The last chip lies on the lowest line, so its bottom edge gives the height; no tags means
    // height 0.
    return chips.empty() ? 0 : chips.back().box.bottom() + 1;
}

QSize TagChipsWidget::sizeHint() const { return {200, heightForWidth(width() > 0 ? width() : 400)}; }

void TagChipsWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintChips(painter, chips(), palette().color(QPalette::Link), font());
}

void TagChipsWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    for (const ChipGeometry& chip : chips()) {
        if (!chip.box.contains(at)) continue;
        if (onTag) onTag(chip.tag);
        return;
    }
}

// ---- dividers and messages --------------------------------------------------------------------------

QWidget* sectionDivider(const QString& label, QLabel** labelOut, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(10);
    auto* text = new QLabel(label.toUpper(), row);
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("sectionDividerLabel"));
    // The HexArgb name keeps the colour's alpha, which the default name would drop.
    text->setStyleSheet(QStringLiteral("color:%1;font-size:11px;font-weight:800;letter-spacing:1.2px;")
                            .arg(mutedInk().name(QColor::HexArgb)));
    auto* line = new QFrame(row);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:rgba(0,0,0,30);"));
    layout->addWidget(text);
    layout->addWidget(line, 1);
    // The row owns the label; the caller gets only a pointer for changing the text later.
    if (labelOut) *labelOut = text;
    return row;
}

QWidget* sectionCaption(const QString& label, QWidget* trailing, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 10, 0, 6);
    auto* text = new QLabel(label.toUpper(), row);
    text->setStyleSheet(QStringLiteral("font-size:10pt;font-weight:800;letter-spacing:1.2px;color:%1;")
                            .arg(mutedInk().name(QColor::HexArgb)));
    auto* line = new QFrame(row);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:rgba(0,0,0,30);"));
    layout->addWidget(text);
    layout->addWidget(line, 1);
    if (trailing) layout->addWidget(trailing);
    return row;
}

// For example, five items with keep = 1 lose the first four. A layout with no more than keep items
// is left as it is.
void clearLayout(QLayout* layout, int keep) {
    while (layout->count() > keep) {
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the item over to the caller. Deleting it frees the layout's entry only, not
        // the widget.
        delete item;
    }
}

QWidget* centredMessage(const QString& icon, const QString& text, bool failure, QWidget* parent, QLabel** textOut,
                        QLabel** iconOut) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 32, 16, 32);
    column->addStretch(1);
    auto* glyph = new QLabel(box);
    glyph->setAlignment(Qt::AlignCenter);
    if (!icon.isEmpty()) glyph->setPixmap(materialIcon(icon, 40, mutedInk()).pixmap(40, 40));
    // The label exists even without an icon, so that LoadingPage can give it a picture later.
    glyph->setVisible(!icon.isEmpty());
    auto* label = new QLabel(text, box);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("centredMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    if (failure) label->setStyleSheet(QStringLiteral("color:#C62828;"));
    column->addWidget(glyph);
    column->addWidget(label);
    column->addStretch(1);
    if (textOut) *textOut = label;
    if (iconOut) *iconOut = glyph;
    return box;
}

LoadingPage::LoadingPage(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    stack_ = new QStackedLayout(this);
    spinner_ = new QWidget(this);
    auto* spinnerLayout = new QVBoxLayout(spinner_);
    spinnerLayout->addStretch(1);
    spinnerLayout->addWidget(new ProgressCircle(24, spinner_), 0, Qt::AlignCenter);
    spinnerLayout->addStretch(1);
    // Fills text_ and icon_, which the next line and showMessage rely on.
    messageBox_ = centredMessage(QString(), QString(), false, this, &text_, &icon_);
    text_->setObjectName(QStringLiteral("pageMessage"));
    // The page becomes the content's parent and so deletes it with itself; content must not be
    // null.
    content_->setParent(this);
    stack_->addWidget(spinner_);
    stack_->addWidget(messageBox_);
    stack_->addWidget(content_);
    showSpinner();
}

void LoadingPage::showSpinner() { stack_->setCurrentWidget(spinner_); }

void LoadingPage::showMessage(const QString& icon, const QString& text, bool failure, std::optional<QColor> iconColour) {
    icon_->setVisible(!icon.isEmpty());
    if (!icon.isEmpty()) icon_->setPixmap(materialIcon(icon, 40, iconColour.value_or(mutedInk())).pixmap(40, 40));
    text_->setText(text);
    // The empty style sheet removes the red that an earlier failure may have left.
    text_->setStyleSheet(failure ? QStringLiteral("color:#C62828;") : QString());
    stack_->setCurrentWidget(messageBox_);
}

void LoadingPage::showContent() { stack_->setCurrentWidget(content_); }

// The label keeps its last text while another page shows, so the current page is checked first.
QString LoadingPage::message() const { return stack_->currentWidget() == messageBox_ ? text_->text() : QString(); }

bool LoadingPage::showsSpinner() const { return stack_->currentWidget() == spinner_; }

}  // namespace tessarine_studio
