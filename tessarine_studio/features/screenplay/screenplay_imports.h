#pragma once

// Importing a script file as a new screenplay document of a project: Fountain, Markdown, Word
// and Final Draft. The start screen and the screenplay tab both run it; a failed import opens
// nothing and says why, naming the document when one was created before the failure.

#include "protocol/definitions/screenplay_records.h"
#include "protocol/uuid_value.h"

#include "screenplay/script_document.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class QWidget;

namespace tessarine_studio {

class ProviderContainer;

enum class ScreenplayImportKind { fountain, markdown, docx, fdx };

struct ScreenplayImportFormat {
    QString pickerTitle;
    QStringList extensions;  // without the dot
    QStringList endings;     // removed from the name for the title
    QString fallbackTitle;
};
const ScreenplayImportFormat& screenplayImportFormat(ScreenplayImportKind kind);

// Files larger than this are refused before they are read.
inline constexpr qint64 kScreenplayImportMaxBytes = 50LL * 1024 * 1024;

struct DecodedScreenplay {
    tessarine_export::ScriptDocument script;
    QString title;
};
// The file's script and title, or the message that says why it cannot be read (Fountain,
// Markdown and Word; Final Draft files go to the server as text).
std::variant<DecodedScreenplay, QString> decodeScreenplayFile(ScreenplayImportKind kind, const QString& fileName,
                                                              const QByteArray& bytes);
// Strict UTF-8: none for malformed bytes.
std::optional<QString> strictUtf8(const QByteArray& bytes);

// Asks for a file, reads and imports it; the new document, or none when the author cancelled,
// `context` went away or the import failed (then `showMessage` got the reason).
QCoro::Task<std::optional<tessarine_client::ScreenplayDocument>> runScreenplayImport(
    QWidget* context, ProviderContainer& container, tessarine_client::UuidValue projectId, ScreenplayImportKind kind,
    std::function<void(QString)> showMessage);

// Opens (or shows) the screenplay document's tab.
void openScreenplayDocumentTab(ProviderContainer& container, const tessarine_client::ScreenplayDocument& document);

}  // namespace tessarine_studio
