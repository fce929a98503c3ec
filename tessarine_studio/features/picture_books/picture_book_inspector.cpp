/*
 * Keeps one set of controls in step with the selected element's record. setElement is the way in:
 * a different id or type goes to build, which makes the widgets anew, while the same element goes
 * to refresh, which only updates values. Edits run the other way: a control's signal computes a
 * changed record or text and hands it to a callback, and element_ itself changes only through
 * setElement. refreshing_ mutes the controls while code sets their values, and typing_ marks an
 * open typing gesture.
 */
#include "features/picture_books/picture_book_inspector.h"

#include "features/picture_books/picture_book_forms.h"
#include "features/picture_books/picture_book_layout.h"

#include "ui/components/real_slider.h"

#include "protocol/errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

using tessarine_client::PictureBookPageElement;

// One labelled slider. The widgets belong to Qt's parents, not to the row, and the slider may be
// swapped for another while the box keeps its place in the panel.
struct PictureBookInspector::Row {
    QString label;
    QString unit;
    QLabel* readout = nullptr;
    RealSlider* slider = nullptr;
    QVBoxLayout* box = nullptr;
    std::function<void(double)> onChange;
};

PictureBookInspector::PictureBookInspector(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    content_ = new QWidget;
    layout_ = new QVBoxLayout(content_);
    layout_->setContentsMargins(18, 18, 18, 18);
    scroll->setWidget(content_);
    // No element is set yet, so this shows the hint to select something.
    build();
}

// Defined here because destroying rows_ needs the complete Row type, which the header only
// declares.
PictureBookInspector::~PictureBookInspector() = default;

// Percent values are stored as fractions, so 0.35 gives "35%". Degrees are rounded to whole
// numbers, and any other unit keeps one decimal, so 18 gives "18.0 pt".
QString PictureBookInspector::formatReadout(double value, const QString& unit) {
    if (unit == QLatin1String("%")) return QString::number(std::lround(value * 100)) + QStringLiteral("%");
    if (unit == QStringLiteral("\u00B0")) return QString::number(std::lround(value)) + unit;
    return QString::number(value, 'f', 1) + unit;
}

// Null when the current element has no such row. The pointer should not be kept: a changed range
// replaces the slider and build drops it.
RealSlider* PictureBookInspector::slider(const QString& label) const {
    for (const auto& row : rows_)
        if (row->label == label) return row->slider;
    return nullptr;
}

QString PictureBookInspector::readout(const QString& label) const {
    for (const auto& row : rows_)
        if (row->label == label) return row->readout->text();
    return {};
}

void PictureBookInspector::setElement(const std::optional<PictureBookPageElement>& element) {
    // Two empty selections do not count as the same, so they rebuild the hint. The type is
    // compared too because it decides which controls exist.
    const bool same = element && element_ && element->id == element_->id && element->type == element_->type;
    // Runs before element_ is replaced, so the open typing gesture is closed while the old element
    // is still the current one.
    if (!same) endTyping();
    element_ = element;
    if (same) {
        refresh();
        return;
    }
    build();
}

void PictureBookInspector::endTyping() {
    if (!typing_) return;
    // Cleared before the callback, so a callback that leads back here cannot end the same gesture
    // twice.
    typing_ = false;
    if (callbacks_.gestureEnded) callbacks_.gestureEnded();
}

// Closes the typing gesture when the story field loses focus or Return is pressed. The filter sees
// the key before the editor does, so the line break itself opens the next gesture and each
// paragraph becomes its own. The event is passed on, not swallowed.
bool PictureBookInspector::eventFilter(QObject* watched, QEvent* event) {
    if (watched == story_ && event->type() == QEvent::FocusOut) endTyping();
    if (watched == story_ && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) endTyping();
    }
    return QWidget::eventFilter(watched, event);
}

