/*
 * Shows one note in a rich text editor with a toolbar and a save indicator, and wraps it as a tab.
 * buildNoteTab makes a NoteTab, which shows a message until the project's notes have loaded and
 * then puts a NoteEditor in its place. The controller and the save status belong to the
 * NoteEditorState that the editor owns, and its signals refresh the name and the indicator. Later
 * copies of the note reach that state through the tab's subscription. The handles hold guarded
 * pointers, so they may outlive the widgets and then report nothing unsaved.
 */
#include "features/world/note_editor.h"

#include "core/providers/live_reload_tabs.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "features/manuscript/spell_checked_rich_editor.h"
#include "features/world/note_provider.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include "controller/rich_controller.h"
#include "l10n/rich_localizations.h"
#include "toolbar/simple_toolbar.h"

#include "protocol/definitions/project_record.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::Note;
using tessarine_client::UuidValue;
namespace rte = rich_text_editor;

namespace {

const QColor kNoteBackground{0xF7, 0xF7, 0xFC};
const QColor kUnsavedAmber{0xC9, 0x82, 0x1B};

rte::RichSimpleToolbarConfig noteToolbarConfig() {
    rte::RichSimpleToolbarConfig c;
    c.showInlineCode = false;
    c.showSubscript = false;
    c.showSuperscript = false;
    c.showAlignment = false;
    c.showChecklist = false;
    c.showCodeBlock = false;
    c.showSearch = false;
    return c;
}

}  // namespace

// A state that is passed in is taken over and `note` is then not used; without one, a new state is
// made from the note.
NoteEditor::NoteEditor(ProviderContainer& container, Note note, QString tabId, std::unique_ptr<NoteEditorState> state,
                       QWidget* parent)
    : QWidget(parent),
      tabId_(std::move(tabId)),
      state_(state ? std::move(state) : std::make_unique<NoteEditorState>(container, std::move(note))) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kNoteBackground);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(44);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 0);
    auto* icon = new QLabel(header);
    icon->setPixmap(materialIcon(QStringLiteral("sticky_note_2"), 20, TessarineColors::ink).pixmap(20, 20));
    name_ = new QLabel(header);
    name_->setObjectName(QStringLiteral("noteName"));
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    statusIcon_ = new QLabel(header);
    statusText_ = new QLabel(header);
    statusText_->setObjectName(QStringLiteral("saveIndicator"));
    row->addWidget(icon);
    row->addWidget(name_, 1);
    row->addWidget(statusIcon_);
    row->addWidget(statusText_);
    column->addWidget(header);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);

    // The toolbar's texts, also where the editor stands outside the studio's window.
    rte::installRichLocalizations(this, rte::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    // The toolbar and the editor below get the same controller from the state, so the buttons act
    // on the text that the editor shows.
    auto* toolbar = new rte::RichSimpleToolbar(state_->controller(), noteToolbarConfig(), this);
    column->addWidget(toolbar);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    column->addWidget(divider);

    area_ = new QWidget(this);
    area_->setAutoFillBackground(true);
    area_->setPalette(pal);
    auto* areaLayout = new QVBoxLayout(area_);
    areaLayout->setContentsMargins(24, 16, 24, 16);
    rte::RichEditorConfig config;
    config.placeholder = QStringLiteral("Start writing your note…");
    auto* editor = new SpellCheckedRichEditor(state_->controller(), config, nullptr, area_);
    toolbar->attachShortcuts(*editor);
    editor_ = editor;
    areaLayout->addWidget(editor);
    column->addWidget(area_, 1);
    // The area holds the text editor and its margins, without the header and the toolbar.
    state_->setThumbnailBoundary(area_);

    name_->setText(QString::fromStdString(state_->note().name));
    // The name is read from the state again at each signal, so the label follows the state's
    // current note and not the one given to the constructor.
    connect(state_.get(), &NoteEditorState::noteChanged, this,
            [this] { name_->setText(QString::fromStdString(state_->note().name)); });
    connect(state_.get(), &NoteEditorState::statusChanged, this, &NoteEditor::showStatus);
    // The signal tells only of later changes, so the first status is put up by hand.
    showStatus();
}

