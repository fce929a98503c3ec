// The tag editor (Enter, comma, blanks, duplicates, removal), the template editor's internal
// names and field numbering, the template manager's filter and clones, and the name dialogs:
// blank names refused, unchanged renames close with false and no call, and a failed rename
// keeps the caller's record as it was.
#include "core/providers/tests/studio_test_support.h"

#include "core/providers/connectivity_provider.h"
#include "features/world/tag_editor.h"
#include "features/world/template_dialogs.h"
#include "features/world/world_builder_provider.h"
#include "features/world/world_dialogs.h"
#include "features/world/world_queue.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::Note;
using tessarine_client::UuidValue;
using tessarine_client::WorldNodeTemplate;
using tessarine_client::WorldNodeType;

namespace world_dialogs_test {

// A key pressed and released in the widget.
void press(QWidget* widget, Qt::Key key, const QString& text = {}) {
    // sendEvent runs the handlers before it returns and does not take ownership, so the events can
    // live on the stack and the caller can check the result straight after press. The text travels
    // with the key: a comma press carries ",", which a plain line edit would insert.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

TEST(WorldTagEditor, AddsWithEnterAndCommaAndRemovesTheFirstMatch) {
    std::vector<std::vector<std::string>> handed;
    const std::vector<std::string> owners{"Brave", "tall", "Brave"};
    // The callback records the list and never gives it back to the editor. The editor therefore
    // keeps its three owners, and each case below starts from the same tags.
    WorldNodeTagEditor editor(owners, [&](std::vector<std::string> tags) { handed.push_back(std::move(tags)); });
    struct Case {
        const char* name;
        QString typed;
        bool comma;  // ends with a comma key press instead of Enter
        std::optional<std::vector<std::string>> handedList;
        QString fieldAfter;
    };
    // An empty handedList means the callback must not run. fieldAfter then tells the two silent
    // cases apart: blanks leave the typed text standing, while a duplicate clears it.
    const std::vector<Case> cases{
        {"blanks add nothing and stay", QStringLiteral("   "), false, std::nullopt, QStringLiteral("   ")},
        {"trimmed at both ends", QStringLiteral("  sly fox "), false,
         std::vector<std::string>{"Brave", "tall", "Brave", "sly fox"}, QStringLiteral("")},
        {"a duplicate clears the field only", QStringLiteral("tall"), false, std::nullopt, QStringLiteral("")},
        {"case makes another tag", QStringLiteral("TALL"), false,
         std::vector<std::string>{"Brave", "tall", "Brave", "TALL"}, QStringLiteral("")},
        {"a comma ends the tag", QStringLiteral("quick"), true,
         std::vector<std::string>{"Brave", "tall", "Brave", "quick"}, QStringLiteral("")},
        {"Enter keeps commas", QStringLiteral("a,b"), false, std::vector<std::string>{"Brave", "tall", "Brave", "a,b"},
         QStringLiteral("")},
    };
    for (const auto& c : cases) {
        // One editor serves all cases, so the record is emptied first; otherwise the size check
        // would also count the calls of earlier cases.
        handed.clear();
        editor.input()->setText(c.typed);  // typed as a whole: a typed comma would end the tag
        if (c.comma) press(editor.input(), Qt::Key_Comma, QStringLiteral(","));
        else press(editor.input(), Qt::Key_Return);
        if (c.handedList) {
            // An assertion rather than an expectation, because handed[0] is read next and must
            // exist.
            ASSERT_EQ(handed.size(), 1u) << c.name;
            EXPECT_EQ(handed[0], *c.handedList) << c.name;
        } else {
            EXPECT_TRUE(handed.empty()) << c.name;
        }
        EXPECT_EQ(editor.input()->text(), c.fieldAfter) << c.name;
    }
    EXPECT_EQ(editor.tags(), owners) << "a callback that keeps nothing leaves the view as it was";

    handed.clear();
    ASSERT_EQ(editor.removeButtons().size(), 3u);
    // The third button belongs to the second "Brave", but removal goes by value and takes the
    // first match. From Brave, tall, Brave that leaves tall, Brave; removal by position would
    // leave Brave, tall.
    static_cast<QToolButton*>(editor.removeButtons()[2])->click();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], (std::vector<std::string>{"tall", "Brave"})) << "the first \"Brave\" goes";
}

