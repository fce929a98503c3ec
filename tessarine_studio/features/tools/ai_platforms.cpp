/*
 * Decides which AI platform a tool uses and carries changes to keys and preferences to the server.
 * Two providers load the key statuses and the tool preferences, and the selection functions work
 * on those plain lists without any request. Each write first waits for the server and then
 * invalidates the provider it affects, so the next read loads fresh data; when the call throws,
 * the invalidation is skipped and the loaded list stays. chooseAiPlatform() joins both lists into
 * the choice a tool acts on.
 */
#include "features/tools/ai_platforms.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/session/auth_invalidation.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"

#include <algorithm>

namespace tessarine_studio {

using tessarine_client::UserApiKeyStatus;

QString aiPlatformName(AiPlatform platform) {
    switch (platform) {
        case AiPlatform::anthropic:
            return QStringLiteral("Anthropic");
        case AiPlatform::openAi:
            return QStringLiteral("OpenAI");
        case AiPlatform::googleGemini:
            return QStringLiteral("Google Gemini");
        case AiPlatform::lmStudio:
            return QStringLiteral("LM Studio");
        case AiPlatform::ollama:
            return QStringLiteral("Ollama");
    }
    return QString();
}

bool isLocalModelPlatform(AiPlatform platform) {
    return platform == AiPlatform::lmStudio || platform == AiPlatform::ollama;
}

// Goes through the whole list, so with duplicate keys the last entry wins, as it does when the
// provider builds the list.
std::optional<AiPlatform> preferenceFor(const ToolPlatformPrefs& prefs, const QString& toolKey) {
    std::optional<AiPlatform> found;
    for (const auto& [key, platform] : prefs)
        if (key == toolKey) found = platform;
    return found;
}

// Keeps the order of the statuses, which matters because effectivePlatformForTool() falls back to
// the first entry.
std::vector<AiPlatform> activePlatformsFor(const ApiKeyStatuses& statuses, bool imagePlatformsOnly) {
    std::vector<AiPlatform> out;
    for (const auto& s : statuses) {
        // isValid is optional: a key that has not been verified yet counts as not valid and is
        // left out.
        if (!s.isConfigured || !s.isEnabled || !s.isValid.value_or(false)) continue;
        if (imagePlatformsOnly && s.platform != AiPlatform::openAi && s.platform != AiPlatform::googleGemini) continue;
        out.push_back(s.platform);
    }
    return out;
}

// A preference counts only while its platform is active. With Anthropic and Ollama active, a
// preference for Ollama gives Ollama, while one for OpenAI, or none, gives Anthropic as the first
// in the list. With nothing active the result is empty.
std::optional<AiPlatform> effectivePlatformForTool(const ApiKeyStatuses& statuses, const ToolPlatformPrefs& prefs,
                                                   const QString& toolKey, bool imagePlatformsOnly) {
    const auto active = activePlatformsFor(statuses, imagePlatformsOnly);
    if (active.empty()) return std::nullopt;
    if (const auto preferred = preferenceFor(prefs, toolKey);
        preferred && std::find(active.begin(), active.end(), *preferred) != active.end())
        return preferred;
    return active.front();
}

// The pointer leads into the caller's list and is valid only as long as that list lives unchanged.
const UserApiKeyStatus* statusForPlatform(const ApiKeyStatuses& statuses, std::optional<AiPlatform> platform) {
    if (!platform) return nullptr;
    for (const auto& s : statuses)
        if (s.platform == *platform) return &s;
    return nullptr;
}

// True when this device has to call the model itself: a local platform that the server can't
// reach. A local platform within the server's reach goes through the server like the hosted ones,
// and one without a status gives false.
bool isClientExecutedPlatform(const ApiKeyStatuses& statuses, std::optional<AiPlatform> platform) {
    if (!platform || !isLocalModelPlatform(*platform)) return false;
    const auto* status = statusForPlatform(statuses, platform);
    return status && !status->serverReachable;
}

namespace {

// Whether an author is signed in: the profile loads. The profile's changes rebuild the caller.
QCoro::Task<bool> watchSignedIn(Ref& ref) {
    try {
        co_await ref.watch(authorProfileProvider.future());
        co_return true;
    } catch (const ProviderStateError&) {
        // Must stand before the catch-all, which would otherwise turn a provider state error into
        // "not signed in".
        throw;
    } catch (...) {
        co_return false;
    }
}

}  // namespace

// Signed out, this yields an empty list rather than an error, so callers simply find no active
// platform. Watching the profile loads the keys again after a sign-in or sign-out.
const FutureProvider<ApiKeyStatuses> apiKeysProvider{"apiKeysProvider",
                                                     [](Ref ref) -> QCoro::Task<ApiKeyStatuses> {
                                                         if (!co_await watchSignedIn(ref)) co_return ApiKeyStatuses{};
                                                         const auto client = ref.read(clientProvider);
                                                         const auto list = co_await client->userApiKeys.listKeys();
                                                         co_return ApiKeyStatuses(list.begin(), list.end());
                                                     },
                                                     {kUserDataTag}};

const FutureProvider<ToolPlatformPrefs> toolPlatformPrefsProvider{
    "toolPlatformPrefsProvider",
    [](Ref ref) -> QCoro::Task<ToolPlatformPrefs> {
        if (!co_await watchSignedIn(ref)) co_return ToolPlatformPrefs{};
        const auto client = ref.read(clientProvider);
        const auto list = co_await client->userApiKeys.getToolPreferences();
        ToolPlatformPrefs out;
        for (const auto& p : list) {
            const QString key = QString::fromStdString(p.toolKey);
            // Keeps one entry per tool: a repeated key overwrites the platform in place and leaves
            // the order as it was.
            const auto it = std::find_if(out.begin(), out.end(), [&key](const auto& e) { return e.first == key; });
            if (it != out.end()) it->second = p.platform;
            else out.emplace_back(key, p.platform);
        }
        co_return out;
    },
    {kUserDataTag}};

// The key is taken by value because the coroutine may outlive the caller's string; the container
// is a reference and must live until the call completes.
QCoro::Task<void> setToolPlatformPreference(ProviderContainer& container, QString toolKey, AiPlatform platform) {
    const auto client = container.read(clientProvider);
    const std::string key = toolKey.toStdString();
    co_await client->userApiKeys.setToolPreference(key, platform);
    container.invalidate(toolPlatformPrefsProvider);
}

namespace {

// Keeps an absent value absent instead of sending it as empty text.
std::optional<std::string> utf8(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    return text->toStdString();
}

}  // namespace

QCoro::Task<ApiKeysNotifier::Status> ApiKeysNotifier::save(ProviderContainer& container, AiPlatform platform,
                                                           QString key) {
    const auto client = container.read(clientProvider);
    auto status = co_await client->userApiKeys.saveKey(platform, key.toStdString());
    container.invalidate(apiKeysProvider);
    co_return status;
}

QCoro::Task<ApiKeysNotifier::Status> ApiKeysNotifier::verify(ProviderContainer& container, AiPlatform platform) {
    const auto client = container.read(clientProvider);
    auto status = co_await client->userApiKeys.verifyKey(platform);
    // The returned status goes to the caller alone; other readers of the list learn of the new
    // state through this invalidation.
    container.invalidate(apiKeysProvider);
    co_return status;
}

QCoro::Task<void> ApiKeysNotifier::setEnabled(ProviderContainer& container, AiPlatform platform, bool enabled) {
    const auto client = container.read(clientProvider);
    co_await client->userApiKeys.setEnabled(platform, enabled);
    container.invalidate(apiKeysProvider);
}

QCoro::Task<void> ApiKeysNotifier::remove(ProviderContainer& container, AiPlatform platform) {
    const auto client = container.read(clientProvider);
    co_await client->userApiKeys.deleteKey(platform);
    container.invalidate(apiKeysProvider);
}

// Stores what the device found out about the connection along with it: whether the server reaches
// it, whether the client verified it, and the client's error if there was one.
QCoro::Task<ApiKeysNotifier::Status> ApiKeysNotifier::saveLocalConnection(ProviderContainer& container,
                                                                          AiPlatform platform,
                                                                          LocalConnection connection) {
    const auto client = container.read(clientProvider);
    const std::string baseUrl = connection.baseUrl.toStdString();
    const std::string model = connection.model.toStdString();
    const std::optional<std::string> apiKey = utf8(connection.apiKey);
    const std::optional<std::string> clientError = utf8(connection.clientError);
    auto status = co_await client->userApiKeys.saveLocalConnection(platform, baseUrl, model, apiKey,
                                                                   connection.serverReachable,
                                                                   connection.clientVerified, clientError);
    container.invalidate(apiKeysProvider);
    co_return status;
}

QCoro::Task<void> ApiKeysNotifier::setLocalVerified(ProviderContainer& container, AiPlatform platform, bool ok,
                                                    std::optional<QString> error) {
    const auto client = container.read(clientProvider);
    const std::optional<std::string> text = utf8(error);
    co_await client->userApiKeys.setLocalVerified(platform, ok, text);
    container.invalidate(apiKeysProvider);
}

AiPlatformChoice chooseAiPlatform(const ApiKeyStatuses& statuses, const ToolPlatformPrefs& prefs,
                                  const QString& toolKey, bool imagePlatformsOnly) {
    AiPlatformChoice choice;
    choice.statuses = statuses;
    choice.platform = effectivePlatformForTool(statuses, prefs, toolKey, imagePlatformsOnly);
    choice.clientExecuted = isClientExecutedPlatform(statuses, choice.platform);
    if (choice.clientExecuted) {
        // Not null here: isClientExecutedPlatform() returned true only because it found this
        // status in the same list.
        const auto* status = statusForPlatform(statuses, choice.platform);
        choice.baseUrl = QString::fromStdString(status->baseUrl.value_or(std::string()));
        choice.model = QString::fromStdString(status->model.value_or(std::string()));
    }
    return choice;
}

// Reads what the providers hold now and doesn't wait for a load. Without key statuses no platform
// is chosen and clientExecuted stays false; without preferences the first active platform is used.
AiPlatformChoice chooseAiPlatform(ProviderContainer& container, const QString& toolKey, bool imagePlatformsOnly) {
    const auto statuses = container.read(apiKeysProvider);
    const auto prefs = container.read(toolPlatformPrefsProvider);
    return chooseAiPlatform(statuses.valueOrNull() ? *statuses.valueOrNull() : ApiKeyStatuses{},
                            prefs.valueOrNull() ? *prefs.valueOrNull() : ToolPlatformPrefs{}, toolKey,
                            imagePlatformsOnly);
}

}  // namespace tessarine_studio
