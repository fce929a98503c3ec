/*
 * Builds two widgets from episode and bible records: a scrolling board of episode cards, and a
 * bible panel with an entry list above an add form. Both setters rebuild their list from scratch
 * and refill an id-to-card map, so a card pointer lasts only until the next set call. A tap on an
 * episode card goes out through the onOpen callback. The add form sends its text to the upsert
 * callback in a coroutine, with the busy flag holding off a second save until the first ends. A
 * saved entry is not inserted here; it shows once setEntries() is called with it.
 */
#include "features/screenplay/screenplay_series_panels.h"

#include "core/state/guarded.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::RecordList;
using tessarine_client::ScreenplayBibleEntry;
using tessarine_client::ScreenplayEpisode;
using tessarine_client::UuidValue;

namespace {

// Keeps the alpha as #AARRGGBB, which style sheets accept; the default name() would drop it and
// turn the 12% tints solid.
QString seriesHex(const QColor& c) { return c.name(QColor::HexArgb); }
// Absent, empty and whitespace-only text all count as blank, so none of them leaves an empty row
// on a card.
bool seriesBlank(const std::optional<std::string>& s) { return !s || QString::fromStdString(*s).trimmed().isEmpty(); }

// Reports taps through a std::function rather than a signal, so it needs no Q_OBJECT in this
// source file.
class SeasonTapCard : public QFrame {
public:
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must still lie inside the card, so pressing and then dragging off cancels
        // the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
    }
};

// Caps the height rather than shortening the text: two lines at a spacing of 17 give 36 pixels,
// and wrapped text beyond that is cut off without an ellipsis.
QLabel* seriesClipped(const QString& text, int lines) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
    return label;
}

// The scroll area takes ownership of body. The selector reaches body as a child of the viewport,
// two levels down, so both let the panel's background through.
QScrollArea* seriesScrollOf(QWidget* body) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(body);
    return scroll;
}

}  // namespace

// ---- season board -----------------------------------------------------------------------------------------

SeasonBoard::SeasonBoard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("seasonBoard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    auto* body = new QWidget;
    list_ = new QVBoxLayout(body);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    scroll_ = seriesScrollOf(body);
    column->addWidget(scroll_, 1);
    empty_ = new QLabel(QStringLiteral("No episodes yet."));
    empty_->setObjectName(QStringLiteral("season-board-empty"));
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);
    // Comes last because it uses list_, scroll_ and empty_; it makes a new board start with the
    // empty text showing.
    setEpisodes({}, std::nullopt);
}

// The match is exact and case-sensitive; any other status, "Locked" included, falls through to the
// last colour.
QColor SeasonBoard::statusColor(const std::string& status) {
    if (status == "locked") return QColor::fromRgba(0xFF5C8A64);
    if (status == "rewriting") return QColor::fromRgba(0xFFB88A3B);
    return QColor::fromRgba(0xFF9698B4);
}

QWidget* SeasonBoard::card(const UuidValue& episodeId) const {
    const auto it = cards_.find(episodeId.toString());
    return it == cards_.end() ? nullptr : it->second;
}

// Asks isHidden() because isVisible() is also false while a parent window has not been shown yet.
bool SeasonBoard::showsEmptyText() const { return !empty_->isHidden(); }

