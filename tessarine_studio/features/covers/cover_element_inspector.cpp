/*
 * Builds and runs the edit panel for the one element that the controller has selected. bind()
 * throws the old widgets away and builds a new set for the element's type, then refresh() fills in
 * the choices; later refresh() calls only update those, unless the selected id differs from
 * boundId_. Edit handlers copy the current element, change one member and hand the copy to
 * updateElement(), so the controller holds the data and the widgets only mirror it. Typed and slid
 * edits pass false and are closed by commitGesture(), while choices leave that argument out.
 * validateAndFocus() then runs the checks over fields_ and the layer text.
 */
#include "features/covers/cover_element_inspector.h"

#include "features/covers/cover_composer_controller.h"
#include "features/covers/cover_inspector_fields.h"
#include "format/font_library.h"
#include "ui/components/controls/choice_chip.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace tessarine_studio {

namespace cover = tessarine_export::cover;
using cover::CoverElement;

namespace {

QLabel* inspectorHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 800; letter-spacing: 1.1px; font-size: 12px;"));
    return label;
}

// addWidget() moves each widget under the new box, so the parent it was built with does not last.
// The equal stretch of 1 shares the width evenly, and deleting the box deletes the widgets with
// it.
QWidget* inspectorRow(QWidget* parent, std::initializer_list<QWidget*> widgets) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* w : widgets) layout->addWidget(w, 1);
    return box;
}

// A surrounding filter on a plain text edit: Enter does not end its editing, leaving it does.
class TextContentEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    // Runs after the base class has handled the loss of focus. It may be empty, and bind() empties
    // it before it deletes the widget.
    std::function<void()> onLeft;

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QPlainTextEdit::focusOutEvent(event);
        if (onLeft) onLeft();
    }
};

}  // namespace

