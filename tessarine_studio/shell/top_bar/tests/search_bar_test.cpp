/*
 * Drives a SearchBar inside a shown window with typed text and a hand-fired delay, then checks
 * what it sends and what it lists. Typing arms the fake delay, fire() runs the stored callback,
 * and the overridden serverSearchProvider records the query and replies with the fixture's
 * `answer`. The panel lines and the navigation providers are read after the event loop has
 * drained. Because the reply is taken when the search runs, a test must set `answer` before it
 * fires. The breadcrumb test at the end needs no fixture and calls fitSearchBreadcrumb directly.
 */
#include "shell/main_screen/tests/shell_test_support.h"
#include "core/navigation/tessarine_section.h"
#include "shell/top_bar/search_bar.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/server_search.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/update_reorder_search_and_link_records.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>

namespace tessarine_studio {
namespace {

using namespace testing;
using tessarine_client::SearchResult;

// The bar owns its delay through a unique_ptr, so the state lives in a Shared block that the
// fixture holds as well. A test can read and fire the delay without reaching into the bar.
class ManualDelay : public SearchDelay {
public:
    struct Shared {
        // Stays set after cancel(), which clears only `active`, so a test can still run a stale
        // callback on purpose.
        std::function<void()> fire;
        int ms = 0;
        bool active = false;
    };
    explicit ManualDelay(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    // A second start replaces the callback and the time of the first, so only the latest edit can
    // fire.
    void start(int ms, std::function<void()> fire) override {
        s_->ms = ms;
        s_->fire = std::move(fire);
        s_->active = true;
    }
    void cancel() override { s_->active = false; }
    bool isActive() const override { return s_->active; }

private:
    std::shared_ptr<Shared> s_;
};

SearchResult hit(const char* type, const char* title, const char* hint) {
    SearchResult r;
    r.id = tessarine_client::UuidValue::random();
    r.resultType = type;
    r.title = title;
    r.sectionHint = hint;
    return r;
}

struct SearchFixture : ::testing::Test {
    ShellTestEnv env;
    std::shared_ptr<ManualDelay::Shared> delay = std::make_shared<ManualDelay::Shared>();
    QStringList queries;
    std::vector<SearchResult> answer;
    // Members are destroyed in reverse order: the window, and the bar inside it, go before the
    // container that the bar holds by reference.
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    // Owned by `window` as its Qt parent; not deleted here.
    SearchBar* bar = nullptr;

    std::vector<std::string> chosen;  // the ids a kind's hits were opened with

