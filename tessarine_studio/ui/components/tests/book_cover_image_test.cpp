/*
 * Checks how a cover widget turns a stored path into a picture, and when it falls back to the
 * default cover. The fixture points the assets directory at a temporary folder with a plain red
 * default cover, so a red pixel means the default was drawn. It also installs a loader that notes
 * each address before passing it to the default loader. The directory, the loader and the address
 * resolver are shared by the whole process, so they are reset after each test. Two tests call the
 * default loader directly, against a socket that never answers, to check lifetimes.
 */
#include "ui/components/app_assets.h"
#include "ui/components/book_cover_image.h"

#include "test_wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QTcpServer>
#include <QTemporaryDir>

#include <stdexcept>
#include <vector>

namespace tessarine_studio {
namespace {

// The right part takes what the rounded-down left part leaves, so an odd width has no unpainted
// column: 5 splits into 2 and 3.
QImage halves(QSize size, QColor left, QColor right) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, size.width() / 2, size.height(), left);
    p.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    return image;
}

class BookCoverImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(assets_.isValid());
        ASSERT_TRUE(QDir(assets_.path()).mkpath(QStringLiteral("images")));
        ASSERT_TRUE(QImage(halves({60, 90}, Qt::red, Qt::red))
                        .save(assets_.filePath(QStringLiteral("images/default_cover_front.png"))));
        setAppAssetsDirectory(assets_.path());
        // The loader captures the fixture, so it must not stay installed after the test: TearDown
        // replaces it before the fixture is destroyed.
        BookCoverImage::setImageLoader([this](const QUrl& url, QObject* context, std::function<void(QImage)> done) {
            requested_.push_back(url);
            BookCoverImage::defaultImageLoader(url, context, std::move(done));
        });
    }
    void TearDown() override {
        BookCoverImage::setImageLoader(nullptr);
        BookCoverImage::setUrlResolver(nullptr);
        setAppAssetsDirectory(QString());
    }

    // Draws the cover at its current size without showing it, so a test has to resize it first.
    // The fill is needed because a new QImage starts with undefined pixels.
    QImage render(BookCoverImage& cover) {
        QImage image(cover.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        cover.render(&image);
        return image;
    }

    QTemporaryDir assets_;
    std::vector<QUrl> requested_;
};

TEST_F(BookCoverImageTest, NoPathShowsTheDefaultCoverWithoutLoading) {
    // A missing path and a null string are both "no cover", and neither may reach the loader.
    for (const std::optional<QString>& path : {std::optional<QString>(), std::optional<QString>(QString())}) {
        BookCoverImage cover(path);
        cover.resize(40, 60);
        EXPECT_TRUE(cover.showsDefaultCover());
        EXPECT_FALSE(cover.isLoading());
        EXPECT_EQ(render(cover).pixelColor(20, 30), QColor(Qt::red));
    }
    EXPECT_TRUE(requested_.empty());
}

