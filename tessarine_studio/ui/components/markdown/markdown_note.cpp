/*
 * Shows one Markdown note through three stacked faces (an editor with a format bar, a rendered
 * view and a placeholder) and wraps that body as a form field. Typing, format buttons and clicked
 * checkboxes all leave the body as `changed`, and the rendered view moves on only when the owner
 * hands the text back through setMarkdown. MarkdownTextField is such an owner: handleChanged
 * passes the text straight back, stores it and reports it further. Clicks reach the code through
 * event filters, which either toggle a box or ask to edit, and the editor's focus-out ends
 * editing.
 */
#include "ui/components/markdown/markdown_note.h"

#include "ui/components/markdown/markdown_editing.h"
#include "ui/components/material_icon.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

// Qt's Markdown import marks the block of a task item as checked or unchecked; other blocks carry
// no marker, so either value means a box is drawn.
bool isCheckbox(const QTextBlock& block) {
    const auto marker = block.blockFormat().marker();
    return marker == QTextBlockFormat::MarkerType::Checked || marker == QTextBlockFormat::MarkerType::Unchecked;
}

}  // namespace

MarkdownNoteBody::MarkdownNoteBody(MarkdownNoteStyle style, QWidget* parent)
    : QWidget(parent), style_(std::move(style)) {
    setObjectName(QStringLiteral("markdownNoteBody"));
    faces_ = new QStackedLayout(this);
    faces_->setContentsMargins(0, 0, 0, 0);

    editFace_ = new QWidget(this);
    auto* column = new QVBoxLayout(editFace_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(0);
    // Both arrays and the connections below share one order, which formatButton(index) also
    // exposes; a button moved in one place has to move in all of them.
    const char* icons[5] = {"format_bold", "format_italic", "title", "format_list_bulleted", "checklist"};
    const char* names[5] = {"markdownBold", "markdownItalic", "markdownHeading", "markdownBullets",
                            "markdownChecklist"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(editFace_);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setIcon(materialIcon(QString::fromLatin1(icons[i]), 18, style_.textColor));
        b->setAutoRaise(true);
        // The buttons never take the focus, so the field stays in edit mode under them.
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        buttons_[i] = b;
    }
    bar->addStretch(1);
    connect(buttons_[0], &QToolButton::clicked, this, [this] { wrap(QStringLiteral("**"), QStringLiteral("**")); });
    connect(buttons_[1], &QToolButton::clicked, this, [this] { wrap(QStringLiteral("_"), QStringLiteral("_")); });
    connect(buttons_[2], &QToolButton::clicked, this, [this] { prefix(QStringLiteral("## ")); });
    connect(buttons_[3], &QToolButton::clicked, this, [this] { prefix(QStringLiteral("- ")); });
    connect(buttons_[4], &QToolButton::clicked, this, [this] { prefix(QStringLiteral("- [ ] ")); });
    column->addLayout(bar);
    editor_ = new QPlainTextEdit(editFace_);
    editor_->setObjectName(QStringLiteral("markdownEditor"));
    editor_->setFrameShape(QFrame::NoFrame);
    QFont f = editor_->font();
    // Pixel sizes are whole numbers, so the fraction is cut off: 12.8 gives 12.
    f.setPixelSize(int(style_.fontSize));
    editor_->setFont(f);
    QPalette p = editor_->palette();
    p.setColor(QPalette::Text, style_.textColor);
    editor_->setPalette(p);
    // At least one line is reserved even when minLines is 0 or negative. With a line spacing of 15
    // and minLines 6 this gives 15 * 6 + 8 = 98 pixels.
    editor_->setMinimumHeight(QFontMetrics(f).lineSpacing() * std::max(1, style_.minLines) + 8);
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        // Silent while setEditorText replaces the text; otherwise setMarkdown would report its own
        // input as an edit and a format button would report more than once.
        if (!settingText_) Q_EMIT changed(editor_->toPlainText());
    });
    column->addWidget(editor_, 1);
    faces_->addWidget(editFace_);

    rendered_ = new QTextBrowser(this);
    rendered_->setObjectName(QStringLiteral("markdownRendered"));
    rendered_->setFrameShape(QFrame::NoFrame);
    rendered_->setTextInteractionFlags(Qt::NoTextInteraction);
    rendered_->setOpenLinks(false);
    rendered_->viewport()->setCursor(Qt::IBeamCursor);
    QColor ink = style_.textColor;
    ink.setAlpha(200);
    QPalette rp = rendered_->palette();
    rp.setColor(QPalette::Text, ink);
    rp.setColor(QPalette::Base, Qt::transparent);
    rendered_->setPalette(rp);
    if (style_.renderedFontSize) {
        QFont rf = rendered_->font();
        rf.setPixelSize(int(*style_.renderedFontSize));
        rendered_->setFont(rf);
    }
    // A scroll area receives its mouse events on the viewport, so a filter on the browser itself
    // would not see the clicks.
    rendered_->viewport()->installEventFilter(this);
    faces_->addWidget(rendered_);

    placeholder_ = new QLabel(style_.placeholder, this);
    placeholder_->setObjectName(QStringLiteral("markdownPlaceholder"));
    placeholder_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeholder_->setStyleSheet(QStringLiteral("color: rgba(120,120,140,200); font-size: 13px;"));
    placeholder_->installEventFilter(this);
    faces_->addWidget(placeholder_);
    // Needs all three faces in place. The note is still empty here, so the placeholder comes up
    // instead of the editor, which was added first.
    showFace();
}

