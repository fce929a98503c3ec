#pragma once

// What the discussion screens write about posts and comments, without widgets: relative ages,
// the tags typed into the new-post dialog, the author's vote on a target, writer names and the
// cut bodies of the moderation cards.

#include "protocol/date_time.h"
#include "protocol/records_fwd.h"
#include "protocol/uuid_value.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {

// "just now", "5m ago", "3h ago", "6d ago", "2w ago", "4mo ago", "1y ago"; empty without a time.
QString timeAgo(const std::optional<tessarine_client::DateTime>& time, const tessarine_client::DateTime& now);

// The tags of a tags field: split at runs of commas and blanks, "#" removed, lower case, trimmed,
// empty pieces dropped; order and repeats kept.
std::vector<std::string> parsePostTags(const QString& text);

// The value of the first of the votes whose target is the id; none when there is none.
std::optional<std::int64_t> voteFor(const std::vector<tessarine_client::DiscussionVote>& votes,
                                    const tessarine_client::UuidValue& targetId);

// The writer's pen name, or "Anonymous" without a writer or a pen name.
QString writerName(const tessarine_client::AuthorProfile* author);

// The first `limit` characters and "…" for a longer text; a shorter one whole. Characters are
// code points: a cut never splits one.
QString cutText(const QString& text, int limit);

// The feed's filter as the server gets it: an empty tag or search text is none; anything else,
// blanks included, is sent as typed.
struct DiscussionFilter {
    std::optional<std::string> tag;
    std::optional<std::string> search;
    friend bool operator==(const DiscussionFilter&, const DiscussionFilter&) = default;
};
DiscussionFilter discussionFilter(const QString& search, const std::optional<QString>& tag);

}  // namespace tessarine_studio
