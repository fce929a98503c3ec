#pragma once

// Whole-studio programs that start from a project of their own: it is made through the server as
// the signed-in author's current project, and the studio is brought to load it.

#include "studio_harness.h"

#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "core/session/app_session.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tessarine_testing {

// Makes records in a new project before it becomes the author's current one.
using ProjectSeed = std::function<void(tessarine_client::Client&, const tessarine_client::Project&)>;

// Use with ASSERT_NO_FATAL_FAILURE; `project` holds the new project after.
inline void makeCurrentProject(tessarine_studio::AppBootstrap& studio, const std::string& name,
                               tessarine_client::Project& project, const ProjectSeed& seed = {}) {
    using namespace tessarine_studio;
    ProviderContainer& container = containerOf(studio);
    tessarine_client::Client& client = clientOf(studio);
    const auto authUser = container.read(authSessionProvider)->currentSession()->authUserId;
    const auto profile = await(client.author.getAuthorProfile(authUser));
    ASSERT_TRUE(profile);
    project = await(
        client.projects.createProject(tessarine_client::NewProjectRequest{.authorProfile = *profile, .name = name}));
    if (seed) {
        ASSERT_NO_FATAL_FAILURE(seed(client, project));
    }
    await(client.projects.setAuthorCurrentProject(*profile, project.id));
    container.invalidate(authorProfileProvider);
    container.invalidate(initialLoadProvider);
    ASSERT_TRUE(waitForServer([&] {
        const auto v = container.read(initialLoadProvider);
        return !v.isLoading() && v.valueOrNull() && v.valueOrNull()->has_value() &&
               (*v.valueOrNull())->id == project.id;
    }));
}

}  // namespace tessarine_testing
