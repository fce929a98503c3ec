#pragma once

// What story assist reads: the beats of a pasted script, where each stands in it, and the source
// a proposal was built from with the digest that tells an edited source from an unchanged one.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tessarine_studio {

// The last page and panel markers above a beat's line.
struct SourceSpan {
    std::optional<std::int64_t> page;
    std::optional<std::int64_t> panel;

    // {"page":…,"panel":…} with the members that are set; none when neither is.
    std::optional<std::string> toJson() const;

    friend bool operator==(const SourceSpan&, const SourceSpan&) = default;
    std::size_t hash() const;
};

struct StoryBeatInput {
    QString kind;  // "narration", "dialogue", "illustration_note"; also "scene_beat", "panel_beat"
    std::optional<QString> speaker;  // dialogue only
    QString text;                    // trimmed
    SourceSpan span;

    friend bool operator==(const StoryBeatInput&, const StoryBeatInput&) = default;
    std::size_t hash() const;
};

struct StorySourceModel {
    std::optional<QString> title;
    QString kind;  // "comic" or "picture-book"
    QString text;  // exactly as pasted
    QString contentDigest;

    // Lower-case hex SHA-256 of the UTF-8 bytes, untrimmed: any edit, white space too, changes it.
    static QString computeContentDigest(const QString& text);

    friend bool operator==(const StorySourceModel&, const StorySourceModel&) = default;
    std::size_t hash() const;
};

}  // namespace tessarine_studio
