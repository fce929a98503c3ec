/*
 * Builds four rail panels for scene world nodes, linked timeline events, quests and one display
 * setting. Each constructor lays out the fixed widgets first and then creates a WidgetBinding
 * whose builder fills them from watched providers. In the three scrolling panels the builder
 * empties the column and rebuilds it on each run, so the widgets in it must not be kept between
 * runs. A scene change writes the new ids into context_ and calls render(); the builder reads them
 * from there. The constructors dereference context_.container, so it must be set before a panel is
 * made.
 */
#include "features/writing_rail/info_panels.h"

#include "features/writing_rail/panel_texts.h"
#include "features/writing_rail/rail_layout.h"
#include "features/writing_rail/rail_providers.h"
#include "features/writing_rail/rail_style.h"

#include "features/timeline/timeline_event_label.h"
#include "features/timeline/timeline_provider.h"

#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "features/manuscript/world_node_mention_wiring.h"
#include "core/state/widget_binding.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"
#include "ui/theme/theme_fonts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tessarine_studio {

namespace {

// Maps a node type to the name of a Material icon, which headerRow draws.
QString nodeIcon(tessarine_client::WorldNodeType type) {
    using T = tessarine_client::WorldNodeType;
    // There is no default label: a value without a case falls out of the switch and gets "public",
    // so a new type still shows an icon until it has a case of its own.
    switch (type) {
        case T::folder:
            return QStringLiteral("folder");
        case T::character:
            return QStringLiteral("person");
        case T::location:
            return QStringLiteral("place");
        case T::language:
            return QStringLiteral("language");
        case T::religion:
            return QStringLiteral("church");
        case T::education:
            return QStringLiteral("school");
        case T::food:
            return QStringLiteral("restaurant");
        case T::species:
            return QStringLiteral("category");
        case T::time:
            return QStringLiteral("schedule");
        case T::historicalEvent:
            return QStringLiteral("history");
        case T::magic:
            return QStringLiteral("menu_book");
        case T::weapon:
            return QStringLiteral("gavel");
        case T::armor:
            return QStringLiteral("shield");
        case T::business:
            return QStringLiteral("business");
        case T::transportation:
            return QStringLiteral("directions_car");
        case T::commerce:
            return QStringLiteral("shopping_cart");
        case T::war:
            return QStringLiteral("military_tech");
        case T::government:
            return QStringLiteral("account_balance");
        case T::flora:
            return QStringLiteral("grass");
        case T::fauna:
            return QStringLiteral("pets");
        case T::culture:
            return QStringLiteral("theater_comedy");
        case T::sport:
            return QStringLiteral("sports_basketball");
    }
    return QStringLiteral("public");
}

// Gives the owner a vertical scroll area and hands back, through body, the layout that the cards
// go into. The layout is installed on the content widget, which is why the builders can get that
// widget again with body_->parentWidget() and use it as the parent of new cards.
QWidget* scrollColumn(QWidget* owner, QVBoxLayout*& body, QScrollArea** scrollOut = nullptr) {
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(owner);
    // Resizing the content to the viewport's width is what makes word-wrapped labels wrap there.
    // The horizontal bar is off, so anything wider would be cut off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    body = new QVBoxLayout(content);
    body->setContentsMargins(railPx(16), railPx(16), railPx(16), railPx(16));
    body->setSpacing(railPx(10));
    scroll->setWidget(content);
    outer->addWidget(scroll);
    if (scrollOut) *scrollOut = scroll;
    return content;
}

QLabel* headerRow(QVBoxLayout* column, const QString& icon, const QString& title, QWidget* card) {
    auto* row = new QHBoxLayout;
    auto* i = new QLabel(card);
    i->setPixmap(materialIcon(icon, railPx(18), railPrimary()).pixmap(railPx(18)));
    auto* t = new QLabel(card);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    // The label has no laid-out width yet at this point, so the title is elided to a fixed share
    // of the panel width: 90 units are left for the icon, margins and spacing. The bold font must
    // be set up first because the measurement depends on it. The tooltip keeps the full title.
    t->setText(QFontMetrics(f).elidedText(title, Qt::ElideRight, railPx(kRailPanelWidth - 90)));
    t->setToolTip(title);
    row->addWidget(i);
    row->addWidget(t, 1);
    column->addLayout(row);
    return t;
}

// QLabel can wrap text but cannot elide it after a number of lines, so the text is measured and
// shortened here before it is set. The width is an estimate from the panel width, since the label
// is not laid out yet. Text that already fits is shown unchanged, without an ellipsis.
QLabel* clampedLabel(const QString& text, int lines, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    const QFontMetrics fm(label->font());
    // Elide to the lines given: cut the text where the last line runs out.
    const int width = railPx(kRailPanelWidth - 70);
    QString shown = text;
    if (fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height() > fm.lineSpacing() * lines) {
        // Binary search for the longest prefix that fits together with its ellipsis. lo is the
        // best length found to fit and hi the largest still possible. If not even one character
        // fits, lo stays 0 and the label shows just "…".
        int lo = 0, hi = static_cast<int>(text.size());
        while (lo < hi) {
            // Rounds up so that the search ends: with lo = 4 and hi = 5, mid is 5, and either lo
            // becomes 5 or hi becomes 4. Rounding down would give 4 again and lo = mid would loop
            // without progress.
            const int mid = (lo + hi + 1) / 2;
            const QString candidate = text.left(mid) + QStringLiteral("…");
            if (fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, candidate).height() <=
                fm.lineSpacing() * lines)
                lo = mid;
            else hi = mid - 1;
        }
        shown = text.left(lo) + QStringLiteral("…");
    }
    label->setText(shown);
    return label;
}

}  // namespace

