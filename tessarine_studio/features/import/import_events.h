#pragma once

// The activity-log events of the manuscript imports.

#include "core/events/app_event.h"

#include <QString>

namespace tessarine_studio {

// A Word or Markdown import: the book's title and the scenes created and saved.
class ManuscriptImportedEvent : public AppEvent {
public:
    QString bookTitle() const { return bookTitle_; }
    int sceneCount() const { return sceneCount_; }
    QString toString() const override;
    QString subDescription() const override;

protected:
    ManuscriptImportedEvent(QString source, QString bookTitle, int sceneCount);

private:
    QString source_;
    QString bookTitle_;
    int sceneCount_;
};

class DocxImportedEvent final : public ManuscriptImportedEvent {
public:
    DocxImportedEvent(QString bookTitle, int sceneCount)
        : ManuscriptImportedEvent(QStringLiteral("Word"), std::move(bookTitle), sceneCount) {}
};

class MarkdownImportedEvent final : public ManuscriptImportedEvent {
public:
    MarkdownImportedEvent(QString bookTitle, int sceneCount)
        : ManuscriptImportedEvent(QStringLiteral("Markdown"), std::move(bookTitle), sceneCount) {}
};

class ScrivenerImportedEvent final : public AppEvent {
public:
    ScrivenerImportedEvent(QString bookTitle, int chapterCount, int sceneCount);
    QString bookTitle() const { return bookTitle_; }
    int chapterCount() const { return chapterCount_; }
    int sceneCount() const { return sceneCount_; }
    // Always the plural words, whatever the counts.
    QString toString() const override;
    QString subDescription() const override;

private:
    QString bookTitle_;
    int chapterCount_;
    int sceneCount_;
};

}  // namespace tessarine_studio
