/*
 * Shows a layout proposal as a scrollable list of page tiles, lets the user select pages, and
 * hands the chosen ones to an accept action. showStoryAssistDialog lays the widget over the window
 * and waits for its finished signal; finish stores the result before emitting it. proposal_,
 * selection_ and regenerating_ are the state, and showProposal and refreshSelection bring the
 * widgets in line with them after a change. Tiles are built in batches as the list is scrolled.
 * commit and rerun are coroutines that hold the dialog through a QPointer and test it after each
 * wait, since it may be destroyed meanwhile.
 */
#include "features/story_assist/story_assist_dialog.h"

#include "features/story_assist/story_beat_parser.h"

#include "core/state/guarded.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_theme.h"

#include "protocol/json.h"
#include "ui/theme/theme_fonts.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <array>
#include <utility>

namespace tessarine_studio {

namespace {

// Upper limit per call of buildMoreTiles, so that many small tiles cannot hold up the interface in
// one go.
constexpr std::size_t kTileBatch = 8;
// Pixels of tiles to build ahead before the list has its size.
constexpr int kMinimumLookAhead = 600;

// Without a valid color the icon takes the theme's onSurface color at the time of the call.
QIcon icon(const QString& name, const QColor& color = {}) {
    return materialIcon(name, 20, color.isValid() ? color : currentTheme().colorScheme.onSurface);
}

// The button is made without a parent; the layout it is added to gives it one. The tooltip doubles
// as the accessible name, since there is no visible text.
QToolButton* iconButton(const QString& objectName, const QString& iconName, const QString& tooltip) {
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icon(iconName));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    return button;
}

QLabel* chip(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setContentsMargins(8, 2, 8, 2);
    return label;
}

// Only 1 takes the singular, so zero reads "0 pages".
QString plural(qsizetype n, const QString& one, const QString& many) {
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}

// The plain text of a Delta: its inserts joined; empty for none or text that is no JSON list.
QString deltaText(const std::optional<QString>& delta) {
    if (!delta || delta->isEmpty()) return {};
    try {
        const auto ops = tessarine_client::parseJson(delta->toStdString());
        if (!ops.is_array()) return {};
        QString out;
        for (const auto& op : ops) {
            // Entries that are not objects or have no insert are skipped rather than spoiling the
            // rest.
            if (!op.is_object()) continue;
            const auto insert = op.find("insert");
            if (insert == op.end()) continue;
            // An insert that is not a string, such as an embedded object, is shown as its JSON.
            out += insert->is_string() ? QString::fromStdString(insert->get<std::string>())
                                       : QString::fromStdString(insert->dump());
        }
        return out;
    } catch (const std::exception&) {
        // Text that cannot be parsed leaves the row empty instead of stopping the tile from being
        // built.
        return {};
    }
}

QString metadataLabel(const ProposalElement& element, const char* key) {
    const std::string* text = proposalMetadataText(element, key);
    return text ? QString::fromStdString(*text) : QString();
}

// An element's wrapped text. The list's layout asks every row's height for a few widths on each
// pass and a plain label shapes its text anew each time; the text is set once, so the answers
// are kept until the font changes.
class RowText final : public QLabel {
public:
    using QLabel::QLabel;

    // Answers from the last four widths measured. The cache knows nothing of the text, so code
    // that calls setText after the first layout would also have to clear it.
    int heightForWidth(int width) const override {
        for (const auto& [w, h] : heights_)
            if (w == width) return h;
        const int height = QLabel::heightForWidth(width);
        // Slots are reused in turn, so a fifth width replaces the oldest one.
        heights_[next_++ % heights_.size()] = {width, height};
        return height;
    }

protected:
    void changeEvent(QEvent* event) override {
        // Cleared before the base class reacts, so a height asked for during its handling is
        // measured with the new font.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) forget();
        QLabel::changeEvent(event);
    }

private:
    void forget() {
        heights_.fill({-2, 0});
        next_ = 0;
    }

