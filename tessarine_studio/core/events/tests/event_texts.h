#pragma once

// For a feature's tests of its own event kinds: the activity-log text each event shows and the
// component it is filed under.

#include "core/events/app_events.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace tessarine_studio::testing {

// A record with the fields event texts read ("name" or "title"), both "Cast".
inline tessarine_client::Json castRecord() { return tessarine_client::Json{{"name", "Cast"}, {"title", "Cast"}}; }

inline void expectEventTexts(EventComponent component,
                             std::initializer_list<std::pair<AppEventPtr, const char*>> cases) {
    for (const auto& [event, text] : cases) {
        EXPECT_EQ(event->toString(), QString::fromUtf8(text));
        EXPECT_EQ(event->component(), component) << text;
    }
}

}  // namespace tessarine_studio::testing
