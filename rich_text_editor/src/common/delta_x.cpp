#include "common/delta_x.h"

#include "common/html_tree.h"
#include "packages/delta_markdown/markdown_to_delta.h"

namespace rich_text_editor {

Delta DeltaX::fromHtml(const QString& html) {
    html::HtmlDoc doc = html::parse(html);
    if (!doc) return {};
    // The whole document, not only the body: recovered markup can leave text after it.
    return html::toDelta(xmlDocGetRootElement(doc.get()));
}

Delta DeltaX::fromMarkdown(const QString& markdown) { return MarkdownToDelta().convert(markdown); }

}  // namespace rich_text_editor
