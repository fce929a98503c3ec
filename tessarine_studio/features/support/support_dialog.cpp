/*
 * Runs the dialog in which users file support tickets or feedback reports, read earlier ones and
 * reply to them. One class serves both kinds, and a ReportFlavor chooses the wording, the widgets
 * and the sizes. The build functions make the widgets once; after that, handlers change the state
 * (items, selection, busy flags) and call the render functions, which refill the changing parts
 * from it. Server calls run as coroutines that can resume after the dialog has closed or the
 * selection has moved, so they test a QPointer and, for answers about one report, a selection
 * token before touching the dialog. Both description editors show controllers that must outlive
 * them, which fixes the order of teardown.
 */
#include "features/support/support_dialog.h"

#include "core/platform/url_launcher.h"
#include "core/state/guarded.h"
#include "features/manuscript/spell_checked_rich_editor.h"
#include "ui/components/controls/progress_circle.h"
#include "ui/components/file_dialogs.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include "controller/rich_controller.h"
#include "document/document.h"
#include "editor/default_styles.h"
#include "editor/rich_editor.h"
#include "l10n/rich_localizations.h"
#include "toolbar/simple_toolbar.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace tessarine_studio {

namespace rte = rich_text_editor;
using tessarine_client::UuidValue;

namespace {

// Handed to every launch() in this file, so all the dialog's coroutines run under one owner name.
const QString kOwner = QStringLiteral("SupportDialog");
constexpr QRgb kIndigo = 0xFF4F46E5;
constexpr QRgb kBugColour = 0xFF8A4A4A;
constexpr int kListWidth = 250;
// The limit itself counts as wide: a feedback dialog 599 pixels across shows one pane at a time,
// one of 600 shows both. isNarrow() leaves support tickets out of it.
constexpr int kNarrowBelow = 600;

// Style sheets in Qt read eight hex digits with the alpha first, which is the order HexArgb
// writes: kIndigo becomes "#ff4f46e5". The alpha of a faded ink therefore survives the trip
// through the style sheet.
QString css(const QColor& c) { return c.name(QColor::HexArgb); }

QString tint(const QColor& c, double alpha) {
    QColor t = c;
    t.setAlphaF(static_cast<float>(alpha));
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(t.red()).arg(t.green()).arg(t.blue()).arg(alpha);
}

// The label comes back without a parent; the layout it is added to gives it one. The font is set
// on the label rather than in the style sheet, so callers can measure with its fontMetrics() at
// once and can replace the sheet without losing size or weight.
QLabel* label(const QString& text, int pixelSize, int weight = QFont::Normal, const QColor& colour = TessarineColors::ink) {
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(colour)));
    return l;
}

// The second style sheet replaces the one label() set as a whole, which is why the text colour is
// given again here.
QLabel* badge(const QString& text, const QColor& colour) {
    auto* b = label(text, 11, QFont::DemiBold, colour);
    b->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:9px;padding:2px 8px;")
                         .arg(css(colour), tint(colour, 0.12)));
    return b;
}

QFrame* line(bool vertical = false) {
    auto* l = new QFrame;
    l->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    l->setStyleSheet(QStringLiteral("color:#e3e3ec;"));
    return l;
}

// Descriptions read at 13 points, 1.5 lines high, in the ink a little faded, with no spacing
// around paragraphs.
std::shared_ptr<const rte::DefaultStyles> descriptionStyles() {
    // Built on the first call and shared from then on. The set is const, so the form's editor and
    // the read-only view can hold the same object.
    static const auto styles = [] {
        auto set = std::make_shared<rte::DefaultStyles>();
        rte::DefaultTextBlockStyle paragraph;
        paragraph.style.fontSize = 13;
        paragraph.style.height = 1.5;
        QColor ink = TessarineColors::ink;
        ink.setAlphaF(0.85f);
        paragraph.style.color = ink;
        set->paragraph = paragraph;
        return std::shared_ptr<const rte::DefaultStyles>(std::move(set));
    }();
    return styles;
}

// The reply field: one line that grows to two as the reply wraps or breaks (Shift+Return), then
// scrolls. Return sends.
class ReplyField final : public QPlainTextEdit {
public:
    explicit ReplyField(std::function<void()> onSubmit) : onSubmit_(std::move(onSubmit)) {
        setObjectName(QStringLiteral("replyField"));
        setPlaceholderText(QStringLiteral("Add a reply…"));
        setAccessibleName(QStringLiteral("Reply"));
        setTabChangesFocus(true);
        // With no sideways scrolling the text has to wrap at the field's width, which is what
        // fit() measures.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        document()->setDocumentMargin(kMargin);
        setStyleSheet(QStringLiteral("QPlainTextEdit{background:white;border:%1px solid #d9dae4;border-radius:8px;"
                                     "padding:%2px 8px;font-size:14px;color:%3;}"
                                     "QPlainTextEdit:focus{border-color:%4;}")
                          .arg(kBorder)
                          .arg(kPadding)
                          .arg(css(TessarineColors::ink), css(QColor::fromRgba(kIndigo))));
        // Connected before the first fit(), so typed, pasted and cleared text all change the
        // height, including the clear after a reply has been sent.
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        fit();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Return on the main keys and Enter on the keypad are different keys to Qt, and both send.
        // Shift is the one modifier tested, so Ctrl+Return sends as well. The early return keeps
        // the base class from adding a line break to a reply that is being sent.
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
            if (onSubmit_) onSubmit_();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    // A new width wraps the text differently, so the line count is taken again. The height set by
    // fit() leads back here once more and then settles, because the same text at the same width
    // asks for the same height.
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        fit();
    }
    // The 14 pixel font of the style sheet reaches the widget after the constructor's fit(), so
    // the height measured there may rest on another font. The font change measures it again.
    void changeEvent(QEvent* event) override {
        QPlainTextEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange) fit();
    }

private:
    static constexpr int kMargin = 2;
    static constexpr int kBorder = 1;
    static constexpr int kPadding = 5;
    static constexpr int kSlack = 2;  // the editor's lines stand a little taller than the font's

    // The wrapped lines the text takes in the field's width, at most two.
    void fit() {
        // Measures the text with the font's own metrics instead of asking the document, then fixes
        // the height from the line count. The width is the viewport's less the document margin on
        // both sides, and at least 1, so a field that has no real size yet still gives a usable
        // rectangle.
        const QFontMetrics fm = fontMetrics();
        const int width = std::max(1, viewport()->width() - 2 * kMargin);
        // An empty text would measure as no height at all; one space stands in for it.
        const QString text = toPlainText().isEmpty() ? QStringLiteral(" ") : toPlainText();
        // The rectangle is made far taller than any reply so that only its width limits the text.
        // WrapAnywhere breaks a long word or address that has no space to break at.
        const QRect need = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
        // Adding half a line before dividing rounds to the nearest line. With a line spacing of
        // 17, a height of 34 gives (34 + 8) / 17 = 2, and a height of 32 still gives 2 where plain
        // division would give 1.
        const int needed = std::max(1, (need.height() + fm.lineSpacing() / 2) / fm.lineSpacing());
        const int lines = std::min(needed, 2);
        // Only a reply longer than two lines scrolls.
        setVerticalScrollBarPolicy(needed > lines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // Adds the frame around the lines: margin, border and padding above and below, then the
        // slack. With a line spacing of 17, one line is 17 + 16 + 2 = 35 pixels high and two lines
        // are 52. The sums use the constants the style sheet and the document margin were built
        // from, so a change there carries over to here.
        setFixedHeight(lines * fm.lineSpacing() + 2 * (kMargin + kBorder + kPadding) + kSlack);
    }

    std::function<void()> onSubmit_;
};

