#pragma once

// Story assist's state for the whole run, shared by the comic and the picture-book studio: the
// pending proposal, the source it was built from and what it was built for, so that a re-run on
// the same text is recognised and one on an edited text numbers the next revision.

#include "features/story_assist/layout_proposal.h"
#include "features/story_assist/story_source_model.h"

#include "core/state/provider.h"

#include <QString>

#include <optional>

namespace tessarine_studio {

struct StoryAssistState {
    std::optional<StorySourceModel> source;
    std::optional<LayoutProposal> proposal;
    QString bookKind;  // "comic" or "picture-book" as last generated
    std::optional<PageSizeMetrics> pageSize;
    QString readingDirection = QStringLiteral("leftToRight");
    std::optional<QString> error;  // the last generation failure
};

enum class StoryAssistRerunStatus { unchanged, replaced };

struct StoryAssistRerunResult {
    StoryAssistRerunStatus status = StoryAssistRerunStatus::unchanged;
    std::optional<LayoutProposal> proposal;  // replaced only
    std::optional<StorySourceModel> source;  // replaced only
    std::optional<QString> message;          // unchanged only

    // "Source unchanged — the layout is still up to date."
    static const StoryAssistRerunResult& unchangedResult();
};

// The state errors of a re-run without a pending proposal or page size.
class StoryAssistStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class StoryAssistProvider : public Notifier<StoryAssistState> {
public:
    StoryAssistState build() override { return {}; }

    // Parses and lays out the text; on failure records its text in the state (keeping the earlier
    // source and proposal) and throws it on.
    LayoutProposal generate(const QString& bookKind, const PageSizeMetrics& pageSize, const QString& sourceText,
                            const std::optional<QString>& title,
                            const QString& readingDirection = QStringLiteral("leftToRight"));
    // The unchanged result when the text has the pending proposal's digest; otherwise a new
    // proposal one revision on. Throws StoryAssistStateError without a pending proposal or page
    // size; a failure leaves the state as it was.
    StoryAssistRerunResult rerun(const QString& sourceText);
};

extern const NotifierProvider<StoryAssistProvider> storyAssistProvider;

}  // namespace tessarine_studio
