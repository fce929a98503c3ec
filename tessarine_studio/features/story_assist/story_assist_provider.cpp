/*
 * Turns script text into a layout proposal and keeps it in the notifier's state together with its
 * source and layout settings. generate() must succeed first, since rerun() takes the title, kind,
 * page size and reading direction from that state and accepts only new text. A content digest
 * decides whether a re-run has anything to do.
 */
#include "features/story_assist/story_assist_provider.h"

#include "features/story_assist/layout_suggestion_engine.h"
#include "features/story_assist/story_beat_parser.h"

#include "core/state/guarded.h"

namespace tessarine_studio {

namespace {

// Every kind other than "comic" gets the picture-book layout, which ignores the reading direction.
// The revision counts up from the one passed in: generate() passes 0 and gets 1, and a re-run of
// revision 1 gives 2.
LayoutProposal buildProposal(const QString& bookKind, const PageSizeMetrics& pageSize, std::int64_t previousRevision,
                             const QString& readingDirection, const QString& digest, const QString& text) {
    const auto beats = StoryBeatParser::parseFreeformText(text);
    LayoutProposal proposal = bookKind == u"comic"
                                  ? LayoutSuggestionEngine::suggestForComic(beats, pageSize, readingDirection)
                                  : LayoutSuggestionEngine::suggestForPictureBook(beats, pageSize);
    proposal.revision = previousRevision + 1;
    proposal.sourceDigest = digest;
    return proposal;
}

}  // namespace

const NotifierProvider<StoryAssistProvider> storyAssistProvider{"storyAssistProvider"};

const StoryAssistRerunResult& StoryAssistRerunResult::unchangedResult() {
    static const StoryAssistRerunResult result{StoryAssistRerunStatus::unchanged, std::nullopt, std::nullopt,
                                               QStringLiteral("Source unchanged \u2014 the layout is still up to date.")};
    return result;
}

LayoutProposal StoryAssistProvider::generate(const QString& bookKind, const PageSizeMetrics& pageSize,
                                             const QString& sourceText, const std::optional<QString>& title,
                                             const QString& readingDirection) {
    // Clears only the old error; the earlier proposal and source stay until a new one is complete.
    StoryAssistState cleared = state();
    cleared.error.reset();
    setState(std::move(cleared));
    try {
        StorySourceModel source{title, bookKind, sourceText, StorySourceModel::computeContentDigest(sourceText)};
        LayoutProposal proposal =
            buildProposal(bookKind, pageSize, 0, readingDirection, source.contentDigest, sourceText);
        setState(StoryAssistState{std::move(source), proposal, bookKind, pageSize, readingDirection, std::nullopt});
        return proposal;
    } catch (...) {
        // On failure the state keeps its earlier proposal and gains the error text, then the same
        // exception goes on to the caller.
        const auto error = std::current_exception();
        StoryAssistState failed = state();
        failed.error = errorText(error);
        setState(std::move(failed));
        std::rethrow_exception(error);
    }
}

StoryAssistRerunResult StoryAssistProvider::rerun(const QString& sourceText) {
    const StoryAssistState& current = state();
    if (!current.proposal || !current.source)
        throw StoryAssistStateError("No proposal to re-run. Call generate() first.");
    if (!current.pageSize) throw StoryAssistStateError("No page size recorded for the pending proposal.");
    StorySourceModel source{current.source->title, current.source->kind, sourceText,
                            StorySourceModel::computeContentDigest(sourceText)};
    // Compares with the latest proposal's text, so an edit that was typed and undone counts as
    // unchanged: no new revision, no state change.
    if (current.proposal->sourceDigest == source.contentDigest) return StoryAssistRerunResult::unchangedResult();
    // Nothing is caught here, so if building throws, the state still holds the previous proposal.
    LayoutProposal proposal = buildProposal(current.bookKind, *current.pageSize, current.proposal->revision,
                                            current.readingDirection, source.contentDigest, sourceText);
    // Copies source and proposal, because both are moved into the result below.
    StoryAssistState next{source, proposal, current.bookKind, current.pageSize, current.readingDirection, std::nullopt};
    setState(std::move(next));
    return StoryAssistRerunResult{StoryAssistRerunStatus::replaced, std::move(proposal), std::move(source),
                                  std::nullopt};
}

}  // namespace tessarine_studio
