/*
 * Shows the palette over the host's window and turns keys and clicks into commands. Typed text
 * goes to the PowerBarState, whose signals come back to refresh the list, scroll it and show the
 * progress line. The row delegate paints from that same state, so the state and not the list view
 * decides which row looks selected. Running a row closes the palette before the command starts.
 * Both ways of closing share the closed_ flag, which keeps the closed signal, awaited by
 * showPowerBar, to a single emission.
 */
#include "features/command_palette/power_bar_overlay.h"

#include "features/command_palette/power_bar_actions.h"
#include "features/command_palette/power_bar_state.h"

#include "core/providers/core_providers.h"
#include "core/providers/server_search.h"
#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/state/guarded.h"
#include "core/state/signal_wait.h"
#include "ui/components/material_icon.h"

#include "material_icons.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/definitions/author_profile.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tessarine_studio::command_palette {

namespace {

constexpr QRgb kScrim = 0x8C000000;  // black at 55 %
constexpr int kScrollMs = 80;
// These cap the visible rows, not the results: 8 rows make a list 416 pixels high, 7 make 364, and
// the rest is reached by scrolling.
constexpr int kRowsWithText = 8;
constexpr int kRowsWhenEmpty = 7;

// A name without a code point gives an empty string, so the row keeps its gap but shows no glyph.
QString glyph(const QString& name) {
    const auto code = materialIconCodePoint(name);
    if (!code) return {};
    const char32_t c = *code;
    return QString::fromUcs4(&c, 1);
}

// One row: glyph, title over subtitle (one line each, cut with an ellipsis) and the tag.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(const PowerBarState& state, QObject* parent) : QStyledItemDelegate(parent), state_(state) {}

    // The height must stay kRowHeight, since refresh and scrollToSelection multiply by it instead
    // of asking the view.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {1, PowerBarOverlay::kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const PowerBarResult& r = state_.model()->at(index.row());
        const bool selected = index.row() == state_.selectedIndex();
        const QRect row = option.rect.adjusted(6, 2, -6, -2);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (selected) {
            QPainterPath back;
            back.addRoundedRect(row, 8, 8);
            p->fillPath(back, TessarineColors::storm);
        }
        const QColor tag = badgeColor(r.badge);

        // The tag, right-aligned.
        QFont tagFont = option.font;
        tagFont.setPixelSize(10);
        tagFont.setBold(true);
        tagFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        const QString tagText = badgeText(r.badge);
        // Measured only once size, weight and spacing are set, as each of them changes the width.
        const int tagWidth = QFontMetrics(tagFont).horizontalAdvance(tagText) + 14;
        const QRect tagRect(row.right() - 10 - tagWidth, row.center().y() - 10, tagWidth, 20);
        QPainterPath pill;
        pill.addRoundedRect(tagRect, 6, 6);
        QColor tagBack = tag;
        tagBack.setAlphaF(0.16);
        p->fillPath(pill, tagBack);
        p->setFont(tagFont);
        p->setPen(tag);
        p->drawText(tagRect, Qt::AlignCenter, tagText);

        // The glyph.
        const QRect glyphRect(row.left() + 12, row.top(), 24, row.height());
        p->setFont(tessarine_icons::iconFont(22));
        p->setPen(selected ? tag : TessarineColors::mist);
        p->drawText(glyphRect, Qt::AlignCenter, glyph(r.icon));

        // Title and subtitle.
        const int textLeft = glyphRect.right() + 14;
        // The text gets what lies between glyph and tag. For an item 640 wide starting at 0 and a
        // tag 60 wide, the tag starts at 563 and the text at 55, which leaves 563 - 12 - 55 = 496
        // pixels before the ellipsis cuts in.
        const int textWidth = tagRect.left() - 12 - textLeft;
        QFont title = option.font;
        title.setPixelSize(14);
        title.setBold(selected);
        QFont subtitle = option.font;
        subtitle.setPixelSize(12);
        p->setFont(title);
        p->setPen(selected ? kLightInk : withAlpha(kLightInk, 0.85));
        const QRect titleRect(textLeft, row.top() + 7, textWidth, 20);
        p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(title).elidedText(r.title, Qt::ElideRight, textWidth));
        p->setFont(subtitle);
        p->setPen(TessarineColors::mist);
        const QRect subRect(textLeft, row.top() + 26, textWidth, 16);
        p->drawText(subRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(subtitle).elidedText(r.subtitle, Qt::ElideRight, textWidth));
        p->restore();
    }

private:
    static QColor withAlpha(QColor c, double a) {
        c.setAlphaF(a);
        return c;
    }
    const PowerBarState& state_;
};

// Reads the providers afresh on each call, so a changed setting or profile counts at the next one.
// While the profile has no value, moderator stays false.
Availability availabilityNow(ProviderContainer& c) {
    Availability a;
    a.aiEnabled = c.read(aiEnabledProvider);
    a.questsEnabled = c.read(questsEnabledProvider);
    const auto profile = c.read(authorProfileProvider);
    if (const auto* p = profile.valueOrNull()) a.moderator = p->isModerator;
    return a;
}

}  // namespace

