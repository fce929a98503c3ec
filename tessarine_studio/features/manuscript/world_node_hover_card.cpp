/*
 * Shows a floating card next to text that carries a worldNode attribute. An event filter on each
 * scene's viewport turns pointer moves into document offsets, the attribute found there names the
 * nodes, and a frame holding a panel for them is placed over the editor. The value of the shown
 * mention is remembered, so moving within it does not build the card again. One single-shot timer
 * serves both the viewport and the card: leaving either starts it and entering the card stops it.
 */
#include "features/manuscript/world_node_hover_card.h"

#include "features/manuscript/document_editor.h"
#include "features/manuscript/review/world_node_mentions.h"

#include "controller/rich_controller.h"
#include "document/document.h"
#include "document/style.h"
#include "editor/render_editor.h"
#include "editor/rich_editor.h"
#include "ui/components/material_icon.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace rte = rich_text_editor;

namespace {

// A node's type number is the index into this table, so the order of the rows must not change and
// new kinds go at the end: type 2 is Location. Row 0 also serves as the fallback. Colours are
// written as alpha, red, green, blue.
constexpr WorldNodeKindLook kHoverKinds[] = {
    {"Folder", "folder", 0xFFD8B56A},
    {"Character", "person", 0xFF5BA4E6},
    {"Location", "location_on", 0xFF5BC97D},
    {"Language", "language", 0xFF9B8CEA},
    {"Religion", "church", 0xFFB99CE6},
    {"Education", "school", 0xFFE6B964},
    {"Food", "restaurant", 0xFFE89B5B},
    {"Species", "category", 0xFF4FC9C0},
    {"Time", "schedule", 0xFF8FA8C4},
    {"Historical Event", "history", 0xFFC9A05B},
    {"Magic", "auto_stories", 0xFFC07BE6},
    {"Weapon", "gavel", 0xFFE67B7B},
    {"Armor", "shield", 0xFF7BA8E6},
    {"Business", "business", 0xFF8FA8B5},
    {"Transportation", "directions_car", 0xFF5BC2E6},
    {"Commerce", "shopping_cart", 0xFF6BC98A},
    {"War", "military_tech", 0xFFD85B5B},
    {"Government", "account_balance", 0xFF7B92E6},
    {"Flora", "grass", 0xFF7BC95B},
    {"Fauna", "pets", 0xFFCC9966},
    {"Culture", "theater_comedy", 0xFFE67BB5},
    {"Sport", "sports_basketball", 0xFFE6A65B},
};

// The card's frame: a rounded, nearly opaque white panel with a soft shadow.
class HoverCardFrameView final : public QWidget {
public:
    // Both callbacks are called without a check, so neither may be empty: calling an empty
    // std::function throws.
    HoverCardFrameView(std::function<void()> entered, std::function<void()> left, QWidget* parent)
        : QWidget(parent), entered_(std::move(entered)), left_(std::move(left)) {
        setObjectName(QStringLiteral("worldNodeHoverCard"));
        // A plain QWidget subclass does not paint a style sheet's background unless this attribute
        // is set.
        setAttribute(Qt::WA_StyledBackground, true);
        // The id in the selector keeps the border and rounding on the frame itself; without it
        // every child widget would get them too.
        setStyleSheet(QStringLiteral(
            "QWidget#worldNodeHoverCard { background: rgba(255,255,255,220); border: 1px solid rgba(0,0,0,20);"
            " border-radius: 16px; } QLabel { color: #26294D; background: transparent; }"));
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(24);
        shadow->setOffset(0, 8);
        shadow->setColor(QColor(0, 0, 0, 36));
        setGraphicsEffect(shadow);
    }

protected:
    // Moving onto a label or button inside the card does not count as leaving it, so the countdown
    // starts only when the pointer is outside the whole card.
    void enterEvent(QEnterEvent*) override { entered_(); }
    void leaveEvent(QEvent*) override { left_(); }

private:
    std::function<void()> entered_;
    std::function<void()> left_;
};

QLabel* hoverText(const QString& s, QWidget* parent, int px, bool bold = false,
                  const QColor& colour = QColor(0x26, 0x29, 0x4D)) {
    auto* l = new QLabel(s, parent);
    l->setWordWrap(true);
    // Names, tags and notes come from the user, so anything that looks like markup is shown as
    // typed.
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return l;
}

}  // namespace

