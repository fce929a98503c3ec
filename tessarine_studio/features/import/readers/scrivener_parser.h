#pragma once

// Scrivener projects read into chapters, scenes and their synopses.

#include "features/import/readers/delta_text.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tessarine_studio {

struct ScrivenerScene {
    QString title;
    QString deltaJson;
    std::optional<QString> synopsis;  // never an empty text

    QString plainText() const;
    int wordCount() const;
    int charCount() const;
    // Both in one reading of the text.
    delta_text::Counts counts() const;
};

struct ScrivenerChapter {
    QString title;
    QList<ScrivenerScene> scenes;
};

struct ScrivenerProject {
    QString title;
    QList<ScrivenerChapter> chapters;
    QList<ScrivenerScene> frontMatter;
    QList<ScrivenerScene> research;

    int totalScenes() const;
    int totalWords() const;
};

// Reads a Scrivener project, as a ZIP archive or as its folder. Gives nothing when there is no
// project to import (no .scrivx, no binder or draft folder, nothing in it); throws
// tessarine_export::ReadError when the archive or a file is damaged or hostile (an item UUID that
// is not one, a path leading out of the project, nesting past the limits). One error ends the
// read: nothing partial comes back.
class ScrivenerParser {
public:
    ScrivenerParser() = delete;

    static constexpr int maxBinderDepth = 1000;
    // A file of the project folder larger than this is refused, as an archive entry would be.
    static constexpr qint64 maxFileBytes = qint64(256) << 20;
    // The texts of all scenes together, in UTF-16 units of their Delta JSON, each counted once
    // per binder item that shows it: past this the project is refused.
    static constexpr qint64 maxTotalText = qint64(128) << 20;

    static std::optional<ScrivenerProject> parse(const QByteArray& zipBytes, const std::optional<QString>& title = {});
    static std::optional<ScrivenerProject> parseDirectory(const QString& path);

    static QString titleFromPath(const QString& path);
};

}  // namespace tessarine_studio
