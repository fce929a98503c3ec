#pragma once

// What the plot grid lays out, without drawing it: the scene columns of a draft, thread colours
// and the cells by thread and scene.

#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/plot_threads.h"

#include <QColor>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

namespace tessarine_studio {

// One column: a scene and the title of the chapter that holds it.
struct SceneCol {
    tessarine_client::Scene scene;
    QString chapterTitle;
};

// Chapters by sortOrder, each chapter's scenes by sortOrder; parts play no role.
std::vector<SceneCol> orderedScenes(const std::vector<tessarine_client::Chapter>& chapters);

// A thread's colour text: "#" signs removed, six hex digits opaque, eight as AARRGGBB; anything
// else gives none.
std::optional<QColor> parseColor(const std::optional<QString>& text);

// The colour offered to a new thread when `loaded` threads are already there.
QString threadColorFor(std::size_t loaded);

// "threadId|sceneId" (lower-case ids).
QString cellKey(const tessarine_client::UuidValue& threadId, const tessarine_client::UuidValue& sceneId);
// The notes by cellKey; a later cell with the same key replaces an earlier one.
std::unordered_map<QString, QString> indexCells(const std::vector<tessarine_client::PlotThreadCell>& cells);

}  // namespace tessarine_studio
