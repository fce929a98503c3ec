#pragma once

// The commands (core) that the studio's screens call on features they do not include, with the
// values they pass, and the list of everything the shipped screens need from the registries.

#include "core/registry/registries.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

class QWidget;

namespace tessarine_client {
struct Project;
class UuidValue;
}  // namespace tessarine_client

namespace tessarine_studio {

class ConsumerRef;

// What the project details dialog is given about a card.
struct ProjectDetailsArgs {
    int chapters = 0;
    QString genresText;
    int scenes = 0;
    QString wordsText;
    double progress = 0;
};

// The tooltip of a control whose command no feature provides yet.
inline constexpr const char* kNotAvailableYet = "Not available yet.";

namespace commands {

// Projects home.
// The dialogs write through the caller's provider scope.
inline constexpr Command<void(QWidget* context, ProviderContainer&)> showNewProject{"projects.showNewProject"};
inline constexpr Command<void(QWidget* context, ProviderContainer&, const tessarine_client::Project&,
                              const ProjectDetailsArgs&)>
    showProjectDetails{"projects.showProjectDetails"};
inline constexpr Command<void(QWidget* context, ProviderContainer&, const tessarine_client::Project&)> showEditProject{
    "projects.showEditProject"};
inline constexpr Command<void(QWidget* context, const tessarine_client::Project&)> showExportProject{
    "projects.showExportProject"};
inline constexpr Command<QCoro::Task<void>(ProviderContainer&, tessarine_client::UuidValue)> togglePinProject{
    "projects.togglePinProject"};
inline constexpr Command<QCoro::Task<void>(ProviderContainer&, tessarine_client::Project)> deleteProject{
    "projects.deleteProject"};

// Import / Export: the one hook the section's import cards call; the import feature provides it.
enum class ImportSource { scrivener, markdown, docx };
inline constexpr Command<void(QWidget* context, ProviderContainer&, ImportSource)> showImportDialog{
    "import.showImportDialog"};

// Main screen and top bar.
// Opens the command palette over the context and completes when it closes; its commands act
// through the caller's provider scope.
inline constexpr Command<QCoro::Task<void>(QWidget* context, ProviderContainer&)> openCommandPalette{
    "shell.openCommandPalette"};
// Offers the first-run setup wizard from that step, writing through the caller's provider scope;
// true when the author completed it.
inline constexpr Command<QCoro::Task<bool>(QWidget* context, ProviderContainer&, int step)> showSetupWizard{
    "shell.showSetupWizard"};
inline constexpr Command<void(QWidget* context, ProviderContainer&)> showSupport{"shell.showSupport"};
inline constexpr Command<void(QWidget* context, ProviderContainer&)> showFeedback{"shell.showFeedback"};
// The notification bell of the top bars.
inline constexpr Command<QWidget*(ProviderContainer&, QWidget* parent)> notificationBell{"shell.notificationBell"};
// Called by the main screen's render beside keepAuthorStreamsAlive: keeps the author's own
// streams (the notification stream) alive while it is shown.
inline constexpr Command<void(ConsumerRef&)> authorStreams{"shell.authorStreams"};
// The desktop bar after its first shown frame (true), and when it is hidden or gone (false).
inline constexpr Command<void(ProviderContainer&, bool shown)> desktopBarShown{"shell.desktopBarShown"};
// The "Notifications" tab of the profile settings.
inline constexpr Command<QWidget*(ProviderContainer&, QWidget* parent)> notificationSettingsTab{
    "settings.notificationSettingsTab"};
// The team chat buttons that the navigation rail and drawer place above their foot (collapsed:
// the rail shows icons only).
inline constexpr Command<QWidget*(ProviderContainer&, bool collapsed, QWidget* parent)> teamChatButtons{
    "shell.teamChatButtons"};
// The quest celebration overlay, built once above the root's content for the whole run.
inline constexpr Command<QWidget*(ProviderContainer&, QWidget* root)> celebrationOverlay{"shell.celebrationOverlay"};

}  // namespace commands

// Every need of the shipped screens: each section's screen and each command above, by name.
const std::vector<QString>& shippedNeeds();

}  // namespace tessarine_studio
