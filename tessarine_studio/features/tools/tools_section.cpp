/*
 * Shows a landing page of tool cards and swaps in a tool's screen when a card is tapped. One table
 * pairs each card's look with the factory for its screen; a tap passes the card's title to
 * openTool, which finds the factory by that title, puts the screen on the stacked layout and gives
 * it a callback that leads to closeTool. A single connectivity watch sets online_, which openTool
 * checks, and the offline state of the cards, which blocks taps and hover. A card's hover is one
 * animated number from 0 to 1 that its paintEvent turns into shadow, fill and border.
 */
#include "features/tools/tools_section.h"

#include "features/tools/ai_editor_screen.h"
#include "features/tools/cover_art_screen.h"
#include "features/tools/manuscript_analysis_screen.h"
#include "features/tools/name_generator_screen.h"
#include "features/tools/tool_screen.h"

#include "core/providers/connectivity_provider.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/components/material_icon.h"
#include "ui/help/documentation_dialog.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"
#include "ui/utils/responsive.h"

#include "toolbar/flow_layout.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace tessarine_studio::tools {

namespace {

constexpr int kCardWidth = 280;
const QColor kOfflineGrey = QColor::fromRgba(0xFF9698B4);

QLabel* iconLabel(const QString& icon, int size, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(materialIcon(icon, size, colour).pixmap(size, size));
    return label;
}

}  // namespace

ToolCard::ToolCard(const QString& icon, const QString& title, const QString& description, QColor accent,
                   std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), title_(title), accent_(accent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("toolCard"));
    setAccessibleName(title);
    setFixedWidth(kCardWidth);
    setMinimumHeight(240);
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 20);
    column->setSpacing(10);

    auto* iconRow = new QHBoxLayout;
    auto* tile = new QLabel(this);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    // HexArgb keeps the alpha in the colour name (#AARRGGBB); the plain name() would drop it and
    // paint the tile in the full accent.
    tile->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 12px;")
                            .arg(withOpacity(accent, 0.10).name(QColor::HexArgb),
                                 withOpacity(accent, 0.20).name(QColor::HexArgb)));
    tile->setPixmap(materialIcon(icon, 24, accent).pixmap(24, 24));
    iconRow->addWidget(tile);
    iconRow->addStretch(1);
    offlineBadge_ = new QWidget(this);
    offlineBadge_->setObjectName(QStringLiteral("offlineBadge"));
    // The #offlineBadge selector limits the background to the badge itself. Without it the rule
    // would also reach the icon and text labels inside, and the translucent grey would be painted
    // twice there.
    offlineBadge_->setStyleSheet(
        QStringLiteral("#offlineBadge { background: %1; border-radius: 10px; }").arg(withOpacity(kOfflineGrey, 0.15).name(QColor::HexArgb)));
    auto* badgeRow = new QHBoxLayout(offlineBadge_);
    badgeRow->setContentsMargins(8, 3, 10, 3);
    badgeRow->setSpacing(4);
    badgeRow->addWidget(iconLabel(QStringLiteral("wifi_off"), 12, kOfflineGrey, offlineBadge_));
    auto* badgeText = new QLabel(QStringLiteral("Offline"), offlineBadge_);
    badgeText->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-weight: 600;").arg(kOfflineGrey.name()));
    badgeRow->addWidget(badgeText);
    iconRow->addWidget(offlineBadge_, 0, Qt::AlignTop);
    column->addLayout(iconRow);

    auto* heading = new QLabel(title, this);
    QFont hf = heading->font();
    hf.setPixelSize(16);
    hf.setBold(true);
    heading->setFont(hf);
    column->addWidget(heading);
    auto* text = new QLabel(description, this);
    text->setWordWrap(true);
    QFont tf = text->font();
    tf.setPixelSize(13);
    text->setFont(tf);
    text->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    // The stretch gives the spare height to the description, so the action row sits at the bottom
    // of the card however short the text is.
    column->addWidget(text, 1);

    auto* actionRow = new QHBoxLayout;
    actionRow->setSpacing(6);
    action_ = new QLabel(this);
    action_->setObjectName(QStringLiteral("cardAction"));
    QFont af = action_->font();
    af.setPixelSize(13);
    af.setBold(true);
    action_->setFont(af);
    arrow_ = iconLabel(QStringLiteral("arrow_forward"), 14, accent, this);
    actionRow->addWidget(action_);
    actionRow->addWidget(arrow_);
    actionRow->addStretch(1);
    column->addLayout(actionRow);

    animation_ = new QVariantAnimation(this);
    animation_->setDuration(160);
    // hover_ follows the animation step by step, so it holds the value last painted, and
    // animateHover can start from it when the direction changes.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hover_ = v.toDouble();
        update();
    });
    // Comes last because refresh writes to the badge, the action label, the arrow and the
    // animation, which must all exist by then.
    refresh();
}

QString ToolCard::actionText() const { return action_->text(); }

