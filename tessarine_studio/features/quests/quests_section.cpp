/*
 * Builds the quests screen from small widget helpers and redraws it from provider state. The
 * constructor lays out the header, tab row and three scrolling pages once; from then on bindings
 * refill the pills and the page columns, emptying the layout with clear() and building new widgets
 * from the watched value. The pills and the quest page watch the same provider, so both follow one
 * board. The leaderboard and history bindings return before watching until select() has set
 * selected_ and rendered them. Tab values, buttons, stack pages and bindings share one index, so
 * their orders must agree.
 */
#include "features/quests/quests_section.h"

#include "features/quests/quest_model.h"

#include "core/providers/quest_providers.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "ui/components/material_icon.h"
#include "ui/components/avatar_circle.h"
#include "ui/components/stat_pill.h"
#include "ui/utils/number_format.h"
#include "ui/help/documentation_dialog.h"
#include "ui/theme/tessarine_colors.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

// The top byte is the alpha, 0xFF, so both colours are opaque. The translucent tints in the style
// strings below spell the gold again in decimal, rgba(224,179,65,..) for E0 B3 41, and have to be
// changed along with it.
const QColor kQuestGold = QColor::fromRgba(0xFFE0B341);
const QColor kQuestGreen = QColor::fromRgba(0xFF5C8A64);

QLabel* text(const QString& value, QWidget* parent, int px, const QColor& colour, bool bold = false) {
    auto* l = new QLabel(value, parent);
    // Quest names, descriptions, pen names and error messages pass through here. QLabel guesses
    // the format by default and would render anything that looks like markup; plain text shows it
    // as written.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;%3")
                         .arg(colour.name())
                         .arg(px)
                         .arg(bold ? QStringLiteral("font-weight:700;") : QString()));
    return l;
}

QLabel* icon(const QString& name, int size, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(materialIcon(name, size, colour).pixmap(size, size));
    return l;
}

QProgressBar* bar(double fraction, const QColor& colour, QWidget* parent) {
    auto* b = new QProgressBar(parent);
    b->setObjectName(QStringLiteral("questBar"));
    b->setRange(0, 1000);
    // The bar counts in thousandsths because QProgressBar takes whole numbers; adding 0.5 before
    // the cut rounds to the nearest. A fraction of 2/3 gives 666.67 + 0.5 and so 667, and 2/5
    // gives 400. The fraction is expected within 0..1, as QProgressBar ignores values outside its
    // range.
    b->setValue(int(fraction * 1000 + 0.5));
    b->setTextVisible(false);
    b->setFixedHeight(8);
    b->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(0,0,0,18); border: none; border-radius: 4px; }"
                                    " QProgressBar::chunk { background: %1; border-radius: 4px; }")
                         .arg(colour.name()));
    return b;
}

QWidget* centred(QWidget* inner, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    // Equal stretches above and below keep the inner widget in the middle of whatever height the
    // box gets. Callers therefore add the box to a page without a stretch after it, so that it can
    // fill the page.
    column->addStretch(1);
    column->addWidget(inner, 0, Qt::AlignHCenter);
    column->addStretch(1);
    inner->setParent(box);
    return box;
}

QWidget* emptyState(const QString& glyph, const QString& title, const QString& hint, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setMaximumWidth(360);
    auto* column = new QVBoxLayout(box);
    // A copy, so that lowering the alpha fades this icon only and leaves the theme's shared colour
    // as it is.
    QColor faint = TessarineColors::softInk;
    faint.setAlpha(90);
    column->addWidget(icon(glyph, 56, faint, box), 0, Qt::AlignHCenter);
    auto* t = text(title, box, 16, TessarineColors::ink, true);
    t->setAlignment(Qt::AlignCenter);
    column->addWidget(t);
    auto* h = text(hint, box, 13, TessarineColors::softInk);
    h->setAlignment(Qt::AlignCenter);
    column->addWidget(h);
    return centred(box, parent);
}

QWidget* errorState(const QString& message, QWidget* parent) {
    auto* l = text(QStringLiteral("Something went wrong.\n") + message, parent, 13, QColor(0xE5, 0x73, 0x73));
    l->setObjectName(QStringLiteral("errorState"));
    l->setAlignment(Qt::AlignCenter);
    return centred(l, parent);
}

