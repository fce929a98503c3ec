// Typing in the whole studio, killed (SIGKILL) while the author types: whatever the status bar
// called saved is there after a restart, from the server or the cache, and the journal offers
// back what was typed after the last save. The studio runs as a child process (this program in
// its typist role), so the kill takes everything the process held in memory, as a crash would.
//
// The typist types " w1", " w2", … into one scene with key events, one word every 250 ms, and
// prints what it sees on its standard output, one line each:
//   loaded N      the scene opened with the words w1..wN (anything else prints "corrupt <text>")
//   restored N    the journal was offered and "Restore" gave back w1..wN
//   typed N       wN was typed
//   claim N       the status bar said that w1..wN are saved ("All changes saved", "Saved on
//                 this computer — waiting for the server", or "Unsaved changes (+K)" with
//                 "Words: N+K")
//   sending N     the editor began a save of w1..wN
//   kept N        that save ended on the server or on disk (no error)
//   journal N     the journal on disk holds w1..wN
//
// Bounds on what a kill loses are counted in these events, on the editor's own clock (its save
// schedule, its journal), not in seconds: a loaded machine stretches every real time.

#include "studio_harness.h"
#include "studio_project.h"

#include "features/manuscript/document_editor.h"
#include "features/manuscript/document_editor_state.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "shell/app/app_root.h"
#include "shell/main_screen/main_screen.h"
#include "shell/sign_in/email_sign_in_controller.h"
#include "shell/sign_in/email_sign_in_view.h"
#include "shell/startup/startup_widgets.h"
#include "shell/sign_in/sign_in_screen.h"
#include "shell/top_bar/top_window_bar.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"

#include "controller/rich_controller.h"
#include "editor/rich_editor.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/json.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <optional>

using namespace tessarine_studio;
using namespace tessarine_testing;
using namespace std::chrono_literals;

namespace {

constexpr int kWordEveryMs = 250;
const char kEmail[] = "typist@example.org";
const char kPassword[] = "a long typing session";

// The session between runs of the typist, in its own test folder.
class FolderSessionStore final : public tessarine_client::SessionStore {
public:
    explicit FolderSessionStore(QString path) : path_(std::move(path)) {}
    QCoro::Task<std::optional<std::string>> read() override {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) co_return std::nullopt;
        co_return file.readAll().toStdString();
    }
    QCoro::Task<void> write(std::string value) override {
        QSaveFile file(path_);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(value.data(), qint64(value.size()));
            file.commit();
        }
        co_return;
    }
    QCoro::Task<void> remove() override {
        QFile::remove(path_);
        co_return;
    }

private:
    QString path_;
};

void say(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// w1..wN as typed: N, or none when the text is anything else.
std::optional<int> typedWords(const QString& plain) {
    const QStringList words = plain.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < words.size(); ++i)
        if (words[i] != QStringLiteral("w%1").arg(i + 1)) return std::nullopt;
    return int(words.size());
}

// The words the status bar says are saved, or none while it says neither.
std::optional<int> claimedWords(const DocumentEditor& editor) {
    static const QRegularExpression wordsText(QStringLiteral("^Words: (\\d+)$"));
    static const QRegularExpression unsavedText(QStringLiteral("^Unsaved changes \\(([+-]?\\d+)\\)$"));
    const auto words = wordsText.match(editor.wordsLabel()->text());
    if (!words.hasMatch()) return std::nullopt;
    const int shown = words.captured(1).toInt();
    const QString status = editor.statusLabel()->text();
    // Saved on disk in the offline queue counts: it survives the kill as well.
    if (status == QStringLiteral("All changes saved") ||
        status == QStringLiteral("Saved on this computer — waiting for the server"))
        return shown;
    const auto unsaved = unsavedText.match(status);
    if (!unsaved.hasMatch()) return std::nullopt;
    return shown - unsaved.captured(1).toInt();
}

