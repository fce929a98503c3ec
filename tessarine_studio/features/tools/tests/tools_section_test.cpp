// The Tools section: its landing and cards, opening and leaving a tool, and the cards while the
// machine is offline.
#include "features/tools/tools_section.h"

#include "features/tools/ai_editor_screen.h"
#include "features/tools/ai_platforms.h"

#include "core/providers/connectivity_provider.h"
#include "core/state/provider_container.h"

#include "features/tools/tests/tool_input.h"
#include "test_wait.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tessarine_studio::tools {
namespace tools_section_ui {
namespace {

using tessarine_testing::waitUntil;
using tool_tests::press;

// Each test gets its own section in a shown window, over a container whose three providers are
// overridden. API keys and platform preferences resolve to empty values, and connectivity emits
// only what report() passes on.
struct Fixture {
    // The connection as the test reports it; nothing reported yet is "not known".
    std::shared_ptr<std::optional<StreamSink<bool>>> network = std::make_shared<std::optional<StreamSink<bool>>>();
    // Declared before window because members are destroyed in reverse order: the window and the
    // section it owns go first, while the container they were built on still exists.
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // A child of window, which deletes it.
    ToolsSection* section = nullptr;

    Fixture() {
        // The lambda captures this copy of the shared pointer, not the fixture, so the slot for
        // the sink lives as long as the provider override does.
        auto sink = network;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            connectivityProvider.overrideWith([sink](Ref, StreamSink<bool> s) { *sink = s; }),
            apiKeysProvider.overrideWith([](Ref) -> QCoro::Task<ApiKeyStatuses> { co_return ApiKeyStatuses{}; }),
            toolPlatformPrefsProvider.overrideWith(
                [](Ref) -> QCoro::Task<ToolPlatformPrefs> { co_return ToolPlatformPrefs{}; }),
        });
        // No layout manages the section, so it copies the window's rectangle once; the resize has
        // to come first.
        window->resize(1200, 800);
        section = new ToolsSection(*container, window.get());
        section->setGeometry(window->rect());
        // isVisible() is true only when every ancestor is shown, so the visibility checks in the
        // tests depend on this.
        window->show();
    }
    // The sink exists only once something has started the connectivity provider, hence the first
    // wait. A failed ASSERT returns from this function alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void report(bool online) {
        ASSERT_TRUE(waitUntil([&] { return network->has_value(); }));
        (*network)->add(online);
        // The first card stands for all of them: report(false) returns once it says it is offline.
        // Reporting the state it already shows passes at once.
        ASSERT_TRUE(waitUntil([&] { return section->cards().front()->isOffline() == !online; }));
    }
};

TEST(ToolsSection, TheLandingShowsFourCardsAndOpensATool) {
    Fixture f;
    QStringList titles;
    for (ToolCard* card : f.section->cards()) titles << card->title();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Name Generator"), QStringLiteral("Cover Art Generator"),
                                   QStringLiteral("AI Editor"), QStringLiteral("Manuscript Analysis")}));
    // Connectivity not known yet counts as online.
    for (ToolCard* card : f.section->cards()) {
        EXPECT_FALSE(card->isOffline());
        EXPECT_EQ(card->actionText(), QStringLiteral("Open tool"));
    }
    EXPECT_TRUE(f.section->card(QStringLiteral("AI Editor"))->takesTaps());
    EXPECT_TRUE(f.section->card(QStringLiteral("Manuscript Analysis"))->takesTaps());

    press(f.section->card(QStringLiteral("AI Editor")));
    EXPECT_EQ(f.section->openToolName(), QStringLiteral("AI Editor"));
    auto* editor = qobject_cast<AiEditorScreen*>(f.section->toolScreen());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(f.section->landing()->isVisible());
    editor->excerpt()->setPlainText(QStringLiteral("Kept until back."));

    // Back discards the screen with its input; opening again starts fresh.
    QPointer<QWidget> gone(editor);
    // The name and the landing change during the click, but the screen may be deleted later, so
    // its end is awaited through the QPointer, which turns null on destruction.
    press(editor->backButton());
    EXPECT_TRUE(f.section->openToolName().isEmpty());
    EXPECT_TRUE(f.section->landing()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return gone.isNull(); }));
    // Opened by name this time, without a card.
    f.section->openTool(QStringLiteral("AI Editor"));
    editor = qobject_cast<AiEditorScreen*>(f.section->toolScreen());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->excerpt()->toPlainText().isEmpty());
    editor->backButton()->click();
    // Each card opens its own screen.
    const std::pair<const char*, const char*> screens[] = {{"Manuscript Analysis", "manuscriptAnalysisScreen"},
                                                           {"Name Generator", "nameGeneratorScreen"},
                                                           {"Cover Art Generator", "coverArtScreen"}};
    for (const auto& [title, screen] : screens) {
        press(f.section->card(QString::fromUtf8(title)));
        EXPECT_EQ(f.section->openToolName(), QString::fromUtf8(title));
        ASSERT_NE(f.section->toolScreen(), nullptr);
        EXPECT_EQ(f.section->toolScreen()->objectName(), QString::fromUtf8(screen));
        // Brings the landing back, so that the next round presses its card with no tool open.
        f.section->closeTool();
    }
}

TEST(ToolsSection, OfflineCardsTakeNoTapsAndAnOpenToolStays) {
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.report(false));
    for (ToolCard* card : f.section->cards()) {
        EXPECT_EQ(card->actionText(), QStringLiteral("Requires internet connection"));
        EXPECT_FALSE(card->takesTaps());
        EXPECT_TRUE(card->findChild<QWidget*>(QStringLiteral("offlineBadge"))->isVisible());
    }
    // Both ways in are tried, the card and the direct call, so the refusal can't rest on the card
    // alone.
    press(f.section->card(QStringLiteral("AI Editor")));
    f.section->openTool(QStringLiteral("Manuscript Analysis"));
    EXPECT_TRUE(f.section->openToolName().isEmpty());
    EXPECT_EQ(f.section->toolScreen(), nullptr);

    ASSERT_NO_FATAL_FAILURE(f.report(true));
    EXPECT_FALSE(f.section->card(QStringLiteral("AI Editor"))->findChild<QWidget*>(QStringLiteral("offlineBadge"))->isVisible());
    press(f.section->card(QStringLiteral("AI Editor")));
    ASSERT_EQ(f.section->openToolName(), QStringLiteral("AI Editor"));
    // The cards follow the connection even while a tool covers the landing, which is why report()
    // can still wait on them here.
    ASSERT_NO_FATAL_FAILURE(f.report(false));
    EXPECT_EQ(f.section->openToolName(), QStringLiteral("AI Editor"));
    EXPECT_TRUE(f.section->toolScreen()->isVisible());
}

}  // namespace
}  // namespace tools_section_ui
}  // namespace tessarine_studio::tools
