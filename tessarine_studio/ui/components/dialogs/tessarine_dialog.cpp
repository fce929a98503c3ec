#include "ui/components/dialogs/tessarine_dialog.h"

#include "ui/components/shadow_painting.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"
#include "core/preferences/ui_scale.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace tessarine_studio {

namespace {

constexpr int kCloseIconSize = 20;
constexpr int kCloseButtonSize = 36;
constexpr int kContentTextSize = 15;

QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

int scaled(double size) { return std::max(1, static_cast<int>(std::lround(size * globalUiScaleFactor()))); }

// The close button: a 20-pixel close icon in on-surface at 55 %.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(kCloseButtonSize, kCloseButtonSize);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Close"));
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = withOpacity(currentTheme().colorScheme.onSurface, 0.55);
        if (underMouse() || isDown() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(ink, isDown() ? 0.14 : 0.08));
            p.drawEllipse(rect());
        }
        // The close glyph spans 14/24 of its icon box.
        const double s = kCloseIconSize;
        const QPointF origin((width() - s) / 2.0, (height() - s) / 2.0);
        const double a = s * 5.0 / 24.0;
        const double b = s * 19.0 / 24.0;
        p.setPen(QPen(ink, s * 2.0 / 24.0, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(origin + QPointF(a, a), origin + QPointF(b, b));
        p.drawLine(origin + QPointF(b, a), origin + QPointF(a, b));
    }
};


// The field's label, floated above the text inside the field's top edge whenever the
// placeholder cannot hold it: while the field holds text, or always when a hint takes the
// placeholder. Without it the label would vanish as the author types.
class FloatingLabel : public QObject {
public:
    static constexpr const char* kName = "tessarineFloatingLabel";
    static constexpr const char* kFloated = "floatedLabel";

    static void attach(QLineEdit* field, const QString& text, bool hinted) {
        // Found by name: the helper has no meta-object of its own to be found by type.
        QObject* found = field->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
        auto* floating = found ? static_cast<FloatingLabel*>(found) : new FloatingLabel(field);
        floating->label_->setText(text);
        floating->hinted_ = hinted;
        floating->update();
    }

private:
    explicit FloatingLabel(QLineEdit* field) : QObject(field), field_(field), label_(new QLabel(field)) {
        setObjectName(QLatin1String(kName));
        label_->setObjectName(QStringLiteral("floatingLabel"));
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont f = label_->font();
        f.setPixelSize(scaled(11));
        label_->setFont(f);
        QPalette p = label_->palette();
        p.setColor(QPalette::WindowText, currentTheme().inputDecoration.labelColor);
        label_->setPalette(p);
        connect(field, &QLineEdit::textChanged, this, [this] { update(); });
        field->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) place();
        return false;
    }

    void update() {
        const bool floated = !label_->text().isEmpty() && (hinted_ || !field_->text().isEmpty());
        label_->setVisible(floated);
        if (field_->property(kFloated).toBool() != floated) {
            field_->setProperty(kFloated, floated);
            // The style sheet moves the text down under the label. Polishing again would give the
            // field the palette it had before the decoration set its placeholder colour.
            const QPalette kept = field_->palette();
            field_->style()->unpolish(field_);
            field_->style()->polish(field_);
            field_->setPalette(kept);
        }
        place();
    }

    // Over the start of the text: past a leading icon, when there is one.
    void place() {
        const auto& in = currentTheme().inputDecoration;
        int x = in.contentPadding.left() + std::max(1, static_cast<int>(std::lround(in.borderWidth)));
        for (const auto* button : field_->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (button->isVisibleTo(field_) && button->geometry().center().x() < field_->width() / 2)
                x = std::max(x, button->geometry().right() + 5);
        label_->adjustSize();
        label_->move(x, scaled(4));
        label_->raise();
    }

    QLineEdit* field_;
    QLabel* label_;
    bool hinted_ = false;
};
}  // namespace