// The words of a journal's text (a delta of inserts), or none when it is no such text.
std::optional<int> journalWords(const QByteArray& json) {
    try {
        const auto delta = tessarine_client::parseJson(json.toStdString());
        if (!delta.is_array()) return std::nullopt;
        std::string plain;
        for (const auto& op : delta)
            if (op.is_object() && op.contains("insert") && op["insert"].is_string()) plain += op["insert"].get<std::string>();
        return typedWords(QString::fromStdString(plain));
    } catch (...) {
        return std::nullopt;
    }
}

DocumentEditor* openEditor(QWidget* window) {
    for (auto* editor : window->findChildren<DocumentEditor*>())
        if (editor->isVisible()) return editor;
    return nullptr;
}

QString envText(const char* name) { return qEnvironmentVariable(name); }

}  // namespace

// The typist: the studio of the folder in TESSARINE_TYPIST_DIR, against the server at
// TESSARINE_TYPIST_SERVER; types for TESSARINE_TYPIST_SECONDS (then ends by itself), offline
// when TESSARINE_TYPIST_OFFLINE is 1. Skipped when run as a test of its own.
TEST(Typist, TypesIntoOneSceneUntilKilled) {
    const QString folder = envText("TESSARINE_TYPIST_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "the typist runs only as the child of the kill tests";
    const std::string address = envText("TESSARINE_TYPIST_SERVER").toStdString();
    const int seconds = envText("TESSARINE_TYPIST_SECONDS").toInt();
    const bool offline = envText("TESSARINE_TYPIST_OFFLINE") == QStringLiteral("1");
    const QString shots = envText("TESSARINE_TYPIST_SHOTS");
    const QDir dir(folder);

    PreferenceStore prefs(dir.filePath(QStringLiteral("prefs.ini")));
    auto network = std::make_shared<FakeConnectivity>();
    auto keychain = std::make_shared<FolderSessionStore>(dir.filePath(QStringLiteral("session")));
    const bool firstRun = !QFile::exists(dir.filePath(QStringLiteral("scene")));
    auto studio = startStudioOn(address, keychain, dir.filePath(QStringLiteral("cache")), prefs, network);
    ASSERT_TRUE(waitForServer([&] { return studio->state() == AppBootstrap::State::done; }));
    // Later runs are signed in from the kept session; the form is the way in otherwise.
    auto* form = studio->root()->signInScreen()->form();
    const bool signedIn = waitForServer([&] {
        return mainScreenOf(*studio) != nullptr ||
               (form && form->isVisible() && form->controller().screen() == EmailFlowScreen::login);
    });
    ASSERT_TRUE(signedIn);
    if (!mainScreenOf(*studio)) {
        typeInto(form->emailField(), QString::fromLatin1(kEmail));
        typeInto(form->passwordField(), QString::fromLatin1(kPassword));
        click(form->primaryButton());
    }
    ASSERT_TRUE(waitForServer([&] { return mainScreenOf(*studio) != nullptr; })) << "not signed in";

    QString sceneId;
    if (firstRun) {
        tessarine_client::Project project;
        ASSERT_NO_FATAL_FAILURE(makeCurrentProject(*studio, "Typing", project));
        auto& client = clientOf(*studio);
        const auto book = await(client.projects.createBook({.project = project, .title = "Steady"}));
        const auto draft = await(client.projects.createDraft({.name = "First draft", .bookId = book.id}));
        const auto chapter =
            await(client.projects.createChapter({.draftId = draft.id, .title = "One", .skipInitialScene = true}));
        const auto scene = await(client.projects.createScene({.chapterId = chapter.id, .name = "Scene 1"}));
        ASSERT_TRUE(scene);
        ASSERT_TRUE(await(client.projects.setDraftActive(draft.id)));
        containerOf(*studio).invalidate(initialLoadProvider);
        sceneId = idTextOf(scene->id);
        QSaveFile file(dir.filePath(QStringLiteral("scene")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sceneId.toUtf8());
        ASSERT_TRUE(file.commit());
    } else {
        QFile file(dir.filePath(QStringLiteral("scene")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        sceneId = QString::fromUtf8(file.readAll());
    }

    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::workspace));
    auto controller = containerOf(*studio).read(workspaceControllerProvider);
    controller->openTab(WorkspaceTab(QStringLiteral("scene"), sceneId, QStringLiteral("Scene 1")));
    DocumentEditor* editor = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        editor = openEditor(studio.get());
        return editor && editor->state().focusedSceneId() &&
               editor->state().isLoaded(*editor->state().focusedSceneId());
    })) << "the scene did not open";
    const SceneId scene = *editor->state().focusedSceneId();
    drainEvents();

    const QString loaded = editor->state().getPlainText(scene).value_or(QString());
    const auto loadedWords = typedWords(loaded);
    if (!loadedWords) say(QStringLiteral("corrupt ") + loaded.simplified());
    say(QStringLiteral("loaded %1").arg(loadedWords.value_or(-1)));
    int next = loadedWords.value_or(0) + 1;

    if (editor->journalBar()->isVisible()) {
        if (!shots.isEmpty()) saveShotTo(*studio, QDir(shots).filePath(QStringLiteral("journal_offered.png")));
        auto* restore = editor->journalBar()->findChild<QAbstractButton*>(QStringLiteral("journalRestore"));
        click(restore);
        const QString restored = editor->state().getPlainText(scene).value_or(QString());
        const auto restoredWords = typedWords(restored);
        if (!restoredWords) say(QStringLiteral("corrupt ") + restored.simplified());
        say(QStringLiteral("restored %1").arg(restoredWords.value_or(-1)));
        next = restoredWords.value_or(0) + 1;
    }
    if (seconds <= 0) {
        if (!shots.isEmpty()) saveShotTo(*studio, QDir(shots).filePath(QStringLiteral("after_restart.png")));
        say(QStringLiteral("done"));
        return;
    }
    if (offline) network->report(QStringLiteral("none"));

    std::optional<int> lastClaim;
    auto report = [&] {
        const auto claim = claimedWords(*editor);
        if (claim && claim != lastClaim) {
            lastClaim = claim;
            say(QStringLiteral("claim %1").arg(*claim));
        }
    };
    QObject::connect(&editor->state(), &DocumentEditorState::changed, editor, report, Qt::QueuedConnection);
    // A save's start and end, as the state goes through them (nothing is typed in between).
    bool saving = false;
    int carrying = 0;
    QObject::connect(&editor->state(), &DocumentEditorState::changed, editor, [&] {
        const SceneStatus status = editor->state().statusOf(scene);
        if (status.saving == saving) return;
        saving = status.saving;
        if (saving) {
            carrying = status.words;
            say(QStringLiteral("sending %1").arg(carrying));
        } else if (!status.lastError) {
            say(QStringLiteral("kept %1").arg(carrying));
        }
    });
    // The journal as it is on disk, looked at before each word.
    const auto store = containerOf(*studio).read(cacheStoreProvider);
    const std::string journalKey = CK::sceneJournal(scene);
    std::optional<CacheStore::FileStamp> journalSeen;
    auto lookAtJournal = [&] {
        if (!store) return;
        const auto stamp = store->stamp(journalKey);
        if (!stamp || stamp == journalSeen) return;
        journalSeen = stamp;
        QFile file(QDir(store->directory()).filePath(CacheStore::fileNameFor(journalKey)));
        if (!file.open(QIODevice::ReadOnly)) return;
        if (const auto words = journalWords(file.readAll())) say(QStringLiteral("journal %1").arg(*words));
    };
    rich_text_editor::RichEditor* view = editor->sceneEditor(scene);
    ASSERT_TRUE(view);
    view->setFocus();
    // Typed at the end of the text, as an author writing on would.
    auto* c = editor->state().existingController(scene);
    c->updateSelection(rich_text_editor::TextSelection::collapsed(c->document().length() - 1));
    const int first = next;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        lookAtJournal();
        sendKeys(view, QStringLiteral(" w%1").arg(next));
        say(QStringLiteral("typed %1").arg(next));
        if (!shots.isEmpty() && next == first + 20) {
            // Five seconds in, as the author sees both bars.
            saveShotTo(*studio, QDir(shots).filePath(QStringLiteral("typing.png")));
            say(QStringLiteral("top %1").arg(mainScreenOf(*studio)->topBar()->saveLabelText()));
            say(QStringLiteral("status %1").arg(editor->statusLabel()->text()));
        }
        ++next;
    });
    typist.start(kWordEveryMs);
    // Bounded: a parent that never kills still ends the typist.
    runFor(std::chrono::seconds(seconds + 30));
}

