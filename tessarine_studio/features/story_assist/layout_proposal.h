#pragma once

// A proposed layout: pages of panels and elements, each element remembering the beat it came
// from. Values with value equality and a matching hash, so a regenerated proposal can be told
// from the one on screen.

#include "features/fixed_layout/normalized_rect.h"

#include "protocol/json.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessarine_studio {

// A book's page and its print-safe margin, in points.
struct PageSizeMetrics {
    double widthPt = 0;
    double heightPt = 0;
    double safeMarginPt = 0;

    // The margin as fractions of the page, each side at most 0.49, made as it stands (not passed
    // through the frame's own clamping).
    NormalizedRect safeArea() const;

    friend bool operator==(const PageSizeMetrics&, const PageSizeMetrics&) = default;
    std::size_t hash() const;
};

struct ProposalSourceRef {
    QString beatKind;
    QString body;
    std::optional<std::int64_t> page;
    std::optional<std::int64_t> panel;

    friend bool operator==(const ProposalSourceRef&, const ProposalSourceRef&) = default;
    std::size_t hash() const;
};

struct ProposalElement {
    QString id;
    QString kind;  // "artwork", "balloon", "caption" (comic); "image", "text" (picture book)
    NormalizedRect frame;  // on the page
    std::optional<ProposalSourceRef> source;  // none for comic artwork
    std::optional<QString> delta;             // picture-book text
    std::optional<QString> text;              // balloon or caption lettering
    bool isPlaceholder = false;
    std::optional<QString> assetId;  // "" for comic artwork
    // "speaker" of a balloon, "note" of an artwork or image. Compared deeply, in any key order.
    tessarine_client::Json metadata = tessarine_client::Json::object();

    friend bool operator==(const ProposalElement& a, const ProposalElement& b);
    std::size_t hash() const;
};

struct ProposalPanel {
    QString id;
    std::int64_t index = 0;  // 0 for the first panel in reading order
    NormalizedRect frame;
    std::vector<ProposalElement> elements;  // the artwork first, then lettering in reading order

    friend bool operator==(const ProposalPanel&, const ProposalPanel&) = default;
    std::size_t hash() const;
};

struct ProposalPage {
    std::int64_t number = 1;
    QString kind;  // "comic" or "picture-book"
    std::vector<ProposalElement> elements;  // picture-book pages; comic pages keep theirs in panels
    std::vector<ProposalPanel> panels;      // comic pages
    std::vector<QString> warnings;          // not part of the hash

    friend bool operator==(const ProposalPage&, const ProposalPage&) = default;
    std::size_t hash() const;
};

struct LayoutProposal {
    std::vector<ProposalPage> pages;
    std::int64_t revision = 1;
    std::optional<QString> sourceDigest;
    std::vector<QString> warnings;

    friend bool operator==(const LayoutProposal&, const LayoutProposal&) = default;
    std::size_t hash() const;
};

// Deep equality of two metadata maps: key order ignored, nested maps the same way, other values
// by plain equality (numbers by value, so 2 == 2.0 and a NaN never equals).
bool proposalMetadataEquals(const tessarine_client::Json& a, const tessarine_client::Json& b);
// The element's metadata text under the key; none when absent or not a text.
const std::string* proposalMetadataText(const ProposalElement& element, const char* key);
// A hash consistent with that equality.
std::size_t proposalMetadataHash(const tessarine_client::Json& value);

}  // namespace tessarine_studio