    // Mutable because heightForWidth is const. The width -2 marks a slot that holds no answer yet.
    mutable std::array<std::pair<int, int>, 4> heights_{{{-2, 0}, {-2, 0}, {-2, 0}, {-2, 0}}};
    mutable std::size_t next_ = 0;
};

struct Label {
    QString icon;
    QString text;
};

// Picks icon and text by kind. Text elements take their words from the delta, balloons and
// captions from `text`, and a kind not listed gets a neutral icon.
Label labelFor(const ProposalElement& e) {
    const QString text = e.text.value_or(QString());
    if (e.kind == u"text") return {QStringLiteral("notes"), deltaText(e.delta)};
    if (e.kind == u"image" || e.kind == u"artwork") {
        const QString note = metadataLabel(e, "note");
        // The lead is used only when there is a note, as in "Art placeholder — a red fox". Without
        // one, both kinds read "Artwork placeholder".
        const QString lead = e.kind == u"image" ? QStringLiteral("Art placeholder \u2014 ")
                                                : QStringLiteral("Artwork placeholder \u2014 ");
        return {e.kind == u"image" ? QStringLiteral("image") : QStringLiteral("broken_image"),
                note.isEmpty() ? QStringLiteral("Artwork placeholder") : lead + note};
    }
    // A balloon by Hero saying Hi reads "Hero: Hi"; without a speaker the text stands alone, with
    // no colon.
    if (e.kind == u"balloon") {
        const QString speaker = metadataLabel(e, "speaker");
        return {QStringLiteral("chat_bubble_outline"), speaker.isEmpty() ? text : speaker + QStringLiteral(": ") + text};
    }
    if (e.kind == u"caption") return {QStringLiteral("crop_square"), text};
    return {QStringLiteral("check_box_outline_blank"), text};
}

// "page 2 · panel 1"; empty without a source or with neither number.
QString sourceText(const ProposalElement& e) {
    if (!e.source) return {};
    QStringList parts;
    if (e.source->page) parts << QStringLiteral("page %1").arg(*e.source->page);
    if (e.source->panel) parts << QStringLiteral("panel %1").arg(*e.source->panel);
    return parts.join(QStringLiteral(" \u00B7 "));
}

// The text is taken by value because the coroutine goes on after the click handler that started it
// has returned.
QCoro::Task<void> showSource(QWidget* context, QString text) {
    auto* body = new QLabel(QStringLiteral("\u2026\n") + text + QStringLiteral("\n\u2026"));
    body->setObjectName(QStringLiteral("story-source-text"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Caps the label at about eight lines of its font.
    body->setMaximumHeight(body->fontMetrics().lineSpacing() * 8 + 4);
    auto* close = new DialogActionButton(QStringLiteral("Close"), DialogActionButton::Kind::secondary);
    auto* dialog = new TessarineDialog(QStringLiteral("Source reference"), body, QList<QWidget*>{close}, 420);
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    auto showing = showTessarineDialog(context, dialog, true);
    co_await std::move(showing);
}

}  // namespace

// ---- the source dialog -------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> showStoryAssistSourceDialog(QWidget* context, bool isComic) {
    // Asks for the text and returns it only if "Generate layout" was pressed. An empty field then
    // gives an empty string, which differs from the nullopt of a cancel; rerun treats both as
    // nothing to do.
    auto* field = new QPlainTextEdit;
    field->setObjectName(QStringLiteral("story-assist-source"));
    field->setFixedWidth(480);
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(line * 8 + 16);
    field->setMaximumHeight(line * 16 + 16);
    field->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid palette(mid); border-radius: 8px; "
                                        "padding: 6px; }"));
    field->setPlaceholderText(isComic ? QStringLiteral("[PAGE 1]\n[PANEL 1]\nHero: Dialogue line\n// An illustration "
                                                       "note\n\n[PAGE 2]\n...")
                                      : QString::fromUtf16(u"Once upon a time there was a fox.\n\nThe fox found a "
                                                           u"lantern\u2026"));
    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* generate = new DialogActionButton(QStringLiteral("Generate layout"), DialogActionButton::Kind::primary);
    generate->setObjectName(QStringLiteral("story-assist-generate"));
    auto* dialog = new TessarineDialog(isComic ? QStringLiteral("Paste a comic script") : QStringLiteral("Paste a manuscript"),
                                       field, QList<QWidget*>{cancel, TessarineDialog::actionGap(12), generate}, 528);
    // Held jointly by the click handler and the coroutine, so the text does not depend on the
    // field still existing once the dialog has closed.
    auto result = std::make_shared<std::optional<QString>>();
    QObject::connect(generate, &QPushButton::clicked, dialog, [=] {
        *result = field->toPlainText();
        // The text is stored before closing, because closing is what lets the waiting coroutine go
        // on and read it.
        dialog->closeWith(1);
    });
    // Leaves the result unset, so the caller gets nullopt.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    field->setFocus();
    auto showing = showTessarineDialog(context, dialog, true);
    co_await std::move(showing);
    co_return *result;
}

