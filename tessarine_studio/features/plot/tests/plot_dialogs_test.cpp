// The plot dialogs on screen: each is shown over a window, photographed into the build's
// screenshot folder, and driven through its buttons to the result it gives.
#include "features/plot/copy_plot_to_book.h"
#include "features/plot/edit_scene_dialog.h"
#include "features/plot/plot_dialogs.h"
#include "features/plot/plot_name_dialogs.h"
#include "features/plot/world_node_lookup.h"
#include "core/providers/project_providers.h"
#include "core/state/provider.h"
#include "ui/components/app_assets.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"
#include "ui/theme/theme_fonts.h"

#include "test_task.h"
#include "test_wait.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

namespace plot_dialogs_test {

using namespace tessarine_studio;
using tessarine_client::Book;
using tessarine_client::Draft;
using tessarine_client::PlotPart;
using tessarine_client::PlotScene;
using tessarine_client::UuidValue;
using tessarine_client::WorldNode;
using tessarine_client::WorldNodeType;

// A dialog's show() hands back a task that ends when the dialog closes. The tests therefore hold
// the task, drive the dialog through the helpers below and wait for the result last; waiting first
// would block on input that is still to come.
class PlotDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadBundledFonts(appAssetPath(QStringLiteral("fonts"))); }
    void SetUp() override {
        // A new window for each test keeps dialogs of an earlier test out of the searches. It has
        // to be shown, because the children of a hidden window do not count as visible and
        // button() would find none.
        window = std::make_unique<QWidget>();
        window->resize(1000, 860);
        window->show();
    }
    // The dialog classes have no meta-object of their own, so they are found by their C++ type.
    template <typename T>
    static T* childOfType(QWidget* parent) {
        for (auto* w : parent->findChildren<QWidget*>())
            if (auto* t = dynamic_cast<T*>(w)) return t;
        return nullptr;
    }
    // A closed dialog may still be a child of the window until it is deleted, so closed ones are
    // passed over. Null therefore means that no dialog is open, which the tests use to tell
    // whether a click closed it.
    TessarineDialog* openDialog() const {
        for (auto* w : window->findChildren<QWidget*>())
            if (auto* d = dynamic_cast<TessarineDialog*>(w); d && !d->isClosed()) return d;
        return nullptr;
    }
    // Needs an open dialog. The text must match in full, and hidden buttons are skipped, so in a
    // dialog with several steps this finds the buttons of the step on screen.
    QAbstractButton* button(const QString& text) const {
        for (auto* b : openDialog()->findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisible()) return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    void click(const QString& text) const {
        // A missing button is recorded as a failure in button() and the click is left out, so the
        // test runs on to its next check.
        if (auto* b = button(text)) b->click();
        // Lets the work queued by the click run, such as a switch of step, before the caller looks
        // at the dialog again.
        tessarine_testing::drainEvents();
    }
    void screenshot(const QString& name) const {
        // Pending layout and paint events run first, so the picture shows the present state.
        tessarine_testing::drainEvents();
        const QDir out(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
        // Creates the folder itself together with missing parents. A failed ASSERT leaves this
        // helper only; the calling test goes on.
        ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
        // The name "prompt" gives the picture plot_prompt.png.
        const QString path = out.filePath(QStringLiteral("plot_") + name + QStringLiteral(".png"));
        ASSERT_TRUE(window->grab().save(path)) << path.toStdString();
    }
    // Counts the line edits in the order findChildren gives them; an index past the last one gives
    // null.
    QLineEdit* field(int index = 0) const { return openDialog()->findChildren<QLineEdit*>().value(index); }

    std::unique_ptr<QWidget> window;
};

TEST_F(PlotDialogsTest, PromptGivesTheTrimmedTextOrNothing) {
    // The dialog is already up when show() returns, which the next line relies on.
    auto task = PromptDialog::show(window.get(), QStringLiteral("New Book"), QStringLiteral("Book 3"), QString(),
                                   QStringLiteral("Create"));
    ASSERT_TRUE(openDialog());
    screenshot(QStringLiteral("prompt"));
    field()->setText(QStringLiteral("  Sequel  "));
    // Emitted by hand to stand for the Enter key, which must submit the prompt just as its button
    // does.
    Q_EMIT field()->returnPressed();
    EXPECT_EQ(tessarine_testing::waitForTask(std::move(task)), std::optional<QString>(QStringLiteral("Sequel")));

    auto cancelled = PromptDialog::show(window.get(), QStringLiteral("Rename Part"), QStringLiteral("Part title"),
                                        QStringLiteral("Old"), QStringLiteral("Rename"));
    EXPECT_EQ(field()->text(), QStringLiteral("Old"));
    click(QStringLiteral("Cancel"));
    // Cancelling gives no value even though the field still holds "Old", so a caller can tell it
    // from a confirmed, unchanged text.
    EXPECT_EQ(tessarine_testing::waitForTask(std::move(cancelled)), std::nullopt);
}

TEST_F(PlotDialogsTest, NewChapterChecksItsTitleAndOffersTheActLabels) {
    auto task = NewChapterDialog::show(window.get(), {QStringLiteral("Act I"), QStringLiteral("Act IIA")});
    auto* acts = openDialog()->findChild<QComboBox*>();
    ASSERT_TRUE(acts);
    EXPECT_EQ(acts->itemText(0), QStringLiteral("None"));
    // The two labels passed in plus "None" in front of them.
    EXPECT_EQ(acts->count(), 3);
    click(QStringLiteral("Create"));
    ASSERT_TRUE(openDialog()) << "a blank title keeps it open";
    bool saysWhy = false;
    // Just a visible label counts: one that is present but hidden would not tell the user why the
    // dialog stayed open.
    for (auto* label : openDialog()->findChildren<QLabel*>())
        saysWhy = saysWhy || (label->isVisible() && label->text() == QStringLiteral("Please enter a title"));
    EXPECT_TRUE(saysWhy);
    field()->setText(QStringLiteral(" Midpoint "));
    // Index 0 is "None", so index 2 is the second label passed in, "Act IIA".
    acts->setCurrentIndex(2);
    screenshot(QStringLiteral("new_chapter"));
    click(QStringLiteral("Create"));
    EXPECT_EQ(tessarine_testing::waitForTask(std::move(task)),
              std::optional<NewChapterData>(NewChapterData{QStringLiteral("Midpoint"), QStringLiteral("Act IIA")}));
}

TEST_F(PlotDialogsTest, ActLabelPickerSelectsUntilSave) {
    auto task =
        ActLabelPickerDialog::show(window.get(), QStringLiteral("Act II"),
                                   {QStringLiteral("Act I"), QStringLiteral("Act II"), QStringLiteral("Act III")});
    screenshot(QStringLiteral("act_label"));
    click(QStringLiteral("Act III"));
    ASSERT_TRUE(openDialog()) << "a tap only selects";
    click(QStringLiteral("None"));
    click(QStringLiteral("Save"));
    // "None" gives an empty text inside the optional. That is a real choice to remove the label,
    // unlike an optional without a value; it also shows that the later tap replaced "Act III".
    EXPECT_EQ(tessarine_testing::waitForTask(std::move(task)), std::optional<QString>(QString()));
}

TEST_F(PlotDialogsTest, MovePartClosesWithTheTappedChoice) {
    PlotPart a;
    a.title = "Part A";
    PlotPart b;
    b.title = "Part B";
    auto task = MovePartDialog::show(window.get(), a.id, {a, b});
    screenshot(QStringLiteral("move_part"));
    // One tap both chooses and closes, with no Save as in the act label picker, so the task can be
    // awaited straight away.
    click(QStringLiteral("Part B"));
    const auto choice = tessarine_testing::waitForTask(std::move(task));
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->partId, b.id);
    EXPECT_FALSE(choice->createNew);
    auto fresh = MovePartDialog::show(window.get(), std::nullopt, {a});
    click(QStringLiteral("Create new part…"));
    // The dialog merely reports the wish for a new part in createNew; making the part is left to
    // the caller.
    EXPECT_TRUE(tessarine_testing::waitForTask(std::move(fresh))->createNew);
}

