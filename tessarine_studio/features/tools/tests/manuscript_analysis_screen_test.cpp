// Manuscript analysis against a loopback server: the book choice following the project's books,
// the call, the report, and the states of the controls.
#include "features/tools/manuscript_analysis_screen.h"

#include "features/tools/ai_platforms.h"

#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/project_record.h"
#include "protocol/json.h"

#include "tessarine_client/tests/loopback_peer.h"
#include "features/tools/tests/tool_input.h"
#include "test_wait.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessarine_studio::tools {
namespace manuscript_analysis_ui {
namespace {

using tessarine_client::Book;
using tessarine_client::Json;
using tessarine_client::testing::LoopbackPeer;
using tessarine_client::testing::PeerResponse;
using tessarine_testing::waitUntil;
using tool_tests::press;

// Only the title is set. The tests tell books apart by id, which keeps the value a default-built
// Book gets, so two books made here must differ in id.
Book book(const char* title) {
    Book b;
    b.title = title;
    return b;
}

// Runs the real screen on a provider container whose project, books, keys and preferences are
// replaced, leaving the analysis call to go to the loopback server. Members are destroyed in
// reverse order: the window goes first and deletes the screen as its child, then the container the
// screen refers to, then the server. Moving the window above the container would break that.
struct Fixture {
    LoopbackPeer server;
    // Shared with the provider override, which holds a copy of the pointer. Tests must assign
    // through it (*books = ...); pointing the member at a new list would leave the provider
    // reading the old one.
    std::shared_ptr<std::vector<Book>> books = std::make_shared<std::vector<Book>>();
    std::shared_ptr<bool> booksFail = std::make_shared<bool>(false);
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Null until open() runs; the window owns it as its Qt parent, so it must not be deleted here.
    ManuscriptAnalysisScreen* screen = nullptr;
    tessarine_client::Project project;

    // The overrides capture copies of the two shared pointers and of the project, so a test can
    // change the books or the failure flag after the container is built.
    Fixture() {
        auto client = std::make_shared<tessarine_client::Client>(server.address());
        auto list = books;
        auto fail = booksFail;
        const auto current = project;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clientProvider.overrideWithValue(client),
            apiKeysProvider.overrideWith([](Ref) -> QCoro::Task<ApiKeyStatuses> { co_return ApiKeyStatuses{}; }),
            toolPlatformPrefsProvider.overrideWith(
                [](Ref) -> QCoro::Task<ToolPlatformPrefs> { co_return ToolPlatformPrefs{}; }),
            initialLoadProvider.overrideWith(
                [current](Ref) -> QCoro::Task<std::optional<tessarine_client::Project>> { co_return current; }),
            projectBooksProvider.overrideWith([list, fail](Ref, OptionalId) -> QCoro::Task<std::vector<Book>> {
                // Thrown inside the coroutine, so it surfaces as a failed load; its text becomes
                // the tail of the screen's "Could not load books: offline".
                if (*fail) throw std::runtime_error("offline");
                // Hands out a copy: later changes to the shared list reach the screen only through
                // another load.
                co_return std::vector<Book>(*list);
            }),
        });
        // The size must be set before open(), which takes the screen's geometry from the window.
        window->resize(1100, 800);
    }
    // Kept apart from the constructor so that a test can fill the books or set the failure flag
    // before the first load.
    void open() {
        screen = new ManuscriptAnalysisScreen(*container, [] {}, window.get());
        screen->setGeometry(window->rect());
        window->show();
    }
    // Makes the provider load again from the shared list. The result arrives later, so callers
    // wait for a visible effect before checking.
    void reloadBooks() { container->invalidate(projectBooksProvider); }
    // The assertions here only leave this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void analyzeAndWait() {
        press(screen->analyzeButton());
        // The run has to begin within the press itself. Without this check, a press that did
        // nothing would satisfy the wait below at once.
        ASSERT_TRUE(screen->isAnalyzing());
        ASSERT_TRUE(waitUntil([&] { return !screen->isAnalyzing(); }));
    }
    // Collects card and section headings in the order findChildren meets them; callers compare the
    // whole list, so order counts too.
    QStringList cardTitles() const {
        QStringList out;
        for (auto* label : screen->reportView()->findChildren<QLabel*>())
            if (label->objectName() == QLatin1String("cardTitle") || label->objectName() == QLatin1String("sectionTitle"))
                out << label->text();
        return out;
    }
};

// Wraps the text as a JSON string, so the client decodes a string and any object inside it is
// still unparsed model prose.
PeerResponse answer(const std::string& text) { return {200, tessarine_client::dumpJson(Json(text))}; }

