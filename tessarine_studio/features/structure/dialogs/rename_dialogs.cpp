/*
 * Builds the modal forms that change a name, a part's title and subtitle, or the part a chapter
 * belongs to. Each `show` calls its `create`, hands the dialog to showStructureDialog and passes
 * on the outcome. The one-field dialogs fill a NameDialogSetup through renameSpec and leave
 * submitting to buildNameDialog. The two part dialogs lay out their own widgets and start
 * runDialogWrite themselves, with a shared busy flag that blocks a second write. Changes go out
 * through ProjectActions, and the container is captured by reference, so it has to outlive the
 * dialogs built on it.
 */
#include "features/structure/dialogs/rename_dialogs.h"

#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider.h"
#include "features/structure/project_actions.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarine_studio::structure {

using namespace tessarine_client;

namespace {

// Fills in what the one-field renames have in common. The caller still has to set `write` and
// `failurePrefix`; whatever else it leaves alone keeps the NameDialogSetup defaults, so Enter
// submits, the text is trimmed and Cancel stays usable during the write.
NameDialogSetup renameSpec(const char* title, const char* label, const char* hint, QString current) {
    NameDialogSetup setup;
    setup.title = QString::fromUtf8(title);
    setup.field = TessarineDialog::inputDecoration(QString::fromUtf8(label), QString::fromUtf8(hint));
    setup.initialText = current;
    // The same text fills the field and marks what counts as unchanged: opened on "Draft 1", a
    // submitted " Draft 1 " trims to "Draft 1" and closes with kNothingWritten, without starting a
    // write.
    setup.unchangedFrom = current;
    setup.button = QStringLiteral("Rename");
    return setup;
}

}  // namespace

NameDialog RenameBookDialog::create(ProviderContainer& scope, UuidValue bookId, QString currentTitle) {
    NameDialogSetup setup = renameSpec("Rename Book", "Book Title", "e.g. The Chronicles of Arvia", currentTitle);
    // Replaces the default "Please enter a name", which the draft, chapter and scene dialogs keep.
    setup.refusal = QStringLiteral("Please enter a title");
    setup.failurePrefix = QStringLiteral("Error renaming book: ");
    setup.write = [&scope, bookId](QString title) {
        return ProjectActions::renameBook(scope, bookId, title.toStdString());
    };
    return buildNameDialog(std::move(setup));
}

// A coroutine: the id and title come by value so that its frame owns them, while `context` and
// `scope` stay the caller's to keep alive.
QCoro::Task<std::optional<bool>> RenameBookDialog::show(QWidget* context, ProviderContainer& scope, UuidValue bookId,
                                                        QString currentTitle) {
    co_return co_await showStructureDialog(context, create(scope, bookId, std::move(currentTitle)).dialog);
}

NameDialog RenameDraftDialog::create(ProviderContainer& scope, UuidValue draftId, QString currentName) {
    NameDialogSetup setup = renameSpec("Rename Draft", "Draft Name", "e.g., Second Draft", currentName);
    setup.failurePrefix = QStringLiteral("Error renaming draft: ");
    // Runs on submit, long after `create` has returned, so the id is captured by value.
    setup.write = [&scope, draftId](QString name) {
        return ProjectActions::renameDraft(scope, draftId, name.toStdString());
    };
    return buildNameDialog(std::move(setup));
}

QCoro::Task<std::optional<bool>> RenameDraftDialog::show(QWidget* context, ProviderContainer& scope, UuidValue draftId,
                                                         QString currentName) {
    co_return co_await showStructureDialog(context, create(scope, draftId, std::move(currentName)).dialog);
}

NameDialog RenameChapterDialog::create(ProviderContainer& scope, UuidValue chapterId, QString currentTitle) {
    NameDialogSetup setup =
        renameSpec("Rename Chapter", "Chapter Name", "e.g., Chapter 1: The Beginning", currentTitle);
    setup.failurePrefix = QStringLiteral("Error renaming chapter: ");
    // The title arrives trimmed, non-blank and different from `currentTitle`; buildNameDialog has
    // turned back everything else, so no check is repeated here.
    setup.write = [&scope, chapterId](QString title) {
        return ProjectActions::renameChapter(scope, chapterId, title.toStdString());
    };
    return buildNameDialog(std::move(setup));
}

QCoro::Task<std::optional<bool>> RenameChapterDialog::show(QWidget* context, ProviderContainer& scope,
                                                           UuidValue chapterId, QString currentTitle) {
    co_return co_await showStructureDialog(context, create(scope, chapterId, std::move(currentTitle)).dialog);
}

