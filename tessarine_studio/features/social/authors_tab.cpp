/*
 * Builds the author directory: a searchable list, the profile of the chosen author and a panel of
 * favourites, which fold into a single column on a narrow screen. User actions go out through
 * runSearch(), toggle() and select(); data comes back through render(), which watches the two
 * providers and hands their lists to the model, the favourite tiles and the stars. The chosen
 * author lives in selected_ and is copied as an id into the list model. Changing it means updating
 * the model and the panel first, then rendering, then calling arrange(), which alone decides what
 * is visible. The profile panel loads its own full record and may be deleted while that load is
 * still waiting.
 */
#include "features/social/authors_tab.h"

#include "features/social/discussion_painting.h"
#include "features/social/social_widgets.h"

#include "core/providers/client_provider.h"
#include "core/providers/public_site.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/avatar_circle.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/components/material_icon.h"
#include "ui/help/documentation_dialog.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/utils/responsive.h"

#include "protocol/client.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::AuthorProfile;
using tessarine_client::PublishedWork;
using tessarine_client::UuidValue;

namespace {

constexpr int kTileHeight = 64;
constexpr int kListAvatar = 40;
constexpr int kStar = 20;
const QColor kGold = QColor::fromRgba(0xFFD4A93A);
const QString kDirectoryOwner = QStringLiteral("AuthorsTab");

// An absent pen name and an empty one both give the fallback, which differs by place: "Unknown
// Author" in the list and profile, "Unknown" in the favourites, "Author" in the narrow bar.
QString penNameOr(const AuthorProfile& a, const QString& fallback) {
    return a.penName && !a.penName->empty() ? QString::fromStdString(*a.penName) : fallback;
}

// Works on a copy, so the shared softInk colour keeps its own opacity.
QColor faint() {
    QColor c = TessarineColors::softInk;
    c.setAlphaF(0.45);
    return c;
}

// The glyph and colour are kept apart from starIcon() because the tile delegate paints a pixmap
// from them, while buttons need an icon; both ways show the same star.
QString starGlyph(bool favorite) { return favorite ? QStringLiteral("star") : QStringLiteral("star_border"); }
QColor starColour(bool favorite) { return favorite ? kGold : faint(); }

QIcon starIcon(bool favorite, int size) { return materialIcon(starGlyph(favorite), size, starColour(favorite)); }

QToolButton* starButton(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setIconSize(QSize(22, 22));
    return b;
}

// Icon, tooltip and the "favorite" property change together, so what the button shows and what can
// be read from it agree.
void setStar(QToolButton* star, bool favorite) {
    star->setIcon(starIcon(favorite, 22));
    star->setToolTip(favorite ? QStringLiteral("Remove from favorites") : QStringLiteral("Add to favorites"));
    star->setProperty("favorite", favorite);
}

QLabel* plainLabel(const QString& text, const QString& style, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // Names, biographies and titles come from profiles. QLabel's default format would render text
    // that looks like markup as rich text; plain text shows it letter for letter.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!style.isEmpty()) l->setStyleSheet(style);
    return l;
}

// A link that opens its address in the browser only when it is a web address.
QLabel* linkLabel(const QString& text, std::function<std::optional<QUrl>()> target, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // An address that would not open (say "javascript:…") is shown as plain text, not as a link.
    if (!target()) {
        label->setStyleSheet(QStringLiteral("color:%1;").arg(mutedInk().name()));
        return label;
    }
    // From here on the target gave an address at least once. The test above has to come before
    // target is moved into the opener, which leaves the local function unusable.
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("color:%1;text-decoration:underline;").arg(parent->palette().color(QPalette::Link).name()));
    // An event filter turns a plain QLabel into a link without a signal or a label subclass. It
    // overrides just one virtual method, so this local class needs no Q_OBJECT.
    struct Opener : QObject {
        std::function<std::optional<QUrl>()> target;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::MouseButtonRelease) return false;
            // The target is asked again at the click, so the address opened has passed the check
            // at that moment too. A release of any mouse button counts.
            if (const auto url = target()) QDesktopServices::openUrl(*url);
            return true;
        }
    };
    auto* opener = new Opener;
    // The label owns its opener, so the filter and the captured address live exactly as long as
    // the link.
    opener->setParent(label);
    opener->target = std::move(target);
    label->installEventFilter(opener);
    return label;
}