// ---- the review --------------------------------------------------------------------------------------

StoryAssistDialog::StoryAssistDialog(StorySourceModel source, LayoutProposal proposal, StoryAssistAcceptAction onAccept,
                                     StoryAssistRerunAction onRerun, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), proposal_(std::move(proposal)), onAccept_(std::move(onAccept)),
      onRerun_(std::move(onRerun)) {
    setObjectName(QStringLiteral("storyAssistDialog"));
    setAttribute(Qt::WA_StyledBackground);
    // The dialog itself must be able to take focus, or keyPressEvent would not see Escape when no
    // child has it.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget;
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(16, 8, 8, 8);
    auto* title = new QLabel(QStringLiteral("Story assist review"));
    QFont titleFont = title->font();
    setScaledSize(titleFont, titleFont, 1.3);
    titleFont.setBold(true);
    title->setFont(titleFont);
    topRow->addWidget(title, 1);
    rerun_ = iconButton(QStringLiteral("story-assist-rerun"), QStringLiteral("refresh"),
                        QStringLiteral("Re-run with updated source"));
    // `this` becomes a QPointer in the coroutine's parameter, which is how rerun notices that the
    // dialog has gone.
    connect(rerun_, &QToolButton::clicked, this, [this] { launch(QStringLiteral("StoryAssistDialog"), rerun(this)); });
    topRow->addWidget(rerun_);
    auto* close = iconButton(QStringLiteral("story-assist-close"), QStringLiteral("close"), QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, [this] { finish(std::nullopt); });
    topRow->addWidget(close);
    column->addWidget(top);

    auto* summary = new QWidget;
    auto* summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(16, 4, 16, 8);
    pageCount_ = new QLabel;
    pageCount_->setObjectName(QStringLiteral("story-assist-page-count"));
    artCount_ = chip(QStringLiteral("story-assist-art-count"));
    artCount_->setStyleSheet(QStringLiteral("#story-assist-art-count { border: 1px solid palette(mid); "
                                            "border-radius: 10px; }"));
    warnings_ = chip(QStringLiteral("story-assist-warnings"));
    const auto& scheme = currentTheme().colorScheme;
    // Used when the theme defines no error color; the same color serves the warning chip and the
    // error line.
    const QColor errorBack = scheme.error.isValid() ? scheme.error : QColor(0xB3261E);
    warnings_->setStyleSheet(QStringLiteral("#story-assist-warnings { background: %1; color: %2; border-radius: 10px; }")
                                 .arg(errorBack.name(), (scheme.onError.isValid() ? scheme.onError : Qt::white).name()));
    summaryRow->addWidget(pageCount_);
    summaryRow->addSpacing(8);
    summaryRow->addWidget(artCount_);
    summaryRow->addWidget(warnings_);
    summaryRow->addStretch(1);
    column->addWidget(summary);
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("story-assist-error"));
    error_->setWordWrap(true);
    error_->setContentsMargins(16, 0, 16, 8);
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(errorBack.name()));
    error_->hide();
    column->addWidget(error_);

    list_ = new QScrollArea;
    list_->setObjectName(QStringLiteral("story-assist-pages"));
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    tileColumn_ = new QVBoxLayout(content);
    tileColumn_->setContentsMargins(16, 0, 16, 16);
    tileColumn_->setSpacing(12);
    // This stretch stays the last item for good: buildMoreTiles inserts in front of it and
    // showProposal removes everything but it. It also keeps a few tiles at the top of a tall list.
    tileColumn_->addStretch(1);
    list_->setWidget(content);
    empty_ = new QLabel(QStringLiteral("Nothing to review yet."));
    empty_->setAlignment(Qt::AlignCenter);
    // List and empty label have the same stretch and share one place; showProposal makes just one
    // of them visible.
    column->addWidget(list_, 1);
    column->addWidget(empty_, 1);
    // Tiles are made as the list nears its end, so a long proposal opens at once.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildTilesInView(); });
    // New tiles change the scroll range, so this signal leads to a further check after each
    // layout, until the content reaches far enough below the view or the pages run out.
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { buildTilesInView(); });

    auto* bottom = new QWidget;
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 8, 16, 12);
    rejectAll_ = new DialogActionButton(QStringLiteral("Reject all"), DialogActionButton::Kind::secondary);
    rejectAll_->setObjectName(QStringLiteral("reject-all"));
    connect(rejectAll_, &QPushButton::clicked, this, [this] { rejectAll(); });
    acceptSelected_ = new DialogActionButton(QStringLiteral("Accept selected (0)"), DialogActionButton::Kind::secondary);
    acceptSelected_->setObjectName(QStringLiteral("accept-selected"));
    connect(acceptSelected_, &QPushButton::clicked, this, [this] { acceptSelected(); });
    acceptAll_ = new DialogActionButton(QStringLiteral("Accept all"), DialogActionButton::Kind::primary);
    acceptAll_->setObjectName(QStringLiteral("accept-all"));
    connect(acceptAll_, &QPushButton::clicked, this, [this] { acceptAll(); });
    bottomRow->addWidget(rejectAll_);
    bottomRow->addStretch(1);
    bottomRow->addWidget(acceptSelected_);
    bottomRow->addSpacing(8);
    bottomRow->addWidget(acceptAll_);
    column->addWidget(bottom);
    // Comes last because it touches the labels, the list and the buttons made above.
    showProposal();
}