QWidget* loading(QWidget* parent) {
    auto* b = new QProgressBar(parent);
    // Equal minimum and maximum put a QProgressBar into its busy state, which moves without
    // showing a percentage.
    b->setRange(0, 0);
    b->setFixedSize(120, 4);
    b->setTextVisible(false);
    return centred(b, parent);
}

// The frame of a quest, leaderboard or history row. The rule selects by object name so that the
// labels inside don't take on the border and background. HexArgb keeps the border's alpha, which
// the plain name() would drop: QColor(0, 0, 0, 25) becomes #19000000, a faint grey line and not a
// black one.
QWidget* card(QWidget* parent, const QColor& border) {
    auto* c = new QWidget(parent);
    c->setObjectName(QStringLiteral("questCard"));
    c->setAttribute(Qt::WA_StyledBackground, true);
    c->setStyleSheet(QStringLiteral("QWidget#questCard { background: white; border: 1px solid %1; border-radius: 12px; }")
                         .arg(border.name(QColor::HexArgb)));
    return c;
}

// A page that scrolls, rebuilt by its binding.
QVBoxLayout* scrollingPage(QStackedWidget* pages, QWidget** host) {
    auto* scroll = new QScrollArea(pages);
    // The page follows the width of the viewport, so the word-wrapped labels break to fit and the
    // cards fill the row.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(10);
    scroll->setWidget(page);
    // The stack numbers its pages in the order they are added, and select() uses the Tab value as
    // that number. The caller gets the inner page through host, not the scroll area, since rows
    // are parented to the page.
    pages->addWidget(scroll);
    *host = page;
    return column;
}

// Rows built as nested layouts (the cadence headings) take their widgets with them; left
// behind, those would stay on the page without a layout, drawn over its top.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() leaves the widget alive until control is back in the event loop, so it
            // can safely be one whose event is still being handled. Hiding it at once keeps the
            // old rows from showing among the new ones, and keeps them out of texts().
            w->hide();
            w->deleteLater();
        }
        if (QLayout* nested = item->layout()) {
            clear(nested);
            delete nested;  // a nested layout is its own item
            continue;
        }
        // Deletes the layout's wrapper for a widget, or a stretch. The widget itself is not owned
        // by its item and goes by the deleteLater() above.
        delete item;
    }
}

QWidget* levelCard(const tc::QuestBoard& board, QWidget* parent) {
    auto* c = card(parent, QColor(0, 0, 0, 25));
    c->setObjectName(QStringLiteral("levelCard"));
    auto* column = new QVBoxLayout(c);
    column->setContentsMargins(16, 14, 16, 14);
    auto* row = new QHBoxLayout;
    row->addWidget(icon(QStringLiteral("military_tech"), 20, kQuestGold, c));
    row->addWidget(text(QStringLiteral("Level %1").arg(board.questLevel), c, 16, TessarineColors::ink, true));
    row->addStretch(1);
    row->addWidget(text(QStringLiteral("%1 / %2 pts").arg(board.questPoints).arg(board.nextLevelAt), c, 13, TessarineColors::softInk));
    column->addLayout(row);
    // The line above sets total points against the next threshold, while the bar covers the
    // current level alone. With a level that began at 500, the next at 1000 and 750 points, the
    // text reads "750 / 1000 pts" and the bar stands at half.
    const LevelProgress p = levelProgress(board.questLevel, board.questPoints, board.nextLevelAt);
    column->addWidget(bar(p.fraction, kQuestGold, c));
    column->addWidget(text(pointsToNextLevel(board), c, 12, TessarineColors::softInk));
    return c;
}