// The rich description box: toolbar and spell-checked editor when editable, the plain view else.
QWidget* editorBox(rte::RichController& controller, bool readOnly, const QString& hint, QWidget* parent) {
    // The box holds a view onto the controller, not the controller itself: the caller keeps the
    // controller alive for as long as the box exists. Several boxes may follow one another on the
    // same controller, which is how the form changes its placeholder without losing the text.
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("supportEditorBox"));
    // The name in the selector keeps the border and background on this frame; a bare rule would
    // pass down to the toolbar and the editor inside it.
    box->setStyleSheet(QStringLiteral("#supportEditorBox{border:1px solid #d9dae4;border-radius:8px;background:white;}"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(2);
    rte::RichEditorConfig config;
    config.padding = rte::EdgeInsets{};
    config.customStyles = descriptionStyles();
    // Read-only is set on the controller, not on the widget, so it stays with that controller.
    // Only showReport() asks for it, with a controller made for that one view; the form's
    // controller has to remain editable.
    if (readOnly) {
        controller.setReadOnly(true);
        layout->addWidget(new rte::RichEditor(controller, config, box), 1);
        return box;
    }
    // The toolbar reads its texts from its window; the dialog's body is built before it has one.
    if (!rte::RichLocalizations::of(parent))
        rte::installRichLocalizations(box, rte::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    rte::RichSimpleToolbarConfig bar;
    bar.showSubscript = true;
    bar.showSuperscript = true;
    bar.showClearFormat = true;
    bar.showChecklist = true;
    bar.showLink = true;
    bar.showUndo = false;
    bar.showRedo = false;
    bar.showFontFamily = false;
    bar.showFontSize = false;
    bar.showInlineCode = false;
    bar.showTextColor = false;
    bar.showBackgroundColor = false;
    bar.showAlignment = false;
    bar.showHeaderStyle = false;
    bar.showCodeBlock = false;
    bar.showQuote = false;
    bar.showIndent = false;
    bar.showSearch = false;
    layout->addWidget(new rte::RichSimpleToolbar(controller, bar, box));
    layout->addWidget(line());
    // The placeholder goes in through the config before the editor is made. That is why a change
    // of report type builds a new box instead of altering this one.
    config.placeholder = hint;
    auto* editor = new SpellCheckedRichEditor(controller, config, nullptr, box);
    editor->setObjectName(QStringLiteral("supportDescriptionEditor"));
    layout->addWidget(editor, 1);
    return box;
}

// Tickets have one hint whatever the type says. For feedback, any type other than "bug" gets the
// wording for a feature.
QString descriptionHint(const ReportFlavor& flavor, const std::string& type) {
    if (!flavor.feedback) return QStringLiteral("Describe your issue or question…");
    return type == "bug" ? QStringLiteral("Steps to reproduce, what you expected, what happened…")
                         : QStringLiteral("Describe the feature and how it would help your writing…");
}

}  // namespace

// The base class receives an empty widget as its content, and the panes are put into it below. The
// form's controller is made here in the initialiser list because buildForm() already needs it for
// its editor.
SupportDialog::SupportDialog(const ReportFlavor& flavor, std::shared_ptr<ReportBackend> backend, VersionSource version,
                             QWidget* parent)
    : TessarineDialog(flavor.title, new QWidget, std::nullopt, flavor.fixedWidth, parent),
      flavor_(flavor),
      backend_(std::move(backend)),
      version_(std::move(version)),
      descCtrl_(richFromDescription({})) {
    setObjectName(flavor.feedback ? QStringLiteral("feedbackDialog") : QStringLiteral("supportDialog"));
    // The panes go into whatever widget the base class has placed in its content area. This relies
    // on that widget having a QVBoxLayout.
    body_ = contentArea()->widget();
    auto* column = qobject_cast<QVBoxLayout*>(body_->layout());
    auto* panes = new QWidget;
    auto* row = new QHBoxLayout(panes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    listPane_ = buildList();
    // Kept as a member because renderPanes() hides it when only one pane is on show.
    divider_ = line(true);
    right_ = new QStackedWidget;
    form_ = buildForm();
    view_ = buildView();
    right_->addWidget(form_);
    right_->addWidget(view_);
    row->addWidget(listPane_);
    row->addWidget(divider_);
    row->addWidget(right_, 1);
    column->addWidget(panes, 1);

    message_ = new QLabel;
    message_->setObjectName(QStringLiteral("supportMessage"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("background:#C62828;color:white;border-radius:6px;padding:8px 12px;"));
    message_->hide();
    column->addWidget(message_);
    messageTimer_ = new QTimer(this);
    // One shot per message: showMessage() starts the timer, and its timeout hides the strip.
    messageTimer_->setSingleShot(true);
    messageTimer_->setInterval(4000);
    connect(messageTimer_, &QTimer::timeout, message_, &QWidget::hide);

    back_ = new QToolButton;
    back_->setObjectName(QStringLiteral("feedbackBack"));
    back_->setIcon(materialIcon(QStringLiteral("arrow_back"), 20, TessarineColors::ink));
    back_->setAccessibleName(QStringLiteral("Back"));
    back_->setAutoRaise(true);
    back_->hide();
    connect(back_, &QToolButton::clicked, this, [this] { goBack(); });
    if (auto* titleRow = qobject_cast<QBoxLayout*>(titleLabel()->parentWidget()->layout())) titleRow->insertWidget(0, back_);

    // Rendering starts only now because the render functions reach across panes: renderPanes()
    // uses the back button, and renderForm() uses the pending row and the submit button.
    renderList();
    renderForm();
    renderPanes();
    // Launched last, since a QCoro task runs at once up to its first wait and could otherwise meet
    // a half-built dialog.
    launch(kOwner, loadReports());
}

// Members are destroyed before QWidget deletes its children, so without this the two controllers
// would be gone while their editors still stood. Deleting the stack here takes the form and the
// view, and with them both editors, while the controllers are alive. The scroll animation goes
// first because it drives a scroll bar inside the stack and its range handler reads the
// conversationScroll_ pointer.
SupportDialog::~SupportDialog() {
    delete conversationScroll_;
    conversationScroll_ = nullptr;
    // The editors go before the controllers they show.
    delete right_;
    right_ = nullptr;
}

bool SupportDialog::isNarrow() const { return flavor_.feedback && width() < kNarrowBelow; }
// isVisibleTo() asks whether the pane would show if the dialog did, so the answer also holds
// before the dialog is on screen. The two queries below work the same way.
bool SupportDialog::showsList() const { return listPane_->isVisibleTo(this); }
bool SupportDialog::showsRightPane() const { return right_->isVisibleTo(this); }
QString SupportDialog::messageText() const { return message_->isVisibleTo(this) ? message_->text() : QString(); }
QPushButton* SupportDialog::submitButton() const { return submitAction_; }
QAbstractButton* SupportDialog::backButton() const { return back_; }

// Feedback leaves a gap around itself: a window of 800 by 600 gives 784 by 552, and one of 615
// gives a width of 599, which is already narrow. A ticket dialog leaves none and shrinks only when
// the window is smaller than its fixed size.
QSize SupportDialog::sizeFor(QSize window) const {
    if (flavor_.feedback) return QSize(std::min(920, window.width() - 16), std::min(640, window.height() - 48));
    return QSize(std::min(flavor_.fixedWidth, window.width()), std::min(flavor_.fixedHeight, window.height()));
}

void SupportDialog::followWindow() {
    // The frame sizes a card by its content; this one takes its size from the window it stands
    // in, and the panes fill what the title row leaves.
    QWidget* host = parentWidget();
    // Without a parent there is no window to follow. The flag stops the loop that setFixedSize()
    // would start: it causes a resize event, and resizeEvent() calls this function again.
    if (!host || following_) return;
    following_ = true;
    const QSize want = sizeFor(host->size());
    // The part of the card that is not content, such as the title row. If the card is 500 high and
    // its content area 440, that is 60, so a wanted height of 640 leaves 580 for the panes.
    const int chrome = height() - contentArea()->height();
    contentArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    contentArea()->setFixedHeight(std::max(0, want.height() - chrome));
    if (size() != want) setFixedSize(want);
    following_ = false;
}

void SupportDialog::resizeEvent(QResizeEvent* event) {
    TessarineDialog::resizeEvent(event);
    // The size is settled before the panes are rendered, because renderPanes() picks one or two
    // panes from the width the dialog has then.
    followWindow();
    renderPanes();
}

void SupportDialog::showEvent(QShowEvent* event) {
    TessarineDialog::showEvent(event);
    // openSupportDialog() makes the dialog without a parent, so its size can first follow a window
    // once it stands in one. Showing it repeats both steps for that reason.
    followWindow();
    renderPanes();
}

// ---- building ----------------------------------------------------------------------------------

QWidget* SupportDialog::buildList() {
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("reportListPane"));
    pane->setFixedWidth(kListWidth);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 12, 0);
    layout->setSpacing(8);
    newButton_ = new QPushButton(materialIcon(QStringLiteral("add_circle_outline"), 18, TessarineColors::ink),
                                 flavor_.newButton);
    newButton_->setObjectName(QStringLiteral("newReportButton"));
    newButton_->setCursor(Qt::PointingHandCursor);
    connect(newButton_, &QPushButton::clicked, this, [this] { selectNew(); });
    layout->addWidget(newButton_);
    layout->addWidget(line());
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes this widget over and keeps it for good. renderList() empties and
    // refills listLayout_, not the widget.
    auto* inner = new QWidget;
    listLayout_ = new QVBoxLayout(inner);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(4);
    scroll->setWidget(inner);
    layout->addWidget(scroll, 1);
    return pane;
}

QWidget* SupportDialog::buildForm() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("reportForm"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 0, 0, 0);
    layout->setSpacing(10);
    if (flavor_.feedback) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(8);
        bugChip_ = new QPushButton(QStringLiteral("Bug Report"));
        featureChip_ = new QPushButton(QStringLiteral("Feature Request"));
        for (auto* chip : {bugChip_, featureChip_}) {
            // A checkable button flips its own state on a click, before the handler runs. The
            // chosen look is put right afterwards by renderForm(), which sets both chips from
            // type_.
            chip->setCheckable(true);
            chip->setCursor(Qt::PointingHandCursor);
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        connect(bugChip_, &QPushButton::clicked, this, [this] { setReportType("bug"); });
        connect(featureChip_, &QPushButton::clicked, this, [this] { setReportType("feature_request"); });
        layout->addLayout(chips);
    } else {
        layout->addWidget(label(QStringLiteral("NEW TICKET"), 11, QFont::DemiBold, TessarineColors::softInk));
    }
    titleField_ = new QLineEdit;
    titleField_->setObjectName(QStringLiteral("reportTitleField"));
    if (flavor_.feedback) {
        // A report needs a title, so each change of the text runs renderForm() to switch the
        // submit button on or off. The ticket form has no such rule and leaves the field
        // unconnected.
        connect(titleField_, &QLineEdit::textChanged, this, [this] { renderForm(); });
    } else {
        TessarineDialog::inputDecoration(QStringLiteral("Subject"), QStringLiteral("Subject")).applyTo(titleField_);
    }
    layout->addWidget(titleField_);
    if (flavor_.feedback) {
        descriptionLabel_ = label(QStringLiteral("Description"), 12, QFont::DemiBold);
        layout->addWidget(descriptionLabel_);
    }
    editorBox_ = editorBox(*descCtrl_, false, descriptionHint(flavor_, type_), page);
    layout->addWidget(editorBox_, 1);

    pendingRow_ = new QScrollArea;
    auto* pendingScroll = static_cast<QScrollArea*>(pendingRow_);
    pendingScroll->setFrameShape(QFrame::NoFrame);
    pendingScroll->setWidgetResizable(true);
    // The chips stay in one row of fixed height and scroll sideways, so many files do not push the
    // editor out of the form.
    pendingScroll->setFixedHeight(44);
    pendingScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chipsBox = new QWidget;
    pendingLayout_ = new QHBoxLayout(chipsBox);
    pendingLayout_->setContentsMargins(0, 0, 0, 0);
    pendingLayout_->setSpacing(6);
    pendingScroll->setWidget(chipsBox);
    layout->addWidget(pendingRow_);

    auto* bar = new QHBoxLayout;
    addAttachment_ = new QPushButton(materialIcon(QStringLiteral("attach_file"), 18, TessarineColors::ink),
                                     QStringLiteral("Add Attachment"));
    addAttachment_->setObjectName(QStringLiteral("addAttachmentButton"));
    connect(addAttachment_, &QPushButton::clicked, this, [this] { pickAttachments(); });
    bar->addWidget(addAttachment_);
    bar->addStretch(1);
    statusText_ = label(QString(), 12, QFont::Normal, TessarineColors::softInk);
    bar->addWidget(statusText_);
    if (flavor_.feedback) {
        auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), [this] { closeWith(std::nullopt); }, false);
        bar->addWidget(cancel);
    }
    submitAction_ = TessarineDialog::actionButton(flavor_.feedback ? QStringLiteral("Submit Report")
                                                                   : QStringLiteral("Submit Ticket"),
                                                  [this] { submit(); });
    submitAction_->setObjectName(QStringLiteral("submitReportButton"));
    bar->addWidget(submitAction_);
    layout->addLayout(bar);
    return page;
}

