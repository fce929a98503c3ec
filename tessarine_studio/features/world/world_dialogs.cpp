/*
 * Builds the small name dialogs of the world and planning trees and runs what follows from their
 * answers. Each create() wires up a dialog and returns it unshown, writing its answer into a
 * shared object; the matching show() opens it, waits for it to close and reads that object. The
 * rename dialogs and the new note dialog save while still open, so that a failure can be shown and
 * retried. The new node and new folder dialogs only collect input, and the functions at the end do
 * the creating. A result without a value means that nothing was chosen or created.
 */
#include "features/world/world_dialogs.h"

#include "core/state/guarded.h"
#include "features/world/note_provider.h"
#include "features/world/planning_folder_provider.h"
#include "features/world/world_builder_provider.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/date_time.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace tessarine_studio {

using tessarine_client::DateTime;
using tessarine_client::Note;
using tessarine_client::PlanningCategory;
using tessarine_client::PlanningFolder;
using tessarine_client::UuidValue;
using tessarine_client::WorldNode;
using tessarine_client::WorldNodeType;

// Tests the trimmed text, so a name of three spaces fails just like no name at all. Callers trim
// again before they store the name, because this only judges it.
std::optional<QString> nameError(const QString& text) {
    if (text.trimmed().isEmpty()) return QStringLiteral("Please enter a name");
    return std::nullopt;
}

QColor worldNodeTypeColor(WorldNodeType type) {
    // Indexed by the type's numeric value, in the same order as the labels and icons: entry 0 is
    // the folder's colour, entry 1 the character's. Adding a type means extending both tables.
    static constexpr std::array<unsigned, 22> kColors{
        0xD8B56A, 0x5BA4E6, 0x5BC97D, 0x9B8CEA, 0xB99CE6, 0xE6B964, 0xE89B5B, 0x4FC9C0, 0x8FA8C4, 0xC9A05B, 0xC07BE6,
        0xE67B7B, 0x7BA8E6, 0x8FA8B5, 0x5BC2E6, 0x6BC98A, 0xD85B5B, 0x7B92E6, 0x7BC95B, 0xCC9966, 0xE67BB5, 0xE6A65B};
    const auto index = static_cast<std::size_t>(type);
    // A value outside the table takes entry 0, the same fallback as for label and icon, so an
    // unknown type looks like a folder throughout.
    return QColor::fromRgb(kColors.at(index < kColors.size() ? index : 0));
}

namespace {

// The field is created without a parent; column() gives it one when it adds it to the layout.
QLineEdit* nameField(const QString& label, const QString& hint, const QString& icon, const QString& initial) {
    auto* edit = new QLineEdit(initial);
    TessarineDialog::inputDecoration(label, hint, materialIcon(icon, 18, TessarineColors::softInk)).applyTo(edit);
    return edit;
}

QLabel* errorLine() {
    auto* line = new QLabel;
    line->setObjectName(QStringLiteral("nameError"));
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor(0x8A, 0x4A, 0x4A));
    line->setPalette(palette);
    // Starts hidden and stays so until checkName finds a fault, which keeps a freshly opened
    // dialog free of complaints.
    line->hide();
    return line;
}

// Shows the check's answer under the field; true when the name passes.
bool checkName(QLineEdit* field, QLabel* error) {
    const auto message = nameError(field->text());
    error->setText(message.value_or(QString()));
    error->setVisible(message.has_value());
    return !message;
}

// The create functions call this before the dialog is on screen, so the focus request waits for
// the next turn of the event loop. The timer has the widget as its context and does not fire once
// the widget is destroyed.
void focusLater(QWidget* widget) {
    QPointer<QWidget> target(widget);
    QTimer::singleShot(0, widget, [target] {
        if (target) target->setFocus(Qt::OtherFocusReason);
    });
}

// Adding a widget to the layout makes it a child of body, so the fields are destroyed together
// with it and need no owner of their own.
QWidget* column(std::initializer_list<QWidget*> widgets) {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) layout->addWidget(w);
    return body;
}