// The controller is held by reference and must outlive the panel. The QVBoxLayout has to be set
// before bind(), which casts layout() to that type and adds the body to it.
CoverElementInspector::CoverElementInspector(CoverComposerController& controller,
                                             std::vector<tessarine_client::IllustrationAsset> assets, QWidget* parent)
    : QWidget(parent), controller_(controller), assets_(std::move(assets)) {
    setObjectName(QStringLiteral("coverElementInspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bind();
}

void CoverElementInspector::refresh() {
    const CoverElement* e = controller_.selectedElement();
    const std::optional<std::string> id = e ? std::optional(e->id) : std::nullopt;
    // Two empty ids compare equal, so a panel that shows the "Select a layer" hint is not rebuilt
    // while nothing is selected.
    if (id != boundId_) return bind();
    // With no element bind() made no slider, label or lock for this state, so this return has to
    // stay ahead of the lines that use them without a null test.
    if (!e) return;
    // Choices always show the element's values; typed fields keep their text.
    const QSignalBlocker b1(font_), b2(bold_), b3(italic_), b4(fit_), b5(opacity_), b6(lock_);
    // font_, bold_, italic_ and fit_ are null when the layer is of the other type, hence the
    // tests; QSignalBlocker accepts null as well. A font key that is not in the list gives index
    // -1, which leaves the box with no choice.
    if (font_) font_->setCurrentIndex(font_->findData(QString::fromStdString(e->fontKey)));
    if (bold_) bold_->setChecked(e->bold);
    if (italic_) italic_->setChecked(e->italic);
    if (fit_) fit_->setCurrentIndex(e->fit == cover::CoverImageFit::cover ? 0 : 1);
    // An opacity of 0.125 reads "Opacity 12.5%" and puts the slider at 125. The slider's signals
    // must be blocked here, or setValue() would send the rounded value back to the controller as
    // an edit.
    opacityLabel_->setText(QStringLiteral("Opacity ") + coverInspectorNumber(e->opacity * 100) + QLatin1Char('%'));
    opacity_->setValue(static_cast<int>(std::lround(e->opacity * 1000)));
    lock_->setChecked(e->locked);
}

void CoverElementInspector::bind() {
    const CoverElement* e = controller_.selectedElement();
    // Set before anything is built, because the refresh() at the end compares against it; an old
    // id there would call bind() again without end.
    boundId_ = e ? std::optional(e->id) : std::nullopt;
    // The old fields go quietly: a field losing focus as it goes must not end a gesture.
    if (text_) static_cast<TextContentEdit*>(text_)->onLeft = {};
    // Both levels are silenced: the line edit, whose editingFinished leads to done, and the field
    // itself, whose edited and done reach the controller.
    for (CoverTextField* f : fields_) {
        f->blockSignals(true);
        f->edit()->blockSignals(true);
    }
    // All the controls are children of body_ and go with it. The members that still point at them
    // are reset below, since a null text_, font_ or fit_ is how the other methods know that the
    // layer has no such control.
    delete body_;
    body_ = new QWidget(this);
    text_ = nullptr;
    textMessage_ = nullptr;
    font_ = nullptr;
    bold_ = italic_ = nullptr;
    fit_ = nullptr;
    fields_.clear();
    // layout() must be called before the next line, where a local variable of the same name hides
    // it.
    static_cast<QVBoxLayout*>(layout())->addWidget(body_);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Without a selection the panel holds only a hint. The field builders below dereference
    // selectedElement(), so they may run only past this return.
    if (!e) {
        auto* icon = new QLabel(body_);
        icon->setPixmap(materialIcon(QStringLiteral("select_all"), 24, currentTheme().colorScheme.primary).pixmap(24));
        icon->setAlignment(Qt::AlignCenter);
        layout->addSpacing(24);
        layout->addWidget(icon);
        auto* text = new QLabel(QStringLiteral("Select a layer to edit its details."), body_);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
        layout->addSpacing(24);
        return;
    }
    layout->addWidget(inspectorHeading(QStringLiteral("INSPECTOR"), body_));
    auto* kind = new QLabel(e->type == cover::CoverElementType::text ? QStringLiteral("Text layer")
                                                                     : QStringLiteral("Artwork layer"),
                            body_);
    kind->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(kind);
    if (e->type == cover::CoverElementType::text) addTextFields(layout);
    else addImageFields(layout);
    addFrameFields(layout);

    opacityLabel_ = new QLabel(body_);
    opacity_ = new QSlider(Qt::Horizontal, body_);
    opacity_->setObjectName(QStringLiteral("cover-element-opacity"));
    // The slider works in thousandths: position 350 is stored as an opacity of 0.35. The range is
    // set before the handler is connected, so setting it up makes no edit.
    opacity_->setRange(0, 1000);
    connect(opacity_, &QSlider::valueChanged, this, [this](int value) {
        const CoverElement* current = controller_.selectedElement();
        if (!current) return;
        CoverElement next = *current;
        next.opacity = value / 1000.0;
        controller_.updateElement(next, false);
    });
    connect(opacity_, &QSlider::sliderReleased, this, [this] { controller_.commitGesture(); });
    layout->addWidget(opacityLabel_);
    layout->addWidget(opacity_);
    lock_ = new ToggleSwitch(body_);
    lock_->setObjectName(QStringLiteral("cover-element-lock"));
    lock_->setCheckable(true);
    lock_->setAccessibleName(QStringLiteral("Lock layer"));
    // clicked comes from the user only, whereas toggled would also follow setChecked(). The
    // handler uses boundId_, the element these widgets were built for.
    connect(lock_, &QAbstractButton::clicked, this, [this] {
        if (boundId_) controller_.toggleLock(*boundId_);
    });
    layout->addWidget(inspectorRow(body_, {new QLabel(QStringLiteral("Lock layer"), body_), lock_}));
    // The choices, the slider and the lock were built without values and get them here. As
    // boundId_ already matches, this call fills them in and does not rebuild.
    refresh();
}

// Needs a selected text element, which bind() makes sure of. The reference e is read only while
// the fields are built; the handlers outlive it and so ask the controller for the current element
// each time.
void CoverElementInspector::addTextFields(QVBoxLayout* layout) {
    const CoverElement& e = *controller_.selectedElement();
    auto* caption = new QLabel(QStringLiteral("Text"), body_);
    caption->setStyleSheet(QStringLiteral("font-size: 11px; color: #5f5f66;"));
    auto* text = new TextContentEdit(QString::fromStdString(e.text), body_);
    text->setObjectName(QStringLiteral("cover-text-content"));
    text->setAccessibleName(QStringLiteral("Cover text content"));
    // Tab moves on to the next control and is not typed into the text, so it also ends the editing
    // through onLeft.
    text->setTabChangesFocus(true);
    // The height follows the font: with a line spacing of 16 the field stays between 46 and 94
    // pixels high.
    const int line = text->fontMetrics().lineSpacing();
    text->setMinimumHeight(2 * line + 14);
    text->setMaximumHeight(5 * line + 14);
    text->onLeft = [this] { controller_.commitGesture(); };
    // Connected after the constructor has put in the text, so that loading a layer does not count
    // as typing.
    connect(text, &QPlainTextEdit::textChanged, this, [this, text] {
        const CoverElement* current = controller_.selectedElement();
        if (!current) return;
        CoverElement next = *current;
        next.text = text->toPlainText().toStdString();
        controller_.updateElement(next, false);
    });
    // bind() casts text_ back to TextContentEdit to clear onLeft, so no other kind of edit may be
    // stored here.
    text_ = text;
    textMessage_ = new QLabel(body_);
    textMessage_->setObjectName(QStringLiteral("cover-text-content-message"));
    textMessage_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(currentTheme().colorScheme.error.name()));
    textMessage_->hide();
    layout->addWidget(caption);
    layout->addWidget(text);
    layout->addWidget(textMessage_);

    font_ = new QComboBox(body_);
    font_->setObjectName(QStringLiteral("cover-font-family"));
    font_->setAccessibleName(QStringLiteral("Font"));
    // The label is what the user sees and the key is the item's data; refresh() finds the entry
    // again by that key. Sizes are passed along, so neither text needs to end in a null character.
    for (const auto& f : tessarine_export::FontLibrary::all)
        font_->addItem(QString::fromUtf8(f.label.data(), qsizetype(f.label.size())),
                       QString::fromUtf8(f.key.data(), qsizetype(f.key.size())));
    // activated fires only when the user picks an entry, not when refresh() sets the index.
    connect(font_, &QComboBox::activated, this, [this](int index) {
        const CoverElement* current = controller_.selectedElement();
        if (!current) return;
        CoverElement next = *current;
        next.fontKey = font_->itemData(index).toString().toStdString();
        controller_.updateElement(next);
    });
    auto* fontCaption = new QLabel(QStringLiteral("Font"), body_);
    fontCaption->setStyleSheet(QStringLiteral("font-size: 11px; color: #5f5f66;"));
    layout->addWidget(fontCaption);
    layout->addWidget(font_);

    // Gives the message for validate(). It does not hold back typing, so the edited handler below
    // makes the same test for itself.
    const auto positive = [](const QString& t) -> std::optional<QString> {
        const auto v = parseCoverNumber(t);
        if (!v || *v <= 0) return QStringLiteral("Positive number");
        return std::nullopt;
    };
    // apply writes the one member that this field stands for and is captured by value, because the
    // handler runs long after this method has returned.
    auto numberField = [&](const QString& label, double value, const QString& key, auto apply) {
        auto* field = new CoverTextField(label, coverInspectorNumber(value), key, positive, body_);
        connect(field, &CoverTextField::edited, this, [this, apply](const QString& t) {
            const CoverElement* current = controller_.selectedElement();
            const auto v = parseCoverNumber(t);
            // Half-typed or unusable text leaves the element at its last good number. Typing "0.5"
            // over a size of 12 passes through "0" and "0.", which are skipped, and then stores
            // 0.5.
            if (!current || !v || *v <= 0) return;
            CoverElement next = *current;
            apply(next, *v);
            controller_.updateElement(next, false);
        });
        connect(field, &CoverTextField::done, this, [this] { controller_.commitGesture(); });
        fields_.push_back(field);
        return field;
    };
    layout->addWidget(inspectorRow(body_, {numberField(QStringLiteral("Size (pt)"), e.fontSizePt, QStringLiteral("cover-text-size"),
                                              [](CoverElement& n, double v) { n.fontSizePt = v; }),
                                  numberField(QStringLiteral("Line height"), e.lineHeight,
                                              QStringLiteral("cover-text-line-height"),
                                              [](CoverElement& n, double v) { n.lineHeight = v; })}));

    auto* colour = new CoverTextField(QStringLiteral("Color"), QString::fromStdString(e.color),
                                      QStringLiteral("cover-text-color"), &coverColorMessage, body_);
    connect(colour, &CoverTextField::edited, this, [this](const QString& t) {
        const CoverElement* current = controller_.selectedElement();
        if (!current) return;
        CoverElement next = *current;
        next.color = t.toStdString();
        controller_.updateElement(next, false);
    });
    connect(colour, &CoverTextField::done, this, [this] { controller_.commitGesture(); });
    fields_.push_back(colour);
    layout->addWidget(colour);

    bold_ = new ChoiceChip(QStringLiteral("Bold"), body_);
    italic_ = new ChoiceChip(QStringLiteral("Italic"), body_);
    // One loop wires both chips, and isBold picks the member to write. It is copied by an init
    // capture, since C++17 lambdas cannot capture a structured binding by its plain name. clicked
    // carries the new checked state.
    for (auto [chip, isBold] : {std::pair{bold_, true}, std::pair{italic_, false}}) {
        chip->setCheckable(true);
        connect(chip, &QAbstractButton::clicked, this, [this, isBold = isBold](bool on) {
            const CoverElement* current = controller_.selectedElement();
            if (!current) return;
            CoverElement next = *current;
            (isBold ? next.bold : next.italic) = on;
            controller_.updateElement(next);
        });
    }
    layout->addWidget(inspectorRow(body_, {bold_, italic_}));
}

void CoverElementInspector::addImageFields(QVBoxLayout* layout) {
    const CoverElement& e = *controller_.selectedElement();
    fit_ = new QComboBox(body_);
    fit_->setObjectName(QStringLiteral("cover-image-fit"));
    fit_->setAccessibleName(QStringLiteral("Fit"));
    // The order matters: index 0 stands for cover and index 1 for contain, both in the handler
    // below and in refresh().
    fit_->addItem(QStringLiteral("Fill frame"));
    fit_->addItem(QStringLiteral("Fit inside"));
    connect(fit_, &QComboBox::activated, this, [this](int index) {
        const CoverElement* current = controller_.selectedElement();
        if (!current) return;
        CoverElement next = *current;
        next.fit = index == 0 ? cover::CoverImageFit::cover : cover::CoverImageFit::contain;
        controller_.updateElement(next);
    });
    auto* fitCaption = new QLabel(QStringLiteral("Fit"), body_);
    fitCaption->setStyleSheet(QStringLiteral("font-size: 11px; color: #5f5f66;"));
    layout->addWidget(fitCaption);
    layout->addWidget(fit_);

    // Both ends are allowed: "0" and "1" pass, while "1.01", "-0.1" and an empty field give the
    // message.
    const auto zeroToOne = [](const QString& t) -> std::optional<QString> {
        const auto v = parseCoverNumber(t);
        if (!v || *v < 0 || *v > 1) return QStringLiteral("0–1");
        return std::nullopt;
    };
    // Collected in a vector because the fields are made in a loop, and inspectorRow() takes a
    // fixed initializer list.
    std::vector<QWidget*> crops;
    // Each key is the field's object name and also selects the crop member in the handler, where a
    // key that matches none of the first three is taken as the height. Change a key in both
    // places.
    const std::tuple<const char*, const char*, double> parts[] = {{"X", "cover-crop-x", e.crop.x},
                                                                    {"Y", "cover-crop-y", e.crop.y},
                                                                    {"W", "cover-crop-width", e.crop.width},
                                                                    {"H", "cover-crop-height", e.crop.height}};
    for (const auto& [label, key, value] : parts) {
        auto* field = new CoverTextField(QString::fromLatin1(label), coverInspectorNumber(value), QString::fromLatin1(key),
                                         zeroToOne, body_);
        // A std::string makes the comparisons in the handler go by content; comparing two char
        // pointers would compare addresses.
        const std::string which = key;
        connect(field, &CoverTextField::edited, this, [this, which](const QString& t) {
            const CoverElement* current = controller_.selectedElement();
            const auto v = parseCoverNumber(t);
            if (!current || !v) return;
            CoverElement next = *current;
            if (which == "cover-crop-x") next.crop.x = *v;
            else if (which == "cover-crop-y") next.crop.y = *v;
            else if (which == "cover-crop-width") next.crop.width = *v;
            else next.crop.height = *v;
            controller_.updateElement(next, false);
        });
        connect(field, &CoverTextField::done, this, [this] { controller_.commitGesture(); });
        fields_.push_back(field);
        crops.push_back(field);
    }
    auto* cropRow = new QWidget(body_);
    auto* cropLayout = new QHBoxLayout(cropRow);
    cropLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : crops) cropLayout->addWidget(w, 1);
    layout->addWidget(cropRow);

    // Stays empty when no asset has the element's assetId. The hint then reads "Optional" and no
    // "Inherited:" line is added.
    std::optional<std::string> sourceAlt;
    bool known = false;
    for (const auto& a : assets_)
        if (a.id.toString() == e.assetId) {
            sourceAlt = a.altText;
            known = true;
            break;
        }
    // The empty check means that validate() accepts any text here.
    auto* alt = new CoverTextField(QStringLiteral("Alt text override"),
                                   QString::fromStdString(e.altTextOverride.value_or(std::string())),
                                   QStringLiteral("cover-image-alt"), {}, body_,
                                   known && sourceAlt ? QStringLiteral("Optional; uses source text")
                                                      : QStringLiteral("Optional"));
    connect(alt, &CoverTextField::edited, this, [this](const QString& t) {
        const CoverElement* current = controller_.selectedElement();
        if (!current) return;
        CoverElement next = *current;
        // Blank text removes the override, so it is never stored as spaces. Other text is kept
        // exactly as typed, outer spaces included.
        if (t.trimmed().isEmpty()) next.altTextOverride.reset();
        else next.altTextOverride = t.toStdString();
        controller_.updateElement(next, false);
    });
    connect(alt, &CoverTextField::done, this, [this] { controller_.commitGesture(); });
    fields_.push_back(alt);
    layout->addWidget(alt);
    if (known && sourceAlt) {
        auto* inherited = new QLabel(QStringLiteral("Inherited: ") + QString::fromStdString(*sourceAlt), body_);
        inherited->setWordWrap(true);
        inherited->setStyleSheet(QStringLiteral("font-size: 11px; color: #5f5f66; margin-top: 5px;"));
        layout->addWidget(inherited);
    }
}

