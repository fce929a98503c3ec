/*
 * Runs a text search over the document and shows the current match by selecting it. Typing only
 * stores the text and restarts a timer; when the timer fires, or an option changes, the search
 * refills the match list, picks a current match and refreshes the counter and buttons. Stepping
 * moves through that stored list without searching again. Whenever the list is not empty, the
 * current index points into it, and the selection code relies on this.
 */
#include "toolbar/search_dialog.h"

#include "l10n/rich_localizations.h"
#include "toolbar/toolbar_button.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace rich_text_editor {

RichToolbarSearchDialog::RichToolbarSearchDialog(RichController& controller, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), controller_(controller) {
    const RichLocalizations& texts = loc(parent);
    setModal(true);
    setObjectName(QStringLiteral("richSearchBar"));
    setStyleSheet(QStringLiteral("#richSearchBar { border: 1px solid palette(mid); border-radius: 5px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 0, 6, 0);
    column->setSpacing(0);

    settingsRow_ = new QWidget(this);
    settingsRow_->setFixedHeight(45);
    auto* settings = new QHBoxLayout(settingsRow_);
    settings->setContentsMargins(0, 0, 0, 0);
    caseBox_ = new QCheckBox(texts.caseSensitive(), settingsRow_);
    wholeWordBox_ = new QCheckBox(texts.wholeWord(), settingsRow_);
    settings->addWidget(caseBox_, 1);
    settings->addWidget(wholeWordBox_, 1);
    // Hidden from the start to agree with settingsShown_, which begins as false.
    settingsRow_->hide();
    column->addWidget(settingsRow_);

    auto* searchRow = new QWidget(this);
    searchRow->setFixedHeight(45);
    auto* row = new QHBoxLayout(searchRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto* close = new RichToolbarIconButton(searchRow);
    close->setGlyph("close");
    close->setTooltipText(texts.close());
    close->setOnPressed([this] { reject(); });
    settingsButton_ = new RichToolbarIconButton(searchRow);
    settingsButton_->setGlyph("more_vert");
    settingsButton_->setTooltipText(texts.searchSettings());
    settingsButton_->setOnPressed([this] { setSettingsShown(!settingsShown_); });
    field_ = new QLineEdit(searchRow);
    field_->setAccessibleName(texts.search());
    counter_ = new QLabel(searchRow);
    counter_->setMinimumWidth(40);
    counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    previous_ = new RichToolbarIconButton(searchRow);
    previous_->setGlyph("keyboard_arrow_up");
    previous_->setTooltipText(texts.moveToPreviousOccurrence());
    next_ = new RichToolbarIconButton(searchRow);
    next_->setGlyph("keyboard_arrow_down");
    next_->setTooltipText(texts.moveToNextOccurrence());
    row->addWidget(close);
    row->addWidget(settingsButton_);
    row->addWidget(field_, 1);
    row->addWidget(counter_);
    row->addWidget(previous_);
    row->addWidget(next_);
    column->addWidget(searchRow);

    // A single shot that each keystroke restarts, so the search waits for a pause in typing.
    debounce_.setSingleShot(true);
    debounce_.setInterval(kDebounceMs);
    connect(&debounce_, &QTimer::timeout, this, [this] { findText(); });
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { textChanged(text); });
    // Enter steps forward, as the next button does.
    connect(field_, &QLineEdit::returnPressed, this, [this] { moveToNext(); });
    connect(caseBox_, &QCheckBox::toggled, this, [this](bool on) { setCaseSensitive(on); });
    connect(wholeWordBox_, &QCheckBox::toggled, this, [this](bool on) { setWholeWord(on); });
    updateView();
}

RichToolbarSearchDialog::~RichToolbarSearchDialog() { debounce_.stop(); }

// The index counts from zero and the display from one, so index 0 of 7 matches reads 1/7. With no
// search text the counter is blank, which tells it apart from a search that found nothing.
QString RichToolbarSearchDialog::counterText() const {
    if (text_.isEmpty()) return {};
    if (matchOffsets_.empty()) return QStringLiteral("0/0");
    return QStringLiteral("%1/%2").arg(currentIndex_ + 1).arg(matchOffsets_.size());
}

void RichToolbarSearchDialog::setCaseSensitive(bool on) {
    // When called from code, setChecked emits toggled and this method runs again inside the call,
    // sets the flag and searches. Back in the outer call the flag already equals the argument, so
    // the next line returns and only one search runs. A click by the user arrives with the box
    // already changed and skips this line.
    if (caseBox_->isChecked() != on) caseBox_->setChecked(on);  // re-enters through toggled
    if (isCaseSensitive_ == on) return;
    isCaseSensitive_ = on;
    findText();
}

void RichToolbarSearchDialog::setWholeWord(bool on) {
    if (wholeWordBox_->isChecked() != on) wholeWordBox_->setChecked(on);
    if (isWholeWord_ == on) return;
    isWholeWord_ = on;
    findText();
}

void RichToolbarSearchDialog::setSettingsShown(bool shown) {
    settingsShown_ = shown;
    settingsRow_->setVisible(shown);
    adjustSize();
    // Showing the row makes the bar taller, so it is placed again to keep its lower edge on the
    // window's. Before the first show this is left to showEvent.
    if (isVisible()) placeAtBottom();
}

void RichToolbarSearchDialog::textChanged(const QString& text) {
    // Stored at once, so that an option changed before the timer fires already searches for the
    // new text.
    text_ = text;
    debounce_.start();
}

void RichToolbarSearchDialog::findText() {
    // A search started by an option also covers a pending keystroke, so the waiting timer is
    // dropped to avoid running it twice.
    debounce_.stop();
    ++searchCount_;
    if (text_.isEmpty()) {
        matchOffsets_.clear();
        currentIndex_ = 0;
        collapseSelection();
        updateView();
        return;
    }
    // The offset of the current match is taken from the old list before it is replaced, so that
    // refining the text does not jump back to the start. With no old matches the search begins at
    // 0.
    const int previous = matchOffsets_.empty() ? 0 : matchOffsets_[static_cast<std::size_t>(currentIndex_)];
    matchOffsets_ = controller_.document().search(text_, isCaseSensitive_, isWholeWord_);
    currentIndex_ = 0;
    if (matchOffsets_.empty()) {
        collapseSelection();
    } else {
        // Takes the first match at or after the old offset. If the old one was at 20 and the new
        // list is 5, 12, 33, the index becomes 2; if none lies that far on, it stays 0, the first
        // match.
        for (std::size_t i = 0; i < matchOffsets_.size(); ++i) {
            if (matchOffsets_[i] >= previous) {
                currentIndex_ = static_cast<int>(i);
                break;
            }
        }
        moveToPosition();
    }
    updateView();
}

void RichToolbarSearchDialog::moveToNext() {
    if (matchOffsets_.empty()) return;
    // Wraps from the last match to the first: with 3 matches, index 2 goes to 0.
    currentIndex_ = (currentIndex_ + 1) % static_cast<int>(matchOffsets_.size());
    moveToPosition();
    updateView();
}

void RichToolbarSearchDialog::moveToPrevious() {
    if (matchOffsets_.empty()) return;
    // Zero is handled apart because the index must not become negative; it wraps to the last
    // match.
    currentIndex_ = currentIndex_ == 0 ? static_cast<int>(matchOffsets_.size()) - 1 : currentIndex_ - 1;
    moveToPosition();
    updateView();
}

// Needs a non-empty match list; the callers check that before they come here.
void RichToolbarSearchDialog::moveToPosition() {
    const int offset = matchOffsets_[static_cast<std::size_t>(currentIndex_)];
    const Leaf* leaf = controller_.queryNode(offset);
    // A match on an embed is selected as a single position, however long the search text is.
    const int length = leaf && leaf->isEmbed() ? 1 : static_cast<int>(text_.size());
    controller_.updateSelection(TextSelection::range(offset, offset + length));
}

// Drops the highlighted range but leaves the caret at the base end of the selection.
void RichToolbarSearchDialog::collapseSelection() {
    controller_.updateSelection(TextSelection::collapsed(controller_.selection().baseOffset));
}

void RichToolbarSearchDialog::updateView() {
    counter_->setText(counterText());
    const bool any = !matchOffsets_.empty();
    // With no matches the arrows are given empty callbacks, so each change of the list has to be
    // followed by a call of updateView.
    previous_->setOnPressed(any ? std::function<void()>([this] { moveToPrevious(); }) : std::function<void()>());
    next_->setOnPressed(any ? std::function<void()>([this] { moveToNext(); }) : std::function<void()>());
    // Lit while either option is on, so an active option can be noticed even with the settings row
    // hidden.
    settingsButton_->setSelected(isCaseSensitive_ || isWholeWord_);
}

void RichToolbarSearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    placeAtBottom();
    field_->setFocus(Qt::OtherFocusReason);
}

void RichToolbarSearchDialog::placeAtBottom() {
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    // Measured against the window that holds the parent, then against the screen if there is no
    // parent, and finally against a fixed area.
    const QRect area = host ? host->geometry() : (screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 600));
    const int width = std::min(area.width(), 640);
    const int height = sizeHint().height();
    // QRect::bottom() is the last row inside the rectangle, hence the 1. For a window from y 100
    // with a height of 600, bottom() is 699; a bar 45 high starts at 655 and ends on row 699 too.
    setGeometry(area.x() + (area.width() - width) / 2, area.bottom() - height + 1, width, height);
}

}  // namespace rich_text_editor
