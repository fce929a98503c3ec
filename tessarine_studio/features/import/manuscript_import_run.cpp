/*
 * Writes a list of read sections into a book and draft through awaited service calls, one at a
 * time, and returns an outcome holding how the run ended and the message to show. A Run object
 * carries the state: it settles project, book and draft first, then walks the sections in order,
 * the current chapter deciding where a scene goes. Scenes met with no current chapter wait in a
 * queue and later get a chapter of their own. A closed dialog or an unreachable server ends the
 * walk early, while a single failed chapter or scene is listed and the walk goes on.
 */
#include "features/import/manuscript_import_run.h"

#include "core/state/guarded.h"
#include "features/import/import_events.h"
#include "features/import/readers/docx_parser.h"
#include "features/import/readers/markdown_parser.h"

#include <QRegularExpression>

namespace tessarine_studio {

using namespace tessarine_client;

ImportSection ImportSection::fromDocx(const DocxSection& section) {
    const delta_text::Counts counts = section.counts();
    return ImportSection{section.title, section.kind, section.deltaJson, counts.words, counts.chars};
}

// The character count stays 0 here because createScene ignores the section's counts for Markdown
// and takes both numbers from markdownSceneText when it saves.
ImportSection ImportSection::fromMarkdown(const ParsedSection& section) {
    return ImportSection{section.title, section.kind, section.content, section.wordCount(), 0};
}

namespace {

QString plural(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(QString::number(n), QString::fromLatin1(n == 1 ? one : many));
}

// Three items give "a, b and c", two give "a and b"; one item comes back unchanged and an empty
// list gives an empty string, which endedEarly relies on to detect that nothing was made.
QString joinedWithAnd(const QStringList& items) {
    if (items.size() <= 1) return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

QString endedEarly(const QString& lead, const ImportCreated& created) {
    const QString what = describeCreated(created);
    if (what.isEmpty()) return lead + QStringLiteral(" Nothing was created.");
    return lead + QStringLiteral(" Created ") + what + QStringLiteral(".");
}

// The pieces of a Markdown text between horizontal rules, blank ones left out.
QStringList nonBlankPieces(const QString& text) {
    QStringList pieces;
    // Trimming is only the blank test; the piece is kept with its own whitespace.
    for (const QString& piece : MarkdownParser::splitOnHr(text))
        if (!piece.trimmed().isEmpty()) pieces.append(piece);
    return pieces;
}

// One run's state: the outcome it builds and what it has made so far.
class Run {
public:
    Run(ImportServices services, ManuscriptSource source, ImportDestination destination, ImportRunHooks hooks)
        : s_(std::move(services)), source_(source), dest_(std::move(destination)), hooks_(std::move(hooks)) {}

    QCoro::Task<ImportRunOutcome> run(QList<ImportSection> sections);

private:
    ImportServices s_;
    ManuscriptSource source_;
    ImportDestination dest_;
    ImportRunHooks hooks_;
    ImportRunOutcome outcome_;
    // Tally of what this run itself made, used for the cancelled and stopped messages. A book or
    // draft the user chose is never entered, so those messages don't claim it.
    ImportCreated created_;
    QStringList failures_;
    // Scenes created and, where there was text to save, saved. It can fall behind created_.scenes:
    // a scene whose save throws counts there and in failures_, but not here.
    int successes_ = 0;
    // The chapter new scenes go into. Empty until the first chapter section succeeds, and empty
    // again after a chapter that could not be created.
    std::optional<Chapter> chapter_;
    // Scene sections met while chapter_ is empty, in reading order, waiting for placePending.
    QList<ImportSection> pending_;
    UuidValue draftId_;
    bool closed_ = false;
    bool interrupted_ = false;  // a check point saw the dialog closed
    // Set when the server is found unreachable around a chapter creation; the walk ends and the
    // outcome becomes End::stopped.
    bool stopped_ = false;

    bool closed() {
        // Latches: once the hook has answered true it is not asked again. Without a hook the run
        // never counts as closed.
        if (!closed_ && hooks_.isClosed && hooks_.isClosed()) closed_ = true;
        return closed_;
    }
    // A check point: true when the dialog has been closed and the run must end here.
    bool checkpoint() {
        // Separate from closed_ because closing alone doesn't cut the work short; only a check
        // point that still had work ahead marks the run as interrupted.
        if (closed()) interrupted_ = true;
        return interrupted_;
    }
    void status(const QString& text) {
        // The closed test comes first, so no status text is sent once the dialog is known to be
        // closed.
        if (!closed() && hooks_.setStatus) hooks_.setStatus(text);
    }
    // Before a call that only the server can answer: false (and the run stops) when offline.
    bool serverReachable() {
        if (s_.isOnline()) return true;
        stopped_ = true;
        return false;
    }

    QCoro::Task<std::optional<Chapter>> createChapter(QString title);
    // Creates one scene in the current chapter and saves its text; a failure is listed.
    QCoro::Task<void> createScene(QString name, QString content, int words, int chars, QString failure,
                                  bool saveContent = true);
    QCoro::Task<void> chapterOwnText(ImportSection section);
    QCoro::Task<void> sceneSection(ImportSection section);
    QCoro::Task<void> placePending();
};

// An empty result has two meanings: the run must stop, or just this chapter failed. Callers have
// to look at stopped_ before treating it as a plain failure.
QCoro::Task<std::optional<Chapter>> Run::createChapter(QString title) {
    if (!serverReachable()) co_return std::nullopt;
    NewChapterRequest request;
    request.draftId = draftId_;
    request.title = title.toStdString();
    request.skipInitialScene = true;
    try {
        auto pending = s_.createChapter(request);
        Chapter chapter = co_await pending;
        // Counted only after the awaited call returned, so a throwing call leaves the tally
        // untouched.
        ++created_.chapters;
        co_return chapter;
    } catch (...) {
        // A chapter that fails because the server went away ends the run here.
        if (!s_.isOnline()) stopped_ = true;
        co_return std::nullopt;
    }
}

// Needs chapter_ to be set, as it is read without a test. Exceptions end here as one entry in
// failures_, so the caller goes on to its next scene. `words` and `chars` matter only for Word
// sources.
QCoro::Task<void> Run::createScene(QString name, QString content, int words, int chars, QString failure,
                                   bool saveContent) {
    NewSceneRequest request;
    request.chapterId = chapter_->id;
    request.name = name.toStdString();
    try {
        auto creating = s_.createScene(request);
        const std::optional<Scene> scene = co_await creating;
        // A scene the server did not make would lose its text without a word: list it.
        if (!scene) {
            failures_.append(failure);
            co_return;
        }
        ++created_.scenes;
        if (saveContent) {
            if (source_ == ManuscriptSource::word) {
                auto saving = s_.saveSceneContent(scene->id, content.toStdString(), words, 0, chars);
                // Word text is saved even when empty, while a blank Markdown text skips the save
                // and the scene still counts as a success.
                co_await saving;
            } else if (!content.trimmed().isEmpty()) {
                const MarkdownSceneText text = markdownSceneText(content);
                auto saving = s_.saveSceneContent(scene->id, text.deltaJson.toStdString(), text.words, 0, text.chars);
                co_await saving;
            }
        }
        ++successes_;
    } catch (...) {
        failures_.append(failure);
    }
}

// Text standing directly under a chapter heading becomes scenes of that chapter; a chapter without
// such text gets none here.
QCoro::Task<void> Run::chapterOwnText(ImportSection section) {
    if (source_ == ManuscriptSource::word) {
        if (section.wordCount < 1) co_return;
        // The "(content)" suffix in the failure list tells the lost text apart from the chapter,
        // which does exist.
        auto creating = createScene(section.title, section.content, section.wordCount, section.charCount,
                                    quoted(section.title) + QStringLiteral(" (content)"));
        co_await creating;
        co_return;
    }
    if (section.content.isEmpty()) co_return;
    const QStringList pieces = nonBlankPieces(section.content);
    for (int i = 0; i < pieces.size(); ++i) {
        if (checkpoint()) co_return;
        // A single piece takes the chapter's title. Numbers count the non-blank pieces only, so
        // text, a blank stretch and more text between rules give "Scene 1" and "Scene 2" with no
        // gap.
        const QString name = pieces.size() == 1 ? section.title : QStringLiteral("Scene %1").arg(i + 1);
        auto creating = createScene(name, pieces[i], 0, 0, quoted(name));
        co_await creating;
    }
}

QCoro::Task<void> Run::sceneSection(ImportSection section) {
    if (source_ == ManuscriptSource::word) {
        auto creating =
            createScene(section.title, section.content, section.wordCount, section.charCount, quoted(section.title));
        co_await creating;
        co_return;
    }
    QStringList pieces = nonBlankPieces(section.content);
    // A scene section without text still yields a scene: the one empty piece takes the plain
    // title, and the last argument below then turns the save off.
    if (pieces.isEmpty()) pieces.append(QString());
    for (int i = 0; i < pieces.size(); ++i) {
        if (checkpoint()) co_return;
        // Two pieces of "Arrival" become "Arrival (1)" and "Arrival (2)". Passing both values to
        // one arg() call keeps a "%2" inside the title from being replaced.
        const QString name =
            pieces.size() == 1 ? section.title : QStringLiteral("%1 (%2)").arg(section.title, QString::number(i + 1));
        auto creating = createScene(name, pieces[i], 0, 0, quoted(name), !pieces[i].isEmpty());
        co_await creating;
    }
}

QCoro::Task<void> Run::placePending() {
    // Emptying the queue up front means the group can't be placed a second time, whichever way
    // this function ends.
    const QList<ImportSection> group = std::exchange(pending_, {});
    status(QStringLiteral("Creating chapter…"));
    auto creatingChapter = createChapter(QStringLiteral("Chapter 1"));
    std::optional<Chapter> chapter = co_await creatingChapter;
    // No failures are listed here, since the stopped message reports only what was created.
    if (stopped_) co_return;
    if (!chapter) {
        // Without a chapter none of the group can be stored, so each title is listed as its own
        // failure.
        for (const auto& section : group) failures_.append(quoted(section.title));
        co_return;
    }
    const std::optional<Chapter> outer = std::exchange(chapter_, chapter);
    for (const auto& section : group) {
        // Leaves the loop rather than the function, so the previous chapter_ is still put back
        // below.
        if (checkpoint()) break;
        auto creating =
            createScene(section.title, section.content, section.wordCount, section.charCount, quoted(section.title));
        co_await creating;
    }
    chapter_ = outer;
}

// The order matters: project and connection are checked before anything is created, the book must
// exist before its draft, and draftId_ must be set before the first chapter. Each early return
// fills in the end state and message itself.
QCoro::Task<ImportRunOutcome> Run::run(QList<ImportSection> sections) {
    using End = ImportRunOutcome::End;
    const std::optional<Project> project = s_.currentProject();
    if (!project) {
        outcome_.end = End::noProject;
        outcome_.message = QStringLiteral("No active project. Please select a project first.");
        co_return outcome_;
    }
    // Books, drafts and scenes would queue while chapters cannot: an offline run would leave a
    // book behind and fail every chapter.
    if (!s_.isOnline()) {
        outcome_.end = End::offline;
        outcome_.message = kNoConnectionText;
        co_return outcome_;
    }
    status(QStringLiteral("Preparing…"));
    QString title;
    try {
        Book book;
        if (dest_.book) {
            book = *dest_.book;
            // Kept for the event and the final message, whether the book is chosen or new.
            title = QString::fromStdString(book.title);
        } else {
            status(QStringLiteral("Creating book…"));
            title = dest_.bookTitle.trimmed();
            if (title.isEmpty()) title = QStringLiteral("Untitled");
            NewBookRequest request;
            request.project = *project;
            request.title = title.toStdString();
            // The server's own first draft would sit beside the imported one, a stray chapter in it.
            if (!dest_.draft) request.skipInitialDraft = true;
            auto creating = s_.createBook(request, project->id);
            book = co_await creating;
            // Recorded at once, so the outcome still carries the new book if the run is closed or
            // the draft fails afterwards.
            outcome_.createdBook = book;
            created_.book = title;
        }
        if (closed()) {
            outcome_.end = End::closed;
            outcome_.message = cancelledMessage(created_);
            outcome_.duration = kLongMessage;
            co_return outcome_;
        }
        Draft draft;
        if (dest_.draft) {
            draft = *dest_.draft;
        } else {
            status(QStringLiteral("Creating draft…"));
            QString name = dest_.draftName.trimmed();
            if (name.isEmpty()) name = QStringLiteral("Draft 1");
            NewDraftRequest request;
            request.name = name.toStdString();
            request.bookId = book.id;
            request.skipInitialContent = true;
            auto creating = s_.createDraft(request);
            draft = co_await creating;
            outcome_.createdDraft = draft;
            created_.draft = name;
        }
        draftId_ = draft.id;
    } catch (...) {
        // Reached only for errors while settling the book and draft; later service errors are
        // caught per chapter or scene.
        outcome_.end = End::failed;
        outcome_.message = QStringLiteral("Import failed: ") + errorText(std::current_exception());
        co_return outcome_;
    }
    if (closed()) {
        outcome_.end = End::closed;
        outcome_.message = cancelledMessage(created_);
        outcome_.duration = kLongMessage;
        co_return outcome_;
    }

    for (const ImportSection& section : sections) {
        // Tested before the check point, so a dialog closed with only ignored sections left
        // doesn't count as an interruption.
        if (section.kind == SectionKind::ignore) continue;
        if (checkpoint()) break;
        if (section.kind == SectionKind::chapter) {
            // Waiting scenes are placed before the new chapter is made, which keeps reading order:
            // scene A followed by chapter B gives "Chapter 1" holding A, then B.
            if (!pending_.isEmpty()) {
                auto placing = placePending();
                co_await placing;
            }
            // placePending may have raised either flag, and creating the next chapter must not
            // follow.
            if (stopped_ || interrupted_) break;
            status(QStringLiteral("Creating chapter %1…").arg(quoted(section.title)));
            auto creating = createChapter(section.title);
            chapter_ = co_await creating;
            if (stopped_) break;
            if (!chapter_) {
                failures_.append(QStringLiteral("Chapter %1 (skipped entirely)").arg(quoted(section.title)));
                continue;
            }
            auto own = chapterOwnText(section);
            co_await own;
        } else if (!chapter_) {
            pending_.append(section);
        } else {
            status(QStringLiteral("Creating scene %1…").arg(quoted(section.title)));
            auto scenes = sceneSection(section);
            co_await scenes;
        }
    }
    if (!stopped_ && !pending_.isEmpty() && !closed()) {
        auto placing = placePending();
        co_await placing;
    }

    // Tested before interrupted_, so an unreachable server is the reported reason when both are
    // set.
    if (stopped_) {
        outcome_.end = End::stopped;
        outcome_.message = stoppedMessage(created_);
        outcome_.duration = kLongMessage;
        co_return outcome_;
    }
    if (interrupted_) {
        outcome_.end = End::closed;
        outcome_.message = cancelledMessage(created_);
        outcome_.duration = kLongMessage;
        co_return outcome_;
    }
    // Closed while the last section was handled: the sections are in, so the event says so.
    if (source_ == ManuscriptSource::word) {
        s_.fireEvent(std::make_shared<DocxImportedEvent>(title, successes_));
    } else {
        s_.fireEvent(std::make_shared<MarkdownImportedEvent>(title, successes_));
    }
    if (closed()) {
        outcome_.end = End::closed;
        outcome_.message = cancelledMessage(created_);
        outcome_.duration = kLongMessage;
        co_return outcome_;
    }
    outcome_.end = End::finished;
    outcome_.message = manuscriptResultMessage(title, successes_, failures_);
    outcome_.duration = failures_.isEmpty() ? kShortMessage : kLongMessage;
    co_return outcome_;
}

}  // namespace

// Parts that were not made are left out, and nothing made gives an empty string. One chapter and
// three scenes alone read "1 chapter and 3 scenes".
QString describeCreated(const ImportCreated& created) {
    QStringList items;
    if (created.book) items.append(QStringLiteral("book ") + quoted(*created.book));
    if (created.draft) items.append(QStringLiteral("draft ") + quoted(*created.draft));
    if (created.chapters > 0) items.append(plural(created.chapters, "chapter", "chapters"));
    if (created.scenes > 0) items.append(plural(created.scenes, "scene", "scenes"));
    if (created.frontMatterPages > 0)
        items.append(plural(created.frontMatterPages, "front matter page", "front matter pages"));
    if (created.textBoard) items.append(QStringLiteral("a research board"));
    return joinedWithAnd(items);
}

QString cancelledMessage(const ImportCreated& created) {
    return endedEarly(QStringLiteral("Import cancelled."), created);
}

QString stoppedMessage(const ImportCreated& created) {
    return endedEarly(QStringLiteral("Import stopped: the server is not answering."), created);
}

// Names at most three: five failures show the first three and an ellipsis, while the full number
// appears separately in manuscriptResultMessage.
QString failureList(const QStringList& failures) {
    return failures.mid(0, 3).join(QStringLiteral(", ")) + (failures.size() > 3 ? QStringLiteral("…") : QString());
}

// `failures` may mix chapters and scenes, and a failed chapter counts as one entry.
QString manuscriptResultMessage(const QString& title, int successes, const QStringList& failures) {
    if (failures.isEmpty())
        return QStringLiteral("Imported %1 — %2.").arg(quoted(title), plural(successes, "scene", "scenes"));
    return QStringLiteral("Imported %1 — %2 scenes succeeded, %3 failed: %4.")
        .arg(quoted(title), QString::number(successes), QString::number(failures.size()), failureList(failures));
}

// Converts the text for storage and counts it without its marks. "## The *old* house" is stripped
// to "The old house": 3 words and 11 characters, whitespace not counted.
MarkdownSceneText markdownSceneText(const QString& markdown) {
    MarkdownSceneText out;
    out.deltaJson = MarkdownParser::toRichDelta(markdown);
    static const QRegularExpression marks(QStringLiteral("[*_~`>#\\[\\]()]"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Works on a copy because remove() changes the string in place.
    const QString stripped = QString(markdown).remove(marks).trimmed();
    out.words = stripped.isEmpty() ? 0 : int(stripped.split(space, Qt::SkipEmptyParts).size());
    out.chars = int(QString(stripped).remove(space).size());
    return out;
}

QCoro::Task<ImportRunOutcome> runManuscriptImport(ImportServices services, ManuscriptSource source,
                                                  QList<ImportSection> sections, ImportDestination destination,
                                                  ImportRunHooks hooks) {
    // Must be built before `services` is moved into the Run below.
    const CountedSaves saves(services);
    // Held in this coroutine's frame, so the object stays alive while its member coroutines are
    // suspended and still use its fields.
    auto run = std::make_unique<Run>(std::move(services), source, std::move(destination), std::move(hooks));
    auto running = run->run(std::move(sections));
    ImportRunOutcome outcome = co_await running;
    saves.reportSaves();
    co_return outcome;
}

}  // namespace tessarine_studio
