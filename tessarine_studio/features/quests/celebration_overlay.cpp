#include "features/quests/celebration_overlay.h"

#include "features/quests/quest_model.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/live_stream_connection.h"
#include "core/providers/quest_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/components/material_icon.h"
#include "ui/components/stat_pill.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/client.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

constexpr auto kPlay = std::chrono::milliseconds(2000);
constexpr auto kShown = std::chrono::seconds(6);
constexpr auto kPoll = std::chrono::seconds(20);
constexpr int kFrameMs = 16;
constexpr int kLaggingMs = 40;  // a frame this late pauses the emission
constexpr double kEmissionChance = 0.04;
constexpr int kPerEmission = 18;
constexpr double kGravity = 0.25;
constexpr double kDrag = 0.04;
const QColor kCelebrationGold = QColor::fromRgba(0xFFE0B341);

}  // namespace

// ---- confetti ----

QRect ConfettiLayer::Particle::bounds() const {
    const double r = std::max(size.width(), size.height()) / 2 + 2;
    return QRectF(position.x() - r, position.y() - r, 2 * r, 2 * r).toAlignedRect();
}

ConfettiLayer::ConfettiLayer(QWidget* parent) : QWidget(parent), frames_(new QTimer(this)) {
    setObjectName(QStringLiteral("confetti"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    frames_->setInterval(kFrameMs);
    connect(frames_, &QTimer::timeout, this, &ConfettiLayer::step);
}

ConfettiLayer::~ConfettiLayer() = default;

void ConfettiLayer::play() {
    emitting_ = true;
    playing_.start();
    sinceFrame_.start();
    emitBurst();
    frames_->start();
}

bool ConfettiLayer::isPlaying() const { return frames_->isActive(); }

void ConfettiLayer::emitBurst() {
    const QColor colours[] = {TessarineColors::interfaceBlue, kCelebrationGold, QColor::fromRgba(0xFF7EB8A4),
                              QColor::fromRgba(0xFFCF7070), QColor::fromRgba(0xFFF2EBDD)};
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < kPerEmission; ++i) {
        Particle p;
        // From the top centre, straight down with a little spread.
        const double angle = std::numbers::pi / 2 + (rng->generateDouble() - 0.5) * 0.9;
        const double force = 8 + rng->generateDouble() * 14;
        p.position = QPointF(width() / 2.0, 0);
        p.velocity = QPointF(std::cos(angle) * force, std::sin(angle) * force);
        const double scale = rng->generateDouble();
        p.size = QSizeF(20 + 10 * scale, 10 + 5 * scale);
        p.colour = colours[rng->bounded(5)];
        p.angle = rng->generateDouble() * 360;
        p.spin = (rng->generateDouble() - 0.5) * 20;
        particles_.push_back(p);
    }
}

void ConfettiLayer::step() {
    // Frames that lag pause the emission, so that a busy studio is not burdened more.
    const bool lagging = sinceFrame_.isValid() && sinceFrame_.elapsed() > kLaggingMs;
    sinceFrame_.restart();
    if (emitting_ && playing_.elapsed() >= kPlay.count()) emitting_ = false;
    if (emitting_ && !lagging && QRandomGenerator::global()->generateDouble() < kEmissionChance) emitBurst();
    std::vector<std::pair<int, int>> rows;  // the rows each particle was and is on
    rows.reserve(particles_.size());
    for (auto& p : particles_) {
        const QRect before = p.bounds();
        p.velocity = QPointF(p.velocity.x() * (1 - kDrag), p.velocity.y() * (1 - kDrag) + kGravity);
        p.position += p.velocity;
        p.angle += p.spin;
        const QRect after = p.bounds();
        rows.emplace_back(std::min(before.top(), after.top()), std::max(before.bottom(), after.bottom()));
    }
    std::erase_if(particles_, [this](const Particle& p) { return p.position.y() - 20 > height(); });
    if (particles_.empty() && !emitting_) frames_->stop();
    // Only the rows where particles were and are are painted again, each as one band across the
    // layer: what lies beneath (an editor's text) then paints each of its lines there once, where
    // a rectangle per particle would have it paint a line again for every particle on it.
    std::sort(rows.begin(), rows.end());
    QRegion dirty;
    for (std::size_t i = 0; i < rows.size();) {
        auto [top, bottom] = rows[i];
        for (++i; i < rows.size() && rows[i].first <= bottom + 1; ++i) bottom = std::max(bottom, rows[i].second);
        dirty += QRect(0, top, width(), bottom - top + 1);
    }
    if (!dirty.isEmpty()) update(dirty);
}

void ConfettiLayer::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRect area = event->rect();
    for (const auto& p : particles_) {
        if (!area.intersects(p.bounds())) continue;
        painter.save();
        painter.translate(p.position);
        painter.rotate(p.angle);
        painter.setBrush(p.colour);
        painter.drawRect(QRectF(-p.size.width() / 2, -p.size.height() / 2, p.size.width(), p.size.height()));
        painter.restore();
    }
}

