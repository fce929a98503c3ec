// The character sheet and style bible editors.

#include "features/illustrations/illustration_library_dialogs.h"
#include "features/illustrations/illustration_provider.h"
#include "features/illustrations/illustration_texts.h"
#include "features/illustrations/visual_references_panel.h"

#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/date_time.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::CharacterSheet;
using tessarine_client::DateTime;
using tessarine_client::StyleBible;
using tessarine_client::UuidValue;
using tessarine_client::VisualTrait;

namespace {

// Name under which a failed save is logged for both editors; the running task itself is launched
// under each editor's own name.
const QString kEditorsOwner = QStringLiteral("VisualReferenceEditors");

constexpr int kEditorWidth = 460;
// Each separator has to be one that the field's ListSplit splits at, or a list would change by
// being opened and saved: commas for palettes, line breaks for fragments, which may contain
// commas.
const QString kSeparatorComma = QStringLiteral(", ");
const QString kSeparatorLine = QStringLiteral("\n");

// Adds a label and its field to the column and returns the field for reading on Save. The column's
// widget owns both, so the pointer is good as long as the editor's body exists.
QLineEdit* lineField(QVBoxLayout* column, const QString& label, const QString& hintText, const QString& text) {
    column->addWidget(new QLabel(label));
    auto* edit = new QLineEdit(text);
    TessarineDialog::inputDecoration(label, hintText).applyTo(edit);
    column->addWidget(edit);
    return edit;
}

QPlainTextEdit* twoLineField(QVBoxLayout* column, const QString& label, const QString& hintText, const QString& text) {
    column->addWidget(new QLabel(label));
    auto* edit = new QPlainTextEdit(text);
    decorateMultiLineField(edit, label, hintText, 2, 2);
    column->addWidget(edit);
    return edit;
}

// Stores a blank field as absent instead of as an empty text: "  " gives none, " warm " gives
// "warm".
std::optional<std::string> trimmedOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed.toStdString();
}

// One trait line on screen. The widgets belong to the form and not to this struct, so an entry has
// to leave the list before its widgets are deleted.
struct TraitRow {
    QWidget* row = nullptr;
    QLineEdit* kind = nullptr;
    QLineEdit* value = nullptr;
    std::string key;  // a loaded trait's key, carried unchanged
};

// Goes through failure(), so the user sees it behind "Save failed: ".
const char* kMissingName = "Bad state: Please enter a name.";


// Cancel and Save under an editor's body. Save runs `store` with the controls held busy: success
// closes the editor with true, a failure (or a refusal through `fail`) shows "Save failed: " and
// gives the controls back.
struct EditorFrame {
    // The frame is copied into the Save handler. Copies share these widgets and `result`, so each
    // copy acts on the same dialog.
    TessarineDialog* dialog = nullptr;
    DialogActionButton* cancel = nullptr;
    DialogActionButton* save = nullptr;
    // True after a save, false after Cancel, and still empty when the dialog closes some other
    // way. It is shared because a running save may outlast the editor function that reads it.
    std::shared_ptr<std::optional<bool>> result = std::make_shared<std::optional<bool>>();

    EditorFrame(const QString& title, const QString& objectName, QWidget* body) {
        cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), {}, false);
        save = TessarineDialog::actionButton(QStringLiteral("Save"), {});
        dialog = new TessarineDialog(title, body, QList<QWidget*>{cancel, TessarineDialog::actionGap(), save}, kEditorWidth);
        dialog->setObjectName(objectName);
        // The result is set before closing, since closing lets the waiting editor go on and read
        // it. The lambda captures copies rather than the frame, which may have been copied or be
        // gone.
        QObject::connect(cancel, &QPushButton::clicked, dialog, [d = dialog, r = result] {
            *r = false;
            d->closeWith(0);
        });
    }
    // What a refusal or a failure of the save does.
    std::function<void(const QString&)> failure() const {
        // A failure can arrive after the dialog has been destroyed. The guard turns null then, and
        // the buttons are left untouched along with it.
        QPointer<TessarineDialog> guard(dialog);
        return [guard, c = cancel, s = save](const QString& error) {
            if (!guard) return;
            c->setEnabled(true);
            s->setEnabled(true);
            s->setLoading(false);
            showShellMessage(guard, QStringLiteral("Save failed: ") + error);
        };
    }
    // Stops a second Save or a Cancel while a write runs. Each path that does not close the dialog
    // has to call failure()'s function, or the buttons stay disabled.
    void holdBusy() const {
        cancel->setEnabled(false);
        save->setEnabled(false);
        save->setLoading(true);
    }
    // Starts the write without waiting for it. What the task needs is passed by value, so it does
    // not refer back to this frame.
    void store(const QString& owner, std::function<QCoro::Task<void>()> write) const {
        launch(owner, storeThenClose(std::move(write), QPointer<TessarineDialog>(dialog), result, failure()));
    }

