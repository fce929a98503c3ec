// The prose cover flow without a server: draft choice, the spine count's status, the interior
// fingerprint (equal to Python's json and hashlib on a fixture), the count reused while nothing
// that shapes the interior changed, legacy covers uploaded once and only on apply, and the one
// save of design and pictures.

#include "features/covers/prose_cover_service.h"

#include "cover/cover_errors.h"

#include "test_task.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>

namespace tessarine_studio {
namespace {

using tessarine_client::Book;
using tessarine_client::Chapter;
using tessarine_client::Draft;
using tessarine_client::IllustrationAsset;
using tessarine_client::Scene;
using tessarine_client::UuidValue;
using tessarine_testing::waitForTask;

// Makes ids that can be read in a failure: uuid(11) ends in 000000000011. The number must not be
// negative, as a minus sign would break the format. The text takes 36 characters and a terminator,
// which fits the 40 bytes.
UuidValue uuid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return UuidValue::parse(text);
}

// The arguments of one saveCover() call. It is filled by position in a braced list, so the order
// of the fields must follow that list. An empty optional means that nothing was sent for that
// part.
struct SavedCover {
    Book book;
    std::optional<std::string> json;
    std::optional<QByteArray> front;
    std::optional<QByteArray> back;
    double width = 0;
    double height = 0;
};

// Answers from its public fields and records what it was asked, in order. A test sets the fields,
// runs the service and then reads the counters and lists. None of the coroutines awaits anything,
// so there are no timings to allow for.
class FakeBackend : public ProseCoverBackend {
public:
    // Copies: the task library moves what a coroutine returns, members too.
    QCoro::Task<std::vector<Chapter>> loadChapters(Draft) override { co_return std::vector<Chapter>(chapters); }
    QCoro::Task<std::vector<tessarine_client::FrontMatterPage>> loadFrontMatter(Book) override { co_return {}; }
    QCoro::Task<std::vector<IllustrationAsset>> loadAssets(Book) override {
        co_return std::vector<IllustrationAsset>(assets);
    }
    QCoro::Task<tessarine_export::SceneContents> loadSceneContent(std::vector<Chapter>) override {
        co_return tessarine_export::SceneContents(contents);
    }
    // The server's record when set (without drafts, as the server lists books), else the copy.
    QCoro::Task<Book> reloadBook(Book book) override {
        // Counted on each call, whether the answer is the server's record or the copy.
        ++reloads;
        co_return server ? *server : book;
    }
    tessarine_export::BookFormatSettings resolveFormat(const Book&) override { return format; }
    QCoro::Task<std::optional<QByteArray>> download(std::string path) override {
        downloads.push_back(path);
        // A path that starts with "missing" has no file behind it. For any other path the bytes
        // repeat the path, so a test can tell which file ended up where.
        if (path.starts_with("missing")) co_return std::nullopt;
        co_return QByteArray("bytes of ") + QByteArray::fromStdString(path);
    }
    QCoro::Task<IllustrationAsset> uploadLegacyCover(Book book, QByteArray bytes, std::string fileName) override {
        IllustrationAsset asset;
        asset.projectId = book.projectId;
        // Numbered by the uploads made so far, so the first becomes files/uploaded-0. The size is
        // read before the entry is added below; the other way round the numbers would start at 1.
        asset.storagePath = "files/uploaded-" + std::to_string(uploads.size());
        asset.originalFileName = fileName;
        uploads.push_back({fileName, bytes});
        co_return asset;
    }
    QCoro::Task<tessarine_export::ProsePdfResult> generateInterior(cover::ProseInteriorInput) override {
        // This counter is how the tests see whether a stored page count was reused: reuse leaves
        // it unchanged.
        ++interiors;
        co_return tessarine_export::ProsePdfResult{QByteArray("%PDF-interior"), interiorPages};
    }
    QCoro::Task<QByteArray> generateSurface(cover::CoverRenderDocument document, cover::CoverSurface surface) override {
        // Recorded before the refusal, so the list also holds documents that were never rendered.
        documents.push_back(document);
        if (refuse) throw cover::CoverStateError("Cover surface has blocking preflight issues.");
        // The result names the surface, and rasterize() puts its own words in front. A front cover
        // thus ends as "PNG of PDF-front", which shows both steps and their order.
        co_return QByteArray::fromStdString("PDF-" + cover::surfaceName(surface));
    }
    QCoro::Task<QByteArray> generateWrap(cover::CoverRenderDocument document) override {
        documents.push_back(document);
        if (refuse) throw cover::CoverStateError("Cover export has blocking preflight issues.");
        co_return QByteArray("PDF-wrap");
    }
    QCoro::Task<QByteArray> rasterize(QByteArray pdf) override { co_return "PNG of " + pdf; }
    QCoro::Task<Book> saveCover(Book book, std::optional<std::string> json, std::optional<QByteArray> front,
                                std::optional<QByteArray> back, double width, double height) override {
        saves.push_back({book, json, front, back, width, height});
        // The returned book carries the new design, as a server's answer would, while the caller's
        // own book stays as it was.
        Book saved = book;
        saved.printCoverJson = json;
        co_return saved;
    }
    QCoro::Task<void> onSaved(Book book) override {
        savedBooks.push_back(book);
        co_return;
    }
    std::optional<std::string> authorName() override { return penName; }

