#include "features/manuscript/spell_checked_rich_editor.h"

#include "editor/text_line.h"

namespace tessarine_studio {

namespace rte = rich_text_editor;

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
    // The checker's answers change no text, so the lines must be laid out again by hand.
    connect(usedChecker, &RichSpellChecker::changed, this, [this] { setTheme(theme()); });
}

SpellCheckedRichEditor::~SpellCheckedRichEditor() = default;

}  // namespace tessarine_studio