TEST_F(PlotDialogsTest, SceneEditorChecksAndGivesTheEditedScene) {
    const UuidValue project = UuidValue::random();
    WorldNode ada;
    ada.name = "Ada";
    ada.type = WorldNodeType::character;
    ada.projectId = project;
    // Both lookups are answered in memory. The search still filters through matchingWorldNodes,
    // with the type cast back from the number in the key, so the picker offers Ada just when she
    // matches what it asks for.
    ProviderContainer container(
        {searchWorldNodesProvider.overrideWith(
             [ada](Ref, WorldNodeSearchKey key) -> QCoro::Task<std::vector<WorldNode>> {
                 co_return matchingWorldNodes({ada}, static_cast<WorldNodeType>(key.first.second), key.second);
             }),
         worldNodesProvider.overrideWith(
             [](Ref, UuidValue) -> QCoro::Task<std::vector<WorldNode>> { co_return std::vector<WorldNode>(); })});
    PlotScene scene;
    scene.title = "Vault";
    scene.status = "draft";
    scene.sceneNumber = 0;
    // A name that matches no world node must still be shown and kept until another is picked, so
    // the picker's value cannot depend on its list.
    scene.povCharacter = std::string("Nobody listed");
    bool deleted = false;
    auto task = EditSceneDialog::show(window.get(), container, project, scene, [&] { deleted = true; });
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(openDialog()->title(), QStringLiteral("Edit Scene 0"));
    auto* pov = childOfType<WorldNodePicker>(openDialog());
    ASSERT_TRUE(pov);
    EXPECT_EQ(pov->value(), std::optional<QString>(QStringLiteral("Nobody listed")));
    pov->toggle();
    // The list is filled by an asynchronous search, so the one entry may come a little after the
    // picker opens.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return pov->list()->count() == 1; }));
    screenshot(QStringLiteral("edit_scene"));
    Q_EMIT pov->list()->itemClicked(pov->list()->item(0));
    EXPECT_EQ(pov->value(), std::optional<QString>(QStringLiteral("Ada")));
    EXPECT_FALSE(pov->isOpen());

    QLineEdit* target = nullptr;
    // The dialog has several line edits; the placeholder picks out the target word count without
    // relying on their order.
    for (auto* edit : openDialog()->findChildren<QLineEdit*>())
        if (edit->placeholderText() == QStringLiteral("e.g., 2500")) target = edit;
    ASSERT_TRUE(target);
    // A thousands separator makes the text invalid. The dialog must stay open with the message
    // shown on it, so that the same field can be corrected and Save clicked again.
    target->setText(QStringLiteral("2,500"));
    click(QStringLiteral("Save"));
    EXPECT_EQ(currentShellMessage(openDialog()), QStringLiteral("Target word count must be a valid number"));
    target->setText(QStringLiteral("2500"));
    click(QStringLiteral("Save"));
    const auto saved = tessarine_testing::waitForTask(std::move(task));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->targetWordCount, 2500);
    EXPECT_EQ(saved->povCharacter, std::optional<std::string>("Ada"));
    EXPECT_EQ(saved->status, "draft") << "kept until the author picks a status";
    EXPECT_FALSE(deleted);

    // The callback stores whether the dialog is gone at the moment it runs, so a delete action
    // called while it was still open would leave the flag false. The task itself gives no scene,
    // so the caller learns of the deletion through this callback alone.
    auto deleting = EditSceneDialog::show(window.get(), container, project, scene, [&] { deleted = !openDialog(); });
    click(QStringLiteral("Delete"));
    EXPECT_EQ(tessarine_testing::waitForTask(std::move(deleting)), std::nullopt);
    EXPECT_TRUE(deleted) << "the delete action runs after the dialog closed";
}

