// The editor's input: keys, typed and composed text, pointer gestures, the context menu and
// the clipboard commands. Every change goes through the controller.

#include "common/diff.h"
#include "common/link_validator.h"
#include "document/nodes/leaf.h"
#include "document/nodes/line.h"
#include "editor/keyboard_shortcuts.h"
#include "editor/rich_editor.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointingDevice>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QUrl>

#include <cmath>
#include <exception>

namespace rich_text_editor {

namespace {

constexpr qint64 kDoubleTapWindowMs = 300;
constexpr double kDoubleTapDistance = 100;
constexpr double kDragStartDistance = 2;

// Nothing escapes an event handler: a failing edit is reported and the event loop goes on.
template <typename F>
void guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        qWarning("RichEditor: %s failed: %s", what, e.what());
    }
}

// Typed text as the document takes it: "\r" is a line break, other control characters go.
QString printable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) out += QLatin1Char('\n');
        else if (c == QLatin1Char('\t') || c.category() != QChar::Other_Control) out += c;
    }
    return out;
}

// Shift as the event being handled holds it; the selection's extension origin stays put
// while it is held.
struct ShiftScope {
    ShiftScope(bool& flag, Qt::KeyboardModifiers modifiers) : flag(flag) {
        flag = modifiers.testFlag(Qt::ShiftModifier);
    }
    ~ShiftScope() { flag = false; }
    bool& flag;
};

enum class PointerKind { Mouse, Touch, Stylus, Trackpad, Unknown };

PointerKind pointerKindOf(const QMouseEvent& event) {
    const QPointingDevice* device = event.pointingDevice();
    if (!device) return PointerKind::Mouse;
    switch (device->type()) {
        case QInputDevice::DeviceType::Mouse:
            return PointerKind::Mouse;
        case QInputDevice::DeviceType::TouchScreen:
            return PointerKind::Touch;
        case QInputDevice::DeviceType::TouchPad:
            return PointerKind::Trackpad;
        case QInputDevice::DeviceType::Stylus:
        case QInputDevice::DeviceType::Airbrush:
            return PointerKind::Stylus;
        default:
            return PointerKind::Unknown;
    }
}

std::optional<RichTextLink> builtInLinkDialog(QWidget* parent, const RichTextLink& link) {
    QDialog dialog(parent);
    dialog.setModal(true);
    auto* form = new QFormLayout(&dialog);
    auto* text = new QLineEdit(link.text, &dialog);
    auto* target = new QLineEdit(link.link.value_or(QString()), &dialog);
    form->addRow(QObject::tr("&Text"), text);
    form->addRow(QObject::tr("&Link"), target);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    bool removed = false;
    if (link.link) {
        QPushButton* remove = buttons->addButton(QObject::tr("&Remove"), QDialogButtonBox::DestructiveRole);
        QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
            removed = true;
            dialog.accept();
        });
    }
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    RichTextLink answer{text->text(), std::nullopt};
    if (!removed && !target->text().trimmed().isEmpty()) answer.link = target->text().trimmed();
    return answer;
}

}  // namespace

// ---- editing value ------------------------------------------------------------------------

void RichEditor::setTextEditingValue(const TextEditingValue& value, SelectionChangedCause cause) {
    const QString& current = controller_.document().toPlainText();
    if (value.text.isSharedWith(current) || value.text == current) {
        userUpdateSelection(value.selection, cause);
        return;
    }
    const Diff diff = getDiff(current, value.text, value.selection.extentOffset);
    if (diff.deletedText.isEmpty() && diff.insertedText.isEmpty()) {
        userUpdateSelection(value.selection, cause);
        return;
    }
    controller_.replaceTextWithEmbeds(diff.start, static_cast<int>(diff.deletedText.size()), diff.insertedText,
                                      value.selection);
}

void RichEditor::userUpdateSelection(const TextSelection& selection, SelectionChangedCause cause) {
    // A keyboard selection is always reported, even when it is the same.
    if (selection == controller_.selection() && cause != SelectionChangedCause::Keyboard) return;
    controller_.updateSelection(selection);
}

