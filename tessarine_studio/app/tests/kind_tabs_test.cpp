// The tabs the registered kinds build for a record they cannot show.

#include "app/registered_features.h"
#include "core/registry/registries.h"
#include "core/state/provider_container.h"

#include "protocol/uuid_value.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace tessarine_studio {
namespace {

// A tab whose target is no id (a damaged stored layout) says so, whatever its kind, and holds no editor.
TEST(KindTabs, ATabNamingNoRecordShowsItsKindsMessage) {
    // The set is filled by hand so that the test asks the same list of features that the studio
    // registers at its start.
    Registries registries;
    registerFeatures(registries);
    ProviderContainer container;
    // Pairs the stored name of a kind with the text its tab must show. Kinds that open the same
    // sort of record share a text, such as corkboard and plotGrid.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"scene", "This tab names no scene or chapter."},
        {"chapter", "This tab names no scene or chapter."},
        {"worldNode", "This tab names no world node."},
        {"plot", "This tab names no plot."},
        {"corkboard", "This tab names no draft."},
        {"plotGrid", "This tab names no draft."},
        {"screenplayProject", "This tab names no screenplay project."},
        {"screenplayDocument", "This tab names no screenplay."},
    };
    for (const auto& [kind, message] : cases) {
        const KindSpec* registered = registries.kind(QString::fromLatin1(kind));
        // Stops the test here, because the next step calls the tab builder of this entry.
        ASSERT_TRUE(registered && registered->tab) << kind;
        const QString name = QString::fromLatin1(kind);
        // Built like a stored tab: for "scene" the id is "scene:not-an-id", and the third field is
        // the target that tabTargetId() fails to parse.
        TabContent content =
            registered->tab(container, {name + QStringLiteral(":not-an-id"), name, QStringLiteral("not-an-id"), {}});
        // Takes the widget before the first check that can leave the test, so it is deleted even
        // when that check fails.
        std::unique_ptr<QWidget> owned(content.widget);
        auto* label = qobject_cast<QLabel*>(content.widget);
        ASSERT_NE(label, nullptr) << kind;
        EXPECT_EQ(label->text(), QString::fromLatin1(message)) << kind;
        EXPECT_EQ(label->alignment(), Qt::AlignCenter) << kind;
        EXPECT_EQ(content.editor, nullptr) << kind;
    }
    // The counterpart: a well-formed id comes back unchanged, while an empty target gives no id at
    // all.
    EXPECT_EQ(tabTargetId({{}, {}, QStringLiteral("3f0b8c1e-5a2d-4e6f-8b9a-0c1d2e3f4a5b"), {}})->toString(),
              "3f0b8c1e-5a2d-4e6f-8b9a-0c1d2e3f4a5b");
    EXPECT_FALSE(tabTargetId({{}, {}, QString(), {}}));
}

}  // namespace
}  // namespace tessarine_studio
