/*
 * Turns a beat's position into a small JSON object, computes the digest that tells one source text
 * from another, and folds the fields that equality compares into one hash per record, so that
 * equal records hash alike.
 */
#include "features/story_assist/story_source_model.h"

#include "features/story_assist/story_value_hash.h"

#include <QCryptographicHash>

namespace tessarine_studio {

using story_hash::mix;

std::optional<std::string> SourceSpan::toJson() const {
    if (!page && !panel) return std::nullopt;
    std::string out = "{";
    if (page) out += "\"page\":" + std::to_string(*page);
    // The comma hangs on page: page 2 with panel 3 gives {"page":2,"panel":3}, panel 3 alone gives
    // {"panel":3}.
    if (panel) out += std::string(page ? "," : "") + "\"panel\":" + std::to_string(*panel);
    return out + "}";
}

std::size_t SourceSpan::hash() const { return mix(story_hash::of(page), story_hash::of(panel)); }

std::size_t StoryBeatInput::hash() const {
    return mix(mix(mix(story_hash::of(kind), story_hash::of(speaker)), story_hash::of(text)), span.hash());
}

QString StorySourceModel::computeContentDigest(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::size_t StorySourceModel::hash() const {
    return mix(mix(mix(story_hash::of(title), story_hash::of(kind)), story_hash::of(text)), story_hash::of(contentDigest));
}

}  // namespace tessarine_studio
