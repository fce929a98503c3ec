#include "features/screenplay/screenplay_file_picker.h"

#include <QFileDialog>

namespace tessarine_studio {

namespace {

QString pickerFilter(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& e : extensions) patterns << QStringLiteral("*.") + e;
    return QStringLiteral("Files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

}  // namespace

QString pickScreenplayFile(QWidget* parent, const QString& title, const QStringList& extensions) {
    return QFileDialog::getOpenFileName(parent, title, {}, pickerFilter(extensions));
}

QString pickScreenplaySavePath(QWidget* parent, const QString& title, const QString& suggestedName,
                               const QStringList& extensions) {
    return QFileDialog::getSaveFileName(parent, title, suggestedName, pickerFilter(extensions));
}

}  // namespace tessarine_studio
