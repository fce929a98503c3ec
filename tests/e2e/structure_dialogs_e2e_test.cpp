// The manuscript structure built through its dialogs in the studio, against a real local server,
// as an author does it: New Project from the Projects home, then books, drafts, parts, chapters
// and scenes from the project tree's menus, renames, Rename Part, Move to Part, Edit Book with a
// cover, Edit Project, Project Details, a front matter page, a scene deleted after confirmation;
// a project pinned from its card (still pinned after a restart) and another deleted from its
// card. The server is checked after each step; each dialog is saved as a screenshot.

#include "studio_harness.h"
#include "signed_up_author.h"
#include "fake_file_dialogs.h"

#include "app/registered_features.h"
#include "core/local/cache_store.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/session/app_session.h"
#include "core/state/guarded.h"
#include "features/projects_home/project_card.h"
#include "features/projects_home/projects_home_screen.h"
#include "features/structure/dialogs/create_dialogs.h"
#include "features/structure/dialogs/custom_page_dialog.h"
#include "features/structure/dialogs/edit_book_dialog.h"
#include "features/structure/dialogs/rename_dialogs.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_section.h"
#include "shell/app/app_bootstrap.h"
#include "shell/app/app_root.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "shell/sign_in/email_sign_in_view.h"
#include "shell/sign_in/sign_in_screen.h"
#include "shell/startup/startup_widgets.h"
#include "ui/components/book_cover_image.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/file_dialogs.h"
#include "ui/components/shell_message.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"
#include "protocol/session_store.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_client;
using tessarine_testing::await;
using tessarine_testing::click;
using tessarine_testing::LocalServer;
using tessarine_testing::typeInto;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

// The tree looks rows up by text, and row keys are built from this form as well ("part:" or "fm:"
// and then the id), so the letter case has to be the same everywhere.
QString idOf(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

using tessarine_testing::buttonLabelled;
using tessarine_testing::mainScreenOf;
using tessarine_testing::openDialogTitled;
using Machine = tessarine_testing::StudioMachine;

// Goes through the outer box because the line edit inside carries the general name "field": the
// box's name is what tells the title from the subtitle or the year. Null when either part is
// missing.
QLineEdit* fieldOf(QWidget* dialog, const char* name = "nameField") {
    auto* box = dialog->findChild<QWidget*>(QString::fromLatin1(name));
    return box ? box->findChild<QLineEdit*>(QStringLiteral("field")) : nullptr;
}

// The same two steps for a drop-down list, whose inner name is "choice".
QComboBox* choiceOf(QWidget* dialog, const char* name) {
    auto* box = dialog->findChild<QWidget*>(QString::fromLatin1(name));
    return box ? box->findChild<QComboBox*>(QStringLiteral("choice")) : nullptr;
}

// Clears the field through its own editing calls before typing, so no part of the old text joins
// the new name. On a null field the failure is recorded and this helper alone returns.
void replaceText(QLineEdit* field, const QString& text) {
    ASSERT_TRUE(field);
    field->selectAll();
    field->del();
    typeInto(field, text);
}

// Starts with an author who has no project, so each case makes its own, through the dialogs or
// directly through the client. Widgets, cards and tree rows are looked up at each use, because the
// studio changes them as the server's data arrives.
class StructureDialogsE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    StructureDialogsE2E()
        : SignedUpAuthorWithProject(
              {.email = "structure-dialogs@example.org", .password = "Correct-horse-42", .withProject = false}) {}


    // The assertions in here return from this helper alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the case as well.
    void goTo(TessarineSection section) {
        RailItem* entry = main()->rail()->entryFor(section);
        ASSERT_TRUE(entry);
        click(entry);
        ASSERT_TRUE(waitForServer([&] { return main()->currentSection() == section; }));
    }
    // Null when the projects position holds no such screen. cardNamed uses the answer unchecked,
    // so go to the projects section first.
    ProjectsHomeScreen* home() {
        return dynamic_cast<ProjectsHomeScreen*>(
            main()->contentFrame()->screenAt(contentPosition(TessarineSection::projects)));
    }
    // Null while the workspace screen does not exist, which treeShows and treeHasKey allow for.
    // chooseFromMenu does not, and expects a row that has already been found.
    WorkspaceTree* tree() {
        auto* section = dynamic_cast<WorkspaceSection*>(
            main()->contentFrame()->screenAt(contentPosition(TessarineSection::workspace)));
        return section ? section->projectTree() : nullptr;
    }
    // Matches the exact name among visible cards. After a rename the old name gives null, and
    // waiting for the new name tells when the home screen has caught up.
    ProjectCard* cardNamed(const QString& name) {
        for (ProjectCard* card : home()->findChildren<ProjectCard*>())
            if (card->data().name == name && card->isVisible()) return card;
        return nullptr;
    }

    // Returns a value, so it cannot use an ASSERT macro. On a timeout it records a failure and
    // gives null, and each caller has to assert the pointer before using it.
    TessarineDialog* waitForDialog(const QString& title) {
        TessarineDialog* d = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (d = openDialogTitled(studio.get(), title)) != nullptr; }))
            << "no dialog " << title.toStdString();
        return d;
    }
    // A picture of the studio with the dialog over it, for a person to look at.
    void shot(const char* name) { tessarine_testing::saveShot(*studio, QString::fromLatin1(name)); }
    // Presses the primary button and waits until the dialog has closed after its write.
    void submit(TessarineDialog* dialog, const char* button = "primaryButton") {
        ASSERT_TRUE(dialog);
        // Closing may delete the dialog, which turns the guard null. A null guard therefore counts
        // as closed and the raw pointer is not touched to find out.
        const QPointer<TessarineDialog> guard(dialog);
        auto* primary = dialog->findChild<QAbstractButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(primary);
        primary->click();
        // The text after the macro is built on failure, when the guard is still set and the dialog
        // still open, so its title and message can be read. It shows why a write was refused.
        ASSERT_TRUE(waitForServer([&] { return !guard || guard->isClosed(); }))
            << dialog->title().toStdString() << ": " << currentShellMessage(dialog).toStdString();
    }

    // The current project as the server holds it, and the one the tree shows.
    Project serverTree() { return *await(client().projects.getAuthorCurrentProject(profile().id)); }
    // Searches by id, while treeHasKey below searches by row key, for rows such as a part or a
    // book's front matter. Both answer false while the tree is loading, so they can be polled from
    // the start.
    bool treeShows(const QString& id) { return tree() && tree()->isReady() && tree()->findNode(id); }
    bool treeHasKey(const QString& key) { return tree() && tree()->isReady() && tree()->findKey(key); }
    // Chooses an entry of a tree row's menu, as a right click and a click on the entry do.
    void chooseFromMenu(const TreeNode* row, const QString& label) {
        ASSERT_TRUE(row);
        // The menu is built but not shown, and it is owned here, so it is gone when the helper
        // returns.
        std::unique_ptr<QMenu> menu(tree()->buildContextMenu(*row));
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions())
            if (action->text() == label) {
                // Returns right after the trigger, as one entry is wanted. Labels are compared
                // exactly, including an ellipsis character at the end.
                action->trigger();
                return;
            }
        FAIL() << "no menu entry " << label.toStdString();
    }
    // A row can reach the tree later than its item reaches the server, so this waits for the row
    // and then finds it again to build the menu.
    void fromTreeMenu(const QString& id, const QString& label) {
        ASSERT_TRUE(waitForServer([&] { return treeShows(id); })) << id.toStdString();
        chooseFromMenu(tree()->findNode(id), label);
    }
};

