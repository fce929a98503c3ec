#pragma once

// Review threads and saved revisions of a place in a work, read per target value and written
// through CreativeReviewActions, which reloads the list it changed.

#include "core/state/provider.h"

#include "protocol/definitions/creative_progress_review_and_revision_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>

#include <string>

namespace tessarine_studio {

class ProviderContainer;

// The target's value as a key: two targets with equal fields share one list.
std::string creativeTargetKey(const tessarine_client::CreativeTarget& target);
tessarine_client::CreativeTarget creativeTargetOfKey(const std::string& key);

extern const FutureProviderFamily<tessarine_client::RecordList<tessarine_client::CreativeReviewThread>, std::string>
    creativeThreadsProvider;
extern const FutureProviderFamily<tessarine_client::RecordList<tessarine_client::CreativeRevision>, std::string>
    creativeRevisionsProvider;

class CreativeReviewActions {
public:
    using CreativeTarget = tessarine_client::CreativeTarget;
    using UuidValue = tessarine_client::UuidValue;

    static QCoro::Task<tessarine_client::CreativeReviewThread> resolve(ProviderContainer& scope, bool resolved,
                                                                       CreativeTarget target, UuidValue threadId);
    static QCoro::Task<tessarine_client::CreativeReviewThread> reply(ProviderContainer& scope, std::string body,
                                                                     UuidValue parentId, CreativeTarget target);
    static QCoro::Task<tessarine_client::CreativeRevision> createRevision(ProviderContainer& scope, std::string payload,
                                                                          CreativeTarget target, std::string title);
    // Fails without a signed-in author, before the server is asked.
    static QCoro::Task<tessarine_client::CreativeReviewThread> createThread(ProviderContainer& scope, std::string body,
                                                                            CreativeTarget target);
};

}  // namespace tessarine_studio