TEST(WorldTemplates, InternalNamesFiltersAndClones) {
    // Letters are lowered and each whitespace character becomes one underscore, with no merging of
    // runs. The tab in the second name gives "_" and the two spaces before the 2 give "__".
    EXPECT_EQ(internalFieldName(QStringLiteral("Eye Color")), "eye_color");
    EXPECT_EQ(internalFieldName(QStringLiteral("Home\tTown  2")), "home_town__2");
    WorldNodeTemplate builtIn;
    // This template gets no project id, unlike the second one, and the two differ in type, so the
    // filter calls below can tell them apart.
    builtIn.name = "Basic";
    builtIn.type = WorldNodeType::character;
    WorldNodeTemplate place;
    place.name = "Place";
    place.type = WorldNodeType::location;
    place.projectId = UuidValue::random();
    const std::vector<WorldNodeTemplate> all{builtIn, place};
    // With the flag false the type decides, so the location template drops out. With it true the
    // same type lets both through, and with no type given both pass even when the flag is false.
    EXPECT_EQ(filteredTemplates(all, WorldNodeType::character, false).size(), 1u);
    EXPECT_EQ(filteredTemplates(all, WorldNodeType::character, true).size(), 2u);
    EXPECT_EQ(filteredTemplates(all, std::nullopt, false).size(), 2u);
    const UuidValue project = UuidValue::random();
    // The clone takes the project passed in and a "Copy of " prefix, and has no id, so it does not
    // stand for the template it was made from.
    const auto clone = clonedTemplate(builtIn, project);
    EXPECT_EQ(clone.name, "Copy of Basic");
    EXPECT_EQ(clone.projectId, project);
    EXPECT_FALSE(clone.id);
}

class WorldDialogsTest : public StudioFixture {
protected:
    void begin(bool online) {
        // Connectivity is replaced by a stream that emits one fixed value, and the self-save mark
        // by a function that does nothing, so neither depends on the machine or on other parts of
        // the studio.
        start(true, true,
              {connectivityProvider.overrideWith([online](Ref, StreamSink<bool> sink) { sink.add(online); }),
               worldSelfSaveMarkProvider.overrideWithValue([](ProviderContainer&, const UuidValue&) {})});
        // Reading the provider starts its stream, and draining the events lets the value arrive.
        // Without both steps a dialog could act while connectivity still has no value.
        container().read(connectivityProvider);
        tessarine_testing::drainEvents();
    }
    template <typename T>
    T* find(QWidget* dialog, const char* name = nullptr) {
        // Without a name this gives the first child of the type, which suits dialogs whose text
        // field needs no telling apart. The result is null when nothing matches.
        return name ? dialog->findChild<T*>(QString::fromLatin1(name)) : dialog->findChild<T*>();
    }
    DialogActionButton* button(QWidget* dialog, const QString& label) {
        // Buttons are matched by their exact visible label, so a changed caption makes this return
        // null.
        for (auto* b : dialog->findChildren<DialogActionButton*>())
            if (b->text() == label) return b;
        return nullptr;
    }
};