TEST_F(BookCoverImageTest, UnloadablePictureFallsBackToTheDefault) {
    QFile junk(assets_.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    const QString cases[] = {assets_.filePath(QStringLiteral("missing.png")), junk.fileName(),
                             QStringLiteral("cover-12.png")};  // unresolvable until start-up sets the rule
    for (const QString& path : cases) {
        BookCoverImage cover(path);
        cover.resize(40, 60);
        // No events are processed between building the cover and these checks, so a local file has
        // to be answered before the constructor returns.
        EXPECT_TRUE(cover.showsDefaultCover()) << path.toStdString();
        EXPECT_FALSE(cover.isLoading());
        EXPECT_EQ(render(cover).pixelColor(20, 30), QColor(Qt::red));
    }
    // The missing file and the junk file were both asked for. The bare name never became an
    // address, as no resolver is set, so it didn't reach the loader.
    EXPECT_EQ(requested_.size(), 2u);
}

TEST_F(BookCoverImageTest, PictureFillsTheBoxAndCropsTheOverflow) {
    const QString file = assets_.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(halves({200, 100}, Qt::blue, Qt::green).save(file));
    BookCoverImage cover(file);
    cover.resize(50, 100);  // a tall box: the wide picture is cropped left and right
    EXPECT_FALSE(cover.showsDefaultCover());
    // Filling 50 by 100 from 200 by 100 needs a scale of 1, the larger of 50/200 and 100/100. The
    // middle 50 columns, 75 to 125, stay visible and the colours meet at x = 25: column 10 shows
    // source column 85, blue, and column 40 shows 115, green.
    const QImage image = render(cover);
    EXPECT_EQ(image.pixelColor(10, 50), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(40, 50), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(10, 0), QColor(Qt::blue));    // filled to the top
    EXPECT_EQ(image.pixelColor(40, 99), QColor(Qt::green));  // and to the bottom
}

TEST_F(BookCoverImageTest, ResolverTurnsStoredNamesIntoAddresses) {
    const QString file = assets_.filePath(QStringLiteral("cover-12.png"));
    ASSERT_TRUE(halves({20, 30}, Qt::yellow, Qt::yellow).save(file));
    BookCoverImage::setUrlResolver([this](const QString& name) -> std::optional<QUrl> {
        if (name.isEmpty()) return std::nullopt;
        return QUrl::fromLocalFile(assets_.filePath(name));
    });
    BookCoverImage cover(QStringLiteral("cover-12.png"));
    cover.resize(20, 30);
    EXPECT_FALSE(cover.showsDefaultCover());
    EXPECT_EQ(render(cover).pixelColor(10, 15), QColor(Qt::yellow));
    // Taking the path away must also drop the picture already loaded, not just stop new loads.
    cover.setStoredPath(std::nullopt);
    EXPECT_TRUE(cover.showsDefaultCover());
    EXPECT_EQ(render(cover).pixelColor(10, 15), QColor(Qt::red));
}

TEST_F(BookCoverImageTest, LaterPathWinsOverAnEarlierLoadStillRunning) {
    std::vector<std::function<void(QImage)>> pending;
    // Keeps the answers instead of giving them, so the test decides their order; nothing is ever
    // fetched from the addresses below.
    BookCoverImage::setImageLoader(
        [&](const QUrl&, QObject*, std::function<void(QImage)> done) { pending.push_back(std::move(done)); });
    BookCoverImage cover(QStringLiteral("https://example.invalid/a.png"));
    cover.setStoredPath(QStringLiteral("https://example.invalid/b.png"));
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_TRUE(cover.isLoading());
    // Answered in reverse order: the newer path first, then the older one, whose blue picture must
    // not replace the green.
    pending[1](halves({10, 10}, Qt::green, Qt::green));
    pending[0](halves({10, 10}, Qt::blue, Qt::blue));  // stale: ignored
    EXPECT_EQ(cover.picture().pixelColor(5, 5), QColor(Qt::green));
}

// A row or tile that goes while its picture is still on the way is never answered: the answer
// would write into what is being destroyed (seen as a crash when the project tree went).
TEST_F(BookCoverImageTest, APictureStillLoadingWhenItsOwnerGoesIsNeverDelivered) {
    QTcpServer silent;  // takes the request and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    auto* owner = new QObject;
    bool delivered = false;
    BookCoverImage::defaultImageLoader(
        QUrl(QStringLiteral("http://127.0.0.1:%1/files/cover.png").arg(silent.serverPort())), owner,
        [&delivered](QImage) { delivered = true; });
    // The connection must exist before the owner is deleted, or the test would not cover a load
    // that is under way.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return silent.hasPendingConnections(); }));
    delete owner;
    // Gives a late answer the chance to arrive; without it the check would pass even if one were
    // queued.
    tessarine_testing::drainEvents();
    EXPECT_FALSE(delivered);
}

// The pictures' network access belongs to the application: it goes with it, not among the
// statics at exit while its network thread may still run.
TEST_F(BookCoverImageTest, TheNetworkAccessGoesWithTheApplication) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Other services' managers belong to the application too (each makes a new one when next
    // needed): only the pictures' is left.
    qDeleteAll(QCoreApplication::instance()->findChildren<QNetworkAccessManager*>(QString(), Qt::FindDirectChildrenOnly));
    QObject owner;
    BookCoverImage::defaultImageLoader(QUrl(QStringLiteral("http://127.0.0.1:%1/c.png").arg(silent.serverPort())),
                                       &owner, [](QImage) {});
    const auto managers = QCoreApplication::instance()->findChildren<QNetworkAccessManager*>(
        QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(managers.size(), 1);
    // Gone with its owner: the next load makes another.
    delete managers.front();
    // The loader has to notice that its manager is gone: a plain pointer kept from the load before
    // would now dangle.
    BookCoverImage::defaultImageLoader(QUrl(QStringLiteral("http://127.0.0.1:%1/d.png").arg(silent.serverPort())),
                                       &owner, [](QImage) {});
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QNetworkAccessManager*>(QString(), Qt::FindDirectChildrenOnly)
                  .size(),
              1);
}

TEST_F(BookCoverImageTest, DefaultCoverBytesAreTheAssetsBytes) {
    QFile asset(assets_.filePath(QStringLiteral("images/default_cover_front.png")));
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    EXPECT_EQ(defaultCoverBytes(), asset.readAll());
    // A missing default cover is an error, not an empty result. TearDown resets the directory
    // changed here.
    setAppAssetsDirectory(assets_.filePath(QStringLiteral("nowhere")));
    EXPECT_THROW(defaultCoverBytes(), std::runtime_error);
}

}  // namespace
}  // namespace tessarine_studio