PictureBookInspector::Row* PictureBookInspector::addSlider(const QString& label, const QString& unit,
                                                           std::function<void(double)> onChange) {
    auto row = std::make_unique<Row>();
    row->label = label;
    row->unit = unit;
    row->onChange = std::move(onChange);
    auto* head = new QHBoxLayout;
    auto* name = new QLabel(label);
    row->readout = new QLabel;
    row->readout->setObjectName(QStringLiteral("readout"));
    head->addWidget(name);
    head->addStretch();
    head->addWidget(row->readout);
    layout_->addLayout(head);
    row->box = new QVBoxLayout;
    row->box->setContentsMargins(0, 0, 0, 0);
    layout_->addLayout(row->box);
    // The slider's handlers keep this address. Rows are held by unique_ptr, so it stays valid when
    // rows_ grows.
    Row* raw = row.get();
    // The range 0 to 1 is provisional; refresh sets the real one once build has finished.
    placeSlider(*raw, 0, 1);
    rows_.push_back(std::move(row));
    return raw;
}

void PictureBookInspector::placeSlider(Row& row, double minimum, double maximum) {
    // A slider's range is fixed: a range that moved (the position of an element whose width
    // changed) takes a new slider in the old one's place.
    if (row.slider) {
        row.box->removeWidget(row.slider);
        row.slider->deleteLater();
    }
    auto* slider = new RealSlider(minimum, maximum);
    slider->setAccessibleName(row.label);
    row.box->addWidget(slider);
    row.slider = slider;
    Row* raw = &row;
    // Pressing to releasing is one gesture, and so is a keyboard or wheel step.
    connect(slider, &RealSlider::gestureStarted, this, [this] {
        if (!refreshing_ && callbacks_.gestureStarted) callbacks_.gestureStarted();
    });
    connect(slider, &RealSlider::gestureEnded, this, [this] {
        if (!refreshing_ && callbacks_.gestureEnded) callbacks_.gestureEnded();
    });
    connect(slider, &RealSlider::realValueChanged, this, [this, raw](double value) {
        // Values set by code must not come back as edits, or showing a record would change it.
        if (refreshing_) return;
        // The readout follows the handle at once, without waiting for the changed record to return
        // through setElement.
        raw->readout->setText(formatReadout(value, raw->unit));
        raw->onChange(value);
    });
}

void PictureBookInspector::setSlider(Row& row, double value, double minimum, double maximum) {
    // A range that collapsed (a full-width element) stays usable and sits at its minimum.
    if (!(maximum > minimum)) maximum = minimum + 0.001;
    value = std::clamp(value, minimum, maximum);
    row.readout->setText(formatReadout(value, row.unit));
    // The slider under the pointer is left alone until it is released.
    if (row.slider->isSliderDown()) return;
    if (row.slider->lower() != minimum || row.slider->upper() != maximum) placeSlider(row, minimum, maximum);
    row.slider->placeHandle(value);
}