private:
    // Static and by value on purpose: the parameters live in the coroutine until it ends. This
    // matters most for `write`, a lambda coroutine that reads its captures from the closure, which
    // must therefore exist until the await is over.
    static QCoro::Task<void> storeThenClose(std::function<QCoro::Task<void>()> write, QPointer<TessarineDialog> guard,
                                            std::shared_ptr<std::optional<bool>> result,
                                            std::function<void(const QString&)> fail) {
        try {
            co_await write();
            // The write succeeded but the dialog has gone meanwhile, so there is nothing to close
            // or report.
            if (!guard) co_return;
            *result = true;
            guard->closeWith(1);
        } catch (...) {
            // The failure is logged while the argument is built, thus even when the dialog is gone
            // and `fail` does nothing.
            fail(illustrationFailureReported(kEditorsOwner, std::current_exception()));
        }
    }
};

}  // namespace

// Edits the given sheet, or makes a new one when there is none, and returns the frame's result
// once the dialog closes. Sheet and project id are taken by value because the coroutine is
// suspended while the dialog is open; the container is a reference and has to outlive both the
// dialog and a save it started.
QCoro::Task<std::optional<bool>> showCharacterSheetEditor(QWidget* context, ProviderContainer& container,
                                                          UuidValue projectId, std::optional<CharacterSheet> sheet) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* name = lineField(column, QStringLiteral("Name"), QStringLiteral("e.g. Mira"),
                           sheet ? QString::fromStdString(sheet->name) : QString());
    auto* notes = twoLineField(column, QStringLiteral("Notes"), QStringLiteral("Short description of the character"),
                               sheet && sheet->notes ? QString::fromStdString(*sheet->notes) : QString());
    auto* traitsTitle = new QLabel(QStringLiteral("Visual traits"));
    traitsTitle->setStyleSheet(QStringLiteral("font-weight:700;"));
    column->addWidget(traitsTitle);
    // Rows get a box of their own, so a row added later still lands above the "Add trait" button.
    auto* traitsBox = new QWidget;
    auto* traitsColumn = new QVBoxLayout(traitsBox);
    traitsColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(traitsBox);
    // Shared by the code that adds rows, their remove buttons and Save, all of which outlive the
    // block they are made in.
    auto rows = std::make_shared<std::vector<TraitRow>>();
    // addRow and the remove handlers need this function before its body exists, so they hold a
    // pointer to a slot. It is filled below, ahead of the first addRow call; calling it while
    // empty would throw.
    auto refreshRemovable = std::make_shared<std::function<void()>>();
    auto addRow = [traitsColumn, rows, refreshRemovable](const QString& kind, const QString& value, std::string key) {
        TraitRow row;
        row.row = new QWidget;
        auto* line = new QHBoxLayout(row.row);
        line->setContentsMargins(0, 0, 0, 0);
        row.kind = new QLineEdit(kind);
        TessarineDialog::inputDecoration(QStringLiteral("Kind"), QStringLiteral("Hair / Eyes / Build")).applyTo(row.kind);
        row.value = new QLineEdit(value);
        TessarineDialog::inputDecoration(QStringLiteral("Description"), QStringLiteral("auburn-orange fur")).applyTo(row.value);
        auto* remove = new QToolButton;
        remove->setIcon(materialIcon(QStringLiteral("remove_circle_outline"), 18, TessarineColors::ink));
        remove->setToolTip(QStringLiteral("Remove trait"));
        remove->setAccessibleName(QStringLiteral("Remove trait"));
        line->addWidget(row.kind, 3);
        line->addWidget(row.value, 5);
        line->addWidget(remove);
        row.key = std::move(key);
        QWidget* rowWidget = row.row;
        QObject::connect(remove, &QToolButton::clicked, rowWidget, [rows, rowWidget, refreshRemovable] {
            // The last row stays. Its button is disabled as well, and this check holds the rule
            // even if a click gets through.
            if (rows->size() <= 1) return;
            // The entry goes first, so Save cannot read the fields of a deleted row.
            std::erase_if(*rows, [&](const TraitRow& r) { return r.row == rowWidget; });
            rowWidget->hide();
            // Deletion is put off because the clicked button is a child of this row and its signal
            // is still being handled.
            rowWidget->deleteLater();
            (*refreshRemovable)();
        });
        traitsColumn->addWidget(row.row);
        // The row is added before the refresh, which counts the list: going from one row to two
        // has to enable the first row's button too.
        rows->push_back(row);
        (*refreshRemovable)();
    };
    *refreshRemovable = [rows] {
        for (const auto& r : *rows)
            if (auto* remove = r.row->findChild<QToolButton*>()) remove->setEnabled(rows->size() > 1);
    };
    // A sheet whose trait list is absent or empty opens with one blank row, as a new sheet does.
    // Left blank, that row is dropped on Save.
    if (sheet && sheet->traits && !sheet->traits->empty()) {
        for (const VisualTrait& trait : *sheet->traits)
            addRow(QString::fromStdString(trait.kind), QString::fromStdString(trait.value), trait.key);
    } else {
        addRow(QString(), QString(), std::string());
    }
    auto* addTrait = new QPushButton(materialIcon(QStringLiteral("add"), 18, TessarineColors::ink), QStringLiteral("Add trait"));
    addTrait->setFlat(true);
    QObject::connect(addTrait, &QPushButton::clicked, addTrait, [addRow] { addRow(QString(), QString(), std::string()); });
    column->addWidget(addTrait, 0, Qt::AlignLeft);
    auto* palette = lineField(column, QStringLiteral("Palette colors (comma separated hex)"),
                              QStringLiteral("#7FB6C4, #F4E9CD"),
                              joinJsonList(sheet ? sheet->paletteColors : std::nullopt, kSeparatorComma));
    auto* fragments = twoLineField(column, QStringLiteral("Prompt fragments (one per line)"),
                                   QStringLiteral("wears a mustard scarf"),
                                   joinJsonList(sheet ? sheet->promptFragments : std::nullopt, kSeparatorLine));

    const EditorFrame frame(sheet ? QStringLiteral("Edit sheet") : QStringLiteral("New character sheet"),
                            QStringLiteral("characterSheetEditor"), body);
    // Everything but the container is copied, including the sheet and the shared row list, so the
    // handler does not depend on this function's locals.
    QObject::connect(frame.save, &QPushButton::clicked, frame.dialog, [=, &container] {
        // Busy comes before the name check, so a refusal and a failed write give the buttons back
        // by the same route.
        frame.holdBusy();
        const auto fail = frame.failure();
        const QString trimmedName = name->text().trimmed();
        if (trimmedName.isEmpty()) {
            fail(QString::fromLatin1(kMissingName));
            return;
        }
        // One moment serves a new sheet and all its traits, so their times agree exactly.
        const DateTime now = DateTime::now().toUtc();
        CharacterSheet saved;
        // An existing sheet keeps its id and creation time and is saved as the same record; a new
        // one gets a random id. The id has to be set before the traits, which refer to it.
        saved.id = sheet ? sheet->id : UuidValue::random();
        saved.projectId = projectId;
        saved.name = trimmedName.toStdString();
        saved.notes = trimmedOrNone(notes->toPlainText());
        saved.paletteColors = toJsonList(palette->text(), ListSplit::commasAndLines);
        saved.promptFragments = toJsonList(fragments->toPlainText(), ListSplit::lines);
        saved.createdAt = sheet ? sheet->createdAt : now;
        tessarine_client::RecordList<VisualTrait> traits;
        // Traits are built anew from the rows in screen order. The description decides: a row with
        // kind "Hair" and no description is dropped, while one with a description but no kind is
        // kept. Besides the texts, a loaded trait passes on its key; a row added here has an empty
        // one.
        for (const auto& row : *rows) {
            const QString value = row.value->text().trimmed();
            if (value.isEmpty()) continue;
            VisualTrait trait;
            trait.characterSheetId = saved.id;
            trait.kind = row.kind->text().trimmed().toStdString();
            trait.key = QString::fromStdString(row.key).trimmed().toStdString();
            trait.value = value.toStdString();
            trait.createdAt = now;
            traits.push_back(std::move(trait));
        }
        // The records move into the closure, because the write goes on after this handler has
        // returned.
        frame.store(QStringLiteral("CharacterSheetEditor"),
                    [&container, projectId, saved = std::move(saved), traits = std::move(traits)]() -> QCoro::Task<void> {
                        co_await IllustrationReferenceActions::saveCharacterSheet(container, projectId, saved, traits);
                    });
    });
    name->setFocus();
    // Suspends until the dialog closes, whichever way that happens; the result is final by then.
    co_await showTessarineDialog(context, frame.dialog, true);
    co_return *frame.result;
}

