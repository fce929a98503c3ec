// Ending a run of the whole studio as an author does, against a real tessarine-server: Ctrl+Q and
// the window's Close button right after typing wait for the open editor's save, and the next run
// finds the text; a studio without a keychain keeps the author signed in between runs in a file
// only the author can read. Keys and clicks come from the X server (xdotool) when it is there.

#include "signed_up_author.h"
#include "studio_harness.h"
#include "studio_project.h"

#include "features/manuscript/document_editor.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"
#include "features/workspace/workspace_tab.h"
#include "shell/app/app_root.h"
#include "shell/app/bootstrap.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/sign_in/email_sign_in_view.h"
#include "shell/sign_in/sign_in_screen.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include "editor/rich_editor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_testing;
using tessarine_client::Scene;

// xdotool with its arguments, to its end; false when it failed.
bool xdo(const QStringList& arguments) {
    QProcess run;
    run.start(QStringLiteral("xdotool"), arguments);
    const bool ended = waitUntil([&] { return run.state() == QProcess::NotRunning; }, std::chrono::seconds(30));
    return ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

QStringList pointAt(QWidget* widget) {
    const QPoint p = widget->mapToGlobal(widget->rect().center());
    return {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y())};
}

// Clicks the widget: with the real pointer on a real X server, else with a synthetic click.
void clickForReal(QWidget* widget) {
    if (canDragForReal()) {
        ASSERT_TRUE(xdo(pointAt(widget) << QStringLiteral("click") << QStringLiteral("1")));
    } else {
        QTest::mouseClick(widget, Qt::LeftButton);
    }
}

void typeForReal(QWidget* widget, const QString& text) {
    if (canDragForReal()) {
        ASSERT_TRUE(xdo(pointAt(widget) << QStringLiteral("click") << QStringLiteral("1") << QStringLiteral("type")
                                        << QStringLiteral("--delay") << QStringLiteral("15") << text));
    } else {
        widget->setFocus();
        QTest::keyClicks(widget, text);
    }
}

void pressCtrlQ(QWidget* focus) {
    if (canDragForReal()) {
        // No window manager hands out the focus here: the key goes to the window focused by hand.
        ASSERT_TRUE(xdo(pointAt(focus) << QStringLiteral("windowfocus") << QStringLiteral("--sync")
                                       << QString::number(focus->window()->winId()) << QStringLiteral("key")
                                       << QStringLiteral("ctrl+q")));
    } else {
        QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
    }
}

// The window closing is what is tested; the test's own event loop goes on after it.
struct KeepRunningWhenTheWindowCloses {
    KeepRunningWhenTheWindowCloses() { QApplication::setQuitOnLastWindowClosed(false); }
    ~KeepRunningWhenTheWindowCloses() { QApplication::setQuitOnLastWindowClosed(true); }
};

class LifecycleE2E : public SignedUpAuthorWithProject {
protected:
    LifecycleE2E()
        : SignedUpAuthorWithProject({.email = "ada@example.com", .password = "correct horse", .projectName = "Tides"}) {}

    // A book with one scene in the author's project, open in the workspace.
    void openSceneOfNewProject() {
        auto& c = client();
        const auto book = await(c.projects.createBook({.project = project, .title = "Sea"}));
        const auto draft = await(c.projects.createDraft({.name = "Draft", .bookId = book.id}));
        const auto chapter =
            await(c.projects.createChapter({.draftId = draft.id, .title = "Chapter", .skipInitialScene = true}));
        scene = *await(c.projects.createScene({.chapterId = chapter.id, .name = "Harbour"}));
        ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::workspace));
        ASSERT_NO_FATAL_FAILURE(openScene());
    }

    void openScene() {
        auto* section = dynamic_cast<WorkspaceSection*>(
            mainScreenOf(*studio)->contentFrame()->screenAt(contentPosition(TessarineSection::workspace)));
        ASSERT_TRUE(section);
        containerOf(*studio).invalidate(initialLoadProvider);
        ASSERT_TRUE(waitForServer([&] { return section->controller().projectId().has_value(); }));
        section->controller().openTab(
            WorkspaceTab(QStringLiteral("scene"), idTextOf(scene.id), QString::fromStdString(scene.title)));
        ASSERT_TRUE(waitForServer([&] { return editorOfScene() != nullptr && editorOfScene()->isVisible(); }));
    }

    rich_text_editor::RichEditor* editorOfScene() {
        for (auto* doc : studio->findChildren<DocumentEditor*>())
            if (auto* e = doc->sceneEditor(scene.id)) return e;
        return nullptr;
    }

    std::string serverText() { return await(clientOf(*studio).projects.getSceneContent(scene.id)).value_or(""); }

    QAbstractButton* closeDot() {
        for (auto* b : mainScreenOf(*studio)->findChildren<QAbstractButton*>())
            if (b->accessibleName() == QStringLiteral("Close") && b->isVisible()) return b;
        return nullptr;
    }

    KeepRunningWhenTheWindowCloses keepRunning;
    Scene scene;
};

