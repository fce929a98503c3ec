/*
 * Shows one research board in a tab: a bar of tools, search and save controls over a canvas, or an
 * error text when the stored content cannot be read. The canvas works on content_ and reports
 * edits through onCanvasChanged, which marks the board dirty and restarts the autosave timer.
 * saveBoard serializes content_, writes it through ResearchBoardActions and then has a thumbnail
 * captured, whose path goes out in a second write. The flags dirty_ and saving_ keep saves from
 * overlapping and keep incoming copies from replacing unsaved work, while ownTexts_ remembers the
 * texts sent from here so that the tab can recognise them when they return. Code that uses the
 * editor after a wait holds it by QPointer, since the tab may close meanwhile.
 */
#include "features/boards/research_board_editor.h"

#include "features/boards/board_dialogs.h"
#include "features/boards/research_board_data.h"

#include "core/preferences/display_preferences.h"
#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/workspace_commands.h"
#include "core/services/thumbnail_service.h"
#include "core/state/guarded.h"
#include "core/state/signal_wait.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/record_tab_content.h"
#include "ui/components/shell_message.h"

#include "protocol/client.h"
#include "protocol/date_time.h"
#include "protocol/definitions/update_reorder_search_and_link_records.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::ResearchBoard;
using tessarine_client::UuidValue;

namespace {

const QColor kSoftInk(0x66, 0x6B, 0x88);
const QColor kDanger(0x8A, 0x4A, 0x4A);

// Missing content and empty content count as the same text; isOwnText follows the same rule.
std::string textOf(const ResearchBoard& b) { return b.content.value_or(std::string()); }

}  // namespace