TEST_F(PlotDialogsTest, NewPlotAndRename) {
    auto task = NewPlotDialog::show(window.get());
    // With the name still empty, this first click must leave the dialog open.
    click(QStringLiteral("Create Plot"));
    ASSERT_TRUE(openDialog());
    field()->setText(QStringLiteral("  Heist "));
    screenshot(QStringLiteral("new_plot"));
    click(QStringLiteral("Create Plot"));
    const auto made = tessarine_testing::waitForTask(std::move(task));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QStringLiteral("Heist"));
    // No template was picked, so this is the one the dialog starts with.
    EXPECT_EQ(made->structureTemplate, QStringLiteral("threeAct"));

    ProviderContainer container;
    tessarine_client::Plot plot;
    plot.name = "Heist";
    auto rename = RenamePlotDialog::show(window.get(), container, plot, UuidValue::random());
    // Trimming turns this into the present name, "Heist". The dialog then closes with false, so
    // the container needs no provider that could take a write.
    field()->setText(QStringLiteral(" Heist  "));
    screenshot(QStringLiteral("rename_plot"));
    click(QStringLiteral("Rename"));
    EXPECT_EQ(tessarine_testing::waitForTask(std::move(rename)), std::optional<bool>(false))
        << "unchanged: nothing saved";
}