QWidget* questCard(const tc::QuestBoardEntry& entry, QWidget* parent) {
    const bool done = questDone(entry);
    auto* c = card(parent, done ? kQuestGreen : QColor(0, 0, 0, 25));
    auto* row = new QHBoxLayout(c);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    // An entry may come without its quest. The card is still drawn then, with the default icon, an
    // empty name and "+0", so each access to entry.quest has to be guarded.
    auto* tile = icon(questIcon(entry.quest ? entry.quest->iconName : std::nullopt), 22, kQuestGold, c);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: rgba(224,179,65,30); border-radius: 10px;"));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->addWidget(text(entry.quest ? QString::fromStdString(entry.quest->name) : QString(), c, 14, TessarineColors::ink, true), 1);
    head->addWidget(text(QStringLiteral("+%1").arg(entry.quest ? entry.quest->pointsReward : 0), c, 12, kQuestGold, true));
    column->addLayout(head);
    // Both a missing and an empty description are skipped, because an empty label would still take
    // up a line and its spacing in the column.
    if (entry.quest && entry.quest->description && !entry.quest->description->empty())
        column->addWidget(text(QString::fromStdString(*entry.quest->description), c, 12, TessarineColors::softInk));
    auto* progress = new QHBoxLayout;
    progress->addWidget(bar(questFraction(entry), done ? kQuestGreen : kQuestGold, c), 1);
    auto* amount = text(questProgressText(entry), c, 12, done ? kQuestGreen : TessarineColors::softInk, done);
    amount->setObjectName(QStringLiteral("questProgress"));
    progress->addWidget(amount);
    column->addLayout(progress);
    const QString repeat = questRepeatLine(entry);
    if (!repeat.isEmpty()) column->addWidget(text(repeat, c, 11, TessarineColors::softInk));
    row->addLayout(column, 1);
    if (done) row->addWidget(icon(QStringLiteral("check_circle"), 22, kQuestGreen, c), 0, Qt::AlignVCenter);
    return c;
}

}  // namespace

