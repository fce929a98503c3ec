#pragma once

// Reading back what the fixed-layout writers made: archive entries, XML that must parse with
// unique ids, and the outside checkers (a check skips when its tool is missing).

#include "common/archive_reader.h"
#include "pdf/font_bytes_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace fixed_layout_test {

inline tessarine_export::RootBundleFontLoader testFonts() {
    // The loader reads "<root>/fonts/<name>".
    return tessarine_export::RootBundleFontLoader(QFileInfo(QStringLiteral(FIXED_LAYOUT_FONTS_DIR)).path());
}

inline std::string entryText(const QByteArray& archive, const char* name) {
    tessarine_export::ArchiveReader reader(archive);
    const QString n = QString::fromUtf8(name);
    return reader.contains(n) ? reader.read(n).toStdString() : std::string();
}

inline std::vector<std::string> entryNames(const QByteArray& archive) {
    tessarine_export::ArchiveReader reader(archive);
    std::vector<std::string> out;
    for (const auto& e : reader.entries()) out.push_back(e.name.toStdString());
    return out;
}

// "" when the XML is well-formed and no id repeats; else what is wrong.
inline std::string xmlProblem(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    std::set<QString> ids;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString id = r.attributes().value(QStringLiteral("id")).toString();
            if (!id.isEmpty() && !ids.insert(id).second) return "repeated id " + id.toStdString();
        }
    }
    if (r.hasError())
        return r.errorString().toStdString() + " at line " + std::to_string(r.lineNumber());
    return {};
}

struct ToolRun {
    bool started = false;
    int exitCode = -1;
    QString output;
};

inline QString findTool(const char* name) {
    const QString n = QString::fromLatin1(name);
    const QString system = QStandardPaths::findExecutable(n, {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(n) : system;
}

inline ToolRun runTool(const QString& program, const QStringList& args, int timeoutMs = 300000,
                       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    ToolRun r;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) return r;
    r.started = true;
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.output = QStringLiteral("timed out");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// epubcheck's report, "" when it finds no error and no warning; `skipped` when it is not here.
inline std::string epubcheck(const QByteArray& epub, const QString& name, bool* skipped) {
    // Debian's epubcheck is a jar behind a symlink: run it through java.
    const QString checker = findTool("epubcheck");
    const QString java = findTool("java");
    *skipped = checker.isEmpty() || java.isEmpty();
    if (*skipped) return {};
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!writeBytes(path, epub)) return "cannot write " + path.toStdString();
    const ToolRun r = runTool(java, {QStringLiteral("-jar"), QFileInfo(checker).canonicalFilePath(), path});
    if (!r.started) return "epubcheck did not start";
    if (r.exitCode == 0 && r.output.contains(QStringLiteral("No errors or warnings detected"))) return {};
    return r.output.toStdString();
}

inline bool hasTools(std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (findTool(n).isEmpty()) return false;
    return true;
}

inline QByteArray testData(const char* name) {
    QFile f(QStringLiteral(TESSARINE_TEST_DATA "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void keepScreenshot(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
    image.save(QStringLiteral(TESSARINE_SCREENSHOT_DIR "/") + name);
}

// The page rendered by pdftoppm at `dpi`; kept under the program's screenshot folder when named.
inline QImage render(const QByteArray& pdf, int page, int dpi, const QString& keepAs = {}) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.pdf"));
    writeBytes(in, pdf);
    const QString out = dir.filePath(QStringLiteral("page"));
    runTool(findTool("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                   QString::number(page), QStringLiteral("-l"), QString::number(page),
                                   QStringLiteral("-singlefile"), in, out});
    QImage image(out + QStringLiteral(".png"));
    if (!keepAs.isEmpty()) keepScreenshot(image, keepAs);
    return image;
}

inline QJsonArray box(const QJsonObject& page, const char* name) { return page.value(QLatin1String(name)).toArray(); }

inline std::vector<double> numbers(const QJsonArray& a) {
    std::vector<double> out;
    for (const auto& v : a) out.push_back(v.toDouble());
    return out;
}

// The page objects of a PDF as qpdf's JSON shows them.
inline std::vector<QJsonObject> pdfPages(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.pdf"));
    writeBytes(path, pdf);
    const ToolRun r = runTool(findTool("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"), path});
    const QJsonArray objects = QJsonDocument::fromJson(r.output.toUtf8()).object().value(QLatin1String("qpdf")).toArray();
    std::vector<QJsonObject> out;
    if (objects.size() < 2) return out;
    const QJsonObject all = objects[1].toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject value = it.value().toObject().value(QLatin1String("value")).toObject();
        if (value.value(QLatin1String("/Type")).toString() == QLatin1String("/Page")) out.push_back(value);
    }
    return out;
}

