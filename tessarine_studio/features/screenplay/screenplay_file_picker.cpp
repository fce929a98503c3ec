/*
 * Asks for a path to open or save, through the answer function when one is installed and through
 * Qt's file dialog otherwise.
 */
#include "features/screenplay/screenplay_file_picker.h"

#include <QFileDialog>

namespace tessarine_studio {

namespace {

// Extensions "fountain" and "txt" give "Files (*.fountain *.txt)", the form Qt's dialogs expect.
QString pickerFilter(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& e : extensions) patterns << QStringLiteral("*.") + e;
    return QStringLiteral("Files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

// One instance, built on first use and shared by the setter and both pickers.
ScreenplayFilePickerAnswers& answers() {
    static ScreenplayFilePickerAnswers a;
    return a;
}

}  // namespace

void setScreenplayFilePickerAnswers(ScreenplayFilePickerAnswers a) { answers() = std::move(a); }

QString pickScreenplayFile(QWidget* parent, const QString& title, const QStringList& extensions) {
    if (answers().open) return answers().open(title, extensions);
    return QFileDialog::getOpenFileName(parent, title, {}, pickerFilter(extensions));
}

QString pickScreenplaySavePath(QWidget* parent, const QString& title, const QString& suggestedName,
                               const QStringList& extensions) {
    // Open and save are replaced separately, and this answer is not told the extensions.
    if (answers().save) return answers().save(title, suggestedName);
    return QFileDialog::getSaveFileName(parent, title, suggestedName, pickerFilter(extensions));
}

}  // namespace tessarine_studio
