// The paste chain: HTML, then a Markdown file, then plain text or the last copy's rich content.
#include "common/delta_x.h"
#include "controller/clipboard/clipboard_service.h"
#include "controller/clipboard/html_paste.h"
#include "controller/rich_controller.h"

namespace rich_text_editor {

namespace {

// Rich content worth pasting: an embed, or text other than white space. Converted HTML without
// either loses nothing by falling back to the clipboard's plain text.
bool hasContent(const Delta& delta) {
    for (const auto& op : delta) {
        if (op.isEmbed()) return true;
        if (op.isText() && !op.text().trimmed().isEmpty()) return true;
    }
    return false;
}

}  // namespace

bool RichController::clipboardPaste() {
    if (readOnly_ || selection_.start() < 0 || selection_.end() < 0) return true;
    if (pasteInternalImage()) return true;
    if (pasteHTML()) return true;
    if (pasteMarkdown()) return true;
    const std::optional<QString> text = SystemClipboardProvider::instance().getPlainText();
    if (!text) return false;
    return pastePlainTextOrDelta(getTextToPaste(*text), RichController::pasteDelta(), RichController::pastePlainText());
}

bool RichController::pasteHTML() {
    ClipboardService& service = ClipboardServiceProvider::instance();
    std::optional<QString> html = service.getHtmlText();
    if (!html) html = service.getHtmlFile();
    if (!html) return false;
    const Delta delta = pastedHtmlToDelta(*html);
    if (!hasContent(delta)) return false;
    pasteDelta(delta);
    return true;
}

bool RichController::pasteMarkdown() {
    const std::optional<QString> markdown = ClipboardServiceProvider::instance().getMarkdownFile();
    if (!markdown) return false;
    const Delta delta = DeltaX::fromMarkdown(*markdown);
    // An empty file pastes nothing, as an empty text would.
    if (delta.isEmpty()) return true;
    pasteDelta(delta);
    return true;
}

void RichController::pasteDelta(const Delta& delta) {
    const int start = selection_.start();
    const int end = selection_.end();
    const Delta toPaste = getDeltaToPaste(delta);
    replaceText(start, end - start, toPaste, TextSelection::collapsed(selection_.end()));
}

bool RichController::pastePlainTextOrDelta(const QString& text, const Delta& pasteDelta,
                                           const QString& pastePlainText) {
    const int start = selection_.start();
    const int end = selection_.end();
    if (text == pastePlainText && !pastePlainText.isEmpty() && !pasteDelta.isEmpty()) {
        replaceText(start, end - start, pasteDelta, TextSelection::collapsed(end));
    } else {
        replaceText(start, end - start, text, TextSelection::collapsed(start + static_cast<int>(text.size())));
    }
    return true;
}

}  // namespace rich_text_editor
