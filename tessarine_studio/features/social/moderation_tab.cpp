/*
 * Builds the moderation queue: pending posts or pending comments under a two-way switch, one card
 * per entry. The tab's binding calls render, which watches both queue providers, picks one by
 * comments_ and turns its state into a spinner, an error, an empty message or a column of cards. A
 * click on a card goes to the notifier of the provider the card came from, and the cards change
 * only when that provider yields another list. The list behind the shown cards is held, and its
 * address decides whether they are built again.
 */
#include "features/social/moderation_tab.h"

#include "features/social/social_widgets.h"

#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/avatar_circle.h"
#include "ui/components/controls/segmented_control.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/utils/responsive.h"

#include "protocol/definitions/author_profile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::DiscussionComment;
using tessarine_client::DiscussionPost;
using tessarine_client::UuidValue;

namespace {

constexpr int kBodyCut = 300;
// fromRgba reads 0xAARRGGBB and keeps the alpha, so 0xFF2E7D32 is opaque with red 46, green 125
// and blue 50.
const QColor kApprove = QColor::fromRgba(0xFF2E7D32);
const QColor kReject = QColor::fromRgba(0xFFC62828);
const QString kQueueOwner = QStringLiteral("ModerationTab");

// Names, titles and bodies are other people's text. QLabel's default format guesses and would
// render markup it recognises; forced plain text shows a tag as it was typed.
QLabel* plain(const QString& text, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

// The avatar and, beside it, the writer over the age.
QWidget* writerRow(const tessarine_client::AuthorProfile* author, const std::optional<tessarine_client::DateTime>& at,
                   QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // author may be null; the avatar then gets neither a name nor a picture.
    layout->addWidget(sharedAvatarCircle(author ? optionalText(author->penName) : std::nullopt,
                                         author ? optionalText(author->avatarUrl) : std::nullopt, row),
                      0, Qt::AlignTop);
    auto* who = new QVBoxLayout;
    who->setSpacing(0);
    who->addWidget(plain(writerName(author), QStringLiteral("font-weight:600;"), row));
    who->addWidget(plain(timeAgo(at, tessarine_client::DateTime::now()),
                         QStringLiteral("color:%1;font-size:12px;").arg(TessarineColors::softInk.name()), row));
    layout->addLayout(who, 1);
    return row;
}

// A QWidget subclass paints no style sheet background without WA_StyledBackground. The
// #pendingCard selector keeps the border on the card itself; a bare rule would reach the widgets
// inside too.
void styleCard(QWidget* card) {
    card->setObjectName(QStringLiteral("pendingCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#pendingCard{background:white;border:1px solid rgba(0,0,0,30);border-radius:10px;}"));
}

}  // namespace

// Fills approve_ and reject_ as well as returning their box. Both constructors call it once, so
// the tab can connect to the buttons as soon as a card exists.
QWidget* PendingCard::actions() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto make = [box](const QString& icon, const QString& tip, const QColor& colour) {
        auto* b = new QToolButton(box);
        b->setIcon(materialIcon(icon, 24, colour));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    approve_ = make(QStringLiteral("check_circle"), QStringLiteral("Approve"), kApprove);
    approve_->setObjectName(QStringLiteral("approveButton"));
    reject_ = make(QStringLiteral("cancel"), QStringLiteral("Reject"), kReject);
    reject_->setObjectName(QStringLiteral("rejectButton"));
    row->addWidget(approve_);
    row->addWidget(reject_);
    return box;
}

PendingCard::PendingCard(const DiscussionPost& post, QWidget* parent) : QWidget(parent), id_(post.id) {
    styleCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addWidget(writerRow(post.author.get(), post.createdAt, this), 1);
    top->addWidget(actions(), 0, Qt::AlignTop);
    column->addLayout(top);
    auto* title = plain(QString::fromStdString(post.title), QStringLiteral("font-weight:700;font-size:15px;"), this);
    title->setObjectName(QStringLiteral("pendingTitle"));
    column->addWidget(title);
    auto* body = plain(cutText(QString::fromStdString(post.body), kBodyCut), QString(), this);
    body->setObjectName(QStringLiteral("pendingBody"));
    column->addWidget(body);
    // A post without tags gets no chip row, so no stray 8 pixels of spacing follow the body.
    if (!post.tags.empty()) {
        auto* chips = new TagChipsWidget(this);
        chips->setCursor(Qt::ArrowCursor);
        chips->setTags(post.tags);
        column->addWidget(chips);
    }
}

PendingCard::PendingCard(const DiscussionComment& comment, QWidget* parent) : QWidget(parent), id_(comment.id) {
    styleCard(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(10);
    const tessarine_client::AuthorProfile* author = comment.author.get();
    row->addWidget(sharedAvatarCircle(author ? optionalText(author->penName) : std::nullopt,
                                      author ? optionalText(author->avatarUrl) : std::nullopt, this),
                   0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* who = new QHBoxLayout;
    who->setSpacing(8);
    who->addWidget(plain(writerName(author), QStringLiteral("font-weight:600;"), this));
    who->addWidget(plain(timeAgo(comment.createdAt, tessarine_client::DateTime::now()),
                         QStringLiteral("color:%1;font-size:12px;").arg(TessarineColors::softInk.name()), this));
    who->addStretch(1);
    text->addLayout(who);
    auto* body = plain(QString::fromStdString(comment.body), QString(), this);
    body->setObjectName(QStringLiteral("pendingBody"));
    text->addWidget(body);
    row->addLayout(text, 1);
    row->addWidget(actions(), 0, Qt::AlignTop);
}

ModerationTab::ModerationTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("moderationTab"));
    // Chosen once, when the tab is built; a later resize leaves the margin as it is.
    const int side = isMobileScreen(*this) ? 16 : 32;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(side, 24, side, 0);
    outer->setSpacing(12);
    auto* heading = new QHBoxLayout;
    auto* shield = new QLabel(this);
    shield->setPixmap(materialIcon(QStringLiteral("shield"), 24, palette().color(QPalette::Link)).pixmap(24, 24));
    auto* title = new QLabel(QStringLiteral("Moderation Queue"), this);
    title->setStyleSheet(QStringLiteral("font-size:22px;font-weight:700;"));
    heading->addWidget(shield);
    heading->addWidget(title);
    heading->addStretch(1);
    outer->addLayout(heading);
    tabs_ = new SegmentedControl({{QStringLiteral("Posts"), QString()}, {QStringLiteral("Comments"), QString()}}, this);
    tabs_->setSelectedIndex(0);
    // comments_ must change before render runs, since render picks the queue by it: index 1 means
    // comments, any other index posts. Nothing may trigger a choice before the constructor ends,
    // because binding_ is made last.
    tabs_->onChosen = [this](int index) {
        comments_ = index == 1;
        tabs_->setSelectedIndex(index);
        binding_->render();
    };
    outer->addWidget(tabs_, 0, Qt::AlignLeft);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    cardsBox_ = new QWidget(scroll);
    auto* cards = new QVBoxLayout(cardsBox_);
    cards->setContentsMargins(0, 0, 0, 24);
    cards->setSpacing(12);
    cards->addStretch(1);
    scroll->setWidget(cardsBox_);
    page_ = new LoadingPage(scroll, this);
    outer->addWidget(page_, 1);

    // render uses page_ and cardsBox_, so the binding comes after both.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

// Reads the cards back from the layout, in the order shown. The stretch item has no widget, and
// qobject_cast turns that null, like any widget of another class, into a null the loop passes
// over.
QList<PendingCard*> ModerationTab::cards() const {
    QList<PendingCard*> out;
    auto* layout = cardsBox_->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto* card = qobject_cast<PendingCard*>(layout->itemAt(i)->widget())) out.push_back(card);
    return out;
}

void ModerationTab::showCards(QList<QWidget*> cards) {
    auto* layout = static_cast<QVBoxLayout*>(cardsBox_->layout());
    clearLayout(layout, 1);
    for (int i = 0; i < cards.size(); ++i) layout->insertWidget(i, cards.at(i));
}

void ModerationTab::render(ConsumerRef& ref) {
    // Both are watched: the dashboard counts them too, and a sub-tab switch shows the other at once.
    const auto posts = ref.watch(pendingPostsProvider);
    const auto comments = ref.watch(pendingCommentsProvider);
    // Serves both queues, and the order of its checks matters. An error wins even if an older list
    // is still there; neither error nor list means the spinner. Both cases return with the built
    // cards and shown untouched, so the same list coming back needs no rebuild.
    auto show = [this](const auto& queue, auto& shown, bool ofComments, const QString& emptyText, auto makeCard) {
        if (queue.hasError()) {
            page_->showMessage(QString(), QStringLiteral("Error: ") + queue.errorMessage(), true);
            return;
        }
        const auto* list = queue.valueOrNull();
        if (!list) {
            page_->showSpinner();
            return;
        }
        // An empty list does not return here: it goes on to the rebuild, where showCards gets no
        // entries and clears the cards of the previous list.
        if (list->empty()) {
            page_->showMessage(QStringLiteral("check_circle"), emptyText, false, kApprove);
        } else {
            page_->showContent();
        }
        // The cards are made again only for another list (or the other sub-tab): a reload keeps
        // the shown cards until its answer comes.
        if (shown.valueOrNull() == list && cardsOfComments_ == ofComments) return;
        shown = queue;
        cardsOfComments_ = ofComments;
        QList<QWidget*> cards;
        for (const auto& entry : *list) cards.push_back(makeCard(entry));
        showCards(cards);
    };
    // Approve and Reject act at once through the queue's notifier.
    auto card = [this](const auto& entry, const auto& queueProvider) -> QWidget* {
        auto* made = new PendingCard(entry, cardsBox_);
        // The id is copied, so a click does not depend on the list entry. The provider is kept as
        // a pointer: pass one that outlives the cards, never a temporary.
        const UuidValue id = entry.id;
        const auto* provider = &queueProvider;
        connect(made->approveButton(), &QToolButton::clicked, this,
                [this, id, provider] { launch(kQueueOwner, container_.read(provider->notifier()).approve(id)); });
        connect(made->rejectButton(), &QToolButton::clicked, this,
                [this, id, provider] { launch(kQueueOwner, container_.read(provider->notifier()).reject(id)); });
        return made;
    };
    // The held list of the hidden queue is dropped. Going from Posts to Comments and back, the
    // posts list may still have its old address, but shownPosts_ was emptied and cardsOfComments_
    // is true, so the post cards are built afresh.
    if (!comments_) {
        shownComments_ = {};
        show(posts, shownPosts_, false, QStringLiteral("No pending posts. Queue is clear."),
             [&](const DiscussionPost& post) { return card(post, pendingPostsProvider); });
    } else {
        shownPosts_ = {};
        show(comments, shownComments_, true, QStringLiteral("No pending comments. Queue is clear."),
             [&](const DiscussionComment& comment) { return card(comment, pendingCommentsProvider); });
    }
}

}  // namespace tessarine_studio
