// Review on the manuscript against a real local server: an editor's tracked changes and comment
// on a shared book, the refusals of untracked and viewer saves, the owner's review in the writing
// rail, a snapshot compared and restored, and the hover card of a world-node mention.

#include "local_server.h"
#include "test_wait.h"

#include "features/manuscript/document_editor.h"
#include "features/manuscript/register_manuscript.h"
#include "features/manuscript/review/book_details_view.h"
#include "features/manuscript/review/comments_panel.h"
#include "features/manuscript/review/review_actions.h"
#include "features/manuscript/review/review_models.h"
#include "features/manuscript/review/revision_diff_dialog.h"
#include "features/manuscript/review/revisions_panel.h"
#include "features/manuscript/review/track_changes_panel.h"
#include "features/manuscript/review/tracked_changes.h"
#include "features/workspace/register_workspace.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"
#include "features/writing_rail/rail_host.h"
#include "features/writing_rail/register_writing_rail.h"
#include "features/writing_rail/shared_book_view.h"
#include "features/writing_rail/writing_rail.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/session/app_session.h"

#include "controller/rich_controller.h"
#include "document/document.h"
#include "editor/render_editor.h"
#include "editor/rich_editor.h"
#include "l10n/rich_localizations.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/world_building_records.h"
#include "protocol/endpoint_call_exception.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;
using tessarine_testing::await;
using tessarine_testing::LocalServer;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;
using Author = tessarine_testing::SignedInClient;

// The text every scene check starts from. Offsets are looked up in it rather than written out:
// "old " starts at 24 and "The boats" at 37, and the text is 58 characters long. Rewording it must
// keep those two phrases, and "Mara Vell" as its first words, because the mention check looks near
// the start of the scene.
constexpr const char* kOriginal = "Mara Vell walked to the old harbour. The boats were still.";

// Builds a path in a folder beside the one that holds the test binary, creating the folder when
// needed, so the result does not depend on the working directory.
QString screenshotPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    const QString folder = QStringLiteral("screenshots/tessarine_review_e2e_tests");
    dir.mkpath(folder);
    return dir.filePath(folder + QLatin1Char('/') + name);
}

// Pending events are drained first so that the picture shows the finished layout and paint. The
// whole top-level window is grabbed, whichever widget is passed. A failed save is recorded with
// EXPECT, so the test still runs on.
void shoot(QWidget* widget, const QString& name) {
    tessarine_testing::drainEvents();
    EXPECT_TRUE(widget->window()->grab().save(screenshotPath(name))) << name.toStdString();
}

