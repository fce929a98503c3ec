/*
 * Builds the dashboard and refills it on each render. The constructor makes the lasting shell
 * (scroll area, column, sidebar and heat map) and hands render to a WidgetBinding. Each pass
 * watches the providers, drops what the previous pass made, computes the figures and fills the
 * column and the sidebar again, then places the sidebar beside the column or inside it. The
 * members that list cards, activity lines and task titles describe the latest pass only. Clicks
 * leave through the container, as requests for another section.
 */
#include "features/dashboard/dashboard_section.h"

#include "features/dashboard/dashboard_clock.h"
#include "features/dashboard/dashboard_figures.h"
#include "features/dashboard/heat_map.h"
#include "features/social/discussion_providers.h"
#include "features/social/social_widgets.h"
#include "features/tasks/task_providers.h"

#include "core/navigation/tessarine_section.h"
#include "core/providers/core_providers.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/quest_providers.h"
#include "core/registry/registries.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/components/material_icon.h"
#include "ui/help/documentation_dialog.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/utils/number_format.h"
#include "ui/utils/responsive.h"

#include "protocol/definitions/notification_and_activity_records.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::ActivityLog;
using tessarine_client::DateTime;

// Holds a function rather than a time, so whoever calls it gets the moment of the call and not the
// moment the provider was first read.
const Provider<std::function<DateTime()>> dashboardNowProvider{"dashboardNowProvider",
                                                               [](Ref) { return std::function<DateTime()>(&DateTime::now); }};

namespace {

constexpr int kSidebarWidth = 272;
constexpr int kSidebarItems = 20;
const QColor kGold = QColor::fromRgba(0xFFE0B341);
const QColor kCream = QColor::fromRgb(0xFB, 0xF6, 0xE9);

// The colour is taken by value, so the caller's stays as it was; a is an opacity from 0 to 1.
QColor alpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// Task titles, activity descriptions and the pen name all pass through here. With the label's
// default format, text that looks like markup would be rendered as rich text; PlainText shows it
// exactly as written.
QLabel* plainText(const QString& t, const QString& style, QWidget* parent) {
    auto* l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    if (!style.isEmpty()) l->setStyleSheet(style);
    return l;
}

// HexArgb is needed in the style: the default name() leaves the opacity out and the title would
// come out fully opaque.
QLabel* groupTitle(const QString& title, QWidget* parent) {
    return plainText(title.toUpper(),
                QStringLiteral("font-size:11px;font-weight:800;letter-spacing:1.4px;color:%1;")
                    .arg(alpha(TessarineColors::softInk, 0.85).name(QColor::HexArgb)),
                parent);
}

// Cards flowing left to right, wrapping at the width available.
QWidget* cardFlow(const QList<StatCard*>& cards, int cardWidth, int available, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    // n cards need n * cardWidth + (n - 1) * 12, so adding one gap to both sides makes the
    // division exact. At 916 wide with cards of 220, 928 / 232 gives 4 columns; at 915 it gives 3.
    // The minimum of 1 keeps the division and remainder below defined when not even one card fits.
    const int columns = std::max(1, (available + 12) / (cardWidth + 12));
    for (int i = 0; i < cards.size(); ++i) {
        // The box owns the cards from here on, so dropping the box in a later render takes them
        // with it.
        cards.at(i)->setParent(box);
        grid->addWidget(cards.at(i), i / columns, i % columns);
    }
    // The empty column after the last one takes up the spare width, which keeps the cards packed
    // to the left.
    grid->setColumnStretch(columns, 1);
    return box;
}

// The quest level, the points against the next level and the way to it, on a dark gradient.
class QuestLevelBanner final : public QWidget {
public:
    QuestLevelBanner(std::int64_t level, std::int64_t points, std::int64_t nextLevelAt, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("questLevelBanner"));
        setMaximumWidth(720);
        // The text shows total points while the bar shows the way through the current level only.
        // At level 3 with 450 points and the next level at 600 it reads "450 / 600 pts", yet the
        // bar is half full because the level starts at 300.
        const QuestBanner b = questBanner(level, points, nextLevelAt);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(18, 14, 18, 14);
        auto* top = new QHBoxLayout;
        auto* medal = new QLabel(this);
        medal->setPixmap(materialIcon(QStringLiteral("military_tech_rounded"), 22, kGold).pixmap(22, 22));
        const QString cream = QStringLiteral("color:%1;").arg(kCream.name());
        top->addWidget(medal);
        top->addWidget(plainText(QStringLiteral("Level ") + QString::number(level), cream + QStringLiteral("font-weight:700;font-size:15px;"), this));
        top->addStretch(1);
        top->addWidget(plainText(QString::number(points) + QStringLiteral(" / ") + QString::number(nextLevelAt) + QStringLiteral(" pts"),
                            cream, this));
        column->addLayout(top);
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("questProgress"));
        // QProgressBar counts in whole numbers, so the fraction is scaled to thousandths: 0.4567
        // becomes 456.
        bar->setRange(0, 1000);
        bar->setValue(static_cast<int>(b.fraction * 1000));
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        bar->setStyleSheet(QStringLiteral("QProgressBar{background:rgba(255,255,255,40);border:none;border-radius:4px;}"
                                          "QProgressBar::chunk{background:%1;border-radius:4px;}")
                               .arg(kGold.name()));
        column->addWidget(bar);
        auto* remaining = plainText(QString::number(b.remaining) + QStringLiteral(" points to level ") + QString::number(b.nextLevel),
                               cream + QStringLiteral("font-size:12px;"), this);
        remaining->setObjectName(QStringLiteral("questRemaining"));
        column->addWidget(remaining);
    }