void PictureBookInspector::build() {
    // Stays set until the controls exist, so that filling them reports nothing to the callbacks.
    refreshing_ = true;
    // Rows and control pointers are dropped first, because refresh and eventFilter test or use
    // them and the widgets behind them are about to go.
    rows_.clear();
    story_ = nullptr;
    bold_ = italic_ = nullptr;
    alignment_ = nullptr;
    color_ = nullptr;
    layer_ = nullptr;
    // Empties the panel one level deep: direct widgets, then the widgets inside a nested layout.
    // Controls nested deeper would not be removed. Deleting an item does not delete its widget, so
    // the widget is handled separately, and with deleteLater because a button's callback can lead
    // here while that button is still emitting.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (inner->widget()) inner->widget()->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    if (!element_) {
        auto* empty = new QLabel(QStringLiteral("Select an illustration or text block to edit its layer."));
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(28, 28, 28, 28);
        layout_->addWidget(empty);
        layout_->addStretch();
        refreshing_ = false;
        return;
    }
    const PictureBookPageElement element = *element_;
    // Stays empty when the payload cannot be read. The style, frame and crop controls are then
    // left out, but the layer and its buttons are still offered.
    std::optional<PictureBookElementData> data;
    try {
        data = PictureBookElementData::fromRecord(element);
    } catch (const tessarine_client::FormatError&) {
    }
    auto* title = new QLabel(element.type == "image" ? QStringLiteral("Illustration") : QStringLiteral("Text block"));
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;"));
    layout_->addWidget(title);
    layout_->addSpacing(18);
    // The common path of the style, frame and crop edits. The edit is applied to element_ as it is
    // at that moment, not to the copy taken during build, so it builds on earlier changes.
    // Handlers capture this lambda by value because it is local to build.
    auto change = [this](auto make) {
        if (refreshing_ || !element_) return;
        try {
            if (callbacks_.elementChanged) callbacks_.elementChanged(make(*element_));
        } catch (const tessarine_client::ProtocolError&) {
            // A payload that cannot be read takes no style.
        }
    };
    if (element.type == "text") {
        layout_->addWidget(new QLabel(QStringLiteral("Story text")));
        story_ = new QPlainTextEdit;
        story_->setAccessibleName(QStringLiteral("Story text"));
        // Room for four to ten lines: with a line spacing of 16 the height runs from 76 to 172
        // pixels.
        const int line = story_->fontMetrics().lineSpacing();
        story_->setMinimumHeight(line * 4 + 12);
        story_->setMaximumHeight(line * 10 + 12);
        story_->setPlainText(QString::fromStdString(pictureBookStoryText(element)));
        story_->installEventFilter(this);
        connect(story_, &QPlainTextEdit::textChanged, this, [this] {
            if (refreshing_) return;
            // Only the first change of a burst opens a gesture, and it does so before the text is
            // reported. endTyping closes it.
            if (!typing_) {
                typing_ = true;
                if (callbacks_.gestureStarted) callbacks_.gestureStarted();
            }
            if (callbacks_.textChanged) callbacks_.textChanged(story_->toPlainText().toStdString());
        });
        layout_->addWidget(story_);
        layout_->addSpacing(18);
    }
    if (data && element.type == "text") {
        addSlider(QStringLiteral("Font size"), QStringLiteral(" pt"), [change](double v) {
            change([v](const PictureBookPageElement& e) { return PictureBookEditing::setTextStyle(e, {.fontSize = v}); });
        });
        auto* chips = new QHBoxLayout;
        chips->setSpacing(8);
        bold_ = new QCheckBox(QStringLiteral("Bold"));
        italic_ = new QCheckBox(QStringLiteral("Italic"));
        chips->addWidget(bold_);
        chips->addWidget(italic_);
        chips->addStretch();
        layout_->addLayout(chips);
        // toggled also fires when refresh calls setChecked; the refreshing_ test in change stops
        // that echo.
        connect(bold_, &QCheckBox::toggled, this, [change](bool on) {
            change([on](const PictureBookPageElement& e) { return PictureBookEditing::setTextStyle(e, {.bold = on}); });
        });
        connect(italic_, &QCheckBox::toggled, this, [change](bool on) {
            change([on](const PictureBookPageElement& e) { return PictureBookEditing::setTextStyle(e, {.italic = on}); });
        });
        layout_->addSpacing(12);
        layout_->addWidget(new QLabel(QStringLiteral("Alignment")));
        alignment_ = new QComboBox;
        alignment_->setAccessibleName(QStringLiteral("Alignment"));
        // The second string of each pair is the value stored in the record, and refresh finds the
        // entry by it.
        for (const auto& [label, value] : {std::pair{"Left", "left"}, std::pair{"Center", "center"},
                                           std::pair{"Right", "right"}, std::pair{"Justify", "justify"}})
            alignment_->addItem(QString::fromLatin1(label), QString::fromLatin1(value));
        // activated fires only for a choice made by the user, not when refresh sets the index.
        connect(alignment_, &QComboBox::activated, this, [this, change](int index) {
            const std::string value = alignment_->itemData(index).toString().toStdString();
            change([value](const PictureBookPageElement& e) {
                return PictureBookEditing::setTextStyle(e, {.alignment = value});
            });
        });
        layout_->addWidget(alignment_);
        layout_->addSpacing(12);
        layout_->addWidget(new QLabel(QStringLiteral("Text color")));
        color_ = new QLineEdit;
        color_->setObjectName(QStringLiteral("text-color-") + QString::fromStdString(element.id.toString()));
        color_->setPlaceholderText(QStringLiteral("#000000"));
        color_->setAccessibleName(QStringLiteral("Text color"));
        // A colour is applied only on Return. Text left without it is replaced by the record's
        // colour at the next refresh after the field loses focus.
        connect(color_, &QLineEdit::returnPressed, this, [this, change] {
            const std::string value = color_->text().toStdString();
            change([value](const PictureBookPageElement& e) { return PictureBookEditing::setTextStyle(e, {.color = value}); });
        });
        layout_->addWidget(color_);
        layout_->addSpacing(12);
    }
    if (data) {
        // Changes one value of the frame or the rotation and carries the others over from the
        // current record, since setFrame takes them all together.
        auto frameChange = [change](auto edit) {
            change([edit](const PictureBookPageElement& e) {
                const auto d = PictureBookElementData::fromRecord(e);
                NormalizedRect frame = d.frame;
                double rotation = d.rotationDegrees;
                edit(frame, rotation);
                return PictureBookEditing::setFrame(e, frame, rotation);
            });
        };
        addSlider(QStringLiteral("Horizontal position"), QStringLiteral("%"),
                  [frameChange](double v) { frameChange([v](NormalizedRect& f, double&) { f.x = v; }); });
        addSlider(QStringLiteral("Vertical position"), QStringLiteral("%"),
                  [frameChange](double v) { frameChange([v](NormalizedRect& f, double&) { f.y = v; }); });
        addSlider(QStringLiteral("Width"), QStringLiteral("%"),
                  [frameChange](double v) { frameChange([v](NormalizedRect& f, double&) { f.width = v; }); });
        addSlider(QStringLiteral("Height"), QStringLiteral("%"),
                  [frameChange](double v) { frameChange([v](NormalizedRect& f, double&) { f.height = v; }); });
        addSlider(QStringLiteral("Rotation"), QStringLiteral("\u00B0"),
                  [frameChange](double v) { frameChange([v](NormalizedRect&, double& r) { r = v; }); });
    }
    if (data && element.type == "image") {
        auto cropChange = [change](auto edit) {
            change([edit](const PictureBookPageElement& e) {
                const auto d = PictureBookElementData::fromRecord(e);
                // A picture without a stored crop starts from the default window, so the first
                // crop edit has something to work on.
                return PictureBookEditing::setCrop(e, edit(d.crop.value_or(NormalizedCrop{}).clamp()));
            });
        };
        addSlider(QStringLiteral("Crop zoom"), QStringLiteral("\u00D7"), [cropChange](double z) {
            cropChange([z](const NormalizedCrop& c) { return cropAtZoom(c, z); });
        });
        addSlider(QStringLiteral("Crop horizontal"), QStringLiteral("%"), [cropChange](double v) {
            cropChange([v](NormalizedCrop c) {
                c.x = v;
                return c;
            });
        });
        addSlider(QStringLiteral("Crop vertical"), QStringLiteral("%"), [cropChange](double v) {
            cropChange([v](NormalizedCrop c) {
                c.y = v;
                return c;
            });
        });
    }
    layout_->addSpacing(12);
    layer_ = new QLabel;
    layout_->addWidget(layer_);
    layout_->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* backward = new QPushButton(QStringLiteral("Backward"));
    auto* forward = new QPushButton(QStringLiteral("Forward"));
    buttons->addWidget(backward, 1);
    buttons->addWidget(forward, 1);
    layout_->addLayout(buttons);
    layout_->addSpacing(24);
    auto* remove = new QPushButton(QStringLiteral("Remove from page"));
    layout_->addWidget(remove);
    layout_->addStretch();
    connect(backward, &QPushButton::clicked, this, [this] {
        if (callbacks_.backward) callbacks_.backward();
    });
    connect(forward, &QPushButton::clicked, this, [this] {
        if (callbacks_.forward) callbacks_.forward();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (callbacks_.remove) callbacks_.remove();
    });
    refreshing_ = false;
    // Gives the sliders their real ranges and values, and fills the style controls and the layer
    // label.
    refresh();
}

