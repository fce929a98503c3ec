/*
 * Shows the activity log and narrows it by search text and by component. When the watched provider
 * delivers a new list, render() builds an ActivityLogIndex over it, hands the counts to the chips
 * and calls refilter(). Typing in the search field and choosing a chip end in refilter() too: it
 * asks the index for the matching row numbers and gives them to the model, from which the delegate
 * paints. The index and the model hold a bare pointer to the list, so the list must outlive them,
 * and row numbers mean something only together with the list they came from. A component's numeric
 * value is its slot in the count arrays and the style lists, so values must stay within 0 to 13.
 */
#include "features/dashboard/activity_log_section.h"

#include "features/social/social_widgets.h"

#include "core/navigation/tessarine_section.h"
#include "core/providers/core_providers.h"
#include "core/registry/registries.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/material_icon.h"
#include "ui/help/documentation_dialog.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/utils/responsive.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStringMatcher>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::ActivityLog;
using tessarine_client::EventComponent;

namespace {

constexpr int kFilterChipHeight = 28;
constexpr int kFilterChipGap = 8;
const QColor kAllColour = QColor::fromRgba(0xFF6366F1);

// Takes the colour by value, so a shared theme colour passed in stays as it was. The alpha is
// replaced, not multiplied by the old one.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Layout and painting both take their fonts from here. A size or weight set elsewhere would make
// the measured chip widths disagree with what is drawn.
QFont chipLabelFont(const QFont& base, bool selected) {
    QFont f = base;
    f.setPixelSize(12);
    f.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    return f;
}

}  // namespace

// ---- the index ------------------------------------------------------------------------------------------

ActivityLogIndex::ActivityLogIndex(const ActivityList* list) : list_(list) {
    if (!list_) return;
    fieldStarts_.reserve(list_->size() * 2 + 1);
    qsizetype length = 0;
    for (const ActivityLog& entry : *list_)
        length += qsizetype(entry.description.size() + (entry.subDescription ? entry.subDescription->size() : 0) + 2);
    // The length was counted in UTF-8 bytes, which are at least as many as the UTF-16 units of the
    // same text. It only sizes the buffer; the real offsets are read from text_ as it grows.
    text_.reserve(length);
    for (const ActivityLog& entry : *list_) {
        fieldStarts_.push_back(text_.size());
        text_ += QString::fromStdString(entry.description).toLower();
        text_ += QLatin1Char('\n');
        // The second field is recorded even when the entry has no second line. Without it the
        // two-fields-a-row arithmetic in apply() would slip for all later rows.
        fieldStarts_.push_back(text_.size());
        if (entry.subDescription) text_ += QString::fromStdString(*entry.subDescription).toLower();
        text_ += QLatin1Char('\n');
        ++counts_[static_cast<std::size_t>(entry.component)];
    }
    // The closing entry lets apply() read fieldStarts_[field + 1] for the last field as well.
    fieldStarts_.push_back(text_.size());
}

// Walks the hits in text order, so the row numbers come out ascending and each at most once. A
// null list gives no rows; an empty query skips the text search and leaves only the component
// test.
std::vector<int> ActivityLogIndex::apply(std::optional<EventComponent> component, const QString& query) const {
    std::vector<int> out;
    if (!list_) return out;
    const int n = static_cast<int>(list_->size());
    const auto wantedRow = [&](int row) {
        return !component || (*list_)[static_cast<std::size_t>(row)].component == *component;
    };
    // The indexed text is in lower case and the matcher compares exactly, so the query has to be
    // lowered the same way.
    const QString wanted = query.toLower();
    if (wanted.isEmpty()) {
        out.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            if (wantedRow(i)) out.push_back(i);
        return out;
    }
    // Each hit counts only inside one field (a line break in a text or the query cannot join two),
    // and a row once taken, the search goes on from the next row.
    const QStringMatcher matcher(wanted);
    const qsizetype length = wanted.size();
    std::size_t field = 0;
    qsizetype from = 0;
    for (;;) {
        // The query is not empty here, so a hit lies before the end of the text. That keeps the
        // search for its field below from running past the closing entry of fieldStarts_.
        const qsizetype at = matcher.indexIn(text_, from);
        if (at < 0) break;
        while (fieldStarts_[field + 1] <= at) ++field;
        // The last character of a field's span is its line break, so a real hit must end before
        // it, hence < and not <=. In "ab\nc\n" with the starts 0, 3 and 5, "c" is found at 3 and 3
        // + 1 < 5 accepts it. The query "b\nc" is found at 1, but 1 + 3 < 3 fails.
        if (at + length < fieldStarts_[field + 1]) {
            const int row = static_cast<int>(field / 2);
            if (wantedRow(row)) out.push_back(row);
            // Jumps to the next row's first field whether or not the component test let this row
            // in, since a second hit in the same row could not change the answer. With n rows, the
            // last one gives field 2n, which is the closing entry, and the loop ends.
            field = std::size_t(row) * 2 + 2;
            if (field + 1 >= fieldStarts_.size()) break;
            from = fieldStarts_[field];
        } else {
            // Moves on by one character, not by the query's length, so that a hit overlapping the
            // refused one is still found.
            from = at + 1;
        }
    }
    return out;
}