double RichEditor::viewportHeight() const { return viewport()->height(); }

void RichEditor::animateScrollBy(double dy) {
    if (!config_->scrollable) return;
    QScrollBar* bar = verticalScrollBar();
    const double from =
        revealAnimation_.state() == QAbstractAnimation::Running ? revealAnimation_.endValue().toDouble() : bar->value();
    revealAnimation_.stop();
    revealAnimation_.setStartValue(static_cast<double>(bar->value()));
    revealAnimation_.setEndValue(std::clamp(from + dy, 0.0, static_cast<double>(bar->maximum())));
    revealAnimation_.start();
}

void RichEditor::bringIntoView(TextPosition position) {
    guarded("bringing a position into view", [&] {
        const RenderEditor& render = upToDateRenderEditor();
        if (render.children().empty() || !config_->scrollable) return;
        QRectF rect = render.getLocalRectForCaret(position);
        const double lineHeight =
            std::max(rect.height(), render.childAtPosition(position).preferredLineHeight(
                                        render.childAtPosition(position).globalToLocalPosition(position)));
        rect = QRectF(rect.left(), rect.center().y() - lineHeight / 2, rect.width(), lineHeight);
        const double top = verticalScrollBar()->value();
        const double height = viewport()->height();
        double target = top;
        if (rect.height() >= height) target = rect.center().y() - height / 2;
        else if (rect.top() < top) target = rect.top();
        else if (rect.bottom() > top + height) target = rect.bottom() - height;
        verticalScrollBar()->setValue(
            static_cast<int>(std::lround(std::clamp(target, 0.0, double(verticalScrollBar()->maximum())))));
    });
}

// ---- keys ---------------------------------------------------------------------------------

bool RichEditor::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // The editor's own keys win over the application's shortcuts while it has focus.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool typed =
            !printable(key->text()).isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (shortcutIntentFor(*key) || standardKeyIntentFor(*key) || typed) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Ctrl+Tab and Ctrl+Shift+Tab leave the editor; a plain Tab is the editor's own.
            const bool back = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
            if (key->modifiers().testFlag(Qt::ControlModifier) && !key->modifiers().testFlag(Qt::AltModifier)) {
                if (config_->onKeyPressed) {
                    const Node* node = controller_.queryNode(controller_.selection().baseOffset);
                    if (config_->onKeyPressed(*key, node)) return true;
                }
                focusNextPrevChild(!back);
                return true;
            }
            keyPressEvent(key);
            if (!key->isAccepted()) focusNextPrevChild(!back);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void RichEditor::keyPressEvent(QKeyEvent* event) {
    ShiftScope shift(shiftHeld_, event->modifiers());
    ++inInputEvent_;
    bool handled = false;
    guarded("handling a key", [&] { handled = handleKey(event); });
    --inInputEvent_;
    event->setAccepted(handled);
}

bool RichEditor::handleKey(QKeyEvent* event) {
    if (config_->onKeyPressed) {
        const Node* node = controller_.queryNode(controller_.selection().baseOffset);
        if (auto result = config_->onKeyPressed(*event, node)) return *result == KeyEventResult::Handled;
    }
    if (handleTabOrSpace(controller_, *event, controller_.readOnly()) == KeyEventResult::Handled) return true;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
        showToolbar();
        return true;
    }
    if (auto intent = shortcutIntentFor(*event)) return actions_->invoke(*intent);
    if (auto intent = standardKeyIntentFor(*event)) {
        // Left and Right move the way they point on screen: in a right-to-left line the next
        // character stands to the left.
        const int key = event->key();
        if ((key == Qt::Key_Left || key == Qt::Key_Right) && caretLineIsRightToLeft()) intent->forward = !intent->forward;
        return actions_->invoke(*intent);
    }
    // Ctrl combinations carry control characters, never text (AltGr reports Ctrl+Alt on some systems).
    if ((mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier)) return false;
    const QString text = printable(event->text());
    if (text.isEmpty() || controller_.readOnly()) return false;
    insertTyped(text);
    return true;
}

