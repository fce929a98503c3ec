/*
 * Lists the misspelt words of the active scene as cards with buttons to ignore, learn or replace a
 * word. The panel follows an editor, the editor names its active checker, and that checker's
 * change signal schedules a rebuild of the list. Card buttons go through the injected services and
 * then ask the checker to check again, while suggestions arrive later and fill a card that may
 * have been removed meanwhile. Editor and checker connections are kept one at a time, so an old
 * one must be cut before its successor is made.
 */
#include "features/manuscript/spellcheck_panel.h"

#include "features/manuscript/document_editor_state.h"
#include "features/manuscript/rich_spell_checker.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

// A word learned or ignored is checked again at once; a failure changes nothing.
QCoro::Task<void> recheckAfter(QCoro::Task<void> task, QPointer<RichSpellChecker> checker) {
    try {
        co_await std::move(task);
    } catch (...) {
        co_return;
    }
    // The checker may have been destroyed while the task was awaited, hence the guarded pointer.
    if (checker) checker->forceRecheck();
}

}  // namespace

// Fills in only the three word services. The two underline hooks stay unset here; until a caller
// sets them, the checkbox shows as ticked and toggling it has no further effect.
SpellPanelServices SpellPanelServices::shared() {
    SpellPanelServices s;
    s.suggestions = [](QString w) { return SpellCheckService::instance().suggestions(std::move(w)); };
    s.learnWord = [](QString w) { return SpellCheckService::instance().learnWord(std::move(w)); };
    s.ignoreWord = [](QString w) { return SpellCheckService::instance().ignoreWord(std::move(w)); };
    return s;
}

SpellcheckPanel::SpellcheckPanel(SpellPanelServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    auto* layout = new QVBoxLayout(this);
    toggle_ = new QCheckBox(QStringLiteral("Show underlines in editor"), this);
    toggle_->setObjectName(QStringLiteral("underlineToggle"));
    refreshUnderlineToggle();
    connect(toggle_, &QCheckBox::toggled, this, [this](bool on) {
        if (services_.setUnderlinesEnabled) services_.setUnderlinesEnabled(on);
    });
    layout->addWidget(toggle_);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    bodyHost_ = new QWidget(scroll);
    body_ = new QVBoxLayout(bodyHost_);
    body_->setAlignment(Qt::AlignTop);
    scroll->setWidget(bodyHost_);
    layout->addWidget(scroll, 1);
    rebuild();
}

void SpellcheckPanel::refreshUnderlineToggle() {
    // Without the blocker, showing the current setting would fire toggled and write that same
    // setting back through the services.
    const QSignalBlocker block(toggle_);
    toggle_->setChecked(services_.underlinesEnabled ? services_.underlinesEnabled() : true);
}

void SpellcheckPanel::attach(DocumentEditorState* editor) {
    disconnect(editorConnection_);
    editor_ = editor;
    if (editor)
        editorConnection_ =
            connect(editor, &DocumentEditorState::activeSpellCheckerChanged, this, [this] { followChecker(); });
    // Called directly as well as by the signal, since the new editor may already have an active
    // checker and a null editor has to clear the list.
    followChecker();
}

void SpellcheckPanel::followChecker() {
    RichSpellChecker* next = editor_ ? editor_->activeSpellChecker() : nullptr;
    // The same checker keeps its connection and its cards; only a real change of checker goes on.
    if (next == checker_) return;
    disconnect(checkerConnection_);
    checker_ = next;
    if (next) checkerConnection_ = connect(next, &RichSpellChecker::changed, this, [this] { scheduleRebuild(); });
    scheduleRebuild();
}

void SpellcheckPanel::scheduleRebuild() {
    // Several changes within one turn of the event loop lead to a single rebuild. The flag is
    // cleared before rebuilding, so a change reported during the rebuild schedules another.
    if (rebuildScheduled_) return;
    rebuildScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildScheduled_ = false;
        rebuild();
    });
}

int SpellcheckPanel::cardCount() const { return bodyHost_->findChildren<QFrame*>(QStringLiteral("spellCard")).size(); }

