#pragma once

// Where the screenplay studio asks the author for files: one place, so the studio's file dialogs
// (and the stand-ins tests install) serve every import and export.

#include <QString>
#include <QStringList>

class QWidget;

namespace tessarine_studio {

// The chosen file's path; empty when cancelled. Extensions without the dot.
QString pickScreenplayFile(QWidget* parent, const QString& title, const QStringList& extensions);
QString pickScreenplaySavePath(QWidget* parent, const QString& title, const QString& suggestedName,
                               const QStringList& extensions);

}  // namespace tessarine_studio
