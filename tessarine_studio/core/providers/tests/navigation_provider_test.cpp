// Navigation and view state: the distraction-free toggle, the two flags kept in the preference
// store, world-node requests, the shared-book view and the world-building guard.
#include "core/providers/navigation_provider.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include "test_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessarine_studio;
using tessarine_client::UuidValue;

namespace {

// Runs the navigation providers in a ProviderContainer whose preference store writes to an ini
// file in a temporary directory, new for each test. A test reads a provider for its value and its
// notifier to change it, through the same container, so both see the same state. Opening another
// store on the same file plays the part of a restart. The override holds the store's address, so
// the store must be declared before the container and outlive it.
class NavigationTest : public ::testing::Test {
protected:
    QString iniFile() const { return dir.path() + QStringLiteral("/prefs.ini"); }
    std::unique_ptr<ProviderContainer> freshContainer(PreferenceStore& store) {
        return std::make_unique<ProviderContainer>(
            std::vector<Override>{preferenceStoreProvider.overrideWithValue(&store)});
    }

    QTemporaryDir dir;
};

TEST_F(NavigationTest, DistractionFreeToggleAndDisable) {
    PreferenceStore store(iniFile());
    auto c = freshContainer(store);
    auto& mode = c->read(distractionFreeModeProvider.notifier());
    EXPECT_FALSE(c->read(distractionFreeModeProvider));
    EXPECT_TRUE(mode.toggle());
    EXPECT_FALSE(mode.toggle());
    // Toggled on again, as the two toggles above cancel out and disable() would otherwise have
    // nothing to turn off.
    mode.toggle();
    EXPECT_FALSE(mode.disable());
    EXPECT_FALSE(c->read(distractionFreeModeProvider));
}

// Each flag: its default, what a stored value gives, and that a toggle survives a restart.
TEST_F(NavigationTest, StoredFlagsStartFromThePreferenceAndKeepToggles) {
    struct Case {
        const char* key;
        bool fallback;
        std::function<bool(ProviderContainer&)> read;
        std::function<bool(ProviderContainer&)> toggle;
    };
    const Case cases[] = {
        {"tree_collapsed", false, [](ProviderContainer& c) { return c.read(treeCollapsedProvider); },
         [](ProviderContainer& c) { return c.read(treeCollapsedProvider.notifier()).toggle(); }},
        {"show_scene_names", true, [](ProviderContainer& c) { return c.read(showSceneNamesProvider); },
         [](ProviderContainer& c) { return c.read(showSceneNamesProvider.notifier()).toggle(); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.key);
        const QString key = QString::fromLatin1(k.key);
        {
            PreferenceStore store(iniFile());
            store.remove(key);
            auto c = freshContainer(store);
            EXPECT_EQ(k.read(*c), k.fallback);  // nothing stored
            // The expectations are relative to the default: tree_collapsed goes from false to
            // true, show_scene_names from true to false.
            EXPECT_EQ(k.toggle(*c), !k.fallback);
            EXPECT_EQ(k.read(*c), !k.fallback);
        }
        {
            // A restart reads what the toggle stored.
            PreferenceStore store(iniFile());
            // Comparing with a filled optional tells a stored false from a missing key, which
            // matters for show_scene_names, where the stored value is false.
            EXPECT_EQ(store.getBool(key), std::optional<bool>(!k.fallback));
            auto c = freshContainer(store);
            EXPECT_EQ(k.read(*c), !k.fallback);
            k.toggle(*c);
            // The first store is still alive here, so the toggle must be visible to a separate
            // store at once, not just after the first is destroyed. Going back to the default is
            // stored as a value too; the key is not dropped.
            EXPECT_EQ(PreferenceStore(iniFile()).getBool(key), std::optional<bool>(k.fallback));
        }
    }
}

TEST_F(NavigationTest, SameRecordRequestedTwiceReachesTheListenerTwice) {
    PreferenceStore store(iniFile());
    auto c = freshContainer(store);
    const UuidValue node = UuidValue::parse("ab000000-0000-4000-8000-000000000001");
    std::vector<RequestedRecord> opened;
    // As the workspace does: clear the request first, then open.
    auto sub = c->listen(requestedRecordProvider, [&](const std::optional<RequestedRecord>*,
                                                      const std::optional<RequestedRecord>& next) {
        // clear() below changes the state to empty and calls this listener again; returning here
        // ends that nested call.
        if (!next) return;
        // Copied before clear(), because next is a reference and the state it refers to may change
        // with the clearing.
        const RequestedRecord record = *next;
        c->read(requestedRecordProvider.notifier()).clear();
        opened.push_back(record);
    });
    c->read(requestedRecordProvider.notifier()).request(QStringLiteral("testRecord"), node);
    // The listener has cleared the first request by now, so an equal record is again a change from
    // empty to a value. No event loop runs in between: the listener has to be called within
    // request().
    c->read(requestedRecordProvider.notifier()).request(QStringLiteral("testRecord"), node);
    const RequestedRecord expected{QStringLiteral("testRecord"), node};
    EXPECT_EQ(opened, (std::vector<RequestedRecord>{expected, expected}));
    EXPECT_FALSE(c->read(requestedRecordProvider));
}

TEST_F(NavigationTest, InvalidatingTheSharedCollaborationReturnsToTheOwnWorkspace) {
    PreferenceStore store(iniFile());
    auto c = freshContainer(store);
    tessarine_client::BookCollaborator shared;
    c->read(activeSharedCollaborationProvider.notifier()).set(shared);
    EXPECT_TRUE(c->read(activeSharedCollaborationProvider).has_value());
    // Invalidating drops the value that was set, and the next read starts from the provider's
    // initial state, which is no collaboration.
    c->invalidate(activeSharedCollaborationProvider);
    EXPECT_FALSE(c->read(activeSharedCollaborationProvider).has_value());

    c->read(socialSubSectionProvider.notifier()).set(SocialSubSection::moderation);
    EXPECT_EQ(c->read(socialSubSectionProvider), SocialSubSection::moderation);
}

// Turns an exception from the save into false so a test can compare it. True means that nothing
// was thrown, not that a save took place: a guard with no hook gives true as well. The guard is
// held by reference and must outlive the task.
QCoro::Task<bool> saveThenReport(WorldBuildingGuardNotifier& guard) {
    try {
        co_await guard.saveAndClear();
        co_return true;
    } catch (...) {
        co_return false;
    }
}

TEST_F(NavigationTest, WorldBuildingGuardSavesThroughTheHookBeforeClearing) {
    PreferenceStore store(iniFile());
    auto c = freshContainer(store);
    auto& guard = c->read(worldBuildingGuardProvider.notifier());
    int saves = 0;
    // The capture lives in the lambda object and not in the coroutine's frame, so a hook that
    // suspends needs that object kept until its task ends.
    guard.markDirty([&saves]() -> QCoro::Task<void> {
        ++saves;
        co_return;
    });
    EXPECT_TRUE(c->read(worldBuildingGuardProvider));
    EXPECT_TRUE(tessarine_testing::waitForTask(saveThenReport(guard)));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(c->read(worldBuildingGuardProvider));

    // A failed save keeps the editor dirty and its hook, and reaches the caller.
    guard.markDirty([&saves]() -> QCoro::Task<void> {
        ++saves;
        throw std::runtime_error("disk full");
        // Never reached, but it makes the lambda a coroutine, so the exception travels in the task
        // and surfaces at the co_await instead of at the call.
        co_return;
    });
    EXPECT_FALSE(tessarine_testing::waitForTask(saveThenReport(guard)));
    EXPECT_TRUE(c->read(worldBuildingGuardProvider));
    // A second attempt calls the hook again, which shows that the failure did not remove it: one
    // good save and two failed ones make 3.
    EXPECT_FALSE(tessarine_testing::waitForTask(saveThenReport(guard)));
    EXPECT_EQ(saves, 3);

    guard.markClean();
    EXPECT_FALSE(c->read(worldBuildingGuardProvider));
    // markClean() dropped the hook without calling it, so this succeeds and the count stays at 3.
    EXPECT_TRUE(tessarine_testing::waitForTask(saveThenReport(guard)));  // nothing to save
    EXPECT_EQ(saves, 3);
}

}  // namespace
