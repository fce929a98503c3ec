/*
 * Describes screenplays to the rest of the app: two record kinds with their tab builders, the rows
 * for the project tree, and one display switch. A row's tabKind holds the same text as a kind's
 * storedName, and that kind's tab function builds the page from the id in the request. The rows
 * come straight from the lists inside the project record, so building them makes no server call.
 */
#include "features/screenplay/screenplay_kinds.h"

#include "features/screenplay/screenplay_project_start.h"
#include "features/screenplay/screenplay_workspace.h"

#include "protocol/definitions/project_record.h"
#include "protocol/definitions/screenplay_records.h"
#include "protocol/uuid_value.h"

#include <QUuid>

namespace tessarine_studio {

namespace {

TabContent buildScreenplayProjectTab(ProviderContainer& container, const TabContentRequest& request) {
    const auto id = tabTargetId(request);
    if (!id) return tabMessage(QStringLiteral("This tab names no screenplay project."));
    return TabContent{new ScreenplayProjectStart(container, *id), nullptr};
}

TabContent buildScreenplayDocumentTab(ProviderContainer& container, const TabContentRequest& request) {
    const auto id = tabTargetId(request);
    if (!id) return tabMessage(QStringLiteral("This tab names no screenplay."));
    return makeScreenplayDocumentTabContent(container, *id);
}

namespace tc = tessarine_client;

QString idText(const tc::UuidValue& id) { return id.toQUuid().toString(QUuid::WithoutBraces); }
QString text(const std::string& s) { return QString::fromStdString(s); }

// The leading FF is the alpha byte, which QColor::fromRgba keeps, so the colour is opaque. Both
// kinds below write the same number out, so a new colour has to be set in three places.
constexpr QRgb kScreenplayColour = 0xFF9A6A4F;

// Sets what the rows have in common. Sort order, children and the linked, owner and name fields
// stay at their defaults until rowsOf fills them.
TreeBooksRow row(const char* nodeKind, QString key, QString id, QString label, const char* icon, QString projectId) {
    TreeBooksRow r;
    r.key = std::move(key);
    r.nodeKind = QString::fromLatin1(nodeKind);
    r.id = std::move(id);
    r.label = std::move(label);
    // A season opens nothing; the others open a tab of their own kind.
    if (r.nodeKind != QLatin1String("screenplaySeason")) r.tabKind = r.nodeKind;
    r.icon = QString::fromLatin1(icon);
    r.colour = QColor::fromRgba(kScreenplayColour);
    r.projectId = std::move(projectId);
    return r;
}

// Rows come out in a fixed order: the start row, the documents without an episode, then the
// seasons. An absent list and an empty one are treated alike.
std::vector<TreeBooksRow> rowsOf(const tc::Project& project) {
    std::vector<TreeBooksRow> out;
    const QString projectId = idText(project.id);
    const bool noDocs = !project.screenplayDocuments || project.screenplayDocuments->empty();
    const bool noSeasons = !project.screenplaySeasons || project.screenplaySeasons->empty();
    // One document or one season is enough to drop the start row, and a project of another type
    // gets none even when both lists are empty.
    if (project.type == tc::ProjectType::screenplay && noDocs && noSeasons)
        out.push_back(row("screenplayProject", QStringLiteral("screenplay-project:") + projectId, projectId,
                          QStringLiteral("Start screenplay"), "theaters_outlined", QString()));
    if (!noDocs)
        for (const auto& doc : *project.screenplayDocuments) {
            // Episode scripts are left to the season loop below, which nests them. One whose
            // episode is in none of the listed seasons therefore gets no row.
            if (doc.episodeId) continue;
            const QString id = idText(doc.id);
            out.push_back(row("screenplayDocument", id, id, text(doc.title), "theaters_outlined", idText(doc.projectId)));
        }
    if (!noSeasons)
        for (const auto& season : *project.screenplaySeasons) {
            const QString id = idText(season.id);
            TreeBooksRow s = row("screenplaySeason", QStringLiteral("season:") + id, id, text(season.name),
                                 "layers_outlined", projectId);
            // Rows are pushed in the order of the record's lists; sortOrder is recorded here but
            // not sorted by.
            s.sortOrder = int(season.sortOrder);
            if (season.episodes)
                for (const auto& episode : *season.episodes) {
                    // Several documents naming one episode: the last one wins.
                    const tc::ScreenplayDocument* doc = nullptr;
                    // Seasons can exist while the document list is absent, so the list is checked
                    // again before it is dereferenced.
                    if (!noDocs)
                        for (const auto& d : *project.screenplayDocuments)
                            if (d.episodeId && *d.episodeId == episode.id) doc = &d;
                    // An episode without a script adds no child: a season of three episodes with
                    // one script shows one. The season row stays even with no children.
                    if (!doc) continue;
                    const QString docId = idText(doc->id);
                    // The row is the document's, so its id opens the script. An episode code "E2"
                    // and a document title "Storm" give the label "E2 · Storm"; the episode's own
                    // title goes into name.
                    TreeBooksRow e = row("screenplayDocument", docId, docId,
                                         text(episode.code) + QStringLiteral(" \u00B7 ") + text(doc->title),
                                         "theaters_outlined", projectId);
                    // These two tie the document row back to its episode and season, which its id
                    // and key do not tell.
                    e.linkedId = idText(episode.id);
                    e.ownerId = idText(episode.seasonId);
                    e.name = text(episode.title);
                    e.sortOrder = int(episode.sortOrder);
                    s.children.push_back(std::move(e));
                }
            out.push_back(std::move(s));
        }
    return out;
}

}  // namespace

TreeBooksSource screenplayRows() { return TreeBooksSource{0, &rowsOf}; }

KindSpec screenplayProjectKind() {
    KindSpec kind;
    // Must stay equal to the node kind of the start row in rowsOf, which row() copies into
    // tabKind.
    kind.storedName = QStringLiteral("screenplayProject");
    kind.label = QStringLiteral("Screenplay project");
    kind.icon = QStringLiteral("theaters_outlined");
    kind.colour = QColor::fromRgba(0xFF9A6A4F);
    kind.links.icon = QStringLiteral("theater_comedy");
    kind.tab = buildScreenplayProjectTab;
    return kind;
}

KindSpec screenplayDocumentKind() {
    KindSpec kind;
    // The same text is the node kind of both stand-alone and episode script rows in rowsOf, and
    // the first part of the tab id that screenplayDocumentLive looks for.
    kind.storedName = QStringLiteral("screenplayDocument");
    kind.label = QStringLiteral("Screenplay");
    kind.icon = QStringLiteral("theaters_outlined");
    kind.colour = QColor::fromRgba(0xFF9A6A4F);
    kind.links.icon = QStringLiteral("theater_comedy");
    kind.paletteCategory = QStringLiteral("Screenplay");
    kind.tab = buildScreenplayDocumentTab;
    return kind;
}

DisplayOption screenplayElementLabelsOption() {
    DisplayOption option;
    option.key = QString::fromLatin1(kScreenplayElementLabelsKey);
    option.name = QStringLiteral("elementLabels");
    option.title = QStringLiteral("Screenplay Element Labels");
    option.description = QStringLiteral("Show the active screenplay element type above the field while writing, such as "
                                        "Scene heading, Action, or Dialogue.");
    option.onText = QStringLiteral("Element labels are shown");
    option.offText = QStringLiteral("Element labels are hidden");
    option.fallback = QString::fromLatin1(kDisplayOptionOn);
    option.place = 10;
    return option;
}

}  // namespace tessarine_studio
