#pragma once

// Markdown manuscripts read into chapters and scenes.

#include "features/import/readers/section_kind.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tessarine_studio {

struct MarkdownFile {
    QString name;  // last segment of the path, extension included
    QString content;
};

// One section of a Markdown manuscript; content stays Markdown until it is imported.
struct ParsedSection {
    QString id;
    QString title;
    QString content;
    SectionKind kind = SectionKind::scene;

    int wordCount() const;
};

// The manuscript's own line reader (headings and rules split sections; inline marks become bold,
// italic and strike). Every step runs in time linear in its input, whatever the marks.
class MarkdownParser {
public:
    MarkdownParser() = delete;

    static QList<ParsedSection> parseFile(const QString& content, const QString& fallbackTitle);
    static QList<ParsedSection> parseFiles(const QList<MarkdownFile>& files);
    static QStringList splitOnHr(const QString& text);
    static QString toRichDelta(const QString& markdown);

    // The steps, public for their tests.
    static QString stripFrontMatter(const QString& text);
    static QString titleFromContent(const QString& body, const QString& fallbackTitle);
    static bool isChapterName(QStringView name);
    static bool isRule(QStringView trimmedLine);
};

}  // namespace tessarine_studio