ResearchBoardEditor::ResearchBoardEditor(ProviderContainer& container, ResearchBoard board,
                                         std::function<void()> onDeleted, QString tabId, QWidget* parent)
    : QWidget(parent),
      container_(container),
      board_(std::move(board)),
      onDeleted_(std::move(onDeleted)),
      tabId_(std::move(tabId)),
      autosaveTimer_(new QTimer(this)) {
    // pasteImage and pickAndUpload reach the clipboard and the file dialog through these two
    // members, so another source can be set in their place.
    clipboardImage = [] { return imageFromClipboard(); };
    pickImage = [](QWidget* parent) { return pickImageFile(parent); };
    // One shot for each start: the timer fires after a pause in editing and is set again by the
    // next change.
    autosaveTimer_->setSingleShot(true);
    connect(autosaveTimer_, &QTimer::timeout, this, [this] {
        // An autosave passes false, which leaves out the "Board saved" message and does not force
        // a new thumbnail.
        if (dirty_) launch(QStringLiteral("ResearchBoardEditor"), saveBoard(false));
    });
    setAcceptDrops(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("boardTopBar"));
    bar->setStyleSheet(QStringLiteral("#boardTopBar{background:#F7F7FC;}"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    auto* titleColumn = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    nameLabel_ = new QLabel;
    nameLabel_->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;color:#0A0B12;"));
    titleRow->addWidget(nameLabel_);
    auto* renameButton = new QToolButton;
    renameButton->setIcon(materialIcon(QStringLiteral("edit"), 15, kSoftInk));
    renameButton->setToolTip(QStringLiteral("Rename"));
    renameButton->setAutoRaise(true);
    titleRow->addWidget(renameButton);
    titleRow->addStretch();
    titleColumn->addLayout(titleRow);
    lastSavedLabel_ = new QLabel;
    lastSavedLabel_->setStyleSheet(QStringLiteral("font-size:10px;"));
    titleColumn->addWidget(lastSavedLabel_);
    row->addLayout(titleColumn, 1);

    // Used only while the constructor runs, as it captures the row by reference. The tip is also
    // the accessible name, because the button shows nothing but an icon.
    auto tool = [&](const char* icon, const char* tip, QColor color = QColor(0x26, 0x2A, 0x3C)) {
        auto* b = new QToolButton;
        b->setIcon(materialIcon(QLatin1String(icon), 20, color));
        b->setToolTip(QLatin1String(tip));
        b->setAccessibleName(QLatin1String(tip));
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    auto* addNote = tool("add_box", "Add Note");
    auto* addGroup = tool("grid_view", "Add Group");
    auto* addImage = tool("image", "Add Image");
    auto* addShape = tool("category", "Add Shape");
    auto* linkEntity = tool("link", "Link Entity");
    snapButton_ = tool("grid_on", "Snap to grid");
    auto* arrange = tool("auto_fix_high", "Auto arrange");
    auto* remove = tool("delete", "Delete research board", kDanger);
    row->addSpacing(32);
    search_ = new QLineEdit;
    search_->setFixedWidth(200);
    search_->setPlaceholderText(QStringLiteral("Search board"));
    search_->setClearButtonEnabled(true);
    search_->addAction(materialIcon(QStringLiteral("search"), 18, kSoftInk), QLineEdit::LeadingPosition);
    row->addWidget(search_);
    row->addSpacing(16);
    spinner_ = new QLabel(QStringLiteral("Saving\u2026"));
    spinner_->hide();
    row->addWidget(spinner_);
    autoSave_ = new QCheckBox(QStringLiteral("Auto Save"));
    autoSave_->setStyleSheet(QStringLiteral("font-size:12px;color:#666B88;"));
    row->addWidget(autoSave_);
    saveButton_ = new QToolButton;
    saveButton_->setIcon(materialIcon(QStringLiteral("save"), 20, QColor(0x26, 0x2A, 0x3C)));
    saveButton_->setAutoRaise(true);
    row->addWidget(saveButton_);
    column->addWidget(bar);
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#E3E4EE;"));
    column->addWidget(divider);
    // Holds either the canvas or the error text; buildCanvas swaps them without touching the bar.
    body_ = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body_, 1);

    // Set before the signal is connected, so showing the stored setting does not write it back.
    autoSave_->setChecked(container_.read(researchBoardAutoSaveProvider));
    connect(autoSave_, &QCheckBox::toggled, this, [this](bool on) {
        container_.read(researchBoardAutoSaveProvider.notifier()).setEnabled(on);
        // Edits made while autosave was off started no timer, so switching it on has to start one
        // for them.
        if (on && dirty_) startAutosaveTimer();
        refreshBar();
    });
    connect(saveButton_, &QToolButton::clicked, this,
            [this] { launch(QStringLiteral("ResearchBoardEditor"), saveBoard(true)); });
    // canvas_ is null while the board cannot be read, which is why the bar's actions test it
    // first.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (canvas_) canvas_->setSearchQuery(text);
    });
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        if (canvas_) canvas_->model().centerNextMatch(search_->text());
    });
    connect(addNote, &QToolButton::clicked, this, [this] {
        if (canvas_) canvas_->addNoteAtOrigin();
    });
    connect(addGroup, &QToolButton::clicked, this, [this] {
        if (canvas_) canvas_->addGroupAtOrigin();
    });
    connect(addImage, &QToolButton::clicked, this, [this] {
        QPointer<ResearchBoardEditor> self(this);
        // The pointer is a parameter and not a capture: parameters are copied into the coroutine's
        // frame, while the captures would be destroyed with this temporary lambda before the
        // upload ends.
        launch(QStringLiteral("ResearchBoardEditor"), [](QPointer<ResearchBoardEditor> self) -> QCoro::Task<void> {
            try {
                // QCoro tasks start at once, so the editor still exists at this call; it has to be
                // tested again after the wait. A cancelled choice gives no url and adds nothing.
                const auto url = co_await self->pickAndUpload();
                if (self && url && self->canvas_) self->canvas_->addImage(std::nullopt, *url);
            } catch (...) {
                if (self)
                    self->showMessage(
                        QStringLiteral("Failed to upload image: %1").arg(errorText(std::current_exception())));
            }
        }(self));
    });
    auto* shapeMenu = new QMenu(addShape);
    // The label shown in the menu, then the shape name handed to addShape.
    static const std::pair<const char*, const char*> kShapes[] = {
        {"Rectangle", "rectangle"}, {"Ellipse", "ellipse"}, {"Arrow", "arrow"}, {"Line", "line"}};
    for (const auto& [label, value] : kShapes)
        shapeMenu->addAction(QLatin1String(label), this, [this, value = QString::fromLatin1(value)] {
            if (canvas_) canvas_->addShape(value, std::nullopt);
        });
    addShape->setMenu(shapeMenu);
    addShape->setPopupMode(QToolButton::InstantPopup);
    connect(linkEntity, &QToolButton::clicked, this, [this] {
        QPointer<ResearchBoardEditor> self(this);
        launch(QStringLiteral("ResearchBoardEditor"), [](QPointer<ResearchBoardEditor> self) -> QCoro::Task<void> {
            const auto target = co_await showEntityLinkPicker(self, self->container_);
            if (self && target && self->canvas_) self->canvas_->addEntityLink(*target, std::nullopt);
        }(self));
    });
    // The setting lives in the editor, so a canvas built later by load gets it again in
    // buildCanvas.
    connect(snapButton_, &QToolButton::clicked, this, [this] {
        snapToGrid_ = !snapToGrid_;
        if (canvas_) canvas_->setSnapToGrid(snapToGrid_);
        refreshBar();
    });
    connect(arrange, &QToolButton::clicked, this, [this] {
        if (canvas_) canvas_->model().autoArrange();
    });
    connect(renameButton, &QToolButton::clicked, this, [this] {
        QPointer<ResearchBoardEditor> self(this);
        launch(QStringLiteral("ResearchBoardEditor"), [](QPointer<ResearchBoardEditor> self) -> QCoro::Task<void> {
            // The dialog works on this copy and leaves the new name in it; board_ stays as it is
            // when the dialog is cancelled.
            ResearchBoard record = self->board_;
            self->ownTexts_.note(textOf(record));  // the rename carries the content as it is
            const auto renamed = co_await showRenameResearchBoardDialog(self, self->container_, record);
            if (self && renamed && *renamed) {
                // Only the name is taken over, so whatever else board_ gained while the dialog was
                // open stays.
                self->board_.name = record.name;
                self->refreshBar();
            }
        }(self));
    });
    connect(remove, &QToolButton::clicked, this, [this] {
        QPointer<ResearchBoardEditor> self(this);
        launch(QStringLiteral("ResearchBoardEditor"), [](QPointer<ResearchBoardEditor> self) -> QCoro::Task<void> {
            const bool confirmed = co_await ConfirmDeleteDialog::show(
                self, QStringLiteral("Delete Research Board"),
                QStringLiteral("Are you sure you want to delete \"%1\"? This cannot be undone.")
                    .arg(QString::fromStdString(self->board_.name)));
            // The editor may have closed while the question was open; in that case nothing is
            // deleted.
            if (!confirmed || !self) co_return;
            try {
                // onDeleted_ runs only after the delete has succeeded. A failure leaves the tab
                // open and shows the reason.
                co_await ResearchBoardActions::deleteResearchBoard(self->container_, self->board_);
                if (self && self->onDeleted_) self->onDeleted_();
            } catch (...) {
                if (self)
                    self->showMessage(
                        QStringLiteral("Error deleting board: %1").arg(errorText(std::current_exception())));
            }
        }(self));
    });

    // load empties ownTexts_, so the loaded text is handed to it afterwards, not before.
    load(board_);
    ownTexts_.reset(lastText_);
}

