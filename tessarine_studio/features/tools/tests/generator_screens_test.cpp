// The cover art and name generators against a loopback server (and a fake local model server):
// what each run sends, what it shows, its event and history, and what a failure leaves.
#include "features/tools/cover_art_screen.h"
#include "features/tools/history_panel.h"
#include "features/tools/name_generator_screen.h"

#include "features/tools/ai_platforms.h"
#include "features/tools/tests/fake_model_server.h"

#include "core/events/app_event.h"
#include "core/events/app_events.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "core/state/provider_container.h"
#include "ui/components/shell_message.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/project_record.h"
#include "protocol/json.h"

#include "fake_file_dialogs.h"
#include "features/tools/tests/tool_input.h"
#include "tessarine_client/tests/loopback_peer.h"
#include "test_wait.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

namespace tessarine_studio::tools {
namespace generator_screens_ui {
namespace {

using tessarine_client::Book;
using tessarine_client::Json;
using tessarine_client::testing::LoopbackPeer;
using tessarine_client::testing::PeerRequest;
using tessarine_client::testing::PeerResponse;
using tessarine_testing::FakeModelServer;
using tessarine_testing::waitUntil;
using tool_tests::press;

std::string pngBase64(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64().toStdString();
}

// Wraps a value as a 200 answer, the form in which the peer returns a successful call.
PeerResponse json(const Json& value) { return {200, tessarine_client::dumpJson(value)}; }

// A server that answers each method with what the test says, and counts the calls by method.
struct Server {
    LoopbackPeer peer;
    // Looked up at the time of each call, so a test can replace an answer between two runs of the
    // same screen.
    std::map<std::string, std::function<PeerResponse(const Json& args)>> answers;
    std::map<std::string, std::vector<Json>> calls;
    Server() {
        peer.setHandler([this](const PeerRequest& r) -> std::optional<PeerResponse> {
            const Json args = tessarine_client::parseJson(r.body);
            const std::string method = args.at("method").get<std::string>();
            // The call is noted before the lookup, so one that gets the 404 below is counted too.
            // An empty list in `calls` therefore proves that the method was never requested.
            calls[method].push_back(args);
            const auto it = answers.find(method);
            if (it == answers.end()) return PeerResponse{404, ""};
            return it->second(args);
        });
    }
};

// Members are destroyed in reverse order: the window goes before the container its screens refer
// to, and both servers outlast the two of them. Keep that order when adding a member.
struct Fixture {
    Server server;
    FakeModelServer model;
    std::shared_ptr<ApiKeyStatuses> statuses = std::make_shared<ApiKeyStatuses>();
    std::shared_ptr<std::vector<Book>> books = std::make_shared<std::vector<Book>>();
    tessarine_client::Project project;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::vector<QString> events;
    ZenBusSubscription<AppEventPtr> subscription;

