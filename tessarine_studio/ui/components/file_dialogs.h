#pragma once

// The file and folder pickers the screens ask (QFileDialog in the studio); tests install their
// own answers. Extensions come without the dot; an empty answer means the author cancelled.
// The definition lives with the import feature until the shared pickers are merged.

#include <QString>
#include <QStringList>

class QWidget;

namespace tessarine_studio {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual QString openFile(QWidget* parent, const QString& title, const QStringList& extensions) = 0;
    virtual QStringList openFiles(QWidget* parent, const QString& title, const QStringList& extensions) = 0;
    virtual QString openFolder(QWidget* parent, const QString& title) = 0;
};

FileDialogs& fileDialogs();
// Answers from `dialogs` until it is uninstalled with null (tests).
void installFileDialogs(FileDialogs* dialogs);

}  // namespace tessarine_studio
