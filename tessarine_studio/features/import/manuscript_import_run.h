#pragma once

// The import run: turns the sections a reader made into a book, a draft, chapters and scenes of
// the current project, strictly in section order, and tells the author what happened. The run
// creates nothing while the studio is offline (chapters exist only on the server), stops at the
// next chapter when the server stops answering, and names what it created whenever it ends early.

#include "features/import/import_services.h"
#include "features/import/readers/section_kind.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace tessarine_studio {

struct DocxSection;
struct ParsedSection;

enum class ManuscriptSource { word, markdown };

// One section as the run needs it, whatever the reader.
struct ImportSection {
    QString title;
    SectionKind kind = SectionKind::scene;
    QString content;    // Word: Delta JSON; Markdown: Markdown text
    int wordCount = 0;  // Word only; Markdown counts what it saves
    int charCount = 0;

    static ImportSection fromDocx(const DocxSection& section);
    static ImportSection fromMarkdown(const ParsedSection& section);
};

// Where the sections go: an existing book and draft, or new ones with these texts.
struct ImportDestination {
    std::optional<tessarine_client::Book> book;
    QString bookTitle;
    std::optional<tessarine_client::Draft> draft;
    QString draftName;
};

// What the run asks of its dialog.
struct ImportRunHooks {
    std::function<bool()> isClosed;
    std::function<void(const QString&)> setStatus;
};

// What a run made, for the message of a run that ends early.
struct ImportCreated {
    std::optional<QString> book;
    std::optional<QString> draft;
    int chapters = 0;
    int scenes = 0;
    int frontMatterPages = 0;
    bool textBoard = false;  // the research board
};

struct ImportRunOutcome {
    enum class End {
        noProject,  // nothing started; the dialog stays as it is
        offline,    // refused before creating anything
        failed,     // an error ended the run; back to the choices
        stopped,    // the server stopped answering; back to the choices
        closed,     // the dialog was closed during the run
        finished,   // every section handled; the dialog closes
    };
    End end = End::finished;
    // The snack bar text, empty for none, and how long it shows.
    QString message;
    std::chrono::milliseconds duration{kShortMessage};
    // The book and draft this run created, so that a retry adds to them instead of making others.
    std::optional<tessarine_client::Book> createdBook;
    std::optional<tessarine_client::Draft> createdDraft;
};

QCoro::Task<ImportRunOutcome> runManuscriptImport(ImportServices services, ManuscriptSource source,
                                                  QList<ImportSection> sections, ImportDestination destination,
                                                  ImportRunHooks hooks);

// The texts the runs share.
inline const QString kNoConnectionText = QStringLiteral("Import needs a connection to the server.");
// "book "A", draft "B", 2 chapters and 3 scenes"; empty when nothing was created.
QString describeCreated(const ImportCreated& created);
// "Import cancelled. Created …." or "Import cancelled. Nothing was created."
QString cancelledMessage(const ImportCreated& created);
// "Import stopped: the server is not answering. Created …."
QString stoppedMessage(const ImportCreated& created);
// The first three failures joined by ", ", then "…" when there were more.
QString failureList(const QStringList& failures);
// "Imported "T" — n scenes." or "Imported "T" — n scenes succeeded, m failed: …."
QString manuscriptResultMessage(const QString& title, int successes, const QStringList& failures);

// What a Markdown text saves as: its Delta JSON, words and characters (the marks left out).
struct MarkdownSceneText {
    QString deltaJson;
    int words = 0;
    int chars = 0;
};
MarkdownSceneText markdownSceneText(const QString& markdown);

}  // namespace tessarine_studio