// A dialog's show, its outcome kept for the test.
template <typename T>
std::shared_ptr<std::optional<T>> showing(QCoro::Task<T> task) {
    // A dialog's show is a coroutine that ends when the dialog closes, so a case that awaited it
    // could not work the dialog. It runs on its own instead, and the shared result stays empty
    // until it ends. Sharing keeps the result alive if either side finishes first.
    auto outcome = std::make_shared<std::optional<T>>();
    // The result and the task are passed as parameters because those are kept in the coroutine's
    // own frame. Captures would live in the temporary lambda, which is gone while the coroutine is
    // still suspended.
    launch(QStringLiteral("test"),
           [](std::shared_ptr<std::optional<T>> outcome, QCoro::Task<T> task) -> QCoro::Task<void> {
               *outcome = co_await std::move(task);
           }(outcome, std::move(task)));
    return outcome;
}

// Needs a project with its books loaded and at least one of them. The reference points into that
// project and is good for as long as it lives.
const Book& onlyBook(const Project& p) { return p.books->front(); }
// The answer points into p. When p is a temporary, as in a call on serverTree(), use the pointer
// or copy from it within the same statement.
const Draft* draftNamed(const Project& p, const std::string& name) {
    for (const Draft& d : *onlyBook(p).drafts)
        if (d.name == name) return &d;
    return nullptr;
}
const Chapter* chapterTitled(const Draft& d, const std::string& title) {
    for (const Chapter& c : *d.chapters)
        if (c.title == title) return &c;
    return nullptr;
}

