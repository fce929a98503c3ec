// The clipboard of a Qt GUI application. Kept apart so that nothing else of the document core
// needs QtGui.
#include "controller/clipboard/clipboard_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace rich_text_editor {

namespace {

// Null when the process has no QGuiApplication, for example a console program built on
// QCoreApplication or one with no application object yet. Callers must test the result before
// using it.
QClipboard* clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

class QtSystemClipboard : public SystemClipboard {
public:
    std::optional<QString> getPlainText() override {
        QClipboard* board = clipboard();
        const QMimeData* data = board ? board->mimeData() : nullptr;
        // Nothing is returned when the clipboard holds no text form, such as an image alone, so
        // callers can tell that from text that was read.
        if (!data || !data->hasText()) return std::nullopt;
        return data->text();
    }
    void setPlainText(const QString& text) override {
        // Does nothing when there is no GUI application.
        if (QClipboard* board = clipboard()) board->setText(text);
    }
};

class QtRichNativeBridge : public RichNativeBridge {
public:
    bool isFeatureSupported(Feature) override { return clipboard() != nullptr; }
    std::optional<QString> getClipboardHtml() override {
        QClipboard* board = clipboard();
        const QMimeData* data = board ? board->mimeData() : nullptr;
        if (!data || !data->hasHtml()) return std::nullopt;
        return data->html();
    }
    QStringList getClipboardFiles() override {
        QClipboard* board = clipboard();
        const QMimeData* data = board ? board->mimeData() : nullptr;
        QStringList paths;
        if (!data || !data->hasUrls()) return paths;
        for (const QUrl& url : data->urls()) {
            // toLocalFile() gives a usable path only for file URLs. A web address in the same list
            // is skipped, so the result can be shorter than the URL list, or empty.
            if (url.isLocalFile()) paths.append(url.toLocalFile());
        }
        return paths;
    }
};

}  // namespace

std::shared_ptr<SystemClipboard> makeQtSystemClipboard() { return std::make_shared<QtSystemClipboard>(); }

std::shared_ptr<RichNativeBridge> makeQtRichNativeBridge() { return std::make_shared<QtRichNativeBridge>(); }

}  // namespace rich_text_editor