void SpellcheckPanel::rebuild() {
    while (QLayoutItem* item = body_->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so both are released. The widget goes
        // later because a rebuild may be reached while one of its own signals is still being
        // handled.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    auto centred = [this](const QString& text) {
        auto* label = new QLabel(text, bodyHost_);
        label->setAlignment(Qt::AlignCenter);
        label->setObjectName(QStringLiteral("spellMessage"));
        label->setWordWrap(true);
        body_->addWidget(label);
    };
    if (!checker_) {
        centred(QStringLiteral("Open a scene to check spelling."));
        return;
    }
    if (checker_->errors().empty()) {
        auto* icon = new QLabel(QStringLiteral("\u2714"), bodyHost_);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("color: #2E7D32; font-size: 28px;"));
        body_->addWidget(icon);
        centred(QStringLiteral("No spelling errors found."));
        return;
    }
    for (const SpellRange& range : checker_->errors())
        body_->addWidget(makeCard(range, checker_->wordFor(range).value_or(QString())));
}

QWidget* SpellcheckPanel::makeCard(const SpellRange& range, const QString& word) {
    auto* card = new QFrame(bodyHost_);
    card->setObjectName(QStringLiteral("spellCard"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(word, card);
    label->setObjectName(QStringLiteral("spellWord"));
    // Plain text keeps a word taken from the manuscript from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: #D32F2F; font-weight: bold;"));
    top->addWidget(label, 1);
    auto* ignore = new QPushButton(QStringLiteral("Ignore"), card);
    auto* learn = new QPushButton(QStringLiteral("Learn"), card);
    ignore->setObjectName(QStringLiteral("ignore"));
    learn->setObjectName(QStringLiteral("learn"));
    for (QPushButton* b : {ignore, learn}) {
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        top->addWidget(b);
    }
    layout->addLayout(top);
    auto* row = new QWidget(card);
    row->setObjectName(QStringLiteral("suggestions"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // This placeholder stays unless loadSuggestions finds something, so a failed or empty lookup
    // needs no handling of its own.
    rowLayout->addWidget(new QLabel(QStringLiteral("No suggestions"), row));
    rowLayout->addStretch(1);
    layout->addWidget(row);

    // The buttons keep the checker this card was built for, so a click never rechecks a different
    // scene that has become active since.
    QPointer<RichSpellChecker> checker = checker_;
    connect(ignore, &QPushButton::clicked, this, [this, word, checker] {
        // The returned task is dropped on purpose: the coroutine owns copies of its arguments and
        // finishes by itself.
        if (services_.ignoreWord) (void)recheckAfter(services_.ignoreWord(word), checker);
    });
    connect(learn, &QPushButton::clicked, this, [this, word, checker] {
        if (services_.learnWord) (void)recheckAfter(services_.learnWord(word), checker);
    });
    if (!word.isEmpty()) (void)loadSuggestions(row, word, range);
    return card;
}

QCoro::Task<void> SpellcheckPanel::loadSuggestions(QPointer<QWidget> row, QString word, SpellRange range) {
    if (!services_.suggestions) co_return;
    QStringList found;
    try {
        auto task = services_.suggestions(word);
        found = co_await std::move(task);
    } catch (...) {
        co_return;  // "No suggestions" stays
    }
    // The card may be gone after the wait. The row is a descendant of this panel, so a living row
    // also shows that the panel still exists and its members can be used below.
    if (!row || found.isEmpty()) co_return;
    auto* layout = static_cast<QHBoxLayout*>(row->layout());
    // Empties the row of the placeholder and the stretch; the stretch has no widget, and deleting
    // null does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QPointer<RichSpellChecker> checker = checker_;
    for (const QString& suggestion : found) {
        auto* chip = new QPushButton(suggestion, row);
        chip->setObjectName(QStringLiteral("suggestion"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { color: #1B5E20; background: #E8F5E9; border-radius: 10px; padding: 2px 10px; }"));
        // Each chip carries its own copies of range, word and suggestion, so it does not depend on
        // this coroutine, which has ended by the time of a click.
        connect(chip, &QPushButton::clicked, this, [checker, range, word, suggestion] {
            if (checker) checker->applyCorrection(range, word, suggestion);
        });
        layout->addWidget(chip);
    }
    layout->addStretch(1);
}

}  // namespace tessarine_studio