QWidget* SupportDialog::buildView() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("reportView"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 0, 0, 0);
    layout->setSpacing(8);
    viewHead_ = new QVBoxLayout;
    viewHead_->setSpacing(6);
    layout->addLayout(viewHead_);
    viewDescriptionBox_ = new QWidget;
    viewDescriptionBox_->setFixedHeight(flavor_.feedback ? 150 : 140);
    auto* descriptionLayout = new QVBoxLayout(viewDescriptionBox_);
    descriptionLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(viewDescriptionBox_);
    viewAttachments_ = new QVBoxLayout;
    layout->addLayout(viewAttachments_);
    conversationArea_ = new QScrollArea;
    conversationArea_->setObjectName(QStringLiteral("conversation"));
    conversationArea_->setFrameShape(QFrame::NoFrame);
    conversationArea_->setWidgetResizable(true);
    conversationArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    conversation_ = new QVBoxLayout(inner);
    conversation_->setContentsMargins(0, 0, 8, 0);
    conversation_->setSpacing(8);
    conversationArea_->setWidget(inner);
    layout->addWidget(conversationArea_, 1);

    auto* replyRow = new QHBoxLayout;
    QWidget* field = nullptr;
    // Exactly one of commentField_ and replyField_ is made. replyText() and clearReply() tell the
    // twins apart by whether replyField_ is set, so the other pointer has to stay null.
    if (flavor_.feedback) {
        commentField_ = new QLineEdit;
        commentField_->setObjectName(QStringLiteral("replyField"));
        TessarineDialog::inputDecoration(QStringLiteral("Add a comment")).applyTo(commentField_);
        connect(commentField_, &QLineEdit::textChanged, this, [this] { renderView(); });
        field = commentField_;
        auto* post = TessarineDialog::actionButton(QStringLiteral("Post"), [this] { postComment(); });
        // In feedback the send button is a DialogActionButton, and renderView() casts it back to
        // that type to show its loading state. Another kind of button here would break that cast.
        sendButton_ = post;
    } else {
        replyField_ = new ReplyField([this] { postComment(); });
        field = replyField_;
        auto* send = new QToolButton;
        send->setIcon(materialIcon(QStringLiteral("send"), 20, QColor::fromRgba(kIndigo)));
        send->setAccessibleName(QStringLiteral("Send"));
        send->setAutoRaise(true);
        connect(send, &QToolButton::clicked, this, [this] { postComment(); });
        sendButton_ = send;
    }
    sendButton_->setObjectName(QStringLiteral("sendReplyButton"));
    replyRow->addWidget(field, 1);
    replyRow->addWidget(sendButton_, 0, Qt::AlignBottom);
    layout->addLayout(replyRow);
    return page;
}

