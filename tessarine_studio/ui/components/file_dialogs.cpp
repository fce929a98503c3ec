/*
 * Wraps Qt's static file dialogs behind an interface whose implementation can be swapped at run
 * time. Callers reach it through fileDialogs(), which reads one process-wide slot and falls back
 * to the system dialogs while the slot is null. ScopedFileDialogs swaps that slot and puts the
 * earlier value back. The free functions below build the start path and name filter that the
 * system dialogs pass to Qt.
 */
#include "ui/components/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace tessarine_studio {

namespace {

class SystemFileDialogs final : public FileDialogs {
public:
    QString openFile(QWidget* parent, const QString& title, const QStringList& extensions) override {
        return QFileDialog::getOpenFileName(parent, title, dialogStartPath(), fileDialogNameFilter(extensions));
    }
    QStringList openFiles(QWidget* parent, const QString& title, const QStringList& extensions) override {
        return QFileDialog::getOpenFileNames(parent, title, dialogStartPath(), fileDialogNameFilter(extensions));
    }
    QString openFolder(QWidget* parent, const QString& title) override {
        return QFileDialog::getExistingDirectory(parent, title, dialogStartPath());
    }
    QString savePath(QWidget* parent, const QString& title, const QString& suggestedName,
                     const QStringList& extensions) override {
        return QFileDialog::getSaveFileName(parent, title, dialogStartPath(suggestedName),
                                            fileDialogNameFilter(extensions));
    }
};

// Returned by reference because ScopedFileDialogs replaces the pointer itself, not just the object
// behind it.
std::shared_ptr<FileDialogs>& installed() {
    static std::shared_ptr<FileDialogs> dialogs;
    return dialogs;
}

}  // namespace

FileDialogs& fileDialogs() {
    // The installed pointer owns this object, so don't keep the reference beyond the scope that
    // installed it.
    if (auto& dialogs = installed()) return *dialogs;
    static SystemFileDialogs system;
    return system;
}

// The exchange installs the new dialogs and saves the old ones in one step. Passing null brings
// the system dialogs back for the scope.
ScopedFileDialogs::ScopedFileDialogs(std::shared_ptr<FileDialogs> dialogs)
    : previous_(std::exchange(installed(), std::move(dialogs))) {}

// Scopes must end in reverse order of creation, or an older one overwrites the slot while a newer
// one still relies on it.
ScopedFileDialogs::~ScopedFileDialogs() { installed() = std::move(previous_); }

QString fileDialogNameFilter(const QStringList& extensions) {
    // An empty filter tells Qt to show every file.
    if (extensions.isEmpty()) return {};
    QStringList patterns;
    for (const QString& extension : extensions) {
        // The dialog matches case-sensitively on Linux; authors' files come in either case.
        patterns << QStringLiteral("*.") + extension.toLower() << QStringLiteral("*.") + extension.toUpper();
    }
    // An extension without letters, such as "001", gives the same pattern in both cases.
    patterns.removeDuplicates();
    return QStringLiteral("%1 (%2)").arg(extensions.join(QStringLiteral(", ")).toUpper(), patterns.join(u' '));
}

QString dialogStartPath(const QString& suggestedName) {
    // This must come before the slash replacement below, which would turn the path's separators
    // into dashes.
    if (QFileInfo(suggestedName).isAbsolute()) return suggestedName;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt can name a documents folder that doesn't exist on disk, so the folder itself is checked
    // too.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    // A title with a slash ("Act 1/2") is still a name, not a folder under the working one.
    return suggestedName.isEmpty() ? folder : QDir(folder).filePath(QString(suggestedName).replace(u'/', u'-'));
}

// The extension is appended, never swapped in: with "docx" allowed, "Chapter 1.5" has the suffix
// "5" and becomes "Chapter 1.5.docx", while "Notes.DOCX" stays as it is. The first listed
// extension is the default.
QString withAllowedExtension(const QString& name, const QStringList& extensions) {
    if (extensions.isEmpty()) return name;
    const QString suffix = QFileInfo(name).suffix();
    for (const QString& extension : extensions)
        if (suffix.compare(extension, Qt::CaseInsensitive) == 0) return name;
    return name + u'.' + extensions.first();
}

}  // namespace tessarine_studio
