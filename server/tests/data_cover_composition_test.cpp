// A prose cover as the server keeps it: the design read as the studio reads it, both pictures
// checked and stored under the server's own names, a stale time refused with nothing written,
// removal that keeps the pictures, the book's owner and co-authors only, and one announcement.

#include "data_test_support.h"

#include "protocol/date_time.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace tessarine_server::testing {
namespace {

// Gives each test a project of alice's with one book, and sends saveProseCover with a full set of
// arguments in which a test changes only what it is about.
class CoverCompositionMethodsTest : public DataServiceTest {
protected:
    // The base fixture is set up first; the project and book are then created through the service,
    // and the book's updatedAt is the time a first save has to give.
    void SetUp() override {
        DataServiceTest::SetUp();
        projectId = createProject(alice, "Stories");
        book = createBook(alice, projectId, "Harbour Lights");
        bookId = book.at("id").get<std::string>();
    }

    // Draws a real picture in memory, so the server has something it can decode. Giving front and
    // back different widths lets a test tell them apart after storing.
    static Json pngList(int width = 6, int height = 9) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return listOf(bytes);
    }
    static Json listOf(const QByteArray& bytes) {
        Json list = Json::array();
        // Bytes travel as a list of numbers from 0 to 255. Where char is signed, the first byte of
        // a PNG, 0x89, would become -119 without the cast instead of 137.
        for (char b : bytes) list.push_back(static_cast<unsigned char>(b));
        return list;
    }
    // A valid design that names no assets, so no other file has to exist. Tests compare the stored
    // text with this string exactly, so it must come back unchanged, spacing and key order
    // included.
    static std::string design() {
        return R"({"version":2,"paperPreset":"kdpWhite","customCaliperPtPerPage":null,"bleedPt":9.0,)"
               R"("safeMarginPt":18.0,"surfaces":{"front":{"background":"#112233","assetId":null,)"
               R"("crop":{"x":0.0,"y":0.0,"width":1.0,"height":1.0}},"back":{"background":"#FFFFFF",)"
               R"("assetId":null,"crop":{"x":0.0,"y":0.0,"width":1.0,"height":1.0}},"spine":{"background":"#FFFFFF"}},)"
               R"("elements":[],"showBarcodeGuide":true,"prosePagination":null})";
    }
    // A nullptr stands for a part that is not sent. The last argument is the updatedAt the caller
    // believes the book has, which the server compares with the stored one.
    Json args(Json printCoverJson, Json front, Json back, Json expected) const {
        return {{"bookId", bookId},           {"printCoverJson", std::move(printCoverJson)},
                {"expectedUpdatedAt", std::move(expected)}, {"trimWidthPt", 432.0},
                {"trimHeightPt", 648.0},      {"frontPng", std::move(front)},
                {"backPng", std::move(back)}};
    }
    // Without a session the call is made as alice, the owner; the pointer is only borrowed for the
    // call.
    Json save(const Json& arguments, const Session* who = nullptr) {
        return call(who ? *who : alice, "coverComposition", "saveProseCover", arguments);
    }
    int saveStatus(const Json& arguments, const Session* who = nullptr) {
        return status(who ? *who : alice, "coverComposition", "saveProseCover", arguments);
    }
    // The stored path is relative to the test's data directory. A file that cannot be opened gives
    // empty bytes, which decode to a picture of size 0 by 0 and so fail a size check.
    QByteArray storedFile(const Json& path) const {
        QFile file(QDir(dir.path()).filePath(QString::fromStdString(path.get<std::string>())));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The count includes the entries "." and "..", hence the 2: a folder with two pictures counts
    // 4 and gives 2. A folder that does not exist counts 0 and gives -2.
    int filesOnDisk() const { return static_cast<int>(QDir(dir.filePath(QStringLiteral("files"))).count()) - 2; }

    std::string projectId;
    // The book as first created. It is not refreshed after a save, so its updatedAt becomes the
    // stale time that a later test sends again.
    Json book;
    std::string bookId;
};

TEST_F(CoverCompositionMethodsTest, SavesTheDesignAndBothPicturesInOneUpdate) {
    // The announcements of SetUp are dropped, so the one counted below covers the design and both
    // pictures together.
    updates.clear();
    const Json saved = save(args(design(), pngList(), pngList(7, 9), book.at("updatedAt")));
    expectDecodes(saved, "Book");
    EXPECT_EQ(saved.at("printCoverJson"), design());
    const std::string front = saved.at("frontCoverPath").get<std::string>();
    const std::string back = saved.at("backCoverPath").get<std::string>();
    EXPECT_TRUE(front.starts_with("files/"));
    EXPECT_NE(front, back);
    // The widths 6 and 7 show that front and back were not exchanged on the way to the disk.
    EXPECT_EQ(QImage::fromData(storedFile(saved.at("frontCoverPath"))).size(), QSize(6, 9));
    EXPECT_EQ(QImage::fromData(storedFile(saved.at("backCoverPath"))).size(), QSize(7, 9));
    EXPECT_GT(tessarine_client::DateTime::parse(saved.at("updatedAt").get<std::string>()),
              tessarine_client::DateTime::parse(book.at("updatedAt").get<std::string>()));
    EXPECT_EQ(updates.size(), 1u);
    // Served as the studio loads pictures.
    EXPECT_TRUE(service->storedFile(front.substr(6)).has_value());
    // Read back with the book.
    const Json listed = call(alice, "projects", "getBooksForProject", {{"projectId", projectId}});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.at(0).at("frontCoverPath"), front);
}