// Works like the character sheet editor, with the same three results and the same need for the
// container to live on, but has plain fields and no rows to manage.
QCoro::Task<std::optional<bool>> showStyleBibleEditor(QWidget* context, ProviderContainer& container,
                                                      UuidValue projectId, std::optional<StyleBible> bible) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto text = [](const std::optional<std::string>& value) {
        return value ? QString::fromStdString(*value) : QString();
    };
    auto* name = lineField(column, QStringLiteral("Name"), QStringLiteral("e.g. Watercolor Storybook"),
                           bible ? QString::fromStdString(bible->name) : QString());
    auto* artStyle = lineField(column, QStringLiteral("Art style"), QStringLiteral("soft watercolor storybook"),
                               bible ? text(bible->artStyle) : QString());
    auto* mood = lineField(column, QStringLiteral("Mood"), QStringLiteral("warm and gentle"), bible ? text(bible->mood) : QString());
    auto* palette = lineField(column, QStringLiteral("Palette colors (comma separated hex)"),
                              QStringLiteral("#7FB6C4, #F4E9CD"),
                              joinJsonList(bible ? bible->paletteColors : std::nullopt, kSeparatorComma));
    auto* fragments = twoLineField(column, QStringLiteral("Prompt fragments (one per line)"),
                                   QStringLiteral("thick textured brushwork"),
                                   joinJsonList(bible ? bible->promptFragments : std::nullopt, kSeparatorLine));
    auto* notes = twoLineField(column, QStringLiteral("Notes"), QStringLiteral("Any extra style notes"),
                               bible ? text(bible->notes) : QString());
    const EditorFrame frame(bible ? QStringLiteral("Edit style bible") : QStringLiteral("New style bible"),
                            QStringLiteral("styleBibleEditor"), body);
    // Same order as in the other editor: hold the buttons, check the name, build the record, start
    // the write. The name is the one field that must be filled.
    QObject::connect(frame.save, &QPushButton::clicked, frame.dialog, [=, &container] {
        frame.holdBusy();
        const auto fail = frame.failure();
        const QString trimmedName = name->text().trimmed();
        if (trimmedName.isEmpty()) {
            fail(QString::fromLatin1(kMissingName));
            return;
        }
        StyleBible saved;
        saved.id = bible ? bible->id : UuidValue::random();
        saved.projectId = projectId;
        saved.name = trimmedName.toStdString();
        saved.notes = trimmedOrNone(notes->toPlainText());
        // Clearing a field that had a text removes the stored value, since a blank becomes none.
        saved.artStyle = trimmedOrNone(artStyle->text());
        saved.mood = trimmedOrNone(mood->text());
        saved.paletteColors = toJsonList(palette->text(), ListSplit::commasAndLines);
        saved.promptFragments = toJsonList(fragments->toPlainText(), ListSplit::lines);
        saved.createdAt = bible ? bible->createdAt : DateTime::now().toUtc();
        frame.store(QStringLiteral("StyleBibleEditor"), [&container, projectId, saved = std::move(saved)]() -> QCoro::Task<void> {
            // The saved record comes before the project id here, the reverse of
            // saveCharacterSheet.
            co_await IllustrationReferenceActions::saveStyleBible(container, saved, projectId);
        });
    });
    name->setFocus();
    co_await showTessarineDialog(context, frame.dialog, true);
    co_return *frame.result;
}

}  // namespace tessarine_studio
