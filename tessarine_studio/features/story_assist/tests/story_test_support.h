#pragma once

// Beats written as short texts, so that a table of cases reads like the script it checks.

#include "features/story_assist/story_source_model.h"

#include <QString>

#include <string>
#include <vector>

namespace tessarine_studio::story_test {

// "narration 'text' 2/-", "dialogue Hero 'Hi' -/1", "illustration_note 'rain' -/-".
inline std::string describe(const StoryBeatInput& beat) {
    auto number = [](const std::optional<std::int64_t>& n) { return n ? std::to_string(*n) : std::string("-"); };
    std::string out = beat.kind.toStdString();
    if (beat.speaker) out += " " + beat.speaker->toStdString();
    return out + " '" + beat.text.toStdString() + "' " + number(beat.span.page) + "/" + number(beat.span.panel);
}

inline std::vector<std::string> describe(const std::vector<StoryBeatInput>& beats) {
    std::vector<std::string> out;
    for (const auto& beat : beats) out.push_back(describe(beat));
    return out;
}

inline StoryBeatInput beat(const char* kind, const char* text, std::optional<std::int64_t> page = std::nullopt,
                           std::optional<std::int64_t> panel = std::nullopt, const char* speaker = nullptr) {
    StoryBeatInput b;
    b.kind = QString::fromUtf8(kind);
    b.text = QString::fromUtf8(text);
    if (speaker) b.speaker = QString::fromUtf8(speaker);
    b.span = {page, panel};
    return b;
}

}  // namespace tessarine_studio::story_test
