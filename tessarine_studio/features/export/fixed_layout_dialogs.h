#pragma once

// The dialogs of the comic and picture book outputs: the findings before an export, the
// accessibility audit, and the publication settings.

#include "features/fixed_layout/publication_metadata.h"

#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tessarine_studio {

struct FixedLayoutIssueRow {
    bool error = false;
    QString message;
    QString where;  // the row's second line
    bool choosable = false;
};

struct FixedLayoutIssueAnswer {
    bool goOn = false;           // "Export anyway" / "Preview anyway"
    std::optional<int> chosen;  // the row chosen, which ends the run
};

// "Export needs attention" / "Preview needs attention" when a row is an error (only "Back to
// editor" then), else "Preflight warnings" with "Export anyway" or "Preview anyway". Closing it
// any other way is going back.
QCoro::Task<FixedLayoutIssueAnswer> showFixedLayoutIssues(QWidget* context, std::vector<FixedLayoutIssueRow> rows,
                                                          bool allowExport, int width);

// "Accessibility audit": the count and one line per finding, or that everything is described.
QCoro::Task<void> showFixedLayoutAudit(QWidget* context, int missing, std::vector<FixedLayoutIssueRow> rows);

// "Publication settings": the identity as the author edits it, checked on Apply. None when the
// author cancels. `pictureAddress` gives the address a library picture loads from.
QCoro::Task<std::optional<FixedLayoutPublicationMetadata>> showFixedLayoutPublicationSettings(
    QWidget* context, FixedLayoutPublicationMetadata metadata, std::vector<tessarine_client::IllustrationAsset> assets,
    std::function<QString(const tessarine_client::IllustrationAsset&)> pictureAddress);

}  // namespace tessarine_studio