NameDialog RenameSceneDialog::create(ProviderContainer& scope, UuidValue sceneId, QString currentName) {
    NameDialogSetup setup = renameSpec("Rename Scene", "Scene Name", "e.g., The Turning Point", currentName);
    setup.failurePrefix = QStringLiteral("Error renaming scene: ");
    setup.write = [&scope, sceneId](QString name) {
        // toStdString encodes as UTF-8, so accented letters survive: "Café" goes out as five
        // bytes.
        return ProjectActions::renameScene(scope, sceneId, name.toStdString());
    };
    return buildNameDialog(std::move(setup));
}

QCoro::Task<std::optional<bool>> RenameSceneDialog::show(QWidget* context, ProviderContainer& scope, UuidValue sceneId,
                                                         QString currentName) {
    co_return co_await showStructureDialog(context, create(scope, sceneId, std::move(currentName)).dialog);
}

// Lays out its own form because buildNameDialog handles a single name. There is no unchanged
// check: Save with a non-blank title writes both texts, even if neither was edited.
RenamePartDialog RenamePartDialog::create(ProviderContainer& scope, UuidValue partId, QString currentTitle,
                                          QString currentSubtitle) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* title = new FormField(TessarineDialog::inputDecoration(QStringLiteral("Part title")), currentTitle, content);
    title->setObjectName(QStringLiteral("nameField"));
    auto* subtitle = new FormField(TessarineDialog::inputDecoration(QStringLiteral("Subtitle (optional)")),
                                   currentSubtitle, content);
    subtitle->setObjectName(QStringLiteral("subtitleField"));
    column->addWidget(title);
    column->addWidget(subtitle);
    auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), {}, false);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* save = TessarineDialog::actionButton(QStringLiteral("Save"), {}, true);
    save->setObjectName(QStringLiteral("primaryButton"));
    auto* dialog = new TessarineDialog(QStringLiteral("Rename Part"), content,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(12), save}, 420);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(kNothingWritten); });
    const QPointer<TessarineDialog> guard(dialog);
    // Shared by `setBusy` and `submit`, which hold copies of the pointer and so see one flag.
    // Disabling the buttons is not enough: the fields stay editable, and Enter in either of them
    // also submits.
    auto busy = std::make_shared<bool>(false);
    // While the write runs both buttons wait; the fields stay editable.
    const auto setBusy = [busy, save, cancel](bool on) {
        *busy = on;
        save->setEnabled(!on);
        cancel->setEnabled(!on);
    };
    const auto submit = [&scope, guard, busy, title, subtitle, setBusy, partId] {
        // The guard has to be tested before the fields are touched, since they are plain pointers
        // that go away with the dialog.
        if (*busy || !guard || guard->isClosed()) return;
        // Only the title is required; an emptied subtitle is passed on as an empty string.
        if (!title->require(QStringLiteral("Enter a title"))) return;
        // Both texts are copied before the write starts, so typing while it runs does not change
        // what is sent.
        const std::string newTitle = title->trimmed().toStdString();
        const std::string newSubtitle = subtitle->trimmed().toStdString();
        launch(QStringLiteral("RenamePartDialog"), runDialogWrite(
                                                       guard, setBusy,
                                                       [&scope, partId, newTitle, newSubtitle] {
                                                           return ProjectActions::renamePart(scope, partId, newTitle,
                                                                                             newSubtitle);
                                                       },
                                                       QStringLiteral("Error renaming part: ")));
    };
    QObject::connect(save, &QPushButton::clicked, dialog, submit);
    QObject::connect(title->edit(), &QLineEdit::returnPressed, dialog, submit);
    QObject::connect(subtitle->edit(), &QLineEdit::returnPressed, dialog, submit);
    title->edit()->setFocus();
    return RenamePartDialog{dialog, title, subtitle, save, cancel};
}

QCoro::Task<std::optional<bool>> RenamePartDialog::show(QWidget* context, ProviderContainer& scope, UuidValue partId,
                                                        QString currentTitle, QString currentSubtitle) {
    co_return co_await showStructureDialog(
        context, create(scope, partId, std::move(currentTitle), std::move(currentSubtitle)).dialog);
}