// Gives the first visible button with exactly this text below root, or null. Hidden buttons are
// passed over, so a page that is built but not shown cannot be clicked by mistake.
QAbstractButton* buttonWithText(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

// Sends only the release half of a click, at a point just inside the target's corner. sendEvent
// delivers it at once, so handlers have run by the time this returns.
void release(QWidget* target) {
    const QPointF at(8, 8);
    QMouseEvent event(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// The plain text the server holds for a scene, and whether any tracked mark is left in it.
std::string storedText(Client& c, const UuidValue& scene) {
    // The content is a JSON list of insert operations. Only string inserts are joined, embedded
    // objects are skipped, and the closing newlines are cut so that the result can be compared
    // with a plain sentence. Attributes are ignored, so text marked as deleted still counts as
    // text; a check that marks are gone needs storedHasMarks as well. Missing content gives an
    // empty string.
    const auto content = await(c.projects.getSceneContent(scene));
    std::string text;
    if (!content) return text;
    const Json ops = Json::parse(*content);
    for (const Json& op : ops)
        if (op.contains("insert") && op["insert"].is_string()) text += op["insert"].get<std::string>();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}
// Searches the raw JSON for the prefix of the tracked attributes instead of parsing it. That works
// because the prose typed in these tests never contains "tracked-". Missing content counts as
// having no marks.
bool storedHasMarks(Client& c, const UuidValue& scene) {
    const auto content = await(c.projects.getSceneContent(scene));
    return content && content->find("tracked-") != std::string::npos;
}

// Gives the status of a refused call, or 0 when the call goes through, so an unexpectedly accepted
// save shows up as 0 against 403. Any other exception type passes through and fails the test.
int statusOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EndpointCallException& e) {
        return e.statusCode();
    }
    return 0;
}

// One signed-up author with a connection of their own. The client pointer shares ownership with
// author, so anyone holding it keeps the whole signed-in client alive.
struct Person {
    std::shared_ptr<Author> author;
    std::shared_ptr<Client> client;
    AuthorProfile profile;
};

// Gives each test a new server, three accounts and a shared starting book. Members are destroyed
// in reverse order, which the declarations rely on: the preference store goes before the temporary
// folder holding its file, and the people's clients go before the server they talk to.
class ReviewE2E : public ::testing::Test {
protected:
    LocalServer server;
    Person owner, editor, viewer;
    Project project;
    Book book;
    Chapter chapter;
    Scene scene;
    WorldNode mara;
    QTemporaryDir dataDir;
    std::unique_ptr<PreferenceStore> prefs;
    std::shared_ptr<Registries> registries = std::make_shared<Registries>();

    // Registers the account, signs in, then fetches the profile by the id from the new session, so
    // the order is fixed. The pen name is set on the local copy; containerFor passes that copy on,
    // and it is the name the review labels show, as in "Inserted by Bea".
    Person signUp(const std::string& email, const char* penName) {
        Person p;
        p.author = std::make_shared<Author>(server.address());
        await(server.registerAccount(p.author->client, email, "a long enough password"));
        p.author->signIn(email, "a long enough password");
        // The aliasing constructor points at the client inside author while counting references on
        // author itself, so no second client is made and the inner one cannot outlive its owner.
        p.client = std::shared_ptr<Client>(p.author, &p.author->client);
        p.profile = *await(p.client->author.getAuthorProfile(p.author->session->currentSession()->authUserId));
        p.profile.penName = penName;
        return p;
    }

    // Builds the provider scope of one person's app. Server calls go through that person's client,
    // while preferences, registries and the cache folder are shared by all scopes of a test.
    // Retries do not wait, connectivity reports online, and the AI features are off. The
    // preference store is passed as a raw pointer, so a scope must not outlive the fixture.
    std::unique_ptr<ProviderContainer> containerFor(const Person& p) {
        // The profile is copied here, so later changes to the person do not reach a container that
        // already exists.
        const AuthorProfile me = p.profile;
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            clientProvider.overrideWithValue(p.client),
            cacheStoreProvider.overrideWithValue(
                std::make_shared<CacheStore>(dataDir.filePath(QStringLiteral("cache")))),
            preferenceStoreProvider.overrideWithValue(prefs.get()),
            registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)),
            fetchRetryDelayProvider.overrideWithValue(
                [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; }),
            connectivityProvider.overrideWith([](Ref, StreamSink<bool> sink) { sink.add(true); }),
            authorProfileProvider.overrideWith([me](Ref) -> QCoro::Task<AuthorProfile> { co_return me; }),
            aiEnabledProvider.overrideWithValue(false),
            questsEnabledProvider.overrideWithValue(true),
        });
    }

    void SetUp() override {
        setAppContext(std::make_shared<AppContext>());
        owner = signUp("owner@example.com", "Ada");
        editor = signUp("editor@example.com", "Bea");
        viewer = signUp("viewer@example.com", "Cy");
        Client& c = *owner.client;
        // The records are created from the outside in, since each request needs the id or record
        // of its parent: project, book, draft, chapter, scene.
        project = await(c.projects.createProject(NewProjectRequest{.authorProfile = owner.profile, .name = "Novel"}));
        await(c.projects.setAuthorCurrentProject(owner.profile, project.id));
        // The local profile has to agree with what the server was just told, because containerFor
        // serves this copy as the signed-in author and the workspace finds its project from it.
        owner.profile.currentProjectId = project.id;
        book = await(c.projects.createBook(NewBookRequest{.project = project, .title = "Tides"}));
        const Draft draft = await(c.projects.createDraft(NewDraftRequest{.name = "First draft", .bookId = book.id}));
        // Without the initial scene, "Arrival" is the chapter's only scene.
        chapter = await(c.projects.createChapter(
            NewChapterRequest{.draftId = draft.id, .title = "Harbour", .skipInitialScene = true}));
        scene = *await(c.projects.createScene(NewSceneRequest{.chapterId = chapter.id, .name = "Arrival"}));
        // The chapter record was returned before the scene existed, so the scene is added to the
        // local copy by hand. The first test builds its chapter outline from this record.
        RecordList<Scene> list;
        list.push_back(scene);
        chapter.scenes = list;
        // In the raw string literals the \n stays a backslash and an n, which JSON then reads as a
        // newline. The document therefore ends with a line break, and that is why later edits stop
        // at length minus one.
        await(
            c.projects.saveSceneContent(scene.id, std::string(R"([{"insert":")") + kOriginal + R"(\n"}])", 11, 11, 50));
        // The project's character template names the "Role" field "Occupation" on the card.
        WorldNodeTemplate character;
        character.projectId = project.id;
        character.name = "Crew";
        character.type = WorldNodeType::character;
        WorldNodeTemplateField role;
        role.name = "Role";
        role.label = "Occupation";
        role.fieldType = "text";
        character.fields.push_back(role);
        // The saved record is kept because the node below needs the id it carries to be tied to
        // the template.
        const WorldNodeTemplate savedTemplate = await(c.world.saveTemplate(character));
        WorldNode node;
        node.projectId = project.id;
        node.templateId = savedTemplate.id;
        node.name = "Mara Vell";
        node.type = WorldNodeType::character;
        node.notes = R"([{"insert":"A harbour pilot who hears storms coming.\n"}])";
        // Extra fields are keyed by the field's name, not its label: the value is stored under
        // "Role", and the card is expected to read "Occupation: Pilot".
        node.extraFields.emplace();
        (*node.extraFields)["Role"] = "Pilot";
        node.tags = std::vector<std::string>{"crew"};
        node.createdAt = DateTime::now();
        mara = await(c.world.createNode(node));

        prefs = std::make_unique<PreferenceStore>(dataDir.filePath(QStringLiteral("prefs.ini")));
        // A delay of one second lets the waits on stored text see the autosave soon. It is set
        // before any container exists, so every editor in the test starts with it.
        prefs->setInt(QString::fromLatin1(preference_keys::kAutoSaveDelaySeconds), 1);
        QDir().mkpath(dataDir.filePath(QStringLiteral("cache")));
        registerWorkspace(*registries);
        registerManuscript(*registries);
        registerWritingRail(*registries);
    }

    void TearDown() override { setAppContext(nullptr); }

    // The owner invites someone to the book; they accept from their shared-with-me list.
    void share(const Person& who, const std::string& email, BookCollaboratorRole role) {
        // The current author is global while a container belongs to one person, so the two are
        // switched together, here and wherever a test changes sides. After this helper the invited
        // person is still the current author.
        setCurrentAuthor(owner.profile);
        auto ownerScope = containerFor(owner);
        await(CollaboratorActions::invite(*ownerScope, book.id, email, role, "Tides"));
        setCurrentAuthor(who.profile);
        auto scope = containerFor(who);
        const auto invites = await(who.client->collaborator.getSharedWithMe(who.profile.id));
        // Each person is invited to one book only, so invites[0] below is the right one. A failed
        // ASSERT leaves just this helper, and the test body goes on.
        ASSERT_EQ(invites.size(), 1u);
        const BookCollaborator accepted = await(CollaboratorActions::acceptInvite(*scope, invites[0]));
        EXPECT_EQ(accepted.role, role);
    }
};

