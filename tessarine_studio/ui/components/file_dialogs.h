#pragma once

// The system's file dialogs: open one file, several files or a folder, and choose where to save.
// Screens ask `fileDialogs()`; the running studio answers with Qt's dialogs, tests install their
// own answers with `ScopedFileDialogs`, so no test ever waits on a modal window.

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace tessarine_studio {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // Extensions are given without the dot ("docx"); an empty list allows every file.
    // Each call answers an empty value when the author cancels.
    virtual QString openFile(QWidget* parent, const QString& title, const QStringList& extensions) = 0;
    virtual QStringList openFiles(QWidget* parent, const QString& title, const QStringList& extensions) = 0;
    virtual QString openFolder(QWidget* parent, const QString& title) = 0;
    virtual QString savePath(QWidget* parent, const QString& title, const QString& suggestedName,
                             const QStringList& extensions) = 0;
};

// The dialogs in use: the installed override, else the system's.
FileDialogs& fileDialogs();

// Installs other dialogs for as long as it lives (tests); scopes nest.
class ScopedFileDialogs {
public:
    explicit ScopedFileDialogs(std::shared_ptr<FileDialogs> dialogs);
    ~ScopedFileDialogs();
    ScopedFileDialogs(const ScopedFileDialogs&) = delete;
    ScopedFileDialogs& operator=(const ScopedFileDialogs&) = delete;

private:
    std::shared_ptr<FileDialogs> previous_;
};

// "DOCX, MD (*.docx *.DOCX *.md *.MD)": the name filter a dialog shows for the extensions.
QString fileDialogNameFilter(const QStringList& extensions);

// Where a dialog starts: the author's documents folder (home when there is none), with a bare
// suggested name placed in it; an absolute path is kept. Never the folder the studio was started
// from.
QString dialogStartPath(const QString& suggestedName = QString());

// The suggested name with the extension added when it has none of the allowed ones.
QString withAllowedExtension(const QString& name, const QStringList& extensions);

}  // namespace tessarine_studio