ResearchBoardEditor::~ResearchBoardEditor() = default;

void ResearchBoardEditor::load(const ResearchBoard& board) {
    // A wait begun for the old content would otherwise run on and fire early in the editing of the
    // new one.
    autosaveTimer_->stop();
    board_ = board;
    ownTexts_.clear();
    // Kept exactly as stored, not serialized again, because setBoard compares incoming texts with
    // it character by character.
    lastText_ = textOf(board);
    unreadable_.reset();
    try {
        content_ = ResearchBoardContent::deserialize(lastText_);
        // Fresh link titles go into the content in memory only. The board does not become dirty by
        // them; they are stored with the next save.
        refreshEntityLinkTitles(content_, entityLinkTitles(container_));
    } catch (const std::exception& e) {
        // Gives the members a valid value, nothing more: with unreadable_ set, buildCanvas shows
        // the error and saveBoard returns at once.
        content_ = ResearchBoardContent::empty();
        unreadable_ = QString::fromUtf8(e.what());
    }
    dirty_ = false;
    // The record counts microseconds and Qt milliseconds, so 1,500,000 becomes 1,500. A record
    // without a time clears the label's value.
    if (board.updatedAt)
        lastSaved_ = QDateTime::fromMSecsSinceEpoch(board.updatedAt->toUtc().microsecondsSinceEpoch() / 1000);
    else lastSaved_.reset();
    ++generation_;
    buildCanvas();
    refreshBar();
}