// ---- the host ----

QuestCelebrationHost::QuestCelebrationHost(ProviderContainer& container, QWidget* root)
    : QWidget(root), container_(container), root_(root), queue_(std::make_unique<CelebrationQueue>()) {
    setObjectName(QStringLiteral("questCelebration"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    confetti_ = new ConfettiLayer(this);
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("celebrationCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(QStringLiteral("QWidget#celebrationCard { background: white; border-radius: 18px; }"));
    card_->setFixedWidth(420);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(28, 28, 28, 24);
    column->setSpacing(12);
    auto* trophy = new QLabel(card_);
    trophy->setAlignment(Qt::AlignCenter);
    trophy->setFixedSize(72, 72);
    trophy->setPixmap(materialIcon(QStringLiteral("emoji_events"), 40, kCelebrationGold).pixmap(40, 40));
    trophy->setStyleSheet(QStringLiteral("border: 3px solid %1; border-radius: 36px;").arg(kCelebrationGold.name()));
    column->addWidget(trophy, 0, Qt::AlignHCenter);
    title_ = new QLabel(QStringLiteral("Quest Complete!"), card_);
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 800; color: %1;").arg(TessarineColors::ink.name()));
    column->addWidget(title_);
    message_ = new QLabel(card_);
    message_->setObjectName(QStringLiteral("celebrationMessage"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    message_->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(TessarineColors::ink.name()));
    column->addWidget(message_);
    levelHost_ = new QWidget(card_);
    auto* levelRow = new QHBoxLayout(levelHost_);
    levelRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(levelHost_, 0, Qt::AlignHCenter);
    awesome_ = new QPushButton(QStringLiteral("Awesome!"), card_);
    awesome_->setObjectName(QStringLiteral("awesome"));
    awesome_->setFocusPolicy(Qt::NoFocus);  // typing goes on where it was
    awesome_->setCursor(Qt::PointingHandCursor);
    awesome_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                           " padding: 10px 28px; font-weight: 700; }")
                                .arg(TessarineColors::interfaceBlue.name()));
    connect(awesome_, &QPushButton::clicked, this, &QuestCelebrationHost::dismissCurrent);
    column->addWidget(awesome_, 0, Qt::AlignHCenter);
    card_->hide();
    hide();

    subscription_ = questCelebrationBus.listen([this](const tc::QuestCompletion& c) { enqueue(c); });
    const auto clock = container_.read(liveUpdateClockProvider);
    const std::weak_ptr<int> alive = alive_;
    poll_ = clock->start(kPoll, true, [this, alive] {
        if (!alive.expired()) fetchPending();
    });
    // After the first frame: one left before a restart is shown now.
    QTimer::singleShot(0, this, [this] { fetchPending(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) fetchPending();
    });
    if (root) {
        root->installEventFilter(this);
        // Once over the whole window the host is no child of the root any more, yet it reads the
        // container, which goes right after the root: the host goes with the root.
        connect(root, &QObject::destroyed, this, [this] { delete this; });
    }
}

QuestCelebrationHost::~QuestCelebrationHost() = default;

void QuestCelebrationHost::fetchPending() { launch(QStringLiteral("QuestCelebrationHost"), questTracker().flushPending()); }

std::optional<tc::QuestCompletion> QuestCelebrationHost::current() const { return queue_->current(); }

bool QuestCelebrationHost::cardShown() const { return isVisible() && card_->isVisible(); }

QStringList QuestCelebrationHost::cardTexts() const {
    QStringList out{title_->text(), message_->text()};
    if (levelUp_) out << static_cast<StatPill*>(levelUp_)->text();
    return out;
}

void QuestCelebrationHost::enqueue(const tc::QuestCompletion& completion) {
    if (!queue_->offer(completion)) return;
    if (!queue_->current() && !dismissing_) showNext();
}

void QuestCelebrationHost::showNext() {
    dismiss_.reset();
    const auto next = queue_->takeNext();
    if (!next) {
        card_->hide();
        hide();
        return;
    }
    if (container_.read(questsEnabledProvider)) present(*next);
    const std::weak_ptr<int> alive = alive_;
    dismiss_ = container_.read(liveUpdateClockProvider)->start(std::chrono::duration_cast<std::chrono::milliseconds>(kShown), false,
                                                               [this, alive] {
                                                                   if (!alive.expired()) dismissCurrent();
                                                               });
}

void QuestCelebrationHost::present(const tc::QuestCompletion& c) {
    message_->setText(QStringLiteral("Congratulations, you completed \"%1\" and have been awarded %2 points!")
                          .arg(QString::fromStdString(c.questName))
                          .arg(c.pointsAwarded));
    if (levelUp_) {
        levelUp_->deleteLater();
        levelUp_ = nullptr;
    }
    if (c.leveledUp) {
        levelUp_ = new StatPill(QStringLiteral("trending_up"), QStringLiteral("Level up! You reached level %1").arg(c.levelAfter),
                                levelHost_);
        levelHost_->layout()->addWidget(levelUp_);
    }
    cover();
    card_->show();
    card_->adjustSize();
    card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    confetti_->play();
}

void QuestCelebrationHost::cover() {
    // Above everything of the window, dialogs and sheets included.
    QWidget* window = root_ ? root_->window() : nullptr;
    if (window && parentWidget() != window) {
        setParent(window);
        window->installEventFilter(this);
    }
    if (parentWidget()) setGeometry(parentWidget()->rect());
    confetti_->setGeometry(rect());
    show();
    raise();
    card_->raise();
}

void QuestCelebrationHost::dismissCurrent() {
    const auto current = queue_->current();
    dismiss_.reset();
    if (!current || dismissing_) return;
    dismissing_ = true;
    card_->hide();
    hide();
    const auto client = container_.read(clientProvider);
    const std::weak_ptr<int> alive = alive_;
    ProviderContainer* c = &container_;
    const tc::UuidValue id = current->id;
    // The current one stays set until the server has answered, so that a copy arriving meanwhile
    // is dropped; it is remembered afterwards, so that a fetch already under way does not bring it
    // back either.
    launch(QStringLiteral("QuestCelebrationHost"),
           [](QuestCelebrationHost* self, std::weak_ptr<int> alive, std::shared_ptr<tc::Client> client, ProviderContainer* c,
              tc::UuidValue id) -> QCoro::Task<void> {
               try {
                   const std::vector<tc::UuidValue> ids{id};
                   co_await client->quest.acknowledgeCompletions(ids);
               } catch (...) {
               }
               if (alive.expired()) co_return;
               c->invalidate(questBoardProvider);
               c->invalidate(authorProfileProvider);
               self->queue_->acknowledged(id);
               self->queue_->clearCurrent();
               self->dismissing_ = false;
               self->showNext();
           }(this, alive, client, c, id));
}

bool QuestCelebrationHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        confetti_->setGeometry(rect());
        card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    }
    return false;
}

void QuestCelebrationHost::mousePressEvent(QMouseEvent* event) {
    // A press anywhere on the dimmed window dismisses; the press on the card's button too.
    if (card_->isVisible() && !card_->geometry().contains(event->position().toPoint())) dismissCurrent();
}

void QuestCelebrationHost::paintEvent(QPaintEvent*) {
    if (!card_->isVisible()) return;
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(0.45 * 255)));
}

}  // namespace tessarine_studio
