/*
 * Builds a book, a draft, chapters and scenes on the server one after another from a parsed
 * Scrivener project, then the front matter pages and research board if chosen. The entry function
 * at the bottom moves its inputs into a single-use run object, whose coroutine awaits one service
 * call at a time. Two tallies grow side by side: what this run has created, used for messages when
 * it ends early, and the result with its failures, used for the closing summary. A failed book or
 * draft ends the run, while later failures are collected and the run moves on unless the
 * connection is gone. Since the owner may close during an await, closing is tested again after
 * each one.
 */
#include "features/import/scrivener_import_run.h"

#include "core/state/guarded.h"
#include "features/import/import_events.h"

namespace tessarine_studio {

using namespace tessarine_client;

namespace {

// Counted in UTF-16 units, as QString::size() does. The ellipsis and the document title come on
// top of it.
constexpr int kMaxNoteText = 5000;

// Good for one run only: the outcome and tallies build up in the members and are not reset.
class ScrivenerRun {
public:
    ScrivenerRun(ImportServices services, ScrivenerRunChoices choices, ImportRunHooks hooks)
        : s_(std::move(services)), choices_(std::move(choices)), hooks_(std::move(hooks)) {}

    QCoro::Task<ImportRunOutcome> run(ScrivenerProject project);

private:
    ImportServices s_;
    ScrivenerRunChoices choices_;
    ImportRunHooks hooks_;
    // Filled in as the run proceeds, so an early end still carries the book and draft recorded up
    // to that point.
    ImportRunOutcome outcome_;
    // Holds only what this run made itself. A book or draft handed in through the choices is not
    // entered here.
    ImportCreated created_;