void ResearchBoardEditor::buildCanvas() {
    // canvas_ is a QPointer and becomes null when its widget is deleted, so the tests for a canvas
    // fail after an unreadable load. errorView_ is cleared by hand below.
    delete canvas_;
    delete errorView_;
    errorView_ = nullptr;
    if (unreadable_) {
        // Never an empty board in its place: saving that would lose the board.
        errorView_ =
            new QLabel(QStringLiteral("This board cannot be opened: its content is damaged (%1). It has not been "
                                      "changed; nothing is saved over it.")
                           .arg(*unreadable_));
        errorView_->setObjectName(QStringLiteral("boardErrorView"));
        errorView_->setWordWrap(true);
        errorView_->setAlignment(Qt::AlignCenter);
        errorView_->setStyleSheet(QStringLiteral("color:#8A4A4A;font-size:14px;padding:40px;"));
        body_->layout()->addWidget(errorView_);
        return;
    }
    canvas_ = new BoardCanvasView(
        content_, [this](ResearchBoardContent&) { onCanvasChanged(); }, canvasServices());
    // The grid setting and the search text belong to the bar, so a new canvas has to be given
    // both.
    canvas_->setSnapToGrid(snapToGrid_);
    canvas_->setSearchQuery(search_->text());
    body_->layout()->addWidget(canvas_);
}

BoardCanvasServices ResearchBoardEditor::canvasServices() {
    BoardCanvasServices s;
    // The preview holds the client itself and does not need the editor, so it may finish after the
    // tab has closed.
    auto client = container_.read(clientProvider);
    s.fetchPreview = [client](QString url) -> QCoro::Task<std::optional<BoardLinkMetadata>> {
        const auto answer = co_await client->researchBoard.scrapeMetadata(url.toStdString());
        if (!answer) co_return std::nullopt;
        // A field the server left out stays absent instead of turning into an empty text.
        auto text = [](const std::optional<std::string>& v) {
            return v ? std::optional<QString>(QString::fromStdString(*v)) : std::nullopt;
        };
        co_return BoardLinkMetadata{text(answer->title), text(answer->description), text(answer->image)};
    };
    // The canvas gets functions that may be called late, so they hold the editor weakly and answer
    // none, false or nothing once it is gone.
    QPointer<ResearchBoardEditor> self(this);
    s.pickAndUploadImage = [self]() -> QCoro::Task<std::optional<QString>> {
        if (!self) co_return std::nullopt;
        co_return co_await self->pickAndUpload();
    };
    s.pickEntity = [self]() -> QCoro::Task<std::optional<EntityLinkTarget>> {
        if (!self) co_return std::nullopt;
        co_return co_await showEntityLinkPicker(self, self->container_);
    };
    // A copy taken when the canvas is built; a kind registered later shows up with the next
    // canvas.
    s.linkKinds = entityLinkKinds(registries(container_));
    s.openTab = [self](const EntityTabRequest& r) {
        if (!self) return;
        // When no handler is registered for the command, opening a link does nothing.
        if (const auto* open = registries(self->container_).command(commands::openWorkspaceTab))
            (*open)(self->container_, r.kind, r.targetId, r.title);
    };
    s.confirmDelete = [self](BoardDeleteQuestion q) -> QCoro::Task<bool> {
        // Without an editor the answer is no, so nothing is deleted unasked.
        if (!self) co_return false;
        co_return co_await ConfirmDeleteDialog::show(self, q.title, q.message);
    };
    s.showMessage = [self](const QString& text) {
        if (self) self->showMessage(text);
    };
    return s;
}

