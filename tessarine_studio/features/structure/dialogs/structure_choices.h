#pragma once

// The fixed choices of the structure dialogs: book genres, book statuses and project types.

#include "protocol/record_enums.h"

#include <QString>
#include <QStringList>

namespace tessarine_studio::structure {

// The 21 genres a book can be given; stored as the text.
const QStringList& bookGenres();
// "Draft", "Editing", "Published", "Archived"; stored as the text.
const QStringList& bookStatuses();

// The project types in the order the drop-downs offer them, with their labels.
const QList<tessarine_client::ProjectType>& projectTypes();
QString projectTypeLabel(tessarine_client::ProjectType type);
QStringList projectTypeLabels();

}  // namespace tessarine_studio::structure