    std::vector<Chapter> chapters;
    std::vector<IllustrationAsset> assets;
    tessarine_export::SceneContents contents;
    tessarine_export::BookFormatSettings format;
    // An empty value stands for an author without a pen name.
    std::optional<std::string> penName = "Mira Solen";
    // Changing this between two preparations tells a fresh count from a stored one.
    int interiorPages = 176;
    // The writer refuses, as it does for blocking findings.
    bool refuse = false;
    int interiors = 0;
    int reloads = 0;
    std::optional<Book> server;
    std::vector<std::string> downloads;
    std::vector<std::pair<std::string, QByteArray>> uploads;
    // One entry for each surface or wrap asked for, so a single apply adds more than one.
    std::vector<cover::CoverRenderDocument> documents;
    std::vector<SavedCover> saves;
    std::vector<Book> savedBooks;
};

// Every draft belongs to book uuid(1), the one SetUp builds; the number serves as both id and
// name.
Draft draft(int n, bool active) {
    Draft d;
    d.id = uuid(n);
    d.bookId = uuid(1);
    d.name = "Draft " + std::to_string(n);
    d.isActive = active;
    return d;
}

// The backend is shared with the service, so a test can change its answers between two calls on
// the same service.
class ProseCoverServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = std::make_shared<FakeBackend>();
        // 6 by 9 inches, which the save tests meet again as 432 by 648 points.
        backend->format.trimSize = tessarine_export::TrimSize::s6x9;
        Chapter chapter;
        chapter.id = uuid(20);
        // The chapter belongs to draft 11, the active one.
        chapter.draftId = uuid(11);
        chapter.title = "Harbour";
        Scene scene;
        scene.id = uuid(30);
        scene.chapterId = uuid(20);
        scene.title = "Dusk";
        chapter.scenes = tessarine_client::RecordList<Scene>{scene};
        backend->chapters = {chapter};
        // Scene text is looked up by scene id, so this key has to match the scene above.
        backend->contents[uuid(30)] = std::string(R"([{"insert":"The lights came on.\n"}])");
        book.id = uuid(1);
        book.projectId = uuid(2);
        book.title = "Harbour Lights";
        // The active draft stands second on purpose: were it first, choosing the active one and
        // choosing the first one would look the same.
        book.drafts = tessarine_client::RecordList<Draft>{draft(10, false), draft(11, true)};
        service = std::make_unique<ProseCoverService>(backend);
    }
    ProseCoverSession prepare(const Book& b) { return waitForTask(service->prepare(b)); }
    // Applies the composition the session already holds. To save an edited design, a test puts it
    // into the session first.
    Book storedAfterApply(const ProseCoverSession& session) {
        const Book saved = waitForTask(service->apply(session, session.composition));
        return saved;
    }

    std::shared_ptr<FakeBackend> backend;
    std::unique_ptr<ProseCoverService> service;
    Book book;
};

