/*
 * Writes a script save into a queue payload, reads it back and replays it against the server. A
 * replay refused with 409 is compared with the server's present script: equal blocks count as
 * success, different ones raise OperationConflictError, which the conflict policy describes how to
 * settle. screenplayOperationTypes binds the stored name to both the replay and the policy.
 */
#include "features/screenplay/screenplay_operations.h"

#include "core/local/operation_payload.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"
#include "protocol/endpoint_call_exception.h"

#include <algorithm>
#include <tuple>

namespace tessarine_studio {

using namespace tessarine_client;
using namespace payload;

Json ScreenplaySave::toPayload() const {
    Json list = Json::array();
    for (const ScreenplayBlock& b : blocks) list.push_back(b.toJson());
    Json json = Json::object();
    json["documentId"] = documentId.toString();
    // The blocks are stored as JSON text inside the payload, not as a nested array, so fromPayload
    // has to parse twice.
    json["blocksJson"] = dumpJson(list);
    // An unset time or token leaves its key out instead of writing null; fromPayload reads a
    // missing key back as unset.
    if (now) json["now"] = now->toUtc().toIso8601Utc();
    if (expectedRevisionToken) json["expectedRevisionToken"] = *expectedRevisionToken;
    return json;
}

ScreenplaySave ScreenplaySave::fromPayload(const Json& p) {
    ScreenplaySave save;
    save.documentId = id(p, "documentId");
    const Json list = parseJson(text(p, "blocksJson"));
    // Text such as "{}" parses well but is no list, so the shape is checked before the loop.
    if (!list.is_array()) mistyped("blocksJson", "the JSON text of a list of blocks");
    for (const Json& block : list) save.blocks.push_back(ScreenplayBlock::fromJson(block));
    if (const auto now = optionalText(p, "now")) save.now = DateTime::parse(*now);
    save.expectedRevisionToken = optionalText(p, "expectedRevisionToken");
    return save;
}

std::optional<UuidValue> ScreenplaySave::documentOf(const OperationEntry& entry) {
    if (entry.type != ScreenplayOp::saveScreenplayBlocks) return std::nullopt;
    try {
        return id(entry.payload, "documentId");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// A save refused for its token may have landed after all, queued after one that got no answer:
// a server copy holding exactly these blocks is that save, not another device's change.
QCoro::Task<DispatchResult> saveScreenplay(const DispatchContext& context, const Json& payload) {
    const ScreenplaySave save = ScreenplaySave::fromPayload(payload);
    const DateTime now = save.now ? *save.now : context.now();
    // C++ allows no co_await inside a catch block, so the refusal is noted here and the server's
    // copy fetched after it.
    bool refused = false;
    try {
        co_await context.client->screenplay.saveBlocks(save.documentId, save.blocks, now, save.expectedRevisionToken);
    } catch (const EndpointCallException& e) {
        // Without a token there was no baseline to refuse, so a 409 is then passed on like every
        // other status.
        if (!save.expectedRevisionToken || e.statusCode() != 409) throw;
        refused = true;
    }
    if (refused) {
        const ScreenplayDocument current = co_await context.client->screenplay.getDocument(save.documentId);
        // The tuples hold references but compare by value. Just these three fields decide; a
        // difference elsewhere in a block is no conflict.
        const auto fields = [](const ScreenplayBlock& b) { return std::tie(b.elementType, b.text, b.metadataJson); };
        const RecordList<ScreenplayBlock> held = current.blocks.value_or(RecordList<ScreenplayBlock>{});
        // The size test must come first: std::equal with three iterators trusts the second range
        // to be as long. With 3 held and 2 saved blocks it would read past the end.
        const bool same =
            held.size() == save.blocks.size() &&
            std::equal(held.begin(), held.end(), save.blocks.begin(),
                       [&](const ScreenplayBlock& a, const ScreenplayBlock& b) { return fields(a) == fields(b); });
        if (!same) throw OperationConflictError(save.documentId);
    }
    DispatchResult result;
    // The cached copy of the document is stale now.
    result.settle = [](ProviderContainer& container) { container.invalidateTagged(kScreenplayDocumentTag); };
    co_return result;
}

std::shared_ptr<const OperationConflictPolicy> screenplayConflictPolicy() {
    auto policy = std::make_shared<OperationConflictPolicy>();
    // This key and the baseline key below are names that toPayload writes, so they have to change
    // together.
    policy->recordKey = "documentId";
    policy->baselineKeys = {"expectedRevisionToken"};
    // The document's later saves build on the one the server's script replaces.
    policy->theirsDropsEveryWrite = true;
    policy->afterTheirs = [](ProviderContainer& container) { container.invalidateTagged(kScreenplayDocumentTag); };
    policy->name = [](ProviderContainer&, const UuidValue&) { return QStringLiteral("A script"); };
    return policy;
}

}  // namespace

std::vector<OperationType> screenplayOperationTypes() {
    std::vector<OperationType> types;
    types.push_back({ScreenplayOp::saveScreenplayBlocks, {},
                     [](const DispatchContext& context, const OperationEntry& entry) {
                         // The task is returned without being awaited and refers to the context
                         // and the entry's payload, so both must outlive it.
                         return saveScreenplay(context, entry.payload);
                     },
                     screenplayConflictPolicy()});
    return types;
}

}  // namespace tessarine_studio