// The C locale keeps month names and AM/PM in English whatever the system's language: 14:07 local
// time on 5 March 2024 reads "Mar 5, 2024 · 2:07 PM". A missing time gives a dash.
QString activityTimeLine(const std::optional<tessarine_client::DateTime>& time) {
    if (!time) return QString(QChar(0x2014));
    return QLocale::c().toString(time->toQDateTime().toLocalTime(), QStringLiteral("MMM d, yyyy \u00b7 h:mm AP"));
}

// ---- the rows -----------------------------------------------------------------------------------------

void ActivityRowModel::setRows(const ActivityList* list, std::vector<int> rows) {
    beginResetModel();
    list_ = list;
    rows_ = std::move(rows);
    endResetModel();
}

// Translates a shown row into a list entry: with rows_ = {4, 9}, row 1 is entry 9 of the list. A
// row out of range, such as the -1 of an invalid index, gives null, which data() and paint() rely
// on. The numbers in rows_ themselves are not checked.
const ActivityLog* ActivityRowModel::at(int row) const {
    if (!list_ || row < 0 || row >= rowCount()) return nullptr;
    return &(*list_)[static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)])];
}

QModelIndex ActivityRowModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || column != 0 || row < 0 || row >= static_cast<int>(rows_.size())) return {};
    return createIndex(row, 0);
}

int ActivityRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ActivityRowModel::data(const QModelIndex& index, int role) const {
    const ActivityLog* entry = at(index.row());
    if (!entry || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
    return QString::fromStdString(entry->description);
}

// The height does not depend on the entry, as the view's uniform item sizes require. Content that
// needs more room must raise kRowHeight for all rows.
QSize ActivityRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

void ActivityRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast is unchecked: this delegate works only on a view whose model is an ActivityRowModel
    // itself, not a proxy in front of one.
    const ActivityLog* entry = static_cast<const ActivityRowModel*>(index.model())->at(index.row());
    if (!entry) return;
    const ComponentStyle& style = styles_.at(static_cast<std::size_t>(entry->component));
    const QRect r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect tile(r.left() + 16, r.top() + 14, 36, 36);
    painter->setPen(Qt::NoPen);
    painter->setBrush(withAlpha(style.colour, 0.12));
    painter->drawRoundedRect(tile, 9, 9);
    // One picture per kind of component, made once: an icon drawn afresh for each row showed.
    const int kind = static_cast<int>(entry->component);
    // The key is the component alone, which is enough because styles_ is set once in the
    // constructor. If styles could change, this cache would have to be cleared with them.
    auto icon = icons_.find(kind);
    if (icon == icons_.end()) icon = icons_.insert(kind, materialIcon(style.icon, 20, style.colour).pixmap(20, 20));
    painter->drawPixmap(tile.adjusted(8, 8, -8, -8), *icon);

    // The badge at the right, then the texts in what is left.
    QFont badgeFont = option.font;
    badgeFont.setPixelSize(11);
    badgeFont.setWeight(QFont::DemiBold);
    const QFontMetrics bm(badgeFont);
    // The label's width plus 8 pixels of padding on either side. The badge is measured before the
    // texts because their width depends on where it begins.
    const int badgeWidth = bm.horizontalAdvance(style.label) + 16;
    const QRect badge(r.right() - 16 - badgeWidth, r.top() + 16, badgeWidth, 20);
    painter->setBrush(withAlpha(style.colour, 0.12));
    painter->drawRoundedRect(badge, 10, 10);
    painter->setFont(badgeFont);
    painter->setPen(style.colour);
    painter->drawText(badge, Qt::AlignCenter, style.label);

    const int x = tile.right() + 14;
    // For a row from 0 to 599 and a badge 80 wide, the badge begins at 503 and the text at 65,
    // which leaves 503 - 12 - 65 = 426. The floor of 40 keeps the width positive in a very narrow
    // row.
    const int width = std::max(40, badge.left() - 12 - x);
    QFont text = option.font;
    text.setPixelSize(14);
    const QFontMetrics tm(text);
    painter->setFont(text);
    painter->setPen(TessarineColors::ink);
    int y = r.top() + 12;
    painter->drawText(QRect(x, y, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      tm.elidedText(QString::fromStdString(entry->description), Qt::ElideRight, width));
    y += tm.height() + 2;
    QFont small = option.font;
    small.setPixelSize(12);
    const QFontMetrics sm(small);
    painter->setFont(small);
    painter->setPen(withAlpha(TessarineColors::softInk, 0.8));
    // Without a second line y does not advance, so the time moves up into its place.
    if (entry->subDescription && !entry->subDescription->empty()) {
        painter->drawText(QRect(x, y, width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          sm.elidedText(QString::fromStdString(*entry->subDescription), Qt::ElideRight, width));
        y += sm.height() + 2;
    }
    painter->drawText(QRect(x, y, width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter, activityTimeLine(entry->timestamp));
    // The rule under the row: one pixel of a plain fill (smoothing a straight line only blurs it).
    painter->fillRect(QRect(r.left() + 16, r.bottom(), r.width() - 32, 1), withAlpha(TessarineColors::softInk, 0.12));
    painter->restore();
}

// ---- the chips ----------------------------------------------------------------------------------------

FilterChipBar::FilterChipBar(std::vector<ComponentStyle> styles, QWidget* parent)
    : QWidget(parent), styles_(std::move(styles)), animation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("activityFilterChips"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Chips wrap, so the height follows from the width; this flag makes a layout ask
    // heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    animation_->setDuration(150);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    // The animation only moves blend_ from 0 to 1; which two chips it concerns is held in
    // selected_ and previous_.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        blend_ = v.toDouble();
        update();
    });
}

QString FilterChipBar::chipText(int chip) const {
    if (chip == 0) return QStringLiteral("All");
    return styles_.at(static_cast<std::size_t>(chip - 1)).label;
}

// Places chips from left to right and starts a new line when one would cross the width. It always
// returns 15 rectangles, so callers may index 0 to 14 and take back(). Painting, hit testing and
// the height all use it and so agree.
std::vector<QRect> FilterChipBar::layoutIn(int width) const {
    std::vector<QRect> out;
    int x = 0;
    int y = 0;
    for (int chip = 0; chip <= 14; ++chip) {
        // Measured in the heavier, selected font for every chip, so choosing one does not change
        // its width and push the others about.
        const QFontMetrics fm(chipLabelFont(font(), true));
        const int count = chip == 0 ? all_ : counts_[static_cast<std::size_t>(chip - 1)];
        // Padding, room for the dot, label, gap, count, padding. A label of 40 and a count of 12
        // give 14 + 10 + 40 + 6 + 12 + 14 = 96, and the next chip begins at 104.
        const int w = 14 + 10 + fm.horizontalAdvance(chipText(chip)) + 6 + fm.horizontalAdvance(QString::number(count)) + 14;
        // The test x > 0 keeps a chip wider than the whole bar on its line instead of leaving an
        // empty line above it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += kFilterChipHeight + kFilterChipGap;
        }
        out.emplace_back(x, y, w, kFilterChipHeight);
        x += w + kFilterChipGap;
    }
    return out;
}

// A QRect's bottom() is its last pixel row, so 1 is added: two lines of chips end at 63 and need
// 64.
int FilterChipBar::heightForWidth(int width) const { return layoutIn(std::max(1, width)).back().bottom() + 1; }

QSize FilterChipBar::sizeHint() const { return {600, heightForWidth(width() > 0 ? width() : 600)}; }

void FilterChipBar::resizeEvent(QResizeEvent*) { rects_ = layoutIn(width()); }

// Takes chips 0 to 14 without a check.
QRect FilterChipBar::chipRect(int chip) const {
    const auto rects = layoutIn(width());
    return rects[static_cast<std::size_t>(chip)];
}

void FilterChipBar::setCounts(int all, std::array<int, 14> counts) {
    all_ = all;
    counts_ = counts;
    rects_ = layoutIn(width());
    // Longer numbers widen chips and may wrap them onto another line, so the parent layout has to
    // ask for the height again.
    updateGeometry();
    update();
}

