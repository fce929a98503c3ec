/*
 * Builds the side panels of the comic studio: a rail of spread cards, the panel list with its
 * inspector, the element inspector and the lettering tools. They show what they read from a
 * ComicStudioState and send edits back to it. Where there is a refresh(), it compares what is to
 * be shown with what was last built and makes widgets anew only on a difference, so a field being
 * typed in or a slider being dragged survives its own edits. The edit handlers read the current
 * panel or element again from the state, since the widgets hold the values they were built with.
 */
#include "features/comics/comic_studio_panels.h"

#include "features/comics/comic_element_painter.h"
#include "features/comics/comic_studio_state.h"

#include "core/state/guarded.h"
#include "ui/components/real_slider.h"
#include "ui/theme/tessarine_theme.h"

#include "protocol/json.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

using tessarine_client::ComicPanel;
using tessarine_client::Json;
using tessarine_client::UuidValue;

namespace {

// takeAt hands over the item, which is deleted here, while its widget goes by deleteLater because
// the rebuild may have been started by that very widget's click. Stretches have no widget and only
// lose their item. Widgets in a nested layout would not be reached, so the lists cleared here hold
// each row as one widget.
void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

QLabel* heading(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// A labelled slider: "<label> <value>" above it, the value clamped into the range first.
struct LabeledSlider {
    QWidget* widget;
    RealSlider* slider;
};

// Returns both the box to put in a layout and the slider to connect. The clamped value is only
// shown: a stored 20 in a range of 0 to 12 reads 12 here, while the data keeps 20 until the slider
// is moved.
LabeledSlider labeledSlider(const QString& label, double value, double lower, double upper, int steps, int decimals,
                            const QString& name) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const double shown = realSliderClamp(value, lower, upper);
    auto* caption = new QLabel(label + QLatin1Char(' ') + QString::number(shown, 'f', decimals));
    auto* slider = new RealSlider(lower, upper, steps);
    slider->setObjectName(name);
    slider->setAccessibleName(label);
    // The handle is placed before a caller can connect to the slider, so building an inspector
    // does not write its start value back into the state.
    slider->placeHandle(shown);
    // The caption is the connection's context object, so the connection ends with the label it
    // writes to.
    QObject::connect(slider, &RealSlider::realValueChanged, caption, [caption, label, decimals](double v) {
        caption->setText(label + QLatin1Char(' ') + QString::number(v, 'f', decimals));
    });
    column->addWidget(caption);
    column->addWidget(slider);
    return {box, slider};
}

QLineEdit* colourField(const QString& label, const QString& value, const QString& name) {
    auto* field = new QLineEdit(value);
    field->setObjectName(name);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setToolTip(label);
    return field;
}

QWidget* labelled(const QString& label, QWidget* control) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new QLabel(label));
    column->addWidget(control);
    return box;
}




}  // namespace

// Accepts a hash sign and exactly six hex digits in either case: #1a2B3c passes, while #fff,
// 1a2b3c and an eight-digit form with alpha do not. The expression is built once and shared by
// later calls. Callers trim the text first.
bool comicIsHexColor(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return hex.match(text).hasMatch();
}

// ---- page rail ---------------------------------------------------------------------------------------------

ComicPageRail::ComicPageRail(ComicStudioState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("comicPageRail"));
    setFixedWidth(168);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    auto* title = new QLabel(QStringLiteral("PAGES"));
    QFont font = title->font();
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    // The studio's fonts may be sized in pixels, which leaves no point size to scale.
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 0.85);
    else if (font.pixelSize() > 0) font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * 0.85))));
    title->setFont(font);
    column->addWidget(title);
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget;
    cards_ = new QVBoxLayout(list_);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(8);
    scroll_->setWidget(list_);
    column->addWidget(scroll_, 1);
    // Where a dragged card would land: a line between two cards, above the cards.
    indicator_ = new QFrame(list_);
    indicator_->setObjectName(QStringLiteral("comic-spread-drop-indicator"));
    indicator_->setFixedHeight(3);
    indicator_->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 1px;").arg(currentTheme().colorScheme.primary.name()));
    // The line is a child of list_ but not part of the cards_ layout, so clearing the cards leaves
    // it alive and it can be placed freely over them.
    indicator_->hide();
    auto* add = new QPushButton(QStringLiteral("Add spread"));
    add->setObjectName(QStringLiteral("comic-rail-add-spread"));
    connect(add, &QPushButton::clicked, this, [this] { state_.addSpread(); });
    column->addWidget(add);
    refresh();
}