QLabel* pill(const QString& text, QWidget* parent) {
    auto* chip = new QLabel(text, parent);
    chip->setTextFormat(Qt::PlainText);
    const QColor c = parent->palette().color(QPalette::Link);
    // The chained arg() calls fill %1 to %4 in order. A link colour of #3366cc gives color:#3366cc
    // and background:rgba(51,102,204,0.1), the same hue at a tenth of its strength.
    chip->setStyleSheet(QStringLiteral("color:%1;background:rgba(%2,%3,%4,0.1);border-radius:9px;padding:2px 9px;"
                                       "font-size:11px;font-weight:600;")
                            .arg(c.name())
                            .arg(c.red())
                            .arg(c.green())
                            .arg(c.blue()));
    return chip;
}

QWidget* profileSection(const QString& text, QWidget* parent) {
    // sectionDivider() reports its label through this pointer; a profile heading does not change
    // later, so it is dropped.
    QLabel* label = nullptr;
    return sectionDivider(text, &label, parent);
}

QWidget* genreChips(const QStringList& texts, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const QString& t : texts) layout->addWidget(pill(t, row));
    // The trailing stretch takes the spare width, so the chips stay at the left instead of
    // spreading over the row.
    layout->addStretch(1);
    return row;
}

}  // namespace

// ---- the list ---------------------------------------------------------------------------------------

void AuthorListModel::setAuthors(AuthorList authors) {
    // The reset brackets both vectors: views must not read rows while authors_ and genres_ differ
    // in length.
    beginResetModel();
    authors_ = std::move(authors);
    genres_.clear();
    genres_.reserve(authors_.size());
    // One joined line for each author, at the same index as in authors_, so painting a row reads a
    // ready text instead of collecting genres again. An author without genres still gets an empty
    // entry, which keeps the indexes aligned.
    for (const auto& a : authors_) genres_.push_back(uniqueGenres(a.publishedWorks).join(QStringLiteral(" \u00b7 ")));
    endResetModel();
}

void AuthorListModel::repaintAll() {
    // An empty model has no last row: rowCount() - 1 would be -1 and give an invalid index, so
    // nothing is emitted.
    if (!authors_.empty()) Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

void AuthorListModel::setFavorites(std::vector<UuidValue> ids) {
    // Only the marks change here, not the rows, so a repaint is enough and the model is not reset.
    favorites_ = std::move(ids);
    repaintAll();
}

void AuthorListModel::setSelectedId(std::optional<UuidValue> id) {
    selected_ = std::move(id);
    repaintAll();
}

// Gives null for a row out of range, including the -1 of an invalid index. The pointer leads into
// authors_ and is good only until the next setAuthors().
const AuthorProfile* AuthorListModel::at(int row) const {
    return row >= 0 && row < rowCount() ? &authors_[static_cast<std::size_t>(row)] : nullptr;
}

bool AuthorListModel::isFavorite(const UuidValue& id) const {
    return std::find(favorites_.begin(), favorites_.end(), id) != favorites_.end();
}

int AuthorListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is itself an author row and has no children.
    return parent.isValid() ? 0 : static_cast<int>(authors_.size());
}

QVariant AuthorListModel::data(const QModelIndex& index, int role) const {
    const AuthorProfile* a = at(index.row());
    // Text is offered for display and for accessibility alone. The rest of a tile is painted by
    // the delegate, which fetches the whole profile through at().
    if (!a || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
    return penNameOr(*a, QStringLiteral("Unknown Author"));
}

// Used by both paint() and editorEvent(), so the place that reacts to a click is the place where
// the star was drawn. For a tile 300 wide and 64 high at 0,0 the avatar starts at 14,12, the star
// at 265,22, and the texts at x 66 with a width of 189.
AuthorTileLayout AuthorTileDelegate::layoutFor(const QRect& rect) {
    AuthorTileLayout l;
    l.avatar = QRect(rect.left() + 14, rect.top() + (rect.height() - kListAvatar) / 2, kListAvatar, kListAvatar);
    l.star = QRect(rect.right() - 14 - kStar, rect.top() + (rect.height() - kStar) / 2, kStar, kStar);
    // QRect::right() is the last column inside the rectangle, hence the +1 before the gap of 12.
    const int x = l.avatar.right() + 1 + 12;
    // In a very narrow tile the difference could fall below zero; the texts then keep 20 pixels
    // and may run under the star.
    const int width = std::max(20, l.star.left() - 10 - x);
    l.name = QRect(x, rect.top() + 12, width, 20);
    l.genres = QRect(x, l.name.bottom() + 2, width, 18);
    return l;
}

QSize AuthorTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height is the same for all rows, which setUniformItemSizes() in the view relies on.
    return {option.rect.width(), kTileHeight};
}

void AuthorTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast is unchecked: this delegate works only on a view whose model is an AuthorListModel
    // itself, not a proxy around one.
    const auto* model = static_cast<const AuthorListModel*>(index.model());
    const AuthorProfile* a = model->at(index.row());
    if (!a) return;
    const QColor primary = option.palette.color(QPalette::Link);
    // Selection is read from the model by author id, since the view's own selection is switched
    // off.
    const bool selected = model->isSelected(a->id);
    const AuthorTileLayout l = layoutFor(option.rect);
    // Font and pen are changed below; save() and restore() keep those changes from reaching the
    // next tile.
    painter->save();
    if (selected) {
        QColor tint = primary;
        tint.setAlphaF(0.08);
        painter->fillRect(option.rect, tint);
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), 3, option.rect.height()), primary);
    }
    paintAvatar(*painter, l.avatar, optionalText(a->penName), optionalText(a->avatarUrl), primary,
                painter->device()->devicePixelRatioF());
    QFont name = option.font;
    name.setPixelSize(14);
    name.setBold(true);
    painter->setFont(name);
    painter->setPen(selected ? primary : TessarineColors::ink);
    // Elided to the column measured by layoutFor(), with the metrics of the bold font just set, so
    // a long name ends in an ellipsis before the star.
    painter->drawText(l.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(name).elidedText(penNameOr(*a, QStringLiteral("Unknown Author")), Qt::ElideRight,
                                                    l.name.width()));
    const QString& genres = model->genresAt(index.row());
    if (!genres.isEmpty()) {
        QFont small = option.font;
        small.setPixelSize(12);
        painter->setFont(small);
        painter->setPen(mutedInk());
        painter->drawText(l.genres, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(small).elidedText(genres, Qt::ElideRight, l.genres.width()));
    }
    const bool favourite = model->isFavorite(a->id);
    // The pixmap is made for the device's pixel ratio, which keeps the star sharp on a scaled
    // screen.
    painter->drawPixmap(l.star, materialPixmap(starGlyph(favourite), kStar, starColour(favourite), painter->device()->devicePixelRatioF()));
    painter->restore();
}

bool AuthorTileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    // A press is claimed but does nothing; the action follows on release. Other events are left to
    // the view.
    if (event->type() != QEvent::MouseButtonRelease) return event->type() == QEvent::MouseButtonPress;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const AuthorProfile* a = static_cast<AuthorListModel*>(model)->at(index.row());
    if (!a || mouse->button() != Qt::LeftButton) return false;
    // The callbacks get data from this copy, because selecting renders the tab again, and that can
    // replace the model's list while the pointer above still leads into the old one.
    const AuthorProfile copy = *a;
    // The star toggles the favourite and selects nothing.
    if (layoutFor(option.rect).star.adjusted(-6, -6, 6, 6).contains(mouse->position().toPoint())) {
        // The star's rectangle is grown by 6 on each side, so a 20 pixel star answers within 32 by
        // 32 pixels.
        if (onStar) onStar(copy.id);
    } else if (onSelect) {
        onSelect(copy);
    }
    return true;
}

AuthorListView::AuthorListView(QWidget* parent)
    : QListView(parent), model_(new AuthorListModel(this)), delegate_(new AuthorTileDelegate(this)) {
    setObjectName(QStringLiteral("authorList"));
    setModel(model_);
    setItemDelegate(delegate_);
    // The chosen author is kept as an id in the model. That mark follows the author when a search
    // brings a new list in another order, which a selected row would not.
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setCursor(Qt::PointingHandCursor);
}

// ---- the profile ---------------------------------------------------------------------------------------

