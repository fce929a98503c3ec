#include "features/screenplay/screenplay_beat_board.h"

#include "ui/components/material_icon.h"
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

QString beatHex(const QColor& c) { return c.name(QColor::HexArgb); }

// A card that reports a click anywhere outside its buttons.
class BeatBoardCard : public QFrame {
public:
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
    }
};

}  // namespace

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
            const std::optional<QString> tag = i == 0 ? std::nullopt : std::optional<QString>(entries[i]);
            tags->addAction(entries[i], this, [this, tag] { setTagFilter(tag); });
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
    scroll->setWidget(body_);
    column->addWidget(scroll, 1);
    empty_ = new QLabel(QStringLiteral("Add scene headings to start outlining the story."));
    empty_->setObjectName(QStringLiteral("beat-empty"));
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);
    rebuild();
}

void ScreenplayBeatBoard::setDocument(const ScriptDocument& document, const std::optional<QString>& selectedId) {
    document_ = document;
    selectedId_ = selectedId;
    rebuild();
}

void ScreenplayBeatBoard::setUnplannedOnly(bool on) {
    if (unplannedOnly_ == on) return;
    unplannedOnly_ = on;
    if (unplanned_->isChecked() != on) unplanned_->setChecked(on);
    rebuild();
}

void ScreenplayBeatBoard::setTagFilter(const std::optional<QString>& tag) {
    tagFilter_ = tag;
    rebuild();
}

void ScreenplayBeatBoard::setStatusFilter(const std::optional<ScreenplayBeatStatus>& status) {
    statusFilter_ = status;
    rebuild();
}

QStringList ScreenplayBeatBoard::tagMenuEntries() const {
    QStringList entries{QStringLiteral("All tags")};
    entries << screenplayBeatTags(buildScreenplayBeats(document_));
    return entries;
}

QString ScreenplayBeatBoard::countText() const { return count_->text(); }
QStringList ScreenplayBeatBoard::columnTitles(ScreenplayBeatStatus status) const {
    const auto it = columns_.find(status);
    return it == columns_.end() ? QStringList() : it->second;
}
QWidget* ScreenplayBeatBoard::card(const QString& blockId) const {
    const auto it = cards_.find(blockId);
    return it == cards_.end() ? nullptr : it->second;
}
bool ScreenplayBeatBoard::showsEmptyText() const { return !empty_->isHidden(); }