QuestsSection::QuestsSection(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("questsSection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header: title, the pills once the board is there, help and refresh.
    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(24, 16, 24, 8);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(icon(QStringLiteral("emoji_events"), 24, kQuestGold, header));
    titleRow->addWidget(text(QStringLiteral("Quests"), header, 22, TessarineColors::ink, true));
    auto* pillHost = new QWidget(header);
    pills_ = new QVBoxLayout(pillHost);
    pills_->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(pillHost);
    titleRow->addStretch(1);
    titleRow->addWidget(new HelpIconButton(QStringLiteral("quests"), container_, header));
    auto* refresh = new QToolButton(header);
    refresh->setObjectName(QStringLiteral("refreshQuests"));
    refresh->setIcon(materialIcon(QStringLiteral("refresh"), 18, TessarineColors::softInk));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, this, [this] { QuestActions::refreshAll(container_); });
    titleRow->addWidget(refresh);
    headerColumn->addLayout(titleRow);
    outer->addWidget(header);
    new WidgetBinding(pillHost, container_, [this, pillHost](ConsumerRef& ref) {
        clear(pills_);
        const auto board = ref.watch(questBoardProvider);
        // An error hides the pills only once loading has ended. While a reload runs after a
        // failure, a value still at hand keeps them up; the quest page decides by the same
        // condition, so header and page agree.
        if (!board.valueOrNull() || (board.hasError() && !board.isLoading())) return;
        auto* row = new QWidget(pillHost);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 0, 0, 0);
        const auto& b = *board.valueOrNull();
        line->addWidget(new StatPill(QStringLiteral("military_tech"), QStringLiteral("Level %1").arg(b.questLevel), row));
        line->addWidget(new StatPill(QStringLiteral("stars"), fmt(b.questPoints) + QStringLiteral(" pts"), row));
        line->addWidget(new StatPill(QStringLiteral("account_balance_wallet"), fmt(b.questPointsBalance) + QStringLiteral(" to spend"), row));
        pills_->addWidget(row);
    });

    // Tabs.
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(24, 0, 24, 0);
    const char* labels[] = {"Quests", "Leaderboard", "History"};
    const char* icons[] = {"flag", "leaderboard", "history"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(materialIcon(QString::fromLatin1(icons[i]), 16, TessarineColors::ink), QString::fromLatin1(labels[i]), this);
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 6px 14px; border-radius: 8px; }"
                                        " QPushButton:checked { background: rgba(99,102,241,30); font-weight: 700; }"));
        // i is captured by value, as the loop variable is gone by the time of a click. The cast
        // relies on labels, icons and Tab listing the tabs in the same order.
        connect(b, &QPushButton::clicked, this, [this, i] { select(Tab(i)); });
        tabs_[i] = b;
        tabRow->addWidget(b);
    }
    tabRow->addStretch(1);
    outer->addLayout(tabRow);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_, 1);

    QWidget* questsPage = nullptr;
    QVBoxLayout* quests = scrollingPage(pages_, &questsPage);
    bindings_[0] = new WidgetBinding(questsPage, container_, [quests, questsPage](ConsumerRef& ref) {
        clear(quests);
        const auto board = ref.watch(questBoardProvider);
        // The order of these checks matters. A settled error comes first and replaces even an
        // older value; during a reload the older value stays on screen, and the loading bar shows
        // only when there is none.
        if (board.hasError() && !board.isLoading()) return quests->addWidget(errorState(board.errorMessage(), questsPage));
        const auto* b = board.valueOrNull();
        if (!b) return quests->addWidget(loading(questsPage));
        // A board without entries shows just this hint and no level card; level and points can
        // still be read from the header's pills.
        if (b->entries.empty())
            return quests->addWidget(emptyState(QStringLiteral("flag"), QStringLiteral("No quests available yet"),
                                                QStringLiteral("Check back soon — new quests appear as the catalog grows and as you level up."),
                                                questsPage));
        quests->addWidget(levelCard(*b, questsPage));
        for (const CadenceGroup& group : groupByCadence(*b)) {
            auto* heading = new QHBoxLayout;
            heading->addWidget(text(cadenceLabel(group.cadence).toUpper(), questsPage, 11, TessarineColors::softInk, true));
            auto* line = new QFrame(questsPage);
            line->setFrameShape(QFrame::HLine);
            heading->addWidget(line, 1);
            quests->addLayout(heading);
            for (const auto& e : group.entries) quests->addWidget(questCard(e, questsPage));
        }
        // Takes up the spare height, so that a few cards stay at the top and are not spread over
        // the page.
        quests->addStretch(1);
    });

    QWidget* leaderPage = nullptr;
    QVBoxLayout* leaders = scrollingPage(pages_, &leaderPage);
    bindings_[1] = new WidgetBinding(leaderPage, container_, [this, leaders, leaderPage](ConsumerRef& ref) {
        clear(leaders);
        // Returning before ref.watch() leaves the provider unwatched, so nothing is requested for
        // a tab nobody has opened. The "shown" property sits on the page, which clear() does not
        // touch; once set, the page keeps watching and rebuilding even while another tab is
        // selected.
        if (selected_ != Tab::leaderboard && !leaderPage->property("shown").toBool()) return;
        leaderPage->setProperty("shown", true);
        const auto rows = ref.watch(questLeaderboardProvider);
        if (rows.hasError() && !rows.isLoading()) return leaders->addWidget(errorState(rows.errorMessage(), leaderPage));
        const auto* list = rows.valueOrNull();
        if (!list) return leaders->addWidget(loading(leaderPage));
        if (list->empty())
            return leaders->addWidget(emptyState(QStringLiteral("leaderboard"), QStringLiteral("The leaderboard is empty"),
                                                 QStringLiteral("Only authors with a public profile appear here. Make your profile public to compete!"),
                                                 leaderPage));
        for (const auto& r : *list) {
            auto* row = card(leaderPage, r.isCurrentUser ? kQuestGold : QColor(0, 0, 0, 20));
            // The added rule has the same selector as the one from card(), so being later it wins
            // for the background, while the gold border and the radius of the first rule remain.
            if (r.isCurrentUser) row->setStyleSheet(row->styleSheet() + QStringLiteral(" QWidget#questCard { background: rgba(224,179,65,25); }"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(12, 8, 12, 8);
            line->addWidget(text(QStringLiteral("#%1").arg(r.rank), row, 14, rankColour(r.rank), true));
            const QString pen = r.penName ? QString::fromStdString(*r.penName) : QString();
            line->addWidget(sharedAvatarCircle(r.penName ? std::optional(pen) : std::nullopt,
                                               r.avatarUrl ? std::optional(QString::fromStdString(*r.avatarUrl)) : std::nullopt, row));
            auto* names = new QVBoxLayout;
            // A missing pen name and an empty one both end up as an empty string here and get the
            // same substitute.
            names->addWidget(text(pen.isEmpty() ? QStringLiteral("Anonymous Author") : pen, row, 14, TessarineColors::ink, true));
            names->addWidget(text(QStringLiteral("Level %1").arg(r.questLevel) + (r.isCurrentUser ? QStringLiteral(" · You") : QString()),
                                  row, 12, TessarineColors::softInk));
            line->addLayout(names, 1);
            line->addWidget(text(QStringLiteral("%1 pts").arg(r.questPoints), row, 13, TessarineColors::ink, true));
            leaders->addWidget(row);
        }
        leaders->addStretch(1);
    });

    QWidget* historyPage = nullptr;
    QVBoxLayout* history = scrollingPage(pages_, &historyPage);
    bindings_[2] = new WidgetBinding(historyPage, container_, [this, history, historyPage](ConsumerRef& ref) {
        clear(history);
        // Works as on the leaderboard page: no watch until the first visit, and a standing one
        // after it.
        if (selected_ != Tab::history && !historyPage->property("shown").toBool()) return;
        historyPage->setProperty("shown", true);
        const auto rows = ref.watch(questHistoryProvider);
        if (rows.hasError() && !rows.isLoading()) return history->addWidget(errorState(rows.errorMessage(), historyPage));
        const auto* list = rows.valueOrNull();
        if (!list) return history->addWidget(loading(historyPage));
        if (list->empty())
            return history->addWidget(emptyState(QStringLiteral("history"), QStringLiteral("No completed quests yet"),
                                                 QStringLiteral("Complete a quest and it will be logged here."), historyPage));
        for (const auto& c : *list) {
            auto* row = card(historyPage, QColor(0, 0, 0, 20));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(12, 8, 12, 8);
            line->addWidget(icon(QStringLiteral("check_circle"), 18, kQuestGreen, row));
            auto* names = new QVBoxLayout;
            names->addWidget(text(QString::fromStdString(c.questName), row, 14, TessarineColors::ink, true));
            // Converted before date and time are taken apart, since the local day can differ:
            // 23:30 UTC is 00:30 on the next day one hour to the east.
            const QDateTime when = c.completedAt.toQDateTime().toLocalTime();
            names->addWidget(text(QLocale().toString(when.date(), QLocale::ShortFormat) + QStringLiteral(" ") +
                                      QLocale().toString(when.time(), QLocale::ShortFormat),
                                  row, 11, TessarineColors::softInk));
            line->addLayout(names, 1);
            if (c.leveledUp) {
                line->addWidget(icon(QStringLiteral("trending_up"), 16, kQuestGold, row));
                line->addWidget(text(QStringLiteral("Lvl %1").arg(c.levelAfter), row, 12, kQuestGold, true));
            }
            line->addWidget(text(QStringLiteral("+%1").arg(c.pointsAwarded), row, 13, kQuestGold, true));
            history->addWidget(row);
        }
        history->addStretch(1);
    });
    // Comes last because select() uses the buttons, the page stack and the bindings, all of which
    // have to exist by then.
    select(Tab::quests);
}

// selected_ has to be set before render(), as the leaderboard and history bindings read it to
// decide whether to load.
void QuestsSection::select(Tab tab) {
    selected_ = tab;
    // The buttons are checkable but not exclusive, so a click on the current tab has just
    // unchecked it; setting all three restores it and clears the others.
    for (int i = 0; i < 3; ++i) tabs_[i]->setChecked(i == int(tab));
    pages_->setCurrentIndex(int(tab));
    // The leaderboard and the history are asked for when their tab is first shown.
    if (bindings_[int(tab)] && !bindings_[int(tab)]->widget()->property("shown").toBool()) bindings_[int(tab)]->render();
}

QPushButton* QuestsSection::tabButton(Tab tab) const { return tabs_[int(tab)]; }

QStringList QuestsSection::texts() const {
    QStringList out;
    QWidget* page = pages_->currentWidget();
    // isVisibleTo() asks whether a label would show if the page did, so this works before the
    // window is shown, yet skips rows that clear() has hidden. Icon labels hold a pixmap and no
    // text and drop out too.
    for (auto* l : page->findChildren<QLabel*>())
        if (l->isVisibleTo(page) && !l->text().isEmpty()) out << l->text();
    return out;
}

}  // namespace tessarine_studio