// One long walk in which later steps reuse what earlier ones made: the first draft, the part, the
// chapter and the scene are found again by their ids after their names have changed. Moving a step
// means checking which names and ids exist by then.
TEST_F(StructureDialogsE2E, AnAuthorBuildsAProjectThroughTheDialogs) {
    // New Project: a blank name is refused, then the project is made and is the current one.
    ASSERT_NO_FATAL_FAILURE(goTo(TessarineSection::projects));
    click(home()->findChild<QAbstractButton*>(QStringLiteral("newProjectButton")));
    TessarineDialog* d = waitForDialog(QStringLiteral("New Project"));
    ASSERT_TRUE(d);
    typeInto(fieldOf(d), QStringLiteral("   "));
    // Clicked directly, because submit() waits for the dialog to close and this one has to stay
    // open.
    d->findChild<QAbstractButton*>(QStringLiteral("primaryButton"))->click();
    auto* refusal =
        d->findChild<QWidget*>(QStringLiteral("nameField"))->findChild<QLabel*>(QStringLiteral("fieldError"));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text(), QStringLiteral("Please enter a name"));
    EXPECT_FALSE(d->isClosed());
    shot("new_project_refused");
    // The refusal is checked on the server too: no project was written under the blank name.
    EXPECT_TRUE(await(client().projects.getProjectsForAuthor(profile())).empty());
    // Removes the three spaces first, so the stored name is exactly the typed one.
    replaceText(fieldOf(d), QStringLiteral("Saltmarsh"));
    submit(d);
    ASSERT_TRUE(waitForServer([&] { return cardNamed(QStringLiteral("Saltmarsh")) != nullptr; }));
    EXPECT_EQ(serverTree().name, "Saltmarsh");

    // New Book with genre and subtitle (the tree's section header menu opens this dialog).
    const Project project = serverTree();
    // The outcome is dropped on purpose, as submit() and the server's copy of the book tell
    // whether it worked.
    showing(structure::NewBookDialog::show(studio.get(), container(), project));
    d = waitForDialog(QStringLiteral("New Book"));
    ASSERT_TRUE(d);
    typeInto(fieldOf(d), QStringLiteral("The Estuary"));
    typeInto(fieldOf(d, "subtitleField"), QStringLiteral("Book One: Low Water"));
    QComboBox* genre = choiceOf(d, "genre");
    ASSERT_TRUE(genre);
    // findText gives -1 for a genre that is not in the list, which clears the choice. The genre
    // check after the save would then fail.
    genre->setCurrentIndex(genre->findText(QStringLiteral("Fantasy")));
    shot("new_book");
    submit(d);
    Project p = serverTree();
    ASSERT_EQ(p.books->size(), 1u);
    EXPECT_EQ(onlyBook(p).title, "The Estuary");
    EXPECT_EQ(onlyBook(p).subtitle, std::optional<std::string>("Book One: Low Water"));
    EXPECT_EQ(onlyBook(p).genre, std::optional<std::string>("Fantasy"));
    // A copy, since p is read again after each step and whatever points into the old tree goes
    // with it. The draft's id and the opening scene are copied for the same reason.
    const Book book = onlyBook(p);
    const Draft* first = draftNamed(p, "Draft 1");
    ASSERT_TRUE(first);
    const UuidValue draftOne = first->id;
    // The dialog has made more than the book: it comes with a "Draft 1" that holds a chapter with
    // a scene. The steps below write into that scene and copy that draft.
    ASSERT_FALSE(first->chapters->empty());
    ASSERT_FALSE(first->chapters->front().scenes->empty());
    const Scene opening = first->chapters->front().scenes->front();
    await(client().projects.saveSceneContent(opening.id, R"([{"insert":"The tide went out at dawn.\n"}])", 6, 6, 26));

    // From here on, what the project tree's menus open.
    ASSERT_NO_FATAL_FAILURE(goTo(TessarineSection::workspace));

    // New Draft copying Draft 1: its text comes along.
    fromTreeMenu(idOf(book.id), QStringLiteral("New Draft"));
    d = waitForDialog(QStringLiteral("New Draft"));
    ASSERT_TRUE(d);
    QComboBox* source = choiceOf(d, "copySource");
    ASSERT_TRUE(source);
    // The list may fill after the dialog has opened. Until "Draft 1" is in it findText gives -1,
    // and choosing then would pick no source.
    ASSERT_TRUE(waitForServer([&] { return source->findText(QStringLiteral("Draft 1")) >= 0; }));
    source->setCurrentIndex(source->findText(QStringLiteral("Draft 1")));
    typeInto(fieldOf(d), QStringLiteral("Second Draft"));
    shot("new_draft");
    submit(d);
    p = serverTree();
    const Draft* second = draftNamed(p, "Second Draft");
    ASSERT_TRUE(second);
    const UuidValue secondId = second->id;
    // The copied draft's scenes are searched for the saved words, not for the opening scene's id.
    // One scene with the words is enough, and a scene without content counts as empty text.
    bool copied = false;
    for (const Chapter& c : *second->chapters)
        for (const Scene& s : *c.scenes)
            copied |=
                await(client().projects.getSceneContent(s.id)).value_or("").find("tide went out") != std::string::npos;
    EXPECT_TRUE(copied);

    // New Part, New Chapter and New Scene in Draft 1.
    fromTreeMenu(idOf(draftOne), QStringLiteral("New Part"));
    d = waitForDialog(QStringLiteral("New Part"));
    ASSERT_TRUE(d);
    typeInto(fieldOf(d), QStringLiteral("Part One"));
    shot("new_part");
    submit(d);
    p = serverTree();
    ASSERT_EQ(draftNamed(p, "Draft 1")->parts->size(), 1u);
    // Copied because its id is needed to the end of the case, for the row key and for the move.
    const BookPart part = draftNamed(p, "Draft 1")->parts->front();
    EXPECT_EQ(part.title, "Part One");

    fromTreeMenu(idOf(draftOne), QStringLiteral("New Chapter"));
    d = waitForDialog(QStringLiteral("New Chapter"));
    ASSERT_TRUE(d);
    typeInto(fieldOf(d), QStringLiteral("The Crossing"));
    shot("new_chapter");
    submit(d);
    p = serverTree();
    const Chapter* crossing = chapterTitled(*draftNamed(p, "Draft 1"), "The Crossing");
    ASSERT_TRUE(crossing);
    const UuidValue crossingId = crossing->id;
    // A chapter made from the draft's row starts outside any part, which gives the later move
    // something to change.
    EXPECT_FALSE(crossing->partId);

    fromTreeMenu(idOf(crossingId), QStringLiteral("New Scene"));
    d = waitForDialog(QStringLiteral("New Scene"));
    ASSERT_TRUE(d);
    typeInto(fieldOf(d), QStringLiteral("Low Tide "));
    // Right-to-left words and an emoji arrive whole, as an input method commits them.
    fieldOf(d)->insert(QStringLiteral("\u05d2\u05d0\u05d5\u05ea \U0001F30A"));
    shot("new_scene");
    submit(d);
    p = serverTree();
    // Found again because p has just been replaced and the earlier pointer led into the old tree.
    // The scene below is copied into an optional, so it outlasts the next reads.
    crossing = chapterTitled(*draftNamed(p, "Draft 1"), "The Crossing");
    std::optional<Scene> lowTide;
    for (const Scene& s : *crossing->scenes)
        if (s.title == "Low Tide \u05d2\u05d0\u05d5\u05ea \U0001F30A") lowTide = s;
    ASSERT_TRUE(lowTide);

    // Renames: unchanged writes nothing; a new name lands.
    {
        // Opened directly instead of from the tree, because its outcome is wanted here and the
        // menu does not hand one back.
        auto outcome = showing(structure::RenameChapterDialog::show(studio.get(), container(), crossingId,
                                                                    QStringLiteral("The Crossing")));
        d = waitForDialog(QStringLiteral("Rename Chapter"));
        ASSERT_TRUE(d);
        EXPECT_EQ(fieldOf(d)->text(), QStringLiteral("The Crossing"));
        shot("rename_chapter");
        submit(d);
        // The dialog can be closed a little before the coroutine has stored its result, so the
        // outcome needs a wait of its own.
        ASSERT_TRUE(waitUntil([&] { return outcome->has_value(); }));
        EXPECT_EQ(**outcome, std::optional(false));  // nothing to write
    }
    fromTreeMenu(idOf(crossingId), QStringLiteral("Rename"));
    d = waitForDialog(QStringLiteral("Rename Chapter"));
    ASSERT_TRUE(d);
    replaceText(fieldOf(d), QStringLiteral("The Long Crossing"));
    submit(d);
    fromTreeMenu(idOf(lowTide->id), QStringLiteral("Rename"));
    d = waitForDialog(QStringLiteral("Rename Scene"));
    ASSERT_TRUE(d);
    replaceText(fieldOf(d), QStringLiteral("Slack Water"));
    shot("rename_scene");
    submit(d);
    fromTreeMenu(idOf(book.id), QStringLiteral("Rename Book"));
    d = waitForDialog(QStringLiteral("Rename Book"));
    ASSERT_TRUE(d);
    replaceText(fieldOf(d), QStringLiteral("The Estuary \u2728"));
    shot("rename_book");
    submit(d);
    fromTreeMenu(idOf(secondId), QStringLiteral("Rename Draft"));
    d = waitForDialog(QStringLiteral("Rename Draft"));
    ASSERT_TRUE(d);
    replaceText(fieldOf(d), QStringLiteral("Revision"));
    shot("rename_draft");
    submit(d);
    // One read after four renames: each submit() has waited for its dialog to close after its
    // write.
    p = serverTree();
    EXPECT_EQ(onlyBook(p).title, "The Estuary \u2728");
    EXPECT_TRUE(draftNamed(p, "Revision"));
    crossing = chapterTitled(*draftNamed(p, "Draft 1"), "The Long Crossing");
    ASSERT_TRUE(crossing);
    // The walk added one scene to this chapter, so the other came with the chapter itself.
    ASSERT_EQ(crossing->scenes->size(), 2u);
    bool renamedScene = false;
    for (const Scene& s : *crossing->scenes) renamedScene |= s.title == "Slack Water";
    EXPECT_TRUE(renamedScene);

    // Rename Part: a subtitle set once is kept by a later rename that leaves it alone.
    const QString partKey = QStringLiteral("part:") + idOf(part.id);
    // Parts are found by row key and not by plain id, hence treeHasKey and findKey here.
    ASSERT_TRUE(waitForServer([&] { return treeHasKey(partKey); }));
    chooseFromMenu(tree()->findKey(partKey), QStringLiteral("Rename Part"));
    d = waitForDialog(QStringLiteral("Rename Part"));
    ASSERT_TRUE(d);
    typeInto(fieldOf(d, "subtitleField"), QStringLiteral("The Gathering"));
    submit(d);
    ASSERT_TRUE(waitForServer([&] {
        // Copies the parts, because the project returned by serverTree() is gone at the end of
        // this statement.
        const auto parts = *draftNamed(serverTree(), "Draft 1")->parts;
        return parts.front().subtitle == std::optional<std::string>("The Gathering");
    }));
    // The tree reads the subtitle from the project it shows.
    ASSERT_TRUE(waitForServer([&] {
        // Holds no value while the project is being loaded, and the value itself can be without a
        // project. Both are tested before the double dereference.
        const auto shown = container().read(initialLoadProvider);
        const auto* loaded = shown.valueOrNull();
        return loaded && *loaded &&
               draftNamed(**loaded, "Draft 1")->parts->front().subtitle == std::optional<std::string>("The Gathering");
    }));
    // Runs the events already queued, so the studio can act on the new project before the row is
    // looked up and its menu built.
    tessarine_testing::drainEvents();
    chooseFromMenu(tree()->findKey(partKey), QStringLiteral("Rename Part"));
    d = waitForDialog(QStringLiteral("Rename Part"));
    ASSERT_TRUE(d);
    // The field has to open with the stored subtitle. Only the title is replaced next, and the
    // check after the save shows that the subtitle came through unharmed.
    EXPECT_EQ(fieldOf(d, "subtitleField")->text(), QStringLiteral("The Gathering"));
    replaceText(fieldOf(d), QStringLiteral("Part I"));
    shot("rename_part");
    submit(d);
    const auto parts = *draftNamed(serverTree(), "Draft 1")->parts;
    EXPECT_EQ(parts.front().title, "Part I");
    EXPECT_EQ(parts.front().subtitle, std::optional<std::string>("The Gathering"));

    // Move to Part: the chapter goes into the part.
    ASSERT_TRUE(waitForServer([&] {
        // The row is there from earlier under its old label, so its presence is not enough: the
        // wait is for the new name. The lookup runs only when the tree is ready.
        const TreeNode* row = treeShows(idOf(crossingId)) ? tree()->findNode(idOf(crossingId)) : nullptr;
        return row && row->data && row->data->label == QStringLiteral("The Long Crossing");
    }));
    ASSERT_TRUE(waitForServer([&] {
        // This local name hides the fixture's tree() inside the lambda. It is the project held by
        // the studio, which has to contain the part before the move dialog is opened.
        auto tree = container().read(initialLoadProvider);
        const auto* loaded = tree.valueOrNull();
        return loaded && *loaded && !draftNamed(**loaded, "Draft 1")->parts->empty();
    }));
    fromTreeMenu(idOf(crossingId), QStringLiteral("Move to Part\u2026"));
    d = waitForDialog(QStringLiteral("Move to Part"));
    ASSERT_TRUE(d);
    auto* choices = d->findChild<QListWidget*>(QStringLiteral("partChoices"));
    ASSERT_TRUE(choices);
    // The draft has one part and the list two rows. Row 1 is the part, as the part id read back
    // from the server confirms, so row 0 is not a part.
    ASSERT_EQ(choices->count(), 2);
    choices->setCurrentRow(1);
    shot("move_to_part");
    submit(d);
    EXPECT_EQ(chapterTitled(*draftNamed(serverTree(), "Draft 1"), "The Long Crossing")->partId, std::optional(part.id));
}

