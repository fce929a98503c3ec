/*
 * Turns draft data into what a card or a chapter heading shows: labels, colours, card order and
 * count lines, as free functions that keep no state beyond one constant list.
 */
#include "features/workspace/context/corkboard_model.h"

#include "ui/theme/tessarine_colors.h"

#include <algorithm>

namespace tessarine_studio {

const QStringList& sceneCardStatuses() {
    static const QStringList statuses{QStringLiteral("outline"), QStringLiteral("draft"), QStringLiteral("revised"),
                                      QStringLiteral("final")};
    return statuses;
}

QString sceneCardLabel(const QString& status) {
    if (status.isEmpty()) return QStringLiteral("Outline");
    return status.left(1).toUpper() + status.mid(1);
}

// "outline" has no branch, so it, an empty status and any unknown word all end at the last colour.
QColor sceneCardStatusColor(const QString& status) {
    if (status == QLatin1String("final")) return QColor(0x5C, 0x8A, 0x64);
    if (status == QLatin1String("revised")) return TessarineColors::info;
    if (status == QLatin1String("draft")) return QColor(0xB8, 0x8A, 0x3B);
    return QColor(0x96, 0x98, 0xB4);
}

// Sorts a copy, so the chapter keeps its own order; sort orders 2, 1, 1 come out as the two 1s as
// received, then the 2. A chapter without a scene list gives an empty vector.
std::vector<tessarine_client::Scene> chapterScenesInOrder(const tessarine_client::Chapter& chapter) {
    std::vector<tessarine_client::Scene> scenes;
    if (chapter.scenes) scenes.assign(chapter.scenes->begin(), chapter.scenes->end());
    std::stable_sort(scenes.begin(), scenes.end(),
                     [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
    return scenes;
}

std::int64_t chapterWordCount(const tessarine_client::Chapter& chapter) {
    std::int64_t words = 0;
    if (chapter.scenes)
        for (const auto& scene : *chapter.scenes) words += scene.wordCount;
    return words;
}

QString chapterCountLine(std::size_t scenes, std::int64_t words) {
    return QStringLiteral("%1 %2 \u00b7 %3 words")
        .arg(scenes)
        .arg(scenes == 1 ? QStringLiteral("scene") : QStringLiteral("scenes"))
        .arg(words);
}

}  // namespace tessarine_studio
