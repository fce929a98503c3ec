#include "features/structure/cached_tree.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/write_queue_provider.h"
#include "core/state/provider.h"

#include <QtDebug>

#include <algorithm>
#include <unordered_map>

namespace tessarine_studio {

namespace {

bool hasId(const Json& node, const std::string& id) {
    if (!node.is_object()) return false;
    const auto it = node.find("id");
    return it != node.end() && it->is_string() && it->get_ref<const std::string&>() == id;
}

}  // namespace

bool insertIntoTree(Json& node, const std::string& parentId, const std::string& listName, const Json& child) {
    if (node.is_object()) {
        if (hasId(node, parentId)) {
            Json& list = node[listName];
            if (!list.is_array()) list = Json::array();
            list.push_back(child);
            return true;
        }
        for (Json& value : node) {
            if (insertIntoTree(value, parentId, listName, child)) return true;
        }
    } else if (node.is_array()) {
        for (Json& item : node)
            if (insertIntoTree(item, parentId, listName, child)) return true;
    }
    return false;
}

void removeFromTree(Json& node, const std::string& id) {
    if (node.is_object()) {
        for (Json& value : node) {
            if (value.is_array()) {
                Json kept = Json::array();
                for (Json& item : value)
                    if (!hasId(item, id)) kept.push_back(std::move(item));
                value = std::move(kept);
                for (Json& item : value) removeFromTree(item, id);
            } else {
                removeFromTree(value, id);
            }
        }
    } else if (node.is_array()) {
        for (Json& item : node) removeFromTree(item, id);
    }
}

void patchFieldInTree(Json& node, const std::string& id, const std::string& field, const Json& value) {
    if (node.is_object()) {
        if (hasId(node, id)) node[field] = value;
        for (Json& child : node) {
            patchFieldInTree(child, id, field, value);
        }
    } else if (node.is_array()) {
        for (Json& item : node) patchFieldInTree(item, id, field, value);
    }
}

bool reorderPartsInTree(Json& node, const std::vector<std::string>& orderedIds) {
    const auto named = [&](const Json& item) {
        if (!item.is_object()) return false;
        const auto it = item.find("id");
        if (it == item.end() || !it->is_string()) return false;
        return std::find(orderedIds.begin(), orderedIds.end(), it->get_ref<const std::string&>()) != orderedIds.end();
    };
    if (node.is_object()) {
        const auto parts = node.find("parts");
        if (parts != node.end() && parts->is_array() && std::any_of(parts->begin(), parts->end(), named)) {
            std::unordered_map<std::string, Json> byId;
            for (const Json& item : *parts)
                if (item.is_object() && item.contains("id") && item["id"].is_string())
                    byId[item["id"].get<std::string>()] = item;
            Json next = Json::array();
            for (std::size_t k = 0; k < orderedIds.size(); ++k) {
                const auto found = byId.find(orderedIds[k]);
                if (found == byId.end()) continue;
                Json part = found->second;
                part["sortOrder"] = static_cast<std::int64_t>(k + 1);
                next.push_back(std::move(part));
            }
            for (const Json& item : *parts)
                if (item.is_object() && !named(item)) next.push_back(item);
            *parts = std::move(next);
            return true;
        }
        for (Json& value : node) {
            if (reorderPartsInTree(value, orderedIds)) return true;
        }
    } else if (node.is_array()) {
        for (Json& item : node)
            if (reorderPartsInTree(item, orderedIds)) return true;
    }
    return false;
}

void patchCachedTree(ProviderContainer& scope, const std::function<void(Json&)>& change) {
    const WriteQueueServices services = scope.read(writeQueueServicesProvider);
    const auto author = services.authorId ? services.authorId() : std::nullopt;
    if (!author) return;
    const auto store = scope.read(cacheStoreProvider);
    const std::string key = CK::currentProject(*author);
    const auto text = store->get(key);
    if (!text) return;
    try {
        Json tree = tessarine_client::parseJson(*text);
        if (!tree.is_object()) return;
        change(tree);
        store->put(key, tessarine_client::dumpJson(tree));
    } catch (const std::exception& e) {
        // The queued write still brings the server up to date; the tree is left as it was.
        qWarning().noquote() << QStringLiteral("Cached project tree not patched: ") + QString::fromUtf8(e.what());
    }
}

}  // namespace tessarine_studio