// Looks in both places where elements can be: directly on the page for picture books, inside
// panels for comics. The kind decides, not the isPlaceholder flag.
int StoryAssistDialog::artPlaceholderCount(const LayoutProposal& proposal) {
    int count = 0;
    auto isArt = [](const ProposalElement& e) { return e.kind == u"artwork" || e.kind == u"image"; };
    for (const auto& page : proposal.pages) {
        for (const auto& e : page.elements) count += isArt(e);
        for (const auto& panel : page.panels)
            for (const auto& e : panel.elements) count += isArt(e);
    }
    return count;
}

// Rebuilds the view from proposal_. It leaves selection_ alone, so a caller that swaps the
// proposal must clear the selection first.
void StoryAssistDialog::showProposal() {
    const auto pages = static_cast<qsizetype>(proposal_.pages.size());
    pageCount_->setText(plural(pages, QStringLiteral("page"), QStringLiteral("pages")));
    artCount_->setText(plural(artPlaceholderCount(proposal_), QStringLiteral("art placeholder"),
                              QStringLiteral("art placeholders")));
    const auto warnings = static_cast<qsizetype>(proposal_.warnings.size());
    warnings_->setVisible(warnings > 0);
    warnings_->setText(plural(warnings, QStringLiteral("warning"), QStringLiteral("warnings")));
    QStringList tooltip(proposal_.warnings.begin(), proposal_.warnings.end());
    warnings_->setToolTip(tooltip.join(u'\n'));
    // Drop the tiles of the previous proposal.
    while (tileColumn_->count() > 1) {
        // takeAt passes ownership of the layout item to this loop, hence the delete. The widget
        // goes through deleteLater, so events still under way for it can finish.
        QLayoutItem* item = tileColumn_->takeAt(0);
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    // The map points at check boxes of the tiles just dropped, so it must be emptied before
    // refreshSelection runs again.
    tiles_.clear();
    nextTile_ = 0;
    list_->setVisible(pages > 0);
    empty_->setVisible(pages == 0);
    buildMoreTiles();
    // buildMoreTiles refreshes only if it built something; with no pages, this call is what
    // disables the buttons.
    refreshSelection();
}

// Builds more once the end is less than one view height away. With a maximum of 2000 and a view of
// 500 that starts at 1500; when everything fits, the maximum is 0 and the test holds at once.
void StoryAssistDialog::buildTilesInView() {
    const QScrollBar* bar = list_->verticalScrollBar();
    if (bar->value() >= bar->maximum() - list_->viewport()->height()) buildMoreTiles();
}

void StoryAssistDialog::buildMoreTiles() {
    // About one screen more of tiles, at least one: a comic page's tile alone can fill the list,
    // and every tile built is laid out again on each pass of the list's layout.
    const int wanted = std::max(list_->viewport()->height(), kMinimumLookAhead);
    int added = 0;
    std::size_t built = 0;
    // One tile is built even if it is taller than the wanted height. After that, height or count
    // ends the batch, and nextTile_ remembers where the next one starts.
    while (nextTile_ < proposal_.pages.size() && (built == 0 || added < wanted) && built < kTileBatch) {
        QWidget* tile = pageTile(proposal_.pages[nextTile_++]);
        // One before the end, to stay in front of the closing stretch.
        tileColumn_->insertWidget(tileColumn_->count() - 1, tile);
        // The tile has not been laid out yet, so its size hint serves as the estimate.
        added += tile->sizeHint().height() + tileColumn_->spacing();
        ++built;
    }
    if (built > 0) refreshSelection();
}

// Builds the card for one page and registers its check box in tiles_. Comic pages show one
// sub-card per panel; other pages list their elements directly.
QWidget* StoryAssistDialog::pageTile(const ProposalPage& page) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("story-page-%1").arg(page.number));
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    auto* header = new QHBoxLayout;
    auto* check = new QCheckBox;
    check->setObjectName(QStringLiteral("story-page-check-%1").arg(page.number));
    check->setAccessibleName(QStringLiteral("Select page %1").arg(page.number));
    // The handlers keep the number rather than the page, because `page` refers into proposal_,
    // which a re-run replaces while old tiles may still await deletion.
    const std::int64_t number = page.number;
    // A click goes through toggle to refreshSelection, which sets the boxes with signals blocked,
    // so the change does not come back here.
    connect(check, &QCheckBox::toggled, this, [this, number](bool on) { toggle(number, on); });
    header->addWidget(check);
    auto* title = new QLabel(QStringLiteral("Page %1").arg(page.number));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title);
    auto* kind = chip(QStringLiteral("story-page-kind"));
    kind->setText(page.kind == u"comic" ? QStringLiteral("comic") : QStringLiteral("picture book"));
    kind->setStyleSheet(QStringLiteral("border: 1px solid palette(mid); border-radius: 10px;"));
    header->addWidget(kind);
    if (!page.warnings.empty()) {
        auto* warning = new QLabel;
        warning->setObjectName(QStringLiteral("story-page-warning-%1").arg(page.number));
        warning->setPixmap(icon(QStringLiteral("warning"), currentTheme().colorScheme.error).pixmap(18, 18));
        QStringList lines(page.warnings.begin(), page.warnings.end());
        warning->setToolTip(lines.join(u'\n'));
        header->addWidget(warning);
    }
    header->addStretch(1);
    auto* accept = iconButton(QStringLiteral("accept-page-%1").arg(page.number), QStringLiteral("check_circle"),
                              QStringLiteral("Accept page"));
    // Accept and reject on a tile only change the selection. Pages go to the accept action from
    // the two accept buttons at the bottom.
    connect(accept, &QToolButton::clicked, this, [this, number] { toggle(number, true); });
    auto* reject = iconButton(QStringLiteral("reject-page-%1").arg(page.number), QStringLiteral("cancel"),
                              QStringLiteral("Reject page"));
    connect(reject, &QToolButton::clicked, this, [this, number] { toggle(number, false); });
    header->addWidget(accept);
    header->addWidget(reject);
    column->addLayout(header);
    if (page.kind == u"comic") {
        for (const auto& panel : page.panels) {
            auto* panelCard = new QFrame;
            panelCard->setObjectName(QStringLiteral("story-panel"));
            panelCard->setStyleSheet(QStringLiteral("#story-panel { background: palette(alternate-base); "
                                                    "border-radius: 6px; }"));
            auto* panelColumn = new QVBoxLayout(panelCard);
            panelColumn->setContentsMargins(12, 6, 8, 6);
            panelColumn->setSpacing(2);
            // Panel indexes start at 0 in the proposal and are shown from 1.
            panelColumn->addWidget(new QLabel(QStringLiteral("Panel %1").arg(panel.index + 1)));
            for (const auto& e : panel.elements) panelColumn->addWidget(elementRow(e));
            auto* indent = new QHBoxLayout;
            indent->setContentsMargins(24, 0, 0, 0);
            indent->addWidget(panelCard);
            column->addLayout(indent);
        }
    } else {
        for (const auto& e : page.elements) column->addWidget(elementRow(e));
    }
    // Keyed by page number, the same key selection_ uses, so numbers must be unique within a
    // proposal. The layout engine counts them up from 1.
    tiles_.insert(page.number, Tile{check});
    return card;
}

