// Uploads: files up to the largest a feature takes, read from the byte list taken out of the body
// or from the JSON list; larger ones refused with a clear message and nothing stored.

#include "data_test_support.h"

#include <QDir>

namespace tessarine_server::testing {
namespace {

class UploadTest : public DataServiceTest {
protected:
    // QDir counts "." and ".." too, hence the 2 taken off. While the folder does not exist the
    // count is 0 and the result is -2.
    int filesStored() const { return static_cast<int>(QDir(dir.filePath(QStringLiteral("files"))).count()) - 2; }

    // Uploads `bytes` as a research board picture the way the transport hands them over.
    Json upload(const QByteArray& bytes) {
        // The bytes travel beside the JSON arguments, under the same key. The fileBytes argument
        // itself stays an empty array, so a service that read only the JSON would see an empty
        // file.
        auto lists = std::make_shared<std::map<std::string, QByteArray>>();
        (*lists)["fileBytes"] = bytes;
        CallContext context{"fileUpload", "uploadResearchBoardImage",
                            {{"fileBytes", Json::array()}, {"boardId", "b"}, {"imageId", "i"}, {"fileName", "board.png"}}, &alice};
        context.byteLists = lists;
        return service->call(context);
    }
};

// Takes a file of exactly kMaxUploadFileBytes, the last size that must pass.
TEST_F(UploadTest, ABoardPictureOfTheLargestSizeIsStoredWhole) {
    QByteArray picture(kMaxUploadFileBytes, '\0');
    // Marks the start of every 4096-byte block with its number modulo 256: offset 8192 gets 2. A
    // lost or shifted block then shows in the comparison.
    for (qsizetype i = 0; i < picture.size(); i += 4096) picture[i] = static_cast<char>(i / 4096);
    const std::string path = upload(picture).get<std::string>();
    // The id is the last segment of the path answered.
    const std::string id = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(service->storedFile(id), picture);
}

// One byte over the limit is enough for a 413.
TEST_F(UploadTest, ALargerFileIsRefusedWithAClearMessageAndNothingStored) {
    try {
        upload(QByteArray(kMaxUploadFileBytes + 1, 'x'));
        FAIL() << "a file over the limit was taken";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 413);
        EXPECT_STREQ(e.what(), kUploadTooLarge);
    }
    // At most 0 rather than exactly 0, because filesStored answers -2 when no upload has made the
    // folder yet.
    EXPECT_LE(filesStored(), 0);
}

// Uses call() without byteLists, so the service has to read the numbers from the JSON: 137, 80,
// 78, 71 are the bytes 0x89, P, N, G.
TEST_F(UploadTest, AByteListStillReadsFromJson) {
    const Json path = call(alice, "fileUpload", "uploadResearchBoardImage",
                           {{"fileBytes", Json::array({137, 80, 78, 71})}, {"boardId", "b"}, {"imageId", "i"}, {"fileName", "tiny.png"}});
    const std::string text = path.get<std::string>();
    EXPECT_EQ(service->storedFile(text.substr(text.rfind('/') + 1)), QByteArray("\x89PNG", 4));
}

TEST_F(UploadTest, DeletingAnAssetDeletesItsFile) {
    const std::string project = createProject(alice, "Picture book");
    const Json asset = call(alice, "fileUpload", "uploadPictureBookIllustration",
                            {{"fileBytes", pngByteList()}, {"fileName", "a.png"}, {"projectId", project}});
    const std::string stored = asset.at("storagePath").get<std::string>();
    // storedFile wants the id, which follows the first six characters of storagePath.
    ASSERT_TRUE(service->storedFile(stored.substr(6)));
    EXPECT_EQ(call(alice, "pictureBook", "deleteAsset", {{"assetId", asset.at("id")}}), true);
    EXPECT_FALSE(service->storedFile(stored.substr(6)));
    EXPECT_EQ(filesStored(), 0);
}

TEST_F(UploadTest, AnAuthorsStorageIsBoundedByTheQuotaAndFreedByDeletes) {
    // Room for one picture and 5 bytes more: the first upload fits, and a second of the same size
    // does not. The same bytes uploaded again count again.
    service->storageQuotaBytes = static_cast<qint64>(pngByteList().size()) + 5;
    const std::string project = createProject(alice, "Picture book");
    auto uploadAsset = [&](const Session& who, const std::string& projectId) {
        return call(who, "fileUpload", "uploadPictureBookIllustration",
                    {{"fileBytes", pngByteList()}, {"fileName", "a.png"}, {"projectId", projectId}});
    };
    const Json first = uploadAsset(alice, project);
    try {
        uploadAsset(alice, project);
        FAIL() << "the quota let a file in";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 413);
        EXPECT_STREQ(e.what(), kStorageFull);
    }
    EXPECT_EQ(filesStored(), 1);
    // Another author has a quota of its own.
    uploadAsset(bob, createProject(bob, "Bob's"));
    // Deleting the first picture gives its bytes back, so the upload refused above now passes.
    call(alice, "pictureBook", "deleteAsset", {{"assetId", first.at("id")}});
    EXPECT_NO_THROW(uploadAsset(alice, project));
}

}  // namespace
}  // namespace tessarine_server::testing