// Widgets are deleted later, not at once, because a render often starts in the click handler of a
// widget it removes: a list tile leads to renderList(), a chip's close button to renderPending().
// A nested layout is emptied first and then freed as the item it is; deleting it alone would leave
// its widgets behind.
void SupportDialog::clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

// ---- rendering ---------------------------------------------------------------------------------

void SupportDialog::renderPanes() {
    // The destructor sets the pointer to null when it deletes the stack; without the stack there
    // is nothing to arrange.
    if (!right_) return;
    // The page follows the selection and the panes follow the width. When wide, the list and the
    // page stand side by side. When narrow, detailShown_ picks one of them, and the back button
    // appears only over the page. The flag is kept up to date in wide dialogs too, so a later
    // shrink lands on the right pane.
    right_->setCurrentWidget(selected_ ? view_ : form_);
    const bool narrow = isNarrow();
    listPane_->setVisible(!narrow || !detailShown_);
    divider_->setVisible(!narrow);
    right_->setVisible(!narrow || detailShown_);
    back_->setVisible(narrow && detailShown_);
    if (narrow) {
        // setFixedWidth() had set both the least and the greatest width, so both are released for
        // the list to fill a narrow dialog. Widening fixes them at 250 again.
        listPane_->setMinimumWidth(0);
        listPane_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        listPane_->setFixedWidth(kListWidth);
    }
}

void SupportDialog::renderList() {
    const bool onForm = !selected_;
    if (flavor_.feedback) {
        newButton_->setStyleSheet(onForm ? QStringLiteral("QPushButton{color:#3F51B5;background:rgba(63,81,181,0.10);"
                                                          "border:none;border-radius:8px;padding:8px;text-align:left;}")
                                         : QStringLiteral("QPushButton{border:none;border-radius:8px;padding:8px;"
                                                          "text-align:left;}QPushButton:hover{background:#eeeef3;}"));
    } else {
        newButton_->setIcon(materialIcon(QStringLiteral("add_circle_outline"), 18,
                                         onForm ? kLightInk : TessarineColors::inkBlack));
        newButton_->setStyleSheet(onForm ? QStringLiteral("QPushButton{color:%1;background:%2;border:none;"
                                                          "border-radius:8px;padding:8px;}")
                                               .arg(css(kLightInk), css(TessarineColors::inkBlack))
                                         : QStringLiteral("QPushButton{color:%1;background:#ececf1;border:none;"
                                                          "border-radius:8px;padding:8px;}")
                                               .arg(css(TessarineColors::inkBlack)));
    }
    // The whole list is built again for each change, so the tiles hold no state of their own. The
    // pointer to the layout stays good, as only its contents go.
    clearLayout(listLayout_);
    // The loading line does not end the function: a report filed before the list has arrived is
    // shown below it by the loop.
    if (loadingItems_) {
        auto* spinner = label(QStringLiteral("Loading…"), 12, QFont::Normal, TessarineColors::softInk);
        spinner->setObjectName(QStringLiteral("reportListLoading"));
        listLayout_->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (items_.empty()) {
        auto* empty = label(flavor_.emptyList, 12, QFont::Normal, TessarineColors::softInk);
        empty->setObjectName(QStringLiteral("reportListEmpty"));
        listLayout_->addWidget(empty, 0, Qt::AlignHCenter);
    }
    for (const ReportItem& item : items_) {
        // Compared by id, since the selection is a copy of the item and not a pointer into items_,
        // which loadReports() replaces as a whole.
        const bool chosen = selected_ && selected_->id == item.id;
        auto* tile = new QPushButton;
        tile->setObjectName(QStringLiteral("reportTile"));
        tile->setProperty("reportId", QString::fromStdString(item.id.toString()));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(48);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(8, 6, 8, 6);
        const QString icon = !flavor_.feedback                ? QStringLiteral("confirmation_number")
                             : item.type == "feature_request" ? QStringLiteral("lightbulb")
                                                              : QStringLiteral("bug_report");
        auto* glyph = new QLabel;
        glyph->setPixmap(materialIcon(icon, 18, statusColor(flavor_, item.status, true)).pixmap(18, 18));
        row->addWidget(glyph);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QColor ink = TessarineColors::ink;
        if (flavor_.feedback && !chosen) ink.setAlphaF(0.7f);
        auto* title = label(QString(), 13, chosen ? QFont::DemiBold : QFont::Normal, ink);
        // The label is made empty first so that its own font, which is bolder for the chosen tile,
        // measures the text. A title wider than 250 - 70 = 180 pixels ends in an ellipsis, also
        // when the list is wider than usual.
        title->setText(title->fontMetrics().elidedText(QString::fromStdString(item.title), Qt::ElideRight, kListWidth - 70));
        texts->addWidget(title);
        texts->addWidget(label(flavor_.feedback ? shortDate(item.createdAt) : ticketSubtitle(item), 11, QFont::Normal,
                               TessarineColors::softInk));
        row->addLayout(texts, 1);
        tile->setStyleSheet(chosen ? (flavor_.feedback
                                          ? QStringLiteral("QPushButton{background:rgba(63,81,181,0.08);border:1px solid "
                                                           "#3F51B5;border-radius:8px;}")
                                          : QStringLiteral("QPushButton{background:#ececf6;border:none;border-radius:8px;}"))
                                   : QStringLiteral("QPushButton{background:transparent;border:none;border-radius:8px;}"
                                                    "QPushButton:hover{background:#f0f0f4;}"));
        // The item is captured by value. A reference into items_ would dangle once the vector is
        // replaced or grows, while the tile could still be clicked.
        connect(tile, &QPushButton::clicked, this, [this, item] { selectReport(item); });
        listLayout_->addWidget(tile);
    }
    listLayout_->addStretch(1);
}

void SupportDialog::renderForm() {
    // Busy covers the whole filing. runSubmit() raises uploading_ while submitting_ is still set
    // and lowers both together.
    const bool busy = submitting_ || uploading_;
    if (flavor_.feedback) {
        const bool bug = type_ == "bug";
        const QColor primary(0x3F, 0x51, 0xB5);
        auto style = [&](QPushButton* chip, bool chosen, const QColor& colour, const QString& icon) {
            chip->setChecked(chosen);
            chip->setIcon(materialIcon(icon, 16, chosen ? colour : TessarineColors::softInk));
            chip->setStyleSheet(chosen ? QStringLiteral("QPushButton{color:%1;background:%2;border:1px solid %1;"
                                                        "border-radius:16px;padding:6px 12px;}")
                                             .arg(css(colour), tint(colour, 0.12))
                                       : QStringLiteral("QPushButton{color:%1;background:transparent;border:1px solid "
                                                        "#c9cad6;border-radius:16px;padding:6px 12px;}"
                                                        "QPushButton:hover{background:#f0f0f4;}")
                                             .arg(css(TessarineColors::softInk)));
        };
        style(bugChip_, bug, QColor::fromRgba(kBugColour), QStringLiteral("bug_report"));
        style(featureChip_, !bug, primary, QStringLiteral("lightbulb"));
        // The hint depends on the type, so the decoration is applied at each render and not once
        // when the field is made.
        TessarineDialog::inputDecoration(QStringLiteral("Title"), bug ? QStringLiteral("Brief summary of the issue")
                                                                      : QStringLiteral("Brief summary of your idea"))
            .applyTo(titleField_);
        submitAction_->setText(bug ? QStringLiteral("Submit Report") : QStringLiteral("Submit Request"));
        submitAction_->setEnabled(!titleField_->text().trimmed().isEmpty() && !busy);
        submitAction_->setLoading(busy);
        addAttachment_->setEnabled(!busy);
        statusText_->clear();
    } else {
        submitAction_->setEnabled(!submitting_);
        // uploading_ is read only inside submitting_, as it is not set on its own. The text goes
        // from "Submitting…" to "Uploading…" when the first file is sent, and stays at the former
        // when there is none to send.
        statusText_->setText(!submitting_ ? QString()
                                          : uploading_ ? QStringLiteral("Uploading…")
                                                       : QStringLiteral("Submitting…"));
    }
    // The chips are rendered along with the form, so callers that empty pending_ need no call of
    // their own for them.
    renderPending();
}

void SupportDialog::renderPending() {
    clearLayout(pendingLayout_);
    pendingRow_->setVisible(!pending_.empty());
    // Each close button remembers its position in pending_, so any change to the vector must be
    // followed by a render. With files A, B and C, removing A moves B to 0 and C to 1, and the new
    // chips carry those numbers.
    for (int i = 0; i < static_cast<int>(pending_.size()); ++i) {
        const PendingAttachment& file = pending_[static_cast<std::size_t>(i)];
        auto* chip = new QFrame;
        chip->setObjectName(QStringLiteral("pendingAttachment"));
        chip->setProperty("tooLarge", file.tooLarge);
        chip->setStyleSheet(QStringLiteral("#pendingAttachment{background:%1;border-radius:14px;}")
                                .arg(file.tooLarge ? QStringLiteral("#fdecea") : QStringLiteral("#ececf1")));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 2, 4, 2);
        row->setSpacing(4);
        auto* clip = new QLabel;
        clip->setPixmap(materialIcon(QStringLiteral("attach_file"), 14, TessarineColors::softInk).pixmap(14, 14));
        row->addWidget(clip);
        row->addWidget(label(file.name, 12));
        // A file over the limit stays in the row with the reason beside it, so the user sees why
        // it will not go; runSubmit() passes over it.
        if (file.tooLarge) row->addWidget(label(QString::fromUtf8(kAttachmentTooLarge), 11, QFont::DemiBold, QColor(0xC6, 0x28, 0x28)));
        auto* close = new QToolButton;
        close->setIcon(materialIcon(QStringLiteral("close"), 14, TessarineColors::softInk));
        close->setAccessibleName(QStringLiteral("Remove ") + file.name);
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, [this, i] { removePending(i); });
        row->addWidget(close);
        pendingLayout_->addWidget(chip);
    }
    pendingLayout_->addStretch(1);
}