// The rest of the walk: a front matter page, a scene deleted, Edit Project and Project Details.
TEST_F(StructureDialogsE2E, MatterPageSceneDeleteAndProjectDialogs) {
    const AuthorProfile me = profile();
    const Project project =
        await(client().projects.createProject(NewProjectRequest{.authorProfile = me, .name = "Saltmarsh"}));
    // serverTree() asks for the author's current project and fails on an empty answer, so the
    // project made directly has to be set as current before it is called.
    await(client().projects.setAuthorCurrentProject(me, project.id));
    const Book book = await(client().projects.createBook(NewBookRequest{.project = project, .title = "The Estuary"}));
    // These writes went straight through the client, so what the studio had already loaded may
    // predate them. Invalidating after the last write makes it load the project, the list and the
    // full list again.
    container().invalidate(initialLoadProvider);
    container().invalidate(projectListProvider);
    container().invalidate(projectFullListProvider);
    Project p = serverTree();
    // The book came with this scene. It is copied, since its id is needed after the scene has been
    // deleted.
    const std::optional<Scene> lowTide = draftNamed(p, "Draft 1")->chapters->front().scenes->front();
    ASSERT_NO_FATAL_FAILURE(goTo(TessarineSection::workspace));
    TessarineDialog* d = nullptr;
    // A front matter page created from the book's "Front Matter" row, then edited.
    const QString frontKey = QStringLiteral("fm:") + idOf(book.id);
    ASSERT_TRUE(waitForServer([&] { return treeHasKey(frontKey); }));
    chooseFromMenu(tree()->findKey(frontKey), QStringLiteral("Add Page"));
    d = waitForDialog(QStringLiteral("New Front Matter Page"));
    ASSERT_TRUE(d);
    QComboBox* pageType = choiceOf(d, "pageType");
    ASSERT_TRUE(pageType);
    pageType->setCurrentIndex(pageType->findText(QStringLiteral("Dedication")));
    typeInto(fieldOf(d), QStringLiteral("For Maren"));
    auto* pageEditor = d->findChild<QWidget*>(QStringLiteral("pageEditor"));
    ASSERT_TRUE(pageEditor);
    tessarine_testing::sendKeys(pageEditor, QStringLiteral("To the tides"));
    shot("new_front_matter_page");
    submit(d);
    auto pages = await(client().frontMatter.getPagesForBook(book.id));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].title, std::optional<std::string>("For Maren"));
    EXPECT_EQ(pages[0].pageType, FrontMatterPageType::dedication);
    // The content is optional and is tested before it is searched. It is searched and not compared
    // whole, as the stored form may hold more than the typed words.
    ASSERT_TRUE(pages[0].content);
    EXPECT_NE(pages[0].content->find("To the tides"), std::string::npos);
    const QString pageId = idOf(pages[0].id);
    fromTreeMenu(pageId, QStringLiteral("Edit"));
    d = waitForDialog(QStringLiteral("Edit Front Matter Page"));
    ASSERT_TRUE(d);
    // Found again, because the editor from before belonged to the dialog that has closed.
    pageEditor = d->findChild<QWidget*>(QStringLiteral("pageEditor"));
    ASSERT_TRUE(pageEditor);
    tessarine_testing::sendKeys(pageEditor, QStringLiteral(" and ebbs"));
    shot("edit_front_matter_page");
    submit(d);
    pages = await(client().frontMatter.getPagesForBook(book.id));
    // Still one page: the edit changed the stored page and did not add a second.
    ASSERT_EQ(pages.size(), 1u);
    // The stored words were there to edit, and the new ones joined them.
    EXPECT_NE(pages[0].content->find("To the tides"), std::string::npos) << *pages[0].content;
    EXPECT_NE(pages[0].content->find(" and ebbs"), std::string::npos) << *pages[0].content;

    // A scene deleted after its confirmation.
    fromTreeMenu(idOf(lowTide->id), QStringLiteral("Delete"));
    d = waitForDialog(QStringLiteral("Delete Scene"));
    ASSERT_TRUE(d);
    shot("delete_scene");
    {
        // The confirming button is found by its label here, so submit() does not fit and the guard
        // is repeated. A dialog deleted on closing counts as closed.
        const QPointer<TessarineDialog> guard(d);
        click(buttonLabelled(d, QStringLiteral("Delete")));
        ASSERT_TRUE(waitUntil([&] { return !guard || guard->isClosed(); }));
    }
    // The chapter stays when its one scene goes, so front() still has something to read and its
    // scene list is empty. The tree is then waited for separately, as it follows the server in its
    // own time.
    ASSERT_TRUE(waitForServer([&] { return draftNamed(serverTree(), "Draft 1")->chapters->front().scenes->empty(); }));
    ASSERT_TRUE(waitForServer([&] { return tree()->isReady() && !tree()->findNode(idOf(lowTide->id)); }));

    // Edit Project and Project Details, from the project's card.
    ASSERT_NO_FATAL_FAILURE(goTo(TessarineSection::projects));
    ASSERT_TRUE(waitForServer([&] { return cardNamed(QStringLiteral("Saltmarsh")) != nullptr; }));
    cardNamed(QStringLiteral("Saltmarsh"))->editAction()->trigger();
    d = waitForDialog(QStringLiteral("Edit Project"));
    ASSERT_TRUE(d);
    replaceText(fieldOf(d), QStringLiteral("Saltmarsh Chronicles"));
    shot("edit_project");
    submit(d);
    EXPECT_EQ(serverTree().name, "Saltmarsh Chronicles");
    // The card carries the new name only once the home screen has loaded the change, and the click
    // below needs that card. The details dialog is titled with the project's name too.
    ASSERT_TRUE(waitForServer([&] { return cardNamed(QStringLiteral("Saltmarsh Chronicles")) != nullptr; }));
    click(cardNamed(QStringLiteral("Saltmarsh Chronicles")));
    d = waitForDialog(QStringLiteral("Saltmarsh Chronicles"));
    ASSERT_TRUE(d);
    // A figure stands right after its name in the statistics column.
    const auto count = [&](const char* name) {
        auto* key = d->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("Label"));
        if (!key) return QStringLiteral("missing");
        // Direct children come in the order they were added to the parent, so the label after the
        // named one holds its figure. A missing or last label gives "missing", which fails as a
        // readable comparison.
        const auto labels = key->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        const auto at = labels.indexOf(key);
        return at >= 0 && at + 1 < labels.size() ? labels[at + 1]->text() : QStringLiteral("missing");
    };
    // Waits for one figure to arrive. The other two are then compared without a further wait.
    ASSERT_TRUE(waitForServer([&] { return count("books") == QStringLiteral("1"); }));
    p = serverTree();
    // The expected figures are counted from the server's project and not written down, so they
    // allow for the scene deleted above and for whatever a new book starts with.
    std::size_t chapters = 0, scenes = 0;
    // The card counts the book's active draft.
    for (const Draft& dr : *onlyBook(p).drafts) {
        if (!dr.isActive) continue;
        for (const Chapter& c : *dr.chapters) {
            ++chapters;
            scenes += c.scenes->size();
        }
        // Stops at the first active draft, so chapters of other drafts are not added to the
        // figures.
        break;
    }
    EXPECT_EQ(count("chapters"), QString::number(chapters));
    EXPECT_EQ(count("scenes"), QString::number(scenes));
    shot("project_details");
    // Closes the details without a result, so the case does not end with the dialog open.
    d->closeWith(std::nullopt);
}