void MarkdownNoteBody::setMarkdown(const QString& markdown) {
    markdown_ = markdown;
    // When the text comes back after typing, the editor already holds it and is left alone;
    // setting it again would throw the caret to the end at every keystroke. Only text that
    // differs, such as after a ticked box, is written.
    if (editor_->toPlainText() != markdown) setEditorText(markdown, int(markdown.size()));
    rendered_->document()->setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    showFace();
}

void MarkdownNoteBody::setEditing(bool editing) {
    // A repeated call changes nothing, so it does not pull the focus back to the editor either.
    if (editing_ == editing) return;
    editing_ = editing;
    // The edit face comes up first, because a widget that is still hidden cannot take the focus at
    // once.
    showFace();
    if (editing_) editor_->setFocus();
}

void MarkdownNoteBody::showFace() {
    // Editing wins over blank text, so an empty note can be typed into. Outside editing, text of
    // only spaces and newlines counts as empty.
    if (editing_) faces_->setCurrentWidget(editFace_);
    else if (markdown_.trimmed().isEmpty()) faces_->setCurrentWidget(placeholder_);
    else faces_->setCurrentWidget(rendered_);
}

// Replaces the whole text without emitting `changed`; callers that made an edit emit it
// themselves. setPlainText resets the cursor, so the caret is placed afterwards, clamped to 0 up
// to the text's length.
void MarkdownNoteBody::setEditorText(const QString& text, int caret) {
    settingText_ = true;
    editor_->setPlainText(text);
    QTextCursor c = editor_->textCursor();
    c.setPosition(std::clamp(caret, 0, int(text.size())));
    editor_->setTextCursor(c);
    settingText_ = false;
}

// Works on the editor's current text, not on markdown_. The editor is updated before the signal
// goes out, so an owner that answers with setMarkdown finds equal text there and the caret stays
// where the edit put it.
void MarkdownNoteBody::wrap(const QString& before, const QString& after) {
    const QTextCursor c = editor_->textCursor();
    const MarkdownEdit edit =
        wrapSelection(editor_->toPlainText(), c.selectionStart(), c.selectionEnd(), before, after);
    setEditorText(edit.text, edit.caret);
    Q_EMIT changed(edit.text);
}

void MarkdownNoteBody::prefix(const QString& text) {
    const MarkdownEdit edit = prefixLine(editor_->toPlainText(), editor_->textCursor().selectionStart(), text);
    setEditorText(edit.text, edit.caret);
    Q_EMIT changed(edit.text);
}

// Counts boxes in the rendered document, while toggleCheckbox looks up lines in the Markdown
// source; an index fits both only as long as they list the same items in the same order.
int MarkdownNoteBody::checkboxCount() const {
    int n = 0;
    for (QTextBlock b = rendered_->document()->begin(); b.isValid(); b = b.next())
        if (isCheckbox(b)) ++n;
    return n;
}

// Emits the rewritten text but leaves markdown_ and the view alone: the box looks ticked only
// after the owner calls setMarkdown.
void MarkdownNoteBody::toggleCheckbox(int k) {
    // A task line inside fenced code draws no box, so boxes count only the lines drawn as boxes.
    const QList<int> lines = drawnChecklistLines(markdown_);
    if (k < 0 || k >= lines.size()) return;
    Q_EMIT changed(toggleChecklistLine(markdown_, lines[k]));
}