protected:
    // The gradient and the rounded shape are taken from the current rect on each paint, so they
    // follow a resize without any stored geometry.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, TessarineColors::storm);
        g.setColorAt(1, TessarineColors::interfaceBlue);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

// Builds a card owned by parent with one row per task, in the order given; sorting is the caller's
// part. An empty list shows emptyText and no count in the header. A compact card takes the width
// of its layout, otherwise it is fixed at 340.
QWidget* taskCard(const QString& icon, const QString& title, const QString& emptyText,
                  const std::vector<tessarine_client::Task>& tasks, bool compact, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("taskListCard"));
    card->setProperty("cardTitle", title);
    // The rule names the card's object name, because an unqualified one would also reach the
    // labels inside and give each its own border.
    card->setStyleSheet(QStringLiteral("#taskListCard{background:white;border:1px solid rgba(0,0,0,25);border-radius:12px;}"));
    if (!compact) card->setFixedWidth(340);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* glyph = new QLabel(card);
    glyph->setPixmap(materialIcon(icon, 18, TessarineColors::softInk).pixmap(18, 18));
    header->addWidget(glyph);
    header->addWidget(plainText(title, QStringLiteral("font-weight:700;"), card));
    header->addStretch(1);
    if (!tasks.empty()) header->addWidget(plainText(QString::number(tasks.size()), QStringLiteral("font-weight:700;"), card));
    column->addLayout(header);
    if (tasks.empty()) column->addWidget(plainText(emptyText, QStringLiteral("font-style:italic;color:gray;"), card));
    for (const auto& task : tasks) {
        auto* row = new QHBoxLayout;
        auto* dot = new QLabel(card);
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;").arg(priorityColour(task.priority).name()));
        auto* name = plainText(QString::fromStdString(task.title), QString(), card);
        name->setObjectName(QStringLiteral("taskRowTitle"));
        name->setWordWrap(true);
        // Room for two lines of text and 2 pixels to spare; a longer title wraps and is cut off
        // there. With a line spacing of 16 the limit is 34.
        name->setMaximumHeight(2 * name->fontMetrics().lineSpacing() + 2);
        // Aligned to the top so that the dot stays by the first line when the title wraps.
        row->addWidget(dot, 0, Qt::AlignTop | Qt::AlignHCenter);
        row->addWidget(name, 1);
        column->addLayout(row);
    }
    return card;
}

}  // namespace

