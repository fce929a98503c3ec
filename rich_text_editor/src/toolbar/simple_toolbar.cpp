/*
 * Builds the editor's toolbar from a configuration: the enabled buttons are made in groups, joined
 * into one list with dividers between, and put either in a wrapping layout or in a one-row strip
 * that scrolls sideways. The controller buttons share one style source, so a new controller is set
 * in one place. The toolbar also opens the link and search dialogs and can lend both to an editor
 * through callbacks, which are taken back when the toolbar is destroyed.
 */
#include "toolbar/simple_toolbar.h"

#include "editor/rich_editor.h"
#include "l10n/rich_localizations.h"
#include "material_icons.h"
#include "toolbar/color_dialog.h"
#include "toolbar/dropdowns.h"
#include "toolbar/flow_layout.h"
#include "toolbar/link_dialogs.h"
#include "toolbar/search_dialog.h"
#include "toolbar/toolbar_buttons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace rich_text_editor {

namespace {

// Shared by the dividers, the one-row toolbar and its size hint, so these keep the same height.
constexpr int kStripHeight = 42;

// An 8-wide slot that shows its arrow glyph (18 high, 5 to the left) while it is on.
class ArrowSlot : public QWidget {
public:
    ArrowSlot(const char* glyph, QWidget* parent) : QWidget(parent), glyph_(tessarine_icons::glyphText(glyph)) {
        setFixedWidth(8);
        // The slot only indicates that more buttons lie that way; it takes no clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setOn(bool on) {
        // Scrolling calls this for each step, so a repaint is asked for only when the state
        // changes.
        if (on == on_) return;
        on_ = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!on_) return;
        QPainter painter(this);
        painter.setFont(tessarine_icons::iconFont(18));
        painter.setPen(palette().color(QPalette::WindowText));
        // The box runs from -5 to 13, so its centre is at 4, the middle of the 8-wide slot.
        // Painting is clipped to the slot, which cuts off the glyph's empty sides.
        painter.drawText(QRect(-5, 0, 18, height()), Qt::AlignCenter, glyph_);
    }

private:
    QString glyph_;
    bool on_ = false;
};

}  // namespace

RichToolbarDivider::RichToolbarDivider(QWidget* parent) : QWidget(parent) { setFixedSize(9, kStripHeight); }

void RichToolbarDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    // With a width of 9 the line stands at 4, with four pixels on either side, and runs from 12
    // down to 30 of the 42.
    const int x = width() / 2;
    painter.drawLine(x, 12, x, height() - 12);
}

// Takes the given widgets into an inner content widget, which becomes their parent, and scrolls
// that between the two arrow slots. The scroll bars are hidden but still hold the position and
// range from which the arrows are worked out.
RichToolbarArrowIndicatedButtonList::RichToolbarArrowIndicatedButtonList(const std::vector<QWidget*>& items,
                                                                         QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    backward_ = new ArrowSlot("arrow_left", this);
    forward_ = new ArrowSlot("arrow_right", this);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content grow with the viewport, so the stretch at its end takes the spare room and
    // the buttons stay at the left. Once the viewport is narrower than the buttons need, the
    // content keeps its minimum width and can be scrolled.
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll_);
    content->setAutoFillBackground(false);
    auto* buttons = new QHBoxLayout(content);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    for (QWidget* item : items) buttons->addWidget(item, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    scroll_->setWidget(content);
    row->addWidget(backward_);
    row->addWidget(scroll_, 1);
    row->addWidget(forward_);

    connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { handleScroll(); });
    // The range changes when the strip or its content changes size, which can turn an arrow on or
    // off without any scrolling.
    connect(scroll_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { handleScroll(); });
    scroll_->viewport()->installEventFilter(this);
    // The arrows reflect the first layout.
    QTimer::singleShot(0, this, [this] { handleScroll(); });
}

