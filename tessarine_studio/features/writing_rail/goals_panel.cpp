/*
 * Builds the goals cards and redraws them by clearing a layout and filling it with new widgets.
 * The panel redraws today's and the manuscript's figures when their providers change, and the
 * chapter rows when it is handed another scene. The deadline card keeps its date and target in the
 * preferences under the current scope, while the sprint card keeps its run in memory, polls it
 * with a one-second timer and announces completion as an event. The project word count feeds the
 * manuscript figures, the deadline's pace and the sprint's words, so it must be invalidated for
 * new writing to show in them.
 */
#include "features/writing_rail/goals_panel.h"

#include "features/writing_rail/rail_layout.h"
#include "features/writing_rail/rail_style.h"

#include "core/events/app_events.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/components/daily_goal_settings_dialog.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"

#include "protocol/client.h"
#include "ui/theme/theme_fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace tessarine_studio {

namespace {

void clearLayout(QLayout* layout) { clearRailLayout(layout); }

QLabel* boldLabel(const QString& text, double scale, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    setScaledSize(f, f, scale);
    label->setFont(f);
    return label;
}

// One stat card: title, value, caption, bar; a settings control when given.
QWidget* statCard(const QString& title, const QString& value, const QString& caption, double fraction,
                  std::function<void()> onSettings, QWidget* parent) {
    QWidget* card = makeRailCard(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(railPx(16), railPx(14), railPx(16), railPx(14));
    column->setSpacing(railPx(6));
    auto* top = new QHBoxLayout;
    top->addWidget(makeSectionLabel(title, card), 1);
    // An empty function means no settings button, as on the manuscript card.
    if (onSettings) {
        auto* settings = new QToolButton(card);
        settings->setObjectName(QStringLiteral("dailyGoalSettings"));
        settings->setToolTip(QStringLiteral("Daily goal"));
        settings->setIcon(materialIcon(QStringLiteral("tune"), railPx(16), kRailLightInk));
        settings->setAutoRaise(true);
        QObject::connect(settings, &QToolButton::clicked, card, onSettings);
        top->addWidget(settings);
    }
    column->addLayout(top);
    auto* valueLabel = boldLabel(value, 1.6, card);
    valueLabel->setObjectName(QStringLiteral("statValue"));
    column->addWidget(valueLabel);
    auto* captionLabel = new QLabel(caption, card);
    captionLabel->setObjectName(QStringLiteral("statCaption"));
    column->addWidget(captionLabel);
    column->addWidget(makeThinBar(fraction, card));
    return card;
}

// Share for a bar, within 0..1. A target below 1 gives an empty bar instead of a division by zero,
// and 1,200 of 1,000 words gives a full one.
double ratio(qint64 part, qint64 whole) {
    if (whole < 1) return 0;
    return std::clamp(static_cast<double>(part) / static_cast<double>(whole), 0.0, 1.0);
}

}  // namespace

// ---- deadline --------------------------------------------------------------------------------

DeadlineCard::DeadlineCard(const RailPanelContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("deadlineCard"));
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    // watch() ties the card to both providers, so a new count or project runs this callback again.
    // While loaded_ is false, render() leaves the card empty.
    binding_ = new WidgetBinding(this, *context_.container, [this](ConsumerRef& ref) {
        ref.watch(projectWordCountProvider);
        ref.watch(initialLoadProvider);
        // The project may load after the card: its deadline is read then.
        if (loaded_ && scope() != loadedScope_) load();
        else render();
    });
    load();
}

// Chooses whose deadline the preference keys address. The first check covers a provider without a
// value, the second a value that holds no project; both fall back to "global".
QString DeadlineCard::scope() const {
    const auto* project = context_.container->read(initialLoadProvider).valueOrNull();
    if (project && *project) return QString::fromStdString((*project)->id.toString());
    return QStringLiteral("global");
}

// Reads both values of the current scope afresh. The old ones are dropped first so that one
// project's deadline can't linger under another; without a store the card ends up with its "Set a
// deadline" button.
void DeadlineCard::load() {
    PreferenceStore* store = context_.services.preferences();
    date_.reset();
    target_.reset();
    // Remembered so the binding can tell a project change, which needs new values, from a new word
    // count, which only needs a redraw.
    loadedScope_ = scope();
    if (store) {
        const QString s = loadedScope_;
        if (const auto text = store->getString(deadlineDateKey(s))) date_ = parseDeadlineStoredText(*text);
        target_ = store->getInt(deadlineTargetKey(s));
    }
    loaded_ = true;
    render();
}

