// The author's AI platform statuses and per-tool platform choices. A status holds what the
// studio shows (a hint of a key, a local server's address and model, whether it works); a key
// itself is never stored, logged or answered.

#include "data/data_service_impl.h"

#include <QString>

namespace tessarine_server::data {

namespace {

const char* const kPlatforms[] = {"anthropic", "openAi", "googleGemini", "lmStudio", "ollama"};

int platformRank(const std::string& platform) {
    for (int i = 0; i < 5; ++i)
        if (platform == kPlatforms[i]) return i;
    return 5;
}

// "…" and the last four characters of a key; none for an empty key.
Json keyHint(const Json& key) {
    if (!key.is_string()) return nullptr;
    const QString text = QString::fromStdString(key.get<std::string>()).trimmed();
    if (text.isEmpty()) return nullptr;
    return (QStringLiteral("…") + text.right(4)).toStdString();
}

Json statusOf(const Json& body) {
    Json status = Json::object();
    status["platform"] = body.value("platform", std::string());
    status["isConfigured"] = true;
    status["isEnabled"] = flagOf(body, "isEnabled", true);
    for (const char* key : {"isValid", "keyHint", "baseUrl", "model"})
        if (body.contains(key) && !body[key].is_null()) status[key] = body[key];
    status["serverReachable"] = flagOf(body, "serverReachable");
    for (const char* key : {"lastVerifiedAt", "lastError"})
        if (body.contains(key) && !body[key].is_null()) status[key] = body[key];
    return status;
}

}  // namespace

void DataServiceImpl::registerAiKeys() {
    // The caller's stored status of a platform, if any.
    auto stored = [this](const Call& c, const std::string& platform) -> std::optional<StoredRecord> {
        for (auto& r : store_.listByOwner("UserApiKey", c.author()))
            if (r.body.value("platform", std::string()) == platform) return r;
        return std::nullopt;
    };
    auto save = [this](const Call& c, const std::optional<StoredRecord>& existing, Json body) {
        body.erase("encryptedKey");
        body["authorId"] = c.author();
        body["updatedAt"] = now();
        return existing ? update(*existing, std::move(body), c.session)
                        : create("UserApiKey", std::move(body), c.session);
    };
    auto requireStored = [stored](const Call& c, const std::string& platform) {
        auto record = stored(c, platform);
        if (!record) throw ApiError(404, "Not found");
        return *record;
    };

    add("userApiKeys", "listKeys", [this](Call& c) {
        auto records = store_.listByOwner("UserApiKey", c.author());
        std::stable_sort(records.begin(), records.end(), [](const StoredRecord& a, const StoredRecord& b) {
            return platformRank(a.body.value("platform", std::string())) <
                   platformRank(b.body.value("platform", std::string()));
        });
        Json out = Json::array();
        for (const auto& r : records) out.push_back(statusOf(r.body));
        return out;
    });

    add("userApiKeys", "saveLocalConnection", [stored, save](Call& c) {
        const std::string platform = c.text("platform");
        const auto existing = stored(c, platform);
        Json body = existing ? existing->body : Json::object();
        body["platform"] = platform;
        body["baseUrl"] = c.text("baseUrl");
        body["model"] = c.text("model");
        body["keyHint"] = keyHint(c.arg("apiKey"));
        const bool reachable = c.flag("serverReachable");
        const bool valid = reachable || c.flag("clientVerified");
        body["serverReachable"] = reachable;
        if (!body.contains("isEnabled")) body["isEnabled"] = true;
        body["isValid"] = valid;
        body["lastVerifiedAt"] = now();
        body["lastError"] = valid || c.isNull("clientError") ? Json() : Json(c.text("clientError"));
        return statusOf(save(c, existing, std::move(body)).body);
    });

    add("userApiKeys", "setEnabled", [requireStored, save](Call& c) {
        const auto existing = requireStored(c, c.text("platform"));
        Json body = existing.body;
        body["isEnabled"] = c.flag("enabled");
        return statusOf(save(c, existing, std::move(body)).body);
    });

    add("userApiKeys", "setLocalVerified", [requireStored, save](Call& c) {
        const auto existing = requireStored(c, c.text("platform"));
        Json body = existing.body;
        const bool ok = c.flag("ok");
        body["isValid"] = ok;
        body["lastVerifiedAt"] = now();
        body["lastError"] = ok || c.isNull("error") ? Json() : Json(c.text("error"));
        return statusOf(save(c, existing, std::move(body)).body);
    });

    add("userApiKeys", "deleteKey", [this, stored](Call& c) {
        if (auto existing = stored(c, c.text("platform"))) removeTree(*existing, c.session);
        return Json();
    });

    add("userApiKeys", "getToolPreferences",
        [this](Call& c) { return presentAll(store_.listByOwner("ToolPlatformPreference", c.author())); });

    add("userApiKeys", "setToolPreference", [this](Call& c) {
        const std::string toolKey = c.text("toolKey");
        if (toolKey.empty() || toolKey.size() > 64) throw ApiError(400, "Invalid tool key");
        Json body = Json::object();
        body["authorId"] = c.author();
        body["toolKey"] = toolKey;
        body["platform"] = c.text("platform");
        body["updatedAt"] = now();
        // One entry per tool key: the first is kept and changed, any others go.
        std::optional<StoredRecord> kept;
        for (auto& r : store_.listByOwner("ToolPlatformPreference", c.author())) {
            if (r.body.value("toolKey", std::string()) != toolKey) continue;
            if (!kept) kept = r;
            else removeTree(r, c.session);
        }
        if (kept) update(*kept, std::move(body), c.session);
        else create("ToolPlatformPreference", std::move(body), c.session);
        return Json();
    });
}

}  // namespace tessarine_server::data
