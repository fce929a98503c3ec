/*
 * Runs the story assist flow for the comic open in a view and appends the pages that are accepted.
 * openComicStoryAssist describes the book in a request, hands runStoryAssist an accept action and
 * waits; the action leads to acceptOn, which changes the state through acceptComicStoryAssist and
 * shows its notice. The view is held by QPointer because it may be gone by the time the flow
 * accepts or fails.
 */
#include "features/comics/comic_story_assist.h"

#include "features/comics/comic_book_studio.h"
#include "features/story_assist/story_assist_accept.h"
#include "features/story_assist/story_assist_flow.h"

#include "core/state/guarded.h"
#include "ui/components/shell_message.h"

namespace tessarine_studio {

namespace {

QCoro::Task<void> acceptOn(QPointer<ComicStudioView> view, std::vector<ProposalPage> pages) {
    if (!view) co_return;
    const QString notice = acceptComicStoryAssist(view->state(), pages);
    if (!notice.isEmpty()) showShellMessage(view, notice);
    co_return;
}

}  // namespace

QString acceptComicStoryAssist(ComicStudioState& state, const std::vector<ProposalPage>& pages) {
    if (pages.empty()) return {};
    // The pages go in through a single appendSpreads call, built from the document as it is now,
    // not as it was when the request was made.
    state.appendSpreads(StoryAssistAccept::comicSpreads(state.document(), pages));
    const auto n = static_cast<qsizetype>(pages.size());
    return n == 1 ? QStringLiteral("Inserted 1 page.") : QStringLiteral("Inserted %1 pages.").arg(n);
}

QCoro::Task<void> openComicStoryAssist(QPointer<ComicStudioView> view, ProviderContainer* container) {
    if (!view) co_return;
    try {
        const auto& document = view->state().document();
        StoryAssistRequest request{QStringLiteral("comic"),
                                   storyAssistPageSize(document.trimWidthPt, document.trimHeightPt, document.safeMarginPt),
                                   QString::fromStdString(document.title),
                                   QString::fromStdString(document.readingDirection)};
        StoryAssistAcceptAction accept = [view](std::vector<ProposalPage> pages) {
            return acceptOn(view, std::move(pages));
        };
        QPointer<QWidget> context(view.data());
        auto running = runStoryAssist(context, container, std::move(request), std::move(accept));
        co_await std::move(running);
    } catch (...) {
        // The exception may arrive long after the start, so the view is tested again; without it
        // there is no state to report to.
        if (view) view->state().reportFailure(QStringLiteral("Story assist failed: ") + errorText(std::current_exception()));
    }
}

}  // namespace tessarine_studio