// Label, value and hint are kept as well as drawn, so that a card can be found and read back
// without searching its child labels. An empty hint makes no label at all.
StatCard::StatCard(const QString& icon, const QString& label, const QString& value, const QString& hint,
                   const QColor& accent, bool compact, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), label_(label), value_(value), hint_(hint), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("statCard"));
    // A QWidget subclass does not paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#statCard{background:white;border:1px solid rgba(0,0,0,25);border-radius:12px;}"));
    // These two widths must stay equal to cardWidth in render, from which cardFlow works out how
    // many cards fit in a row.
    setFixedWidth(compact ? 152 : 220);
    // Tests the member, since the parameter was moved from in the initialiser list. A card without
    // a callback keeps the ordinary cursor and ignores clicks.
    if (onTap_) setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(4);
    auto* glyph = new QLabel(this);
    glyph->setPixmap(materialIcon(icon, 20, accent).pixmap(20, 20));
    column->addWidget(glyph);
    auto* shown = plainText(value, QStringLiteral("font-family:'Plus Jakarta Sans';font-size:24px;font-weight:800;"), this);
    shown->setObjectName(QStringLiteral("statValue"));
    column->addWidget(shown);
    column->addWidget(plainText(label, QStringLiteral("font-weight:600;"), this));
    if (!hint.isEmpty()) {
        auto* h = plainText(hint, QStringLiteral("font-size:11px;color:%1;").arg(TessarineColors::softInk.name()), this);
        h->setObjectName(QStringLiteral("statHint"));
        column->addWidget(h);
    }
}

// Acts on release and only while the pointer is still over the card, so dragging off before
// letting go cancels the click.
void StatCard::mouseReleaseEvent(QMouseEvent* event) {
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
}

DashboardSection::DashboardSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("dashboardSection"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column_ = new QWidget(scroll_);
    columnLayout_ = new QVBoxLayout(column_);
    scroll_->setWidget(column_);
    outer->addWidget(scroll_, 1);
    sidebar_ = new QFrame(this);
    sidebar_->setObjectName(QStringLiteral("activitySidebar"));
    sidebarLayout_ = new QVBoxLayout(sidebar_);
    outer->addWidget(sidebar_);
    // Made once and kept across renders; each pass only gives it a new mode, day and history.
    heatmap_ = new WritingActivityHeatmap(false, column_);
    // Comes last because render uses the scroll area, both layouts, the sidebar and the heat map
    // made above.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

void DashboardSection::openModerationQueue() {
    // The tab first: the section must find it chosen when it shows.
    container_.read(socialSubSectionProvider.notifier()).set(SocialSubSection::moderation);
    container_.read(requestedSectionProvider.notifier()).request(TessarineSection::social);
}

QList<StatCard*> DashboardSection::cards() const { return cards_; }

// Null when the latest render made no such card, as with "Posts Pending" for an author who is not
// a moderator. The pointer is good only until the next render, which drops all cards.
StatCard* DashboardSection::card(const QString& label) const {
    for (StatCard* c : cards_)
        if (c->label() == label) return c;
    return nullptr;
}

QList<QLabel*> DashboardSection::activityLines() const { return activityLines_; }

// The key is the card's title, "In Progress" or "Due Today". A card without tasks has no entry and
// gives an empty list.
QStringList DashboardSection::taskTitles(const QString& cardTitle) const { return taskTitles_.value(cardTitle); }

// Uses isHidden, which reports the spinner's own state; isVisible would also be false whenever the
// window around it is not shown.
bool DashboardSection::isLoading() const { return spinner_ && !spinner_->isHidden(); }

void DashboardSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout and the card rows follow the width.
    binding_->markNeedsRender();
}