void ToolCard::setOffline(bool offline) {
    if (offline_ == offline) return;
    offline_ = offline;
    refresh();
}

// Brings the whole look in line with offline_ and onTap_. A card without a tap action is not live
// either: it keeps the "Open tool" text, but in grey, with no arrow and no hand cursor.
void ToolCard::refresh() {
    const bool live = takesTaps();
    setCursor(live ? Qt::PointingHandCursor : Qt::ArrowCursor);
    offlineBadge_->setVisible(offline_);
    action_->setText(offline_ ? QStringLiteral("Requires internet connection") : QStringLiteral("Open tool"));
    action_->setStyleSheet(QStringLiteral("color: %1;").arg((live ? accent_ : kOfflineGrey).name()));
    arrow_->setVisible(live);
    // The pointer may be resting on the card when its state changes, and then no enter or leave
    // event arrives. Going offline therefore ends the hover here, and coming back online asks
    // underMouse() whether to start it.
    if (!live) {
        hovered_ = false;
        animateHover(0);
    } else if (underMouse()) {
        hovered_ = true;
        animateHover(1);
    }
}

void ToolCard::animateHover(double to) {
    animation_->stop();
    if (hover_ == to) return;
    animation_->setStartValue(hover_);
    animation_->setEndValue(to);
    animation_->start();
}

void ToolCard::tap() {
    // The check is repeated here because tap is public and can be called without a mouse event.
    if (takesTaps()) runGuarded(QStringLiteral("ToolCard"), onTap_);
}

void ToolCard::enterEvent(QEnterEvent* event) {
    if (takesTaps()) {
        hovered_ = true;
        animateHover(1);
    }
    QFrame::enterEvent(event);
}

void ToolCard::leaveEvent(QEvent* event) {
    hovered_ = false;
    animateHover(0);
    QFrame::leaveEvent(event);
}

// Qt keeps sending mouse events to the pressed widget while the button is held, so a release can
// fall outside the card. The rect test lets the user cancel a tap by dragging off before letting
// go.
void ToolCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        tap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void ToolCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the shadow inside the widget, since painting is clipped to it. The
    // outermost layer (i = 5) at full hover reaches 3.5 pixels to each side and 7.5 below, within
    // the margins of 6 and 10.
    const QRectF card = QRectF(rect()).adjusted(6, 4, -6, -10);
    // The shadow grows and takes the accent's tint under the pointer.
    const QColor shade = mixColours(QColor(0, 0, 0), accent_, hover_);
    // Six stacked layers, each larger and fainter than the last, imitate a blur. The first has an
    // alpha of 0.03 at rest and 0.08 at full hover; the sixth has a sixth of that, 0.005 and about
    // 0.013.
    for (int i = 0; i < 6; ++i) {
        QColor layer = shade;
        layer.setAlphaF((0.03 + 0.05 * hover_) / (i + 1));
        p.setPen(Qt::NoPen);
        p.setBrush(layer);
        p.drawRoundedRect(card.adjusted(-i * 0.7, -i * 0.2 + 1, i * 0.7, i * (0.7 + 0.8 * hover_)), 14 + i, 14 + i);
    }
    const QColor rest = palette().color(QPalette::AlternateBase);
    // The card body is painted over the shadow, so it must follow the loop. The loop left the
    // painter without a pen, which is why one is set again for the border.
    p.setBrush(mixColours(rest, QColor(Qt::white), hover_));
    QColor border = palette().color(QPalette::Mid);
    border.setAlphaF(0.3);
    p.setPen(QPen(mixColours(border, withOpacity(accent_, 0.30), hover_), 1.2));
    p.drawRoundedRect(card, 14, 14);
}

// The title is the key that openTool and ToolsSection::card search by, and the first match wins,
// so titles must stay unique. The table is built afresh on each call, and its order is the order
// of the cards.
std::vector<ToolsSection::Tool> ToolsSection::tools() {
    auto aiEditor = [](ProviderContainer& c, std::function<void()> back, QWidget* parent) -> ToolScreen* {
        return new AiEditorScreen(c, std::move(back), parent);
    };
    auto analysis = [](ProviderContainer& c, std::function<void()> back, QWidget* parent) -> ToolScreen* {
        return new ManuscriptAnalysisScreen(c, std::move(back), parent);
    };
    auto names = [](ProviderContainer& c, std::function<void()> back, QWidget* parent) -> ToolScreen* {
        return new NameGeneratorScreen(c, std::move(back), parent);
    };
    auto covers = [](ProviderContainer& c, std::function<void()> back, QWidget* parent) -> ToolScreen* {
        return new CoverArtGeneratorScreen(c, std::move(back), parent);
    };
    return {
        {QStringLiteral("badge"), QStringLiteral("Name Generator"),
         QStringLiteral("Generate compelling character names, place names, and titles tailored to your genre and setting."),
         TessarineColors::info, names},
        {QStringLiteral("image"), QStringLiteral("Cover Art Generator"),
         QStringLiteral("Create stunning book cover concepts using AI \u2014 experiment with styles, moods, and "
                        "compositions."),
         QColor::fromRgba(0xFF6366F1), covers},
        {QStringLiteral("auto_fix_high"), QStringLiteral("AI Editor"),
         QStringLiteral("Get intelligent suggestions for clarity, pacing, dialogue, and style \u2014 your always-on "
                        "editorial assistant."),
         QColor::fromRgba(0xFF5C8A64), aiEditor},
        {QStringLiteral("analytics"), QStringLiteral("Manuscript Analysis"),
         QStringLiteral("Get a full developmental critique of a book \u2014 structure, pacing, character, dialogue, and "
                        "next steps."),
         QColor::fromRgba(0xFF4F46E5), analysis},
    };
}