TEST_F(CoverCompositionMethodsTest, AStaleTimeIsRefusedAndNothingIsWritten) {
    const Json saved = save(args(design(), pngList(), pngList(), book.at("updatedAt")));
    // Both the store and the number of files are taken after the good save, because a refused save
    // could leave either a changed record or stray pictures behind.
    const std::string before = storeSnapshot();
    const int files = filesOnDisk();
    updates.clear();
    EXPECT_EQ(saveStatus(args(design(), pngList(), pngList(), book.at("updatedAt"))), 409);
    EXPECT_EQ(storeSnapshot(), before);
    EXPECT_EQ(filesOnDisk(), files);
    EXPECT_TRUE(updates.empty());
    // The book as now stored saves again.
    EXPECT_EQ(saveStatus(args(design(), nullptr, nullptr, saved.at("updatedAt"))), 200);
}

TEST_F(CoverCompositionMethodsTest, WithoutDesignAndPicturesTheDesignGoesAndThePicturesStay) {
    const Json saved = save(args(design(), pngList(), pngList(), book.at("updatedAt")));
    // A null means different things here: for the design it removes what is stored, for a picture
    // it leaves the stored one in place.
    const Json removed = save(args(nullptr, nullptr, nullptr, saved.at("updatedAt")));
    expectDecodes(removed, "Book");
    // Accepts a field that is missing as well as one that is null, since value() falls back to a
    // null Json.
    EXPECT_TRUE(removed.value("printCoverJson", Json()).is_null());
    EXPECT_EQ(removed.at("frontCoverPath"), saved.at("frontCoverPath"));
    EXPECT_EQ(removed.at("backCoverPath"), saved.at("backCoverPath"));
    // The path alone could outlive its file, so the file is read too.
    EXPECT_FALSE(storedFile(removed.at("frontCoverPath")).isEmpty());
}

TEST_F(CoverCompositionMethodsTest, RefusesWhatIsNoCoverWithNothingWritten) {
    const std::string before = storeSnapshot();
    struct Case {
        const char* what;
        Json arguments;
        int expected;
    };
    Json badTrim = args(design(), pngList(), pngList(), book.at("updatedAt"));
    // Only the width is broken; the design, pictures and time stay valid, so the 400 has to come
    // from the trim check.
    badTrim["trimWidthPt"] = 0.0;
    // The cases give the book's current time, so none of them can be turned away as stale with 409
    // before its own fault is found.
    const std::vector<Case> cases = {
        {"not JSON", args("{version", pngList(), pngList(), book.at("updatedAt")), 400},
        {"a list", args("[]", pngList(), pngList(), book.at("updatedAt")), 400},
        {"a broken rule", args(R"({"version":2,"surfaces":{},"elements":[]})", nullptr, nullptr, book.at("updatedAt")),
         400},
        {"a JPEG front", args(design(), listOf(QByteArray("\xff\xd8\xff\xe0 not a png", 14)), pngList(),
                              book.at("updatedAt")),
         400},
        {"a PNG signature without a picture", args(design(), pngList(), listOf(QByteArray("\x89PNG\r\n\x1a\n", 8)),
                                                   book.at("updatedAt")),
         400},
        {"a zero trim", badTrim, 400},
    };
    for (const auto& c : cases) EXPECT_EQ(saveStatus(c.arguments), c.expected) << c.what;
    EXPECT_EQ(storeSnapshot(), before);
    // At most zero rather than exactly zero, because the helper gives -2 as long as the files
    // folder has not been created.
    EXPECT_LE(filesOnDisk(), 0);
}

TEST_F(CoverCompositionMethodsTest, OnlyTheOwnerAndCoAuthorsSave) {
    const Json invite = call(alice, "collaborator", "inviteCollaborator",
                             {{"bookId", bookId}, {"identifier", "bob@example.org"}, {"role", "editor"}});
    const std::string collaboratorId = invite.at("id").get<std::string>();
    EXPECT_EQ(saveStatus(args(design(), nullptr, nullptr, nullptr), &bob), 403);  // not accepted yet
    call(bob, "collaborator", "acceptInvite", {{"collaboratorId", collaboratorId}});
    // Accepting the invitation is not enough; the role decides. After alice changes it the same
    // membership may save, with no second invitation.
    EXPECT_EQ(saveStatus(args(design(), nullptr, nullptr, nullptr), &bob), 403);  // an editor
    call(alice, "collaborator", "updateRole", {{"collaboratorId", collaboratorId}, {"role", "coAuthor"}});
    // No time is given, and the save is still accepted: for a cover a null time means that no
    // comparison is asked for.
    const Json saved = save(args(design(), pngList(), nullptr, nullptr), &bob);
    EXPECT_EQ(saved.at("printCoverJson"), design());
}

}  // namespace
}  // namespace tessarine_server::testing
