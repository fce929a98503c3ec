/*
 * Serves a project's world nodes and templates to the screens and carries their writes to the
 * server or the offline queue. Reads form a chain: searchWorldNodesProvider filters
 * worldNodesByTypeProvider, which filters worldNodesProvider, the one that fetches and caches the
 * whole node list of a project. Node writes hand RecordWrites two branches, a server call and an
 * offline branch that patches that same cached list and builds a queue entry. What ties the two
 * halves together is the cache key from CK::worldNodes and the invalidation of the providers built
 * on it. Template writes and the mention query call the client directly.
 */
#include "features/world/world_builder_provider.h"
#include "features/world/world_operations.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store_provider.h"
#include "core/local/fetch_with_cache.h"
#include "core/local/operation_queue.h"
#include "core/providers/client_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/project_providers.h"
#include "features/manuscript/world_node_mention_wiring.h"
#include "core/providers/record_writes.h"
#include "core/session/auth_invalidation.h"
#include "features/world/cached_list.h"
#include "features/world/world_events.h"
#include "features/world/world_queue.h"

#include "protocol/auth_key_source.h"
#include "protocol/client.h"

#include <array>

namespace tessarine_studio {

using tessarine_client::Json;
using tessarine_client::Scene;
using tessarine_client::UuidValue;
using tessarine_client::WorldNode;
using tessarine_client::WorldNodeTemplate;
using tessarine_client::WorldNodeType;

namespace {

struct TypeLook {
    const char* label;
    const char* icon;
};

// The position in this table is the numeric value of the WorldNodeType, so rows may not be
// reordered and a new type needs its row at its own value. worldNodeTypeColor keeps a second table
// of 22 entries in the same order.
constexpr std::array<TypeLook, 22> kTypeLooks{{
    {"Folder", "folder"},
    {"Character", "person"},
    {"Location", "location_on"},
    {"Language", "language"},
    {"Religion", "church"},
    {"Education", "school"},
    {"Food", "restaurant"},
    {"Species", "category"},
    {"Time", "access_time"},
    {"Historical Event", "history"},
    {"Magic", "auto_stories"},
    {"Weapon", "gavel"},
    {"Armor", "shield"},
    {"Business", "business"},
    {"Transportation", "directions_car"},
    {"Commerce", "shopping_cart"},
    {"War", "military_tech"},
    {"Government", "account_balance"},
    {"Flora", "grass"},
    {"Fauna", "pets"},
    {"Culture", "theater_comedy"},
    {"Sport", "sports_basketball"},
}};

const TypeLook& lookOf(WorldNodeType type) {
    // A negative value wraps to a huge index in the cast, so the single upper bound check covers
    // both ends. Value 1 gives "Character", while value 30 is past the last row, 21, and gives row
    // 0, "Folder".
    const auto index = static_cast<std::size_t>(type);
    return kTypeLooks.at(index < kTypeLooks.size() ? index : 0);
}

constexpr std::string_view kNodesLabel = "world nodes";

CacheStore& cacheOf(ProviderContainer& c) { return *c.read(cacheStoreProvider); }

// A failed call is printed and passed on, with no reload: the server kept nothing.
RecordWrites nodeWrites(ProviderContainer& c, const UuidValue& projectId, const char* action) {
    // The callback keeps the container by reference and the project id by value: the container has
    // to outlive the write, the caller's id need not.
    return RecordWrites(c, [&c, projectId] { WorldBuilderActions::invalidateWorldNodeCache(c, projectId); },
                        {.printFailureAs = action, .reloadAfterFailure = false});
}

// Builds the body of a queue entry. A key given twice would keep its last value, since each pair
// is assigned in turn.
Json nodePayload(std::initializer_list<std::pair<const char*, Json>> fields) {
    Json p = Json::object();
    for (const auto& [key, value] : fields) p[key] = value;
    return p;
}

}  // namespace

QString worldNodeTypeLabel(WorldNodeType type) { return QString::fromUtf8(lookOf(type).label); }
QString worldNodeTypeIconName(WorldNodeType type) { return QString::fromUtf8(lookOf(type).icon); }

// Turns each table position back into a type, which holds only while the enum values run from 0
// without gaps. The list is built on the first call and shared afterwards; the type chooser in the
// new node dialog relies on row and value being equal.
const std::vector<WorldNodeType>& allWorldNodeTypes() {
    static const std::vector<WorldNodeType> all = [] {
        std::vector<WorldNodeType> out;
        for (std::size_t i = 0; i < kTypeLooks.size(); ++i) out.push_back(static_cast<WorldNodeType>(i));
        return out;
    }();
    return all;
}

// Both sides are lower-cased before the comparison, so the text "IRON" finds "The Iron Gate". An
// empty text skips the name test and leaves the type as the sole filter. Matches are copied out in
// input order.
std::vector<WorldNode> matchingWorldNodes(const std::vector<WorldNode>& nodes, WorldNodeType type,
                                          const QString& text) {
    const QString query = text.toLower();
    std::vector<WorldNode> out;
    for (const WorldNode& node : nodes)
        if (node.type == type && (query.isEmpty() || QString::fromStdString(node.name).toLower().contains(query)))
            out.push_back(node);
    return out;
}

// ---- providers -----------------------------------------------------------------------------------

const FutureProviderFamily<std::vector<WorldNode>, UuidValue> worldNodesProvider{
    "worldNodesProvider",
    [](Ref ref, UuidValue projectId) -> QCoro::Task<std::vector<WorldNode>> {
        const auto store = ref.read(cacheStoreProvider);
        const auto client = ref.read(clientProvider);
        // The captures live in the function object and not in the coroutine's frame, so that
        // object has to stay alive until the fetch is done. It is therefore moved into
        // fetchListWithCache instead of being started here.
        std::function<QCoro::Task<std::vector<WorldNode>>()> fetch =
            [client, projectId]() -> QCoro::Task<std::vector<WorldNode>> {
            const auto list = co_await client->world.getAllNodes(projectId);
            co_return std::vector<WorldNode>(list.begin(), list.end());
        };
        // The two converters must mirror each other: the cached copy is written with toJson and
        // read back with fromJson, so a field missing from either is lost when the list comes from
        // the cache.
        co_return co_await fetchListWithCache<WorldNode>(
            *store, CK::worldNodes(projectId), std::move(fetch), "worldNodes",
            [](const Json& j) { return WorldNode::fromJson(j); }, [](const WorldNode& n) { return n.toJson(); },
            ref.read(fetchRetryDelayProvider));
    },
    {kUserDataTag}};

const FutureProviderFamily<std::vector<WorldNode>, WorldNodeKindKey> worldNodesByTypeProvider{
    "worldNodesByTypeProvider",
    [](Ref ref, WorldNodeKindKey key) -> QCoro::Task<std::vector<WorldNode>> {
        // The key carries the type as an int, which is cast back here. With no text given,
        // matchingWorldNodes filters by type alone, so this view needs no request of its own.
        const auto all = co_await ref.watch(worldNodesProvider(key.first).future());
        co_return matchingWorldNodes(all, static_cast<WorldNodeType>(key.second), QString());
    },
    {kUserDataTag}};

const FutureProviderFamily<std::vector<WorldNode>, UuidValue> characterNodesProvider{
    "characterNodesProvider",
    [](Ref ref, UuidValue projectId) -> QCoro::Task<std::vector<WorldNode>> {
        // A fixed-type shortcut over worldNodesByTypeProvider. The awaited list is copied, so the
        // holder of this result has a vector of its own.
        co_return std::vector<WorldNode>(co_await ref.watch(
            worldNodesByTypeProvider(WorldNodeKindKey{projectId, static_cast<int>(WorldNodeType::character)})
                .future()));
    },
    {kUserDataTag}};

const FutureProviderFamily<std::vector<WorldNode>, UuidValue> locationNodesProvider{
    "locationNodesProvider",
    [](Ref ref, UuidValue projectId) -> QCoro::Task<std::vector<WorldNode>> {
        co_return std::vector<WorldNode>(co_await ref.watch(
            worldNodesByTypeProvider(WorldNodeKindKey{projectId, static_cast<int>(WorldNodeType::location)}).future()));
    },
    {kUserDataTag}};

const FutureProviderFamily<std::vector<WorldNode>, WorldNodeSearchKey> searchWorldNodesProvider{
    "searchWorldNodesProvider",
    [](Ref ref, WorldNodeSearchKey key) -> QCoro::Task<std::vector<WorldNode>> {
        // The key nests: key.first is the pair of project and type that worldNodesByTypeProvider
        // takes, key.first.second the type, key.second the query.
        const auto ofType = co_await ref.watch(worldNodesByTypeProvider(key.first).future());
        if (key.second.isEmpty()) co_return std::vector<WorldNode>(ofType);
        // The nodes already have this type, so the type test inside matchingWorldNodes passes for
        // each and only the name decides.
        co_return matchingWorldNodes(ofType, static_cast<WorldNodeType>(key.first.second), key.second);
    },
    {kUserDataTag}};

const FutureProviderFamily<std::vector<WorldNodeTemplate>, UuidValue> worldNodeTemplatesProvider{
    "worldNodeTemplatesProvider",
    [](Ref ref, UuidValue projectId) -> QCoro::Task<std::vector<WorldNodeTemplate>> {
        const auto store = ref.read(cacheStoreProvider);
        const auto client = ref.read(clientProvider);
        std::function<QCoro::Task<std::vector<WorldNodeTemplate>>()> fetch =
            [client, projectId]() -> QCoro::Task<std::vector<WorldNodeTemplate>> {
            const auto list = co_await client->world.getTemplates(projectId);
            co_return std::vector<WorldNodeTemplate>(list.begin(), list.end());
        };
        // One quiet try; never a failure: an unreadable copy counts as none.
        auto task = fetchListWithCache<WorldNodeTemplate>(
            *store, CK::worldNodeTemplates(projectId), std::move(fetch), "worldNodeTemplates",
            [](const Json& j) { return WorldNodeTemplate::fromJson(j); },
            [](const WorldNodeTemplate& t) { return t.toJson(); }, ref.read(fetchRetryDelayProvider),
            {.attempts = 1, .logServingCache = false, .damagedCopyFails = false});
        co_return co_await std::move(task);
    },
    {kUserDataTag}};

// ---- writes --------------------------------------------------------------------------------------

void WorldBuilderActions::invalidateWorldNodeCache(ProviderContainer& c, const UuidValue& projectId) {
    c.invalidate(worldNodesProvider(projectId));
    c.invalidate(characterNodesProvider(projectId));
    c.invalidate(locationNodesProvider(projectId));
    // Search keys also hold a type and a query, so there is no single key for the project and the
    // whole family is dropped. worldNodesByTypeProvider is not named here; it watches
    // worldNodesProvider.
    c.invalidate(searchWorldNodesProvider);
}

// The node is taken by value because the coroutine goes on after the caller's expression has
// ended.
QCoro::Task<WorldNode> WorldBuilderActions::createNode(ProviderContainer& c, WorldNode node) {
    const UuidValue projectId = node.projectId;
    RecordWrites writes = nodeWrites(c, projectId, "creating world node");
    // Both branches capture this frame by reference. Awaiting the write below keeps the frame
    // alive while they run.
    auto call = [&]() -> QCoro::Task<WorldNode> {
        WorldNode created = co_await c.read(clientProvider)->world.createNode(node);
        // Its creation comes back on the stream while its new tab is open: not news from elsewhere.
        c.read(worldSelfSaveMarkProvider)(c, created.id);
        co_return created;
    };
    auto offline = [&] {
        const std::string tempId = world_queue::temporaryId();
        Json json = node.toJson();
        // Going through JSON replaces whatever id the node came with, so the returned record, the
        // cached row and the queue entry all carry the same temporary id.
        json["id"] = tempId;
        WorldNode local = WorldNode::fromJson(json);
        world_cache::patchRecordList<WorldNode>(cacheOf(c), CK::worldNodes(projectId), kNodesLabel,
                                                world_cache::ListChange::add(local.toJson()));
        // The queued nodeJson goes without an id, and the temporary one travels beside it as
        // tempId. The cache was patched first, while the JSON still had its id and before local is
        // moved away.
        json.erase("id");
        return OfflineWrite<WorldNode>{
            std::move(local), world_queue::entry(WorldOp::createWorldNode, "_create_world_node",
                                                 nodePayload({{"tempId", tempId},
                                                              {"projectId", projectId.toString()},
                                                              {"nodeJson", tessarine_client::dumpJson(json)}}))};
    };
    WorldNode created = co_await writes.write<WorldNode>(call, offline);
    // Fired after the write, so it covers both branches; offline the event carries the node with
    // its temporary id. A write that throws never gets here.
    AppEvent::fire(c, std::make_shared<WorldNodeCreatedEvent>(created));
    co_return created;
}

QCoro::Task<WorldNode> WorldBuilderActions::updateNode(ProviderContainer& c, WorldNode node) {
    // The id is known beforehand, so the mark is set before the request goes out. createNode has
    // to wait for the server to assign one.
    c.read(worldSelfSaveMarkProvider)(c, node.id);
    const UuidValue projectId = node.projectId;
    RecordWrites writes = nodeWrites(c, projectId, "updating world node");
    auto call = [&]() -> QCoro::Task<WorldNode> {
        WorldNode saved = co_await c.read(clientProvider)->world.updateNode(node);
        // Fired inside the server branch with the server's copy. The offline branch patches the
        // cached list and queues the entry without an event.
        AppEvent::fire(c, std::make_shared<WorldNodeUpdatedEvent>(saved));
        co_return saved;
    };
    auto offline = [&] {
        // One JSON value feeds both the cached row and the queue entry, so the replay sends
        // exactly what the list shows.
        const Json json = node.toJson();
        world_cache::patchRecordList<WorldNode>(cacheOf(c), CK::worldNodes(projectId), kNodesLabel,
                                                world_cache::ListChange::update(json));
        return OfflineWrite<WorldNode>{node, world_queue::entry(WorldOp::updateWorldNode, "_update_world_node",
                                                                nodePayload({{"id", node.id.toString()},
                                                                             {"projectId", projectId.toString()},
                                                                             {"nodeJson", tessarine_client::dumpJson(json)}}))};
    };
    co_return co_await writes.write<WorldNode>(call, offline);
}

QCoro::Task<bool> WorldBuilderActions::deleteNode(ProviderContainer& c, WorldNode node) {
    const UuidValue projectId = node.projectId;
    RecordWrites writes = nodeWrites(c, projectId, "deleting world node");
    auto call = [&]() -> QCoro::Task<bool> {
        const bool deleted = co_await c.read(clientProvider)->world.deleteNode(node.id);
        // The server answers with a bare bool, so the name in the event comes from the node passed
        // in. A false answer fires nothing.
        if (deleted) AppEvent::fire(c, std::make_shared<WorldNodeDeletedEvent>(QString::fromStdString(node.name)));
        co_return deleted;
    };
    auto offline = [&] {
        // The server deletes the nodes below it too; the cache follows so they do not linger.
        world_cache::removeSubtree<WorldNode>(cacheOf(c), CK::worldNodes(projectId), kNodesLabel,
                                              node.id.toString());
        return OfflineWrite<bool>{
            true, world_queue::entry(WorldOp::deleteWorldNode, "_delete_world_node",
                                     nodePayload({{"id", node.id.toString()}, {"projectId", projectId.toString()}}))};
    };
    co_return co_await writes.write<bool>(call, offline);
}

QCoro::Task<std::vector<WorldNodeTemplate>> WorldBuilderActions::getTemplates(ProviderContainer& c,
                                                                              UuidValue projectId) {
    // Asks the server directly, without the cache fallback of worldNodeTemplatesProvider, so a
    // failure reaches the caller.
    const auto list = co_await c.read(clientProvider)->world.getTemplates(projectId);
    co_return std::vector<WorldNodeTemplate>(list.begin(), list.end());
}

QCoro::Task<WorldNodeTemplate> WorldBuilderActions::saveTemplate(ProviderContainer& c, WorldNodeTemplate nodeTemplate) {
    WorldNodeTemplate saved = co_await c.read(clientProvider)->world.saveTemplate(nodeTemplate);
    // The event carries the server's copy, not the argument. When the save throws, it is not fired
    // and the exception goes on to the caller.
    AppEvent::fire(c, std::make_shared<WorldNodeTemplateSavedEvent>(saved));
    co_return saved;
}

QCoro::Task<bool> WorldBuilderActions::deleteTemplate(ProviderContainer& c, WorldNodeTemplate nodeTemplate) {
    bool deleted = false;
    try {
        // Thrown inside the try so that a template without an id is logged and passed on like a
        // failed request. It also guards the dereference in the next call.
        if (!nodeTemplate.id) throw std::invalid_argument("The template has not been stored");
        deleted = co_await c.read(clientProvider)->world.deleteTemplate(*nodeTemplate.id);
    } catch (...) {
        world_queue::logFailure("Error deleting world node template:", std::current_exception());
        throw;
    }
    if (deleted)
        AppEvent::fire(c, std::make_shared<WorldNodeTemplateDeletedEvent>(QString::fromStdString(nodeTemplate.name)));
    co_return deleted;
}

QCoro::Task<std::vector<Scene>> WorldBuilderActions::getMentionedScenes(ProviderContainer& c, UuidValue worldNodeId) {
    const auto client = c.read(clientProvider);
    auto* source = client->authKeySource();
    // The order matters: the null test comes first, and only an existing source is asked for its
    // header value. Either one missing ends the method here.
    if (!source || !(co_await source->authHeaderValue())) co_return std::vector<Scene>{};
    const auto list = co_await client->worldNodeMention.getMentionedScenes(worldNodeId);
    co_return std::vector<Scene>(list.begin(), list.end());
}

KindLive worldNodeLive() {
    return KindLive{QStringLiteral("World node"),
                    [](ProviderContainer& c, const tessarine_client::UuidValue&) {
                        // Whole families are dropped and the id passed in is ignored, so the lists
                        // of every project go, including the linked nodes kept by another
                        // provider.
                        c.invalidate(worldNodesProvider);
                        c.invalidate(characterNodesProvider);
                        c.invalidate(locationNodesProvider);
                        c.invalidate(searchWorldNodesProvider);
                        c.invalidate(linkedWorldNodesProvider);
                    },
                    [](ProviderContainer& c, tessarine_client::UuidValue,
                       std::optional<tessarine_client::UuidValue> projectId) -> QCoro::Task<void> {
                        // Awaiting the future makes the task last until the list has arrived.
                        // Without a project id nothing is read.
                        if (projectId) co_await c.read(worldNodesProvider(*projectId).future());
                    }};
}

}  // namespace tessarine_studio
