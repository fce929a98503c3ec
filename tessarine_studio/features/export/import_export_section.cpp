/*
 * Lays out a scrolling page with two groups of clickable cards, one for importing and one for
 * exporting, and opens the matching dialog when a card is clicked. A card knows only its look and
 * an action; the section supplies that action when it creates the card. Import cards go through
 * openImport(), which looks up a registered command and falls back to a placeholder dialog, while
 * export cards launch their dialog's coroutine directly. Hovering drives a single number, hover_,
 * from which the card's paint code derives shadow, background and border.
 */
#include "features/export/import_export_section.h"

#include "features/export/project_export_dialog.h"
#include "features/export/prose_export_dialog.h"

#include "core/registry/registries.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/help/documentation_dialog.h"
#include "ui/utils/responsive.h"

#include "toolbar/flow_layout.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace tessarine_studio::export_screens {

namespace {

// All cards share one width, so how many fit in a row depends on the page width alone: three need
// 840 pixels plus the gaps.
constexpr int kCardWidth = 280;

// The label keeps its natural width and the line takes the rest of the row through its stretch
// factor.
QWidget* subsectionLabel(const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 24, 0, 12);
    layout->setSpacing(12);
    auto* label = new QLabel(text, row);
    QFont f = label->font();
    f.setPixelSize(12);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    auto* rule = new QFrame(row);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: rgba(128,128,128,60);"));
    layout->addWidget(label);
    layout->addWidget(rule, 1);
    return row;
}

// A placeholder for routes whose dialog belongs to a feature not in this studio.
void showUnavailable(QWidget* context, const QString& title) {
    auto* body = new QLabel(QStringLiteral("The %1 import is not available yet.").arg(title));
    body->setWordWrap(true);
    auto* dialog = new TessarineDialog(title, body, std::nullopt, 420);
    dialog->setObjectName(QStringLiteral("importPlaceholderDialog"));
    // The lambda captures nothing and takes both pointers as parameters, because parameters are
    // copied into the coroutine's frame. The lambda object itself is gone once this statement
    // ends, so captures would dangle after the first suspension.
    launch(QStringLiteral("ImportExportSection"), [](QWidget* c, TessarineDialog* d) -> QCoro::Task<void> {
        co_await showTessarineDialog(c, d, false);
    }(context, dialog));
}

}  // namespace

// The accent colours the icon, its tile and the action text here, and the border in paintEvent().
// The labels do not handle the mouse, so a click on them reaches the card.
IOCard::IOCard(const QString& icon, const QString& title, const QString& description, QColor accent,
               const QString& actionLabel, std::function<void()> action, QWidget* parent)
    : QFrame(parent), title_(title), accent_(accent), action_(std::move(action)) {
    setObjectName(QStringLiteral("ioCard"));
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(kCardWidth);
    setMinimumHeight(230);
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 20);
    column->setSpacing(10);
    auto* tile = new QLabel(this);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    QColor tint = accent;
    tint.setAlpha(36);
    // The HexArgb form keeps the alpha, which plain name() would drop: accent #2e8b57 with alpha
    // 36 becomes "#242e8b57".
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(tint.name(QColor::HexArgb)));
    tile->setPixmap(materialIcon(icon, 24, accent).pixmap(24, 24));
    auto* heading = new QLabel(title, this);
    QFont hf = heading->font();
    hf.setPixelSize(16);
    hf.setBold(true);
    heading->setFont(hf);
    auto* text = new QLabel(description, this);
    text->setWordWrap(true);
    QFont tf = text->font();
    tf.setPixelSize(13);
    text->setFont(tf);
    text->setStyleSheet(QStringLiteral("color: palette(placeholder-text); line-height: 150%;"));
    auto* actionRow = new QHBoxLayout;
    auto* actionText = new QLabel(actionLabel, this);
    actionText->setObjectName(QStringLiteral("cardAction"));
    QFont af = actionText->font();
    af.setPixelSize(13);
    af.setBold(true);
    actionText->setFont(af);
    actionText->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
    auto* arrow = new QLabel(this);
    arrow->setPixmap(materialIcon(QStringLiteral("arrow_forward"), 14, accent).pixmap(14, 14));
    actionRow->addWidget(actionText);
    actionRow->addWidget(arrow);
    actionRow->addStretch(1);
    column->addWidget(tile);
    column->addWidget(heading);
    // The description takes the spare height, which keeps the action row at the bottom of a card
    // whose text is short.
    column->addWidget(text, 1);
    column->addLayout(actionRow);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(160);
    // The animation only moves hover_ between 0 and 1 and asks for a repaint; the drawing itself
    // happens in paintEvent().
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hover_ = v.toDouble();
        update();
    });
}