TEST(ManuscriptAnalysisScreen, AnalysesTheChosenBookAndShowsItsReport) {
    Fixture f;
    *f.books = {book("Ember"), book("Ash")};
    // The break after "opens well." is a raw line feed inside a JSON string, which strict JSON
    // forbids, and prose surrounds the object. The report must survive both.
    f.server.answerWith({answer("Here is my read.\n{\"summary\":\"\\\"Ember\\\" opens well.\nThe middle sags.\","
                                "\"strengths\":[\"Voice\"],\"concerns\":[\"Pace\"],\"sections\":[{\"title\":\"Structure\","
                                "\"assessment\":\"2 chapters, 3 scenes\"}],\"nextSteps\":[\"Cut\"]}\nGood luck!")});
    f.open();
    ASSERT_TRUE(waitUntil([&] { return f.screen->bookChoice()->count() == 2; }));
    EXPECT_EQ(f.screen->chosenBook(), f.books->at(0).id);
    EXPECT_EQ(f.screen->body(), ManuscriptAnalysisScreen::Body::prompt);
    ASSERT_NO_FATAL_FAILURE(f.analyzeAndWait());
    // The server keeps its requests, so the last one belongs to the press just made.
    const Json args = tessarine_client::parseJson(f.server.requests().back().body);
    EXPECT_EQ(args.at("method"), "analyzeBook");
    EXPECT_EQ(args.at("bookId"), f.books->at(0).id.toString());
    EXPECT_TRUE(args.at("platform").is_null());
    ASSERT_EQ(f.screen->body(), ManuscriptAnalysisScreen::Body::report);
    EXPECT_EQ(f.screen->report()->summary, QStringLiteral("\"Ember\" opens well.\nThe middle sags."));
    EXPECT_EQ(f.screen->reportView()->findChild<QLabel*>(QStringLiteral("reportSummary"))->text(),
              f.screen->report()->summary);
    // "Structure" is a section title from the reply, shown in capitals between the fixed headings;
    // the summary adds no heading to this list.
    EXPECT_EQ(f.cardTitles(), (QStringList{QStringLiteral("STRENGTHS"), QStringLiteral("CONCERNS"),
                                           QStringLiteral("STRUCTURE"), QStringLiteral("NEXT STEPS")}));

    // Choosing the other book clears the report.
    f.screen->bookChoice()->setCurrentIndex(1);
    EXPECT_EQ(f.screen->chosenBook(), f.books->at(1).id);
    EXPECT_EQ(f.screen->body(), ManuscriptAnalysisScreen::Body::prompt);

    // A failure shows its text; the choice and the button come back.
    f.server.answerWith({{403, ""}});
    ASSERT_NO_FATAL_FAILURE(f.analyzeAndWait());
    EXPECT_EQ(f.screen->body(), ManuscriptAnalysisScreen::Body::error);
    EXPECT_EQ(*f.screen->error(), QStringLiteral("You are not allowed to do this."));
    EXPECT_TRUE(f.screen->bookChoice()->isEnabled());
    EXPECT_TRUE(f.screen->analyzeButton()->isEnabled());

    // A blank answer is an empty report: no cards and no prompt.
    f.server.answerWith({answer("  ")});
    ASSERT_NO_FATAL_FAILURE(f.analyzeAndWait());
    // The body depends on a report having arrived and not on its content; otherwise an empty one
    // would fall back to the prompt.
    EXPECT_EQ(f.screen->body(), ManuscriptAnalysisScreen::Body::report);
    EXPECT_TRUE(f.cardTitles().isEmpty());
}

TEST(ManuscriptAnalysisScreen, TheControlsFollowTheProjectsBooks) {
    Fixture f;
    *f.booksFail = true;
    f.open();
    ASSERT_TRUE(waitUntil([&] { return !f.screen->controlsMessage().isEmpty(); }));
    EXPECT_EQ(f.screen->controlsMessage(), QStringLiteral("Could not load books: offline"));
    // isVisibleTo asks about visibility relative to the screen, so the answer doesn't hang on
    // whether the window itself is showing.
    EXPECT_FALSE(f.screen->bookChoice()->isVisibleTo(f.screen));

    *f.booksFail = false;
    f.reloadBooks();
    // Waits for the exact text because the earlier error already makes the message non-empty.
    ASSERT_TRUE(waitUntil([&] {
        return f.screen->controlsMessage() == QStringLiteral("Create a book in your current project to analyze it.");
    }));

    *f.books = {book("Ember"), book("Ash")};
    f.reloadBooks();
    ASSERT_TRUE(waitUntil([&] { return f.screen->bookChoice()->isVisibleTo(f.screen); }));
    f.server.answerWith({answer("Plain prose, no object.")});
    // Picks the second book, Ash, so that its removal below is told apart from simply keeping the
    // first entry.
    f.screen->chooseBook(f.books->at(1).id);
    ASSERT_NO_FATAL_FAILURE(f.analyzeAndWait());
    EXPECT_EQ(f.screen->report()->summary, QStringLiteral("Plain prose, no object."));

    // The chosen book left the project: the first of the new list is taken and the report goes.
    *f.books = {book("Cinder"), f.books->at(0)};
    // The new list was built before it replaced the old one, so at(0) still meant Ember there. The
    // list is now Cinder, Ember: Ash is gone, and Cinder is taken although Ember was known before.
    f.reloadBooks();
    ASSERT_TRUE(waitUntil([&] { return f.screen->chosenBook() == f.books->at(0).id; }));
    EXPECT_EQ(f.screen->bookChoice()->currentText(), QStringLiteral("Cinder"));
    EXPECT_EQ(f.screen->body(), ManuscriptAnalysisScreen::Body::prompt);

    // A book that stays chosen survives a reload.
    f.screen->chooseBook(f.books->at(1).id);
    f.reloadBooks();
    ASSERT_TRUE(waitUntil([&] { return f.screen->bookChoice()->currentText() == QStringLiteral("Ember"); }));
    EXPECT_EQ(f.screen->chosenBook(), f.books->at(1).id);
}

}  // namespace
}  // namespace manuscript_analysis_ui
}  // namespace tessarine_studio::tools
