/*
 * Runs story assist from start to end: asks for the script, has the notifier generate a proposal
 * into the container's state, then shows the review with an action that re-runs on that same
 * state. The container is held as a plain pointer across both waits, so it must outlive the run.
 */
#include "features/story_assist/story_assist_flow.h"

#include "features/story_assist/story_beat_parser.h"

namespace tessarine_studio {

namespace {

// Takes the text by value because a coroutine keeps its own copy of value parameters; an exception
// from rerun() reaches whoever awaits the task.
QCoro::Task<StoryAssistRerunResult> rerunOn(ProviderContainer* container, QString edited) {
    co_return container->read(storyAssistProvider.notifier()).rerun(edited);
}

}  // namespace

// Zero or negative margins become 36, while 18 stays 18.
PageSizeMetrics storyAssistPageSize(double trimWidthPt, double trimHeightPt, double safeMarginPt) {
    return {trimWidthPt, trimHeightPt, safeMarginPt > 0 ? safeMarginPt : 36.0};
}

QCoro::Task<void> runStoryAssist(QPointer<QWidget> context, ProviderContainer* container, StoryAssistRequest request,
                                 StoryAssistAcceptAction onAccept) {
    if (!context) co_return;
    auto asking = showStoryAssistSourceDialog(context, request.bookKind == u"comic");
    const std::optional<QString> text = co_await std::move(asking);
    // The context can be destroyed while the dialog is open, so it is checked again after the
    // wait.
    if (!context || !text || storyTrimmed(*text).isEmpty()) co_return;
    auto& notifier = container->read(storyAssistProvider.notifier());
    LayoutProposal proposal =
        notifier.generate(request.bookKind, request.pageSize, *text, request.title, request.readingDirection);
    const StoryAssistState state = container->read(storyAssistProvider);
    StorySourceModel source = state.source.value_or(StorySourceModel{});
    // The re-run works on the shared state the container holds for the whole run.
    StoryAssistRerunAction rerun = [container](QString edited) { return rerunOn(container, std::move(edited)); };
    auto reviewing = showStoryAssistDialog(context, std::move(onAccept), std::move(rerun), std::move(proposal),
                                           std::move(source));
    co_await std::move(reviewing);
}

}  // namespace tessarine_studio