// The line's "direction" attribute when it has one; else the direction its own text starts in
// (Arabic typed into a plain line reads right to left), else the editor's.
bool RichEditor::caretLineIsRightToLeft() const {
    const int at = controller_.selection().extentOffset;
    if (at < 0) return false;
    const bool ambientRtl = layoutDirection() == Qt::RightToLeft;
    const Style style = controller_.document().collectStyle(at, 0);
    if (const Attribute* dir = style.attribute("direction"); dir && dir->value() == "rtl") return !ambientRtl;
    const ChildQuery q = controller_.document().queryChild(at);
    if (q.node) {
        const QString text = q.node->toPlainText();
        for (const QChar c : text) {
            switch (c.direction()) {
                case QChar::DirL:
                    return false;
                case QChar::DirR:
                case QChar::DirAL:
                    return true;
                default:
                    break;
            }
        }
    }
    return ambientRtl;
}

void RichEditor::insertTyped(const QString& text) {
    const TextSelection s = controller_.selection();
    const int start = std::max(0, s.start());
    const int end = std::max(start, s.end());
    controller_.replaceText(start, end - start, text, TextSelection::collapsed(start + static_cast<int>(text.size())));
}

// ---- input methods ------------------------------------------------------------------------

void RichEditor::inputMethodEvent(QInputMethodEvent* event) {
    if (controller_.readOnly()) {
        event->ignore();
        return;
    }
    ++inInputEvent_;
    guarded("handling input-method text", [&] { handleInputMethod(event); });
    --inInputEvent_;
    event->accept();
}

void RichEditor::handleInputMethod(QInputMethodEvent* event) {
    const QString commit = printable(event->commitString());
    const int documentEnd = std::max(0, controller_.document().length() - 1);
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        const TextSelection s = controller_.selection();
        int start = s.start();
        int end = s.end();
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            // Relative to the caret; a range past the text is cut to it.
            start = std::clamp(s.extentOffset + event->replacementStart(), 0, documentEnd);
            end = std::clamp(start + std::max(0, event->replacementLength()), start, documentEnd);
        }
        applyingInput_ = true;
        controller_.replaceText(start, end - start, commit,
                                TextSelection::collapsed(start + static_cast<int>(commit.size())));
        applyingInput_ = false;
    }
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type != QInputMethodEvent::Selection) continue;
        // Offsets of the surrounding text, which is the caret's line.
        const ChildQuery q = controller_.document().queryChild(controller_.selection().extentOffset);
        const int lineStart = q.node ? q.node->documentOffset() : 0;
        const int base = std::clamp(lineStart + a.start, 0, documentEnd);
        const int extent = std::clamp(lineStart + a.start + a.length, 0, documentEnd);
        applyingInput_ = true;
        controller_.updateSelection(TextSelection::range(base, extent));
        applyingInput_ = false;
    }
    PreeditState next;
    if (!event->preeditString().isEmpty()) {
        next.offset = controller_.selection().extentOffset;
        next.text = event->preeditString();
        next.cursor = static_cast<int>(next.text.size());
        for (const QInputMethodEvent::Attribute& a : event->attributes()) {
            if (a.type == QInputMethodEvent::Cursor) next.cursor = a.start;
            if (a.type == QInputMethodEvent::TextFormat) {
                const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
                if (format.isValid()) next.formats.push_back({a.start, a.length, format});
            }
        }
        if (next.formats.isEmpty()) {
            QTextCharFormat underline;
            underline.setFontUnderline(true);
            next.formats.push_back({0, static_cast<int>(next.text.size()), underline});
        }
    }
    preedit_ = next;
    ++boxGeneration_;  // the line holding it lays out again
    viewport()->update();
    if (QInputMethod* im = QGuiApplication::inputMethod()) im->update(Qt::ImQueryInput);
}

void RichEditor::clearPreedit() {
    preedit_ = PreeditState{};
    ++boxGeneration_;
    viewport()->update();
}

