#pragma once

// The Scrivener import run: a new book with one draft, a chapter for every chapter read and a
// scene for every scene, then, when chosen, the front matter pages and one research board of
// notes. Like the manuscript run it refuses to start offline and names what exists when it ends
// early.

#include "features/import/manuscript_import_run.h"
#include "features/import/readers/scrivener_parser.h"

#include "protocol/record_enums.h"

namespace tessarine_studio {

struct ScrivenerRunChoices {
    QString bookTitle;
    QString draftName;
    bool frontMatter = true;
    bool research = true;
    // Made by an earlier attempt of the same dialog: used instead of creating them again.
    std::optional<tessarine_client::Book> book;
    std::optional<tessarine_client::Draft> draft;
};

QCoro::Task<ImportRunOutcome> runScrivenerImport(ImportServices services, ScrivenerProject project,
                                                 ScrivenerRunChoices choices, ImportRunHooks hooks);

// The page type a front matter page's title suggests; custom when none fits.
tessarine_client::FrontMatterPageType frontMatterTypeFor(const QString& title);
// One note per document in rows of three.
std::vector<BoardNote> researchNotes(const QList<ScrivenerScene>& documents);

struct ScrivenerResult {
    QString bookTitle;
    int chapters = 0;
    int totalScenes = 0;
    int successes = 0;
    int frontMatterPages = 0;
    bool textBoard = false;  // the research board
    QStringList failures;
};
QString scrivenerResultMessage(const ScrivenerResult& result);

}  // namespace tessarine_studio