void ComicPageRail::refresh() {
    // The cards under a drag stay until it ends; then the rail shows what changed meanwhile.
    if (dragging_) {
        refreshPending_ = true;
        return;
    }
    const auto& spreads = state_.spreads();
    const auto selected = state_.spreadIndex();
    // Cards are made anew only when what they show changed: a press on one survives the
    // renders that other edits cause.
    std::vector<std::pair<std::string, std::size_t>> shown;
    for (std::size_t i = 0; i < spreads.spreadCount(); ++i) shown.emplace_back(spreads.spread(i).id.toString(), spreads.pageCount(i));
    // The last entry stands for the selection, with -1 cast to size_t when no spread is selected,
    // so a change of selection alone also rebuilds the cards.
    shown.emplace_back(std::string(), selected ? *selected : std::size_t(-1));
    // A rail without cards is not taken as up to date, so the first call goes through even if
    // there are no spreads.
    if (shown == shown_ && !cardList_.empty()) return;
    shown_ = std::move(shown);
    // A press that has not become a drag may still be noted in dragFrom_; its index belongs to the
    // old cards, so it is dropped with them.
    endDrag();
    clearLayout(cards_);
    cardList_.clear();
    const QColor primary = currentTheme().colorScheme.primary;
    for (std::size_t i = 0; i < spreads.spreadCount(); ++i) {
        auto* card = new QPushButton(QString::number(spreads.pageCount(i)) + QStringLiteral("\nSpread ") +
                                     QString::number(i + 1));
        card->setObjectName(QStringLiteral("comic-spread-") + QString::number(i));
        card->setMinimumHeight(72);
        card->setCheckable(true);
        card->setChecked(selected && *selected == i);
        QColor tint = primary;
        tint.setAlphaF(0.12);
        card->setStyleSheet(card->isChecked() ? QStringLiteral("QPushButton { border: 2px solid %1; background: %2; }")
                                                    .arg(primary.name(), tint.name(QColor::HexArgb))
                                              : QString());
        // The click selects by id, which stays right for this card even if the spreads are
        // reordered before the next refresh.
        const UuidValue id = spreads.spread(i).id;
        connect(card, &QPushButton::clicked, this, [this, id] { state_.selectSpread(id); });
        // The rail sees the card's mouse events before the card does and so can turn a press into
        // a drag.
        card->installEventFilter(this);
        cards_->addWidget(card);
        cardList_.push_back(card);
    }
    cards_->addStretch(1);
}

QWidget* ComicPageRail::dropIndicator() const { return indicator_; }

// The gap is the number of cards whose middle lies at or above y, from 0 to the card count. With
// three cards 72 high and 8 apart the middles are at 35, 115 and 195: y 100 gives gap 1 and y 200
// gives gap 3.
int ComicPageRail::gapAt(int y) const {
    for (std::size_t i = 0; i < cardList_.size(); ++i)
        if (cardList_[i] && y < cardList_[i]->geometry().center().y()) return static_cast<int>(i);
    return static_cast<int>(cardList_.size());
}

// Centres the 3-pixel line in the space at the gap. With spacing 8, the first card's top at 0 and
// the second's at 80, gap 1 draws from 75 to 77; gap 0 would start at -5 and is held at 0. A gap
// past the last card uses that card's bottom edge.
void ComicPageRail::showDropGap(int gap) {
    dropGap_ = gap;
    if (cardList_.empty()) return;
    const int half = cards_->spacing() / 2;
    const int n = static_cast<int>(cardList_.size());
    const int y = gap < n ? cardList_[gap]->geometry().top() - half : cardList_[n - 1]->geometry().bottom() + half;
    indicator_->setGeometry(0, std::max(0, y - 1), list_->width(), 3);
    indicator_->show();
    // Cards made after the line would cover it, so it is raised each time it is shown.
    indicator_->raise();
}

// Resets the drag fields and hides the line. It leaves refreshPending_ alone, so the release
// handler can call this first and still see that a refresh was put off.
void ComicPageRail::endDrag() {
    dragFrom_ = -1;
    dragging_ = false;
    dropGap_ = -1;
    if (indicator_) indicator_->hide();
}

