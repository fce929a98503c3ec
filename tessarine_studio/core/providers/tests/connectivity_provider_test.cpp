// Connectivity: the online test of the reported kinds, the stream of changes, and readers that
// find no value yet.
#include "core/local/cache_store_provider.h"
#include "core/providers/connectivity_provider.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tessarine_studio;

namespace {

// Adds no signals or slots of its own and emits the signal inherited from ConnectivitySource, so
// it needs no Q_OBJECT macro.
class FakeConnectivity final : public ConnectivitySource {
public:
    explicit FakeConnectivity(QStringList kinds) : kinds_(std::move(kinds)) {}
    QStringList kinds() const override { return kinds_; }
    void report(QStringList kinds) {
        // The list is stored before the signal goes out, so a receiver that calls kinds() already
        // sees the new value.
        kinds_ = std::move(kinds);
        Q_EMIT kindsChanged(kinds_);
    }

private:
    QStringList kinds_;
};

QStringList list(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* i : items) out << QString::fromLatin1(i);
    return out;
}

TEST(Connectivity, OfflineOnlyWhenTheOneKindIsNone) {
    struct Case {
        QStringList kinds;
        bool online;
    };
    // Offline needs exactly one entry spelled "none". An empty list, "none" next to another kind,
    // and "None" with a capital all count as online.
    const Case cases[] = {
        {list({"none"}), false},
        {list({"wifi"}), true},
        {list({}), true},
        {list({"none", "wifi"}), true},
        {list({"ethernet", "mobile"}), true},
        {list({"None"}), true},
    };
    for (const auto& c : cases) EXPECT_EQ(isOnlineKinds(c.kinds), c.online) << c.kinds.join(u',').toStdString();
}

TEST(Connectivity, StreamsChangesAndSkipsRepeats) {
    auto fake = std::make_shared<FakeConnectivity>(list({"wifi"}));
    ProviderContainer container({connectivitySourceProvider.overrideWithValue(fake)});
    std::vector<bool> seen;
    auto sub = container.listen(
        connectivityProvider,
        [&](const AsyncValue<bool>*, const AsyncValue<bool>& v) {
            // Loading states may carry an earlier value, so they are passed over and just settled
            // values are recorded.
            if (const bool* b = v.valueOrNull(); b && !v.isLoading()) seen.push_back(*b);
        },
        true);
    fake->report(list({"none"}));
    fake->report(list({"none"}));  // the same list again: nothing new
    fake->report(list({"none", "wifi"}));
    fake->report(list({"ethernet"}));
    fake->report(list({"none"}));
    // The first true is the starting "wifi", delivered because listen was asked to report at once.
    // The two trues in the middle come from different lists, so repeats are judged by the list of
    // kinds and not by the resulting bool.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, true, false}));
}

TEST(Connectivity, UnknownCountsAsOnline) {
    // A container without any answer yet: the stream provider is loading.
    auto fake = std::make_shared<FakeConnectivity>(list({"none"}));
    // The builder never adds a value, so the provider stays in its loading state.
    ProviderContainer waiting({connectivityProvider.overrideWith([](Ref, StreamSink<bool>) {})});
    EXPECT_TRUE(isOnline(waiting));

    ProviderContainer failing({connectivityProvider.overrideWith(
        [](Ref, StreamSink<bool> sink) { sink.addError(std::make_exception_ptr(std::runtime_error("no backend"))); })});
    EXPECT_TRUE(isOnline(failing));

    // Counterpart to the two cases above: with a real answer of "none" the same function does
    // return false.
    ProviderContainer offline({connectivitySourceProvider.overrideWithValue(fake)});
    EXPECT_FALSE(isOnline(offline));
}

TEST(CacheStoreProvider, MustBeOverridden) {
    ProviderContainer container;
    try {
        container.read(cacheStoreProvider);
        FAIL() << "reading the store without an override must fail";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "cacheStoreProvider must be overridden");
    }
    // The path need not exist, because the test just compares the pointer it gets back with the
    // one it passed in.
    auto store = std::make_shared<CacheStore>(QStringLiteral("/nonexistent"));
    ProviderContainer given({cacheStoreProvider.overrideWithValue(store)});
    EXPECT_EQ(given.read(cacheStoreProvider), store);
}

}  // namespace