TEST_F(PlotDialogsTest, CopyToBookChoosesABookThenADraft) {
    const UuidValue project = UuidValue::random();
    Book first;
    first.title = "The Vault";
    first.subtitle = std::string("Book one");
    Book second;
    second.title = "The Getaway";
    Draft active;
    active.name = "First Draft";
    active.version = 1;
    active.isActive = true;
    Draft older;
    older.name = "Older";
    older.version = 2;
    // The id passed in is ignored, so both books offer the same drafts. A disabled Copy button
    // after the change of book thus comes from the cleared choice and not from a lack of drafts.
    ProviderContainer container(
        {projectBooksProvider.overrideWith([=](Ref, OptionalId) -> QCoro::Task<std::vector<Book>> {
             co_return std::vector<Book>{first, second};
         }),
         bookDraftsProvider.overrideWith([=](Ref, OptionalId) -> QCoro::Task<std::vector<Draft>> {
             co_return std::vector<Draft>{active, older};
         })});
    tessarine_client::NewDraftRequest asked;
    // Records the request and returns a draft that carries just its name, so the checks at the end
    // can tell what was asked for from what the dialog hands back.
    auto createDraft = [&asked](tessarine_client::NewDraftRequest r) -> QCoro::Task<Draft> {
        asked = r;
        Draft d;
        d.name = r.name;
        co_return d;
    };
    auto task = CopyPlotToBookDialog::show(window.get(), container, project, createDraft);
    // The books come from an asynchronous provider; their rows must be there before one can be
    // clicked.
    tessarine_testing::drainEvents();
    EXPECT_FALSE(button(QStringLiteral("Next"))->isEnabled());
    click(QStringLiteral("The Vault"));
    EXPECT_TRUE(button(QStringLiteral("Next"))->isEnabled());
    screenshot(QStringLiteral("copy_to_book_step1"));
    click(QStringLiteral("Next"));
    EXPECT_EQ(openDialog()->title(), QStringLiteral("Select Draft"));
    click(QStringLiteral("Older"));
    EXPECT_TRUE(button(QStringLiteral("Copy"))->isEnabled());

    // Back to another book: the draft chosen for the first one is gone.
    click(QStringLiteral("Back"));
    click(QStringLiteral("The Getaway"));
    click(QStringLiteral("Next"));
    EXPECT_FALSE(button(QStringLiteral("Copy"))->isEnabled());
    click(QStringLiteral("New Draft…"));
    // Choosing a new draft is not enough: Copy stays disabled until a name is typed.
    EXPECT_FALSE(button(QStringLiteral("Copy"))->isEnabled());
    QLineEdit* name = nullptr;
    // Hidden fields are found as well, so visibility decides which one is the name of the new
    // draft.
    for (auto* edit : openDialog()->findChildren<QLineEdit*>())
        if (edit->isVisible()) name = edit;
    ASSERT_TRUE(name);
    name->setText(QStringLiteral(" Second Draft "));
    EXPECT_TRUE(button(QStringLiteral("Copy"))->isEnabled());
    screenshot(QStringLiteral("copy_to_book_step2"));
    click(QStringLiteral("Copy"));
    const auto draft = tessarine_testing::waitForTask(std::move(task));
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->name, "Second Draft");
    // The draft is asked for without initial content, as the copied chapters are what will fill
    // it. Its book is the one chosen last, not the first one clicked.
    EXPECT_EQ(asked.skipInitialContent, true);
    EXPECT_EQ(asked.bookId, second.id);
}

TEST_F(PlotDialogsTest, ExistingChaptersAsksReplaceOrAppend) {
    auto task = ExistingChaptersDialog::show(window.get(), 1, QStringLiteral("First Draft"));
    screenshot(QStringLiteral("existing_chapters"));
    click(QStringLiteral("Replace"));
    // True stands for Replace and false for Append. Both are answers, so a caller has to test for
    // a value before it reads the flag.
    EXPECT_EQ(tessarine_testing::waitForTask(std::move(task)), std::optional<bool>(true));
    auto append = ExistingChaptersDialog::show(window.get(), 3, QStringLiteral("D"));
    click(QStringLiteral("Append"));
    EXPECT_EQ(tessarine_testing::waitForTask(std::move(append)), std::optional<bool>(false));
}

}  // namespace plot_dialogs_test