// Takes a newer copy of the record, by one of three ways: another board is loaded in full, a copy
// that arrives during unsaved work or a running save is ignored, and otherwise the text decides.
void ResearchBoardEditor::setBoard(const ResearchBoard& board) {
    if (board.id != board_.id) {
        load(board);
        ownTexts_.reset(lastText_);
        return;
    }
    if (dirty_ || saving_) return;  // unsaved work is never replaced
    // A text other than the last one loaded or saved is a change made elsewhere, and only then is
    // the canvas rebuilt.
    if (textOf(board) != lastText_) return load(board);
    // The same content: keep the canvas, take the rest of the record.
    const auto thumbnail = board_.thumbnailPath;
    board_ = board;
    // A copy read before the thumbnail was saved has no path, so the known one is kept.
    if (!board_.thumbnailPath) board_.thumbnailPath = thumbnail;
    refreshBar();
}

// The tab asks this through isOwnCopy to tell this editor's own saves from foreign changes.
bool ResearchBoardEditor::isOwnText(const std::optional<std::string>& stored) const {
    return ownTexts_.holds(stored.value_or(std::string()));
}

// Runs for every edit, but the bar changes only with the first one after a save. The timer starts
// over each time, so a save comes after a pause.
void ResearchBoardEditor::onCanvasChanged() {
    if (!dirty_) {
        dirty_ = true;
        refreshBar();
    }
    startAutosaveTimer();
}

void ResearchBoardEditor::startAutosaveTimer() {
    // Stopped before the setting is read, so with autosave off an edit also ends a wait that began
    // while it was on.
    autosaveTimer_->stop();
    if (!container_.read(researchBoardAutoSaveProvider)) return;
    // The delay is in seconds and at least one: 0 gives 1000 ms. With a delay of 5 and edits at 0,
    // 3 and 6 seconds, the save starts at 11.
    autosaveTimer_->start(std::max(1, container_.read(autoSaveDelayProvider)) * 1000);
}

void ResearchBoardEditor::refreshBar() {
    nameLabel_->setText(QString::fromStdString(board_.name));
    if (lastSaved_) {
        const QTime t = lastSaved_->toLocalTime().time();
        // Minutes and seconds are padded to two digits and the hour is not: 9, 5 and 7 give
        // 9:05:07.
        lastSavedLabel_->setText(QStringLiteral("Last saved: %1:%2:%3")
                                     .arg(t.hour())
                                     .arg(t.minute(), 2, 10, QLatin1Char('0'))
                                     .arg(t.second(), 2, 10, QLatin1Char('0')));
    }
    lastSavedLabel_->setVisible(lastSaved_.has_value());
    snapButton_->setIcon(
        materialIcon(QStringLiteral("grid_on"), 20, snapToGrid_ ? QColor(0x7C, 0x83, 0xFD) : QColor(0x26, 0x2A, 0x3C)));
    spinner_->setVisible(saving_);
    autoSave_->setVisible(!saving_);
    saveButton_->setVisible(!saving_);
    const bool autosave = autoSave_->isChecked();
    // The order matters: an unreadable board can never be saved, and autosave disables the button
    // even when edits are waiting, since the timer takes care of them.
    if (unreadable_) {
        saveButton_->setToolTip(QStringLiteral("No unsaved changes"));
        saveButton_->setEnabled(false);
    } else if (autosave) {
        saveButton_->setToolTip(QStringLiteral("Auto Save is on"));
        saveButton_->setEnabled(false);
    } else if (dirty_) {
        saveButton_->setToolTip(QStringLiteral("Save"));
        saveButton_->setEnabled(true);
    } else {
        saveButton_->setToolTip(QStringLiteral("No unsaved changes"));
        saveButton_->setEnabled(false);
    }
    // The button has no text, so its accessible name follows the tip and tells the current state.
    saveButton_->setAccessibleName(saveButton_->toolTip());
}

