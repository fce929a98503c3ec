// A research board in the whole studio, against a local server with loopback link previews on,
// as an author works it: "Suspects" made from the Investigation template through the project
// tree's "New Research Board", opened in its tab; a note put down from the board's menu at zoom 2
// where the pointer was, a link typed into it that the card previews, a picture pasted from the
// X clipboard, a manual save; then the network pulled, a shape added and flushed to the queue,
// and the network back, after which the server and the open board hold it as the author left it.
// None of the author's own writes reloads the tab; a change from another device does, with its
// message.
// Screenshots land in the build folder.

#include "signed_up_author.h"

#include "features/boards/board_canvas_view.h"
#include "features/boards/research_board_data.h"
#include "features/boards/research_board_editor.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_section.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/session/app_session.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace boards_studio_e2e {

using namespace tessarine_studio;
using namespace tessarine_testing;
using tessarine_client::ResearchBoard;
using tessarine_client::UuidValue;

// One page, served on 127.0.0.1 for the link preview.
class PageServer {
public:
    PageServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                    s->readAll();
                    s->write(
                        "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                        "<html><head><title>Tide Tables of 1911</title>"
                        "<meta name=\"description\" content=\"High water at dawn.\"></head><body>x</body></html>");
                    s->disconnectFromHost();
                });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/tides").arg(server_.serverPort()); }

private:
    QTcpServer server_;
};

