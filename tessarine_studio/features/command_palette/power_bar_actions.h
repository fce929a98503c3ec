#pragma once

// What the palette's rows do once it has closed: the 45 commands and opening a hit. They run
// over the main screen (the context), so their dialogs and messages show there, and read the
// current project and the active tab at the moment they run; nothing is kept between runs.

#include "features/command_palette/power_bar_commands.h"
#include "features/command_palette/power_bar_resolvers.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace tessarine_studio {

class ProviderContainer;

namespace command_palette {

inline constexpr const char* kCreateProjectFirst = "Create a project first.";
inline constexpr const char* kCreateBookFirst = "Create a book first.";
inline constexpr const char* kCreateBookWithDraftFirst = "Create a book with a draft first.";
inline constexpr const char* kCreateChapterFirst = "Create a chapter first, then add scenes.";

// The author's current project as loaded now; none while loading or without one.
std::optional<Project> currentProject(ProviderContainer& container);
// The workspace's active tab now; none without one.
std::optional<ActiveTab> activeTab(ProviderContainer& container);

// False for a command whose feature is not part of this studio (its row then says "Not
// available yet." instead of running).
bool canRun(CommandId command, ProviderContainer& container);
QCoro::Task<void> runCommand(CommandId command, QWidget* context, ProviderContainer& container);

// A hit of a record with a tab opens that tab in the Workspace section, after making the hit's
// project the current one when it is another of the author's; a shared book opens in the shared
// book view. A project hit shows the Projects section; other hits do nothing.
QCoro::Task<void> openHit(tessarine_client::SearchResult hit, QWidget* context, ProviderContainer& container);

}  // namespace command_palette
}  // namespace tessarine_studio