// Runs as one long story because each part needs what the last one left on the server. The scene
// goes from the original, to the original plus " A gull cried." with "old " marked as deleted, to
// the same words without marks, to the owner's rewrite, and back to the reviewed text through the
// snapshot.
TEST_F(ReviewE2E, SharedBookReviewSnapshotsAndMentions) {
    share(editor, "editor@example.com", BookCollaboratorRole::editor);
    share(viewer, "viewer@example.com", BookCollaboratorRole::viewer);

    // The editor opens the shared scene: every edit becomes a tracked change.
    {
        setCurrentAuthor(editor.profile);
        auto scope = containerFor(editor);
        QWidget window;
        rich_text_editor::installRichLocalizations(
            &window, rich_text_editor::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
        auto* row = new QHBoxLayout(&window);
        DocumentEditorConfig config{scene.id, ChapterOutline::of(chapter), std::nullopt, false, true};
        // The editor is held by a unique_ptr and also has the window as its parent. Being declared
        // after the window, it is destroyed first and leaves the parent's list of children, so it
        // is not deleted twice.
        auto docEditor = makeDocumentEditor(*scope, config, {}, &window);
        DocumentEditorState& state = docEditor->state();
        // The panels ask for the state through this function instead of holding it. The function
        // refers to the editor's own state, so it can only be called while docEditor lives.
        EditorStateSource source = [&state] { return &state; };
        auto* side = new QWidget(&window);
        side->setFixedWidth(340);
        auto* column = new QVBoxLayout(side);
        auto* track = new TrackChangesPanel(source, scene.id, side);
        auto* comments = new CommentsPanel(*scope, source, scene.id, {}, side);
        column->addWidget(track, 1);
        column->addWidget(comments, 2);
        row->addWidget(docEditor.get(), 1);
        row->addWidget(side);
        window.resize(1300, 800);
        window.show();
        // The controller fetched next exists only once the scene has loaded.
        ASSERT_TRUE(waitForServer([&] { return state.isLoaded(scene.id); }));
        auto* c = state.existingController(scene.id);
        // A sentence typed at the end, the word "old " deleted.
        const int end = c->document().length() - 1;
        c->replaceText(end, 0, QStringLiteral(" A gull cried."), rich_text_editor::TextSelection::collapsed(end + 14));
        // Waiting for the first change to be recorded keeps the insertion and the deletion apart,
        // so they count as two changes.
        ASSERT_TRUE(waitUntil([&] { return state.getTrackedChanges(scene.id).size() == 1; }));
        const int old = QString::fromUtf8(kOriginal).indexOf(QStringLiteral("old "));
        // The insertion came after this point, so offset 24 still holds. Under tracking the four
        // characters are marked and not removed, which is why the plain text checked below still
        // contains "old ".
        c->replaceText(old, 4, QString(), rich_text_editor::TextSelection::collapsed(old));
        ASSERT_TRUE(waitUntil([&] { return track->countLabel()->text() == QStringLiteral("2 pending changes"); }));
        EXPECT_EQ(c->document().toPlainText().trimmed(),
                  QString::fromUtf8(kOriginal) + QStringLiteral(" A gull cried."));
        // An editor that tracks its own edits cannot accept them.
        EXPECT_FALSE(track->acceptAllButton()->isEnabled());

        // A comment on "The boats were still".
        const int quote = QString::fromUtf8(kOriginal).indexOf(QStringLiteral("The boats"));
        state.onSceneFocused(scene.id);
        // The selection decides what the comment quotes. It covers 37 to 57, twenty characters,
        // and stops before the full stop; the owner later sees exactly "The boats were still" as
        // the quote.
        c->updateSelection(rich_text_editor::TextSelection::range(quote, quote + 20));
        comments->composer()->setPlainText(QStringLiteral("Is this too quiet?"));
        comments->addButton()->click();
        // Both conditions are needed: the thread has to be listed and the post finished before the
        // composer is expected to be empty.
        ASSERT_TRUE(waitForServer([&] { return comments->threadViews().size() == 1 && !comments->isPosting(); }));
        EXPECT_TRUE(comments->composer()->toPlainText().isEmpty());
        shoot(&window, QStringLiteral("editor_marks_and_panels.png"));

        // The autosave keeps the marks; the server takes it.
        ASSERT_TRUE(
            waitForServer([&] { return !state.hasUnsavedChanges() && storedHasMarks(*editor.client, scene.id); }));
        // The editor is closed only after the save above has been seen on the server, since the
        // owner's part starts from what is stored there.
        docEditor.reset();
    }

    // A raw save that changes untracked text is refused to the editor, and any save to a viewer.
    const std::string untracked = R"([{"insert":"Mara Vell walked to the harbour.\n"}])";
    EXPECT_EQ(statusOf([&] { await(editor.client->projects.saveSceneContent(scene.id, untracked, 6, 0, 30)); }), 403);
    EXPECT_EQ(statusOf([&] { await(viewer.client->projects.saveSceneContent(scene.id, untracked, 6, 0, 30)); }), 403);

    // The owner's workspace: the chapter tab with the writing rail.
    setCurrentAuthor(owner.profile);
    auto scope = containerFor(owner);
    // Held by pointer so that the window can be destroyed at a chosen moment, while the scope its
    // widgets read from still exists.
    auto window = std::make_unique<QWidget>();
    rich_text_editor::installRichLocalizations(
        window.get(), rich_text_editor::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    window->resize(1440, 900);
    auto* section = new WorkspaceSection(*scope, window.get());
    // No layout manages the section, so it is sized to the window by hand.
    section->setGeometry(window->rect());
    window->show();
    // A tab is opened only after the workspace has found its project, which it takes from the
    // owner's current project.
    ASSERT_TRUE(waitForServer([&] { return section->controller().projectId().has_value(); }));
    section->controller().openTab(WorkspaceTab(QStringLiteral("chapter"), QString::fromStdString(chapter.id.toString()),
                                               QStringLiteral("Harbour")));
    // Looks the tab up on each call and gives null until it is built, so the waits below can poll
    // it without keeping a pointer that may go stale.
    auto host = [&] { return window->findChild<ManuscriptTabWithRail*>(); };
    ASSERT_TRUE(
        waitForServer([&] { return host() && host()->editor() && host()->editor()->state().isLoaded(scene.id); }));
    DocumentEditor* ownerEditor = host()->editor();
    DocumentEditorState& state = ownerEditor->state();
    // The rail reads its stored preferences on its own time. The test requests a tool only after
    // that read, so the two do not compete.
    ASSERT_TRUE(waitUntil([&] { return host()->rail()->preferencesRead(); }));
    // Focusing the scene is what makes the rail follow it. The badge then counts the two changes
    // the editor left in the stored scene.
    state.onSceneFocused(scene.id);
    ASSERT_TRUE(waitUntil([&] { return host()->rail()->sceneId() == std::optional<UuidValue>(scene.id); }));
    ASSERT_TRUE(waitUntil([&] { return host()->rail()->badgeText(WritingTool::trackChanges) == QStringLiteral("2"); }));

    host()->rail()->requestTool(WritingTool::trackChanges);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<TrackChangesPanel*>() != nullptr; }));
    auto* track = window->findChild<TrackChangesPanel*>();
    ASSERT_TRUE(waitUntil([&] { return track->countLabel()->text() == QStringLiteral("2 pending changes"); }));
    EXPECT_TRUE(track->acceptAllButton()->isEnabled());
    shoot(window.get(), QStringLiteral("owner_marks_and_panel.png"));
    // Accept the sentence, reject the deletion.
    auto labels = [&] {
        // The labels are collected afresh each time because the panel rebuilds its items after
        // every decision. isVisibleTo leaves out items that are hidden inside the panel.
        std::vector<QLabel*> out;
        for (QLabel* l : track->findChildren<QLabel*>(QStringLiteral("changeLabel")))
            if (l->isVisibleTo(track)) out.push_back(l);
        return out;
    };
    // Finds a change by how its label begins, then presses the named button in the same item, so
    // the action cannot land on another change. It returns straight after the click, since the
    // list it walks may be out of date by then. False means not found yet, which lets waitUntil
    // try again.
    auto pressOn = [&](const QString& labelStart, const QString& button) {
        for (QLabel* l : labels())
            if (l->text().startsWith(labelStart)) {
                l->parentWidget()->findChild<QPushButton*>(button)->click();
                return true;
            }
        return false;
    };
    // The rebuilt items show on the next turn of the event loop.
    ASSERT_TRUE(waitUntil([&] { return pressOn(QStringLiteral("Inserted by Bea"), QStringLiteral("acceptChange")); }));
    ASSERT_TRUE(waitUntil([&] { return track->countLabel()->text() == QStringLiteral("1 pending change"); }));
    ASSERT_TRUE(waitUntil([&] { return pressOn(QStringLiteral("Deleted by Bea"), QStringLiteral("rejectChange")); }));
    ASSERT_TRUE(waitUntil([&] { return track->countLabel()->text() == QStringLiteral("0 pending changes"); }));
    // Accepting the insertion keeps the new sentence and rejecting the deletion keeps "old ", so
    // the outcome is the original plus that sentence.
    const std::string reviewed = std::string(kOriginal) + " A gull cried.";
    // The text alone would prove nothing: storedText ignores marks, so it gave this same string
    // before the review. Only the missing marks show that the reviewed scene was saved.
    ASSERT_TRUE(waitForServer(
        [&] { return storedText(*owner.client, scene.id) == reviewed && !storedHasMarks(*owner.client, scene.id); }));

    // The comment with its quote: a reply, then resolved.
    host()->rail()->requestTool(WritingTool::comments);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<CommentsPanel*>() != nullptr; }));
    auto* comments = window->findChild<CommentsPanel*>();
    ASSERT_TRUE(waitForServer([&] { return comments->threadViews().size() == 1; }));
    CommentThreadView* thread = comments->threadViews()[0];
    EXPECT_EQ(thread->findChild<QLabel*>(QStringLiteral("commentQuoteText"))->text(),
              QStringLiteral("\"The boats were still\""));
    thread->toggleReply();
    thread->replyField()->setPlainText(QStringLiteral("Keep it quiet."));
    thread->submitReply();
    // The threads are fetched from the panel again instead of reusing the earlier pointer, because
    // the list may have been rebuilt once the reply arrived.
    ASSERT_TRUE(waitForServer([&] {
        return comments->threadViews().size() == 1 && comments->threadViews()[0]->thread().replies.size() == 1;
    }));
    shoot(window.get(), QStringLiteral("comment_thread.png"));
    comments->threadViews()[0]->toggleResolve();
    // A resolved thread leaves the panel but is not deleted: the server still returns two records,
    // the comment and its reply.
    ASSERT_TRUE(waitForServer([&] { return comments->threadViews().empty(); }));
    const auto stored = await(owner.client->comment.getCommentsForScene(scene.id));
    ASSERT_EQ(stored.size(), 2u);

    // A snapshot "Before", a rewrite, the comparison, and the snapshot restored.
    host()->rail()->requestTool(WritingTool::revisions);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<RevisionsPanel*>() != nullptr; }));
    auto* revisions = window->findChild<RevisionsPanel*>();
    ASSERT_TRUE(waitForServer([&] { return revisions->countLabel()->text() == QStringLiteral("0 snapshots"); }));
    revisions->takeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return window->findChild<QLineEdit*>(QStringLiteral("snapshotName")) != nullptr; }));
    auto* name = window->findChild<QLineEdit*>(QStringLiteral("snapshotName"));
    name->setText(QStringLiteral("Before"));
    // Emitting the signal stands in for pressing Enter in the name field, which confirms the
    // snapshot.
    Q_EMIT name->returnPressed();
    ASSERT_TRUE(waitForServer([&] { return revisions->countLabel()->text() == QStringLiteral("1 snapshot"); }));
    auto* c = state.existingController(scene.id);
    const QString rewrite = QStringLiteral("Mara Vell sailed out before dawn. The boats were still.");
    // Replaces everything except the closing newline. The new sentence keeps "Mara Vell" at the
    // start for the mention check, and changes "walked" to "sailed" for the comparison.
    c->replaceText(0, c->document().length() - 1, rewrite,
                   rich_text_editor::TextSelection::collapsed(int(rewrite.size())));
    // The rewrite must reach the server first. Otherwise the wait after the restore could pass on
    // the old reviewed text, which is the same string.
    ASSERT_TRUE(waitForServer([&] { return storedText(*owner.client, scene.id) == rewrite.toStdString(); }));
    ASSERT_TRUE(waitUntil([&] { return revisions->findChild<QWidget*>(QStringLiteral("revisionCard")) != nullptr; }));
    release(revisions->findChild<QWidget*>(QStringLiteral("revisionCard")));
    ASSERT_TRUE(waitUntil([&] { return window->findChild<RevisionDiffView*>() != nullptr; }));
    auto* diff = window->findChild<RevisionDiffView*>();
    // The comparison finishes later than the view appears, so its operations are read only once it
    // is done.
    ASSERT_TRUE(waitUntil([&] { return !diff->isComparing(); }));
    bool removed = false, added = false;
    // The snapshot is the old side and the current text the new one, so "walked" is removed and
    // "sailed" is added. The match is exact, so each word must be an operation of its own, without
    // spaces around it.
    for (const DiffOp& op : diff->ops()) {
        removed |= op.type == DiffOpType::Delete && op.text == QStringLiteral("walked");
        added |= op.type == DiffOpType::Insert && op.text == QStringLiteral("sailed");
    }
    EXPECT_TRUE(removed && added);
    shoot(window.get(), QStringLiteral("comparison.png"));
    // This button only opens a confirmation. The text changes after "Restore" is pressed there,
    // and the search is limited to that dialog so that another button with the same text is not
    // hit.
    window->findChild<QAbstractButton*>(QStringLiteral("restoreFromDiff"))->click();
    ASSERT_TRUE(
        waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("restoreSnapshotDialog")) != nullptr; }));
    buttonWithText(window->findChild<QWidget*>(QStringLiteral("restoreSnapshotDialog")), QStringLiteral("Restore"))
        ->click();
    ASSERT_TRUE(waitUntil([&] { return window->findChild<RevisionDiffView*>() == nullptr; }));
    ASSERT_TRUE(
        waitForServer([&] { return storedText(*owner.client, scene.id) == reviewed && !state.hasUnsavedChanges(); }));

    // The mention of Mara Vell: marked after the pause, hovered, reported.
    auto* view = ownerEditor->sceneEditor(scene.id);
    ASSERT_TRUE(waitForServer([&] {
        // The controller is fetched on every pass, since the restore may have put another one in
        // place. Offset 2 with length 1 is the "r" of "Mara", which carries the node attribute
        // once the mention has been marked.
        c = state.existingController(scene.id);
        const auto* a = c->document().collectStyle(2, 1).attribute("worldNode");
        return a && a->value().is_string();
    }));
    // Position 3 lies between "r" and "a" in "Mara", so the middle of its caret is a point well
    // inside the mention.
    const QRectF caret = view->upToDateRenderEditor().getLocalRectForCaret(rich_text_editor::TextPosition{3});
    const QPointF at = caret.center();
    // A move without buttons is a hover, not a drag. It goes to the viewport because that is the
    // widget of a scroll area that receives mouse events.
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    ASSERT_TRUE(waitUntil([&] {
        auto* card = ownerEditor->findChild<QWidget*>(QStringLiteral("worldNodeHoverCard"));
        return card && card->isVisible();
    }));
    auto* card = ownerEditor->findChild<QWidget*>(QStringLiteral("worldNodeHoverCard"));
    // The card can be visible before its contents are filled in, so the name label is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return card->findChild<QLabel*>(QStringLiteral("hoverNodeName")) != nullptr; }));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("hoverNodeName"))->text(), QStringLiteral("Mara Vell"));
    // The field under its template's label.
    ASSERT_TRUE(waitUntil([&] {
        // The search covers the whole editor and not the card found above, because the card may be
        // built again while this polls.
        for (QLabel* l : ownerEditor->findChildren<QLabel*>(QStringLiteral("hoverField")))
            if (l->text() == QStringLiteral("<b>Occupation:</b> Pilot")) return true;
        // The templates were still loading when the card was built: it is built again on the next hover.
        QMouseEvent again(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &again);
        return false;
    }));
    shoot(window.get(), QStringLiteral("hover_card.png"));
    // The mention must also be reported to the server, with the id of the node made in SetUp and
    // no other node beside it.
    ASSERT_TRUE(waitForServer([&] {
        const auto mentioned = await(owner.client->worldNodeMention.getMentionedWorldNodes(scene.id));
        return mentioned.size() == 1 && mentioned[0].id == mara.id;
    }));

    // The book's tab: its counts and who it is shared with.
    section->controller().openTab(
        WorkspaceTab(QStringLiteral("book"), QString::fromStdString(book.id.toString()), QStringLiteral("Tides")));
    ASSERT_TRUE(waitForServer([&] { return window->findChild<BookDetailsView*>() != nullptr; }));
    auto* details = window->findChild<BookDetailsView*>();
    QStringList figures;
    for (QLabel* l : details->findChildren<QLabel*>(QStringLiteral("bookStatValue"))) figures << l->text();
    // A new book comes with a draft, chapter and scene of its own: count what the project holds.
    const auto* loaded = scope->read(initialLoadProvider).valueOrNull();
    ASSERT_TRUE(loaded && *loaded && (*loaded)->books);
    BookCounts expected;
    for (const Book& b : *(*loaded)->books)
        if (b.id == book.id) expected = bookCounts(b);
    // Keeps the comparison below from passing on a row of zeros. The figures are compared in
    // order: drafts, chapters, scenes.
    EXPECT_GE(expected.scenes, 1);
    EXPECT_EQ(figures, (QStringList{QString::number(expected.drafts), QString::number(expected.chapters),
                                    QString::number(expected.scenes)}));
    // One row for the editor and one for the viewer; the owner is not listed as a collaborator.
    ASSERT_TRUE(
        waitForServer([&] { return details->findChildren<QWidget*>(QStringLiteral("collaboratorRow")).size() == 2; }));
    shoot(window.get(), QStringLiteral("book_details.png"));
    // Destroyed here, while the scope and the fixture's stores that its widgets use are still
    // alive.
    window.reset();
}