// Works for any number: the table has the indexes 0 to 21, so -1 or 22 gives the Folder row
// instead of a read outside the table.
const WorldNodeKindLook& worldNodeKindLook(int type) {
    return kHoverKinds[(type >= 0 && type < int(std::size(kHoverKinds))) ? type : 0];
}

// Builds the parts that stay, namely the stepper row, the scroll area and the open button; rebuild
// then fills only the scrolled body for the current node. It has to run last, since it uses the
// stepper, counter and body made here.
WorldNodeHoverPanel::WorldNodeHoverPanel(std::vector<HoverNode> nodes, std::vector<NodeTemplate> templates,
                                         std::function<void(const QString&)> open, QWidget* parent)
    : QWidget(parent), nodes_(std::move(nodes)), templates_(std::move(templates)), open_(std::move(open)) {
    setObjectName(QStringLiteral("worldNodeHoverPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    stepper_ = new QWidget(this);
    auto* row = new QHBoxLayout(stepper_);
    row->setContentsMargins(0, 0, 0, 0);
    counter_ = hoverText(QString(), stepper_, 12, true);
    counter_->setObjectName(QStringLiteral("hoverMatchCounter"));
    auto* prev = new QToolButton(stepper_);
    prev->setIcon(materialIcon(QStringLiteral("chevron_left"), 16, QColor(0x26, 0x29, 0x4D)));
    prev->setToolTip(QStringLiteral("Previous matching node"));
    prev->setAutoRaise(true);
    auto* next = new QToolButton(stepper_);
    next->setIcon(materialIcon(QStringLiteral("chevron_right"), 16, QColor(0x26, 0x29, 0x4D)));
    next->setToolTip(QStringLiteral("Next matching node"));
    next->setAutoRaise(true);
    connect(prev, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next, &QToolButton::clicked, this, [this] { step(1); });
    row->addWidget(counter_, 1);
    row->addWidget(prev);
    row->addWidget(next);
    column->addWidget(stepper_);
    // Only the node's details scroll. The card's height is capped, and the stepper and the open
    // button stay in view however long the notes are.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* host = new QWidget(scroll);
    body_ = new QVBoxLayout(host);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(8);
    scroll->setWidget(host);
    column->addWidget(scroll, 1);
    auto* openButton = new QPushButton(materialIcon(QStringLiteral("open_in_new"), 16, QColor(0x4F, 0x46, 0xE5)),
                                       QStringLiteral("Open in World Builder"), this);
    openButton->setObjectName(QStringLiteral("openInWorldBuilder"));
    openButton->setFlat(true);
    openButton->setStyleSheet(QStringLiteral("QPushButton { color: #4F46E5; border: none; text-align: left; }"));
    // The index is read at the click, so the button opens the node shown at that moment, not the
    // first one.
    connect(openButton, &QPushButton::clicked, this, [this] {
        if (!nodes_.empty() && open_) open_(nodes_[index_].id);
    });
    column->addWidget(openButton);
    rebuild();
}

void WorldNodeHoverPanel::step(int by) {
    if (nodes_.empty()) return;
    const int n = int(nodes_.size());
    // Wraps at both ends. The remainder of a negative number is negative in C++, so n is added
    // before the second remainder: with 3 nodes, a step of -1 from 0 gives 2, and a step of 1 from
    // 2 gives 0.
    index_ = ((index_ + by) % n + n) % n;
    rebuild();
}

void WorldNodeHoverPanel::rebuild() {
    while (QLayoutItem* item = body_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Set before the return for an empty list, so the arrows are hidden for no node as well as for
    // one.
    stepper_->setVisible(nodes_.size() >= 2);
    if (nodes_.empty()) return;
    counter_->setText(QStringLiteral("%1 of %2 matches").arg(index_ + 1).arg(nodes_.size()));
    const HoverNode& node = nodes_[index_];
    const WorldNodeKindLook& kind = worldNodeKindLook(node.type);
    const QColor colour = QColor::fromRgba(kind.colour);
    QWidget* host = body_->parentWidget();
    auto* header = new QHBoxLayout;
    auto* tile = new QLabel(host);
    tile->setFixedSize(34, 34);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(materialIcon(QString::fromLatin1(kind.icon), 18, colour).pixmap(18, 18));
    // The kind's colour as a faint tint, with alpha 36 of 255, about 14 percent. Character,
    // 0xFF5BA4E6, becomes rgba(91,164,230,36).
    tile->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,36); border-radius: 8px;")
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue()));
    header->addWidget(tile);
    auto* names = new QVBoxLayout;
    QLabel* name = hoverText(node.name, host, 16, true);
    name->setObjectName(QStringLiteral("hoverNodeName"));
    names->addWidget(name);
    names->addWidget(hoverText(QString::fromLatin1(kind.label), host, 12, true, colour));
    header->addLayout(names, 1);
    body_->addLayout(header);
    for (const auto& [label, value] : populatedFields(node.extraFields, node.templateId, templates_)) {
        // This label is rich text because of its bold part, so both strings are escaped. They are
        // put in by one arg call with two values, which keeps a "%2" inside a field's label from
        // being replaced by the value.
        auto* line =
            new QLabel(QStringLiteral("<b>%1:</b> %2").arg(label.toHtmlEscaped(), value.toHtmlEscaped()), host);
        line->setObjectName(QStringLiteral("hoverField"));
        line->setWordWrap(true);
        body_->addWidget(line);
    }
    if (!node.notes.trimmed().isEmpty()) body_->addWidget(hoverText(node.notes.trimmed(), host, 13));
    if (!node.tags.isEmpty()) {
        auto* tags = new QHBoxLayout;
        for (const QString& tag : node.tags) {
            QLabel* chip = hoverText(tag, host, 11, false, colour.darker(130));
            chip->setWordWrap(false);
            // Setting a style sheet replaces the old one, so the colour set by hoverText is kept
            // by putting it in front.
            chip->setStyleSheet(
                chip->styleSheet() +
                QStringLiteral("border: 1px solid %1; border-radius: 8px; padding: 1px 6px;").arg(colour.name()));
            tags->addWidget(chip);
        }
        tags->addStretch(1);
        body_->addLayout(tags);
    }
    // Takes up the spare height, so a short node's lines stay together at the top.
    body_->addStretch(1);
}