// The rename dialogs of folders and notes: one name field; unchanged names close with false
// and save nothing; the save's failure shows "<errorPrefix><error>" and leaves it open.
template <typename R>
TessarineDialog* renameDialog(ProviderContainer& container, R record, std::shared_ptr<RenameOutcome> outcome,
                              const QString& title, const QString& label, const QString& hint, const QString& icon,
                              const QString& errorPrefix,
                              std::function<QCoro::Task<void>(ProviderContainer&, R)> save) {
    auto* name = nameField(label, hint, icon, QString::fromStdString(record.name));
    auto* error = errorLine();
    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* rename = new DialogActionButton(QStringLiteral("Rename"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(title, column({name, error}),
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), rename}, kNameDialogWidth);
    // The save can outlast the dialog, so the coroutine below checks this pointer after waiting
    // and before it touches any widget.
    QPointer<TessarineDialog> guard(dialog);
    // Held as a plain pointer for the save, so the container has to outlive both the dialog and a
    // save still under way.
    ProviderContainer* c = &container;
    // Locks the field and both buttons for the length of the save. The loading flag set here is
    // also what run tests to refuse a second start.
    auto setSaving = [name, cancel, rename](bool saving) {
        name->setEnabled(!saving);
        cancel->setEnabled(!saving);
        rename->setEnabled(!saving);
        rename->setLoading(saving);
    };
    // Captures by value: the lambda keeps its own copy of the record and a share of the outcome,
    // both still needed after this function has returned.
    auto run = [=] {
        // Return in the field and a click on the button both end up here, so a save in progress is
        // tested first. A name that fails leaves its message under the field and the dialog open.
        if (rename->isLoading() || !checkName(name, error)) return;
        const std::string trimmed = name->text().trimmed().toStdString();
        // Compares after trimming: for a record named "Act One", the input " Act One " counts as
        // unchanged. The stored name itself is not trimmed, so one with outer spaces differs from
        // its trimmed form and is saved.
        if (trimmed == record.name) {
            outcome->answer = false;
            dialog->closeWith(1);
            return;
        }
        setSaving(true);
        R renamed = record;  // the caller's record takes the name once the save succeeded
        renamed.name = trimmed;
        // The coroutine lambda captures nothing and takes all it needs as parameters. Parameters
        // are copied into the coroutine's frame, whereas captures would vanish with the temporary
        // lambda at the end of this statement.
        launch(QStringLiteral("RenameDialog"),
               [](ProviderContainer* c, R renamed, QPointer<TessarineDialog> guard,
                  std::shared_ptr<RenameOutcome> outcome, std::function<void(bool)> setSaving, QString errorPrefix,
                  std::function<QCoro::Task<void>(ProviderContainer&, R)> save) -> QCoro::Task<void> {
                   try {
                       co_await save(*c, renamed);
                   } catch (...) {
                       // This test must come before setSaving, which holds plain pointers to the
                       // field and the buttons. With the dialog gone there is nothing to unlock
                       // and nowhere to show the error.
                       if (!guard) co_return;
                       setSaving(false);
                       showShellMessage(guard, errorPrefix + errorText(std::current_exception()));
                       co_return;
                   }
                   // Recorded before the guard test, because the save has succeeded whether or not
                   // the dialog still exists.
                   outcome->savedName = renamed.name;
                   if (!guard) co_return;
                   setSaving(false);
                   // Set before closing, since runRename reads the outcome once the dialog has
                   // closed.
                   outcome->answer = true;
                   guard->closeWith(1);
               }(c, renamed, guard, outcome, setSaving, errorPrefix, save));
    };
    // Cancel closes with a value and the answer false, which runRename can tell from a dialog
    // closed without any value.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog, outcome] {
        outcome->answer = false;
        dialog->closeWith(1);
    });
    QObject::connect(rename, &QPushButton::clicked, dialog, run);
    QObject::connect(name, &QLineEdit::returnPressed, dialog, run);
    focusLater(name);
    return dialog;
}