ToolsSection::ToolsSection(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("toolsSection"));
    stack_ = new QStackedLayout(this);
    landing_ = new QScrollArea(this);
    landing_->setObjectName(QStringLiteral("toolsLanding"));
    auto* scroll = static_cast<QScrollArea*>(landing_);
    // Lets the page take the width of the viewport, which the wrapping lead text and the flow of
    // cards need to adapt to the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget on the next line hands it to the scroll area, which
    // then owns it.
    page_ = new QWidget;
    scroll->setWidget(page_);
    auto* column = new QVBoxLayout(page_);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Tools"), page_);
    title->setObjectName(QStringLiteral("sectionTitle"));
    QFont titleFont(QStringLiteral("Plus Jakarta Sans"));
    titleFont.setPixelSize(32);
    titleFont.setBold(true);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(new HelpIconButton(QStringLiteral("tools"), container_, page_));
    column->addLayout(header);
    auto* lead = new QLabel(QStringLiteral("AI-powered tools to accelerate your writing workflow."), page_);
    lead->setWordWrap(true);
    lead->setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 15px;"));
    column->addSpacing(6);
    column->addWidget(lead);
    column->addSpacing(28);
    auto* holder = new QWidget(page_);
    auto* flow = new rich_text_editor::FlowLayout(holder, 20);
    for (const Tool& tool : tools()) {
        // The name is copied for the tap callback, because the table being walked is a temporary
        // that is gone once the loop ends.
        const QString name = tool.title;
        auto* card = new ToolCard(tool.icon, tool.title, tool.description, tool.accent,
                                  [this, name] { openTool(name); }, holder);
        flow->addWidget(card);
    }
    column->addWidget(holder);
    column->addStretch(1);
    stack_->addWidget(landing_);
    arrange();

    // The cards follow the connection; a state not yet known counts as online.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        // The watch runs this callback again when the connection changes. It leaves screen_ alone,
        // so losing the connection does not close an open tool.
        const auto value = ref.watch(connectivityProvider);
        online_ = isOnlineValue(&value);
        for (ToolCard* card : cards()) card->setOffline(!online_);
    });
}

// The search is recursive, which it has to be: the cards are children of the holder widget, not of
// page_ itself.
QList<ToolCard*> ToolsSection::cards() const { return page_->findChildren<ToolCard*>(); }

ToolCard* ToolsSection::card(const QString& title) const {
    for (ToolCard* c : cards())
        if (c->title() == title) return c;
    return nullptr;
}

// Does nothing when offline, when a tool is already open or when no tool has that name; to switch
// tools, closeTool must run first.
void ToolsSection::openTool(const QString& name) {
    if (!online_ || screen_) return;
    for (const Tool& tool : tools()) {
        if (tool.title != name) continue;
        // The screen keeps this callback, so it holds a QPointer: a call that comes after the
        // section is destroyed finds null and does nothing.
        QPointer<ToolsSection> self(this);
        screen_ = tool.open(container_, [self] {
            if (self) self->closeTool();
        }, this);
        openTool_ = name;
        stack_->addWidget(screen_);
        stack_->setCurrentWidget(screen_);
        return;
    }
}

void ToolsSection::closeTool() {
    if (!screen_) return;
    ToolScreen* screen = screen_;
    // Cleared before anything else happens to the screen, so a nested or second closeTool stops at
    // the guard above and the screen is closed once.
    screen_ = nullptr;
    screen->markClosed();
    openTool_.clear();
    // The landing becomes current before the screen leaves the stack, so the layout never has to
    // pick a replacement for a removed current widget.
    stack_->setCurrentWidget(landing_);
    // removeWidget only takes the screen out of the layout. It is still a child of this section,
    // so it has to be hidden and deleted separately.
    stack_->removeWidget(screen);
    // The back arrow that asked for this is inside the screen: it goes once its click is over.
    screen->hide();
    screen->deleteLater();
}

void ToolsSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// Called once from the constructor for the first margins and again on each resize, so the sides
// change between 16 and 48 as the window crosses the mobile limit.
void ToolsSection::arrange() {
    const int side = isMobileScreen(*this) ? 16 : 48;
    page_->layout()->setContentsMargins(side, 40, side, 40);
}

}  // namespace tessarine_studio::tools