// Edit Book with a PNG cover, opened as the author does: the project's card, its details, the
// book's row. (The details once handed the book over without its project, so every save failed.)
TEST_F(StructureDialogsE2E, EditBookSavesAPngCover) {
    const AuthorProfile me = profile();
    const Project project =
        await(client().projects.createProject(NewProjectRequest{.authorProfile = me, .name = "Covers"}));
    await(client().projects.createBook(NewBookRequest{.project = project, .title = "The Estuary"}));
    // Removed with its content at the end of the case, so the picture is still there for the byte
    // comparison below.
    QTemporaryDir files;
    const QString png = files.filePath(QStringLiteral("estuary.png"));
    QImage picture(120, 180, QImage::Format_RGB32);
    // One flat colour, so a single pixel is enough to recognise the picture later. PNG loses
    // nothing, which allows an exact colour comparison.
    picture.fill(QColor(0x2e, 0x6f, 0x8e));
    ASSERT_TRUE(picture.save(png));
    auto dialogs = std::make_shared<tessarine_testing::FakeFileDialogs>();
    ScopedFileDialogs scopedDialogs(dialogs);
    // The answer has to be in place before the tile is clicked: the tile's request is then met
    // with this path, and the request is recorded for the checks below.
    dialogs->answer(png);

    ASSERT_NO_FATAL_FAILURE(goTo(TessarineSection::projects));
    container().invalidate(projectListProvider);
    container().invalidate(projectFullListProvider);
    ASSERT_TRUE(waitForServer([&] { return cardNamed(QStringLiteral("Covers")) != nullptr; }));
    click(cardNamed(QStringLiteral("Covers")));
    TessarineDialog* details = waitForDialog(QStringLiteral("Covers"));
    ASSERT_TRUE(details);
    QWidget* row = nullptr;
    // The row is waited for because the details can open before their books are listed.
    ASSERT_TRUE(
        waitForServer([&] { return (row = details->findChild<QWidget*>(QStringLiteral("bookRow"))) != nullptr; }));
    click(row);
    TessarineDialog* d = waitForDialog(QStringLiteral("Edit Book"));
    ASSERT_TRUE(d);
    // The tile has no meta-object of its own: found by name, as the dialog names it.
    auto* front = static_cast<structure::CoverTile*>(d->findChild<QWidget*>(QStringLiteral("frontCover")));
    ASSERT_TRUE(front);
    click(front);
    // Choosing a file starts an upload. Saving waits until the tile has a path and is no longer
    // uploading, so that the book is stored with its cover.
    ASSERT_TRUE(waitForServer([&] { return front->path().has_value() && !front->uploading(); }))
        << currentShellMessage(d).toStdString();
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, QStringLiteral("Choose a cover image"));
    replaceText(fieldOf(d, "year"), QStringLiteral("2026"));
    shot("edit_book");
    submit(d);

    const Book edited = await(client().projects.getBooksForProject(project.id)).front();
    ASSERT_TRUE(edited.frontCoverPath);
    EXPECT_EQ(edited.yearPublished, std::optional<std::int64_t>(2026));
    // The stored path is relative to the server's data folder. Comparing the bytes shows that the
    // upload kept the file as it was, without encoding it again.
    QFile kept(machine.server.dataDir() + QLatin1Char('/') + QString::fromStdString(*edited.frontCoverPath));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << *edited.frontCoverPath;
    QFile original(png);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original.readAll());
    // The details follow the save: the row shows the book with its cover, fetched from the server.
    BookCoverImage* tile = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        // Looks for the row again on each try, as the details may replace it when they reload
        // after the save.
        QWidget* shown = details->isVisible() ? details->findChild<QWidget*>(QStringLiteral("bookRow")) : nullptr;
        // The picture has no meta-object of its own: found by name, as the row names it.
        tile = shown ? static_cast<BookCoverImage*>(shown->findChild<QWidget*>(QStringLiteral("bookCover"))) : nullptr;
        // While the cover is loading, or when the default stands in for it, the picture is not the
        // uploaded one, so the pixel is read after both have passed.
        return tile && !tile->isLoading() && !tile->showsDefaultCover();
    }));
    // The middle of the 120 by 180 picture, well away from its edges.
    EXPECT_EQ(tile->picture().pixelColor(60, 90), QColor(0x2e, 0x6f, 0x8e));
    shot("project_details_after_cover");
    details->closeWith(std::nullopt);
}

