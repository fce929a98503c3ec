#pragma once

// What the corkboard shows of a draft without drawing it: status labels and colours, the order
// of a chapter's cards and the line that counts them.

#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tessarine_studio {

// The statuses a card offers, in menu order.
const QStringList& sceneCardStatuses();
// "" → "Outline"; anything else with its first character in upper case ("revised" → "Revised").
QString sceneCardLabel(const QString& status);
// The four known statuses have their own colour; anything else is grey.
QColor sceneCardStatusColor(const QString& status);

// The chapter's scenes by sortOrder, ascending; equal orders keep the order received.
std::vector<tessarine_client::Scene> chapterScenesInOrder(const tessarine_client::Chapter& chapter);
std::int64_t chapterWordCount(const tessarine_client::Chapter& chapter);
// "1 scene · 250 words", "0 scenes · 0 words".
QString chapterCountLine(std::size_t scenes, std::int64_t words);

}  // namespace tessarine_studio
