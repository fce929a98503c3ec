/*
 * Draws a script's scenes as cards in one column per beat status, with filters for unplanned
 * scenes, tag and status. Every change of script, selection or filter is stored first and then
 * goes through one rebuild, which derives the beats again and reuses the cards of scenes that are
 * still shown. The cards hold no script state beyond the beat they last displayed. Taps, edits and
 * status choices go out through the board's callbacks, and the board itself does not alter the
 * script; a change shows once the host calls setDocument again.
 */
#include "features/screenplay/screenplay_beat_board.h"

#include "ui/components/material_icon.h"
#include "ui/components/menu_text.h"
#include "ui/theme/tessarine_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_export::ScriptDocument;

namespace {

// The format with alpha matters: the default name() leaves the transparency out, and the selected
// card's tint would turn solid.
QString beatHex(const QColor& c) { return c.name(QColor::HexArgb); }

QColor beatAccent() { return TessarineColors::info; }

QString pagesText(int pages) {
    return pages == 1 ? QStringLiteral("1 page") : QString::number(pages) + QStringLiteral(" pages");
}

}  // namespace

// One scene's card. It keeps the beat it shows and changes only the parts that differ from it.
class ScreenplayBeatCard : public QFrame {
public:
    // Set by the board when it makes the card. Each may be empty and is tested before it is
    // called.
    std::function<void()> onTap;
    std::function<void()> onEdit;
    std::function<void(ScreenplayBeatStatus)> onStatus;

    ScreenplayBeatCard() {
        // The name is what the style sheet in present() selects on, so the background applies to
        // the card and not to the labels and buttons inside it.
        setObjectName(QStringLiteral("beat-card"));
        auto* cardColumn = new QVBoxLayout(this);
        cardColumn->setContentsMargins(8, 6, 4, 6);
        cardColumn->setSpacing(2);
        auto* top = new QHBoxLayout;
        title_ = new QLabel;
        QFont semi = title_->font();
        semi.setWeight(QFont::DemiBold);
        title_->setFont(semi);
        top->addWidget(title_, 1);
        auto* edit = new QToolButton;
        edit->setObjectName(QStringLiteral("beat-edit"));
        edit->setToolTip(QStringLiteral("Edit beat details"));
        edit->setAutoRaise(true);
        edit->setIcon(materialIcon(QStringLiteral("edit"), 16, TessarineColors::mist));
        connect(edit, &QToolButton::clicked, this, [this] {
            if (onEdit) onEdit();
        });
        top->addWidget(edit);
        auto* move = new QToolButton;
        move->setObjectName(QStringLiteral("beat-status"));
        move->setToolTip(QStringLiteral("Change beat status"));
        move->setAutoRaise(true);
        move->setPopupMode(QToolButton::InstantPopup);
        move->setIcon(materialIcon(QStringLiteral("more_horiz"), 16, TessarineColors::mist));
        auto* menu = new QMenu(move);
        // One entry for each status, the current one included. The choice is only reported; the
        // card moves when a later rebuild finds the scene's new status.
        for (const ScreenplayBeatStatus s : kScreenplayBeatStatuses)
            menu->addAction(screenplayBeatStatusLabel(s), this, [this, s] {
                if (onStatus) onStatus(s);
            });
        move->setMenu(menu);
        top->addWidget(move);
        cardColumn->addLayout(top);
        pages_ = new QLabel;
        QFont small = pages_->font();
        small.setPointSize(11);
        pages_->setFont(small);
        pages_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140);"));
        cardColumn->addWidget(pages_);
    }

    const ScreenplayBeat& beat() const { return beat_; }

    // Compares the new beat with the one kept from the last call and touches only the widgets
    // whose part differs. The first call has nothing to compare with, so presented_ forces every
    // part to be set.
    void present(const ScreenplayBeat& beat, bool selected) {
        if (!presented_ || selected != selected_) {
            QColor tint = beatAccent();
            tint.setAlphaF(0.16f);
            setStyleSheet(QStringLiteral("#beat-card { background: %1; border-radius: 8px; }")
                              .arg(selected ? beatHex(tint) : QStringLiteral("rgba(255,255,255,18)")));
            setProperty("selected", selected);
            selected_ = selected;
        }
        if (!presented_ || beat.title != beat_.title) {
            // The title is cut to 170 pixels, measured in the label's own bold font, so a long one
            // cannot widen the card. The tooltip keeps the full text.
            title_->setText(title_->fontMetrics().elidedText(beat.title, Qt::ElideRight, 170));
            title_->setToolTip(beat.title);
        }
        if (!presented_ || beat.pageCount != beat_.pageCount) pages_->setText(pagesText(beat.pageCount));
        if (!presented_ || beat.beatTag != beat_.beatTag) {
            // The label is made the first time a tag appears. Later it is hidden and shown again,
            // so a scene that never has a tag costs no widget.
            if (beat.beatTag && !tag_) {
                tag_ = new QLabel;
                QFont t = tag_->font();
                t.setPointSize(12);
                tag_->setFont(t);
                tag_->setStyleSheet(QStringLiteral("color: %1;").arg(beatHex(beatAccent())));
                // Index 2 is the place after the title row (0) and the page count (1). A tag added
                // to a card that already shows a summary therefore still lands above it.
                static_cast<QVBoxLayout*>(layout())->insertWidget(2, tag_);
            }
            if (tag_) {
                tag_->setText(beat.beatTag.value_or(QString()));
                tag_->setVisible(beat.beatTag.has_value());
            }
        }
        if (!presented_ || beat.summary != beat_.summary) {
            if (beat.summary && !summary_) {
                summary_ = new QLabel;
                QFont t = summary_->font();
                t.setPointSize(12);
                summary_->setFont(t);
                summary_->setWordWrap(true);
                // Room for two lines and a small margin: with a line spacing of 16 pixels the
                // limit is 34. Read after the font is set, since the metrics depend on it.
                summary_->setMaximumHeight(summary_->fontMetrics().lineSpacing() * 2 + 2);
                summary_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140);"));
                layout()->addWidget(summary_);
            }
            if (summary_) {
                summary_->setText(beat.summary.value_or(QString()));
                summary_->setVisible(beat.summary.has_value());
            }
        }
        // Stored last, because every comparison above needs the previous beat. The edit button
        // hands out this copy.
        beat_ = beat;
        presented_ = true;
    }

