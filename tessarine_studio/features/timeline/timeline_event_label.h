#pragma once

// An event's place on its timeline as one line of text, for cards outside the timeline editor
// (the writing rail's Timeline Events). No widgets.

#include <QString>

#include <optional>

namespace tessarine_client {
struct Timeline;
struct TimelineEvent;
}  // namespace tessarine_client

namespace tessarine_studio {

// "1200 years – 1250.5 years", "March 5, 2024 – March 9, 2024"; none when the event has no
// place, or the numeric timeline cannot form a scale (the card then shows no label).
std::optional<QString> sceneTimelineCoordinateLabel(const tessarine_client::Timeline& timeline,
                                                    const tessarine_client::TimelineEvent& event);

}  // namespace tessarine_studio
