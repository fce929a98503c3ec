/*
 * Builds the manuscript page: a sheet with one editor block for each rendered scene, under a
 * shared toolbar and above a status bar. DocumentEditorState holds the scenes' controllers and
 * does the loading, saving and journal work, while the widget passes user actions to it and
 * redraws on its signals. Focus decides which scene is current: a focus event on an editor goes to
 * the state, whose signal then moves the toolbar, the status and the journal bar to that scene.
 * Editors and toolbar draw controllers they do not own, so they have to be deleted before the
 * state is closed.
 */
#include "features/manuscript/document_editor.h"

#include "features/manuscript/footnote_dialog.h"
#include "features/manuscript/review/tracked_changes.h"
#include "features/manuscript/rich_spell_checker.h"
#include "features/manuscript/scene_editor_config.h"
#include "features/manuscript/spell_checked_rich_editor.h"

#include "controller/rich_controller.h"
#include "editor/rich_editor.h"
#include "toolbar/simple_toolbar.h"

#include "material_icons.h"
#include "ui/theme/appearance.h"
#include "ui/theme/tessarine_colors.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace rte = rich_text_editor;

namespace {

constexpr QRgb kAmber = 0xFFB88A3B;
constexpr QRgb kGreen = 0xFF5C8A64;
// Longest wait, in milliseconds, before the held scenes are installed without a first paint.
constexpr int kUnshownInstallDelayMs = 250;

rte::RichSimpleToolbarConfig manuscriptToolbarConfig(std::function<void()> footnote) {
    rte::RichSimpleToolbarConfig config;
    config.showUndo = false;
    config.showRedo = false;
    config.showSubscript = false;
    config.showSuperscript = false;
    config.showBackgroundColor = false;
    config.showClearFormat = false;
    config.showChecklist = false;
    config.showCodeBlock = false;
    config.showQuote = false;
    config.showIndent = false;
    config.showLink = false;
    config.showSearch = false;
    // The toolbar has a fixed height, so there is no room for a second row of buttons.
    config.wrapButtons = false;
    config.toolbarColor = QColor(Qt::transparent);
    rte::RichToolbarCustomButtonOptions note;
    note.tooltip = QStringLiteral("Insert / edit footnote");
    // The footnote button can use this icon without confusion because the toolbar's own
    // superscript button is switched off above.
    note.icon = "superscript";
    note.onPressed = std::move(footnote);
    config.customButtons.push_back(std::move(note));
    return config;
}

}  // namespace

// Only redraws the button and never calls the toggle hook, so it can also be used to bring the
// button in line when the mode was changed elsewhere. Without that hook there is no button and the
// call does nothing.
void DocumentEditor::setDistractionFree(bool on) {
    if (!distractionFree_) return;
    const QColor ink = on ? TessarineColors::inkBlack : TessarineColors::softInk;
    distractionFree_->setIcon(tessarine_icons::icon(on ? "fullscreen_exit" : "fullscreen", 18, ink, ink));
    distractionFree_->setToolTip(on ? QStringLiteral("Exit distraction-free")
                                    : QStringLiteral("Distraction-free mode"));
    distractionFree_->setProperty("distractionFree", on);
}

