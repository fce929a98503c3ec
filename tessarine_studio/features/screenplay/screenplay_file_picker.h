#pragma once

// Where the screenplay studio asks the author for files: one place, so the studio's file dialogs
// (and the stand-ins tests install) serve every import and export.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tessarine_studio {

// The chosen file's path; empty when cancelled. Extensions without the dot.
QString pickScreenplayFile(QWidget* parent, const QString& title, const QStringList& extensions);
QString pickScreenplaySavePath(QWidget* parent, const QString& title, const QString& suggestedName,
                               const QStringList& extensions);

// Answers in place of the dialogs while set (end-to-end programs); an empty function restores them.
struct ScreenplayFilePickerAnswers {
    std::function<QString(const QString& title, const QStringList& extensions)> open;
    std::function<QString(const QString& title, const QString& suggestedName)> save;
};
void setScreenplayFilePickerAnswers(ScreenplayFilePickerAnswers answers);

}  // namespace tessarine_studio