void InputDecoration::applyTo(QLineEdit* field) const {
    const auto& in = currentTheme().inputDecoration;
    // Style sheets take whole pixels: the 1.5-px focus border is drawn 2 px wide and the padding
    // gives the pixel back, so the text does not move.
    const int border = std::max(1, static_cast<int>(std::lround(in.borderWidth)));
    const int focus = std::max(border, static_cast<int>(std::ceil(in.focusedBorderWidth)));
    const QMargins pad = in.contentPadding;
    const int shift = focus - border;
    // With the label floated the text moves down by as much as the bottom gives up: the field
    // keeps its height.
    const int drop = std::min(scaled(6), std::max(0, pad.bottom() - 2));
    const QString floated = QStringLiteral(" QLineEdit[floatedLabel=\"true\"] { padding-top: %1px; padding-bottom: %2px; }"
                                           " QLineEdit[floatedLabel=\"true\"]:focus { padding-top: %3px;"
                                           " padding-bottom: %4px; }")
                                .arg(pad.top() + drop)
                                .arg(pad.bottom() - drop)
                                .arg(pad.top() + drop - shift)
                                .arg(pad.bottom() - drop - shift);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: %2px solid %3; border-radius: %4px;"
                       " padding: %5px %6px %7px %8px; color: %9; font-size: %10px; }"
                       " QLineEdit:focus { border: %11px solid %12; padding: %13px %14px %15px %16px; }")
            .arg(css(in.filled ? in.fillColor : QColor(Qt::transparent)))
            .arg(border)
            .arg(css(in.borderColor))
            .arg(static_cast<int>(in.borderRadius))
            .arg(pad.top())
            .arg(pad.right())
            .arg(pad.bottom())
            .arg(pad.left())
            .arg(css(currentTheme().colorScheme.onSurface))
            .arg(scaled(16))
            .arg(focus)
            .arg(css(in.focusedBorderColor))
            .arg(pad.top() - shift)
            .arg(pad.right() - shift)
            .arg(pad.bottom() - shift)
            .arg(pad.left() - shift) +
        floated);
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, hintText.isEmpty() ? in.labelColor : in.hintColor);
    field->setPalette(palette);
    field->setPlaceholderText(hintText.isEmpty() ? labelText : hintText);
    field->setAccessibleName(labelText);
    field->setToolTip(hintText.isEmpty() ? QString() : labelText);
    // Applied again (a dialog whose choice changes the field's icon): the new icon replaces the old.
    static const char* const kPrefixIcon = "tessarinePrefixIcon";
    for (QAction* action : field->actions())
        if (action->property(kPrefixIcon).toBool()) {
            field->removeAction(action);
            delete action;
        }
    if (!prefixIcon.isNull()) field->addAction(prefixIcon, QLineEdit::LeadingPosition)->setProperty(kPrefixIcon, true);
    if (floatsLabel) FloatingLabel::attach(field, labelText, !hintText.isEmpty());
}