QByteArray pngBytes() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0x3B, 0x6E, 0xB8));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class BoardsStudioE2E : public SignedUpAuthorWithProject {
protected:
    BoardsStudioE2E()
        : SignedUpAuthorWithProject(
              {.email = "boards-studio@example.org", .projectName = "Harbour", .size = QSize(1400, 900)},
              {.allowLoopbackLinkPreviews = true}) {}

    WorkspaceTree* tree() {
        for (auto* section : studio->findChildren<WorkspaceSection*>())
            if (section->isVisible()) return section->projectTree();
        return nullptr;
    }
    void goToWorkspace() {
        MainScreen* main = mainScreenOf(*studio);
        ASSERT_TRUE(main);
        RailItem* entry = main->rail()->entryFor(TessarineSection::workspace);
        ASSERT_TRUE(entry);
        click(entry);
        ASSERT_TRUE(waitForServer(
            [&] { return tree() && tree()->isReady() && tree()->findKey(QStringLiteral("cat:researchBoards")); }));
    }
    void chooseFromMenu(const TreeNode* row, const QString& label) {
        ASSERT_TRUE(row);
        std::unique_ptr<QMenu> menu(tree()->buildContextMenu(*row));
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions())
            if (action->text() == label) {
                action->trigger();
                return;
            }
        FAIL() << "no menu entry " << label.toStdString();
    }
    ResearchBoardEditor* editor() {
        for (auto* e : studio->findChildren<ResearchBoardEditor*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    BoardCanvasView* canvas() {
        auto* e = editor();
        return e ? e->canvas() : nullptr;
    }
    ResearchBoard serverBoard(const UuidValue& id) {
        for (const auto& b : await(client().researchBoard.getResearchBoardsForProject(project.id)))
            if (b.id == id) return b;
        ADD_FAILURE() << "no such board";
        return {};
    }
    std::string serverContent(const UuidValue& id) { return serverBoard(id).content.value_or(std::string()); }
    void shot(const char* name) { saveShot(*studio, QString::fromLatin1(name)); }
};

TEST_F(BoardsStudioE2E, AnAuthorBuildsABoardInTheStudioOnlineAndOffline) {
    ASSERT_NO_FATAL_FAILURE(goToWorkspace());
    // Every reload the live updates cause; the author's own writes must cause none.
    std::vector<LiveReloadEvent> reloads;
    auto reloadWatch =
        container().listen(liveReloadProvider, [&reloads](const LiveReloadState*, const LiveReloadState& next) {
            if (next.event) reloads.push_back(*next.event);
        });

    // "New Research Board" from the category's menu: "Suspects" from Investigation.
    ASSERT_NO_FATAL_FAILURE(
        chooseFromMenu(tree()->findKey(QStringLiteral("cat:researchBoards")), QStringLiteral("New Research Board")));
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (dialog = openDialogTitled(studio.get(), QStringLiteral("New Research Board"))) != nullptr; }));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("boardNameField"));
    ASSERT_TRUE(name);
    typeInto(name, QStringLiteral("Suspects"));
    auto* investigation = dialog->findChild<QAbstractButton*>(QStringLiteral("template_investigation"));
    ASSERT_TRUE(investigation);
    click(investigation);
    shot("board_new_dialog");
    click(buttonLabelled(dialog, QStringLiteral("Create")));

    // The board opens in its tab; the server holds the template's six elements and four links.
    ASSERT_TRUE(waitForServer([&] { return canvas() && canvas()->isVisible() && canvas()->width() > 0; }))
        << currentShellMessage(studio.get()).toStdString();
    const UuidValue boardId = editor()->board().id;
    {
        const auto stored = ResearchBoardContent::deserialize(serverContent(boardId));
        EXPECT_EQ(stored.elements.size(), 6u);
        EXPECT_EQ(stored.connections.size(), 4u);
        EXPECT_EQ(serverBoard(boardId).name, "Suspects");
    }
    // Auto Save off, as the author unticks it.
    editor()->autoSaveBox()->setChecked(false);
    ASSERT_FALSE(container().read(researchBoardAutoSaveProvider));
    // Opening settles the cards to their measured size; once saved, selecting dirties nothing.
    for (int round = 0; round < 3 && (drainEvents(), editor()->isDirty()); ++round) await(editor()->saveBoard(false));
    shot("board_opened_in_tab");
    canvas()->model().tapElement(canvas()->model().content().elements[0].id, false);
    drainEvents();
    EXPECT_EQ(editor()->saveButton()->toolTip(), QStringLiteral("No unsaved changes"));
    canvas()->model().tapBoard();

    // At zoom 2, the board's menu puts a new note where the pointer was.
    canvas()->model().setTransform(2, QPointF(-150, -120));
    const QPoint at(canvas()->width() - 300, canvas()->height() - 200);
    const QPointF scenePoint = canvas()->mapToScene(QPointF(at));
    QTimer::singleShot(0, [] {
        waitUntil([] { return QApplication::activePopupWidget() != nullptr; });
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            for (QAction* a : menu->actions())
                if (a->text() == QLatin1String("New Note"))
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    });
    QTest::mouseClick(canvas(), Qt::RightButton, {}, at);
    ASSERT_TRUE(waitUntil([&] { return canvas()->model().content().elements.size() == 7; }));
    const CanvasElement note = canvas()->model().content().elements.back();
    EXPECT_EQ(note.position, scenePoint);

    // A link typed into the note: the card shows the page's title.
    PageServer page;
    canvas()->model().startEditing(note.id);
    ASSERT_TRUE(waitUntil([&] { return canvas()->noteEditor()->isVisible(); }));
    canvas()->noteEditor()->setPlainText(QStringLiteral("Check the tides: ") + page.url());
    ASSERT_TRUE(waitForServer([&] {
        const auto* e = canvas()->model().content().find(note.id);
        return e && e->textProperty("link_title") == QStringLiteral("Tide Tables of 1911");
    }));
    canvas()->model().tapBoard();
    shot("board_link_preview");

    // Ctrl+V of a PNG on the X clipboard: the stored picture has the same bytes.
    const QByteArray png = pngBytes();
    const QString pngPath = machine.dir.filePath(QStringLiteral("clip.png"));
    {
        QFile f(pngPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    const bool haveXclip = !QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty() &&
                           QGuiApplication::platformName() == QLatin1String("xcb");
    if (haveXclip) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                     QStringLiteral("image/png"), QStringLiteral("-i"), pngPath});
        ASSERT_TRUE(xclip.waitForFinished(10000));
        ASSERT_TRUE(waitUntil([] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasFormat(QStringLiteral("image/png"));
        }));
    } else {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), png);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    canvas()->model().setTransform(1, QPointF(0, 0));
    canvas()->setFocus();
    const std::size_t beforePaste = canvas()->model().content().elements.size();
    QTest::keyClick(canvas(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(waitForServer([&] { return canvas()->model().content().elements.size() == beforePaste + 1; }));
    const QString pictureUrl = *canvas()->model().content().elements.back().textProperty("image_url");
    {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(pictureUrl)));
        ASSERT_TRUE(waitForServer([&] { return reply->isFinished(); }));
        EXPECT_EQ(QCryptographicHash::hash(reply->readAll(), QCryptographicHash::Sha256),
                  QCryptographicHash::hash(png, QCryptographicHash::Sha256));
        reply->deleteLater();
    }
    ASSERT_TRUE(waitForServer([&] { return canvas()->images().state(pictureUrl) == PictureLoader::State::ready; }));
    EXPECT_EQ(editor()->saveButton()->toolTip(), QStringLiteral("Save"));
    shot("board_pasted_picture");

    // The save button stores it.
    click(editor()->saveButton());
    ASSERT_TRUE(waitForServer([&] { return !editor()->hasUnsavedChanges(); }));
    EXPECT_EQ(serverContent(boardId), canvas()->model().content().serialize());

    // Offline: a shape waits in the queue and replays when the network is back.
    machine.network->report(QStringLiteral("none"));
    ASSERT_TRUE(waitUntil([&] {
        const auto value = container().read(connectivityProvider);
        return !isOnlineValue(&value);
    }));
    canvas()->addShape(QStringLiteral("ellipse"), QPointF(900, 500));
    const std::string expected = canvas()->model().content().serialize();
    await(editor()->flushPendingSaves());
    EXPECT_GE(container().read(writeQueueProvider).count(), 1u);
    EXPECT_NE(serverContent(boardId), expected);
    shot("board_offline");
    machine.network->report(QStringLiteral("wifi"));
    ASSERT_TRUE(waitForServer(
        [&] {
            const auto state = container().read(writeQueueProvider);
            return state.count() == 0 && !state.syncing;
        },
        std::chrono::seconds(60)));
    EXPECT_EQ(serverContent(boardId), expected);
    // The open board shows what the author made offline, also once the list is read again.
    ASSERT_TRUE(waitForServer([&] {
        return !container().read(researchBoardsProvider(std::optional<UuidValue>(project.id))).isLoading() &&
               canvas() && canvas()->model().content().serialize() == expected;
    }));
    shot("board_after_replay");
    EXPECT_TRUE(reloads.empty()) << "a reload after this client's own write, first: "
                                 << reloads.front().label.toStdString();

    // A change from another device is reloaded into the open board, with its message. Notices
    // within 5 seconds of this client's own write of the board count as its echo: real time passes.
    runFor(std::chrono::milliseconds(5500));
    ResearchBoard elsewhere = serverBoard(boardId);
    auto changed = ResearchBoardContent::deserialize(expected);
    changed.elements.pop_back();
    elsewhere.content = changed.serialize();
    await(client().researchBoard.updateResearchBoard(elsewhere));
    ASSERT_TRUE(
        waitForServer([&] { return canvas() && canvas()->model().content().serialize() == *elsewhere.content; }));
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0].label, QStringLiteral("Research board"));
    EXPECT_FALSE(reloads[0].needsConfirm);
    EXPECT_EQ(currentShellMessage(studio.get()), QStringLiteral("Research board updated elsewhere \u2014 reloaded."));
    shot("board_changed_elsewhere");
}

}  // namespace boards_studio_e2e