    explicit Fixture(QSize size = {1280, 860}) {
        project.name = "Saga";
        auto client = std::make_shared<tessarine_client::Client>(server.peer.address());
        // The provider overrides hold these shared pointers and copy the pointed-to value whenever
        // they are built, so a test changes what they deliver by editing `statuses` or `books`.
        // The project is captured by value and stays as it is here.
        auto s = statuses;
        auto list = books;
        const auto current = project;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clientProvider.overrideWithValue(client),
            apiKeysProvider.overrideWith([s](Ref) -> QCoro::Task<ApiKeyStatuses> { co_return ApiKeyStatuses(*s); }),
            toolPlatformPrefsProvider.overrideWith(
                [](Ref) -> QCoro::Task<ToolPlatformPrefs> { co_return ToolPlatformPrefs{}; }),
            initialLoadProvider.overrideWith(
                [current](Ref) -> QCoro::Task<std::optional<tessarine_client::Project>> { co_return current; }),
            projectBooksProvider.overrideWith(
                [list](Ref, OptionalId) -> QCoro::Task<std::vector<Book>> { co_return std::vector<Book>(*list); }),
            authorProfileProvider.overrideWith([](Ref) -> QCoro::Task<tessarine_client::AuthorProfile> {
                tessarine_client::AuthorProfile p;
                p.penName = "A. Vale";
                co_return p;
            }),
            connectivityProvider.overrideWith([](Ref, StreamSink<bool> sink) { sink.add(true); }),
        });
        window->resize(size);
        subscription = appEventBus.listen([this](const AppEventPtr& e) { events.push_back(e->toString()); });
        // A successful run makes the screens fetch the history again. This empty list serves the
        // tests that do not care about it; others put their own answer in its place.
        server.answers["getHistory"] = [](const Json&) { return json(Json::array()); };
    }
    // The screen is created with the window as its parent and takes the window's size, so the
    // pointer returned is for use only while the fixture lives.
    template <typename Screen>
    Screen* open() {
        auto* screen = new Screen(*container, [] {}, window.get());
        screen->setGeometry(window->rect());
        window->show();
        return screen;
    }
    // Called through ASSERT_NO_FATAL_FAILURE, because a failed ASSERT in here leaves only this
    // function and the test would carry on without its books.
    void loadBooks() {
        // Drops the value already held, so a second call in the same test picks up the changed
        // list.
        container->invalidate(projectBooksProvider);
        container->read(initialLoadProvider);
        // Reading a provider is also what starts its load, so the condition reads again on each
        // turn. The books need the project first, and they count as loaded once their number
        // matches the list.
        ASSERT_TRUE(waitUntil([&] {
            const auto p = container->read(initialLoadProvider);
            if (!p.hasValue()) return false;
            const auto b = container->read(projectBooksProvider(OptionalId(project.id)));
            return b.hasValue() && b.valueOrNull()->size() == books->size();
        }));
        // The pen name is loaded ahead of the run, since the cover request carries it along with
        // the book title.
        container->read(authorProfileProvider);
        ASSERT_TRUE(waitUntil([&] { return container->read(authorProfileProvider).hasValue(); }));
    }
    void useLocalModel() { tool_tests::useLocalOllama(*container, *statuses, model.address()); }
};

Book book(const char* title) {
    Book b;
    b.title = title;
    return b;
}

// A cover answer: the picture in one colour per side, the prompt saying which side it is.
PeerResponse cover(const Json& args) {
    // A front request carries null in this field, not false. Checking the type first keeps
    // get<bool>() from throwing on that null.
    const bool back = args.at("isBackCover").is_boolean() && args.at("isBackCover").get<bool>();
    const Json answer = {{"imageBase64", pngBase64(QSize(64, 96), back ? 0xFF111111 : 0xFF3A6EA5)},
                         {"prompt", back ? "Back cover: Dark Watercolor Mystery" : "Dark Watercolor Mystery"}};
    // The answer is JSON inside a JSON string: the object is dumped to text and that text is sent
    // as the value, which is the form decodeAnswer() takes apart.
    return json(Json(tessarine_client::dumpJson(answer)));
}

TEST(CoverArtGenerator, FrontAndBackCoversOneAfterTheOther) {
    Fixture f;
    *f.books = {book("Ember"), book("Ash")};
    ASSERT_NO_FATAL_FAILURE(f.loadBooks());
    f.server.answers["generateCoverArt"] = cover;
    auto* screen = f.open<CoverArtGeneratorScreen>();
    EXPECT_EQ(screen->output(), CoverArtGeneratorScreen::Output::empty);
    press(screen->chip(QStringLiteral("Watercolor")));
    press(screen->chip(QStringLiteral("Dark")));
    screen->genreChoice()->setCurrentIndex(int(cover_art::genres().indexOf(QStringLiteral("Mystery"))));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it to stand for the click.
    Q_EMIT screen->genreChoice()->activated(screen->genreChoice()->currentIndex());
    screen->selectBook(f.books->at(0).id);
    press(screen->backCoverBox());
    EXPECT_TRUE(screen->controls().backCoverWanted);
    press(screen->generateButton());
    // Checked without waiting: the press itself must switch the screen to loading, before any
    // answer can be handled.
    EXPECT_EQ(screen->output(), CoverArtGeneratorScreen::Output::loading);
    EXPECT_EQ(screen->loadingLine(), QStringLiteral("Generating front and back covers. This may take 40\u201380 seconds."));
    ASSERT_TRUE(waitUntil([&] { return !screen->isGenerating(); }));

    const auto& sent = f.server.calls["generateCoverArt"];
    // One press with the box ticked makes two requests, the front first. They differ in
    // isBackCover, which is null for the first and true for the second.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].at("genre"), "Mystery");
    EXPECT_EQ(sent[0].at("mood"), "Dark");
    EXPECT_EQ(sent[0].at("artStyle"), "Watercolor");
    EXPECT_EQ(sent[0].at("mainSubject"), "");
    EXPECT_EQ(sent[0].at("bookTitle"), "Ember");
    EXPECT_EQ(sent[0].at("penName"), "A. Vale");
    EXPECT_TRUE(sent[0].at("isBackCover").is_null());
    EXPECT_EQ(sent[1].at("isBackCover"), true);
    EXPECT_EQ(screen->output(), CoverArtGeneratorScreen::Output::image);
    EXPECT_EQ(screen->imageTitle(), QStringLiteral("Generated Covers"));
    EXPECT_EQ(screen->promptTitles(), (QStringList{QStringLiteral("FRONT COVER PROMPT"), QStringLiteral("BACK COVER PROMPT")}));
    // 0xFF111111 is the colour cover() paints only for a back request, so this shows that the two
    // pictures were not swapped.
    EXPECT_EQ(screen->backImage()->image.pixel(1, 1), 0xFF111111);
    // The pair is announced by a single event, not by one for each side.
    EXPECT_EQ(f.events, std::vector<QString>{QStringLiteral("Generated front & back covers for \"Ember\"")});
    ASSERT_TRUE(waitUntil([&] { return f.server.calls["getHistory"].size() == 1 && !screen->isHistoryLoading(); }));
    EXPECT_TRUE(screen->outputButton(QStringLiteral("Set as Front Cover")));
    EXPECT_TRUE(screen->outputButton(QStringLiteral("Set as Back Cover")));

    // The back request fails: the front stands alone and the event says so.
    f.server.answers["generateCoverArt"] = [](const Json& args) {
        return args.at("isBackCover").is_null() ? cover(args) : PeerResponse{500, ""};
    };
    press(screen->outputButton(QStringLiteral("Regenerate")));
    ASSERT_TRUE(waitUntil([&] { return !screen->isGenerating(); }));
    EXPECT_TRUE(screen->frontImage().has_value());
    // The back cover of the first run was on show until now. It must go, or an old back would
    // stand beside a new front.
    EXPECT_FALSE(screen->backImage().has_value());
    EXPECT_EQ(screen->imageTitle(), QStringLiteral("Generated Cover"));
    EXPECT_EQ(screen->promptTitles(), QStringList{QStringLiteral("PROMPT USED")});
    EXPECT_EQ(f.events.back(), QStringLiteral("Generated cover art for \"Ember\""));
    // A run that delivered only the front still counts as a success, so the history is fetched a
    // second time.
    ASSERT_TRUE(waitUntil([&] { return f.server.calls["getHistory"].size() == 2; }));
}

TEST(CoverArtGenerator, AnUnreadablePictureIsAFailureWithoutAnEvent) {
    Fixture f;
    struct Case {
        const char* name;
        std::function<PeerResponse(const Json&)> answer;
        const char* error;
    };
    const Case cases[] = {
        {"not base64", [](const Json&) { return json(Json(R"({"imageBase64":"***","prompt":"p"})")); },
         "Exception: The image could not be read."},
        {"no picture", [](const Json&) { return json(Json(R"({"imageBase64":"aGVsbG8=","prompt":"p"})")); },
         "Exception: The image could not be read."},
        {"no object", [](const Json&) { return json(Json("a cover")); }, nullptr},
        {"a server failure", [](const Json&) { return PeerResponse{500, ""}; },
         "The server ran into a problem. Try again later."},
    };
    // One screen goes through all the cases, so each run also has to start properly from the error
    // state the previous one left.
    auto* screen = f.open<CoverArtGeneratorScreen>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.server.answers["generateCoverArt"] = c.answer;
        press(screen->generateButton());
        ASSERT_TRUE(waitUntil([&] { return !screen->isGenerating(); }));
        EXPECT_EQ(screen->output(), CoverArtGeneratorScreen::Output::error);
        // A null error means that the wording is not pinned for that case; the check below still
        // asks for some text.
        if (c.error) {
            EXPECT_EQ(screen->errorText(), QString::fromUtf8(c.error));
        }
        EXPECT_FALSE(screen->errorText().isEmpty());
        EXPECT_FALSE(screen->frontImage().has_value());
        EXPECT_TRUE(screen->generateButton()->isEnabled());
    }
    EXPECT_TRUE(f.events.empty());
    // operator[] creates an empty list for a method that was never called, so this reads as zero
    // calls. The history is fetched only after a run that produced a cover.
    EXPECT_TRUE(f.server.calls["getHistory"].empty());
    // With the back cover not wanted the estimate is for one picture, half of the 40 to 80 seconds
    // announced for two.
    EXPECT_EQ(screen->loadingLine(), QStringLiteral("This may take 20\u201340 seconds."));
}

