// The cover art and name generators in the whole studio against a local server, as an author
// works: front and back covers for a book, set as its covers while another device renames it,
// the activity they leave, the history restored and pruned, a cover saved to a file; names
// copied and added to the world building, in a matching folder or at the top level; and names
// from an Ollama connection that only this machine reaches. Screenshots land in the build folder.

#include "fake_file_dialogs.h"
#include "signed_up_author.h"
#include "widget_driving.h"

#include "features/tools/ai_platforms.h"
#include "features/tools/cover_art_screen.h"
#include "features/tools/history_panel.h"
#include "features/tools/name_generator_screen.h"
#include "features/tools/tests/fake_model_server.h"
#include "features/tools/tools_section.h"

#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/client.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/notification_and_activity_records.h"
#include "protocol/definitions/world_building_records.h"
#include "protocol/json.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_studio::tools;
using tessarine_client::Book;
using tessarine_client::WorldNode;
using tessarine_client::WorldNodeType;
using tessarine_testing::await;
using tessarine_testing::click;
using tessarine_testing::FakeModelServer;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

// The fixture's account and the second device in the cover test both sign in with these, so the
// server sees the same author on two connections.
const std::string kEmail = "generators@example.com";
const std::string kPassword = "a long enough password";

// Runs as the fixture's seed. The two books plus the "None" entry make the three choices the cover
// test waits for, and "Ember" has to stay the first book because the test reaches it with a single
// press of Down.
void seedBooksAndFolder(tessarine_client::Client& c, const tessarine_client::Project& project) {
    await(c.projects.createBook(tessarine_client::NewBookRequest{.project = project, .title = "Ember"}));
    await(c.projects.createBook(tessarine_client::NewBookRequest{.project = project, .title = "Ash"}));
    // Two folders whose names differ only by a leading space. A lookup that trimmed names could
    // pick either, so the name test can tell whether the exact one was chosen.
    for (const char* name : {"Characters", " Characters"}) {
        WorldNode folder;
        folder.projectId = project.id;
        folder.name = name;
        folder.type = WorldNodeType::folder;
        folder.createdAt = tessarine_client::DateTime::now();
        const WorldNode made = await(c.world.createNode(folder));
        // Only the exact "Characters" folder gets a child, which is why a character added later is
        // expected at sort order 1 and not 0. The std::string makes this a comparison of text; two
        // char pointers would compare addresses.
        if (std::string(name) == "Characters") {
            WorldNode child;
            child.projectId = project.id;
            child.parentId = made.id;
            child.name = "Mara Vell";
            child.type = WorldNodeType::character;
            child.createdAt = tessarine_client::DateTime::now();
            await(c.world.createNode(child));
        }
    }
}