// Watches the cards for a drag. The press and small moves pass on to the button, so a plain click
// works as usual; from the first move beyond the drag distance, moves with the left button held
// and the release are consumed here, and no click follows.
bool ComicPageRail::eventFilter(QObject* watched, QEvent* event) {
    auto* card = qobject_cast<QPushButton*>(watched);
    const auto found = std::find(cardList_.begin(), cardList_.end(), card);
    // A replaced card lives on until its deferred deletion, but it is no longer in cardList_, so
    // its events are not handled as a drag.
    if (!card || found == cardList_.end()) return QWidget::eventFilter(watched, event);
    const int index = static_cast<int>(found - cardList_.begin());
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) {
                endDrag();
                dragFrom_ = index;
                // Positions are kept in list_ coordinates, which stay comparable with the cards'
                // geometry when the scroll area moves the list.
                pressAt_ = card->mapTo(list_, e->position().toPoint());
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (dragFrom_ < 0 || !(e->buttons() & Qt::LeftButton)) break;
            const QPoint at = card->mapTo(list_, e->position().toPoint());
            if (!dragging_ && (at - pressAt_).manhattanLength() < QApplication::startDragDistance()) break;
            if (!dragging_) card->setDown(false);  // a drag, not a tap
            dragging_ = true;
            // Keeps 36 pixels above and below the pointer in view, which lets a drag reach cards
            // outside the visible part.
            scroll_->ensureVisible(at.x(), at.y(), 0, 36);
            showDropGap(gapAt(at.y()));
            Q_EMIT dropGapShown(dropGap_);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!dragging_) {
                dragFrom_ = -1;
                break;
            }
            // Both are read before endDrag() sets them back to -1.
            const int from = dragFrom_;
            const int gap = dropGap_;
            endDrag();
            card->setDown(false);
            if (refreshPending_) {
                refreshPending_ = false;
                QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
            }
            // The gap counts the cards before the move; the position after it leaves the card out.
            const int to = gap > from ? gap - 1 : gap;
            // The two gaps beside the dragged card mean no move: from 1, gaps 1 and 2 both give 1,
            // while gap 3 gives 2 and gap 0 gives 0.
            if (to != from && to >= 0) {
                // The cards are rebuilt by the move: not while one of them is handling this event.
                QMetaObject::invokeMethod(
                    this, [this, from, to] { state_.moveSpread(std::size_t(from), std::size_t(to)); },
                    Qt::QueuedConnection);
            }
            return true;  // no tap at the end of a drag
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- panels ------------------------------------------------------------------------------------------------

ComicPanelsView::ComicPanelsView(ComicStudioState& state, QWidget* parent) : QWidget(parent), state_(state) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    auto* listBox = new QWidget;
    list_ = new QVBoxLayout(listBox);
    list_->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(listBox, 1);
    refresh();
}

// Rows and inspector are checked apart: a changed selection or reading order renews the rows,
// while the inspector is built anew only for another panel id, so a slider in it can run through
// many values without being replaced under the mouse.
void ComicPanelsView::refresh() {
    const auto* page = state_.page();
    std::vector<const ComicPanel*> panels;
    if (page && page->panels)
        for (const auto& p : *page->panels) panels.push_back(&p);
    std::stable_sort(panels.begin(), panels.end(),
                     [](const ComicPanel* a, const ComicPanel* b) { return a->sortOrder < b->sortOrder; });
    // The rows are made anew only when what they show changed, not on every move of a drag.
    std::vector<std::pair<std::string, std::int64_t>> shown;
    for (const ComicPanel* p : panels) shown.emplace_back(p->id.toString(), p->readingOrder);
    // The selected id is an entry too, since the checked row depends on it.
    shown.emplace_back(state_.selectedPanelId() ? state_.selectedPanelId()->toString() : std::string(), 0);
    if (shownRows_ != shown) {
        shownRows_ = std::move(shown);
        fillRows(panels);
    }
    const auto data = state_.panelData();
    const std::optional<std::string> id = data ? std::optional<std::string>(data->id) : std::nullopt;
    if (id != inspected_) {
        inspected_ = id;
        buildInspector();
    }
}

// The pointers lead into the state's page and are meant for this call only, so what a click needs
// later is captured by value.
void ComicPanelsView::fillRows(const std::vector<const ComicPanel*>& panels) {
    clearLayout(list_);
    if (panels.empty()) {
        auto* empty = new QLabel(QStringLiteral("Draw a panel or apply a template."));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        list_->addWidget(empty);
    }
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const ComicPanel panel = *panels[i];
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        const QString n = QString::number(i + 1);
        // The row's number is its place in the sorted list, not the stored sort order; the second
        // line shows the stored reading order, which counts from 0, plus 1.
        auto* pick = new QPushButton(QStringLiteral("Panel ") + n + QStringLiteral("\nReading order ") +
                                     QString::number(panel.readingOrder + 1));
        pick->setObjectName(QStringLiteral("comic-panel-row-") + n);
        pick->setCheckable(true);
        pick->setChecked(state_.selectedPanelId() && *state_.selectedPanelId() == panel.id);
        connect(pick, &QPushButton::clicked, this, [this, id = panel.id] { state_.selectPanel(id); });
        auto* remove = new QToolButton;
        remove->setText(QStringLiteral("\u2715"));
        remove->setToolTip(QStringLiteral("Delete panel ") + n);
        remove->setObjectName(QStringLiteral("comic-panel-delete-") + n);
        // The row outlives edits of its panel: only the id is taken.
        ComicPanel deleted;
        deleted.id = panel.id;
        connect(remove, &QToolButton::clicked, this, [this, deleted] {
            launch(QStringLiteral("ComicPanelsView"), state_.deletePanel(deleted));
        });
        line->addWidget(pick, 1);
        line->addWidget(remove);
        list_->addWidget(row);
    }
    list_->addStretch(1);
}