// The editor is the parent and so owns this object. Scenes already shown are attached now, later
// ones when the state reports them installed.
WorldNodeHover::WorldNodeHover(DocumentEditor& editor, WorldNodeHoverServices services)
    : QObject(&editor), editor_(editor), services_(std::move(services)) {
    dismissal_.setSingleShot(true);
    dismissal_.setInterval(kDismissMs);
    connect(&dismissal_, &QTimer::timeout, this, &WorldNodeHover::hide);
    attachViews();
    connect(&editor_.state(), &DocumentEditorState::sceneInstalled, this, [this] { attachViews(); });
}

// May run any number of times: the property on the view marks it as done, so its filters are
// installed once. A newly created view lacks the property and is picked up on the next run.
void WorldNodeHover::attachViews() {
    for (const SceneOutline& scene : editor_.state().renderedScenes()) {
        rte::RichEditor* view = editor_.sceneEditor(scene.id);
        if (!view || view->property("worldNodeHover").toBool()) continue;
        view->setProperty("worldNodeHover", true);
        // Without tracking, Qt sends mouse moves only while a button is pressed.
        view->viewport()->setMouseTracking(true);
        view->viewport()->installEventFilter(this);
        // Control reaches the scene that has the keyboard.
        view->installEventFilter(this);
    }
}

