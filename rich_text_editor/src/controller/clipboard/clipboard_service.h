#pragma once

// The clipboard as the controller sees it: plain text, HTML and copied files, behind interfaces a
// test can fake.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace rich_text_editor {

// The system clipboard's plain-text item.
class SystemClipboard {
public:
    virtual ~SystemClipboard() = default;
    // Nothing when the clipboard holds no text.
    virtual std::optional<QString> getPlainText() = 0;
    virtual void setPlainText(const QString& text) = 0;
};

// The clipboard's rich flavours: its HTML and the files copied in a file manager.
class RichNativeBridge {
public:
    enum class Feature { ClipboardHtml, ClipboardFiles };

    virtual ~RichNativeBridge() = default;
    virtual bool isFeatureSupported(Feature feature) = 0;
    virtual std::optional<QString> getClipboardHtml() = 0;
    // Local paths, possibly none.
    virtual QStringList getClipboardFiles() = 0;
};

// What a paste may find on the clipboard, richest first.
class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // Whether the system clipboard has a plain-text item (the toolbar enables paste by it).
    bool hasClipboardContent();
    virtual std::optional<QString> getHtmlText() = 0;
    virtual std::optional<QString> getHtmlFile() = 0;
    virtual std::optional<QString> getMarkdownFile() = 0;
};

class DefaultClipboardService : public ClipboardService {
public:
    std::optional<QString> getHtmlText() override;
    std::optional<QString> getHtmlFile() override;
    std::optional<QString> getMarkdownFile() override;

private:
    // The first copied file whose name ends with "." + extension (exact case), read as UTF-8;
    // a file that cannot be read throws std::runtime_error.
    std::optional<QString> getClipboardFile(const QString& extension);
};

// One shared instance of each service, created at first use. Tests put their own in place.
struct SystemClipboardProvider {
    static SystemClipboard& instance();
    static void override(std::shared_ptr<SystemClipboard> clipboard);
};

struct RichNativeProvider {
    static RichNativeBridge& instance();
    static void override(std::shared_ptr<RichNativeBridge> bridge);
};

struct ClipboardServiceProvider {
    static ClipboardService& instance();
    static void override(std::shared_ptr<ClipboardService> service);
};

// The Qt clipboard (the application's QGuiApplication clipboard). Without a GUI application it
// is an empty clipboard that ignores writes.
std::shared_ptr<SystemClipboard> makeQtSystemClipboard();
std::shared_ptr<RichNativeBridge> makeQtRichNativeBridge();

}  // namespace rich_text_editor
