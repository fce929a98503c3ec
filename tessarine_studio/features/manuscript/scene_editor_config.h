#pragma once

// How one scene is drawn and keyed: the manuscript paragraph style, Tab as four spaces, the
// look of the studio's own inline attributes and what a click on a footnote or mention does.

#include "controller/rich_editor_config.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace rich_text_editor {
class RichController;
}

namespace tessarine_studio {

struct SceneEditorHooks {
    std::function<void(const QString& worldNodeId)> openWorldNode;
    std::function<void(const QString& footnoteText)> showFootnote;
    std::function<QColor(const QString& author)> authorColor;
    bool readOnly = false;
    bool linksVisible = true;
    bool narrowScreen = false;
};

// "Merriweather", the page's face. The bundled files name their family "Merriweather Light 18pt";
// the first call makes the one name find the other.
QString manuscriptFontFamily();

rich_text_editor::RichEditorConfig sceneEditorConfig(rich_text_editor::RichController& controller,
                                                     const SceneEditorHooks& hooks);

// Tab at a caret or over a selection: four spaces. True when handled.
bool handleSceneTabKey(rich_text_editor::RichController& controller, int key, Qt::KeyboardModifiers modifiers,
                       bool release, bool readOnly);

// The footnote text over the selection ("" when none); none when there is no valid selection.
std::optional<QString> footnoteTextAtSelection(const rich_text_editor::RichController& controller);
// Sets (or, with a blank text, removes) the footnote on the selection; at a caret an asterisk is
// inserted first and carries it.
void applyFootnote(rich_text_editor::RichController& controller, const QString& text);

// The first id of a "worldNode" value: one id, or the JSON text of a list of ids.
std::optional<QString> firstWorldNodeId(const QString& value);

}  // namespace tessarine_studio