// Gives both tests a signed-up author with the project "Embers", the seeded books and folders, and
// the studio open at its tools. The helpers either drive the studio's widgets or ask the server
// directly, so a test can compare what is shown with what was stored.
class GeneratorsE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    GeneratorsE2E()
        : SignedUpAuthorWithProject({.email = kEmail, .password = kPassword, .projectName = "Embers",
                                     .size = QSize(1440, 900), .seed = &seedBooksAndFolder}) {}

    // Each step is wrapped because a fatal assertion inside a called function leaves only that
    // function. Without the wrapper, the later steps would run on a studio that the base class had
    // failed to set up.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::turnAiOn(*studio));
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::tools));
    }

    // Looked up afresh on every call, by the position of the tools section in the content frame.
    // The cast gives null if another kind of screen stands there.
    ToolsSection* tools() {
        return dynamic_cast<ToolsSection*>(main()->contentFrame()->screenAt(contentPosition(TessarineSection::tools)));
    }
    // Clicks the card with that title and returns the screen it opened. The result is null when
    // that screen is not of the type asked for, so the tests assert on it before going on.
    template <typename Screen>
    Screen* openTool(const char* card) {
        QTest::mouseClick(tools()->card(QString::fromUtf8(card)), Qt::LeftButton);
        return qobject_cast<Screen*>(tools()->toolScreen());
    }
    // Matches by the start of the title, so "Ember" still finds the book once it is called "Ember
    // Rising". When no title fits, the exception ends the test as a failure instead of handing
    // back an empty book.
    Book serverBook(const std::string& title) {
        for (const Book& b : await(client().projects.getBooksForProject(project.id)))
            if (b.title.starts_with(title)) return b;
        throw std::runtime_error("no such book");
    }
    // Reads the cover straight from the server's data directory, to which the stored path is
    // relative. With no path, an unreadable file or bytes that are not a PNG, the image is null
    // and its size is 0 by 0, so a size check fails.
    QImage storedPicture(const std::optional<std::string>& path) {
        if (!path) return {};
        QFile file(QDir(machine.server.dataDir()).filePath(QString::fromStdString(*path)));
        return file.open(QIODevice::ReadOnly) ? QImage::fromData(file.readAll(), "PNG") : QImage();
    }
    // Asks the server on every call, so polling with it sees nodes as they arrive. The list is
    // copied into a vector that the caller can keep.
    std::vector<WorldNode> worldNodes() {
        const auto list = await(client().world.getAllNodes(project.id));
        return {list.begin(), list.end()};
    }
    // The dialog of that title, wherever it stands.
    // The history as the author sees it: loaded, every tile built, this many of them.
    template <typename Screen>
    static bool showsHistoryOf(Screen* screen, qsizetype tiles) {
        // The tile count alone could already match while a reload is still running, so loading,
        // spinner and building must all be over before the number counts.
        const HistoryPanel* panel = screen->historyPanel();
        return !screen->isHistoryLoading() && !panel->showsSpinner() && !panel->isBuilding() &&
               panel->tiles().size() == tiles;
    }
    // Searches every widget of the application, so the dialog's parent does not matter. Hidden and
    // closed dialogs are skipped, and null for "not there yet" lets a caller poll until it opens.
    TessarineDialog* dialogTitled(const QString& title) {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<TessarineDialog*>(w); d && d->isVisible() && !d->isClosed() && d->title() == title)
                return d;
        return nullptr;
    }
};

