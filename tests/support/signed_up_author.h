#pragma once

// The start most whole-studio programs share: the studio on a machine of its own, an author signed
// up through the form, and a fresh project made that author's current one. Links with
// tessarine_e2e_harness.

#include "studio_harness.h"
#include "studio_project.h"

#include "protocol/client.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>

#include <QSize>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace tessarine_testing {

// How a program's author and project begin.
struct AuthorStart {
    std::string email = "author@example.org";
    std::string password = "a long enough password";
    std::string projectName = "Saga";
    QSize size{1280, 800};
    // Records made in the project before it becomes current, so that the first load has them.
    ProjectSeed seed;
    // False: the test makes the project itself, with makeProject(), when it needs one.
    bool withProject = true;
};

// The base of a program's fixture; the program's own fixture passes what differs to the
// constructor. Overriding SetUp, call this one first.
class SignedUpAuthorWithProject : public ::testing::Test {
protected:
    using Start = AuthorStart;

    explicit SignedUpAuthorWithProject(Start start = {}, LocalServer::Options server = {})
        : start_(std::move(start)), machine(std::move(server)) {}

    void SetUp() override {
        studio = machine.startStudio(start_.size);
        ASSERT_NO_FATAL_FAILURE(signUpThroughForm(*studio, machine.server, start_.email, start_.password));
        if (start_.withProject) {
            ASSERT_NO_FATAL_FAILURE(makeProject());
        }
    }
    void TearDown() override { closeStudio(studio); }

    // Use with ASSERT_NO_FATAL_FAILURE.
    void makeProject() {
        ASSERT_NO_FATAL_FAILURE(makeCurrentProject(*studio, start_.projectName, project, start_.seed));
    }

    tessarine_studio::ProviderContainer& container() { return containerOf(*studio); }
    tessarine_client::Client& client() { return clientOf(*studio); }
    tessarine_studio::MainScreen* main() { return mainScreenOf(*studio); }
    // The signed-up author's profile as the server holds it now.
    tessarine_client::AuthorProfile profile() {
        const auto found = await(client().author.getAuthorProfile(
            container().read(tessarine_studio::authSessionProvider)->currentSession()->authUserId));
        if (!found) throw std::runtime_error("the signed-up author has no profile");
        return *found;
    }

    const std::string& email() const { return start_.email; }
    const std::string& password() const { return start_.password; }

private:
    Start start_;

protected:
    StudioMachine machine;
    std::unique_ptr<tessarine_studio::AppBootstrap> studio;
    tessarine_client::Project project;
};

}  // namespace tessarine_testing