TEST_F(StructureDialogsE2E, CardsPinOneProjectAndDeleteAnotherAfterConfirmation) {
    const AuthorProfile me = profile();
    for (const char* name : {"Keep Me", "Let Me Go"})
        await(client().projects.createProject(NewProjectRequest{.authorProfile = me, .name = name}));
    ASSERT_NO_FATAL_FAILURE(goTo(TessarineSection::projects));
    // Both projects were made through the client, so the home screen has to load its lists again
    // to show their cards.
    container().invalidate(projectListProvider);
    container().invalidate(projectFullListProvider);
    ASSERT_TRUE(
        waitForServer([&] { return cardNamed(QStringLiteral("Keep Me")) && cardNamed(QStringLiteral("Let Me Go")); }));

    click(cardNamed(QStringLiteral("Keep Me"))->starButton());
    ASSERT_TRUE(waitForServer([&] { return home()->pinnedTitles().contains(QStringLiteral("Keep Me")); }));
    // Asks the server on each call. An unknown name also gives false, but both projects are known
    // to exist here, so false does mean "not pinned".
    const auto pinnedOnServer = [&](const std::string& name) {
        for (const Project& p : await(client().projects.getProjectsForAuthor(me)))
            if (p.name == name) return p.isPinned;
        return false;
    };
    // Asked once, without a wait: by the time the home screen shows the pin, the server has to
    // hold it.
    EXPECT_TRUE(pinnedOnServer("Keep Me"));
    EXPECT_FALSE(pinnedOnServer("Let Me Go"));

    cardNamed(QStringLiteral("Let Me Go"))->deleteAction()->trigger();
    TessarineDialog* d = waitForDialog(QStringLiteral("Delete Project"));
    ASSERT_TRUE(d);
    shot("delete_project");
    // Cancel first: nothing goes.
    click(buttonLabelled(d, QStringLiteral("Cancel")));
    // Lets whatever the click set off run first, so that the count of two is not simply read too
    // early.
    tessarine_testing::drainEvents();
    EXPECT_EQ(await(client().projects.getProjectsForAuthor(me)).size(), 2u);
    // The cancelled dialog is not used again. The card is looked up anew and the deletion starts
    // from the beginning.
    cardNamed(QStringLiteral("Let Me Go"))->deleteAction()->trigger();
    d = waitForDialog(QStringLiteral("Delete Project"));
    ASSERT_TRUE(d);
    click(buttonLabelled(d, QStringLiteral("Delete")));
    // The server is waited for first and the card second, since the home screen drops the card
    // after the project has gone.
    ASSERT_TRUE(waitForServer([&] { return await(client().projects.getProjectsForAuthor(me)).size() == 1u; }));
    ASSERT_TRUE(waitForServer([&] { return cardNamed(QStringLiteral("Let Me Go")) == nullptr; }));

    // The studio again, same machine: the pin is still there.
    studio.reset();
    // The old studio was destroyed in the line before, so two never run side by side. The helpers
    // read the same member and so follow the new one. No sign-in step comes next: the main screen
    // has to appear from the session this machine kept.
    studio = machine.startStudio();
    ASSERT_TRUE(waitForServer([&] { return main() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(goTo(TessarineSection::projects));
    // home() is tested for null because the new studio may not have built its screen yet. The pin
    // can only come from what was stored, as nothing in this run has set it.
    ASSERT_TRUE(waitForServer([&] { return home() && home()->pinnedTitles().contains(QStringLiteral("Keep Me")); }));
    EXPECT_FALSE(home()->cardNames().contains(QStringLiteral("Let Me Go")));
    shot("projects_home_pinned");
}

}  // namespace