// Replaces the editor for the selected panel. The old widget goes by deleteLater, since the call
// may come from one of its own signals, and inspector_ is cleared before the early return so that
// it does not keep pointing at the old widget when no panel is selected.
void ComicPanelsView::buildInspector() {
    if (inspector_) inspector_->deleteLater();
    inspector_ = nullptr;
    const auto data = state_.panelData();
    if (!data) return;
    inspector_ = new QWidget;
    inspector_->setObjectName(QStringLiteral("comicPanelInspector"));
    auto* column = new QVBoxLayout(inspector_);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(divider());
    auto* header = new QHBoxLayout;
    header->addWidget(heading(QStringLiteral("Panel ") + QString::number(data->sortOrder + 1)), 1);
    auto* remove = new QToolButton;
    remove->setText(QStringLiteral("\u2715"));
    remove->setToolTip(QStringLiteral("Delete panel"));
    connect(remove, &QToolButton::clicked, this, [this] {
        if (const ComicPanel* p = state_.panel()) launch(QStringLiteral("ComicPanelsView"), state_.deletePanel(*p));
    });
    header->addWidget(remove);
    column->addLayout(header);

    const QString key = QString::fromStdString(data->id);
    // Each committed field is one undo step: checkpoint, change, changed.
    auto commit = [this](ComicPanelData panel) {
        state_.checkpoint();
        state_.updatePanelData(panel);
        state_.changed();
    };
    auto* border = colourField(QStringLiteral("Border color"), QString::fromStdString(data->style.borderColor),
                               QStringLiteral("comic-panel-border-color-") + key);
    // The colour is stored on Enter, not on each key, and text that is no hex colour is ignored.
    // panelData() is read again because other fields may have changed the style since the
    // inspector was built.
    connect(border, &QLineEdit::returnPressed, this, [this, border, commit] {
        const QString text = border->text().trimmed();
        const auto panel = state_.panelData();
        if (!panel || !comicIsHexColor(text)) return;
        ComicPanelData changed = *panel;
        changed.style = panel->style.copyWith({.borderColor = text.toStdString()});
        commit(changed);
    });
    column->addWidget(labelled(QStringLiteral("Border color"), border));
    auto* background = colourField(QStringLiteral("Background color"),
                                   QString::fromStdString(data->style.backgroundColor.value_or("")),
                                   QStringLiteral("comic-panel-background-color-") + key);
    background->setPlaceholderText(QStringLiteral("Transparent"));
    connect(background, &QLineEdit::returnPressed, this, [this, background, commit] {
        const QString text = background->text().trimmed();
        const auto panel = state_.panelData();
        if (!panel) return;
        ComicPanelData changed = *panel;
        // Three cases: an empty field removes the colour, a hex colour sets it, and other text
        // returns before commit, so it changes nothing and makes no undo step.
        if (text.isEmpty()) changed.style = panel->style.copyWith({.clearBackgroundColor = true});
        else if (comicIsHexColor(text)) changed.style = panel->style.copyWith({.backgroundColor = text.toStdString()});
        else return;
        commit(changed);
    });
    column->addWidget(labelled(QStringLiteral("Background color"), background));
    auto* clip = new QCheckBox(QStringLiteral("Clip artwork to panel"));
    clip->setObjectName(QStringLiteral("comic-panel-clip-") + key);
    clip->setChecked(data->style.clipContent);
    // Connected after setChecked, so showing the stored value is not taken as an edit and makes no
    // undo step.
    connect(clip, &QCheckBox::toggled, this, [this, commit](bool on) {
        const auto panel = state_.panelData();
        if (!panel) return;
        ComicPanelData changed = *panel;
        changed.style = panel->style.copyWith({.clipContent = on});
        commit(changed);
    });
    column->addWidget(clip);

    // One row of the table below: the slider's label, the start of its object name, the stored
    // value, its range, the step count and the function that writes a new value into the panel
    // data.
    struct Slider {
        const char* label;
        const char* key;
        double value, lower, upper;
        int steps;
        std::function<void(ComicPanelData&, double)> set;
    };
    const Slider sliders[] = {
        {"Border width", "comic-panel-border-width-", data->style.borderWidth, 0, 12, 24,
         [](ComicPanelData& p, double v) { p.style = p.style.copyWith({.borderWidth = v}); }},
        {"Gutter", "comic-panel-gutter-", data->style.gutter, 0, 36, 36,
         [](ComicPanelData& p, double v) { p.style = p.style.copyWith({.gutter = v}); }},
        {"Corner radius", "comic-panel-corners-", data->style.cornerRadius, 0, 48, 48,
         [](ComicPanelData& p, double v) { p.style = p.style.copyWith({.cornerRadius = v}); }},
        {"Rotation", "comic-panel-rotation-", data->rotationDegrees, -15, 15, 60,
         [](ComicPanelData& p, double v) { p.rotationDegrees = v; }},
    };
    for (const Slider& s : sliders) {
        auto slider = labeledSlider(QString::fromLatin1(s.label), s.value, s.lower, s.upper, s.steps, 1,
                                    QString::fromLatin1(s.key) + key);
        // One undo step per gesture, however many values it passes through.
        connect(slider.slider, &RealSlider::gestureStarted, this, [this] { state_.checkpoint(); });
        // The values pass through updatePanelData alone; the checkpoint before them and the
        // changed() after them come from the gesture signals. set is copied into the handler
        // because the table ends with this method.
        connect(slider.slider, &RealSlider::realValueChanged, this, [this, set = s.set](double v) {
            const auto panel = state_.panelData();
            if (!panel) return;
            ComicPanelData changed = *panel;
            set(changed, v);
            state_.updatePanelData(changed);
        });
        connect(slider.slider, &RealSlider::gestureEnded, this, [this] { state_.changed(); });
        column->addWidget(slider.widget);
    }
    // Stretch 2 against the list's 1 gives the inspector the larger share of the height.
    column_->addWidget(inspector_, 2);
}

