// A record kind that only this test knows, registered the way a feature registers its kinds:
// the workspace opens, draws, stores and restores its tabs without naming it anywhere.

#include "core/preferences/preference_store.h"
#include "core/registry/registries.h"
#include "core/state/provider_container.h"
#include "features/workspace/tab_content_factory.h"
#include "features/workspace/workspace_controller.h"

#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <test_wait.h>

using namespace tessarine_studio;

namespace {

// The whole "feature": one kind with its tab.
void registerSketches(Registries& registries) {
    KindSpec sketch;
    sketch.storedName = QStringLiteral("sketch");
    sketch.label = QStringLiteral("Sketch");
    sketch.icon = QStringLiteral("brush");
    // The target id and the kind both come from the request and go into the text, so one
    // comparison proves that the two reached the builder: "s1" and "sketch" give "Sketch s1 in
    // sketch".
    sketch.tab = [](ProviderContainer&, const TabContentRequest& request) {
        auto* label = new QLabel(QStringLiteral("Sketch ") + request.targetId + QStringLiteral(" in ") + request.kind);
        label->setObjectName(QStringLiteral("sketchView"));
        // The second part is the editor handle; it is null because a plain label has nothing to
        // save.
        return TabContent{label, nullptr};
    };
    registries.addKind(std::move(sketch), QStringLiteral("sketches"));
    KindSpec plan;  // registered, not built yet: its tabs show its name
    plan.storedName = QStringLiteral("sketchPlan");
    plan.label = QStringLiteral("Sketch plan");
    plan.icon = QStringLiteral("map");
    registries.addKind(std::move(plan), QStringLiteral("sketches"));
}

class ThrowawayKindTest : public ::testing::Test {
protected:
    // The body runs after all members are initialised, so kinds already holds its registry here
    // although it is declared after prefs.
    ThrowawayKindTest() : prefs(dir.filePath(QStringLiteral("prefs.ini"))) { registerSketches(*kinds); }

    // Declared before prefs, which takes its path from it: the directory has to exist first and be
    // removed last.
    QTemporaryDir dir;
    PreferenceStore prefs;
    std::shared_ptr<Registries> kinds = std::make_shared<Registries>();
    ProviderContainer container;
};

TEST_F(ThrowawayKindTest, ItsTabIsBuiltByItsFeatureAndDrawnWithItsIcon) {
    const WorkspaceTab tab(QStringLiteral("sketch"), QStringLiteral("s1"), QStringLiteral("Harbour at dusk"));
    EXPECT_EQ(tab.id(), QStringLiteral("sketch:s1"));
    EXPECT_EQ(tab.icon(*kinds), QStringLiteral("brush"));

    TabContent content = buildWorkspaceTabContent(container, *kinds, tab);
    // The boundary class does not declare Q_OBJECT, so qobject_cast cannot be used on it; its
    // content is a QLabel, where it can.
    auto* boundary = dynamic_cast<TabContentBoundary*>(content.widget);
    ASSERT_NE(boundary, nullptr);
    auto* view = qobject_cast<QLabel*>(boundary->content());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), QStringLiteral("sketchView"));
    EXPECT_EQ(view->text(), QStringLiteral("Sketch s1 in sketch"));
    // The factory was given no parent for the widget, so the test has to delete it, after the last
    // look at the view inside.
    delete content.widget;

    // A kind without a builder shows its label; one nobody registered, its stored name.
    for (const auto& [kind, text] : {std::pair{"sketchPlan", "Sketch plan"}, std::pair{"doodle", "doodle"}}) {
        // The title is left empty, so the text found below can only come from the kind:
        // "sketchPlan" has a label to show, "doodle" has no KindSpec at all.
        TabContent placeholder =
            buildWorkspaceTabContent(container, *kinds, WorkspaceTab(QString::fromLatin1(kind), QStringLiteral("x"), {}));
        auto* message = qobject_cast<QLabel*>(static_cast<TabContentBoundary*>(placeholder.widget)->content());
        ASSERT_NE(message, nullptr) << kind;
        EXPECT_EQ(message->text(), QString::fromLatin1(text));
        delete placeholder.widget;
    }
}

TEST_F(ThrowawayKindTest, ItsStoredTabsComeBackWhileTheKindIsRegisteredAndAreKeptAsideOtherwise) {
    {
        // The scope ends this controller before the next one starts, so the second can get the
        // tabs from prefs alone.
        WorkspaceController controller(WorkspaceLayoutStore(&prefs, kinds));
        controller.followProject(QStringLiteral("p"));
        // The restore must be over before tabs are opened, or it could replace them.
        tessarine_testing::drainEvents();
        controller.openTab(WorkspaceTab(QStringLiteral("sketch"), QStringLiteral("s1"), QStringLiteral("Dusk")));
        controller.openTab(WorkspaceTab(QStringLiteral("sketchPlan"), QStringLiteral("p1"), QStringLiteral("Plan")));
    }
    {
        WorkspaceController restored(WorkspaceLayoutStore(&prefs, kinds));
        restored.followProject(QStringLiteral("p"));
        tessarine_testing::drainEvents();
        ASSERT_NE(restored.tab(QStringLiteral("sketch:s1")), nullptr);
        EXPECT_EQ(restored.tab(QStringLiteral("sketch:s1"))->title(), QStringLiteral("Dusk"));
        EXPECT_NE(restored.tab(QStringLiteral("sketchPlan:p1")), nullptr);
    }
    // A studio without the feature cannot read them: the value is set aside, not lost.
    const QString stored = prefs.getString(WorkspaceLayoutStore::keyFor(QStringLiteral("p"))).value_or(QString());
    // Same preferences, but a registry with no kinds, so neither stored tab can be resolved.
    WorkspaceController without(WorkspaceLayoutStore(&prefs, std::make_shared<const Registries>()));
    without.followProject(QStringLiteral("p"));
    tessarine_testing::drainEvents();
    EXPECT_TRUE(without.tabs().empty());
    // The text was read before this controller followed the project, so the comparison covers the
    // whole value as the first controller saved it.
    EXPECT_EQ(prefs.getString(WorkspaceLayoutStore::damagedKeyFor(QStringLiteral("p"))), stored);
}

}  // namespace