TessarineDialog::TessarineDialog(const QString& title, QWidget* content, std::optional<QList<QWidget*>> actions,
                                 int width, QWidget* parent)
    : QWidget(parent), width_(width) {
    const auto& theme = currentTheme();
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetNoConstraint);

    // a. Title row.
    titleRow_ = new QWidget(this);
    auto* titleLayout = new QHBoxLayout(titleRow_);
    titleLayout->setContentsMargins(24, 24, 16, 8);
    titleLayout->setSpacing(0);
    titleLabel_ = new QLabel(title, titleRow_);
    titleLabel_->setWordWrap(true);
    titleLabel_->setFont(theme.dialog.titleStyle.font());
    {
        QPalette p = titleLabel_->palette();
        p.setColor(QPalette::WindowText, theme.dialog.titleStyle.color);
        titleLabel_->setPalette(p);
    }
    titleLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    closeButton_ = new CloseButton(titleRow_);
    connect(closeButton_, &QAbstractButton::clicked, this, [this] { closeWith(std::nullopt); });
    titleLayout->addWidget(titleLabel_, 1);
    titleLayout->addWidget(closeButton_, 0, Qt::AlignTop);
    column->addWidget(titleRow_);

    // b. Content area: scrolls when the content is taller than its room.
    contentArea_ = new QScrollArea(this);
    contentArea_->setFrameShape(QFrame::NoFrame);
    contentArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    contentArea_->setWidgetResizable(true);
    contentArea_->setAutoFillBackground(false);
    contentArea_->viewport()->setObjectName(QStringLiteral("tessarineDialogViewport"));
    contentArea_->viewport()->setAutoFillBackground(false);
    // The card shows through the content area. (No style sheet here: it would cut the content
    // off from the fonts set below.)
    {
        QPalette clear = contentArea_->palette();
        clear.setColor(QPalette::Window, Qt::transparent);
        clear.setColor(QPalette::Base, Qt::transparent);
        contentArea_->setPalette(clear);
        contentArea_->viewport()->setPalette(clear);
    }
    contentBox_ = new QWidget();
    contentBox_->setObjectName(QStringLiteral("tessarineDialogContent"));
    contentBox_->setAutoFillBackground(false);
    auto* contentLayout = new QVBoxLayout(contentBox_);
    contentLayout->setContentsMargins(24, 8, 24, 8);
    contentLayout->setSpacing(0);
    // Plain texts in a dialog take this look unless they set their own.
    QFont contentFont = contentBox_->font();
    contentFont.setPixelSize(scaled(kContentTextSize));
    contentBox_->setFont(contentFont);
    {
        QPalette p = contentBox_->palette();
        const QColor text = withOpacity(theme.colorScheme.onSurface, 0.75);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Text, text);
        contentBox_->setPalette(p);
    }
    if (content) contentLayout->addWidget(content);
    contentArea_->setWidget(contentBox_);
    column->addWidget(contentArea_);

    // c. The gap under the content.
    column->addSpacing(kGapBelowContent);

    // d. The actions, right-aligned, only when given.
    if (actions) {
        actionRow_ = new QWidget(this);
        auto* row = new QHBoxLayout(actionRow_);
        row->setContentsMargins(24, 0, 24, 24);
        row->setSpacing(0);
        row->addStretch(1);
        for (QWidget* action : *actions)
            if (action) row->addWidget(action);
        column->addWidget(actionRow_);
    }
    layoutFor(QSize(width + 32, 1000));
    contentBox_->installEventFilter(this);
}

bool TessarineDialog::eventFilter(QObject* watched, QEvent* event) {
    // The content's layout has taken the request already (layouts see events before filters).
    if (watched == contentBox_ && event->type() == QEvent::LayoutRequest) {
        QLayout* layout = contentBox_->layout();
        const int needs = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width())
                                                      : layout->totalSizeHint().height();
        if (needs != contentNeeds_) layoutFor(window_);
    }
    return QWidget::eventFilter(watched, event);
}

TessarineDialog::~TessarineDialog() {
    // Whoever waits for the dialog hears of it even when its window goes away first.
    destroying_ = true;
    if (!closed_) {
        closed_ = true;
        notifyClosed();
    }
}

void TessarineDialog::onClosed(std::function<void(std::optional<int>)> listener) {
    if (closed_) listener(result_);
    else closedListeners_.push_back(std::move(listener));
}

void TessarineDialog::notifyClosed() {
    auto listeners = std::move(closedListeners_);
    closedListeners_.clear();
    for (auto& listener : listeners) listener(result_);
}

DialogActionButton* TessarineDialog::actionButton(const QString& label, std::function<void()> onPressed, bool isPrimary,
                                                  bool isLoading) {
    auto* button = new DialogActionButton(
        label, isPrimary ? DialogActionButton::Kind::primary : DialogActionButton::Kind::secondary);
    button->setLoading(isLoading);
    if (onPressed) QObject::connect(button, &QPushButton::clicked, button, [fn = std::move(onPressed)] { fn(); });
    return button;
}

InputDecoration TessarineDialog::inputDecoration(const QString& labelText, const QString& hintText,
                                                 const QIcon& prefixIcon) {
    return InputDecoration{labelText, hintText, prefixIcon};
}

QWidget* TessarineDialog::actionGap(int width) {
    auto* gap = new QWidget();
    gap->setFixedSize(width, 1);
    gap->setAttribute(Qt::WA_TransparentForMouseEvents);
    return gap;
}

QString TessarineDialog::title() const { return titleLabel_->text(); }

int TessarineDialog::contentMaxHeight(int windowHeight) { return std::max(windowHeight - 300, 200); }