// Turns the component into a chip number, no component being chip 0, and starts the blend from the
// old chip to the new one. Choosing the current chip again returns early and leaves a running
// blend alone. Only two chips take part, so one still fading from an earlier change drops to its
// unselected look at once.
void FilterChipBar::setSelected(std::optional<EventComponent> component) {
    const int next = component ? static_cast<int>(*component) + 1 : 0;
    if (next == selected_) return;
    previous_ = selected_;
    selected_ = next;
    blend_ = 0;
    animation_->stop();
    animation_->start();
    update();
}

void FilterChipBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto rects = layoutIn(width());
    for (int chip = 0; chip <= 14; ++chip) {
        const QColor colour = chip == 0 ? kAllColour : styles_.at(static_cast<std::size_t>(chip - 1)).colour;
        // How selected the chip looks now: 1 once chosen, 0 when not, in between while it changes.
        double on = chip == selected_ ? blend_ : chip == previous_ ? 1 - blend_ : 0;
        const QColor grey = withAlpha(TessarineColors::softInk, 0.8);
        // Half a pixel inwards, so that the one-pixel outline falls on whole pixels and stays
        // inside the chip.
        const QRectF box = QRectF(rects[static_cast<std::size_t>(chip)]).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(mix(withAlpha(TessarineColors::softInk, 0.2), withAlpha(colour, 0.45), on), 1));
        p.setBrush(mix(QColor(Qt::white), withAlpha(colour, 0.10), on));
        p.drawRoundedRect(box, kFilterChipHeight / 2.0, kFilterChipHeight / 2.0);
        int x = static_cast<int>(box.left()) + 14;
        if (on > 0.01) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(colour, on));
            p.drawEllipse(QPointF(x + 3, box.center().y()), 3, 3);
        }
        // The dot's room is taken even when no dot is drawn, so the label does not move as the dot
        // fades in.
        x += 10;
        // A weight is not blended like the colours, so the label switches at the halfway point.
        const QFont label = chipLabelFont(font(), on > 0.5);
        p.setFont(label);
        p.setPen(mix(grey, colour, on));
        const QFontMetrics fm(label);
        const QString text = chipText(chip);
        p.drawText(QRect(x, static_cast<int>(box.top()), fm.horizontalAdvance(text) + 2, kFilterChipHeight), Qt::AlignVCenter, text);
        x += fm.horizontalAdvance(text) + 6;
        const int count = chip == 0 ? all_ : counts_[static_cast<std::size_t>(chip - 1)];
        p.setFont(chipLabelFont(font(), false));
        p.setPen(mix(grey, withAlpha(colour, 0.7), on));
        p.drawText(QRect(x, static_cast<int>(box.top()), 60, kFilterChipHeight), Qt::AlignVCenter, QString::number(count));
    }
}

// Only reports the chip under the pointer; the look changes when the owner calls setSelected(). A
// release in a gap between chips does nothing.
void FilterChipBar::mouseReleaseEvent(QMouseEvent* event) {
    const auto rects = layoutIn(width());
    for (int chip = 0; chip <= 14; ++chip)
        if (rects[static_cast<std::size_t>(chip)].contains(event->position().toPoint())) {
            if (onChip) onChip(chip);
            return;
        }
}

// ---- the section ----------------------------------------------------------------------------------------