// Runs the card's action through runGuarded(); a card without an action does nothing.
// mouseReleaseEvent() ends here, and calling it directly has the same effect as a click.
void IOCard::click() {
    if (action_) runGuarded(QStringLiteral("IOCard"), action_);
}

void IOCard::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    animation_->stop();
    // Starts from the current value instead of 0, so re-entering during a fade-out continues
    // smoothly from the shade on screen.
    animation_->setStartValue(hover_);
    animation_->setEndValue(1.0);
    animation_->start();
    QFrame::enterEvent(event);
}

// The reverse of enterEvent(): leaving when hover_ has reached 0.4 fades from 0.4 back to 0, again
// over 160 ms.
void IOCard::leaveEvent(QEvent* event) {
    hovered_ = false;
    animation_->stop();
    animation_->setStartValue(hover_);
    animation_->setEndValue(0.0);
    animation_->start();
    QFrame::leaveEvent(event);
}

void IOCard::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release, and only if the pointer is still over the card, so sliding off before
    // letting go cancels the click. Other buttons go to the base class.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        click();
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void IOCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Painting is clipped to the widget, so the card is drawn smaller to leave room for its
    // shadow, with most of it below, where the shadow reaches furthest.
    const QRectF card = QRectF(rect()).adjusted(4, 4, -4, -6);
    // Shadow: stronger and softer under the pointer.
    for (int i = 0; i < 6; ++i) {
        // Six overlapping layers, each larger and fainter than the one before, add up to a soft
        // edge. At rest the alpha goes from 6 for the first layer to 1 for the last; fully hovered
        // it goes from 14 to 2.
        QColor shadow(0, 0, 0, static_cast<int>((6 + 8 * hover_) / (i + 1)));
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawRoundedRect(card.adjusted(-i * 0.6, -i * 0.2 + 1, i * 0.6, i * (0.6 + hover_)), 14 + i, 14 + i);
    }
    const QColor rest = palette().color(QPalette::AlternateBase);
    const QColor lit = palette().color(QPalette::Base);
    QColor background;
    // Linear blend per channel: 0 gives the resting colour, 1 the lit one. A channel at 0.90 at
    // rest and 1.00 when lit is 0.95 at hover_ 0.5.
    background.setRgbF(rest.redF() + (lit.redF() - rest.redF()) * hover_,
                       rest.greenF() + (lit.greenF() - rest.greenF()) * hover_,
                       rest.blueF() + (lit.blueF() - rest.blueF()) * hover_);
    QColor border = palette().color(QPalette::Mid);
    border.setAlpha(70);
    QColor accentBorder = accent_;
    QColor edge;
    // The border blends in the same way, and its alpha rises from 70/255 to fully opaque, whatever
    // alpha the accent has.
    edge.setRgbF(border.redF() + (accentBorder.redF() - border.redF()) * hover_,
                 border.greenF() + (accentBorder.greenF() - border.greenF()) * hover_,
                 border.blueF() + (accentBorder.blueF() - border.blueF()) * hover_,
                 border.alphaF() + (1.0 - border.alphaF()) * hover_);
    // Drawn after the shadow layers, so the card covers their middle and only the rim remains
    // visible.
    p.setBrush(background);
    p.setPen(QPen(edge, 1.2));
    p.drawRoundedRect(card, 14, 14);
}