void CoverElementInspector::addFrameFields(QVBoxLayout* layout) {
    const CoverElement& e = *controller_.selectedElement();
    layout->addWidget(inspectorHeading(QStringLiteral("FRAME"), body_));
    // Any finite number will do: "-3.5" passes, while "abc" and an empty field do not.
    const auto number = [](const QString& t) -> std::optional<QString> {
        if (!parseCoverNumber(t)) return QStringLiteral("Number");
        return std::nullopt;
    };
    // The pointer to member lets one handler serve all five frame values. The object name comes
    // from the label in lower case, so "Width" gives "cover-frame-width", and rewording a label
    // renames its field.
    auto field = [&](const QString& label, double value, double CoverElement::* member) {
        auto* f = new CoverTextField(label, coverInspectorNumber(value), QStringLiteral("cover-frame-") + label.toLower(),
                                     number, body_);
        connect(f, &CoverTextField::edited, this, [this, member](const QString& t) {
            const CoverElement* current = controller_.selectedElement();
            const auto v = parseCoverNumber(t);
            if (!current || !v) return;
            CoverElement next = *current;
            next.*member = *v;
            controller_.updateElement(next, false);
        });
        connect(f, &CoverTextField::done, this, [this] { controller_.commitGesture(); });
        fields_.push_back(f);
        return f;
    };
    layout->addWidget(inspectorRow(body_, {field(QStringLiteral("X"), e.x, &CoverElement::x),
                                  field(QStringLiteral("Y"), e.y, &CoverElement::y)}));
    layout->addWidget(inspectorRow(body_, {field(QStringLiteral("Width"), e.width, &CoverElement::width),
                                  field(QStringLiteral("Height"), e.height, &CoverElement::height)}));
    layout->addWidget(field(QStringLiteral("Rotation (degrees)"), e.rotationDegrees, &CoverElement::rotationDegrees));
}

// Text made only of white space counts as empty. Artwork layers have no text field, so nothing
// happens for them.
void CoverElementInspector::showTextMessage() {
    if (!text_ || !textMessage_) return;
    const bool empty = text_->toPlainText().trimmed().isEmpty();
    textMessage_->setText(empty ? QStringLiteral("Enter text for this layer.") : QString());
    textMessage_->setVisible(empty);
}

bool CoverElementInspector::validateAndFocus() {
    if (!boundId_) return true;
    bool ok = true;
    // validate() stands on the left of && so that it runs for each field even after one has
    // failed; the other way round, later fields would not show their messages.
    for (CoverTextField* f : fields_) ok = f->validate() && ok;
    if (text_) {
        showTextMessage();
        // This is the same test as in showTextMessage(); keep the two in step, so that a failure
        // here has its message on screen.
        ok = ok && !text_->toPlainText().trimmed().isEmpty();
    }
    if (!ok && text_) text_->setFocus(Qt::OtherFocusReason);
    return ok;
}

}  // namespace tessarine_studio
