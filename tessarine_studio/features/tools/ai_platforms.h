#pragma once

// Which AI platform a tool uses, and whether its request runs on the server or from this machine.
// The rules take the author's statuses and preferences as arguments and read nothing themselves;
// the providers below hold both for the signed-in author.

#include "core/state/provider.h"

#include "protocol/definitions/ai_keys_preferences_and_usage_records.h"
#include "protocol/record_enums.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tessarine_studio {

class ProviderContainer;

using AiPlatform = tessarine_client::AiPlatform;
using ApiKeyStatuses = std::vector<tessarine_client::UserApiKeyStatus>;
// Tool key → platform, in the order the server listed them (a later entry for a key replaced it).
using ToolPlatformPrefs = std::vector<std::pair<QString, AiPlatform>>;

inline constexpr const char* kAiGenerateTool = "ai_generate";
inline constexpr const char* kAiChatTool = "ai_chat";
inline constexpr const char* kAiEditorTool = "ai_editor";
inline constexpr const char* kNameGeneratorTool = "name_generator";
inline constexpr const char* kCoverArtTool = "cover_art";

// Token limits of requests sent from this machine.
inline constexpr int kAiAssistTokenLimit = 2048;
inline constexpr int kAiChatTokenLimit = 1024;
inline constexpr int kAiEditorTokenLimit = 4096;
inline constexpr int kNameGeneratorTokenLimit = 1024;

// "Anthropic", "OpenAI", "Google Gemini", "LM Studio", "Ollama".
QString aiPlatformName(AiPlatform platform);
bool isLocalModelPlatform(AiPlatform platform);
std::optional<AiPlatform> preferenceFor(const ToolPlatformPrefs& prefs, const QString& toolKey);

// Configured, enabled and verified, in status order; only OpenAI and Gemini for images.
std::vector<AiPlatform> activePlatformsFor(const ApiKeyStatuses& statuses, bool imagePlatformsOnly);
// The saved preference when it is active, else the first active platform, else none.
std::optional<AiPlatform> effectivePlatformForTool(const ApiKeyStatuses& statuses, const ToolPlatformPrefs& prefs,
                                                   const QString& toolKey, bool imagePlatformsOnly);
const tessarine_client::UserApiKeyStatus* statusForPlatform(const ApiKeyStatuses& statuses,
                                                            std::optional<AiPlatform> platform);
// A local model server that the server cannot reach is spoken to from this machine.
bool isClientExecutedPlatform(const ApiKeyStatuses& statuses, std::optional<AiPlatform> platform);

// The author's platform statuses (the server's listKeys); empty without a signed-in author.
// Rebuilt when the author profile changes.
extern const FutureProvider<ApiKeyStatuses> apiKeysProvider;
// The author's per-tool platform choices; empty without a signed-in author.
extern const FutureProvider<ToolPlatformPrefs> toolPlatformPrefsProvider;

// Saves one choice on the server, then reloads the preferences. A server failure propagates and
// leaves them as they were.
QCoro::Task<void> setToolPlatformPreference(ProviderContainer& container, QString toolKey, AiPlatform platform);

// The writes of the author's keys and local connections. Each calls the server once and, when it
// succeeded, reloads apiKeysProvider (whose value stays on screen while it reloads); a failure
// passes to the caller and reloads nothing. A key travels in the call only: it is not kept here.
class ApiKeysNotifier {
public:
    using Status = tessarine_client::UserApiKeyStatus;
    static QCoro::Task<Status> save(ProviderContainer& container, AiPlatform platform, QString key);
    static QCoro::Task<Status> verify(ProviderContainer& container, AiPlatform platform);
    static QCoro::Task<void> setEnabled(ProviderContainer& container, AiPlatform platform, bool enabled);
    static QCoro::Task<void> remove(ProviderContainer& container, AiPlatform platform);
    struct LocalConnection {
        QString baseUrl;
        QString model;
        std::optional<QString> apiKey;
        std::optional<QString> clientError;
        bool clientVerified = false;
        bool serverReachable = false;
    };
    static QCoro::Task<Status> saveLocalConnection(ProviderContainer& container, AiPlatform platform,
                                                   LocalConnection connection);
    static QCoro::Task<void> setLocalVerified(ProviderContainer& container, AiPlatform platform, bool ok,
                                              std::optional<QString> error);
};

// What an AI tool reads before a request, without subscribing: the current values, empty while
// they have none.
struct AiPlatformChoice {
    ApiKeyStatuses statuses;
    std::optional<AiPlatform> platform;
    // The local server's address and model when the request runs from this machine.
    bool clientExecuted = false;
    QString baseUrl;
    QString model;
};
AiPlatformChoice chooseAiPlatform(ProviderContainer& container, const QString& toolKey, bool imagePlatformsOnly);
AiPlatformChoice chooseAiPlatform(const ApiKeyStatuses& statuses, const ToolPlatformPrefs& prefs,
                                  const QString& toolKey, bool imagePlatformsOnly);

}  // namespace tessarine_studio