// The order matters: page_ and its column come first, each addCards() call creates the flow that
// the following cards are added to, and arrange() comes last because it needs the page's layout.
ImportExportSection::ImportExportSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("importExportSection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    page_ = new QWidget;
    scroll->setWidget(page_);
    auto* column = new QVBoxLayout(page_);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Import / Export"), page_);
    title->setObjectName(QStringLiteral("sectionTitle"));
    QFont tf(QStringLiteral("Plus Jakarta Sans"));
    tf.setPixelSize(32);
    tf.setBold(true);
    title->setFont(tf);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(new HelpIconButton(QStringLiteral("import_export"), container_, page_));
    column->addLayout(header);
    auto* lead = new QLabel(
        QStringLiteral("Bring your work in from other tools, or export your manuscript in the format you need."),
        page_);
    lead->setWordWrap(true);
    lead->setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 15px;"));
    column->addSpacing(6);
    column->addWidget(lead);

    // Takes the flow pointer by reference, so the call sets the member itself. Adding a card
    // before its group exists would go through a null pointer.
    const auto addCards = [&](const QString& label, rich_text_editor::FlowLayout*& flow) {
        column->addWidget(subsectionLabel(label, page_));
        auto* holder = new QWidget(page_);
        flow = new rich_text_editor::FlowLayout(holder, 20);
        column->addWidget(holder);
    };
    addCards(QStringLiteral("IMPORT"), importFlow_);
    // The inner lambda is stored in the card and outlives this constructor, so it copies source
    // and holds only this, which lives as long as its cards.
    const auto importCard = [this](const QString& icon, const QString& title, const QString& text, QColor accent,
                                   commands::ImportSource source) {
        importFlow_->addWidget(
            new IOCard(icon, title, text, accent, QStringLiteral("Import"), [this, source] { openImport(source); }));
    };
    importCard(QStringLiteral("folder_zip"), QStringLiteral("Scrivener"),
               QStringLiteral("Import a Scrivener project (.scriv or .zip) and convert your manuscript, structure, and "
                              "notes into Tessarine."),
               QColor(0x8E, 0x5B, 0xD9), commands::ImportSource::scrivener);
    importCard(QStringLiteral("description"), QStringLiteral("Markdown"),
               QStringLiteral("Import one or more .md files. Headings are detected as chapters and scenes — review and "
                              "adjust before importing."),
               QColor(0x2E, 0x8B, 0x57), commands::ImportSource::markdown);
    importCard(
        QStringLiteral("article"), QStringLiteral("Word (DOCX)"),
        QStringLiteral("Import a Microsoft Word document. Heading 1 paragraphs become chapters, Heading 2+ become "
                       "scenes, with formatting preserved."),
        QColor(0x2B, 0x6C, 0xD4), commands::ImportSource::docx);

    addCards(QStringLiteral("EXPORT"), exportFlow_);
    // Every export dialog is reached through the same signature, a context widget and the
    // container, so a new format needs only one more call here. The returned task is handed to
    // launch(), since a click handler cannot await it.
    const auto exportCard = [this](const QString& icon, const QString& title, const QString& text, QColor accent,
                                   std::function<QCoro::Task<void>(QWidget*, ProviderContainer&)> open) {
        exportFlow_->addWidget(new IOCard(icon, title, text, accent, QStringLiteral("Export"), [this, open] {
            launch(QStringLiteral("ImportExportSection"), open(this, container_));
        }));
    };
    exportCard(
        QStringLiteral("menu_book"), QStringLiteral("EPUB"),
        QStringLiteral("Export your manuscript as an EPUB file, ready for e-readers and self-publishing platforms."),
        QColor(0xD9, 0x7B, 0x29), &EpubExportDialog::show);
    exportCard(QStringLiteral("picture_as_pdf"), QStringLiteral("PDF"),
               QStringLiteral("Generate a print-ready PDF from your manuscript with customisable formatting and layout "
                              "options."),
               QColor(0xC6, 0x3B, 0x3B), &PdfExportDialog::show);
    exportCard(
        QStringLiteral("article"), QStringLiteral("DOCX"),
        QStringLiteral("Export to Microsoft Word format for sharing with editors, agents, or collaborators who use "
                       "Word."),
        QColor(0x2B, 0x6C, 0xD4), &DocxExportDialog::show);
    exportCard(
        QStringLiteral("folder_zip"), QStringLiteral("Project Folder"),
        QStringLiteral("Export the whole project as a ZIP of folders and files — chapters and world/planning nodes "
                       "as Markdown, diagrams as Mermaid."),
        QColor(0x1F, 0x9E, 0x9A),
        [](QWidget* context, ProviderContainer& c) { return ProjectExportDialog::show(context, c); });
    column->addStretch(1);
    arrange();
}

// Searches the whole page, so cards of both groups are found although they sit inside separate
// holder widgets.
QList<IOCard*> ImportExportSection::cards() const { return page_->findChildren<IOCard*>(); }

// Matches the full title, case included, and returns null if there is none. The titles must stay
// distinct for this to work: the Word import card is "Word (DOCX)" and the export card "DOCX".
IOCard* ImportExportSection::card(const QString& title) const {
    for (IOCard* c : cards())
        if (c->title() == title) return c;
    return nullptr;
}

// The import dialog is looked up at click time, so a command registered after this page was built
// is still found. With none registered, the placeholder names the source that was clicked.
void ImportExportSection::openImport(commands::ImportSource source) {
    if (const auto* open = registries(container_).command(commands::showImportDialog)) {
        (*open)(this, container_, source);
        return;
    }
    // The last branch covers docx by elimination, so a new import source needs a branch of its own
    // here or it will be shown as Word.
    showUnavailable(this, source == commands::ImportSource::scrivener  ? QStringLiteral("Scrivener")
                          : source == commands::ImportSource::markdown ? QStringLiteral("Markdown")
                                                                       : QStringLiteral("Word (DOCX)"));
}

// The screen class can change with the size, so the margins are worked out again on each resize.
void ImportExportSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// Only the side margins vary; top and bottom stay at 32. At 48 a page 1000 pixels wide leaves 904
// for the cards, at 16 a page 400 wide leaves 368.
void ImportExportSection::arrange() {
    side_ = isMobileScreen(*this) ? 16 : 48;
    page_->layout()->setContentsMargins(side_, 32, side_, 32);
}

}  // namespace tessarine_studio::export_screens