namespace {

// One run of the typist and what it printed.
class TypistRun {
public:
    TypistRun(const QString& folder, const LocalServer& server, int seconds, bool offline, const QString& shots = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSARINE_TYPIST_DIR"), folder);
        env.insert(QStringLiteral("TESSARINE_TYPIST_SERVER"), QString::fromStdString(server.address()));
        env.insert(QStringLiteral("TESSARINE_TYPIST_SECONDS"), QString::number(seconds));
        env.insert(QStringLiteral("TESSARINE_TYPIST_OFFLINE"), offline ? QStringLiteral("1") : QStringLiteral("0"));
        env.insert(QStringLiteral("TESSARINE_TYPIST_SHOTS"), shots);
        // Its own application folders: nothing of this program's is shared.
        env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { read(); });
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=Typist.TypesIntoOneSceneUntilKilled")});
    }
    ~TypistRun() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // Waits for a line starting with `prefix`; its number, or none when the run ended first.
    std::optional<int> waitFor(const QString& prefix, std::chrono::milliseconds deadline = kServerDeadline) {
        std::optional<int> found;
        waitUntil(
            [&] {
                for (const QString& line : lines_)
                    if (line.startsWith(prefix + QLatin1Char(' '))) found = line.mid(prefix.size() + 1).toInt();
                return found.has_value() || process_.state() == QProcess::NotRunning;
            },
            deadline);
        if (!found) read();
        return found;
    }
    bool said(const QString& line) const { return lines_.contains(line); }
    std::optional<int> last(const QString& prefix) const {
        std::optional<int> value;
        for (const QString& line : lines_)
            if (line.startsWith(prefix + QLatin1Char(' '))) value = line.mid(prefix.size() + 1).toInt();
        return value;
    }
    std::optional<QString> text(const QString& prefix) const {
        for (const QString& line : lines_)
            if (line.startsWith(prefix + QLatin1Char(' '))) return line.mid(prefix.size() + 1);
        return std::nullopt;
    }
    // SIGKILL: nothing of the process runs after this, as in a crash.
    void kill() {
        process_.kill();
        EXPECT_TRUE(process_.waitForFinished(10000));
        read();
    }
    bool waitForEnd() {
        return waitUntil([&] { return process_.state() == QProcess::NotRunning; }, kServerDeadline);
    }
    QString errors() { return QString::fromUtf8(process_.readAllStandardError()).right(4000); }
    const QStringList& lines() const { return lines_; }

private:
    void read() {
        buffer_ += process_.readAllStandardOutput();
        for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
            lines_ << QString::fromUtf8(buffer_.left(end));
            buffer_.remove(0, end + 1);
        }
    }

    QProcess process_;
    QByteArray buffer_;
    QStringList lines_;
};

