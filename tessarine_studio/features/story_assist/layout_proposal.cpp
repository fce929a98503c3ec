/*
 * Compares and hashes proposed layouts by value. Hashing runs from the proposal down through
 * pages, panels and elements, each level mixing its own fields with the hashes of its lists.
 * Equality is defaulted in the header except for elements, whose JSON metadata needs its own
 * comparison and a hash that agrees with it. A new field is therefore not picked up by the hashes
 * on its own, nor by the equality of elements. Two helpers stand apart: one turns a print margin
 * into page fractions, the other reads a text from an element's metadata.
 */
#include "features/story_assist/layout_proposal.h"

#include "features/story_assist/story_value_hash.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <string>

namespace tessarine_studio {

using tessarine_client::Json;

using story_hash::mix;

namespace {

std::size_t rectHash(const NormalizedRect& r) {
    return mix(mix(mix(story_hash::of(r.x), story_hash::of(r.y)), story_hash::of(r.width)), story_hash::of(r.height));
}

template <typename T>
std::size_t orderedHash(const std::vector<T>& items) {
    // Starting from the length lets lists of different sizes begin apart; an empty list hashes to
    // 0.
    std::size_t seed = items.size();
    for (const T& item : items) seed = mix(seed, item.hash());
    return seed;
}

std::size_t orderedHash(const std::vector<QString>& items) {
    std::size_t seed = items.size();
    for (const QString& item : items) seed = mix(seed, qHash(item));
    return seed;
}

}  // namespace

bool proposalMetadataEquals(const Json& a, const Json& b) {
    if (a.is_object() && b.is_object()) {
        // With equal sizes, finding each key of a in b is enough. {x} against {x, y} must stop
        // here, since the loop would not notice y.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !proposalMetadataEquals(*it, *other)) return false;
        }
        return true;
    }
    if (a.is_object() || b.is_object()) return false;
    return a == b;
}

// The pointer leads into the element's own metadata, so it lasts only while the element lives and
// that entry is unchanged. An empty text still gives a pointer.
const std::string* proposalMetadataText(const ProposalElement& element, const char* key) {
    if (!element.metadata.is_object()) return nullptr;
    const auto it = element.metadata.find(key);
    if (it == element.metadata.end() || !it->is_string()) return nullptr;
    return &it->get_ref<const std::string&>();
}

std::size_t proposalMetadataHash(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            // Entries summed: the same entries in any order hash alike.
            std::size_t sum = 0x6a09e667ULL;
            // Key and value are mixed before the sum, so the hash depends on which value belongs
            // to which key.
            for (auto it = value.begin(); it != value.end(); ++it)
                sum += mix(std::hash<std::string>{}(it.key()), proposalMetadataHash(*it));
            return sum;
        }
        case Json::value_t::array: {
            std::size_t seed = value.size();
            for (const Json& item : value) seed = mix(seed, proposalMetadataHash(item));
            return seed;
        }
        case Json::value_t::string: return std::hash<std::string>{}(value.get_ref<const std::string&>());
        case Json::value_t::boolean: return value.get<bool>() ? 1231 : 1237;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return story_hash::of(value.get<double>());  // 2 and 2.0 alike
        default: return 0;
    }
}

NormalizedRect PageSizeMetrics::safeArea() const {
    // A margin of 36 on a width of 720 gives 0.05 and leaves 0.9. A margin of 60 on 100 gives 0.6,
    // held at 0.49, so a strip of 0.02 remains.
    const double mx = std::clamp(safeMarginPt / widthPt, 0.0, 0.49);
    const double my = std::clamp(safeMarginPt / heightPt, 0.0, 0.49);
    return NormalizedRect{mx, my, std::clamp(1 - 2 * mx, 0.0, 1.0), std::clamp(1 - 2 * my, 0.0, 1.0)};
}

std::size_t PageSizeMetrics::hash() const { return mix(mix(story_hash::of(widthPt), story_hash::of(heightPt)), story_hash::of(safeMarginPt)); }

std::size_t ProposalSourceRef::hash() const {
    return mix(mix(mix(story_hash::of(beatKind), story_hash::of(body)), story_hash::of(page)), story_hash::of(panel));
}

bool operator==(const ProposalElement& a, const ProposalElement& b) {
    return a.id == b.id && a.kind == b.kind && a.frame == b.frame && a.source == b.source && a.delta == b.delta &&
           a.text == b.text && a.isPlaceholder == b.isPlaceholder && a.assetId == b.assetId &&
           proposalMetadataEquals(a.metadata, b.metadata);
}

std::size_t ProposalElement::hash() const {
    std::size_t seed = mix(story_hash::of(id), story_hash::of(kind));
    seed = mix(seed, rectHash(frame));
    seed = mix(seed, source ? source->hash() : 0x3c6ef372ULL);
    seed = mix(mix(seed, story_hash::of(delta)), story_hash::of(text));
    seed = mix(mix(seed, isPlaceholder ? 1 : 2), story_hash::of(assetId));
    return mix(seed, proposalMetadataHash(metadata));
}

std::size_t ProposalPanel::hash() const {
    return mix(mix(mix(story_hash::of(id), std::hash<std::int64_t>{}(index)), rectHash(frame)), orderedHash(elements));
}

// Warnings take part in equality but not here: pages that differ only in them share a hash, and
// equality tells them apart.
std::size_t ProposalPage::hash() const {
    return mix(mix(mix(std::hash<std::int64_t>{}(number), story_hash::of(kind)), orderedHash(elements)), orderedHash(panels));
}

std::size_t LayoutProposal::hash() const {
    return mix(mix(mix(std::hash<std::int64_t>{}(revision), story_hash::of(sourceDigest)), orderedHash(pages)),
               orderedHash(warnings));
}

}  // namespace tessarine_studio