void TessarineDialog::layoutFor(QSize window) {
    window_ = window;
    const int cardWidth = std::max(0, std::min(width_, window.width() - 32));
    const int cardMaxHeight = std::max(0, window.height() - 80);
    setFixedWidth(cardWidth);

    const int titleHeight = titleRow_->layout()->hasHeightForWidth()
                                ? titleRow_->layout()->totalHeightForWidth(cardWidth)
                                : titleRow_->sizeHint().height();
    const int actionsHeight = actionRow_ ? actionRow_->sizeHint().height() : 0;
    const int chrome = titleHeight + kGapBelowContent + actionsHeight;

    // Sizes depend on the fonts and style the widgets get when polished.
    ensurePolished();
    for (QWidget* w : findChildren<QWidget*>()) w->ensurePolished();
    applyContentDefaults();
    QLayout* contentLayout = contentBox_->layout();
    const int contentNeeds = contentLayout->hasHeightForWidth() ? contentLayout->totalHeightForWidth(cardWidth)
                                                                : contentLayout->totalSizeHint().height();
    contentNeeds_ = contentNeeds;
    // The content area is at most its own maximum, and gives way so the card fits the window.
    int contentHeight = std::min(contentNeeds, contentMaxHeight(window.height()));
    contentHeight = std::max(0, std::min(contentHeight, cardMaxHeight - chrome));
    contentArea_->setVerticalScrollBarPolicy(contentHeight < contentNeeds ? Qt::ScrollBarAsNeeded
                                                                          : Qt::ScrollBarAlwaysOff);
    contentArea_->setFixedHeight(contentHeight);
    setFixedHeight(titleHeight + contentHeight + kGapBelowContent + actionsHeight);
}

namespace {

// Hands a font and text colour down a widget tree the way Qt's propagation would; widgets that
// set their own keep theirs for their subtree.
void handDown(QWidget* widget, const QFont& font, const QColor& text) {
    for (QObject* o : widget->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (!child || child->isWindow()) continue;
        QFont childFont = font;
        if (child->testAttribute(Qt::WA_SetFont)) childFont = child->font();
        else child->setFont(font);
        QColor childText = text;
        if (child->testAttribute(Qt::WA_SetPalette)) {
            childText = child->palette().color(QPalette::WindowText);
        } else {
            QPalette p = child->palette();
            p.setColor(QPalette::WindowText, text);
            p.setColor(QPalette::Text, text);
            child->setPalette(p);
        }
        handDown(child, childFont, childText);
    }
}

}  // namespace

void TessarineDialog::applyContentDefaults() {
    // An application style sheet re-polishes widgets without the fonts their containers set,
    // so the content's default text style is handed to each widget directly.
    handDown(contentBox_, contentBox_->font(), contentBox_->palette().color(QPalette::WindowText));
}

void TessarineDialog::closeWith(std::optional<int> result) {
    if (closed_) return;
    closed_ = true;
    result_ = result;
    notifyClosed();
}

void TessarineDialog::paintEvent(QPaintEvent*) {
    const auto& theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, kCornerRadius, kCornerRadius);
    const QColor background = theme.dialog.background.isValid() ? theme.dialog.background : theme.colorScheme.surface;
    p.fillPath(shape, background);
    p.setPen(QPen(withOpacity(theme.colorScheme.onSurface, 0.10), 1));
    p.drawPath(shape);
}

void TessarineDialog::mousePressEvent(QMouseEvent* event) {
    // A press on the card is not a press outside it.
    event->accept();
}

void TessarineDialog::paintCardShadow(QPainter& painter, const QRect& card) {
    // One soft shadow, black at 10 %, 10 px down, blur radius 30 (as a standard deviation).
    constexpr double blurRadius = 30;
    const double sigma = blurRadius * 0.57735 + 0.5;
    const int margin = static_cast<int>(std::ceil(sigma * 3));
    static QImage cache;
    static QSize cachedFor;
    if (cachedFor != card.size() || cache.isNull()) {
        QImage mask(card.width() + 2 * margin, card.height() + 2 * margin, QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter mp(&mask);
            mp.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(margin, margin, card.width(), card.height()), kCornerRadius, kCornerRadius);
            mp.fillPath(shape, QColor(0, 0, 0, 255));
        }
        gaussianBlurMask(mask, sigma);
        cache = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
        cache.fill(QColor(0, 0, 0, 26));
        QPainter tp(&cache);
        tp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tp.drawImage(0, 0, mask);
        cachedFor = card.size();
    }
    painter.drawImage(card.topLeft() + QPoint(-margin, 10 - margin), cache);
}

}  // namespace tessarine_studio