// Only observes: no event is consumed here, so typing and selecting in the scene go on as usual.
bool WorldNodeHover::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Control) {
                const bool held = event->type() == QEvent::KeyPress;
                // A held key repeats its press events, so only a change of state counts. Letting
                // go of Control hides the card at once.
                if (held != controlPressed_) {
                    controlPressed_ = held;
                    if (!held) hide();
                }
            }
            break;
        }
        case QEvent::MouseMove:
            // The filter also sits on the view itself, so the watched object is accepted only if
            // it is the viewport of a RichEditor; the event's position is relative to that
            // viewport.
            if (auto* viewport = qobject_cast<QWidget*>(watched))
                if (auto* view = qobject_cast<rte::RichEditor*>(viewport->parentWidget());
                    view && view->viewport() == viewport)
                    hoverAt(view, static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::Leave:
            // Leaving only starts the countdown, which gives the pointer time to reach the card.
            if (auto* viewport = qobject_cast<QWidget*>(watched);
                viewport && qobject_cast<rte::RichEditor*>(viewport->parentWidget()))
                scheduleHide();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

// Finds the mention under the point and shows its card. Hidden links, or a point with no mention,
// hide the card at once without the countdown.
void WorldNodeHover::hoverAt(rte::RichEditor* view, QPoint viewportPos) {
    if (!services_.linksVisible || !services_.linksVisible()) return hide();
    std::optional<QString> value;
    QRect anchor;
    try {
        const rte::RenderEditor& render = view->upToDateRenderEditor();
        const rte::Document& doc = view->controller().document();
        const int length = doc.length();
        const int at = std::clamp(render.positionAtLocal(QPointF(viewportPos)).offset, 0, std::max(0, length - 1));
        // The hit test gives a position between characters, so the right half of a mention's last
        // letter already yields the offset after it. With a mention on offsets 5 to 8, a hit at 9
        // finds nothing there and is matched through 8.
        for (int offset : {at, at - 1}) {
            if (offset < 0 || offset > length - 1) continue;
            auto valueAt = [&](int o) -> std::optional<QString> {
                const rte::Attribute* a = doc.collectStyle(o, 1).attribute("worldNode");
                if (!a || !a->value().is_string()) return std::nullopt;
                return QString::fromStdString(a->value().get<std::string>());
            };
            auto found = valueAt(offset);
            if (!found) continue;
            // Walks back to the first character with the same value, so the card is placed at the
            // start of the mention wherever the pointer is in it: from 8 back to 5 in a mention on
            // 5 to 8.
            int first = offset;
            while (first > 0 && valueAt(first - 1) == found) --first;
            const QRectF caret = render.getLocalRectForCaret(rte::TextPosition{first});
            // The card is a child of the editor, so the anchor is converted from viewport to
            // editor coordinates.
            const QPoint topLeft = view->viewport()->mapTo(&editor_, caret.topLeft().toPoint());
            anchor = QRect(topLeft, caret.size().toSize());
            value = found;
            break;
        }
    } catch (...) {
        // An error in layout or lookup counts as no mention, so it hides the card and does not
        // escape into Qt's event handling.
        value.reset();
    }
    if (!value) return hide();
    if (value == value_) return;
    show(*value, anchor);
}

void WorldNodeHover::show(const QString& value, QRect anchor) {
    value_ = value;
    if (card_) card_->deleteLater();
    const QSizeF overlay = editor_.size();
    const double width = hoverCardWidth(overlay);
    const double maxHeight = hoverCardMaxHeight(overlay);
    // The card belongs to the editor, not to this object, so its callbacks check that the hover
    // still exists before using it.
    QPointer<WorldNodeHover> self(this);
    auto* card = new HoverCardFrameView(
        [self] {
            if (self) self->dismissal_.stop();
        },
        [self] {
            if (self) self->scheduleHide();
        },
        &editor_);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    const auto nodes = services_.nodes ? services_.nodes(decodeWorldNodeIds(value)) : std::vector<HoverNode>{};
    if (!nodes.empty())
        column->addWidget(new WorldNodeHoverPanel(
            nodes, services_.templates ? services_.templates() : std::vector<NodeTemplate>{},
            [self](const QString& id) {
                if (!self) return;
                // Hiding only schedules the card's deletion, so the button being clicked, and the
                // id that belongs to its panel, stay valid through the call that follows.
                self->hide();
                if (self->services_.openNode) self->services_.openNode(id);
            },
            card));
    // The width is fixed before measuring, because the height of wrapped text depends on it.
    card->setFixedWidth(int(width));
    card->setMaximumHeight(int(maxHeight));
    card->adjustSize();
    // At least 120 high, but the cap wins: with a cap of 400, a hint of 80 gives 120 and one of
    // 600 gives 400.
    const int height = std::min(int(maxHeight), std::max(card->sizeHint().height(), 120));
    card->resize(int(width), height);
    const WorldNodeHoverPlacement place = positionWorldNodeHoverCard(overlay, QRectF(anchor), maxHeight, width);
    // The placement gives either a top or a bottom, and bottom must be set when top is not. Bottom
    // is measured from the editor's lower edge: in an editor 800 high, a bottom of 100 and a card
    // height of 200 put the top at 500.
    const double top = place.top ? *place.top : overlay.height() - *place.bottom - height;
    card->move(int(place.left), int(top));
    card->show();
    card->raise();
    card_ = card;
}

void WorldNodeHover::hide() {
    dismissal_.stop();
    if (!card_) return;
    // Forgotten together with the card; otherwise hoverAt would take the same mention for one
    // already shown and not open it again.
    value_.reset();
    card_->hide();
    card_->deleteLater();
    card_ = nullptr;
}

// Starting a running timer restarts it, so the full delay counts from the last leave.
void WorldNodeHover::scheduleHide() { dismissal_.start(); }

}  // namespace tessarine_studio