QWidget* StoryAssistDialog::elementRow(const ProposalElement& element) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const Label label = labelFor(element);
    auto* glyph = new QLabel;
    glyph->setPixmap(icon(label.icon).pixmap(18, 18));
    layout->addWidget(glyph, 0, Qt::AlignTop);
    auto* text = new RowText(label.text);
    text->setObjectName(QStringLiteral("story-element-") + element.id);
    text->setWordWrap(true);
    // Script text is shown literally; by default QLabel would render text that looks like markup.
    text->setTextFormat(Qt::PlainText);
    // Limits a row to two lines, so a long passage cannot stretch the tile; the rest is not
    // visible.
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
    layout->addWidget(text, 1);
    // The button appears only when the source names a page or a panel, since otherwise there is
    // nothing to show. The text is copied into the handler, which outlives this call.
    if (const QString where = sourceText(element); !where.isEmpty()) {
        auto* trace = iconButton(QStringLiteral("source-trace-") + element.id, QStringLiteral("source"),
                                 QStringLiteral("Show source"));
        connect(trace, &QToolButton::clicked, this, [this, where] {
            launch(QStringLiteral("StoryAssistDialog"), showSource(this, where));
        });
        layout->addWidget(trace, 0, Qt::AlignTop);
    }
    return row;
}

