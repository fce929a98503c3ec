/*
 * Sets up the state a task widget test starts from: one fixed author, tasks credited to that
 * author, and provider overrides that pin connectivity. A test calls begin first, drives its
 * widgets, then uses lastBody to look at what reached the fake server.
 */
#pragma once
// What the task widget tests share: the provider fixture with a fixed connectivity and author,
// and task records.

#include "core/providers/tests/studio_test_support.h"

#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "features/tasks/task_providers.h"

#include "protocol/definitions/author_profile.h"

namespace tessarine_studio::task_ui_testing {

using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::DateTime;
using tessarine_client::Task;
using tessarine_client::UuidValue;

inline const UuidValue kAuthor = UuidValue::parse("aa000000-0000-4000-8000-0000000000a2");

inline AuthorProfile author() {
    AuthorProfile p;
    p.id = kAuthor;
    p.authUserId = kUserId;
    p.penName = std::string("Ada Quill");
    return p;
}

// The number fills the last UUID group, padded to twelve digits, so task(7, ...) ends in
// 000000000007 and the same n gives the same id. Keep n non-negative, as a minus sign would land
// inside the id.
inline Task task(int n, const char* title, const char* status = "todo",
                 const char* description = "[{\"insert\":\"\\n\"}]") {
    Task t;
    t.id =
        UuidValue::parse(QStringLiteral("22222222-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
    t.title = title;
    t.description = description;
    t.status = status;
    t.priority = "medium";
    t.authorProfileId = kAuthor;
    t.createdAt = DateTime::utc(2026, 1, 1);
    return t;
}

class TaskUiFixture : public StudioFixture {
protected:
    void begin(bool online = true, std::vector<Override> extra = {}) {
        setCurrentAuthor(author());
        extra.push_back(connectivityProvider.overrideWith([online](Ref, StreamSink<bool> sink) { sink.add(online); }));
        extra.push_back(authorProfileProvider.overrideWithValue(author()));
        start(online, true, std::move(extra));
    }
    Json lastBody(const std::string& route) {
        const auto calls = server.calls(route);
        // A route that was not called yields a default Json, because back() on an empty list is
        // undefined.
        return calls.empty() ? Json() : tessarine_client::parseJson(calls.back().body);
    }
};

}  // namespace tessarine_studio::task_ui_testing