protected:
    // The release has to fall inside the card, so pressing and then dragging off it does not
    // select the scene.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
    }

private:
    ScreenplayBeat beat_;
    // Kept apart from the beat because selection belongs to the board: it can change while the
    // scene stays the same.
    bool selected_ = false;
    bool presented_ = false;
    QLabel* title_ = nullptr;
    QLabel* pages_ = nullptr;
    QLabel* tag_ = nullptr;
    QLabel* summary_ = nullptr;
};

// Builds the fixed frame of the panel once. The closing rebuild() fills in the texts and uses the
// count, both filter buttons, the scroll area and the empty label, so all of them must exist
// before it.
ScreenplayBeatBoard::ScreenplayBeatBoard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("screenplayBeatBoard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("Beat board"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    heading->setFont(f);
    column->addWidget(heading);
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("beat-count"));
    column->addWidget(count_);

    unplanned_ = new QToolButton;
    unplanned_->setObjectName(QStringLiteral("beat-filter-unplanned"));
    unplanned_->setText(QStringLiteral("Unplanned"));
    unplanned_->setCheckable(true);
    // A click and a call from code both end in setUnplannedOnly, which keeps the button and the
    // filter the same.
    connect(unplanned_, &QToolButton::toggled, this, [this](bool on) { setUnplannedOnly(on); });
    column->addWidget(unplanned_);

    tagMenu_ = new QToolButton;
    tagMenu_->setObjectName(QStringLiteral("beat-filter-tag"));
    tagMenu_->setPopupMode(QToolButton::InstantPopup);
    auto* tags = new QMenu(tagMenu_);
    // Entries are worked out when the menu opens.
    connect(tags, &QMenu::aboutToShow, this, [this, tags] {
        tags->clear();
        const QStringList entries = tagMenuEntries();
        for (int i = 0; i < entries.size(); ++i) {
            // The first entry is told apart by its position and not by its text, so a tag that
            // happened to be called "All tags" would still filter by itself. The raw tag is
            // captured; menuText shapes only the label.
            const std::optional<QString> tag = i == 0 ? std::nullopt : std::optional<QString>(entries[i]);
            tags->addAction(menuText(entries[i]), this, [this, tag] { setTagFilter(tag); });
        }
    });
    tagMenu_->setMenu(tags);
    column->addWidget(tagMenu_);

    statusMenu_ = new QToolButton;
    statusMenu_->setObjectName(QStringLiteral("beat-filter-status"));
    statusMenu_->setPopupMode(QToolButton::InstantPopup);
    auto* statuses = new QMenu(statusMenu_);
    statuses->addAction(QStringLiteral("All statuses"), this, [this] { setStatusFilter(std::nullopt); });
    for (const ScreenplayBeatStatus s : kScreenplayBeatStatuses)
        statuses->addAction(screenplayBeatStatusLabel(s), this, [this, s] { setStatusFilter(s); });
    statusMenu_->setMenu(statuses);
    column->addWidget(statusMenu_);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    body_ = new QWidget;
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(10);
    // The four columns stand for the panel's life; only their cards come and go.
    for (const ScreenplayBeatStatus status : kScreenplayBeatStatuses) {
        Column& c = columnBoxes_[status];
        auto* box = new QFrame;
        box->setObjectName(QStringLiteral("beat-column-") + screenplayBeatStatusMetadataText(status));
        // Selecting by object name keeps the border on the column's box. A rule without it would
        // reach the labels within, since QLabel is a QFrame too.
        box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid rgba(255,255,255,50); border-radius: 10px; }")
                               .arg(box->objectName()));
        c.box = box;
        c.layout = new QVBoxLayout(box);
        c.layout->setContentsMargins(8, 8, 8, 8);
        c.layout->setSpacing(6);
        auto* header = new QHBoxLayout;
        auto* label = new QLabel(screenplayBeatStatusLabel(status));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        header->addWidget(label, 1);
        c.count = new QLabel(QStringLiteral("0"));
        c.count->setStyleSheet(QStringLiteral("color: %1;").arg(beatHex(beatAccent())));
        header->addWidget(c.count);
        c.layout->addLayout(header);
        bodyLayout_->addWidget(box);
    }
    // Takes up the spare height, so short columns stay together at the top instead of being
    // stretched.
    bodyLayout_->addStretch(1);
    // Puts body_ inside the scroll area's viewport; rebuild() relies on that nesting to find the
    // scroll area.
    scroll->setWidget(body_);
    column->addWidget(scroll, 1);
    empty_ = new QLabel(QStringLiteral("Add scene headings to start outlining the story."));
    empty_->setObjectName(QStringLiteral("beat-empty"));
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);
    rebuild();
}