TEST_F(WorldDialogsTest, TemplateEditorNumbersNewFieldsAndKeepsUnknownTypes) {
    begin(true);
    TemplateEditorDialog* editor = nullptr;
    // The editor inside the dialog is handed out through the last argument. The same pointer is
    // filled again by the second create below, and from then on it refers to that dialog's editor.
    std::unique_ptr<TessarineDialog> dialog(
        TemplateEditorDialog::create(container(), UuidValue::random(), std::nullopt, std::nullopt, &editor));
    EXPECT_EQ(dialog->title(), QStringLiteral("Create Template"));
    EXPECT_EQ(editor->selectedType(), WorldNodeType::character);
    // A new field is numbered by how many fields exist at that moment. Three additions give
    // field_0, field_1 and field_2; removing the first leaves two, so the next addition is field_2
    // again.
    editor->addField();
    editor->addField();
    editor->addField();
    editor->removeField(0);
    editor->addField();
    std::vector<std::string> names;
    for (const auto& f : editor->fields()) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"field_1", "field_2", "field_2"})) << "internal names may repeat";
    EXPECT_FALSE(editor->formTemplate()) << "an empty name is refused";

    WorldNodeTemplate stored;
    stored.id = UuidValue::random();
    stored.name = "Odd";
    stored.type = WorldNodeType::location;
    tessarine_client::WorldNodeTemplateField field;
    field.name = "x";
    field.label = "X";
    // A type the editor's list does not offer. It must come through an edit unchanged even though
    // the combo box cannot show it.
    field.fieldType = "colour";
    stored.fields = tessarine_client::RecordList<tessarine_client::WorldNodeTemplateField>{field};
    std::unique_ptr<TessarineDialog> edit(
        TemplateEditorDialog::create(container(), UuidValue::random(), stored, std::nullopt, &editor));
    EXPECT_EQ(edit->title(), QStringLiteral("Edit Template"));
    EXPECT_EQ(find<QComboBox>(edit.get(), "fieldType")->currentIndex(), -1) << "no choice for an unknown type";
    auto* internal = find<QLineEdit>(edit.get(), "fieldInternalName");
    internal->setText(QStringLiteral("x Eye Color"));
    // QLineEdit sends textEdited for user input but not for setText, so the test emits it by hand
    // to stand for typing.
    Q_EMIT internal->textEdited(internal->text());
    const auto formed = editor->formTemplate();
    ASSERT_TRUE(formed);
    EXPECT_EQ(formed->id, stored.id) << "an edit replaces the stored template";
    EXPECT_EQ(formed->fields[0].fieldType, "colour");
    EXPECT_EQ(formed->fields[0].name, "x_eye_color");
}

TEST_F(WorldDialogsTest, NameDialogsRefuseBlankNamesAndTrimTheRest) {
    begin(true);
    // The answer lives in a shared optional, so it can be read after the dialog has closed.
    auto result = std::make_shared<std::optional<QString>>();
    std::unique_ptr<TessarineDialog> dialog(NewFolderNameDialog::create(QStringLiteral("e.g., Act One"), result));
    auto* field = find<QLineEdit>(dialog.get());
    field->setText(QStringLiteral("   "));
    press(field, Qt::Key_Return);
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_EQ(find<QLabel>(dialog.get(), "nameError")->text(), QStringLiteral("Please enter a name"));
    // The same dialog is used again after the refusal, which shows that a blank name does not
    // block a later valid one.
    field->setText(QStringLiteral("  Act One  "));
    press(field, Qt::Key_Return);
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_EQ(*result, QStringLiteral("Act One"));

    auto choice = std::make_shared<std::optional<NewWorldNodeChoice>>();
    std::unique_ptr<TessarineDialog> nodeDialog(NewWorldNodeDialog::create(WorldNodeType::location, choice));
    auto* kinds = find<QComboBox>(nodeDialog.get(), "typeChoice");
    // The count fixes Sport at index 21 as the last kind, which the selection further down relies
    // on.
    ASSERT_EQ(kinds->count(), 22);
    EXPECT_EQ(kinds->itemText(0), QStringLiteral("Folder"));
    EXPECT_EQ(kinds->itemText(21), QStringLiteral("Sport"));
    auto* name = find<QLineEdit>(nodeDialog.get());
    EXPECT_EQ(name->placeholderText(), QStringLiteral("e.g., Location"));
    // Changing the index in code also sends the combo box's change signal, so the hint follows at
    // once without running the event loop.
    kinds->setCurrentIndex(21);
    EXPECT_EQ(name->placeholderText(), QStringLiteral("e.g., Sport"));
    name->setText(QStringLiteral(" Polo "));
    button(nodeDialog.get(), QStringLiteral("Create"))->click();
    // The pointer is dereferenced once to reach the optional; this checks that a choice was stored
    // before its members are read.
    ASSERT_TRUE(*choice);
    EXPECT_EQ((*choice)->name, QStringLiteral("Polo"));
    EXPECT_EQ((*choice)->type, WorldNodeType::sport) << "the kind chosen when Create is pressed";
}

