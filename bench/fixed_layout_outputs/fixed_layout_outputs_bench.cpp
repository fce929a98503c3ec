// The studio's side of exporting a 200-page comic with 150 placed 1 MB pictures from a local
// server, beside curl; and the PDF preview's first page beside pdftoppm -f 1 -l 1.
//
// Both sides fetch the same 150 addresses from the same tessarine-server (a child process, so on
// the same cores) in the same run, one after another, in turns over five rounds; the medians count.
// - curl: one process fetching the addresses in turn on one connection, writing to /dev/null.
// - the studio: fetchFixedLayoutPictures (httpGet through Qt's network access, one at a time, each
//   body held), then the export document of the comic and the print checks, which read every
//   picture to find the corrupt ones. curl does none of that second part.
// - the preview: a QPdfDocument opened from the PDF's bytes and its first page drawn at the
//   preview's size; pdftoppm is a whole process writing that page as a PNG at 150 dpi.
// Goals: the studio at most 1.2 x curl + 200 ms; the peak of its first round under twice the
// pictures' bytes; the first page under 300 ms.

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

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include <sys/resource.h>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;
using tessarine_testing::await;

constexpr int kPages = 200;
constexpr int kPictures = 150;
constexpr int kRounds = 5;

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
double lowest(const std::vector<double>& v) { return v.empty() ? -1 : *std::min_element(v.begin(), v.end()); }
double highest(const std::vector<double>& v) { return v.empty() ? -1 : *std::max_element(v.begin(), v.end()); }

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

// CPU time of this process (all its threads) or of the calling thread alone, in ms.
double cpuMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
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
    const bool haveCurl = !QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty();

    // Both sides in turn, several rounds, so that a busy moment of the machine weighs on either.
    std::vector<double> curlRounds, studioRounds, fetchRounds, buildRounds, checkRounds, cpuRounds, uiCpuRounds;
    std::size_t fetched = 0, findings = 0;
    long grownKb = 0;
    std::optional<tessarine_export::fixed_layout::ComicBookExportDocument> book;
    for (int round = 0; round < kRounds; ++round) {
        if (haveCurl) {
            QElapsedTimer t;
            t.start();
            QProcess::execute(QStringLiteral("curl"), curlArgs);
            curlRounds.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        book.reset();
        const long before = peakKb();
        const double processCpu = cpuMs(RUSAGE_SELF), threadCpu = cpuMs(RUSAGE_THREAD);
        QElapsedTimer t;
        t.start();
        const std::set<std::string> wanted = comicBookPlacedAssetIds(comic, spreads);
        const auto bytes = await(fetchFixedLayoutPictures(assets, wanted, server.address()));
        const double fetchedMs = double(t.nsecsElapsed()) / 1e6;
        cpuRounds.push_back(cpuMs(RUSAGE_SELF) - processCpu);
        uiCpuRounds.push_back(cpuMs(RUSAGE_THREAD) - threadCpu);
        book = buildComicBookExportDocument(bytes, assetList, comic, spreads);
        const double builtMs = double(t.nsecsElapsed()) / 1e6;
        const auto issues = tessarine_export::fixed_layout::ComicBookPreflight::run(*book);
        const double studioMs = double(t.nsecsElapsed()) / 1e6;
        // The first round's: later ones reuse memory the first one freed.
        if (round == 0) grownKb = peakKb() - before;
        studioRounds.push_back(studioMs);
        fetchRounds.push_back(fetchedMs);
        buildRounds.push_back(builtMs - fetchedMs);
        checkRounds.push_back(studioMs - builtMs);
        fetched = bytes.size();
        findings = issues.size();
    }
    const double curlMs = curlRounds.empty() ? -1 : median(curlRounds);
    const double studioMs = median(studioRounds);
    std::printf("pictures: %d placed, %.1f MB, %zu fetched, %zu findings\n", kPictures, pictureBytes / 1e6, fetched, findings);
    std::printf("median of %d rounds: studio (downloads, export document, checks) %.0f ms (%.0f-%.0f); curl in turn %.0f ms "
                "(%.0f-%.0f); goal <= %.0f ms: %s\n",
                kRounds, studioMs, lowest(studioRounds), highest(studioRounds), curlMs, lowest(curlRounds),
                highest(curlRounds), 1.2 * curlMs + 200, studioMs <= 1.2 * curlMs + 200 ? "met" : "missed");
    std::printf("  of which downloads %.0f ms (CPU: %.0f ms in all threads, %.0f ms in the UI thread), export document %.0f ms, "
                "checks %.0f ms\n",
                median(fetchRounds), median(cpuRounds), median(uiCpuRounds), median(buildRounds), median(checkRounds));
    std::printf("peak grew by %.1f MB (goal < %.1f MB, twice the pictures): %s\n", grownKb / 1024.0, 2 * pictureBytes / 1e6,
                grownKb * 1024.0 < 2.0 * double(pictureBytes) ? "met" : "missed");
    std::fflush(stdout);

    // The PDF preview's first page, as the preview shows it, beside pdftoppm.
    const tessarine_export::RootBundleFontLoader fonts(QStringLiteral(TESSARINE_ASSETS_DIR));
    const QByteArray pdf = tessarine_export::fixed_layout::ComicBookPdfGenerator::generate(*book, fonts, true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("comic.pdf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    file.close();
    // Each round opens the PDF anew, as each preview does.
    std::vector<double> previewRounds, popplerRounds;
    bool drawn = true;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        QPdfDocument document;
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
        const QImage first = document.render(0, QSize(600, 917));
        previewRounds.push_back(double(t.nsecsElapsed()) / 1e6);
        drawn = drawn && !first.isNull();
        t.restart();
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                           QStringLiteral("-png"), path, dir.filePath(QStringLiteral("p"))});
        popplerRounds.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double previewMs = median(previewRounds);
    std::printf("PDF of %d pages, %.1f MB; median of 3: preview's first page %.0f ms (%s, goal < 300: %s); "
                "pdftoppm -f 1 -l 1: %.0f ms\n",
                kPages, pdf.size() / 1e6, previewMs, drawn ? "drawn" : "not drawn", previewMs < 300 && drawn ? "met" : "missed",
                median(popplerRounds));
    return 0;
}