void ResearchBoardEditor::showMessage(const QString& text) {
    Q_EMIT message(text);
    showShellMessage(this, text);
}

// Writes the newest content and repeats while further saves are asked for. The flag marks a save
// the author asked for: it shows the message and forces a new thumbnail.
QCoro::Task<void> ResearchBoardEditor::saveBoard(bool showSnackBar) {
    if (unreadable_) co_return;
    QPointer<ResearchBoardEditor> self(this);
    if (saving_) {
        // One save at a time: this one follows the running one, with the newest content.
        pendingSave_ = true;
        // Joined with "or", so an autosave that comes after a click on Save does not drop the
        // promised message.
        pendingSnack_ = pendingSnack_ || showSnackBar;
        co_await SignalOrTimeout(this, &ResearchBoardEditor::savesIdle);
        co_return;
    }
    saving_ = true;
    bool snack = showSnackBar;
    bool force = showSnackBar;
    bool first = true;
    // A second pass needs both a request and newer edits. If an edit and another call come during
    // the write, the loop runs once more with the new content; if only a call comes, dirty_ is
    // false and the loop ends without a needless write.
    while (self && (first || (pendingSave_ && dirty_))) {
        if (!first) {
            snack = pendingSnack_;
            // The message belongs to one pass, but once forced, the thumbnail stays forced for the
            // later passes.
            force = force || pendingSnack_;
        }
        first = false;
        pendingSave_ = false;
        pendingSnack_ = false;
        // Cleared before the wait, so an edit made during the write sets it again. Cleared
        // afterwards, it would wipe out the mark of that edit.
        dirty_ = false;
        autosaveTimer_->stop();
        refreshBar();
        const std::string text = content_.serialize();
        const QDateTime now = QDateTime::currentDateTime();
        // The write gets a copy. board_ and lastText_ change only on success, so after a failure
        // they still describe what was last stored.
        ResearchBoard record = board_;
        record.content = text;
        record.updatedAt = tessarine_client::DateTime::now();
        // Noted before the call, because the saved copy can come back through the list before the
        // call returns and would then pass for a foreign change.
        ownTexts_.note(text);
        try {
            co_await ResearchBoardActions::updateResearchBoard(container_, record);
            if (!self) co_return;
            board_.content = text;
            board_.updatedAt = record.updatedAt;
            lastText_ = text;
            // The time at which the content was taken, not the time of the answer.
            lastSaved_ = now;
            captureThumbnail(force);
            if (snack) showMessage(QStringLiteral("Board saved"));
        } catch (...) {
            if (!self) co_return;
            // The text that failed counts as unsaved again, so the next edit or save request
            // brings it along.
            dirty_ = true;
            showMessage(QStringLiteral("Error saving board: %1").arg(errorText(std::current_exception())));
        }
    }
    if (!self) co_return;
    // Cleared before the signal, since saveThumbnailPath tests the flag again when it wakes and
    // would otherwise go on waiting.
    saving_ = false;
    refreshBar();
    Q_EMIT savesIdle();
}