// One long session in which each stage builds on the last: the first run leaves two history
// entries, the restore adds none, the delete leaves one, and the second run provides the covers
// that are set on the book.
TEST_F(GeneratorsE2E, CoversForABookAndTheirHistory) {
    auto* screen = openTool<CoverArtGeneratorScreen>("Cover Art Generator");
    ASSERT_TRUE(screen);
    // Two seeded books and "None". The list comes from the server, so choosing a book before it
    // has filled would select nothing.
    ASSERT_TRUE(waitForServer([&] { return screen->bookChoice()->count() == 3; }));
    QComboBox* genre = screen->genreChoice();
    genre->setFocus();
    // The genre list in the order shown: Mystery stands six entries below Fantasy.
    for (int i = 0; i < 6; ++i) QTest::keyClick(genre, Qt::Key_Down);
    // Checks the six key presses here, so a change in the genre order fails at its cause and not
    // later in the prompts or the suggested file name, which both contain the genre.
    ASSERT_EQ(screen->controls().genre, QStringLiteral("Mystery"));
    click(screen->chip(QStringLiteral("Watercolor")));
    screen->subjectField()->setFocus();
    QTest::keyClicks(screen->subjectField(), QStringLiteral("lighthouse"));
    screen->bookChoice()->setFocus();
    QTest::keyClick(screen->bookChoice(), Qt::Key_Down);
    ASSERT_EQ(screen->bookChoice()->currentText(), QStringLiteral("Ember"));
    click(screen->backCoverBox());
    ASSERT_TRUE(screen->controls().backCoverWanted);
    click(screen->generateButton());
    ASSERT_TRUE(waitForServer([&] { return !screen->isGenerating(); }));
    // Generating also stops when it fails, so the end of the wait proves nothing by itself. The
    // output kind tells success from failure, and the error text is printed if it is wrong.
    ASSERT_EQ(screen->output(), CoverArtGeneratorScreen::Output::image) << screen->errorText().toStdString();
    EXPECT_EQ(screen->imageTitle(), QStringLiteral("Generated Covers"));
    EXPECT_EQ(screen->promptTitles(), (QStringList{QStringLiteral("FRONT COVER PROMPT"), QStringLiteral("BACK COVER PROMPT")}));
    // Genre, art style and subject were chosen above; "Epic" and "Dark & Moody" were not touched,
    // so they come from the screen's starting values.
    EXPECT_EQ(*screen->frontPrompt(), QStringLiteral("Epic Watercolor Mystery cover, Dark & Moody, lighthouse"));
    EXPECT_EQ(*screen->backPrompt(), QStringLiteral("Back cover: Epic Watercolor Mystery cover, Dark & Moody, lighthouse"));
    saveShot(*studio, QStringLiteral("covers"));

    // The history: two entries, the newest the back cover.
    click(screen->outputButton(QStringLiteral("History")));
    ASSERT_TRUE(waitForServer([&] { return showsHistoryOf(screen, 2); }));
    auto tiles = screen->historyPanel()->tiles();
    // Both casts are checked first because the lines below dereference them directly.
    ASSERT_TRUE(qobject_cast<CoverHistoryTile*>(tiles[0]) && qobject_cast<CoverHistoryTile*>(tiles[1]));
    EXPECT_TRUE(qobject_cast<CoverHistoryTile*>(tiles[0])->isBackCover());
    EXPECT_FALSE(qobject_cast<CoverHistoryTile*>(tiles[1])->isBackCover());
    // value(1) yields an empty string if the tile has fewer than two lines, so a short tile fails
    // the comparison without an out-of-range access.
    EXPECT_EQ(qobject_cast<CoverHistoryTile*>(tiles[1])->lines().value(1), QStringLiteral("Ember by generators"));
    // Thumbnails load apart from the tiles, so the screenshot waits until none is pending.
    ASSERT_TRUE(waitUntil([&] { return screen->thumbnails().pending() == 0; }));
    saveShot(*studio, QStringLiteral("history"));

    // Restoring the front entry after a change of every control brings them back, its book too.
    click(screen->chip(QStringLiteral("Minimalist")));
    screen->bookChoice()->setFocus();
    // Up from "Ember", the first book, leads back to "None".
    QTest::keyClick(screen->bookChoice(), Qt::Key_Up);
    ASSERT_EQ(screen->bookChoice()->currentText(), QStringLiteral("None"));
    screen->subjectField()->setFocus();
    // Select all and delete, since the subject typed earlier is still in the field. An empty field
    // makes sure that the "lighthouse" found later was put there by the restore.
    QTest::keyClick(screen->subjectField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(screen->subjectField(), Qt::Key_Backspace);
    ASSERT_TRUE(screen->subjectField()->toPlainText().isEmpty());
    auto* front = qobject_cast<CoverHistoryTile*>(tiles[1]);
    ASSERT_TRUE(front);
    // The restore button shows only once the pointer is over the tile, so the move and the wait
    // have to come before the click.
    QTest::mouseMove(front);
    ASSERT_TRUE(waitUntil([&] { return front->restoreButton()->isVisible(); }));
    click(front->restoreButton());
    EXPECT_EQ(screen->controls().artStyle, QStringLiteral("Watercolor"));
    EXPECT_TRUE(screen->chip(QStringLiteral("Watercolor"))->isChecked());
    EXPECT_EQ(screen->subjectField()->toPlainText(), QStringLiteral("lighthouse"));
    EXPECT_EQ(screen->bookChoice()->currentText(), QStringLiteral("Ember"));
    // The box was still ticked from the first run. Restoring a front cover entry clears it, which
    // is why the second run further down has to tick it again.
    EXPECT_FALSE(screen->backCoverBox()->isChecked());
    // The controls are checked straight after the click, but the picture arrives later and must be
    // there before it can be downloaded.
    ASSERT_TRUE(waitUntil([&] { return screen->frontImage().has_value(); }));

    // Saved to a file.
    QTemporaryDir dir;
    auto dialogs = std::make_shared<tessarine_testing::FakeFileDialogs>();
    ScopedFileDialogs scoped(dialogs);
    // The answer is given before the click, because the download asks for a path as soon as it
    // starts. The temporary directory removes the file when the test ends.
    dialogs->answer(dir.filePath(QStringLiteral("front.png")));
    click(screen->outputButton(QStringLiteral("Download")));
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].suggestedName, QStringLiteral("cover_art_mystery.png"));
    QFile saved(dir.filePath(QStringLiteral("front.png")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Decoding the saved bytes shows that a whole picture was written. The covers stored for the
    // book are expected in this same size.
    EXPECT_EQ(QImage::fromData(saved.readAll(), "PNG").size(), QSize(256, 384));

    // A confirmed delete removes the entry on the server; the history shows the other one alone.
    click(screen->outputButton(QStringLiteral("History")));
    ASSERT_TRUE(waitForServer([&] { return showsHistoryOf(screen, 2); }));
    auto* newest = qobject_cast<CoverHistoryTile*>(screen->historyPanel()->tiles()[0]);
    // The id is copied before the delete because the history builds its tiles again afterwards,
    // and a pointer to an old tile may no longer be valid.
    const QString kept = qobject_cast<CoverHistoryTile*>(screen->historyPanel()->tiles()[1])->entryId();
    QTest::mouseMove(newest);
    ASSERT_TRUE(waitUntil([&] { return newest->deleteButton()->isVisible(); }));
    click(newest->deleteButton());
    // A QPointer turns null when the dialog is destroyed, so the failure message below can still
    // ask whether it is open.
    QPointer<TessarineDialog> confirm;
    ASSERT_TRUE(waitUntil([&] { return (confirm = dialogTitled(QStringLiteral("Delete history entry?"))); }));
    click(tessarine_testing::buttonLabelled(confirm, QStringLiteral("Delete")));
    ASSERT_TRUE(waitForServer([&] {
        // showsHistoryOf stands first in the condition: it is true only with exactly one tile, so
        // shown[0] is never read from an empty list.
        const auto shown = screen->historyPanel()->tiles();
        return showsHistoryOf(screen, 1) && qobject_cast<CoverHistoryTile*>(shown[0])->entryId() == kept;
    })) << "tiles " << screen->historyPanel()->tiles().size() << ", building " << screen->historyPanel()->isBuilding()
        << ", loading " << screen->isHistoryLoading() << ", dialog open " << (confirm && !confirm->isClosed())
        << ", on the server " << await(client().coverArtGenerator.getHistory()).size();
    // Asks the server itself, as the panel could have dropped the tile without the entry being
    // deleted there.
    EXPECT_EQ(await(client().coverArtGenerator.getHistory()).size(), 1u);
    click(tessarine_testing::buttonLabelled(screen->historyPanel(), QStringLiteral("Close")));

    // Both covers again; another device renames the book meanwhile, and setting the covers
    // keeps the new title.
    click(screen->backCoverBox());
    click(screen->generateButton());
    ASSERT_TRUE(waitForServer([&] { return !screen->isGenerating(); }));
    ASSERT_TRUE(screen->backImage().has_value()) << screen->errorText().toStdString();
    // A separate client with its own sign-in, so the studio takes no part in the rename. Its
    // screen loaded the book as "Ember", and writing that older record back whole would undo the
    // new title.
    tessarine_testing::SignedInClient other(machine.server.address());
    other.signIn(kEmail, kPassword);
    const Book ember = serverBook("Ember");
    await(other.client.projects.renameBook(ember.id, "Ember Rising"));
    click(screen->outputButton(QStringLiteral("Set as Front Cover")));
    // The flag picks the side: false is the front cover, true the back. Each one finishes before
    // the next starts.
    ASSERT_TRUE(waitForServer([&] { return !screen->isSettingCover(false); }));
    click(screen->outputButton(QStringLiteral("Set as Back Cover")));
    ASSERT_TRUE(waitForServer([&] { return !screen->isSettingCover(true); }));
    const Book covered = serverBook("Ember");
    EXPECT_EQ(covered.title, "Ember Rising");
    EXPECT_EQ(storedPicture(covered.frontCoverPath).size(), QSize(256, 384));
    EXPECT_EQ(storedPicture(covered.backCoverPath).size(), QSize(256, 384));
    // The sizes are equal, so only a differing pixel shows that the front and back were not stored
    // as the same picture.
    EXPECT_NE(storedPicture(covered.frontCoverPath).pixel(2, 2), storedPicture(covered.backCoverPath).pixel(2, 2));
    // The line is polled for because it may reach the log late. It names "Ember" and not "Ember
    // Rising", since both runs were generated before the rename.
    ASSERT_TRUE(waitForServer([&] {
        for (const auto& line : await(client().activityLog.getActivitiesForAuthor(profile().id)))
            if (line.description == "Generated front & back covers for \"Ember\"") return true;
        return false;
    }));
}

// Four runs follow in one session: characters, a place, titles, and names from the local model.
// The history count near the end relies on exactly these four.
TEST_F(GeneratorsE2E, NamesCopiedAndAddedToTheWorld) {
    auto* screen = openTool<NameGeneratorScreen>("Name Generator");
    ASSERT_TRUE(screen);
    click(screen->chip(QStringLiteral("Gender"), QStringLiteral("Female")));
    click(screen->chip(QStringLiteral("Count"), QStringLiteral("5")));
    click(screen->generateButton());
    ASSERT_TRUE(waitForServer([&] { return !screen->isGenerating(); }));
    ASSERT_EQ(screen->resultsTitle(), QStringLiteral("5 Names Generated")) << screen->errorText().toStdString();
    saveShot(*studio, QStringLiteral("names_wide"));
    click(screen->headerButton(QStringLiteral("Copy All")));
    // Copy All puts one name on each line. Results may carry a meaning in brackets, and the next
    // check makes sure it is left out of the copied text.
    EXPECT_EQ(QApplication::clipboard()->text().split(QLatin1Char('\n')).size(), 5);
    EXPECT_FALSE(QApplication::clipboard()->text().contains(QLatin1Char('(')));

    // A character goes under "Characters" (not " Characters"), after the one already there.
    HoverTile* first = screen->resultTiles().front();
    QTest::mouseMove(first);
    auto* add = first->findChild<QToolButton*>(QStringLiteral("addToWorld"));
    ASSERT_TRUE(waitUntil([&] { return add->isVisible(); }));
    click(add);
    // Keeps what stands before the first " (", so "Selka Ashveil (ash witch)" would become "Selka
    // Ashveil". The node in the world is expected to bear the bare name.
    const QString name = screen->run().results.front().section(QStringLiteral(" ("), 0, 0);
    ASSERT_TRUE(waitForServer([&] {
        for (const WorldNode& n : worldNodes())
            if (QString::fromStdString(n.name) == name) return true;
        return false;
    }));
    const std::vector<WorldNode> nodes = worldNodes();
    std::optional<WorldNode> folder, made;
    for (const WorldNode& n : nodes) {
        if (n.name == "Characters") folder.emplace(n);
        if (QString::fromStdString(n.name) == name) made.emplace(n);
    }
    ASSERT_TRUE(folder && made);
    EXPECT_EQ(made->type, WorldNodeType::character);
    // Comparing ids settles which of the two similar folders was used; their names would look
    // almost the same in a failure message.
    EXPECT_EQ(made->parentId, folder->id);
    // The seeded "Mara Vell" comes first in the folder, so the new character takes the next place.
    EXPECT_EQ(made->sortOrder, 1);
    EXPECT_EQ(currentShellMessage(screen), QLatin1Char('"') + name + QStringLiteral("\" added under \"Characters\""));

    // A place goes to the top level; titles stay titles whatever chip is chosen after.
    click(screen->chip(QStringLiteral("Name Type"), QStringLiteral("Place")));
    click(screen->generateButton());
    ASSERT_TRUE(waitForServer([&] { return !screen->isGenerating(); }));
    const QString place = screen->run().results.front().section(QStringLiteral(" ("), 0, 0);
    HoverTile* placeTile = screen->resultTiles().front();
    QTest::mouseMove(placeTile);
    auto* addPlace = placeTile->findChild<QToolButton*>(QStringLiteral("addToWorld"));
    ASSERT_TRUE(addPlace);
    ASSERT_TRUE(waitUntil([&] { return addPlace->isVisible(); }));
    click(addPlace);
    // The message about the character may still be showing, but it ends in "Characters" and cannot
    // satisfy this wait.
    ASSERT_TRUE(waitForServer([&] { return currentShellMessage(screen).endsWith(QStringLiteral(" added in World Builder")); }));
    EXPECT_EQ(currentShellMessage(screen), QLatin1Char('"') + place + QStringLiteral("\" added in World Builder"));
    std::optional<WorldNode> placed;
    for (const WorldNode& n : worldNodes())
        if (QString::fromStdString(n.name) == place) placed.emplace(n);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->type, WorldNodeType::location);
    // The seeded folders are for characters only, so a place finds no matching folder and gets no
    // parent.
    EXPECT_FALSE(placed->parentId.has_value());
    click(screen->chip(QStringLiteral("Name Type"), QStringLiteral("Title")));
    click(screen->generateButton());
    // The name type of the finished run is checked too, so results left from the place run cannot
    // pass for the titles.
    ASSERT_TRUE(waitForServer([&] { return !screen->isGenerating() && screen->run().resultsNameType == QStringLiteral("Title"); }));
    click(screen->chip(QStringLiteral("Name Type"), QStringLiteral("Character")));
    // Only the chip has changed, not the results. The tiles must follow the type they were
    // generated with, and a title offers no button to add it to the world.
    for (HoverTile* tile : screen->resultTiles()) EXPECT_FALSE(tile->findChild<QToolButton*>(QStringLiteral("addToWorld")));

    // An Ollama connection that only this machine reaches.
    FakeModelServer model;
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::connectLocalOllama(*studio, model.address()));
    // The platform dropdown appears only after the new connection is known to the screen, so
    // generating earlier might not go to the local model.
    ASSERT_TRUE(waitForServer([&] {
        auto* platform = screen->findChild<QWidget*>(QStringLiteral("toolPlatformDropdown"));
        return platform && platform->isVisible();
    }));
    // The reply opens with a line of chat before the JSON array, as models often do. The screen
    // has to find the array and take two names from it, although the count chip still says 5.
    model.script({FakeModelServer::completion(QStringLiteral("Here you go:\n[\"Selka Ashveil (ash witch)\", \"Tom Reed\"]"))});
    click(screen->generateButton());
    ASSERT_TRUE(waitForServer([&] { return !screen->isGenerating(); }));
    EXPECT_EQ(screen->resultsTitle(), QStringLiteral("2 Names Generated")) << screen->errorText().toStdString();
    // Exactly one request shows that the reply was accepted at once, with no second attempt.
    ASSERT_EQ(model.requests().size(), 1u);
    EXPECT_EQ(tessarine_client::parseJson(model.requests()[0].body.toStdString()).at("max_tokens"), 1024);
    // The model is reached from this machine, yet the run must also be recorded on the server. It
    // is the fourth entry, and the newest stands first.
    ASSERT_TRUE(waitForServer([&] {
        const auto history = await(client().nameGenerator.getHistory());
        return history.size() == 4 && history.begin()->results.find("Selka Ashveil") != std::string::npos;
    }));
    click(screen->headerButton(QStringLiteral("History")));
    ASSERT_TRUE(waitForServer([&] { return showsHistoryOf(screen, 4); }));

    // The same screen on a narrow window shows one panel.
    {
        QWidget narrowWindow;
        narrowWindow.resize(420, 820);
        // The window owns this second screen and deletes it at the end of the block. No layout is
        // set, so the next line sizes the screen to the window by hand.
        auto* narrow = new NameGeneratorScreen(container(), {}, &narrowWindow);
        narrow->setGeometry(narrowWindow.rect());
        narrowWindow.show();
        // A new reply is scripted for this run, this time as a bare array.
        model.script({FakeModelServer::completion(QStringLiteral("[\"Selka Ashveil (ash witch)\", \"Tom Reed\"]"))});
        click(narrow->generateButton());
        ASSERT_TRUE(waitForServer([&] { return !narrow->isGenerating(); }));
        // Both panels do not fit at this width, so after generating the results take the place of
        // the controls.
        EXPECT_FALSE(narrow->controlsPanel()->isVisible());
        EXPECT_TRUE(narrow->resultsPanel()->isVisible());
        saveShot(narrowWindow, QStringLiteral("names_narrow"));
    }
}

}  // namespace