void SeasonBoard::setEpisodes(const RecordList<ScreenplayEpisode>& episodes,
                              const std::optional<UuidValue>& openEpisodeId) {
    // takeAt() hands over the layout item, but deleting an item does not delete its widget, so
    // both go separately. The closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    cards_.clear();
    // Exactly one of the two is visible, and as both have stretch 1 that one fills the board.
    empty_->setVisible(episodes.empty());
    scroll_->setVisible(!episodes.empty());
    const QColor accent = TessarineColors::info;
    for (const ScreenplayEpisode& episode : episodes) {
        const bool open = openEpisodeId && *openEpisodeId == episode.id;
        // An episode without a document shows "0 pp".
        const std::int64_t pages = episode.document.has_value() ? episode.document->pageCount : 0;
        auto* card = new SeasonTapCard;
        card->setObjectName(QStringLiteral("season-board-") + QString::fromStdString(episode.code));
        card->setProperty("episodeId", QString::fromStdString(episode.id.toString()));
        card->setProperty("open", open);
        QColor tint = accent;
        tint.setAlphaF(0.12f);
        // QLabel is itself a QFrame, so the rule names the card's object name; a bare QFrame rule
        // would draw the border around each label inside as well.
        card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: %3px solid %4; border-radius: 10px; }")
                                .arg(card->objectName(),
                                     open ? seriesHex(tint) : QStringLiteral("rgba(255,255,255,14)"),
                                     open ? QStringLiteral("1.5") : QStringLiteral("1"),
                                     open ? seriesHex(accent) : QStringLiteral("rgba(255,255,255,50)")));
        auto* col = new QVBoxLayout(card);
        col->setContentsMargins(10, 8, 10, 8);
        col->setSpacing(4);
        auto* top = new QHBoxLayout;
        auto* code = new QLabel(QString::fromStdString(episode.code));
        QFont bold = code->font();
        bold.setBold(true);
        code->setFont(bold);
        code->setStyleSheet(QStringLiteral("color: %1;").arg(seriesHex(accent)));
        top->addWidget(code);
        auto* title = new QLabel;
        // Elided once to 150 pixels when the card is built; widening the board later does not
        // bring the rest of the title back.
        title->setText(title->fontMetrics().elidedText(QString::fromStdString(episode.title), Qt::ElideRight, 150));
        top->addWidget(title, 1);
        top->addWidget(new QLabel(QString::number(pages) + QStringLiteral(" pp")));
        col->addLayout(top);
        if (!seriesBlank(episode.logline)) {
            auto* logline = new QLabel(QString::fromStdString(*episode.logline));
            logline->setWordWrap(true);
            col->addWidget(logline);
        }
        auto* statusRow = new QHBoxLayout;
        auto* chip = new QLabel(QString::fromStdString(episode.status));
        chip->setObjectName(QStringLiteral("season-status-chip"));
        QColor chipColor = statusColor(episode.status);
        QColor chipBack = chipColor;
        chipBack.setAlphaF(0.12f);
        chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 1px 8px;")
                                .arg(seriesHex(chipColor), seriesHex(chipBack)));
        statusRow->addWidget(chip, 0);
        // Without story notes a stretch takes the spare width, so the chip stays small at the
        // left.
        if (!seriesBlank(episode.storyNotes))
            statusRow->addWidget(seriesClipped(QString::fromStdString(*episode.storyNotes), 2), 1);
        else statusRow->addStretch(1);
        col->addLayout(statusRow);
        if (!seriesBlank(episode.productionNotes))
            col->addWidget(seriesClipped(QString::fromStdString(*episode.productionNotes), 2));
        // The tap handler outlives this loop and the caller's list, so it keeps its own copy.
        // onOpen is read at tap time and may be set after the cards exist.
        const ScreenplayEpisode copy = episode;
        card->onTap = [this, copy] {
            if (onOpen) onOpen(copy);
        };
        list_->addWidget(card);
        cards_[episode.id.toString()] = card;
    }
    // Keeps a few cards at the top instead of spreading them over the height.
    list_->addStretch(1);
}

// ---- series bible -----------------------------------------------------------------------------------------

const QStringList& SeriesBiblePanel::kinds() {
    // The combo box shows these words and add() passes the chosen one on unchanged as the kind, so
    // rewording one changes what is saved.
    static const QStringList list{QStringLiteral("character"), QStringLiteral("location"), QStringLiteral("rule"),
                                  QStringLiteral("arc"), QStringLiteral("continuity")};
    return list;
}