TEST(CoverArtGenerator, HistoryRestoresDeletesAndTheBackCoverAloneIsShownAndSaved) {
    Fixture f;
    *f.books = {book("Ember")};
    ASSERT_NO_FATAL_FAILURE(f.loadBooks());
    cover_art::CoverArtGeneratorHistory back;
    back.genre = "Horror";
    back.mood = "Ominous";
    back.artStyle = "Vintage";
    back.colorPalette = "Earthy";
    back.imageSize = "Landscape";
    back.mainSubject = "moor";
    back.bookTitle = "Ember";
    back.penName = "A. Vale";
    back.isBackCover = true;
    back.prompt = "Back cover: the moor";
    back.imageBase64 = pngBase64(QSize(90, 60), 0xFF7A5C3E);
    cover_art::CoverArtGeneratorHistory front = back;
    // The copy would otherwise carry the same id as the entry it was made from, and the list would
    // hold two entries that cannot be told apart by id.
    front.id = tessarine_client::UuidValue::random();
    front.isBackCover = false;
    front.imageSize = "Portrait";
    front.bookTitle.reset();
    front.penName.reset();
    front.createdAt = tessarine_client::DateTime::now();
    f.server.answers["getHistory"] = [&](const Json&) { return json(Json::array({back.toJson(), front.toJson()})); };
    f.server.answers["deleteHistory"] = [](const Json&) { return json(nullptr); };
    auto* screen = f.open<CoverArtGeneratorScreen>();
    press(screen->outputButton(QStringLiteral("View History")));
    EXPECT_TRUE(screen->isHistoryShown());
    // Tiles appear once the server's list has arrived, and the test then relies on them standing
    // in the order the server sent: the back cover first.
    ASSERT_TRUE(waitUntil([&] { return screen->historyPanel()->tiles().size() == 2; }));
    auto* tile = qobject_cast<CoverHistoryTile*>(screen->historyPanel()->tiles().front());
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->lines().value(0), QStringLiteral("Vintage \u00b7 Horror \u00b7 Ominous \u00b7 moor"));
    EXPECT_EQ(tile->lines().value(1), QStringLiteral("Ember by A. Vale"));
    EXPECT_EQ(tile->lines().value(2), QStringLiteral("Earthy · Landscape"));
    EXPECT_TRUE(tile->isBackCover());
    EXPECT_EQ(tile->thumbnailSize(), QSize(80, 53));  // its own format, not the current one
    // The tile has its final size straight away, but its picture may come later, so this is waited
    // for. The sizes follow from a width of 80: 80 / 1.5 gives 53 for Landscape, 80 / (2 / 3)
    // gives 120 for Portrait.
    ASSERT_TRUE(waitUntil([&] { return tile->hasThumbnail(); }));
    auto* frontTile = qobject_cast<CoverHistoryTile*>(screen->historyPanel()->tiles()[1]);
    EXPECT_FALSE(frontTile->isBackCover());
    EXPECT_EQ(frontTile->lines().size(), 3);  // no book line
    EXPECT_EQ(frontTile->thumbnailSize(), QSize(80, 120));

    // Restoring the back cover: its settings, its book, and the one-cover layout with its button.
    press(tile->restoreButton());
    EXPECT_FALSE(screen->isHistoryShown());
    EXPECT_EQ(screen->controls().genre, QStringLiteral("Horror"));
    EXPECT_EQ(screen->controls().subject, QStringLiteral("moor"));
    EXPECT_EQ(screen->subjectField()->toPlainText(), QStringLiteral("moor"));
    // The entry holds no book id, only the title "Ember", so the restored id shows that the title
    // was looked up among the loaded books.
    EXPECT_EQ(screen->controls().book, f.books->at(0).id);
    EXPECT_TRUE(screen->backCoverBox()->isChecked());
    // The controls are set by the press itself, while the picture may arrive after it.
    ASSERT_TRUE(waitUntil([&] { return screen->backImage().has_value(); }));
    EXPECT_FALSE(screen->frontImage().has_value());
    EXPECT_EQ(screen->imageTitle(), QStringLiteral("Generated Cover"));
    EXPECT_TRUE(screen->outputButton(QStringLiteral("Set as Back Cover")));
    EXPECT_EQ(screen->promptTitles(), QStringList{QStringLiteral("PROMPT USED")});

    QTemporaryDir dir;
    auto dialogs = std::make_shared<tessarine_testing::FakeFileDialogs>();
    ScopedFileDialogs scoped(dialogs);
    dialogs->answer(dir.filePath(QStringLiteral("saved.png")));
    press(screen->outputButton(QStringLiteral("Download")));
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, QStringLiteral("Save Cover Art"));
    // The suggested name comes from the restored genre: "Horror" becomes cover_art_horror.png.
    EXPECT_EQ(dialogs->requests[0].suggestedName, QStringLiteral("cover_art_horror.png"));
    QFile saved(dir.filePath(QStringLiteral("saved.png")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // 90 x 60 is the size of the picture in the entry, so the full image was written and not the
    // 80 x 53 thumbnail.
    EXPECT_EQ(QImage::fromData(saved.readAll(), "PNG").size(), QSize(90, 60));
    dialogs->cancelNext();
    press(screen->outputButton(QStringLiteral("Download")));
    // The cancelled dialog still counts as a request, which shows that the second press did ask.
    EXPECT_EQ(dialogs->requests.size(), 2);

    // A restored entry whose book is no longer there keeps no book.
    f.books->clear();
    ASSERT_NO_FATAL_FAILURE(f.loadBooks());
    screen->restore(front);
    EXPECT_EQ(screen->controls().book, std::nullopt);
    // The restore before this one left the back cover wanted, so this shows that an entry also
    // clears the flag.
    EXPECT_FALSE(screen->controls().backCoverWanted);
}

TEST(NameGenerator, ServerRunsLocalRunsAndTheirHistory) {
    Fixture f;
    f.server.answers["generateNames"] = [](const Json&) {
        return json(Json::array({"Alden Crow (soft-spoken blacksmith)", "Ivo Wren", "Fiora (half"}));
    };
    auto* screen = f.open<NameGeneratorScreen>();
    EXPECT_EQ(screen->body(), NameGeneratorScreen::Body::empty);
    EXPECT_EQ(screen->resultsTitle(), QStringLiteral("Results"));
    // The gender is chosen while its chips are still on show; switching to Place then hides them.
    press(screen->chip(QStringLiteral("Gender"), QStringLiteral("Female")));
    press(screen->chip(QStringLiteral("Name Type"), QStringLiteral("Place")));
    // isVisibleTo() asks whether the chip itself is hidden within the screen, whatever the state
    // of the window around it.
    EXPECT_FALSE(screen->chip(QStringLiteral("Gender"), QStringLiteral("Female"))->isVisibleTo(screen));
    press(screen->chip(QStringLiteral("Count"), QStringLiteral("5")));
    press(screen->generateButton());
    ASSERT_TRUE(waitUntil([&] { return !screen->isGenerating(); }));
    // A reference into the recorded calls. Another generateNames call may move the elements, so it
    // is used only before the next run.
    const Json& sent = f.server.calls["generateNames"].at(0);
    EXPECT_EQ(sent.at("nameType"), "Place");
    EXPECT_EQ(sent.at("gender"), "Female");  // kept while hidden
    EXPECT_EQ(sent.at("count"), 5);
    EXPECT_EQ(screen->resultsTitle(), QStringLiteral("3 Names Generated"));
    EXPECT_EQ(screen->resultsSubtitle(), QStringLiteral("Place \u00b7 Fantasy"));
    EXPECT_EQ(f.events, std::vector<QString>{QStringLiteral("Generated 3 Place names (Fantasy)")});
    // The client records nothing itself after a server run; recordHistory is called only for a
    // local run, as further down.
    EXPECT_TRUE(f.server.calls["recordHistory"].empty());
    ASSERT_TRUE(waitUntil([&] { return f.server.calls["getHistory"].size() == 1; }));
    press(screen->headerButton(QStringLiteral("Copy All")));
    // Copying cuts each result at its opening bracket, even when the bracket is never closed:
    // "Fiora (half" gives "Fiora".
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Alden Crow\nIvo Wren\nFiora"));

    // Places can be added; after switching to titles the results still can, and titles never.
    EXPECT_TRUE(screen->resultTiles().front()->findChild<QToolButton*>(QStringLiteral("addToWorld")));
    press(screen->chip(QStringLiteral("Name Type"), QStringLiteral("Title")));
    // The add button follows the type the shown results were generated with, not the chip selected
    // now. It goes only once a run has produced titles, and choosing Character afterwards does not
    // bring it back.
    EXPECT_TRUE(screen->resultTiles().front()->findChild<QToolButton*>(QStringLiteral("addToWorld")));
    press(screen->generateButton());
    ASSERT_TRUE(waitUntil([&] { return !screen->isGenerating(); }));
    EXPECT_FALSE(screen->resultTiles().front()->findChild<QToolButton*>(QStringLiteral("addToWorld")));
    press(screen->chip(QStringLiteral("Name Type"), QStringLiteral("Character")));
    EXPECT_FALSE(screen->resultTiles().front()->findChild<QToolButton*>(QStringLiteral("addToWorld")));

    // A local model: the bracketed list, the token limit, and the run recorded on the server.
    ASSERT_NO_FATAL_FAILURE(f.useLocalModel());
    f.server.answers["recordHistory"] = [](const Json&) { return json(nullptr); };
    // The list sits between lines of chatter, so the reader has to find the brackets within the
    // text and ignore the rest.
    f.model.script({FakeModelServer::completion(QStringLiteral("Sure:\n[\"Selka (ash witch)\", \"Morrow\"]\nEnjoy"))});
    press(screen->generateButton());
    ASSERT_TRUE(waitUntil([&] { return !screen->isGenerating(); }));
    ASSERT_EQ(f.model.requests().size(), 1u);
    EXPECT_EQ(tessarine_client::parseJson(f.model.requests()[0].body.toStdString()).at("max_tokens"), 1024);
    // The bracketed notes stay in the results and in the recorded history; they are cut off only
    // when copying.
    EXPECT_EQ(screen->run().results, (QStringList{QStringLiteral("Selka (ash witch)"), QStringLiteral("Morrow")}));
    ASSERT_EQ(f.server.calls["recordHistory"].size(), 1u);
    EXPECT_EQ(f.server.calls["recordHistory"][0].at("results"), Json::array({"Selka (ash witch)", "Morrow"}));
    // Still the two calls from the server runs: the local run did not ask the server for names as
    // well.
    EXPECT_EQ(f.server.calls["generateNames"].size(), 2u);

    // A reply that is no list of texts is the run's failure; the names stay.
    f.model.script({FakeModelServer::completion(QStringLiteral("[1, 2]"))});
    press(screen->generateButton());
    ASSERT_TRUE(waitUntil([&] { return !screen->isGenerating(); }));
    EXPECT_EQ(screen->body(), NameGeneratorScreen::Body::error);
    EXPECT_EQ(screen->run().results.size(), 2);
}

TEST(NameGenerator, RestoringAndAFailedNodeFetch) {
    Fixture f;
    name_generator::NameGeneratorHistory seven;
    seven.nameType = "Character";
    seven.genre = "Horror";
    seven.gender = "Male";
    // Seven is not among the counts offered as chips, so restoring leaves no chip checked, while
    // the number itself is kept and sent with the next run.
    seven.numRequested = 7;
    // The custom delimiter is needed because the text contains a closing bracket followed by a
    // quote, which would end a plain raw string early.
    seven.results = R"j(["Ivo Wren (cheerful thief)","Corin"])j";
    name_generator::NameGeneratorHistory broken = seven;
    broken.id = tessarine_client::UuidValue::random();
    // Results that do not parse must not break the list: the entry still gets its tile, with a
    // count of 0 and a disabled restore button.
    broken.results = "not a list";
    f.server.answers["getHistory"] = [&](const Json&) { return json(Json::array({seven.toJson(), broken.toJson()})); };
    f.server.answers["getAllNodes"] = [](const Json&) { return PeerResponse{500, ""}; };
    f.server.answers["generateNames"] = [](const Json&) { return json(Json::array({"One"})); };
    auto* screen = f.open<NameGeneratorScreen>();
    screen->openHistory();
    ASSERT_TRUE(waitUntil([&] { return screen->historyPanel()->tiles().size() == 2; }));
    const auto tiles = screen->historyPanel()->tiles();
    EXPECT_EQ(tiles[0]->findChild<QLabel*>(QStringLiteral("historyTitle"))->text(),
              QStringLiteral("Character \u00b7 Horror \u00b7 Male"));
    // Only the start is compared, as the label goes on after the count.
    EXPECT_TRUE(tiles[0]->findChild<QLabel*>(QStringLiteral("historyCount"))->text().startsWith(QStringLiteral("2 names")));
    EXPECT_TRUE(tiles[1]->findChild<QLabel*>(QStringLiteral("historyCount"))->text().startsWith(QStringLiteral("0 names")));
    EXPECT_FALSE(tiles[1]->findChild<QToolButton*>(QStringLiteral("restoreEntry"))->isEnabled());

    press(tiles[0]->findChild<QToolButton*>(QStringLiteral("restoreEntry")));
    EXPECT_FALSE(screen->isHistoryShown());
    EXPECT_EQ(screen->run().count, 7);
    EXPECT_EQ(screen->run().gender, QStringLiteral("Male"));
    for (const char* n : {"5", "10", "15", "20"})
        EXPECT_FALSE(screen->chip(QStringLiteral("Count"), QString::fromUtf8(n))->isChecked()) << n;
    // The title counts the names the entry holds, two, and not the seven that were requested.
    EXPECT_EQ(screen->resultsTitle(), QStringLiteral("2 Names Generated"));
    press(screen->generateButton());
    ASSERT_TRUE(waitUntil([&] { return !screen->isGenerating(); }));
    EXPECT_EQ(f.server.calls["generateNames"].at(0).at("count"), 7);

    // The world's nodes cannot be fetched: nothing is made, and the author is told.
    screen->createWorldNode(QStringLiteral("One"));
    ASSERT_TRUE(waitUntil([&] { return currentShellMessage(screen).startsWith(QStringLiteral("Failed to create node: ")); }));
    // A createNode call would have been recorded even though the server has no answer for it, so
    // the empty list proves that none was attempted.
    EXPECT_TRUE(f.server.calls["createNode"].empty());
}

}  // namespace
}  // namespace generator_screens_ui
}  // namespace tessarine_studio::tools
