// A kind says which of the server's event components name its records; the screens that draw
// events find it by the component.

#include "core/registry/kind_events.h"
#include "core/registry/registries.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::EventComponent;

KindSpec kindAnswering(const char* storedName, std::vector<EventComponent> components, const char* label) {
    KindSpec kind;
    kind.storedName = QString::fromLatin1(storedName);
    for (EventComponent c : components)
        kind.events.push_back({c, {QStringLiteral("icon"), QColor(Qt::red), QString::fromLatin1(label)}, {}});
    return kind;
}

TEST(KindEvents, AComponentIsFoundByTheKindThatAnswersToIt) {
    Registries r;
    EXPECT_EQ(kindEvent(r, EventComponent::collaboration), nullptr);
    r.addKind(kindAnswering("testQuiet", {}, "Quiet"), QStringLiteral("test"));
    r.addKind(kindAnswering("testPair", {EventComponent::backup, EventComponent::collaboration}, "Pair"),
              QStringLiteral("test"));
    r.addKind(kindAnswering("testLate", {EventComponent::collaboration}, "Late"), QStringLiteral("test"));

    ASSERT_NE(kindEvent(r, EventComponent::backup), nullptr);
    EXPECT_EQ(kindEvent(r, EventComponent::backup)->activity.label, QStringLiteral("Pair"));
    // Two kinds answering to one component: the first added.
    ASSERT_NE(kindEvent(r, EventComponent::collaboration), nullptr);
    EXPECT_EQ(kindEvent(r, EventComponent::collaboration)->activity.label, QStringLiteral("Pair"));
    EXPECT_EQ(kindEvent(r, EventComponent::collaboration)->component, EventComponent::collaboration);
    EXPECT_EQ(kindEvent(r, EventComponent::server), nullptr);
}

}  // namespace
}  // namespace tessarine_studio