ActivityLogSection::ActivityLogSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("activityLogSection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 24, 32, 0);
    outer->setSpacing(12);

    header_ = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 12);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Activity Log"), header_);
    title->setObjectName(QStringLiteral("activityLogTitle"));
    title->setStyleSheet(QStringLiteral("font-family:'Plus Jakarta Sans';font-size:26px;font-weight:800;"));
    titles->addWidget(title);
    titles->addWidget(new QLabel(QStringLiteral("Your complete writing history."), header_));
    headerRow->addLayout(titles, 1);
    help_ = new HelpIconButton(QStringLiteral("activity_log"), container_, header_);
    headerRow->addWidget(help_);
    back_ = new QPushButton(materialIcon(QStringLiteral("arrow_back"), 16, TessarineColors::softInk),
                            QStringLiteral("Back to Dashboard"), header_);
    back_->setObjectName(QStringLiteral("backToDashboard"));
    back_->setFlat(true);
    back_->setCursor(Qt::PointingHandCursor);
    headerRow->addWidget(back_);
    outer->addWidget(header_);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:rgba(0,0,0,25);"));
    outer->addWidget(line);
    connect(back_, &QPushButton::clicked, this,
            [this] { container_.read(requestedSectionProvider.notifier()).request(TessarineSection::dashboard); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    search_ = new QLineEdit(body);
    search_->setObjectName(QStringLiteral("activitySearch"));
    search_->setPlaceholderText(QStringLiteral("Search activities\u2026"));
    search_->addAction(materialIcon(QStringLiteral("search"), 16, TessarineColors::softInk), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);
    chips_ = new FilterChipBar(componentStyles(registries(container_)), body);
    column->addWidget(chips_);
    count_ = new QLabel(body);
    count_->setObjectName(QStringLiteral("activityCount"));
    count_->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(TessarineColors::softInk.name()));
    column->addWidget(count_);
    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:rgba(0,0,0,20);"));
    column->addWidget(divider);
    list_ = new QListView(body);
    list_->setObjectName(QStringLiteral("activityList"));
    model_ = new ActivityRowModel(list_);
    list_->setModel(model_);
    // The chips and the delegate get the same style list, so a row's badge matches its chip in
    // label and colour.
    list_->setItemDelegate(new ActivityRowDelegate(componentStyles(registries(container_)), list_));
    // Lets the view take one row's size for all instead of asking for each, which matters for a
    // long log.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    column->addWidget(list_, 1);
    empty_ = new QLabel(body);
    empty_->setObjectName(QStringLiteral("activityEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);
    page_ = new LoadingPage(body, this);
    outer->addWidget(page_, 1);

    connect(search_, &QLineEdit::textChanged, this, [this] { refilter(); });
    chips_->onChip = [this](int chip) { chooseChip(chip); };
    // Made last because render() uses the page, the chips, the search field, the model and the
    // labels, all of which must exist by then.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

// Error, loading and content are told apart in that order. The first two leave the index, the
// model and the filter untouched.
void ActivityLogSection::render(ConsumerRef& ref) {
    const auto log = ref.watch(authorActivityLogProvider);
    if (log.hasError()) {
        page_->showMessage(QString(), QStringLiteral("Could not load activity."), false);
        return;
    }
    const ActivityList* list = log.valueOrNull();
    if (!list) {
        page_->showSpinner();
        return;
    }
    // Comes before the check for an unchanged list, so that the content returns after an error or
    // a spinner even when the list is the same one.
    page_->showContent();
    // Compares addresses, not contents: a repeated render with the same list keeps the rows as
    // they are and costs no new index.
    if (shown_.valueOrNull() == list) return;
    // A new list: prepared once, its counts made once.
    shown_ = log;
    // The model keeps its former list and rows until refilter() below replaces them, so nothing
    // may make the view read rows in between.
    index_ = ActivityLogIndex(list);
    std::array<int, 14> counts{};
    // These counts cover the whole log; the search text does not change the numbers on the chips.
    for (EventComponent c : allComponents()) counts[static_cast<std::size_t>(c)] = index_.count(c);
    chips_->setCounts(index_.total(), counts);
    refilter();
}

void ActivityLogSection::chooseChip(int chip) {
    if (chip == 0) {
        filter_.reset();
    } else {
        // setSelected() finds the chip from the component's numeric value plus 1, while this takes
        // the component by position. Both agree only while allComponents() lists the components by
        // value: chip 4 must give the component with value 3.
        const EventComponent picked = allComponents()[static_cast<std::size_t>(chip - 1)];
        // The chosen chip again goes back to "All".
        if (filter_ == picked) filter_.reset();
        else filter_ = picked;
    }
    chips_->setSelected(filter_);
    refilter();
}

// Combines the current filter with the current search text, so both survive the arrival of a new
// list. Before the first list the index is empty and this shows 0 of 0 entries.
void ActivityLogSection::refilter() {
    std::vector<int> rows = index_.apply(filter_, search_->text());
    count_->setText(QStringLiteral("Showing %1 of %2 entries").arg(rows.size()).arg(index_.total()));
    // Read before the rows are moved into the model; afterwards the local vector must not be
    // relied on.
    const bool none = rows.empty();
    model_->setRows(index_.list(), std::move(rows));
    // List and message share the same place in the column, so exactly one of them is shown.
    list_->setVisible(!none);
    empty_->setVisible(none);
    empty_->setText(index_.total() == 0 ? QStringLiteral("No activity recorded yet.")
                                        : QStringLiteral("No results for the current search or filter."));
}

// isHidden() tells whether the label itself was hidden, so the answer does not depend on the
// section being on screen, as isVisible() would.
QString ActivityLogSection::listMessage() const { return empty_->isHidden() ? QString() : empty_->text(); }

void ActivityLogSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The compact header has no help button.
    help_->setVisible(!isMobileScreen(*this));
}

}  // namespace tessarine_studio