SeriesBiblePanel::SeriesBiblePanel(Upsert upsert, QWidget* parent) : QWidget(parent), upsert_(std::move(upsert)) {
    setObjectName(QStringLiteral("seriesBiblePanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    auto* intro = new QLabel(QStringLiteral("Reusable characters, locations, rules, arcs, and continuity notes."));
    intro->setWordWrap(true);
    column->addWidget(intro);
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("bible-error"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #8A4A4A;"));
    error_->hide();
    column->addWidget(error_);
    auto heading = [](const QString& text) {
        auto* label = new QLabel(text);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        return label;
    };
    column->addWidget(heading(QStringLiteral("Bible entries")));
    // The entries get a box of their own so that setEntries() can empty its layout without
    // touching the form below.
    auto* listBox = new QWidget;
    list_ = new QVBoxLayout(listBox);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(6);
    column->addWidget(listBox);
    column->addWidget(heading(QStringLiteral("Add entry")));
    kind_ = new QComboBox;
    kind_->setObjectName(QStringLiteral("bible-kind"));
    kind_->setAccessibleName(QStringLiteral("Kind"));
    kind_->addItems(kinds());
    column->addWidget(kind_);
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("bible-name"));
    name_->setPlaceholderText(QStringLiteral("Name"));
    name_->setAccessibleName(QStringLiteral("Name"));
    column->addWidget(name_);
    body_ = new QPlainTextEdit;
    body_->setObjectName(QStringLiteral("bible-body"));
    body_->setPlaceholderText(QStringLiteral("Body"));
    body_->setAccessibleName(QStringLiteral("Body"));
    // Tab moves on to the button instead of typing a tab into the text.
    body_->setTabChangesFocus(true);
    body_->setFixedHeight(body_->fontMetrics().lineSpacing() * 3 + 20);
    column->addWidget(body_);
    add_ = new QPushButton(QStringLiteral("Add to bible"));
    add_->setObjectName(QStringLiteral("bible-add"));
    add_->setIcon(materialIcon(QStringLiteral("add"), 18, TessarineColors::mist));
    connect(add_, &QPushButton::clicked, this, [this] { add(); });
    column->addWidget(add_);
    column->addStretch(1);
    outer->addWidget(seriesScrollOf(body));
    setEntries({});
}

// The hidden state decides, since add() hides an old message without clearing its text.
QString SeriesBiblePanel::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

QWidget* SeriesBiblePanel::card(const UuidValue& id) const {
    const auto it = cards_.find(id.toString());
    return it == cards_.end() ? nullptr : it->second;
}

// Leaves the form fields alone, so a half-typed entry survives a refresh of the list.
void SeriesBiblePanel::setEntries(const RecordList<ScreenplayBibleEntry>& entries) {
    while (QLayoutItem* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    cards_.clear();
    if (entries.empty()) {
        // Sits in list_ like a card, so the next call's clearing loop removes it too.
        auto* none = new QLabel(QStringLiteral("No entries yet."));
        none->setObjectName(QStringLiteral("bible-empty"));
        list_->addWidget(none);
        return;
    }
    for (const ScreenplayBibleEntry& entry : entries) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("bible-entry-") + QString::fromStdString(entry.id.toString()));
        card->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(255,255,255,14); border-radius: 8px; }")
                                .arg(card->objectName()));
        auto* col = new QVBoxLayout(card);
        col->setContentsMargins(8, 6, 8, 6);
        auto* top = new QHBoxLayout;
        auto* badge = new QLabel(QString::fromStdString(entry.kind));
        badge->setStyleSheet(QStringLiteral("background: rgba(255,255,255,30); border-radius: 6px; padding: 0px 6px;"));
        QFont small = badge->font();
        // Two points smaller but never below 7: 12 becomes 10, while 8 stays at 7. A font sized in
        // pixels reports -1 and also ends at 7.
        small.setPointSize(std::max(7, small.pointSize() - 2));
        badge->setFont(small);
        top->addWidget(badge);
        auto* name = new QLabel(QString::fromStdString(entry.name));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        top->addWidget(name, 1);
        col->addLayout(top);
        if (!QString::fromStdString(entry.body).trimmed().isEmpty()) {
            auto* text = new QLabel(QString::fromStdString(entry.body));
            text->setWordWrap(true);
            col->addWidget(text);
        }
        if (entry.episodeOriginId) {
            auto* note = new QLabel(QStringLiteral("Promoted from episode"));
            QFont italic = note->font();
            italic.setItalic(true);
            note->setFont(italic);
            col->addWidget(note);
        }
        list_->addWidget(card);
        cards_[entry.id.toString()] = card;
    }
}

// Locks name and body during a save because success clears them, which would wipe anything typed
// meanwhile. The kind box stays usable, as its text has already been passed on.
void SeriesBiblePanel::setBusy(bool on) {
    busy_ = on;
    name_->setEnabled(!on);
    body_->setEnabled(!on);
    add_->setEnabled(!on);
    add_->setIcon(on ? materialIcon(QStringLiteral("refresh"), 18, TessarineColors::mist)
                     : materialIcon(QStringLiteral("add"), 18, TessarineColors::mist));
}

void SeriesBiblePanel::add() {
    if (busy_) return;
    const QString name = name_->text().trimmed();
    // A blank name ends the call silently, whereas a blank body is sent as an empty string.
    if (name.isEmpty()) return;
    // Set before the launch, so a second click or a direct call to add() returns at the busy
    // check.
    setBusy(true);
    error_->hide();
    QPointer<SeriesBiblePanel> self(this);
    // The lambda captures nothing and gets everything as parameters: a coroutine copies its
    // parameters into its frame, while captures would die with the temporary lambda at the first
    // suspension.
    launch(QStringLiteral("SeriesBiblePanel"),
           [](QPointer<SeriesBiblePanel> self, Upsert upsert, QString kind, QString name,
              QString body) -> QCoro::Task<void> {
               std::exception_ptr failure;
               try {
                   auto task = upsert(std::move(kind), std::move(name), std::move(body));
                   co_await std::move(task);
               } catch (...) {
                   // Kept for later so that success and failure pass the same check on the panel
                   // before touching it.
                   failure = std::current_exception();
               }
               // The panel may have been destroyed during the await; the QPointer is then null and
               // no member may be used.
               if (!self) co_return;
               if (failure) {
                   // Name and body keep their text on failure, so the user can try again without
                   // retyping.
                   self->error_->setText(QStringLiteral("Could not save bible entry: ") +
                                         tessarine_studio::errorText(failure));
                   self->error_->show();
               } else {
                   self->name_->clear();
                   self->body_->clear();
               }
               // Runs after either outcome; without it the form would stay locked and add() would
               // keep returning early.
               self->setBusy(false);
           }(self, upsert_, kind_->currentText(), name, body_->toPlainText().trimmed()));
}

}  // namespace tessarine_studio