inline bool dark(QRgb c) { return qGray(c) < 100; }

// The images pdfimages -j takes out of the file, in order; JPEGs come out as their stored bytes.
inline QList<QByteArray> extractedImages(const QByteArray& pdf, const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("x.pdf"));
    writeBytes(path, pdf);
    runTool(findTool("pdfimages"), {QStringLiteral("-j"), path, dir.filePath(QStringLiteral("img"))});
    QList<QByteArray> out;
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("img-*")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) out << f.readAll();
    }
    return out;
}

// The EPUB's files unpacked into `dir`; the path of its page `n` (from 1).
inline QString unpackedPage(const QByteArray& epub, const QTemporaryDir& dir, int n) {
    tessarine_export::ArchiveReader reader(epub);
    for (const auto& e : reader.entries()) {
        const QString path = dir.filePath(e.name);
        QDir().mkpath(QFileInfo(path).path());
        writeBytes(path, reader.read(e.name));
    }
    return dir.filePath(QStringLiteral("EPUB/pages/page-%1.xhtml").arg(n, 4, 10, QLatin1Char('0')));
}

// Whether two archives hold the same files with the same bytes, in the same order (their dates
// may differ).
inline bool sameEntries(const QByteArray& a, const QByteArray& b) {
    tessarine_export::ArchiveReader ra(a), rb(b);
    const auto ea = ra.entries(), eb = rb.entries();
    if (ea.size() != eb.size()) return false;
    for (std::size_t i = 0; i < std::size_t(ea.size()); ++i)
        if (ea[i].name != eb[i].name || ra.read(int(i)) != rb.read(int(i))) return false;
    return true;
}

// Two pages side by side on grey, for a person to compare.
inline QImage sideBySide(const QImage& left, const QImage& right) {
    QImage both(left.width() + 16 + right.width(), std::max(left.height(), right.height()), QImage::Format_RGB32);
    both.fill(Qt::darkGray);
    QPainter p(&both);
    p.drawImage(0, 0, left);
    p.drawImage(left.width() + 16, 0, right);
    return both;
}

// What a browser shows of a page: chromium's headless screenshot of `file` in a window of `size`
// (null when it made none, with what it printed in `output`). Each run keeps its profile, its
// configuration and its caches in a folder of its own, so two tests never write one file.
inline QImage chromiumShot(const QString& file, QSize size, QString* output = nullptr) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("shot.png"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("home/cache")));
    const ToolRun r = runTool(findTool("chromium"),
                              {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                               QStringLiteral("--hide-scrollbars"), QStringLiteral("--user-data-dir=") + dir.filePath(QStringLiteral("profile")),
                               QStringLiteral("--window-size=%1,%2").arg(size.width()).arg(size.height()),
                               QStringLiteral("--screenshot=") + out, QStringLiteral("file://") + file},
                              300000, env);
    if (output) *output = r.output;
    return QImage(out);
}

// Where the pixels `picked` of a picture lie: how many, their centre, and the direction of their
// longest spread in degrees (clockwise on the page, -90..90) with the ratio of the longest spread
// to the shortest.
struct InkSpread {
    qint64 count = 0;
    QPointF centre;
    double angleDegrees = 0;
    double elongation = 0;
};

template <typename Pick>
InkSpread inkSpread(const QImage& image, Pick picked) {
    InkSpread s;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (!picked(row[x])) continue;
            ++s.count;
            sx += x, sy += y, sxx += double(x) * x, syy += double(y) * y, sxy += double(x) * y;
        }
    }
    if (s.count == 0) return s;
    const double n = double(s.count), cx = sx / n, cy = sy / n;
    const double a = sxx / n - cx * cx, b = syy / n - cy * cy, c = sxy / n - cx * cy;
    s.centre = QPointF(cx, cy);
    // y grows downwards, so a positive angle leans clockwise as the page is seen.
    s.angleDegrees = 0.5 * std::atan2(2 * c, a - b) * 180 / 3.14159265358979;
    const double mid = (a + b) / 2, half = std::sqrt(((a - b) / 2) * ((a - b) / 2) + c * c);
    s.elongation = mid - half > 0 ? std::sqrt((mid + half) / (mid - half)) : 0;
    return s;
}

}  // namespace fixed_layout_test
