/*
 * Shows a daily card and a document card built from two watched providers. Each render throws both
 * cards away and builds new ones, so a card never changes its figures once made. The figure
 * functions turn raw counts into text and a bar fraction, and render adds the action that the gear
 * runs. That action starts a coroutine which opens a dialog and, for the document, saves the new
 * targets; weak pointers guard against the panel closing meanwhile.
 */
#include "ui/components/creative_goals_panel.h"

#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/components/creative_progress_card.h"
#include "ui/components/daily_goal_settings_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/appearance.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include "protocol/definitions/books_and_book_matter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio {

using tessarine_client::CreativeProgressSnapshot;
using tessarine_client::CreativeUnitKind;

namespace {

QString grouped(std::int64_t n) { return QLocale().toString(static_cast<qlonglong>(n)); }

// A target below 1 gives 0, which also avoids dividing by zero, and going past the target stays at
// a full bar: 1500 of 1000 gives 1.
double fraction(std::int64_t part, std::int64_t whole) {
    if (whole < 1) return 0;
    return std::clamp(static_cast<double>(part) / static_cast<double>(whole), 0.0, 1.0);
}

QLabel* greyText(const QString& text, int px, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(px);
    label->setFont(f);
    followAppearance(label, [label] { label->setStyleSheet(QStringLiteral("color: %1;").arg(TessarineColors::mist.name())); });
    return label;
}

}  // namespace

CreativeGoalsStatCard::CreativeGoalsStatCard(Figures figures, QWidget* parent)
    : QWidget(parent), figures_(std::move(figures)) {
    setObjectName(QStringLiteral("creativeGoalsStatCard"));
    setAttribute(Qt::WA_StyledBackground);
    // The studio's palette may change while the card shows.
    followAppearance(this, [this] {
        setStyleSheet(QStringLiteral("#creativeGoalsStatCard { background: %1; border-radius: 12px; }")
                          .arg(TessarineColors::interfaceSecondary.name()));
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 12, 14);
    column->setSpacing(6);
    // An empty title stands for figures still loading: the card gets a bar with range 0 to 0,
    // which Qt draws as a busy indicator, and action_ stays null.
    if (figures_.title.isEmpty()) {
        auto* spinner = new QProgressBar(this);
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedHeight(4);
        column->addWidget(spinner);
        return;
    }
    auto* top = new QHBoxLayout;
    top->addWidget(greyText(figures_.title, 12, this), 1);
    if (figures_.action) {
        action_ = new QToolButton(this);
        action_->setObjectName(QStringLiteral("creativeGoalsSettings"));
        action_->setToolTip(QStringLiteral("Settings"));
        action_->setAutoRaise(true);
        action_->setCursor(Qt::PointingHandCursor);
        followAppearance(action_, [button = action_] {
            button->setIcon(materialIcon(QStringLiteral("settings"), 16, TessarineColors::mist));
        });
        // The lambda holds its own copy of the action.
        connect(action_, &QToolButton::clicked, this, [run = figures_.action] { run(); });
        top->addWidget(action_);
    }
    column->addLayout(top);
    auto* value = new QLabel(figures_.value, this);
    value->setObjectName(QStringLiteral("statValue"));
    QFont vf = value->font();
    vf.setPixelSize(26);
    vf.setWeight(QFont::Black);
    value->setFont(vf);
    value->setStyleSheet(QStringLiteral("color: #F7F7FC;"));
    column->addWidget(value);
    auto* caption = greyText(figures_.caption, 12, this);
    caption->setObjectName(QStringLiteral("statCaption"));
    column->addWidget(caption);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 1000);
    // The bar counts in thousandths, as QProgressBar takes whole numbers: 0.24 becomes 240. The
    // clamp covers figures that did not pass through fraction().
    bar->setValue(static_cast<int>(std::lround(std::clamp(figures_.progress, 0.0, 1.0) * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,30); border: none; border-radius: 2px; }"
                                      " QProgressBar::chunk { background: %1; border-radius: 2px; }")
                           .arg(currentTheme().colorScheme.primary.name()));
    column->addWidget(bar);
    if (!figures_.footer.isEmpty()) {
        auto* footer = greyText(figures_.footer, 12, this);
        footer->setObjectName(QStringLiteral("statFooter"));
        column->addWidget(footer);
    }
}

CreativeGoalsStatCard::Figures documentGoalFigures(const CreativeProgressSnapshot& s, const QString& title) {
    CreativeGoalsStatCard::Figures f;
    f.title = title;
    f.value = grouped(s.wordCount);
    // With 1200 words and a target of 5000 the card reads "1,200" and "of 5,000 words" in an
    // English locale, with the bar at 0.24. Without a target the bar stays empty and the caption
    // only says what was counted.
    f.caption = s.wordTarget ? QStringLiteral("of %1 words").arg(grouped(*s.wordTarget)) : QStringLiteral("words written");
    f.progress = s.wordTarget && *s.wordTarget != 0 ? fraction(s.wordCount, *s.wordTarget) : 0;
    const QString unit = s.unitKind == CreativeUnitKind::panels ? QStringLiteral("panels") : QStringLiteral("pages");
    f.footer = s.unitTarget ? QStringLiteral("%1 / %2 %3").arg(grouped(s.unitCount), grouped(*s.unitTarget), unit)
                            : QStringLiteral("%1 %2 created").arg(grouped(s.unitCount), unit);
    return f;
}

