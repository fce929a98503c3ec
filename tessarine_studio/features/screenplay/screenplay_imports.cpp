/*
 * Turns a file the user picks into a new screenplay document in a project. runScreenplayImport()
 * picks the path, checks the size and reads the bytes, then takes one of two ways: FDX text goes
 * to a review dialog looked up in the command registry, while the other kinds are decoded here and
 * saved through ScreenplayActions. Both ways leave either a document or a stored exception, which
 * the end of the function turns into a result or a message. Cancelling gives an empty result
 * without a message.
 */
#include "features/screenplay/screenplay_imports.h"

#include "features/screenplay/screenplay_actions.h"
#include "features/screenplay/screenplay_studio_model.h"

#include "core/registry/registries.h"
#include "features/screenplay/screenplay_import_commands.h"
#include "core/registry/workspace_commands.h"
#include "core/state/guarded.h"
#include "ui/components/file_dialogs.h"

#include "screenplay/docx_screenplay_codec.h"
#include "screenplay/fountain_codec.h"
#include "screenplay/markdown_screenplay_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>
#include <QWidget>

namespace tessarine_studio {

using tessarine_client::ScreenplayDocument;
using tessarine_client::UuidValue;

// The formats are built once and returned by reference, so a caller may hold the reference across
// waits. Extensions without a dot feed the file picker; endings with a dot go to
// screenplayImportTitle() along with the fallback title.
const ScreenplayImportFormat& screenplayImportFormat(ScreenplayImportKind kind) {
    static const ScreenplayImportFormat fountain{QStringLiteral("Import Fountain"),
                                                 {QStringLiteral("fountain"), QStringLiteral("txt")},
                                                 {QStringLiteral(".fountain"), QStringLiteral(".txt")},
                                                 QStringLiteral("Imported Fountain Script")};
    static const ScreenplayImportFormat markdown{QStringLiteral("Import Markdown"),
                                                 {QStringLiteral("md"), QStringLiteral("markdown")},
                                                 {QStringLiteral(".md"), QStringLiteral(".markdown")},
                                                 QStringLiteral("Imported Markdown Script")};
    static const ScreenplayImportFormat docx{QStringLiteral("Import Word"),
                                             {QStringLiteral("docx")},
                                             {QStringLiteral(".docx")},
                                             QStringLiteral("Imported Word Script")};
    // Has no endings or fallback title because decodeScreenplayFile() makes no FDX script that
    // would need a title.
    static const ScreenplayImportFormat fdx{QStringLiteral("Import FDX"), {QStringLiteral("fdx")}, {}, QString()};
    switch (kind) {
        case ScreenplayImportKind::fountain:
            return fountain;
        case ScreenplayImportKind::markdown:
            return markdown;
        case ScreenplayImportKind::docx:
            return docx;
        case ScreenplayImportKind::fdx:
            return fdx;
    }
    // Reached only by a value outside the enum.
    return fountain;
}

// Gives no value when the bytes are not valid UTF-8, instead of text with replacement characters.
// An empty file is valid and gives an empty string.
std::optional<QString> strictUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error: the bytes 41 C3 are refused, not
    // read as "A" with the rest held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy and does its work on conversion to QString, so hasError() means something
    // only after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// Returns the script with its title, or a message ready to show; the type held by the variant
// tells the caller which.
std::variant<DecodedScreenplay, QString> decodeScreenplayFile(ScreenplayImportKind kind, const QString& fileName,
                                                              const QByteArray& bytes) {
    const ScreenplayImportFormat& format = screenplayImportFormat(kind);
    const QString title = screenplayImportTitle(fileName, format.endings, format.fallbackTitle);
    const QString notUtf8 = QStringLiteral("\"%1\" is not UTF-8 text, so it was not imported.").arg(fileName);
    switch (kind) {
        case ScreenplayImportKind::fountain: {
            const auto text = strictUtf8(bytes);
            // Tests for a missing value, not for empty text, so an empty file still goes to the
            // decoder.
            if (!text) return notUtf8;
            return DecodedScreenplay{tessarine_export::FountainCodec::decode(*text), title};
        }
        case ScreenplayImportKind::markdown: {
            const auto text = strictUtf8(bytes);
            if (!text) return notUtf8;
            return DecodedScreenplay{tessarine_export::MarkdownScreenplayCodec::decode(*text), title};
        }
        case ScreenplayImportKind::docx: {
            QString error;
            auto script = tessarine_export::DocxScreenplayCodec::decode(bytes, &error);
            if (!script) return QStringLiteral("\"%1\" is not a readable Word document: %2").arg(fileName, error);
            return DecodedScreenplay{std::move(*script), title};
        }
        // FDX has no decoder here and ends in the message below; runScreenplayImport() sends that
        // kind to the review dialog before it would get this far.
        case ScreenplayImportKind::fdx:
            break;
    }
    return QStringLiteral("Unsupported file.");
}

void openScreenplayDocumentTab(ProviderContainer& container, const ScreenplayDocument& document) {
    // Does nothing when no command is registered for opening tabs. The id is put in lower case so
    // that one document gives the same tab key however its id is written.
    if (const auto* open = registries(container).command(commands::openWorkspaceTab))
        (*open)(container, QStringLiteral("screenplayDocument"),
                QString::fromStdString(document.id.toString()).toLower(), QString::fromStdString(document.title));
}

namespace {

QString importFailureText(const std::exception_ptr& failure) { return errorText(failure); }

}  // namespace

// The container is held by reference across the waits and must outlive the import.
QCoro::Task<std::optional<ScreenplayDocument>> runScreenplayImport(QWidget* context, ProviderContainer& container,
                                                                   UuidValue projectId, ScreenplayImportKind kind,
                                                                   std::function<void(QString)> showMessage) {
    // Tracks the widget, which may be destroyed while the picker is open or an import is awaited;
    // the code tests it before going on.
    QPointer<QWidget> guard(context);
    const ScreenplayImportFormat& format = screenplayImportFormat(kind);
    const QString path = fileDialogs().openFile(context, format.pickerTitle, format.extensions);
    if (path.isEmpty() || !guard) co_return std::nullopt;
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    // Checked before reading, so that an oversized file is never loaded into memory. A file of
    // exactly the limit is accepted.
    if (info.size() > kScreenplayImportMaxBytes) {
        showMessage(QStringLiteral("\"%1\" is too large to import.").arg(fileName));
        co_return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showMessage(QStringLiteral("Could not read \"%1\": %2").arg(fileName, file.errorString()));
        co_return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    std::optional<ScreenplayDocument> created;
    std::exception_ptr failure;
    if (kind == ScreenplayImportKind::fdx) {
        const auto text = strictUtf8(bytes);
        if (!text) {
            showMessage(QStringLiteral("\"%1\" is not UTF-8 text, so it was not imported.").arg(fileName));
            co_return std::nullopt;
        }
        // The import feature's review dialog settles the unknown styles; the server builds the script.
        const auto* review = registries(container).command(commands::showFdxImportDialog);
        if (!review) {
            showMessage(QStringLiteral("Final Draft import is not available."));
            co_return std::nullopt;
        }
        ProviderContainer* scope = &container;
        // The dialog calls this once the author has settled the styles. It captures a pointer to
        // the container and a copy of the project id, so it does not depend on this function's
        // parameters.
        commands::FdxImportFunction onImport = [scope, projectId](QString xml,
                                                                  std::map<std::string, std::string> resolutions) {
            return ScreenplayActions::importFdx(*scope, projectId, std::move(resolutions), xml.toStdString());
        };
        try {
            auto task = (*review)(context, onImport, *text);
            created = co_await std::move(task);
        } catch (...) {
            // Stored and not reported here, so that both ways share the message code at the end.
            failure = std::current_exception();
        }
        // Cancelled, or the dialog showed its own failure.
        if (!failure && !created) co_return std::nullopt;
    } else {
        auto decoded = decodeScreenplayFile(kind, fileName, bytes);
        if (const QString* message = std::get_if<QString>(&decoded)) {
            showMessage(*message);
            co_return std::nullopt;
        }
        DecodedScreenplay script = std::get<DecodedScreenplay>(std::move(decoded));
        try {
            // Serves Markdown and Word as well as Fountain: by now all three have been decoded
            // into the same kind of script.
            auto task = ScreenplayActions::importFountain(container, projectId, std::move(script.script),
                                                          script.title.toStdString());
            created = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        QString message;
        try {
            // Thrown again only to sort it by type. The save error comes first because it stands
            // for a half-finished import: the document exists, so the message names its title and
            // not the file.
            std::rethrow_exception(failure);
        } catch (const ScreenplayImportSaveError& e) {
            message = QStringLiteral("The screenplay \"%1\" was created, but its script could not be saved: %2")
                          .arg(QString::fromStdString(e.created().title), QString::fromUtf8(e.what()));
        } catch (...) {
            message = QStringLiteral("Could not import \"%1\": %2").arg(fileName, importFailureText(failure));
        }
        // Without the widget the message is dropped; the result is empty either way.
        if (guard) showMessage(message);
        co_return std::nullopt;
    }
    // The import has succeeded by now, but with the widget gone the caller is given no document to
    // act on.
    if (!guard) co_return std::nullopt;
    co_return created;
}

}  // namespace tessarine_studio
