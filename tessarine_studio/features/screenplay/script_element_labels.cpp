/*
 * Turns an element type into the name the author sees by using the enum's value as an index, so
 * the table must keep the enum's order.
 */
#include "features/screenplay/script_element_labels.h"

namespace tessarine_studio {

QString scriptElementLabel(tessarine_export::ScriptElementType type) {
    static const char* const labels[tessarine_export::kScriptElementTypeCount] = {
        "Scene heading", "Action",        "Character", "Dialogue", "Parenthetical",   "Transition",
        "Shot",          "Centered text", "Act",       "Scene",    "Stage direction", "Song lyric"};
    return QString::fromLatin1(labels[static_cast<int>(type)]);
}

}  // namespace tessarine_studio