// Turns the closing into three answers: true after a save, false after Cancel or an unchanged
// name, and no value when the dialog closed without one. The record is a reference held across the
// wait, so the caller must keep it alive until the task ends.
template <typename R>
QCoro::Task<std::optional<bool>> runRename(QWidget* context, TessarineDialog* dialog,
                                           std::shared_ptr<RenameOutcome> outcome, R& record) {
    const auto closed = co_await showTessarineDialog(context, dialog, true);
    // Done before the test on closed, so a name saved by then reaches the caller's record even if
    // the dialog closed without a value.
    if (outcome->savedName) record.name = *outcome->savedName;
    if (!closed) co_return std::nullopt;
    co_return outcome->answer;
}

}  // namespace

// ---- new world node --------------------------------------------------------------------------------

TessarineDialog* NewWorldNodeDialog::create(WorldNodeType preset,
                                            std::shared_ptr<std::optional<NewWorldNodeChoice>> result) {
    // Shared because the chosen type outlives this function: the chooser's handler writes it,
    // while follow and run read it.
    auto type = std::make_shared<WorldNodeType>(preset);
    auto* name = nameField(QStringLiteral("Name"), {}, worldNodeTypeIconName(preset), QString());
    auto* error = errorLine();
    auto* kinds = new QComboBox;
    kinds->setObjectName(QStringLiteral("typeChoice"));
    kinds->setAccessibleName(QStringLiteral("Type"));
    for (WorldNodeType t : allWorldNodeTypes())
        kinds->addItem(materialIcon(worldNodeTypeIconName(t), 18, worldNodeTypeColor(t)), worldNodeTypeLabel(t),
                       static_cast<int>(t));
    // Type value and row number agree because allWorldNodeTypes lists the types by value. The
    // handler is connected further down, so this call does not trigger it, and follow is called
    // once by hand instead.
    kinds->setCurrentIndex(static_cast<int>(preset));
    auto* kindCaption = new QLabel(QStringLiteral("Type"));
    // Keeps the hint and the icon of the name field in step with the chosen type, for example
    // "e.g., Weapon" after Weapon is picked. Text already typed is not touched.
    auto follow = [name, type] {
        name->setPlaceholderText(QStringLiteral("e.g., ") + worldNodeTypeLabel(*type));
        TessarineDialog::inputDecoration(QStringLiteral("Name"), QStringLiteral("e.g., ") + worldNodeTypeLabel(*type),
                                         materialIcon(worldNodeTypeIconName(*type), 18, TessarineColors::softInk))
            .applyTo(name);
    };
    follow();
    QObject::connect(kinds, &QComboBox::currentIndexChanged, name, [kinds, type, preset, follow](int) {
        // With no current row the data is an invalid QVariant, and the type goes back to the
        // preset.
        const QVariant data = kinds->currentData();
        *type = data.isValid() ? static_cast<WorldNodeType>(data.toInt()) : preset;
        follow();
    });
    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* create = new DialogActionButton(QStringLiteral("Create"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("New Node"), column({name, error, kindCaption, kinds}),
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), create}, kNameDialogWidth);
    auto run = [=] {
        // The choice is stored before the dialog closes, as show reads it right after. The name is
        // trimmed, so it matches what the check judged.
        if (!checkName(name, error)) return;
        *result = NewWorldNodeChoice{name->text().trimmed(), *type};
        dialog->closeWith(1);
    };
    // Closing without a value is how show recognises a cancelled dialog; the shared result stays
    // empty.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(create, &QPushButton::clicked, dialog, run);
    QObject::connect(name, &QLineEdit::returnPressed, dialog, run);
    focusLater(name);
    return dialog;
}