// Leaves the footer empty, so the card shows none. Without a goal record both numbers come in as
// 0, and the bar is empty.
CreativeGoalsStatCard::Figures dailyGoalFigures(std::int64_t written, std::int64_t target) {
    CreativeGoalsStatCard::Figures f;
    f.title = QStringLiteral("Today");
    f.value = grouped(written);
    f.caption = QStringLiteral("of %1 words written").arg(grouped(target));
    f.progress = fraction(written, target);
    return f;
}

CreativeGoalsPanel::CreativeGoalsPanel(ProviderContainer& container, CreativeProgressTarget target, QString title,
                                       QWidget* parent)
    : QWidget(parent), container_(container), target_(std::move(target)), title_(std::move(title)) {
    setObjectName(QStringLiteral("creativeGoalsPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(12, 12, 12, 12);
    column_->setSpacing(12);
    // The stretch stays last and pushes the cards to the top; render inserts them ahead of it.
    column_->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Made last, because render needs column_ to exist.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
}

void CreativeGoalsPanel::render(ConsumerRef& ref) {
    // Deletion waits for the event loop, since a card may still be in the middle of handling an
    // event when a render replaces it. The pointers are cleared at once, so dailyCard() and
    // documentCard() do not return a card on its way out.
    for (QWidget* old : {static_cast<QWidget*>(daily_), static_cast<QWidget*>(document_)})
        if (old) old->deleteLater();
    daily_ = nullptr;
    document_ = nullptr;
    QWidget* host = column_->parentWidget();

    const auto today = ref.watch(authorDailyWordGoalProvider);
    // The spinner is only for the first load. While a reload runs, a value already held keeps
    // showing; after an error there is no daily card.
    if (today.isLoading() && !today.hasValue()) {
        daily_ = new CreativeGoalsStatCard({}, host);
    } else if (!today.hasError() && today.hasValue()) {
        const auto& goal = today.requireValue();
        const std::int64_t written = goal ? goal->currentWordCount.value_or(0) : 0;
        const std::int64_t target = goal ? goal->targetWordCount.value_or(0) : 0;
        auto figures = dailyGoalFigures(written, target);
        // The action can outlive the panel inside a card's copy, so it checks a weak pointer
        // before using it.
        QPointer<CreativeGoalsPanel> self(this);
        figures.action = [self, target] {
            if (self) launch(QStringLiteral("CreativeGoalsPanel"), self->editDailyGoal(target));
        };
        daily_ = new CreativeGoalsStatCard(std::move(figures), host);
    }
    if (daily_) column_->insertWidget(0, daily_);

    const auto snapshot = ref.watch(creativeProgressProvider(target_));
    // No spinner here: until a snapshot arrives, or after an error, the document card is simply
    // absent.
    if (const auto* s = snapshot.valueOrNull(); s && !snapshot.hasError()) {
        auto figures = documentGoalFigures(*s, title_);
        QPointer<CreativeGoalsPanel> self(this);
        // The snapshot is copied because s points into a local that ends with this render.
        figures.action = [self, copy = *s] {
            if (self) launch(QStringLiteral("CreativeGoalsPanel"), self->editTargets(copy));
        };
        document_ = new CreativeGoalsStatCard(std::move(figures), host);
        // The document card goes under the daily card, or to the top when there is none.
        column_->insertWidget(daily_ ? 1 : 0, document_);
    }
}

QCoro::Task<void> CreativeGoalsPanel::editDailyGoal(std::int64_t target) {
    QPointer<CreativeGoalsPanel> self(this);
    ProviderContainer* container = &container_;
    const auto saved = co_await DailyGoalSettingsDialog::show(this, *container, target);
    // The panel may be gone once the dialog closes. Only a confirmed save drops the cached goal,
    // so that it is read again.
    if (self && saved && *saved) container->invalidate(authorDailyWordGoalProvider);
}

QCoro::Task<void> CreativeGoalsPanel::editTargets(CreativeProgressSnapshot snapshot) {
    QPointer<CreativeGoalsPanel> self(this);
    ProviderContainer* container = &container_;
    // Copied before the first wait, so that the save needs nothing from the panel's members. The
    // snapshot parameter is taken by value for the same reason: the card that supplied it may be
    // replaced while the dialog is open.
    const CreativeProgressTarget target = target_;
    const auto targets = co_await editCreativeProgressTargets(this, snapshot);
    // No targets means the dialog was left without saving.
    if (!self || !targets) co_return;
    try {
        (void)co_await CreativeProgressActions::updateTargets(*container, target, targets->unitKind,
                                                              targets->unitTarget, targets->wordTarget);
    } catch (...) {
        // The panel may also have closed during the save; then there is nowhere to show the
        // message.
        if (self)
            showShellMessage(self, QStringLiteral("Could not save targets: ") + errorText(std::current_exception()));
    }
}

}  // namespace tessarine_studio