AuthorDetailPanel::AuthorDetailPanel(ProviderContainer& container, AuthorProfile selected, QWidget* parent)
    : QWidget(parent), container_(container), selected_(std::move(selected)) {
    setObjectName(QStringLiteral("authorDetailPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    content_ = new QVBoxLayout(inner);
    content_->setContentsMargins(40, 40, 40, 60);
    content_->setSpacing(12);
    scroll->setWidget(inner);
    page_ = new LoadingPage(scroll, this);
    outer->addWidget(page_);
    // Started last, because load() ends by filling content_ and switching page_, and both must
    // exist by then.
    launch(kDirectoryOwner, load());
}

QCoro::Task<void> AuthorDetailPanel::load() {
    // select() and clearSelection() can destroy the panel while the server is being asked. The
    // guarded pointer turns null then, and no member may be touched after the wait until it has
    // been tested.
    QPointer<AuthorDetailPanel> self(this);
    auto client = container_.read(clientProvider);
    // A copy in the coroutine's own frame, so the request does not depend on the panel's member.
    const UuidValue id = selected_.id;
    std::optional<AuthorProfile> loaded;
    try {
        loaded = co_await client->social.getPublicAuthorById(id);
    } catch (...) {
        if (self)
            self->page_->showMessage(QString(),
                                     QStringLiteral("Error loading profile: ") + errorText(std::current_exception()), true);
        co_return;
    }
    if (!self) co_return;
    // When the server returns no record, the profile the list already had is shown instead.
    showProfile(loaded ? *loaded : selected_);
}

// Adds to content_ without clearing it, so it is meant to run once for a panel; load() calls it as
// its last step. A second call would put another profile below the first.
void AuthorDetailPanel::showProfile(const AuthorProfile& profile) {
    // Header: the avatar, the name with its star, the links and the genres.
    auto* header = new QHBoxLayout;
    header->setSpacing(18);
    header->addWidget(new AvatarCircle(optionalText(profile.penName), optionalText(profile.avatarUrl), 80, this),
                      0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(plainLabel(penNameOr(profile, QStringLiteral("Unknown Author")),
                                  QStringLiteral("font-size:24px;font-weight:700;"), this));
    star_ = starButton(this);
    star_->setObjectName(QStringLiteral("profileStar"));
    // favorite_ may already have been set: render() passes the mark on as soon as the panel
    // exists, long before the profile has arrived and this button is made.
    setStar(star_, favorite_);
    connect(star_, &QToolButton::clicked, this, [this] {
        // onStar is assigned by the tab after construction, so it is looked up at the click and
        // not captured here.
        if (onStar) onStar();
    });
    nameRow->addWidget(star_);
    nameRow->addStretch(1);
    right->addLayout(nameRow);
    if (profile.websiteUrl && !profile.websiteUrl->empty()) {
        const QString site = QString::fromStdString(*profile.websiteUrl);
        auto* row = new QHBoxLayout;
        auto* globe = new QLabel(this);
        globe->setPixmap(materialIcon(QStringLiteral("public"), 16, mutedInk()).pixmap(16, 16));
        // The text is captured by value, as the link outlives the profile this method was given.
        website_ = linkLabel(site, [site] { return openableLink(site); }, this);
        website_->setObjectName(QStringLiteral("websiteLink"));
        row->addWidget(globe);
        row->addWidget(website_);
        row->addStretch(1);
        right->addLayout(row);
    }
    // A blog that is not public gets no link at all.
    if (profile.blog && profile.blog->isPublic) {
        const QString address =
            publicBlogAddress(container_.read(publicSiteBaseProvider), QString::fromStdString(profile.blog->slug));
        auto* row = new QHBoxLayout;
        auto* feed = new QLabel(this);
        feed->setPixmap(materialIcon(QStringLiteral("rss_feed"), 16, mutedInk()).pixmap(16, 16));
        // The label reads "Blog" and not the address. The address still goes through
        // openableLink(), so without a usable site base the word is shown muted and not clickable.
        blogLink_ = linkLabel(QStringLiteral("Blog"), [address] { return openableLink(address); }, this);
        blogLink_->setObjectName(QStringLiteral("blogLink"));
        row->addWidget(feed);
        row->addWidget(blogLink_);
        row->addStretch(1);
        right->addLayout(row);
    }
    const QStringList genres = uniqueGenres(profile.publishedWorks);
    if (!genres.isEmpty()) right->addWidget(genreChips(genres, this));
    header->addLayout(right, 1);
    content_->addLayout(header);

    if (profile.bio && !profile.bio->empty()) {
        content_->addWidget(profileSection(QStringLiteral("About"), this));
        content_->addWidget(plainLabel(QString::fromStdString(*profile.bio), QString(), this));
    }
    if (profile.publishedWorks && !profile.publishedWorks->empty()) {
        content_->addWidget(profileSection(QStringLiteral("Published Works"), this));
        for (const PublishedWork& w : *profile.publishedWorks) {
            auto* card = new QFrame(this);
            card->setObjectName(QStringLiteral("workCard"));
            // The #workCard selector keeps the border and background on the frame; a bare rule
            // would also be inherited by the labels inside it.
            card->setStyleSheet(QStringLiteral("#workCard{background:white;border:1px solid rgba(0,0,0,25);border-radius:10px;}"));
            auto* row = new QHBoxLayout(card);
            row->setContentsMargins(16, 12, 16, 12);
            auto* text = new QVBoxLayout;
            text->addWidget(plainLabel(QString::fromStdString(w.title), QStringLiteral("font-weight:700;"), card));
            auto* metaRow = new QHBoxLayout;
            // Genre, year, description and purchase address are each optional, and a missing one
            // leaves no empty widget behind.
            if (w.genre) metaRow->addWidget(pill(QString::fromStdString(*w.genre), card));
            if (w.year) metaRow->addWidget(plainLabel(QString::number(*w.year), QString(), card));
            metaRow->addStretch(1);
            text->addLayout(metaRow);
            if (w.description && !w.description->empty())
                text->addWidget(plainLabel(QString::fromStdString(*w.description), QString(), card));
            row->addLayout(text, 1);
            if (w.purchaseUrl && !w.purchaseUrl->empty()) {
                const QString where = QString::fromStdString(*w.purchaseUrl);
                auto* buy = new QPushButton(QStringLiteral("Buy"), card);
                buy->setObjectName(QStringLiteral("buyButton"));
                buy->setCursor(Qt::PointingHandCursor);
                connect(buy, &QPushButton::clicked, buy, [where] {
                    // Checked at the click: an address that openableLink() refuses opens nothing.
                    // The text is captured by value because w is a loop reference into the
                    // profile.
                    if (const auto url = openableLink(where)) QDesktopServices::openUrl(*url);
                });
                row->addWidget(buy, 0, Qt::AlignTop);
            }
            content_->addWidget(card);
        }
    }
    // Takes up the height left over, so a short profile stays at the top of the page.
    content_->addStretch(1);
    // Comes after the widgets are in place, so the page does not switch to a half-built profile.
    page_->showContent();
}

void AuthorDetailPanel::setFavorite(bool favorite) {
    // Remembered even while star_ is null, which it is until the profile has been shown;
    // showProfile() then starts from this value.
    favorite_ = favorite;
    if (star_) setStar(star_, favorite);
}

QList<QPushButton*> AuthorDetailPanel::buyButtons() const {
    // Finds the buttons by object name at any depth, since they sit inside the work cards and not
    // directly under the panel.
    return findChildren<QPushButton*>(QStringLiteral("buyButton"));
}

// ---- the tab --------------------------------------------------------------------------------------------

AuthorsTab::AuthorsTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("authorsTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    header_ = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(32, 20, 32, 16);
    auto* icon = new QLabel(header_);
    icon->setPixmap(materialIcon(QStringLiteral("person_search"), 24, palette().color(QPalette::Link)).pixmap(24, 24));
    auto* title = new QLabel(QStringLiteral("Author Directory"), header_);
    title->setStyleSheet(QStringLiteral("font-size:22px;font-weight:700;"));
    headerRow->addWidget(icon);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(new HelpIconButton(QStringLiteral("social"), container_, header_));
    outer->addWidget(header_);

    narrowBar_ = new QWidget(this);
    auto* narrowRow = new QHBoxLayout(narrowBar_);
    narrowRow->setContentsMargins(8, 8, 12, 8);
    back_ = new QToolButton(narrowBar_);
    back_->setObjectName(QStringLiteral("authorBack"));
    back_->setIcon(materialIcon(QStringLiteral("arrow_back"), 20, TessarineColors::softInk));
    back_->setAutoRaise(true);
    narrowName_ = new QLabel(narrowBar_);
    narrowName_->setTextFormat(Qt::PlainText);
    // Ignored lets the label shrink below the width of its text, so a long name does not force the
    // window wider. arrange() then shortens the text to the width it got.
    narrowName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    narrowName_->setStyleSheet(QStringLiteral("font-weight:700;font-size:15px;"));
    narrowStar_ = starButton(narrowBar_);
    narrowRow->addWidget(back_);
    narrowRow->addWidget(narrowName_, 1);
    narrowRow->addWidget(narrowStar_);
    outer->addWidget(narrowBar_);
    connect(back_, &QToolButton::clicked, this, &AuthorsTab::clearSelection);
    connect(narrowStar_, &QToolButton::clicked, this, [this] {
        // The button belongs to the bar and not to one author, so it acts on whoever is selected
        // at the click.
        if (selected_) toggle(selected_->id);
    });

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);
    auto divider = [this] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setStyleSheet(QStringLiteral("color:rgba(0,0,0,25);"));
        // Recorded so that arrange() can hide both lines together with the columns they separate.
        dividers_ << line;
        return line;
    };

    left_ = new QWidget(this);
    auto* leftColumn = new QVBoxLayout(left_);
    leftColumn->setContentsMargins(12, 0, 12, 0);
    search_ = new QLineEdit(left_);
    search_->setObjectName(QStringLiteral("authorSearch"));
    search_->setPlaceholderText(QStringLiteral("Search authors\u2026"));
    search_->addAction(materialIcon(QStringLiteral("search"), 16, TessarineColors::softInk), QLineEdit::LeadingPosition);
    genre_ = new QComboBox(left_);
    genre_->setObjectName(QStringLiteral("genreChoice"));
    // The first entry carries an empty string as its data, which runSearch() reads as no genre
    // filter. The others carry their own label.
    genre_->addItem(QStringLiteral("All genres"), QString());
    for (const QString& g : directoryGenres()) genre_->addItem(g, g);
    leftColumn->addWidget(search_);
    leftColumn->addWidget(genre_);
    list_ = new AuthorListView;
    listPage_ = new LoadingPage(list_, left_);
    leftColumn->addWidget(listPage_, 1);
    body->addWidget(left_);
    body->addWidget(divider());

    detailArea_ = new QWidget(this);
    auto* detail = new QVBoxLayout(detailArea_);
    detail->setContentsMargins(0, 0, 0, 0);
    QLabel* person = nullptr;
    emptyDetail_ = centredMessage(QString(), QStringLiteral("Select an author to view their profile."), false, detailArea_,
                                  nullptr, &person);
    // centredMessage() hands its icon label back through person, which lets the picture be drawn
    // here in the faint colour and shown.
    person->setPixmap(materialIcon(QStringLiteral("person"), 48, faint()).pixmap(48, 48));
    person->show();
    detail->addWidget(emptyDetail_);
    body->addWidget(detailArea_, 1);
    body->addWidget(divider());

    favorites_ = new QWidget(this);
    favorites_->setObjectName(QStringLiteral("favoritesPanel"));
    favorites_->setFixedWidth(240);
    auto* favColumn = new QVBoxLayout(favorites_);
    favColumn->setContentsMargins(12, 12, 12, 12);
    auto* favHeading = new QHBoxLayout;
    auto* gold = new QLabel(favorites_);
    gold->setPixmap(materialIcon(QStringLiteral("star"), 18, kGold).pixmap(18, 18));
    favHeading->addWidget(gold);
    favHeading->addWidget(new QLabel(QStringLiteral("Favorites"), favorites_));
    favHeading->addStretch(1);
    favColumn->addLayout(favHeading);
    favoriteTiles_ = new QWidget;
    auto* tiles = new QVBoxLayout(favoriteTiles_);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(2);
    // The stretch stays below the tiles: showFavorites() inserts each tile by its index, in front
    // of it.
    tiles->addStretch(1);
    favoritesPage_ = new LoadingPage(favoriteTiles_, favorites_);
    favColumn->addWidget(favoritesPage_, 1);
    body->addWidget(favorites_);

    // textEdited and activated report what the user does, not changes made by code, so filling
    // these fields from code would not start a search.
    connect(search_, &QLineEdit::textEdited, this, &AuthorsTab::runSearch);
    connect(genre_, qOverload<int>(&QComboBox::activated), this, [this] { runSearch(); });
    list_->tileDelegate()->onSelect = [this](const AuthorProfile& a) { select(a); };
    list_->tileDelegate()->onStar = [this](const UuidValue& id) { toggle(id); };

    // Bound after the widgets are made, because render() uses the list, both pages and the narrow
    // star without testing them for null.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
    narrow_ = isMobileScreen(*this);
    arrange();
}

// Sends both filters together, whichever of them changed. With "li" typed and Horror chosen it
// calls search("li", "Horror"); with "All genres" the second argument is nullopt.
void AuthorsTab::runSearch() {
    const QString genre = genre_->currentData().toString();
    container_.read(publicAuthorsProvider.notifier())
        .search(search_->text(), genre.isEmpty() ? std::nullopt : std::optional<QString>(genre));
}

void AuthorsTab::toggle(const UuidValue& id) {
    // No star is flipped here. The notifier invalidates the favourites after the server has
    // answered, and the marks change when render() sees the new list. It takes the id by value, so
    // the waiting task does not hold this reference.
    launch(kDirectoryOwner, container_.read(myFavoritesProvider.notifier()).toggle(id));
}

void AuthorsTab::select(const AuthorProfile& author) {
    selected_ = author;
    list_->authorModel()->setSelectedId(author.id);
    // Choosing the same author again keeps the panel, and with it the loaded profile; another
    // author needs a new one.
    if (!panel_ || panel_->authorId() != author.id) {
        // Deleted at once, which is harmless for null and leaves a running load() to find its
        // guarded pointer empty.
        delete panel_;
        panel_ = new AuthorDetailPanel(container_, author, detailArea_);
        const UuidValue id = author.id;
        // The id is captured, not selected_, so the star in a panel belongs to the author that
        // panel was made for.
        panel_->onStar = [this, id] { toggle(id); };
        detailArea_->layout()->addWidget(panel_);
    }
    // Renders after selected_ and panel_ are set, so the new panel gets its star and the chosen
    // favourite its highlight.
    binding_->render();
    arrange();
}

void AuthorsTab::clearSelection() {
    selected_.reset();
    list_->authorModel()->setSelectedId(std::nullopt);
    if (panel_) panel_->deleteLater();
    // Cleared before rendering, because the old panel lives on until the event loop deletes it,
    // and render() would otherwise still pass it the mark.
    panel_ = nullptr;
    binding_->render();
    arrange();
}

QList<QWidget*> AuthorsTab::favoriteTiles() const {
    QList<QWidget*> out;
    auto* layout = favoriteTiles_->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget()) out << w;
    return out;
}