    // Without an isClosed hook the run counts as open throughout.
    bool closed() const { return hooks_.isClosed && hooks_.isClosed(); }
    void status(const QString& text) {
        if (!closed() && hooks_.setStatus) hooks_.setStatus(text);
    }
    // Shared exit for closed and stopped runs. It changes only the end, message and duration, so a
    // created book or draft already in the outcome is kept.
    ImportRunOutcome end(ImportRunOutcome::End end, QString message) {
        outcome_.end = end;
        outcome_.message = std::move(message);
        outcome_.duration = kLongMessage;
        return outcome_;
    }
};

// Taking the project by value keeps it in the coroutine frame, so the references to chapters,
// scenes and pages below stay valid across each co_await.
QCoro::Task<ImportRunOutcome> ScrivenerRun::run(ScrivenerProject project) {
    using End = ImportRunOutcome::End;
    // Copied once, so the book and the research board go to the same project even if the current
    // one changes during the run.
    const std::optional<Project> current = s_.currentProject();
    if (!current) {
        outcome_.end = End::noProject;
        outcome_.message = QStringLiteral("No active project found. Please select a project first.");
        co_return outcome_;
    }
    const QString title = choices_.bookTitle.trimmed();
    const QString draftName = choices_.draftName.trimmed();
    // Names made only of spaces count as empty after trimming. The run ends here before anything
    // is created and sets no message.
    if (title.isEmpty() || draftName.isEmpty()) {
        outcome_.end = End::noProject;
        co_return outcome_;
    }
    if (!s_.isOnline()) {
        outcome_.end = End::offline;
        outcome_.message = kNoConnectionText;
        co_return outcome_;
    }

    Draft draft;
    Book book;
    try {
        if (choices_.book) {
            book = *choices_.book;
        } else {
            status(QStringLiteral("Creating book…"));
            NewBookRequest bookRequest;
            bookRequest.project = *current;
            bookRequest.title = title.toStdString();
            bookRequest.skipInitialDraft = true;
            auto creatingBook = s_.createBook(bookRequest, current->id);
            book = co_await creatingBook;
            created_.book = title;
            if (closed()) co_return end(End::closed, cancelledMessage(created_));
        }
        // Set for a new and a reused book alike, and before the draft is tried. If the draft then
        // fails, the caller still gets the book and can pass it back in the choices instead of
        // making a second one.
        outcome_.createdBook = book;

        if (choices_.draft) {
            draft = *choices_.draft;
        } else {
            status(QStringLiteral("Creating draft…"));
            NewDraftRequest draftRequest;
            draftRequest.name = draftName.toStdString();
            draftRequest.bookId = book.id;
            draftRequest.skipInitialContent = true;
            auto creatingDraft = s_.createDraft(draftRequest);
            draft = co_await creatingDraft;
            created_.draft = draftName;
            if (closed()) co_return end(End::closed, cancelledMessage(created_));
        }
        outcome_.createdDraft = draft;
    } catch (...) {
        // Nothing further can be placed without a book and a draft, so an exception here ends the
        // run instead of joining the failure list.
        outcome_.end = End::failed;
        outcome_.message = QStringLiteral("Import failed: ") + errorText(std::current_exception());
        outcome_.duration = kShortMessage;
        co_return outcome_;
    }

    ScrivenerResult result;
    result.bookTitle = title;
    result.chapters = int(project.chapters.size());
    // Counted from the parsed project, so scenes of a skipped chapter stay in the total. With 10
    // scenes and a 4-scene chapter that fails, the summary reads 6 of 10.
    result.totalScenes = project.totalScenes();
    const int n = int(project.chapters.size());
    for (int i = 0; i < n; ++i) {
        const ScrivenerChapter& chapter = project.chapters[i];
        status(QStringLiteral("Creating chapter %1 of %2…").arg(QString::number(i + 1), QString::number(n)));
        // Chapters exist only on the server: without it the run stops here.
        if (!s_.isOnline()) co_return end(End::stopped, stoppedMessage(created_));
        NewChapterRequest chapterRequest;
        chapterRequest.draftId = draft.id;
        chapterRequest.title = chapter.title.toStdString();
        chapterRequest.skipInitialScene = true;
        std::optional<Chapter> made;
        try {
            auto creatingChapter = s_.createChapter(chapterRequest);
            made = co_await creatingChapter;
            ++created_.chapters;
        } catch (...) {
            // One entry stands for the whole chapter; its scenes are not listed singly.
            result.failures.append(QStringLiteral("Chapter %1 (skipped entirely)").arg(quoted(chapter.title)));
        }
        if (closed()) co_return end(End::closed, cancelledMessage(created_));
        if (!made) {
            // Tells a lost connection from a single refused chapter: the first stops the run, the
            // second skips this chapter and its scenes.
            if (!s_.isOnline()) co_return end(End::stopped, stoppedMessage(created_));
            continue;
        }
        const int m = int(chapter.scenes.size());
        for (int j = 0; j < m; ++j) {
            const ScrivenerScene& scene = chapter.scenes[j];
            status(QStringLiteral("Importing scene %1 of %2 (chapter %3)…")
                       .arg(QString::number(j + 1), QString::number(m), QString::number(i + 1)));
            NewSceneRequest sceneRequest;
            sceneRequest.chapterId = made->id;
            sceneRequest.name = scene.title.toStdString();
            if (scene.synopsis) sceneRequest.notes = scene.synopsis->toStdString();
            try {
                auto creatingScene = s_.createScene(sceneRequest);
                const std::optional<Scene> createdScene = co_await creatingScene;
                if (closed()) co_return end(End::closed, cancelledMessage(created_));
                // An empty result counts as a failure, since saving the content needs the new
                // scene's id.
                if (!createdScene) {
                    result.failures.append(quoted(scene.title));
                    continue;
                }
                // Counted before the content is saved. If the save throws, the scene exists and
                // stays in this tally, yet it is listed as a failure and not as a success.
                ++created_.scenes;
                const delta_text::Counts counts = scene.counts();
                auto saving = s_.saveSceneContent(createdScene->id, scene.deltaJson.toStdString(), counts.words, 0,
                                                  counts.chars);
                co_await saving;
                ++result.successes;
            } catch (...) {
                result.failures.append(quoted(scene.title));
            }
            if (closed()) co_return end(End::closed, cancelledMessage(created_));
        }
    }

    if (choices_.frontMatter && !project.frontMatter.isEmpty()) {
        status(QStringLiteral("Importing front matter…"));
        for (int i = 0; i < project.frontMatter.size(); ++i) {
            const ScrivenerScene& page = project.frontMatter[i];
            // Pages are kept on the server only.
            if (!s_.isOnline()) co_return end(End::stopped, stoppedMessage(created_));
            FrontMatterPage record;
            record.id = UuidValue::random();
            record.bookId = book.id;
            record.placement = BookMatterPlacement::front;
            record.pageType = frontMatterTypeFor(page.title);
            record.title = page.title.toStdString();
            if (page.charCount() >= 1) record.content = page.deltaJson.toStdString();
            // Uses the position in the source, so a failed page leaves a gap but not a wrong
            // order: if page 1 of 0, 1, 2 fails, the others keep 0 and 2.
            record.sortOrder = i;
            record.isEnabled = true;
            record.createdAt = DateTime::now();
            try {
                auto creatingPage = s_.createFrontMatterPage(record, title);
                co_await creatingPage;
                ++result.frontMatterPages;
                ++created_.frontMatterPages;
            } catch (...) {
                result.failures.append(QStringLiteral("Front matter %1").arg(quoted(page.title)));
            }
            if (closed()) co_return end(End::closed, cancelledMessage(created_));
        }
    }

    if (choices_.research && !project.research.isEmpty()) {
        status(QStringLiteral("Creating research board…"));
        TextBoard board;
        board.projectId = current->id;
        board.name = title + QStringLiteral(" Research");
        board.notes = researchNotes(project.research);
        try {
            // All notes travel in one call, so a failure costs the whole board and adds a single
            // entry; the run still finishes.
            auto creatingBoard = s_.createTextBoard(std::move(board));
            co_await creatingBoard;
            result.textBoard = true;
            created_.textBoard = true;
        } catch (...) {
            result.failures.append(QStringLiteral("Research board"));
        }
        if (closed()) co_return end(End::closed, cancelledMessage(created_));
    }

    // Reached only when the run gets to its end, with or without failures. Closed, stopped,
    // offline and failed runs fire no event.
    s_.fireEvent(std::make_shared<ScrivenerImportedEvent>(title, result.chapters, result.successes));
    outcome_.end = End::finished;
    outcome_.message = scrivenerResultMessage(result);
    outcome_.duration = result.failures.isEmpty() ? kShortMessage : kLongMessage;
    co_return outcome_;
}

}  // namespace

// Looks for fragments anywhere in the title, ignoring case, and the first match in table order
// wins. "Author's Introduction" gives introduction, because that entry stands before "author".
FrontMatterPageType frontMatterTypeFor(const QString& title) {
    static const std::pair<const char*, FrontMatterPageType> fragments[] = {
        {"title", FrontMatterPageType::titlePage},           {"copyright", FrontMatterPageType::copyright},
        {"dedication", FrontMatterPageType::dedication},     {"epigraph", FrontMatterPageType::epigraph},
        {"contents", FrontMatterPageType::tableOfContents},  {"foreword", FrontMatterPageType::foreword},
        {"preface", FrontMatterPageType::preface},           {"acknowledg", FrontMatterPageType::acknowledgements},
        {"introduction", FrontMatterPageType::introduction}, {"prologue", FrontMatterPageType::prologue},
        {"epilogue", FrontMatterPageType::epilogue},         {"afterword", FrontMatterPageType::afterword},
        {"author", FrontMatterPageType::aboutAuthor},        {"blank", FrontMatterPageType::blank},
    };
    const QString lower = title.toLower();
    for (const auto& [fragment, type] : fragments)
        if (lower.contains(QLatin1String(fragment))) return type;
    return FrontMatterPageType::custom;
}

// Lays notes out left to right, three to a row, with 24 units between neighbours. Index 4 falls in
// column 1 of row 1, at x = 80 + 274 = 354 and y = 80 + 184 = 264.
std::vector<BoardNote> researchNotes(const QList<ScrivenerScene>& documents) {
    std::vector<BoardNote> notes;
    for (int i = 0; i < documents.size(); ++i) {
        const ScrivenerScene& document = documents[i];
        QString text = document.plainText();
        if (text.size() > kMaxNoteText) {
            // Never between the two halves of a surrogate pair.
            int cut = kMaxNoteText;
            // A high surrogate at index 4999 has its other half at 5000, which the cut would drop,
            // so the cut moves back to 4999. The index is valid because the text is longer than
            // the limit.
            if (text[cut - 1].isHighSurrogate()) --cut;
            text = text.left(cut) + QStringLiteral("…");
        }
        const QString note = text.isEmpty() ? document.title : document.title + QStringLiteral("\n\n") + text;
        notes.push_back({note, QPointF(80 + 274 * (i % 3), 80 + 184 * (i / 3)), QSizeF(250, 160)});
    }
    return notes;
}

// The optional part begins with its own space, so it can be empty without leaving a double one.
// Failures may also be chapters, pages or the board, so their number need not equal the scenes
// missing from the total.
QString scrivenerResultMessage(const ScrivenerResult& r) {
    QStringList extras;
    if (r.frontMatterPages > 0)
        extras.append(
            QStringLiteral("%1 front matter page%2")
                .arg(QString::number(r.frontMatterPages), r.frontMatterPages == 1 ? QString() : QStringLiteral("s")));
    if (r.textBoard) extras.append(QStringLiteral("a research board"));
    const QString also =
        extras.isEmpty() ? QString() : QStringLiteral(" Also imported %1.").arg(extras.join(QStringLiteral(" and ")));
    if (r.failures.isEmpty())
        return QStringLiteral("Imported %1 — %2 chapters, %3 scenes.%4")
            .arg(quoted(r.bookTitle), QString::number(r.chapters), QString::number(r.successes), also);
    return QStringLiteral("Imported %1 — %2 of %3 scenes succeeded.%4 %5 %6 failed: %7.")
        .arg(quoted(r.bookTitle), QString::number(r.successes), QString::number(r.totalScenes), also,
             QString::number(r.failures.size()),
             r.failures.size() == 1 ? QStringLiteral("item") : QStringLiteral("items"), failureList(r.failures));
}

QCoro::Task<ImportRunOutcome> runScrivenerImport(ImportServices services, ScrivenerProject project,
                                                 ScrivenerRunChoices choices, ImportRunHooks hooks) {
    // Must be built before the next line, which moves the services away.
    const CountedSaves saves(services);
    // The coroutine started below works on this object's members, so the object has to live until
    // the await completes; the frame owns it until then.
    auto run = std::make_unique<ScrivenerRun>(std::move(services), std::move(choices), std::move(hooks));
    auto running = run->run(std::move(project));
    ImportRunOutcome outcome = co_await running;
    // Runs for every outcome that comes back, early ends included.
    saves.reportSaves();
    co_return outcome;
}

}  // namespace tessarine_studio