// Derives check boxes, button states and the re-run button from the stored state. Code that
// changes selection_ or regenerating_ calls it afterwards instead of setting widgets itself.
void StoryAssistDialog::refreshSelection() {
    for (auto it = tiles_.begin(); it != tiles_.end(); ++it) {
        // Without the blocker, setChecked would emit toggled and lead through toggle back into
        // this method in the middle of the loop.
        const QSignalBlocker quiet(it->check);
        it->check->setChecked(selection_.count(it.key()) > 0);
    }
    const bool hasPages = !proposal_.pages.empty();
    // These two depend on the proposal having pages, not on tiles: pages further down may have no
    // tile yet.
    rejectAll_->setEnabled(hasPages);
    acceptAll_->setEnabled(hasPages);
    acceptSelected_->setText(QStringLiteral("Accept selected (%1)").arg(selection_.size()));
    acceptSelected_->setEnabled(!selection_.empty());
    rerun_->setEnabled(!regenerating_);
    rerun_->setToolTip(regenerating_ ? QString::fromUtf16(u"Regenerating\u2026")
                                     : QStringLiteral("Re-run with updated source"));
    rerun_->setIcon(icon(regenerating_ ? QStringLiteral("hourglass_top") : QStringLiteral("refresh")));
}

void StoryAssistDialog::toggle(std::int64_t pageNumber, bool selected) {
    if (selected) selection_.insert(pageNumber);
    else selection_.erase(pageNumber);
    refreshSelection();
}

