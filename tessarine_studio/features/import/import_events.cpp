/*
 * Builds the activity-log texts for finished imports: the long line comes from toString, the short
 * one from subDescription, and both read counts fixed at construction.
 */
#include "features/import/import_events.h"

namespace tessarine_studio {

namespace {

// Only exactly one is singular: 1 gives "1 scene", 0 gives "0 scenes".
QString sceneWord(int n) { return n == 1 ? QStringLiteral("%1 scene").arg(n) : QStringLiteral("%1 scenes").arg(n); }

}  // namespace

ManuscriptImportedEvent::ManuscriptImportedEvent(QString source, QString bookTitle, int sceneCount)
    : AppEvent(EventComponent::book),
      source_(std::move(source)),
      bookTitle_(std::move(bookTitle)),
      sceneCount_(sceneCount) {}

QString ManuscriptImportedEvent::toString() const {
    // All three values go into one arg call, which substitutes in a single pass. With chained
    // calls, a title that itself contains "%2" would be filled in as a placeholder.
    return QStringLiteral("Imported %1 from %2 (%3)").arg(quoted(bookTitle_), source_, sceneWord(sceneCount_));
}

QString ManuscriptImportedEvent::subDescription() const { return sceneWord(sceneCount_); }

ScrivenerImportedEvent::ScrivenerImportedEvent(QString bookTitle, int chapterCount, int sceneCount)
    : AppEvent(EventComponent::book),
      bookTitle_(std::move(bookTitle)),
      chapterCount_(chapterCount),
      sceneCount_(sceneCount) {}

QString ScrivenerImportedEvent::toString() const {
    return QStringLiteral("Imported %1 from Scrivener (%2 chapters, %3 scenes)")
        .arg(quoted(bookTitle_), QString::number(chapterCount_), QString::number(sceneCount_));
}

QString ScrivenerImportedEvent::subDescription() const {
    return QStringLiteral("%1 chapters \u00b7 %2 scenes")
        .arg(QString::number(chapterCount_), QString::number(sceneCount_));
}

}  // namespace tessarine_studio
