/*
 * Shows a column of template cards of which one is selected, and reports the choice or a
 * cancellation through two callbacks. The state is the selected key and the picked picture;
 * rebuild() derives the cards and the Apply button from it, so a change of key goes through
 * select(), which ends in a rebuild. The picture selector inside a card is the exception: it
 * writes the picked picture directly. Cards are thrown away and made anew on each rebuild, so no
 * pointer to one may be kept.
 */
#include "features/covers/cover_template_gallery.h"

#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace cover = tessarine_export::cover;
using cover::CoverTemplate;
using cover::CoverTemplateKey;
using cover::CoverTemplates;

namespace {

// Expects six hex digits with or without "#": "#1A2B3C" is read as FF1A2B3C, which is opaque. Text
// that is no hex number, or too long for 32 bits with the FF in front, gives white.
QColor templateColour(const std::string& text) {
    QString hex = QString::fromStdString(text).remove(QLatin1Char('#'));
    bool ok = false;
    const uint value = (QStringLiteral("FF") + hex).toUInt(&ok, 16);
    return ok ? QColor::fromRgba(value) : QColor(Qt::white);
}

// The miniature cover of a template: its colours, bars where the title and creator go.
class SchematicPreview : public QWidget {
public:
    SchematicPreview(const CoverTemplate& t, QWidget* parent) : QWidget(parent), t_(t) { setFixedSize(52, 72); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Two pixels inside the 52 x 72 widget on every side, so that the smoothed outline is not
        // cut off.
        const QRectF card(2, 2, 48, 68);
        p.setPen(QPen(QColor(0, 0, 0, 40), 1));
        p.setBrush(templateColour(t_.palette.front));
        p.drawRoundedRect(card, 4, 4);
        const QColor title = templateColour(t_.palette.title);
        // A blank template has no title or creator to hint at, so the drawing ends after the word.
        if (t_.blank) {
            p.setPen(QColor(0x9e, 0x9e, 0x9e));
            QFont f = font();
            f.setPixelSize(9);
            f.setBold(true);
            p.setFont(f);
            p.drawText(card, Qt::AlignCenter, QStringLiteral("Empty"));
            return;
        }
        // The top bar starts at y = 10; with the 16 pixel picture icon drawn there first, it moves
        // down to 32 and keeps a gap of 6 below the icon.
        double y = card.top() + 8;
        if (t_.requiresArtwork) {
            QColor icon = title;
            icon.setAlphaF(0.7);
            p.drawPixmap(QPointF(card.center().x() - 8, y), materialIcon(QStringLiteral("image"), 16, icon).pixmap(16));
            y += 22;
        }
        const bool centred = t_.previewAlignment == cover::CoverTextAlignment::center;
        // Centred bars are placed around the card's middle at x = 26, so a width of 28 starts at
        // 12; the others start at x = 8, whatever their width.
        const auto bar = [&](double width, double height, QColor colour, double top) {
            const double left = centred ? card.center().x() - width / 2 : card.left() + 6;
            p.fillRect(QRectF(left, top, width, height), colour);
        };
        bar(centred ? 28 : 34, 4, title, y);
        QColor soft = title;
        soft.setAlphaF(0.7);
        bar(centred ? 20 : 24, 3, soft, y + 7);
        // Placed from the bottom edge, at y = 60, so it stays put whether or not the icon pushed
        // the title bars down.
        bar(centred ? 18 : 22, 3, templateColour(t_.palette.secondary), card.bottom() - 10);
    }

private:
    // A reference, not a copy: the template has to outlive the preview.
    const CoverTemplate& t_;
};

}  // namespace

CoverTemplateGallery::CoverTemplateGallery(std::vector<tessarine_client::IllustrationAsset> assets,
                                           std::function<void(const CoverTemplateSelection&)> onApply,
                                           std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), assets_(std::move(assets)), onApply_(std::move(onApply)), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("coverTemplateGallery"));
    // Preselects the first picture, so an artwork template can be applied as soon as it is chosen.
    // Without pictures this stays unset.
    if (!assets_.empty()) artwork_ = assets_.front().id.toString();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(materialIcon(QStringLiteral("dashboard_customize"), 18, currentTheme().colorScheme.primary).pixmap(18));
    header->addWidget(icon);
    auto* heading = new QLabel(QStringLiteral("TEMPLATES & PRESETS"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: 800; letter-spacing: 1.1px; font-size: 12px;"));
    header->addWidget(heading, 1);
    auto* close = new QToolButton(this);
    close->setIcon(materialIcon(QStringLiteral("close"), 18, QColor(0x44, 0x44, 0x44)));
    close->setToolTip(QStringLiteral("Close gallery"));
    close->setAccessibleName(QStringLiteral("Close gallery"));
    close->setAutoRaise(true);
    // Closing and cancelling run the same callback and hand over no selection. It is called
    // unchecked, so the creator of the gallery has to pass a callable one.
    connect(close, &QToolButton::clicked, this, [this] { onClose_(); });
    header->addWidget(close);
    layout->addLayout(header);
    auto* line = new QLabel(
        QStringLiteral("Choose a starter layout. You can customize all colors, fonts, and elements after applying."), this);
    line->setWordWrap(true);
    layout->addWidget(line);
    // Only the contents of this holder are replaced by rebuild(); the header above it and the
    // buttons below it stay.
    cards_ = new QWidget(this);
    new QVBoxLayout(cards_);
    cards_->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cards_);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cover-template-cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { onClose_(); });
    apply_ = new QPushButton(materialIcon(QStringLiteral("check"), 16, Qt::white), QStringLiteral("Apply template"), this);
    apply_->setObjectName(QStringLiteral("cover-apply-template-button"));
    apply_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 6px 12px; }"
                                         "QPushButton:disabled { background: #c9c9cf; }")
                              .arg(currentTheme().colorScheme.primary.name()));
    connect(apply_, &QPushButton::clicked, this, [this] {
        // The selection points at the template and does not own it. A picture may still be
        // remembered while another template is selected, so it is added for the full-bleed key
        // alone.
        CoverTemplateSelection selection{&CoverTemplates::byKey(key_), std::nullopt};
        if (key_ == CoverTemplateKey::fullBleedArtwork) selection.artworkAssetId = artwork_;
        onApply_(selection);
    });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(apply_, 1);
    layout->addLayout(buttons);
    // Has to come last, because it fills cards_ and switches apply_, which must both exist by
    // then.
    rebuild();
}

