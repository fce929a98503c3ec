#pragma once

// The rich-text editor view with spelling underlines: its run builder is the checker's, and it
// lays its lines out again whenever the checker's answer (or its pending state) changes.

#include "features/manuscript/rich_spell_checker.h"

#include "editor/rich_editor.h"

#include <memory>

namespace tessarine_studio {

namespace manuscript_detail {
struct CheckerHolder {
    std::unique_ptr<RichSpellChecker> ownedChecker;
    RichSpellChecker* usedChecker = nullptr;
};
}  // namespace manuscript_detail

// No Q_OBJECT: the checker holder must be built before the view, so it comes first.
class SpellCheckedRichEditor : private manuscript_detail::CheckerHolder, public rich_text_editor::RichEditor {
public:
    // Without a checker the editor makes and owns one (underlines always on).
    SpellCheckedRichEditor(rich_text_editor::RichController& controller, rich_text_editor::RichEditorConfig config,
                           RichSpellChecker* checker = nullptr, QWidget* parent = nullptr);
    ~SpellCheckedRichEditor() override;

    RichSpellChecker* checker() const { return usedChecker; }

private:
    static manuscript_detail::CheckerHolder holderFor(rich_text_editor::RichController& controller,
                                                      RichSpellChecker* given);
    static rich_text_editor::RichEditorConfig withSpans(rich_text_editor::RichEditorConfig config,
                                                        RichSpellChecker* spell);
};

}  // namespace tessarine_studio
