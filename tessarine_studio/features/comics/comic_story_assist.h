#pragma once

// Story assist in the comic studio: the title bar's "Story assist" pastes a script, reviews the
// proposed pages and appends the accepted ones to the book as new spreads, in one undo step.

#include "features/story_assist/layout_proposal.h"

#include "core/state/provider_container.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <vector>

namespace tessarine_studio {

class ComicStudioState;
class ComicStudioView;

// Runs story assist for the view's book; a failure shows "Story assist failed: <error>" in the
// status banner and leaves the book as it was.
QCoro::Task<void> openComicStoryAssist(QPointer<ComicStudioView> view, ProviderContainer* container);

// Appends the accepted pages after the book's spreads; the notice to show, "Inserted <n> page."
// or "Inserted <n> pages.", empty (and nothing changed) for an empty list.
QString acceptComicStoryAssist(ComicStudioState& state, const std::vector<ProposalPage>& pages);

}  // namespace tessarine_studio