namespace {

// Drops what the last render made, but the kept widgets; a click in it may be running, so it
// goes later.
void dropChildren(QLayout* layout, const QList<QWidget*>& keep) {
    // takeAt hands the item over to the caller, hence the delete at the end of the loop. A kept
    // widget loses its place in the layout too, so render has to add it again.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget(); w && !keep.contains(w)) {
            // deleteLater waits for the event loop, and without hiding it the old widget could be
            // seen along with its replacement until then.
            w->hide();
            w->deleteLater();
        }
        // Widgets in a nested layout belong to the surrounding widget, not to that layout, so
        // deleting the layout alone would leave them on screen. For such an item, inner and item
        // are the same object, which is why it is emptied before the delete.
        if (QLayout* inner = item->layout()) dropChildren(inner, keep);
        delete item;
    }
}

}  // namespace

void DashboardSection::render(ConsumerRef& ref) {
    // Settled before anything is built, since margins, card widths, the direction of the task row
    // and the sidebar's place all depend on it.
    compact_ = isMobileScreen(*this);
    const auto profile = ref.watch(authorProfileProvider);
    const auto projects = ref.watch(projectFullListProvider);
    const auto tasks = ref.watch(tasksProvider);
    const auto posts = ref.watch(myPostsProvider);
    const auto board = ref.watch(questBoardProvider);
    const auto pendingPosts = ref.watch(pendingPostsProvider);
    const auto pendingComments = ref.watch(pendingCommentsProvider);
    const auto log = ref.watch(authorActivityLogProvider);
    const auto history = ref.watch(authorWordGoalHistoryProvider);
    // Read once per pass, so the heat map's day, the tasks due today and the ages in the sidebar
    // all refer to the same moment.
    const DateTime now = ref.watch(dashboardNowProvider)();

    // A failed profile counts as none: the greeting falls back to "Author" and the moderation
    // cards are left out.
    const tessarine_client::AuthorProfile* author = profile.hasError() ? nullptr : profile.valueOrNull();
    const bool moderator = author && author->isModerator;
    const QColor accent = palette().color(QPalette::Link);

    // In compact mode the sidebar sits in this column, so it has to be kept here along with the
    // heat map; otherwise both would be deleted while their members still pointed to them. The
    // sidebar's own contents go in the next call.
    dropChildren(columnLayout_, {heatmap_, sidebar_});
    dropChildren(sidebarLayout_, {});
    // These lists point to widgets that are now due for deletion. The titles are appended to
    // further down, so they would pile up from render to render if not cleared.
    cards_.clear();
    activityLines_.clear();
    taskTitles_.clear();
    const int side = compact_ ? 16 : 32;
    columnLayout_->setContentsMargins(side, 24, side, 32);
    columnLayout_->setSpacing(14);

    // Header: the title, a spinner while anything loads, the help; the greeting under them.
    auto* header = new QHBoxLayout;
    header->addWidget(plainText(QStringLiteral("Dashboard"),
                           QStringLiteral("font-family:'Plus Jakarta Sans';font-size:%1px;font-weight:800;").arg(compact_ ? 24 : 30),
                           column_));
    spinner_ = new ProgressCircle(16, column_);
    // The activity log is not counted here because the sidebar shows its own spinner. The two
    // review queues count only for a moderator, as nobody else sees their cards.
    bool loading = projects.isLoading() || tasks.isLoading() || posts.isLoading() || board.isLoading();
    if (moderator) loading = loading || pendingPosts.isLoading() || pendingComments.isLoading();
    spinner_->setVisible(loading);
    header->addWidget(spinner_);
    header->addStretch(1);
    header->addWidget(new HelpIconButton(QStringLiteral("dashboard"), container_, column_));
    columnLayout_->addLayout(header);
    greeting_ = plainText(QStringLiteral("Welcome back, ") + greetingName(author) + QStringLiteral(". Here's a snapshot of your writing."),
                     QStringLiteral("color:%1;").arg(TessarineColors::softInk.name()), column_);
    greeting_->setObjectName(QStringLiteral("dashboardGreeting"));
    columnLayout_->addWidget(greeting_);

    // The heat map.
    heatmap_->setCompact(compact_);
    heatmap_->setToday(now.toQDateTime().toLocalTime().date());
    // A static empty list lets both sides of the choice be existing objects, so the history is
    // passed on without building a temporary.
    static const std::vector<tessarine_client::AuthorWordGoal> noHistory;
    heatmap_->setHistory(history.valueOrNull() ? *history.valueOrNull() : noHistory);
    heatmap_->show();
    columnLayout_->addWidget(heatmap_, 0, compact_ ? Qt::Alignment() : Qt::AlignLeft);

    // The width inside both side margins, never taken as less than 200. A viewport of 1000 with
    // margins of 32 leaves 936, room for 4 cards of 220; one of 360 with margins of 16 leaves 328,
    // room for 2 of 152.
    const int available = std::max(200, scroll_->viewport()->width() - 2 * side);
    const int cardWidth = compact_ ? 152 : 220;
    auto group = [&](const QString& title, const QList<StatCard*>& cards, QWidget* banner) {
        columnLayout_->addWidget(groupTitle(title, column_));
        if (banner) columnLayout_->addWidget(banner);
        columnLayout_->addWidget(cardFlow(cards, cardWidth, available, column_));
    };
    // Makes a card without a parent and records it in cards_; it must then go to group, where
    // cardFlow gives it one. The braced lists below are evaluated left to right, so cards_ follows
    // the order on screen.
    auto card = [&](const char* icon, const char* label, QString value, QString hint, std::function<void()> tap = {}) {
        auto* made =
            new StatCard(QString::fromLatin1(icon), QString::fromLatin1(label), value, hint, accent, compact_, std::move(tap));
        cards_ << made;
        return made;
    };

    static const std::vector<tessarine_client::Project> noProjects;
    // Until the projects have arrived the figures come from the empty list, so the library cards
    // are present from the start and read zero.
    const LibraryFigures library = libraryFigures(projects.valueOrNull() ? *projects.valueOrNull() : noProjects);
    group(QStringLiteral("Your Library"),
          {card("eco_outlined", "Projects", fmt(library.projects), {}),
           card("menu_book_outlined", "Books", fmt(library.books), {}),
           card("layers_outlined", "Drafts", fmt(library.drafts), {}),
           card("bookmark_border_rounded", "Chapters", fmt(library.chapters), {}),
           card("movie_outlined", "Scenes", fmt(library.scenes), {}),
           card("text_fields_rounded", "Words Written", fmt(library.words),
                QStringLiteral("~") + fmt(library.averagePerScene()) + QStringLiteral(" per scene"))},
          nullptr);

    // Without a board the whole group is left out, banner included, rather than shown with zeros.
    if (const tessarine_client::QuestBoard* quests = board.valueOrNull()) {
        // Shown as the hint under "Active Quests", whose figure counts every entry, completed ones
        // too. At 0 the hint is empty and no line appears.
        const int completed = completedQuests(*quests);
        group(QStringLiteral("Quests"),
              {card("stars_rounded", "Total Points", fmt(quests->questPoints), {}),
               card("account_balance_wallet_outlined", "Points to Spend", fmt(quests->questPointsBalance), {}),
               card("flag_rounded", "Active Quests", fmt(static_cast<std::int64_t>(quests->entries.size())),
                    completed >= 1 ? QString::number(completed) + QStringLiteral(" completed") : QString())},
              new QuestLevelBanner(quests->questLevel, quests->questPoints, quests->nextLevelAt, column_));
    }

    // Tasks in progress and due today, by the local calendar.
    columnLayout_->addWidget(groupTitle(QStringLiteral("Tasks"), column_));
    static const TaskList noTasks;
    // Refers to the list held by tasks or to the static empty one; both last until the end of this
    // render, so nothing is copied.
    const TaskList& allTasks = tasks.valueOrNull() ? *tasks.valueOrNull() : noTasks;
    const QDate today = now.toQDateTime().toLocalTime().date();
    auto* taskRow = new QWidget(column_);
    // The cast gives the two branches a common type, as a conditional cannot join pointers to two
    // unrelated layout classes.
    auto* taskLayout = compact_ ? static_cast<QBoxLayout*>(new QVBoxLayout(taskRow)) : new QHBoxLayout(taskRow);
    taskLayout->setContentsMargins(0, 0, 0, 0);
    taskLayout->setSpacing(12);
    const auto inProgress = tasksInProgress(allTasks);
    const auto dueToday = tasksDueToday(allTasks, today);
    // The keys must match the titles given to taskCard below, because taskTitles looks them up by
    // card title.
    for (const auto& t : inProgress) taskTitles_[QStringLiteral("In Progress")] << QString::fromStdString(t.title);
    for (const auto& t : dueToday) taskTitles_[QStringLiteral("Due Today")] << QString::fromStdString(t.title);
    taskLayout->addWidget(taskCard(QStringLiteral("timelapse_outlined"), QStringLiteral("In Progress"),
                                   QStringLiteral("Nothing in progress"), inProgress, compact_, taskRow));
    taskLayout->addWidget(taskCard(QStringLiteral("event_outlined"), QStringLiteral("Due Today"),
                                   QStringLiteral("Nothing due today"), dueToday, compact_, taskRow));
    taskLayout->addStretch(1);
    columnLayout_->addWidget(taskRow);

    static const DiscussionPostList noPosts;
    const CommunityFigures community = communityFigures(posts.valueOrNull() ? *posts.valueOrNull() : noPosts);
    QList<StatCard*> communityCards = {
        card("forum_outlined", "Discussion Posts", fmt(community.posts), {}),
        card("mode_comment_outlined", "Comments", fmt(community.comments), QStringLiteral("across your posts")),
        card("thumb_up_outlined", "Upvotes Received", fmt(community.upvotes), {})};
    // These two are the only cards with a tap action, and both lead to the same moderation tab. A
    // queue that is still loading or has failed counts as 0.
    if (moderator) {
        const auto size = [](const auto& v) {
            return v.valueOrNull() ? static_cast<std::int64_t>(v.valueOrNull()->size()) : std::int64_t(0);
        };
        communityCards << card("pending_actions_outlined", "Posts Pending", fmt(size(pendingPosts)), QStringLiteral("review queue"),
                               [this] { openModerationQueue(); })
                       << card("rate_review_outlined", "Comments Pending", fmt(size(pendingComments)),
                               QStringLiteral("review queue"), [this] { openModerationQueue(); });
    }
    group(QStringLiteral("Community"), communityCards, nullptr);
    // In compact mode the sidebar is added after this stretch and so ends up at the foot of the
    // column.
    columnLayout_->addStretch(1);

    // The recent activity: beside the column, or a card at its end when compact.
    auto* head = new QHBoxLayout;
    auto* bolt = new QLabel(sidebar_);
    bolt->setPixmap(materialIcon(QStringLiteral("bolt_rounded"), 18, accent).pixmap(18, 18));
    head->addWidget(bolt);
    head->addWidget(plainText(QStringLiteral("Recent Activity"), QStringLiteral("font-weight:700;"), sidebar_));
    head->addStretch(1);
    viewAll_ = plainText(QStringLiteral("View all"), QStringLiteral("color:%1;font-weight:600;").arg(accent.name()), sidebar_);
    viewAll_->setObjectName(QStringLiteral("viewAllActivity"));
    viewAll_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the section filters its events. The label is new in each
    // render, and so the filter has to be installed each time.
    viewAll_->installEventFilter(this);
    head->addWidget(viewAll_);
    sidebarLayout_->addLayout(head);
    auto* rule = new QFrame(sidebar_);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color:rgba(0,0,0,25);"));
    sidebarLayout_->addWidget(rule);
    // The order matters: an error is reported first, then entries are listed if there are any to
    // read, and the spinner is left for when there is neither.
    if (log.hasError()) {
        sidebarLayout_->addWidget(plainText(QStringLiteral("Could not load activity"), QString(), sidebar_));
    } else if (const auto* entries = log.valueOrNull()) {
        if (entries->empty()) sidebarLayout_->addWidget(plainText(QStringLiteral("No recent activity"), QString(), sidebar_));
        // The first twenty as they came, read in place.
        const std::size_t shown = std::min<std::size_t>(entries->size(), kSidebarItems);
        for (std::size_t i = 0; i < shown; ++i) {
            const ActivityLog& entry = (*entries)[i];
            const ComponentStyle style = componentStyle(registries(container_), entry.component);
            auto* item = new QHBoxLayout;
            auto* tile = new QLabel(sidebar_);
            tile->setFixedSize(30, 30);
            tile->setAlignment(Qt::AlignCenter);
            // The tile is the glyph's own colour at 12 percent opacity, so a registered kind needs
            // to supply just one colour for tile, glyph and dot.
            tile->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(alpha(style.colour, 0.12).name(QColor::HexArgb)));
            tile->setPixmap(materialIcon(style.icon, 16, style.colour).pixmap(16, 16));
            item->addWidget(tile, 0, Qt::AlignTop);
            auto* lines = new QVBoxLayout;
            lines->setSpacing(1);
            auto* description = plainText(QString::fromStdString(entry.description), QStringLiteral("font-size:13px;"), sidebar_);
            description->setObjectName(QStringLiteral("activityDescription"));
            activityLines_ << description;
            description->setWordWrap(true);
            description->setMaximumHeight(2 * description->fontMetrics().lineSpacing() + 2);
            lines->addWidget(description);
            auto* meta = new QHBoxLayout;
            auto* dot = new QLabel(sidebar_);
            dot->setFixedSize(6, 6);
            dot->setStyleSheet(QStringLiteral("background:%1;border-radius:3px;").arg(style.colour.name()));
            meta->addWidget(dot);
            if (entry.subDescription && !entry.subDescription->empty())
                meta->addWidget(plainText(QString::fromStdString(*entry.subDescription), QStringLiteral("font-size:11px;color:gray;"), sidebar_));
            // The age is plain text worked out for this pass, so "5m ago" stays as it is until the
            // next render.
            meta->addWidget(plainText(formatTimestamp(entry.timestamp, now), QStringLiteral("font-size:11px;color:gray;"), sidebar_));
            meta->addStretch(1);
            lines->addLayout(meta);
            item->addLayout(lines, 1);
            sidebarLayout_->addLayout(item);
        }
    } else {
        sidebarLayout_->addWidget(new ProgressCircle(16, sidebar_), 0, Qt::AlignHCenter);
    }
    sidebarLayout_->addStretch(1);

    // The cast holds because the constructor gave this widget a QHBoxLayout and nothing here
    // replaces it.
    auto* outer = static_cast<QHBoxLayout*>(layout());
    if (compact_) {
        outer->removeWidget(sidebar_);
        sidebar_->setParent(column_);
        // setFixedWidth in the wide branch sets both the minimum and the maximum, so both must be
        // released for the sidebar to fill the column.
        sidebar_->setMinimumWidth(0);
        sidebar_->setMaximumWidth(QWIDGETSIZE_MAX);
        sidebar_->setStyleSheet(QStringLiteral("#activitySidebar{background:white;border-radius:12px;}"));
        columnLayout_->addWidget(sidebar_);
    } else {
        columnLayout_->removeWidget(sidebar_);
        sidebar_->setParent(this);
        sidebar_->setFixedWidth(kSidebarWidth);
        sidebar_->setStyleSheet(QStringLiteral("#activitySidebar{border-left:1px solid rgba(0,0,0,25);}"));
        // In a wide render that follows another wide one the sidebar is still in the outer layout;
        // adding it again would give it a second place there.
        if (outer->indexOf(sidebar_) < 0) outer->addWidget(sidebar_);
    }
    // Changing a widget's parent hides it, so it has to be shown again after a switch between the
    // two layouts.
    sidebar_->show();
}

// Compares with the current label, so a late event from one dropped by an earlier render falls
// through to the base class. Returning true stops the handled release from going any further.
bool DashboardSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewAll_ && event->type() == QEvent::MouseButtonRelease) {
        container_.read(requestedSectionProvider.notifier()).request(TessarineSection::activityLog);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tessarine_studio