// Parented to the host's window, not to the host, so that the scrim covers the whole window. With
// a null host there is no parent, and place leaves the overlay's geometry alone.
PowerBarOverlay::PowerBarOverlay(ProviderContainer& container, QWidget* host)
    : QWidget(host ? host->window() : nullptr), container_(container), host_(host) {
    setObjectName(QStringLiteral("powerBarOverlay"));
    setAccessibleName(QStringLiteral("Close power bar"));
    setFocusPolicy(Qt::NoFocus);
    // The lambdas below capture this pointer, so the container must outlive the state that calls
    // them.
    ProviderContainer* c = &container_;
    state_ = new PowerBarState(
        [c] { return availabilityNow(*c); },
        [c](QString text) -> std::optional<QCoro::Task<std::vector<tessarine_client::SearchResult>>> {
            const auto profile = c->read(authorProfileProvider);
            const auto* author = profile.valueOrNull();
            if (!author) return std::nullopt;
            return c->read(serverSearchProvider)(author->id, std::move(text));
        },
        registries(container_), this);

    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("powerBarCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(QStringLiteral("#powerBarCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                             .arg(TessarineColors::interfaceSecondary.name(), TessarineColors::storm.name()));
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(18, 14, 16, 12);
    top->setSpacing(12);
    auto* bolt = new QLabel(glyph(QStringLiteral("bolt")), card_);
    bolt->setFont(tessarine_icons::iconFont(22));
    bolt->setStyleSheet(QStringLiteral("color: %1;").arg(TessarineColors::info.name()));
    field_ = new QLineEdit(card_);
    field_->setObjectName(QStringLiteral("powerBarSearchField"));
    field_->setPlaceholderText(QStringLiteral("Search or type a command…"));
    field_->setFrame(false);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; font-size: 17px; border: none; }")
                              .arg(kLightInk.name()));
    auto* esc = new QLabel(QStringLiteral("ESC"), card_);
    esc->setStyleSheet(QStringLiteral("color: %1; font-size: 10px; font-weight: bold; border: 1px solid %2; "
                                      "border-radius: 4px; padding: 2px 5px;")
                           .arg(TessarineColors::mist.name(), TessarineColors::deepSlate.name()));
    top->addWidget(bolt);
    top->addWidget(field_, 1);
    top->addWidget(esc);
    column->addLayout(top);

    auto* progress = new QProgressBar(card_);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(2);
    progress->setStyleSheet(QStringLiteral("QProgressBar { background: transparent; border: none; }"
                                           " QProgressBar::chunk { background: %1; }")
                                .arg(TessarineColors::info.name()));
    progress_ = progress;
    progress_->hide();
    column->addWidget(progress_);

    hint_ = new QLabel(QStringLiteral("Try: new scene · export PDF · go to discussions"), card_);
    hint_->setObjectName(QStringLiteral("powerBarHint"));
    // The left margin of 52 lines the hint up with the field: 18 of margin, 22 for a bolt as wide
    // as its font size, 12 of spacing.
    hint_->setContentsMargins(52, 0, 16, 10);
    hint_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(TessarineColors::mist.name()));
    column->addWidget(hint_);

    divider_ = new QWidget(card_);
    divider_->setFixedHeight(1);
    divider_->setStyleSheet(QStringLiteral("background: %1;").arg(TessarineColors::storm.name()));
    column->addWidget(divider_);

    list_ = new QListView(card_);
    list_->setObjectName(QStringLiteral("powerBarList"));
    list_->setModel(state_->model());
    list_->setItemDelegate(new RowDelegate(*state_, list_));
    list_->setUniformItemSizes(true);
    // Selection and focus are both off here: the state owns the selected row, and the field must
    // keep the keyboard because the event filter listens there.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"
                                        " QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                                        " QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                                        " QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                                        " QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
                             .arg(TessarineColors::deepSlate.name()));
    list_->viewport()->setCursor(Qt::PointingHandCursor);
    list_->viewport()->setAutoFillBackground(false);
    column->addWidget(list_);
    scroll_ = new QPropertyAnimation(list_->verticalScrollBar(), "value", this);
    scroll_->setDuration(kScrollMs);
    scroll_->setEasingCurve(QEasingCurve::OutCubic);

    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { execute(index.row()); });
    connect(field_, &QLineEdit::textChanged, state_, &PowerBarState::onQueryChanged);
    connect(state_, &PowerBarState::resultsChanged, this, &PowerBarOverlay::refresh);
    // The view does not know the state's index, so it has to be told to repaint.
    connect(state_, &PowerBarState::selectionChanged, this, [this](int index) {
        list_->viewport()->update();
        scrollToSelection(index);
    });
    connect(state_, &PowerBarState::searchingChanged, progress_, &QWidget::setVisible);
    field_->installEventFilter(this);
    if (parentWidget()) parentWidget()->installEventFilter(this);
    refresh();
}

// Covers an overlay destroyed without closePalette, for example along with its parent window. The
// state is closed here while the child objects still exist, and the signal lets a waiting
// showPowerBar finish. After a normal close the flag is already set and nothing is sent twice.
PowerBarOverlay::~PowerBarOverlay() {
    if (!closed_) {
        closed_ = true;
        state_->close();
        Q_EMIT closed();
    }
}