TEST_F(ProseCoverServiceTest, TheDraftIsThePreferredOneElseTheActiveOneElseTheFirst) {
    EXPECT_EQ(ProseCoverService::selectDraft(book, uuid(10).toString()).id, uuid(10));
    // An id that no draft has is passed over without an error, and the active draft is taken
    // instead.
    EXPECT_EQ(ProseCoverService::selectDraft(book, uuid(99).toString()).id, uuid(11));
    EXPECT_EQ(ProseCoverService::selectDraft(book, std::nullopt).id, uuid(11));
    Book inactive = book;
    // With no active draft the first in the list wins, here draft 10.
    inactive.drafts = tessarine_client::RecordList<Draft>{draft(10, false), draft(12, false)};
    EXPECT_EQ(ProseCoverService::selectDraft(inactive, std::nullopt).id, uuid(10));
    Book none = book;
    none.drafts.reset();
    // Caught by hand because the wording counts too: the test checks the message itself, not just
    // that something was thrown.
    try {
        ProseCoverService::selectDraft(none, std::nullopt);
        FAIL() << "a book without drafts has no cover to design";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Create a manuscript draft before designing its cover.");
    }
}

TEST_F(ProseCoverServiceTest, TheStatusSaysWhetherTheCountIsManual) {
    cover::CoverComposition c;
    EXPECT_EQ(ProseCoverService::paginationStatusFor(c, 176),
              (CoverPaginationStatus{CoverPaginationStatusKind::automatic, 176, std::nullopt}));
    // Manual mode with a typed count of 176. It equals the automatic count, yet the status must
    // still say manual, because the author chose it.
    c.prosePagination = cover::ProseCoverPagination{cover::CoverPageCountMode::manual, std::nullopt, 176, std::nullopt};
    EXPECT_EQ(ProseCoverService::paginationStatusFor(c, 176),
              (CoverPaginationStatus{CoverPaginationStatusKind::manual, 176, 176}));
    // Now the two differ, and the status carries both: first 180, the count typed by hand, then
    // the automatic 176 it disagrees with.
    c.prosePagination->manualPageCount = 180;
    EXPECT_EQ(ProseCoverService::paginationStatusFor(c, 176),
              (CoverPaginationStatus{CoverPaginationStatusKind::mismatch, 180, 176}));
}

