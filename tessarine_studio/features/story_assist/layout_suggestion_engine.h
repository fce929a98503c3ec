#pragma once

// Beats to a proposed layout: comic pages of up to six panels with artwork placeholders,
// balloons and captions, or picture-book pages of stacked text blocks and image placeholders.
// Stateless and pure.

#include "features/story_assist/layout_proposal.h"
#include "features/story_assist/story_source_model.h"

#include <QString>

#include <vector>

namespace tessarine_studio {

struct LayoutSuggestionEngine {
    // "rightToLeft" reads right to left; any other text left to right. Revision 1, no digest.
    static LayoutProposal suggestForComic(const std::vector<StoryBeatInput>& beats, const PageSizeMetrics& pageSize,
                                          const QString& readingDirection);
    // Only the page size's safe area is used.
    static LayoutProposal suggestForPictureBook(const std::vector<StoryBeatInput>& beats,
                                                const PageSizeMetrics& pageSize);
};

}  // namespace tessarine_studio