QString DeadlineCard::headlineText() const { return headline_ ? headline_->text() : QString(); }
QString DeadlineCard::detailText() const { return detail_ ? detail_->text() : QString(); }

void DeadlineCard::render() {
    clearLayout(body_);
    // The labels go with the cleared layout. Null pointers make headlineText() and detailText()
    // return an empty string on the paths below that build no card.
    headline_ = nullptr;
    detail_ = nullptr;
    if (!loaded_) return;
    // Both halves are needed: a stored date that did not parse, or a missing target, counts as no
    // deadline at all.
    if (!date_ || !target_) {
        auto* set = new QPushButton(materialIcon(QStringLiteral("event"), railPx(16), kRailLightInk),
                                    QStringLiteral("Set a deadline"), this);
        set->setObjectName(QStringLiteral("setDeadline"));
        connect(set, &QPushButton::clicked, this, [this] { launch(QStringLiteral("DeadlineCard"), edit()); });
        body_->addWidget(set);
        return;
    }
    const auto* counts = context_.container->read(projectWordCountProvider).valueOrNull();
    // A count that is not there yet reads as 0 words, so the pace covers the whole target until
    // the binding draws again.
    const qint64 written = counts ? counts->first : 0;
    const DeadlineSummary summary = summarizeDeadline(*date_, *target_, written, context_.services.today());
    QWidget* card = makeRailCard(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(railPx(16), railPx(12), railPx(12), railPx(12));
    auto* top = new QHBoxLayout;
    headline_ = boldLabel(summary.headline, 1.1, card);
    headline_->setObjectName(QStringLiteral("deadlineHeadline"));
    headline_->setWordWrap(true);
    const QColor tone = summary.tone == DeadlineSummary::Tone::reached  ? kRailGreen
                        : summary.tone == DeadlineSummary::Tone::passed ? kRailAmber
                                                                        : railPrimary();
    headline_->setStyleSheet(QStringLiteral("color: %1;").arg(tone.name()));
    top->addWidget(headline_, 1);
    auto* editButton = new QToolButton(card);
    editButton->setObjectName(QStringLiteral("editDeadline"));
    editButton->setToolTip(QStringLiteral("Edit"));
    editButton->setIcon(materialIcon(QStringLiteral("edit"), railPx(16), kRailLightInk));
    connect(editButton, &QToolButton::clicked, this, [this] { launch(QStringLiteral("DeadlineCard"), edit()); });
    auto* clearButton = new QToolButton(card);
    clearButton->setObjectName(QStringLiteral("clearDeadline"));
    clearButton->setToolTip(QStringLiteral("Clear"));
    clearButton->setIcon(materialIcon(QStringLiteral("close"), railPx(16), kRailLightInk));
    connect(clearButton, &QToolButton::clicked, this, [this] { launch(QStringLiteral("DeadlineCard"), clear()); });
    top->addWidget(editButton);
    top->addWidget(clearButton);
    column->addLayout(top);
    detail_ = new QLabel(summary.detail, card);
    detail_->setObjectName(QStringLiteral("deadlineDetail"));
    detail_->setWordWrap(true);
    column->addWidget(detail_);
    body_->addWidget(card);
}

// Asks for the date, then the target, and changes nothing until both are given, so leaving either
// dialog without an answer keeps the old deadline. Preferences and members are written together
// after the last wait.
QCoro::Task<void> DeadlineCard::edit() {
    // The card may be destroyed while a dialog is open. The QPointer turns null then, so it is
    // tested after each wait before a member is touched.
    QPointer<DeadlineCard> self(this);
    // A copy in the coroutine's frame, which stays valid across the waits even if the card goes.
    const RailServices services = context_.services;
    const QDate today = services.today();
    const QDate initial = date_.value_or(today.addDays(30));
    const auto picked = co_await services.pickDate(this, initial, today, today.addDays(1825));
    if (!self || !picked) co_return;
    QString prefill;
    if (target_) {
        prefill = QString::number(*target_);
    } else {
        // The second figure of the pair is the project's own word target; 50000 stands in when no
        // count is loaded.
        const auto* counts = context_.container->read(projectWordCountProvider).valueOrNull();
        prefill = counts ? QString::number(counts->second) : QStringLiteral("50000");
    }
    const auto target = co_await services.askTarget(this, prefill);
    // A target of 0 or less is dropped just like no answer, so neither the store nor target_ gets
    // one from here.
    if (!self || !target || *target <= 0) co_return;
    if (PreferenceStore* store = services.preferences()) {
        const QString s = scope();
        store->setString(deadlineDateKey(s), deadlineStoredText(*picked));
        store->setInt(deadlineTargetKey(s), *target);
    }
    // Set even when there is no store; the deadline then lasts only until the next load().
    date_ = *picked;
    target_ = *target;
    render();
}

// Removes the stored pair and the values held, so render() returns to the "Set a deadline" button.
// Nothing here waits; the co_return is what makes it a coroutine that can go through launch() like
// edit().
QCoro::Task<void> DeadlineCard::clear() {
    if (PreferenceStore* store = context_.services.preferences()) {
        const QString s = scope();
        store->remove(deadlineDateKey(s));
        store->remove(deadlineTargetKey(s));
    }
    date_.reset();
    target_.reset();
    render();
    co_return;
}

// ---- sprint ----------------------------------------------------------------------------------

SprintCard::SprintCard(const RailPanelContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("sprintCard"));
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &SprintCard::tick);
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    // Connected once, to the editor state present at construction. When there is none, saves do
    // not refresh the word count through this card.
    if (DocumentEditorState* state = context_.editor.currentState())
        saves_ = connect(state, &DocumentEditorState::savesSettled, this, &SprintCard::sceneSaved);
    render();
}

