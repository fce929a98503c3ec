#pragma once

// What the workspace reaches of the writing rail without including it.

#include "core/registry/registries.h"
#include "core/registry/tab_content.h"

class QWidget;

namespace tessarine_studio::commands {

// The widget a scene or chapter tab shows: its editor with the writing rail beside it.
inline constexpr Command<QWidget*(ProviderContainer&, const TabContentRequest&, QWidget* editor)> besideManuscriptEditor{
    "writingRail.besideManuscriptEditor"};

}  // namespace tessarine_studio::commands