// ---- element inspector -------------------------------------------------------------------------------------

ComicElementInspector::ComicElementInspector(ComicStudioState& state, QWidget* parent) : QWidget(parent), state_(state) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    refresh();
}

// Decodes the selected element's record afresh on each call. Empty means either that nothing is
// selected or that the record cannot be read; build() tells these apart by asking the state for
// the record first.
std::optional<ComicElementData> ComicElementInspector::current() const {
    const auto* e = state_.element();
    if (!e) return std::nullopt;
    try {
        return ComicElementData::fromRecord(*e);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Edits start from the element as it is now, so a change to one field keeps the latest values of
// the others. Without a readable element nothing happens.
void ComicElementInspector::update(const ComicElementData::Changes& changes) {
    if (const auto e = current()) state_.updateElement(e->copyWith(changes));
}

void ComicElementInspector::refresh() {
    const auto* e = state_.element();
    const std::optional<std::string> id = e ? std::optional<std::string>(e->id.toString()) : std::nullopt;
    // body_ is tested too: before the first build nothing is inspected, which looks the same as
    // nothing being selected, and the note for that case still has to be made.
    if (id == inspected_ && body_) return;
    inspected_ = id;
    build();
}

// Builds one of three bodies: a note when nothing is selected, a warning under the remove button
// when the record cannot be read, or the full editor. The editor's fields depend on the element
// type: artwork gets a crop but no text, page text keeps its alignment and colour in fields of its
// own, and balloons, captions and sound effects keep theirs in the style JSON.
void ComicElementInspector::build() {
    if (body_) body_->deleteLater();
    body_ = new QWidget;
    column_->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    const auto* record = state_.element();
    if (!record) {
        auto* none = new QLabel(QStringLiteral("Select an element."));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
        return;
    }
    auto* header = new QHBoxLayout;
    header->addWidget(heading(QStringLiteral("Selection")), 1);
    auto* remove = new QToolButton;
    remove->setText(QStringLiteral("\u2715"));
    remove->setToolTip(QStringLiteral("Remove element"));
    remove->setObjectName(QStringLiteral("comic-element-remove"));
    connect(remove, &QToolButton::clicked, this,
            [this] { launch(QStringLiteral("ComicElementInspector"), state_.removeElement()); });
    header->addWidget(remove);
    column->addLayout(header);
    const auto data = current();
    if (!data) {
        auto* invalid = new QLabel(QStringLiteral("Invalid element: it cannot be read. Remove it, or keep it as it is."));
        invalid->setWordWrap(true);
        column->addWidget(invalid);
        column->addStretch(1);
        return;
    }
    const QString key = QString::fromStdString(data->id);
    const bool pageText = data->type == ComicElementType::text;
    const bool artwork = data->type == ComicElementType::artwork;
    // The banner needs a non-empty string under this key; a missing entry, a null or a number
    // shows none.
    if (const auto link = data->extras.find("scriptLineId");
        link != data->extras.end() && link->is_string() && !link->get<std::string>().empty()) {
        auto* banner = new QLabel(QStringLiteral("\U0001F517 Linked script line"));
        banner->setObjectName(QStringLiteral("comic-script-link-") + key);
        banner->setStyleSheet(
            QStringLiteral("QLabel { background: #E8DEF8; color: #1D192B; padding: 6px; border-radius: 6px; }"));
        column->addWidget(banner);
    }
    if (!artwork) {
        // Page text holds its words in a delta, the other kinds in a plain string. The text is set
        // before the handler is connected, so opening the inspector edits nothing.
        auto* text = new QPlainTextEdit(pageText ? comicPlainDelta(data->delta.value_or("[]"))
                                                 : QString::fromStdString(data->text.value_or("")));
        text->setObjectName(QStringLiteral("comic-text-") + key);
        text->setAccessibleName(QStringLiteral("Text"));
        text->setFixedHeight(text->fontMetrics().lineSpacing() * 4 + 16);
        connect(text, &QPlainTextEdit::textChanged, this, [this, text, pageText] {
            const std::string value = text->toPlainText().toStdString();
            if (pageText) {
                // The typed text replaces the whole delta by a single insert that ends in a
                // newline, so Hi is stored as one insert of Hi and the line end.
                Json delta = Json::array({Json{{"insert", value + "\n"}}});
                update({.delta = tessarine_client::dumpJson(delta)});
            } else {
                update({.text = value});
            }
        });
        column->addWidget(labelled(QStringLiteral("Text"), text));
    }
    if (data->type == ComicElementType::balloon) {
        auto* shape = new QComboBox;
        shape->setAccessibleName(QStringLiteral("Balloon style"));
        for (ComicBalloonShape s : {ComicBalloonShape::speech, ComicBalloonShape::thought, ComicBalloonShape::whisper,
                                    ComicBalloonShape::shout})
            shape->addItem(QString::fromLatin1(comicBalloonShapeName(s).data(), qsizetype(comicBalloonShapeName(s).size())),
                           static_cast<int>(s));
        // The enum's number is used as the index, so the items above must be listed in the order
        // of the enum's values, starting at 0. A balloon without a stored shape shows speech.
        shape->setCurrentIndex(static_cast<int>(data->shape.value_or(ComicBalloonShape::speech)));
        // activated fires only when the user picks an item, so setting the index in code writes
        // nothing back.
        connect(shape, &QComboBox::activated, this, [this, shape](int) {
            update({.shape = static_cast<ComicBalloonShape>(shape->currentData().toInt())});
        });
        column->addWidget(labelled(QStringLiteral("Balloon style"), shape));
        // A balloon without stored tail values shows 0.50 here and 1.00 below; neither is stored
        // until its slider moves. The range from -1 to 2 lets the tail values go beyond 0 to 1 on
        // either side.
        auto tailX = labeledSlider(QStringLiteral("Tail horizontal"), data->tailX.value_or(0.5), -1, 2, 0, 2,
                                   QStringLiteral("comic-tail-x-") + key);
        connect(tailX.slider, &RealSlider::realValueChanged, this, [this](double v) { update({.tailX = v}); });
        column->addWidget(tailX.widget);
        auto tailY = labeledSlider(QStringLiteral("Tail vertical"), data->tailY.value_or(1.0), -1, 2, 0, 2,
                                   QStringLiteral("comic-tail-y-") + key);
        connect(tailY.slider, &RealSlider::realValueChanged, this, [this](double v) { update({.tailY = v}); });
        column->addWidget(tailY.widget);
    }
    // Changes one key of the style JSON and keeps the rest, by copying the style as it is at that
    // moment. The handlers below take a copy of this lambda, which captures nothing but the
    // inspector's pointer, so they can use it after build() has returned.
    auto setStyle = [this](const char* styleKey, Json value) {
        const auto e = current();
        if (!e) return;
        Json style = e->style;
        style[styleKey] = std::move(value);
        update({.style = style});
    };
    // Colour fields: a typed colour is kept trimmed, and only when it is "#" and six digits.
    auto colourRow = [&](const QString& label, const QString& value, const QString& name,
                         std::function<void(const QString&)> store) {
        auto* field = colourField(label, value, name);
        // field and store are captured by value because this handler runs after build() has
        // returned; colourRow itself captures locals by reference and may be called only during
        // build().
        connect(field, &QLineEdit::returnPressed, this, [field, store] {
            const QString text = field->text().trimmed();
            if (comicIsHexColor(text)) store(text);
        });
        column->addWidget(labelled(label, field));
    };
    if (!artwork) {
        auto* row = new QHBoxLayout;
        for (const char* flag : {"bold", "italic"}) {
            auto* toggle = new QToolButton;
            toggle->setText(flag == std::string("bold") ? QStringLiteral("Bold") : QStringLiteral("Italic"));
            toggle->setCheckable(true);
            toggle->setChecked(comicStyleFlag(data->style, flag));
            connect(toggle, &QToolButton::clicked, this, [this, flag, setStyle] {
                // The new value is the opposite of the stored flag, not the button's own checked
                // state. flag points to a string literal, so it is still valid at the click.
                if (const auto e = current()) setStyle(flag, !comicStyleFlag(e->style, flag));
            });
            row->addWidget(toggle);
        }
        row->addStretch(1);
        column->addLayout(row);
        // The size shown when the style has no fontSize; it is not stored until the slider moves.
        const double defaultSize = data->type == ComicElementType::soundEffect ? 36 : 18;
        auto size = labeledSlider(QStringLiteral("Font size"), comicStyleNumber(data->style, "fontSize", defaultSize), 6, 96,
                                  90, 2, QStringLiteral("comic-font-size-") + key);
        // Stored as a whole number: 18.4 becomes 18, though the caption shows two decimals.
        connect(size.slider, &RealSlider::realValueChanged, this,
                [setStyle](double v) { setStyle("fontSize", static_cast<std::int64_t>(std::lround(v))); });
        column->addWidget(size.widget);
        auto* alignment = new QComboBox;
        alignment->setAccessibleName(QStringLiteral("Alignment"));
        // Each item shows the capitalised word and carries the lower-case one, which is what is
        // compared and stored.
        for (const char* a : {"Left", "Center", "Right", "Justify"}) alignment->addItem(QString::fromLatin1(a), QString::fromLatin1(a).toLower());
        // Until the end of this block current is this string and hides the method of that name;
        // the handlers below reach the element through update and setStyle.
        const std::string current = pageText ? data->alignment : comicStyleText(data->style, "alignment", "center");
        // findData gives -1 for an alignment that is not listed, which then shows as Left without
        // being stored.
        alignment->setCurrentIndex(std::max(0, alignment->findData(QString::fromStdString(current))));
        connect(alignment, &QComboBox::activated, this, [this, alignment, pageText, setStyle](int) {
            const std::string value = alignment->currentData().toString().toStdString();
            if (pageText) update({.alignment = value});
            else setStyle("alignment", value);
        });
        column->addWidget(labelled(QStringLiteral("Alignment"), alignment));
        colourRow(QStringLiteral("Text color"),
                  QString::fromStdString(pageText ? data->color : comicStyleText(data->style, "color", "#000000")),
                  QStringLiteral("comic-color-") + key, [this, pageText, setStyle](const QString& text) {
                      if (pageText) update({.color = text.toStdString()});
                      else setStyle("color", text.toStdString());
                  });
    }
    if (data->type == ComicElementType::balloon || data->type == ComicElementType::caption ||
        data->type == ComicElementType::soundEffect) {
        colourRow(QStringLiteral("Fill color"), QString::fromStdString(comicStyleText(data->style, "fill", "#FFFFFF")),
                  QStringLiteral("comic-fill-") + key, [setStyle](const QString& t) { setStyle("fill", t.toStdString()); });
        colourRow(QStringLiteral("Outline color"), QString::fromStdString(comicStyleText(data->style, "outline", "#000000")),
                  QStringLiteral("comic-outline-") + key,
                  [setStyle](const QString& t) { setStyle("outline", t.toStdString()); });
    }
    column->addWidget(divider());
    column->addWidget(heading(QStringLiteral("Placement")));
    auto* owner = new QComboBox;
    owner->setObjectName(QStringLiteral("comic-owner-") + key);
    owner->setAccessibleName(QStringLiteral("Placement owner"));
    // Page carries an empty id, which the handler below turns into an empty optional.
    owner->addItem(QStringLiteral("Page"), QString());
    if (const auto page = state_.pageData()) {
        auto panels = page->panels;
        std::stable_sort(panels.begin(), panels.end(), [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
        for (const auto& p : panels)
            owner->addItem(QStringLiteral("Panel ") + QString::number(p.sortOrder + 1), QString::fromStdString(p.id));
    }
    // An element on the page itself, or one whose panel is not in the list, shows Page.
    owner->setCurrentIndex(std::max(0, owner->findData(QString::fromStdString(data->panelId.value_or("")))));
    connect(owner, &QComboBox::activated, this, [this, owner](int) {
        const QString id = owner->currentData().toString();
        state_.changeElementOwner(id.isEmpty() ? std::nullopt : std::optional<std::string>(id.toStdString()));
    });
    column->addWidget(labelled(QStringLiteral("Placement owner"), owner));
    auto* layers = new QHBoxLayout;
    auto* backward = new QPushButton(QStringLiteral("Send backward"));
    auto* forward = new QPushButton(QStringLiteral("Bring forward"));
    connect(backward, &QPushButton::clicked, this, [this] { state_.moveSelectedElementLayer(-1); });
    connect(forward, &QPushButton::clicked, this, [this] { state_.moveSelectedElementLayer(+1); });
    layers->addWidget(backward);
    layers->addWidget(forward);
    column->addLayout(layers);
    // One row of the table below; lower is 0 for a position and 0.05 for a size, so a slider
    // cannot shrink the element to nothing.
    struct FrameSlider {
        const char* label;
        double value, lower;
        std::function<void(NormalizedRect&, double)> set;
    };
    const FrameSlider frames[] = {
        {"Horizontal", data->frame.x, 0, [](NormalizedRect& f, double v) { f.x = v; }},
        {"Vertical", data->frame.y, 0, [](NormalizedRect& f, double v) { f.y = v; }},
        {"Width", data->frame.width, 0.05, [](NormalizedRect& f, double v) { f.width = v; }},
        {"Height", data->frame.height, 0.05, [](NormalizedRect& f, double v) { f.height = v; }},
    };
    for (const FrameSlider& f : frames) {
        auto slider = labeledSlider(QString::fromLatin1(f.label), f.value, f.lower, 1, 0, 2,
                                    QStringLiteral("comic-frame-") + QString::fromLatin1(f.label).toLower());
        connect(slider.slider, &RealSlider::realValueChanged, this, [this, set = f.set](double v) {
            const auto e = current();
            if (!e) return;
            NormalizedRect frame = e->frame;
            set(frame, v);
            // Each slider bounds only its own value: x 0.9 with width 0.3 would end at 1.2. The
            // whole frame therefore goes through clamp() before it is stored.
            update({.frame = frame.clamp()});
        });
        column->addWidget(slider.widget);
    }
    auto rotation = labeledSlider(QStringLiteral("Rotation"), data->rotationDegrees, -180, 180, 360, 2,
                                  QStringLiteral("comic-rotation-") + key);
    connect(rotation.slider, &RealSlider::realValueChanged, this, [this](double v) { update({.rotationDegrees = v}); });
    column->addWidget(rotation.widget);
    if (artwork) {
        column->addWidget(divider());
        column->addWidget(heading(QStringLiteral("Crop")));
        // Artwork without a crop starts from a default NormalizedCrop, here and in the handler
        // below; a crop is stored only once a slider moves.
        const NormalizedCrop crop = data->crop.value_or(NormalizedCrop{});
        struct CropSlider {
            const char* label;
            double value, lower;
            std::function<void(NormalizedCrop&, double)> set;
        };
        const CropSlider crops[] = {
            {"Crop horizontal", crop.x, 0, [](NormalizedCrop& c, double v) { c.x = v; }},
            {"Crop vertical", crop.y, 0, [](NormalizedCrop& c, double v) { c.y = v; }},
            {"Crop width", crop.width, 0.05, [](NormalizedCrop& c, double v) { c.width = v; }},
            {"Crop height", crop.height, 0.05, [](NormalizedCrop& c, double v) { c.height = v; }},
        };
        for (const CropSlider& c : crops) {
            auto slider = labeledSlider(QString::fromLatin1(c.label), c.value, c.lower, 1, 0, 2, QString());
            connect(slider.slider, &RealSlider::realValueChanged, this, [this, set = c.set](double v) {
                const auto e = current();
                if (!e) return;
                NormalizedCrop next = e->crop.value_or(NormalizedCrop{});
                set(next, v);
                update({.crop = next.clamp()});
            });
            column->addWidget(slider.widget);
        }
    }
    column->addStretch(1);
}

// ---- lettering ---------------------------------------------------------------------------------------------

ComicLetteringTools::ComicLetteringTools(ComicStudioState& state, QWidget* parent) : QWidget(parent) {
    // There are two ways to insert lettering: a typed line with a chosen kind, placed by the
    // button, and one button per kind that passes no text. Both are filled from the same table, so
    // a kind added there appears in both.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(heading(QStringLiteral("Script line")));
    line_ = new QPlainTextEdit;
    line_->setObjectName(QStringLiteral("comic-script-line"));
    line_->setPlaceholderText(QStringLiteral("Dialogue, caption, or SFX"));
    line_->setAccessibleName(QStringLiteral("Dialogue, caption, or SFX"));
    line_->setFixedHeight(line_->fontMetrics().lineSpacing() * 3 + 16);
    column->addWidget(line_);
    kind_ = new QComboBox;
    kind_->setObjectName(QStringLiteral("comic-lettering-type"));
    kind_->setAccessibleName(QStringLiteral("Lettering type"));
    const std::pair<const char*, ComicElementType> kinds[] = {{"Speech balloon", ComicElementType::balloon},
                                                              {"Caption", ComicElementType::caption},
                                                              {"Sound effect", ComicElementType::soundEffect},
                                                              {"Page text", ComicElementType::text}};
    for (const auto& [label, kind] : kinds) kind_->addItem(QString::fromLatin1(label), static_cast<int>(kind));
    column->addWidget(labelled(QStringLiteral("Lettering type"), kind_));
    place_ = new QPushButton(QStringLiteral("Place script line"));
    place_->setObjectName(QStringLiteral("comic-place-script-line"));
    // The line starts empty, so the button starts disabled; from then on textChanged keeps it in
    // step, and text of blanks alone counts as empty.
    place_->setEnabled(false);
    connect(line_, &QPlainTextEdit::textChanged, this,
            [this] { place_->setEnabled(!line_->toPlainText().trimmed().isEmpty()); });
    // The handlers keep only this pointer to the state, so the state must outlive the widget.
    ComicStudioState* s = &state;
    connect(place_, &QPushButton::clicked, this, [this, s] {
        const QString text = line_->toPlainText().trimmed();
        if (text.isEmpty()) return;
        s->insertElement(static_cast<ComicElementType>(kind_->currentData().toInt()), std::nullopt, text);
        // Clearing fires textChanged, which disables the button again.
        line_->clear();
    });
    column->addWidget(place_);
    column->addWidget(divider());
    for (const auto& [label, kind] : kinds) {
        auto* insert = new QPushButton(QString::fromLatin1(label));
        insert->setObjectName(QStringLiteral("comic-insert-") + QString::number(static_cast<int>(kind)));
        // kind is copied into the lambda, as the table is local to this constructor.
        connect(insert, &QPushButton::clicked, this, [s, kind = kind] { s->insertElement(kind); });
        column->addWidget(insert);
    }
    column->addStretch(1);
}

}  // namespace tessarine_studio