void SupportDialog::renderView() {
    // The send button is brought up to date even when nothing is selected. In feedback it needs
    // some text and turns off while the field is blank. For tickets it stays on, and postComment()
    // ignores a blank reply.
    if (flavor_.feedback) {
        sendButton_->setEnabled(!replyText().trimmed().isEmpty() && !posting_);
        static_cast<DialogActionButton*>(sendButton_)->setLoading(posting_);
    } else {
        sendButton_->setEnabled(!posting_);
        showProgressInsteadOfIcon(sendButton_, posting_);
    }
    if (!selected_) return;
    const ReportItem& item = *selected_;
    // Head, attachments and conversation are rebuilt at every call, in feedback even at every
    // keystroke in the comment field. The description is left alone: its editor belongs to
    // showReport() and dropDescriptionView(), and building it again here would lose its scroll
    // position.
    clearLayout(viewHead_);
    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    if (!flavor_.feedback) {
        if (item.number) {
            auto* number = badge(QString::fromStdString(*item.number), QColor::fromRgba(kIndigo));
            number->setObjectName(QStringLiteral("ticketNumber"));
            QFont f = number->font();
            f.setStyleHint(QFont::Monospace);
            number->setFont(f);
            badges->addWidget(number);
        }
        auto* status = badge(statusLabel(flavor_, item.status), statusColor(flavor_, item.status));
        status->setObjectName(QStringLiteral("statusBadge"));
        badges->addWidget(status);
        if (item.source == "web") badges->addWidget(badge(QStringLiteral("WEB"), QColor(0x1E, 0x88, 0xE5)));
        badges->addStretch(1);
        viewHead_->addLayout(badges);
        auto* subject = label(QString::fromStdString(item.title), 20, QFont::Bold);
        subject->setWordWrap(true);
        viewHead_->addWidget(subject);
        viewHead_->addWidget(label(QStringLiteral("Opened ") + longDate(item.createdAt), 12, QFont::Normal,
                                   TessarineColors::softInk));
    } else {
        auto* title = label(QString::fromStdString(item.title), 16, QFont::DemiBold);
        title->setWordWrap(true);
        badges->addWidget(title, 1);
        const QColor typeColour = item.type == "bug" ? QColor::fromRgba(kBugColour) : QColor(0x3F, 0x51, 0xB5);
        auto* type = badge(reportTypeLabel(item.type), typeColour);
        type->setObjectName(QStringLiteral("typeBadge"));
        badges->addWidget(type);
        auto* status = badge(statusLabel(flavor_, item.status), statusColor(flavor_, item.status));
        status->setObjectName(QStringLiteral("statusBadge"));
        badges->addWidget(status);
        viewHead_->addLayout(badges);
        QString facts = longDate(item.createdAt);
        // The platform is optional. With it the line reads "Linux   ·   " and then the date;
        // without it, the date alone.
        if (item.platform) facts = QString::fromStdString(*item.platform) + QStringLiteral("   ·   ") + facts;
        viewHead_->addWidget(label(facts, 12, QFont::Normal, TessarineColors::softInk));
    }

    clearLayout(viewAttachments_);
    // Feedback shows the section while the files are still loading, since they come on their own.
    // For tickets the conversation's "Loading…" stands for both, so the section waits until there
    // is something in it.
    const bool showAttachments = flavor_.feedback ? (loadingAttachments_ || !attachments_.empty()) : !attachments_.empty();
    if (showAttachments) {
        if (flavor_.feedback) viewAttachments_->addWidget(label(QStringLiteral("ATTACHMENTS"), 10, QFont::DemiBold, TessarineColors::softInk));
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        if (flavor_.feedback && loadingAttachments_) chips->addWidget(label(QStringLiteral("Loading…"), 12));
        for (const ReportAttachment& a : attachments_) {
            auto* chip = new QPushButton(materialIcon(QStringLiteral("open_in_new"), 14, QColor::fromRgba(kIndigo)),
                                         QString::fromStdString(a.fileName));
            chip->setObjectName(QStringLiteral("attachmentChip"));
            chip->setToolTip(QStringLiteral("Open attachment"));
            chip->setCursor(Qt::PointingHandCursor);
            chip->setStyleSheet(QStringLiteral("QPushButton{background:#ececf6;border:none;border-radius:12px;padding:4px 10px;}"));
            // Copied into the click handler, because attachments_ is cleared or replaced on a new
            // selection while this chip may still exist for a moment.
            const QString url = QString::fromStdString(a.fileUrl);
            connect(chip, &QPushButton::clicked, this, [url] { openWebAddress(QUrl(url)); });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        viewAttachments_->addLayout(chips);
    }
    if (flavor_.feedback) viewAttachments_->addWidget(label(QStringLiteral("COMMENTS"), 10, QFont::DemiBold, TessarineColors::softInk));
    else viewAttachments_->addWidget(line());

    clearLayout(conversation_);
    // Matches loadDetails(): a ticket's comments and files are stored in one step, so the
    // conversation waits for both; a report's comments do not wait for its files.
    const bool loading = flavor_.feedback ? loadingComments_ : (loadingComments_ || loadingAttachments_);
    if (loading) {
        conversation_->addWidget(label(QStringLiteral("Loading…"), 12, QFont::Normal, TessarineColors::softInk), 0,
                                 Qt::AlignHCenter);
    } else if (comments_.empty()) {
        auto* empty = label(flavor_.emptyComments, 12, QFont::Normal, TessarineColors::softInk);
        empty->setObjectName(QStringLiteral("conversationEmpty"));
        conversation_->addWidget(empty, 0, Qt::AlignHCenter);
    }
    if (!loading) {
        for (const ReportComment& c : comments_) {
            auto* bubble = new QFrame;
            bubble->setObjectName(QStringLiteral("commentBubble"));
            bubble->setProperty("staff", c.isStaffReply);
            // The widest bubble less its margins of 12 on both sides leaves 436, the cap on the
            // text's width below. A text 100 pixels long gets 108 and stays on one line; one of
            // 900 gets 436 and wraps. Change these numbers together.
            bubble->setMaximumWidth(460);
            auto* inner = new QVBoxLayout(bubble);
            inner->setContentsMargins(12, 8, 12, 8);
            auto* head = new QHBoxLayout;
            const QString time = flavor_.feedback ? longDate(c.createdAt) : commentTime(c.createdAt);
            if (flavor_.feedback) {
                auto* avatar = label(avatarLetter(c.authorName), 11, QFont::Bold, Qt::white);
                avatar->setAlignment(Qt::AlignCenter);
                avatar->setFixedSize(22, 22);
                avatar->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:11px;").arg(css(QColor::fromRgba(kIndigo))));
                head->addWidget(avatar);
            } else if (c.isStaffReply) {
                auto* icon = new QLabel;
                icon->setPixmap(materialIcon(QStringLiteral("headset_mic"), 14, Qt::white).pixmap(14, 14));
                icon->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;padding:3px;").arg(css(QColor::fromRgba(kIndigo))));
                head->addWidget(icon);
            }
            head->addWidget(label(QString::fromStdString(c.authorName), 12, QFont::DemiBold));
            head->addWidget(label(time, 11, QFont::Normal, TessarineColors::softInk));
            head->addStretch(1);
            // The user's own bubble stands at the right, so its icon comes after the stretch, at
            // the outer edge. A staff icon was added first and stands at the left.
            if (!flavor_.feedback && !c.isStaffReply) {
                auto* icon = new QLabel;
                icon->setPixmap(materialIcon(QStringLiteral("person"), 14, TessarineColors::softInk).pixmap(14, 14));
                icon->setStyleSheet(QStringLiteral("background:#e3e3ec;border-radius:10px;padding:3px;"));
                head->addWidget(icon);
            }
            inner->addLayout(head);
            auto* text = label(QString::fromStdString(c.body), 13);
            text->setWordWrap(true);
            // A fixed width lets the label take the height its wrapped lines need.
            text->setFixedWidth(std::min(text->fontMetrics().horizontalAdvance(text->text()) + 8, 436));
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            inner->addWidget(text);
            if (flavor_.feedback) {
                bubble->setStyleSheet(QStringLiteral("#commentBubble{background:transparent;}"));
                conversation_->addWidget(bubble);
            } else {
                bubble->setStyleSheet(c.isStaffReply
                                          ? QStringLiteral("#commentBubble{background:rgba(79,70,229,0.10);border-radius:12px;"
                                                           "border-bottom-left-radius:0px;}")
                                          : QStringLiteral("#commentBubble{background:white;border:1px solid #e3e3ec;"
                                                           "border-radius:12px;border-bottom-right-radius:0px;}"));
                conversation_->addWidget(bubble, 0, c.isStaffReply ? Qt::AlignLeft : Qt::AlignRight);
            }
        }
    }
    // Takes up the spare height, so that a short conversation stays at the top instead of
    // spreading out.
    conversation_->addStretch(1);
}

// ---- operations --------------------------------------------------------------------------------

QCoro::Task<void> SupportDialog::loadReports() {
    // The coroutine can outlive the dialog, so after the wait nothing of it may be read until self
    // has been tested. The backend is copied for the same reason: the local pointer keeps it alive
    // during the call.
    QPointer<SupportDialog> self(this);
    auto backend = backend_;
    std::vector<ReportItem> answer;
    try {
        answer = co_await backend->list();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "SupportDialog: the list did not load: %s\n", e.what());
    }
    if (!self) co_return;
    // A report filed meanwhile stays in front.
    for (const ReportItem& mine : items_) {
        // Matched by id, so a report the server already lists is not shown twice. With N filed
        // while the list was loading, an answer of A and B becomes N, A, B, and an answer that
        // holds N stays as it is. After a failed call the answer is empty, and what was filed here
        // is still kept.
        bool listed = false;
        for (const ReportItem& other : answer) listed = listed || other.id == mine.id;
        if (!listed) answer.insert(answer.begin(), mine);
    }
    items_ = std::move(answer);
    loadingItems_ = false;
    renderList();
}