QVariant RichEditor::inputMethodQuery(Qt::InputMethodQuery query) const {
    auto* self = const_cast<RichEditor*>(this);
    QVariant result;
    guarded("answering the input method", [&] {
        const TextSelection s = controller_.selection();
        switch (query) {
            case Qt::ImEnabled:
                result = !controller_.readOnly();
                return;
            case Qt::ImHints:
                result = static_cast<int>(Qt::ImhMultiLine);
                return;
            case Qt::ImReadOnly:
                result = controller_.readOnly();
                return;
            case Qt::ImFont:
                result = baseFont_;
                return;
            case Qt::ImCursorRectangle: {
                const RenderEditor& render = self->upToDateRenderEditor();
                if (render.children().empty()) return;
                QRectF caret = render.getLocalRectForCaret({s.extentOffset, s.affinity});
                caret.translate(0, -scrollY());
                result = QRectF(viewport()->mapTo(self, caret.topLeft().toPoint()), caret.size()).toRect();
                return;
            }
            case Qt::ImSurroundingText:
            case Qt::ImCursorPosition:
            case Qt::ImAnchorPosition:
            case Qt::ImAbsolutePosition:
            case Qt::ImCurrentSelection:
            case Qt::ImTextBeforeCursor:
            case Qt::ImTextAfterCursor: {
                // The caret's line only: an input method never needs the whole document.
                const ChildQuery q = controller_.document().queryChild(s.extentOffset);
                if (!q.node) return;
                const int lineStart = q.node->documentOffset();
                const QString text = q.node->isLine() ? static_cast<const Line*>(q.node)->toPlainText() : QString();
                const int lineText = static_cast<int>(text.size()) - (text.endsWith(QLatin1Char('\n')) ? 1 : 0);
                const int cursor = std::clamp(s.extentOffset - lineStart, 0, lineText);
                const int anchor = std::clamp(s.baseOffset - lineStart, 0, lineText);
                const QString line = text.left(lineText);
                switch (query) {
                    case Qt::ImSurroundingText:
                        result = line;
                        break;
                    case Qt::ImCursorPosition:
                        result = cursor;
                        break;
                    case Qt::ImAnchorPosition:
                        result = anchor;
                        break;
                    case Qt::ImAbsolutePosition:
                        result = s.extentOffset;
                        break;
                    case Qt::ImCurrentSelection:
                        result = line.mid(std::min(cursor, anchor), std::abs(cursor - anchor));
                        break;
                    case Qt::ImTextBeforeCursor:
                        result = line.left(cursor);
                        break;
                    case Qt::ImTextAfterCursor:
                        result = line.mid(cursor);
                        break;
                    default:
                        break;
                }
                return;
            }
            default:
                result = QAbstractScrollArea::inputMethodQuery(query);
        }
    });
    return result;
}

// ---- pointer ------------------------------------------------------------------------------

const Leaf* RichEditor::linkLeafAt(QPointF point) {
    if (placeholder_ || render_->children().empty()) return nullptr;
    QPointF local;
    RenderEditableTextLine* line = render_->lineAt(point, &local);
    if (!line || !line->body()) return nullptr;
    const TextPosition p = line->getPositionForOffset(local);
    const QPointF inBody = local - line->bodyOffset();
    // The character under the point: the one before or after the nearest caret position.
    for (int offset : {p.offset, p.offset - 1}) {
        if (offset < 0 || offset >= line->syncedLength - 1) continue;
        for (const auto& box : line->body()->boxesForSelection(offset, offset + 1)) {
            if (!box.rect.contains(inBody)) continue;
            const SegmentLeafNode found = controller_.document().querySegmentLeafNode(line->syncedOffset + offset);
            if (!found.leaf) return nullptr;
            const Attribute* link = found.leaf->style().attribute("link");
            return link && link->value().is_string() ? found.leaf : nullptr;
        }
    }
    return nullptr;
}

bool RichEditor::canOpenLinks() const {
    return controller_.readOnly() || pressedKeys_->metaPressed() || pressedKeys_->controlPressed();
}