// The list's height has to be set before place, which sizes the card from its contents. With 3
// results the list is 3 * 52 = 156 pixels high; with 20 and an empty field it stops at 364.
void PowerBarOverlay::refresh() {
    const int rows = state_->model()->rowCount();
    const bool empty = field_->text().isEmpty();
    hint_->setVisible(empty);
    list_->setVisible(rows > 0);
    divider_->setVisible(rows > 0);
    const int shown = std::min(rows, empty ? kRowsWhenEmpty : kRowsWithText);
    list_->setFixedHeight(shown * kRowHeight);
    list_->verticalScrollBar()->setValue(0);
    place();
}

// Brings the selected row to the top of the list, or as near as the scroll range allows. With 20
// rows and 7 visible the range ends at 1040 - 364 = 676: row 3 scrolls to 156, while row 15 would
// need 780 and gets 676.
void PowerBarOverlay::scrollToSelection(int index) {
    QScrollBar* bar = list_->verticalScrollBar();
    const int target = std::min(index * kRowHeight, bar->maximum());
    // Stopped even when no new scroll is needed, or an earlier animation would carry the bar away
    // from the target. A restart begins at the bar's present position, so quick key presses do not
    // make it jump.
    scroll_->stop();
    if (target == bar->value()) return;
    scroll_->setStartValue(bar->value());
    scroll_->setEndValue(target);
    scroll_->start();
}

// setGeometry can itself trigger resizeEvent and so a second pass, which goes no further because
// the rectangle no longer changes.
void PowerBarOverlay::place() {
    if (parentWidget()) setGeometry(parentWidget()->rect());
    // Narrow windows keep 16 pixels free on either side: a width of 500 gives a card of 468, a
    // width of 1000 gives 640 placed at x = 180. Below 32 the card's width is held at 0 instead of
    // going negative.
    const int width = std::min(kMaxCardWidth, std::max(0, this->width() - 32));
    card_->setFixedWidth(width);
    card_->adjustSize();
    card_->move((this->width() - width) / 2, int(this->height() * 0.12));
}

void PowerBarOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void PowerBarOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(kScrim));
}

// The scrim takes clicks without closing: only Escape or running a row does.
void PowerBarOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }

// The window's resize is only observed and passes on, while the keys handled here return true so
// that the field does not act on them too.
bool PowerBarOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Down: state_->moveSelection(1); return true;
            case Qt::Key_Up: state_->moveSelection(-1); return true;
            case Qt::Key_Return:
                if (state_->model()->rowCount() > 0) execute(state_->selectedIndex());
                return true;
            case Qt::Key_Escape: closePalette(); return true;
            default: break;
        }
    }
    if (watched == field_ && event->type() == QEvent::ShortcutOverride) {
        // Escape and the arrows are the palette's own while it is open, whatever shortcut the
        // screens under it bind to them.
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Escape || k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Return) {
            // Accepting the override tells Qt not to fire a shortcut; the key then arrives as a
            // normal KeyPress for the switch above.
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PowerBarOverlay::closePalette() {
    if (closed_) return;
    // Set before the signal goes out, so that a slot calling closePalette again returns at once.
    closed_ = true;
    state_->close();
    hide();
    Q_EMIT closed();
    // Deferred, because this can run inside an event or signal of the overlay's own children, such
    // as the field's key press or the list's click.
    deleteLater();
}

// An out-of-range row is clamped: with 5 rows, -1 runs row 0 and 9 runs row 4. A row with neither
// command nor hit just closes the palette.
void PowerBarOverlay::execute(int row) {
    const int rows = state_->model()->rowCount();
    if (closed_ || rows == 0) return;
    // Result, container and host are taken into locals first, so that nothing after closePalette
    // has to read the overlay or its model.
    const PowerBarResult result = state_->model()->at(std::clamp(row, 0, rows - 1));
    ProviderContainer& c = container_;
    QPointer<QWidget> host = host_;
    closePalette();
    // The QPointer is null if the host has been destroyed in the meantime; the command is then
    // dropped.
    if (!host) return;
    if (result.command) {
        if (!canRun(*result.command, c)) {
            showShellMessage(host, QString::fromUtf8(kNotAvailableYet));
            return;
        }
        launch(QStringLiteral("PowerBar"), runCommand(*result.command, host, c), shellMessageOnError(host));
    } else if (result.result) {
        launch(QStringLiteral("PowerBar"), openHit(*result.result, host, c), shellMessageOnError(host));
    }
}

QCoro::Task<void> showPowerBar(QWidget* context, ProviderContainer& container) {
    auto* overlay = new PowerBarOverlay(container, context);
    overlay->show();
    overlay->raise();
    overlay->searchField()->setFocus(Qt::PopupFocusReason);
    // Showing or focusing may already have led to a close, whose signal a wait starting only now
    // would miss.
    if (overlay->isClosed()) co_return;
    auto closing = SignalOrTimeout(overlay, &PowerBarOverlay::closed);
    co_await closing;
}

}  // namespace tessarine_studio::command_palette