TEST_F(WorldDialogsTest, UnchangedRenameClosesWithFalseAndCallsNothing) {
    begin(true);
    Note note;
    note.projectId = UuidValue::random();
    note.name = "Ideas";
    auto outcome = std::make_shared<RenameOutcome>();
    std::unique_ptr<TessarineDialog> dialog(RenameNoteDialog::create(container(), note, outcome));
    // Trimmed, this equals the stored name "Ideas", so the spaces alone do not count as a change.
    find<QLineEdit>(dialog.get())->setText(QStringLiteral("  Ideas "));
    button(dialog.get(), QStringLiteral("Rename"))->click();
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_EQ(outcome->answer, false);
    EXPECT_TRUE(server.calls("note.updateNote").empty());
}

TEST_F(WorldDialogsTest, AFailedRenameStaysOpenAndLeavesTheRecordAsItWas) {
    begin(true);
    // The failing answer must be registered before the click, as the click starts the request.
    server.on("note.updateNote", R"({"message":"down"})", 500);
    Note note;
    note.projectId = UuidValue::random();
    note.name = "Ideas";
    auto outcome = std::make_shared<RenameOutcome>();
    std::unique_ptr<TessarineDialog> dialog(RenameNoteDialog::create(container(), note, outcome));
    find<QLineEdit>(dialog.get())->setText(QStringLiteral("Plans"));
    auto* rename = button(dialog.get(), QStringLiteral("Rename"));
    // The click starts the save and returns before its answer is handled, which is why the
    // disabled button can be seen on the next line.
    rename->click();
    EXPECT_FALSE(rename->isEnabled()) << "nothing reacts while the save runs";
    // Waiting runs the event loop until the failure has been handled; the button being enabled
    // again is the sign of it.
    tessarine_testing::waitUntil([&] { return rename->isEnabled(); });
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_FALSE(outcome->savedName);
    EXPECT_FALSE(outcome->answer);

    // The answer for the same call is replaced, and the retry goes through the dialog that is
    // still open. The lambda runs at once and renames a copy, so the caller's note stays "Ideas".
    server.onJson("note.updateNote", [&] {
        Note saved = note;
        saved.name = "Plans";
        return saved.toJson();
    }());
    rename->click();
    tessarine_testing::waitUntil([&] { return dialog->isClosed(); });
    EXPECT_EQ(outcome->answer, true);
    EXPECT_EQ(outcome->savedName, "Plans");
}

TEST_F(WorldDialogsTest, OfflineNewNoteIsCreatedAtOnceWithoutFolderOrContent) {
    begin(false);
    auto result = std::make_shared<std::optional<Note>>();
    const UuidValue project = UuidValue::random();
    std::unique_ptr<TessarineDialog> dialog(NewNoteDialog::create(container(), project, result));
    find<QLineEdit>(dialog.get())->setText(QStringLiteral(" Research "));
    press(find<QLineEdit>(dialog.get()), Qt::Key_Return);
    // Even offline the creation runs as a task, so the dialog may close some events after the key
    // press.
    tessarine_testing::waitUntil([&] { return dialog->isClosed(); });
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->name, "Research");
    EXPECT_EQ((*result)->projectId, project);
    EXPECT_FALSE((*result)->folderId);
    EXPECT_FALSE((*result)->content);
}

}  // namespace world_dialogs_test

namespace world_dialogs_test {

// A dialog shown over a window is found among the window's widgets as the only dialog there,
// which is how callers look for the open one while they await it.
TEST_F(WorldDialogsTest, AShownDialogIsTheOnlyDialogAmongTheWindowsWidgets) {
    begin(true);
    QWidget window;
    window.resize(800, 600);
    auto* other = new QLineEdit(&window);
    window.show();
    // A widget inside the window is passed, not the window itself. The task is kept unawaited,
    // because it ends when the dialog closes and the dialog must be examined while open.
    auto shown = NewWorldFolderDialog::show(other);
    tessarine_testing::drainEvents();
    const auto dialogs = window.findChildren<TessarineDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0]->title(), QStringLiteral("New Folder"));
    EXPECT_EQ(qobject_cast<TessarineDialog*>(other), nullptr);
    // Closing with no value finishes the pending task, which then yields an empty answer. It is
    // awaited here, while the window still exists.
    dialogs[0]->closeWith(std::nullopt);
    EXPECT_EQ(tessarine_testing::waitForTask(std::move(shown)), std::nullopt);
}

}  // namespace world_dialogs_test