// The studio as it starts, before anyone has signed in.
class SignInWindowE2E : public ::testing::Test {
protected:
    void TearDown() override { studio.reset(); }

    KeepRunningWhenTheWindowCloses keepRunning;
    StudioMachine machine;
    std::unique_ptr<AppBootstrap> studio;
};

// Type, close with the window's button at once: the window waits for the save, and the next run
// of the studio shows the text.
TEST_F(LifecycleE2E, ClosingRightAfterTypingKeepsTheText) {
    ASSERT_NO_FATAL_FAILURE(openSceneOfNewProject());
    auto* editor = editorOfScene();
    ASSERT_NO_FATAL_FAILURE(typeForReal(editor, QStringLiteral("The tide came in at dusk")));
    // The keys have been handled (no save has had time to run): now the window's button.
    ASSERT_TRUE(waitUntil([&] { return editor->textEditingValue().text.contains(QStringLiteral("at dusk")); }));
    QAbstractButton* close = closeDot();
    ASSERT_TRUE(close);
    ASSERT_NO_FATAL_FAILURE(clickForReal(close));
    ASSERT_TRUE(waitForServer([&] { return !studio->isVisible(); })) << "the window did not close";

    // Saved or queued on disk before the window went: the next run has it, and so has the server.
    drainEvents();
    studio.reset();
    studio = machine.startStudio();
    ASSERT_TRUE(waitForServer([&] { return mainScreenOf(*studio) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::workspace));
    ASSERT_NO_FATAL_FAILURE(openScene());
    ASSERT_TRUE(waitForServer(
        [&] { return editorOfScene() && editorOfScene()->textEditingValue().text.contains(QStringLiteral("The tide came in at dusk")); }));
    EXPECT_TRUE(waitForServer([&] { return serverText().find("The tide came in at dusk") != std::string::npos; }))
        << serverText();
}

// Ctrl+Q quits from the scene editor, after the save.
TEST_F(LifecycleE2E, CtrlQClosesTheWindowAfterSaving) {
    ASSERT_NO_FATAL_FAILURE(openSceneOfNewProject());
    auto* editor = editorOfScene();
    ASSERT_NO_FATAL_FAILURE(typeForReal(editor, QStringLiteral("Gulls over the pier")));
    ASSERT_NO_FATAL_FAILURE(pressCtrlQ(editor));
    ASSERT_TRUE(waitForServer([&] { return !studio->isVisible(); })) << "Ctrl+Q did not close the window";
    EXPECT_NE(serverText().find("Gulls over the pier"), std::string::npos) << serverText();
}

// Ctrl+Q also ends the studio before anyone has signed in.
TEST_F(SignInWindowE2E, CtrlQClosesTheSignInWindow) {
    studio = machine.startStudio();
    ASSERT_TRUE(waitForServer([&] { return studio->state() == AppBootstrap::State::done; }));
    studio->activateWindow();
    ASSERT_NO_FATAL_FAILURE(pressCtrlQ(studio->root()->signInScreen()->form()));
    ASSERT_TRUE(waitForServer([&] { return !studio->isVisible(); }));
}

}  // namespace

namespace {

// No Secret Service on the session bus: the sign-in is kept in <data folder>/session (0600), and
// the next run opens signed in.
TEST(StayingSignedInE2E, WithoutAKeychainTheNextRunIsStillSignedIn) {
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(home.filePath(QStringLiteral("no-bus"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const QString file = sessionFallbackPath();
    ASSERT_TRUE(file.startsWith(home.path())) << file.toStdString();

    StudioMachine machine;
    machine.sessionStore = keychainSessionStoreWithFileFallback;
    auto studio = machine.startStudio();
    ASSERT_NO_FATAL_FAILURE(signUpThroughForm(*studio, machine.server, "ada@example.com", "correct horse"));
    ASSERT_TRUE(waitForServer([&] { return QFileInfo::exists(file); })) << "nothing kept in " << file.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    studio.reset();

    studio = machine.startStudio();
    ASSERT_TRUE(waitForServer([&] { return mainScreenOf(*studio) != nullptr; }))
        << "the second run asked for the sign-in again";
    saveShot(*studio, QStringLiteral("signed_in_after_restart"));
    studio.reset();

    if (bus.isNull()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    if (data.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", data);
    QApplication::setQuitOnLastWindowClosed(true);
}

}  // namespace
