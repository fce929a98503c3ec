#include "features/manuscript/spell_checked_rich_editor.h"

#include "document/document.h"
#include "document/nodes/node.h"
#include "editor/render_text_line.h"
#include "editor/text_line.h"

#include <algorithm>

namespace tessarine_studio {

namespace rte = rich_text_editor;

namespace {

// Builds the runs of the lines holding `ranges` again, at once, so that a line off screen keeps
// its true height; a text changed since the ranges were given is drawn anew as a whole.
void restyleLines(rte::RichEditor& view, const std::vector<SpellRange>& ranges, quint64 revision) {
    view.upToDateRenderEditor();
    const rte::Document& doc = view.controller().document();
    if (doc.revision() != revision) {
        view.setTheme(view.theme());
        return;
    }
    rte::RenderEditor& render = view.renderEditor();
    const int length = doc.length();
    if (view.isPlaceholderShown() || render.children().empty() || length <= 0) return;
    for (const SpellRange& r : ranges) {
        int offset = std::clamp(r.start, 0, length - 1);
        const int last = std::clamp(r.end() - 1, offset, length - 1);
        while (offset <= last) {
            const rte::ChildQuery query = doc.queryChild(offset);
            if (!query.node || !query.node->isLine()) break;
            rte::RenderEditableTextLine* line = render.lineHolding(offset);
            line->invalidate();
            if (line->size.width() > 0) line->layout(line->size.width(), 0, line->size.height() + 1);
            const int next = query.node->documentOffset() + query.node->length();
            if (next <= offset) break;
            offset = next;
        }
    }
    // Heights do not change with an underline; the next layout pass places the lines as before.
    view.viewport()->update();
}

}  // namespace

manuscript_detail::CheckerHolder SpellCheckedRichEditor::holderFor(rte::RichController& controller,
                                                                   RichSpellChecker* given) {
    manuscript_detail::CheckerHolder holder;
    if (!given) {
        holder.ownedChecker = std::make_unique<RichSpellChecker>(controller);
        given = holder.ownedChecker.get();
    }
    holder.usedChecker = given;
    return holder;
}

rte::RichEditorConfig SpellCheckedRichEditor::withSpans(rte::RichEditorConfig config, RichSpellChecker* spell) {
    QPointer<RichSpellChecker> guarded(spell);
    config.textSpanBuilder = [guarded](const rte::TextSpanRequest& request) -> std::vector<rte::TextSpan> {
        if (guarded) return guarded->buildSpan(request);
        return {{request.text, request.style ? *request.style : rte::TextStyle{}, request.hasRecognizer}};
    };
    return config;
}

SpellCheckedRichEditor::SpellCheckedRichEditor(rte::RichController& controller, rte::RichEditorConfig config,
                                               RichSpellChecker* given, QWidget* parent)
    : manuscript_detail::CheckerHolder(holderFor(controller, given)),
      rte::RichEditor(controller, withSpans(std::move(config), usedChecker), parent) {
    // The checker's answers change no text, so the lines where underlines came or went are laid
    // out again by hand; every other line keeps its layout. After this turn: the view may not
    // have taken the edit that made the underlines go yet.
    connect(usedChecker, &RichSpellChecker::underlinesChanged, this, [this](const std::vector<SpellRange>& ranges) {
        const quint64 revision = this->controller().document().revision();
        QMetaObject::invokeMethod(
            this, [this, ranges, revision] { restyleLines(*this, ranges, revision); }, Qt::QueuedConnection);
    });
}

SpellCheckedRichEditor::~SpellCheckedRichEditor() = default;

}  // namespace tessarine_studio
