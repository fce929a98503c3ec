// Research boards against a local server with loopback link previews on: a board made from the
// Investigation template in the New Research Board dialog, a note added at the clicked point at
// zoom 2, its link preview from a page this test serves, a picture pasted from the X clipboard
// and files dropped on the board, a marquee, a group and a snapped drag, manual save and
// autosave, offline edits replayed, and a damaged board that opens an error view and is left as
// it was. The editor is opened directly in a window.

#include "local_server.h"
#include "test_wait.h"
#include "widget_driving.h"

#include "features/boards/board_dialogs.h"
#include "features/boards/research_board_data.h"
#include "features/boards/research_board_editor.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tessarine_studio;
using tessarine_client::DateTime;
using tessarine_client::Project;
using tessarine_client::ResearchBoard;
using tessarine_client::UuidValue;
using tessarine_testing::await;
using tessarine_testing::LocalServer;

// Files land beside the folder of the binary, not in it: a binary in build/bin writes to
// build/screenshots/<application name>/<name>. The folder is made on each call because saving an
// image does not create missing folders.
QString screenshotPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    const QString folder = QStringLiteral("screenshots/") + QCoreApplication::applicationName();
    dir.mkpath(folder);
    return dir.filePath(folder + QLatin1Char('/') + name);
}

// Pending events run first so that layout and painting queued by the last step are in the picture.
// The grab takes the whole top-level window, whichever child widget is passed. A failed save is
// reported without ending the test.
void screenshot(QWidget* widget, const QString& name) {
    tessarine_testing::drainEvents();
    EXPECT_TRUE(widget->window()->grab().save(screenshotPath(name))) << name.toStdString();
}

// Polls until a visible, unclosed dialog under the window holds a visible button whose text equals
// the given one exactly, then clicks it. With several matches the last one found is clicked.
// Returns false, with nothing clicked, when the wait ends without a match, so callers should
// assert on the result.
bool pressAction(QWidget* window, const QString& text) {
    QAbstractButton* button = nullptr;
    tessarine_testing::waitUntil([&] {
        for (auto* dialog : window->findChildren<TessarineDialog*>())
            if (dialog->isVisible() && !dialog->isClosed())
                for (auto* b : dialog->findChildren<QAbstractButton*>())
                    if (b->isVisible() && b->text() == text) button = b;
        return button != nullptr;
    });
    if (!button) return false;
    button->click();
    return true;
}

// One page, served on 127.0.0.1 for the link preview.
class PageServer {
public:
    // Each connection gets the same page whatever it asks for, so the path in url() has no effect
    // on the answer. The replies are sent from this thread's event loop: a test must keep events
    // running while it waits for the page.
    PageServer() {
        // No port is given, so the system picks a free one and parallel runs don't collide; url()
        // reads it back from the socket.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, hence the loop until none is
            // left.
            while (QTcpSocket* s = server_.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                    s->readAll();
                    s->write(
                        "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                        "<html><head><title>Harbour Master's Log</title>"
                        "<meta name=\"description\" content=\"Ships in and out.\"></head><body>x</body></html>");
                    // The reply has no Content-Length, so closing the connection is what marks the
                    // end of the body. Qt sends the bytes still waiting before it closes.
                    s->disconnectFromHost();
                });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/log").arg(server_.serverPort()); }

private:
    QTcpServer server_;
};