SprintCard::~SprintCard() {
    timer_->stop();  // a sprint in progress ends without completing
    disconnect(saves_);
}

// Polls the current value with read() and subscribes to nothing, so a changed count shows on the
// next tick.
qint64 SprintCard::written() const {
    const auto* counts = context_.container->read(projectWordCountProvider).valueOrNull();
    return counts ? counts->first : 0;
}

QString SprintCard::clockText() const { return model_.clockText(context_.services.now()); }

QString SprintCard::resultText() const {
    return QStringLiteral("Sprint done — %1 words in %2 min!").arg(model_.wordsWritten()).arg(model_.lengthMinutes());
}

void SprintCard::chooseLength(int minutes) {
    model_.chooseLength(minutes);
    render();
}

// The count at this moment is the baseline for the sprint's words. The model starts before
// render(), which chooses its layout by running().
void SprintCard::start() {
    model_.start(written(), context_.services.now());
    timer_->start();
    render();
}

// Cancelling fires no event and leaves done() false, so render() goes back to the chips and the
// full-length clock.
void SprintCard::stop() {
    timer_->stop();
    model_.cancel();
    render();
}

// The timer only sets how often the model is asked; the end time decides. The completing tick
// stops the timer before firing the event, and the render() after it swaps the clock for the
// result.
void SprintCard::tick() {
    if (model_.tick(written(), context_.services.now())) {
        timer_->stop();
        AppEvent::fire(*context_.container, std::make_shared<SprintCompletedEvent>(
                                                model_.lengthMinutes(), static_cast<int>(model_.wordsWritten())));
    }
    render();
}

// A save can change the project total, so the provider is invalidated and later ticks can pick up
// what was just written. Outside a sprint there is nothing to measure, and the count is left
// alone.
void SprintCard::sceneSaved() {
    if (model_.running()) context_.container->invalidate(projectWordCountProvider);
}