// The shared-book view as the collaboration screens open it: the binder, the editor for the
// role, the rail with comments, and "Back to my books" saving what was typed first.
TEST_F(ReviewE2E, SharedBookViewFollowsTheRoleAndSavesBeforeGoingBack) {
    // The binder opens the book's active draft: the one holding "Arrival".
    ASSERT_TRUE(await(owner.client->projects.setDraftActive(chapter.draftId)));
    share(editor, "editor@example.com", BookCollaboratorRole::editor);
    share(viewer, "viewer@example.com", BookCollaboratorRole::viewer);
    // Opens the shared book by setting the active collaboration on a section that is already
    // shown. The lambda returns a value, so ASSERT cannot be used in it; it records the failure
    // and gives null, which the caller asserts on. The section belongs to the window passed in.
    const auto openAs = [&](const Person& who, QWidget& window, ProviderContainer& scope) -> WorkspaceSection* {
        auto shared = await(who.client->collaborator.getSharedWithMe(who.profile.id));
        EXPECT_EQ(shared.size(), 1u);
        if (shared.empty()) return nullptr;
        BookCollaborator collaboration = shared[0];
        // When the listed collaboration comes without its book, the fixture's copy is filled in.
        if (!collaboration.book) collaboration.book = book;
        auto* section = new WorkspaceSection(scope, &window);
        section->setGeometry(window.rect());
        window.show();
        scope.read(activeSharedCollaborationProvider.notifier()).set(collaboration);
        return section;
    };
    // Gives the visible row titled "Arrival", or null while the binder is still loading. It is
    // called again for each use, so a rebuilt binder leaves no stale pointer.
    const auto sceneRow = [](QWidget* root) -> QPushButton* {
        for (auto* row : root->findChildren<QPushButton*>(QStringLiteral("sharedSceneRow")))
            if (row->isVisible() && row->text() == QStringLiteral("Arrival")) return row;
        return nullptr;
    };

    // The editor: every edit is tracked; "Back to my books" saves it before the view goes.
    {
        setCurrentAuthor(editor.profile);
        auto scope = containerFor(editor);
        // Declared after the scope so that it is destroyed before it, since the widgets inside
        // read from the scope.
        QWidget window;
        window.resize(1440, 900);
        WorkspaceSection* section = openAs(editor, window, *scope);
        ASSERT_TRUE(section);
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<SharedBookView*>(section->sharedBookView()) != nullptr; }));
        auto* view = qobject_cast<SharedBookView*>(section->sharedBookView());
        EXPECT_EQ(view->promptText(), QStringLiteral("Select a scene to start reading or editing."));
        EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("sharedBookTitle"))->text(), QStringLiteral("Tides"));
        ASSERT_TRUE(waitForServer([&] { return sceneRow(view) != nullptr; }));
        shoot(&window, QStringLiteral("shared_book_binder.png"));
        sceneRow(view)->click();
        ASSERT_TRUE(waitForServer([&] { return view->editor() && view->editor()->state().isLoaded(scene.id); }));
        EXPECT_TRUE(view->promptText().isEmpty());
        DocumentEditorState& state = view->editor()->state();
        // Here the view derives the settings from the collaborator's role, while the first test
        // passes its configuration in directly.
        EXPECT_TRUE(state.config().trackChanges);
        EXPECT_FALSE(state.config().readOnly);
        // The rail follows the scene (its tool is what this run last chose, comments at first).
        ASSERT_TRUE(
            waitUntil([&] { return view->rail() && view->rail()->sceneId() == std::optional<UuidValue>(scene.id); }));
        ASSERT_TRUE(waitUntil([&] { return sceneRow(view) && sceneRow(view)->property("selected").toBool(); }));
        auto* c = state.existingController(scene.id);
        const int end = c->document().length() - 1;
        // The same insertion before the closing newline as in the first test: at 58, with 15
        // characters, leaving the caret at 73.
        c->replaceText(end, 0, QStringLiteral(" The bell rang."), rich_text_editor::TextSelection::collapsed(end + 15));
        // The edit has to be registered as a change before the view is closed, or the check for
        // stored marks would prove nothing.
        ASSERT_TRUE(waitUntil([&] { return state.getTrackedChanges(scene.id).size() == 1; }));
        shoot(&window, QStringLiteral("shared_book_view.png"));
        // Straight back, before the autosave: the text is on the server when the view has gone.
        view->closeButton()->click();
        // From here on view, state and c point to destroyed objects and must not be used.
        ASSERT_TRUE(waitForServer([&] { return section->sharedBookView() == nullptr; }));
        EXPECT_FALSE(scope->read(activeSharedCollaborationProvider).has_value());
        // Read once and not polled, on purpose: a save that finished only after the view had gone
        // would fail here.
        EXPECT_NE(storedText(*editor.client, scene.id).find("The bell rang."), std::string::npos);
        EXPECT_TRUE(storedHasMarks(*editor.client, scene.id));
        shoot(&window, QStringLiteral("back_to_my_books.png"));
    }

    // The viewer reads: the editor is read-only.
    {
        setCurrentAuthor(viewer.profile);
        auto scope = containerFor(viewer);
        QWidget window;
        window.resize(1440, 900);
        WorkspaceSection* section = openAs(viewer, window, *scope);
        ASSERT_TRUE(section);
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<SharedBookView*>(section->sharedBookView()) != nullptr; }));
        auto* view = qobject_cast<SharedBookView*>(section->sharedBookView());
        ASSERT_TRUE(waitForServer([&] { return sceneRow(view) != nullptr; }));
        sceneRow(view)->click();
        ASSERT_TRUE(waitForServer([&] { return view->editor() && view->editor()->state().isLoaded(scene.id); }));
        // The restriction is checked in two places, the configuration chosen for the role and the
        // controller that takes the edits.
        EXPECT_TRUE(view->editor()->state().config().readOnly);
        EXPECT_TRUE(view->editor()->state().existingController(scene.id)->readOnly());
    }
}

}  // namespace