// Clicking the report already on show fetches it again too, and empties the reply field.
void SupportDialog::selectReport(const ReportItem& item) { showReport(item, true); }

// Deletes at once, unlike clearLayout(): the controller is reset on the last line, and an editor
// waiting for deleteLater() would still point to it.
void SupportDialog::dropDescriptionView() {
    // The editor goes before the controller it shows.
    while (QLayoutItem* item = viewDescriptionBox_->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    viewCtrl_.reset();
}

// Puts one report on show. With `fetch` its comments and files are asked for; without it both
// lists start empty and not loading, and the caller fills in what it knows. The old editor and
// controller go first, as the new controller takes the place of the old in the same member.
void SupportDialog::showReport(const ReportItem& item, bool fetch) {
    dropDescriptionView();
    viewCtrl_ = richFromDescription(item.description);
    viewDescriptionBox_->layout()->addWidget(editorBox(*viewCtrl_, true, {}, viewDescriptionBox_));
    selected_ = item;
    comments_.clear();
    attachments_.clear();
    loadingComments_ = fetch;
    loadingAttachments_ = fetch;
    // Clearing a filled comment field in feedback runs renderView() through its textChanged
    // signal, so the selection, lists and flags above are already those of the new report.
    clearReply();
    detailShown_ = true;
    // Taken even when nothing is fetched, so answers still under way for the previous report are
    // refused. If the first report was given token 1 and this one 2, isCurrent(1) is false when
    // the late answer arrives.
    const std::uint64_t token = selection_.next();
    renderList();
    renderView();
    renderPanes();
    // Started after the rendering, so that "Loading…" is in place before any answer can replace
    // it.
    if (fetch) launch(kOwner, loadDetails(item.id, token));
}

QCoro::Task<void> SupportDialog::loadDetails(UuidValue id, std::uint64_t token) {
    QPointer<SupportDialog> self(this);
    auto backend = backend_;
    if (flavor_.feedback) {
        // Comments and attachments each on their own: one may show before the other.
        auto part = [](QPointer<SupportDialog> self, std::shared_ptr<ReportBackend> backend, UuidValue id,
                       std::uint64_t token, bool comments) -> QCoro::Task<void> {
            try {
                if (comments) {
                    auto list = co_await backend->comments(id);
                    if (self && self->selection_.isCurrent(token)) self->comments_ = std::move(list);
                } else {
                    auto list = co_await backend->attachments(id);
                    if (self && self->selection_.isCurrent(token)) self->attachments_ = std::move(list);
                }
            } catch (const std::exception&) {
            }
            // A failed call arrives here as well: its list stays empty, but its flag is still
            // cleared, so "Loading…" does not stand for ever.
            if (!self || !self->selection_.isCurrent(token)) co_return;
            (comments ? self->loadingComments_ : self->loadingAttachments_) = false;
            self->renderView();
        };
        launch(kOwner, part(self, backend, id, token, true));
        launch(kOwner, part(self, backend, id, token, false));
        co_return;
    }
    std::vector<ReportComment> comments;
    std::vector<ReportAttachment> attachments;
    bool failed = false;
    try {
        // A QCoro task starts when it is made, so both requests are under way before the first
        // wait, and the time taken is that of the slower one.
        auto commentsTask = backend->comments(id);
        auto attachmentsTask = backend->attachments(id);
        comments = co_await std::move(commentsTask);
        attachments = co_await std::move(attachmentsTask);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "SupportDialog: the conversation did not load: %s\n", e.what());
        failed = true;
    }
    // An answer for a ticket no longer selected is dropped.
    if (!self || !self->selection_.isCurrent(token)) co_return;
    // Both lists are stored or neither is: if one call fails, the answer of the other is dropped
    // too. The flags are cleared either way.
    if (!failed) {
        comments_ = std::move(comments);
        attachments_ = std::move(attachments);
    }
    loadingComments_ = false;
    loadingAttachments_ = false;
    renderView();
}