// ---- world -----------------------------------------------------------------------------------

WorldNodesPanel::WorldNodesPanel(const RailPanelContext& context, QWidget* parent)
    : RailPanel(parent), context_(context), highlighted_(context.worldNode) {
    // The highlighted node starts from the context and later changes through setWorldNode.
    // scrollColumn has to run before the binding is made, because the builder uses body_.
    setObjectName(QStringLiteral("worldNodesPanel"));
    scrollColumn(this, body_, &scroll_);
    binding_ = new WidgetBinding(this, *context_.container, [this](ConsumerRef& ref) {
        QWidget* content = body_->parentWidget();
        clearRailLayout(body_);
        // Cleared before the early returns below, so cards() is empty while the panel shows a
        // message or the spinner and scrollToHighlighted finds nothing to scroll to.
        cards_.clear();
        if (!context_.sceneId) {
            body_->addWidget(makeCentredMessage(QStringLiteral("Select a scene to view linked world nodes"), content));
            return;
        }
        const auto nodes = ref.watch(linkedWorldNodesProvider(context_.sceneId));
        // The spinner is for the first load. While a reload runs and an earlier value is still
        // there, the old cards stay instead of flickering away.
        if (nodes.isLoading() && !nodes.hasValue()) {
            auto* spinner = new QProgressBar(content);
            // A range of 0 to 0 puts QProgressBar into its busy state, without a percentage.
            spinner->setRange(0, 0);
            spinner->setFixedHeight(railPx(4));
            body_->addWidget(spinner);
            return;
        }
        if (nodes.hasError()) {
            body_->addWidget(makeCentredMessage(QStringLiteral("Error: ") + nodes.errorMessage(), content));
            return;
        }
        // The dereference relies on the two returns above: past them the provider is neither
        // waiting for its first value nor in error. Keep those checks ahead of it.
        const auto& list = *nodes.valueOrNull();
        if (list.empty()) {
            body_->addWidget(
                makeCentredMessage(QStringLiteral("No world building nodes detected in this scene."), content));
            return;
        }
        for (const auto& node : list) {
            const QString id = QString::fromStdString(node.id.toString());
            // Compared as strings, because the highlighted id arrives as a QString while the node
            // holds a UUID value.
            const bool lit = highlighted_ && *highlighted_ == id;
            QWidget* card = makeRailCard(content);
            card->setObjectName(QStringLiteral("worldNodeCard"));
            card->setProperty("nodeId", id);
            card->setProperty("highlighted", lit);
            // The selector names the card by its object name, so the border and background do not
            // spread to the labels inside it. The object name must therefore be set before this,
            // and railCardStyle is given the same name for the plain look.
            card->setStyleSheet(
                lit ? QStringLiteral("QWidget#worldNodeCard { background: %1; border: 2px solid rgba(79,70,229,179);"
                                     " border-radius: %2px; }")
                          .arg(TessarineColors::interfaceSecondary.name())
                          .arg(railPx(18))
                    : railCardStyle(card->objectName()));
            auto* column = new QVBoxLayout(card);
            column->setContentsMargins(railPx(14), railPx(12), railPx(14), railPx(12));
            column->setSpacing(railPx(6));
            headerRow(column, nodeIcon(node.type), QString::fromStdString(node.name), card);
            if (node.notes && !node.notes->empty()) {
                auto* notes = clampedLabel(worldNotesText(QString::fromStdString(*node.notes)), 3, card);
                notes->setObjectName(QStringLiteral("worldNodeNotes"));
                column->addWidget(notes);
            }
            if (node.tags && !node.tags->empty()) {
                auto* tags = new QHBoxLayout;
                // At most three tags are shown, in stored order: of five tags, the last two are
                // left out. The stretch after them keeps the chips at the left at their natural
                // width.
                for (std::size_t i = 0; i < node.tags->size() && i < 3; ++i) {
                    auto* t = new QLabel(QString::fromStdString((*node.tags)[i]), card);
                    t->setStyleSheet(
                        QStringLiteral(
                            "QLabel { background: rgba(255,255,255,20); border-radius: %1px; padding: 1px %2px; }")
                            .arg(railPx(8))
                            .arg(railPx(6)));
                    tags->addWidget(t);
                }
                tags->addStretch(1);
                column->addLayout(tags);
            }
            if (node.template_ && node.extraFields) {
                // Walks the template's fields rather than the stored values, so the lines follow
                // the template's order and carry its labels. A value whose name is not in the
                // template is not shown, and a field without a value or with an empty one gets no
                // line.
                for (const auto& field : node.template_->fields) {
                    const auto it = node.extraFields->find(field.name);
                    if (it == node.extraFields->end() || it->second.empty()) continue;
                    auto* line = new QLabel(card);
                    line->setWordWrap(true);
                    // Label and value are escaped because the line is rich text: a value such as
                    // "a < b" must appear as typed. Passing both to one arg() call fills the
                    // placeholders in a single pass, so a "%2" inside the label is not taken for a
                    // placeholder.
                    line->setText(QStringLiteral("<b>%1: </b>%2")
                                      .arg(QString::fromStdString(field.label).toHtmlEscaped(),
                                           QString::fromStdString(it->second).toHtmlEscaped()));
                    column->addWidget(line);
                }
            }
            // Lets scrollToHighlighted find the card by id. If the list held an id twice, the
            // later card would be the one kept.
            cards_[id] = card;
            body_->addWidget(card);
        }
        // Takes up the spare height so that a short list stays at the top with its cards at their
        // own height.
        body_->addStretch(1);
    });
}