void RichEditor::updatePointerCursor() {
    const bool overLink = canOpenLinks() && linkLeafAt(lastPointer_) != nullptr;
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void RichEditor::openLink(const Leaf& leaf) {
    const Attribute* link = leaf.style().attribute("link");
    if (!link || !link->value().is_string()) return;
    const QUrl url = linkTargetToOpen(QString::fromStdString(link->value().get<std::string>()));
    if (url.isEmpty() || !url.isValid()) return;
    if (urlHandler) urlHandler(url);
    else QDesktopServices::openUrl(url);
}

void RichEditor::selectPositionAt(QPointF point, SelectionChangedCause cause) {
    const TextPosition p = upToDateRenderEditor().positionAtLocal(point);
    userUpdateSelection(TextSelection::collapsed(p.offset, p.affinity), cause);
}

void RichEditor::selectWordAt(QPointF point, SelectionChangedCause cause) {
    const RenderEditor& render = upToDateRenderEditor();
    const TextPosition p = render.positionAtLocal(point);
    const TextRange word = render.getWordBoundary(p);
    if (p.offset < word.end) userUpdateSelection(TextSelection::range(word.start, word.end), cause);
    else userUpdateSelection(TextSelection::collapsed(p.offset, p.affinity), cause);
}

void RichEditor::selectWordEdge(QPointF point) {
    const RenderEditor& render = upToDateRenderEditor();
    const TextPosition p = render.positionAtLocal(point);
    const RenderEditableBox& child = render.childAtPosition(p);
    if (child.container()->style().containsKey("placeholder")) return;
    const TextRange word = render.getWordBoundary(p);
    if (p.offset - word.start > 1 || p.offset == word.end) {
        userUpdateSelection(TextSelection::collapsed(word.end, TextAffinity::Upstream), SelectionChangedCause::Tap);
    } else {
        userUpdateSelection(TextSelection::collapsed(word.start), SelectionChangedCause::Tap);
    }
}

void RichEditor::extendSelection(QPointF point, SelectionChangedCause cause) {
    const RenderEditor& render = upToDateRenderEditor();
    const int q = render.positionAtLocal(point).offset;
    const TextSelection& origin = render.extendOrigin();
    TextSelection next;
    if (q < origin.baseOffset) next = controller_.selection().copyWith(q, origin.extentOffset);
    else if (q > origin.extentOffset) next = controller_.selection().copyWith(origin.baseOffset, q);
    else return;
    userUpdateSelection(next, cause);
}

void RichEditor::tapDown(QMouseEvent* event) {
    const QPointF at = event->position() + QPointF(0, scrollY());
    tapDownPoint_ = at;
    const qint64 now = gestureClock ? gestureClock() : QDateTime::currentMSecsSinceEpoch();
    const bool inWindow = lastTapPosition_ && now - lastTapTime_ <= kDoubleTapWindowMs &&
                          QLineF(*lastTapPosition_, event->position()).length() <= kDoubleTapDistance;
    if (inWindow && event->button() == Qt::LeftButton) {
        selectWordAt(at, SelectionChangedCause::Tap);
        lastTapPosition_.reset();
        doubleTapMarked_ = true;
    } else if (inWindow) {
        lastTapPosition_.reset();
        doubleTapMarked_ = true;
    }
}

void RichEditor::tapUp(QMouseEvent* event) {
    const QPointF at = event->position() + QPointF(0, scrollY());
    if (!doubleTapMarked_) {
        hideToolbar();
        guarded("placing the caret", [&] {
            // A tap on an empty line puts the caret there, whatever the pointer.
            const TextPosition p = upToDateRenderEditor().positionAtLocal(at);
            const SegmentLeafNode found = controller_.document().querySegmentLeafNode(p.offset);
            if (!controller_.document().isEmpty() && found.line && !found.leaf && found.line->length() == 1) {
                controller_.updateSelection(TextSelection::collapsed(p.offset));
                return;
            }
            switch (pointerKindOf(*event)) {
                case PointerKind::Mouse:
                case PointerKind::Stylus:
                    if (event->modifiers().testFlag(Qt::ShiftModifier) && pointerKindOf(*event) == PointerKind::Mouse) {
                        extendSelection(at, SelectionChangedCause::Tap);
                    } else {
                        selectPositionAt(at, SelectionChangedCause::Tap);
                    }
                    break;
                case PointerKind::Touch:
                case PointerKind::Unknown:
                    selectWordEdge(at);
                    break;
                case PointerKind::Trackpad:
                    break;
            }
        });
        lastTapPosition_ = event->position();
        lastTapTime_ = gestureClock ? gestureClock() : QDateTime::currentMSecsSinceEpoch();
    }
    doubleTapMarked_ = false;
    setFocus(Qt::MouseFocusReason);
}

void RichEditor::deliverDragUpdate() {
    dragUpdateTimer_.stop();
    if (!pendingDragPoint_) return;
    const QPointF point = *pendingDragPoint_;
    pendingDragPoint_.reset();
    extendSelection(point, SelectionChangedCause::Drag);
}

void RichEditor::mousePressEvent(QMouseEvent* event) {
    lastPressTimestamp_ = event->timestamp();
    ShiftScope shift(shiftHeld_, event->modifiers());
    if (render_->children().empty() || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)) {
        return QAbstractScrollArea::mousePressEvent(event);
    }
    event->accept();
    guarded("handling a press", [&] {
        const QPointF at = event->position() + QPointF(0, scrollY());
        if (event->button() == Qt::RightButton) {
            tapDown(event);
            return;
        }
        setFocus(Qt::MouseFocusReason);
        if (placeholder_) {
            controller_.updateSelection(TextSelection::collapsed(0));
            return;
        }
        QPointF local;
        RenderEditableTextLine* line = render_->lineAt(at, &local);
        if (line) {
            if (auto box = line->checkboxRect(); box && box->contains(local) && line->leading()->enabled) {
                handleCheckboxTap(line->syncedOffset, !line->leading()->value);
                return;
            }
        }
        pressedLink_.reset();
        if (canOpenLinks()) {
            if (const Leaf* link = linkLeafAt(at)) {
                pressedLink_ = QString::fromStdString(link->style().attribute("link")->value().get<std::string>());
                return;
            }
        }
        pressed_ = true;
        dragging_ = false;
        pressPoint_ = at;
        tapDown(event);
    });
}

void RichEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt's own double-click interval is not ours: the second click is a press like the first
    // (unless Qt delivered that press already).
    if (event->timestamp() == lastPressTimestamp_ && lastPressTimestamp_ != 0) return;
    mousePressEvent(event);
}

void RichEditor::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position() + QPointF(0, scrollY());
    lastPointer_ = at;
    guarded("handling a pointer move", [&] {
        if (!pressed_ || !(event->buttons() & Qt::LeftButton)) {
            updatePointerCursor();
            return;
        }
        if (!dragging_) {
            if (QLineF(pressPoint_, at).length() < kDragStartDistance || pointerKindOf(*event) != PointerKind::Mouse)
                return;
            // A drag starts where the button went down.
            dragging_ = true;
            doubleTapMarked_ = false;
            render_->selectionDragActive = false;
            selectPositionAt(pressPoint_, SelectionChangedCause::Drag);
            render_->selectionDragActive = true;
        }
        pendingDragPoint_ = at;
        if (!dragUpdateTimer_.isActive()) dragUpdateTimer_.start();
    });
}

void RichEditor::mouseReleaseEvent(QMouseEvent* event) {
    ShiftScope shift(shiftHeld_, event->modifiers());
    guarded("handling a release", [&] {
        if (event->button() == Qt::RightButton) return;
        const QPointF at = event->position() + QPointF(0, scrollY());
        if (pressedLink_) {
            const Leaf* link = linkLeafAt(at);
            const auto target = std::move(pressedLink_);
            pressedLink_.reset();
            if (link &&
                QString::fromStdString(link->style().attribute("link")->value().get<std::string>()) == *target) {
                openLink(*link);
            }
            return;
        }
        if (!pressed_) return;
        pressed_ = false;
        if (dragging_) {
            dragging_ = false;
            if (dragUpdateTimer_.isActive() || pendingDragPoint_) deliverDragUpdate();
            render_->selectionDragActive = false;
            return;
        }
        tapUp(event);
    });
}

