#pragma once

// How the spine's page count came about, as the Cover Designer shows it beside the count.

#include <QString>

#include <optional>

namespace tessarine_studio {

enum class CoverPaginationStatusKind { calculating, cached, automatic, manual, mismatch };

struct CoverPaginationStatus {
    CoverPaginationStatusKind kind = CoverPaginationStatusKind::automatic;
    int pageCount = 0;               // what the cover uses
    std::optional<int> automaticPageCount;  // the computed count, for the manual kinds
    friend bool operator==(const CoverPaginationStatus&, const CoverPaginationStatus&) = default;
};

// "176 pages · cached", "180 pages · manual (automatic: 176)" …; none without a status.
std::optional<QString> paginationLabel(const std::optional<CoverPaginationStatus>& status);

}  // namespace tessarine_studio