int MarkdownNoteBody::checkboxAt(const QPoint& viewportPos) const {
    // Block rectangles are in document coordinates, so the scroll offset is added: a click at y 20
    // in a view scrolled down by 100 lies at y 120.
    const QPointF docPos =
        viewportPos + QPointF(rendered_->horizontalScrollBar()->value(), rendered_->verticalScrollBar()->value());
    QAbstractTextDocumentLayout* layout = rendered_->document()->documentLayout();
    int k = 0;
    for (QTextBlock b = rendered_->document()->begin(); b.isValid(); b = b.next()) {
        // Skipped before k grows, so k numbers the boxes alone and can go straight to
        // toggleCheckbox.
        if (!isCheckbox(b)) continue;
        const QRectF box = layout->blockBoundingRect(b);
        const QTextLine first = b.layout()->lineCount() > 0 ? b.layout()->lineAt(0) : QTextLine();
        const double textLeft = box.left() + (first.isValid() ? first.x() : 0);
        // The box is drawn in the indent before the item's text, on its first line.
        const double lineBottom = box.top() + (first.isValid() ? first.y() + first.height() : box.height());
        // Everything left of the text on the item's first line counts as the box. The indent
        // beside a wrapped second line does not, so a click there asks to edit.
        if (docPos.y() >= box.top() && docPos.y() < lineBottom && docPos.x() < textLeft) return k;
        ++k;
    }
    return -1;
}

bool MarkdownNoteBody::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (watched == rendered_->viewport()) {
                const int k = checkboxAt(mouse->position().toPoint());
                if (k >= 0) toggleCheckbox(k);
                else Q_EMIT tapToEdit();
                // Handled here, so the release of a click on a box or on the text goes no further.
                return true;
            }
            if (watched == placeholder_) {
                Q_EMIT tapToEdit();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

MarkdownTextField::MarkdownTextField(const std::optional<QString>& initialValue, const QString& label,
                                     MarkdownNoteStyle style, QWidget* parent)
    : QWidget(parent), markdown_(initialValue.value_or(QString())) {
    setObjectName(QStringLiteral("markdownTextField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    label_ = new QLabel(label, this);
    label_->setObjectName(QStringLiteral("markdownFieldLabel"));
    column->addWidget(label_);
    frame_ = new QWidget(this);
    frame_->setObjectName(QStringLiteral("markdownFieldFrame"));
    // A plain QWidget paints no style sheet border without this attribute.
    frame_->setAttribute(Qt::WA_StyledBackground, true);
    auto* inner = new QVBoxLayout(frame_);
    inner->setContentsMargins(10, 8, 10, 8);
    // Read before the style is moved into the body.
    const int minLines = style.minLines;
    const double fontSize = style.fontSize;
    body_ = new MarkdownNoteBody(std::move(style), frame_);
    // Adding 0.5 rounds to the nearest pixel: 12 * 1.6 * 6 is 115.2, which becomes 115.
    body_->setMinimumHeight(int(fontSize * 1.6 * minLines + 0.5));
    inner->addWidget(body_, 0, Qt::AlignTop);
    column->addWidget(frame_);
    body_->setMarkdown(markdown_);
    connect(body_, &MarkdownNoteBody::tapToEdit, this, &MarkdownTextField::startEditing);
    connect(body_, &MarkdownNoteBody::changed, this, &MarkdownTextField::handleChanged);
    body_->editor()->installEventFilter(this);
    frame_->installEventFilter(this);
    // The body is not editing yet and returns early; the call is here to draw the thin border.
    setEditing(false);
}

void MarkdownTextField::startEditing() { setEditing(true); }

void MarkdownTextField::setEditing(bool editing) {
    // Set before the faces switch, so that a focus-out arriving during the switch finds editing
    // already over and is ignored.
    editing_ = editing;
    body_->setEditing(editing);
    // The selector names the frame's object name, which keeps the border off the widgets inside
    // it.
    frame_->setStyleSheet(QStringLiteral("QWidget#markdownFieldFrame { border: %1px solid %2; border-radius: 8px; }")
                              .arg(editing ? 2 : 1)
                              .arg(editing ? QStringLiteral("#4F46E5") : QStringLiteral("rgba(120,120,140,120)")));
}

void MarkdownTextField::handleChanged(const QString& text) {
    // A ticked box rewrote the text: the hidden editor follows, caret at the end.
    body_->setMarkdown(text);
    // Stored before the signal, so a listener that calls text() reads the new value.
    markdown_ = text;
    Q_EMIT changed(text);
}

bool MarkdownTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == body_->editor() && event->type() == QEvent::FocusOut && editing_) {
        // Losing the keyboard to anything outside the field ends editing.
        QWidget* next = QApplication::focusWidget();
        // By the time the focus-out arrives, focusWidget() already names the new holder. Null
        // means no widget of this application has the focus, which ends editing too.
        if (!next || !isAncestorOf(next)) setEditing(false);
    }
    // Catches clicks on the frame's own margin around the body. The event is only watched, not
    // consumed.
    if (watched == frame_ && event->type() == QEvent::MouseButtonRelease && !editing_) startEditing();
    return QWidget::eventFilter(watched, event);
}

}  // namespace tessarine_studio
