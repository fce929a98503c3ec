/*
 * Turns a project record into ready-made values and texts for the Projects home, without touching
 * any widget. projectFigures does the counting over books, drafts and chapters, and
 * projectCardData combines its result with the record into what a card displays. The remaining
 * functions filter the project list, word the messages and summarise a pinned project. Optional
 * parts of the record may be absent throughout and then count as zero or leave their field unset.
 */
#include "features/projects_home/projects_home_model.h"

#include "core/providers/project_providers.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/creative_progress_review_and_revision_records.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <QLocale>

#include <algorithm>

namespace tessarine_studio {

namespace {
// Fixed to English so the separator is a comma whatever the system locale: 12500 gives "12,500".
QString grouped(qint64 n) {
    QLocale locale(QLocale::English);
    return locale.toString(n);
}
// Converts to local time before dropping the clock part, so the day is the user's own: 23:30 UTC
// falls on the next day in a zone two hours ahead.
QDate localDate(const tessarine_client::DateTime& t) {
    return QDateTime::fromMSecsSinceEpoch(t.microsecondsSinceEpoch() / 1000, Qt::UTC).toLocalTime().date();
}
}  // namespace

ProjectFigures projectFigures(const tessarine_client::Project& project) {
    ProjectFigures f;
    std::vector<QString> genres;
    if (project.books) {
        for (const auto& book : *project.books) {
            // Words, chapters and scenes come from the active draft alone, so text in a book's
            // other drafts is not counted twice.
            if (const auto* draft = activeDraft(book)) {
                f.wordsWritten += draft->wordCount;
                if (draft->chapters) {
                    f.chapters += static_cast<int>(draft->chapters->size());
                    for (const auto& ch : *draft->chapters)
                        if (ch.scenes) f.scenes += static_cast<int>(ch.scenes->size());
                }
            }
            // Stands outside the draft check, so a book without an active draft still raises the
            // target.
            f.wordTarget += book.targetWordCount.value_or(0);
            if (book.genre) {
                const QString g = QString::fromStdString(*book.genre);
                // Keeps the order of first appearance and drops exact repeats. The comparison is
                // case-sensitive, so "Fantasy" and "fantasy" would both be listed.
                if (std::find(genres.begin(), genres.end(), g) == genres.end()) genres.push_back(g);
            }
        }
    }
    if (project.creativeProgress)
        for (const auto& cp : *project.creativeProgress) f.wordTarget += cp.wordTarget.value_or(0);
    f.wordsText = grouped(f.wordsWritten) + QStringLiteral(" / ") + grouped(f.wordTarget);
    // Guards the division when no target is set. 12,500 of 80,000 words gives 0.15625, and going
    // past the target gives more than 1.
    f.progress = f.wordTarget < 1 ? 0.0 : double(f.wordsWritten) / double(f.wordTarget);
    if (genres.empty()) {
        f.genresText = QStringLiteral("No genres specified");
    } else {
        QStringList list(genres.begin(), genres.end());
        f.genresText = list.join(QStringLiteral(", "));
    }
    // A record that was never updated falls back to its creation date.
    f.lastEdited = localDate(project.updatedAt ? *project.updatedAt : project.createdAt);
    return f;
}

// The result points into the projects vector, so that vector must outlive it and must not be
// resized or reassigned while the pointers are in use.
std::vector<const tessarine_client::Project*> filterProjects(const std::vector<tessarine_client::Project>& projects,
                                                             const QString& query) {
    std::vector<const tessarine_client::Project*> kept;
    kept.reserve(projects.size());
    for (const auto& p : projects) {
        bool match = query.isEmpty() || QString::fromStdString(p.name).toLower().contains(query);
        // Books are searched just when the name did not match, and the first hit ends the search,
        // so a project is added at most once.
        if (!match && p.books) {
            for (const auto& b : *p.books) {
                if (QString::fromStdString(b.title).toLower().contains(query) ||
                    (b.genre && QString::fromStdString(*b.genre).toLower().contains(query))) {
                    match = true;
                    break;
                }
            }
        }
        if (match) kept.push_back(&p);
    }
    return kept;
}

QString countText(qint64 n, const char* singular, const char* plural) {
    // "0 Books": only one of a thing is singular.
    return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(n == 1 ? singular : plural);
}

QString noMatchText(const QString& query) {
    return QStringLiteral("No projects match ") + QLatin1Char('"') + query + QLatin1Char('"');
}

QString deleteProjectMessage(const QString& name) {
    return QStringLiteral("Are you sure you want to delete ") + QLatin1Char('"') + name + QLatin1Char('"') +
           QStringLiteral("? This action cannot be undone.");
}

QString lastEditedText(const QDate& date) {
    return QStringLiteral("Last edited ") + QLocale(QLocale::English).toString(date, QStringLiteral("MMM d, yyyy"));
}

// The figures must have been computed from this same project, since the book count and covers are
// read from the record and the rest from them.
ProjectCardData projectCardData(const tessarine_client::Project& project, const ProjectFigures& figures) {
    ProjectCardData card;
    card.name = QString::fromStdString(project.name);
    card.pinned = project.isPinned;
    card.genresText = figures.genresText;
    const qint64 books = project.books ? static_cast<qint64>(project.books->size()) : 0;
    card.booksText = countText(books, "Book", "Books");
    card.chaptersText = countText(figures.chapters, "Chapter", "Chapters");
    card.scenesText = countText(figures.scenes, "Scene", "Scenes");
    card.lastEditedText = lastEditedText(figures.lastEdited);
    if (project.books)
        for (const auto& book : *project.books) {
            // Caps the covers but not the count: with 8 books the card reads "8 Books" and carries
            // the first 6 covers.
            if (static_cast<int>(card.covers.size()) == kMaxCardCovers) break;
            ProjectCardData::Cover cover;
            if (book.frontCoverPath) cover.path = QString::fromStdString(*book.frontCoverPath);
            cover.title = QString::fromStdString(book.title);
            card.covers.push_back(std::move(cover));
        }
    return card;
}

PinnedItemInfo pinnedItemInfo(const tessarine_client::Project& project) {
    PinnedItemInfo info;
    info.title = QString::fromStdString(project.name);
    if (project.books && !project.books->empty()) {
        const auto& first = project.books->front();
        info.subtitle = QString::fromStdString(first.title);
        if (first.frontCoverPath) {
            const QString path = QString::fromStdString(*first.frontCoverPath);
            // Keeps what follows the last slash: "covers/a.png" has it at 6, giving "a.png".
            // Without a slash lastIndexOf returns -1, so the cut starts at 0 and the whole path is
            // kept.
            info.coverFileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        }
    }
    return info;
}

}  // namespace tessarine_studio
