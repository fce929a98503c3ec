#pragma once

// The link under the selection, read and written for the link dialog.

#include "controller/rich_controller.h"
#include "editor/render_editable_box.h"

#include <QString>

#include <optional>

namespace rich_text_editor {

class Leaf;

// The text and target under the selection, as the link dialog edits them; `link` none means
// no link.
struct RichTextLink {
    QString text;
    std::optional<QString> link;

    static RichTextLink prepare(const RichController& controller);
    static bool isSelected(const RichController& controller);
    // The same, from a selection style already read (toolbars share one per change).
    static bool isSelected(const Style& selectionStyle);
    // Replaces the selection (or the whole link the selection is in) with `text` carrying `link`;
    // the selection keeps its offsets.
    void submit(RichController& controller) const;
    bool operator==(const RichTextLink&) const = default;
};

// The neighbouring leaves of the leaf's line that carry the same link, in document offsets.
TextRange getLinkRange(const Leaf& leaf);

}  // namespace rich_text_editor