void AuthorsTab::showFavorites(const AuthorList& favorites) {
    auto* layout = static_cast<QVBoxLayout*>(favoriteTiles_->layout());
    clearLayout(layout, 1);
    for (int i = 0; i < static_cast<int>(favorites.size()); ++i) {
        // Copied, because the click handler below keeps the profile after this list has been
        // replaced.
        const AuthorProfile a = favorites[static_cast<std::size_t>(i)];
        auto* tile = new QPushButton(favoriteTiles_);
        tile->setObjectName(QStringLiteral("favoriteTile"));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setFlat(true);
        tile->setProperty("authorId", QString::fromStdString(a.id.toString()));
        const bool chosen = selected_ && selected_->id == a.id;
        tile->setStyleSheet(QStringLiteral("#favoriteTile{text-align:left;border:none;border-radius:6px;padding:4px;%1}")
                                .arg(chosen ? QStringLiteral("background:rgba(99,102,241,0.10);") : QString()));
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(6, 4, 4, 4);
        row->addWidget(sharedAvatarCircle(optionalText(a.penName), optionalText(a.avatarUrl), tile));
        auto* name = new QLabel(tile);
        name->setTextFormat(Qt::PlainText);
        // Shortened to a fixed 130 pixels, which can be a constant because the favourites panel
        // has a fixed width of 240.
        name->setText(name->fontMetrics().elidedText(penNameOr(a, QStringLiteral("Unknown")), Qt::ElideRight, 130));
        row->addWidget(name, 1);
        auto* star = starButton(tile);
        // The filled star needs no test: an author is on a tile here because it is a favourite.
        star->setIcon(starIcon(true, 20));
        star->setToolTip(QStringLiteral("Remove from favorites"));
        row->addWidget(star);
        // QPushButton takes its size from its own text and icon, both empty here, and not from the
        // layout inside it. Without a minimum the avatar and name would be squeezed.
        tile->setMinimumHeight(44);
        connect(tile, &QPushButton::clicked, this, [this, a] { select(a); });
        const UuidValue id = a.id;
        connect(star, &QToolButton::clicked, this, [this, id] { toggle(id); });
        layout->insertWidget(i, tile);
    }
}