// Finishes what is still unsaved without waiting for the autosave delay.
QCoro::Task<void> ResearchBoardEditor::flushPendingSaves() {
    autosaveTimer_->stop();
    if (!dirty_ && !saving_) co_return;
    // The running save already holds the newest content, so waiting for it is enough. With newer
    // edits saveBoard is called instead, and it queues itself behind the running save.
    if (saving_ && !dirty_) {
        co_await SignalOrTimeout(this, &ResearchBoardEditor::savesIdle);
        co_return;
    }
    co_await saveBoard(false);
}

void ResearchBoardEditor::captureThumbnail(bool force) {
    if (!canvas_) return;
    QPointer<ResearchBoardEditor> self(this);
    // The path comes back through a callback, possibly after the editor has closed, and is saved
    // by a task of its own.
    launch(QStringLiteral("ResearchBoardEditor"),
           ThumbnailService::instance().capture(
               QString::fromStdString(board_.id.toString()), QPointer<QWidget>(canvas_.data()),
               [self](const QString& path) {
                   if (self) launch(QStringLiteral("ResearchBoardEditor"), self->saveThumbnailPath(path));
               },
               force));
}

QCoro::Task<void> ResearchBoardEditor::saveThumbnailPath(QString path) {
    // The wait below is a loop, because another save may have started between the signal and the
    // moment this coroutine goes on.
    QPointer<ResearchBoardEditor> self(this);
    while (self && saving_) co_await SignalOrTimeout(this, &ResearchBoardEditor::savesIdle);
    if (!self) co_return;
    // Set after the waiting, so that the record copied from board_ next holds both the latest save
    // and the new path.
    board_.thumbnailPath = path.toStdString();
    // The content last saved, not what is on the canvas: the thumbnail never saves unsaved work.
    ResearchBoard record = board_;
    record.content = lastText_;
    // This write returns through the list as well and has to be recognised as this editor's own.
    ownTexts_.note(lastText_);
    // While this is set, setBoard leaves the board alone and another thumbnail path waits its
    // turn.
    saving_ = true;
    // A failure shows no message. board_ keeps the path, so the next save of the board carries it.
    try {
        co_await ResearchBoardActions::updateResearchBoard(container_, record);
    } catch (...) {
    }
    if (!self) co_return;
    saving_ = false;
    Q_EMIT savesIdle();
}

// Serves both the bar's button and the canvas. A cancelled choice gives none, and a failed upload
// is thrown to the caller, which has to report it.
QCoro::Task<std::optional<QString>> ResearchBoardEditor::pickAndUpload() {
    const auto picked = pickImage(this);
    if (!picked) co_return std::nullopt;
    // Members are used only before the wait; afterwards just the local result is read, so the
    // editor may be gone by then.
    const auto upload = co_await uploadBoardImage(container_.read(clientProvider),
                                                  QString::fromStdString(board_.id.toString()), *picked);
    co_return upload.url;
}

QCoro::Task<void> ResearchBoardEditor::pasteImage() {
    QWidget* focus = QApplication::focusWidget();
    // With the focus in a text field a paste is meant for the text, not for the board.
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)) co_return;
    const auto picked = clipboardImage();
    // A clipboard without a picture ends quietly, and an unreadable board has no canvas to put one
    // on, so nothing is uploaded.
    if (!picked || unreadable_) co_return;
    QPointer<ResearchBoardEditor> self(this);
    try {
        const auto upload = co_await uploadBoardImage(container_.read(clientProvider),
                                                      QString::fromStdString(board_.id.toString()), *picked);
        if (self && self->canvas_) self->canvas_->addImage(std::nullopt, upload.url);
    } catch (...) {
        if (self)
            self->showMessage(QStringLiteral("Failed to paste image: %1").arg(errorText(std::current_exception())));
    }
}

