#pragma once

// Story assist as a studio runs it: the source dialog, a proposal from the run's shared state,
// then the review, whose accepted pages go to the studio's own accept action.

#include "features/story_assist/story_assist_dialog.h"

#include "core/state/provider_container.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace tessarine_studio {

// The page size story assist lays out for: 36 points of safe margin when the book has none.
PageSizeMetrics storyAssistPageSize(double trimWidthPt, double trimHeightPt, double safeMarginPt);

struct StoryAssistRequest {
    QString bookKind;  // "comic" or "picture-book"
    PageSizeMetrics pageSize;
    std::optional<QString> title;
    QString readingDirection = QStringLiteral("leftToRight");
};

// Returns quietly when the author cancels, pastes only white space or the context goes away;
// a failure to generate or review is thrown for the studio to show as "Story assist failed: ".
QCoro::Task<void> runStoryAssist(QPointer<QWidget> context, ProviderContainer* container, StoryAssistRequest request,
                                 StoryAssistAcceptAction onAccept);

}  // namespace tessarine_studio
