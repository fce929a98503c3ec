/*
 * Reads rich clipboard content through replaceable shared services. The default service asks the
 * native bridge for HTML or copied files, checking first that the platform supports each. Each
 * provider keeps its instance in a slot of its own, filled at first use unless an override came
 * before.
 */
#include "controller/clipboard/clipboard_service.h"

#include <QFile>

#include <stdexcept>

namespace rich_text_editor {

namespace {

// One static pointer per type T. It is returned by reference so that instance() can fill it and
// override() can replace it.
template <typename T>
std::shared_ptr<T>& slot() {
    static std::shared_ptr<T> value;
    return value;
}

}  // namespace

// Looks at plain text alone: a clipboard holding only HTML or files gives false.
bool ClipboardService::hasClipboardContent() { return SystemClipboardProvider::instance().getPlainText().has_value(); }

std::optional<QString> DefaultClipboardService::getHtmlText() {
    RichNativeBridge& bridge = RichNativeProvider::instance();
    if (!bridge.isFeatureSupported(RichNativeBridge::Feature::ClipboardHtml)) return std::nullopt;
    return bridge.getClipboardHtml();
}

std::optional<QString> DefaultClipboardService::getHtmlFile() { return getClipboardFile(QStringLiteral("html")); }

std::optional<QString> DefaultClipboardService::getMarkdownFile() { return getClipboardFile(QStringLiteral("md")); }

std::optional<QString> DefaultClipboardService::getClipboardFile(const QString& extension) {
    RichNativeBridge& bridge = RichNativeProvider::instance();
    if (!bridge.isFeatureSupported(RichNativeBridge::Feature::ClipboardFiles)) return std::nullopt;
    // The dot is part of the match, so "a.xhtml" is not taken for "html"; "a.HTML" is passed over
    // too, because case counts.
    const QString suffix = QLatin1Char('.') + extension;
    for (const QString& path : bridge.getClipboardFiles()) {
        if (!path.endsWith(suffix, Qt::CaseSensitive)) continue;
        QFile file(path);
        // The first matching file decides. If it cannot be opened the call throws, and later
        // matches are not tried.
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("Cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
        }
        return QString::fromUtf8(file.readAll());
    }
    return std::nullopt;
}

SystemClipboard& SystemClipboardProvider::instance() {
    auto& value = slot<SystemClipboard>();
    if (!value) value = makeQtSystemClipboard();
    return *value;
}

// Drops the slot's hold on the previous clipboard, so a reference from an earlier instance() call
// may dangle. Passing null makes the next instance() create the default again.
void SystemClipboardProvider::override(std::shared_ptr<SystemClipboard> clipboard) {
    slot<SystemClipboard>() = std::move(clipboard);
}

RichNativeBridge& RichNativeProvider::instance() {
    auto& value = slot<RichNativeBridge>();
    if (!value) value = makeQtRichNativeBridge();
    return *value;
}

void RichNativeProvider::override(std::shared_ptr<RichNativeBridge> bridge) {
    slot<RichNativeBridge>() = std::move(bridge);
}

ClipboardService& ClipboardServiceProvider::instance() {
    auto& value = slot<ClipboardService>();
    if (!value) value = std::make_shared<DefaultClipboardService>();
    return *value;
}

void ClipboardServiceProvider::override(std::shared_ptr<ClipboardService> service) {
    slot<ClipboardService>() = std::move(service);
}

}  // namespace rich_text_editor