void ResearchBoardEditor::keyPressEvent(QKeyEvent* event) {
    // Ctrl+V reaches here unless a text field took it for itself.
    if (event->matches(QKeySequence::Paste)) {
        // The key is used up here and is not passed on to the base class.
        launch(QStringLiteral("ResearchBoardEditor"), pasteImage());
        return;
    }
    QWidget::keyPressEvent(event);
}

void ResearchBoardEditor::dragEnterEvent(QDragEnterEvent* event) {
    // Any dragged url is accepted at this point; dropFiles sorts out the pictures, so dropping
    // other files adds nothing.
    if (event->mimeData()->hasUrls() && !unreadable_) event->acceptProposedAction();
}

void ResearchBoardEditor::dropEvent(QDropEvent* event) {
    // Copied out of the event, which is gone once this handler returns, while the uploads go on.
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    launch(QStringLiteral("ResearchBoardEditor"), dropFiles(urls));
}

// The files are handled one after the other, so the images arrive in the order they were dropped.
// An entry of data, when given, holds the bytes of the url at the same index.
QCoro::Task<void> ResearchBoardEditor::dropFiles(QList<QUrl> urls, std::vector<QByteArray> data) {
    QPointer<ResearchBoardEditor> self(this);
    for (qsizetype i = 0; i < urls.size(); ++i) {
        if (!self) co_return;
        const QString path = urls[i].isLocalFile() ? urls[i].toLocalFile() : urls[i].path();
        // The part after the last slash: "/a/b/cat.png" gives "cat.png". Without a slash the index
        // is -1, the start becomes 0 and the whole text is the name.
        const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (!isPictureFileName(fileName)) continue;
        try {
            // Bytes handed in come first; a missing or empty entry means the file is read from its
            // path.
            PickedImage image = std::size_t(i) < data.size() && !data[std::size_t(i)].isEmpty()
                                    ? PickedImage{data[std::size_t(i)], fileName}
                                    : readPictureFile(path);
            // Both sources end up with the name of the dropped file.
            image.name = fileName;
            const auto upload = co_await uploadBoardImage(container_.read(clientProvider),
                                                          QString::fromStdString(board_.id.toString()), image);
            if (!self) co_return;
            if (canvas_) canvas_->addImage(std::nullopt, upload.url);
        } catch (...) {
            // One failed file gets its own message and the loop goes on with the next. Without an
            // editor there is nowhere to show it.
            if (!self) co_return;
            showMessage(QStringLiteral("Failed to add dropped image: %1").arg(errorText(std::current_exception())));
        }
    }
}

// ---- the tab ----

TabContent makeResearchBoardTabContent(ProviderContainer& container, UuidValue projectId, UuidValue boardId,
                                       QString tabId) {
    RecordTabEditor<ResearchBoard, ResearchBoardEditor> editorKind;
    editorKind.notFound = QStringLiteral("Research board not found");
    // The lambda holds the container by reference, so the container must outlive the tab, and
    // copies tabId, because the original is moved away at the end.
    editorKind.make = [&container, tabId](const ResearchBoard& board, std::function<void()> onDeleted,
                                          QWidget* parent) {
        return new ResearchBoardEditor(container, board, std::move(onDeleted), tabId, parent);
    };
    // Every reload goes through setBoard, which decides itself whether the copy may replace what
    // is open.
    editorKind.reload = [](ResearchBoardEditor& editor, const ResearchBoard& board) { editor.setBoard(board); };
    editorKind.entityType = "researchBoard";
    editorKind.isOwnCopy = [](const ResearchBoardEditor& editor, const ResearchBoard& board) {
        return editor.isOwnText(board.content);
    };
    // The tab looks the board up by its id in the project's list, and the functions above create,
    // reload and compare its editor.
    return makeRecordTabContent<ResearchBoard, ResearchBoardEditor>(
        container, researchBoardsProvider(std::optional<UuidValue>(projectId)), boardId, std::move(tabId),
        std::move(editorKind));
}

}  // namespace tessarine_studio
