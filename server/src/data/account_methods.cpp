// The author's profile: made with the account, read at sign-in and changed by the settings.

#include "data/data_service_impl.h"

#include <set>

#include "protocol/uuid_value.h"

#include <QFile>

namespace tessarine_server::data {

using tessarine_client::UuidValue;

namespace {

// The release on offer, from the file that TESSARINE_RELEASE_FILE names: {"release": the latest
// release (with its "sha256"), "downloadLinks": the links}. Read on every call, so a test can
// publish a release while the server runs. None without the variable.
std::optional<Json> releaseFile() {
    const QString path = qEnvironmentVariable("TESSARINE_RELEASE_FILE");
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Json::object();  // nothing published yet
    const Json json = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_object()) throw ApiError(500, "The release file is not a JSON object");
    return json;
}

}  // namespace

std::string DataServiceImpl::createAuthorProfile(const std::string& userId, const std::string& email,
                                                 bool mustChangePassword) {
    const auto at = email.find('@');
    const std::string penName = email.substr(0, at == std::string::npos ? email.size() : at);
    const auto id = UuidValue::random().toString();
    Json body = {{"id", id},
                 {"authUserId", UuidValue::parse(userId).toString()},
                 {"penName", penName.empty() ? std::string("Author") : penName},
                 {"mustChangePassword", mustChangePassword},
                 {"setupStep", newAccountSetupStep},
                 {"createdAt", now()},
                 {"updatedAt", now()}};
    schema_.completeRecord("AuthorProfile", body);
    store_.transaction([&] {
        store_.put({id, "AuthorProfile", id, {}, std::move(body)});
        // Kept apart from the profile so that public profiles never show it.
        store_.put({UuidValue::random().toString(), "AuthorEmail", id, {}, Json{{"authorId", id}, {"email", email}}});
    });
    return id;
}

std::optional<Json> DataServiceImpl::authorProfile(const std::string& authorId) {
    auto profile = store_.get(authorId);
    if (!profile || profile->className != "AuthorProfile") return std::nullopt;
    return profile->body;
}

void DataServiceImpl::setMustChangePassword(const std::string& authorId, bool value) {
    auto profile = store_.get(authorId);
    if (!profile || profile->className != "AuthorProfile") return;
    profile->body["mustChangePassword"] = value;
    profile->body["updatedAt"] = now();
    store_.put(*profile);
}

void DataServiceImpl::registerAccount() {
    // Projects other authors share with the caller through the teams the caller has joined; the
    // caller's own projects are listed elsewhere, so a team of their own adds nothing here.
    add("team", "getTeamSharedProjects", [this](Call& c) -> Json {
        Json out = Json::array();
        std::set<std::string> seen;
        for (const auto& member : store_.listBy("TeamMember", "profileId", c.author())) {
            if (member.body.value("acceptedAt", Json()).is_null()) continue;
            const auto teamId = member.body.value("teamId", std::string());
            for (const auto& link : store_.listBy("TeamProject", "teamId", teamId)) {
                const auto project = store_.get(link.body.value("projectId", std::string()));
                if (!project || project->className != "Project" || project->owner == c.author()) continue;
                if (seen.insert(project->id).second) out.push_back(present(*project));
            }
        }
        return out;
    });

    add("author", "getAuthorProfile", [this](Call& c) -> Json {
        if (c.text("authUserId") != UuidValue::parse(c.session.userId).toString()) throw ApiError(403, "Forbidden");
        auto profile = store_.get(c.author());
        if (!profile || profile->className != "AuthorProfile") return nullptr;
        // With the published works, which the profile editor lists.
        Json body = profile->body;
        auto works = store_.listByOwner("PublishedWork", profile->id);
        sortBySortOrder(works);
        Json list = Json::array();
        for (const auto& w : works) list.push_back(w.body);
        body["publishedWorks"] = std::move(list);
        return body;
    });

    // Each setter writes its arguments into the caller's profile under the profile's names.
    auto setter = [this](std::vector<std::pair<std::string, std::string>> fields) {
        return [this, fields](Call& c) -> Json {
            auto profile = load(c.author(), "AuthorProfile", c.session);
            for (const auto& [param, field] : fields) {
                if (c.isNull(param)) {
                    profile.body.erase(field);
                } else {
                    profile.body[field] = c.arg(param);
                }
            }
            profile.body["updatedAt"] = now();
            store_.put(profile);
            return nullptr;
        };
    };
    add("author", "updateProfile",
        setter({{"penName", "penName"},
                {"avatarUrl", "avatarUrl"},
                {"bio", "bio"},
                {"websiteUrl", "websiteUrl"},
                {"isPublic", "isPublic"}}));
    add("author", "setAiEnabled", setter({{"enabled", "aiEnabled"}}));
    add("author", "setSetupStep", setter({{"step", "setupStep"}}));
    add("author", "setThemePalette", setter({{"paletteId", "themePalette"}}));
    add("author", "setAccentColor", setter({{"colorValue", "accentColor"}}));
    add("author", "setAutoSaveDelay", setter({{"delaySeconds", "autoSaveDelaySeconds"}}));
    add("quest", "setQuestsEnabled", setter({{"enabled", "questsEnabled"}}));

    add("releases", "getLatestRelease", [this](Call& c) -> Json {
        const auto file = releaseFile();
        if (!file) return generic(c);
        const auto it = file->find("release");
        return it != file->end() && it->is_object() ? *it : Json(nullptr);
    });
    add("downloadAccess", "getDownloadLinks", [this](Call& c) -> Json {
        const auto file = releaseFile();
        if (!file) return generic(c);
        const auto it = file->find("downloadLinks");
        return it != file->end() && it->is_object() ? *it : Json::object();
    });
}

}  // namespace tessarine_server::data