    void SetUp() override {
        SearchBar::setAnimated(false);
        KindSpec lore;
        lore.storedName = QStringLiteral("lore");
        // The last member is the kind's own opener. It logs the id, which lets a test tell this
        // route from a plain section request.
        lore.search = {QStringLiteral("Lore"), QStringLiteral("globe"), 0,
                       [this](ProviderContainer&, const tessarine_client::UuidValue& id) {
                           chosen.push_back(id.toString());
                       }};
        env.registries->addKind(lore, QStringLiteral("test"));
        env.profile = AsyncValue<tessarine_client::AuthorProfile>::data(tessarine_client::AuthorProfile{});
        auto overrides = env.overrides();
        // Copies `answer` at the time the search runs, so changing it between two fires changes
        // only the later reply.
        overrides.push_back(serverSearchProvider.overrideWithValue(
            [this](tessarine_client::UuidValue, QString q) -> QCoro::Task<std::vector<SearchResult>> {
                queries << q;
                co_return answer;
            }));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        drainEvents();  // the profile arrives
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        bar = new SearchBar(*container, window.get(), std::make_unique<ManualDelay>(delay));
        window->show();
        bar->open();
        drainEvents();
    }
    // The switch is static and would otherwise stay off for later tests in the same process.
    void TearDown() override { SearchBar::setAnimated(true); }
    void type(const QString& text) {
        bar->field()->selectAll();
        typeText(bar->field(), text);
    }
    // A failed ASSERT_TRUE returns from this helper only; the calling test runs on. `active` is
    // cleared before the callback, as with a spent timer, so a start() made inside it would not be
    // lost. The drain lets the reply reach the panel.
    void fire() {
        ASSERT_TRUE(delay->active);
        delay->active = false;
        delay->fire();
        drainEvents();
    }
};

// The field goes "d", "du", "d", "dn". Two characters arm the delay and already count as
// searching, though nothing is sent; dropping to one cancels both. Only "dn" reaches the server.
TEST_F(SearchFixture, OneLetterSendsNothingTwoWaitForTheDelay) {
    typeText(bar->field(), QStringLiteral("d"));
    EXPECT_FALSE(bar->isSearching());
    EXPECT_FALSE(delay->active);
    typeText(bar->field(), QStringLiteral("u"));
    EXPECT_TRUE(bar->isSearching());
    EXPECT_TRUE(delay->active);
    EXPECT_EQ(delay->ms, 350);
    EXPECT_TRUE(queries.isEmpty());
    keyClick(bar->field(), Qt::Key_Backspace);  // back to one letter within the delay
    EXPECT_FALSE(delay->active);
    EXPECT_FALSE(bar->isSearching());
    typeText(bar->field(), QStringLiteral("n"));
    fire();
    EXPECT_EQ(queries, QStringList{QStringLiteral("dn")});
    EXPECT_FALSE(bar->isSearching());
}

// The leading space is sent as typed. The server puts the scene first, yet the panel lists
// PROJECTS before SCENES, with the headings in capitals.
TEST_F(SearchFixture, QueryGoesAsTypedAndHitsAreGrouped) {
    answer = {hit("scene", "Storm", "manuscript"), hit("project", "Dune", "projects")};
    typeText(bar->field(), QStringLiteral(" du"));
    fire();
    EXPECT_EQ(queries, QStringList{QStringLiteral(" du")});
    ASSERT_TRUE(bar->panelShown());
    EXPECT_EQ(bar->panelLines(), (QStringList{QStringLiteral("PROJECTS"), QStringLiteral("Dune"),
                                              QStringLiteral("SCENES"), QStringLiteral("Storm")}));
    ASSERT_TRUE(bar->chooseHit(QStringLiteral("Storm")));
    EXPECT_EQ(container->read(requestedSectionProvider), TessarineSection::workspace);
    EXPECT_FALSE(bar->isExpanded());
    EXPECT_FALSE(bar->panelShown());
    // A scene has no opener of its own here, and choosing it asks for a section without asking for
    // a record.
    EXPECT_FALSE(container->read(requestedRecordProvider).has_value());
}

TEST_F(SearchFixture, AKindsHitIsOpenedAsItsKindAsksOnceItsSectionIsAskedFor) {
    // Lore has place 0 but is still listed after the built-in scenes: a place orders the added
    // kinds among themselves.
    answer = {hit("lore", "Arrakis", "worldBuilding"), hit("scene", "Storm", "manuscript")};
    const std::string expected = answer.front().id.toString();
    typeText(bar->field(), QStringLiteral("ar"));
    fire();
    EXPECT_EQ(bar->panelLines(), (QStringList{QStringLiteral("SCENES"), QStringLiteral("Storm"),
                                              QStringLiteral("LORE"), QStringLiteral("Arrakis")}));
    ASSERT_TRUE(bar->chooseHit(QStringLiteral("Arrakis")));
    EXPECT_EQ(container->read(requestedSectionProvider), TessarineSection::workspace);
    EXPECT_EQ(chosen, std::vector<std::string>{expected});
    EXPECT_FALSE(container->read(requestedRecordProvider).has_value());
}

// The second query is "box", since the x is appended to "bo". Its empty reply must take down the
// panel left by the first. Escape also empties the field, which shows when the bar is opened
// again.
TEST_F(SearchFixture, EmptyAnswersRemoveThePanelAndEscapeCloses) {
    answer = {hit("book", "Book", "projects")};
    typeText(bar->field(), QStringLiteral("bo"));
    fire();
    EXPECT_TRUE(bar->panelShown());
    answer.clear();
    typeText(bar->field(), QStringLiteral("x"));
    fire();
    EXPECT_FALSE(bar->panelShown());
    keyClick(bar->field(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isExpanded());
    bar->open();
    EXPECT_TRUE(bar->field()->text().isEmpty());
}

TEST_F(SearchFixture, LongAndOddQueriesAreSentUntouched) {
    const QString odd = QStringLiteral("%' OR 1=1; -- \"<script>\" ") + QString(5000, QLatin1Char('z'));
    bar->field()->setText(QString());
    typeText(bar->field(), QStringLiteral("%'"));
    bar->field()->setText(odd);
    // QLineEdit::setText() does not emit textEdited, so the signal is raised by hand, as a user's
    // edit would raise it.
    Q_EMIT bar->field()->textEdited(odd);
    fire();
    EXPECT_EQ(queries.last(), odd);
}

TEST_F(SearchFixture, LateAnswersNeverOpenThePanelAtRest) {
    answer = {hit("book", "Book", "projects")};
    typeText(bar->field(), QStringLiteral("bo"));
    // Copied before closing and called directly, so it skips the `active` check in fire() and acts
    // like a timer that ran out too late.
    auto fireLater = delay->fire;
    bar->collapse();
    fireLater();  // the delay would have run out after closing
    drainEvents();
    EXPECT_FALSE(bar->panelShown());
    EXPECT_FALSE(bar->isExpanded());
}

// A hit's path too long for the panel keeps every step, each cut to a fair share, so that the
// book and chapter still say where the hit lies; a step shorter than its share stays whole.
TEST(SearchBreadcrumb, ALongPathKeepsTheStartOfEveryStep) {
    // Glyph widths depend on the installed font, so the checks below use a width limit and
    // prefixes, not exact strings.
    QFont font;
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    const QString sep = QStringLiteral(" \u203a ");
    const QString project = QStringLiteral("The Collected Harbour Stories of the Northern Coast");
    const QString book = QStringLiteral("The Lamplighter's Long Winter Book");
    const QString chapter = QStringLiteral("Where the Harbour Lights Go Out One by One");
    const int width = 252;
    struct Case {
        QStringList steps;
        std::vector<bool> whole;  // which steps must show whole
    };
    // The last case is a single step with no separator; it must be cut as well.
    const Case cases[] = {
        {{project, book, chapter}, {false, false, false}},
        {{project, QStringLiteral("Sea"), chapter}, {false, true, false}},
        {{QStringLiteral("Tides"), book, chapter}, {true, false, false}},
        {{project + QStringLiteral(" ") + book}, {false}},
    };
    for (const Case& c : cases) {
        const QString path = c.steps.join(sep);
        const QString shown = fitSearchBreadcrumb(path, metrics, width);
        SCOPED_TRACE(shown.toStdString());
        EXPECT_LE(metrics.horizontalAdvance(shown), width);
        const QStringList parts = shown.split(sep);
        // Stops the test before the loop indexes `steps` and `whole` by position.
        ASSERT_EQ(parts.size(), c.steps.size());
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (c.whole[std::size_t(i)]) {
                EXPECT_EQ(parts[i], c.steps[i]);
            } else {
                ASSERT_TRUE(parts[i].endsWith(QChar(0x2026)));
                // Six counts the ellipsis, so at least five characters of the step remain.
                EXPECT_GE(parts[i].size(), 6) << "a step is cut to almost nothing";
                // chopped(1) drops the ellipsis; what is left must be the untouched start of the
                // step.
                EXPECT_TRUE(c.steps[i].startsWith(parts[i].chopped(1)));
            }
        }
    }
    EXPECT_EQ(fitSearchBreadcrumb(QStringLiteral("Tides") + sep + QStringLiteral("Sea"), metrics, width),
              QStringLiteral("Tides") + sep + QStringLiteral("Sea"));
}

}  // namespace
}  // namespace tessarine_studio
