/*
 * Turns loaded chapters, scenes and cells into plain values for the grid, without any widgets.
 * Chapters and scenes are flattened into one ordered column list, and notes are indexed under a
 * text key made from two ids. Filling and searching that index must both go through cellKey, or
 * the keys will not match.
 */
#include "features/plot/plot_grid_model.h"

#include <algorithm>
#include <array>

namespace tessarine_studio {

namespace {

QString gridIdText(const tessarine_client::UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

}  // namespace

std::vector<SceneCol> orderedScenes(const std::vector<tessarine_client::Chapter>& chapters) {
    // Sorts pointers, so the input keeps its order and chapters are not copied. The stable sort
    // leaves equal sortOrder values in input order.
    std::vector<const tessarine_client::Chapter*> sorted;
    for (const auto& chapter : chapters) sorted.push_back(&chapter);
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
    std::vector<SceneCol> columns;
    for (const auto* chapter : sorted) {
        // scenes is optional; a chapter without it adds no column.
        if (!chapter->scenes) continue;
        std::vector<const tessarine_client::Scene*> scenes;
        for (const auto& scene : *chapter->scenes) scenes.push_back(&scene);
        std::stable_sort(scenes.begin(), scenes.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        const QString title = QString::fromStdString(chapter->title);
        for (const auto* scene : scenes) columns.push_back(SceneCol{*scene, title});
    }
    return columns;
}

std::optional<QColor> parseColor(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    QString hex = *text;
    hex.remove(u'#');
    hex = hex.trimmed();
    // Six digits get an opaque alpha in front: "#8E6DAD" becomes "FF8E6DAD".
    if (hex.size() == 6) hex.prepend(QStringLiteral("FF"));
    if (hex.size() != 8) return std::nullopt;
    bool ok = false;
    const uint argb = hex.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return QColor::fromRgba(argb);
}

// Starts again after eight colours: 0 and 8 loaded threads both give "#8E6DAD", 9 gives "#4E86C6".
QString threadColorFor(std::size_t loaded) {
    static constexpr std::array<const char*, 8> colors{"#8E6DAD", "#4E86C6", "#4CA57D", "#C6893F",
                                                       "#C25B5B", "#5BA6A6", "#B0567F", "#7E8A3C"};
    return QString::fromLatin1(colors[loaded % colors.size()]);
}

QString cellKey(const tessarine_client::UuidValue& threadId, const tessarine_client::UuidValue& sceneId) {
    return gridIdText(threadId) + u'|' + gridIdText(sceneId);
}

std::unordered_map<QString, QString> indexCells(const std::vector<tessarine_client::PlotThreadCell>& cells) {
    std::unordered_map<QString, QString> index;
    for (const auto& cell : cells) index[cellKey(cell.threadId, cell.sceneId)] = QString::fromStdString(cell.note);
    return index;
}

}  // namespace tessarine_studio
