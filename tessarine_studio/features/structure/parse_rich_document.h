#pragma once

// Stored scene content (Delta JSON, or plain text from older clients and imports) read into a
// document, and the counts the status bar and the server keep.

#include <QString>
#include <QStringView>

#include <memory>

namespace rich_text_editor {
class Document;
}

namespace tessarine_studio {

// Never fails: content that cannot be read as Delta is shown as its text.
std::unique_ptr<rich_text_editor::Document> parseRichDocument(const QString& text);

// Pieces of the trimmed text split at runs of whitespace. A plain scan, no pattern: it runs on
// every keystroke over the whole scene.
int countWords(QStringView text);
// Length of the trimmed text without U+0020; newlines and tabs inside count.
int countCharacters(QStringView text);

}  // namespace tessarine_studio