void CoverTemplateGallery::select(CoverTemplateKey key) {
    const CoverTemplate& t = CoverTemplates::byKey(key);
    // The card is disabled in this case, but a caller can get here without a click; the earlier
    // selection then stays.
    if (t.requiresArtwork && assets_.empty()) return;
    key_ = key;
    if (t.requiresArtwork && !artwork_ && !assets_.empty()) artwork_ = assets_.front().id.toString();
    // Runs even when the key is unchanged: a click on the selected card has just unchecked it, and
    // the rebuild checks it again.
    rebuild();
}

void CoverTemplateGallery::rebuild() {
    QLayout* list = cards_->layout();
    // takeAt() only unhooks the entry, so the card and its layout item are deleted separately.
    // Deleting the card takes its labels, preview and selector along.
    while (QLayoutItem* item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QColor primary = currentTheme().colorScheme.primary;
    for (const CoverTemplate& t : CoverTemplates::all()) {
        const bool available = !(t.requiresArtwork && assets_.empty());
        const bool selected = t.key == key_;
        auto* card = new QPushButton(cards_);
        // Drops the first 17 characters of the key's text; a text shorter than that would make
        // substr throw.
        card->setObjectName(QString::fromStdString("cover-template-card-" + templateKeyText(t.key).substr(17)));
        // The cards form no exclusive group. That just one is checked follows from comparing each
        // key with key_ here.
        card->setCheckable(true);
        card->setChecked(selected);
        card->setEnabled(available);
        card->setAccessibleName(QString::fromStdString(t.label));
        card->setStyleSheet(selected ? QStringLiteral("QPushButton { border: 2px solid %1; border-radius: 10px; "
                                                      "background: %2; text-align: left; }")
                                           .arg(primary.name(), withOpacity(primary, 0.08).name(QColor::HexArgb))
                                     : QStringLiteral("QPushButton { border: 1px solid #d8d8dc; border-radius: 10px; "
                                                      "background: white; text-align: left; }"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(8, 8, 8, 8);
        // A button sizes itself by its own text, of which a card has none: it is as tall as what it holds.
        row->setSizeConstraint(QLayout::SetMinimumSize);
        row->addWidget(new SchematicPreview(t, card), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel(QString::fromStdString(t.label) + (selected ? QStringLiteral("  ✓") : QString()), card);
        name->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;")
                                .arg(selected ? primary.name() : available ? QStringLiteral("#1c1b1f") : QStringLiteral("#9e9e9e")));
        auto* description = new QLabel(QString::fromStdString(t.description), card);
        description->setWordWrap(true);
        description->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;")
                                       .arg(available ? QStringLiteral("#5f5f66") : QStringLiteral("#b0b0b0")));
        texts->addWidget(name);
        texts->addWidget(description);
        // An artwork template has three looks: without pictures a notice, when selected the
        // picture selector, and otherwise just name and description.
        if (t.requiresArtwork && !available) {
            auto* notice = new QLabel(QStringLiteral("ⓘ Upload or add illustration assets to use this template"), card);
            notice->setWordWrap(true);
            notice->setStyleSheet(QStringLiteral("font-size: 11px; color: #5f5f66;"));
            texts->addWidget(notice);
        } else if (t.requiresArtwork && selected) {
            auto* caption = new QLabel(QStringLiteral("Front cover artwork"), card);
            caption->setStyleSheet(QStringLiteral("font-size: 11px; color: #5f5f66;"));
            auto* pick = new QComboBox(card);
            pick->setObjectName(QStringLiteral("cover-template-artwork-selector"));
            pick->setAccessibleName(QStringLiteral("Front cover artwork"));
            // Names are shortened to 220 pixels for display, while the id is stored as item data,
            // so two names that look alike still lead to the right picture.
            for (const auto& a : assets_)
                pick->addItem(pick->fontMetrics().elidedText(QString::fromStdString(a.originalFileName), Qt::ElideRight, 220),
                              QString::fromStdString(a.id.toString()));
            if (artwork_) pick->setCurrentIndex(pick->findData(QString::fromStdString(*artwork_)));
            // Reacts to the user's choice only, not to setCurrentIndex() above. No rebuild
            // follows, so the selector in use is not deleted under its own signal.
            connect(pick, &QComboBox::activated, this,
                    [this, pick](int index) { artwork_ = pick->itemData(index).toString().toStdString(); });
            texts->addWidget(caption);
            texts->addWidget(pick);
        }
        row->addLayout(texts, 1);
        // Copied so that the click handler holds a plain value and not a reference into the
        // template list.
        const CoverTemplateKey key = t.key;
        // Queued: the card is rebuilt by the choice it reports.
        connect(card, &QPushButton::clicked, this, [this, key] { select(key); }, Qt::QueuedConnection);
        list->addWidget(card);
    }
    // Every other template can be applied at once; the full-bleed one needs a picture with a
    // non-empty id.
    apply_->setEnabled(key_ != CoverTemplateKey::fullBleedArtwork ||
                       (!assets_.empty() && artwork_ && !artwork_->empty()));
}

}  // namespace tessarine_studio
