#pragma once

// The Projects home's filter and the figures each project card shows, apart from the widgets.

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace tessarine_client {
struct Project;
struct Book;
struct Draft;
}  // namespace tessarine_client

namespace tessarine_studio {

struct ProjectFigures {
    qint64 wordsWritten = 0;
    int chapters = 0;
    int scenes = 0;
    qint64 wordTarget = 0;
    QString wordsText;    // "12,500 / 80,000"
    double progress = 0;  // not capped at 1
    QString genresText;   // "Fantasy, Mystery" or "No genres specified"
    QDate lastEdited;
};

ProjectFigures projectFigures(const tessarine_client::Project& project);

// Keeps, in order, the projects whose name, a book's title or a book's genre contains the query
// (already lower case); an empty query keeps everything.
std::vector<const tessarine_client::Project*> filterProjects(const std::vector<tessarine_client::Project>& projects,
                                                             const QString& query);

// "1 Book", "0 Chapters", "2 Scenes": singular for exactly one.
QString countText(qint64 n, const char* singular, const char* plural);
// "No projects match \"query\"".
QString noMatchText(const QString& query);
// "Are you sure you want to delete \"Name\"? This action cannot be undone."
QString deleteProjectMessage(const QString& name);
// "Last edited Mar 4, 2026".
QString lastEditedText(const QDate& date);
// What a project card shows, worked out once from the record.
struct ProjectCardData {
    struct Cover {
        std::optional<QString> path;  // the front cover, or none for the default one
        QString title;
    };
    QString name;
    bool pinned = false;
    QString genresText;
    QString booksText;     // "2 Books"
    QString chaptersText;  // "12 Chapters"
    QString scenesText;    // "40 Scenes"
    QString lastEditedText;
    std::vector<Cover> covers;  // at most kMaxCardCovers, in book order
};
inline constexpr int kMaxCardCovers = 6;
ProjectCardData projectCardData(const tessarine_client::Project& project, const ProjectFigures& figures);

// Title, first book's title and the cover file name of a pinned project.
struct PinnedItemInfo {
    QString title;
    QString subtitle;
    std::optional<QString> coverFileName;
};
PinnedItemInfo pinnedItemInfo(const tessarine_client::Project& project);

}  // namespace tessarine_studio