// Favourites come first, because the author half returns early on an error or while waiting, and
// the stars must be brought up to date in those cases as well.
void AuthorsTab::render(ConsumerRef& ref) {
    const auto favorites = ref.watch(myFavoritesProvider);
    // The marks follow the last favourites that arrived, also while a failure is shown.
    if (const AuthorList* list = favorites.valueOrNull()) {
        favoriteIds_.clear();
        for (const auto& a : *list) favoriteIds_.push_back(a.id);
    }
    list_->authorModel()->setFavorites(favoriteIds_);
    // One answer for both large stars, the one in the panel and the one in the narrow bar. Without
    // a selection it is false.
    const bool starred = selected_ && std::find(favoriteIds_.begin(), favoriteIds_.end(), selected_->id) != favoriteIds_.end();
    if (panel_) panel_->setFavorite(starred);
    setStar(narrowStar_, starred);
    // The error is tested before the value, since a failed read can still carry the last list; in
    // that case the message replaces the tiles.
    if (favorites.hasError()) {
        favoritesPage_->showMessage(QString(), QStringLiteral("Error: ") + favorites.errorMessage(), true);
    } else if (const AuthorList* list = favorites.valueOrNull()) {
        if (list->empty()) favoritesPage_->showMessage(QStringLiteral("star_border"), QStringLiteral("Star an author to add them here."), false);
        else favoritesPage_->showContent();
        showFavorites(*list);
    } else {
        favoritesPage_->showSpinner();
    }

    const auto authors = ref.watch(publicAuthorsProvider);
    if (authors.hasError()) {
        listPage_->showMessage(QString(), QStringLiteral("Error: ") + authors.errorMessage(), true);
        return;
    }
    const AuthorList* list = authors.valueOrNull();
    if (!list) {
        listPage_->showSpinner();
        return;
    }
    // Compares addresses, not contents. A render caused by a favourite or a selection finds the
    // same list again and leaves the model alone, so its rows are not reset and the genre lines
    // are not built again.
    if (shownAuthors_.valueOrNull() != list) list_->authorModel()->setAuthors(*list);
    // Kept for the comparison in the next render. The early returns above leave it as it was,
    // matching the rows still held by the model.
    shownAuthors_ = authors;
    if (!list->empty()) {
        listPage_->showContent();
    } else {
        // Text or a genre is enough to count as a search, so an empty answer is explained by the
        // filter and not by an empty directory.
        const bool searching = !search_->text().isEmpty() || !genre_->currentData().toString().isEmpty();
        listPage_->showMessage(QStringLiteral("people"),
                               searching ? QStringLiteral("No authors match your search.") : QStringLiteral("No public authors yet."),
                               false);
    }
}