// The order matters: the widgets and signal connections come first, then the scene blocks, then
// the registration hook, and loading starts last. The state exists before the body runs, because
// the toolbar already asks it for a controller.
DocumentEditor::DocumentEditor(DocumentEditorConfig config, ManuscriptServices services, DocumentEditorHooks hooks,
                               QWidget* parent)
    : QWidget(parent),
      state_(std::make_unique<DocumentEditorState>(std::move(config), std::move(services))),
      hooks_(std::move(hooks)),
      emptyController_(rte::RichController::basic()) {
    // Callers may replace both footnote dialogs. After these defaults the two hooks are always set
    // and are called without a check, unlike the other hooks, which stay optional.
    if (!hooks_.promptFootnote) hooks_.promptFootnote = &FootnoteDialog::prompt;
    if (!hooks_.showFootnote)
        hooks_.showFootnote = [](QWidget* parent, const QString& text) {
            auto* viewer = new FootnoteViewer(text, parent);
            // open returns without waiting for the user, so nobody is left to delete the viewer
            // and it has to delete itself on closing.
            viewer->setAttribute(Qt::WA_DeleteOnClose);
            viewer->open();
        };
    setObjectName(QStringLiteral("documentEditor"));
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("manuscriptToolbar"));
    bar->setFixedHeight(48);
    bar->setStyleSheet(QStringLiteral("#manuscriptToolbar { background: #F7F7FC; border-bottom: 1px solid #E2E2EC; }"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 3, 6, 3);
    // Callbacks stored in other objects hold this guarded pointer, which turns null when the
    // editor is destroyed, instead of a bare this.
    QPointer<DocumentEditor> self(this);
    toolbar_ = new rte::RichSimpleToolbar(toolbarController(), manuscriptToolbarConfig([self] {
                                              if (self) self->insertFootnote();
                                          }),
                                          bar);
    toolbar_->setFixedHeight(42);
    barLayout->addWidget(toolbar_, 1);
    if (hooks_.toggleDistractionFree) {
        distractionFree_ = new QToolButton(bar);
        distractionFree_->setObjectName(QStringLiteral("distractionFreeToggle"));
        distractionFree_->setAutoRaise(true);
        distractionFree_->setIconSize(QSize(18, 18));
        connect(distractionFree_, &QToolButton::clicked, this, [self] {
            // The button shows the mode the hook returns and does not flip a state of its own, so
            // a toggle that is refused leaves it correct.
            if (self) self->setDistractionFree(self->hooks_.toggleDistractionFree());
        });
        barLayout->addWidget(distractionFree_);
        setDistractionFree(false);
    }
    column->addWidget(bar);

    journalBar_ = new QFrame(this);
    journalBar_->setObjectName(QStringLiteral("journalBar"));
    journalBar_->setStyleSheet(QStringLiteral("#journalBar { background: #FFF4DD; border-bottom: 1px solid #E8D3A6; }"
                                              "#journalBar QLabel { color: #5A4A1E; }"));
    auto* journalLayout = new QHBoxLayout(journalBar_);
    journalLayout->setContentsMargins(12, 6, 12, 6);
    auto* journalText =
        new QLabel(QStringLiteral("This scene has text from your last session that was not saved."), journalBar_);
    journalText->setWordWrap(true);
    auto* restore = new QPushButton(QStringLiteral("Restore"), journalBar_);
    restore->setObjectName(QStringLiteral("journalRestore"));
    auto* discard = new QPushButton(QStringLiteral("Discard"), journalBar_);
    discard->setObjectName(QStringLiteral("journalDiscard"));
    journalLayout->addWidget(journalText, 1);
    journalLayout->addWidget(discard);
    journalLayout->addWidget(restore);
    connect(restore, &QPushButton::clicked, this, [this] {
        // The scene is asked for at the click, not remembered from when the bar was shown, because
        // the focus may have moved since. With no offer left the click does nothing.
        if (const auto id = state_->journalOfferScene()) state_->restoreJournal(*id);
    });
    connect(discard, &QPushButton::clicked, this, [this] {
        if (const auto id = state_->journalOfferScene()) state_->discardJournal(*id);
    });
    journalBar_->hide();
    column->addWidget(journalBar_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("manuscriptPage"));
    // The backdrop follows the width of the view, and the sheet grows with it until it reaches its
    // maximum width.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("#manuscriptPage, #manuscriptBackdrop { background: #ECECF3; }"));
    auto* backdrop = new QWidget(scroll_);
    backdrop->setObjectName(QStringLiteral("manuscriptBackdrop"));
    auto* backdropLayout = new QHBoxLayout(backdrop);
    backdropLayout->setContentsMargins(24, 24, 24, 24);
    sheet_ = new QFrame(backdrop);
    sheet_->setObjectName(QStringLiteral("manuscriptSheet"));
    sheet_->setMaximumWidth(950);
    sheet_->setStyleSheet(
        QStringLiteral("#manuscriptSheet { background: #FFFFFF; border: 1px solid #DADAE6; border-radius: 8px; }"));
    sheetLayout_ = new QVBoxLayout(sheet_);
    sheetLayout_->setContentsMargins(24, 12, 24, 24);
    sheetLayout_->setAlignment(Qt::AlignTop);
    backdropLayout->addWidget(sheet_, 1, Qt::AlignTop);
    scroll_->setWidget(backdrop);
    column->addWidget(scroll_, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    auto* status = new QFrame(this);
    status->setObjectName(QStringLiteral("manuscriptStatus"));
    status->setFixedHeight(32);
    // The editor's frame and its status bar take the palette's dark roles, and follow a switch.
    followAppearance(this, [this, status] {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, TessarineColors::interfaceSecondary);
        setPalette(pal);
        status->setStyleSheet(QStringLiteral("#manuscriptStatus { background: %1; border-top: 1px solid %2; }"
                                             "#manuscriptStatus QLabel { color: #E8E8F2; }"
                                             "#manuscriptStatus QLabel#lastSaved { color: #9A9CB8; }")
                                  .arg(TessarineColors::interfaceSecondary.name(), TessarineColors::storm.name()));
    });
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(12, 0, 12, 0);
    words_ = new QLabel(status);
    words_->setObjectName(QStringLiteral("words"));
    lastSaved_ = new QLabel(status);
    lastSaved_->setObjectName(QStringLiteral("lastSaved"));
    spinner_ = new QProgressBar(status);
    // An empty range turns the progress bar into a busy indicator, since a save has no measurable
    // progress.
    spinner_->setRange(0, 0);
    spinner_->setFixedSize(14, 14);
    spinner_->setTextVisible(false);
    dot_ = new QLabel(status);
    dot_->setFixedSize(6, 6);
    statusText_ = new QLabel(status);
    statusText_->setObjectName(QStringLiteral("saveStatus"));
    statusLayout->addWidget(words_);
    statusLayout->addSpacing(16);
    statusLayout->addWidget(lastSaved_);
    statusLayout->addSpacing(8);
    statusLayout->addWidget(spinner_);
    statusLayout->addStretch(1);
    statusLayout->addWidget(dot_);
    statusLayout->addSpacing(6);
    statusLayout->addWidget(statusText_);
    column->addWidget(status);

    connect(state_.get(), &DocumentEditorState::changed, this, [this] { refreshStatus(); });
    // A change of focus needs more than the status: the toolbar must edit the new scene's
    // controller, and the journal offer may differ for that scene.
    connect(state_.get(), &DocumentEditorState::focusedSceneChanged, this, [this] {
        followFocusedScene();
        refreshJournalBar();
    });
    connect(state_.get(), &DocumentEditorState::journalOfferChanged, this, [this] { refreshJournalBar(); });
    connect(state_.get(), &DocumentEditorState::sceneInstalled, this, [this](const SceneId& id) {
        const auto it = blocks_.find(id);
        // Ids without a block are ignored; the label stays in the layout but takes no room once
        // hidden.
        if (it != blocks_.end() && it->second.loading) it->second.loading->hide();
    });
    connect(state_.get(), &DocumentEditorState::scrollToSceneRequested, this, [this](const SceneId& id) {
        const auto it = blocks_.find(id);
        if (it == blocks_.end()) return;
        QWidget* block = it->second.block;
        QPointer<QWidget> guard(block);
        // Scrolling waits for the next turn of the event loop so that a pending layout can settle
        // before the position is read. The block may be deleted by then, hence the guard.
        QTimer::singleShot(0, this, [this, guard] {
            if (guard) scroll_->verticalScrollBar()->setValue(guard->mapTo(scroll_->widget(), QPoint(0, 0)).y());
        });
    });
    connect(state_.get(), &DocumentEditorState::focusRequested, this, [this](const SceneId& id) {
        if (auto* editor = sceneEditor(id)) editor->setFocus(Qt::OtherFocusReason);
    });

    // The process may end without the workspace flushing this editor: unsaved edits go to the
    // queue on disk first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { state_->queueUnsaved(); });

    // The blocks are built before the state is handed to the hook, so a scroll or focus request
    // made from there already finds its scene.
    buildPage();
    if (hooks_.onRegister) hooks_.onRegister(*state_);
    // Scenes below the first screen are installed after the page has painted once; a page that
    // is not shown soon installs them all the same.
    state_->holdInstallsBelowFirstScreen();
    sheet_->installEventFilter(this);
    // Whichever comes first, this timer or the sheet's first paint, releases the held scenes.
    QTimer::singleShot(kUnshownInstallDelayMs, this, [self] {
        if (self) self->state_->releaseHeldInstalls();
    });
    // Loading comes after the hold, or scenes further down could be installed at once. It also
    // comes after the blocks and connections, so a scene that is installed immediately still gets
    // its loading label hidden.
    state_->loadRenderedScenes();
    refreshStatus();
}