// Empties the form for a new ticket or report. The new token makes answers for the report just
// left stale, and with no selection renderPanes() turns the stack to the form.
void SupportDialog::selectNew() {
    dropDescriptionView();
    selected_.reset();
    selection_.next();
    // Set before the title is cleared, because clearing it in feedback runs renderForm(), which
    // draws the chips from the type.
    if (flavor_.feedback) type_ = "bug";
    titleField_->clear();
    descCtrl_->clear();
    pending_.clear();
    comments_.clear();
    attachments_.clear();
    detailShown_ = true;
    if (flavor_.feedback) {
        // The placeholder follows the type: the box is made again for "bug".
        auto* layout = form_->layout();
        // The index is read while the old box is still in the layout, so the new one takes its
        // place between the label and the pending row.
        const int at = layout->indexOf(editorBox_);
        editorBox_->deleteLater();
        editorBox_ = editorBox(*descCtrl_, false, descriptionHint(flavor_, type_), form_);
        static_cast<QBoxLayout*>(layout)->insertWidget(at, editorBox_, 1);
    }
    renderList();
    renderForm();
    renderPanes();
}

void SupportDialog::setReportType(const std::string& type) {
    // Still renders: the click has just unchecked the chip that was already chosen, and
    // renderForm() checks it again.
    if (type_ == type) {
        renderForm();
        return;
    }
    type_ = type;
    auto* layout = form_->layout();
    const int at = layout->indexOf(editorBox_);
    // Only the box is replaced. Both boxes show descCtrl_, so the text typed so far appears in the
    // new one under the new placeholder.
    editorBox_->deleteLater();
    editorBox_ = editorBox(*descCtrl_, false, descriptionHint(flavor_, type_), form_);
    static_cast<QBoxLayout*>(layout)->insertWidget(at, editorBox_, 1);
    renderForm();
}

void SupportDialog::pickAttachments() {
    const QStringList paths = fileDialogs().openFiles(this, QStringLiteral("Add Attachment"), {});
    addPickedPaths(paths);
}

void SupportDialog::addPickedPaths(const QStringList& paths) {
    if (paths.isEmpty()) return;
    // Nothing is de-duplicated: a file picked twice is sent twice.
    for (const QString& path : paths) pending_.push_back(pendingAttachmentAt(path));
    renderPending();
}

void SupportDialog::removePending(int index) {
    // A chip that has been replaced lives on until the event loop deletes it, so its number may
    // lie past the end of the shorter list.
    if (index < 0 || index >= static_cast<int>(pending_.size())) return;
    pending_.erase(pending_.begin() + index);
    renderPending();
}

void SupportDialog::submit() {
    // One filing at a time: a second click finds the flag set below, which is raised before the
    // coroutine starts.
    if (submitting_ || uploading_) return;
    ReportDraft draft;
    draft.title = titleField_->text().trimmed().toStdString();
    // Only feedback insists on a title; a ticket goes out with an empty subject if none was typed.
    if (flavor_.feedback && draft.title.empty()) return;
    draft.description = descriptionOf(*descCtrl_);
    draft.type = type_;
    submitting_ = true;
    renderForm();
    // The upload pass works on its own copy: chips removed or added meanwhile do not disturb it.
    launch(kOwner, runSubmit(std::move(draft), pending_));
}