// The result is shared between this frame and the dialog's handlers, so it remains valid whichever
// of them ends first.
QCoro::Task<std::optional<NewWorldNodeChoice>> NewWorldNodeDialog::show(QWidget* context, WorldNodeType preset) {
    auto result = std::make_shared<std::optional<NewWorldNodeChoice>>();
    const auto closed = co_await showTessarineDialog(context, create(preset, result), true);
    if (!closed) co_return std::nullopt;
    co_return *result;
}

// ---- new folders ------------------------------------------------------------------------------------

TessarineDialog* NewFolderNameDialog::create(const QString& hint, std::shared_ptr<std::optional<QString>> result) {
    auto* name = nameField(QStringLiteral("Folder Name"), hint, QStringLiteral("create_new_folder"), QString());
    auto* error = errorLine();
    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* create = new DialogActionButton(QStringLiteral("Create Folder"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("New Folder"), column({name, error}),
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), create}, kNameDialogWidth);
    auto run = [=] {
        // A click or Return that arrives after closing is dropped here, so the first accepted name
        // stands.
        if (dialog->isClosed() || !checkName(name, error)) return;
        *result = name->text().trimmed();
        dialog->closeWith(1);
    };
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(create, &QPushButton::clicked, dialog, run);
    QObject::connect(name, &QLineEdit::returnPressed, dialog, run);
    focusLater(name);
    return dialog;
}

namespace {

// Shared by the world and planning variants, which differ in the hint alone. The hint is taken by
// value, so it lives in this coroutine's frame while the dialog is open.
QCoro::Task<std::optional<QString>> showNewFolder(QWidget* context, QString hint) {
    auto result = std::make_shared<std::optional<QString>>();
    const auto closed = co_await showTessarineDialog(context, NewFolderNameDialog::create(hint, result), true);
    if (!closed) co_return std::nullopt;
    co_return *result;
}

}  // namespace

QCoro::Task<std::optional<QString>> NewWorldFolderDialog::show(QWidget* context) {
    // Not a coroutine itself: it passes on the task of showNewFolder, which owns its copy of the
    // hint.
    return showNewFolder(context, QStringLiteral("e.g., Main Characters"));
}

QCoro::Task<std::optional<QString>> NewPlanningFolderDialog::show(QWidget* context) {
    return showNewFolder(context, QStringLiteral("e.g., Act One"));
}

// ---- renames ------------------------------------------------------------------------------------------

TessarineDialog* RenameWorldFolderDialog::create(ProviderContainer& container, WorldNode folder,
                                                 std::shared_ptr<RenameOutcome> outcome) {
    // A world folder is a WorldNode, so its rename goes through updateNode. Offline that patches
    // the cached list and queues the change, which counts as a successful save here.
    return renameDialog<WorldNode>(container, std::move(folder), std::move(outcome), QStringLiteral("Rename Folder"),
                                   QStringLiteral("Folder Name"), QStringLiteral("e.g., Main Characters"),
                                   QStringLiteral("folder"), QStringLiteral("Error renaming folder: "),
                                   [](ProviderContainer& c, WorldNode n) -> QCoro::Task<void> {
                                       (void)co_await WorldBuilderActions::updateNode(c, n);
                                   });
}

QCoro::Task<std::optional<bool>> RenameWorldFolderDialog::show(QWidget* context, ProviderContainer& container,
                                                               WorldNode& folder) {
    auto outcome = std::make_shared<RenameOutcome>();
    // The dialog works on a copy of the folder; runRename puts the new name into the caller's
    // object once it has been saved.
    co_return co_await runRename(context, create(container, folder, outcome), outcome, folder);
}

TessarineDialog* RenamePlanningFolderDialog::create(ProviderContainer& container, PlanningFolder folder,
                                                    std::shared_ptr<RenameOutcome> outcome) {
    // Planning folders are records of their own kind and are saved through PlanningFolderActions;
    // the dialog's behaviour is the same as for world folders.
    return renameDialog<PlanningFolder>(
        container, std::move(folder), std::move(outcome), QStringLiteral("Rename Folder"),
        QStringLiteral("Folder Name"), QStringLiteral("e.g., Act One"), QStringLiteral("folder"),
        QStringLiteral("Error renaming folder: "), [](ProviderContainer& c, PlanningFolder f) -> QCoro::Task<void> {
            (void)co_await PlanningFolderActions::updateFolder(c, f);
        });
}

