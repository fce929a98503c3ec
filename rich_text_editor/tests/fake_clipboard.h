#pragma once

// A clipboard in memory, put in place of the system one for the tests' lifetime.
#include "controller/clipboard/clipboard_service.h"

namespace rich_text_editor::test_support {

struct FakeClipboard : SystemClipboard, RichNativeBridge {
    std::optional<QString> plain;
    std::optional<QString> html;
    QStringList files;
    bool htmlSupported = true;
    bool filesSupported = true;

    std::optional<QString> getPlainText() override { return plain; }
    void setPlainText(const QString& text) override { plain = text; }
    bool isFeatureSupported(Feature feature) override {
        return feature == Feature::ClipboardHtml ? htmlSupported : filesSupported;
    }
    std::optional<QString> getClipboardHtml() override { return html; }
    QStringList getClipboardFiles() override { return files; }

    // Installs a fresh fake and the default clipboard service over it.
    static std::shared_ptr<FakeClipboard> install() {
        auto fake = std::make_shared<FakeClipboard>();
        SystemClipboardProvider::override(fake);
        RichNativeProvider::override(fake);
        ClipboardServiceProvider::override(std::make_shared<DefaultClipboardService>());
        return fake;
    }
};

}  // namespace rich_text_editor::test_support