// Files the draft first, because each upload needs the id the server gives it, and then sends the
// files one after another. The draft and the file list are taken by value, so they live in the
// coroutine and do not depend on the dialog.
QCoro::Task<void> SupportDialog::runSubmit(ReportDraft draft, std::vector<PendingAttachment> files) {
    QPointer<SupportDialog> self(this);
    auto backend = backend_;
    auto version = version_;
    const ReportFlavor& flavor = flavor_;
    ReportItem made;
    try {
        // The version is fetched inside the same try, so a failure there counts as a failed filing
        // and nothing is submitted. Without a version source the field stays empty.
        if (flavor.feedback && version) draft.appVersion = (co_await version()).toStdString();
        made = co_await backend->submit(draft);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "SupportDialog: filing failed: %s\n", e.what());
        if (!self) co_return;
        // The title, the description and the files are left as they are, so the user can submit
        // again straight away.
        self->submitting_ = false;
        self->uploading_ = false;
        self->renderForm();
        self->showMessage(QStringLiteral("Failed to submit. Please try again."));
        co_return;
    }
    // From here on the dialog may close: the files still go to the server.
    int failed = 0;
    bool any = false;
    for (const PendingAttachment& file : files) {
        // These files are passed over without counting as failures. Given one file too large, one
        // that cannot be read and one good one, the first is skipped, the second makes `failed` 1,
        // the third is sent, and the message says "1 attachment could not be uploaded."
        if (file.path.isEmpty() || file.tooLarge) continue;
        if (!any && self) {
            self->uploading_ = true;
            self->renderForm();
        }
        any = true;
        // Read only now, just before sending, so one file at a time is held in memory and a file
        // changed since it was picked is judged by its present size.
        const std::optional<QByteArray> bytes = readAttachment(file.path);
        if (!bytes) {
            std::fprintf(stderr, "SupportDialog: %s could not be read\n", qPrintable(file.name));
            ++failed;
            continue;
        }
        // Has its own try, so one failed upload does not keep the remaining files from being sent.
        try {
            co_await backend->upload(*bytes, file.name.toStdString(), made.id);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "SupportDialog: an attachment did not upload: %s\n", e.what());
            ++failed;
        }
    }
    std::vector<ReportAttachment> attachments;
    if (flavor.feedback && any) {
        try {
            attachments = co_await backend->attachments(made.id);
        } catch (const std::exception&) {
        }
    }
    // The last wait is behind, so this one test of self holds to the end of the function.
    if (!self) co_return;
    self->items_.insert(self->items_.begin(), made);
    self->submitting_ = false;
    self->uploading_ = false;
    if (flavor.feedback) {
        // The new report's lists are known: nothing is fetched.
        const bool detail = self->detailShown_;
        // showReport() empties the lists and turns to the detail pane. The attachments are
        // therefore set after it, and the remembered flag is put back, so a narrow dialog whose
        // user has gone back to the list stays there.
        self->showReport(made, false);
        self->attachments_ = std::move(attachments);
        self->detailShown_ = detail;
        self->titleField_->clear();
        self->descCtrl_->clear();
        self->pending_.clear();
        self->renderView();
        self->renderPanes();
    } else {
        // The form keeps its content until "New Ticket".
        self->selectReport(made);
    }
    // Needed for both twins: it takes the form out of its busy state, and in feedback it also
    // removes the chips of the files just sent.
    self->renderForm();
    if (failed > 0)
        self->showMessage(failed == 1 ? QStringLiteral("1 attachment could not be uploaded.")
                                      : QStringLiteral("%1 attachments could not be uploaded.").arg(failed));
}

void SupportDialog::postComment() {
    const std::string text = replyText().trimmed().toStdString();
    // One reply at a time for the whole dialog: posting_ stays set when another report is
    // selected, until the first reply has been answered.
    if (text.empty() || !selected_ || posting_) return;
    posting_ = true;
    renderView();
    // Passes the current token without taking a new one, since a reply does not change the
    // selection and must not make a running fetch stale.
    launch(kOwner, runPost(selected_->id, text, selection_.current()));
}

QCoro::Task<void> SupportDialog::runPost(UuidValue id, std::string body, std::uint64_t token) {
    QPointer<SupportDialog> self(this);
    auto backend = backend_;
    // Stays empty when the call fails. The reply field is cleared only on success, so after a
    // failure the text is still there to send again.
    std::optional<ReportComment> made;
    try {
        made = co_await backend->addComment(id, body);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "SupportDialog: the reply failed: %s\n", e.what());
    }
    if (!self) co_return;
    self->posting_ = false;
    // A reply for a report no longer selected is left to its next selection.
    if (made && self->selected_ && self->selected_->id == id && self->selection_.isCurrent(token)) {
        self->comments_.push_back(*made);
        self->loadingComments_ = false;
        self->clearReply();
        self->renderView();
        // Once the list has been laid out again with the reply.
        QTimer::singleShot(0, self, [self] {
            if (self) self->easeConversationToEnd();
        });
        co_return;
    }
    // Reached after a failure or a change of selection. The render switches the send button on
    // again for the report now on show.
    self->renderView();
}

// Returns to the list and drops the selection, so no tile stays marked and late answers are
// refused. The form's title, text and files are left untouched.
void SupportDialog::goBack() {
    detailShown_ = false;
    if (selected_) {
        selected_.reset();
        selection_.next();
        dropDescriptionView();
    }
    renderList();
    renderPanes();
}

QString SupportDialog::replyText() const {
    return replyField_ ? replyField_->toPlainText() : commentField_->text();
}

void SupportDialog::clearReply() {
    if (replyField_) replyField_->clear();
    else commentField_->clear();
}

void SupportDialog::easeConversationToEnd() {
    if (!conversationArea_->isVisible()) return;
    QScrollBar* bar = conversationArea_->verticalScrollBar();
    // Tickets ease a little past the end (the bar stops at it), feedback to the end itself.
    const int past = flavor_.feedback ? 0 : 80;
    // Made on first use and kept, so the range handler is connected once. The animation is the
    // handler's context object, so deleting it in the destructor also ends the connection.
    if (!conversationScroll_) {
        conversationScroll_ = new QPropertyAnimation(bar, "value", this);
        conversationScroll_->setEasingCurve(QEasingCurve::OutCubic);
        // The list may still grow while it eases (bubbles laid out late): the end follows it.
        connect(bar, &QScrollBar::rangeChanged, conversationScroll_, [this, past](int, int maximum) {
            if (conversationScroll_->state() == QAbstractAnimation::Running) conversationScroll_->setEndValue(maximum + past);
        });
    }
    // Stopped first, so a second reply starts a new run from where the bar stands now. For a
    // ticket with the bar at 100 and a maximum of 400 the run goes from 100 to 480, and the bar
    // holds at 400 for the rest.
    conversationScroll_->stop();
    conversationScroll_->setDuration(flavor_.feedback ? 200 : 300);
    conversationScroll_->setStartValue(bar->value());
    conversationScroll_->setEndValue(bar->maximum() + past);
    conversationScroll_->start();
}

void SupportDialog::showMessage(const QString& text) {
    message_->setText(text);
    message_->show();
    // Starting a running timer sets it back to the full four seconds: a second message three
    // seconds after the first is hidden at second seven, not four.
    messageTimer_->start();
}

void openSupportDialog(QWidget* context, const ReportFlavor& flavor, std::shared_ptr<ReportBackend> backend,
                       SupportDialog::VersionSource version) {
    // Made without a parent, so followWindow() does nothing until the dialog has been given a
    // place in a window.
    auto* dialog = new SupportDialog(flavor, std::move(backend), std::move(version));
    // The two pointers are passed as parameters and not captured, because the lambda object is
    // gone at the end of this statement while the coroutine is still waiting on the dialog.
    launch(kOwner, [](QWidget* context, SupportDialog* dialog) -> QCoro::Task<void> {
        co_await showTessarineDialog(context, dialog);
    }(context, dialog));
}

}  // namespace tessarine_studio
