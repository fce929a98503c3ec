/*
 * Checks how a Registries object takes in commands, sections, kinds, tree categories, live updates
 * and operation types, and how it gives them back. Each test builds its own registry, fills it
 * under made-up owner names, then looks entries up by key. The same rules recur throughout: a key
 * belongs to one owner, a second claim or an incomplete entry throws RegistryError, and lookups of
 * unknown names come back empty or null instead of throwing. Nothing is shared between tests
 * except the small constants and factories at the top.
 */
#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/state/provider_container.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace tessarine_studio {
namespace {

constexpr Command<int(int)> doubled{"test.doubled"};
// No test registers this successfully: it serves as the unknown name in lookups and as the key for
// an empty function.
constexpr Command<void()> missing{"test.missing"};

// Supplies a non-empty factory, because addSection refuses an empty one.
SectionScreenFactory plainScreen() {
    return [](ProviderContainer&, QWidget* parent) -> QWidget* { return new QWidget(parent); };
}

TEST(Registries, CommandsAreFoundByNameWithTheirSignature) {
    Registries r;
    r.addCommand(doubled, QStringLiteral("maths"), std::function<int(int)>([](int x) { return 2 * x; }));
    ASSERT_NE(r.command(doubled), nullptr);
    // The lookup yields a pointer to the stored function, hence the dereference before the call: 2
    // * 21 = 42.
    EXPECT_EQ((*r.command(doubled))(21), 42);
    EXPECT_TRUE(r.has(doubled));
    EXPECT_EQ(r.command(missing), nullptr);
    EXPECT_FALSE(r.has(missing));
    EXPECT_EQ(r.ownerOf(QStringLiteral("test.doubled")), QStringLiteral("maths"));
    EXPECT_TRUE(r.ownerOf(QStringLiteral("test.missing")).isEmpty());
}

TEST(Registries, RegisteringOneThingTwiceNamesBothOwners) {
    Registries r;
    r.addCommand(doubled, QStringLiteral("first"), std::function<int(int)>([](int x) { return x; }));
    try {
        r.addCommand(doubled, QStringLiteral("second"), std::function<int(int)>([](int x) { return x; }));
        FAIL() << "a second registration was accepted";
    } catch (const RegistryError& e) {
        // The whole text is compared, so the order matters: the key, then the owner who holds it,
        // then the one who came too late.
        EXPECT_STREQ(e.what(), "test.doubled registered by first and second");
    }
    r.addSection(TessarineSection::tasks, QStringLiteral("tasks"), plainScreen());
    // A screen and a placeholder compete for the same slot, so a section that already has a screen
    // refuses both a placeholder and another screen.
    EXPECT_THROW(r.addPlaceholderSection(TessarineSection::tasks, QStringLiteral("placeholder")), RegistryError);
    EXPECT_THROW(r.addSection(TessarineSection::tasks, QStringLiteral("other"), plainScreen()), RegistryError);
}

TEST(Registries, EmptyEntriesAreRefused) {
    Registries r;
    EXPECT_THROW(r.addSection(TessarineSection::tasks, QStringLiteral("tasks"), SectionScreenFactory{}), RegistryError);
    EXPECT_THROW(r.addCommand(missing, QStringLiteral("x"), std::function<void()>{}), RegistryError);
}

TEST(Registries, EverySectionNeedsAScreenOrAnExplicitPlaceholder) {
    Registries r;
    // Leaves exactly two sections unfilled so that the check has more than one gap to report.
    for (TessarineSection s : kTessarineSections)
        if (s != TessarineSection::settings && s != TessarineSection::quests)
            r.addPlaceholderSection(s, QStringLiteral("placeholder"));
    try {
        checkSections(r);
        FAIL() << "sections without a screen were accepted";
    } catch (const RegistryError& e) {
        // Both gaps must appear in a single error; a check that stopped at the first one would
        // fail here.
        EXPECT_STREQ(e.what(), "no screen registered for TessarineSection.quests, TessarineSection.settings");
    }
    r.addSection(TessarineSection::settings, QStringLiteral("settings"), plainScreen());
    // A placeholder satisfies checkSections just as a screen does, and isPlaceholder is what still
    // tells the two apart.
    r.addPlaceholderSection(TessarineSection::quests, QStringLiteral("placeholder"));
    EXPECT_NO_THROW(checkSections(r));
    EXPECT_TRUE(r.isPlaceholder(TessarineSection::quests));
    EXPECT_FALSE(r.isPlaceholder(TessarineSection::settings));
    EXPECT_EQ(r.ownerOf(sectionNeed(TessarineSection::settings)), QStringLiteral("settings"));
}

TEST(Registries, TheShippedNeedsNameEverySectionAndEachCommandOnce) {
    const auto& needs = shippedNeeds();
    // A count of 1 rules out both mistakes at once: 0 would mean a section was left out, 2 that it
    // was listed twice.
    for (TessarineSection s : kTessarineSections)
        EXPECT_EQ(std::count(needs.begin(), needs.end(), sectionNeed(s)), 1) << sectionNeed(s).toStdString();
    for (const QString& need : needs) EXPECT_EQ(std::count(needs.begin(), needs.end(), need), 1) << need.toStdString();
}

TEST(Registries, KindsAreFoundByStoredNameInTheOrderAdded) {
    Registries r;
    KindSpec chart;
    chart.storedName = QStringLiteral("seaChart");
    chart.label = QStringLiteral("Sea Chart");
    r.addKind(chart, QStringLiteral("sea charts"));
    KindSpec board;
    board.storedName = QStringLiteral("pinBoard");
    r.addKind(board, QStringLiteral("boards"));

    ASSERT_NE(r.kind(u"seaChart"), nullptr);
    EXPECT_EQ(r.kind(u"seaChart")->label, QStringLiteral("Sea Chart"));
    // Stored names match by exact case, so "seachart" does not find "seaChart".
    EXPECT_EQ(r.kind(u"seachart"), nullptr);
    ASSERT_EQ(r.kinds().size(), 2u);
    EXPECT_EQ(r.kinds()[1]->storedName, QStringLiteral("pinBoard"));
    EXPECT_EQ(r.ownerOf(QStringLiteral("kind:seaChart")), QStringLiteral("sea charts"));

    EXPECT_THROW(r.addKind(chart, QStringLiteral("someone else")), RegistryError);
    EXPECT_THROW(r.addKind(KindSpec{}, QStringLiteral("nameless")), RegistryError);
    // The refused duplicate and the nameless kind must leave no trace: the two kinds added before
    // are still the only ones.
    EXPECT_EQ(r.kinds().size(), 2u);
}

TEST(Registries, PlanningCategoriesComeByPlaceThenAsAddedAndOnlyWhole) {
    Registries r;
    // Builds a category with its name, node kind and list all filled in, so the cases below can
    // blank one field and know that it caused the refusal. The node kind follows from the name:
    // "late" gives "lateItem".
    auto category = [](const char* name, int place) {
        KindTree tree;
        TreePlanningCategory c;
        c.name = QString::fromLatin1(name);
        c.nodeKind = c.name + QStringLiteral("Item");
        c.place = place;
        c.list = [](const ConsumerRef&, const tessarine_client::UuidValue&) { return TreePlanningList{true, {}}; };
        tree.planning = c;
        return tree;
    };
    // Places 5, 0 and 5 are added in that order. Place 0 comes first, and the two at 5 keep the
    // order they were added in, which gives first, late, tied.
    r.addTree(category("late", 5), QStringLiteral("a"));
    r.addTree(category("first", 0), QStringLiteral("b"));
    r.addTree(category("tied", 5), QStringLiteral("c"));
    QStringList names;
    for (const TreePlanningCategory* c : r.treePlanning()) names << c->name;
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("first,late,tied"));
    EXPECT_EQ(r.ownerOf(QStringLiteral("treePlanning:first")), QStringLiteral("b"));