// Unregistering comes first, while the state is still open and whole for whoever receives it.
DocumentEditor::~DocumentEditor() {
    if (hooks_.onUnregister) hooks_.onUnregister(*state_);
    // The views go before the controllers they draw.
    for (auto& [id, block] : blocks_) delete block.block;
    // Deleting a block also deletes the editor and label inside it, so the map must not keep their
    // pointers. Signal handlers that still run during close then find no scene instead of a dead
    // widget.
    blocks_.clear();
    delete toolbar_;
    // followFocusedScene and refreshStatus test this pointer, so they skip the toolbar if close
    // still makes the state emit a signal.
    toolbar_ = nullptr;
    state_->close();
}

// The toolbar always needs some controller. Until a scene has the focus and a controller of its
// own, it gets the empty one, so its buttons cannot change any manuscript text.
rte::RichController& DocumentEditor::toolbarController() {
    const auto id = state_->focusedSceneId();
    if (auto* c = id ? state_->existingController(*id) : nullptr) return *c;
    return *emptyController_;
}

void DocumentEditor::buildPage() {
    const DocumentEditorConfig& config = state_->config();
    // With a scene id set the page shows a single scene and leaves out the chapter header and the
    // scene titles. Otherwise chapter 3 named "Storm" is headed "3. Storm".
    if (!config.sceneId && config.chapter) {
        auto* header =
            new QLabel(QStringLiteral("%1. %2").arg(config.chapter->number).arg(config.chapter->title), sheet_);
        header->setObjectName(QStringLiteral("chapterHeader"));
        header->setAlignment(Qt::AlignCenter);
        header->setFixedHeight(80);
        QFont f(manuscriptFontFamily());
        f.setPixelSize(32);
        header->setFont(f);
        header->setStyleSheet(QStringLiteral("color: #26294D;"));
        sheetLayout_->addWidget(header);
    }
    for (const SceneOutline& scene : state_->renderedScenes()) {
        // The controller is dereferenced below without a check, so the state must supply one for
        // each scene it lists as rendered.
        rte::RichController* controller = state_->controllerFor(scene.id);
        auto* block = new QWidget(sheet_);
        block->setObjectName(QStringLiteral("sceneBlock"));
        auto* layout = new QVBoxLayout(block);
        layout->setContentsMargins(0, 0, 0, 0);
        if (!config.sceneId && hooks_.showSceneNames) {
            auto* title = new QLabel(scene.title, block);
            title->setAlignment(Qt::AlignCenter);
            title->setStyleSheet(QStringLiteral("color: rgba(79, 70, 229, 0.5); font-weight: 500;"));
            layout->addWidget(title);
        }
        auto* loading = new QLabel(QStringLiteral("Loading…"), block);
        loading->setObjectName(QStringLiteral("sceneLoading"));
        loading->setStyleSheet(QStringLiteral("color: #9A9CB8;"));
        // A scene that is already loaded starts without the label; for the others the
        // sceneInstalled handler hides it later.
        loading->setVisible(!state_->isLoaded(scene.id));
        layout->addWidget(loading);

        SceneEditorHooks sceneHooks;
        sceneHooks.readOnly = config.readOnly;
        sceneHooks.openWorldNode = hooks_.openWorldNode;
        sceneHooks.authorColor = [](const QString& author) { return QColor::fromRgba(authorColor(author)); };
        QPointer<DocumentEditor> self(this);
        sceneHooks.showFootnote = [self](const QString& text) {
            if (self) self->hooks_.showFootnote(self, text);
        };
        rte::RichEditorConfig editorConfig = sceneEditorConfig(*controller, sceneHooks);
        rte::RichEditor* editor = nullptr;
        // The spell checker is optional for each scene; without one the scene gets the plain
        // editor.
        if (RichSpellChecker* checker = state_->spellCheckerFor(scene.id))
            editor = new SpellCheckedRichEditor(*controller, editorConfig, checker, block);
        else editor = new rte::RichEditor(*controller, editorConfig, block);
        editor->setObjectName(QStringLiteral("sceneEditor"));
        editor->setFrameShape(QFrame::NoFrame);
        // The filter brings the editor's key and focus events to eventFilter, which handles saving
        // and the choice of the current scene.
        editor->installEventFilter(this);
        editor->setProperty("sceneId", QString::fromStdString(scene.id.toString()));
        layout->addWidget(editor);
        sheetLayout_->addWidget(block);
        // These pointers do not own anything: the widgets belong to their Qt parents, and the
        // entry lets the signal handlers find them by scene id.
        blocks_[scene.id] = Block{block, editor, loading};
    }
    sheetLayout_->addStretch(1);
}