// The filters are left as they are, so a new version of the script is shown under the same
// choices. No selected id means that no card is highlighted.
void ScreenplayBeatBoard::setDocument(const ScriptDocument& document, const std::optional<QString>& selectedId) {
    document_ = document;
    selectedId_ = selectedId;
    rebuild();
}

void ScreenplayBeatBoard::setUnplannedOnly(bool on) {
    // Ends the loop between button and filter. Setting the button below emits toggled, which calls
    // back here; by then the value is already stored, so the second call returns without another
    // rebuild.
    if (unplannedOnly_ == on) return;
    unplannedOnly_ = on;
    if (unplanned_->isChecked() != on) unplanned_->setChecked(on);
    rebuild();
}

// No tag means no restriction by tag. The menu button's text is brought up to date by the rebuild.
void ScreenplayBeatBoard::setTagFilter(const std::optional<QString>& tag) {
    tagFilter_ = tag;
    rebuild();
}

void ScreenplayBeatBoard::setStatusFilter(const std::optional<ScreenplayBeatStatus>& status) {
    statusFilter_ = status;
    rebuild();
}

// Lists the tags of the whole script and not of the filtered beats. Otherwise choosing one tag
// would remove the others from the menu.
QStringList ScreenplayBeatBoard::tagMenuEntries() const {
    QStringList entries{QStringLiteral("All tags")};
    entries << screenplayBeatTags(buildScreenplayBeats(document_));
    return entries;
}

QString ScreenplayBeatBoard::countText() const { return count_->text(); }
// Answers from the last rebuild, so the titles are full, filtered and in board order. A status
// without cards has no entry and gives an empty list.
QStringList ScreenplayBeatBoard::columnTitles(ScreenplayBeatStatus status) const {
    const auto it = columns_.find(status);
    return it == columns_.end() ? QStringList() : it->second;
}
// Null for an id that has no card, be it unknown or filtered out. A later rebuild can delete the
// card, so the pointer is not for keeping.
QWidget* ScreenplayBeatBoard::card(const QString& blockId) const {
    const auto it = cards_.find(blockId);
    return it == cards_.end() ? nullptr : it->second;
}
// Asks whether the label itself was hidden, not whether it can be seen, so the answer also holds
// while the panel is not on screen.
bool ScreenplayBeatBoard::showsEmptyText() const { return !empty_->isHidden(); }