void RichEditor::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    guarded("opening the context menu", [&] {
        if (event->reason() == QContextMenuEvent::Mouse && !placeholder_ && !render_->children().empty()) {
            // A secondary click moves a caret but keeps a selection.
            if (controller_.selection().isCollapsed()) {
                // Mouse menu events come from the viewport, in its coordinates.
                selectPositionAt(QPointF(event->pos()) + QPointF(0, scrollY()), SelectionChangedCause::LongPress);
            }
            lastTapPosition_ = QPointF(event->pos());
            lastTapTime_ = gestureClock ? gestureClock() : QDateTime::currentMSecsSinceEpoch();
            doubleTapMarked_ = false;
        }
        if (!hasFocus()) setFocus(Qt::MouseFocusReason);
        showToolbar();
    });
}

// ---- context menu and clipboard -----------------------------------------------------------

QPointF RichEditor::selectionEndInViewport() {
    const RenderEditor& render = upToDateRenderEditor();
    if (render.children().empty()) return {};
    const auto endpoints = render.getEndpointsForSelection(controller_.selection());
    return endpoints.back().point - QPointF(0, scrollY());
}

bool RichEditor::showToolbar() {
    if (menu_ && menu_->isVisible()) return false;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !controller_.readOnly();
    const bool hasSelection = !controller_.selection().isCollapsed();
    if (editable) {
        QAction* cut = menu->addAction(tr("Cu&t"), this, [this] { cutSelection(SelectionChangedCause::Toolbar); });
        cut->setEnabled(hasSelection);
    }
    QAction* copy = menu->addAction(tr("&Copy"), this, [this] { copySelection(SelectionChangedCause::Toolbar); });
    copy->setEnabled(hasSelection);
    if (editable) menu->addAction(tr("&Paste"), this, [this] { pasteText(); });
    menu->addAction(tr("Select &All"), this, [this] { selectAll(SelectionChangedCause::Toolbar); });
    menu_ = menu;
    QPointF anchor = selectionEndInViewport();
    anchor.setY(std::clamp(anchor.y(), 0.0, double(viewport()->height())));
    anchor.setX(std::clamp(anchor.x(), 0.0, double(viewport()->width())));
    menu->popup(viewport()->mapToGlobal(anchor.toPoint()));
    return true;
}

void RichEditor::hideToolbar() {
    if (menu_) menu_->close();
}

void RichEditor::copySelection(SelectionChangedCause cause) {
    const TextSelection before = controller_.selection();
    if (!controller_.clipboardSelection(true) || cause != SelectionChangedCause::Toolbar) return;
    bringIntoView({before.extentOffset});
    hideToolbar();
    userUpdateSelection(TextSelection::collapsed(before.end()), cause);
}

void RichEditor::cutSelection(SelectionChangedCause cause) {
    if (!controller_.clipboardSelection(false) || cause != SelectionChangedCause::Toolbar) return;
    bringIntoView({controller_.selection().extentOffset});
    hideToolbar();
}

void RichEditor::pasteText() {
    if (controller_.readOnly()) return;
    if (controller_.clipboardPaste()) bringIntoView({controller_.selection().extentOffset});
}

void RichEditor::selectAll(SelectionChangedCause cause) {
    userUpdateSelection(TextSelection::range(0, static_cast<int>(controller_.document().toPlainText().size())), cause);
    bringIntoView({controller_.selection().extentOffset});
}

// ---- links and search ---------------------------------------------------------------------

void RichEditor::applyLink() {
    Q_EMIT linkShortcutRequested();
    const RichTextLink prepared = RichTextLink::prepare(controller_);
    const std::optional<RichTextLink> answer = linkDialog ? linkDialog(prepared) : builtInLinkDialog(this, prepared);
    if (answer) answer->submit(controller_);
}

void RichEditor::openSearch() {
    Q_EMIT searchShortcutRequested();
    if (searchDialog) searchDialog();
}

}  // namespace rich_text_editor
