/*
 * Builds the short text that tells how many pages the cover uses and where that count came from.
 */
#include "features/covers/cover_pagination_status.h"

namespace tessarine_studio {

std::optional<QString> paginationLabel(const std::optional<CoverPaginationStatus>& status) {
    if (!status) return std::nullopt;
    const QString n = QString::number(status->pageCount);
    const QString a = status->automaticPageCount ? QString::number(*status->automaticPageCount) : QString();
    switch (status->kind) {
        case CoverPaginationStatusKind::calculating:
            // The count is not settled yet, so it is left out of the text.
            return QStringLiteral("Calculating interior pages…");
        case CoverPaginationStatusKind::cached:
            return n + QStringLiteral(" pages · cached");
        case CoverPaginationStatusKind::automatic:
            return n + QStringLiteral(" pages · automatic");
        case CoverPaginationStatusKind::manual:
            // The computed count is named only when it is known: 180 with 176 gives the long form,
            // 180 alone gives "180 pages · manual".
            return status->automaticPageCount ? n + QStringLiteral(" pages · manual (automatic: ") + a + QLatin1Char(')')
                                              : n + QStringLiteral(" pages · manual");
        case CoverPaginationStatusKind::mismatch:
            return n + QStringLiteral(" pages · manual (automatic: ") + a + QLatin1Char(')');
    }
    return std::nullopt;
}

}  // namespace tessarine_studio