// C++ destroys the members before the QWidget base deletes its children, so state_ would be gone
// while widgets that use it still stood. Deleting the direct children here takes everything nested
// in them along.
NoteEditor::~NoteEditor() {
    // The toolbar and the text view listen to the state's document: they go first.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

QString NoteEditor::statusText() const { return statusText_->text(); }

// Reads the status from the state instead of taking it as an argument, so the constructor and the
// signal can share it.
void NoteEditor::showStatus() {
    QString icon;
    QString text;
    // Saved and saving keep this colour; only unsaved changes replace it.
    QColor color = TessarineColors::softInk;
    switch (state_->status()) {
        case NoteSaveStatus::saved:
            icon = QStringLiteral("check_circle_outline");
            text = QStringLiteral("Saved");
            break;
        case NoteSaveStatus::unsaved:
            icon = QStringLiteral("edit");
            text = QStringLiteral("Unsaved changes");
            color = kUnsavedAmber;
            break;
        case NoteSaveStatus::saving:
            icon = QStringLiteral("autorenew");
            text = QStringLiteral("Saving…");
            break;
    }
    statusIcon_->setPixmap(materialIcon(icon, 14, color).pixmap(14, 14));
    statusText_->setText(text);
    QPalette p = statusText_->palette();
    p.setColor(QPalette::WindowText, color);
    statusText_->setPalette(p);
}

namespace {

// Serves a caller that already has the editor. Once the editor is destroyed the pointer reads as
// null: nothing is unsaved, and flush returns at once.
class NoteTabHandle final : public TabEditorHandle {
public:
    explicit NoteTabHandle(NoteEditor* editor) : editor_(editor) {}
    bool hasUnsavedChanges() const override { return editor_ && editor_->state().hasUnsavedChanges(); }
    QCoro::Task<void> flush() override {
        if (!editor_) co_return;
        co_await editor_->state().flushPendingSaves();
    }

private:
    QPointer<NoteEditor> editor_;
};

// Finds the note once the project's list has loaded, then shows its editor.
class NoteTab : public QWidget {
public:
    NoteTab(ProviderContainer& container, UuidValue projectId, UuidValue noteId, QString tabId)
        : container_(container), projectId_(projectId), noteId_(noteId), tabId_(std::move(tabId)) {
        stack_ = new QStackedLayout(this);
        message_ = new QLabel(QStringLiteral("Loading…"), this);
        message_->setAlignment(Qt::AlignCenter);
        stack_->addWidget(message_);
        // QCoro tasks start running when they are called, so stack_ and message_, which load uses,
        // are set up before this.
        launch(QStringLiteral("NoteTab"), load(projectId, noteId));
        subscription_ = container_.listen(notesProvider(std::optional<UuidValue>(projectId)),
                                          [this, noteId](const auto*, const auto& next) {
                                              // Until the editor exists a new list is ignored,
                                              // because load reads the list itself. An update
                                              // without a value, or a list that lacks the note,
                                              // leaves the editor as it is.
                                              if (!editor_ || !next.valueOrNull()) return;
                                              for (const Note& n : *next.valueOrNull())
                                                  if (n.id == noteId) editor_->state().setNote(n);
                                          });
    }
    NoteEditor* editor() const { return editor_; }
    // The project's fresh copy of the note is this editor's own write, however late the server's
    // notice of it came: the editor keeps its text, caret and undo.
    bool showsOwnCopy(const std::string& entityType, const UuidValue& entityId) const {
        // The answer is no for another entity and also before the editor exists, when there is no
        // text to compare with.
        if (entityType != "note" || entityId != noteId_ || !editor_) return false;
        const auto fresh = container_.read(notesProvider(std::optional<UuidValue>(projectId_)));
        const auto* list = fresh.valueOrNull();
        // The error is checked on its own, so a list that still comes along with one is not taken
        // for the fresh copy.
        if (fresh.hasError() || !list) return false;
        for (const Note& n : *list)
            if (n.id == noteId_) return editor_->state().isOwnText(n.content);
        // A note that is gone from the list cannot be the editor's own copy.
        return false;
    }

private:
    // The ids are taken by value so that the coroutine keeps its own copies across the await; a
    // reference could point to something already gone.
    QCoro::Task<void> load(UuidValue projectId, UuidValue noteId) {
        // The tab may be closed while the list loads. The guard is made before the await and
        // checked right after it, before a member is touched.
        QPointer<NoteTab> self(this);
        const auto notes = co_await container_.read(notesProvider(std::optional<UuidValue>(projectId)).future());
        if (!self) co_return;
        for (const Note& n : notes)
            if (n.id == noteId) {
                // The empty state makes the editor build one from this note. With the tab as its
                // parent, the editor is deleted together with it.
                editor_ = new NoteEditor(container_, n, tabId_, {}, this);
                stack_->addWidget(editor_);
                stack_->setCurrentWidget(editor_);
                co_return;
            }
        // Reached only when the loaded list does not hold the note, since a match returns from
        // inside the loop; the label is still the page shown.
        message_->setText(QStringLiteral("Note not found"));
    }

    ProviderContainer& container_;
    UuidValue projectId_;
    UuidValue noteId_;
    QString tabId_;
    QStackedLayout* stack_ = nullptr;
    QLabel* message_ = nullptr;
    // Null until load finds the note, so each use checks it first.
    QPointer<NoteEditor> editor_;
    // Declared last and so destroyed first, while the members that its callback uses still exist.
    ProviderSubscription subscription_;
};

// Asks the tab for its editor at every call, because the handle is made while the note may still
// be loading. Until the editor is there, nothing is unsaved and flush has nothing to wait for.
class NoteTabContentHandle final : public TabEditorHandle, public LiveReloadAware {
public:
    explicit NoteTabContentHandle(NoteTab* tab) : tab_(tab) {}
    bool hasUnsavedChanges() const override {
        return tab_ && tab_->editor() && tab_->editor()->state().hasUnsavedChanges();
    }
    QCoro::Task<void> flush() override {
        if (!tab_ || !tab_->editor()) co_return;
        co_await tab_->editor()->state().flushPendingSaves();
    }
    bool showsFreshData(const std::string& entityType, const UuidValue& entityId) const override {
        return tab_ && tab_->showsOwnCopy(entityType, entityId);
    }

private:
    QPointer<NoteTab> tab_;
};

}  // namespace

std::shared_ptr<TabEditorHandle> noteTabHandle(NoteEditor* editor) { return std::make_shared<NoteTabHandle>(editor); }

TabContent buildNoteTab(ProviderContainer& container, const TabContentRequest& request) {
    const auto* project = container.read(initialLoadProvider).valueOrNull();
    const auto id = tabTargetId(request);
    // The first test is for a finished initial load, the second for a project in its value, and
    // the third for a usable id in the request. Whichever fails, the same message is shown.
    if (!project || !*project || !id) return tabMessage(QStringLiteral("Note not found"));
    // The tab is made without a parent and its handle only watches it, so whoever takes the
    // TabContent has to give the widget an owner.
    auto* tab = new NoteTab(container, (*project)->id, *id, request.tabId);
    return TabContent{tab, std::make_shared<NoteTabContentHandle>(tab)};
}

}  // namespace tessarine_studio