void PictureBookInspector::refresh() {
    if (!element_) return;
    refreshing_ = true;
    const PictureBookPageElement& element = *element_;
    // sortOrder counts from zero, so the lowest value, 0, reads "Layer 1".
    if (layer_) layer_->setText(QStringLiteral("Layer %1").arg(element.sortOrder + 1));
    std::optional<PictureBookElementData> data;
    try {
        data = PictureBookElementData::fromRecord(element);
    } catch (const tessarine_client::FormatError&) {
    }
    // The field follows a change made elsewhere (an undo), never the echo of its own typing.
    if (story_ && !typing_) {
        const QString text = QString::fromStdString(pictureBookStoryText(element));
        // Compared without outer whitespace, so a trailing space in the field does not cause a
        // reset. setPlainText would move the cursor to the start.
        if (story_->toPlainText().trimmed() != text.trimmed()) story_->setPlainText(text);
    }
    if (data) {
        const NormalizedRect f = data->frame.clamp();
        // Rows are recognised by label, so these strings must match those given to addSlider. A
        // row that matches none keeps its provisional range and an empty readout.
        for (auto& row : rows_) {
            if (row->label == QLatin1String("Font size"))
                setSlider(*row, fixed_layout_readers::number(data->style.value("fontSize", tessarine_client::Json()), 18), 4, 96);
            else if (row->label == QLatin1String("Horizontal position")) setSlider(*row, f.x, 0, 1 - f.width);
            else if (row->label == QLatin1String("Vertical position")) setSlider(*row, f.y, 0, 1 - f.height);
            else if (row->label == QLatin1String("Width")) setSlider(*row, f.width, 0.01, 1);
            else if (row->label == QLatin1String("Height")) setSlider(*row, f.height, 0.01, 1);
            else if (row->label == QLatin1String("Rotation")) setSlider(*row, std::clamp(data->rotationDegrees, -180.0, 180.0), -180, 180);
            else {
                // No stored window is the whole picture.
                const NormalizedCrop c = data->crop.value_or(NormalizedCrop{}).clamp();
                if (row->label == QLatin1String("Crop zoom")) setSlider(*row, cropZoomOf(c), 1, 4);
                else if (row->label == QLatin1String("Crop horizontal")) setSlider(*row, c.x, 0, 1 - c.width);
                else if (row->label == QLatin1String("Crop vertical")) setSlider(*row, c.y, 0, 1 - c.height);
            }
        }
        // A missing key yields null, which is not equal to true, so the box is unchecked.
        if (bold_) bold_->setChecked(data->style.value("bold", tessarine_client::Json()) == true);
        if (italic_) italic_->setChecked(data->style.value("italic", tessarine_client::Json()) == true);
        if (alignment_) {
            const int index = alignment_->findData(QString::fromStdString(data->alignment));
            // An alignment not in the list is shown as Left, without the record being changed.
            alignment_->setCurrentIndex(index < 0 ? 0 : index);
        }
        // A colour being typed is left alone while the field has focus.
        if (color_ && !color_->hasFocus()) color_->setText(QString::fromStdString(data->color));
    }
    refreshing_ = false;
}

}  // namespace tessarine_studio