// Draws one of three states: idle with chips, clock and start button; running with clock, words,
// bar and stop button; done with chips and the result in the clock's place. It runs on each tick
// of a sprint, so a pointer to one of these widgets must not be kept between renders.
void SprintCard::render() {
    clearLayout(body_);
    QWidget* card = makeRailCard(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(railPx(16), railPx(12), railPx(16), railPx(12));
    column->setSpacing(railPx(8));
    // One reading of the time serves both clock and bar, so the two agree within a render.
    const QDateTime now = context_.services.now();
    // Chips are left out while running: chooseLength() changes the length but not the end time,
    // and progress() would then divide by the wrong total.
    if (!model_.running()) {
        auto* chips = new QHBoxLayout;
        for (int minutes : {5, 10, 15, 25}) {
            auto* chip = new QPushButton(QStringLiteral("%1m").arg(minutes), card);
            chip->setObjectName(QStringLiteral("sprintChip%1").arg(minutes));
            // After a finished sprint no chip is marked; pressing one, even of the same length,
            // hides the result and brings the clock back.
            chip->setProperty("accent", minutes == model_.lengthMinutes() && !model_.done());
            connect(chip, &QPushButton::clicked, this, [this, minutes] { chooseLength(minutes); });
            chips->addWidget(chip);
        }
        column->addLayout(chips);
    }
    if (model_.done()) {
        auto* row = new QHBoxLayout;
        auto* trophy = new QLabel(card);
        trophy->setPixmap(materialIcon(QStringLiteral("emoji_events"), railPx(22), kRailAmber).pixmap(railPx(22)));
        auto* result = new QLabel(resultText(), card);
        result->setObjectName(QStringLiteral("sprintResult"));
        result->setWordWrap(true);
        row->addWidget(trophy);
        row->addWidget(result, 1);
        column->addLayout(row);
    } else {
        auto* row = new QHBoxLayout;
        auto* clock = boldLabel(model_.clockText(now), 2.0, card);
        clock->setObjectName(QStringLiteral("sprintClock"));
        // Starts from the bold, enlarged font and changes only the family; digits of equal width
        // keep the clock from shifting as it counts down.
        QFont f = clock->font();
        f.setStyleHint(QFont::Monospace);
        f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        clock->setFont(f);
        clock->setStyleSheet(
            QStringLiteral("color: %1;").arg(model_.running() ? railPrimary().name() : QStringLiteral("#E8DCC4")));
        row->addWidget(clock, 1);
        if (model_.running()) {
            auto* words = new QLabel(QStringLiteral("%1 words").arg(model_.wordsWritten()), card);
            words->setObjectName(QStringLiteral("sprintWords"));
            row->addWidget(words);
        }
        column->addLayout(row);
        if (model_.running()) column->addWidget(makeThinBar(model_.progress(now), card));
    }
    QPushButton* button;
    if (model_.running()) {
        button = new QPushButton(materialIcon(QStringLiteral("stop"), railPx(16), kRailLightInk),
                                 QStringLiteral("Stop"), card);
        connect(button, &QPushButton::clicked, this, &SprintCard::stop);
    } else {
        button =
            new QPushButton(materialIcon(QStringLiteral("play_arrow"), railPx(16), Qt::white),
                            model_.done() ? QStringLiteral("Start another") : QStringLiteral("Start sprint"), card);
        button->setProperty("accent", true);
        connect(button, &QPushButton::clicked, this, &SprintCard::start);
    }
    button->setObjectName(QStringLiteral("sprintButton"));
    column->addWidget(button);
    body_->addWidget(card);
}

// ---- panel -----------------------------------------------------------------------------------

GoalsPanel::GoalsPanel(const RailPanelContext& context, QWidget* parent) : RailPanel(parent), context_(context) {
    setObjectName(QStringLiteral("goalsPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(railPx(16), railPx(16), railPx(16), railPx(16));
    column->setSpacing(railPx(12));
    auto* stats = new QWidget(content);
    // A layout of its own lets the binding clear and refill the stats while the deadline and
    // sprint cards below, and a sprint in progress, stay alive.
    statsBody_ = new QVBoxLayout(stats);
    statsBody_->setContentsMargins(0, 0, 0, 0);
    statsBody_->setSpacing(railPx(12));
    column->addWidget(stats);
    column->addWidget(makeSectionLabel(QStringLiteral("Deadline"), content));
    deadline_ = new DeadlineCard(context_, content);
    column->addWidget(deadline_);
    column->addWidget(makeSectionLabel(QStringLiteral("Writing Sprint"), content));
    sprint_ = new SprintCard(context_, content);
    column->addWidget(sprint_);
    column->addWidget(makeSectionLabel(QStringLiteral("Chapter Stats"), content));
    auto* chapter = new QWidget(content);
    chapterBody_ = new QVBoxLayout(chapter);
    chapterBody_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chapter);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // The chapter's figures come from the context, not from a provider, so they are drawn once
    // here and again on each setScene().
    renderChapter();

    binding_ = new WidgetBinding(this, *context_.container, [this](ConsumerRef& ref) {
        // One callback serves both stats, so a change in either provider redraws the two. Without
        // clearing first, each run would add another set of cards.
        clearLayout(statsBody_);
        const auto today = ref.watch(authorDailyWordGoalProvider);
        // A goal that is being reloaded is not drawn even if its old value is still there; the
        // manuscript count below makes no such check.
        if (today.hasValue() && !today.isReloading()) {
            const auto& goal = *today.valueOrNull();
            // A loaded goal can itself be empty, and so can its two counts. They read as 0, which
            // gives "of 0 words written" and an empty bar.
            const qint64 written = goal ? goal->currentWordCount.value_or(0) : 0;
            const qint64 target = goal ? goal->targetWordCount.value_or(0) : 0;
            QWidget* card = statCard(
                QStringLiteral("Today"), QString::number(written),
                QStringLiteral("of ") + groupedNumber(target) + QStringLiteral(" words written"),
                ratio(written, target),
                [this, target] {
                    // The panel and the target are passed as parameters because a coroutine copies
                    // those into its frame. Captures would stay in the lambda object, which is
                    // gone once the click handler returns, while the dialog is still open.
                    launch(QStringLiteral("GoalsPanel"), [](QPointer<GoalsPanel> self, qint64 t) -> QCoro::Task<void> {
                        ProviderContainer* c = self->context_.container;
                        const auto saved = co_await DailyGoalSettingsDialog::show(self, *c, t);
                        // Only a saved goal invalidates the provider; the watch above then runs
                        // this binding again and draws the new target.
                        if (saved && *saved) c->invalidate(authorDailyWordGoalProvider);
                    }(this, target));
                },
                this);
            card->setObjectName(QStringLiteral("todayCard"));
            card->setStyleSheet(railCardStyle(card->objectName()));
            statsBody_->addWidget(card);
        } else if (today.isLoading()) {
            auto* spinner = new QProgressBar(this);
            // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
            spinner->setRange(0, 0);
            spinner->setFixedHeight(railPx(4));
            statsBody_->addWidget(spinner);
        }
        const auto counts = ref.watch(projectWordCountProvider);
        if (counts.hasValue() && !counts.hasError()) {
            const auto [written, target] = *counts.valueOrNull();
            QWidget* card = statCard(QStringLiteral("Manuscript"), groupedNumber(written),
                                     QStringLiteral("of ") + groupedNumber(target) + QStringLiteral(" words"),
                                     ratio(written, target), {}, this);
            card->setObjectName(QStringLiteral("manuscriptCard"));
            card->setStyleSheet(railCardStyle(card->objectName()));
            statsBody_->addWidget(card);
        } else if (counts.isLoading()) {
            auto* spinner = new QProgressBar(this);
            spinner->setRange(0, 0);
            spinner->setFixedHeight(railPx(4));
            statsBody_->addWidget(spinner);
        }
    });
}

// Only the chapter rows depend on the scene, so the stats, the deadline and a sprint in progress
// are not redrawn.
void GoalsPanel::setScene(const std::optional<tessarine_client::UuidValue>& sceneId,
                          const std::optional<RailChapter>& chapter) {
    context_.sceneId = sceneId;
    context_.chapter = chapter;
    renderChapter();
}

// Without a chapter the rows stay, with 0 words, 0 characters and "Less than 1 min".
void GoalsPanel::renderChapter() {
    clearLayout(chapterBody_);
    const qint64 words = context_.chapter ? context_.chapter->wordCount : 0;
    const qint64 characters = context_.chapter ? context_.chapter->characterCount : 0;
    const std::pair<QString, QString> rows[] = {{QStringLiteral("Words"), groupedNumber(words)},
                                                {QStringLiteral("Characters"), groupedNumber(characters)},
                                                {QStringLiteral("Reading time"), readingTimeText(words)}};
    for (const auto& [label, value] : rows) {
        auto* row = new QHBoxLayout;
        auto* l = new QLabel(label, this);
        l->setStyleSheet(QStringLiteral("color: rgba(242,235,221,170);"));
        auto* v = new QLabel(value, this);
        // Gives names such as "metric_Reading time", space included, so renaming a label also
        // changes the name a lookup needs.
        v->setObjectName(QStringLiteral("metric_") + label);
        row->addWidget(l, 1);
        row->addWidget(v);
        chapterBody_->addLayout(row);
    }
}

}  // namespace tessarine_studio