// Only clears the selection; the proposal and the dialog stay open.
void StoryAssistDialog::rejectAll() {
    selection_.clear();
    refreshSelection();
}

// Passes a copy of all pages, including those without a tile yet. A re-run that replaces proposal_
// while the action is running does not alter that copy.
void StoryAssistDialog::acceptAll() { launch(QStringLiteral("StoryAssistDialog"), commit(this, proposal_.pages)); }

// Walks the proposal, so the pages go out in page order whatever order they were ticked in.
void StoryAssistDialog::acceptSelected() {
    std::vector<ProposalPage> pages;
    for (const auto& page : proposal_.pages)
        if (selection_.count(page.number)) pages.push_back(page);
    launch(QStringLiteral("StoryAssistDialog"), commit(this, std::move(pages)));
}

// Runs the accept action and closes the dialog only if it succeeds. An empty list ends here
// without calling the action.
QCoro::Task<void> StoryAssistDialog::commit(QPointer<StoryAssistDialog> self, std::vector<ProposalPage> pages) {
    if (!self || pages.empty() || self->committing_) co_return;
    // Blocks a second accept while the first is still waiting; it is cleared again on both
    // outcomes.
    self->committing_ = true;
    // Copied into the coroutine, so the callable outlives the dialog if that is destroyed during
    // the wait.
    StoryAssistAcceptAction accept = self->onAccept_;
    try {
        auto accepting = accept(pages);
        co_await std::move(accepting);
    } catch (...) {
        // The review stays open with its selection; the studio reports its own failures.
        reportError(QStringLiteral("StoryAssistDialog"), std::current_exception());
        // The dialog may have gone during the wait, so the pointer is tested here too before it is
        // used.
        if (self) self->committing_ = false;
        co_return;
    }
    if (!self) co_return;
    self->committing_ = false;
    self->finish(std::move(pages));
}

// Asks for a new source, runs the action and, if a new proposal comes back, swaps it in.
// Cancelling or entering only blank text changes nothing.
QCoro::Task<void> StoryAssistDialog::rerun(QPointer<StoryAssistDialog> self) {
    if (!self || self->regenerating_) co_return;
    const bool comic = self->source_.kind == u"comic";
    auto asking = showStoryAssistSourceDialog(self, comic);
    const std::optional<QString> text = co_await std::move(asking);
    if (!self || !text || storyTrimmed(*text).isEmpty()) co_return;
    // Set only after the text has been entered, so the button shows "Regenerating…" for the run
    // itself. refreshSelection then disables it.
    self->regenerating_ = true;
    self->refreshSelection();
    StoryAssistRerunAction run = self->onRerun_;
    std::optional<StoryAssistRerunResult> result;
    QString failure;
    try {
        auto running = run(*text);
        result = co_await std::move(running);
    } catch (...) {
        // Past this block an empty result means the action threw; the message is kept because the
        // exception is not available later.
        failure = errorText(std::current_exception());
    }
    if (!self) co_return;
    self->regenerating_ = false;
    if (!result) {
        // Shown where the author is looking; the proposal on screen stays.
        self->error_->setText(QStringLiteral("Story assist failed: ") + failure);
        self->error_->show();
        self->refreshSelection();
        co_return;
    }
    self->error_->hide();
    // Both the status and a proposal are needed. Any other outcome leaves the pages and the
    // selection as they are and shows the result's message or the default one.
    if (result->status == StoryAssistRerunStatus::replaced && result->proposal) {
        // A result may come without a source; the previous one then stays, and its kind still
        // decides whether the next re-run asks for a script or a manuscript.
        if (result->source) self->source_ = *result->source;
        self->proposal_ = *result->proposal;
        // Must happen before showProposal: selection is by page number, so a tick on the old page
        // 2 would otherwise mark the new page 2.
        self->selection_.clear();
        self->showProposal();
        self->notice(QStringLiteral("Regenerated from the updated source (%1). Review and accept.")
                         .arg(plural(qsizetype(self->proposal_.pages.size()), QStringLiteral("page"),
                                     QStringLiteral("pages"))));
    } else {
        self->refreshSelection();
        self->notice(result->message.value_or(QString::fromUtf16(u"Source unchanged \u2014 layout is up to date.")));
    }
}