void ScreenplayBeatBoard::rebuild() {
    const auto beats = filterScreenplayBeats(buildScreenplayBeats(document_),
                                             ScreenplayBeatFilter{statusFilter_, tagFilter_, unplannedOnly_});
    count_->setText(QString::number(beats.size()) + QStringLiteral(" scenes"));
    tagMenu_->setText(tagFilter_.value_or(QStringLiteral("All tags")));
    statusMenu_->setText(statusFilter_ ? screenplayBeatStatusLabel(*statusFilter_) : QStringLiteral("All statuses"));

    setUpdatesEnabled(false);
    while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    columns_.clear();
    cards_.clear();
    empty_->setVisible(beats.empty());
    body_->parentWidget()->parentWidget()->setVisible(!beats.empty());
    if (!beats.empty()) {
        QColor accent = TessarineColors::info;
        QColor tint = accent;
        tint.setAlphaF(0.16f);
        for (const ScreenplayBeatStatus status : kScreenplayBeatStatuses) {
            auto* box = new QFrame;
            box->setObjectName(QStringLiteral("beat-column-") + screenplayBeatStatusMetadataText(status));
            box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid rgba(255,255,255,50); border-radius: 10px; }")
                                   .arg(box->objectName()));
            auto* col = new QVBoxLayout(box);
            col->setContentsMargins(8, 8, 8, 8);
            col->setSpacing(6);
            auto* header = new QHBoxLayout;
            auto* label = new QLabel(screenplayBeatStatusLabel(status));
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
            header->addWidget(label, 1);
            int n = 0;
            for (const auto& b : beats) n += b.status == status ? 1 : 0;
            auto* count = new QLabel(QString::number(n));
            count->setStyleSheet(QStringLiteral("color: %1;").arg(beatHex(accent)));
            header->addWidget(count);
            col->addLayout(header);
            QStringList titles;
            for (const ScreenplayBeat& beat : beats) {
                if (beat.status != status) continue;
                titles << beat.title;
                auto* card = new BeatBoardCard;
                card->setObjectName(QStringLiteral("beat-card"));
                const bool selected = selectedId_ && *selectedId_ == beat.blockId;
                card->setStyleSheet(QStringLiteral("#beat-card { background: %1; border-radius: 8px; }")
                                        .arg(selected ? beatHex(tint) : QStringLiteral("rgba(255,255,255,18)")));
                card->setProperty("selected", selected);
                auto* cardColumn = new QVBoxLayout(card);
                cardColumn->setContentsMargins(8, 6, 4, 6);
                cardColumn->setSpacing(2);
                auto* top = new QHBoxLayout;
                auto* title = new QLabel;
                QFont semi = title->font();
                semi.setWeight(QFont::DemiBold);
                title->setFont(semi);
                title->setText(title->fontMetrics().elidedText(beat.title, Qt::ElideRight, 170));
                title->setToolTip(beat.title);
                top->addWidget(title, 1);
                auto* edit = new QToolButton;
                edit->setObjectName(QStringLiteral("beat-edit"));
                edit->setToolTip(QStringLiteral("Edit beat details"));
                edit->setAutoRaise(true);
                edit->setIcon(materialIcon(QStringLiteral("edit"), 16, TessarineColors::mist));
                const ScreenplayBeat copy = beat;
                connect(edit, &QToolButton::clicked, this, [this, copy] {
                    if (onEditDetails) onEditDetails(copy);
                });
                top->addWidget(edit);
                auto* move = new QToolButton;
                move->setObjectName(QStringLiteral("beat-status"));
                move->setToolTip(QStringLiteral("Change beat status"));
                move->setAutoRaise(true);
                move->setPopupMode(QToolButton::InstantPopup);
                move->setIcon(materialIcon(QStringLiteral("more_horiz"), 16, TessarineColors::mist));
                auto* menu = new QMenu(move);
                for (const ScreenplayBeatStatus s : kScreenplayBeatStatuses) {
                    const QString id = beat.blockId;
                    menu->addAction(screenplayBeatStatusLabel(s), this, [this, id, s] {
                        if (onStatusChanged) onStatusChanged(id, s);
                    });
                }
                move->setMenu(menu);
                top->addWidget(move);
                cardColumn->addLayout(top);
                auto* pages = new QLabel(beat.pageCount == 1 ? QStringLiteral("1 page")
                                                             : QString::number(beat.pageCount) + QStringLiteral(" pages"));
                QFont small = pages->font();
                small.setPointSize(11);
                pages->setFont(small);
                pages->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140);"));
                cardColumn->addWidget(pages);
                if (beat.beatTag) {
                    auto* tag = new QLabel(*beat.beatTag);
                    QFont t = tag->font();
                    t.setPointSize(12);
                    tag->setFont(t);
                    tag->setStyleSheet(QStringLiteral("color: %1;").arg(beatHex(accent)));
                    cardColumn->addWidget(tag);
                }
                if (beat.summary) {
                    auto* summary = new QLabel(*beat.summary);
                    QFont t = summary->font();
                    t.setPointSize(12);
                    summary->setFont(t);
                    summary->setWordWrap(true);
                    summary->setMaximumHeight(summary->fontMetrics().lineSpacing() * 2 + 2);
                    summary->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140);"));
                    cardColumn->addWidget(summary);
                }
                const QString id = beat.blockId;
                card->onTap = [this, id] {
                    if (onSelect) onSelect(id);
                };
                col->addWidget(card);
                cards_[beat.blockId] = card;
            }
            columns_[status] = titles;
            bodyLayout_->addWidget(box);
        }
        bodyLayout_->addStretch(1);
    }
    setUpdatesEnabled(true);
}

}  // namespace tessarine_studio