int killTrials() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TESSARINE_KILL_TRIALS", &ok);
    return ok && n > 0 ? n : 16;
}

}  // namespace

// The author the typist signs in as, made once per server.
static void registerTypist(LocalServer& server) {
    tessarine_client::Client client(server.address());
    await(server.registerAccount(client, kEmail, kPassword));
}

TEST(TypingKill, SteadyTypingForTenSecondsLosesAtMostTheLastTwoSecondsAndTheJournalOffersThem) {
    LocalServer server;
    ASSERT_NO_THROW(registerTypist(server));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString shots = QStringLiteral(TESSARINE_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    const int wordsInTenSeconds = 10000 / kWordEveryMs;
    std::optional<int> claimed, kept, journaled;
    int saves = 0;
    {
        TypistRun run(folder.path(), server, 20, false, shots);
        ASSERT_EQ(run.waitFor(QStringLiteral("loaded")), 0) << run.errors().toStdString();
        ASSERT_TRUE(waitUntil([&] { return run.last(QStringLiteral("typed")) >= wordsInTenSeconds; }, 120s))
            << run.errors().toStdString();
        run.kill();
        claimed = run.last(QStringLiteral("claim"));
        kept = run.last(QStringLiteral("kept"));
        journaled = run.last(QStringLiteral("journal"));
        saves = int(run.lines().filter(QRegularExpression(QStringLiteral("^sending "))).size());
        RecordProperty("saves_begun", saves);
        RecordProperty("words_kept_by_the_last_save", kept.value_or(-1));
        RecordProperty("words_in_the_journal_on_disk", journaled.value_or(-1));
        // While typing steadily, the editor saved without waiting for a pause, the status bar had
        // saves to report, and the top bar told the same.
        ASSERT_TRUE(claimed && kept) << run.lines().join(QLatin1Char('|')).toStdString();
        EXPECT_GT(*claimed, 0);
        EXPECT_GT(*kept, 0);
        EXPECT_LT(*kept, *run.last(QStringLiteral("typed"))) << "a save kept pace with the typing";
        const auto top = run.text(QStringLiteral("top"));
        const auto status = run.text(QStringLiteral("status"));
        ASSERT_TRUE(top && status);
        EXPECT_EQ(*top == QStringLiteral("Unsaved changes"), status->startsWith(QStringLiteral("Unsaved changes")))
            << top->toStdString() << " / " << status->toStdString();
    }
    TypistRun again(folder.path(), server, 0, false, shots);
    const auto loaded = again.waitFor(QStringLiteral("loaded"));
    ASSERT_TRUE(again.waitForEnd());
    ASSERT_TRUE(loaded) << again.errors().toStdString();
    EXPECT_FALSE(again.text(QStringLiteral("corrupt")));
    // Everything called saved is there, and everything a save took before the last one began:
    // what is lost was typed since the editor's last finished save, which began at most one
    // autosave delay (two seconds of its clock) after its first word, as its schedule's own
    // tests show. At most the last save's words and those typed while it was out are lost.
    EXPECT_GE(*loaded, *claimed);
    EXPECT_GE(*loaded, *kept) << saves << " saves began";
    // The journal offers back what the saves had not reached, never less than it held on disk.
    const auto restored = again.last(QStringLiteral("restored"));
    if (restored) { EXPECT_GE(*restored, *loaded); }
    if (journaled && *journaled > *loaded) {
        ASSERT_TRUE(restored) << "no journal offered for " << *journaled - *loaded << " words";
        EXPECT_GE(*restored, *journaled);
    }
}

TEST(TypingKill, EveryTextTheStatusCalledSavedSurvivesAKillAtARandomMoment) {
    LocalServer server;
    ASSERT_NO_THROW(registerTypist(server));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QRandomGenerator random(20261218);
    std::optional<int> claimed;  // of the run before
    int killedWithoutClaim = 0;
    const int trials = killTrials();
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE(trial);
        const bool offline = trial % 2 == 1;
        TypistRun run(folder.path(), server, 30, offline);
        const auto loaded = run.waitFor(QStringLiteral("loaded"));
        ASSERT_TRUE(loaded) << run.errors().toStdString();
        ASSERT_FALSE(run.text(QStringLiteral("corrupt")));
        if (claimed) { EXPECT_GE(*loaded, *claimed) << "the status called " << *claimed << " words saved"; }
        // Killed at a random moment of the typing, from its first word to a few seconds in.
        ASSERT_TRUE(run.waitFor(QStringLiteral("typed"))) << run.errors().toStdString();
        runFor(std::chrono::milliseconds(random.bounded(0, 4000)));
        run.kill();
        claimed = run.last(QStringLiteral("claim"));
        if (!claimed) ++killedWithoutClaim;
    }
    // The last kill is checked by one more start.
    TypistRun last(folder.path(), server, 0, false);
    const auto loaded = last.waitFor(QStringLiteral("loaded"));
    ASSERT_TRUE(last.waitForEnd());
    ASSERT_TRUE(loaded) << last.errors().toStdString();
    if (claimed) { EXPECT_GE(*loaded, *claimed); }
    EXPECT_LT(killedWithoutClaim, trials) << "no run ever reported a save";
}