    // A different place does not make a repeated name acceptable.
    EXPECT_THROW(r.addTree(category("late", 1), QStringLiteral("d")), RegistryError);
    KindTree listless = category("listless", 1);
    listless.planning->list = {};
    EXPECT_THROW(r.addTree(listless, QStringLiteral("e")), RegistryError);
    KindTree kindless = category("kindless", 1);
    kindless.planning->nodeKind.clear();
    EXPECT_THROW(r.addTree(kindless, QStringLiteral("f")), RegistryError);
    EXPECT_EQ(r.treePlanning().size(), 3u);
}

TEST(Registries, LiveUpdatesComeFromTheKindAndItsFollowersInOrder) {
    // Shared ownership lets the callbacks kept in the registry append to the same list that the
    // test reads afterwards.
    auto order = std::make_shared<QStringList>();
    auto noting = [order](const char* who) {
        return [order, who](ProviderContainer&, const tessarine_client::UuidValue&) { order->append(QString::fromUtf8(who)); };
    };
    Registries r;
    KindSpec board;
    board.storedName = QStringLiteral("pinBoard");
    board.label = QStringLiteral("Pin Board");
    board.live.invalidate = noting("boards");
    r.addKind(board, QStringLiteral("boards"));
    r.addLive(QStringLiteral("pinBoard"), QStringLiteral("links"), KindLive{{}, noting("links"), {}});
    // Live updates can be added for a name that no kind was registered under; the label then comes
    // from the KindLive itself.
    r.addLive(QStringLiteral("pinBoardCard"), QStringLiteral("boards"),
              KindLive{QStringLiteral("Board card"), noting("cards"), {}});

    ProviderContainer c;
    // The callbacks ignore the id, so a random one will do. The "cards" callback must not run, as
    // it belongs to another name.
    for (const KindLive& live : r.live(u"pinBoard")) live.invalidate(c, tessarine_client::UuidValue::random());
    EXPECT_EQ(*order, (QStringList{QStringLiteral("boards"), QStringLiteral("links")}));
    // The follower "links" brings an empty label, and the kind's own label is the one returned.
    EXPECT_EQ(r.liveLabel(u"pinBoard"), QStringLiteral("Pin Board"));
    EXPECT_EQ(r.liveLabel(u"pinBoardCard"), QStringLiteral("Board card"));
    EXPECT_TRUE(r.liveLabel(u"seaChart").isEmpty());
    EXPECT_TRUE(r.live(u"seaChart").empty());

    // A kind without live updates adds no follower; empty ones are refused.
    KindSpec chart;
    chart.storedName = QStringLiteral("seaChart");
    r.addKind(chart, QStringLiteral("sea charts"));
    EXPECT_TRUE(r.live(u"seaChart").empty());
    // The first call has a name but no callback, the second a callback but no name; either gap is
    // enough for a refusal.
    EXPECT_THROW(r.addLive(QStringLiteral("seaChart"), QStringLiteral("x"), KindLive{}), RegistryError);
    EXPECT_THROW(r.addLive(QString(), QStringLiteral("x"), KindLive{{}, noting("x"), {}}), RegistryError);

    // Another registry shares nothing with this one.
    EXPECT_TRUE(Registries().live(u"pinBoard").empty());
}

