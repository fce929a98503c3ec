// The studio's side of exporting a 200-page comic with 150 placed 1 MB pictures from a local
// server: the downloads, the export document and the print checks, beside curl fetching the same
// 150 addresses in turn; and the PDF preview's first page beside pdftoppm -f 1 -l 1. Prints the
// figures with their goals: at most 1.2 x curl + 200 ms, a peak under twice the pictures' bytes,
// the first page under 300 ms.

#include "local_server.h"

#include "features/comics/comic_book_export_adapter.h"
#include "features/export/fixed_layout_output_tools.h"
#include "features/fixed_layout/fixed_layout_outputs.h"

#include "fixed_layout/comic_book_pdf_generator.h"
#include "fixed_layout/comic_book_preflight.h"
#include "pdf/font_bytes_loader.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;
using tessarine_testing::await;

constexpr int kPages = 200;
constexpr int kPictures = 150;

// About a megabyte of JPEG: noise keeps the encoder from squeezing it.
QByteArray picture(int n) {
    QImage image(1000, 1550, QImage::Format_RGB32);
    QRandomGenerator rng(quint32(n + 11));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = 0xFF000000u | (rng.generate() & 0xFFFFFF);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 68);
    return bytes;
}

long peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tessarine_testing::LocalServer server;
    auto author = std::make_shared<tessarine_testing::SignedInClient>(server.address());
    const std::string email = "outputs-bench@example.com", password = "a long enough password";
    await(server.registerAccount(author->client, email, password));
    await(author->session->updateSignedInUser(await(author->client.emailIdp.login(email, password))));
    Client& c = author->client;
    const auto profile = *await(c.author.getAuthorProfile(author->session->currentSession()->authUserId));
    const Project project = await(c.projects.createProject(NewProjectRequest{.authorProfile = profile, .name = "Bench"}));

    std::vector<IllustrationAsset> assets;
    qint64 pictureBytes = 0;
    for (int n = 0; n < kPictures; ++n) {
        const QByteArray bytes = picture(n);
        pictureBytes += bytes.size();
        IllustrationAsset a = await(c.fileUpload.uploadPictureBookIllustration(bytes, "art-" + std::to_string(n) + ".jpg", project.id));
        assets.push_back(await(c.pictureBook.updateAssetAltText(a.id, "Page art")));
    }
    ComicBookDocument comic;
    comic.projectId = project.id;
    comic.title = "Bench Comic";
    comic.trimWidthPt = 477;
    comic.trimHeightPt = 738;
    comic.bleedPt = 9;
    RecordList<ComicBookSpread> spreads;
    for (int s = 0; s < kPages / 2; ++s) {
        ComicBookSpread spread;
        spread.sortOrder = s;
        spread.pages.emplace();
        for (int p = 0; p < 2; ++p) {
            const int page = 2 * s + p;
            ComicBookPage record;
            record.sortOrder = p;
            record.elements.emplace();
            if (page < kPictures) {
                ComicElement e;
                e.type = "artwork";
                e.geometryJson = R"({"x":0,"y":0,"width":1,"height":1})";
                e.payloadJson = "{\"assetId\":\"" + assets[std::size_t(page)].id.toString() + "\"}";
                record.elements->push_back(e);
            }
            spread.pages->push_back(record);
        }
        spreads.push_back(spread);
    }
    RecordList<IllustrationAsset> assetList;
    for (const auto& a : assets) assetList.push_back(a);

    // The anchor: curl fetching the same addresses one after another on one connection.
    QStringList curlArgs{QStringLiteral("-s"), QStringLiteral("--fail")};
    for (const auto& a : assets)
        curlArgs << QString::fromStdString(server.address() + a.storagePath) << QStringLiteral("-o") << QStringLiteral("/dev/null");
    double curlMs = -1;
    if (!QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        QElapsedTimer t;
        t.start();
        QProcess::execute(QStringLiteral("curl"), curlArgs);
        curlMs = double(t.nsecsElapsed()) / 1e6;
    }

    const long before = peakKb();
    QElapsedTimer t;
    t.start();
    const std::set<std::string> wanted = comicBookPlacedAssetIds(comic, spreads);
    const auto bytes = await(fetchFixedLayoutPictures(assets, wanted, server.address()));
    const auto book = buildComicBookExportDocument(bytes, assetList, comic, spreads);
    const auto issues = tessarine_export::fixed_layout::ComicBookPreflight::run(book);
    const double studioMs = double(t.nsecsElapsed()) / 1e6;
    const long grownKb = peakKb() - before;
    std::printf("pictures: %d placed, %.1f MB, %zu fetched, %zu findings\n", kPictures, pictureBytes / 1e6, bytes.size(),
                issues.size());
    std::printf("studio (downloads, export document, checks): %.0f ms; curl in turn: %.0f ms; goal <= %.0f ms\n", studioMs,
                curlMs, 1.2 * curlMs + 200);
    std::fflush(stdout);
    std::printf("peak grew by %.1f MB (goal < %.1f MB, twice the pictures)\n", grownKb / 1024.0, 2 * pictureBytes / 1e6);

    // The PDF preview's first page, as the preview shows it, beside pdftoppm.
    const tessarine_export::RootBundleFontLoader fonts(QStringLiteral(TESSARINE_ASSETS_DIR));
    const QByteArray pdf = tessarine_export::fixed_layout::ComicBookPdfGenerator::generate(book, fonts, true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("comic.pdf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    file.close();
    t.restart();
    QPdfDocument document;
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    const QImage first = document.render(0, QSize(600, 917));
    const double previewMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), QStringLiteral("-png"), path, dir.filePath(QStringLiteral("p"))});
    const double popplerMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("PDF of %d pages, %.1f MB; preview's first page %.0f ms (%s, goal < 300); pdftoppm -f 1 -l 1: %.0f ms\n",
                kPages, pdf.size() / 1e6, previewMs, first.isNull() ? "not drawn" : "drawn", popplerMs);
    return 0;
}