// Sees the events of the sheet and of each scene editor. Apart from the save key, events are
// passed on, so the editors still handle their own painting, typing and focus.
bool DocumentEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sheet_) {
        // The sheet paints many times, but only the first paint finds installs still held.
        if (event->type() == QEvent::Paint && state_->holdsInstalls()) state_->releaseHeldInstalls();
        return QWidget::eventFilter(watched, event);
    }
    // Ctrl+S in a scene saves the focused scene at once; claimed before any window shortcut.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Save)) {
            event->accept();
            // Accepting the ShortcutOverride makes Qt send the key on as a normal KeyPress instead
            // of triggering a shortcut. The save runs only on that second event, as saving on both
            // would do it twice for one press.
            if (event->type() == QEvent::KeyPress) state_->saveFocusedSceneNow();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        for (const auto& [id, block] : blocks_) {
            // The map is keyed by scene id while the event only brings the widget, so the scene is
            // found by comparing editors.
            if (block.editor == watched) {
                state_->onSceneFocused(id);
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returns null for a scene that is not on the page, so callers have to check the result.
rte::RichEditor* DocumentEditor::sceneEditor(const SceneId& id) const {
    const auto it = blocks_.find(id);
    return it == blocks_.end() ? nullptr : it->second.editor;
}

void DocumentEditor::followFocusedScene() {
    if (toolbar_) toolbar_->setController(toolbarController());
    refreshStatus();
}

// Reaches only the scenes rendered on this page, and skips those without a spell checker.
void DocumentEditor::setSpellUnderlinesEnabled(bool enabled) {
    for (const SceneOutline& scene : state_->renderedScenes())
        if (RichSpellChecker* checker = state_->spellCheckerFor(scene.id)) checker->setUnderlinesEnabled(enabled);
}

// Works on the scene that has the focus, not on the controller the toolbar shows, so the empty
// controller never receives a footnote. A read-only scene, or a selection that yields no footnote
// text, ends it before the dialog appears.
void DocumentEditor::insertFootnote() {
    const auto id = state_->focusedSceneId();
    rte::RichController* controller = id ? state_->existingController(*id) : nullptr;
    if (!controller || controller->readOnly()) return;
    const auto initial = footnoteTextAtSelection(*controller);
    if (!initial) return;
    QPointer<DocumentEditor> self(this);
    const auto text = hooks_.promptFootnote(this, *initial);
    // The dialog can run its own event loop, so the editor may be destroyed or closed by the time
    // it returns. self is tested before state_ because state_ is a member of the editor. No
    // returned text changes nothing, while an empty one is still passed to applyFootnote.
    if (!text || !self || state_->isClosed()) return;
    applyFootnote(*controller, *text);
}

void DocumentEditor::refreshJournalBar() { journalBar_->setVisible(state_->journalOfferScene().has_value()); }

// Redraws the whole status bar from one snapshot of the focused scene. It runs on every change the
// state reports, so it should stay cheap.
void DocumentEditor::refreshStatus() {
    const SceneStatus status = state_->focusedStatus();
    // The count is grouped in the user's locale, so 12345 reads "12,345" in US English.
    words_->setText(QStringLiteral("Words: ") + QLocale().toString(status.words));
    lastSaved_->setVisible(status.lastSaved.has_value());
    if (status.lastSaved) lastSaved_->setText(QStringLiteral("Last Saved: ") + *status.lastSaved);
    spinner_->setVisible(status.saving);
    // Amber until the server has the text, also while it waits in the offline queue.
    const QColor dot = QColor::fromRgba(status.dirty || status.queued ? kAmber : kGreen);
    // A new style sheet polishes the label again: only when the colour changes, not per key.
    const QString dotStyle = QStringLiteral("background: %1; border-radius: 3px;").arg(dot.name());
    if (dot_->styleSheet() != dotStyle) dot_->setStyleSheet(dotStyle);
    statusText_->setText(DocumentEditorState::statusText(status));
    // The last error is shown only while there are unsaved edits, so an old error disappears from
    // the tooltip once the text is no longer dirty.
    statusText_->setToolTip(status.dirty && status.lastError ? *status.lastError : QString());
    const bool readOnly = state_->config().readOnly;
    // While a scene is loading its text is not there yet, so formatting is blocked just as in a
    // read-only document.
    if (toolbar_) toolbar_->setEnabled(!readOnly && !status.loading);
}

}  // namespace tessarine_studio