void WorldNodesPanel::setScene(const std::optional<tessarine_client::UuidValue>& sceneId,
                               const std::optional<RailChapter>& chapter) {
    // Both fields are set before render(), so the builder sees the new scene and chapter together.
    // The highlight is left as it was, and a card in the new scene is lit if its id matches.
    context_.sceneId = sceneId;
    context_.chapter = chapter;
    binding_->render();
}

void WorldNodesPanel::setWorldNode(const std::optional<QString>& worldNodeId) {
    // Must be worked out before highlighted_ is overwritten. Clearing the highlight or setting the
    // same node again redraws the cards but does not scroll, so the author's own scroll position
    // is left alone.
    const bool changed = worldNodeId && worldNodeId != highlighted_;
    highlighted_ = worldNodeId;
    binding_->render();
    // The zero timer waits for the event loop, since freshly built cards have no final position or
    // height until they are laid out. With this as the context object, the call is dropped if the
    // panel is destroyed first.
    if (changed) QTimer::singleShot(0, this, &WorldNodesPanel::scrollToHighlighted);
}

void WorldNodesPanel::scrollToHighlighted() {
    if (!highlighted_) return;
    const auto it = cards_.find(*highlighted_);
    // The highlighted node may not be among this scene's cards, and the QPointer is null once its
    // card has been deleted. Either way there is nothing to scroll to.
    if (it == cards_.end() || !it->second) return;
    QWidget* card = it->second;
    // Places the card a tenth of the free height below the top of the viewport. With a viewport of
    // 600, a card of 100 and y = 400, free is 500 and the target 350. A card taller than the
    // viewport has no free height and is aligned with the top. The scroll bar itself limits a
    // target past its end.
    const int free = std::max(0, scroll_->viewport()->height() - card->height());
    const int target = std::max(0, card->y() - static_cast<int>(std::lround(free * 0.1)));
    // No start value is set, so the animation begins at the bar's current position. It deletes
    // itself when it stops.
    auto* animation = new QPropertyAnimation(scroll_->verticalScrollBar(), "value", this);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- timeline --------------------------------------------------------------------------------

TimelinePanel::TimelinePanel(const RailPanelContext& context, QWidget* parent) : RailPanel(parent), context_(context) {
    // Same construction as the world panel: the column first, then the binding whose builder fills
    // it.
    setObjectName(QStringLiteral("timelinePanel"));
    scrollColumn(this, body_);
    binding_ = new WidgetBinding(this, *context_.container, [this](ConsumerRef& ref) {
        QWidget* content = body_->parentWidget();
        clearRailLayout(body_);
        if (!context_.sceneId) {
            body_->addWidget(
                makeCentredMessage(QStringLiteral("Select a scene to view linked timeline events"), content));
            return;
        }
        // The result is used directly as a list of event and timeline pairs, so there are no
        // loading or error branches here, just the empty message.
        const auto events = ref.watch(sceneTimelineEventsProvider(context_.sceneId));
        if (events.empty()) {
            body_->addWidget(makeCentredMessage(QStringLiteral("No timeline events linked to this scene."), content));
            return;
        }
        for (const auto& [event, timeline] : events) {
            QWidget* card = makeRailCard(content);
            auto* column = new QVBoxLayout(card);
            column->setContentsMargins(railPx(14), railPx(12), railPx(14), railPx(12));
            column->setSpacing(railPx(6));
            headerRow(column, QStringLiteral("event"), QString::fromStdString(event.title), card);
            // The label needs the timeline as well as the event, and it is optional: without one
            // the card goes straight from title to description.
            if (const auto label = sceneTimelineCoordinateLabel(timeline, event)) {
                auto* l = new QLabel(*label, card);
                l->setObjectName(QStringLiteral("timelineCoordinate"));
                QFont f = l->font();
                f.setWeight(QFont::DemiBold);
                setScaledSize(f, f, 0.85);
                l->setFont(f);
                // HexArgb keeps the opacity in the color's name. The default form is #RRGGBB and
                // would lose it.
                l->setStyleSheet(
                    QStringLiteral("color: %1;").arg(withOpacity(railPrimary(), 0.8).name(QColor::HexArgb)));
                column->addWidget(l);
            }
            if (!event.description.empty())
                column->addWidget(clampedLabel(QString::fromStdString(event.description), 4, card));
            body_->addWidget(card);
        }
        body_->addStretch(1);
    });
}

void TimelinePanel::setScene(const std::optional<tessarine_client::UuidValue>& sceneId,
                             const std::optional<RailChapter>& chapter) {
    // The builder reads context_ when it runs, so updating the fields and rendering is enough to
    // switch scenes.
    context_.sceneId = sceneId;
    context_.chapter = chapter;
    binding_->render();
}

// ---- quests ----------------------------------------------------------------------------------

QuestTrackerPanel::QuestTrackerPanel(const RailPanelContext& context, QWidget* parent)
    : RailPanel(parent), context_(context) {
    // The quests do not depend on the open scene, so this panel overrides neither setScene nor
    // setWorldNode. It changes through the quest board provider.
    setObjectName(QStringLiteral("questTrackerPanel"));
    scrollColumn(this, body_);
    binding_ = new WidgetBinding(this, *context_.container, [this](ConsumerRef& ref) {
        QWidget* content = body_->parentWidget();
        clearRailLayout(body_);
        const auto board = ref.watch(questBoardProvider);
        if (board.isLoading() && !board.hasValue()) {
            auto* spinner = new QProgressBar(content);
            spinner->setRange(0, 0);
            spinner->setFixedHeight(railPx(4));
            body_->addWidget(spinner);
            return;
        }
        if (board.hasError()) {
            // Unlike the world panel, this shows a fixed message without the provider's error
            // text.
            body_->addWidget(makeCentredMessage(QStringLiteral("Could not load quests."), content));
            return;
        }
        const auto& b = *board.valueOrNull();
        // The level card and the section heading are added before the rows are looked at, so they
        // also appear when no quest is open.
        QWidget* level = makeRailCard(content);
        auto* lc = new QVBoxLayout(level);
        lc->setContentsMargins(railPx(14), railPx(12), railPx(14), railPx(12));
        auto* top = new QHBoxLayout;
        auto* medal = new QLabel(level);
        medal->setPixmap(materialIcon(QStringLiteral("military_tech"), railPx(20), kRailAmber).pixmap(railPx(20)));
        auto* title = new QLabel(QStringLiteral("Level %1").arg(b.questLevel), level);
        title->setObjectName(QStringLiteral("questLevel"));
        auto* points = new QLabel(QStringLiteral("%1 pts").arg(b.questPoints), level);
        top->addWidget(medal);
        top->addWidget(title, 1);
        top->addWidget(points);
        lc->addLayout(top);
        lc->addWidget(makeThinBar(questLevelProgress(b), level));
        body_->addWidget(level);
        body_->addWidget(makeSectionLabel(QStringLiteral("IN PROGRESS"), content));
        const auto rows = openQuestRows(b);
        if (rows.empty()) {
            auto* done = new QLabel(
                QStringLiteral("All caught up — great work! New quests refresh each day, week and month."), content);
            done->setWordWrap(true);
            body_->addWidget(done);
        }
        for (const auto* entry : rows) {
            auto* row = new QWidget(content);
            row->setObjectName(QStringLiteral("questRow"));
            auto* column = new QVBoxLayout(row);
            column->setContentsMargins(0, railPx(4), 0, railPx(4));
            auto* head = new QHBoxLayout;
            // An entry may lack its quest. The row is then still drawn with fallbacks: an empty
            // name, "+0" and a goal of 0, so an amount of 2 reads "2/0".
            head->addWidget(new QLabel(QString::fromStdString(entry->quest ? entry->quest->name : std::string()), row),
                            1);
            head->addWidget(new QLabel(QStringLiteral("+%1").arg(entry->quest ? entry->quest->pointsReward : 0), row));
            column->addLayout(head);
            auto* progress = new QHBoxLayout;
            progress->addWidget(makeThinBar(questRowProgress(*entry), row), 1);
            progress->addWidget(new QLabel(
                QStringLiteral("%1/%2").arg(entry->currentAmount).arg(entry->quest ? entry->quest->goalAmount : 0),
                row));
            column->addLayout(progress);
            body_->addWidget(row);
        }
        body_->addStretch(1);
    });
}

// ---- settings --------------------------------------------------------------------------------

SettingsPanel::SettingsPanel(const RailPanelContext& context, QWidget* parent) : RailPanel(parent), context_(context) {
    // One fixed row that is built once. The binding below updates the switch's state and rebuilds
    // nothing.
    setObjectName(QStringLiteral("railSettingsPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(railPx(16), railPx(16), railPx(16), railPx(16));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Show scene names"), this), 1);
    switch_ = new QCheckBox(this);
    switch_->setObjectName(QStringLiteral("showSceneNamesSwitch"));
    // The visible text is a separate QLabel, so the check box has no text of its own for a screen
    // reader to announce.
    switch_->setAccessibleName(QStringLiteral("Show scene names"));
    row->addWidget(switch_);
    column->addLayout(row);
    column->addStretch(1);
    binding_ = new WidgetBinding(this, *context_.container, [this](ConsumerRef& ref) {
        // setChecked emits toggled when the state changes, and that signal is connected to the
        // notifier's toggle(). Without the blocker, a setting switched on elsewhere would check
        // the box here and be flipped straight back.
        const QSignalBlocker block(switch_);
        switch_->setChecked(ref.watch(showSceneNamesProvider));
    });
    // toggle() takes no argument, so the switch's state is not passed on. The box and the stored
    // setting stay in step because the builder copies the setting into the box.
    connect(switch_, &QCheckBox::toggled, this,
            [this] { context_.container->read(showSceneNamesProvider.notifier()).toggle(); });
}

}  // namespace tessarine_studio