// Derives all visibility from narrow_ and selected_. Wide shows the header, list, profile area and
// favourites. Narrow shows the header and list without a selection, and the back bar and profile
// with one; favourites and dividers are hidden either way.
void AuthorsTab::arrange() {
    const bool open = selected_.has_value();
    header_->setVisible(!narrow_ || !open);
    narrowBar_->setVisible(narrow_ && open);
    left_->setVisible(!narrow_ || !open);
    detailArea_->setVisible(!narrow_ || open);
    favorites_->setVisible(!narrow_);
    for (QWidget* d : dividers_) d->setVisible(!narrow_);
    emptyDetail_->setVisible(!open);
    if (narrow_) {
        // setFixedWidth() sets the minimum and the maximum alike, so both must be released for the
        // list to fill a narrow window after a wide one.
        left_->setMinimumWidth(0);
        left_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        left_->setFixedWidth(300);
    }
    if (selected_) {
        const QString name = penNameOr(*selected_, QStringLiteral("Author"));
        // Uses the label's present width, and at least 40 because it may not have been laid out
        // yet. Each resize passes through here and shortens the full name afresh, not the text
        // already cut.
        narrowName_->setText(narrowName_->fontMetrics().elidedText(name, Qt::ElideRight, std::max(40, narrowName_->width())));
    }
}

void AuthorsTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Worked out before arrange(), which reads narrow_ and does not measure the screen itself.
    narrow_ = isMobileScreen(*this);
    arrange();
}

}  // namespace tessarine_studio