TEST_F(ProseCoverServiceTest, TheCanonicalDigestEqualsPythonsJsonAndHashlib) {
    // python3: json.dumps(o, sort_keys=True, separators=(',', ':'), ensure_ascii=False), then sha256.
    QFile file(QStringLiteral(COVERS_TEST_DATA "/fingerprint_fixture.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto fixture = cover::Json::parse(file.readAll().toStdString());
    // The text must match byte for byte: sorted keys, no spaces, letters beyond ASCII left
    // unescaped. A single differing byte would give a wholly different digest.
    const std::string text = cover::canonicalJson(fixture);
    EXPECT_EQ(QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex(),
              QByteArray("d61c7a82dc27fdda05170866c6526cfee5d8f8db109534d058ff82407f14c0bd"));
}

TEST_F(ProseCoverServiceTest, TheFingerprintFollowsEverythingThatShapesTheInterior) {
    cover::ProseInteriorInput input;
    input.book = book;
    input.draft = draft(11, true);
    input.chapters = backend->chapters;
    input.sceneContents = backend->contents;
    input.format = backend->format;
    input.author = "Mira Solen";
    const std::string base = ProseCoverService::fingerprint(input);
    // SHA-256 gives 32 bytes, written as 64 hexadecimal digits.
    EXPECT_EQ(base.size(), 64u);
    // Ties the fingerprint to its parts: it is the digest of the canonical text of
    // fingerprintJson(), with nothing else mixed in.
    EXPECT_EQ(base, QCryptographicHash::hash(QByteArray::fromStdString(cover::canonicalJson(
                                                 ProseCoverService::fingerprintJson(input))),
                                             QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString());
    // Each change is made to a new copy of the input, so every comparison below differs from the
    // base in one thing alone.
    auto changed = [&](auto change) {
        cover::ProseInteriorInput copy = input;
        change(copy);
        return ProseCoverService::fingerprint(copy);
    };
    EXPECT_NE(changed([](auto& in) { in.sceneContents[uuid(30)] = std::string(R"([{"insert":"Dark.\n"}])"); }), base);
    EXPECT_NE(changed([](auto& in) { in.format.marginTopPt = 54; }), base);
    EXPECT_NE(changed([](auto& in) { in.format.trimSize = tessarine_export::TrimSize::s5x8; }), base);
    EXPECT_NE(changed([](auto& in) { in.author = "M. Solen"; }), base);
    // No author at all is not the same as some other author, so clearing the field must show as
    // well.
    EXPECT_NE(changed([](auto& in) { in.author.reset(); }), base);
    // The scene-break picture counts by its path only.
    EXPECT_EQ(changed([](auto& in) { in.sceneBreakImage = QByteArray("png"); }), base);
}

TEST_F(ProseCoverServiceTest, AStoredCountIsReusedUntilTheInteriorChanges) {
    const ProseCoverSession first = prepare(book);
    // The book has no stored design, so there is no count to reuse and the interior is generated.
    EXPECT_EQ(backend->interiors, 1);
    EXPECT_EQ(first.draft.id, uuid(11));
    EXPECT_EQ(first.automaticPageCount, 176);
    EXPECT_EQ(first.paginationStatus.kind, CoverPaginationStatusKind::automatic);
    EXPECT_EQ(first.composition.prosePagination->draftId, uuid(11).toString());

    // A preparation stores nothing: only a saved cover carries the count.
    prepare(book);
    EXPECT_EQ(backend->interiors, 2);

    storedAfterApply(first);
    ASSERT_EQ(backend->saves.size(), 1u);
    Book saved = book;
    // Stands for the book as it comes back after saving: the same book with the stored design,
    // which carries both the count and its fingerprint.
    saved.printCoverJson = backend->saves[0].json;
    const ProseCoverSession reopened = prepare(saved);
    // Still 2: the fingerprint of the unchanged interior equals the stored one, so its 176 pages
    // are taken over without generating anything.
    EXPECT_EQ(backend->interiors, 2);
    EXPECT_EQ(reopened.paginationStatus, (CoverPaginationStatus{CoverPaginationStatusKind::cached, 176, std::nullopt}));
    EXPECT_EQ(paginationLabel(reopened.paginationStatus), QStringLiteral("176 pages · cached"));

    // Only the scene's text changes while the stored design stays the same. That gives another
    // fingerprint, so the stored 176 no longer applies.
    backend->contents[uuid(30)] = std::string(R"([{"insert":"The lights went out.\n"}])");
    backend->interiorPages = 178;
    const ProseCoverSession edited = prepare(saved);
    EXPECT_EQ(backend->interiors, 3);
    // The new number can come only from the third generation, since the stored design still says
    // 176.
    EXPECT_EQ(paginationLabel(edited.paginationStatus), QStringLiteral("178 pages · automatic"));
}

// The screen's copy of the book may lag behind the server's: the designer opens on the server's
// book (its stored design and time), with the drafts the screen knows.
TEST_F(ProseCoverServiceTest, APreparationStartsFromTheBookAsTheServerHasItNow) {
    // Run just to obtain the JSON of a real design, which then goes into the server's record.
    storedAfterApply(prepare(book));
    Book server = book;
    // The server's record has no drafts. If the service used it alone, it would find no draft to
    // design for.
    server.drafts.reset();
    server.printCoverJson = backend->saves.back().json;
    server.updatedAt = tessarine_client::DateTime::parse("2030-01-02T03:04:05.000Z");
    backend->server = server;
    const int reloadsBefore = backend->reloads;
    const ProseCoverSession session = prepare(book);  // the copy has no design and no time
    EXPECT_EQ(backend->reloads, reloadsBefore + 1);
    EXPECT_EQ(session.book.updatedAt, server.updatedAt);
    // The local copy has no design, so a cached count can only have come from the server's record.
    EXPECT_EQ(session.paginationStatus.kind, CoverPaginationStatusKind::cached);
    // The draft, on the other hand, comes from the local copy: both sources are joined in the
    // session.
    EXPECT_EQ(session.draft.id, uuid(11));
    storedAfterApply(session);
    // The server's time has to survive from the preparation to the save; the copy the screen
    // passed in has none.
    EXPECT_EQ(backend->saves.back().book.updatedAt, server.updatedAt);
}

TEST_F(ProseCoverServiceTest, AManualCountIsWhatTheSpineUses) {
    const ProseCoverSession session = prepare(book);
    cover::CoverComposition manual = session.composition;
    manual.prosePagination->mode = cover::CoverPageCountMode::manual;
    manual.prosePagination->manualPageCount = 180;
    // The session is const, so the edit goes into a copy, which then gives apply() both the
    // session and its composition.
    ProseCoverSession edited = session;
    edited.composition = manual;
    storedAfterApply(edited);
    ASSERT_FALSE(backend->documents.empty());
    // The interior has 176 pages, but the renderer gets 180: the manual count decides the width of
    // the spine.
    EXPECT_EQ(backend->documents.back().pageCount, 180);
    Book saved = book;
    saved.printCoverJson = backend->saves.back().json;
    const ProseCoverSession reopened = prepare(saved);
    // The choice was stored with the design, so reopening still shows both counts, and
    // coverPageCount() gives the manual one.
    EXPECT_EQ(paginationLabel(reopened.paginationStatus), QStringLiteral("180 pages · manual (automatic: 176)"));
    EXPECT_EQ(reopened.coverPageCount(), 180);
}

TEST_F(ProseCoverServiceTest, ApplySavesTheDesignAndBothPicturesOnce) {
    const ProseCoverSession session = prepare(book);
    const Book saved = storedAfterApply(session);
    ASSERT_EQ(backend->saves.size(), 1u);
    const SavedCover& save = backend->saves[0];
    // The bytes tell their path: generateSurface() gave "PDF-front" and rasterize() made the
    // picture from it. Front and back swapped would show here.
    EXPECT_EQ(save.front, QByteArray("PNG of PDF-front"));
    EXPECT_EQ(save.back, QByteArray("PNG of PDF-back"));
    EXPECT_EQ(save.width, 432);
    EXPECT_EQ(save.height, 648);
    ASSERT_TRUE(save.json);
    const auto stored = cover::ProseCoverService::decodeComposition(save.json);
    ASSERT_TRUE(stored && stored->prosePagination && stored->prosePagination->lastCalculated);
    EXPECT_EQ(cover::Json::parse(*save.json).at("version"), 2);
    EXPECT_EQ(stored->prosePagination->draftId, uuid(11).toString());
    // The fingerprint is stored next to the count it belongs to. The next preparation compares it
    // with a new one to decide whether the count still holds.
    EXPECT_EQ(stored->prosePagination->lastCalculated->inputFingerprint, session.interiorFingerprint);
    EXPECT_EQ(stored->prosePagination->lastCalculated->pageCount, 176);
    // The callback runs once for the whole save, not once for each picture.
    ASSERT_EQ(backend->savedBooks.size(), 1u);
    // apply() returns the book that came back from the save, design included.
    EXPECT_EQ(saved.printCoverJson, save.json);
    EXPECT_EQ(backend->documents[0].creator, std::optional<std::string>("Mira Solen"));
}

TEST_F(ProseCoverServiceTest, RemoveSavesNoDesignAndNoPictures) {
    const ProseCoverSession session = prepare(book);
    waitForTask(service->remove(session));
    ASSERT_EQ(backend->saves.size(), 1u);
    EXPECT_FALSE(backend->saves[0].json);
    EXPECT_FALSE(backend->saves[0].front);
    EXPECT_FALSE(backend->saves[0].back);
    // The trim size is still sent, even though design and pictures are empty.
    EXPECT_EQ(backend->saves[0].width, 432);
}

TEST_F(ProseCoverServiceTest, LegacyCoversAreUploadedOnlyWhenASavedDesignUsesThem) {
    book.frontCoverPath = "files/old-front";
    // The prefix makes the fake backend return no bytes for this path, so the back cover stands
    // for an old picture that can no longer be fetched.
    book.backCoverPath = "missing-back";
    const ProseCoverSession session = prepare(book);
    prepare(book);  // opened twice, cancelled twice: nothing uploaded
    EXPECT_TRUE(backend->uploads.empty());
    // The design already points at the old picture, but through an asset that exists in the
    // session alone and not yet on the server.
    ASSERT_TRUE(session.composition.front.assetId);
    EXPECT_FALSE(session.composition.back.assetId);  // not downloadable: not imported
    ASSERT_EQ(session.assets.size(), 1u);
    EXPECT_EQ(session.assets[0].storagePath, "files/old-front");
    EXPECT_EQ(session.assets[0].originalFileName, "old-front");

    storedAfterApply(session);
    // The same session is applied twice. The first upload has to be remembered, or each retry
    // would leave another copy of the picture behind.
    storedAfterApply(session);  // a retried save
    ASSERT_EQ(backend->uploads.size(), 1u);
    EXPECT_EQ(backend->uploads[0].second, QByteArray("bytes of files/old-front"));
    const auto stored = cover::ProseCoverService::decodeComposition(backend->saves.back().json);
    ASSERT_TRUE(stored && stored->front.assetId);
    // The session's own id means nothing to the server, so the saved design must refer to the
    // uploaded asset instead.
    EXPECT_NE(*stored->front.assetId, *session.composition.front.assetId);
    // The picture went to the renderer from the bytes in hand, not downloaded again.
    ASSERT_EQ(backend->documents.back().assets.size(), 1u);
    EXPECT_EQ(backend->documents.back().assets[0].bytes, QByteArray("bytes of files/old-front"));
}

// The writer only says that something blocks; the failure names what, and where.
TEST_F(ProseCoverServiceTest, ARefusedRenderingNamesTheBlockingFindings) {
    // An asset that is listed with the book but whose file cannot be downloaded, which is what
    // leads to the finding expected below.
    IllustrationAsset gone;
    gone.projectId = book.projectId;
    gone.storagePath = "missing-art";
    gone.originalFileName = "gone.png";
    backend->assets = {gone};
    ProseCoverSession session = prepare(book);
    // The front has to use the asset: the messages below report the artwork under the surface that
    // shows it.
    session.composition.front.assetId = gone.id.toString();
    backend->refuse = true;
    // Takes the task by value and moves it into the wait. A task that succeeds gives "no failure",
    // so the comparison then fails with a readable text.
    const auto failure = [](auto task) {
        try {
            waitForTask(std::move(task));
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    // The preview fails in generateWrap() and apply in generateSurface(), as their first lines
    // show. Both get the same finding added on a line of its own.
    EXPECT_EQ(failure(service->generatePreview(session)),
              "Cover export has blocking preflight issues.\n• Front: Cover artwork is unavailable.");
    EXPECT_EQ(failure(service->apply(session, session.composition)),
              "Cover surface has blocking preflight issues.\n• Front: Cover artwork is unavailable.");
    // Rendering comes before saving, so a refused cover leaves the stored one untouched.
    EXPECT_TRUE(backend->saves.empty());
}

TEST_F(ProseCoverServiceTest, LegacyFileNamesComeFromTheLastSegment) {
    // The query after the question mark is dropped, a slash at the end is ignored, and an empty
    // path gives the fallback. An id counts as such in either letter case and with or without an
    // extension, but it must fill the whole name: 6f1c2a90-sunrise.png only begins like one and is
    // kept.
    const struct {
        const char* path;
        const char* fallback;
        const char* name;
    } cases[] = {
        {"https://img.example/covers/front.jpg?x=1", "front-cover.png", "front.jpg"},
        {"files/", "front-cover.png", "files"},
        {"", "back-cover.png", "back-cover.png"},
        // The server's own names for uploaded files are ids, no names an author gave.
        {"files/6f1c2a90-3b7d-4e52-9a1f-0c8d5e4b7a21", "front-cover.png", "front-cover.png"},
        {"https://studio.example/files/6f1c2a90-3b7d-4e52-9a1f-0c8d5e4b7a21", "back-cover.png", "back-cover.png"},
        {"files/6F1C2A90-3B7D-4E52-9A1F-0C8D5E4B7A21.jpg", "back-cover.png", "back-cover.png"},
        {"covers/6f1c2a90-sunrise.png", "front-cover.png", "6f1c2a90-sunrise.png"},
    };
    // The path is printed on a failure, since all cases share this one line.
    for (const auto& c : cases) EXPECT_EQ(ProseCoverService::legacyFileName(c.path, c.fallback), c.name) << c.path;
}

}  // namespace
}  // namespace tessarine_studio
