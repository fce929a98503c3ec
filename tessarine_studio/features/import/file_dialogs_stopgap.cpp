// Stopgap until the shared file dialogs are merged: QFileDialog, or what a test installed.
#include "ui/components/file_dialogs.h"

#include <QFileDialog>

namespace tessarine_studio {

namespace {

QString filterOf(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& e : extensions) patterns.append(QStringLiteral("*.") + e);
    return patterns.join(u' ');
}

class QtFileDialogs : public FileDialogs {
public:
    QString openFile(QWidget* parent, const QString& title, const QStringList& extensions) override {
        // Cancelling gives a null string, which callers must tell from a path.
        return QFileDialog::getOpenFileName(parent, title, QString(), filterOf(extensions));
    }
    QStringList openFiles(QWidget* parent, const QString& title, const QStringList& extensions) override {
        return QFileDialog::getOpenFileNames(parent, title, QString(), filterOf(extensions));
    }
    QString openFolder(QWidget* parent, const QString& title) override {
        return QFileDialog::getExistingDirectory(parent, title);
    }
};

// Not owned: whoever installs a set of dialogs keeps it alive until another one, or null, replaces
// it.
FileDialogs* installed = nullptr;

}  // namespace

void installFileDialogs(FileDialogs* dialogs) { installed = dialogs; }

FileDialogs& fileDialogs() {
    static QtFileDialogs qt;
    // Decided on each call, so installing null brings the Qt dialogs back.
    return installed ? *installed : qt;
}

}  // namespace tessarine_studio