namespace {

// Copies the parts of one draft out of the loaded project, in display order. An empty result can
// mean that no project is loaded, that the draft was not found or that it has no parts; the caller
// treats these alike.
std::vector<BookPart> draftParts(ProviderContainer& scope, const UuidValue& draftId) {
    std::vector<BookPart> parts;
    const auto tree = scope.read(initialLoadProvider);
    const auto* project = tree.valueOrNull();
    // Three separate absences: no loaded value, a value without a project, and a project without
    // its books.
    if (!project || !*project || !(*project)->books) return parts;
    for (const Book& book : *(*project)->books) {
        if (!book.drafts) continue;
        for (const Draft& draft : *book.drafts) {
            if (draft.id != draftId) continue;
            if (draft.parts) parts.assign(draft.parts->begin(), draft.parts->end());
            // Stable, so parts with equal `sortOrder` keep their order in the tree: A=2, B=1, C=1
            // gives B, C, A.
            std::stable_sort(parts.begin(), parts.end(),
                             [](const BookPart& a, const BookPart& b) { return a.sortOrder < b.sortOrder; });
            return parts;
        }
    }
    return parts;
}

}  // namespace

// Reads the parts once, when the dialog is built; a part added later does not appear in an open
// dialog. Without parts there is a hint instead of the list, and `list` stays null, which the code
// below uses as its sign that nothing can be moved.
MoveToPartDialog MoveToPartDialog::create(ProviderContainer& scope, UuidValue chapterId, UuidValue draftId) {
    const std::vector<BookPart> parts = draftParts(scope, draftId);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    QListWidget* list = nullptr;
    if (parts.empty()) {
        auto* hint = introText(
            QStringLiteral("This draft has no Parts yet. Create one from the draft's menu (\"New Part\") first."),
            content);
        hint->setObjectName(QStringLiteral("noPartsHint"));
        column->addWidget(hint);
    } else {
        list = new QListWidget(content);
        list->setObjectName(QStringLiteral("partChoices"));
        list->setMaximumHeight(360);
        // Has to be the first row: the Move handler takes row 0 as "no part" and looks for an id
        // only in the rows after it.
        list->addItem(QStringLiteral("None (ungrouped)"));
        for (const BookPart& part : parts) {
            // Constructing the item with `list` as its parent also appends it, so no addItem
            // follows. The id travels as text in the item's user data, which keeps parts with the
            // same title apart.
            auto* item = new QListWidgetItem(QString::fromStdString(part.title), list);
            item->setData(Qt::UserRole, QString::fromStdString(part.id.toString()));
        }
        // Starts on "None", whichever part holds the chapter now.
        list->setCurrentRow(0);
        column->addWidget(list);
    }
    auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), {}, false);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* move = TessarineDialog::actionButton(QStringLiteral("Move"), {}, true);
    move->setObjectName(QStringLiteral("primaryButton"));
    move->setEnabled(list != nullptr);
    auto* dialog = new TessarineDialog(QStringLiteral("Move to Part"), content,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(12), move}, 420);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(kNothingWritten); });
    const QPointer<TessarineDialog> guard(dialog);
    auto busy = std::make_shared<bool>(false);
    const auto setBusy = [busy, move, cancel, list](bool on) {
        *busy = on;
        // Going idle must not enable Move in a dialog without a list, hence the second condition.
        move->setEnabled(!on && list);
        move->setLoading(on);
        cancel->setEnabled(!on);
    };
    QObject::connect(move, &QPushButton::clicked, dialog, [&scope, guard, busy, list, setBusy, chapterId] {
        if (*busy || !list || !guard || guard->isClosed()) return;
        // Stays empty for "None". With parts P1 and P2, row 0 sends no id, row 1 sends P1's and
        // row 2 sends P2's.
        std::optional<UuidValue> partId;
        if (const auto* item = list->currentItem(); item && list->currentRow() > 0)
            partId = UuidValue::parse(item->data(Qt::UserRole).toString().toStdString());
        launch(QStringLiteral("MoveToPartDialog"),
               runDialogWrite(
                   guard, setBusy,
                   [&scope, chapterId, partId] { return ProjectActions::moveChapterToPart(scope, chapterId, partId); },
                   QStringLiteral("Error moving chapter: ")));
    });
    // `list` is handed out as it is, so `choices` is null when the hint was shown.
    return MoveToPartDialog{dialog, list, move, cancel};
}

QCoro::Task<std::optional<bool>> MoveToPartDialog::show(QWidget* context, ProviderContainer& scope, UuidValue chapterId,
                                                        UuidValue draftId) {
    co_return co_await showStructureDialog(context, create(scope, chapterId, draftId).dialog);
}

}  // namespace tessarine_studio::structure