// Makes an operation type whose dispatch is set but does nothing beyond returning a default
// result. These tests look only at names and owners, yet a type without a dispatch would be
// refused.
OperationType noCall(std::string name) {
    return {std::move(name), {}, [](const DispatchContext&, const OperationEntry&) -> QCoro::Task<DispatchResult> {
                co_return DispatchResult{};
            }};
}

// A feature's offline write types and a kind's are kept by the registries they were added to;
// another registries object knows none of them.
TEST(Registries, OperationTypesComeFromFeaturesAndKinds) {
    Registries r;
    r.addOperationTypes(QStringLiteral("notes"), {noCall("createNote"), noCall("deleteNote")});
    KindSpec pin;
    pin.storedName = QStringLiteral("pinboard");
    pin.operations = {noCall("pinCard")};
    r.addKind(pin, QStringLiteral("pinboards"));

    // Types handed over directly and types carried in a kind's operations end up in one list,
    // while each keeps its own owner.
    EXPECT_EQ(r.operationTypes()->storedNames(), (std::vector<std::string>{"createNote", "deleteNote", "pinCard"}));
    EXPECT_EQ(r.ownerOf(QStringLiteral("operation:pinCard")), QStringLiteral("pinboards"));
    try {
        r.addOperationTypes(QStringLiteral("someone else"), {noCall("createNote")});
        ADD_FAILURE() << "a stored name was taken twice";
    } catch (const RegistryError& e) {
        // Only the presence of both owners is checked, not the full wording of the message.
        EXPECT_NE(std::string(e.what()).find("notes"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("someone else"), std::string::npos) << e.what();
    }
    // The name is new and the owner already has types, so the empty dispatch is what causes the
    // refusal.
    EXPECT_THROW(r.addOperationTypes(QStringLiteral("notes"), {OperationType{"noDispatch", {}, {}}}), RegistryError);

    EXPECT_TRUE(Registries().operationTypes()->storedNames().empty());
}

}  // namespace
}  // namespace tessarine_studio