QCoro::Task<std::optional<bool>> RenamePlanningFolderDialog::show(QWidget* context, ProviderContainer& container,
                                                                  PlanningFolder& folder) {
    auto outcome = std::make_shared<RenameOutcome>();
    co_return co_await runRename(context, create(container, folder, outcome), outcome, folder);
}

TessarineDialog* RenameNoteDialog::create(ProviderContainer& container, Note note,
                                          std::shared_ptr<RenameOutcome> outcome) {
    // The whole note is copied and sent back with only its name changed, so the other fields go
    // out as they were when the dialog was created.
    return renameDialog<Note>(
        container, std::move(note), std::move(outcome), QStringLiteral("Rename Note"), QStringLiteral("Note Name"),
        QStringLiteral("e.g., Research Snippets"), QStringLiteral("sticky_note_2"),
        QStringLiteral("Error renaming note: "),
        [](ProviderContainer& c, Note n) -> QCoro::Task<void> { (void)co_await NoteActions::updateNote(c, n); });
}

QCoro::Task<std::optional<bool>> RenameNoteDialog::show(QWidget* context, ProviderContainer& container, Note& note) {
    auto outcome = std::make_shared<RenameOutcome>();
    co_return co_await runRename(context, create(container, note, outcome), outcome, note);
}

// ---- new note -------------------------------------------------------------------------------------------

TessarineDialog* NewNoteDialog::create(ProviderContainer& container, UuidValue projectId,
                                       std::shared_ptr<std::optional<Note>> result) {
    auto* name = nameField(QStringLiteral("Note Name"), QStringLiteral("e.g., Research Snippets"),
                           QStringLiteral("sticky_note_2"), QString());
    auto* error = errorLine();
    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* create = new DialogActionButton(QStringLiteral("Create"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("New Note"), column({name, error}),
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(), create}, kNameDialogWidth);
    // Serves the same purpose as in renameDialog: createNote may finish after the dialog has been
    // destroyed.
    QPointer<TessarineDialog> guard(dialog);
    ProviderContainer* c = &container;
    auto setSaving = [name, cancel, create](bool saving) {
        name->setEnabled(!saving);
        cancel->setEnabled(!saving);
        create->setEnabled(!saving);
        create->setLoading(saving);
    };
    auto run = [=] {
        // The loading test stops a second Return or click from creating the note twice while the
        // first request is running.
        if (create->isLoading() || !checkName(name, error)) return;
        setSaving(true);
        Note note;
        note.projectId = projectId;
        note.name = name->text().trimmed().toStdString();
        note.createdAt = DateTime::now();
        // As in renameDialog, everything is passed as a parameter, so that it lives in the
        // coroutine's frame and not in the temporary lambda.
        launch(
            QStringLiteral("NewNoteDialog"),
            [](ProviderContainer* c, Note note, QPointer<TessarineDialog> guard,
               std::shared_ptr<std::optional<Note>> result, std::function<void(bool)> setSaving) -> QCoro::Task<void> {
                try {
                    Note created = co_await NoteActions::createNote(*c, note);
                    // With the dialog gone, the coroutine ends without touching widgets and the
                    // shared result stays empty, although the note has been created.
                    if (!guard) co_return;
                    setSaving(false);
                    *result = std::move(created);
                    // Comes last, because closing lets show go on and read the result filled just
                    // before.
                    guard->closeWith(1);
                } catch (...) {
                    if (!guard) co_return;
                    // Unlocks the field and the buttons with the typed name still in place, so the
                    // user can try again.
                    setSaving(false);
                    showShellMessage(guard,
                                     QStringLiteral("Error creating note: ") + errorText(std::current_exception()));
                }
            }(c, std::move(note), guard, result, setSaving));
    };
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(create, &QPushButton::clicked, dialog, run);
    QObject::connect(name, &QLineEdit::returnPressed, dialog, run);
    focusLater(name);
    return dialog;
}