bool RichToolbarArrowIndicatedButtonList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport()) {
        if (event->type() == QEvent::Resize) {
            // Put off to the next turn of the event loop, when the scroll area has worked out its
            // new range.
            QTimer::singleShot(0, this, [this] { handleScroll(); });
        } else if (event->type() == QEvent::Wheel) {
            // A vertical wheel scrolls the strip sideways.
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint delta = wheel->angleDelta();
            QScrollBar* bar = scroll_->horizontalScrollBar();
            // The vertical delta wins and the horizontal one counts only when that is zero. A
            // usual wheel notch of 120 moves the strip by 60, and turning the wheel up moves it
            // towards the start; setValue keeps the position inside the range.
            bar->setValue(bar->value() - (delta.y() != 0 ? delta.y() : delta.x()) / 2);
            // Consumes the event, so the scroll area does not handle the same wheel turn as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// An arrow shows while there is something left to scroll on its side. When all the buttons fit,
// minimum, maximum and value are equal and both arrows are off.
void RichToolbarArrowIndicatedButtonList::handleScroll() {
    const QScrollBar* bar = scroll_->horizontalScrollBar();
    showBackward_ = bar->value() != bar->minimum();
    showForward_ = bar->value() != bar->maximum();
    // The constructor puts nothing but ArrowSlot objects in these two members, so the casts hold.
    static_cast<ArrowSlot*>(backward_)->setOn(showBackward_);
    static_cast<ArrowSlot*>(forward_)->setOn(showForward_);
}

RichSimpleToolbar::RichSimpleToolbar(RichController& controller, RichSimpleToolbarConfig config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), source_(new RichToolbarStyleSource(controller, this)) {
    build();
}

// items_ holds the dividers as well as the buttons. A deleted widget leaves its parent and its
// layout, so the base class does not delete it a second time.
RichSimpleToolbar::~RichSimpleToolbar() {
    // Buttons go before the shared source, which removes the one controller listener.
    for (QWidget* item : items_) delete item;
    items_.clear();
}

// Only the shared source is told; the buttons are neither rebuilt nor replaced.
void RichSimpleToolbar::setController(RichController& controller) { source_->setController(controller); }

// Runs once, from the constructor, after the configuration and the source are set, as it reads
// both. The order of the push_back calls is the order on screen.
void RichSimpleToolbar::build() {
    RichController& c = source_->controller();
    const RichSimpleToolbarButtonOptions& o = config_.buttonOptions;
    const RichToolbarBaseButtonOptions& base = o.baseOptions;
    const RichToolbarBaseButtonOptions plain;
    QWidget* const p = this;
    RichToolbarStyleSource* const s = source_;
    const auto toggle = [&](Attribute a) {
        return new RichToolbarToggleStyleButton(c, std::move(a), plain, base, p, s);
    };

    // One entry for each visual group. The first and the fourth are never empty, because the basic
    // text styles and the two lists have no switch; the others may be.
    std::vector<std::vector<QWidget*>> groups(7);
    auto& g1 = groups[0];
    if (config_.showUndo) g1.push_back(new RichToolbarHistoryButton(c, true, plain, base, p, s));
    if (config_.showRedo) g1.push_back(new RichToolbarHistoryButton(c, false, plain, base, p, s));
    if (config_.showFontFamily) g1.push_back(new RichToolbarFontFamilyButton(c, o.fontFamilyOptions, base, p, s));
    if (config_.showFontSize) g1.push_back(new RichToolbarFontSizeButton(c, o.fontSizeOptions, base, p, s));
    g1.push_back(toggle(Attribute::bold()));
    g1.push_back(toggle(Attribute::italic()));
    g1.push_back(toggle(Attribute::underline()));
    g1.push_back(toggle(Attribute::strikeThrough()));
    if (config_.showInlineCode) g1.push_back(toggle(Attribute::inlineCode()));
    if (config_.showSubscript) g1.push_back(toggle(Attribute::subscript()));
    if (config_.showSuperscript) g1.push_back(toggle(Attribute::superscript()));
    if (config_.showTextColor) g1.push_back(new RichToolbarColorButton(c, false, plain, base, p, s));
    if (config_.showBackgroundColor) g1.push_back(new RichToolbarColorButton(c, true, plain, base, p, s));
    if (config_.showClearFormat) g1.push_back(new RichToolbarClearFormatButton(c, plain, base, p, s));
    if (config_.showAlignment) groups[1].push_back(new RichToolbarSelectAlignmentButtons(c, plain, base, p, s));
    if (config_.showHeaderStyle) {
        groups[2].push_back(
            new RichToolbarSelectHeaderStyleDropdownButton(c, o.headerStyleDropdownOptions, base, p, s));
    }
    auto& g4 = groups[3];
    g4.push_back(toggle(Attribute::list("ordered")));
    g4.push_back(toggle(Attribute::list("bullet")));
    if (config_.showChecklist) g4.push_back(new RichToolbarToggleCheckListButton(c, plain, base, p, s));
    if (config_.showCodeBlock) g4.push_back(toggle(Attribute::codeBlock()));
    auto& g5 = groups[4];
    if (config_.showQuote) g5.push_back(toggle(Attribute::blockQuote()));
    if (config_.showIndent) {
        g5.push_back(new RichToolbarIndentButton(c, true, plain, base, p, s));
        g5.push_back(new RichToolbarIndentButton(c, false, plain, base, p, s));
    }
    if (config_.showLink) groups[5].push_back(new RichToolbarLinkStyleButton(c, plain, base, p, s));
    if (config_.showSearch) groups[5].push_back(new RichToolbarSearchButton(c, plain, base, p, s));
    for (const RichToolbarCustomButtonOptions& custom : config_.customButtons) {
        // Custom buttons get neither the controller nor the shared source, only their own options
        // and the base options.
        groups[6].push_back(new RichToolbarCustomButton(custom, base, p));
    }

    for (const auto& group : groups) {
        if (group.empty()) continue;
        // A divider goes in only before a group that has something in front of it, so none stands
        // at either end and an empty group leaves no double one. With alignment and header style
        // both off, a single divider separates the first group from the lists.
        if (!items_.empty()) items_.push_back(new RichToolbarDivider(p));
        items_.insert(items_.end(), group.begin(), group.end());
    }

    if (config_.wrapButtons) {
        auto* flow = new FlowLayout(this, 4, 4, FlowLayout::Runs::centred);
        for (QWidget* item : items_) flow->addWidget(item);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    } else {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        // The strip takes the buttons over as children of its content, while items_ keeps the
        // pointers for the destructor. strip_ is set in this branch only.
        strip_ = new RichToolbarArrowIndicatedButtonList(items_, this);
        row->addWidget(strip_);
        setFixedHeight(kStripHeight);
        // The width hint is ignored so that the toolbar can become narrower than its buttons; this
        // is what makes the strip scroll instead of widening the window.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
}

// Wrapped rows leave the size to the flow layout, while the single row always asks for the strip
// height.
QSize RichSimpleToolbar::sizeHint() const {
    if (config_.wrapButtons) return QWidget::sizeHint();
    return {QWidget::sizeHint().width(), kStripHeight};
}

void RichSimpleToolbar::paintEvent(QPaintEvent*) {
    if (config_.wrapButtons) return;  // wrapped rows draw no background
    QPainter painter(this);
    painter.fillRect(rect(), config_.toolbarColor.value_or(palette().color(QPalette::Window)));
}

// Does not wait for the answer: the dialog is shown and returned, and its result is submitted when
// it is accepted. A dialog that is still visible is returned as it is.
LinkStyleDialog* RichSimpleToolbar::openLinkDialog() {
    if (linkDialog_ && linkDialog_->isVisible()) return linkDialog_;
    const RichTextLink prepared = RichTextLink::prepare(controller());
    linkDialog_ = new LinkStyleDialog(prepared.link, prepared.text, this);
    linkDialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(linkDialog_, &QDialog::accepted, this, [this] {
        if (linkDialog_ && linkDialog_->result()) linkDialog_->result()->submit(controller());
    });
    linkDialog_->open();
    return linkDialog_;
}

// Keeps to one search bar at a time: a visible one is brought to the front with its text and
// matches intact. A closed one deletes itself, so a later call starts with an empty search.
RichToolbarSearchDialog* RichSimpleToolbar::openSearch() {
    if (searchDialog_ && searchDialog_->isVisible()) {
        searchDialog_->activateWindow();
        return searchDialog_;
    }
    searchDialog_ = new RichToolbarSearchDialog(controller(), this);
    searchDialog_->setAttribute(Qt::WA_DeleteOnClose);
    searchDialog_->open();
    return searchDialog_;
}

// Lends this toolbar's dialogs to the editor. The callbacks live in the editor, so they hold a
// QPointer to the toolbar, which turns null if the toolbar goes first.
void RichSimpleToolbar::attachShortcuts(RichEditor& editor) {
    QPointer<RichSimpleToolbar> self(this);
    QPointer<RichEditor> target(&editor);
    editor.linkDialog = [self](const RichTextLink& prepared) -> std::optional<RichTextLink> {
        if (!self) return std::nullopt;
        LinkStyleDialog dialog(prepared.link, prepared.text, self);
        // The callback has to return the answer itself, so this dialog blocks in exec(), unlike
        // the one from openLinkDialog. Cancelling gives no link; removing the link is an accepted
        // answer.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.result();
    };
    editor.searchDialog = [self] {
        if (self) self->openSearch();
    };
    // The editor may outlive the toolbar: it then asks with its own dialog again.
    connect(this, &QObject::destroyed, &editor, [target] {
        if (!target) return;
        // Empty callbacks undo the lending. The editor is the context of this connection, so Qt
        // drops it by itself if the editor is destroyed first.
        target->linkDialog = {};
        target->searchDialog = {};
    });
}

}  // namespace rich_text_editor