// The callbacks capture the scene's id, which stays fixed for the card's life. The details are
// read from the card when the button is pressed, as a reused card may show a newer beat by then.
ScreenplayBeatCard* ScreenplayBeatBoard::makeCard(const QString& blockId) {
    auto* card = new ScreenplayBeatCard;
    card->onTap = [this, blockId] {
        if (onSelect) onSelect(blockId);
    };
    card->onEdit = [this, card] {
        // A copy: the host may change the script, and so this card, while it runs.
        const ScreenplayBeat beat = card->beat();
        if (onEditDetails) onEditDetails(beat);
    };
    card->onStatus = [this, blockId](ScreenplayBeatStatus s) {
        if (onStatusChanged) onStatusChanged(blockId, s);
    };
    return card;
}

// Works in a fixed order: match beats to cards, empty the changed columns, retire the cards left
// over, then fill the columns. A column whose list is unchanged is not laid out again, though its
// cards may still have been repainted.
void ScreenplayBeatBoard::rebuild() {
    const auto beats = filterScreenplayBeats(buildScreenplayBeats(document_, &pageCounts_),
                                             ScreenplayBeatFilter{statusFilter_, tagFilter_, unplannedOnly_});
    count_->setText(QString::number(beats.size()) + QStringLiteral(" scenes"));
    tagMenu_->setText(tagFilter_.value_or(QStringLiteral("All tags")));
    statusMenu_->setText(statusFilter_ ? screenplayBeatStatusLabel(*statusFilter_) : QStringLiteral("All statuses"));

    empty_->setVisible(beats.empty());
    // The two steps up from body_ are the viewport and the scroll area. The scroll area and the
    // empty text take turns, so exactly one of them is shown.
    body_->parentWidget()->parentWidget()->setVisible(!beats.empty());

    // Cards are matched by the scene's element id; a card keeps its widgets while its scene
    // stays in the script and repaints only what changed in its beat.
    std::map<QString, ScreenplayBeatCard*> previous;
    // Moves the old cards aside and leaves cards_ empty for refilling. Each match is taken out of
    // previous, so what remains after the loop is the cards no longer wanted.
    previous.swap(cards_);
    columns_.clear();
    std::map<ScreenplayBeatStatus, std::vector<ScreenplayBeatCard*>> wanted;
    std::vector<ScreenplayBeatCard*> made;
    for (const ScreenplayBeat& beat : beats) {
        ScreenplayBeatCard* card = nullptr;
        if (const auto it = previous.find(beat.blockId); it != previous.end()) {
            card = it->second;
            previous.erase(it);
        } else {
            card = makeCard(beat.blockId);
            made.push_back(card);
        }
        card->present(beat, selectedId_ && *selectedId_ == beat.blockId);
        wanted[beat.status].push_back(card);
        columns_[beat.status] << beat.title;
        cards_[beat.blockId] = card;
    }
    // Columns whose cards or order changed are laid out again: every card leaves first, so a
    // card moving between columns is never in two layouts.
    std::vector<ScreenplayBeatStatus> changed;
    for (auto& [status, column] : columnBoxes_) {
        // Indexing creates an empty list for a status without beats, so a column that has just
        // lost its last card compares as changed and is cleared.
        const auto& want = wanted[status];
        // Compares both the cards and their order. If scene A moves from a column holding only A
        // to one holding B, the first goes from [A] to [] and the second from [B] to [A, B]; both
        // are redone and the other columns are skipped.
        if (column.cards == want) continue;
        changed.push_back(status);
        for (ScreenplayBeatCard* card : column.cards) column.layout->removeWidget(card);
    }
    for (const auto& [id, card] : previous) {
        // Leaving the layout does not take a card out of its box, so it would stay painted there
        // until the event loop deletes it.
        card->hide();
        card->deleteLater();  // its own menu may be the one running now
    }
    for (const ScreenplayBeatStatus status : changed) {
        Column& column = columnBoxes_[status];
        // Drops the last pointers to retired cards: a column that held one differs from its wanted
        // list, so it is always among those replaced here.
        column.cards = wanted[status];
        for (ScreenplayBeatCard* card : column.cards) column.layout->addWidget(card);
    }
    // Done after the cards are in a layout. A new card has no parent before that, and showing it
    // then would open it as a window of its own.
    for (ScreenplayBeatCard* card : made) card->show();
    for (auto& [status, column] : columnBoxes_) column.count->setText(QString::number(column.cards.size()));
}

}  // namespace tessarine_studio