void StoryAssistDialog::notice(const QString& text) { showShellMessage(this, text); }

// The first call decides the result and later ones do nothing. If Escape closes the dialog while
// an accept is still running, the finish at the end of commit has no effect.
void StoryAssistDialog::finish(std::optional<std::vector<ProposalPage>> accepted) {
    if (finished_) return;
    finished_ = true;
    // Stored before the signal, because showStoryAssistDialog reads it as soon as finished
    // arrives.
    accepted_ = std::move(accepted);
    hide();
    Q_EMIT finished();
}

void StoryAssistDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Paints the whole area, so the window underneath does not show through the overlay.
    p.fillRect(rect(), palette().color(QPalette::Window));
}

void StoryAssistDialog::keyPressEvent(QKeyEvent* event) {
    // Same result as the close button: finished without accepted pages.
    if (event->key() == Qt::Key_Escape) {
        finish(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

void StoryAssistDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first tiles were built in the constructor, before the list had its real size. The zero
    // timer waits for the event loop, so the check runs against the laid-out view, and `this` as
    // context cancels it if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] { buildTilesInView(); });
}

bool StoryAssistDialog::eventFilter(QObject* watched, QEvent* event) {
    // Keeps the overlay as large as its window. The event is only watched; the base call lets the
    // window handle it as usual.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// Creates the dialog, waits for it to finish and returns the accepted pages, or nullopt if it was
// closed without accepting.
QCoro::Task<std::optional<std::vector<ProposalPage>>> showStoryAssistDialog(QWidget* context,
                                                                            StoryAssistAcceptAction onAccept,
                                                                            StoryAssistRerunAction onRerun,
                                                                            LayoutProposal proposal,
                                                                            StorySourceModel source) {
    // The top-level window is the parent, so the overlay covers all of it and not just the calling
    // widget. Without a context the dialog opens as a window of its own.
    QWidget* window = context ? context->window() : nullptr;
    auto* dialog = new StoryAssistDialog(std::move(source), std::move(proposal), std::move(onAccept),
                                         std::move(onRerun), window);
    if (window) {
        dialog->setGeometry(window->rect());
        // Delivers the window's resize events to eventFilter. Qt drops the filter when the dialog
        // is destroyed.
        window->installEventFilter(dialog);
    }
    dialog->show();
    dialog->raise();
    dialog->setFocus(Qt::PopupFocusReason);
    // Becomes null if the window is destroyed together with the dialog; the result then stays
    // nullopt.
    QPointer<StoryAssistDialog> guard(dialog);
    co_await qCoro(dialog, &StoryAssistDialog::finished);
    std::optional<std::vector<ProposalPage>> accepted;
    if (guard) {
        accepted = guard->accepted();
        // Deferred because the coroutine may resume from within the dialog's own finished signal,
        // where deleting it at once would pull the object from under the running emit.
        guard->deleteLater();
    }
    co_return accepted;
}

}  // namespace tessarine_studio