// Encodes a small one-colour picture in memory. The test keeps the returned bytes and compares
// their hash with what the server hands back, so the same array must feed both the clipboard and
// the comparison.
QByteArray pngBytes() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(0xB8, 0x8A, 0x3B));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives each test its own server, signed-in author, project, cache folder and provider container,
// plus a bare window to host the editor. Members are destroyed in reverse order of declaration, so
// the container goes before the preferences, the store and the server it relies on; keep that
// order when adding members.
class BoardsE2E : public ::testing::Test {
protected:
    // The steps build on each other: the account must exist before signing in, the session
    // supplies the user id for the profile, and the profile is needed to create the project.
    void SetUp() override {
        author = std::make_shared<tessarine_testing::SignedInClient>(server.address());
        await(server.registerAccount(author->client, email, password));
        author->signIn(email, password);
        // The result is dereferenced without a check, so a profile must exist as soon as the
        // account is registered and signed in.
        const auto profile =
            *await(author->client.author.getAuthorProfile(author->session->currentSession()->authUserId));
        project = await(author->client.projects.createProject(
            tessarine_client::NewProjectRequest{.authorProfile = profile, .name = "Harbour"}));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("cache"))));
        store = std::make_shared<CacheStore>(dir.filePath(QStringLiteral("cache")));
        // The connectivity override stores its stream sink through this pointer, which lets
        // setOnline() push values into the stream later.
        auto* sink = &connectivity;
        // A copy, so that the load override owns its project and does not reach back into the
        // fixture.
        const Project loaded = project;
        // The client is passed as an aliasing shared_ptr: it points at the client member but
        // shares ownership of the whole signed-in author. The preferences go in as a plain pointer
        // and must outlive the container.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            cacheStoreProvider.overrideWithValue(store),
            clientProvider.overrideWithValue(std::shared_ptr<tessarine_client::Client>(author, &author->client)),
            preferenceStoreProvider.overrideWithValue(&prefs),
            connectivityProvider.overrideWith([sink](Ref, StreamSink<bool> s) {
                sink->emplace(s);
                s.add(true);
            }),
            initialLoadProvider.overrideWith(
                [loaded](Ref) -> QCoro::Task<std::optional<Project>> { co_return loaded; }),
        });
        // The override fills the connectivity member only when it runs; reading the provider here
        // makes that happen before a test calls setOnline().
        container->read(connectivityProvider);
        // The size matters to the tests: the right click at (1000, 700) has to fall inside the
        // editor, which openEditor() stretches to this window.
        window.resize(1400, 900);
        window.show();
    }
    // The editor was built from the container, so it goes first. Deleting it also takes it out of
    // the window's children, so the window does not delete it again. After a failed setup content
    // is still null and the delete does nothing.
    void TearDown() override {
        delete content;
        container.reset();
    }
    // Needs the sink stored by the connectivity override. Events are drained so that listeners
    // have seen the change by the time this returns. A failed assertion leaves only this helper,
    // not the calling test.
    void setOnline(bool online) {
        ASSERT_TRUE(connectivity);
        connectivity->add(online);
        tessarine_testing::drainEvents();
    }
    // Asks the server through the client and not through the container's providers, so it shows
    // what is stored and not what the app holds in memory. A missing board records a failure and
    // returns an empty one, and the calling test goes on.
    ResearchBoard serverBoard(const UuidValue& id) {
        for (const auto& b : await(author->client.researchBoard.getResearchBoardsForProject(project.id)))
            if (b.id == id) return b;
        ADD_FAILURE() << "no such board";
        return {};
    }
    // Parses the stored text so that tests can compare serialize() on both sides, which keeps mere
    // differences in formatting out of the comparison. A board without content is parsed as an
    // empty string.
    ResearchBoardContent serverContent(const UuidValue& id) {
        return ResearchBoardContent::deserialize(serverBoard(id).content.value_or(std::string()));
    }
    // Replaces the editor shown before, if there was one. Since the old content is deleted first,
    // the search below can only find the new editor. Returns null if none appears in time, so
    // callers must check it.
    ResearchBoardEditor* openEditor(const UuidValue& id) {
        delete content;
        content = makeResearchBoardTabContent(*container, project.id, id,
                                              QStringLiteral("researchBoard:") + QString::fromStdString(id.toString()))
                      .widget;
        // Setting a parent hides a widget in Qt, so show() has to come after it.
        content->setParent(&window);
        content->resize(window.size());
        content->show();
        ResearchBoardEditor* editor = nullptr;
        // The editor need not exist as soon as the tab content does, so its appearance is polled.
        tessarine_testing::waitForServer([&] {
            editor = window.findChild<ResearchBoardEditor*>();
            return editor != nullptr;
        });
        return editor;
    }

    // Declared first and so destroyed last, after everything that may still talk to it. The option
    // is needed because the preview test serves its page on 127.0.0.1.
    LocalServer server{LocalServer::Options{.allowLoopbackLinkPreviews = true}};
    const std::string email = "boards@example.com";
    const std::string password = "a long enough password";
    std::shared_ptr<tessarine_testing::SignedInClient> author;
    Project project;
    QTemporaryDir dir;
    std::shared_ptr<CacheStore> store;
    // The path comes from dir, which must therefore be declared above this line.
    PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    // Empty until the connectivity override has run.
    std::optional<StreamSink<bool>> connectivity;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    // Owned by the fixture: openEditor() and TearDown() delete it.
    QWidget* content = nullptr;
};