QCoro::Task<std::optional<Note>> NewNoteDialog::show(QWidget* context, ProviderContainer& container,
                                                     UuidValue projectId) {
    auto result = std::make_shared<std::optional<Note>>();
    const auto closed = co_await showTessarineDialog(context, create(container, std::move(projectId), result), true);
    // A value from closing means that a note was stored in the result; Cancel closes without one.
    if (!closed) co_return std::nullopt;
    co_return *result;
}

// ---- what the project tree calls ---------------------------------------------------------------------------

namespace {

// Common end of the node and folder dialogs. A failure becomes a message and an empty result, so
// callers have no exception to handle.
QCoro::Task<std::optional<WorldNode>> createWorldNode(QWidget* context, ProviderContainer& container,
                                                      UuidValue projectId, std::optional<UuidValue> parentId,
                                                      QString name, WorldNodeType type, int sortOrder) {
    // The context widget may be destroyed while the node is being created, so it is tested again
    // before the error message is shown.
    QPointer<QWidget> guard(context);
    WorldNode node;
    node.projectId = projectId;
    node.parentId = parentId;
    node.name = name.toStdString();
    node.type = type;
    node.sortOrder = sortOrder;
    node.createdAt = DateTime::now();
    try {
        // The await has to stand inside the try: handing back the task unawaited would let its
        // exception escape the handler below.
        co_return co_await WorldBuilderActions::createNode(container, node);
    } catch (...) {
        if (guard)
            showShellMessage(guard, QStringLiteral("Error creating node: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<WorldNode>> showNewWorldNodeDialog(QWidget* context, ProviderContainer& container,
                                                             UuidValue projectId, std::optional<UuidValue> folderId,
                                                             WorldNodeType preset, int sortOrder) {
    const auto choice = co_await NewWorldNodeDialog::show(context, preset);
    // Nothing chosen means nothing is written. Otherwise the type comes from the choice, as the
    // user may have changed the preset.
    if (!choice) co_return std::nullopt;
    co_return co_await createWorldNode(context, container, projectId, folderId, choice->name, choice->type, sortOrder);
}

QCoro::Task<std::optional<WorldNode>> showNewWorldFolderDialog(QWidget* context, ProviderContainer& container,
                                                               UuidValue projectId, std::optional<UuidValue> parentId,
                                                               int sortOrder) {
    const auto name = co_await NewWorldFolderDialog::show(context);
    if (!name) co_return std::nullopt;
    // The folder dialog asks for a name only, so the type is fixed here.
    co_return co_await createWorldNode(context, container, projectId, parentId, *name, WorldNodeType::folder,
                                       sortOrder);
}

QCoro::Task<std::optional<PlanningFolder>> showNewPlanningFolderDialog(QWidget* context, ProviderContainer& container,
                                                                       UuidValue projectId, PlanningCategory category,
                                                                       std::optional<UuidValue> parentId) {
    // Taken before the dialog opens, because the context can disappear during either of the two
    // waits that follow.
    QPointer<QWidget> guard(context);
    const auto name = co_await NewPlanningFolderDialog::show(context);
    if (!name) co_return std::nullopt;
    PlanningFolder folder;
    folder.projectId = projectId;
    folder.category = category;
    folder.parentId = parentId;
    folder.name = name->toStdString();
    folder.createdAt = DateTime::now();
    try {
        // Awaited inside the try for the same reason as in createWorldNode. The stored folder is
        // returned, not the local one filled in above.
        co_return co_await PlanningFolderActions::createFolder(container, folder);
    } catch (...) {
        if (guard)
            showShellMessage(guard, QStringLiteral("Error creating folder: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

}  // namespace tessarine_studio