// One long scenario on a single board: each part starts from the elements the parts before it left
// behind, so counts and positions in the element list carry over. Moving or removing a step
// changes what later steps find.
TEST_F(BoardsE2E, AnAuthorBuildsAnInvestigationBoard) {
    // "Suspects" from the Investigation template in the New Research Board dialog.
    auto created = std::make_shared<std::optional<ResearchBoard>>();
    // Shared with the coroutine, which may still be running if an assertion ends the test early.
    // The flag tells a dialog that closed without a board from one that is still open.
    auto done = std::make_shared<bool>(false);
    // The lambda captures nothing and gets everything as parameters, because a coroutine copies
    // its parameters into its own frame while captures would vanish with the temporary lambda.
    launch(QStringLiteral("test"),
           [](QWidget* context, ProviderContainer& c, UuidValue projectId,
              std::shared_ptr<std::optional<ResearchBoard>> out, std::shared_ptr<bool> finished) -> QCoro::Task<void> {
               *out = co_await showNewResearchBoardDialog(context, c, projectId);
               *finished = true;
           }(&window, *container, project.id, created, done));
    QLineEdit* name = nullptr;
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return (name = window.findChild<QLineEdit*>(QStringLiteral("boardNameField"))); }));
    name->setText(QStringLiteral("Suspects"));
    auto* investigation = window.findChild<QAbstractButton*>(QStringLiteral("template_investigation"));
    ASSERT_TRUE(investigation);
    investigation->click();
    // Every template's name and description show whole: no label is narrower or lower than its
    // text needs ("Character Profile", "Suspects, clues, red-string connections").
    for (auto* card : window.findChildren<QAbstractButton*>()) {
        if (!card->objectName().startsWith(QStringLiteral("template_"))) continue;
        for (auto* label : card->findChildren<QLabel*>()) {
            // Word wrap cannot break inside a word, so each single word must fit the label's width
            // even when the text as a whole may wrap.
            const QFontMetrics metrics(label->font());
            for (const QString& word : label->text().split(QLatin1Char(' ')))
                EXPECT_LE(metrics.horizontalAdvance(word), label->width()) << label->text().toStdString();
            // A wrapping label is checked by the height its text needs at the current width; any
            // other label must hold its full text on one line.
            if (label->wordWrap())
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
            else
                EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
            // Maps the label's bottom edge into the card, which catches a label that is tall
            // enough itself but runs past the card's end.
            EXPECT_LE(label->mapTo(card, QPoint(0, label->height())).y(), card->height()) << label->text().toStdString();
        }
    }
    screenshot(&window, QStringLiteral("boards_new_dialog.png"));
    ASSERT_TRUE(pressAction(&window, QStringLiteral("Create")));
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return *done; }));
    ASSERT_TRUE(created->has_value());
    const UuidValue boardId = (*created)->id;
    const auto stored = serverContent(boardId);
    // The counts come from the template; the wait for a seventh element after adding a note relies
    // on the six here.
    EXPECT_EQ(stored.elements.size(), 6u);
    EXPECT_EQ(stored.connections.size(), 4u);

    // Switched off before the editor opens, so that the checks of unsaved state and of the manual
    // save are not disturbed by a save in the background. It is turned on again further down
    // through the editor's own box.
    container->read(researchBoardAutoSaveProvider.notifier()).setEnabled(false);
    ResearchBoardEditor* editor = openEditor(boardId);
    ASSERT_TRUE(editor && editor->canvas());
    // A reloaded record gives the editor a new canvas: always the current one.
    auto canvas = [&] { return editor->canvas(); };
    // Later steps map between scene and widget coordinates, which needs a canvas that has been
    // laid out.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return canvas()->isVisible() && canvas()->width() > 0; }));
    tessarine_testing::drainEvents();
    screenshot(&window, QStringLiteral("boards_opened.png"));

    // Opening settles the cards to their measured size; saving that leaves the board clean.
    for (int round = 0; round < 3 && (tessarine_testing::drainEvents(), editor->isDirty()); ++round)
        await(editor->saveBoard(false));
    // If the board is still dirty after three rounds of saving, it shows here.
    EXPECT_EQ(editor->saveButton()->toolTip(), QStringLiteral("No unsaved changes"));
    const QString caseId = canvas()->model().content().elements[0].id;
    // Tapping a card must not count as an edit, so the tooltip has to stay the same.
    canvas()->model().tapElement(caseId, false);
    tessarine_testing::drainEvents();
    EXPECT_EQ(editor->saveButton()->toolTip(), QStringLiteral("No unsaved changes"));
    canvas()->model().tapBoard();

    // Zoom 2; a right click on an empty spot, then "New Note" from the menu.
    canvas()->model().setTransform(2, QPointF(-100, -100));
    const QPoint click(1000, 700);
    // Worked out before the click, with the zoom and offset just set, and compared later with
    // where the note really landed.
    const QPointF scenePoint = canvas()->mapToScene(QPointF(click));
    // Queued before the right click because a menu run in its own event loop would keep that click
    // from returning; the choice is then made from inside that loop. The timer waits for the popup
    // itself, since it may fire before the menu is up.
    QTimer::singleShot(0, [] {
        tessarine_testing::waitUntil([] { return QApplication::activePopupWidget() != nullptr; });
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            for (QAction* a : menu->actions())
                if (a->text() == QLatin1String("New Note"))
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    });
    QTest::mouseClick(canvas(), Qt::RightButton, {}, click);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return canvas()->model().content().elements.size() == 7; }));
    // A copy, because the element changes and the list grows in the steps that follow. A new
    // element is expected at the end of the list.
    const CanvasElement added = canvas()->model().content().elements.back();
    EXPECT_EQ(added.position, scenePoint);
    EXPECT_EQ(added.content, QStringLiteral("New Note"));

    // The address of a page this test serves: the card shows its title.
    PageServer page;
    canvas()->model().startEditing(added.id);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return canvas()->noteEditor()->isVisible(); }));
    canvas()->noteEditor()->setPlainText(QStringLiteral("Check ") + page.url());
    // The title must arrive while the note is still open for editing. The element is looked up
    // anew on each poll, as a reference could go stale when the content changes.
    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        const auto* e = canvas()->model().content().find(added.id);
        return e && e->textProperty("link_title") == QStringLiteral("Harbour Master's Log");
    }));
    EXPECT_EQ(canvas()->model().content().find(added.id)->textProperty("link_description"),
              QStringLiteral("Ships in and out."));
    canvas()->model().tapBoard();
    screenshot(&window, QStringLiteral("boards_link_preview.png"));

    // Ctrl+V of a PNG that xclip put on the clipboard.
    const QByteArray png = pngBytes();
    const QString pngPath = dir.filePath(QStringLiteral("clip.png"));
    {
        // The scope closes the file, and so flushes it, before xclip reads it.
        QFile f(pngPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    // xclip fills the X clipboard, which the application sees only when Qt runs on xcb. Elsewhere
    // the picture is put on the clipboard through Qt, so the paste is still tested.
    const bool haveXclip = !QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty() &&
                           QGuiApplication::platformName() == QLatin1String("xcb");
    if (haveXclip) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                     QStringLiteral("image/png"), QStringLiteral("-i"), pngPath});
        // xclip moves to the background to keep serving the selection, so the started process ends
        // while the picture stays available.
        ASSERT_TRUE(xclip.waitForFinished(10000));
        // The change of clipboard owner reaches Qt through events, so the paste waits until the
        // PNG format is visible.
        ASSERT_TRUE(tessarine_testing::waitUntil([] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasFormat(QStringLiteral("image/png"));
        }));
    } else {
        // The clipboard takes ownership of this object, so it is not deleted here.
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), png);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    canvas()->setFocus();
    const std::size_t beforePaste = canvas()->model().content().elements.size();
    QTest::keyClick(canvas(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(tessarine_testing::waitForServer(
        [&] { return canvas()->model().content().elements.size() == beforePaste + 1; }));
    // The pasted picture is the newest element and so the last one.
    const QString pictureUrl = *canvas()->model().content().elements.back().textProperty("image_url");
    QNetworkAccessManager network;
    // A plain request without the signed-in client: the picture's address must be readable on its
    // own. The hashes then show that the bytes were stored as pasted, not encoded again.
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(pictureUrl)));
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return reply->isFinished(); }));
    EXPECT_EQ(QCryptographicHash::hash(reply->readAll(), QCryptographicHash::Sha256),
              QCryptographicHash::hash(png, QCryptographicHash::Sha256));
    reply->deleteLater();
    // Beyond being stored, the picture must also have been loaded by the canvas for display.
    ASSERT_TRUE(tessarine_testing::waitForServer(
        [&] { return canvas()->images().state(pictureUrl) == PictureLoader::State::ready; }));

    // Dropping a picture and a text file uploads the picture only.
    const QString photo = dir.filePath(QStringLiteral("Photo.JPG")), notes = dir.filePath(QStringLiteral("notes.txt"));
    {
        // The file name ends in upper-case .JPG, so the drop also covers an extension that is not
        // in lower case. The format is named explicitly when saving.
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(photo, "JPEG"));
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just notes");
    }
    const std::size_t beforeDrop = canvas()->model().content().elements.size();
    // Calls the drop handler directly with both files. Awaiting it means the uploads are over, so
    // the count can be checked at once: two files, one new element.
    await(editor->dropFiles({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(notes)}));
    EXPECT_EQ(canvas()->model().content().elements.size(), beforeDrop + 1);

    // Shift-marquee over the two suspects, a group around them, a snapped drag.
    canvas()->model().setTransform(1, QPointF(0, 0));
    tessarine_testing::drainEvents();
    // The reference is used just to copy the two ids; it should not be kept, since later steps add
    // elements to the list.
    const auto& els = canvas()->model().content().elements;
    const QString s1 = els[1].id, s2 = els[2].id;
    const QPoint from = canvas()->mapFromScene(QPointF(60, 190)).toPoint(),
                 to = canvas()->mapFromScene(QPointF(900, 260)).toPoint();
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::ShiftModifier, from);
    for (int i = 1; i <= 4; ++i) {
        // Built by hand so that the event carries the held left button and Shift, which
        // QTest::mouseMove does not take. The steps go by quarters, and the last, i = 4, lands
        // exactly on the release point.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + (to - from) * i / 4),
                         canvas()->mapToGlobal(QPointF(from + (to - from) * i / 4)), Qt::NoButton, Qt::LeftButton,
                         Qt::ShiftModifier);
        QApplication::sendEvent(canvas(), &move);
    }
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::ShiftModifier, to);
    const auto selected = canvas()->model().selectedIds();
    // Looks for both suspects without demanding that nothing else is selected.
    EXPECT_NE(std::find(selected.begin(), selected.end(), s1), selected.end());
    EXPECT_NE(std::find(selected.begin(), selected.end(), s2), selected.end());
    screenshot(&window, QStringLiteral("boards_marquee.png"));
    canvas()->addGroupAtOrigin();
    // The new group is the last element; its id is needed to put both cards into it.
    const QString groupId = canvas()->model().content().elements.back().id;
    canvas()->model().groupMenuChoice(s1, groupId);
    canvas()->model().groupMenuChoice(s2, groupId);
    // Both cards are tapped again before the drag because pulling s2 is expected to bring s1
    // along; the loop at the end checks both.
    canvas()->model().tapElement(s1, false);
    canvas()->model().tapElement(s2, true);
    canvas()->setSnapToGrid(true);
    const QPoint grab =
        canvas()->mapFromScene(canvas()->model().content().find(s2)->position + QPointF(30, 30)).toPoint();
    QTest::mousePress(canvas(), Qt::LeftButton, {}, grab);
    for (int i = 1; i <= 5; ++i) {
        // Five steps of (7, 5) end at (35, 25), where the button is released. At zoom 1 that is
        // not a whole grid step: a card moved from x = 100 would stop at 135, leaving a remainder
        // of 35, unless it is snapped.
        const QPointF at = grab + QPointF(7 * i, 5 * i);
        QMouseEvent move(QEvent::MouseMove, at, canvas()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas(), &move);
    }
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, grab + QPoint(35, 25));
    for (const QString& id : {s1, s2}) {
        const QPointF p = canvas()->model().content().find(id)->position;
        EXPECT_EQ(std::fmod(p.x(), 50.0), 0.0) << id.toStdString();
        EXPECT_EQ(std::fmod(p.y(), 50.0), 0.0) << id.toStdString();
        // Dragging the cards must not take them out of their group.
        EXPECT_EQ(canvas()->model().content().find(id)->groupId, groupId);
    }
    screenshot(&window, QStringLiteral("boards_grouped.png"));

    // A manual save stores it all.
    editor->saveButton()->click();
    ASSERT_TRUE(tessarine_testing::waitForServer([&] { return !editor->hasUnsavedChanges(); }));
    // Compares the whole content, so the note, pictures, group and positions from all steps above
    // must have been stored.
    EXPECT_EQ(serverContent(boardId).serialize(), canvas()->model().content().serialize());

    // Autosave stores the next change by itself.
    container->read(autoSaveDelayProvider.notifier()).syncFromProfile(1);
    // Set after the delay, so that the change made next is saved on the short delay. No save is
    // asked for here; the server is polled until it holds as many elements as the canvas.
    editor->autoSaveBox()->setChecked(true);
    canvas()->addNoteAtOrigin();
    ASSERT_TRUE(tessarine_testing::waitForServer(
        [&] { return serverContent(boardId).elements.size() == canvas()->model().content().elements.size(); }));

    // Offline edits wait in the queue and replay. The fake connection leaves the server reachable,
    // so the list may be read again meanwhile.
    setOnline(false);
    canvas()->addShape(QStringLiteral("arrow"), QPointF(1200, 600));
    // Kept as text, because the editor may swap its canvas, and with it the model, in the steps
    // below.
    const std::string expected = canvas()->model().content().serialize();
    // Pushes the edit out without waiting for the autosave delay. While offline it must end up in
    // the write queue, and the server must still hold the older board.
    await(editor->flushPendingSaves());
    EXPECT_GE(container->read(writeQueueProvider).count(), 1u);
    EXPECT_NE(serverContent(boardId).serialize(), expected);
    // The list read again while the write waits (the server holds the older board): the open
    // board keeps what the author made.
    const auto boards = researchBoardsProvider(std::optional<UuidValue>(project.id));
    container->invalidate(boards);
    // Waits for a finished load that has a value, so a failed read does not pass for a fresh list.
    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        const auto list = container->read(boards);
        return !list.isLoading() && list.valueOrNull() != nullptr;
    }));
    // Gives the editor the chance to react to the list before the check; without it, an
    // overwritten board might go unnoticed.
    tessarine_testing::drainEvents();
    EXPECT_EQ(editor->canvas()->model().content().serialize(), expected);
    setOnline(true);
    // Flushes explicitly, then waits for an empty queue with no sync running, since an empty queue
    // alone could still have a write under way.
    await(container->read(writeQueueProvider.notifier()).flush());
    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        const auto state = container->read(writeQueueProvider);
        return state.count() == 0 && !state.syncing;
    }));
    EXPECT_EQ(serverContent(boardId).serialize(), expected);
    container->invalidate(researchBoardsProvider(std::optional<UuidValue>(project.id)));
    // The server now holds the same content, so reading it again must not change the board. The
    // canvas is checked for null because a reload may replace it.
    ASSERT_TRUE(tessarine_testing::waitForServer(
        [&] { return editor->canvas() && editor->canvas()->model().content().serialize() == expected; }));
    screenshot(&window, QStringLiteral("boards_after_replay.png"));
}

// Checks that a board whose content cannot be read is shown as an error and that no save path
// writes over it.
TEST_F(BoardsE2E, ADamagedBoardOpensAnErrorViewAndStaysAsItWas) {
    ResearchBoard damaged;
    damaged.projectId = project.id;
    damaged.name = "Torn";
    damaged.content = R"({"elements":[{"id":"a","type":9}],"connections":[]})";
    damaged.createdAt = DateTime::now().toUtc();
    // Created straight through the client, so the damaged text reaches the server without passing
    // through the editor.
    const ResearchBoard stored = await(author->client.researchBoard.createResearchBoard(damaged));
    ResearchBoardEditor* editor = openEditor(stored.id);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->errorView());
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return editor->errorView()->isVisible(); }));
    // Tries both ways of saving, the flush of pending saves and a direct save, since either could
    // replace the damaged text with an empty board.
    await(editor->flushPendingSaves());
    await(editor->saveBoard(true));
    // Compares the raw stored text, not parsed content, because the text cannot be parsed and must
    // be unchanged to the letter.
    EXPECT_EQ(serverBoard(stored.id).content, damaged.content);
    screenshot(&window, QStringLiteral("boards_damaged.png"));
}

}  // namespace
